// The accounting program's file of one payment document (TDMMnuGrdEh::CreateInBuxFile).
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>

#include "common/codec.h"
#include "common/encodable.h"
#include "common/file_dialog.h"
#include "common/file_errors.h"
#include "common/format.h"
#include "common/msgbox.h"
#include "core/dm.h"
#include "core/dm_rules.h"
#include "framework/sib_sql_list.h"
#include "framework/ui/dm_mnu_grd_eh.h"

namespace {

constexpr QChar kFieldEnd = QChar(2);
constexpr QChar kRecordEnd = QChar(3);

// The header record: the document's fields in the reader's order, then the five reference
// slots "type*date*number" (empty for a missing row), then the record's end.
const QStringList& headerTemplate() {
  static const QStringList lines = [] {
    QStringList t{QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?>"),
                  QStringLiteral("<BUXDOC type=\"row\" itemname=\"Doc\">"),
                  QStringLiteral("  <Field1 type=\"data\" keyword=\"TYPEID\" separatorcode=\"2\">1</Field1>")};
    const struct {
      const char* field;
      const char* type;
      int length;
    } fields[] = {{"Organization", "integer", 0},     {"DocCode", "integer", 0},          {"PersonalNumber", "integer", 0},
                  {"DocDate", "date", 10},            {"BANKCODEPROVIDER", "string", 11}, {"ACCOUNTPROVIDER", "string", 28},
                  {"NAMEPROVIDER", "string", 255},    {"UNPPROVIDER", "string", 9},       {"Assignment1", "string", 255},
                  {"Assignment2", "string", 255},     {"VIEWOPERATION", "string", 2},     {"AssignmentSymbol", "string", 5},
                  {"DateCommidity", "date", 10},      {"ORDERSYMBOL", "integer", 0},      {"NALOGFLAG", "integer", 0},
                  {"AllSumm", "currency", 0},         {"UNN2", "string", 9},              {"VBSGRP", "string", 4},
                  {"KODKNP", "", -1},                 {"BENEFICIARYSTATUS", "string", 3}, {"KODPUR", "string", 4},
                  {"MASKFS", "integer", 0},           {"FBENEF_UNN", "string", 9},        {"FBENEF_STATUS", "string", 3},
                  {"FBENEF_NAME", "string", 140},     {"FBENEF_IDENTIF", "string", 14}};
    int n = 2;
    for (const auto& f : fields) {
      QString typed;
      if (f.length >= 0)
        typed = QStringLiteral(" fieldtype=\"%1\" fieldlength=\"%2\"").arg(QLatin1String(f.type)).arg(f.length);
      t << QStringLiteral("  <Field%1 type=\"data\" itemname=\"Doc\" fieldname=\"%2\"%3 separatorcode=\"2\"/>")
               .arg(n++)
               .arg(QLatin1String(f.field), typed);
    }
    for (int slot = 0; slot < 5; ++slot) {
      t << QStringLiteral("  <RefItem%1 type=\"row\" rownum=\"%1\" itemname=\"DocRef\" separatorcode=\"2\">").arg(slot)
        << QStringLiteral("    <TYPE_DOC_REF type=\"data\" itemname=\"DocRef\" fieldname=\"TYPE_DOC_REF\" fieldtype=\"string\" "
                          "fieldlength=\"4\" separatorcode=\"42\"/>")
        << QStringLiteral("    <DATA_DOC_REF type=\"data\" itemname=\"DocRef\" fieldname=\"DATA_DOC_REF\" fieldtype=\"date\" "
                          "fieldlength=\"10\" separatorcode=\"42\"/>")
        << QStringLiteral("    <NUMBER_DOC_REF type=\"data\" itemname=\"DocRef\" fieldname=\"NUMBER_DOC_REF\" "
                          "fieldtype=\"string\" fieldlength=\"35\" separatorcode=\"2\"/>")
        << QStringLiteral("  </RefItem%1>").arg(slot);
    }
    t << QStringLiteral("  <Field32e type=\"data\" separatorcode=\"3\"/>") << QStringLiteral("</BUXDOC>");
    return t;
  }();
  return lines;
}

// One row record: the record type, the document's organisation and personal number (which
// tie the row to its header), the ten classification codes, the amount, the record's end.
const QStringList& rowsTemplate() {
  static const QStringList lines = [] {
    QStringList t{QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?>"),
                  QStringLiteral("<BuxDocscores type=\"table\" itemname=\"DocScores\">"),
                  QStringLiteral("  <BuxItem type=\"row\" rownum=\"-1\" itemname=\"DocScores\">"),
                  QStringLiteral("    <Field1 type=\"data\" keyword=\"TYPEID\" separatorcode=\"2\">2</Field1>"),
                  QStringLiteral("    <Field2 type=\"data\" itemname=\"Doc\" fieldname=\"Organization\" fieldtype=\"integer\" "
                                 "fieldlength=\"0\" separatorcode=\"2\"/>"),
                  QStringLiteral("    <Field3 type=\"data\" itemname=\"Doc\" fieldname=\"PersonalNumber\" fieldtype=\"integer\" "
                                 "fieldlength=\"0\" separatorcode=\"2\"/>")};
    const char* codes[] = {"CHAPTER", "SECTION", "SUBSECTION", "DVIEW",   "PARAGRAPH",
                           "PROGRAM", "SUBPROGRAM", "ARTICLE", "SUBARTICLE", "ITEM"};
    int n = 4;
    for (const char* c : codes)
      t << QStringLiteral("    <Field%1 type=\"data\" itemname=\"DocScores\" fieldname=\"%2\" fieldtype=\"integer\" "
                          "fieldlength=\"0\" separatorcode=\"2\"/>")
               .arg(n++)
               .arg(QLatin1String(c));
    t << QStringLiteral("    <Field14 type=\"data\" itemname=\"DocScores\" fieldname=\"TOTALSUM\" fieldtype=\"currency\" "
                        "fieldlength=\"0\" separatorcode=\"2\"/>")
      << QStringLiteral("    <Field15 type=\"data\" separatorcode=\"3\"/>") << QStringLiteral("  </BuxItem>")
      << QStringLiteral("</BuxDocscores>");
    return t;
  }();
  return lines;
}

// The reference rows as a table of their own; kept beside the others, the file does not use it.
const QStringList& refsTemplate() {
  static const QStringList lines = {
      QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?>"),
      QStringLiteral("<BuxDocRef type=\"table\" itemname=\"DocRef\">"),
      QStringLiteral("  <RefItem type=\"row\" rownum=\"-1\" itemname=\"DocRef\">"),
      QStringLiteral("    <TYPE_DOC_REF type=\"data\" itemname=\"DocRef\" fieldname=\"TYPE_DOC_REF\" fieldtype=\"string\" "
                     "fieldlength=\"4\" separatorcode=\"42\"/>"),
      QStringLiteral("    <DATA_DOC_REF type=\"data\" itemname=\"DocRef\" fieldname=\"DATA_DOC_REF\" fieldtype=\"date\" "
                     "fieldlength=\"10\" separatorcode=\"42\"/>"),
      QStringLiteral("    <NUMBER_DOC_REF type=\"data\" itemname=\"DocRef\" fieldname=\"NUMBER_DOC_REF\" fieldtype=\"string\" "
                     "fieldlength=\"35\" separatorcode=\"2\"/>"),
      QStringLiteral("  </RefItem>"),
      QStringLiteral("</BuxDocRef>"),
  };
  return lines;
}

// The character of a node's separator code; none for a missing or unreadable code.
std::optional<QChar> separatorOf(const XmlNode* node, const QString& attribute) {
  if (!node->hasAttribute(attribute)) return std::nullopt;
  bool ok = false;
  const int code = node->attribute(attribute).trimmed().toInt(&ok);
  if (!ok || code < 0 || code > 0xFFFF) return std::nullopt;
  return QChar(char16_t(code));
}

// Amounts as their exact shortest decimal with ".", whatever the program's formats say.
QString amountText(qint64 units) {
  TFormatSettings fs;
  fs.DecimalSeparator = u'.';
  fs.ThousandSeparator = QChar();
  return CurrToStr(units, fs);
}

// Keeps a table's current row and its controls quiet for the length of a walk, whatever way
// the walk ends.
class KeepPosition {
 public:
  explicit KeepPosition(TSIBSQLItem* item) : table_(item && item->IsOpen(true) ? item->MemTable() : nullptr) {
    if (!table_) return;
    mark_ = table_->GetBookmark();
    table_->DisableControls();
  }
  ~KeepPosition() {
    if (!table_) return;
    try {
      if (table_->Active() && table_->BookmarkValid(mark_)) table_->GotoBookmark(mark_);
    } catch (...) {
      // The row went away during the walk: the cursor stays where the walk left it.
    }
    table_->EnableControls();
  }
  KeepPosition(const KeepPosition&) = delete;
  KeepPosition& operator=(const KeepPosition&) = delete;
  data::MemTable* table() const { return table_; }

 private:
  data::MemTable* table_;
  data::Bookmark mark_ = 0;
};

// "№ N" of the list's document, for a message.
QString buxDocNumber(TSIBSqlList* list) {
  TSIBSQLItem* doc = list ? list->ItemByName(QStringLiteral("Doc")) : nullptr;
  const data::MemTable* t = doc ? doc->MemTable() : nullptr;
  const data::Field* number = t && t->Active() ? t->FindField(QStringLiteral("DOCNUMBER")) : nullptr;
  return number ? number->AsString() : QString();
}

// The caption the operator knows a column by.
QString buxFieldCaption(const QString& fieldName) {
  static const QHash<QString, QString> captions = {
      {QStringLiteral("NAMEPROVIDER"), QStringLiteral("Наименование бенефициара")},
      {QStringLiteral("ASSIGNMENT1"), QStringLiteral("Назначение платежа")},
      {QStringLiteral("ASSIGNMENT2"), QStringLiteral("Назначение платежа")},
      {QStringLiteral("FBENEF_NAME"), QStringLiteral("Наименование фактического бенефициара")},
      {QStringLiteral("FBENEF_IDENTIF"), QStringLiteral("Идентификатор фактического бенефициара")},
      {QStringLiteral("NUMBER_DOC_REF"), QStringLiteral("Номер ссылочного документа")},
      {QStringLiteral("TYPE_DOC_REF"), QStringLiteral("Тип ссылочного документа")},
      {QStringLiteral("ACCOUNTPROVIDER"), QStringLiteral("Счет")},
      {QStringLiteral("BANKCODEPROVIDER"), QStringLiteral("Банк")},
  };
  return captions.value(fieldName.trimmed().toUpper(), fieldName.trimmed());
}

}  // namespace

void TDMMnuGrdEh::initBuxTemplates() {
  ListCol.Add(QStringLiteral("BuxDocH"), headerTemplate());
  ListCol.Add(QStringLiteral("BuxDocS"), rowsTemplate());
  ListCol.Add(QStringLiteral("BuxDocR"), refsTemplate());
  SXMLLoad.XMLDocWork = &XMLDocW;
  SXMLLoad.XMLShablon = &XMLSh;
  SXMLLoad.OnGetData = [this](TSXMLLoader& sender, XmlNode* node, QString& value) { SXMLLoadGetData(sender, node, value); };
  SXMLLoad.OnDataCheckByShablon = [this](TSXMLLoader& sender, XmlNode* shNode, XmlNode* outNode, TSIBSQLItem* item,
                                         const QString& fieldName) {
    SXMLLoadDataCheckByShablon(sender, shNode, outNode, item, fieldName);
  };
  // A column the item lacks still takes its place in the record, so that the fields after
  // it stay where the reader looks for them.
  SXMLLoad.OnDataNotFound = [this](TSXMLLoader&, XmlNode* node, TSIBSQLItem*, const QString&) {
    if (BuxLines.isEmpty()) BuxLines.append(QString());
    if (const auto sep = separatorOf(node, QStringLiteral("separatorcode"))) BuxLines.last() += *sep;
  };
}

void TDMMnuGrdEh::SXMLLoadGetData(TSXMLLoader&, XmlNode* node, QString& dataValue) {
  if (!node) return;
  if (AnsiSameText(node->attribute(QStringLiteral("keyword")).trimmed(), QStringLiteral("TYPEID"))) {
    dataValue = node->text();
    if (BuxLines.isEmpty()) BuxLines.append(QString());
    BuxLines.last() += dataValue;
  }
  if (const auto sep = separatorOf(node, QStringLiteral("separatorcode"))) {
    if (BuxLines.isEmpty()) BuxLines.append(QString());
    BuxLines.last() += *sep;
  } else if (const auto line = separatorOf(node, QStringLiteral("separatorcode_vk"))) {
    BuxLines.append(QString(*line));
  }
}

void TDMMnuGrdEh::SXMLLoadDataCheckByShablon(TSXMLLoader&, XmlNode* shNode, XmlNode* outNode, TSIBSQLItem* item,
                                             const QString& fieldName) {
  if (!shNode || !outNode) return;
  QString value = outNode->text();
  const data::Field* field = item && item->MemTable() ? item->MemTable()->FindField(fieldName) : nullptr;
  const bool hasValue = field && !field->IsNull();
  const QString type = shNode->attribute(QStringLiteral("fieldtype")).trimmed().toLower();
  if (type == QLatin1String("currency")) {
    if (hasValue && data::IsExactNumberType(field->DataType()))
      value = amountText(field->AsCurrency());
    else if (hasValue && field->DataType() == data::FieldType::Float)
      value = amountText(CurrencyFromDouble(field->AsFloat()));
    else
      value.replace(u',', u'.');
  } else if (type == QLatin1String("date")) {
    if (hasValue && data::IsDateTimeType(field->DataType()) && field->DataType() != data::FieldType::Time)
      value = field->AsDateTime().date().toString(QStringLiteral("dd.MM.yyyy"));
    QString rest = value;
    rest.remove(u'0').remove(u':');
    if (rest.isEmpty()) value.clear();
  }
  if (AnsiSameText(fieldName.trimmed(), QStringLiteral("MASKFS"))) {
    // The reader keeps the mask's place: a document without a readable mask gets an empty
    // field, never a missing one.
    bool ok = false;
    const int mask = value.trimmed().toInt(&ok);
    value = ok ? QString::number(mask >> 1) : QString();
  }
  // A byte of the format inside a text would split its field or record for the reader; "*"
  // splits a reference slot.
  const bool refSlot = item && AnsiSameText(item->Name, QStringLiteral("DocRef"));
  if (buxRefusal_.isEmpty() && (value.contains(kFieldEnd) || value.contains(kRecordEnd) || (refSlot && value.contains(u'*'))))
    buxRefusal_ = QStringLiteral("Документ № %1 не выгружен в файл бухгалтерской программы: поле \"%2\" содержит знак "
                                 "%3, которым в файле разделяются %4. Исправьте текст поля.")
                      .arg(buxDocNumber(SXMLLoad.SIBList), buxFieldCaption(fieldName),
                           value.contains(u'*') && refSlot ? QStringLiteral("\"*\"")
                                                           : QStringLiteral("с кодом %1").arg(value.contains(kFieldEnd) ? 2 : 3),
                           value.contains(u'*') && refSlot ? QStringLiteral("части ссылочного документа")
                                                           : QStringLiteral("поля и записи"));
  BuxReplaced = win1251::unencodable(BuxReplaced + value);
  if (BuxLines.isEmpty()) BuxLines.append(QString());
  BuxLines.last() += value;
  if (const auto sep = separatorOf(shNode, QStringLiteral("separatorcode"))) BuxLines.last() += *sep;
}

QString TDMMnuGrdEh::BuildBuxText() {
  if (BuxLines.isEmpty()) return {};
  QString text = BuxLines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
  const QString breakLine = QStringLiteral("\r\n");
  for (QChar end : {kFieldEnd, kRecordEnd}) {
    text.replace(breakLine + end, QString(end));
    text.replace(end + breakLine, QString(end));
  }
  return text;
}

std::optional<QString> TDMMnuGrdEh::BuxFileText(TSIBSqlList* sqlList, TSIBSQLItem* rowsItem, TSIBSQLItem* refItem) {
  TStringsItem* header = ListCol.FindList(QStringLiteral("BuxDocH"));
  if (!header) return std::nullopt;
  BuxLines.clear();
  BuxReplaced.clear();
  buxRefusal_.clear();
  SXMLLoad.SIBList = sqlList;
  SXMLLoad.ListXmlShablon = header->List;
  SXMLLoad.PrepareTemplate(true);
  {
    // The reference slots move the reference rows' cursor; the user's row comes back.
    KeepPosition refs(refItem);
    SXMLLoad.BuildCheckedXML();
  }
  TStringsItem* rows = ListCol.FindList(QStringLiteral("BuxDocS"));
  if (!rows) return std::nullopt;
  SXMLLoad.ListXmlShablon = rows->List;
  SXMLLoad.PrepareTemplate(true);
  {
    KeepPosition keep(rowsItem);
    if (data::MemTable* t = keep.table())
      for (t->First(); !t->Eof(); t->Next()) SXMLLoad.BuildCheckedXML();
  }
  if (!buxRefusal_.isEmpty()) {
    BuxLines.clear();
    throw EBuxFileError(buxRefusal_);
  }
  QString text = BuildBuxText();
  text.replace(QString(kFieldEnd) + kRecordEnd, QString(kRecordEnd));
  return text;
}

QString TDMMnuGrdEh::BuxFileName(int budget, const QString& ownerUnp) {
  const QChar letter = dmrules::LetterOfBudget(budget);
  return (letter.isNull() ? QStringLiteral("p") : QString(letter.toLower())) + ownerUnp + QStringLiteral("2121.000");
}

bool TDMMnuGrdEh::CreateInBuxFile(TSIBSqlList* sqlList, TSIBSQLItem* /*docItem*/, TSIBSQLItem* rowsItem,
                                  TSIBSQLItem* refItem) {
  const std::optional<QString> text = BuxFileText(sqlList, rowsItem, refItem);
  if (!text) return false;
  if (!BuxReplaced.isEmpty())
    MsgBox(QStringLiteral("Знаков %1 нет в кодировке windows-1251: в файле бухгалтерской программы они будут заменены "
                          "знаком \"?\".")
               .arg(win1251::unencodableList(BuxReplaced)),
           QString(), mb::OK | mb::ICONWARNING);
  FileDialogRequest request;
  request.mode = FileDialogRequest::Save;
  request.filter = QStringLiteral("*");
  request.fileName = BuxFileName(DM ? DM->Budget : 0, DM ? DM->OwnerUnp : QString());
  request.initialDir = BuxInitialDir;
  const std::optional<FileDialogResult> chosen = ExecuteFileDialog(request);
  if (!chosen || chosen->fileName.isEmpty()) return false;
  QSaveFile file(chosen->fileName);
  const QByteArray bytes = win1251::fromUnicode(*text);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    const QString reason = file.errorString();
    file.cancelWriting();
    throw EFCreateError(chosen->fileName, reason);
  }
  BuxInitialDir = QFileInfo(chosen->fileName).absolutePath();
  return true;
}
