#include "reference/provider_search.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QVBoxLayout>

#include "core/dm.h"
#include "core/form_services.h"
#include "core/form_storage.h"
#include "core/log_thread.h"
#include "framework/ui/dm_mnu_grd_eh.h"
#include "reference/default_layouts.h"
#include "reference/provider_editor.h"

namespace {

const char* const kSearchStatement =
    "select PROVIDERCODE, BANKCODEPROVIDER, ACCOUNTPROVIDER, NAME, UNNCODE, STATE, ISCHECKOSTREL, AGENCY, ACCOUNTSTATE\n"
    "from (\n"
    "  select P.PROVIDERCODE, trim(P.NAME) NAME, trim(P.UNNCODE) UNNCODE, P.STATE,\n"
    "    case when P.STATE = 2 then cast('Да' as varchar(3)) else cast('Нет' as varchar(3)) end ISCHECKOSTREL,\n"
    "    trim(A.BANKCODEPROVIDER) BANKCODEPROVIDER, trim(A.ACCOUNTPROVIDER) ACCOUNTPROVIDER, 0 AGENCY, A.ACCOUNTSTATE\n"
    "  from PROVIDERS P join PROVIDERSACCOUNT A on A.PROVIDERCODE = P.PROVIDERCODE\n"
    "  union all\n"
    "  select B.AGN, trim(B.NAME), trim(B.UNN), 2, cast('Да' as varchar(3)), trim(B.BANKCODE), trim(B.ACCOUNT), 1,\n"
    "    case when B.TODATE is null then 0 else 1 end\n"
    "  from BOOKAGENCY B\n"
    ")\n"
    "where /*FILTER*/ 1=1 and 2=2\n"
    "order by 1";

QString pattern(const QString& text, SearchMatch match) {
  switch (match) {
    case SearchMatch::StartsWith: return text + u'%';
    case SearchMatch::EndsWith: return u'%' + text;
    default: return u'%' + text + u'%';
  }
}

SearchMatch matchOf(QRadioButton* const (&buttons)[3]) {
  if (buttons[1]->isChecked()) return SearchMatch::StartsWith;
  if (buttons[2]->isChecked()) return SearchMatch::EndsWith;
  return SearchMatch::Contains;
}

std::unique_ptr<TFrmSearchProvider, TFormDeleter> keptSearch;

}  // namespace

ProviderSearchConditions BuildProviderSearch(const QString& name, SearchMatch nameMatch, const QString& bank, SearchMatch bankMatch,
                                             const QString& account, SearchMatch accountMatch) {
  ProviderSearchConditions out;
  QStringList texts, bound;
  const auto add = [&](const QString& expression, const QString& value, SearchMatch match) {
    if (value.isEmpty()) return;
    const QString p = pattern(value, match);
    // The log's text quotes the pattern; the statement binds it, so that a quote mark in a
    // name is a letter like any other.
    texts << QStringLiteral("(%1 LIKE '%2')").arg(expression, p);
    bound << QStringLiteral("(%1 LIKE ?)").arg(expression);
    out.values << p;
  };
  QString accountText = account.trimmed(), bankText = bank.trimmed().toUpper();
  accountText.remove(u' ');
  bankText.remove(u' ');
  add(QStringLiteral("ACCOUNTPROVIDER"), accountText, accountMatch);
  add(QStringLiteral("BANKCODEPROVIDER"), bankText, bankMatch);
  add(QStringLiteral("Upper(Name)"), name.trimmed().toUpper(), nameMatch);
  out.text = texts.join(QStringLiteral(" and "));
  // Bound by name so that the statement's parameters stay in order.
  for (int i = 0; i < bound.size(); ++i) bound[i].replace(QStringLiteral("?"), QStringLiteral(":P%1").arg(i + 1));
  out.boundText = bound.join(QStringLiteral(" and "));
  return out;
}

QString ProviderSearchStatement(const QString& statement, const QString& conditions) {
  QString s = statement;
  return s.replace(QStringLiteral("2=2"), conditions);
}

TFrmSearchProvider::TFrmSearchProvider(QWidget* owner) : TOrvaneForm(owner) {
  setObjectName(QStringLiteral("FrmSearchProvider"));
  setWindowTitle(QStringLiteral("Поиск поставщика"));
  setMinimumSize(707, 406);
  EnsureReferenceLayouts();
  SQLs.insert(QStringLiteral("sql"), QString::fromUtf8(kSearchStatement));
  ibqSearch.Name = QStringLiteral("ibqSearch");

  auto* menu = new QMenuBar(this);
  QMenu* doc = menu->addMenu(QStringLiteral("Документ"));
  acFind = doc->addAction(QStringLiteral("Найти"));
  acFind->setShortcut(QKeySequence(Qt::Key_F3));
  acClear = doc->addAction(QStringLiteral("Очистить"));
  acClose = doc->addAction(QStringLiteral("Закрыть"));
  QMenu* font = menu->addMenu(QStringLiteral("Вид"))->addMenu(QStringLiteral("Шрифт"));
  acFontSmall = font->addAction(QStringLiteral("Мелкий"));
  acFontMedium = font->addAction(QStringLiteral("Средний"));
  acFontLarge = font->addAction(QStringLiteral("Крупный"));
  acOpen = new QAction(QStringLiteral("Открыть"), this);
  addAction(acFind);
  addAction(acOpen);

  auto* panels = new QVBoxLayout;
  const struct {
    const char* name;
    const char* label;
    QLineEdit** edit;
    QRadioButton** radios;
    const char* colour;
  } rows[] = {{"Name", "Наименование поставщика:", &edName, rbName, "#FFF8DC"},
              {"Bank", "Код банка поставщика:", &edBank, rbBank, "#F0FFF0"},
              {"Account", "Счёт поставщика:", &edAccount, rbAccount, "#F0F8FF"}};
  const char* modes[] = {"Содержит", "Начинается на ...", "Заканчивается на ..."};
  const char* modeNames[] = {"Contains", "Starts", "Ends"};
  for (const auto& r : rows) {
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("pnl") + QLatin1String(r.name));
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, QColor(QLatin1String(r.colour)));
    panel->setPalette(pal);
    auto* row = new QHBoxLayout(panel);
    auto* label = new QLabel(QString::fromUtf8(r.label), panel);
    *r.edit = new QLineEdit(panel);
    (*r.edit)->setObjectName(QStringLiteral("ed") + QLatin1String(r.name));
    label->setBuddy(*r.edit);
    row->addWidget(label);
    row->addWidget(*r.edit, 1);
    for (int i = 0; i < 3; ++i) {
      r.radios[i] = new QRadioButton(QString::fromUtf8(modes[i]), panel);
      r.radios[i]->setObjectName(QStringLiteral("rb") + QLatin1String(r.name) + QLatin1String(modeNames[i]));
      row->addWidget(r.radios[i]);
    }
    r.radios[0]->setChecked(true);
    panels->addWidget(panel);
  }
  edAccount->setMaxLength(28);
  for (QLineEdit* e : {edBank, edAccount})
    connect(e, &QLineEdit::textEdited, e, [e](const QString& text) {
      const int at = e->cursorPosition();
      e->setText(text.toUpper());
      e->setCursorPosition(at);
    });

  btnFind = new QPushButton(QStringLiteral("Найти (F3)"), this);
  btnFind->setObjectName(QStringLiteral("btnFind"));
  btnClear = new QPushButton(QStringLiteral("Очистить"), this);
  btnClear->setObjectName(QStringLiteral("btnClear"));
  btnOpen = new QPushButton(QStringLiteral("Открыть"), this);
  btnOpen->setObjectName(QStringLiteral("btnOpen"));
  connect(btnFind, &QPushButton::clicked, acFind, &QAction::trigger);
  connect(btnClear, &QPushButton::clicked, acClear, &QAction::trigger);
  connect(btnOpen, &QPushButton::clicked, acOpen, &QAction::trigger);
  OnExecute(acFind, [this] { acFindExecute(); });
  OnExecute(acClear, [this] { acClearExecute(); });
  OnExecute(acOpen, [this] { acOpenExecute(); });
  connect(acClose, &QAction::triggered, this, &QDialog::reject);
  const struct {
    QAction* action;
    int size;
  } sizes[] = {{acFontSmall, 8}, {acFontMedium, 9}, {acFontLarge, 11}};
  for (const auto& s : sizes) connect(s.action, &QAction::triggered, this, [this, size = s.size] { applyFont(size); });

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btnFind);
  buttons->addWidget(btnClear);
  buttons->addWidget(btnOpen);
  buttons->addStretch();
  dbgSearch = new TDBGridEh(this);
  dbgSearch->setObjectName(QStringLiteral("dbgSearch"));
  dbgSearch->SetDataSource(&dsSearch);
  dbgSearch->SetReadOnly(true);
  dbgSearch->OnDblClick = [this](TDBGridEh&) {
    if (acOpen->isEnabled()) acOpen->trigger();
  };
  dbgSearch->OnEnter = [this](TDBGridEh&) {
    if (DMMnuGrdEh) DMMnuGrdEh->AttachGrid(dbgSearch, nullptr, nullptr, nullptr, nullptr, QString());
  };
  auto* layout = new QVBoxLayout(this);
  layout->setMenuBar(menu);
  layout->addLayout(panels);
  layout->addLayout(buttons);
  layout->addWidget(dbgSearch, 1);
  resize(760, 480);

  FS = new FormStorage(this);
  connect(FS, &FormStorage::saving, this, [this] { savePlacement(); });
  connect(FS, &FormStorage::restored, this, [this] { restorePlacement(); });
  RunEditor = [](TfrmProvider& editor) { editor.exec(); };
  if (DM) {
    ibqSearch.Database = &DM->IBDB;
    ibqSearch.Transaction = &DM->IBTransactRead;
  }
}

TFrmSearchProvider::~TFrmSearchProvider() { dsSearch.SetDataSet(nullptr); }

void TFrmSearchProvider::FormCreate() { FormServices::Instance().InitFormStorage(*FS); }

void TFrmSearchProvider::FormShow() {
  restorePlacement();
  applyFont(fontSize_);
}

void TFrmSearchProvider::FormClose() {
  if (FS->Active()) FS->SavePlacementQuietly();
}

void TFrmSearchProvider::restorePlacement() {
  const struct {
    const char* key;
    QLineEdit* edit;
    QRadioButton** radios;
  } rows[] = {{"Name", edName, rbName}, {"Bank", edBank, rbBank}, {"Account", edAccount, rbAccount}};
  for (const auto& r : rows) {
    r.edit->setText(FS->ReadString(QStringLiteral("ed") + QLatin1String(r.key), r.edit->text()));
    for (int i = 0; i < 3; ++i) {
      const QString key = QStringLiteral("rb%1%2").arg(QLatin1String(r.key)).arg(i);
      r.radios[i]->setChecked(FS->ReadBool(key, r.radios[i]->isChecked()));
    }
  }
  fontSize_ = FS->ReadInteger(objectName() + QStringLiteral("_FontSize"), fontSize_);
}

void TFrmSearchProvider::savePlacement() {
  const struct {
    const char* key;
    QLineEdit* edit;
    QRadioButton** radios;
  } rows[] = {{"Name", edName, rbName}, {"Bank", edBank, rbBank}, {"Account", edAccount, rbAccount}};
  for (const auto& r : rows) {
    FS->WriteString(QStringLiteral("ed") + QLatin1String(r.key), r.edit->text());
    for (int i = 0; i < 3; ++i) FS->WriteBool(QStringLiteral("rb%1%2").arg(QLatin1String(r.key)).arg(i), r.radios[i]->isChecked());
  }
  FS->WriteInteger(objectName() + QStringLiteral("_FontSize"), fontSize_);
  if (DMMnuGrdEh && ibqSearch.Active()) DMMnuGrdEh->SaveColumns(TDMMnuGrdEh::GetFormKey(this), dbgSearch);
}

void TFrmSearchProvider::applyFont(int size) {
  fontSize_ = size;
  FormServices::Instance().SetFontSize(this, size, false);
}

ProviderSearchConditions TFrmSearchProvider::Conditions() const {
  return BuildProviderSearch(edName->text(), matchOf(rbName), edBank->text(), matchOf(rbBank), edAccount->text(), matchOf(rbAccount));
}

void TFrmSearchProvider::UpdateActions() {
  const bool any = !edName->text().trimmed().isEmpty() || !edBank->text().trimmed().isEmpty() || !edAccount->text().trimmed().isEmpty();
  acFind->setEnabled(any);
  btnFind->setEnabled(any);
  const bool provider = ibqSearch.Active() && !ibqSearch.IsEmpty() && ibqSearch.FieldByName(QStringLiteral("AGENCY")).AsInteger() != 1;
  acOpen->setEnabled(provider);
  btnOpen->setEnabled(provider);
}

void TFrmSearchProvider::acFindExecute() {
  UpdateActions();
  if (!acFind->isEnabled()) return;
  for (const auto& c : dbgSearch->Columns) c->STFilter.ExpressionStr.clear();
  dbgSearch->STFilter.SetVisible(false);
  const ProviderSearchConditions conditions = Conditions();
  if (ibqSearch.Active()) {
    if (DMMnuGrdEh) DMMnuGrdEh->SaveColumns(TDMMnuGrdEh::GetFormKey(this), dbgSearch);
    ibqSearch.Close();
  }
  ibqSearch.SetSQL(ProviderSearchStatement(SQLs.value(QStringLiteral("sql")), conditions.boundText));
  try {
    for (int i = 0; i < conditions.values.size(); ++i)
      ibqSearch.ParamByName(QStringLiteral("P%1").arg(i + 1)).SetAsString(conditions.values[i]);
    ibqSearch.Open();
    ibqSearch.FetchAll();
  } catch (const std::exception& e) {
    if (ibqSearch.Active()) ibqSearch.Close();
    if (MainLog) MainLog->AddError(QString::fromUtf8(e.what()));
    return;
  }
  setupColumns();
  if (dbgSearch->isVisible() && dbgSearch->isEnabled()) dbgSearch->setFocus();
}

void TFrmSearchProvider::setupColumns() {
  LabelFieldsByLayout(ibqSearch, TDMMnuGrdEh::GetFormKey(this) + u'_' + dbgSearch->objectName());
  dbgSearch->Columns.BeginUpdate();
  dbgSearch->Columns.Clear();
  dbgSearch->Columns.RebuildColumns();
  dbgSearch->Columns.EndUpdate();
  if (DMMnuGrdEh) DMMnuGrdEh->ApplyColumnLayout(TDMMnuGrdEh::GetFormKey(this), dbgSearch);
  for (const auto& c : dbgSearch->Columns) {
    const QString name = c->FieldName().toUpper();
    if (name == QLatin1String("STATE") || name == QLatin1String("AGENCY")) c->SetVisible(false);
    if (name == QLatin1String("ACCOUNTSTATE")) {
      c->Checkboxes = true;
      c->KeyList = QStringList{QStringLiteral("1"), QStringLiteral("0")};
      c->Title.Caption = QStringLiteral("Закрыт");
    }
    c->OnGetCellParams = [this](TColumnEh&, bool, TColCellParamsEh& params) { cellParams(params); };
  }
}

void TFrmSearchProvider::cellParams(TColCellParamsEh& params) {
  if (params.Row < 0 || !ibqSearch.Active()) return;
  const QColor back = AccountRowBackground(params.Row + 1, dbgSearch->palette().base().color());
  if (back.isValid()) params.Background = back;
  const data::Field* state = ibqSearch.FindField(QStringLiteral("ACCOUNTSTATE"));
  const data::Field* agency = ibqSearch.FindField(QStringLiteral("AGENCY"));
  if (!state || !agency) return;
  const bool open = ibqSearch.ViewValue(params.Row, *state).toInt() == 0;
  const bool body = ibqSearch.ViewValue(params.Row, *agency).toInt() == 1;
  if (open) params.Foreground = body ? QColor(0, 128, 128) : QColor(0, 128, 0);
  else params.Foreground = body ? QColor(192, 192, 192) : QColor(Qt::black);
}

void TFrmSearchProvider::acClearExecute() {
  for (QRadioButton** radios : {rbName, rbBank, rbAccount}) radios[0]->setChecked(true);
  for (QLineEdit* e : {edName, edBank, edAccount}) e->clear();
  ibqSearch.Close();
  dbgSearch->Columns.Clear();
}

void TFrmSearchProvider::acOpenExecute() {
  if (!ibqSearch.Active() || ibqSearch.IsEmpty() || ibqSearch.FieldByName(QStringLiteral("AGENCY")).AsInteger() == 1) return;
  const int code = ibqSearch.FieldByName(QStringLiteral("PROVIDERCODE")).AsInteger();
  const QString account = ibqSearch.FieldByName(QStringLiteral("ACCOUNTPROVIDER")).AsString();
  if (!editor_) editor_.reset(CreateForm<TfrmProvider>().release());
  editor_->SetProviderParam(code);
  editor_->LocateAccount = account;
  RunEditor(*editor_);
  // Back on the same provider and, when the editor has accounts, on its current account.
  ibqSearch.Close();
  ibqSearch.Open();
  ibqSearch.FetchAll();
  setupColumns();
  if (!ibqSearch.Locate(QStringLiteral("PROVIDERCODE"), code)) return;
  data::CachedDataSet& accounts = editor_->ibdsAccounts;
  if (!accounts.Active() || accounts.IsEmpty()) return;
  ibqSearch.Locate(QStringLiteral("PROVIDERCODE;BANKCODEPROVIDER;ACCOUNTPROVIDER"),
                   QVariantList{code, accounts.FieldByName(QStringLiteral("BANKCODEPROVIDER")).AsString().trimmed(),
                                accounts.FieldByName(QStringLiteral("ACCOUNTPROVIDER")).AsString().trimmed()},
                   data::LocateOptions{true, false});
}

TFrmSearchProvider* ProviderSearchWindow() {
  if (!keptSearch) keptSearch.reset(CreateForm<TFrmSearchProvider>().release());
  return keptSearch.get();
}

void ReleaseProviderSearchWindow() { keptSearch.reset(); }
