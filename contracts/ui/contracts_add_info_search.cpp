#include "contracts/ui/contracts_add_info_search.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "common/winutils.h"
#include "contracts/dm_contracts_add_info.h"
#include "data/field.h"
#include "framework/db_date_edit.h"
#include "framework/db_edit.h"
#include "framework/layout_switcher.h"

namespace {

const char* const kClassificationFields[] = {"ci.CHAPTER=",     "ci.SECTION=",    "ci.SUBSECTION=", "ci.DVIEW=",
                                             "ci.PARAGRAPH=",   "ci.PROGRAM=",    "ci.SUBPROGRAM=", "ci.DCATEGORY=",
                                             "ci.ARTICLE=",     "ci.SUBARTICLE=", "ci.ITEM="};
const char* const kClassificationNames[] = {"DbEdCHAPTER",   "DbEdSECTION",  "DbEdSUBSECTION", "DbEdDVIEW",
                                            "DbEdPARAGRAPH", "DbEdPROGRAM",  "DbEdSUBPROGRAM", "DbEdDCATEGORY",
                                            "DbEdARTICLE",   "DbEdSUBARTICLE", "DbEdITEM"};
const char* const kClassificationLabels[] = {"Гл.:", "Рд.:", "ПРд.:", "Вид:", "Пар.:", "Пр.:",
                                             "ППр:", "Кт.:", "Ст.:",  "ПСт.:", "Эл.:"};

QLabel* NewLabel(QWidget* parent, const QString& text) { return new QLabel(text, parent); }

template <class T>
T* NewEditor(QWidget* parent, const char* name, data::DataSource* source, const char* field, int tag) {
  auto* e = new T(parent);
  e->setObjectName(QLatin1String(name));
  e->SetDataSource(source);
  e->SetDataField(QString::fromUtf8(field));
  if (tag) SetControlTag(e, tag);
  return e;
}

bool EmptyDateText(const QString& text) { return QString(text).remove(u'.').trimmed().isEmpty(); }

}  // namespace

TfrmContractsAddInfoSearch::TfrmContractsAddInfoSearch(TDMContractsAddInfo& module, const Clock& clock, QWidget* owner)
    : TOrvaneForm(owner),
      ActSearch(QStringLiteral("Найти")),
      ActClearAll(QStringLiteral("Очистить форму")),
      zAPIBall(this, clock),
      module_(module) {
  setObjectName(QStringLiteral("frmContractsAddInfoSearch"));
  setWindowTitle(QStringLiteral("ПОИСК - краткая информация об условиях договора"));
  setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  data::DataSource* ds = &module.DSSearch;

  ActSearch.setObjectName(QStringLiteral("ActSearch"));
  ActSearch.setShortcut(QKeySequence(Qt::Key_F3));
  ActSearch.setShortcutContext(Qt::WindowShortcut);
  ActClearAll.setObjectName(QStringLiteral("ActClearAll"));
  addAction(&ActSearch);
  addAction(&ActClearAll);
  OnExecute(&ActSearch, [this] { ActSearchExecute(); });
  OnExecute(&ActClearAll, [this] { ActClearAllExecute(); });

  MainMenu = new QMenuBar(this);
  MainMenu->setObjectName(QStringLiteral("MainMenu"));
  QMenu* menu = MainMenu->addMenu(QStringLiteral("Поиск"));
  menu->addAction(&ActSearch);
  menu->addAction(&ActClearAll);

  auto* root = new QVBoxLayout(this);
  root->setMenuBar(MainMenu);
  auto* grid = new QGridLayout;
  root->addLayout(grid);

  const auto clearButton = [this](int tag) {
    auto* b = new QToolButton(this);
    b->setObjectName(QStringLiteral("SbClear%1").arg(tag));
    // The cross of the clear buttons.
    b->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    b->setToolTip(QStringLiteral("Очистить"));
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoRaise(true);
    SetControlTag(b, tag);
    connect(b, &QToolButton::clicked, this, [this, b] { ClearButtonClick(b); });
    ClearButtons.push_back(b);
    return b;
  };
  int row = 0;
  // A criterion alone on its row, or a range "from ... ПО: ... to".
  const auto single = [&](QLabel* label, QWidget* edit, int tag) {
    grid->addWidget(label, row, 0);
    grid->addWidget(edit, row, 1, 1, tag ? 1 : 2);
    if (tag) grid->addWidget(clearButton(tag), row, 2);
    label->setBuddy(edit);
    ++row;
  };
  const auto range = [&](const QString& caption, QWidget* from, int fromTag, QWidget* to, int toTag) {
    QLabel* label = NewLabel(this, caption);
    grid->addWidget(label, row, 0);
    grid->addWidget(from, row, 1);
    grid->addWidget(clearButton(fromTag), row, 2);
    grid->addWidget(NewLabel(this, QStringLiteral("ПО: ")), row, 3);
    grid->addWidget(to, row, 4);
    grid->addWidget(clearButton(toTag), row, 5);
    label->setBuddy(from);
    ++row;
  };

  LbCONTRACT_NUM = NewLabel(this, QStringLiteral("Номер договора:"));
  LbCONTRACT_NUM->setObjectName(QStringLiteral("LbCONTRACT_NUM"));
  DbEdCONTRACT_NUM = NewEditor<TDBEdit>(this, "DbEdCONTRACT_NUM", ds, "UPPER(c.CONTRACT_NUM) like", 0);
  DbEdCONTRACT_NUM->SetUpperCase(true);
  single(LbCONTRACT_NUM, DbEdCONTRACT_NUM, 0);

  EdContractDateStart = NewEditor<TSDBDateEdit>(this, "EdContractDateStart", ds, "c.CONTRACT_DATE>=", 1);
  DBDateEdit2 = NewEditor<TSDBDateEdit>(this, "DBDateEdit2", ds, "c.CONTRACT_DATE<=", 2);
  range(QStringLiteral("Дата заключения договора C:"), EdContractDateStart, 1, DBDateEdit2, 2);
  DBEdCONTRACT_PRICE_S = NewEditor<TDBEdit>(this, "DBEdCONTRACT_PRICE_S", ds, "c.CONTRACT_PRICE>=", 5);
  DBEdCONTRACT_PRICE_PO = NewEditor<TDBEdit>(this, "DBEdCONTRACT_PRICE_PO", ds, "c.CONTRACT_PRICE<=", 6);
  range(QStringLiteral("Сумма договора руб. С:"), DBEdCONTRACT_PRICE_S, 5, DBEdCONTRACT_PRICE_PO, 6);
  EdCONTRACT_EXECUTIONTERMStart =
      NewEditor<TSDBDateEdit>(this, "EdCONTRACT_EXECUTIONTERMStart", ds, "c.CONTRACT_EXECUTIONTERM>=", 3);
  DBDateEdit4 = NewEditor<TSDBDateEdit>(this, "DBDateEdit4", ds, "c.CONTRACT_EXECUTIONTERM<=", 4);
  range(QStringLiteral("Срок исполнения договора C:"), EdCONTRACT_EXECUTIONTERMStart, 3, DBDateEdit4, 4);

  DbEdPROVIDER_TITLE = NewEditor<TDBEdit>(this, "DbEdPROVIDER_TITLE", ds, "UPPER(c.PROVIDER_TITLE) LIKE", 8);
  single(NewLabel(this, QStringLiteral("Наименование поставщика:")), DbEdPROVIDER_TITLE, 8);
  DbEdPROVIDER_UNP = NewEditor<TDBEdit>(this, "DbEdPROVIDER_UNP", ds, "UPPER(c.PROVIDER_UNP) LIKE", 7);
  single(NewLabel(this, QStringLiteral("УНП поставщика:")), DbEdPROVIDER_UNP, 7);
  EdPROVIDER_ACCOUNT = NewEditor<TDBEdit>(this, "EdPROVIDER_ACCOUNT", ds, "UPPER(c.PROVIDER_ACCOUNT) LIKE", 11);
  single(NewLabel(this, QStringLiteral("Счёт поставщика:")), EdPROVIDER_ACCOUNT, 11);
  DBEdit3 = NewEditor<TDBEdit>(this, "DBEdit3", ds, "UPPER(c.PROVIDER_BANKCODE) LIKE", 9);
  single(NewLabel(this, QStringLiteral("Код банка поставщика:")), DBEdit3, 9);
  EdPROVIDER_BANKNAME = NewEditor<TDBEdit>(this, "EdPROVIDER_BANKNAME", ds, "UPPER(c.PROVIDER_BANKNAME) LIKE", 10);
  single(NewLabel(this, QStringLiteral("Наим. банка поставщика:")), EdPROVIDER_BANKNAME, 10);

  DbEdfinyear_S = NewEditor<TDBEdit>(this, "DbEdfinyear_S", ds, "ci.finyear>=", 12);
  DbEdfinyear_Po = NewEditor<TDBEdit>(this, "DbEdfinyear_Po", ds, "ci.finyear<=", 13);
  for (TDBEdit* e : {DbEdfinyear_S, DbEdfinyear_Po}) e->setMaxLength(4);
  range(QStringLiteral("Год С:"), DbEdfinyear_S, 12, DbEdfinyear_Po, 13);

  // The classification: a label and an edit with its clear button for each code.
  grid->addWidget(NewLabel(this, QStringLiteral("Классификация: ")), row++, 0, 1, 6);
  auto* codes = new QGridLayout;
  for (int i = 0; i < 11; ++i) {
    TDBEdit* e = NewEditor<TDBEdit>(this, kClassificationNames[i], ds, kClassificationFields[i], 14 + i);
    e->setMaxLength(5);
    Classification.push_back(e);
    QLabel* label = NewLabel(this, QString::fromUtf8(kClassificationLabels[i]));
    label->setBuddy(e);
    codes->addWidget(label, 0, i * 2, 1, 2);
    codes->addWidget(e, 1, i * 2);
    codes->addWidget(clearButton(14 + i), 1, i * 2 + 1);
  }
  grid->addLayout(codes, row++, 0, 1, 6);
  DBEdit12 = NewEditor<TDBEdit>(this, "DBEdit12", ds, "ci.FINID=", 25);
  DBEdit12->setMaxLength(5);
  QLabel* budget = NewLabel(this, QStringLiteral("Код бюджета:"));
  grid->addWidget(budget, row, 0);
  grid->addWidget(DBEdit12, row, 1);
  grid->addWidget(clearButton(25), row, 2);
  budget->setBuddy(DBEdit12);
  ++row;

  ChBoxSetId = new QCheckBox(QStringLiteral("Данные за текущий год"), this);
  ChBoxSetId->setObjectName(QStringLiteral("ChBoxSetId"));
  ChBoxSetId->setChecked(true);
  root->addWidget(ChBoxSetId);

  auto* buttons = new QHBoxLayout;
  BtnSearch = new QPushButton(QStringLiteral("Найти (F3)"), this);
  BtnSearch->setObjectName(QStringLiteral("BtnSearch"));
  BtnSearch->setAutoDefault(false);
  connect(BtnSearch, &QPushButton::clicked, &ActSearch, &QAction::trigger);
  BtnClearAll = new QPushButton(QStringLiteral("Очистить"), this);
  BtnClearAll->setObjectName(QStringLiteral("BtnClearAll"));
  BtnClearAll->setAutoDefault(false);
  connect(BtnClearAll, &QPushButton::clicked, &ActClearAll, &QAction::trigger);
  // The data list's debug view, for the developers.
  BtnDebug = new QPushButton(QStringLiteral("Debug"), this);
  BtnDebug->setObjectName(QStringLiteral("BtnDebug"));
  BtnDebug->setVisible(false);
  connect(BtnDebug, &QPushButton::clicked, this, [this] { module_.IBList.ShowView(); });
  buttons->addStretch();
  buttons->addWidget(BtnSearch);
  buttons->addWidget(BtnClearAll);
  buttons->addWidget(BtnDebug);
  root->addLayout(buttons);

  zAPIBall.setObjectName(QStringLiteral("zAPIBall"));
  zAPIBall.BalloonIcon = TBalloonIconType::bError;
  zAPIBall.SetTitle(QStringLiteral("Ошибка"));
  zAPIBall.AutoCloseMode = TAutoCloseMode::acTimeOut;
  zAPIBall.TimeOut = 3000;

  criteria_ = {DbEdCONTRACT_NUM,   EdContractDateStart, DBDateEdit2,          DBEdCONTRACT_PRICE_S,
               DBEdCONTRACT_PRICE_PO, EdCONTRACT_EXECUTIONTERMStart, DBDateEdit4, DbEdPROVIDER_TITLE,
               DbEdPROVIDER_UNP,   EdPROVIDER_ACCOUNT,  DBEdit3,              EdPROVIDER_BANKNAME,
               DbEdfinyear_S,      DbEdfinyear_Po};
  criteria_.insert(criteria_.end(), Classification.begin(), Classification.end());
  criteria_.push_back(DBEdit12);
  noApostrophe_ = {DbEdCONTRACT_NUM,   EdContractDateStart, DBDateEdit2,         EdCONTRACT_EXECUTIONTERMStart,
                   DBDateEdit4,        DbEdPROVIDER_TITLE,  DbEdPROVIDER_UNP,    EdPROVIDER_ACCOUNT,
                   DBEdit3,            EdPROVIDER_BANKNAME};
  money_ = {DBEdCONTRACT_PRICE_S, DBEdCONTRACT_PRICE_PO, DbEdfinyear_S, DbEdfinyear_Po};
  digits_.assign(Classification.begin(), Classification.end());
  digits_.push_back(DBEdit12);
  russian_ = {DbEdCONTRACT_NUM, DbEdPROVIDER_TITLE, EdPROVIDER_BANKNAME};
  for (QWidget* w : criteria_) w->installEventFilter(this);
  for (TSDBDateEdit* d : {EdContractDateStart, DBDateEdit2, EdCONTRACT_EXECUTIONTERMStart, DBDateEdit4}) {
    d->OnErrorValidDate = [this, d](QObject*, TTypeErrDate, const QString& text, TAct&, QDate&) {
      ShowBalloon(d, QStringLiteral("Ошибка"), {QStringLiteral("Неверно указана дата: ") + text}, 3000);
    };
  }
  SetAgreementSearch(false);
}

TfrmContractsAddInfoSearch::~TfrmContractsAddInfoSearch() {
  // The edits lose the focus as the window goes: nothing is told then.
  for (QWidget* w : criteria_) w->removeEventFilter(this);
  for (TSDBDateEdit* d : {EdContractDateStart, DBDateEdit2, EdCONTRACT_EXECUTIONTERMStart, DBDateEdit4})
    d->OnErrorValidDate = nullptr;
}

void TfrmContractsAddInfoSearch::SetAgreementSearch(bool agreements) {
  IsAgreementSearch = agreements;
  setWindowTitle(agreements ? QStringLiteral("ПОИСК ДОП. СОГЛАШЕНИЙ") : QStringLiteral("ПОИСК ДОГОВОРОВ"));
  LbCONTRACT_NUM->setText(agreements ? QStringLiteral("Номер доп.соглашения:") : QStringLiteral("Номер договора:"));
}

void TfrmContractsAddInfoSearch::Install(TDMContractsAddInfo& module, const Clock& clock) {
  module.ShowSearchWindow = [&module, &clock](bool agreements, bool& currentSet) {
    auto w = CreateForm<TfrmContractsAddInfoSearch>(module, clock);
    w->SetAgreementSearch(agreements);
    const bool ok = w->exec() == QDialog::Accepted;
    currentSet = w->ChBoxSetId->isChecked();
    return ok;
  };
}

QWidget* TfrmContractsAddInfoSearch::ControlByTag(int tag) const {
  for (QWidget* w : criteria_)
    if (ControlTag(w) == tag) return w;
  return nullptr;
}

void TfrmContractsAddInfoSearch::ShowBalloon(QWidget* control, const QString& title, const QStringList& lines,
                                            int timeOut) {
  zAPIBall.Hide();
  if (!isVisible()) return;
  zAPIBall.SetTitle(title);
  zAPIBall.SetPrompt(lines);
  zAPIBall.TimeOut = timeOut;
  zAPIBall.ShowAt(control);
}

bool TfrmContractsAddInfoSearch::CheckRange(QWidget* from, bool wrong, const QString& title,
                                           const QStringList& lines) {
  if (!wrong) return true;
  from->setFocus();
  ShowBalloon(from, title, lines, 5000);
  return false;
}

void TfrmContractsAddInfoSearch::ActSearchExecute() {
  // The edit being typed in is left first, so that what it holds reaches the row.
  if (QWidget* focused = focusWidget()) {
    focused->clearFocus();
    focused->setFocus();
  }
  for (TSDBDateEdit* d : {EdContractDateStart, DBDateEdit2, EdCONTRACT_EXECUTIONTERMStart, DBDateEdit4}) {
    QDate date;
    const QString text = d->displayText();
    if (EmptyDateText(text) || CheckDateText(text, date) == ErrNone) continue;
    // A date that is no date is not searched for as the date the row still holds.
    d->setFocus();
    ShowBalloon(d, QStringLiteral("Ошибка"), {QStringLiteral("Неверно указана дата: ") + text}, 3000);
    return;
  }
  data::MemTable& t = module_.MtSearch;
  if (!module_.ItemContrSearch || !module_.ItemContrSearch->IsOpen(true)) {
    accept();
    return;
  }
  const auto f = [&t](const char* name) -> const data::Field& { return t.FieldByName(QString::fromUtf8(name)); };
  const auto bothSet = [&](const char* from, const char* to) { return !f(from).IsNull() && !f(to).IsNull(); };
  const QString dates = QStringLiteral("Неверно указан диапазон дат ");
  const QString never = QStringLiteral(" не может быть больше ");
  if (!CheckRange(EdContractDateStart,
                  bothSet("c.CONTRACT_DATE>=", "c.CONTRACT_DATE<=") &&
                      f("c.CONTRACT_DATE>=").AsDate() > f("c.CONTRACT_DATE<=").AsDate(),
                  dates,
                  {QStringLiteral("Дата заключения договора 'C'"), never,
                   QStringLiteral(" даты заключения договора 'ПО'.")}))
    return;
  if (!CheckRange(EdCONTRACT_EXECUTIONTERMStart,
                  bothSet("c.CONTRACT_EXECUTIONTERM>=", "c.CONTRACT_EXECUTIONTERM<=") &&
                      f("c.CONTRACT_EXECUTIONTERM>=").AsDate() > f("c.CONTRACT_EXECUTIONTERM<=").AsDate(),
                  dates,
                  {QStringLiteral("Срок исполнения договора 'C'"), never,
                   QStringLiteral(" срока исполнения договора 'ПО'.")}))
    return;
  if (!CheckRange(DBEdCONTRACT_PRICE_S,
                  bothSet("c.CONTRACT_PRICE>=", "c.CONTRACT_PRICE<=") &&
                      f("c.CONTRACT_PRICE<=").AsFloat() < f("c.CONTRACT_PRICE>=").AsFloat(),
                  QStringLiteral("Неверно указан диапазон сумм "),
                  {QStringLiteral("Сумма договора руб. 'C'"), never, QStringLiteral(" суммы договора руб. 'ПО'.")}))
    return;
  if (!CheckRange(DbEdfinyear_S,
                  bothSet("ci.finyear>=", "ci.finyear<=") && f("ci.finyear<=").AsInteger() < f("ci.finyear>=").AsInteger(),
                  dates, {QStringLiteral("Год 'C'"), never, QStringLiteral(" год 'ПО'.")}))
    return;
  accept();
}

void TfrmContractsAddInfoSearch::ActClearAllExecute() {
  zAPIBall.Hide();
  module_.ClearSearchCriteria();
}

void TfrmContractsAddInfoSearch::ClearButtonClick(QToolButton* button) {
  QWidget* control = ControlByTag(ControlTag(button));
  data::Field* field = nullptr;
  if (auto* e = qobject_cast<TDBEdit*>(control)) field = e->Field();
  else if (auto* d = qobject_cast<TSDBDateEdit*>(control)) field = d->Field();
  if (!field) return;
  data::DataSet* ds = module_.DSSearch.GetDataSet();
  if (ds && ds->State() == data::DataSetState::Browse) ds->Edit();
  field->Clear();
  control->setFocus();
}

void TfrmContractsAddInfoSearch::BudgetCodeExit() {
  const QString text = DBEdit12->text();
  if (text.isEmpty() || text.size() == 5) return;
  ShowBalloon(DBEdit12, QStringLiteral("Ошибка"), {QStringLiteral("Неверно указан код бюджета: ") + text}, 3000);
}

bool TfrmContractsAddInfoSearch::eventFilter(QObject* watched, QEvent* event) {
  auto* w = qobject_cast<QWidget*>(watched);
  const auto in = [w](const std::vector<QWidget*>& list) { return std::find(list.begin(), list.end(), w) != list.end(); };
  if (!w || !in(criteria_)) return TOrvaneForm::eventFilter(watched, event);
  if (event->type() == QEvent::FocusIn) {
    if (in(russian_)) TLayoutSwitcher::SwitchToRussian();
    else TLayoutSwitcher::SwitchToEnglish();
  } else if (event->type() == QEvent::FocusOut && w == DBEdit12) {
    BudgetCodeExit();
  } else if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier) {
      focusNextChild();
      return true;
    }
    if (key->text().size() != 1) return false;
    QChar c = key->text().at(0);
    const QChar typed = c;
    if (c == u'\'' && in(noApostrophe_)) return true;
    if (in(money_)) MoneyKeyPress(watched, c);
    else if (in(digits_)) DigitsKeyPress(watched, c);
    if (c.isNull()) return true;
    if (c != typed) {
      // The separator typed as the one of the settings.
      static_cast<QLineEdit*>(watched)->insert(QString(c));
      return true;
    }
  }
  return false;
}
