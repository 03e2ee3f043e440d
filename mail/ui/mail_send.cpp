#include "mail/ui/mail_send.h"
#include "mail/ui/mail_send_filter.h"

#include <QAction>
#include <QActionGroup>
#include <QLayout>
#include <QBuffer>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

#include "common/colour.h"
#include "common/msgbox.h"
#include "common/wait_cursor.h"
#include "common/winutils.h"
#include "core/dm.h"
#include "core/form_services.h"
#include "core/form_storage.h"
#include "core/security.h"
#include "core/window_openers.h"
#include "edocs/edoc_kinds.h"
#include "framework/ui/dbgrid_eh.h"
#include "framework/ui/dm_mnu_grd_eh.h"

namespace {

constexpr std::uint32_t kBlue = 0xFF0000;   // clBlue
constexpr std::uint32_t kGreen = 0x008000;  // clGreen
constexpr std::uint32_t kGroupBack = 0xF0FBFF;

const char* const kOptionalParams[] = {"FinId",   "EDocCode", "EDocType",   "Chapter", "Section",
                                       "SubSection", "DView", "Paragraph", "Program", "SubProgram",
                                       "Article", "SubArticle", "Item"};

struct FieldLook {
  const char* field;
  const char* label;  // empty: hidden
};

const FieldLook kLooks[] = {
    {"ID", ""},
    {"FINID_1", ""},
    {"FINID", "Финорган"},
    {"EDOCNAME", "Вид ЭД"},
    {"DOCNUMBER", "№ док."},
    {"PERSONALNUMBER", "Лицевой №"},
    {"DOCDATE", "Дата"},
    {"ORGANIZATION", "Организация"},
    {"STATEDOCCODE", ""},
    {"STATEDOCCODENAME", "Состояние"},
    {"TOTALSUM", "Сумма"},
    {"BANKCODEPROVIDER", "Код банка"},
    {"ACCOUNTPROVIDER", "Счет"},
    {"EDOCID", ""},
    {"EDOCCODE", ""},
    {"SIGNCOUNT", ""},
    {"SIGNNAME", "Подписал"},
    {"FILENAME", "Файл"},
    {"GROUPINGLEVEL", ""},
};

bool hidesRepeats(const QString& field) {
  for (const char* name : {"Budget", "FinId", "EDOCNAME"})
    if (field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return true;
  return false;
}

}  // namespace

TfrmMailSend::TfrmMailSend(QWidget* owner, const Clock& clock)
    : TfrmSharedData(owner),
      IBTransactSend(DM->IBDB, {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")}),
      clock_(clock) {
  setObjectName(QStringLiteral("frmMailSend"));
  setWindowTitle(QStringLiteral("Исходящая почта"));
  ibqMailSend.Name = QStringLiteral("ibqMailSend");
  ibqMailSend.Database = &DM->IBDB;
  ibqMailSend.Transaction = &DM->IBTransactRead;
  ibqMailSend.SetSQL(mailsend::ListSQL());
  for (const char* p : kOptionalParams) ibqMailSend.ParamByName(QLatin1String(p)).SetAsInteger(-1);
  ibqMailSend.BeforeOpen = [this](data::DataSet& d) { ibqMailSendBeforeOpen(d); };
  ibqMailSend.AfterOpen = [this](data::DataSet& d) { ibqMailSendAfterOpen(d); };
  ibqMailSend.AfterScroll = [this](data::DataSet&) { ClearFilterCache(); };
  ibqMailSend.OnCalcFields = [](data::DataSet& d) { TDM::CalcBudgetFields(d); };
  ibqMailTotal.Name = QStringLiteral("ibqMailTotal");
  ibqMailTotal.Database = &DM->IBDB;
  ibqMailTotal.Transaction = &DM->IBTransactRead;
  ibqMailTotal.SetSQL(mailsend::TotalSQL());
  IBQEcpOpt.Name = QStringLiteral("IBQEcpOpt");
  IBQEcpOpt.Database = &DM->IBDB;
  IBQEcpOpt.Transaction = &IBTransactSend;
  IBQEcpOpt.SetSQL(QStringLiteral("select ID, UNN, BUDGET, FINID, BUDGETNAME, TREASURYCODE, TREASURYUNN, TREASURYNAME, "
                                  "ORGANIZATION, CRYPTDOC, CRYPTFILE, ENABLE from V_MAINOPTIONS where Unn = :UNN"));
  MemT.Name = QStringLiteral("MemT");

  RowActions.RefreshList = [this] { DM->RefreshQuery(&ibqMailSend); };
  RowActions.ReloadCopy = [this] { ReloadCopy(); };
  RowActions.EnableControls = [this](bool on) { on ? ibqMailSend.EnableControls() : ibqMailSend.DisableControls(); };

  acOpenDoc = newAction("acOpenDoc", QStringLiteral("Открыть документ"));
  acECP = newAction("acECP", QStringLiteral("Подписать"));
  acUnEcp = newAction("acUnEcp", QStringLiteral("Отменить подпись"));
  acPrepare = newAction("acPrepare", QStringLiteral("Включить"));
  acUnPrepare = newAction("acUnPrepare", QStringLiteral("Исключить"));
  acSend = newAction("acSend", QStringLiteral("Сформировать файл"));
  acSendRepeat = newAction("acSendRepeat", QStringLiteral("Сформировать файл повторно"));
  acSendMail = newAction("acSendMail", QStringLiteral("Формирование запросов"));
  acSendMailBux = newAction("acSendMailBux", QStringLiteral("Сформировать файл для бухгалтерии"));

  OnExecute(acOpenDoc, [this] { OpenDocument(); });
  OnExecute(acECP, [this] { RowActions.ChangeRows(MailRowMode::Sign); });
  OnExecute(acUnEcp, [this] { RowActions.ChangeRows(MailRowMode::Unsign); });
  OnExecute(acPrepare, [this] { acPrepareExecute(); });
  OnExecute(acUnPrepare, [this] { RowActions.ChangeRows(MailRowMode::Exclude); });
  OnExecute(acSend, [this] { acSendExecute(); });
  OnExecute(acSendRepeat, [] { TWindowOpeners::Instance().OpenOrTell(QStringLiteral("ShowMailSendDocWizard"), {2}); });
  OnExecute(acSendMail, [] {
    TWindowOpeners::Instance().OpenOrTell(QStringLiteral("ShowMailSendWizardOfClass"),
                                          {QStringLiteral("TfrmMailSendWizard"), 0});
  });
  OnExecute(acSendMailBux, [] { TWindowOpeners::Instance().OpenOrTell(QStringLiteral("TfrmMailSendBuxWizard")); });

  pmSend = new QMenu(this);
  pmSend->setObjectName(QStringLiteral("pmSend"));
  pmSend->addAction(acSendRepeat);
  pmSend->addAction(acSendMailBux);
  tbrSelect = new QToolBar(this);
  tbrSelect->setObjectName(QStringLiteral("tbrSelect"));
  tbrSelect->addAction(acSqlFilter);
  tbrSelect->addSeparator();
  for (QAction* a : {acECP, acUnEcp, acPrepare, acUnPrepare}) tbrSelect->addAction(a);
  tbrSelect->addSeparator();
  tbrSelect->addAction(acSend);
  tbtnSend = new QToolButton(tbrSelect);
  tbtnSend->setObjectName(QStringLiteral("tbtnSend"));
  tbtnSend->setMenu(pmSend);
  tbtnSend->setPopupMode(QToolButton::InstantPopup);
  tbrSelect->addWidget(tbtnSend);
  if (QLayout* l = ControlBar1->layout()) l->addWidget(tbrSelect);

  QMenu* file = mMenuMain->findChild<QMenu*>(QString(), Qt::FindDirectChildrenOnly);
  if (file) {
    QAction* first = file->actions().isEmpty() ? nullptr : file->actions().first();
    for (QAction* a : {acSend, acSendRepeat, acSendMail, acSendMailBux}) file->insertAction(first, a);
    file->insertSeparator(first);
  }
  QMenu* doc = mMenuMain->addMenu(QStringLiteral("Документ"));
  doc->setObjectName(QStringLiteral("NDocument"));
  doc->addAction(acOpenDoc);
  doc->addSeparator();
  for (QAction* a : {acECP, acUnEcp, acPrepare, acUnPrepare}) doc->addAction(a);

  QMenu* view = nullptr;
  for (QAction* a : mMenuMain->actions())
    if (a->menu() && a->text().remove(u'&') == QStringLiteral("Вид")) view = a->menu();
  if (!view) view = mMenuMain->addMenu(QStringLiteral("Вид"));
  NFont = view->addMenu(QStringLiteral("Шрифт"));
  NFont->setObjectName(QStringLiteral("NFont"));
  auto* fonts = new QActionGroup(this);
  const std::tuple<QAction**, const char*, const char*, int> items[] = {
      {&NFontSmall, "NFontSmall", "Мелкий", 8}, {&NFontMedium, "NFontMedium", "Средний", 10},
      {&NFontLarge, "NFontLarge", "Крупный", 12}};
  for (const auto& [item, name, caption, size] : items) {
    *item = NFont->addAction(QString::fromUtf8(caption));
    (*item)->setObjectName(QLatin1String(name));
    (*item)->setCheckable(true);
    SetControlTag(*item, size);
    fonts->addAction(*item);
    const int tag = size;
    connect(*item, &QAction::triggered, this, [this, tag] { NFontSmallClick(tag); });
  }
  connect(FS, &FormStorage::saving, this, [this] { FSSavePlacement(); });
}

TfrmMailSend::~TfrmMailSend() { SetMainDataSet(nullptr); }

QAction* TfrmMailSend::newAction(const char* name, const QString& caption) {
  auto* a = new QAction(caption, this);
  a->setObjectName(QLatin1String(name));
  a->setToolTip(caption);
  addAction(a);
  return a;
}

void TfrmMailSend::FormCreate() {
  TfrmSharedData::FormCreate();
  FilterChanged = false;
  SetFilterFormClass<TfrmMailSendFilter>();
  IBQEcpOpt.ParamByName(QStringLiteral("UNN")).SetAsString(DM->OwnerUnp);
  IBQEcpOpt.Open();
  CryptDocMode = !IBQEcpOpt.IsEmpty() && IBQEcpOpt.FieldByName(QStringLiteral("CRYPTDOC")).AsString().trimmed() ==
                                             QLatin1String("1");
  IBQEcpOpt.Close();
  if (IBTransactSend.active()) IBTransactSend.commit();
  FormServices::Instance().InitFormStorage(*FS);
  SetMainDataSet(&ibqMailSend);
}

void TfrmMailSend::FormShow() {
  acRefreshExecute();
  if (!ibqMailSend.Active()) ibqMailSend.Open();
  ReloadCopy();
  if (!SendingAllowed())
    MsgBox(QStringLiteral("Отправка данных на 01.07.2016 отключена!"), QStringLiteral("Внимание"),
           mb::OK | mb::ICONWARNING);
  TfrmSharedData::FormShow();
  if (DMMnuGrdEh) DMMnuGrdEh->RestoreGridOrdered(this, dbgMain, true, FS);
  FontSize = FS->ReadInteger(objectName() + QStringLiteral("_FontSize"), 8);
  for (QAction* item : {NFontSmall, NFontMedium, NFontLarge})
    if (ControlTag(item) == FontSize) item->setChecked(true);
  FormServices::Instance().SetFontSize(this, FontSize, true);
  UpdateFooters();
  for (const auto& c : dbgMain->Columns) {
    c->OnGetCellParams = [this](TColumnEh& column, bool, TColCellParamsEh& params) { dbgMainGetCellParams(column, params); };
    c->HideDuplicates = hidesRepeats(c->FieldName());
  }
}

void TfrmMailSend::ibqMailSendBeforeOpen(data::DataSet&) {
  ApplyFilter();
  ibqMailSend.ParamByName(QStringLiteral("SetId")).SetAsInteger(DM->SetId);
  ibqMailSend.ParamByName(QStringLiteral("OwnerId")).SetAsInteger(DM->GetOwnerId());
  ibqMailSend.ParamByName(QStringLiteral("UserName")).SetAsString(DM->CurrentUserName());
}

void TfrmMailSend::ibqMailSendAfterOpen(data::DataSet& d) {
  ClearFilterCache();
  for (const FieldLook& l : kLooks) {
    data::Field* f = d.FindField(QLatin1String(l.field));
    if (!f) continue;
    const QString label = QString::fromUtf8(l.label);
    f->SetVisible(!label.isEmpty());
    if (!label.isEmpty()) f->SetDisplayLabel(label);
  }
  if (data::Field* f = d.FindField(QStringLiteral("DOCDATE"))) f->SetDisplayFormat(QStringLiteral("dd.mm.yyyy"));
  ibqMailTotal.Close();
  ibqMailTotal.ParamByName(QStringLiteral("SetId")).SetAsInteger(DM->SetId);
  ibqMailTotal.ParamByName(QStringLiteral("OwnerId")).SetAsInteger(DM->GetOwnerId());
  for (const char* p : {"FinId", "EDocCode"})
    ibqMailTotal.ParamByName(QLatin1String(p)).SetValue(ibqMailSend.ParamByName(QLatin1String(p)).Value);
  ibqMailTotal.Open();
  if (isVisible()) UpdateFooters();
}

void TfrmMailSend::NFontSmallClick(int size) {
  FontSize = size;
  FormServices::Instance().SetFontSize(this, size, true);
  for (QAction* item : {NFontSmall, NFontMedium, NFontLarge}) item->setChecked(ControlTag(item) == size);
}

void TfrmMailSend::FSSavePlacement() {
  if (DMMnuGrdEh) DMMnuGrdEh->SaveGrid(this, dbgMain, true, FS);
  FS->WriteInteger(objectName() + QStringLiteral("_FontSize"), FontSize);
}

void TfrmMailSend::UpdateFooters() {
  if (!ibqMailTotal.Active()) return;
  const int groups = ibqMailTotal.IsEmpty() ? 0 : ibqMailTotal.FieldByName(QStringLiteral("GROUPCOUNT")).AsInteger();
  const QString sum = ibqMailTotal.IsEmpty() ? QString() : ibqMailTotal.FieldByName(QStringLiteral("TOTALSUM")).AsString();
  for (const auto& c : dbgMain->Columns) {
    if (c->FieldName().compare(QLatin1String("TOTALSUM"), Qt::CaseInsensitive) == 0) {
      c->Footer.ValueType = fvtStaticText;
      c->Footer.Value = sum;
    } else if (c->FieldName().compare(QLatin1String("DOCNUMBER"), Qt::CaseInsensitive) == 0) {
      c->Footer.ValueType = fvtStaticText;
      c->Footer.Value = QString::number(ibqMailSend.Active() ? ibqMailSend.RecordCount() - groups : 0);
    }
  }
  if (dbgMain->FooterRowCount() < 1) dbgMain->SetFooterRowCount(1);
  dbgMain->update();
}

void TfrmMailSend::ReloadCopy() {
  ClearFilterCache();
  MemT.SetFiltered(false);
  MemT.Close();
  MemT.DeleteTable();
  if (!ibqMailSend.Active()) return;
  const int at = ibqMailSend.RecNo();
  ibqMailSend.DisableControls();
  MemT.LoadFromDataSet(ibqMailSend);
  if (at > 0) ibqMailSend.SetRecNo(at);
  ibqMailSend.EnableControls();
  if (!MemT.Active()) MemT.Open();
}

void TfrmMailSend::reopen() {
  WaitCursor wait;
  DM->RefreshQuery(&ibqMailSend);
  ReloadCopy();
}

void TfrmMailSend::acPrepareExecute() {
  if (RowActions.CheckContractTerms()) RowActions.ChangeRows(MailRowMode::Include);
}

void TfrmMailSend::acSendExecute() {
  RowActions.CheckIncludedCRC();
  TWindowOpeners::Instance().OpenOrTell(QStringLiteral("ShowMailSendDocWizard"), {1});
  reopen();
}

QString TfrmMailSend::OpenDocument() {
  if (!ibqMailSend.Active() || ibqMailSend.IsEmpty()) return {};
  const data::Field& code = ibqMailSend.FieldByName(QStringLiteral("EDOCCODE"));
  if (code.IsNull()) return {};
  const int id = ibqMailSend.FieldByName(QStringLiteral("ID")).AsInteger();
  QString opener;
  switch (EDocKindOf(code.AsInteger())) {
    case 1: {
      if (IBTransactSend.active()) IBTransactSend.commit();
      data::Query q;
      q.Database = &DM->IBDB;
      q.Transaction = &IBTransactSend;
      q.SetSQL(QStringLiteral("select MaskFS from paymentdoc where id  = :ID"));
      q.ParamByName(QStringLiteral("ID")).SetAsInteger(id);
      q.Open();
      const QString mask = q.IsEmpty() ? QString() : q.GetField(0)->AsString();
      q.Close();
      IBTransactSend.commit();
      if (mask.isEmpty()) break;
      if (mask.startsWith(u'1'))
        opener = QStringLiteral("TfrmRegDocVBS0.EditDocument");
      else if (mask.startsWith(u'2'))
        opener = QStringLiteral("TfrmRegDocVBS1.EditDocument");
      else if (mask.startsWith(u'4'))
        opener = QStringLiteral("TfrmRegDocVBS2.EditDocument");
      else
        return {};  // no register window of this fund kind: the list stays as it is
      TWindowOpeners::Instance().OpenOrTell(opener, {id});
      break;
    }
    case 3:
      opener = QStringLiteral("TfrmRegNotice");
      TWindowOpeners::Instance().OpenOrTell(opener, {id});
      break;
    case 4:
      opener = QStringLiteral("ShowContrStat");
      TWindowOpeners::Instance().OpenOrTell(opener, {id});
      break;
    case 12: {
      if (IBTransactSend.active()) IBTransactSend.commit();
      data::Query q;
      q.Database = &DM->IBDB;
      q.Transaction = &IBTransactSend;
      q.SetSQL(QStringLiteral("select ECP from EDOCDATA where id =:ID"));
      q.ParamByName(QStringLiteral("ID")).SetAsInteger(id);
      q.Open();
      QBuffer stream;
      stream.open(QIODevice::ReadWrite);
      if (!q.IsEmpty()) TDM::BlobToStream(q.GetField(0), &stream);
      q.Close();
      IBTransactSend.commit();
      opener = QStringLiteral("ShowEDocCopy");
      DM->ShowEDocCopy(&stream);
      break;
    }
    default:
      break;
  }
  {
    // An editor may have changed the number and date formats.
    WaitCursor wait;
    ResetFormatSettings();
  }
  reopen();
  return opener;
}

void TfrmMailSend::dbgMainGetCellParams(TColumnEh& column, TColCellParamsEh& params) {
  if (!ibqMailSend.Active() || params.Row < 0) return;
  auto value = [&](const char* name) {
    const data::Field* f = ibqMailSend.FindField(QLatin1String(name));
    return f ? ibqMailSend.ViewValue(params.Row, *f) : QVariant();
  };
  const QVariant number = value("DOCNUMBER");
  const bool docRow = number.isValid() && !number.isNull() && !number.toString().isEmpty();
  const QVariant signs = value("SIGNCOUNT");
  if (docRow && (signs.isNull() ? QString() : signs.toString()) != QLatin1String("0"))
    params.Foreground = ColorFromBGR(kBlue);
  if (!hidesRepeats(column.FieldName())) {
    const QVariant state = value("STATEDOCCODE");
    const QString id = value("ID").toString();
    if (!state.isNull() && state.toInt() == 1) {
      params.Foreground = ColorFromBGR(kGreen);
      if (!IncludedIds.contains(id)) IncludedIds << id;
    } else {
      IncludedIds.removeAll(id);
    }
  }
  const QVariant group = value("FINID_1");
  if (group.isValid() && !group.isNull()) params.Background = ColorFromBGR(kGroupBack);
}

void TfrmMailSend::UpdateActions() {
  TfrmSharedData::UpdateActions();
  MailSendEnables s{acSend->isEnabled(),       acECP->isEnabled(),    acPrepare->isEnabled(),
                    acUnEcp->isEnabled(),      acUnPrepare->isEnabled(), acSendRepeat->isEnabled(),
                    acSendMail->isEnabled(),   acSendMailBux->isEnabled(), true};
  const MailSendRuleInputs in{CryptDocMode, SecurityMgr.HasRight(urSign), SecurityMgr.HasRight(urEDocRegister),
                              !IncludedIds.isEmpty(), SendingAllowed()};
  Rules.Update(ibqMailSend, in, s);
  acSend->setEnabled(s.send);
  acECP->setEnabled(s.ecp);
  acPrepare->setEnabled(s.prepare);
  acUnEcp->setEnabled(s.unEcp);
  acUnPrepare->setEnabled(s.unPrepare);
  acSendRepeat->setEnabled(s.sendRepeat);
  acSendMail->setEnabled(s.sendMail);
  acSendMailBux->setEnabled(s.sendMailBux);
  acOpenDoc->setEnabled(true);
  tbtnSend->setEnabled(s.sendRepeat || s.sendMailBux);
}

void ShowMailSend() { TfrmSharedData::Execute<TfrmMailSend>(); }
