#include "paydocs/regdoc_save_rules.h"

#include <QCoreApplication>

#include "common/wait_cursor.h"
#include "core/app_settings.h"
#include "data/field.h"
#include "paydocs/identif_number.h"
#include "paydocs/paydoc_checks.h"
#include "paydocs/paydoc_rows.h"

using SaveRun = RegDocVBS0Model::SaveRun;

namespace {

const data::LocateOptions kNoCase{true, false};

const QString kBankCode = QStringLiteral("dbeBankCodeProvider");
const QString kAccount = QStringLiteral("dbeAccountProvider");
const QString kProviderUnp = QStringLiteral("dbeProviderUNN");
const QString kBenefStatus = QStringLiteral("EdComboBENEFICIARYSTATUS");
const QString kFBenefUnp = QStringLiteral("EdFBENEF_UNN");
const QString kFBenefName = QStringLiteral("EdFBENEF_NAME");
const QString kFBenefStatus = QStringLiteral("ComboFBenef_Status");
const QString kFBenefIdentif = QStringLiteral("EdFBENEF_IDENTIF");
const QString kRefGrid = QStringLiteral("FramePayDocRef.Grd");

bool blank(const QString& s) { return s.trimmed().isEmpty(); }

}  // namespace

QString RegDocSaveRules::text(const char* field) const {
  if (!m_.MtDoc.Active() || m_.MtDoc.IsEmpty()) return {};
  const data::Field* f = m_.MtDoc.FindField(QLatin1String(field));
  return f ? f->AsString() : QString();
}

// The first occurrence of the text in the untrimmed account begins at its ninth character.
bool RegDocSaveRules::at9(const QString& what) const { return text("ACCOUNTPROVIDER").indexOf(what) == 8; }

TTypePayDoc RegDocSaveRules::RuleKind(TTypePayDoc kind) const {
  if (variant_ == RegDocVariant::Budget)
    return kind == TTypePayDoc::tpdVbs2Hlp ? TTypePayDoc::tpdUnknown : kind;
  // The off-budget windows do not use the financing-source and off-system kinds.
  if (kind == TTypePayDoc::tpdfin || kind == TTypePayDoc::tpdVsys) return TTypePayDoc::tpdPayOther;
  if (kind == TTypePayDoc::tpdVbs2Hlp && variant_ != RegDocVariant::VbsBo) return TTypePayDoc::tpdUnknown;
  return kind;
}

void RegDocSaveRules::FilterBenef(const QString& filter) {
  data::MemTable& t = dm_.MtVBenef;
  if (!t.Filtered()) {
    t.SetFiltered(false);
    t.SetFilter(filter);
    t.SetFiltered(!filter.isEmpty());
  } else if (t.Filter() != filter) {
    t.SetFiltered(false);
    QCoreApplication::processEvents();
    t.SetFilter(filter);
    t.SetFiltered(!filter.isEmpty());
  }
}

void RegDocSaveRules::openBenef() {
  TSIBSQLItem* item = dm_.VBenefItem;
  if (!item || item->IsOpen(true)) return;
  WaitCursor hourglass;
  item->Open();
}

bool RegDocSaveRules::Run(SaveRun& run) {
  if (!beneficiaryInLists(run)) return false;
  if (!status3013(run)) return false;
  if (variant_ != RegDocVariant::Budget) openBenef();
  if (IsAgencyAccount(m_.FDocItem)) {
    if (!agencyMustBeEmpty(run)) return false;
  } else if (!actualBeneficiary(run)) {
    return false;
  }
  return references(run);
}

// ---- 1. the beneficiary in the beneficiary lists

bool RegDocSaveRules::beneficiaryInLists(SaveRun& run) {
  if (variant_ != RegDocVariant::Budget) {
    if (!listedBeneficiary(run)) return false;
    if (variant_ == RegDocVariant::VbsBo && text("NALOGFLAG").trimmed() == QLatin1String("3") && !m_.IsTreasuryAccount())
      return m_.SaveCode(run, -156, kAccount);
    return true;
  }
  if (m_.DocCode() == 3) return listedBeneficiary(run);
  if (m_.DocCode() != 1) return true;

  // A payment to the organisation's own account: one of its accounts open on the working date.
  data::Query& q = m_.ibqGetBankAccProv;
  q.Close();
  const data::Field& docDate = m_.MtDoc.FieldByName(QStringLiteral("DOCDATE"));
  q.ParamByName(QStringLiteral("FinId")).SetAsInteger(m_.FinId());
  q.ParamByName(QStringLiteral("Organization")).SetAsString(text("ORGANIZATION"));
  q.ParamByName(QStringLiteral("DOCDATE")).SetValue(docDate.IsNull() ? QVariant() : QVariant(docDate.AsDate()));
  q.Open();
  const QDate workDate = WorkDate.date();
  bool found = false;
  for (q.First(); !found && !q.Eof(); q.Next()) {
    const data::Field& finish = q.FieldByName(QStringLiteral("FINISHDATE"));
    if (!finish.IsNull() && finish.AsDate() < workDate) continue;
    found = q.FieldByName(QStringLiteral("BANKCODEORG")).AsString() == text("BANKCODEPROVIDER") &&
            q.FieldByName(QStringLiteral("ACCOUNTORG")).AsString() == text("ACCOUNTPROVIDER") &&
            q.FieldByName(QStringLiteral("UNN")).AsString() == text("UNPPROVIDER");
  }
  q.Close();
  return found || m_.SaveCode(run, -154, kBankCode);
}

bool RegDocSaveRules::listedBeneficiary(SaveRun& run) {
  const QString filter = m_.ProviderFilterOfKind(m_.TypePayDoc());
  if (dm_.VBenefItem && !dm_.VBenefItem->MemTable()->Active()) dm_.VBenefItem->Reopen();
  FilterBenef(filter);
  data::MemTable& benef = dm_.MtVBenef;
  const QString flag = text("NALOGFLAG").trimmed();
  const int nalogFlag = flag.isEmpty() ? 0 : flag.toInt();
  bool found = true;
  if (nalogFlag == 0 || nalogFlag == 1)
    found = benef.Active() && benef.Locate(QStringLiteral("UNN;Account;BankCode"),
                                           QVariantList{text("UNPPROVIDER"), text("ACCOUNTPROVIDER"), text("BANKCODEPROVIDER")},
                                           kNoCase);
  else if (nalogFlag == 2)
    found = benef.Active() &&
            benef.Locate(QStringLiteral("UNN;BankCode"), QVariantList{text("UNPPROVIDER"), text("BANKCODEPROVIDER")}, kNoCase);
  return found || m_.SaveCode(run, -154, kProviderUnp);
}

// ---- 2. the status of 3013 accounts

bool RegDocSaveRules::status3013(SaveRun& run) {
  if (at9(QStringLiteral("3013")) && text("BENEFICIARYSTATUS") != QLatin1String("INI"))
    return m_.SaveCode(run, -162, kBenefStatus);
  return true;
}

// ---- 3. collecting agencies: no actual beneficiary

bool RegDocSaveRules::agencyMustBeEmpty(SaveRun& run) {
  if (!blank(text("FBENEF_UNN")) && !m_.SaveCode(run, -149, kFBenefUnp)) return false;
  if (!text("FBENEF_STATUS").isEmpty() && !m_.SaveCode(run, -150, kFBenefStatus)) return false;
  if (!text("FBENEF_NAME").isEmpty() && !m_.SaveCode(run, -155, kFBenefName)) return false;
  return true;
}

// ---- 4. the actual beneficiary by kind

bool RegDocSaveRules::actualBeneficiary(SaveRun& run) {
  switch (RuleKind(m_.TypePayDoc())) {
    case TTypePayDoc::tpdPayOther:
      if (at9(QStringLiteral("360297")) || at9(QStringLiteral("360097")))
        return listedActualBeneficiary(run, QStringLiteral("[FB] = 'VB1_FB'"), false);
      if (!agencyMustBeEmpty(run)) return false;
      if (text("FBENEF_STATUS") == QLatin1String("INP") && blank(m_.EditorText(kFBenefIdentif)))
        return m_.SaveCode(run, -142, kFBenefIdentif);
      return true;

    case TTypePayDoc::tpdNalog:
      if (blank(text("FBENEF_UNN")) && !m_.SaveCode(run, -147, kFBenefUnp)) return false;
      FilterBenef(QStringLiteral("(([FB] = 'MB_FB ') or ([FB] = 'RB_FB ')) and ([BANKCODE] = ") + m_.BankAccountTail());
      if (!(dm_.MtVBenef.Active() && dm_.MtVBenef.Locate(QStringLiteral("UNN"), text("FBENEF_UNN"), kNoCase)) &&
          !m_.SaveCode(run, -141, kFBenefUnp))
        return false;
      if (blank(text("FBENEF_NAME")) && !m_.SaveCode(run, -145, kFBenefName)) return false;
      if (blank(text("FBENEF_STATUS")) && !m_.SaveCode(run, -144, kFBenefStatus)) return false;
      return true;

    case TTypePayDoc::tpdPers:
      return person(run);

    case TTypePayDoc::tpdfin:
      if (at9(QStringLiteral("3602")) || at9(QStringLiteral("3600")))
        return listedActualBeneficiary(run, QStringLiteral("([FB] = 'PR_FB ') or ([FB] = 'MB_FB ')"), true);
      return agencyMustBeEmpty(run);

    case TTypePayDoc::tpdVsys:
      if (at9(QStringLiteral("3602")) || at9(QStringLiteral("3600")))
        return listedActualBeneficiary(
            run, QStringLiteral("(([FB] = 'MB_FB ') or ([FB] = 'RB_FB ') or ([FB] = 'PR_FB '))"), true);
      return agencyMustBeEmpty(run);

    case TTypePayDoc::tpdVbs2Hlp:
      FilterBenef(QStringLiteral("(([FB] = 'MB_FB ') or ([FB] = 'RB_FB ')) and ([BANKCODE] = ") + m_.BankAccountTail() +
                  QStringLiteral(" or ([FB] = 'EQ_ACC')"));
      if (!(dm_.MtVBenef.Active() && dm_.MtVBenef.Locate(QStringLiteral("UNN"), text("FBENEF_UNN"), kNoCase)) &&
          !m_.SaveCode(run, -141, kFBenefUnp))
        return false;
      if (blank(text("FBENEF_NAME")) && !m_.SaveCode(run, -145, kFBenefName)) return false;
      if (blank(text("FBENEF_STATUS")) && !m_.SaveCode(run, -144, kFBenefStatus)) return false;
      return true;

    default:
      return true;
  }
}

// An account of a listed recipient: the account is sought in the first filter's rows; when it
// is there, the actual beneficiary must be the one listed with the bank and the account.
bool RegDocSaveRules::listedActualBeneficiary(SaveRun& run, const QString& firstFilter, bool appendTail) {
  data::MemTable& benef = dm_.MtVBenef;
  FilterBenef(firstFilter);
  if (!benef.Active() || !benef.Locate(QStringLiteral("Account"), text("ACCOUNTPROVIDER"), kNoCase)) return true;
  if (appendTail)
    FilterBenef(benef.Filter() + QStringLiteral(" and ([BANKCODE] = ") + m_.BankAccountTail());
  else
    FilterBenef(QStringLiteral("([FB] = 'VB1_FB') and ([BANKCODE] = ") + m_.BankAccountTail());
  if (!benef.Locate(QStringLiteral("UNN;Account;BankCode"),
                    QVariantList{text("FBENEF_UNN"), text("ACCOUNTPROVIDER"), text("BANKCODEPROVIDER")}, kNoCase))
    return m_.SaveCode(run, -141, kFBenefUnp);
  if (text("FBENEF_NAME").isEmpty() && !m_.SaveCode(run, -145, kFBenefName)) return false;
  if (text("FBENEF_STATUS").isEmpty() && !m_.SaveCode(run, -144, kFBenefStatus)) return false;
  return true;
}

bool RegDocSaveRules::person(SaveRun& run) {
  if (m_.Controls.Identif == IdentifMode::Unp) {
    const QString unp = text("FBENEF_UNN");
    if (!unp.isEmpty()) {
      if (CheckFBenefUnn(m_.FDocItem)) {
        if (unp == QLatin1String("511111111") && !m_.SaveCode(run, -161, QStringLiteral("RBUnp"))) return false;
      } else if (!m_.SaveCode(run, -141, kFBenefUnp)) {
        return false;
      }
    } else if (!m_.SaveCode(run, -147, kFBenefUnp)) {
      return false;
    }
    if (text("FBENEF_NAME").isEmpty() && !m_.SaveCode(run, -145, kFBenefName)) return false;
    return true;
  }
  const QString number = text("FBENEF_IDENTIF").trimmed();
  if (number.isEmpty()) return m_.SaveCode(run, -148, kFBenefIdentif);
  int code = 0;
  QString why;
  if (!CheckIdentifNumber(number, code, why))
    return m_.SaveCodeText(run, -160, why + QStringLiteral("\r\n"), QString(), kFBenefIdentif);
  return true;
}

// ---- 5. referred documents

bool RegDocSaveRules::references(SaveRun& run) {
  if (!m_.FRefItem || !m_.FRefItem->IsOpen(true)) return true;
  if (HasDuplicateRefRows(m_.MTRef, m_.MtTemp) && !m_.SaveCode(run, -146, kRefGrid)) return false;
  if (!RefTypesKnown(m_.FRefItem) && !m_.SaveCode(run, -152, kRefGrid)) return false;
  if (m_.MTRef.RecordCount() > 5 && !m_.SaveCode(run, -159, kRefGrid)) return false;
  return true;
}
