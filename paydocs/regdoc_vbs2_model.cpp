// The ВБС БО register window's model: its data list with the organisation's chapters, the
// financial-help kind, the differences of its registration and editors, and its save routine,
// whose steps are those of the budget window's routine with the overrides below (step numbers
// of the off-budget routine in comments).
#include "paydocs/regdoc_vbs2_model.h"

#include "common/logsink.h"
#include "common/msgbox.h"
#include "common/wait_cursor.h"
#include "core/form_services.h"
#include "core/log_thread.h"
#include "core/shared_sql.h"
#include "data/field.h"
#include "framework/db_glue.h"
#include "paydocs/classif_directories.h"
#include "paydocs/paydoc_beneficiary.h"
#include "paydocs/paydoc_checks.h"
#include "paydocs/paydoc_rows.h"
#include "paydocs/regdoc_check.h"
#include "paydocs/temp_query.h"

namespace {

const QString kRowsGrid = QStringLiteral("dbgScores");
const QString kSymbol = QStringLiteral("dbeAssignmentSymbol");

const QString kChaptersHead = QStringLiteral(
    "select BOCH.chapter from BoChapter BOCH join BO on BOCH.boid = Bo.id where (BOCH.finishfin is null or "
    "(BOCH.finishfin > Current_Date)) and bo.finid = ");
const QString kChaptersSQL =
    kChaptersHead + QStringLiteral(":FINID and bo.unn = :UNN  and bo.organization = :ORGANIZATION and bo.budget = :BUDGET");

const QString kTreasurySQL = QStringLiteral(
    "select TA.finid, ta.bankcodepayer, ta.accountpayer, ta.treasurycode, ta.statecode, ta.budget, T.name, T.unn "
    "from treasurysaccounts TA join TTREASURY T on T.treasurycode = ta.treasurycode "
    "where TA.finid = %1 and ta.statecode = 1 and (TA.todate is null or TA.todate > current_date) "
    "and Ta.budget in (2, 3, 4) and T.Owner = %2");

const QString kIsTreasuryHead = QStringLiteral("select count(*) from treasurysaccounts TA where (TA.finid = ");
const QString kIsTreasuryTail = QStringLiteral(
    ") and (TA.todate is null or (TA.todate > current_date)) and (Ta.budget in (2, 3, 4)) and (TA.ACCOUNTPAYER = ");

const QString kBookHead = QStringLiteral("select count(*) from bookpaytype where f_VBS = 2 and dyear = ");

// The actual beneficiaries whose financial help of payment code 09519 is tested by chapter first.
const QStringList kChapterFirstUnps = {QStringLiteral("100864035"), QStringLiteral("102369685"),
                                       QStringLiteral("100678044"), QStringLiteral("100759772")};

bool allDigits(const QString& s) {
  for (QChar c : s)
    if (!c.isDigit() || c.unicode() > 0x7F) return false;
  return !s.isEmpty();
}

}  // namespace

RegDocVBS2Model::RegDocVBS2Model(TDM& dm, TDMContractsAddInfo* contracts) : RegDocOffBudgetModel(dm, contracts) {
  UseOffBudgetList(QStringLiteral("IBSqlListVBS2"));

  // The organisation's current chapters: read from the select the before-open handler writes,
  // never written back.
  MTChapters.Name = QStringLiteral("MTChapters");
  ChaptersItem = IBSqlListVBS0.Items.Add();
  ChaptersItem->Name = QStringLiteral("chapters");
  ChaptersItem->DisplayName = QStringLiteral("chapters");
  ChaptersItem->IBDataSet = &IBDSTemp;
  ChaptersItem->SetMemTable(&MTChapters);
  ChaptersItem->OpenOptions = ooFromDataSet;
  ChaptersItem->SaveOptions = TSaveOptions::tgFromDataSet;
  ChaptersItem->OnItemBeforeOpen = [this](TSIBSQLItem& it) { chaptersBeforeOpen(it); };
}

QList<TTypePayDoc> RegDocVBS2Model::KindsOffered() const {
  return {TTypePayDoc::tpdPayOther, TTypePayDoc::tpdNalog, TTypePayDoc::tpdPers, TTypePayDoc::tpdVbs2Hlp};
}

QString RegDocVBS2Model::ProviderFilterOfKind(TTypePayDoc kind) const {
  switch (kind) {
    case TTypePayDoc::tpdPayOther: return QStringLiteral("([FB] = 'PR_B  ') or ([FB] = 'VB1_B ')");
    case TTypePayDoc::tpdNalog: return QStringLiteral("([FB] = 'RB_B  ') or ([FB] = 'MB_B  ')");
    case TTypePayDoc::tpdPers: return QStringLiteral("[FB] = 'FL_B  '");
    case TTypePayDoc::tpdVbs2Hlp:
      return QStringLiteral("([FB] = 'RB_B  ')") + QStringLiteral(" or ([FB] = ") + QLatin1Char('\'') +
             QStringLiteral("MB_B  ") + QLatin1Char('\'') + QLatin1Char(')');
    default: return {};
  }
}

QString RegDocVBS2Model::ActualBeneficiaryHead(TTypePayDoc kind) const {
  switch (kind) {
    case TTypePayDoc::tpdPayOther: return QStringLiteral("([FB] = 'VB1_FB') and ([BANKCODE] = ");
    case TTypePayDoc::tpdNalog:
    case TTypePayDoc::tpdVbs2Hlp: return QStringLiteral("(([FB] = 'MB_FB ') or ([FB] = 'RB_FB ')) and ([BANKCODE] = ");
    default: return {};
  }
}

// Financial help looks the actual beneficiary up among the tax beneficiaries of the account
// and every beneficiary of the list code EQ_ACC, and takes only its UNP and name.
std::optional<ProviderLookup> RegDocVBS2Model::ActualBeneficiaryLookup() {
  std::optional<ProviderLookup> lookup = RegDocOffBudgetModel::ActualBeneficiaryLookup();
  if (!lookup || TypePayDoc() != TTypePayDoc::tpdVbs2Hlp) return lookup;
  lookup->BenefFilter += QStringLiteral(" or ([FB] = ") + QLatin1Char('\'') + QStringLiteral("EQ_ACC") +
                         QLatin1Char('\'') + QLatin1Char(')');
  lookup->BankCodeField.clear();
  lookup->AccountField.clear();
  lookup->Mode = 0;
  return lookup;
}

void RegDocVBS2Model::AfterBeneficiaryLookup() {
  RegDocOffBudgetModel::AfterBeneficiaryLookup();
  if (TypePayDoc() != TTypePayDoc::tpdVbs2Hlp || !headerHasRow() || IsAgencyAccount(FDocItem)) return;
  data::MemTable& benef = dm_.MtVBenef;
  filterBenef(ActualBeneficiaryHead(TTypePayDoc::tpdVbs2Hlp) + BankAccountTail() + QStringLiteral(" or ([FB] = ") +
              QLatin1Char('\'') + QStringLiteral("EQ_ACC") + QLatin1Char('\'') + QLatin1Char(')'));
  const bool listed =
      benef.Active() && benef.Locate(QStringLiteral("UNN"), headerText("FBENEF_UNN"), data::LocateOptions{true, false});
  // The main data module's list is shared: it goes back unfiltered.
  filterBenef(QString());
  if (!listed) ClearActualBeneficiary();
}

QString RegDocVBS2Model::LockWarningHead() const {
  return QStringLiteral("ВНИМАНИЕ !!!! \r\nДокумент заблокирован другим пользователем:\r\n");
}

QString RegDocVBS2Model::OptionsPanelText() const {
  return RegDocVBS0Model::OptionsPanelText() + QStringLiteral(" (ВНЕБЮДЖЕТ)");
}

bool RegDocVBS2Model::acCopyEnabled() const { return headerHasRow() && RegDocVBS0Model::acCopyEnabled(); }

qint64 RegDocVBS2Model::GetExtraBudgetRest() {
  if (!headerHasRow()) return 0;
  // The budget window asks for this rest only for its off-budget source; here always.
  const int source = Controls.SourceIndex;
  Controls.SourceIndex = 1;
  struct Restore {
    int& index;
    int value;
    ~Restore() { index = value; }
  } restore{Controls.SourceIndex, source};
  return RegDocOffBudgetModel::GetExtraBudgetRest();
}

bool RegDocVBS2Model::acDeleteExecute() {
  if (!RegDocOffBudgetModel::acDeleteExecute()) return false;
  FChanged = true;
  return true;
}

// ---- rows

bool RegDocVBS2Model::ActAddScoresEnabled() const {
  return RegDocOffBudgetModel::ActAddScoresEnabled() && TypePayDoc() != TTypePayDoc::tpdVbs2Hlp;
}

bool RegDocVBS2Model::ActDeleteScoresEnabled() const {
  return RegDocOffBudgetModel::ActAddScoresEnabled() && MtScores.Active() && MtScores.ViewRowCount() > 1;
}

void RegDocVBS2Model::ActAddScoresExecute() {
  if (TypePayDoc() != TTypePayDoc::tpdVbs2Hlp) {
    RegDocOffBudgetModel::ActAddScoresExecute();
    return;
  }
  if (!MtScores.Active()) return;
  if (MtScores.Editing()) MtScores.Post();
  if (LocateEmptyScoresRow(false)) MtScores.Edit();
  if (View()) View()->FocusEditor(kRowsGrid);
}

// ---- chapters

QString RegDocVBS2Model::ChaptersLoggedSQL() const {
  return kChaptersHead + QString::number(dm_.FinId) + QStringLiteral(" and bo.unn = ") + QLatin1Char('\'') +
         dm_.OwnerUnp + QLatin1Char('\'') + QStringLiteral("  and bo.organization = ") +
         QString::number(dm_.Organization) + QStringLiteral(" and bo.budget = ") + QString::number(dm_.Budget);
}

void RegDocVBS2Model::chaptersBeforeOpen(TSIBSQLItem& item) {
  item.IBDataSet->SetSQL(kChaptersSQL);
  item.IBDataSet->ParamByName(QStringLiteral("FINID")).SetAsInteger(dm_.FinId);
  item.IBDataSet->ParamByName(QStringLiteral("UNN")).SetAsString(dm_.OwnerUnp);
  item.IBDataSet->ParamByName(QStringLiteral("ORGANIZATION")).SetAsInteger(dm_.Organization);
  item.IBDataSet->ParamByName(QStringLiteral("BUDGET")).SetAsInteger(dm_.Budget);
  item.LoggedSQL = QStringList{ChaptersLoggedSQL()};
}

void RegDocVBS2Model::restoreChapterPicker() {
  if (ChapterPickerButton) return;
  ChapterPickList.clear();
  ChapterPickerButton = true;
  notify(RegDocLook::Rows);
}

void RegDocVBS2Model::ShapeKind(TTypePayDoc kind) {
  switch (kind) {
    case TTypePayDoc::tpdPayOther:
    case TTypePayDoc::tpdPers:
      restoreChapterPicker();
      RegDocOffBudgetModel::ShapeKind(kind);
      break;
    case TTypePayDoc::tpdNalog:
      restoreChapterPicker();
      RegDocOffBudgetModel::ShapeKind(kind);
      break;
    case TTypePayDoc::tpdVbs2Hlp: {
      ChaptersItem->Reopen();
      ChapterPickerButton = false;
      ChapterPickList.clear();
      if (ChaptersItem->IsOpen(true)) {
        const data::Field& chapter = *MTChapters.GetField(0);
        for (MTChapters.First(); !MTChapters.Eof(); MTChapters.Next()) ChapterPickList << chapter.AsString().trimmed();
        MTChapters.First();
      }
      notify(RegDocLook::Rows);
      // The actual beneficiary as for taxes.
      RegDocOffBudgetModel::ShapeKind(TTypePayDoc::tpdNalog);
      break;
    }
    default: break;
  }
}

// ---- registration

int RegDocVBS2Model::RegisterCall(bool forceNew) {
  if (IBTransactRegDoc.active()) IBTransactRegDoc.commit();
  return RegDocVBS0Model::RegisterCall(forceNew);
}

void RegDocVBS2Model::RegisterLocated(int docId) {
  (void)docId;
  SetRemainder(0);
}

void RegDocVBS2Model::RegisterBudget() {
  editHeader();
  TDM::SetBudgetOfFinId(MtDoc.FieldByName(QStringLiteral("FINID")), MtDoc.FieldByName(QStringLiteral("BUDGET")));
  SyncSumAndRest(true, false);
  UpdatePurposeText();
  postAndEditHeader();
}

void RegDocVBS2Model::RegisterFundMask() {
  RegDocVBS0Model::RegisterFundMask();
  // A new document starts with its empty row.
  if (MtScores.Active() && MtScores.IsEmpty()) FRowsItem->Append();
}

void RegDocVBS2Model::RegisterNalogFlag(TTypePayDoc kind) {
  if (kind != TTypePayDoc::tpdVbs2Hlp) {
    RegDocVBS0Model::RegisterNalogFlag(kind);
    return;
  }
  editHeader();
  MtDoc.FieldByName(QStringLiteral("NALOGFLAG")).SetAsInteger(3);
  fillTreasuryAccount();
}

// Financial help pays to the open treasury account of the finance body kept for the
// organisation, and takes the organisation's only current chapter.
void RegDocVBS2Model::fillTreasuryAccount() {
  QString bank, account, name, unn;
  bool found = false;
  {
    paydocs_detail::TempQuery tq(IBSqlListVBS0);
    if (tq) {
      const QString logged = kTreasurySQL.arg(dm_.FinId).arg(dm_.Organization);
      data::Query& q = tq.prepare(logged, kTreasurySQL.arg(QStringLiteral(":FINID"), QStringLiteral(":OWNER")),
                                  {{"FINID", dm_.FinId}, {"OWNER", dm_.Organization}});
      q.Open();
      if (!q.IsEmpty()) {
        found = true;
        bank = q.FieldByName(QStringLiteral("BANKCODEPAYER")).AsString();
        account = q.FieldByName(QStringLiteral("ACCOUNTPAYER")).AsString();
        name = q.FieldByName(QStringLiteral("NAME")).AsString();
        unn = q.FieldByName(QStringLiteral("UNN")).AsString();
      }
    }
  }
  editHeader();
  setHeaderText("BANKCODEPROVIDER", bank);
  setHeaderText("ACCOUNTPROVIDER", account);
  setHeaderText("NAMEPROVIDER", name);
  if (!found) setHeaderText("UNPPROVIDER", QString());
  RefreshBankName(FDocItem, StateDocCode());
  if (dm_.VBenefItem && !dm_.VBenefItem->IsOpen(false)) {
    WaitCursor hourglass;
    dm_.VBenefItem->Open();
  }
  filterBenef(ProviderFilterOfKind(TTypePayDoc::tpdVbs2Hlp));
  if (found) {
    // A listed treasury account takes the list's UNP, any other the treasury's own.
    data::MemTable& list = dm_.MtVBenef;
    QString listed;
    if (list.Active() && list.Locate(QStringLiteral("BANKCODE;ACCOUNT"), QVariantList{bank, account},
                                     data::LocateOptions{true, false}))
      listed = list.FieldByName(QStringLiteral("UNN")).AsString();
    editHeader();
    setHeaderText("UNPPROVIDER", listed.trimmed().isEmpty() ? unn : listed);
  }
  if (ChapterPickList.size() == 1 && MtScores.Active() && !MtScores.IsEmpty()) {
    if (!MtScores.Editing()) MtScores.Edit();
    MtScores.FieldByName(QStringLiteral("CHAPTER")).SetAsString(ChapterPickList.first());
    MtScores.Post();
  }
}

void RegDocVBS2Model::RegisterFinish() {
  setHeaderText("KODPUR", QStringLiteral("OTHR"));
  PaymentCodeExited();
  KodPurChanged();
  if (headerEditing()) MtDoc.Post();
  ResetFormatSettings();
  if (View()) View()->FocusEditor(QStringLiteral("dbePersonalNumber"));
}

// ---- the save routine

bool RegDocVBS2Model::SavePrepareRows(SaveRun& run) {
  // 2. The total and the remainder, the rows' funds (2) and zeros, and the surplus empty rows.
  prepareRowsCommon(run);
  removeEmptyRows();
  return true;
}

// More than one row: every row whose ten codes are "0", whose funds are 2 and whose total is 0
// goes, a stored one through the data list, which deletes it in the database.
void RegDocVBS2Model::removeEmptyRows() {
  if (!MtScores.Active() || MtScores.RecordCount() <= 1) return;
  auto empty = [this] {
    for (const QString& name : ClassificationFields())
      if (MtScores.FieldByName(name).AsString().trimmed() != QLatin1String("0")) return false;
    return MtScores.FieldByName(QStringLiteral("FS")).AsInteger() == 2 &&
           MtScores.FieldByName(QStringLiteral("TOTALSUM")).AsCurrency() == 0;
  };
  const bool filling = FFillingRows;
  FFillingRows = true;
  MtScores.First();
  while (!MtScores.Eof() && MtScores.RecordCount() > 1) {
    if (!empty()) {
      MtScores.Next();
    } else if (MtScores.FieldByName(FRowsItem->KeyName.trimmed()).AsLargeInt() > 0) {
      // A stored row leaves the database with it.
      if (!FRowsItem->DeleteRecord()) break;
    } else {
      MtScores.Delete();
    }
  }
  MtScores.First();
  FFillingRows = filling;
}

bool RegDocVBS2Model::rowKnown(SaveRun& run) {
  QString codes = headerText("DATEGOODS");
  QString text;
  if (ClassifDirectories().RowClassifKnown(&MtScores, text, codes)) return true;
  SetErrorCodes(run.Interactive, codes, run.ErrorText, text);
  return !run.Interactive;
}

bool RegDocVBS2Model::rowsKnown(SaveRun& run, bool chapterOnly) {
  QString codes = headerText("DATEGOODS");
  QString text;
  const bool known = chapterOnly ? ClassifDirectories().RowsChapterKnown(&MtScores, text, codes)
                                 : ClassifDirectories().RowsClassifKnown(&MtScores, text, codes);
  if (known) return true;
  SetErrorCodes(run.Interactive, codes, run.ErrorText, text);
  return !run.Interactive;
}

bool RegDocVBS2Model::coded(SaveRun& run, bool withChapter) {
  for (MtScores.First(); !MtScores.Eof(); MtScores.Next()) {
    if (TClassifDirectories::RowCodesEmpty(&MtScores, withChapter)) continue;
    if (!rowKnown(run)) return false;
  }
  return true;
}

// Financial help: a row of a chapter only names one of the organisation's current chapters;
// any other row is in the directories.
bool RegDocVBS2Model::checkHelpRows(SaveRun& run) {
  for (MtScores.First(); !MtScores.Eof(); MtScores.Next()) {
    if (!TClassifDirectories::RowCodesEmpty(&MtScores, false)) {
      if (!rowKnown(run)) return false;
      continue;
    }
    const QString chapter = MtScores.FieldByName(QStringLiteral("CHAPTER")).AsString().trimmed();
    const QString before = chapter + QStringLiteral(" - ");
    if (chapter == QLatin1String("0")) {
      if (!SaveCodeText(run, -30, before, QString(), kRowsGrid)) return false;
    } else if (!ChapterPickList.contains(chapter, Qt::CaseInsensitive) &&
               !(MTChapters.Active() &&
                 MTChapters.Locate(MTChapters.GetField(0)->FieldName(), chapter, data::LocateOptions{true, false}))) {
      if (!SaveCodeText(run, -31, before, QString(), kRowsGrid)) return false;
    }
  }
  return true;
}

int RegDocVBS2Model::paymentCodesInBook(const QString& sct, const QString& ssct) {
  // A code of other characters than digits is in no book.
  if (!allDigits(sct) || !allDigits(ssct)) return 0;
  const int year = YearOfDataSet(dm_.SetId);
  paydocs_detail::TempQuery tq(IBSqlListVBS0);
  if (!tq) return 0;
  const QString logged = kBookHead + QString::number(year) + QStringLiteral(" and sct = ") + sct +
                         QStringLiteral(" and ssct = ") + ssct;
  data::Query& q = tq.prepare(logged, kBookHead + QStringLiteral(":DYEAR and sct = :SCT and ssct = :SSCT"),
                              {{"DYEAR", year}, {"SCT", sct}, {"SSCT", ssct}});
  q.Open();
  return q.IsEmpty() ? 0 : q.GetField(0)->AsInteger();
}

bool RegDocVBS2Model::SaveCheckClassification(SaveRun& run) {
  // 8. Classification by the payment code, with the rows' controls off.
  if (!MtScores.Active()) return true;
  bool goOn = true;
  {
    MtScores.DisableControls();
    struct On {
      data::DataSet& t;
      ~On() { t.EnableControls(); }
    } on{MtScores};
    const bool help = TypePayDoc() == TTypePayDoc::tpdVbs2Hlp;
    const QString code = EditorText(kSymbol).trimmed();
    if (code.isEmpty()) {
      goOn = help ? SaveCode(run, -157, kSymbol) : rowsKnown(run, false);
    } else if (help) {
      if (code.size() != 5) goOn = SaveCode(run, -83, kSymbol);
      else if (code.mid(1, 2) != QLatin1String("95")) goOn = SaveCode(run, -157, kSymbol);
      else if (paymentCodesInBook(code.mid(1, 2), code.mid(3, 2)) == 0) goOn = SaveCode(run, -84, kSymbol);
      else goOn = checkHelpRows(run);
    } else if (code.startsWith(QLatin1Char('4'))) {
      goOn = coded(run, true);
    } else if (code != QLatin1String("09519")) {
      goOn = rowsKnown(run, false);
    } else if (!kChapterFirstUnps.contains(EditorText(QStringLiteral("EdFBENEF_UNN")).trimmed())) {
      goOn = coded(run, true);
    } else {
      goOn = rowsKnown(run, true) && coded(run, false);
    }
  }
  FDocItem->RestoreKeyPosition();
  return goOn && !run.StoreFailed;
}

bool RegDocVBS2Model::IsTreasuryAccount() {
  paydocs_detail::TempQuery tq(IBSqlListVBS0);
  if (!tq) return false;
  const int finId = MtDoc.FieldByName(QStringLiteral("FINID")).AsInteger();
  const QString account = headerText("ACCOUNTPROVIDER");
  const QString logged = kIsTreasuryHead + QString::number(finId) + kIsTreasuryTail + QLatin1Char('\'') + account +
                         QLatin1Char('\'') + QLatin1Char(')');
  data::Query& q = tq.prepare(logged, kIsTreasuryHead + QStringLiteral(":FINID") + kIsTreasuryTail + QStringLiteral(":ACCOUNT)"),
                              {{"FINID", finId}, {"ACCOUNT", account}});
  q.Open();
  return !q.IsEmpty() && q.GetField(0)->AsInteger() > 0;
}

bool RegDocVBS2Model::ReportServerResult(SaveRun& run, int result, const QString& text, const QString& editor) {
  // 11, 12: the message; the routine goes on in every case.
  if (result == -124) {
    ReportOverdraft(run, text, false);
  } else if (!editor.isEmpty()) {
    ReportFieldError(editor, text, run.ErrorText, run.Interactive);
  } else if (!text.isEmpty()) {
    appendText(run.ErrorText, text);
    if (run.Interactive && !Hidden) MsgBox(text, QString(), mb::OK | mb::ICONERROR);
  }
  return true;
}

void RegDocVBS2Model::LogSumMismatch(int id) {
  const QString line = QStringLiteral("Сумма документа не совпадает с суммой детальных строк. - ") + QString::number(id);
  if (MainLog) MainLog->AddError(line);
  else LogError(line);
}

// ---- the silent check of mask 4

std::unique_ptr<RegDocCheckService> InstallVbsBoDocumentCheck(TDM& dm, TDMContractsAddInfo* contracts) {
  return std::make_unique<RegDocCheckService>(
      dm, 4, [&dm, contracts] { return std::make_unique<RegDocVBS2Model>(dm, contracts); });
}

void RegDocVBS2Model::LockControls() {
  const bool identif = Controls.IdentifEnabled;
  Controls.RowsGridEnabled = false;
  RegDocOffBudgetModel::LockControls();
  if (Controls.IdentifEnabled != identif) {
    Controls.IdentifEnabled = identif;
    notify(RegDocLook::Access);
  }
}

void RegDocVBS2Model::UnlockControls() {
  Controls.RowsGridEnabled = true;
  if (TypePayDoc() == TTypePayDoc::tpdVbs2Hlp) {
    Controls.ActualBeneficiaryEditable = true;
    Controls.ActualBeneficiaryUnpLookup = true;
  }
  RegDocOffBudgetModel::UnlockControls();
}
