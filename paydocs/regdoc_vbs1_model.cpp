// The ВБС ГО register window's model: its data list, the document's off-budget group, the
// differences of its registration, copies and editors, and its save routine, whose steps are
// those of the budget window's routine with the overrides below (step numbers in comments).
#include "paydocs/regdoc_vbs1_model.h"

#include <exception>

#include "common/logsink.h"
#include "common/msgbox.h"
#include "core/form_services.h"
#include "data/field.h"
#include "db/error.h"
#include "db/statement.h"
#include "framework/db_glue.h"
#include "paydocs/classif_directories.h"
#include "paydocs/paydoc_beneficiary.h"
#include "paydocs/paydoc_rows.h"
#include "paydocs/regdoc_check.h"
#include "paydocs/temp_query.h"

using data::DataSetState;

namespace {

// The group list as the debug log shows it, with the values in place.
const QString kGroupListLogged =
    QStringLiteral("select distinct  VBSGRP from vbsgroup where SETID = %1 and  ORGANIZATION = %2 order by 1");
const QString kGroupListSQL = QStringLiteral(
    "select distinct VBSGRP from vbsgroup where SETID = :SETID and ORGANIZATION = :ORGANIZATION order by 1");
const QString kGroupDialogSQL = QStringLiteral(
    "select VBSGRP, CPB, ISDOHOD from vbsgroup where SETID = :SETID and ORGANIZATION = :ORGANIZATION and ISDOHOD = 0 "
    "order by VBSGRP, ISDOHOD");
const QString kRestSQL = QStringLiteral("EXECUTE PROCEDURE PAYDOC_GETEXTRABUDGET_FS1 (:DOCID, :ORGANIZATION, :VBSGRP)");
const QString kOverdraftSQL = QStringLiteral("update PaymentDoc set StateDocCode = -1, DATEGOODS = '-124;' where Id = ");

// The header's select without the remainder column, the rows in the order they were entered.
QStringList docSelect(QStringList sql) {
  for (QString& line : sql) line.replace(QStringLiteral(" F.ALLSUMMOST,"), QString());
  return sql;
}

QStringList rowsSelect(QStringList sql) {
  for (QString& line : sql)
    if (line.trimmed().startsWith(QLatin1String("order by"), Qt::CaseInsensitive)) line = QStringLiteral("order by ID");
  return sql;
}

qint64 amountOf(const db::Field& f) {
  if (f.isNull()) return 0;
  const int scale = -f.info().scale;
  if (f.info().type == db::FieldType::Float || f.info().type == db::FieldType::Double || scale < 0)
    return qRound64(f.asDouble() * 10000);
  qint64 v = f.scaledValue();
  for (int s = scale; s < 4; ++s) v *= 10;
  for (int s = scale; s > 4; --s) v /= 10;
  return v;
}

QString messageOf(const std::exception& e) {
  if (const auto* error = dynamic_cast<const db::Error*>(&e)) return error->text();
  return QString::fromUtf8(e.what());
}

}  // namespace

RegDocVBS1Model::RegDocVBS1Model(TDM& dm, TDMContractsAddInfo* contracts) : RegDocOffBudgetModel(dm, contracts) {
  IBSqlListVBS0.Name = QStringLiteral("IBSqlListVBS1");
  if (TStringsItem* doc = ListColVBS0.FindList(QStringLiteral("Doc"))) doc->List = docSelect(doc->List);
  if (TStringsItem* rows = ListColVBS0.FindList(QStringLiteral("DocScores"))) rows->List = rowsSelect(rows->List);

  FDocItem->AddFields = QStringList{QStringLiteral("BUDGET, I, 0")};
  for (QString& line : FDocItem->FieldsSettings)
    if (line.startsWith(QLatin1String("ALLSUMMOST="), Qt::CaseInsensitive)) line = QStringLiteral("ALLSUMMOST===C===F");
  FDocItem->FieldsSettings.removeAll(QStringLiteral("ALLSUMM===C==="));
  FRowsItem->AddFields = QStringList{QStringLiteral("GRP, N, 0")};
  FRowsItem->FieldsSettings =
      QStringList{QStringLiteral("TOTALSUM===C==T=F"), QStringLiteral("FS_TEXT======T"), QStringLiteral("GRP======T")};

  ibqVbsGrpDlg.Name = QStringLiteral("ibqVbsGrpDlg");
  ibqVbsGrpDlg.Database = &dm.IBDB;
  ibqVbsGrpDlg.Transaction = &dm.IBTransactRead;
  ibqVbsGrpDlg.SetSQL(kGroupDialogSQL);

  // After the header is read: its groups, and the cream group column whatever the budget.
  auto afterOpen = FDocItem->OnItemAfterOpen;
  FDocItem->OnItemAfterOpen = [this, afterOpen](TSIBSQLItem& it) {
    if (afterOpen) afterOpen(it);
    fillGroupList(headerText("ORGANIZATION").trimmed());
    Controls.GroupColumnCream = true;
    notify(RegDocLook::Rows);
  };
}

QList<TTypePayDoc> RegDocVBS1Model::KindsOffered() const {
  return {TTypePayDoc::tpdPayOther, TTypePayDoc::tpdNalog, TTypePayDoc::tpdPers};
}

QString RegDocVBS1Model::ProviderFilterOfKind(TTypePayDoc kind) const {
  switch (kind) {
    case TTypePayDoc::tpdPayOther: return QStringLiteral("([FB] = 'PR_B  ') or ([FB] = 'VB1_B ')");
    case TTypePayDoc::tpdNalog: return QStringLiteral("([FB] = 'RB_B  ') or ([FB] = 'MB_B  ')");
    case TTypePayDoc::tpdPers: return QStringLiteral("[FB] = 'FL_B  '");
    default: return {};
  }
}

QString RegDocVBS1Model::ActualBeneficiaryHead(TTypePayDoc kind) const {
  switch (kind) {
    case TTypePayDoc::tpdPayOther:
    case TTypePayDoc::tpdVsys: return QStringLiteral("([FB] = 'VB1_FB') and ([BANKCODE] = ");
    case TTypePayDoc::tpdNalog: return QStringLiteral("(([FB] = 'MB_FB ') or ([FB] = 'RB_FB ')) and ([BANKCODE] = ");
    case TTypePayDoc::tpdfin: return QStringLiteral("([FB] = 'MB_FB ') and ([BANKCODE] = ");
    default: return {};
  }
}

QString RegDocVBS1Model::LockWarningHead() const {
  return QStringLiteral("ВНИМАНИЕ !!!! \r\nДокумент заблокирован другим пользователем:\r\n");
}

QString RegDocVBS1Model::OptionsPanelText() const {
  return RegDocVBS0Model::OptionsPanelText() + QStringLiteral(" (ВНЕБЮДЖЕТ)");
}

bool RegDocVBS1Model::acCopyEnabled() const { return headerHasRow() && RegDocVBS0Model::acCopyEnabled(); }

void RegDocVBS1Model::ShapeKind(TTypePayDoc kind) {
  switch (kind) {
    case TTypePayDoc::tpdPayOther:
    case TTypePayDoc::tpdPers: RegDocVBS0Model::ShapeKind(kind); break;
    case TTypePayDoc::tpdNalog: {
      // The status the document holds, without choosing the first item before.
      Controls.IdentifEnabled = false;
      const int stored = FBenefStatusIndex(FDocItem);
      if (stored != -2) {
        Controls.FBenefStatusRed = stored < 0;
        if (stored >= 0 && stored < Controls.FBenefStatusCount) Controls.FBenefStatusIndex = stored;
      }
      notify(RegDocLook::ActualBeneficiary);
      break;
    }
    default: break;
  }
}

void RegDocVBS1Model::FillOwnAccount() {
  if (!headerEditing() || DocCode() >= 3) return;
  const data::Field& docDate = MtDoc.FieldByName(QStringLiteral("DOCDATE"));
  const QString org = headerText("ORGANIZATION").trimmed();
  data::Query& q = ibqGetBankAccProv;
  q.Close();
  q.ParamByName(QStringLiteral("FinId")).SetAsInteger(FinId());
  q.ParamByName(QStringLiteral("Organization")).SetValue(org.isEmpty() ? QVariant() : QVariant(org));
  q.ParamByName(QStringLiteral("DOCDATE")).SetValue(docDate.IsNull() ? StartDate : docDate.AsDate());
  q.Open();
  for (q.First(); !q.Eof(); q.Next()) {
    const data::Field& finish = q.FieldByName(QStringLiteral("FINISHDATE"));
    if (!finish.IsNull() && finish.AsDate() < StartDate) continue;
    // Only the account: the provider's name and its bank's name stay as they are.
    setHeaderText("BANKCODEPROVIDER", q.FieldByName(QStringLiteral("BANKCODEORG")).AsString());
    setHeaderText("ACCOUNTPROVIDER", q.FieldByName(QStringLiteral("ACCOUNTORG")).AsString());
    setHeaderText("UNPPROVIDER", q.FieldByName(QStringLiteral("UNN")).AsString());
    break;
  }
}

// ---- the group

QString RegDocVBS1Model::groupText() const {
  if (View())
    if (std::optional<QString> text = View()->EditorText(QStringLiteral("dbcbVbsGrp"))) return *text;
  return headerText("VBSGRP");
}

void RegDocVBS1Model::FillGroupList() { fillGroupList(EditorText(QStringLiteral("dbeOrganization")).trimmed()); }

// The list and the payment codes are those of the document's own organisation: a document of
// another organisation than the current one, or an organisation typed anew, reads them again.
void RegDocVBS1Model::fillGroupList(const QString& organization) {
  if (organization.isEmpty()) return;
  const QString readFor = QString::number(dm_.SetId) + QLatin1Char('/') + organization;
  if (!GroupItems.isEmpty() && readFor == groupsReadFor_) return;
  GroupItems.clear();
  ibqVbsGrpDlg.Close();
  groupsReadFor_ = readFor;
  if (IBSqlListVBS0.UseDebug()) IBSqlListVBS0.WriteLog(kGroupListLogged.arg(dm_.SetId).arg(organization));
  bool isNumber = false;
  const int org = organization.toInt(&isNumber);
  // A text that is no organisation code has no groups.
  if (isNumber) {
    data::Query q;
    q.Database = &dm_.IBDB;
    q.Transaction = &IBTransactRegDoc;
    q.SetSQL(kGroupListSQL);
    q.ParamByName(QStringLiteral("SETID")).SetAsInteger(dm_.SetId);
    q.ParamByName(QStringLiteral("ORGANIZATION")).SetAsInteger(org);
    try {
      q.Open();
      for (q.First(); !q.Eof(); q.Next()) GroupItems << q.GetField(0)->AsString().trimmed();
    } catch (const std::exception& e) {
      if (!Hidden) MsgBox(messageOf(e), QStringLiteral("Ошибка"), mb::OK | mb::ICONERROR);
      else LogError(messageOf(e));
    }
    q.Close();
  }
  notify(RegDocLook::Source);
}

void RegDocVBS1Model::openGroupDialog() {
  if (ibqVbsGrpDlg.Active()) return;
  const data::Field* org = headerHasRow() ? MtDoc.FindField(QStringLiteral("ORGANIZATION")) : nullptr;
  ibqVbsGrpDlg.ParamByName(QStringLiteral("SETID")).SetAsInteger(dm_.SetId);
  ibqVbsGrpDlg.ParamByName(QStringLiteral("ORGANIZATION"))
      .SetValue(org && !org->IsNull() ? QVariant(org->AsInteger()) : QVariant());
  ibqVbsGrpDlg.Open();
}

void RegDocVBS1Model::GroupChanged() {
  if (!headerHasRow()) return;
  if (headerEditing()) {
    openGroupDialog();
    bool isNumber = false;
    int group = groupText().trimmed().toInt(&isNumber);
    if (!isNumber) group = 0;
    // A group that gives no payment code (or a typed code of none) leaves the code as it is.
    if (ibqVbsGrpDlg.Locate(QStringLiteral("VBSGRP"), group)) {
      setHeaderText("ASSIGNMENTSYMBOL", QLatin1Char('0') + ibqVbsGrpDlg.FieldByName(QStringLiteral("CPB")).AsString().trimmed());
      PaymentCodeChanged();
    }
  }
  postAndEditHeader();
  SyncSumAndRest(true, false);
}

void RegDocVBS1Model::GroupChosen(const QString& text) {
  if (!headerHasRow()) return;
  bool isNumber = false;
  const int code = text.trimmed().toInt(&isNumber);
  // A group is a number: anything else typed is not taken.
  if (!isNumber && !text.trimmed().isEmpty()) return;
  editHeader();
  data::Field& group = MtDoc.FieldByName(QStringLiteral("VBSGRP"));
  if (isNumber) group.SetAsInteger(code);
  else group.Clear();
  GroupChanged();
}

void RegDocVBS1Model::OrganizationLeft() { OrganizationExited(); }

// ---- beneficiaries

void RegDocVBS1Model::AfterBeneficiaryLookup() {
  if (!headerHasRow()) return;
  OpenBeneficiaryList();
  const TTypePayDoc kind = TypePayDoc();
  if (FillAgencyBeneficiary(FDocItem, nullptr, int(kind))) {
    // Shown as filled; the status written by the fill stays as it is.
    Controls.ActualBeneficiaryEditable = true;
    Controls.FBenefStatusIndex = std::max(0, FBenefStatusIndex(FDocItem));
  } else if (kind == TTypePayDoc::tpdPayOther) {
    ShadeActualBeneficiary();
  } else if (kind == TTypePayDoc::tpdNalog) {
    if (!MatchTaxActualBeneficiary()) ClearfBenef();
  }
  FinishBeneficiaryLookup();
}

void RegDocVBS1Model::ClearfBenef() {
  if (!headerHasRow()) return;
  setHeaderText("FBENEF_UNN", QString());
  setHeaderText("FBENEF_NAME", QString());
  FBenefStatusChosen(0);
  postAndEditHeader();
}

void RegDocVBS1Model::UnlockControls() {
  // A natural person's UNP (without its look-up), name, status and identification are
  // editable; the budget window's unlock shapes the kind again and shows it.
  if (TypePayDoc() == TTypePayDoc::tpdPers) Controls.ActualBeneficiaryEditable = true;
  RegDocOffBudgetModel::UnlockControls();
}

qint64 RegDocVBS1Model::GetExtraBudgetRest() {
  if (!headerHasRow()) return 0;
  const int organization = MtDoc.FieldByName(QStringLiteral("ORGANIZATION")).AsInteger();
  const int group = MtDoc.FieldByName(QStringLiteral("VBSGRP")).AsInteger();
  if (IBSqlListVBS0.UseDebug())
    IBSqlListVBS0.WriteLog(QStringLiteral("EXECUTE PROCEDURE PAYDOC_GETEXTRABUDGET_FS1 (%1, %2, %3)")
                               .arg(FDocId)
                               .arg(organization)
                               .arg(group));
  TrStart(&IBTransactRegDoc);
  qint64 rest = 0;
  {
    db::Statement s(IBTransactRegDoc, kRestSQL);
    s.param(QStringLiteral("DOCID")).setInt(FDocId);
    s.param(QStringLiteral("ORGANIZATION")).setInt(organization);
    s.param(QStringLiteral("VBSGRP")).setInt(group);
    s.execute();
    rest = amountOf(s.field(QStringLiteral("OSTATOK")));
  }
  if (IBTransactRegDoc.active()) IBTransactRegDoc.commit();
  return rest;
}

// ---- registration and copies

int RegDocVBS1Model::RegisterCall(bool forceNew) {
  if (IBTransactRegDoc.active()) IBTransactRegDoc.commit();
  return RegDocVBS0Model::RegisterCall(forceNew);
}

void RegDocVBS1Model::RegisterBudget() {
  editHeader();
  TDM::SetBudgetOfFinId(MtDoc.FieldByName(QStringLiteral("FINID")), MtDoc.FieldByName(QStringLiteral("BUDGET")));
  fillGroupList(headerText("ORGANIZATION").trimmed());
  UpdatePurposeText();
}

void RegDocVBS1Model::RegisterPayerUnp() {
  RegDocVBS0Model::RegisterPayerUnp();
  FChanged = true;
  Controls.SaveEnabled = true;
  // The group: the only one, or the first; without any the remainder is 0.
  if (GroupItems.isEmpty()) {
    SetRemainder(0);
  } else if (groupText().trimmed().isEmpty()) {
    editHeader();
    MtDoc.FieldByName(QStringLiteral("VBSGRP")).SetAsString(GroupItems.first());
    GroupChanged();
  } else if (GroupItems.size() > 1) {
    SyncSumAndRest(true, false);
  }
}

void RegDocVBS1Model::RegisterFinish() {
  setHeaderText("KODPUR", QStringLiteral("OTHR"));
  PaymentCodeExited();
  KodPurChanged();
  // A new document starts with its empty row.
  if (MtScores.Active() && MtScores.IsEmpty()) FRowsItem->Append();
  if (headerEditing()) postAndEditHeader();
  ResetFormatSettings();
  if (View()) View()->FocusEditor(QStringLiteral("dbePersonalNumber"));
}

// The copy opens modified, ready to be saved.
void RegDocVBS1Model::AfterDuplicate() {
  FChanged = true;
  Controls.SaveEnabled = true;
  editHeader();
  SyncSumAndRest(true, false);
}

// ---- the save routine

bool RegDocVBS1Model::SaveCheckGroup(SaveRun& run) {
  // 8. The off-budget group.
  if (!groupText().trimmed().isEmpty()) return true;
  return SaveCode(run, -140, QStringLiteral("dbcbVbsGrp"));
}

bool RegDocVBS1Model::SaveCheckClassification(SaveRun& run) {
  // 12. The rows against the classification directories, unless the only row is the empty one.
  if (FRowsItem->IsOpen(true) && MtScores.RecordCount() == 1 && LocateEmptyRow(MtScores, QStringLiteral("1"), true))
    return true;
  QString codes = headerText("DATEGOODS");
  QString text;
  bool known = true;
  {
    MtScores.DisableControls();
    struct On {
      data::DataSet& t;
      ~On() { t.EnableControls(); }
    } on{MtScores};
    known = ClassifDirectories().RowsClassifKnown(&MtScores, text, codes);
  }
  FDocItem->RestoreKeyPosition();
  if (known) return true;
  SetErrorCodes(run.Interactive, codes, run.ErrorText, text);
  return !run.Interactive;
}

int RegDocVBS1Model::AfterServerCheck(SaveRun& run, int result, QString& codes) {
  (void)run;
  // 15. A save that ends with a message does not count as a change.
  FChanged = false;
  // 16. A correct document that would overdraw its funds stays erroneous.
  if (result != 1 || Remainder() >= 0) return result;
  {
    paydocs_detail::TempQuery tq(IBSqlListVBS0);
    if (tq) tq.execAndCommit(kOverdraftSQL + QString::number(FDocId), kOverdraftSQL + QStringLiteral(":ID"), {{"ID", FDocId}});
  }
  {
    MtDoc.DisableControls();
    struct On {
      data::DataSet& t;
      ~On() { t.EnableControls(); }
    } on{MtDoc};
    FDocItem->CommitAndReopen();
  }
  AppendErrorCodeOnce(codes, QStringLiteral("-124"));
  return -124;
}

bool RegDocVBS1Model::ReportServerResult(SaveRun& run, int result, const QString& text, const QString& editor) {
  // 19, 20.
  if (result == -124) {
    ReportOverdraft(run, text, true);
    return false;
  }
  if (!editor.isEmpty()) {
    ReportFieldError(editor, text, run.ErrorText, run.Interactive);
    return !run.Interactive;
  }
  if (!text.isEmpty()) {
    appendText(run.ErrorText, text);
    if (run.Interactive && !Hidden) MsgBox(text, QString(), mb::OK | mb::ICONERROR);
  }
  return true;
}

void RegDocVBS1Model::SaveFinishLooks() {
  // 22, 23: the access mode, and the kind combo follows the header.
  ApplyAccessMode();
  notify(RegDocLook::Kind);
}

// ---- the silent check of mask 2

std::unique_ptr<RegDocCheckService> InstallVbsGoDocumentCheck(TDM& dm, TDMContractsAddInfo* contracts) {
  return std::make_unique<RegDocCheckService>(
      dm, 2, [&dm, contracts] { return std::make_unique<RegDocVBS1Model>(dm, contracts); });
}
