#include "reference/all_docs.h"

#include <QActionGroup>
#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QResizeEvent>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include "common/msgbox.h"
#include "core/app_settings.h"
#include "core/dm.h"
#include "core/form_services.h"
#include "core/form_storage.h"
#include "core/ini_file.h"
#include "core/log_thread.h"
#include "core/security.h"
#include "core/shared_sql.h"
#include "core/window_openers.h"
#include "edocs/edoc_row_display.h"
#include "framework/ui/dbgrid_eh.h"
#include "framework/ui/dbgrid_eh_list.h"
#include "framework/ui/dm_mnu_grd_eh.h"
#include "paydocs/doc_hist.h"
#include "reference/all_docs_filter.h"
#include "reference/default_layouts.h"
#include "reference/get_num.h"

namespace {

const QColor kMarkedRow(255, 255, 235);
const QString kClassCodes = QStringLiteral(":Chapter, :Section, :SubSection, :DView, :Paragraph, :Program, :SubProgram, "
                                           ":Article, :SubArticle, :Item");

struct KindQuery {
  const char* name;
  const char* detailName;
  const char* detailView;
  const char* procedure;
  const char* columns;
  const char* extra;  // condition before the filter marker
  const char* order;
  bool distinct;
};

// Columns and arguments of the browse procedures, by kind.
const KindQuery kKinds[8] = {
    {"ibqDoc", "ibqDocItems", "VT_PAYMENTDOCSCORES", "SEL_DOC_226",
     "ID, SETID, FINID, DOCNUMBER, ORGANIZATION, #DOCDATE, BANKCODERECIPIENT, ACCOUNTRECIPIENT, ALLSUMM, STATEDOCCODE, "
     "PERSONALNUMBER, OSTRELNUMBER, REQUESTCODE, #BANKDATE, USERNAME, ASSIGNMENTSYMBOL, DOCCODE, STATEDOCCODENAME, "
     "DOCCODENAME, STATEDATE2, LEVELNAME, ASSIGNMENT, SIGNCOUNT, SIGNNAME, INFO, PROVIDERNAME, POSTRELNUMBER, "
     "DATECOMMIDITY, VBSGRP, SOURCE, MASKFS, MASKFS_TEXT, KODKNP, KODPUR, FBENEF_UNN, FBENEF_STATUS, FBENEF_NAME, "
     "FBENEF_IDENTIF, UNN2",
     "MASKFS in (1, 4) and", "1", false},
    {"ibqRets", "ibqRetItems", "VT_DRETURNITEMS", "SEL_RET_FS",
     "ID, SETID, FINID, DOCNUMBER, #DOCDATE, #BANKDATE, ORGANIZATION, BANKCODEPROVIDER, ACCOUNTPROVIDER, STATEDOCCODE, "
     "TOTALSUM, STATEDOCCODENAME, ASSIGNMENT, PROVIDERNAME, VBSGRP, SOURCE, MASKFS, MASKFS_TEXT",
     "", "4", false},
    {"ibqFin", "ibqFinItems", "VT_FREFFDOCITEMS", "SEL_FIN_FS",
     "ID, SETID, FINID, DOCNUMBER, OPERCODE, OPERNAME, #DOCDATE, ACTIONDATE, STATEDOCCODE, TOTALSUM, ASSIGNMENT, SOURCE, "
     "MASKFS, MASKFS_TEXT",
     "", "5, 4", false},
    {"ibqAlts", "ibqAltItems", "VT_ALTCONSTRACTITEM", "SEL_ALT_FS",
     "ID, SETID, FINID, DOCNUMBER, #DOCDATE, STATEDOCCODE, STATEDOCCODENAME, TOTALSUM, ASSIGNMENT, SOURCE, MASKFS, "
     "MASKFS_TEXT",
     "", "4", true},
    {"ibqBux", "ibqBuxItems", "VT_PAYMENTDOCSCORES", "SEL_BUX_FS_215",
     "ID, SETID, FINID, DOCNUMBER, ORGANIZATION, #DOCDATE, BANKCODERECIPIENT, ACCOUNTRECIPIENT, PROVIDERNAME, ALLSUMM, "
     "STATEDOCCODE, PERSONALNUMBER, USERNAME, ASSIGNMENTSYMBOL, DOCCODE, STATEDOCCODENAME, DOCCODENAME, STATEDATE2, "
     "ASSIGNMENT, INFO, #DATECOMMIDITY, VBSGRP, SOURCE, MASKFS, MASKFS_TEXT",
     "", "4", false},
    {"ibqNotice", "ibqNoticeItems", "VT_NOTICEITEM", "SEL_NOTICE_FS",
     "ID, SETID, FINID, DOCNUMBER, DOCNUMBEROSTREL, #DOCDATE, STATEDOCCODE, STATEDOCCODENAME, TOTALSUM, SIGNCOUNT, "
     "SIGNNAME, USERNAME, ASSIGNMENT, SOURCE, MASKFS, MASKFS_TEXT",
     "", "4", false},
    {"ibqContrStat", nullptr, nullptr, "SEL_CONTRSTAT",
     "ID, SETID, FINID, DOCNUMBER, ORGANIZATION, DOCNUMBEROSTREL, #DOCDATE, STATEDOCCODE, STATEDOCCODENAME, TOTALSUM, "
     "KINDBUYING, SIGNCOUNT, SIGNNAME, USERNAME, PROVIDERNAME, ASSIGNMENT",
     "", "4", false},
    {"ibqDoc99", "ibqDoc99Items", "VT_PAYMENTDOCSCORES", "SEL_DOC_226",
     "ID, SETID, FINID, DOCNUMBER, ORGANIZATION, #DOCDATE, BANKCODERECIPIENT, ACCOUNTRECIPIENT, ALLSUMM, STATEDOCCODE, "
     "PERSONALNUMBER, OSTRELNUMBER, REQUESTCODE, #BANKDATE, USERNAME, ASSIGNMENTSYMBOL, DOCCODE, STATEDOCCODENAME, "
     "DOCCODENAME, STATEDATE2, LEVELNAME, ASSIGNMENT, SIGNCOUNT, SIGNNAME, INFO, PROVIDERNAME, POSTRELNUMBER, "
     "DATECOMMIDITY, VBSGRP, SOURCE, MASKFS, MASKFS_TEXT, KODKNP, KODPUR, FBENEF_UNN, FBENEF_STATUS, FBENEF_NAME, "
     "FBENEF_IDENTIF, UNN2, VIEWOPERATION",
     "((MASKFS=2) or (VIEWOPERATION = '99')) and", "4", false},
};

QString arguments(int kind) {
  switch (kind) {
    case adkPayDocs:
    case adkNonSystem:
      return QStringLiteral(":SetID, :FinID, :DocNumber, :BDocDate, :EDocDate, :BBankDate, :EBankDate, :UnpProvider, "
                            ":BankCodeProvider, :AccountProvider, :DocCode, :GrCode, :UserName, :Organization, ") +
             kClassCodes + QStringLiteral(", :OwnerId, :Source, ") +
             (kind == adkPayDocs ? QStringLiteral("'01'") : QStringLiteral(":ViewCode")) +
             QStringLiteral(", :Assignment1, :MASKFS, :UNN2");
    case adkReturns:
      return QStringLiteral(":SetID, :FinID, :DocNumber, :BDocDate, :EDocDate, :UnpProvider, :BankCodeProvider, "
                            ":AccountProvider, :Organization, ") +
             kClassCodes + QStringLiteral(", :OwnerId, :Source, :MASKFS");
    case adkFinancing:
    case adkPostings:
      return QStringLiteral(":SetID, :FinID, :DocNumber, :BDocDate, :EDocDate, :Organization, ") + kClassCodes +
             QStringLiteral(", :OwnerId, :Source, :MASKFS");
    case adkBux:
      return QStringLiteral(":SetID, :FinID, :DocNumber, :BDocDate, :EDocDate, :UnpProvider, :BankCodeProvider, "
                            ":AccountProvider, :DocCode, :GrCode, :UserName, :Organization, ") +
             kClassCodes + QStringLiteral(", :OwnerId, :Source, :Assignment1, :MASKFS");
    case adkNotices:
      return QStringLiteral(":SetId, :FinId, :DocNumber, :BDocDate, :EDocDate, :Organization, ") + kClassCodes +
             QStringLiteral(", :GrCode, :OwnerId, :Source, :FS");
    case adkContrStat: return QStringLiteral(":SetId, :FinId, :DocNumber, :BDocDate, :EDocDate, :Organization, :GrCode, :OwnerId");
    default: return {};
  }
}

QString mainSQL(int kind) {
  const KindQuery& k = kKinds[kind];
  QStringList columns;
  for (QString c : QString::fromLatin1(k.columns).split(QStringLiteral(", "))) {
    if (c.startsWith(u'#')) {
      c = c.mid(1);
      c = QStringLiteral("coalesce(cast(%1 as date), null) as %1").arg(c);
    }
    columns << c;
  }
  const QString proc = QLatin1String(k.procedure);
  return QStringLiteral("select %1%2\nfrom %3(%4) %3\nwhere %5 /*Filter*/ 1=1\norder by %6")
      .arg(k.distinct ? QStringLiteral("distinct ") : QString(), columns.join(QStringLiteral(", ")), proc, arguments(kind),
           QLatin1String(k.extra), QLatin1String(k.order));
}

const char* const kDocLinksSQL =
    "select EddM.id, EddM.finId, EddM.ownerid, EddM.docnumber, EddM.edoccode, EDT.edocname, EddM.docdate, EddM.docnum, "
    "EddM.statedoccode, SD.name as State_Name, EdDm.uid, EdDm.SIGNCOUNT, EdDm.ECP from edocdata EDDM "
    "left join EDocType EDT on EddM.edoccode = EDT.edoccode left join fstatesdoc SD on SD.statedoccode = EddM.statedoccode "
    "where EDDM.uid in (select EDL.child_uid from edoclinks EDL where EDL.parent_uid in (select Edd.uid from edocdata EDD "
    "where Edd.id in (select EDocId from EdocToDoc EDTD where EDTD.doctype = 'DOC' and EDTD.docid = :PayDocID)))";

QWidget* captionedPane(QWidget* parent, const char* name, const char* caption, QWidget* body) {
  auto* pane = new QWidget(parent);
  pane->setObjectName(QLatin1String(name));
  auto* box = new QVBoxLayout(pane);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(0);
  auto* label = new QLabel(QString::fromUtf8(caption), pane);
  box->addWidget(label);
  body->setParent(pane);
  box->addWidget(body, 1);
  return pane;
}

QPlainTextEdit* memo(const char* name) {
  auto* m = new QPlainTextEdit;
  m->setObjectName(QLatin1String(name));
  m->setReadOnly(true);
  return m;
}

void setParam(data::DataSet& ds, const char* name, const QVariant& value) {
  if (auto* q = dynamic_cast<data::Query*>(&ds))
    if (data::Param* p = q->GetParams().FindParam(QLatin1String(name))) p->SetValue(value);
}

}  // namespace

TfrmAllDocs::TfrmAllDocs(QWidget* owner, const Clock& clock)
    : TfrmSharedData(owner), docLinksDelay_(clock, 200) {
  setObjectName(QStringLiteral("frmAllDocs"));
  setWindowTitle(QStringLiteral("Просмотр документов"));
  setMinimumSize(738, 371);
  resize(980, 640);
  EnsureReferenceLayouts();
  setupQueries();
  setupPanels();
  setupActions();
  docLinksTimer_.setInterval(20);
  connect(&docLinksTimer_, &QTimer::timeout, this, [this] { TimerDocLinksTick(); });
  dsMain.OnDataChange = [this](data::DataSource&, data::Field* field) {
    if (!field) rowChanged();
  };
  connect(FS, &FormStorage::saving, this, [this] { savePlacement(); });
  connect(FS, &FormStorage::restored, this, [this] { restorePlacement(); });
  connect(qApp, &QApplication::focusChanged, this, &TfrmAllDocs::focusMoved);
}

TfrmAllDocs::~TfrmAllDocs() {
  // The grids are deleted after this body has run; the focus leaving them then must not reach us.
  disconnect(qApp, &QApplication::focusChanged, this, nullptr);
  docLinksTimer_.stop();
  dsItems.SetDataSet(nullptr);
  dsDocLinks.SetDataSet(nullptr);
  SetMainDataSet(nullptr);
}

void TfrmAllDocs::setupQueries() {
  for (int kind = 0; kind < 8; ++kind) {
    data::Query& q = MainQueries[size_t(kind)];
    q.Name = QLatin1String(kKinds[kind].name);
    q.SetSQL(mainSQL(kind));
    if (data::Param* gr = q.GetParams().FindParam(QStringLiteral("GrCode"))) gr->SetValue(1);
    q.AddField(QStringLiteral("BUDGET"), data::FieldType::Integer, 0, data::FieldKind::Calculated);
    if (kind != adkContrStat) q.AddField(QStringLiteral("SOURCENAME"), data::FieldType::String, 16, data::FieldKind::Calculated);
    q.OnCalcFields = [](data::DataSet& d) { TDM::CalcBudgetFields(d); };
    q.BeforeOpen = [this, kind](data::DataSet& d) { mainBeforeOpen(d, kind); };
    q.AfterOpen = [this, kind](data::DataSet& d) {
      LabelFieldsByLayout(d, objectName() + u'_' + d.Name + QStringLiteral("_dbgMain"));
      if (kind != adkPayDocs) return;
      for (int i = 0; i < d.FieldCount(); ++i)
        if (data::Field* f = d.GetField(i); data::IsStringType(f->DataType()))
          f->OnGetText = [](data::Field& sender, QString& text, bool display) { TDMMnuGrdEh::AccountGetText(sender, text, display); };
    };
    if (!kKinds[kind].detailName) continue;
    data::Query& d = DetailQueries[size_t(kind)];
    d.Name = QLatin1String(kKinds[kind].detailName);
    d.SetSQL(QStringLiteral("select * from %1 where /*Filter*/ 1=1 and MasterId = :ID").arg(QLatin1String(kKinds[kind].detailView)));
    d.AddField(QStringLiteral("Grp"), data::FieldType::Integer, 0, data::FieldKind::Calculated);
    if (kind != adkBux)
      d.OnCalcFields = [](data::DataSet& ds) {
        if (DM)
          if (data::Field* article = ds.FindField(QStringLiteral("ARTICLE")))
            DM->SetArticleGroup(*article, ds.FieldByName(QStringLiteral("Grp")));
      };
    d.BeforeOpen = [this](data::DataSet& ds) { detailBeforeOpen(ds); };
  }
  QrDocLinks.Name = QStringLiteral("QrDocLinks");
  QrDocLinks.SetSQL(QString::fromLatin1(kDocLinksSQL));
  QrDocLinks.ParamByName(QStringLiteral("PayDocID")).SetAsInteger(-1);
  QrDocLinks.BeforeOpen = [this](data::DataSet&) {
    data::DataSet* main = GetMainDataSet();
    const int id = main && main->Active() && !main->IsEmpty() && main->FindField(QStringLiteral("ID"))
                       ? main->FieldByName(QStringLiteral("ID")).AsInteger()
                       : -1;
    QrDocLinks.ParamByName(QStringLiteral("PayDocID")).SetAsInteger(id);
  };
  if (DM) {
    for (auto* set : {&MainQueries, &DetailQueries})
      for (data::Query& q : *set) {
        q.Database = &DM->IBDB;
        q.Transaction = &DM->IBTransactRead;
      }
    QrDocLinks.Database = &DM->IBDB;
    QrDocLinks.Transaction = &DM->IBTransactRead;
  }
}

void TfrmAllDocs::setupPanels() {
  tbcStateDoc = new QTabBar(this);
  tbcStateDoc->setObjectName(QStringLiteral("tbcStateDoc"));
  tbcStateDoc->setShape(QTabBar::RoundedNorth);
  tbcStateDoc->setDrawBase(false);
  dbgItems = new TDBGridEh;
  dbgItems->setObjectName(QStringLiteral("dbgItems"));
  dbgItems->SetDataSource(&dsItems);
  dbgItems->SetReadOnly(true);
  GrdLinkDocs = new TDBGridEh;
  GrdLinkDocs->setObjectName(QStringLiteral("GrdLinkDocs"));
  GrdLinkDocs->SetDataSource(&dsDocLinks);
  GrdLinkDocs->SetReadOnly(true);
  mmAssignment = memo("mmAssignment");
  MemoProv = memo("MemoProv");
  mmInfo = memo("mmInfo");
  QPalette maroon = mmInfo->palette();
  maroon.setColor(QPalette::Text, QColor(128, 0, 0));
  mmInfo->setPalette(maroon);

  pnlItems = captionedPane(nullptr, "pnlItems", "  Классификация:", dbgItems);
  PnlAss = captionedPane(nullptr, "PnlAss", "  Назначение платежа:", mmAssignment);
  PnlProv = captionedPane(nullptr, "PnlProv", "  Поставщик:", MemoProv);
  auto* links = new QWidget;
  auto* linksBox = new QVBoxLayout(links);
  linksBox->setContentsMargins(0, 0, 0, 0);
  auto* linkBar = new QToolBar(links);
  linkBar->setObjectName(QStringLiteral("tbrLinkDocs"));
  linksBox->addWidget(linkBar);
  GrdLinkDocs->setParent(links);
  linksBox->addWidget(GrdLinkDocs, 1);
  PnlLinkDocs = captionedPane(nullptr, "PnlLinkDocs", "  Связанные документы:", links);
  ActViewDocLinks = linkBar->addAction(QStringLiteral("Копия ЭД"));
  ActViewDocLinks->setObjectName(QStringLiteral("ActViewDocLinks"));
  ActViewDocLinks->setToolTip(QStringLiteral("Копия ЭД"));
  ActReestrDocLinks = linkBar->addAction(QStringLiteral("Реестр ЭД"));
  ActReestrDocLinks->setObjectName(QStringLiteral("ActReestrDocLinks"));
  ActReestrDocLinks->setToolTip(QStringLiteral("Реестр ЭД"));

  auto* assignment = new QSplitter(Qt::Vertical);
  assignment->setObjectName(QStringLiteral("pnlAssignment"));
  assignment->addWidget(PnlAss);
  assignment->addWidget(PnlProv);
  splInfo = new QSplitter(Qt::Vertical);
  splInfo->setObjectName(QStringLiteral("splInfo"));
  splInfo->addWidget(captionedPane(nullptr, "pnlInfoText", "  Ошибки/причины отказа документа:", mmInfo));
  splInfo->addWidget(PnlLinkDocs);
  pnlInfo = splInfo;
  pnlInfo->setObjectName(QStringLiteral("pnlInfo"));
  splDetail = new QSplitter(Qt::Horizontal);
  splDetail->setObjectName(QStringLiteral("splDetail"));
  splDetail->addWidget(pnlItems);
  splDetail->addWidget(assignment);
  splDetail->addWidget(pnlInfo);
  pnlDelais = splDetail;
  pnlDelais->setObjectName(QStringLiteral("pnlDelais"));
  splDetail->setChildrenCollapsible(false);
  for (int handle : {1, 2}) splDetail->handle(handle)->installEventFilter(this);

  // The state tabs above the grid, the details below it.
  splMain = new QSplitter(Qt::Vertical, this);
  splMain->setObjectName(QStringLiteral("splMain"));
  if (auto* box = qobject_cast<QBoxLayout*>(layout())) {
    const int at = box->indexOf(dbgMain);
    box->removeWidget(dbgMain);
    box->insertWidget(at, tbcStateDoc);
    box->insertWidget(at + 1, splMain, 1);
  }
  splMain->addWidget(dbgMain);
  splMain->addWidget(pnlDelais);
  splMain->setStretchFactor(0, 1);
  splMain->setStretchFactor(1, 0);
  // The list above takes two thirds at first, the links two thirds of the error pane.
  splMain->setSizes({400, 200});
  splInfo->setSizes({100, 200});

  dbgMain->OnTitleBtnClick = [this](TDBGridEh& grid, TColumnEh& column) {
    dblClickAllowed_ = false;
    if (!column.Title.TitleButton) return;
    GridList->SetColumnSort(&column, column.Title.SortMarker == smDownEh ? smUpEh : smDownEh);
    (void)grid;
  };
  dbgMain->OnDblClick = [this](TDBGridEh&) {
    if (!dblClickAllowed_) {
      dblClickAllowed_ = true;
      return;
    }
    data::DataSet* ds = GetMainDataSet();
    if (ds && ds->Active() && !ds->IsEmpty()) acOpenDoc->trigger();
  };
  connect(dbgMain->view(), &QAbstractItemView::clicked, this, [this] { dblClickAllowed_ = true; });
  // Enter without a shift key opens the current row.
  dbgMain->view()->installEventFilter(this);
  dbgMain->OnEnter = [this](TDBGridEh&) {
    if (resetFormats_) ResetFormatSettings();
    resetFormats_ = false;
    GridList->SetActiveGrid(dbgMain);
    if (DMMnuGrdEh)
      DMMnuGrdEh->AttachGrid(
          dbgMain, PopupMainGrd, nullptr, [this](QObject*) { acFilter->setChecked(DMMnuGrdEh->IsFilterRowShown()); },
          [this](QObject*) { acNumRecord->setChecked(DMMnuGrdEh->NNumbers->isChecked()); }, QString());
  };
  for (TDBGridEh* g : {dbgItems, GrdLinkDocs})
    g->OnEnter = [this, g](TDBGridEh&) {
      if (resetFormats_) ResetFormatSettings();
      resetFormats_ = false;
      GridList->SetActiveGrid(g);
      if (DMMnuGrdEh) DMMnuGrdEh->AttachGrid(g, nullptr, nullptr, nullptr, nullptr, QString());
    };
  GrdLinkDocs->OnDblClick = [this](TDBGridEh&) { ActViewDocLinksExecute(); };
  GrdLinkDocs->OnAfterDrawCell = [this](TDBGridEh&, TColumnEh& column, int row, QPainter& painter, const QRect& rect) {
    if (column.FieldName().compare(QLatin1String("STATE_NAME"), Qt::CaseInsensitive) != 0 || !QrDocLinks.Active()) return;
    const data::Field* name = QrDocLinks.FindField(QStringLiteral("STATE_NAME"));
    if (!name || QrDocLinks.ViewValue(row, *name).toString() != QStringLiteral("Обработан")) return;
    if (!IsEDocNotConfirmedAt(QrDocLinks, row)) return;
    painter.save();
    painter.fillRect(rect.adjusted(1, 1, 0, 0), GrdLinkDocs->palette().base());
    painter.setPen(QColor(255, 0, 0));
    painter.drawText(rect.adjusted(1, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Обработан_9(отказан)"));
    painter.restore();
  };
}

void TfrmAllDocs::setupActions() {
  const auto make = [this](const char* name, const char* caption) {
    auto* a = new QAction(QString::fromUtf8(caption), this);
    a->setObjectName(QLatin1String(name));
    addAction(a);
    return a;
  };
  acOpenDoc = make("acOpenDoc", "Открыть");
  acHistory = make("acHistory", "История");
  acDelete = make("acDelete", "Удалить");
  acCheckDoc = make("acCheckDoc", "Проверить");
  acRegDoc99 = make("acRegDoc99", "Регистрация внесистемного п/п");
  acRegDocLoan = make("acRegDocLoan", "Регистрация расчетного документа - ист. фин-я");
  acRegContrStat = make("acRegContrStat", "Регистрация заявления о закупке");
  ActSearchByNum = make("ActSearchByNum", "Поиск по номеру...");
  acViewDetals = make("acViewDetals", "Детализация");
  acViewDetals->setCheckable(true);
  acViewDetals->setChecked(true);
  NShowDocLinks = make("NShowDocLinks", "Связанные документы");
  NShowDocLinks->setCheckable(true);
  NShowDocLinks->setChecked(true);
  NAutoNext = make("NAutoNext", "Автопереход на след. запись");
  NAutoNext->setCheckable(true);
  NFontSmall = make("NFontSmall", "Мелкий");
  NFontMedium = make("NFontMedium", "Средний");
  NFontBig = make("NFontBig", "Крупный");
  auto* fonts = new QActionGroup(this);
  for (QAction* a : {NFontSmall, NFontMedium, NFontBig}) {
    a->setCheckable(true);
    fonts->addAction(a);
  }
  NFontSmall->setData(8);
  NFontMedium->setData(9);
  NFontBig->setData(11);

  for (QAction* a : {acSqlFilter, acOpenDoc, acHistory, acDelete, acCheckDoc}) tbrNavigator->addAction(a);
  // The menus: "Документ" with the document commands, "Вид" with the details and the font,
  // "Таблица" with the move to the next row.
  QList<QMenu*> menus;
  for (QAction* m : mMenuMain->actions())
    if (m->menu()) menus << m->menu();
  QMenu* doc = menus.value(0);
  if (doc) {
    doc->setTitle(QStringLiteral("Документ"));
    QAction* before = doc->actions().isEmpty() ? nullptr : doc->actions().last();
    QList<QAction*> items = {acOpenDoc, acHistory, acDelete, acCheckDoc};
    for (QAction* a : items) doc->insertAction(before, a);
    doc->insertSeparator(before);
    const auto submenu = [&](const char* title) {
      auto* m = new QMenu(QString::fromUtf8(title), this);
      for (int tag = 0; tag < 3; ++tag) {
        const char* captions[] = {"Стандартный", "Платёж в бюджет (налоги)", "Физ. лицо"};
        QAction* a = m->addAction(QString::fromUtf8(captions[tag]));
        a->setData(tag);
      }
      doc->insertMenu(before, m);
      return m;
    };
    NRegDoc = submenu("Регистрация расчетного документа (Бюджет)");
    NRegDoc->setObjectName(QStringLiteral("NRegDoc"));
    doc->insertAction(before, acRegDoc99);
    NRegDocGO = submenu("Регистрация расчётного документа (ВБС ГО)");
    NRegDocGO->setObjectName(QStringLiteral("NRegDocGO"));
    NRegDocBO = submenu("Регистрация расчётного документа (ВБС БО)");
    NRegDocBO->setObjectName(QStringLiteral("NRegDocBO"));
    NVBS2Hlp = NRegDocBO->addAction(QStringLiteral("Фин. помощь МБ"));
    NVBS2Hlp->setObjectName(QStringLiteral("NVBS2Hlp"));
    NVBS2Hlp->setData(3);
    doc->insertAction(before, acRegDocLoan);
    doc->insertSeparator(before);
    doc->insertAction(before, acRegContrStat);
    doc->insertSeparator(before);
    doc->insertAction(before, ActSearchByNum);
  }
  for (QMenu* m : menus) {
    for (QAction* a : m->actions())
      if (a == acAutoFitGrid) m->removeAction(a);
    if (m->title() == QStringLiteral("Вид")) {
      m->insertAction(m->actions().value(0), acViewDetals);
      QMenu* font = m->addMenu(QStringLiteral("Шрифт"));
      for (QAction* a : {NFontSmall, NFontMedium, NFontBig}) font->addAction(a);
      m->addAction(NShowDocLinks);
    }
    if (m->title() == QStringLiteral("Таблица")) m->addAction(NAutoNext);
  }
  PopupMainGrd = new QMenu(this);
  PopupMainGrd->setObjectName(QStringLiteral("PopupMainGrd"));
  NSortDefUp = PopupMainGrd->addAction(QStringLiteral("Cортировка по умолчанию (возр.)"));
  NSortDefUp->setObjectName(QStringLiteral("NSortDefUp"));
  NSortDefDown = PopupMainGrd->addAction(QStringLiteral("Cортировка по умолчанию (убыв.)"));
  NSortDefDown->setObjectName(QStringLiteral("NSortDefDown"));

  OnExecute(acOpenDoc, [this] { acOpenDocExecute(); });
  OnExecute(acHistory, [this] { acHistoryExecute(); });
  OnExecute(acDelete, [this] { acDeleteExecute(); });
  OnExecute(acCheckDoc, [this] { acCheckDocExecute(); });
  OnExecute(ActSearchByNum, [] { FindPaymentDocByNumber(); });
  OnExecute(acRegContrStat, [] { TWindowOpeners::Instance().Open(QStringLiteral("ShowContrStat"), {-1}); });
  OnExecute(acRegDoc99, [this] { RegisterDocument(QStringLiteral("TfrmRegDocVBS0"), QStringLiteral("99"), 0, int(TTypePayDoc::tpdVsys)); });
  OnExecute(acRegDocLoan, [this] { RegisterDocument(QStringLiteral("TfrmRegDocVBS0"), QStringLiteral("01"), 1, int(TTypePayDoc::tpdfin)); });
  const TTypePayDoc byTag[] = {TTypePayDoc::tpdPayOther, TTypePayDoc::tpdNalog, TTypePayDoc::tpdPers, TTypePayDoc::tpdVbs2Hlp};
  const struct {
    QMenu* menu;
    const char* window;
  } registers[] = {{NRegDoc, "TfrmRegDocVBS0"}, {NRegDocGO, "TfrmRegDocVBS1"}, {NRegDocBO, "TfrmRegDocVBS2"}};
  for (const auto& r : registers)
    for (QAction* a : r.menu->actions()) {
      const int kind = int(byTag[std::clamp(a->data().toInt(), 0, 3)]);
      OnExecute(a, [this, window = QLatin1String(r.window), kind] { RegisterDocument(window, QStringLiteral("01"), 0, kind); });
    }
  OnExecute(ActViewDocLinks, [this] {
    ActViewDocLinksExecute();
    resetFormats_ = true;
  });
  OnExecute(ActReestrDocLinks, [this] {
    OpenLinkInRegister();
    resetFormats_ = true;
  });
  OnExecute(NSortDefUp, [this] { SetDefaultSort(true); });
  OnExecute(NSortDefDown, [this] { SetDefaultSort(false); });
  connect(acViewDetals, &QAction::toggled, this, [this](bool on) { pnlDelais->setVisible(on); });
  connect(NShowDocLinks, &QAction::toggled, this, [this] { ShowLinkPanel(); });
  for (QAction* a : {NFontSmall, NFontMedium, NFontBig})
    connect(a, &QAction::triggered, this, [this, a] { applyFont(a->data().toInt()); });
  connect(tbcStateDoc, &QTabBar::currentChanged, this, [this] {
    if (!reading_) tbcStateDocChange();
  });
}

void TfrmAllDocs::FormCreate() {
  resetFormats_ = false;
  ResetFormatSettings();
  TfrmSharedData::FormCreate();
  if (DM && DM->IBTransactRead.active()) DM->IBTransactRead.commit();
  const QStringList captions = AllDocsKindCaptions(DM ? DM->Budget : 0);
  reading_ = true;
  // Each tab carries its kind's main query.
  for (int kind = 0; kind < captions.size(); ++kind)
    if (!captions[kind].isEmpty()) AddTab(captions[kind], &MainQueries[size_t(kind)]);
  reading_ = false;
  acRegContrStat->setVisible(true);
  SetFilterFormClass<TfrmAllDocsFilter>();
  FilterChanged = false;
  FormServices::Instance().InitFormStorage(*FS);
  FS->SetActive(true);
  dblClickAllowed_ = true;
}

int TfrmAllDocs::CurrentKind() const {
  data::DataSet* tab = GetTabDataSet();
  for (int kind = 0; kind < 8; ++kind)
    if (tab == &MainQueries[size_t(kind)]) return kind;
  return -1;
}

data::Query* TfrmAllDocs::kindQuery(int kind) { return kind < 0 || kind > 7 ? nullptr : &MainQueries[size_t(kind)]; }

data::Query* TfrmAllDocs::DetailQuery() {
  const int kind = CurrentKind();
  return kind < 0 || !kKinds[kind].detailName ? nullptr : &DetailQueries[size_t(kind)];
}

void TfrmAllDocs::FormShow() {
  tbcMainChange();
  TfrmSharedData::FormShow();
  pnlDelais->setVisible(acViewDetals->isChecked());
  if (DMMnuGrdEh)
    for (TDBGridEh* g : {dbgItems, dbgMain, GrdLinkDocs}) DMMnuGrdEh->LoadGridOptions(this, g, QString(), FS);
  fontSize_ = FS->ReadInteger(objectName() + QStringLiteral("_FontSize"), 8);
  NFontSmall->setChecked(fontSize_ == 8);
  NFontMedium->setChecked(fontSize_ == 9);
  NFontBig->setChecked(fontSize_ == 11);
  applyFont(fontSize_);
}

void TfrmAllDocs::applyFont(int size) {
  fontSize_ = size;
  FormServices::Instance().SetFontSize(this, size, false);
}

void TfrmAllDocs::tabChanging() {
  if (acFilter->isChecked()) {
    acFilter->setChecked(false);
    GridList->ShowFilterRow(false);
  }
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  if (mainKey_.isEmpty() || mainKey_ == savedKey_ || !DMMnuGrdEh) return;
  DMMnuGrdEh->SaveColumns(mainKey_, dbgMain);
  DMMnuGrdEh->SaveColumns(detailKey_, dbgItems);
  if (QrDocLinks.Active() && !detailKey_.isEmpty()) DMMnuGrdEh->SaveColumns(detailKey_, GrdLinkDocs);
  savedKey_ = mainKey_;
}

void TfrmAllDocs::tbcMainChange() {
  if (reading_) return;
  tabChanging();
  TfrmSharedData::tbcMainChange();
  if (data::DataSet* d = dsItems.GetDataSet()) d->Close();
  dsItems.SetDataSet(nullptr);
  if (data::DataSet* m = GetMainDataSet()) m->Close();
  mainKey_.clear();
  const int kind = CurrentKind();
  data::Query* main = kindQuery(kind);
  if (!main) return;
  SetMainDataSet(main);
  data::Query* detail = DetailQuery();
  dsItems.SetDataSet(detail);
  mainKey_ = objectName() + u'_' + main->Name;
  detailKey_ = detail ? objectName() + u'_' + detail->Name : QString();
  BuildStateTabs();
  if (detail) {
    const bool social = DM && DM->IsSocialFundBudget();
    if (data::Field* grp = detail->FindField(QStringLiteral("Grp"))) grp->SetVisible(!social);
    if (data::Field* vbs = detail->FindField(QStringLiteral("VBSGRP"))) vbs->SetVisible(DM && DM->Budget == 7);
  }
  main->Close();
  for (const auto& c : dbgMain->Columns) c->Footer.ValueType = fvtNon;
  dbgMain->SumList.ClearSumValues();
  try {
    // The kind's own layout, or every column of its query.
    dbgMain->Columns.Clear();
    if (DMMnuGrdEh) DMMnuGrdEh->LoadColumnsOrdered(mainKey_, dbgMain);
    main->Open();
    main->FetchAll();
    if (dbgMain->Columns.Count() == 0) dbgMain->Columns.RebuildColumns();
    prepareMainColumns();
    ApplyDefaultSort();
    if (detail) {
      detail->Close();
      dbgItems->Columns.Clear();
      if (DMMnuGrdEh) DMMnuGrdEh->LoadColumnsOrdered(detailKey_, dbgItems);
      detail->Open();
      detail->FetchAll();
      if (dbgItems->Columns.Count() == 0) dbgItems->Columns.RebuildColumns();
    }
    GrdLinkDocs->Columns.Clear();
    if (DMMnuGrdEh) DMMnuGrdEh->LoadColumnsOrdered(detailKey_, GrdLinkDocs);
    if (kind == adkPayDocs || kind == adkNonSystem) {
      QrDocLinks.Close();
      QrDocLinks.Open();
      QrDocLinks.FetchAll();
      if (GrdLinkDocs->Columns.Count() == 0) GrdLinkDocs->Columns.RebuildColumns();
      prepareLinkColumns();
    } else {
      QrDocLinks.Close();
    }
  } catch (const std::exception& e) {
    HandleFormException(this, e);
  }
  rowChanged();
  if (dbgMain->isVisible() && dbgMain->isEnabled()) dbgMain->setFocus();
}

void TfrmAllDocs::prepareMainColumns() {
  for (const auto& c : dbgMain->Columns) {
    c->OnGetCellParams = [this](TColumnEh&, bool, TColCellParamsEh& params) { dbgMainGetCellParams(params); };
    if (c->Footer.ValueType == fvtSum) c->Footer.Color = kMarkedRow;
  }
  for (TDBGridEh* g : {dbgItems, GrdLinkDocs})
    for (const auto& c : g->Columns)
      if (c->Footer.ValueType == fvtSum) c->Footer.Color = kMarkedRow;
}

void TfrmAllDocs::prepareLinkColumns() {
  for (const auto& c : GrdLinkDocs->Columns)
    c->OnGetCellParams = [this](TColumnEh&, bool, TColCellParamsEh& params) { GrdLinkDocsGetCellParams(params); };
}

void TfrmAllDocs::BuildStateTabs() {
  const QList<int> positions = AllDocsStatePositions(CurrentKind());
  data::Query* main = MainQuery();
  const data::Param* gr = main ? main->GetParams().FindParam(QStringLiteral("GrCode")) : nullptr;
  const int grCode = gr ? gr->Value.toInt() : -100;
  reading_ = true;
  while (tbcStateDoc->count() > 0) tbcStateDoc->removeTab(0);
  for (int position : positions) {
    const int at = tbcStateDoc->addTab(AllDocsStateCaption(position));
    tbcStateDoc->setTabData(at, position);
    if (AllDocsStateGroup(position) == grCode) tbcStateDoc->setCurrentIndex(at);
  }
  reading_ = false;
  tbcStateDoc->setVisible(tbcStateDoc->count() > 0);
}

void TfrmAllDocs::tbcStateDocChange() {
  data::Query* main = MainQuery();
  if (tbcStateDoc->count() == 0 || !main || tbcStateDoc->currentIndex() < 0) return;
  tabChanging();
  const int group = AllDocsStateGroup(tbcStateDoc->tabData(tbcStateDoc->currentIndex()).toInt());
  data::Param* gr = main->GetParams().FindParam(QStringLiteral("GrCode"));
  if (!gr || gr->Value.toInt() == group) return;
  gr->SetValue(group);
  try {
    main->Close();
    main->Open();
    main->FetchAll();
    ApplyDefaultSort();
    if (main->IsEmpty()) {
      if (data::Query* d = DetailQuery()) d->Close();
    }
  } catch (const std::exception& e) {
    HandleFormException(this, e);
  }
  rowChanged();
  if (dbgMain->isVisible() && dbgMain->isEnabled()) dbgMain->setFocus();
}

void TfrmAllDocs::mainBeforeOpen(data::DataSet& ds, int kind) {
  ApplyFilter();
  if (!DM) return;
  setParam(ds, "SetId", DM->SetId);
  setParam(ds, "OwnerId", DM->GetOwnerId());
  if (kind == adkNonSystem) setParam(ds, "ViewCode", DM->Budget == 6 ? QStringLiteral("99") : QStringLiteral("01"));
  // Without the right to every user's documents a user sees his own only.
  if (!SecurityMgr.HasRight(urAllUsersDocs)) setParam(ds, "UserName", DM->CurrentUserName());
  setParam(ds, "FS", QVariant());
}

void TfrmAllDocs::detailBeforeOpen(data::DataSet& ds) {
  data::DataSet* main = dbgMain->DataSet();
  int id = -1;
  if (main && main->Active() && !main->IsEmpty() && main->FindField(QStringLiteral("ID")))
    if (const data::Field& f = main->FieldByName(QStringLiteral("ID")); !f.IsNull()) id = f.AsInteger();
  if (!main || !main->Active() || main->IsEmpty()) QrDocLinks.Close();
  setParam(ds, "ID", id);
}

int TfrmAllDocs::currentId() const {
  data::DataSet* main = GetMainDataSet();
  if (!main || !main->Active() || main->IsEmpty() || !main->FindField(QStringLiteral("ID"))) return 0;
  return main->FieldByName(QStringLiteral("ID")).AsInteger();
}

void TfrmAllDocs::rowChanged() {
  data::DataSet* main = GetMainDataSet();
  const bool rows = main && main->Active() && !main->IsEmpty();
  const auto text = [&](const char* field) {
    const data::Field* f = rows ? main->FindField(QLatin1String(field)) : nullptr;
    return f ? f->AsString() : QString();
  };
  mmAssignment->setPlainText(text("ASSIGNMENT").trimmed());
  mmInfo->setPlainText(InfoLines(text("INFO").trimmed()).join(u'\n'));
  MemoProv->setPlainText(text("PROVIDERNAME"));
  // The classification rows follow the current row.
  if (data::Query* detail = DetailQuery(); detail && main && main->Active()) {
    try {
      detail->Close();
      detail->Open();
      detail->FetchAll();
    } catch (const std::exception& e) {
      if (MainLog) MainLog->AddError(QString::fromUtf8(e.what()));
    }
  }
  if (!reading_) {
    docLinksDelay_.Restart();
    docLinksTimer_.start();
  }
}

QStringList TfrmAllDocs::InfoLines(const QString& info) const {
  data::DataSet* main = GetMainDataSet();
  const data::Field* state = main && main->Active() ? main->FindField(QStringLiteral("STATEDOCCODE")) : nullptr;
  const int code = state && !main->IsEmpty() ? state->AsInteger() : -1;
  return AllDocsInfoLines(info, code, [](int errCode, QString& text) {
    if (!DM) return false;
    DM->ErrMessage(errCode, text);
    return !text.isEmpty();
  });
}

void TfrmAllDocs::TimerDocLinksTick() {
  if (!docLinksDelay_.Expired()) {
    if (!docLinksDelay_.Pending()) docLinksTimer_.stop();
    return;
  }
  docLinksTimer_.stop();
  if (!NShowDocLinks->isChecked()) return;
  data::DataSet* main = GetMainDataSet();
  if (!main || !main->Active() || main->IsEmpty()) {
    QrDocLinks.Close();
    return;
  }
  reading_ = true;
  const int kind = CurrentKind();
  if (kind == adkPayDocs || kind == adkBux || kind == adkNonSystem) {
    QrDocLinks.DisableControls();
    try {
      QrDocLinks.Close();
      QrDocLinks.Open();
      QrDocLinks.FetchAll();
    } catch (const std::exception& e) {
      if (MainLog) MainLog->AddError(QString::fromUtf8(e.what()));
    }
    QrDocLinks.EnableControls();
    if (QrDocLinks.Active() && GrdLinkDocs->Columns.Count() == 0) GrdLinkDocs->Columns.RebuildColumns();
    prepareLinkColumns();
    ResetFormatSettings();
  } else if (kind == adkReturns || kind == adkFinancing || kind == adkPostings) {
    QrDocLinks.Close();
  }
  reading_ = false;
}

void TfrmAllDocs::dbgMainGetCellParams(TColCellParamsEh& params) {
  data::DataSet* main = GetMainDataSet();
  if (params.Row < 0 || !main || !main->Active()) return;
  const data::Field* signs = main->FindField(QStringLiteral("SIGNCOUNT"));
  const bool firstStateTab = tbcStateDoc->count() > 0 && tbcStateDoc->currentIndex() == 0;
  if (CurrentKind() == adkPayDocs && firstStateTab && signs) {
    if (main->ViewValue(params.Row, *signs).toInt() > 0) params.Foreground = QColor(0, 0, 255);
  } else if (const data::Field* state = main->FindField(QStringLiteral("STATEDOCCODE"))) {
    const QVariant v = main->ViewValue(params.Row, *state);
    if (!v.isNull())
      if (const auto colour = HistoryStateColour(v.toInt())) params.Foreground = *colour;
  }
  if (const data::Field* mask = main->FindField(QStringLiteral("MASKFS"))) {
    const int m = main->ViewValue(params.Row, *mask).toInt();
    if (m == 2 || m == 4) params.Background = kMarkedRow;
  }
}

void TfrmAllDocs::GrdLinkDocsGetCellParams(TColCellParamsEh& params) {
  if (params.Row < 0 || !QrDocLinks.Active() || QrDocLinks.IsEmpty()) return;
  if (const data::Field* state = QrDocLinks.FindField(QStringLiteral("STATEDOCCODE"))) {
    const QVariant v = QrDocLinks.ViewValue(params.Row, *state);
    if (!v.isNull())
      if (const QColor c = EDocStateColor(v.toInt()); c.isValid()) params.Foreground = c;
  }
  if (IsEDocNotConfirmedAt(QrDocLinks, params.Row)) params.Foreground = QColor(255, 0, 0);
}

void TfrmAllDocs::UpdateActions() {
  TfrmSharedData::UpdateActions();
  const int kind = CurrentKind();
  data::DataSet* main = GetMainDataSet();
  const bool rows = main && main->Active() && !main->IsEmpty();
  acHistory->setEnabled(kind == adkPayDocs || kind == adkBux || kind == adkNonSystem);
  acDelete->setEnabled(deleteAllowed());
  bool negative = false;
  if (rows)
    if (const data::Field* s = main->FindField(QStringLiteral("STATEDOCCODE"))) negative = s->AsInteger() < 0;
  acCheckDoc->setEnabled(rows && negative && (kind == adkPayDocs || kind == adkBux || kind == adkNonSystem));
  const int budget = DM ? DM->Budget : 0;
  const bool edit = SecurityMgr.HasRight(urDocEdit);
  for (QAction* a : NRegDoc->actions()) a->setEnabled(budget != 7 && edit);
  for (QAction* a : NRegDocGO->actions()) a->setEnabled(budget == 7 && edit);
  for (QAction* a : NRegDocBO->actions()) a->setEnabled(budget != 1 && budget != 5 && budget != 6 && edit);
  NVBS2Hlp->setVisible(budget >= 2 && budget <= 4);
  acRegDoc99->setVisible(budget == 6);
  acRegDoc99->setEnabled(budget == 6 && edit);
  acRegDocLoan->setEnabled(edit);
  const bool links = QrDocLinks.Active() && !QrDocLinks.IsEmpty();
  ActViewDocLinks->setEnabled(links);
  ActReestrDocLinks->setEnabled(links);
  data::DataSet* active = GridList->GetActiveGrid() ? GridList->GetActiveGrid()->DataSet() : nullptr;
  const bool sortable = active && active->Active() && active->FindField(QStringLiteral("ID")) && !active->IsEmpty();
  NSortDefUp->setEnabled(sortable);
  NSortDefDown->setEnabled(sortable);
}

bool TfrmAllDocs::deleteAllowed() {
  data::DataSet* main = GetMainDataSet();
  AllDocsRow row;
  row.hasRows = main && main->Active() && !main->IsEmpty();
  if (row.hasRows) {
    if (const data::Field* f = main->FindField(QStringLiteral("SIGNCOUNT"))) row.signCount = f->AsInteger();
    if (const data::Field* f = main->FindField(QStringLiteral("STATEDOCCODE"))) {
      row.hasState = true;
      row.state = f->AsInteger();
    }
    if (const data::Field* f = main->FindField(QStringLiteral("USERNAME"))) row.userName = f->AsString();
  }
  return AllDocsCanDelete(CurrentKind(), row, DM ? DM->CurrentUserName() : QString(), SecurityMgr.HasRight(urOthersDocs));
}

void TfrmAllDocs::afterOpen(bool refresh, QObject* sender) {
  data::DataSet* main = GetMainDataSet();
  if (refresh && main) TDM::RefreshDataSetAt(main, QStringLiteral("ID"));
  if (!NAutoNext->isChecked()) return;
  auto* grid = qobject_cast<TDBGridEh*>(sender);
  if (!grid) grid = dbgMain;
  data::DataSet* ds = grid->DataSet();
  if (ds && ds->Active() && !ds->IsEmpty()) ds->Next();
}

void TfrmAllDocs::acOpenDocExecute() {
  data::DataSet* main = GetMainDataSet();
  const int kind = CurrentKind();
  int mask = 0;
  if (main && main->Active() && !main->IsEmpty())
    if (const data::Field* f = main->FindField(QStringLiteral("MASKFS"))) mask = f->AsInteger();
  const AllDocsOpenCall call = AllDocsOpenCallFor(kind, currentId(), mask, DM ? DM->Budget : 0);
  if (call.opener.isEmpty()) return;
  try {
    TWindowOpeners::Instance().Open(call.opener, call.args);
    afterOpen(call.refresh, dbgMain);
  } catch (const std::exception& e) {
    HandleFormException(this, e);
  }
}

void TfrmAllDocs::acHistoryExecute() {
  const int kind = CurrentKind();
  if (kind != adkPayDocs && kind != adkBux && kind != adkNonSystem) return;
  if (const int id = currentId(); id != 0)
    TWindowOpeners::Instance().Open(QStringLiteral("TfrmDocHist"), {QStringLiteral("Id=%1").arg(id)});
}

void TfrmAllDocs::acDeleteExecute() {
  if (!deleteAllowed()) return;
  if (MsgBox(QStringLiteral("Вы действительно желаете полностью удалить документ?"), QStringLiteral("Удаление"),
             mb::YESNO | mb::ICONQUESTION | mb::DEFBUTTON2) != mb::IDYES)
    return;
  const int kind = CurrentKind();
  if (kind != adkPayDocs && kind != adkBux && kind != adkNotices && kind != adkContrStat && kind != adkNonSystem) return;
  const int id = currentId();
  if (id < 0 || !DM) return;
  if (DM->IsDocLockedByOther(id, 1)) {
    DM->WarnDocLocked(id, 1);
    return;
  }
  DeletePaymentDoc(id);
  if (data::DataSet* main = GetMainDataSet()) DM->RefreshDataSet(main);
}

void TfrmAllDocs::acCheckDocExecute() {
  const int kind = CurrentKind();
  if ((kind != adkPayDocs && kind != adkBux && kind != adkNonSystem) || !DM) return;
  QString error;
  const int state = DM->CheckPaymentDoc(currentId(), error);
  if (error.isEmpty()) return;
  QString name;
  DM->DocStateName(state, name);
  MsgBox(error + QStringLiteral("\r\nДокумент в состоянии ") + name, QString(), mb::OK | mb::ICONINFORMATION);
}

void TfrmAllDocs::RegisterDocument(const QString& window, const QString& viewOperation, int source, int kind) {
  if (!DM) return;
  try {
    DM->CheckFinBody(DM->FinId);
    TWindowOpeners::Instance().Open(window, {viewOperation, source, kind, false});
  } catch (const std::exception& e) {
    HandleFormException(this, e);
    return;
  }
  const int current = CurrentKind();
  if (viewOperation == QLatin1String("99") ? current == adkNonSystem : (current == adkPayDocs || current == adkBux))
    if (data::DataSet* main = GetMainDataSet()) TDM::RefreshDataSetAt(main, QStringLiteral("ID"));
}

void TfrmAllDocs::ActViewDocLinksExecute() {
  if (!QrDocLinks.Active() || QrDocLinks.IsEmpty() || !DM) return;
  const int id = QrDocLinks.FieldByName(QStringLiteral("ID")).AsInteger();
  data::Query q;
  q.Database = QrDocLinks.Database;
  q.Transaction = QrDocLinks.Transaction;
  q.SetSQL(QStringLiteral("Select ECP from EDocData where id = :ID"));
  q.ParamByName(QStringLiteral("ID")).SetAsInteger(id);
  try {
    q.Open();
    if (q.IsEmpty()) return;
    QByteArray ecp = q.FieldByName(QStringLiteral("ECP")).AsBytes();
    QBuffer stream(&ecp);
    stream.open(QIODevice::ReadOnly);
    DM->ShowEDocCopy(&stream);
  } catch (const std::exception& e) {
    HandleFormException(this, e);
  }
}

void TfrmAllDocs::OpenLinkInRegister() {
  if (!QrDocLinks.Active() || QrDocLinks.IsEmpty() || !DM) return;
  TWindowOpeners::Instance().Open(QStringLiteral("TfrmArchiveECP"),
                                  {QStringList{QStringLiteral("EDocId=%1").arg(QrDocLinks.FieldByName(QStringLiteral("ID")).AsInteger()),
                                               QStringLiteral("FinId=%1").arg(DM->FinId)}});
  ResetFormatSettings();
}

void TfrmAllDocs::SetDefaultSort(bool ascending) {
  TDBGridEh* grid = GridList->GetActiveGrid();
  data::DataSet* ds = grid ? grid->DataSet() : nullptr;
  if (!ds || !ds->Active() || !ds->FindField(QStringLiteral("ID"))) return;
  const QVariant id = ds->IsEmpty() ? QVariant() : ds->FieldByName(QStringLiteral("ID")).Value();
  TColumnEh* column = grid->SelectedColumn();
  if (!column) return;
  IniFile ini(FormsIniPath);
  ini.WriteString(mainKey_, QStringLiteral("DefSort"), column->FieldName());
  ini.WriteInteger(mainKey_, QStringLiteral("Up"), ascending ? 1 : 0);
  GridList->SetColumnSort(column, ascending ? smDownEh : smUpEh);
  if (id.isValid()) ds->Locate(QStringLiteral("ID"), id);
}

void TfrmAllDocs::ApplyDefaultSort() {
  const IniFile ini(FormsIniPath);
  if (mainKey_.isEmpty() || !ini.SectionExists(mainKey_)) return;
  const QString field = ini.ReadString(mainKey_, QStringLiteral("DefSort"), QString());
  if (field.isEmpty()) return;
  TDBGridEh* grid = GridList->GetActiveGrid() ? GridList->GetActiveGrid() : dbgMain;
  TColumnEh* column = nullptr;
  for (const auto& c : grid->Columns)
    if (c->FieldName().compare(field, Qt::CaseInsensitive) == 0) column = c.get();
  if (!column) return;
  const int up = ini.ReadInteger(mainKey_, QStringLiteral("Up"), 1);
  if (up == 0) GridList->SetColumnSort(column, smUpEh);
  else if (up == 1) GridList->SetColumnSort(column, smDownEh);
}

void TfrmAllDocs::ShowLinkPanel() {
  const bool on = NShowDocLinks->isChecked();
  PnlLinkDocs->setVisible(on);
  if (on) {
    const int total = splInfo->height();
    splInfo->setSizes({std::max(total - total / 3 * 2, 1), total / 3 * 2});
  }
}

void TfrmAllDocs::savePlacement() {
  FS->WriteBool(QStringLiteral("acViewDetals.Checked"), acViewDetals->isChecked());
  FS->WriteInteger(QStringLiteral("pnlDelais.Height"), pnlDelais->height());
  FS->WriteInteger(QStringLiteral("pnlItems.Width"), pnlItems->width());
  FS->WriteInteger(QStringLiteral("pnlInfo.Width"), pnlInfo->width());
  FS->WriteInteger(QStringLiteral("mmInfo.Height"), mmInfo->height());
  FS->WriteBool(QStringLiteral("NAutoNext.Checked"), NAutoNext->isChecked());
  FS->WriteBool(QStringLiteral("NShowDocLinks.Checked"), NShowDocLinks->isChecked());
  FS->WriteInteger(QStringLiteral("PnlAss.Height"), PnlAss->height());
  FS->WriteInteger(QStringLiteral("PnlLinkDocs.Height"), PnlLinkDocs->height());
  FS->WriteInteger(objectName() + QStringLiteral("_FontSize"), fontSize_);
  if (!DMMnuGrdEh) return;
  if (data::DataSet* main = GetMainDataSet(); main && main->Active()) {
    DMMnuGrdEh->SaveColumns(mainKey_, dbgMain);
    DMMnuGrdEh->SaveGridOptions(this, dbgMain, QString(), FS);
  }
  if (dbgItems->DataSet() && dbgItems->DataSet()->Active()) DMMnuGrdEh->SaveColumns(detailKey_, dbgItems);
  if (QrDocLinks.Active()) DMMnuGrdEh->SaveColumns(detailKey_, GrdLinkDocs);
  DMMnuGrdEh->SaveGridOptions(this, dbgItems, QString(), FS);
}

void TfrmAllDocs::restorePlacement() {
  acViewDetals->setChecked(FS->ReadBool(QStringLiteral("acViewDetals.Checked"), acViewDetals->isChecked()));
  NAutoNext->setChecked(FS->ReadBool(QStringLiteral("NAutoNext.Checked"), NAutoNext->isChecked()));
  NShowDocLinks->setChecked(FS->ReadBool(QStringLiteral("NShowDocLinks.Checked"), NShowDocLinks->isChecked()));
  if (layout()) layout()->activate();
  const auto sizes = [](QSplitter* s, int index, int size) {
    if (size <= 0) return;
    QList<int> all = s->sizes();
    int total = 0;
    for (int v : all) total += v;
    if (index >= all.size() || total <= size) return;
    const int rest = total - size;
    const int others = all.size() - 1;
    for (int i = 0; i < all.size(); ++i) all[i] = i == index ? size : rest / std::max(others, 1);
    s->setSizes(all);
  };
  sizes(splMain, 1, FS->ReadInteger(QStringLiteral("pnlDelais.Height"), 0));
  sizes(splDetail, 0, FS->ReadInteger(QStringLiteral("pnlItems.Width"), 0));
  sizes(splDetail, 2, FS->ReadInteger(QStringLiteral("pnlInfo.Width"), 0));
  sizes(splInfo, 1, FS->ReadInteger(QStringLiteral("PnlLinkDocs.Height"), 0));
  ShowLinkPanel();
}

void TfrmAllDocs::acPrintExecute() {
  // Returns and postings are wide: landscape.
  const int kind = CurrentKind();
  GridList->PreviewOriented(PrintTitle, kind == adkReturns || kind == adkPostings ? 1 : 0);
}

bool TfrmAllDocs::eventFilter(QObject* watched, QEvent* event) {
  for (int handle : {1, 2})
    if (watched == splDetail->handle(handle) &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease))
      holdPurposePane(handle, event->type() == QEvent::MouseButtonPress);
  if (watched == dbgMain->view() && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        !(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
      acOpenDoc->trigger();
      return true;
    }
  }
  return TfrmSharedData::eventFilter(watched, event);
}

void TfrmAllDocs::resizeEvent(QResizeEvent* event) {
  TfrmSharedData::resizeEvent(event);
  if (isVisible()) layoutPanes();
}

void TfrmAllDocs::changeEvent(QEvent* event) {
  TfrmSharedData::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
    setUpdatesEnabled(true);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  } else if (event->type() == QEvent::WindowStateChange) {
    const auto* change = static_cast<QWindowStateChangeEvent*>(event);
    if ((change->oldState() & Qt::WindowMinimized) && !(windowState() & Qt::WindowMinimized)) layoutPanes();
  }
}

void TfrmAllDocs::layoutPanes() {
  AllDocsPanes p;
  p.windowWidth = width();
  p.windowHeight = height();
  p.toolBarHeight = ControlBar1 ? ControlBar1->height() : 0;
  p.detailHeight = pnlDelais->height();
  p.itemsWidth = pnlItems->width();
  p.infoWidth = pnlInfo->width();
  p.infoHeight = pnlInfo->height();
  p.purposeHeight = PnlAss->height();
  p.linksHeight = PnlLinkDocs->height();
  p.linksVisible = PnlLinkDocs->isVisible();
  const AllDocsPanes r = AllDocsLayout(p);
  if (r.detailHeight != p.detailHeight) {
    const int total = splMain->sizes().value(0) + splMain->sizes().value(1);
    splMain->setSizes({std::max(total - r.detailHeight, 1), r.detailHeight});
  }
  if (r.itemsWidth != p.itemsWidth || r.infoWidth != p.infoWidth) {
    const int total = splDetail->sizes().value(0) + splDetail->sizes().value(1) + splDetail->sizes().value(2);
    splDetail->setSizes({r.itemsWidth, std::max(total - r.itemsWidth - r.infoWidth, 1), r.infoWidth});
  }
}

// Dragging a splitter beside the purpose pane moves that splitter alone: the pane on its far
// side keeps its width and the purpose pane keeps 30 pixels, so the splitter stops the far
// pane's width and 30 pixels short of the far edge.
void TfrmAllDocs::holdPurposePane(int handle, bool pressed) {
  QWidget* purpose = splDetail->widget(1);
  QWidget* far = handle == 1 ? pnlInfo : pnlItems;
  purpose->setMinimumWidth(pressed ? AllDocsPurposeMinWidth : 0);
  far->setMinimumWidth(pressed ? far->width() : 0);
}

// Leaving the classification or the linked documents for another control of the window drops
// the column filter typed there.
void TfrmAllDocs::focusMoved(QWidget* old, QWidget* now) {
  if (!old || !now || now->window() != this) return;
  for (TDBGridEh* g : {dbgItems, GrdLinkDocs})
    if (g->isAncestorOf(old) && !g->isAncestorOf(now)) TDBGridEhList::ShowFilterRowOf(g, false);
}
