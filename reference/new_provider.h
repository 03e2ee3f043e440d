#pragma once
// "Новый поставщик": the name and UNP of a provider for a bank account that no known provider
// has; OK stores the provider with that one open account. An error of the database reaches the
// caller once the dialog is gone.
#include <QLineEdit>
#include <QPushButton>

#include "framework/ui/orvane_form.h"

class TfrmNewProvider : public TOrvaneForm {
  Q_OBJECT
 public:
  explicit TfrmNewProvider(QWidget* owner = nullptr);

  // True when the provider was stored.
  static bool Execute(const QString& bankCode, const QString& account, const QString& providerName, const QString& providerUnp);

  QLineEdit* edName;
  QLineEdit* edUnp;
  QPushButton* btnOK;
  QPushButton* btnCancel;

 protected:
  void done(int result) override;
};
