#pragma once
// The listener the program runs for each exchange domain: its folders come from the domain's
// row of the database table MAILPATH.
#include "mail/mail_listener.h"

// The exchange domains.
inline constexpr int DomenTreasury = 24000;
inline constexpr int DomenBuh = 11000;
inline constexpr int DomenFreeDocs = 25000;
inline constexpr int DomenClient = 22000;

class TOrvaneMailListener : public TMailListener {
 public:
  TOrvaneMailListener() = default;

  int DomenCode() const { return domenCode_; }
  // Stores the code and takes the domain's folders from the main data module's copy of the
  // mail folders (when it is open): a domain without a row has no incoming and no outgoing
  // folder then.
  void SetDomenCode(int value);

  // The folders stay in MAILPATH: only the check settings reach the registry.
  void SaveSettings() override;

 private:
  int domenCode_ = 0;
};
