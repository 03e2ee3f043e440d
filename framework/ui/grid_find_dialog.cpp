#include "framework/ui/grid_find_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "common/codec.h"
#include "common/msgbox.h"
#include "framework/ui/dbgrid_eh.h"

std::function<int(TGridFindDialog&)>& TGridFindDialog::ShowModal() {
  static std::function<int(TGridFindDialog&)> show = [](TGridFindDialog& d) { return d.exec(); };
  return show;
}

TGridFindDialog::TGridFindDialog(TDBGridEh* grid, const QString& text, const QString& columnTitle, QWidget* parent)
    : QDialog(parent), grid_(grid) {
  setObjectName(QStringLiteral("GridFindDialog"));
  setWindowTitle(QStringLiteral("Поиск"));
  EdText = new QLineEdit(text, this);
  EdText->setObjectName(QStringLiteral("EdText"));
  CbColumn = new QComboBox(this);
  CbColumn->setObjectName(QStringLiteral("CbColumn"));
  CbColumn->addItem(QStringLiteral("Все колонки"));
  columns_ << -1;
  int chosen = 0;
  for (int i = 0; i < grid->Columns.Count(); ++i) {
    const TColumnEh* c = grid->Columns[i];
    if (!c->Visible()) continue;
    CbColumn->addItem(c->TitleCaption());
    columns_ << i;
    if (c->TitleCaption() == columnTitle) chosen = CbColumn->count() - 1;
  }
  CbColumn->setCurrentIndex(chosen);
  auto* match = new QGroupBox(QStringLiteral("Совпадение"), this);
  RbAnyPart = new QRadioButton(QStringLiteral("С любой частью поля"), match);
  RbBeginning = new QRadioButton(QStringLiteral("С началом поля"), match);
  RbWhole = new QRadioButton(QStringLiteral("Поле целиком"), match);
  RbAnyPart->setChecked(true);
  auto* ml = new QVBoxLayout(match);
  for (QRadioButton* b : {RbAnyPart, RbBeginning, RbWhole}) ml->addWidget(b);
  ChkCase = new QCheckBox(QStringLiteral("С учётом регистра"), this);
  ChkBackwards = new QCheckBox(QStringLiteral("Искать назад"), this);
  BtnFind = new QPushButton(QStringLiteral("Найти далее"), this);
  BtnFind->setObjectName(QStringLiteral("BtnFind"));
  BtnFind->setDefault(true);
  BtnClose = new QPushButton(QStringLiteral("Закрыть"), this);
  BtnClose->setObjectName(QStringLiteral("BtnClose"));
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Текст:"), EdText);
  form->addRow(QStringLiteral("Искать в:"), CbColumn);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BtnFind);
  buttons->addWidget(BtnClose);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(match);
  layout->addWidget(ChkCase);
  layout->addWidget(ChkBackwards);
  layout->addLayout(buttons);
  connect(BtnFind, &QPushButton::clicked, this, [this] { FindClick(); });
  connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);
}

TGridFindDialog::Options TGridFindDialog::CurrentOptions() const {
  Options o;
  o.column = columns_.value(CbColumn->currentIndex(), -1);
  o.match = RbWhole->isChecked() ? Whole : (RbBeginning->isChecked() ? Beginning : AnyPart);
  o.matchCase = ChkCase->isChecked();
  o.backwards = ChkBackwards->isChecked();
  return o;
}

bool TGridFindDialog::FindNext(const TDBGridEh& grid, const QString& text, const Options& options, int fromRow, int& row, int& column) {
  const data::DataSet* ds = grid.DataSet();
  if (!ds || !ds->Active() || text.isEmpty()) return false;
  std::vector<int> where;
  for (int i = 0; i < grid.Columns.Count(); ++i)
    if ((options.column < 0 && grid.Columns[i]->Visible()) || options.column == i) where.push_back(i);
  const QString wanted = options.matchCase ? text : AnsiUpperCase(text);
  const int rows = ds->ViewRowCount();
  const int step = options.backwards ? -1 : 1;
  for (int r = fromRow + step; r >= 0 && r < rows; r += step) {
    for (int i : where) {
      QString cell;
      try {
        cell = grid.Columns[i]->DisplayText(r);
      } catch (const data::DataError&) {
        continue;
      }
      if (!options.matchCase) cell = AnsiUpperCase(cell);
      const bool hit = options.match == Whole ? cell == wanted : (options.match == Beginning ? cell.startsWith(wanted) : cell.contains(wanted));
      if (hit) {
        row = r;
        column = i;
        return true;
      }
    }
  }
  return false;
}

bool TGridFindDialog::FindClick() {
  int row = -1, column = -1;
  if (!FindNext(*grid_, EdText->text(), CurrentOptions(), grid_->Row(), row, column)) {
    MsgBox(QStringLiteral("Текст \"%1\" не найден").arg(EdText->text()), QStringLiteral("Поиск"), mb::OK | mb::ICONINFORMATION);
    return false;
  }
  grid_->DataSet()->SetRecNo(row + 1);
  grid_->SetSelectedIndex(column);
  return true;
}
