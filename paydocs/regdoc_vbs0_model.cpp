#include "paydocs/regdoc_vbs0_model.h"

#include <QApplication>
#include <QScopedValueRollback>

#include "common/logsink.h"
#include "common/msgbox.h"
#include "common/winutils.h"
#include "contracts/dm_contracts_add_info.h"
#include "core/security.h"
#include "data/field.h"
#include "db/error.h"
#include "framework/db_glue.h"
#include "paydocs/paydoc_checks.h"
#include "paydocs/paydoc_display.h"
#include "paydocs/paydoc_selects.h"

using data::DataSetState;

namespace {

// Taken when the library is loaded, which is when the program starts.
const QDate kProgramStart = QDate::currentDate();

const QStringList kDocFieldsSettings = {
    QStringLiteral("STATEDOCCODENAME======T"),
    QStringLiteral("SIGNCOUNT======T"),
    QStringLiteral("SignName======T"),
    QStringLiteral("EDocId======T"),
    QStringLiteral("BANKCODEPROVIDER=999 999 999;0;_====="),
    QStringLiteral("ACCOUNTPROVIDER=aaaa aaaa aaaa aaaa aaaa aaaa aaaa;0;_====="),
    QStringLiteral("CurrencyCode2======T"),
    QStringLiteral("MASKFS_TEXT======T"),
    QStringLiteral("NAIMPUR======T"),
    QStringLiteral("ALLSUMMOST=,0.00==C===T"),
    QStringLiteral("FNAIMKNP======T"),
    QStringLiteral("BUDGET======T"),
    QStringLiteral("ALLSUMM===C==="),
};

const QStringList kRowsFieldsSettings = {
    QStringLiteral("TOTALSUM===C==T=F"),    QStringLiteral("FS_TEXT======T"),
    QStringLiteral("GRP======T"),           QStringLiteral("OSTATOK===C==T=T"),
    QStringLiteral("CONTROSTATOK===C==T=T"), QStringLiteral("FREEOSTATOK===C==T=T"),
};

// The statement text with a parameter's value in place, as the debug log shows it.
QStringList withValue(QStringList sql, const QString& param, const QString& value) {
  for (QString& line : sql) line.replace(QLatin1Char(':') + param, value, Qt::CaseInsensitive);
  return sql;
}

const QString kCheckDocExist = QStringLiteral(
    "select 1 as Result from PaymentDoc where SetId = :SetId and FinId = :FinId and OwnerId = :OwnerId and "
    "DocNumber = :DocNumber");

const QString kDocKeyParams = QStringLiteral(
    "select Id, SetId, FinId, DocNumber, ViewOperation, Source from PaymentDoc where (SetId = :SetId or :SetId = -1) "
    "and (FinId = :FinId or :FinId = -1) and (OwnerId = :OwnerId or :OwnerId = -1) and (DocNumber = :DocNumber or "
    ":DocNumber = -1) and (Id = :Id or :Id = -1)");

}  // namespace

QDate RegDocVBS0Model::ProgramStartDate() { return kProgramStart; }

RegDocVBS0Model::RegDocVBS0Model(TDM& dm, TDMContractsAddInfo* contracts)
    : IBTransactRegDoc(dm.IBDB, {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")}),
      dm_(dm),
      contracts_(contracts) {
  StartDate = ProgramStartDate();
  OnErrorBeep = [] {
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::beep();
  };
  for (data::Query* q : {&QrTemp, &IBDSTemp, &queDocKeyParams, &ibqCheckDocExist, &IBSQL}) {
    q->Database = &dm.IBDB;
    q->Transaction = &IBTransactRegDoc;
  }
  ibqSetState0.Database = &dm.IBDB;
  ibqSetState0.Transaction = &IBTransactRegDoc;
  ibqSetState0.SetSQL(QStringLiteral("update PaymentDoc set StateDocCode = 0 where Id = :Id and StateDocCode < 0"));
  // The row's record version is its change stamp: any write of another party moves it on.
  ibqGetDocState.SetSQL(
      QStringLiteral("select StateDocCode, RDB$RECORD_VERSION as CHANGESTAMP from PaymentDoc where Id = :DocId"));
  for (data::Query* q : {&ibqGetBankAccProv, &ibqCheckProvider, &ibqGetDocState}) {
    q->Database = &dm.IBDB;
    q->Transaction = &dm.IBTransactRead;
  }
  QrTemp.Name = QStringLiteral("QrTemp");
  IBSQL.Name = QStringLiteral("IBSQL");
  IBSQL.SetSQL(StateChangeSQL);
  IBDSTemp.Name = QStringLiteral("IBDSTemp");
  queDocKeyParams.SetSQL(kDocKeyParams);
  ibqCheckDocExist.SetSQL(kCheckDocExist);
  ibqGetBankAccProv.SetSQL(QStringList{
      QStringLiteral("select B.FINID, B.ORGANIZATION, B.UNN, B.BO_NAME, B.ID, B.BOID, B.BANKCODEORG, B.ACCOUNTORG,"),
      QStringLiteral("  BK.NAME as BANK_NAME, B.CURRENCYCODE, B.ASSIGNMENT, B.KIND, B.STARTDATE, B.FINISHDATE, B.SEND,"),
      QStringLiteral("  B.ISNEW"),
      QStringLiteral("from V_BOACCOUNTS B left join BANKS BK on BK.BANKCODE = B.BANKCODEORG"),
      QStringLiteral("where B.FINID = :FinId and B.ORGANIZATION = :Organization and"),
      QStringLiteral("  (B.FINISHDATE is null or B.FINISHDATE >= :DOCDATE)"),
      QStringLiteral("order by B.BOID, B.KIND, B.ISNEW desc")});
  ibqCheckProvider.SetSQL(QStringLiteral(
      "select PROVIDERCODE, BANKCODEPROVIDER, ACCOUNTPROVIDER, AccountState from ProvidersAccount where "
      "AccountProvider = :Account and BankCodeProvider = :BankCode"));
  ListColVBS0.Add(QStringLiteral("Doc"), paydoc_sql::Doc());
  ListColVBS0.Add(QStringLiteral("DocScores"), paydoc_sql::DocScores());
  ListColVBS0.Add(QStringLiteral("DocRef"), paydoc_sql::DocRef());
  SetUpList();
  FAccessMode = 0;

  if (dm.OrganizationsItem && dm.IBDB.connected() && !dm.OrganizationsItem->IsOpen(false)) dm.OrganizationsItem->Open();
  FillPurposeCombos();
  PaymentCodeChanged();
  dm.TimerSettings.start();
  FInitialised = true;
}

RegDocVBS0Model::~RegDocVBS0Model() {
  try {
    if (MtDoc.Active())
      if (data::Field* org = MtDoc.FindField(QStringLiteral("ORGANIZATION"))) org->OnChange = nullptr;
    if (FDocItem) FDocItem->Close(true);
    if (FDocId >= 0) dm_.UnlockDoc(FDocId, 1);
    if (heldLock_ >= 0 && heldLock_ != FDocId) dm_.UnlockDoc(heldLock_, 1);
    IBSqlListVBS0.CommitTransaction(false);
  } catch (const std::exception& e) {
    LogError(QString::fromUtf8(e.what()));
  }
}

TDMContractsAddInfo* RegDocVBS0Model::contracts() const { return contracts_ ? contracts_ : DMContractsAddInfo; }

void RegDocVBS0Model::SetUpList() {
  TSIBSqlList& list = IBSqlListVBS0;
  list.Name = QStringLiteral("IBSqlListVBS0");
  list.IBTransaction = &IBTransactRegDoc;
  list.IBQueryTemp = &QrTemp;
  list.DateFormat = QStringLiteral("DD.MM.YYYY");
  list.TimeFormat = QStringLiteral("HH:MI:SS");
  list.SetUseDebug(false);

  auto add = [this](TSIBSqlItems& parent, const QString& name, const QString& displayName, data::MemTable& table) {
    TSIBSQLItem* it = parent.Add();
    it->Name = name;
    it->DisplayName = displayName;
    it->IBDataSet = &IBDSTemp;
    it->SetMemTable(&table);
    return it;
  };
  TSIBSQLItem* doc = add(list.Items, QStringLiteral("ItDoc"), QStringLiteral("Doc"), MtDoc);
  doc->TableName = QStringLiteral("PaymentDoc");
  doc->KeyName = QStringLiteral("Id");
  doc->GeneratorName = QStringLiteral("GEN_PAYMENTDOC_ID");
  doc->SaveOptions = TSaveOptions::tgFromDataSet;
  doc->AddFields << QStringLiteral("BUDGET, I, 0") << QStringLiteral("AllSummOst,F,0");
  doc->FieldsSettings << kDocFieldsSettings;
  doc->OnItemBeforeOpen = [this](TSIBSQLItem& it) { DocBeforeOpen(it); };
  doc->OnItemAfterOpen = [this](TSIBSQLItem&) { HeaderAfterOpen(); };
  // What the window believes is stored is what the header item just stored, whatever a later
  // row of the same save meets.
  doc->OnItemAfterUpdate = doc->OnItemAfterInsert = [this](TSIBSQLItem&) {
    remember(MtDoc, &stored_.Header, nullptr);
    RememberStamp();
  };
  doc->OnItemBeforePost = [this](TSIBSQLItem&) {
    data::Field* unn2 = MtDoc.FindField(QStringLiteral("UNN2"));
    if (unn2 && !unn2->IsNull() && unn2->AsString().trimmed().isEmpty()) unn2->Clear();
  };

  TSIBSQLItem* rows = add(doc->Items, QStringLiteral("DocScores"), QStringLiteral("DocScores"), MtScores);
  rows->TableName = QStringLiteral("PAYMENTDOCSCORES");
  rows->KeyName = QStringLiteral("Id");
  rows->GeneratorName = QStringLiteral("GEN_PAYMENTDOCSCORES_ID");
  rows->MasterId = QStringLiteral("MasterId");
  rows->SaveOptions = TSaveOptions::tgFromDataSet;
  rows->AddFields << QStringLiteral("GRP, N, 0") << QStringLiteral("OSTATOK,F,0") << QStringLiteral("CONTROSTATOK,F,0")
                  << QStringLiteral("FREEOSTATOK,F,0");
  rows->FieldsSettings << kRowsFieldsSettings;
  rows->OnItemBeforeOpen = [this](TSIBSQLItem& it) { DetailBeforeOpen(it); };
  rows->OnItemAfterOpen = [this](TSIBSQLItem& it) {
    remember(MtScores, nullptr, &stored_.Rows);
    (void)it;
    RowsAfterOpen();
  };
  rows->OnItemAfterPost = [this](TSIBSQLItem&) { RowsAfterPost(); };
  rows->OnItemNewRecord = [this](TSIBSQLItem&) { RowsNewRecord(); };
  // A row that reaches the database, or leaves it, makes the stored e-document stale.
  rows->OnItemAfterInsert = [](TSIBSQLItem& it) { DropDocEDoc(&it); };
  rows->OnItemDeleting = [this](TSIBSQLItem&, data::Query& work) { RowsDeleting(work); };
  rows->OnItemBeforeDelete = [this](TSIBSQLItem&) { RowsBeforeDelete(); };
  rows->OnItemAfterDelete = [this](TSIBSQLItem&) { RowsAfterDelete(); };

  TSIBSQLItem* refs = add(doc->Items, QStringLiteral("DocRef"), QStringLiteral("DocRef"), MTRef);
  refs->TableName = QStringLiteral("Paymentdoc_REF");
  refs->KeyName = QStringLiteral("ID");
  refs->GeneratorName = QStringLiteral("GEN_PAYMENTDOC_REF_ID");
  refs->MasterId = QStringLiteral("Master_ID");
  refs->SaveOptions = TSaveOptions::tgAll;
  // The operator sees the kind's name, the date and the number; the keys stay hidden.
  refs->FieldsSettings << QStringLiteral("NAME_REF==Тип документа====T") << QStringLiteral("DATA_DOC_REF==Дата")
                       << QStringLiteral("NUMBER_DOC_REF==Номер") << QStringLiteral("ID=====F")
                       << QStringLiteral("MASTER_ID=====F") << QStringLiteral("TYPE_DOC_REF=====F");
  refs->OnItemBeforeOpen = [this](TSIBSQLItem& it) { DetailBeforeOpen(it); };
  refs->OnItemAfterOpen = [this](TSIBSQLItem&) { remember(MTRef, nullptr, &stored_.Refs); };

  FDocItem = list.ItemByName(QStringLiteral("Doc"));
  FRowsItem = list.ItemByName(QStringLiteral("DocScores"));
  FRefItem = list.ItemByName(QStringLiteral("DocRef"));
}

void RegDocVBS0Model::DocBeforeOpen(TSIBSQLItem& item) {
  TStringsItem* text = ListColVBS0.FindList(item.DisplayName);
  const QStringList sql = text ? text->List : QStringList();
  const QString param = item.KeyName.trimmed();
  item.IBDataSet->SetSQL(sql);
  item.IBDataSet->ParamByName(param).SetAsInteger(FDocId);
  item.LoggedSQL = withValue(sql, param, QString::number(FDocId));
}

// The details are read for the master's current row; a master without a row has none.
void RegDocVBS0Model::DetailBeforeOpen(TSIBSQLItem& item) {
  TStringsItem* text = ListColVBS0.FindList(item.DisplayName);
  const QStringList sql = text ? text->List : QStringList();
  const QString param = item.MasterId.trimmed();
  QVariant key;
  TSIBSQLItem* master = item.GetMasterItem();
  if (master && master->IsOpen(true))
    if (const data::Field* f = master->MemTable()->FindField(master->KeyName.trimmed()); f && !f->IsNull())
      key = QVariant(qlonglong(f->AsLargeInt()));
  item.IBDataSet->SetSQL(sql);
  item.IBDataSet->ParamByName(param).SetValue(key);
  item.LoggedSQL = withValue(sql, param, key.isValid() ? key.toString() : QStringLiteral("null"));
}

// ---- helpers

bool RegDocVBS0Model::headerHasRow() const { return MtDoc.Active() && !MtDoc.IsEmpty(); }
bool RegDocVBS0Model::headerEditing() const { return MtDoc.Active() && MtDoc.Editing(); }

void RegDocVBS0Model::editHeader() {
  if (MtDoc.State() == DataSetState::Browse) MtDoc.Edit();
}

void RegDocVBS0Model::postAndEditHeader() {
  if (MtDoc.Editing()) MtDoc.Post();
  MtDoc.Edit();
}

QString RegDocVBS0Model::headerText(const char* field) const {
  if (!headerHasRow()) return {};
  const data::Field* f = MtDoc.FindField(QLatin1String(field));
  return f ? f->AsString() : QString();
}

void RegDocVBS0Model::setHeaderText(const char* field, const QString& value) {
  editHeader();
  MtDoc.FieldByName(QLatin1String(field)).SetAsString(value);
}

void RegDocVBS0Model::notify(RegDocLook what) {
  if (what == RegDocLook::Access && accessLookHeld_) return;
  if (view_) view_->LooksChanged(what);
}

void RegDocVBS0Model::showBalloon(const QString& editor, const QString& text) {
  QString ignored;
  ReportFieldError(editor, text, ignored, true);
}

void RegDocVBS0Model::setStatusPanel(int panel, const QString& text) {
  if (Controls.StatusPanels.size() < 5) Controls.StatusPanels.resize(5);
  Controls.StatusPanels[panel] = text;
  notify(RegDocLook::StatusBar);
}

void RegDocVBS0Model::remember(const data::MemTable& table, QVariantMap* one, QList<QVariantMap>* many) {
  TSIBSQLItem* item = nullptr;
  for (TSIBSQLItem* it : {FDocItem, FRowsItem, FRefItem})
    if (it && it->MemTable() == &table) item = it;
  QStringList skip{QStringLiteral("ACTION")};
  if (item)
    for (const QString& line : item->AddFields) skip << line.section(QLatin1Char(','), 0, 0).trimmed().toUpper();
  auto rowAt = [&](int r) {
    QVariantMap row;
    for (int i = 0; i < table.FieldCount(); ++i) {
      const data::Field* f = table.GetField(i);
      if (f->Kind() != data::FieldKind::Data || skip.contains(f->FieldName().toUpper())) continue;
      row.insert(f->FieldName().toUpper(), table.ViewValue(r, *f));
    }
    return row;
  };
  if (one) {
    *one = QVariantMap();
    const int current = table.ViewCurrentRow();
    if (table.Active() && current >= 0) *one = rowAt(current);
  }
  if (many) {
    many->clear();
    if (table.Active())
      for (int r = 0; r < table.ViewRowCount(); ++r) many->append(rowAt(r));
  }
}

void RegDocVBS0Model::RememberStored() {
  remember(MtDoc, &stored_.Header, nullptr);
  remember(MtScores, nullptr, &stored_.Rows);
  remember(MTRef, nullptr, &stored_.Refs);
  stored_.Valid = headerHasRow();
  RememberStamp();
}

QString RegDocVBS0Model::EditorText(const QString& editor) const {
  if (view_)
    if (std::optional<QString> text = view_->EditorText(editor)) return *text;
  static const QHash<QString, QString> bound = {
      {QStringLiteral("dbePersonalNumber"), QStringLiteral("PERSONALNUMBER")},
      {QStringLiteral("dbdeDocDate"), QStringLiteral("DOCDATE")},
      {QStringLiteral("dbeOrganization"), QStringLiteral("ORGANIZATION")},
      {QStringLiteral("dbeOrganizationName"), QStringLiteral("NAMEORG")},
      {QStringLiteral("dbeFinId"), QStringLiteral("FINID")},
      {QStringLiteral("dbeUNP3"), QStringLiteral("UNN2")},
      {QStringLiteral("dbeBankCodeProvider"), QStringLiteral("BANKCODEPROVIDER")},
      {QStringLiteral("dbeProviderBankName"), QStringLiteral("NAMEBANKPROVIDER")},
      {QStringLiteral("dbeAccountProvider"), QStringLiteral("ACCOUNTPROVIDER")},
      {QStringLiteral("dbeProviderUNN"), QStringLiteral("UNPPROVIDER")},
      {QStringLiteral("dbeProviderName"), QStringLiteral("NAMEPROVIDER")},
      {QStringLiteral("dbeCurr"), QStringLiteral("CURRENCYCODE2")},
      {QStringLiteral("dbeOrderSymbol"), QStringLiteral("ORDERSYMBOL")},
      {QStringLiteral("dbeAssignmentSymbol"), QStringLiteral("ASSIGNMENTSYMBOL")},
      {QStringLiteral("dbdeDateCommidity"), QStringLiteral("DATECOMMIDITY")},
      {QStringLiteral("dbeAllSum"), QStringLiteral("ALLSUMM")},
      {QStringLiteral("dbeOst"), QStringLiteral("ALLSUMMOST")},
      {QStringLiteral("EdComboSTATPURP"), QStringLiteral("KODKNP")},
      {QStringLiteral("EdComboEpurpose"), QStringLiteral("KODPUR")},
      {QStringLiteral("EdComboBENEFICIARYSTATUS"), QStringLiteral("BENEFICIARYSTATUS")},
      {QStringLiteral("EdFBENEF_UNN"), QStringLiteral("FBENEF_UNN")},
      {QStringLiteral("EdFBENEF_NAME"), QStringLiteral("FBENEF_NAME")},
      {QStringLiteral("EdFBENEF_IDENTIF"), QStringLiteral("FBENEF_IDENTIF")},
      {QStringLiteral("DBEdit1"), QStringLiteral("MASKFS_TEXT")},
  };
  if (editor == QLatin1String("ceDocNumber")) return Controls.NumberText;
  if (editor == QLatin1String("memAssign")) return Controls.PurposeText;
  if (editor == QLatin1String("ComboFS"))
    return Controls.SourceIndex >= 0 && Controls.SourceIndex < Controls.SourceItems.size()
               ? Controls.SourceItems[Controls.SourceIndex]
               : QString();
  const QString field = bound.value(editor);
  if (field.isEmpty() || !headerHasRow()) return {};
  const data::Field* f = MtDoc.FindField(field);
  return f ? f->DisplayText() : QString();
}

// ---- published properties

namespace {
int intOf(const data::MemTable& t, const char* name) {
  if (!t.Active() || t.IsEmpty()) return 0;
  const data::Field* f = t.FindField(QLatin1String(name));
  return f ? f->AsInteger() : 0;
}
}  // namespace

int RegDocVBS0Model::Budget() const { return intOf(MtDoc, "BUDGET"); }
int RegDocVBS0Model::DocCode() const { return intOf(MtDoc, "DOCCODE"); }
int RegDocVBS0Model::DocNumber() const { return intOf(MtDoc, "DOCNUMBER"); }
int RegDocVBS0Model::EDocId() const { return intOf(MtDoc, "EDOCID"); }
int RegDocVBS0Model::FinId() const { return intOf(MtDoc, "FINID"); }
int RegDocVBS0Model::RegLevel() const { return intOf(MtDoc, "REGLEVEL"); }
int RegDocVBS0Model::SignCount() const { return intOf(MtDoc, "SIGNCOUNT"); }
int RegDocVBS0Model::StateDocCode() const { return headerHasRow() ? intOf(MtDoc, "STATEDOCCODE") : -1; }

int RegDocVBS0Model::DocQuarter() const {
  if (dm_.IsClosingDB) return 4;
  if (!headerHasRow()) return 0;
  const char* field = StateDocCode() == 9 ? "BANKDATE" : "DOCDATE";
  const QDate date = MtDoc.FieldByName(QLatin1String(field)).AsDate();
  return date.isValid() ? DateQuarter(date) : 0;
}

void RegDocVBS0Model::SetLock(bool on) {
  FLock = on;
  if (on) LockControls();
  else UnlockControls();
}

QList<TTypePayDoc> RegDocVBS0Model::KindsOffered() const {
  return {TTypePayDoc::tpdPayOther, TTypePayDoc::tpdNalog, TTypePayDoc::tpdPers, TTypePayDoc::tpdfin,
          TTypePayDoc::tpdVsys};
}

QString RegDocVBS0Model::OptionsPanelText() const {
  const data::Field* name = dm_.cdsOptions.Active() && !dm_.cdsOptions.IsEmpty()
                                ? dm_.cdsOptions.FindField(QStringLiteral("Name"))
                                : nullptr;
  return name ? name->AsString() : QString();
}

// ---- locating and reading

// queDocKeyParams with -1 for the conditions not asked for.
void RegDocVBS0Model::locate(int setId, int finId, int ownerId, int number, int id) {
  data::Query& q = queDocKeyParams;
  q.Close();
  q.ParamByName(QStringLiteral("SetId")).SetAsInteger(setId);
  q.ParamByName(QStringLiteral("FinId")).SetAsInteger(finId);
  q.ParamByName(QStringLiteral("OwnerId")).SetAsInteger(ownerId);
  q.ParamByName(QStringLiteral("DocNumber")).SetAsInteger(number);
  q.ParamByName(QStringLiteral("Id")).SetAsInteger(id);
  q.Open();
  const bool found = !q.IsEmpty();
  FDocId = found ? q.FieldByName(QStringLiteral("ID")).AsInteger() : 0;
  ViewOperation = found ? q.FieldByName(QStringLiteral("VIEWOPERATION")).AsString() : QString();
  Source = found ? quint8(q.FieldByName(QStringLiteral("SOURCE")).AsInteger()) : 0;
  if (found) Controls.NumberText = q.FieldByName(QStringLiteral("DOCNUMBER")).AsString();
  q.Close();
}

void RegDocVBS0Model::LocateById(int id) { locate(-1, -1, -1, -1, id); }

void RegDocVBS0Model::LocateByNumber(int number, int finId) {
  locate(dm_.SetId, finId, dm_.GetOwnerId(), number, -1);
}

void RegDocVBS0Model::ReloadDocument() {
  SetTypePayDoc(TTypePayDoc::tpdUnknown);
  LoadDocument();
  if (!headerHasRow()) return;
  editHeader();
  TDM::SetBudgetOfFinId(MtDoc.FieldByName(QStringLiteral("FINID")), MtDoc.FieldByName(QStringLiteral("BUDGET")));
  MtDoc.Post();
}

void RegDocVBS0Model::LoadDocument() {
  ClearErrors();
  if (ReadDocument()) {
    ApplyAccessMode();
    UpdateSaveEnabled();
    Controls.GroupColumnCream = !dm_.IsSocialFundBudget();
    notify(RegDocLook::Rows);
    SumAfterRead();
    return;
  }
  Controls.PurposeText.clear();
  Controls.PurposeModified = false;
  notify(RegDocLook::Purpose);
  if (Hidden) return;
  // The number box may hold anything typed; a text that is no number matches no document.
  const QString number = Controls.NumberText.trimmed();
  bool isNumber = false;
  const int value = number.toInt(&isNumber);
  data::Query& q = ibqCheckDocExist;
  q.Close();
  q.ParamByName(QStringLiteral("SetId")).SetAsInteger(dm_.SetId);
  // Without a header row the window has no finance body of its own: the current one.
  q.ParamByName(QStringLiteral("FinId")).SetAsInteger(headerHasRow() ? FinId() : dm_.FinId);
  q.ParamByName(QStringLiteral("OwnerId")).SetAsInteger(OwnerId());
  q.ParamByName(QStringLiteral("DocNumber")).SetValue(isNumber ? QVariant(value) : QVariant());
  q.Open();
  const bool exists = !q.IsEmpty();
  q.Close();
  if (!exists)
    MsgBox(QStringLiteral("Документ с номером %1 отсутствует в базе данных или у вас нет прав доступа к этому документу.")
               .arg(Controls.NumberText),
           QStringLiteral("Информация"), mb::OK | mb::ICONINFORMATION);
  else
    MsgBox(QStringLiteral("У вас нет прав доступа к документу с номером %1").arg(Controls.NumberText),
           QStringLiteral("Внимание"), mb::OK | mb::ICONWARNING);
  if (view_) view_->FocusEditor(QStringLiteral("ceDocNumber"));
}

bool RegDocVBS0Model::ReadDocument() {
  IBSqlListVBS0.CommitTransaction(false);
  FDocItem->Reopen();
  if (!FDocItem->IsOpen(true)) return false;
  setStatusPanel(0, QStringLiteral("Набор: ") + headerText("SETID"));
  if (typePayDoc_ == TTypePayDoc::tpdUnknown) SetTypePayDoc(TypePayDocOfDocument(FDocItem));
  if (FFillingRows) {
    try {
      CalcAllRowRests();
      CheckDocSumWithRows(true, true);
    } catch (...) {
      FFillingRows = false;
      throw;
    }
    FFillingRows = false;
  }
  if (MtDoc.Editing()) MtDoc.Post();
  if (MtScores.Active() && MtScores.Editing()) MtScores.Post();
  notify(RegDocLook::Rows);
  Controls.PurposeModified = false;
  FRowsModified = false;
  return true;
}

void RegDocVBS0Model::HeaderAfterOpen() {
  remember(MtDoc, &stored_.Header, nullptr);
  stored_.Valid = headerHasRow();
  RememberStamp();
  stored_.Rows.clear();
  stored_.Refs.clear();

  const int signCount = SignCount();
  setStatusPanel(2, headerHasRow() && signCount >= 0 ? QLatin1Char(' ') + headerText("SIGNNAME").toLower() : QString());
  Controls.Caption = CaptionPrefix() + headerText("STATEDOCCODENAME");
  notify(RegDocLook::Caption);
  setStatusPanel(1, OptionsPanelText());

  const QString status = headerText("BENEFICIARYSTATUS");
  Controls.BenefStatusRed = false;
  if (status == QLatin1String("INI")) Controls.BenefStatusIndex = 1;
  else if (status == QLatin1String("INN")) Controls.BenefStatusIndex = 0;
  else Controls.BenefStatusRed = true;
  notify(RegDocLook::BeneficiaryStatus);

  Controls.PurposeText = headerText("ASSIGNMENT1").trimmed() + headerText("ASSIGNMENT2").trimmed();
  Controls.PurposeModified = false;
  notify(RegDocLook::Purpose);

  if (data::Field* bank = MtDoc.FindField(QStringLiteral("BANKCODEPROVIDER")))
    bank->SetEditMask(QStringLiteral("aaa aaa aaa aa;0;_"));
  if (data::Field* fund = MtDoc.FindField(QStringLiteral("MASKFS_TEXT")))
    fund->OnChange = [this](data::Field&) { FundTextChanged(); };
  FundTextChanged();

  data::Field* org = MtDoc.FindField(QStringLiteral("ORGANIZATION"));
  if (org) org->OnChange = [this](data::Field&) { OrganizationFieldChange(); };
  if (!headerHasRow()) return;
  if (org && (org->IsNull() || org->AsString().trimmed() == QLatin1String("0"))) {
    editHeader();
    org->SetAsInteger(dm_.Organization);
    MtDoc.Post();
  }
  editHeader();
  TDM::SetBudgetOfFinId(MtDoc.FieldByName(QStringLiteral("FINID")), MtDoc.FieldByName(QStringLiteral("BUDGET")));
  MtDoc.Post();
}

// ---- access

bool RegDocVBS0Model::IsOtherUsersDocument() const {
  const QString owner = headerText("USERNAME").trimmed();
  // Database user names do not depend on letter case.
  return owner.compare(dm_.CurrentUserName().trimmed(), Qt::CaseInsensitive) != 0 && !SecurityMgr.HasRight(2);
}

QString RegDocVBS0Model::LockWarningHead() const {
  return QStringLiteral("\r\nВНИМАНИЕ !!!! \r\nДокумент заблокирован другим пользователем для изменения:\r\n");
}

void RegDocVBS0Model::releaseHeldLock() {
  // A lock this model took for another document goes before the next one is decided on.
  if (heldLock_ >= 0 && heldLock_ != FDocId) {
    dm_.UnlockDoc(heldLock_, 1);
    heldLock_ = -1;
  }
}

void RegDocVBS0Model::ApplyAccessMode() {
  releaseHeldLock();
  lockWarning_.clear();
  auto lockedByOther = [this] {
    LockControls();
    FAccessMode = 2;
    lockWarning_ = lockWarning(FDocId);
    if (!lockWarning_.isEmpty() && !Hidden) MsgBox(lockWarning_, QString(), mb::OK | mb::ICONWARNING);
  };
  if (dm_.IsDocLockedByOther(FDocId, 1)) {
    lockedByOther();
  } else if (StateDocCode() <= 0 && !IsOtherUsersDocument() && SignCount() <= 0 && CurrencyAllowed()) {
    if (dm_.LockDoc(FDocId, 1)) {
      heldLock_ = FDocId;
      {
        // The access look is applied once, at the end.
        const QScopedValueRollback<bool> held(accessLookHeld_, true);
        UnlockControls();
      }
      FAccessMode = 1;
    } else {
      lockedByOther();  // another workstation took it first
    }
  } else {
    LockControls();
    FAccessMode = 3;
  }
  // Only an editable document keeps this model's lock: one that became read-only here (signed,
  // sent) is free for the other windows and workstations.
  if (FAccessMode != 1 && heldLock_ >= 0 && heldLock_ == FDocId) {
    dm_.UnlockDoc(heldLock_, 1);
    heldLock_ = -1;
  }
  notify(RegDocLook::Access);
}

// The warning of a document that another user holds, with the holder's lines; empty when the
// holder cannot be told.
QString RegDocVBS0Model::lockWarning(int docId) {
  QStringList lines;
  if (!dm_.GetDocLockInfo(docId, 1, lines)) return {};
  QString text = lines.join(QLatin1Char(';'));
  text.replace(QLatin1Char(';'), QStringLiteral("\r\n"));
  text.remove(QLatin1Char('"'));
  return LockWarningHead() + text;
}

void RegDocVBS0Model::LockControls() {
  FormLocked = true;
  Controls.RowsGridEditable = false;
  if (ViewOperation == QLatin1String("99")) {
    Controls.TotalShown = true;
    Controls.SourceComboShown = false;
    notify(RegDocLook::Source);
  }
  Controls.IdentifEnabled = false;
  Controls.ActualBeneficiaryEditable = false;
  Controls.ActualBeneficiaryUnpLookup = false;
  notify(RegDocLook::Access);
}

void RegDocVBS0Model::UnlockControls() {
  struct Unlocked {
    bool& flag;
    ~Unlocked() { flag = false; }
  } unlocked{FormLocked};
  Controls.RowsGridEditable = ViewOperation != QLatin1String("99");
  if (ViewOperation == QLatin1String("99")) ShowSourcePanel();
  if (ViewOperation == QLatin1String("99")) {
    Controls.TotalShown = true;
    Controls.RemainderShown = Budget() != 1 && Budget() != 6;
    notify(RegDocLook::Source);
  }
  switch (typePayDoc_) {
    case TTypePayDoc::tpdPayOther:
    case TTypePayDoc::tpdNalog:
    case TTypePayDoc::tpdVsys:
      Controls.ActualBeneficiaryEditable = typePayDoc_ != TTypePayDoc::tpdPayOther;
      Controls.ActualBeneficiaryUnpLookup = true;
      break;
    case TTypePayDoc::tpdPers: SetTypePayDoc(TTypePayDoc::tpdPers); break;
    default: break;
  }
  Controls.IdentifEnabled = typePayDoc_ == TTypePayDoc::tpdPers;
  notify(RegDocLook::Access);
}

void RegDocVBS0Model::Close() {
  dm_.UnlockDoc(FDocId, 1);
  if (heldLock_ >= 0 && heldLock_ != FDocId) dm_.UnlockDoc(heldLock_, 1);
  heldLock_ = -1;
  FDocId = -1;
}

bool RegDocVBS0Model::IsModified() {
  if (FormLocked) return false;
  const bool rowsEditing = MtScores.Active() && MtScores.Editing();
  if (rowsEditing) FRowsModified = true;
  return (MtDoc.Active() && MtDoc.Editing()) || rowsEditing || Controls.PurposeModified || FRowsModified;
}

void RegDocVBS0Model::UpdateSaveEnabled() {
  const int state = StateDocCode();
  Controls.SaveEnabled =
      !FormLocked && IsModified() && state >= -2 && state <= 0 && CurrencyAllowed() && SignCount() <= 0;
}
