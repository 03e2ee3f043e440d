// The budget-funds register window: its controls, their bindings to the model's memory tables
// and the events they forward to the model.
#include "paydocs/ui/regdoc_vbs0_window.h"

#include <QApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QVBoxLayout>

#include "common/colour.h"
#include "common/winutils.h"
#include "core/dm.h"
#include "core/form_services.h"
#include "data/dataset_routines.h"
#include "framework/ui/dm_mnu_grd_eh.h"
#include "paydocs/paydoc_display.h"
#include "paydocs/paydoc_rows.h"

namespace {

QLabel* Label(const QString& text, QWidget* parent, const char* name = nullptr) {
  auto* l = new QLabel(text, parent);
  if (name) l->setObjectName(QLatin1String(name));
  return l;
}

template <class W>
W* Named(W* w, const char* name) {
  w->setObjectName(QLatin1String(name));
  return w;
}

// An ellipsis button at the editor's right edge.
QAction* Ellipsis(QLineEdit* edit) {
  QPixmap dots(16, 16);
  dots.fill(Qt::transparent);
  QPainter p(&dots);
  p.drawText(dots.rect(), Qt::AlignCenter, QStringLiteral("..."));
  p.end();
  return edit->addAction(QIcon(dots), QLineEdit::TrailingPosition);
}

const char* const kCodeTitles[] = {"Гл", "Рд", "ПРд", "Вид", "Пар", "Прг", "Ппр", "Ст", "Пст", "Эл"};

}  // namespace

TfrmRegDocVBS0::TfrmRegDocVBS0(QWidget* owner)
    : TfrmRegDocVBS0(std::make_unique<RegDocVBS0Model>(*DM), owner) {}

TfrmRegDocVBS0::TfrmRegDocVBS0(std::unique_ptr<RegDocVBS0Model> model, QWidget* owner)
    : TOrvaneForm(owner), model_(std::move(model)) {
  setObjectName(model_->WindowClassName().mid(1));
  setWindowTitle(QStringLiteral("Регистрация расчетных документов"));
  dsPayment.SetDataSet(&model_->MtDoc);
  dsScores.SetDataSet(&model_->MtScores);
  alRegDoc = Named(new QObject(this), "alRegDoc");
  buildActions();
  buildToolBar();
  buildEditors();
  buildRows();
  buildLayout();
  wireEditors();
  zBall = new TzAPIBalloon(this);
  zBall->setObjectName(QStringLiteral("zBall"));
  zBall->SetTitle(QStringLiteral("Ошибка !!!"));
  zBall->BalloonIcon = TBalloonIconType::bError;
  QFont bold = font();
  bold.setBold(true);
  zBall->SetFont(bold);
  zBall->AutoCloseMode = TAutoCloseMode::acTimeOut;
  zBall->TimeOut = 2000;
  FormStor = Named(new FormStorage(this), "FormStor");
  connect(FormStor, &FormStorage::restored, this, [this] { restorePlacement(); });
  connect(FormStor, &FormStorage::saving, this, [this] { savePlacement(); });
  model_->SetView(this);
  setMinimumSize(300, 300);
  resize(769, 700);
}

TfrmRegDocVBS0::~TfrmRegDocVBS0() {
  if (model_) model_->SetView(nullptr);
  qApp->removeEventFilter(this);
  dbgScores->SetDataSource(nullptr);
  for (TDBEdit* e : findChildren<TDBEdit*>()) e->SetDataSource(nullptr);
  for (TDBMemo* e : findChildren<TDBMemo*>()) e->SetDataSource(nullptr);
  for (TSDBDateEdit* e : findChildren<TSDBDateEdit*>()) e->SetDataSource(nullptr);
  for (TDBComboBox* e : findChildren<TDBComboBox*>()) e->SetDataSource(nullptr);
  dsPayment.OnDataChange = nullptr;
  dsScores.SetDataSet(nullptr);
  dsPayment.SetDataSet(nullptr);
  delete FramePayDocRef;
  FramePayDocRef = nullptr;
}

void TfrmRegDocVBS0::buildActions() {
  auto make = [this](QAction*& a, const char* name, const QString& caption, const QString& hint = QString(),
                     const QKeySequence& key = {}) {
    a = new QAction(caption, this);
    a->setObjectName(QLatin1String(name));
    a->setParent(alRegDoc);
    if (!hint.isEmpty()) a->setToolTip(hint);
    if (!key.isEmpty()) {
      a->setShortcut(key);
      a->setShortcutContext(Qt::WindowShortcut);
      addAction(a);
    }
  };
  make(acNewDoc, "acNewDoc", QStringLiteral("Новый"), QStringLiteral("Новый документ"), QKeySequence(QStringLiteral("Ctrl+N")));
  make(acSave, "acSave", QStringLiteral("Сохранить"), QStringLiteral("Сохранить документ"), QKeySequence(QStringLiteral("Ctrl+S")));
  make(acPrint, "acPrint", QStringLiteral("Печать"), QStringLiteral("Печать документа"), QKeySequence(QStringLiteral("Ctrl+P")));
  make(acPrintOfficial, "acPrintOfficial", QStringLiteral("Без классификации"),
       QStringLiteral("Печать документа без классификации"));
  acPrintOfficial->setIconText(QStringLiteral("Печать без классификации"));
  acPrint->setData(0);
  acPrintOfficial->setData(2);
  make(acCopy, "acCopy", QStringLiteral("Дублировать"), QStringLiteral("Дублировать документ"), QKeySequence(QStringLiteral("Ctrl+D")));
  make(acCopy2, "acCopy2", QStringLiteral("Дублировать в очередном году"));
  make(acECP, "acECP", QStringLiteral("Подписать"), QStringLiteral("Подписать документ"));
  acECP->setData(0);
  make(aUnEcp, "aUnEcp", QStringLiteral("Отменить подпись"));
  aUnEcp->setData(1);
  make(acViewED, "acViewED", QStringLiteral("Копия ЭД"));
  make(ActPPtoExcel, "ActPPtoExcel", QStringLiteral("Экспорт в excel"));
  make(acShowNSI, "acShowNSI", QStringLiteral("НСИ"));
  make(acShowOrg, "acShowOrg", QStringLiteral("Реестр организаций"));
  make(acShowProvider, "acShowProvider", QStringLiteral("Реестр поставщиков"));
  make(acShowPlan, "acShowPlan", QStringLiteral("Планы, финансирование, остатки"));
  make(acOstDog, "acOstDog", QStringLiteral("Остатки по договорам"));
  make(acECPArchive, "acECPArchive", QStringLiteral("Реестр ЭД"));
  make(acDocHistory, "acDocHistory", QStringLiteral("История"));
  make(acReqDocCancel, "acReqDocCancel", QStringLiteral("Обращение на аннулирование "));
  make(acDelete, "acDelete", QStringLiteral("Удалить"));
  make(ActAddScores, "ActAddScores", QStringLiteral("Добавить строку"));
  make(ActDeleteScores, "ActDeleteScores", QStringLiteral("Удалить строку"));
  make(ActPostScores, "ActPostScores", QStringLiteral("Записать строку"));
  ActAddScores->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
  ActDeleteScores->setIcon(style()->standardIcon(QStyle::SP_DialogDiscardButton));
  ActPostScores->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
  make(ActCreateInBuxFile, "ActCreateInBuxFile", QString(), QString(), QKeySequence(QStringLiteral("Ctrl+B")));
  make(ActShowDebugItems, "ActShowDebugItems", QString(), QString(), QKeySequence(QStringLiteral("Ctrl+F11")));
  make(ActSaveTemp, "ActSaveTemp", QString(), QString(), QKeySequence(QStringLiteral("Ctrl+Alt+F11")));

  RegDocVBS0Model& m = *model_;
  runAction(acNewDoc, [&m] { m.acNewDocExecute(); });
  runAction(acSave, [&m] { m.acSaveExecute(); });
  runAction(acPrint, [this] { PrintExecute(0); });
  runAction(acPrintOfficial, [this] { PrintExecute(2); });
  runAction(acCopy, [&m] { m.acCopyExecute(); });
  runAction(acCopy2, [&m] { m.acCopy2Execute(); });
  runAction(acECP, [&m] { m.acECPExecute(); });
  runAction(aUnEcp, [&m] { m.aUnEcpExecute(); });
  runAction(acViewED, [this] { viewEDocExecute(); });
  runAction(ActPPtoExcel, [this] { excelExecute(); });
  runAction(acShowNSI, [this] { openerCommand(QStringLiteral("TfrmNSI")); });
  runAction(acShowOrg, [this] { openerCommand(QStringLiteral("TfrmBookBO")); });
  runAction(acShowProvider, [this] { openerCommand(QStringLiteral("TfrmProviders")); });
  runAction(acShowPlan, [this] { openerCommand(QStringLiteral("TfrmPlan")); });
  runAction(acOstDog, [this] { openerCommand(QStringLiteral("TfrmContracts")); });
  runAction(acECPArchive, [this] { archiveExecute(); });
  runAction(acDocHistory, [this] { historyExecute(); });
  runAction(acReqDocCancel, [this] { reqToCancelExecute(); });
  runAction(acDelete, [this] { deleteExecute(); });
  runAction(ActAddScores, [&m] { m.ActAddScoresExecute(); });
  runAction(ActDeleteScores, [&m] { m.ActDeleteScoresExecute(); });
  runAction(ActPostScores, [&m] { m.ActPostScoresExecute(); });
  runAction(ActCreateInBuxFile, [&m] {
    if (DMMnuGrdEh) DMMnuGrdEh->CreateInBuxFile(m.SqlList(), m.FDocItem, m.FRowsItem, m.FRefItem);
  });
  runAction(ActShowDebugItems, [&m] { m.SqlList()->ShowView(); });
  runAction(ActSaveTemp, [this] { saveTestExecute(); });
}

void TfrmRegDocVBS0::buildToolBar() {
  ToolBar1 = Named(new QToolBar(this), "ToolBar1");
  ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
  auto button = [this](QToolButton*& b, const char* name, QAction* main, QMenu*& menu, const char* menuName,
                       QToolButton::ToolButtonPopupMode mode) {
    b = Named(new QToolButton(ToolBar1), name);
    menu = Named(new QMenu(b), menuName);
    if (main) b->setDefaultAction(main);
    b->setMenu(menu);
    b->setPopupMode(mode);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ToolBar1->addWidget(b);
  };
  ToolBar1->addAction(acNewDoc);
  ToolBar1->addAction(acSave);
  button(BtnPrint, "BtnPrint", acPrint, pmPrint, "pmPrint", QToolButton::MenuButtonPopup);
  pmPrint->addAction(acPrintOfficial);
  pmPrint->addAction(acViewED);
  pmPrint->addAction(ActPPtoExcel);
  ToolBar1->addSeparator();
  button(BtnCopy, "BtnCopy", acCopy, pmCopy, "pmCopy", QToolButton::MenuButtonPopup);
  pmCopy->addAction(acCopy2);
  ToolBar1->addSeparator();
  button(BtnECP, "BtnECP", acECP, pmECP, "pmECP", QToolButton::MenuButtonPopup);
  pmECP->addAction(aUnEcp);
  ToolBar1->addSeparator();
  button(BtnSpr, "BtnSpr", nullptr, pmSpr, "pmSpr", QToolButton::InstantPopup);
  BtnSpr->setText(QStringLiteral("Справочники   "));
  for (QAction* a : {acShowNSI, acShowOrg, acShowProvider, acShowPlan, acOstDog}) pmSpr->addAction(a);
  ToolBar1->addSeparator();
  button(BtnService, "BtnService", nullptr, pmService, "pmService", QToolButton::InstantPopup);
  BtnService->setText(QStringLiteral("Дополнительно   "));
  for (QAction* a : {acECPArchive, acDocHistory, acReqDocCancel, acDelete}) pmService->addAction(a);
  pmService->addSeparator();
  NFont = Named(pmService->addMenu(QStringLiteral("Шрифт")), "NFont");
  FontGroup = new QActionGroup(this);
  FontGroup->setExclusive(true);
  auto fontItem = [this](QAction*& a, const char* name, const QString& caption, int size) {
    a = Named(NFont->addAction(caption), name);
    a->setCheckable(true);
    a->setData(size);
    FontGroup->addAction(a);
    connect(a, &QAction::triggered, this, [this, size] { runGuarded([this, size] { FontItemClick(size); }); });
  };
  fontItem(NFontSmall, "NFontSmall", QStringLiteral("Мелкий"), 8);
  fontItem(NFontMedium, "NFontMedium", QStringLiteral("Средний"), 10);
  fontItem(NFontLarge, "NFontLarge", QStringLiteral("Крупный"), 11);
  NHorizScrollB = Named(pmService->addAction(QStringLiteral("Горизонтальная прокрутка")), "NHorizScrollB");
  NHorizScrollB->setCheckable(true);
  connect(NHorizScrollB, &QAction::triggered, this, [this] { runGuarded([this] { ApplyScrollMode(); }); });
  // The item of the window's font size is ticked when the menu opens.
  connect(pmService, &QMenu::aboutToShow, this, [this] {
    for (QAction* a : FontGroup->actions()) a->setChecked(a->data().toInt() == fontSize_);
  });
}

void TfrmRegDocVBS0::buildEditors() {
  ScrollBox1 = Named(new QScrollArea(this), "ScrollBox1");
  ScrollContent = Named(new QWidget, "ScrollContent");
  QWidget* c = ScrollContent;

  auto edit = [this, c](TDBEdit*& e, const char* name, const char* field, int maxLength = 0) {
    e = Named(new TDBEdit(c), name);
    e->SetDataSource(&dsPayment);
    e->SetDataField(QLatin1String(field));
    if (maxLength > 0) e->setMaxLength(maxLength);
    // What the field cannot take is told at the editor in the window's balloon.
    e->OnRefused = [this](TDBEdit& editor, const QString& text) { ReportAt(editor.objectName(), text); };
  };
  auto memo = [this, c](TDBMemo*& m, const char* name, const char* field) {
    m = Named(new TDBMemo(c), name);
    m->SetDataSource(&dsPayment);
    m->SetDataField(QLatin1String(field));
    m->SetReadOnly(true);
    m->setFixedHeight(40);
  };
  auto date = [this, c](TSDBDateEdit*& d, const char* name, const char* field) {
    d = Named(new TSDBDateEdit(c), name);
    d->SetDataSource(&dsPayment);
    d->SetDataField(QLatin1String(field));
    d->setFixedWidth(110);
  };

  ceDocNumber = Named(new QLineEdit(c), "ceDocNumber");
  ceDocNumber->setMaxLength(6);
  ceDocNumber->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,6}")), ceDocNumber));
  ceDocNumber->setFixedWidth(80);
  edit(dbePersonalNumber, "dbePersonalNumber", "PERSONALNUMBER", 9);
  date(dbdeDocDate, "dbdeDocDate", "DOCDATE");
  BtnSetCurrDay = Named(new QToolButton(c), "BtnSetCurrDay");
  BtnSetCurrDay->setToolTip(QStringLiteral("Установить текущую дату"));
  cbDocCode = Named(new QComboBox(c), "cbDocCode");
  date(dbdeDateCommidity, "dbdeDateCommidity", "DATECOMMIDITY");
  edit(dbeOrderSymbol, "dbeOrderSymbol", "ORDERSYMBOL");
  dbeOrderSymbol->SetDigitsOnly(true);
  edit(dbeAssignmentSymbol, "dbeAssignmentSymbol", "ASSIGNMENTSYMBOL", 5);
  dbeAssignmentSymbol->SetDigitsOnly(true);
  edit(dbeCurr, "dbeCurr", "CURRENCYCODE2", 9);
  edit(dbeAllSum, "dbeAllSum", "ALLSUMM");
  edit(dbeOst, "dbeOst", "ALLSUMMOST");
  LbAllSum = Label(QStringLiteral("И&того:"), c, "LbAllSum");
  LbAllSum->setBuddy(dbeAllSum);
  LbOst = Label(QStringLiteral("О&статок:"), c, "LbOst");
  LbOst->setBuddy(dbeOst);
  for (QWidget* w : {static_cast<QWidget*>(dbeAllSum), static_cast<QWidget*>(LbAllSum), static_cast<QWidget*>(dbeOst),
                     static_cast<QWidget*>(LbOst)})
    w->setVisible(false);

  GbPayer = Named(new QGroupBox(QStringLiteral("Фактический плательщик (Организация)"), c), "GbPayer");
  edit(dbeOrganization, "dbeOrganization", "ORGANIZATION");
  memo(dbeOrganizationName, "dbeOrganizationName", "NAMEORG");
  edit(dbeFinId, "dbeFinId", "FINID", 9);
  edit(dbeUNP3, "dbeUNP3", "UNN2");

  GbBenef = Named(new QGroupBox(QStringLiteral("Получатель (бенефициар)"), c), "GbBenef");
  edit(dbeBankCodeProvider, "dbeBankCodeProvider", "BANKCODEPROVIDER");
  BankLookup = Ellipsis(dbeBankCodeProvider);
  memo(dbeProviderBankName, "dbeProviderBankName", "NAMEBANKPROVIDER");
  edit(dbeAccountProvider, "dbeAccountProvider", "ACCOUNTPROVIDER");
  for (TDBEdit* e : {dbeBankCodeProvider, dbeAccountProvider}) e->SetUpperCase(true);
  edit(dbeProviderUNN, "dbeProviderUNN", "UNPPROVIDER");
  memo(dbeProviderName, "dbeProviderName", "NAMEPROVIDER");
  EdComboBENEFICIARYSTATUS = Named(new QComboBox(c), "EdComboBENEFICIARYSTATUS");
  EdComboBENEFICIARYSTATUS->addItems({QStringLiteral("Юридическое лицо"), QStringLiteral("Индивидуальный предприниматель")});
  LbBenefStatus = Label(QStringLiteral("Статус:"), c, "LbBenefStatus");

  GbFBenef = Named(new QGroupBox(QStringLiteral("Фактический бенефициар "), c), "GbFBenef");
  edit(EdFBENEF_UNN, "EdFBENEF_UNN", "FBENEF_UNN");
  FBenefLookup = Ellipsis(EdFBENEF_UNN);
  ComboFBenef_Status = Named(new QComboBox(c), "ComboFBenef_Status");
  ComboFBenef_Status->addItems({QString(), QStringLiteral("Юридическое лицо"), QStringLiteral("Индивидуальный предприниматель")});
  LbFBenefStatus = Label(QStringLiteral("Статус:"), c, "LbFBenefStatus");
  LbFizL = Label(QStringLiteral("Физ."), c, "LbFizL");
  LbFizL->setVisible(false);
  LbFBenefName = Label(QStringLiteral("Наим.:"), c, "LbFBenefName");
  edit(EdFBENEF_NAME, "EdFBENEF_NAME", "FBENEF_NAME", 140);
  LbIdentif = Label(QStringLiteral("Идентиф. паспорта: (физ.лицо)"), c, "LbIdentif");
  edit(EdFBENEF_IDENTIF, "EdFBENEF_IDENTIF", "FBENEF_IDENTIF");
  LbIdentif->setVisible(false);
  EdFBENEF_IDENTIF->setVisible(false);
  PnlIdentif = Named(new QWidget(c), "PnlIdentif");
  RBUnp = Named(new QRadioButton(QStringLiteral("по УНП"), PnlIdentif), "RBUnp");
  RBIdentif = Named(new QRadioButton(QStringLiteral("по идентиф. паспорта (личному номеру)"), PnlIdentif), "RBIdentif");
  RBUnp->setChecked(true);
  auto* identif = new QHBoxLayout(PnlIdentif);
  identif->setContentsMargins(0, 0, 0, 0);
  identif->addWidget(Label(QStringLiteral("Способ идентификации: "), PnlIdentif));
  identif->addWidget(RBUnp);
  identif->addWidget(RBIdentif);
  identif->addStretch();
  PnlIdentif->setVisible(false);

  EdComboSTATPURP = Named(new TDBComboBox(c), "EdComboSTATPURP");
  EdComboSTATPURP->setEditable(true);
  EdComboSTATPURP->SetDataSource(&dsPayment);
  EdComboSTATPURP->SetDataField(QStringLiteral("KODKNP"));
  BtnSTATPURP = Named(new QToolButton(c), "BtnSTATPURP");
  BtnSTATPURP->setText(QStringLiteral("..."));
  EdComboEpurpose = Named(new TDBComboBox(c), "EdComboEpurpose");
  EdComboEpurpose->setProperty("Tag", 1);
  EdComboSTATPURP->setProperty("Tag", 0);
  EdComboEpurpose->SetDataSource(&dsPayment);
  EdComboEpurpose->SetDataField(QStringLiteral("KODPUR"));
  EdComboEpurpose->setEnabled(false);
  BtnEpurpose = Named(new QToolButton(c), "BtnEpurpose");
  BtnEpurpose->setText(QStringLiteral("..."));

  PnlSource = Named(new QWidget(c), "PnlSource");
  PnlTextFS = Named(new QWidget(PnlSource), "PnlTextFS");
  PnlComboFS = Named(new QWidget(PnlSource), "PnlComboFS");
  DBEdit1 = Named(new TDBEdit(PnlTextFS), "DBEdit1");
  DBEdit1->SetDataSource(&dsPayment);
  DBEdit1->SetDataField(QStringLiteral("MASKFS_TEXT"));
  ComboFS = Named(new QComboBox(PnlComboFS), "ComboFS");
  for (auto [panel, editor] : {std::pair<QWidget*, QWidget*>{PnlTextFS, DBEdit1}, {PnlComboFS, ComboFS}}) {
    auto* l = new QHBoxLayout(panel);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(Label(QStringLiteral("Источник средств:"), panel));
    l->addWidget(editor, 1);
    panel->setFixedSize(330, 26);
  }
  PnlSource->setFixedHeight(28);
  PnlComboFS->setVisible(false);

  memAssign = Named(new QPlainTextEdit(c), "memAssign");
  memAssign->setMinimumHeight(60);
}

void TfrmRegDocVBS0::buildRows() {
  QWidget* c = ScrollContent;
  LbScores = Label(QStringLiteral("   Суммы:"), c, "LbScores");
  ToolBarScores = Named(new QToolBar(c), "ToolBarScores");
  ToolBarScores->addAction(ActAddScores);
  ToolBarScores->addAction(ActDeleteScores);
  ToolBarScores->addAction(ActPostScores);
  dbgScores = Named(new TDBGridEh(c), "dbgScores");
  dbgScores->SetOptions((dbgScores->Options() | dgAlwaysShowSelection) & ~dgConfirmDelete);
  dbgScores->SetOptionsEh(dbgScores->OptionsEh() | dghRowHighlight | dghDialogFind | dghColumnResize | dghShowRecNo |
                          dghHighlightFocus);
  dbgScores->SetFooterRowCount(1);
  dbgScores->setMinimumHeight(180);
  dbgScores->SetDataSource(&dsScores);
  dbgScores->Columns.BeginUpdate();
  auto column = [this](const QString& field, const QString& title, int width) {
    TColumnEh* col = dbgScores->Columns.Add();
    col->SetFieldName(field);
    col->Title.Caption = title;
    col->Title.TitleButton = true;
    col->SetWidth(width);
    col->OnGetCellParams = [this](TColumnEh& sender, bool, TColCellParamsEh& p) { scoresCellParams(sender, p); };
    return col;
  };
  for (int i = 0; i < ClassificationFields().size(); ++i)
    column(ClassificationFields()[i].toUpper(), QString::fromUtf8(kCodeTitles[i]), 38);
  TColumnEh* total = column(QStringLiteral("TOTALSUM"), QStringLiteral("Сумма"), 100);
  total->Footer.ValueType = fvtSum;
  total->Footer.Color = ColorFromBGR(0xEBFFFF);
  column(QStringLiteral("FS"), QStringLiteral("Ист."), 34);
  column(QStringLiteral("FS_TEXT"), QStringLiteral("Наим. ист."), 80)->ReadOnly = true;
  column(QStringLiteral("GRP"), QStringLiteral("Группа"), 50)->ReadOnly = true;
  column(QStringLiteral("OSTATOK"), QStringLiteral("Ост. плана"), 90)->ReadOnly = true;
  column(QStringLiteral("CONTROSTATOK"), QStringLiteral("Ост. договоров"), 90)->ReadOnly = true;
  column(QStringLiteral("FREEOSTATOK"), QStringLiteral("Своб. остаток"), 90)->ReadOnly = true;
  dbgScores->Columns.EndUpdate();
  // The first CHAPTER column picks the classification.
  if (TColumnEh* chapter = TDMMnuGrdEh::FindColumn(dbgScores, QStringLiteral("CHAPTER")))
    chapter->OnEditButtonClick = [this](TColumnEh&) { runGuarded([this] { PickClassification(); }); };
  dbgScores->OnTitleBtnClick = [this](TDBGridEh&, TColumnEh& col) { runGuarded([this, &col] { ScoresTitleClick(col); }); };
  dbgScores->OnKeyPress = [](TDBGridEh& g, QChar& key) { MoneyKeyPress(&g, key); };
  TDMMnuGrdEh::SetNumberInput(*dbgScores);

  PnlRefMemo = Named(new QWidget(c), "PnlRefMemo");
  FramePayDocRef = Named(new TFramePayDocRef(PnlRefMemo), "FramePayDocRef");
  PnlMemo = Named(new QWidget(PnlRefMemo), "PnlMemo");
  auto* memoLayout = new QVBoxLayout(PnlMemo);
  memoLayout->setContentsMargins(0, 0, 0, 0);
  memoLayout->addWidget(Label(QStringLiteral("   Назначение платежа:"), PnlMemo));
  memAssign->setParent(PnlMemo);
  memoLayout->addWidget(memAssign, 1);
  auto* refLayout = new QHBoxLayout(PnlRefMemo);
  refLayout->setContentsMargins(0, 0, 0, 0);
  refLayout->addWidget(FramePayDocRef);
  refLayout->addWidget(PnlMemo, 1);
  PnlRefMemo->setMinimumHeight(150);
  PnlRefMemo->installEventFilter(this);
  // The frame's add command goes through the window, which keeps the rows' modified flag.
  disconnect(FramePayDocRef->ActAddRefDoc, &QAction::triggered, FramePayDocRef, nullptr);
  connect(FramePayDocRef->ActAddRefDoc, &QAction::triggered, this, [this] { runGuarded([this] { RefAddExecute(); }); });
  FramePayDocRef->SqlList = model_->SqlList();
  FramePayDocRef->SetItemName(QStringLiteral("DocRef"));
}

void TfrmRegDocVBS0::buildLayout() {
  QWidget* c = ScrollContent;
  auto* head = new QGridLayout;
  auto put = [head](QWidget* w, int row, int col, int span = 1) { head->addWidget(w, row, col, 1, span); };
  auto labelled = [c](const QString& text, QWidget* buddy) {
    QLabel* l = Label(text, c);
    l->setBuddy(buddy);
    return l;
  };
  put(labelled(QStringLiteral("Но&мер:"), ceDocNumber), 0, 0);
  put(ceDocNumber, 0, 1);
  put(labelled(QStringLiteral("&Внеш. номер:"), dbePersonalNumber), 0, 2);
  put(dbePersonalNumber, 0, 3);
  put(labelled(QStringLiteral("&Дата:"), dbdeDocDate), 0, 4);
  auto* dateBox = new QHBoxLayout;
  dateBox->addWidget(dbdeDocDate);
  dateBox->addWidget(BtnSetCurrDay);
  head->addLayout(dateBox, 0, 5);
  put(labelled(QStringLiteral("В&ид:"), cbDocCode), 1, 0);
  put(cbDocCode, 1, 1, 3);
  put(labelled(QStringLiteral("Срок:"), dbdeDateCommidity), 1, 4);
  put(dbdeDateCommidity, 1, 5);
  put(labelled(QStringLiteral("Очер:"), dbeOrderSymbol), 2, 0);
  put(dbeOrderSymbol, 2, 1);
  put(labelled(QStringLiteral("Код платежа:"), dbeAssignmentSymbol), 2, 2);
  put(dbeAssignmentSymbol, 2, 3);
  put(labelled(QStringLiteral("Валюта платежа:"), dbeCurr), 2, 4);
  put(dbeCurr, 2, 5);
  put(LbAllSum, 3, 0);
  put(dbeAllSum, 3, 1);
  put(LbOst, 3, 2);
  put(dbeOst, 3, 3);

  auto* payer = new QGridLayout(GbPayer);
  payer->addWidget(labelled(QStringLiteral("&УНК:"), dbeOrganization), 0, 0);
  payer->addWidget(dbeOrganization, 0, 1);
  payer->addWidget(dbeOrganizationName, 0, 2, 1, 3);
  payer->addWidget(labelled(QStringLiteral("ФО:"), dbeFinId), 1, 0);
  payer->addWidget(dbeFinId, 1, 1);
  payer->addWidget(labelled(QStringLiteral("УНП фактического плательщика \r\n(УНП за кого):"), dbeUNP3), 1, 2);
  payer->addWidget(dbeUNP3, 1, 3);

  auto* benef = new QGridLayout(GbBenef);
  benef->addWidget(labelled(QStringLiteral("&Банк:"), dbeBankCodeProvider), 0, 0);
  benef->addWidget(dbeBankCodeProvider, 0, 1);
  benef->addWidget(dbeProviderBankName, 0, 2, 1, 3);
  benef->addWidget(labelled(QStringLiteral("&Счет:"), dbeAccountProvider), 1, 0);
  benef->addWidget(dbeAccountProvider, 1, 1, 1, 2);
  benef->addWidget(LbBenefStatus, 1, 3);
  benef->addWidget(EdComboBENEFICIARYSTATUS, 1, 4);
  benef->addWidget(labelled(QStringLiteral("УНП получателя:"), dbeProviderUNN), 2, 0);
  benef->addWidget(dbeProviderUNN, 2, 1);
  benef->addWidget(dbeProviderName, 2, 2, 1, 3);

  auto* fbenef = new QGridLayout(GbFBenef);
  fbenef->addWidget(labelled(QStringLiteral("УНП:"), EdFBENEF_UNN), 0, 0);
  fbenef->addWidget(EdFBENEF_UNN, 0, 1);
  fbenef->addWidget(LbFBenefStatus, 0, 2);
  fbenef->addWidget(ComboFBenef_Status, 0, 3);
  fbenef->addWidget(LbFBenefName, 1, 0);
  fbenef->addWidget(EdFBENEF_NAME, 1, 1, 1, 3);
  fbenef->addWidget(LbIdentif, 2, 0);
  fbenef->addWidget(EdFBENEF_IDENTIF, 2, 1);
  fbenef->addWidget(PnlIdentif, 3, 0, 1, 4);
  LbFizL->setParent(GbFBenef);

  auto* codes = new QGridLayout;
  codes->addWidget(labelled(QStringLiteral("Код назначения платежа:"), EdComboSTATPURP), 0, 0);
  codes->addWidget(EdComboSTATPURP, 0, 1);
  codes->addWidget(BtnSTATPURP, 0, 2);
  codes->addWidget(labelled(QStringLiteral("Код категории назначения перевода :"), EdComboEpurpose), 1, 0);
  codes->addWidget(EdComboEpurpose, 1, 1);
  codes->addWidget(BtnEpurpose, 1, 2);

  auto* rowsBar = new QHBoxLayout;
  rowsBar->addWidget(LbScores);
  rowsBar->addWidget(ToolBarScores);
  rowsBar->addStretch();

  auto* content = new QVBoxLayout(c);
  content->addLayout(head);
  content->addWidget(GbPayer);
  content->addWidget(GbBenef);
  content->addWidget(GbFBenef);
  content->addLayout(codes);
  content->addWidget(PnlSource);
  content->addLayout(rowsBar);
  content->addWidget(dbgScores, 1);
  content->addWidget(PnlRefMemo);
  ScrollBox1->setWidget(c);
  ScrollBox1->setWidgetResizable(true);
  ScrollBox1->viewport()->installEventFilter(this);

  PnlInfo = Named(new TGradient(this), "PnlInfo");
  PnlInfo->SetStyle(gsLinearH);
  PnlInfo->SetColorBegin(Qt::white);
  PnlInfo->SetColorEnd(palette().color(QPalette::Button));
  LbInfoForm = Label(QString(), PnlInfo, "LbInfoForm");
  QFont infoFont = LbInfoForm->font();
  infoFont.setBold(true);
  LbInfoForm->setFont(infoFont);
  auto* info = new QHBoxLayout(PnlInfo);
  info->setContentsMargins(6, 2, 6, 2);
  info->addWidget(LbInfoForm);
  ilblInfo = Named(new TInfoLabel(this), "ilblInfo");
  ilblInfo->SetIconType(itStop);
  ilblInfo->setWordWrap(true);
  ilblInfo->setVisible(false);
  ilblInfo->installEventFilter(this);

  sbMain = Named(new QStatusBar(this), "sbMain");
  sbMain->setSizeGripEnabled(false);
  for (int i = 0; i < 5; ++i) {
    auto* panel = new QLabel(sbMain);
    panel->setObjectName(QStringLiteral("sbMainPanel%1").arg(i));
    sbMain->addWidget(panel);
    StatusPanels << panel;
  }

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(ToolBar1);
  layout->addWidget(PnlInfo);
  layout->addWidget(ilblInfo);
  layout->addWidget(ScrollBox1, 1);
  layout->addWidget(sbMain);
}

void TfrmRegDocVBS0::wireEditors() {
  RegDocVBS0Model& m = *model_;
  auto guarded = [this](std::function<void()> work) { return [this, work] { if (!applying_) runGuarded(work); }; };
  auto payerUnp = guarded([&m] { m.FillPayerUnp(); });
  for (QLineEdit* e : std::initializer_list<QLineEdit*>{dbePersonalNumber, dbdeDocDate, dbeOrganization, dbeFinId,
                                                         dbeBankCodeProvider, dbeAccountProvider, dbeProviderUNN, dbeCurr,
                                                         dbeOrderSymbol, dbdeDateCommidity})
    connect(e, &QLineEdit::textEdited, this, payerUnp);
  connect(dbeAssignmentSymbol, &QLineEdit::textChanged, this, guarded([&m] { m.PaymentCodeChanged(); }));
  connect(ceDocNumber, &QLineEdit::textChanged, this, [&m](const QString& text) { m.Controls.NumberText = text; });
  connect(memAssign, &QPlainTextEdit::textChanged, this, [this, &m] {
    if (applying_) return;
    m.Controls.PurposeText = memAssign->toPlainText();
    m.Controls.PurposeModified = true;
    runGuarded([&m] { m.FillPayerUnp(); });
  });
  connect(BtnSetCurrDay, &QToolButton::clicked, this, guarded([&m] { m.SetCurrentDay(); }));
  connect(cbDocCode, &QComboBox::activated, this, guarded([this, &m] {
            const int id = ComboSelectedId(cbDocCode);
            m.DocCodeChosen(cbDocCode->currentIndex() >= 0 ? std::optional<int>(id) : std::nullopt);
          }));
  connect(EdComboSTATPURP, &QComboBox::currentTextChanged, this, guarded([&m] { m.KodKnpChanged(); }));
  connect(EdComboEpurpose, &QComboBox::currentTextChanged, this, guarded([&m] { m.KodPurChanged(); }));
  connect(BtnSTATPURP, &QToolButton::clicked, this, guarded([this] { PurposeDirectory(2); }));
  connect(BtnEpurpose, &QToolButton::clicked, this, guarded([this] { PurposeDirectory(1); }));
  connect(EdComboBENEFICIARYSTATUS, &QComboBox::activated, this,
          [this, &m](int index) { if (!applying_) runGuarded([&m, index] { m.BenefStatusChosen(index); }); });
  connect(ComboFBenef_Status, &QComboBox::activated, this,
          [this, &m](int index) { if (!applying_) runGuarded([&m, index] { m.FBenefStatusChosen(index); }); });
  connect(RBUnp, &QRadioButton::clicked, this, guarded([&m] { m.SetIdentifMode(IdentifMode::Unp); }));
  connect(RBIdentif, &QRadioButton::clicked, this, guarded([&m] { m.SetIdentifMode(IdentifMode::Identif); }));
  connect(ComboFS, &QComboBox::activated, this,
          [this, &m](int index) { if (!applying_) runGuarded([&m, index] { m.SourceChosen(index); }); });
  connect(BankLookup, &QAction::triggered, this, guarded([this] { providerLookup(false); }));
  connect(FBenefLookup, &QAction::triggered, this, guarded([this] { providerLookup(true); }));
  // Entering and leaving editors.
  for (QWidget* w : std::initializer_list<QWidget*>{dbePersonalNumber, dbeOrganization, dbeFinId, dbeBankCodeProvider,
                                                     dbeAccountProvider, dbeCurr, dbeAssignmentSymbol, dbeAllSum})
    w->installEventFilter(this);
  dbgScores->OnEnter = [this](TDBGridEh&) { if (!applying_) runGuarded([this] { model_->OrganizationExited(); }); };
  dsPayment.OnDataChange = [this](data::DataSource&, data::Field* field) { headerChanged(field); };
}
