#pragma once
// "Укажите номер ПП": the search of a payment document of the current data set, owner,
// organisation and finance body by its number, opened in the register window of its kind of
// funds.
#include <QString>
#include <functional>
#include <optional>

#include "framework/ui/orvane_form.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TFormGetNum : public TOrvaneForm {
  Q_OBJECT
 public:
  explicit TFormGetNum(QWidget* owner = nullptr);

  QLabel* Label1;
  QLineEdit* EdNumpp;
  QPushButton* BtnOk;
  QPushButton* Button2;
};

// The first payment document of that number in the current data set, owner, organisation and
// finance body: its Id and its fund mask. None for an unknown number and for a text that is no
// whole number.
struct TFoundPaymentDoc {
  int Id = 0;
  int MaskFs = 0;
};
std::optional<TFoundPaymentDoc> LookUpPaymentDocByNumber(const QString& numberText);

// Opens the document of the typed number in the register window of its fund mask (1, 2 or 4);
// tests put their own in its place. Null: the three register windows.
using TPaymentDocOpener = std::function<void(int maskFs, const QString& numberText, int id)>;
void SetPaymentDocOpener(TPaymentDocOpener opener);

// Asks for the number and opens its document; an unknown number does nothing, without a message.
void FindPaymentDocByNumber();
