#include "paydocs/paydoc_beneficiary.h"

#include <QComboBox>
#include <QLabel>
#include <optional>

#include "common/wait_cursor.h"
#include "core/dm.h"
#include "data/field.h"
#include "data/filter_expr.h"
#include "data/memtable.h"
#include "framework/sib_sql_list.h"
#include "paydocs/paydoc_display.h"

namespace {

data::MemTable* openTable(TSIBSQLItem* item) { return item && item->IsOpen(true) ? item->MemTable() : nullptr; }

void editRow(data::DataSet& t) {
  if (t.State() == data::DataSetState::Browse) t.Edit();
}

QString value(const data::DataSet& t, const char* name) { return t.FieldByName(QLatin1String(name)).AsString(); }

void setValue(data::DataSet& t, const char* name, const QString& v) { t.FieldByName(QLatin1String(name)).SetAsString(v); }

// The beneficiaries' list without a filter again when this goes.
class Unfiltered {
 public:
  explicit Unfiltered(data::DataSet& t) : t_(t) {}
  ~Unfiltered() {
    t_.SetFiltered(false);
    t_.SetFilter(QString());
  }
  Unfiltered(const Unfiltered&) = delete;
  Unfiltered& operator=(const Unfiltered&) = delete;

 private:
  data::DataSet& t_;
};

void filterBy(data::DataSet& t, const QString& text) {
  t.SetFiltered(false);
  t.SetFilter(text);
  t.SetFiltered(!text.isEmpty());
}

}  // namespace

bool SetAgencyActualBeneficiary(TSIBSQLItem* doc) {
  data::MemTable* t = openTable(doc);
  if (!t || !DM) return false;
  const QString bank = value(*t, "BANKCODEPROVIDER").trimmed();
  const QString account = value(*t, "ACCOUNTPROVIDER").trimmed();
  const QString unp = value(*t, "UNPPROVIDER").trimmed();
  if (bank.isEmpty() || account.isEmpty() || unp.isEmpty() || !value(*t, "FBENEF_UNN").trimmed().isEmpty())
    return false;
  data::Query& agencies = DM->QrProvAgn;
  if (!agencies.Active()) agencies.Open();
  if (!agencies.Locate(QStringLiteral("Prov_BankCode;Prov_Account;AGN_UNN"), QVariantList{bank, account, unp},
                       data::LocateOptions{true, false}))
    return false;
  const bool wasBrowsing = t->State() == data::DataSetState::Browse;
  editRow(*t);
  setValue(*t, "FBENEF_UNN", value(agencies, "AGN_UNN"));
  setValue(*t, "FBENEF_NAME", value(agencies, "AGN_NAME"));
  setValue(*t, "UNPPROVIDER", value(agencies, "Prov_UNN"));
  if (wasBrowsing) t->Post();
  return true;
}

bool FillAgencyBeneficiary(TSIBSQLItem* doc, QComboBox* combo, int kind) {
  data::MemTable* t = openTable(doc);
  if (!t || !DM) return false;
  const QString account = value(*t, "ACCOUNTPROVIDER");
  if (account.indexOf(QStringLiteral("360297")) != 8 && account.indexOf(QStringLiteral("360097")) != 8) return false;
  TSIBSQLItem* item = DM->DmSqlList.ItemByName(QStringLiteral("vBenef"));
  if (!item || !item->MemTable()) return false;
  data::MemTable& benef = *item->MemTable();
  std::optional<WaitCursor> hourglass;
  if (!item->IsOpen(false)) {
    hourglass.emplace();
    item->Open();
  }
  const Unfiltered unfiltered(benef);
  filterBy(benef, QStringLiteral("[FB] = 'VB1_FB'"));
  if (!benef.Locate(QStringLiteral("Account"), account, data::LocateOptions{true, false})) return false;

  editRow(*t);
  setValue(*t, "UNPPROVIDER", value(benef, "UNPB"));
  setValue(*t, "NAMEPROVIDER", value(benef, "NAMEB"));
  if (combo) {
    combo->setCurrentIndex(1);
    SetFBenefStatus(doc, combo);
  } else {
    setValue(*t, "FBENEF_STATUS", QStringLiteral("INN"));
  }
  const QString bank = value(*t, "BANKCODEPROVIDER");
  const QString tail = QStringLiteral("([BANKCODE] = ") + data::FilterLiteral(bank) + QStringLiteral(") and ([ACCOUNT] = ") +
                       data::FilterLiteral(account) + QLatin1Char(')');
  if (kind == 1) filterBy(benef, QStringLiteral("([FB] = 'VB1_FB') and ") + tail);
  else if (kind == 2) filterBy(benef, QStringLiteral("(([FB] = 'MB_FB ') or ([FB] = 'RB_FB ')) and ") + tail);
  else filterBy(benef, QString());

  if (benef.RecordCount() == 1) {
    benef.First();
    setValue(*t, "FBENEF_UNN", value(benef, "UNN"));
    setValue(*t, "FBENEF_NAME", value(benef, "NAME"));
  } else if (!benef.Locate(QStringLiteral("UNN;Account;BankCode"),
                           QVariantList{value(*t, "FBENEF_UNN"), account, bank}, data::LocateOptions{true, false})) {
    setValue(*t, "FBENEF_UNN", QString());
    setValue(*t, "FBENEF_NAME", QString());
    t->FieldByName(QStringLiteral("FBENEF_STATUS")).Clear();
    if (combo) combo->setCurrentIndex(0);
  }
  t->Post();
  t->Edit();
  return true;
}

void RefreshBankName(TSIBSQLItem* doc, int state) {
  data::MemTable* t = openTable(doc);
  if (!t || !DM || state > 0) return;
  if (t->Editing()) t->Post();
  QString name;
  DM->GetBankName(value(*t, "BANKCODEPROVIDER").trimmed(), name);
  name = name.toUpper().trimmed();
  if (name == value(*t, "NAMEBANKPROVIDER").toUpper().trimmed()) return;
  t->Edit();
  setValue(*t, "NAMEBANKPROVIDER", name);
  t->Post();
}

bool SetBeneficiaryStatus(TSIBSQLItem* doc, int index) {
  data::MemTable* t = openTable(doc);
  if (!t) return true;
  editRow(*t);
  switch (index) {
    case 0: setValue(*t, "BENEFICIARYSTATUS", QStringLiteral("INN")); return true;
    case 1: setValue(*t, "BENEFICIARYSTATUS", QStringLiteral("INI")); return true;
    default: return false;
  }
}

bool SetFBenefStatus(TSIBSQLItem* doc, int index) {
  data::MemTable* t = openTable(doc);
  if (!t) return true;
  editRow(*t);
  switch (index) {
    case 0: t->FieldByName(QStringLiteral("FBENEF_STATUS")).Clear(); return true;
    case 1: setValue(*t, "FBENEF_STATUS", QStringLiteral("INN")); return true;
    case 2: setValue(*t, "FBENEF_STATUS", QStringLiteral("INI")); return true;
    case 3: setValue(*t, "FBENEF_STATUS", QStringLiteral("INP")); return true;
    default: return false;
  }
}

int FBenefStatusIndex(TSIBSQLItem* doc) {
  data::MemTable* t = openTable(doc);
  if (!t) return -2;
  static const QStringList statuses = {QString(), QStringLiteral("INN"), QStringLiteral("INI"), QStringLiteral("INP")};
  return int(statuses.indexOf(value(*t, "FBENEF_STATUS").trimmed()));
}

void SetBeneficiaryStatus(TSIBSQLItem* doc, QComboBox* combo) {
  if (!openTable(doc) || !combo) return;
  SetTextColor(combo, SetBeneficiaryStatus(doc, combo->currentIndex()) ? QColor(Qt::black) : QColor(Qt::red));
}

void SetFBenefStatus(TSIBSQLItem* doc, QComboBox* combo) {
  if (!openTable(doc) || !combo) return;
  SetTextColor(combo, SetFBenefStatus(doc, combo->currentIndex()) ? QColor(Qt::black) : QColor(Qt::red));
}

void ShowFBenefStatus(TSIBSQLItem* doc, QComboBox* combo, QLabel* label) {
  const int index = FBenefStatusIndex(doc);
  if (index == -2) return;
  if (label) SetTextColor(label, index < 0 ? QColor(Qt::red) : QColor(Qt::black));
  if (index >= 0 && combo && index < combo->count()) combo->setCurrentIndex(index);
}
