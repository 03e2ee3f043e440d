#pragma once
// "Выбор задачи": an exchange domain that has no mail folders yet. The caller shows it and,
// on OK, reads DOMENCODE of the current row of QrDomens.
#include <QDialog>
#include <QPushButton>

#include "data/query.h"
#include "framework/ui/dbgrid_eh.h"

class TfrmSelDomen : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmSelDomen(QWidget* parent = nullptr);
  ~TfrmSelDomen() override;

  data::Query QrDomens;
  data::DataSource dsDomens;
  TDBGridEh* GrdDomen;
  QPushButton* btnSelect;  // "Выбрать"
  QPushButton* btnExit;    // "Выход"

  // The chosen domain, 0 when the list has none.
  int DomenCode() const;
  // The condition that leaves out the domains with folders, as it reads in the statement's
  // log ("DomenCode not in (24000, 11000)"); its codes travel as bound parameters.
  const QString& Condition() const { return condition_; }

 private:
  QString condition_;
};
