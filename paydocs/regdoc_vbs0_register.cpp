// Registration of a new payment document in the budget-funds register window, the change of
// its state, signing and unsigning its e-document, copying it into the same or the next data
// set, deleting it, and the enabling rules of the window's commands.
#include <QRegularExpression>
#include <exception>

#include "common/logsink.h"
#include "common/msgbox.h"
#include "core/form_services.h"
#include "core/security.h"
#include "core/shared_sql.h"
#include "data/field.h"
#include "db/error.h"
#include "db/statement.h"
#include "framework/db_glue.h"
#include "paydocs/paydoc_beneficiary.h"
#include "paydocs/paydoc_display.h"
#include "paydocs/regdoc_vbs0_model.h"
#include "paydocs/temp_query.h"

using data::DataSetState;

namespace {

// A new document that cannot be read back is registered again, at most this many times in all.
constexpr int kRegisterTries = 3;
// The registration procedure hands out a new document each time it is forced; a procedure that
// keeps answering with a document locked elsewhere is a fault of the database, not a race.
constexpr int kForcedTries = 20;

const QString kRegisterSQL = QStringLiteral(
    "EXECUTE PROCEDURE SP_REGISTRDOC (:USERCODE, :OUTERDOC, :SETID, :FINID, :FORCENEWDOC, :OWNERID, :VIEWOPERATION, "
    ":SOURCE)");
const QString kCopySQL = QStringLiteral("EXECUTE PROCEDURE SP_DOUBLEPLAT_FS_FB (:PDOCID, :STATEDOCCODE, :PSETID)");
const QString kFundTextSQL = QStringLiteral("select TEXT from DecodeMaskFS(%1) as MASKFS_TEXT");

QString messageOf(const std::exception& e) {
  if (const auto* db = dynamic_cast<const db::Error*>(&e)) return db->text();
  return QString::fromUtf8(e.what());
}

// The statement text as the debug log shows it, with the values in place of the parameters.
QString withValues(QString text, const QList<QPair<QString, QString>>& values) {
  for (const auto& [name, value] : values)
    text.replace(QRegularExpression(QLatin1Char(':') + name + QStringLiteral("\\b"), QRegularExpression::CaseInsensitiveOption),
                 value);
  return text;
}

void commitOrRollBack(db::Transaction& t, const std::function<void()>& work) {
  try {
    work();
    if (t.active()) t.commit();
  } catch (...) {
    TrRollback(&t);
    throw;
  }
}

}  // namespace

const QString RegDocVBS0Model::StateChangeSQL = QStringLiteral(
    "update \r  PaymentDoc \rset   StateDocCode = :NewState \rwhere \r  Id = :DocId and \r  StateDocCode = :OldState and \r  "
    "StateDocCode <> :NewState ");

// ---- registration

bool RegDocVBS0Model::RegisterNewDocument(TTypePayDoc kind) {
  int docId = 0;
  for (int attempt = 1; attempt <= kRegisterTries; ++attempt) {
    RegisterCheckCurrency();
    try {
      docId = RegisterCall(false);
      // Another window holds the document handed out, or took it a moment before this one.
      for (int forced = 0; dm_.IsDocLockedByOther(docId, 1) || !takeRegisteredLock(docId); ++forced) {
        if (forced == kForcedTries)
          throw std::runtime_error(
              QStringLiteral("Регистрация документа не удалась: документ %1 заблокирован другим пользователем.")
                  .arg(docId)
                  .toStdString());
        docId = RegisterCall(true);
      }
      LocateById(docId);
      if (FDocId != docId) {
        // The new row cannot be read back (not visible to this user, or gone): try again.
        if (heldLock_ == docId) {
          dm_.UnlockDoc(docId, 1);
          heldLock_ = -1;
        }
        continue;
      }
      RegisterLocated(docId);
      RegisterOpen(kind);
      RegisterOrganization();
      RegisterBudget();
      RegisterOffSystemTotal();
      RegisterBeneficiaryStatus();
      RegisterPayerUnp();
      RegisterFundMask();
      RegisterNalogFlag(kind);
      RegisterFinish();
      return true;
    } catch (const std::exception& e) {
      if (!RegisterCatchesFailures()) throw;
      LogError(messageOf(e));
      return false;
    }
  }
  LogError(QStringLiteral("Зарегистрированный документ не удаётся прочитать (Id %1).").arg(docId));
  return false;
}

bool RegDocVBS0Model::takeRegisteredLock(int docId) {
  if (!dm_.LockDoc(docId, 1)) return false;
  heldLock_ = docId;
  return true;
}

void RegDocVBS0Model::RegisterCheckCurrency() {
  if (!CurrencyAllowed())
    throw std::runtime_error(QStringLiteral("Регистрация документа с выбранным кодом валюты [%1] - запрещена!")
                                 .arg(dm_.CurrencyCode)
                                 .toStdString());
}

int RegDocVBS0Model::RegisterCall(bool forceNew) {
  const int setId = dm_.SetId, finId = dm_.FinId, ownerId = dm_.GetOwnerId();
  if (IBSqlListVBS0.UseDebug())
    IBSqlListVBS0.WriteLog(withValues(kRegisterSQL, {{QStringLiteral("USERCODE"), QStringLiteral("1")},
                                                     {QStringLiteral("OUTERDOC"), QStringLiteral("3")},
                                                     {QStringLiteral("SETID"), QString::number(setId)},
                                                     {QStringLiteral("FINID"), QString::number(finId)},
                                                     {QStringLiteral("FORCENEWDOC"), forceNew ? QStringLiteral("1") : QStringLiteral("0")},
                                                     {QStringLiteral("OWNERID"), QString::number(ownerId)},
                                                     {QStringLiteral("VIEWOPERATION"), QLatin1Char('\'') + ViewOperation + QLatin1Char('\'')},
                                                     {QStringLiteral("SOURCE"), QString::number(Source)}}));
  int docId = 0;
  commitOrRollBack(IBTransactRegDoc, [&] {
    db::Statement s(IBTransactRegDoc, kRegisterSQL);
    s.param(QStringLiteral("USERCODE")).setInt(1);
    s.param(QStringLiteral("OUTERDOC")).setInt(3);
    s.param(QStringLiteral("SETID")).setInt(setId);
    s.param(QStringLiteral("FINID")).setInt(finId);
    s.param(QStringLiteral("FORCENEWDOC")).setInt(forceNew ? 1 : 0);
    s.param(QStringLiteral("OWNERID")).setInt(ownerId);
    s.param(QStringLiteral("VIEWOPERATION")).setString(ViewOperation);
    s.param(QStringLiteral("SOURCE")).setInt(Source);
    s.execute();
    docId = s.field(QStringLiteral("DOCID")).asInt();
  });
  return docId;
}

void RegDocVBS0Model::RegisterOpen(TTypePayDoc kind) {
  LoadDocument();
  if (!headerHasRow())
    throw std::runtime_error(
        QStringLiteral("Зарегистрированный документ не удаётся прочитать (Id %1).").arg(FDocId).toStdString());
  SetTypePayDoc(kind);
  if (dm_.OrganizationsItem && !dm_.OrganizationsItem->IsOpen(false)) dm_.OrganizationsItem->Open();
}

void RegDocVBS0Model::RegisterOrganization() {
  if (dm_.Organization == 0) return;
  editHeader();
  data::Field& org = MtDoc.FieldByName(QStringLiteral("ORGANIZATION"));
  org.SetAsInteger(dm_.Organization);
  TSIBSQLItem* orgs = dm_.OrganizationsItem;
  if (orgs && orgs->IsOpen(false)) {
    data::MemTable& t = *orgs->MemTable();
    if (t.Locate(QStringLiteral("FinId;Organization"), QVariantList{FinId(), org.AsString().trimmed()},
                 data::LocateOptions{true, false}))
      setHeaderText("NAMEORG", t.FieldByName(QStringLiteral("Name")).AsString());
  }
  MtDoc.Post();
}

void RegDocVBS0Model::RegisterBudget() {
  editHeader();
  TDM::SetBudgetOfFinId(MtDoc.FieldByName(QStringLiteral("FINID")), MtDoc.FieldByName(QStringLiteral("BUDGET")));
  UpdatePurposeText();
  postAndEditHeader();
}

void RegDocVBS0Model::RegisterOffSystemTotal() {
  if (ViewOperation != QLatin1String("99")) return;
  editHeader();
  data::Field& total = MtDoc.FieldByName(QStringLiteral("ALLSUMM"));
  total.SetCurrency(true);
  total.SetAsCurrency(0);
}

void RegDocVBS0Model::RegisterBeneficiaryStatus() {
  data::Field& status = MtDoc.FieldByName(QStringLiteral("BENEFICIARYSTATUS"));
  Controls.BenefStatusRed = false;
  if (status.IsNull()) {
    Controls.BenefStatusIndex = 0;
    editHeader();
    status.SetAsString(QStringLiteral("INN"));
  } else if (status.AsString() != QLatin1String("INN")) {
    Controls.BenefStatusRed = true;
  } else {
    Controls.BenefStatusIndex = 0;
  }
  notify(RegDocLook::BeneficiaryStatus);
}

void RegDocVBS0Model::RegisterPayerUnp() {
  if (headerText("UNN2").isEmpty()) setHeaderText("UNN2", dm_.OwnerUnp);
  showFBenefStatus();
}

// The actual beneficiary's status combo shows the stored status; another value is shown red.
void RegDocVBS0Model::showFBenefStatus() {
  const int index = FBenefStatusIndex(FDocItem);
  if (index == -2) return;
  Controls.FBenefStatusRed = index < 0;
  if (index >= 0) Controls.FBenefStatusIndex = index;
  notify(RegDocLook::ActualBeneficiary);
}

void RegDocVBS0Model::RegisterFundMask() {
  data::Field* mask = MtDoc.FindField(QStringLiteral("MASKFS"));
  if (!mask) return;
  editHeader();
  mask->SetAsInteger(FundMask());
  paydocs_detail::TempQuery tq(IBSqlListVBS0);
  if (!tq) return;
  const QString logged = kFundTextSQL.arg(FundMask());
  data::Query& q = tq.prepare(logged, kFundTextSQL.arg(QStringLiteral(":MASK")), {{"MASK", FundMask()}});
  q.Open();
  const QString text = q.IsEmpty() ? QString() : q.GetField(0)->AsString();
  q.Close();
  if (data::Field* fund = MtDoc.FindField(QStringLiteral("MASKFS_TEXT"))) {
    const bool readOnly = fund->ReadOnly();
    fund->SetReadOnly(false);
    editHeader();
    fund->SetAsString(text);
    fund->SetReadOnly(readOnly);
  }
}

void RegDocVBS0Model::RegisterNalogFlag(TTypePayDoc kind) {
  data::Field* flag = MtDoc.FindField(QStringLiteral("NALOGFLAG"));
  if (!flag) return;
  switch (kind) {
    case TTypePayDoc::tpdPayOther:
      editHeader();
      flag->SetAsInteger(0);
      break;
    case TTypePayDoc::tpdNalog:
      editHeader();
      flag->SetAsInteger(1);
      break;
    case TTypePayDoc::tpdPers:
      editHeader();
      flag->SetAsInteger(2);
      // A natural person: the fourth, empty item chosen ("INP"), identified by UNP.
      if (Controls.FBenefStatusCount < 4) Controls.FBenefStatusCount = 4;
      FBenefStatusChosen(3);
      SetIdentifMode(IdentifMode::Unp);
      notify(RegDocLook::Kind);
      break;
    default:
      break;
  }
}

void RegDocVBS0Model::RegisterFinish() {
  setHeaderText("KODPUR", QStringLiteral("OTHR"));
  PaymentCodeExited();
  KodPurChanged();
  ResetFormatSettings();
  if (view_) view_->FocusEditor(QStringLiteral("dbePersonalNumber"));
}

// ---- states

void RegDocVBS0Model::ChangeState(int newState) {
  const int oldState = StateDocCode();
  if (IBSqlListVBS0.UseDebug())
    IBSqlListVBS0.WriteLog(withValues(StateChangeSQL, {{QStringLiteral("NewState"), QString::number(newState)},
                                                       {QStringLiteral("DocId"), QString::number(FDocId)},
                                                       {QStringLiteral("OldState"), QString::number(oldState)}}));
  commitOrRollBack(IBTransactRegDoc, [&] {
    TrStart(&IBTransactRegDoc);
    IBSQL.SetSQL(StateChangeSQL);
    IBSQL.ParamByName(QStringLiteral("NewState")).SetAsInteger(newState);
    IBSQL.ParamByName(QStringLiteral("DocId")).SetAsInteger(FDocId);
    IBSQL.ParamByName(QStringLiteral("OldState")).SetAsInteger(oldState);
    IBSQL.ExecSQL();
  });
}

// The header's state as the database now holds it, in memory and in what the model remembers,
// without counting as an edit of the operator's.
void RegDocVBS0Model::setHeaderState(int state) {
  if (!headerHasRow()) return;
  data::Field* action = MtDoc.FindField(QStringLiteral("ACTION"));
  const QVariant letter = action ? action->Value() : QVariant();
  const bool began = MtDoc.State() == DataSetState::Browse;
  editHeader();
  MtDoc.FieldByName(QStringLiteral("STATEDOCCODE")).SetAsInteger(state);
  QString name;
  dm_.DocStateName(state, name);
  if (data::Field* stateName = MtDoc.FindField(QStringLiteral("STATEDOCCODENAME"))) {
    const bool readOnly = stateName->ReadOnly();
    stateName->SetReadOnly(false);
    stateName->SetAsString(name);
    stateName->SetReadOnly(readOnly);
  }
  if (action) action->SetValue(letter);
  if (began) MtDoc.Post();
  stored_.Header.insert(QStringLiteral("STATEDOCCODE"), state);
  stored_.Header.insert(QStringLiteral("STATEDOCCODENAME"), name);
  RememberStamp();
  Controls.Caption = CaptionPrefix() + name;
  notify(RegDocLook::Caption);
}

// ---- signing

// A step of signing or unsigning, after which the document is read again in every case; a
// failure of the step reaches the caller afterwards.
void RegDocVBS0Model::signStep(const std::function<void()>& step) {
  FDocItem->SaveKeyPosition();
  std::exception_ptr failure;
  try {
    step();
  } catch (...) {
    failure = std::current_exception();
  }
  FChanged = true;
  FDocItem->CommitAndReopen();
  ApplyAccessMode();
  FDocItem->RestoreKeyPosition();
  if (failure) std::rethrow_exception(failure);
}

void RegDocVBS0Model::acECPExecute() {
  signStep([this] {
    if (dm_.IsEDocSigned(EDocId()))
      MsgBox(QStringLiteral("Документ уже имеет подпись."), QString(), mb::OK | mb::ICONINFORMATION);
    else if (dm_.SignEDoc(EDocId()))
      dm_.UpdateDocCRC(FDocId);
  });
}

void RegDocVBS0Model::aUnEcpExecute() {
  signStep([this] { dm_.CreateDocEDoc(FDocId, 1); });
}

// ---- saving

void RegDocVBS0Model::acSaveExecute() {
  QString errors;
  // A save that stored nothing changed nothing in the database.
  if (CheckAndSave(true, errors) && errors.isEmpty()) FChanged = true;
}

// ---- copies

void RegDocVBS0Model::DuplicateDocument(int targetSetId) {
  if (Controls.NumberText.trimmed().isEmpty()) return;
  // The copy is made of what is stored: the window saves first, unless another user holds the
  // document, whose stored text is then the one copied and nothing of it is written.
  if (FAccessMode != 2 && StateDocCode() <= 0 && headerHasRow() && SignCount() <= 0) {
    QString errors;
    CheckAndSave(false, errors);
  }
  if (IBSqlListVBS0.UseDebug())
    IBSqlListVBS0.WriteLog(withValues(kCopySQL, {{QStringLiteral("PDOCID"), QString::number(FDocId)},
                                                 {QStringLiteral("STATEDOCCODE"), QStringLiteral("-1")},
                                                 {QStringLiteral("PSETID"),
                                                  targetSetId == -1 ? QStringLiteral("null") : QString::number(targetSetId)}}));
  int copyId = 0;
  commitOrRollBack(IBTransactRegDoc, [&] {
    db::Statement s(IBTransactRegDoc, kCopySQL);
    s.param(QStringLiteral("PDOCID")).setInt(FDocId);
    s.param(QStringLiteral("STATEDOCCODE")).setInt(-1);
    if (targetSetId == -1) s.param(QStringLiteral("PSETID")).setNull();
    else s.param(QStringLiteral("PSETID")).setInt(targetSetId);
    s.execute();
    copyId = s.field(QStringLiteral("DOCID")).asInt();
  });
  LocateById(copyId);
  LoadDocument();
  SetTypePayDoc(TypePayDocOfDocument(FDocItem));
  AfterDuplicate();
  notify(RegDocLook::Rows);
  if (view_) view_->FocusEditor(QStringLiteral("dbePersonalNumber"));
}

void RegDocVBS0Model::acCopy2Execute() {
  // The budget's data sets, newest first: the next one is the row before the current one.
  data::Query& sets = dm_.ibqDataSet;
  sets.Close();
  sets.Open();
  int next = dm_.SetId;
  if (sets.Locate(QStringLiteral("ID"), dm_.SetId) && sets.RecNo() > 1) {
    sets.Prior();
    next = sets.FieldByName(QStringLiteral("ID")).AsInteger();
  }
  sets.Close();
  if (next == dm_.SetId) {
    MsgBox(QStringLiteral("Нельзя дублировать документ № %1!\r\nНабор очередного года не найден!").arg(Controls.NumberText),
           QStringLiteral("Ошибка"), mb::OK | mb::ICONERROR);
    return;
  }
  DuplicateDocument(next);
  MsgBox(QStringLiteral("Документ № %1 продублирован в очередном году [набор: %2].").arg(Controls.NumberText, QString::number(next)),
         QStringLiteral("Информация"), mb::OK | mb::ICONINFORMATION);
}

// ---- deleting

bool RegDocVBS0Model::acDeleteExecute() {
  if (!AskYesNo(QStringLiteral("Вы действительно желаете полностью удалить документ?"), QStringLiteral("Удаление"), true))
    return false;
  DeletePaymentDoc(FDocId);  // a refusal shows the server's message
  return true;
}

// ---- enabling rules

bool RegDocVBS0Model::acNewDocEnabled() const { return SecurityMgr.HasRight(urDocEdit); }

bool RegDocVBS0Model::acSaveEnabled() {
  UpdateSaveEnabled();
  return Controls.SaveEnabled;
}

bool RegDocVBS0Model::acPrintEnabled() const { return !Controls.SaveEnabled && DocCode() >= 1; }

bool RegDocVBS0Model::acCopyEnabled() const {
  return DocCode() > 0 && SecurityMgr.HasRight(urDocEdit) && CurrencyAllowed();
}

// "Подписать" (tag 0) and "Отменить подпись" (tag 1).
bool RegDocVBS0Model::signCommandEnabled(int tag) {
  return DocCode() > 0 && !Controls.SaveEnabled && SecurityMgr.HasRight(urSign) && StateDocCode() == 0 &&
         SignCount() == tag && FAccessMode != 2 && dm_.IsCryptDocBudget(Budget());
}

bool RegDocVBS0Model::acDeleteEnabled() const {
  return DocCode() > 0 && !IsOtherUsersDocument() && StateDocCode() <= 0 && SignCount() <= 0 && !FormLocked;
}

bool RegDocVBS0Model::acReqDocCancelEnabled() const {
  const int state = StateDocCode();
  return state == 4 || state == 5 || state == 7;
}

bool RegDocVBS0Model::TodayButtonEnabled() const {
  return headerHasRow() && SignCount() < 1 && Controls.DateEditorEnabled && StateDocCode() < 1;
}

QMap<QString, bool> RegDocVBS0Model::UpdateActions() {
  QMap<QString, bool> on;
  on.insert(QStringLiteral("acSave"), acSaveEnabled());
  on.insert(QStringLiteral("acNewDoc"), acNewDocEnabled());
  on.insert(QStringLiteral("acPrint"), acPrintEnabled());
  on.insert(QStringLiteral("acPrintOfficial"), acPrintEnabled());
  on.insert(QStringLiteral("acCopy"), acCopyEnabled());
  on.insert(QStringLiteral("acCopy2"), acCopyEnabled());
  on.insert(QStringLiteral("acECP"), acECPEnabled());
  on.insert(QStringLiteral("aUnEcp"), aUnEcpEnabled());
  on.insert(QStringLiteral("acDelete"), acDeleteEnabled());
  on.insert(QStringLiteral("acReqDocCancel"), acReqDocCancelEnabled());
  on.insert(QStringLiteral("acViewED"), acViewEDEnabled());
  on.insert(QStringLiteral("ActPPtoExcel"), ActPPtoExcelEnabled());
  on.insert(QStringLiteral("acShowPlan"), acShowPlanEnabled());
  on.insert(QStringLiteral("acOstDog"), acShowPlanEnabled());
  on.insert(QStringLiteral("BtnSetCurrDay"), TodayButtonEnabled());
  on.insert(QStringLiteral("ActAddScores"), ActAddScoresEnabled());
  on.insert(QStringLiteral("ActDeleteScores"), ActDeleteScoresEnabled());
  on.insert(QStringLiteral("ActPostScores"), ActPostScoresEnabled());
  return on;
}
