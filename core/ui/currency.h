#pragma once
// The display currency among the database's currencies; a choice takes effect at once.
#include <QComboBox>
#include <QDialog>
#include <QPushButton>

class TfrmCurrency : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmCurrency(QWidget* parent = nullptr);

  QComboBox* cbCurr;
  QPushButton* OK;

  // Selects the main data module's currency when nothing is selected.
  void SelectCurrent();
  // Makes the item's currency the display currency.
  void CurrencyChosen(int index);

 protected:
  void showEvent(QShowEvent* event) override;
};

bool SelectCurrency();
