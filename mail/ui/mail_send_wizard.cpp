#include "mail/ui/mail_send_wizard.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <stdexcept>

#include "contracts/dm_contracts_add_info.h"
#include "contracts/spr_providers.h"
#include "core/app_settings.h"
#include "core/dm.h"
#include "core/ini_file.h"
#include "core/shared_sql.h"
#include "core/window_openers.h"
#include "data/dataset_routines.h"
#include "framework/date_edit.h"
#include "framework/edit_mask.h"
#include "framework/ui/balloon.h"
#include "mail/mail_data.h"
#include "mail/ui/mail_wizard_run.h"
#include "reference/ui/provider_find.h"

namespace {

const QString kBankMask = QStringLiteral("aaa aaa aaa aa;0;_");
const QString kAccountMask = QStringLiteral("aaaa aaaa aaaa aaaa aaaa aaaa aaaa;0;_");

QCheckBox* box(QWidget* parent, const char* name, const QString& caption) {
  auto* b = new QCheckBox(caption, parent);
  b->setObjectName(QLatin1String(name));
  return b;
}
QRadioButton* radio(QWidget* parent, const char* name, const QString& caption) {
  auto* r = new QRadioButton(caption, parent);
  r->setObjectName(QLatin1String(name));
  return r;
}
TSDateEdit* dateEdit(QWidget* parent, const char* name) {
  auto* d = new TSDateEdit(parent);
  d->setObjectName(QLatin1String(name));
  return d;
}
QComboBox* currency(QWidget* parent, const char* name) {
  auto* c = new QComboBox(parent);
  c->setObjectName(QLatin1String(name));
  c->addItems({QStringLiteral("933"), QStringLiteral("974")});
  return c;
}
QLabel* label(QWidget* parent, const QString& text) { return new QLabel(text, parent); }
QLineEdit* lineEdit(QWidget* parent, const char* name) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QLatin1String(name));
  return e;
}
// A row of widgets in one cell of a grid.
QHBoxLayout* row(std::initializer_list<QWidget*> widgets) {
  auto* l = new QHBoxLayout;
  for (QWidget* w : widgets) l->addWidget(w);
  l->addStretch();
  return l;
}

}  // namespace

TfrmMailSendWizard::TfrmMailSendWizard(QWidget* owner) : TfrmWizard(owner) {
  setObjectName(QStringLiteral("frmMailSendWizard"));
  setWindowTitle(QStringLiteral("Отправка запросов"));
  if (DM) SetClock(&DM->GetClock());

  lvTreasurys = new QTreeWidget(tsSmallPage1);
  lvTreasurys->setObjectName(QStringLiteral("lvTreasurys"));
  lvTreasurys->setRootIsDecorated(false);
  lvTreasurys->setContextMenuPolicy(Qt::CustomContextMenu);
  auto* first = new QVBoxLayout(tsSmallPage1);
  first->setContentsMargins(0, 0, 0, 0);
  first->addWidget(lvTreasurys);
  connect(lvTreasurys, &QTreeWidget::itemChanged, this, [this] {
    if (!filling_) lvTreasurysChange();
  });

  tsSendOptions = new QWidget(pcSmall);
  tsSendOptions->setObjectName(QStringLiteral("tsSendOptions"));
  pcSmall->insertWidget(pcSmall->indexOf(tsSmallProgress), tsSendOptions);
  pgcQuery = new QTabWidget(tsSendOptions);
  pgcQuery->setObjectName(QStringLiteral("pgcQuery"));
  pgcQuery->tabBar()->hide();
  auto* options = new QVBoxLayout(tsSendOptions);
  options->setContentsMargins(0, 0, 0, 0);
  options->addWidget(pgcQuery);
  auto page = [this](const char* name, const QString& caption) {
    auto* w = new QWidget;
    w->setObjectName(QLatin1String(name));
    pgcQuery->addTab(w, caption);
    return w;
  };
  tbshData = page("tbshData", QStringLiteral("Данные"));
  tbshRep = page("tbshRep", QStringLiteral("Отчеты"));
  tbshProvider = page("tbshProvider", QStringLiteral("Поставщики"));
  tbshEDocs = page("tbshEDocs", QStringLiteral("Сторонние документы"));
  buildDataPage();
  buildRepPage();
  buildProviderPage();
  buildEDocsPage();
  connect(pgcQuery, &QTabWidget::currentChanged, this, [this] {
    if (!filling_) pgcQueryChange();
  });

  for (QCheckBox* b : tsSendOptions->findChildren<QCheckBox*>())
    connect(b, &QCheckBox::clicked, this, [this] { chbNSIClick(); });
  for (QRadioButton* r : {RBtnAll, RBtnBudget, RBtnVBSGO, RBtnVBSBO})
    connect(r, &QRadioButton::clicked, this, [this] { chbNSIClick(); });
  for (QRadioButton* r : {rbProvederAll, rbProvederParam, rbProvederOther})
    connect(r, &QRadioButton::clicked, this, [this] { rbProvederAllClick(); });
  connect(deRepBOEDate, &TSDateEdit::dateChanged, this, [this] { UpdateCurrentDayBox(); });
  connect(deRepBOEDate, &QLineEdit::textChanged, this, [this] { UpdateCurrentDayBox(); });
  connect(btnFindProvider, &QPushButton::clicked, this, [this] {
    try {
      btnFindProviderClick();
    } catch (const std::exception& e) {
      HandleFormException(this, e);
    }
  });
  dbeAccount->installEventFilter(this);

  zBall = new TzAPIBalloon(this, DM ? DM->GetClock() : SystemClock::instance());
  zBall->setObjectName(QStringLiteral("zBall"));
  zBall->SetTitle(kPeriodBalloonTitle);
  zBall->BalloonIcon = TBalloonIconType::bError;
  zBall->AutoCloseMode = TAutoCloseMode::acTimeOut;
  zBall->TimeOut = 3000;

  OnExecute(acSelectAll, [this] { acSelectAllExecute(true); });
  OnExecute(acUnselectAll, [this] { acSelectAllExecute(false); });
  connect(lvTreasurys, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { pmSelect->popup(lvTreasurys->viewport()->mapToGlobal(at)); });
}

TfrmMailSendWizard::~TfrmMailSendWizard() = default;

void TfrmMailSendWizard::buildDataPage() {
  QWidget* p = tbshData;
  lblPeriod = label(p, QStringLiteral("За период:"));
  deDateBegin = dateEdit(p, "deDateBegin");
  deDateEnd = dateEdit(p, "deDateEnd");
  lblFiles = label(p, QStringLiteral("Файлы:"));
  chbPlan = box(p, "chbPlan", QStringLiteral("Казначейский план"));
  chbBO = box(p, "chbBO", QStringLiteral("Реестр БО"));
  chbNSI = box(p, "chbNSI", QStringLiteral("НСИ"));
  chbAllPayDocs = box(p, "chbAllPayDocs", QStringLiteral("Платежные документы"));
  chbContracts = box(p, "chbContracts", QStringLiteral("Остатки по договорам"));
  chbNotice = box(p, "chbNotice", QStringLiteral("Заявки на корректировку"));
  chbContrStat = box(p, "chbContrStat", QStringLiteral("Заявления о закупках"));
  chbEcpState = box(p, "chbEcpState", QStringLiteral("Сторонние документов"));
  chbEcpState->hide();
  chbExtraBudget = box(p, "chbExtraBudget", QStringLiteral("Сведения по учету внебюджетных средств"));
  auto* pnlVB = new QWidget(p);
  pnlVB->setObjectName(QStringLiteral("pnlVB"));
  deDateBeginVB = dateEdit(pnlVB, "deDateBeginVB");
  deDateEndVB = dateEdit(pnlVB, "deDateEndVB");
  auto* vb = row({label(pnlVB, QStringLiteral("С:")), deDateBeginVB, label(pnlVB, QStringLiteral("ПО:")), deDateEndVB});
  vb->setContentsMargins(20, 0, 0, 0);
  pnlVB->setLayout(vb);
  ChbRepFDAccDs = box(p, "ChbRepFDAccDs", QStringLiteral("Выписка по движению средств на счете с/c"));
  PaneKI = new QWidget(p);
  PaneKI->setObjectName(QStringLiteral("PaneKI"));
  ChBKI = box(PaneKI, "ChBKI", QStringLiteral("Краткая информация об условиях договора"));
  EdStartDateKI = dateEdit(PaneKI, "EdStartDateKI");
  EdEndDateKI = dateEdit(PaneKI, "EdEndDateKI");
  auto* ki = row({ChBKI, label(PaneKI, QStringLiteral("С:")), EdStartDateKI, label(PaneKI, QStringLiteral("ПО:")), EdEndDateKI});
  ki->setContentsMargins(0, 0, 0, 0);
  PaneKI->setLayout(ki);
  chbFileYear = box(p, "chbFileYear", QStringLiteral("Указывать год в имени файла"));
  ChBKGrVBS = box(p, "ChBKGrVBS", QStringLiteral("Код группы для внебюджета"));
  RGnumDoc = new QGroupBox(QStringLiteral("Номер документа "), p);
  RGnumDoc->setObjectName(QStringLiteral("RGnumDoc"));
  rbNumPOstrel = radio(RGnumDoc, "rbNumPOstrel", QStringLiteral("ПOstrel"));
  rbNumOstrel = radio(RGnumDoc, "rbNumOstrel", QStringLiteral("Ostrel"));
  rbNumPOstrel->setChecked(true);
  auto* rg = new QHBoxLayout(RGnumDoc);
  rg->addWidget(rbNumPOstrel);
  rg->addWidget(rbNumOstrel);
  for (QWidget* w : std::initializer_list<QWidget*>{chbFileYear, ChBKGrVBS, RGnumDoc}) w->hide();

  auto* g = new QVBoxLayout(p);
  g->addLayout(row({lblPeriod, label(p, QStringLiteral("С:")), deDateBegin, label(p, QStringLiteral("ПО:")), deDateEnd}));
  g->addWidget(lblFiles);
  for (QWidget* w : std::initializer_list<QWidget*>{chbPlan, chbBO, chbNSI, chbAllPayDocs, chbContracts, chbNotice,
                                                    chbContrStat, chbEcpState, chbExtraBudget, pnlVB, ChbRepFDAccDs, PaneKI,
                                                    chbFileYear, ChBKGrVBS, RGnumDoc})
    g->addWidget(w);
  g->addStretch();
}

void TfrmMailSendWizard::buildRepPage() {
  QWidget* p = tbshRep;
  chbRepBO = box(p, "chbRepBO", QStringLiteral("Выписка из лицевого счета"));
  RBtnAll = radio(p, "RBtnAll", QStringLiteral("Все"));
  RBtnBudget = radio(p, "RBtnBudget", QStringLiteral("Бюджет"));
  RBtnVBSGO = radio(p, "RBtnVBSGO", QStringLiteral("ВБС ГО"));
  RBtnVBSBO = radio(p, "RBtnVBSBO", QStringLiteral("ВБС БО"));
  RBtnAll->setChecked(true);
  deRepBOBDate = dateEdit(p, "deRepBOBDate");
  deRepBOEDate = dateEdit(p, "deRepBOEDate");
  cbRepCurr = currency(p, "cbRepCurr");
  edPar = lineEdit(p, "edPar");
  edPar->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), edPar));
  ChBoxRepBOWithDay = box(p, "ChBoxRepBOWithDay", QStringLiteral("Учитывать средства текущего дня (для ВБ1)"));
  chbRepFDAcc = box(p, "chbRepFDAcc", QStringLiteral("Выписка по счету бюджета первого уровня"));
  chbRepFDNoAcc = box(p, "chbRepFDNoAcc", QStringLiteral("Выписка по счету бюджета первого уровня (небанковские операции)"));
  chbRepFin = box(p, "chbRepFin", QStringLiteral("Отчет о финансировании и остатках на:"));
  deRepFinEDate = dateEdit(p, "deRepFinEDate");
  cbRepFinCurr = currency(p, "cbRepFinCurr");
  chbRepFinPlan = box(p, "chbRepFinPlan", QStringLiteral(" с учетом текущего плана"));
  chbRepFinKart = box(p, "chbRepFinKart", QStringLiteral("Карточка ассигнований и финансирования"));
  deRepFinKartBDate = dateEdit(p, "deRepFinKartBDate");
  deRepFinKartEDate = dateEdit(p, "deRepFinKartEDate");
  cbRepFinKartCurr = currency(p, "cbRepFinKartCurr");
  chbRepFinKartPlan = box(p, "chbRepFinKartPlan", QStringLiteral(" с учетом текущего плана"));
  chbRepContrNoDoc = box(p, "chbRepContrNoDoc", QStringLiteral("Ассигнования, свободные от договоров"));
  chbRepContrNoDocDs = box(p, "chbRepContrNoDocDs", QStringLiteral("(таблица)"));
  cbRepContrCurr = currency(p, "cbRepContrCurr");
  chbRepContrObj = box(p, "chbRepContrObj", QStringLiteral("Договорные обяз-ва по ИТИ объектам на: "));
  deRepContrObjEDate = dateEdit(p, "deRepContrObjEDate");
  chbRepInvObj = box(p, "chbRepInvObj", QStringLiteral("Договорные обяз-ва по объектам:"));
  EdComboInvest = new QComboBox(p);
  EdComboInvest->setObjectName(QStringLiteral("EdComboInvest"));
  EdComboInvest->setEditable(true);
  BtnGetInvCode = new QPushButton(QStringLiteral("..."), p);
  BtnGetInvCode->setObjectName(QStringLiteral("BtnGetInvCode"));
  BtnGetInvCode->setFixedWidth(24);
  EdComboInvest->setProperty("DataField", QStringLiteral("OBJCODE"));
  connect(EdComboInvest, &QComboBox::editTextChanged, this, [this] { EdComboInvestChange(); });
  connect(BtnGetInvCode, &QPushButton::clicked, this, [this] { BtnGetInvCodeClick(); });

  auto* g = new QGridLayout(p);
  int r = 0;
  g->addWidget(chbRepBO, r, 0);
  g->addLayout(row({RBtnAll, RBtnBudget, RBtnVBSGO, RBtnVBSBO}), r++, 1);
  g->addLayout(row({label(p, QStringLiteral("С:")), deRepBOBDate, label(p, QStringLiteral("ПО:")), deRepBOEDate,
                    label(p, QStringLiteral("Валюта:")), cbRepCurr, label(p, QStringLiteral("Параграф")), edPar}),
               r++, 0, 1, 2);
  g->addWidget(ChBoxRepBOWithDay, r++, 0, 1, 2);
  g->addWidget(chbRepFDAcc, r++, 0, 1, 2);
  g->addWidget(chbRepFDNoAcc, r++, 0, 1, 2);
  g->addWidget(chbRepFin, r, 0);
  g->addLayout(row({deRepFinEDate, cbRepFinCurr, chbRepFinPlan}), r++, 1);
  g->addWidget(chbRepFinKart, r, 0);
  g->addLayout(row({deRepFinKartBDate, deRepFinKartEDate, cbRepFinKartCurr, chbRepFinKartPlan}), r++, 1);
  g->addWidget(chbRepContrNoDoc, r, 0);
  g->addLayout(row({cbRepContrCurr, chbRepContrNoDocDs}), r++, 1);
  g->addWidget(chbRepContrObj, r, 0);
  g->addLayout(row({deRepContrObjEDate}), r++, 1);
  g->addWidget(chbRepInvObj, r, 0);
  g->addLayout(row({EdComboInvest, BtnGetInvCode}), r++, 1);
  g->setRowStretch(r, 1);
}

void TfrmMailSendWizard::buildProviderPage() {
  QWidget* p = tbshProvider;
  rbProvederAll = radio(p, "rbProvederAll", QStringLiteral("полный список "));
  rbProvederParam = radio(p, "rbProvederParam", QStringLiteral("с учетом параметров:"));
  rbProvederOther = radio(p, "rbProvederOther", QString());
  rbProvederAll->setProperty("Tag", 0);
  rbProvederParam->setProperty("Tag", 1);
  rbProvederOther->setProperty("Tag", 2);
  rbProvederOther->hide();
  rbProvederAll->setChecked(true);
  dbeUnp = lineEdit(p, "dbeUnp");
  dbeUnp->setMaxLength(9);
  dbeBank = lineEdit(p, "dbeBank");
  dbeBank->setInputMask(TranslateEditMask(kBankMask).inputMask);
  dbeAccount = lineEdit(p, "dbeAccount");
  dbeAccount->setInputMask(TranslateEditMask(kAccountMask).inputMask);
  btnFindProvider = new QPushButton(QStringLiteral("..."), p);
  btnFindProvider->setObjectName(QStringLiteral("btnFindProvider"));
  btnFindProvider->setFixedWidth(24);
  connect(dbeUnp, &QLineEdit::textEdited, this, [this] { providerTyped(dbeUnp, QStringLiteral("UnnProvider")); });
  connect(dbeBank, &QLineEdit::textEdited, this, [this] { providerTyped(dbeBank, QStringLiteral("BankCodeProvider")); });
  connect(dbeAccount, &QLineEdit::textEdited, this, [this] { providerTyped(dbeAccount, QStringLiteral("AccountProvider")); });

  auto* g = new QGridLayout(p);
  g->addWidget(rbProvederAll, 0, 0, 1, 3);
  g->addWidget(rbProvederParam, 1, 0, 1, 3);
  g->addWidget(rbProvederOther, 2, 0, 1, 3);
  g->addWidget(label(p, QStringLiteral("УНП:")), 3, 0);
  g->addWidget(dbeUnp, 3, 1);
  g->addWidget(btnFindProvider, 3, 2);
  g->addWidget(label(p, QStringLiteral("Код банка:")), 4, 0);
  g->addWidget(dbeBank, 4, 1);
  g->addWidget(label(p, QStringLiteral("Счет:")), 5, 0);
  g->addWidget(dbeAccount, 5, 1);
  g->setRowStretch(6, 1);
}

void TfrmMailSendWizard::buildEDocsPage() {
  QWidget* p = tbshEDocs;
  cbEDocType = new QComboBox(p);
  cbEDocType->setObjectName(QStringLiteral("cbEDocType"));
  edEDocId = lineEdit(p, "edEDocId");
  deEDocBDate = dateEdit(p, "deEDocBDate");
  deEDocEDate = dateEdit(p, "deEDocEDate");
  auto* filter = new QGroupBox(QStringLiteral("Дата"), p);
  filter->setObjectName(QStringLiteral("rgEDocDate"));
  rbEDocDate = radio(filter, "rbEDocDate", QStringLiteral("документа"));
  rbEDocLoad = radio(filter, "rbEDocLoad", QStringLiteral("регистрации в Ostrel"));
  rbEDocDate->setChecked(true);
  auto* f = new QHBoxLayout(filter);
  f->addWidget(rbEDocDate);
  f->addWidget(rbEDocLoad);

  auto* g = new QGridLayout(p);
  g->addWidget(label(p, QStringLiteral("Вид ЭД:")), 0, 0);
  g->addWidget(cbEDocType, 0, 1, 1, 3);
  g->addWidget(label(p, QStringLiteral("№ в Ostrel:")), 1, 0);
  g->addWidget(edEDocId, 1, 1, 1, 3);
  g->addWidget(filter, 2, 0, 1, 4);
  g->addWidget(label(p, QStringLiteral("Дата c:")), 3, 0);
  g->addWidget(deEDocBDate, 3, 1);
  g->addWidget(label(p, QStringLiteral("Дата по:")), 3, 2);
  g->addWidget(deEDocEDate, 3, 3);
  g->setRowStretch(4, 1);
}

// ---- creation and reset

void TfrmMailSendWizard::FormCreate() {
  TfrmWizard::FormCreate();
  AddStep(nullptr, tsSmallPage1, tsSendOptions, QStringLiteral("Выбор получателя"),
          QStringLiteral("Выберите получателей, для которых будет сформирована почта."));
  AddStep(tsSmallPage1, tsSendOptions, tsBigInfoPage, QStringLiteral("Параметры формирования"),
          QStringLiteral("Укажите, что необходимо сформировать."));
  AddStep(nullptr, tsSmallProgress, nullptr, QStringLiteral("Импорт файла"), QStringLiteral("Идет импорт информации из файла."));
  AddStep(tsSendOptions, tsBigInfoPage, nullptr, QStringLiteral("Завершение работы"), QStringLiteral("Операция завершена."));
  if (DM) {
    queTreasurys.Database = &DM->IBDB;
    queTreasurys.Transaction = &DM->IBTransactRead;
    queTreasurys.SetSQL(RecipientsSql());
    queTreasurys.AfterOpen = [](data::DataSet& q) {
      const std::pair<const char*, const char*> labels[] = {
          {"BUDGET", "Бюджет"}, {"FINDEPTNAME", "Наименование"}, {"TREASURYCODE", "Ostrel"}};
      for (const auto& [name, text] : labels)
        if (data::Field* f = q.FindField(QLatin1String(name))) f->SetDisplayLabel(QString::fromUtf8(text));
      // The key is the items' data only.
      if (data::Field* id = q.FindField(QStringLiteral("ID"))) id->SetVisible(false);
    };
  }
  ResetWizard();
}

QString TfrmMailSendWizard::WizardCaption() const { return QStringLiteral("Отправка запросов"); }

QString TfrmMailSendWizard::RecipientsSql() const {
  return QStringLiteral(
      "select O.TREASURYCODE * 100000 + O.BUDGET as Id, O.BUDGET as Budget,\n"
      "  case when O.BUDGET = 7 then BL.NAME else BL.NAME || ' бюджет' end as FinDeptName,\n"
      "  O.TREASURYCODE as TreasuryCode\n"
      "from MAINOPTIONS O join BUDGETLEVEL BL on BL.BUDGET = O.BUDGET\n"
      "where O.UNN = :OwnerId and (O.BUDGET = :Budget\n"
      "  or (not exists (select 1 from FINIDTOBUDGET F where F.OWNERID = :OwnerId and F.BUDGET = 5)\n"
      "      and exists (select 1 from FINIDTOBUDGET F where F.OWNERID = :OwnerId and F.BUDGET = O.BUDGET)))\n"
      "order by O.BUDGET, O.TREASURYCODE");
}

void TfrmMailSendWizard::SetRecipientsParams() {
  queTreasurys.ParamByName(QStringLiteral("Budget")).SetAsInteger(DM->Budget);
  queTreasurys.ParamByName(QStringLiteral("OwnerId")).SetAsInteger(DM->GetOwnerId());
}

QDate TfrmMailSendWizard::Today() const { return Now().date(); }

void TfrmMailSendWizard::ResetWizard() {
  filling_ = true;
  struct Reset {
    bool& b;
    ~Reset() { b = false; }
  } reset{filling_};
  setWindowTitle(WizardCaption());
  RecipientList.clear();
  queTreasurys.Close();
  cdsProviders.Close();
  lvTreasurys->clear();
  if (DM) {
    SetRecipientsParams();
    data::FillListViewFromQuery(*lvTreasurys, queTreasurys);
  }
  if (lvTreasurys->topLevelItemCount() == 1) lvTreasurys->topLevelItem(0)->setCheckState(0, Qt::Checked);
  else
    for (int i = 0; i < lvTreasurys->topLevelItemCount(); ++i)
      lvTreasurys->topLevelItem(i)->setCheckState(0, Qt::Unchecked);

  cbEDocType->clear();
  if (DM) {
    data::Query& types = DM->ibqEDocType;
    if (!types.Active()) types.Open();
    for (types.First(); !types.Eof(); types.Next())
      cbEDocType->addItem(types.FieldByName(QStringLiteral("EDOCNAME")).AsString(),
                          types.FieldByName(QStringLiteral("EDOCCODE")).AsInteger());
  }
  cbEDocType->setCurrentIndex(-1);
  edEDocId->clear();
  recreateProviders();
  rbProvederAll->setChecked(true);

  GoToPage(tsSmallPage1);
  const QDate today = Today();
  for (TSDateEdit* d : {deDateBegin, deDateBeginVB, deRepBOBDate, deRepFinKartBDate, EdStartDateKI}) d->SetDate(today.addDays(-6));
  for (TSDateEdit* d : {deDateEnd, deDateEndVB, deRepBOEDate, deRepFinEDate, deRepFinKartEDate, deRepContrObjEDate, EdEndDateKI,
                        deEDocEDate})
    d->SetDate(today);
  deEDocBDate->SetDate(pgcQuery->currentWidget() == tbshEDocs ? today : today.addDays(-6));
  for (QComboBox* c : {cbRepCurr, cbRepFinCurr, cbRepFinKartCurr, cbRepContrCurr}) c->setCurrentIndex(0);
  for (QCheckBox* b : tsSendOptions->findChildren<QCheckBox*>())
    if (b != chbRepContrNoDocDs && b != ChBoxRepBOWithDay) b->setChecked(false);
  RBtnAll->setChecked(true);
  lvTreasurysChange();
  chbNSIClick();
  rbProvederAllClick();
}

void TfrmMailSendWizard::FormDestroy() {
  TfrmWizard::FormDestroy();
  RecipientList.clear();
}

void TfrmMailSendWizard::recreateProviders() {
  cdsProviders.Close();
  cdsProviders.DeleteTable();
  cdsProviders.AddFieldDef(QStringLiteral("UnnProvider"), data::FieldType::String, 9);
  cdsProviders.AddFieldDef(QStringLiteral("BankCodeProvider"), data::FieldType::String, 11);
  cdsProviders.AddFieldDef(QStringLiteral("AccountProvider"), data::FieldType::String, 34);
  cdsProviders.AddFieldDef(QStringLiteral("DocDate"), data::FieldType::Date);
  cdsProviders.CreateTable();
  cdsProviders.Open();
  cdsProviders.FieldByName(QStringLiteral("BankCodeProvider")).SetEditMask(kBankMask);
  cdsProviders.FieldByName(QStringLiteral("AccountProvider")).SetEditMask(kAccountMask);
  cdsProviders.Append();
  cdsProviders.Post();
  refreshProviderEdits();
}

void TfrmMailSendWizard::refreshProviderEdits() {
  const std::pair<QLineEdit*, const char*> edits[] = {
      {dbeUnp, "UnnProvider"}, {dbeBank, "BankCodeProvider"}, {dbeAccount, "AccountProvider"}};
  for (const auto& [edit, name] : edits) {
    const data::Field* f = cdsProviders.Active() ? cdsProviders.FindField(QLatin1String(name)) : nullptr;
    const QString value = f && !f->IsNull() ? f->AsString() : QString();
    const QString shown = f && !f->EditMask().isEmpty() ? MaskedValue(edit->displayText(), f->EditMask()) : edit->text();
    if (value != shown) edit->setText(value);
  }
}

void TfrmMailSendWizard::providerTyped(QLineEdit* edit, const QString& field) {
  if (!cdsProviders.Active()) return;
  data::Field& f = cdsProviders.FieldByName(field);
  const QString value = f.EditMask().isEmpty() ? edit->text() : MaskedValue(edit->displayText(), f.EditMask());
  if (cdsProviders.State() == data::DataSetState::Browse) cdsProviders.Edit();
  if (value.isEmpty()) f.Clear();
  else f.SetAsString(value);
}

QString TfrmMailSendWizard::ProviderUnp() const {
  return cdsProviders.Active() ? cdsProviders.FieldByName(QStringLiteral("UnnProvider")).AsString().trimmed() : QString();
}
QString TfrmMailSendWizard::ProviderBank() const {
  return cdsProviders.Active() ? cdsProviders.FieldByName(QStringLiteral("BankCodeProvider")).AsString().trimmed() : QString();
}
QString TfrmMailSendWizard::ProviderAccount() const {
  return cdsProviders.Active() ? cdsProviders.FieldByName(QStringLiteral("AccountProvider")).AsString().trimmed() : QString();
}

// ---- pages

void TfrmMailSendWizard::OpenPage(int page) {
  static const char* const suffixes[] = {" - [данные]", " - [отчеты]", " - [поставщики]", " - [сторонние документы]"};
  QWidget* const pages[] = {tbshData, tbshRep, tbshProvider, tbshEDocs};
  if (page < 0 || page > 3) page = 0;
  filling_ = true;
  pgcQuery->setCurrentWidget(pages[page]);
  filling_ = false;
  setWindowTitle(windowTitle() + QString::fromUtf8(suffixes[page]));
  if (page == 1) pgcQueryChange();
  else if (page == 2 || page == 3) {
    DataCodes = {page == 2 ? 14 : 12};
    KindSet = {24};
  }
}

void TfrmMailSendWizard::pgcQueryChange() {
  if (pgcQuery->currentWidget() == tbshRep) {
    // The investment objects are the contracts module's.
    TDMContractsAddInfo* module = DMContractsAddInfo;
    TSIBSQLItem* item = module ? module->ItemInvest : nullptr;
    if (item) module->FillComboItems(item, EdComboInvest, true, false);
    else EdComboInvest->clear();
    const bool rows = item && item->IsOpen(true);
    bool eti = false;
    if (rows) {
      data::DataSet& t = *item->MemTable();
      const data::Bookmark here = t.GetBookmark();
      for (t.First(); !t.Eof() && !eti; t.Next()) eti = t.FieldByName(QStringLiteral("ISETI")).AsInteger() == 1;
      if (t.BookmarkValid(here)) t.GotoBookmark(here);
    }
    chbRepInvObj->setEnabled(rows);
    EdComboInvest->setEnabled(rows && chbRepInvObj->isChecked());
    BtnGetInvCode->setEnabled(EdComboInvest->isEnabled());
    chbRepContrObj->setEnabled(eti);
    deRepContrObjEDate->setEnabled(eti && chbRepContrObj->isChecked());
    if (EdComboInvest->count() > 0) EdComboInvest->setCurrentIndex(0);
  }
  chbNSIClick();
}

void TfrmMailSendWizard::EdComboInvestChange() {
  TDMContractsAddInfo* module = DMContractsAddInfo;
  TSIBSQLItem* item = module ? module->ItemInvest : nullptr;
  const QString code = EdComboInvest->currentText().trimmed();
  if (!item || !item->IsOpen(false) || code.isEmpty()) return;
  data::DataSet& t = *item->MemTable();
  if (t.Editing()) t.Cancel();
  if (!t.Locate(QStringLiteral("OBJCODE"), code)) return;
  EdComboInvest->setToolTip(t.FieldByName(QStringLiteral("OBJNAME")).AsString());
}

void TfrmMailSendWizard::BtnGetInvCodeClick() {
  TDMContractsAddInfo* module = DMContractsAddInfo;
  if (!module || !module->ItemInvest) return;
  auto dialog = CreateForm<TfrmContractsAddInfo_Spr_Providers>(this);
  dialog->ApplyFontOnShow = false;
  dialog->GridSettingsKey = QLatin1Char('_') + module->ItemInvest->DisplayName + QLatin1Char('_');
  dialog->Grd->Columns.Clear();
  dialog->SetDataSource(&module->DSInvest);
  data::DataSet& t = module->MtInvest;
  const QString code = EdComboInvest->currentText().trimmed();
  if (t.Active() && !code.isEmpty()) t.Locate(QStringLiteral("OBJCODE"), code);
  dialog->setWindowTitle(QStringLiteral("Справочник инвест объектов"));
  if (dialog->exec() != QDialog::Accepted || !t.Active() || t.IsEmpty()) return;
  const QString chosen = t.FieldByName(QStringLiteral("OBJCODE")).AsString();
  const QString name = t.FieldByName(QStringLiteral("OBJNAME")).AsString();
  EdComboInvest->setEditText(chosen);
  EdComboInvest->setToolTip(name);
}

QList<QCheckBox*> TfrmMailSendWizard::PageBoxes(QWidget* page) const {
  QList<QCheckBox*> boxes;
  for (QCheckBox* b : page->findChildren<QCheckBox*>(Qt::FindDirectChildrenOnly))
    if (b != chbRepContrNoDocDs && b != ChBoxRepBOWithDay) boxes << b;
  return boxes;
}

void TfrmMailSendWizard::acSelectAllExecute(bool value) {
  QWidget* page = GetCurrentPage();
  if (page == tsSmallPage1) {
    CheckAll(lvTreasurys, value);
  } else if (page == tsSendOptions) {
    for (QCheckBox* b : PageBoxes(pgcQuery->currentWidget()))
      if (!b->isHidden() && b->isEnabled()) b->setChecked(value);
    chbNSIClick();
  }
}

// ---- recipients and options

bool TfrmMailSendWizard::HasTickedBudget(int budget) const {
  for (int r : RecipientList)
    if (r % 100000 == budget) return true;
  return false;
}

void TfrmMailSendWizard::lvTreasurysChange() {
  RecipientList.clear();
  for (int i = 0; i < lvTreasurys->topLevelItemCount(); ++i)
    if (lvTreasurys->topLevelItem(i)->checkState(0) == Qt::Checked)
      RecipientList << lvTreasurys->topLevelItem(i)->data(0, Qt::UserRole).toInt();
  for (QWidget* w : std::initializer_list<QWidget*>{edPar, ChBoxRepBOWithDay, chbRepFDAcc, chbRepFDNoAcc, ChbRepFDAccDs})
    w->setEnabled(false);
  bool otherBudget = false;
  for (int r : RecipientList) {
    const int budget = r % 100000;
    if (budget == 6) {
      chbRepFDAcc->setEnabled(true);
      chbRepFDNoAcc->setEnabled(true);
      ChbRepFDAccDs->setEnabled(true);
    } else if (budget != 7) {
      otherBudget = true;
    }
  }
  edPar->setEnabled(otherBudget);
  if (!otherBudget) edPar->clear();
  for (QCheckBox* b : {chbRepFDAcc, chbRepFDNoAcc, ChbRepFDAccDs})
    if (!b->isEnabled()) b->setChecked(false);
  chbNSIClick();
}

void TfrmMailSendWizard::ApplyAccountStatementRadio() {
  for (int c : {5, 22, 23}) DataCodes.erase(c);
  if (RBtnBudget->isChecked()) DataCodes.insert(5);
  else if (RBtnVBSGO->isChecked()) DataCodes.insert(22);
  else if (RBtnVBSBO->isChecked()) DataCodes.insert(23);
  else if (RBtnAll->isChecked())
    for (int c : AccountStatementAllCodes(DM ? DM->Budget : 0)) DataCodes.insert(c);
}

void TfrmMailSendWizard::chbNSIClick() {
  KindSet.clear();
  DataCodes.clear();
  const int budget = DM ? DM->Budget : 0;
  QWidget* page = pgcQuery->currentWidget();
  auto add = [this](QCheckBox* b, int code) {
    if (b->isChecked()) DataCodes.insert(code);
  };
  if (page == tbshData) {
    const std::pair<QCheckBox*, int> codes[] = {{chbPlan, 1},       {chbBO, 2},           {chbNSI, 3},       {chbAllPayDocs, 4},
                                                {chbContracts, 8},  {chbNotice, 10},      {chbContrStat, 11}, {chbExtraBudget, 16},
                                                {ChbRepFDAccDs, 20}, {ChBKI, 24}};
    for (const auto& [b, code] : codes) add(b, code);
  } else if (page == tbshRep) {
    chbRepFinPlan->setEnabled(chbRepFin->isChecked());
    chbRepFinKartPlan->setEnabled(chbRepFinKart->isChecked());
    const bool bo = chbRepBO->isChecked();
    if (bo) ApplyAccountStatementRadio();
    RBtnAll->setEnabled(bo);
    RBtnBudget->setEnabled(bo && budget != 7);
    RBtnVBSGO->setEnabled(bo && budget == 7);
    RBtnVBSBO->setEnabled(bo && (budget == 7 || (budget >= 2 && budget <= 4)));
    add(chbRepFin, 6);
    add(chbRepFinKart, 7);
    if (chbRepContrNoDoc->isChecked()) {
      chbRepContrNoDocDs->setEnabled(true);
      DataCodes.insert(chbRepContrNoDocDs->isChecked() ? 19 : 9);
    } else {
      chbRepContrNoDocDs->setChecked(false);
      chbRepContrNoDocDs->setEnabled(false);
    }
    add(chbRepFDAcc, 13);
    add(chbRepFDNoAcc, 15);
    if (chbRepContrObj->isEnabled()) add(chbRepContrObj, 17);
    if (chbRepInvObj->isEnabled()) add(chbRepInvObj, 18);
    deRepContrObjEDate->setEnabled(chbRepContrObj->isEnabled() && chbRepContrObj->isChecked());
    EdComboInvest->setEnabled(chbRepInvObj->isEnabled() && chbRepInvObj->isChecked());
    BtnGetInvCode->setEnabled(EdComboInvest->isEnabled());
  } else if (page == tbshProvider) {
    DataCodes = {14};
  } else if (page == tbshEDocs) {
    DataCodes = {12};
  }
  if (!DataCodes.empty()) KindSet = {24};
  UpdateCurrentDayBox();
}

void TfrmMailSendWizard::UpdateCurrentDayBox() {
  if (!chbRepBO->isChecked()) {
    ChBoxRepBOWithDay->setEnabled(false);
    ChBoxRepBOWithDay->setChecked(false);
  } else if (HasTickedBudget(7)) {
    const QDate end = deRepBOEDate->Date();
    ChBoxRepBOWithDay->setEnabled(end.isValid() && end >= Today());
    if (!ChBoxRepBOWithDay->isEnabled()) ChBoxRepBOWithDay->setChecked(false);
  }
}

void TfrmMailSendWizard::UpdateBudget6Box() {
  ChbRepFDAccDs->setEnabled(HasTickedBudget(6));
  if (!ChbRepFDAccDs->isEnabled()) ChbRepFDAccDs->setChecked(false);
}

void TfrmMailSendWizard::rbProvederAllClick() {
  const bool params = rbProvederParam->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{dbeUnp, dbeBank, dbeAccount, btnFindProvider}) w->setEnabled(params);
}

void TfrmMailSendWizard::btnFindProviderClick() {
  TfrmProviderFind::Execute(&cdsProviders, 1);
  refreshProviderEdits();
}

void TfrmMailSendWizard::dbeAccountExit() {
  if (cdsProviders.Active() && cdsProviders.State() != data::DataSetState::Browse) cdsProviders.Post();
  if (ProviderParamsValid(ProviderUnp(), ProviderBank(), ProviderAccount()) &&
      !CheckBankAccount(ProviderBank(), ProviderAccount()))
    throw std::runtime_error("Проверите банк или счет поставщика!");
}

bool TfrmMailSendWizard::eventFilter(QObject* watched, QEvent* event) {
  if (watched == dbeAccount && event->type() == QEvent::FocusOut) {
    try {
      dbeAccountExit();
    } catch (const std::exception& e) {
      HandleFormException(this, e);
    }
  }
  return TfrmWizard::eventFilter(watched, event);
}

QueryOptions TfrmMailSendWizard::Options() const {
  QueryOptions o;
  if (DM) {
    o.setId = DM->SetId;
    o.finId = DM->FinId;
    o.organization = DM->Organization;
  }
  o.repCurr = cbRepCurr->currentText();
  o.repFinCurr = cbRepFinCurr->currentText();
  o.repFinKartCurr = cbRepFinKartCurr->currentText();
  o.repContrCurr = cbRepContrCurr->currentText();
  o.withCurrentDay = ChBoxRepBOWithDay->isChecked();
  o.par = edPar->text();
  o.investCode = EdComboInvest->currentText();
  o.repFinPlan = chbRepFinPlan->isChecked();
  o.repFinKartPlan = chbRepFinKartPlan->isChecked();
  o.edocsPage = pgcQuery->currentWidget() == tbshEDocs;
  if (cbEDocType->currentIndex() >= 0) o.edocCode = cbEDocType->currentData();
  o.edocId = edEDocId->text();
  o.edocByLoadDate = rbEDocLoad->isChecked();
  o.providerAll = !rbProvederParam->isChecked();
  o.unp = ProviderUnp();
  o.bankCode = ProviderBank();
  o.account = ProviderAccount();
  return o;
}

// ---- steps

bool TfrmMailSendWizard::periodFails(TSDateEdit* begin, TSDateEdit* end, int maxDays) {
  const QString error = PeriodError(begin->Date(), end->Date(), maxDays);
  if (error.isEmpty()) return false;
  zBall->SetPrompt({PeriodBalloonText(error)});
  zBall->ShowAt(begin);
  if (begin->isEnabled() && begin->isVisible()) begin->setFocus();
  return true;
}

bool TfrmMailSendWizard::CheckPeriods() {
  QWidget* page = pgcQuery->currentWidget();
  if (page == tbshData) {
    if (chbAllPayDocs->isChecked() || chbNotice->isChecked() || chbContrStat->isChecked() || ChbRepFDAccDs->isChecked()) {
      if (periodFails(deDateBegin, deDateEnd, 6)) return false;
      UpdateBudget6Box();
    }
    if (chbExtraBudget->isChecked()) {
      const QDate b = deDateBeginVB->Date(), e = deDateEndVB->Date();
      if (!b.isValid() || !e.isValid() || e < b) {
        zBall->SetPrompt({PeriodBalloonText(QStringLiteral("Дата окончания периода раньше даты его начала."))});
        zBall->ShowAt(deDateBeginVB);
        if (deDateBeginVB->isEnabled() && deDateBeginVB->isVisible()) deDateBeginVB->setFocus();
        return false;
      }
    }
    if (ChBKI->isChecked() && periodFails(EdStartDateKI, EdEndDateKI, 30)) return false;
  } else if (page == tbshEDocs) {
    const bool terms = cbEDocType->currentIndex() >= 0 && cbEDocType->currentData().toInt() == 228;
    if (periodFails(deEDocBDate, deEDocEDate, terms ? 30 : 6)) return false;
  } else if (page == tbshRep) {
    if (chbRepBO->isChecked() && periodFails(deRepBOBDate, deRepBOEDate, 30)) return false;
    if (chbRepFinKart->isChecked() && periodFails(deRepFinKartBDate, deRepFinKartEDate, 6)) return false;
  }
  return true;
}

void TfrmMailSendWizard::acNextUpdate() {
  QWidget* page = GetCurrentPage();
  if (page == tsSmallPage1) {
    acNext->setEnabled(!RecipientList.isEmpty());
  } else if (page == tsSendOptions) {
    bool enabled = !KindSet.empty();
    if (pgcQuery->currentWidget() == tbshProvider && rbProvederParam->isChecked())
      enabled = enabled && ProviderParamsValid(ProviderUnp(), ProviderBank(), ProviderAccount());
    if (pgcQuery->currentWidget() == tbshEDocs) enabled = enabled && deEDocEDate->Date().isValid();
    acNext->setEnabled(enabled);
  }
  TfrmWizard::acNextUpdate();
}

void TfrmMailSendWizard::acNextClick() {
  if (GetCurrentPage() == tsSendOptions && ChecksPeriods() && !CheckPeriods()) return;
  TfrmWizard::acNextClick();
}

void TfrmMailSendWizard::PageChanging(QWidget* currentPage, QWidget*& newPage) {
  TfrmWizard::PageChanging(currentPage, newPage);
  if (currentPage != tsSendOptions || newPage != tsBigInfoPage) return;
  bool finished = false;
  const bool ran = RunProgress([this, &finished](QObject*) { finished = DoWork(); });
  if (!ran || !finished) SetModalResult(mrCancel);
}

void TfrmMailSendWizard::LoadSettings() {
  TfrmWizard::LoadSettings();
  // Nothing stored yet: the ticks of the reset stay (a single recipient ticked).
  if (!IniFile(FormsIniPath).ValueExists(objectName(), lvTreasurys->objectName() + QStringLiteral("_Data"))) return;
  filling_ = true;
  LoadListViewChecks(lvTreasurys);
  filling_ = false;
  lvTreasurysChange();
}

void TfrmMailSendWizard::SaveSettings() {
  TfrmWizard::SaveSettings();
  SaveListViewChecks(lvTreasurys);
}

bool TfrmMailSendWizard::DoWork() {
  memBigInfo->setPlainText(QStringLiteral("Сформированы следующие файлы:"));
  lblProgressComment->setText(QStringLiteral("Идет формирование файлов..."));
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  ProgressTotal = int(RecipientList.size());
  SetProgress(0);
  SetStartTime(Now());
  // The period of the page the run starts on.
  TSDateEdit* begin = deDateBegin;
  TSDateEdit* end = deDateEnd;
  if (pgcQuery->currentWidget() == tbshRep) {
    begin = deRepBOBDate;
    end = deRepBOEDate;
  } else if (pgcQuery->currentWidget() == tbshEDocs) {
    begin = deEDocBDate;
    end = deEDocEDate;
  }
  const QDate periodBegin = begin->Date(), periodEnd = end->Date();
  const QDateTime now = Now();
  auto datesOf = [&](int code) {
    QDate b = periodBegin, e = periodEnd;
    switch (code) {
      case 5: case 13: case 15: case 22: case 23: b = deRepBOBDate->Date(); e = deRepBOEDate->Date(); break;
      case 6: e = deRepFinEDate->Date(); break;
      case 7: b = deRepFinKartBDate->Date(); e = deRepFinKartEDate->Date(); break;
      case 16: b = deDateBeginVB->Date(); e = deDateEndVB->Date(); break;
      case 17: e = deRepContrObjEDate->Date(); break;
      case 24: b = EdStartDateKI->Date(); e = EdEndDateKI->Date(); break;
      default: break;
    }
    return QueryDatesOf(code, b, e, now);
  };
  WizardRunHooks hooks{[this](const QString& text) { memBigInfo->appendPlainText(text); }, [this] { StepProgress(); },
                       [this] { return Cancelled; }};
  TOrvaneMailListener* mail = Listener ? Listener : MailData ? MailData->Mail() : nullptr;
  if (!mail) throw std::runtime_error("Почтовый модуль не загружен.");
  return FormRequests(*DM, *mail, RecipientList, DataCodes, Options(), datesOf, periodBegin, periodEnd, hooks);
}

// ---- the accounting wizard

TfrmMailSendBuxWizard::TfrmMailSendBuxWizard(QWidget* owner) : TfrmMailSendWizard(owner) {
  setObjectName(QStringLiteral("frmMailSendBuxWizard"));
  setWindowTitle(WizardCaption());
}

QString TfrmMailSendBuxWizard::WizardCaption() const { return QStringLiteral("Отправка на бухгалтерию"); }

QString TfrmMailSendBuxWizard::RecipientsSql() const {
  return QStringLiteral(
      "select MO.FINID * 1000 as Id, MO.BUDGET as Budget,\n"
      "  MO.BUDGETNAME || ' бюджет (' || MO.FINID || ')' as FinDeptName, MO.TREASURYCODE as TreasuryCode\n"
      "from V_MAINOPTIONS MO\n"
      "where MO.BUDGET = :Budget and MO.UNN = :OwnerId\n"
      "order by MO.FINID");
}

void TfrmMailSendBuxWizard::SetRecipientsParams() { TfrmMailSendWizard::SetRecipientsParams(); }

void TfrmMailSendBuxWizard::FormCreate() {
  TfrmMailSendWizard::FormCreate();
  filling_ = true;
  pgcQuery->setCurrentWidget(tbshData);
  filling_ = false;
  const bool notOffBudget = DM && DM->Budget != 7;
  chbPlan->setEnabled(notOffBudget);
  chbContracts->setEnabled(notOffBudget);
  chbContracts->setText(QStringLiteral("Казначейский план и история"));
  chbExtraBudget->setText(QStringLiteral("Доходные операции по внебюджетным средствам"));
  ChbRepFDAccDs->hide();
  PaneKI->hide();
  // The accounting program takes only the four files; the requests' other options are not its.
  for (QWidget* w : std::initializer_list<QWidget*>{chbBO, chbNSI, chbNotice, chbContrStat, deDateBeginVB->parentWidget()})
    w->hide();
  for (QWidget* w : std::initializer_list<QWidget*>{chbFileYear, ChBKGrVBS, RGnumDoc}) w->show();
  chbNSIClick();
}

void TfrmMailSendBuxWizard::chbNSIClick() {
  KindSet.clear();
  const bool payDocs = chbAllPayDocs->isChecked();
  RGnumDoc->setEnabled(payDocs);
  ChBKGrVBS->setEnabled(payDocs && DM && DM->Budget == 7);
  if (chbPlan->isChecked()) KindSet.insert(9);
  if (chbContracts->isChecked()) KindSet.insert(3);
  if (payDocs) KindSet.insert({12, 13, 14, 15});
  if (chbExtraBudget->isChecked()) KindSet.insert(31);
}

bool TfrmMailSendBuxWizard::DoWork() {
  memBigInfo->setPlainText(QStringLiteral("Сформированы следующие файлы:"));
  lblProgressComment->setText(QStringLiteral("Идет формирование файлов..."));
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  ProgressTotal = int(RecipientList.size());
  SetProgress(0);
  SetStartTime(Now());
  AccountingRun run;
  run.rows = RecipientList;
  run.kinds = KindSet;
  run.begin = deDateBegin->Date();
  run.end = deDateEnd->Date();
  run.yearInName = chbFileYear->isChecked();
  run.vbsGroup = ChBKGrVBS->isChecked();
  run.numOstrel = rbNumOstrel->isChecked() ? 1 : 0;
  WizardRunHooks hooks{[this](const QString& text) { memBigInfo->appendPlainText(text); }, [this] { StepProgress(); },
                       [this] { return Cancelled; }};
  TMailData* module = MailModule ? MailModule : MailData;
  if (!module) throw std::runtime_error("Почтовый модуль не загружен.");
  return FormAccounting(*DM, *module, run, hooks);
}

// ---- openers

namespace {
QPointer<TfrmMailSendWizard> sharedWizard;
}

void FreeMailSendWizard() {
  if (sharedWizard) TOrvaneForm::Free(sharedWizard.data());
  sharedWizard = nullptr;
}

void ShowMailSendWizard(int page) {
  if (!sharedWizard) {
    sharedWizard = CreateForm<TfrmMailSendWizard>().release();
    if (QCoreApplication* app = QCoreApplication::instance())
      QObject::connect(app, &QCoreApplication::aboutToQuit, [] { FreeMailSendWizard(); });
  } else {
    sharedWizard->ResetWizard();
  }
  sharedWizard->OpenPage(page);
  sharedWizard->exec();
}

void ShowMailSendWizardOfClass(const QString& className, int page) {
  TFormPtr<TfrmMailSendWizard> wizard;
  if (className == QLatin1String("TfrmMailSendBuxWizard")) wizard = CreateForm<TfrmMailSendBuxWizard>();
  else wizard = CreateForm<TfrmMailSendWizard>();
  wizard->OpenPage(page);
  wizard->exec();
}

void RegisterMailRequestWizards() {
  TWindowOpeners& openers = TWindowOpeners::Instance();
  openers.Register(QStringLiteral("ShowMailSendWizard"), [](const QVariantList& args) {
    ShowMailSendWizard(args.isEmpty() ? 0 : args[0].toInt());
    return QVariant();
  });
  openers.Register(QStringLiteral("ShowMailSendWizardOfClass"), [](const QVariantList& args) {
    ShowMailSendWizardOfClass(args.value(0, QStringLiteral("TfrmMailSendWizard")).toString(), args.value(1, 0).toInt());
    return QVariant();
  });
  openers.Register(QStringLiteral("TfrmMailSendBuxWizard"), [](const QVariantList&) {
    auto wizard = CreateForm<TfrmMailSendBuxWizard>();
    wizard->exec();
    return QVariant();
  });
}
