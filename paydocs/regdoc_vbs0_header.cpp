// The rules of the header editors of the budget-funds register window: the kind shaping,
// the document kind and the own account, the organisation and the purpose prefix, the
// payment code with its purpose codes, the beneficiary and the actual beneficiary with their
// look-ups, the source of funds of off-system documents and the three field checks.
#include <QRegularExpression>

#include "common/wait_cursor.h"
#include "contracts/dm_contracts_add_info.h"
#include "data/field.h"
#include "data/filter_expr.h"
#include "db/statement.h"
#include "framework/db_glue.h"
#include "paydocs/paydoc_beneficiary.h"
#include "paydocs/paydoc_display.h"
#include "paydocs/regdoc_vbs0_model.h"
#include "paydocs/temp_query.h"

using data::DataSetState;

namespace {

const QString kOwnAccountText = QStringLiteral("Cчет получателя не соответствует организации.");  // a Latin C
const QString kAccountClosedText =
    QStringLiteral("Нельзя зарегистрировать документ на этот счет получателя, потому что он закрыт.");
const QString kPersonalNumberText = QStringLiteral("Не заполнен внешний номер.");

// Filters of the contracts module's look-up lists, without a filter again when this goes.
void setFilter(data::DataSet& t, const QString& text) {
  t.SetFiltered(false);
  t.SetFilter(text);
  t.SetFiltered(!text.isEmpty());
}

class ControlsOff {
 public:
  explicit ControlsOff(data::DataSet& t) : t_(t) { t_.DisableControls(); }
  ~ControlsOff() { t_.EnableControls(); }
  ControlsOff(const ControlsOff&) = delete;
  ControlsOff& operator=(const ControlsOff&) = delete;

 private:
  data::DataSet& t_;
};

bool allDigits(const QString& s) {
  if (s.isEmpty()) return false;
  for (QChar c : s)
    if (c < u'0' || c > u'9') return false;
  return true;
}

// An amount of an exact numeric output in 1/10000 units.
qint64 currencyOf(const db::Field& f) {
  if (f.isNull()) return 0;
  if (f.info().type == db::FieldType::Float || f.info().type == db::FieldType::Double) return qRound64(f.asDouble() * 10000);
  const int scale = -f.info().scale;
  qint64 v = f.scaledValue();
  for (int s = scale; s < 4; ++s) v *= 10;
  for (int s = scale; s > 4; --s) v /= 10;
  return v;
}

}  // namespace

// ---- kind shaping

void RegDocVBS0Model::SetTypePayDoc(TTypePayDoc kind) {
  typePayDoc_ = kind;
  ShapeKind(kind);
  notify(RegDocLook::Kind);
}

void RegDocVBS0Model::ShapeKind(TTypePayDoc kind) {
  switch (kind) {
    case TTypePayDoc::tpdPayOther:
    case TTypePayDoc::tpdVsys:
      Controls.ActualBeneficiaryEditable = false;
      break;
    case TTypePayDoc::tpdNalog: {
      Controls.FBenefStatusIndex = 1;
      const int stored = FBenefStatusIndex(FDocItem);
      if (stored != -2) {
        Controls.FBenefStatusRed = stored < 0;
        if (stored >= 0 && stored < Controls.FBenefStatusCount) Controls.FBenefStatusIndex = stored;
      }
      break;
    }
    case TTypePayDoc::tpdPers:
      Controls.ActualBeneficiaryUnpLookup = false;
      if (!headerHasRow()) break;
      SetIdentifMode(headerText("FBENEF_IDENTIF").trimmed().isEmpty() ? IdentifMode::Unp : IdentifMode::Identif);
      if (Controls.FBenefStatusCount < 4) Controls.FBenefStatusCount = 4;
      FBenefStatusChosen(3);
      break;
    default:
      break;
  }
  notify(RegDocLook::ActualBeneficiary);
}

void RegDocVBS0Model::SetIdentifMode(IdentifMode mode) {
  Controls.Identif = mode;
  if (headerHasRow() && mode == IdentifMode::Identif) {
    editHeader();
    if (headerText("FBENEF_UNN").isEmpty()) setHeaderText("FBENEF_UNN", QStringLiteral("511111111"));
    if (headerText("FBENEF_NAME").isEmpty()) setHeaderText("FBENEF_NAME", QStringLiteral("Физическое лицо"));
  } else if (headerHasRow()) {
    editHeader();
  }
  notify(RegDocLook::Identification);
}

// ---- document kind, own account, organisation

void RegDocVBS0Model::FillPayerUnp() {
  if (!headerEditing()) return;
  if (headerText("UNN2").isEmpty()) setHeaderText("UNN2", dm_.OwnerUnp);
}

void RegDocVBS0Model::DocCodeChosen(std::optional<int> docCode) {
  if (!headerHasRow()) return;
  editHeader();
  data::Field& code = MtDoc.FieldByName(QStringLiteral("DOCCODE"));
  if (docCode) code.SetAsInteger(*docCode);
  else code.Clear();
  if (DocCode() == 3)
    for (const char* name : {"BANKCODEPROVIDER", "ACCOUNTPROVIDER", "UNPPROVIDER"}) MtDoc.FieldByName(QLatin1String(name)).Clear();
  FillOwnAccount();
  FillPayerUnp();
}

void RegDocVBS0Model::FillOwnAccount() {
  // A payment to another party has no own account to copy.
  if (!headerEditing() || DocCode() >= 3) return;
  const data::Field& docDate = MtDoc.FieldByName(QStringLiteral("DOCDATE"));
  const QDate date = docDate.IsNull() ? StartDate : docDate.AsDate();
  const QString org = headerText("ORGANIZATION").trimmed();
  data::Query& q = ibqGetBankAccProv;
  q.Close();
  q.ParamByName(QStringLiteral("FinId")).SetAsInteger(FinId());
  q.ParamByName(QStringLiteral("Organization")).SetValue(org.isEmpty() ? QVariant() : QVariant(org));
  q.ParamByName(QStringLiteral("DOCDATE")).SetValue(date);
  accountDateSet_ = true;
  q.Open();
  for (q.First(); !q.Eof(); q.Next()) {
    const data::Field& finish = q.FieldByName(QStringLiteral("FINISHDATE"));
    if (!finish.IsNull() && finish.AsDate() < StartDate) continue;
    setHeaderText("BANKCODEPROVIDER", q.FieldByName(QStringLiteral("BANKCODEORG")).AsString());
    setHeaderText("ACCOUNTPROVIDER", q.FieldByName(QStringLiteral("ACCOUNTORG")).AsString());
    setHeaderText("UNPPROVIDER", q.FieldByName(QStringLiteral("UNN")).AsString());
    setHeaderText("NAMEPROVIDER", q.FieldByName(QStringLiteral("BO_NAME")).AsString());
    setHeaderText("NAMEBANKPROVIDER", q.FieldByName(QStringLiteral("BANK_NAME")).AsString());
    break;
  }
}

void RegDocVBS0Model::SetCurrentDay() {
  if (!headerHasRow()) return;
  editHeader();
  MtDoc.FieldByName(QStringLiteral("DOCDATE")).SetValue(TodayClock->now().date());
  FillPayerUnp();
}

void RegDocVBS0Model::DefaultOrganization() {
  if (StateDocCode() != -1 || !EditorText(QStringLiteral("dbeOrganization")).trimmed().isEmpty() || dm_.Organization == 0)
    return;
  editHeader();
  MtDoc.FieldByName(QStringLiteral("ORGANIZATION")).SetAsInteger(dm_.Organization);
}

void RegDocVBS0Model::OrganizationExited() {
  TSIBSQLItem* orgs = dm_.OrganizationsItem;
  if (headerEditing() && orgs && orgs->IsOpen(false)) {
    data::MemTable& t = *orgs->MemTable();
    const QString org = EditorText(QStringLiteral("dbeOrganization")).trimmed();
    if (t.Locate(QStringLiteral("FinId;Organization"), QVariantList{FinId(), org}, data::LocateOptions{true, false}))
      setHeaderText("NAMEORG", t.FieldByName(QStringLiteral("Name")).AsString());
    else
      MtDoc.FieldByName(QStringLiteral("NAMEORG")).Clear();
  }
  RecalcBudget();
  if (Controls.PurposeText.trimmed().isEmpty()) UpdatePurposeText();
  AfterOrganizationExited();
}

void RegDocVBS0Model::AfterOrganizationExited() { CheckDocSumWithRows(false, true); }

void RegDocVBS0Model::OrganizationFieldChange() {
  const data::Field* org = MtDoc.FindField(QStringLiteral("ORGANIZATION"));
  if (!org || org->IsNull() || org->AsInteger() == FLastOrganization) return;
  UpdatePurposeText();
  FLastOrganization = org->AsInteger();
}

void RegDocVBS0Model::RecalcBudget() {
  if (!headerHasRow() || !headerEditing()) return;
  TDM::SetBudgetOfFinId(MtDoc.FieldByName(QStringLiteral("FINID")), MtDoc.FieldByName(QStringLiteral("BUDGET")));
}

void RegDocVBS0Model::UpdatePurposeText() {
  TSIBSQLItem* orgs = dm_.OrganizationsItem;
  if (EditorText(QStringLiteral("dbeOrganization")).isEmpty() || !orgs || !orgs->IsOpen(true)) return;
  const QString org = headerText("ORGANIZATION");
  data::MemTable& t = *orgs->MemTable();
  // Without the organisation in the list there is no name to put in front.
  if (!t.Locate(QStringLiteral("FinId;Organization"), QVariantList{FinId(), org}, data::LocateOptions{true, false})) return;
  const QString prefix = QStringLiteral("УНК N%1 %2. ").arg(org, t.FieldByName(QStringLiteral("NAME")).AsString());
  const QString memo = Controls.PurposeText;
  QStringList lines = memo.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
  if (!lines.first().startsWith(prefix) && lines.first().startsWith(QStringLiteral("УНК"))) {
    const QString first = lines.first();
    lines.first() = (prefix + first.mid(first.indexOf(QLatin1Char('.')) + 1)).left(255);
  } else if (memo.trimmed().isEmpty()) {
    lines.prepend(prefix);
  }
  const QString result = CleanPurposeText(lines.join(QStringLiteral("\r\n")));
  if (result.trimmed() == memo.trimmed()) return;
  Controls.PurposeText = result;
  Controls.PurposeModified = true;
  notify(RegDocLook::Purpose);
}

// ---- payment code and purpose codes

void RegDocVBS0Model::PaymentCodeChanged() {
  FillPayerUnp();
  const QString code = EditorText(QStringLiteral("dbeAssignmentSymbol"));
  if (headerEditing() && (code.isEmpty() || code.size() == 5)) PaymentCodeExited();
}

void RegDocVBS0Model::PaymentCodeExited() {
  if (!headerEditing()) return;
  TDMContractsAddInfo* module = contracts();
  const QString code = EditorText(QStringLiteral("dbeAssignmentSymbol"));
  TSIBSQLItem* statpurp = module ? module->ItemStatPurp : nullptr;
  TSIBSQLItem* epurpose = module ? module->ItemEPurpose : nullptr;
  if (code.size() == 5) {
    TSIBSQLItem* ptkodpur = module ? module->ItemPtKodPur : nullptr;
    const QString key = QLatin1Char('*') + code.mid(1);
    data::MemTable* pt = ptkodpur && ptkodpur->IsOpen(true) ? ptkodpur->MemTable() : nullptr;
    if (!pt || !pt->Locate(QStringLiteral("KodPl"), key, data::LocateOptions{true, false})) {
      showBalloon(QStringLiteral("dbeAssignmentSymbol"), QStringLiteral("Указан недопустимый код платежа."));
      return;
    }
    const QString kodPur = pt->FieldByName(QStringLiteral("KODPUR")).AsString();
    const QString kodKnp = pt->FieldByName(QStringLiteral("KODKNP")).AsString();
    setHeaderText("KODPUR", kodPur);
    setHeaderText("KODKNP", kodKnp);
    if (statpurp && statpurp->IsOpen(false)) {
      data::MemTable& t = *statpurp->MemTable();
      ControlsOff off(t);
      if (!kodKnp.isEmpty()) {
        // The codes are digits and go in unquoted; anything else as a quoted text.
        setFilter(t, QStringLiteral("[KODKNP] = ") + (allDigits(kodKnp) ? kodKnp : data::FilterLiteral(kodKnp)));
        FillComboFromItem(statpurp, Controls.KodKnpItems, false);
        setFilter(t, QString());
      } else {
        setFilter(t, QString());
        FillComboFromItem(statpurp, Controls.KodKnpItems, false);
      }
    }
    if (epurpose && epurpose->IsOpen(false)) {
      data::MemTable& t = *epurpose->MemTable();
      ControlsOff off(t);
      setFilter(t, QStringLiteral("[KODPUR] = ") + data::FilterLiteral(kodPur));
      FillComboFromItem(epurpose, Controls.KodPurItems, false);
    }
    setHeaderText("KODPUR", kodPur);
  } else if (!code.isEmpty()) {
    showBalloon(QStringLiteral("dbeAssignmentSymbol"), QStringLiteral("Код платежа должен состоять из 5 цифр"));
    return;
  } else {
    const QString kodKnp = EmptyPaymentCodeKodKnp();
    if (statpurp && statpurp->IsOpen(false)) setFilter(*statpurp->MemTable(), QString());
    Controls.KodKnpItems = QStringList{kodKnp};
    if (epurpose && epurpose->IsOpen(false)) {
      setFilter(*epurpose->MemTable(), QStringLiteral("[KODPUR] = 'OTHR'"));
      FillComboFromItem(epurpose, Controls.KodPurItems, false);
    }
    if (headerText("KODPUR") != QLatin1String("OTHR")) setHeaderText("KODKNP", kodKnp);
    setHeaderText("KODPUR", QStringLiteral("OTHR"));
    if (headerText("KODKNP").isEmpty()) setHeaderText("KODKNP", kodKnp);
  }
  KodPurChanged();
  KodKnpChanged();
}

void RegDocVBS0Model::FillPurposeCombos() {
  TDMContractsAddInfo* module = contracts();
  if (!module) return;
  FillComboFromItem(module->ItemEPurpose, Controls.KodPurItems, true);
  FillComboFromItem(module->ItemStatPurp, Controls.KodKnpItems, true);
  KodPurChanged();
  KodKnpChanged();
}

void RegDocVBS0Model::FillComboFromItem(TSIBSQLItem* item, QStringList& items, bool reopen) {
  if (!item) return;
  if (reopen) item->Reopen();
  items.clear();
  if (item->IsOpen(true)) {
    const data::MemTable& t = *item->MemTable();
    const data::Field& first = *t.GetField(0);
    for (int r = 0; r < t.ViewRowCount(); ++r) items << first.DisplayTextAt(r);
  }
  notify(RegDocLook::PurposeCodes);
}

void RegDocVBS0Model::KodPurChanged() {
  TDMContractsAddInfo* module = contracts();
  TSIBSQLItem* epurpose = module ? module->ItemEPurpose : nullptr;
  const QString code = EditorText(QStringLiteral("EdComboEpurpose"));
  Controls.KodPurHint.clear();
  if (epurpose && epurpose->IsOpen(true)) {
    data::MemTable& t = *epurpose->MemTable();
    if (t.Locate(QStringLiteral("KODPUR"), code, data::LocateOptions{true, false}))
      Controls.KodPurHint = t.FieldByName(QStringLiteral("NAIMPUR")).AsString();
  }
  notify(RegDocLook::PurposeCodes);
}

void RegDocVBS0Model::KodKnpChanged() {
  TDMContractsAddInfo* module = contracts();
  TSIBSQLItem* statpurp = module ? module->ItemStatPurp : nullptr;
  const QString code = EditorText(QStringLiteral("EdComboSTATPURP"));
  Controls.KodKnpHint.clear();
  if (statpurp && statpurp->IsOpen(true)) {
    data::MemTable& t = *statpurp->MemTable();
    if (t.Locate(QStringLiteral("KODKNP"), code, data::LocateOptions{true, false}))
      Controls.KodKnpHint = t.FieldByName(QStringLiteral("NAIMKNP")).AsString();
  }
  Controls.KodKnpMarked = Controls.KodKnpItems.size() == 1 && code != Controls.KodKnpItems.first();
  notify(RegDocLook::PurposeCodes);
}

void RegDocVBS0Model::KodKnpChosen(const QString& code) {
  if (!headerHasRow()) return;
  setHeaderText("KODKNP", code);
  KodKnpChanged();
}

void RegDocVBS0Model::BenefStatusChosen(int index) {
  Controls.BenefStatusIndex = index;
  Controls.BenefStatusRed = !SetBeneficiaryStatus(FDocItem, index);
  notify(RegDocLook::BeneficiaryStatus);
}

void RegDocVBS0Model::FBenefStatusChosen(int index) {
  Controls.FBenefStatusIndex = index;
  Controls.FBenefStatusRed = !SetFBenefStatus(FDocItem, index);
  notify(RegDocLook::ActualBeneficiary);
}

void RegDocVBS0Model::AccountExited() {
  if (typePayDoc_ != TTypePayDoc::tpdPers && SignCount() <= 0) ShadeActualBeneficiary();
}

void RegDocVBS0Model::BankCodeExited() {
  if (SignCount() <= 0) RefreshBankName(FDocItem, StateDocCode());
}

// ---- beneficiaries

QString RegDocVBS0Model::ProviderFilterOfKind(TTypePayDoc kind) const {
  switch (kind) {
    case TTypePayDoc::tpdPayOther: return QStringLiteral("([FB] = 'PR_B  ') or ([FB] = 'VB1_B ')");
    case TTypePayDoc::tpdNalog: return QStringLiteral("([FB] = 'RB_B  ') or ([FB] = 'MB_B  ')");
    case TTypePayDoc::tpdPers: return QStringLiteral("[FB] = 'FL_B  '");
    case TTypePayDoc::tpdfin: return QStringLiteral("([FB] = 'PR_B  ') or ([FB] = 'MB_B  ') or ([FB] = 'GUFSZN')");
    case TTypePayDoc::tpdVsys: return QStringLiteral("([FB] = 'PR_B  ') OR (([FB] = 'MB_B  ') OR ([FB] = 'RB_B  '))");
    default: return {};
  }
}

QString RegDocVBS0Model::ActualBeneficiaryHead(TTypePayDoc kind) const {
  switch (kind) {
    case TTypePayDoc::tpdPayOther: return QStringLiteral("([FB] = 'VB1_FB') and ([BANKCODE] = ");
    case TTypePayDoc::tpdNalog: return QStringLiteral("(([FB] = 'MB_FB ') or ([FB] = 'RB_FB ')) and ([BANKCODE] = ");
    case TTypePayDoc::tpdfin:
      return QStringLiteral("(([FB] = 'MB_FB ') or ([FB] = 'PR_FB ')or ([FB] = 'FSZN  ')) and ([BANKCODE] = ");
    case TTypePayDoc::tpdVsys:
      return QStringLiteral("(([FB] = 'MB_FB ') or ([FB] = 'RB_FB ') or ([FB] = 'PR_FB ')) and ([BANKCODE] = ");
    default: return {};
  }
}

QString RegDocVBS0Model::BankAccountTail() const {
  return data::FilterLiteral(headerText("BANKCODEPROVIDER")) + QStringLiteral(") and ([ACCOUNT] = ") +
         data::FilterLiteral(headerText("ACCOUNTPROVIDER")) + QLatin1Char(')');
}

std::optional<ProviderLookup> RegDocVBS0Model::BeneficiaryLookup() {
  if (DocCode() != 3) return std::nullopt;
  return ProviderLookup{ProviderFilterOfKind(typePayDoc_), QStringLiteral("BANKCODEPROVIDER"),
                        QStringLiteral("ACCOUNTPROVIDER"), QStringLiteral("UNPPROVIDER"), QStringLiteral("NAMEPROVIDER"), 1};
}

void RegDocVBS0Model::filterBenef(const QString& filter) { setFilter(dm_.MtVBenef, filter); }

void RegDocVBS0Model::OpenBeneficiaryList() {
  if (dm_.VBenefItem && !dm_.VBenefItem->IsOpen(false)) {
    WaitCursor hourglass;
    dm_.VBenefItem->Open();
  }
}

bool RegDocVBS0Model::MatchTaxActualBeneficiary() {
  data::MemTable& benef = dm_.MtVBenef;
  // The main data module's list is shared: it goes back unfiltered.
  struct Unfilter {
    data::MemTable& t;
    ~Unfilter() { setFilter(t, QString()); }
  } unfilter{benef};
  filterBenef(QStringLiteral("(([FB] = 'MB_FB ') or ([FB] = 'RB_FB ')) and ([BANKCODE] = ") + BankAccountTail());
  if (benef.Active() && benef.RecordCount() == 1) {
    benef.First();
    if (headerText("UNPPROVIDER") != benef.FieldByName(QStringLiteral("UNN")).AsString()) {
      setHeaderText("BANKCODEPROVIDER", benef.FieldByName(QStringLiteral("BANKCODE")).AsString());
      setHeaderText("ACCOUNTPROVIDER", benef.FieldByName(QStringLiteral("ACCOUNT")).AsString());
      setHeaderText("FBENEF_UNN", benef.FieldByName(QStringLiteral("UNN")).AsString());
      setHeaderText("FBENEF_NAME", benef.FieldByName(QStringLiteral("NAME")).AsString());
      FBenefStatusChosen(1);
      postAndEditHeader();
    }
    return true;
  }
  return benef.Active() &&
         benef.Locate(QStringLiteral("UNN"), headerText("FBENEF_UNN"), data::LocateOptions{true, false});
}

void RegDocVBS0Model::FinishBeneficiaryLookup() {
  RecalcBudget();
  QString bankName;
  dm_.GetBankName(headerText("BANKCODEPROVIDER").trimmed(), bankName);
  setHeaderText("NAMEBANKPROVIDER", bankName);
  postAndEditHeader();
  notify(RegDocLook::ActualBeneficiary);
}

void RegDocVBS0Model::AfterBeneficiaryLookup() {
  if (!headerHasRow()) return;
  data::MemTable& benef = dm_.MtVBenef;
  OpenBeneficiaryList();
  // The main data module's list is shared: it goes back unfiltered.
  struct Unfilter {
    data::MemTable& t;
    ~Unfilter() { setFilter(t, QString()); }
  } unfilter{benef};
  const TTypePayDoc kind = typePayDoc_;
  if (FillAgencyBeneficiary(FDocItem, nullptr, int(kind))) {
    Controls.ActualBeneficiaryEditable = true;
    FBenefStatusChosen(std::max(0, FBenefStatusIndex(FDocItem)));
  } else if (kind == TTypePayDoc::tpdPayOther) {
    ShadeActualBeneficiary();
  } else if (kind == TTypePayDoc::tpdNalog || kind == TTypePayDoc::tpdVsys) {
    if (!MatchTaxActualBeneficiary()) ClearActualBeneficiary();
  } else if (kind == TTypePayDoc::tpdfin) {
    filterBenef(QStringLiteral("(([FB] = 'MB_FB ') or ([FB] = 'FSZN  ')) and ([BANKCODE] = ") + BankAccountTail());
    const QString account = headerText("ACCOUNTPROVIDER");
    if (!benef.Active() || benef.IsEmpty()) {
      ClearActualBeneficiary();
    } else if (!account.contains(QStringLiteral("36029450"))) {
      Controls.ActualBeneficiaryEditable = false;
      Controls.ActualBeneficiaryUnpLookup = false;
      if (benef.Locate(QStringLiteral("BANKCODE;ACCOUNT;UNPB"),
                       QVariantList{headerText("BANKCODEPROVIDER"), account, headerText("UNPPROVIDER")},
                       data::LocateOptions{true, false})) {
        setHeaderText("FBENEF_UNN", benef.FieldByName(QStringLiteral("UNN")).AsString());
        setHeaderText("FBENEF_NAME", benef.FieldByName(QStringLiteral("NAME")).AsString());
      }
      FBenefStatusChosen(1);
      postAndEditHeader();
    } else {
      Controls.ActualBeneficiaryEditable = true;
      Controls.ActualBeneficiaryUnpLookup = true;
      ClearActualBeneficiary();
      FBenefStatusChosen(1);
    }
  }
  FinishBeneficiaryLookup();
}

std::optional<ProviderLookup> RegDocVBS0Model::ActualBeneficiaryLookup() {
  if (DocCode() != 3) return std::nullopt;
  if (headerEditing()) MtDoc.Post();
  const QString head = ActualBeneficiaryHead(typePayDoc_);
  ProviderLookup lookup{head.isEmpty() ? QString() : head + BankAccountTail(), QStringLiteral("BANKCODEPROVIDER"),
                        QStringLiteral("ACCOUNTPROVIDER"), QStringLiteral("FBENEF_UNN"), QStringLiteral("FBENEF_NAME"), 1};
  editHeader();
  return lookup;
}

void RegDocVBS0Model::AfterActualBeneficiaryLookup() {
  if (typePayDoc_ == TTypePayDoc::tpdNalog) FBenefStatusChosen(1);
}

void RegDocVBS0Model::ShadeActualBeneficiary() {
  const bool filled = FillAgencyBeneficiary(FDocItem, nullptr, int(typePayDoc_));
  if (filled) Controls.FBenefStatusIndex = std::max(0, FBenefStatusIndex(FDocItem));
  Controls.ActualBeneficiaryEditable = filled || typePayDoc_ == TTypePayDoc::tpdNalog;
  notify(RegDocLook::ActualBeneficiary);
}

void RegDocVBS0Model::ClearActualBeneficiary() {
  if (!headerHasRow()) return;
  setHeaderText("FBENEF_UNN", QString());
  setHeaderText("FBENEF_NAME", QString());
  if (typePayDoc_ != TTypePayDoc::tpdPers) FBenefStatusChosen(0);
  postAndEditHeader();
}

// ---- source of funds

void RegDocVBS0Model::fillSourceCombo() {
  Controls.SourceItems.clear();
  paydocs_detail::TempQuery tq(IBSqlListVBS0);
  if (!tq) return;
  static const QString kSelect = QStringLiteral("select NAMESHORT, FS from BOOKFS where FS in (0, 2) order by FS");
  data::Query& q = tq.prepare(kSelect, kSelect, {});
  q.Open();
  for (q.First(); !q.Eof(); q.Next()) Controls.SourceItems << q.GetField(0)->AsString();
}

void RegDocVBS0Model::ShowSourcePanel() {
  if (ViewOperation != QLatin1String("99") || dm_.Budget == 1 || dm_.Budget == 7) {
    Controls.SourceComboShown = false;
    notify(RegDocLook::Source);
    return;
  }
  Controls.SourceComboShown = true;
  fillSourceCombo();
  Controls.SourceIndex = -1;
  if (headerHasRow() && !MtDoc.FieldByName(QStringLiteral("MASKFS")).IsNull()) {
    const int mask = MtDoc.FieldByName(QStringLiteral("MASKFS")).AsInteger();
    if (mask == 1) {
      Controls.SourceIndex = 0;
    } else if (mask == 4) {
      Controls.SourceIndex = 1;
      setRemainder();
    }
  }
  notify(RegDocLook::Source);
}

void RegDocVBS0Model::setSourceFromCombo() {
  editHeader();
  if (Controls.SourceIndex == 0) MtDoc.FieldByName(QStringLiteral("MASKFS")).SetAsInteger(1);
  else if (Controls.SourceIndex == 1) MtDoc.FieldByName(QStringLiteral("MASKFS")).SetAsInteger(4);
}

// The remainder after this document, in amounts of four decimals, into the float column.
void RegDocVBS0Model::setRemainder() {
  // The off-budget windows keep their remainder outside the header.
  if (!headerHasRow() || !MtDoc.FindField(QStringLiteral("ALLSUMMOST"))) return;
  const qint64 rest = GetExtraBudgetRest();
  editHeader();
  MtDoc.FieldByName(QStringLiteral("ALLSUMMOST"))
      .SetAsCurrency(rest - MtDoc.FieldByName(QStringLiteral("ALLSUMM")).AsCurrency());
}

void RegDocVBS0Model::SourceChosen(int index) {
  Controls.SourceIndex = index;
  if (headerHasRow() && StateDocCode() <= 0 && ViewOperation == QLatin1String("99") && Controls.SourceComboShown &&
      !Controls.SourceItems.isEmpty() && index >= 0) {
    setSourceFromCombo();
    setRemainder();
    FChanged = true;
  } else {
    Controls.RemainderShown = false;
  }
  if (Controls.SourceComboShown) setStatusPanel(3, EditorText(QStringLiteral("ComboFS")));
  notify(RegDocLook::Source);
}

void RegDocVBS0Model::TotalExited() {
  if (StateDocCode() <= 0) setRemainder();
}

void RegDocVBS0Model::FundTextChanged() {
  setStatusPanel(3, QStringLiteral("Ист. ср-в: ") + EditorText(QStringLiteral("DBEdit1")));
}

qint64 RegDocVBS0Model::GetExtraBudgetRest() {
  if (Controls.SourceIndex != 1) return 0;
  const int organization = headerHasRow() ? MtDoc.FieldByName(QStringLiteral("ORGANIZATION")).AsInteger() : 0;
  static const QString kCall = QStringLiteral("EXECUTE PROCEDURE PAYDOC_GETEXTRABUDGET_FS2 (:DOCID, :ORGANIZATION)");
  if (IBSqlListVBS0.UseDebug())
    IBSqlListVBS0.WriteLog(QStringLiteral("EXECUTE PROCEDURE PAYDOC_GETEXTRABUDGET_FS2 (%1, %2)").arg(FDocId).arg(organization));
  db::Statement s(IBTransactRegDoc, kCall);
  s.param(QStringLiteral("DOCID")).setInt(FDocId);
  s.param(QStringLiteral("ORGANIZATION")).setInt(organization);
  s.execute();
  const qint64 rest = currencyOf(s.field(QStringLiteral("OSTATOK")));
  if (IBTransactRegDoc.active()) IBTransactRegDoc.commit();
  return rest;
}

// ---- field checks

bool RegDocVBS0Model::CheckPersonalNumber(bool focus) {
  const bool ok = !EditorText(QStringLiteral("dbePersonalNumber")).trimmed().isEmpty();
  SetErrorState(kPersonalNumberText, ok);
  if (!ok && focus && view_) view_->FocusEditor(QStringLiteral("dbePersonalNumber"));
  return ok;
}

bool RegDocVBS0Model::CheckOwnAccount(bool focus) {
  bool ok = true;
  if (DocCode() <= 2) {
    const QString org = EditorText(QStringLiteral("dbeOrganization")).trimmed();
    data::Query& q = ibqGetBankAccProv;
    q.Close();
    q.ParamByName(QStringLiteral("FinId")).SetAsInteger(FinId());
    q.ParamByName(QStringLiteral("Organization")).SetValue(org.isEmpty() ? QVariant() : QVariant(org));
    if (!accountDateSet_) {
      // Before any fill of the own account the document's date stands for the last one.
      const data::Field* docDate = headerHasRow() ? MtDoc.FindField(QStringLiteral("DOCDATE")) : nullptr;
      q.ParamByName(QStringLiteral("DOCDATE")).SetValue(docDate && !docDate->IsNull() ? docDate->AsDate() : StartDate);
    }
    q.Open();
    const QString bank = EditorText(QStringLiteral("dbeBankCodeProvider")).trimmed();
    const QString account = EditorText(QStringLiteral("dbeAccountProvider")).trimmed();
    ok = false;
    for (q.First(); !ok && !q.Eof(); q.Next())
      ok = q.FieldByName(QStringLiteral("BANKCODEORG")).AsString().trimmed() == bank &&
           q.FieldByName(QStringLiteral("ACCOUNTORG")).AsString().trimmed() == account;
  }
  SetErrorState(kOwnAccountText, ok);
  if (!ok && focus && view_) view_->FocusEditor(QStringLiteral("dbeAccountProvider"));
  if (headerText("BANKCODEPROVIDER").trimmed().isEmpty() || headerText("ACCOUNTPROVIDER").trimmed().isEmpty() ||
      headerText("ORGANIZATION").trimmed().isEmpty())
    RemoveError(kOwnAccountText);
  return ok;
}

bool RegDocVBS0Model::CheckAccountNotClosed(bool focus) {
  data::Query& q = ibqCheckProvider;
  q.Close();
  q.ParamByName(QStringLiteral("Account")).SetAsString(headerText("ACCOUNTPROVIDER"));
  q.ParamByName(QStringLiteral("BankCode")).SetAsString(headerText("BANKCODEPROVIDER"));
  q.Open();
  const bool ok = q.IsEmpty() || q.FieldByName(QStringLiteral("ACCOUNTSTATE")).AsInteger() == 0;
  q.Close();
  SetErrorState(kAccountClosedText, ok);
  if (!ok && focus && view_) view_->FocusEditor(QStringLiteral("dbeAccountProvider"));
  return ok;
}
