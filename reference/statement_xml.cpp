#include "reference/statement_xml.h"

#include <QDateTime>

#include "common/format.h"
#include "common/strutils.h"

namespace {

const char* const kHeader[] = {"TreasuryCode",   "FinId",        "DateBegin", "DateEnd",    "FinDeptAccount", "DateLastMoving",
                               "CurrencyCode",   "inOstatok",    "outOstatok", "TotalDebet", "TotalCredit"};
const char* const kPayment[] = {"DateBank",   "BankCode", "Account", "DocNumber",  "UNP",     "NamePayer",  "Purpose",
                                "PaymentCode", "Organization", "Chapter", "Section", "SubSection", "View", "Paragraph",
                                "Program",    "SubProgram", "Article", "SubArticle", "Item",  "Debet",      "Credit"};

const QString kCodeItem = QStringLiteral("CodeItem");

// Days since 30.12.1899, the zero of the office's dates, with the time as the fraction.
double dateNumber(const data::Field& f) {
  static const QDate zero(1899, 12, 30);
  const QVariant v = f.Value();
  if (v.isNull()) return 0;
  switch (f.DataType()) {
    case data::FieldType::Date:
      return double(zero.daysTo(v.toDate()));
    case data::FieldType::Time:
      return v.toTime().msecsSinceStartOfDay() / 86400000.0;
    default: {
      const QDateTime dt = v.toDateTime();
      return double(zero.daysTo(dt.date())) + dt.time().msecsSinceStartOfDay() / 86400000.0;
    }
  }
}

void resetCopy(data::MemTable& table) {
  if (table.Active()) {
    table.SetFiltered(false);
    table.EmptyTable();
    table.Close();
  }
  table.SetFilter(QString());
  table.DeleteTable();
}

}  // namespace

QStringList TStatementXml::TemplateLines() {
  QStringList lines{QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?>"),
                    QStringLiteral("<acc_statement type=\"row\" itemname=\"findeptrepds\" rownum=\"-1\">")};
  for (const char* name : kHeader)
    lines << QStringLiteral("  <%1 type=\"data\" itemname=\"findeptrepds\" fieldname=\"%1\"/>").arg(QLatin1String(name));
  lines << QStringLiteral("  <Payments type=\"table\" itemname=\"findeptrepdsitems\">")
        << QStringLiteral("    <Payment type=\"row\" itemname=\"findeptrepdsitems\" rownum=\"-1\">");
  for (const char* name : kPayment)
    lines << QStringLiteral("      <%1 type=\"data\" itemname=\"findeptrepdsitems\" fieldname=\"%1\"/>").arg(QLatin1String(name));
  lines << QStringLiteral("    </Payment>") << QStringLiteral("  </Payments>") << QStringLiteral("</acc_statement>");
  return lines;
}

TStatementXml::TStatementXml() {
  SIBExpList.Name = QStringLiteral("SIBExpList");
  findeptrepds = SIBExpList.Items.Add();
  // The loader finds items by their display names.
  findeptrepds->Name = findeptrepds->DisplayName = QStringLiteral("findeptrepds");
  findeptrepds->SetMemTable(&MemTItog);
  findeptrepdsItems = findeptrepds->Items.Add();
  findeptrepdsItems->Name = findeptrepdsItems->DisplayName = QStringLiteral("findeptrepdsItems");
  findeptrepdsItems->SetMemTable(&MemTItems);
  MemTItog.Name = QStringLiteral("MemTItog");
  MemTItems.Name = QStringLiteral("MemTItems");
  SXMLExpSS.SIBList = &SIBExpList;
  SXMLExpSS.XMLDocWork = &XMLDoc;
  SXMLExpSS.XMLShablon = &XMLSh;
  SXMLExpSS.ListXmlShablon = TemplateLines();
  SXMLExpSS.OnNodeAcceptData = [](TSXMLLoader&, XmlNode* node, TSIBSQLItem* item, const QString& fieldName) {
    AcceptData(node, item, fieldName);
  };
}

bool TStatementXml::LoadItems(data::DataSet& table) {
  bool statement = true;
  for (data::MemTable* copy : {&MemTItog, &MemTItems}) {
    resetCopy(*copy);
    copy->LoadFromDataSet(table);
    // The structure travels without the fields' flags: the currency amounts keep theirs.
    for (int i = 0; i < copy->FieldCount(); ++i) {
      data::Field* f = copy->GetField(i);
      if (const data::Field* from = table.FindField(f->FieldName())) f->SetCurrency(from->Currency());
    }
    if (!copy->Active()) copy->Open();
    copy->First();
    statement = statement && copy->FindField(kCodeItem) != nullptr;
  }
  if (!statement) return false;
  MemTItog.SetFilter(QStringLiteral("[CodeItem] = 10"));
  MemTItog.SetFiltered(true);
  MemTItems.SetFilter(QStringLiteral("[CodeItem] = 11"));
  MemTItems.SetFiltered(true);
  MemTItog.First();
  MemTItems.First();
  return true;
}

bool TStatementXml::Build() {
  SXMLExpSS.PrepareTemplate();
  return SXMLExpSS.BuildXML();
}

// The field the template names: the statement's names as written first, then in any case.
static const data::Field* fieldNamed(const data::MemTable* table, const QString& name) {
  if (!table) return nullptr;
  for (int i = 0; i < table->FieldCount(); ++i)
    if (const data::Field* f = table->GetField(i); f->FieldName() == name) return f;
  return table->FindField(name);
}

void TStatementXml::AcceptData(XmlNode* node, TSIBSQLItem* item, const QString& fieldName) {
  const data::Field* f = item ? fieldNamed(item->MemTable(), fieldName) : nullptr;
  if (!f || !node) return;
  const data::FieldType type = f->DataType();
  if (data::IsStringType(type)) {
    node->setText(f->AsString().trimmed());
  } else if (type == data::FieldType::Float && f->Currency()) {
    // Two decimals after ",", never grouped, whatever the program's settings say.
    static const TFormatSettings money = [] {
      TFormatSettings fs;
      fs.DecimalSeparator = u',';
      fs.ThousandSeparator = QChar();
      return fs;
    }();
    node->setText(FormatFloat(QStringLiteral("0.00"), f->AsFloat(), money));
  } else if (data::IsDateTimeType(type)) {
    if (dateNumber(*f) == 0) {
      node->setText(QString());
      return;
    }
    const QDate date = type == data::FieldType::Date   ? f->Value().toDate()
                       : type == data::FieldType::Time ? QDate(1899, 12, 30)
                                                       : f->Value().toDateTime().date();
    node->setText(date.toString(QStringLiteral("dd.MM.yyyy")));
  }
}

QString TStatementXml::ProposedFileName(const QString& folder, int requestNumber, const QString& ownerUnp) {
  return AddTrailingChar(folder, u'/') + QStringLiteral("h001") + LeftPadChar(QString::number(requestNumber), u'0', 4) +
         ownerUnp + QStringLiteral(".xml");
}
