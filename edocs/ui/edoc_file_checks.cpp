#include "edocs/ui/edoc_file_checks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVarLengthArray>
#include <memory>

#include "common/edi_container.h"
#include "common/msgbox.h"
#include "common/vossel.h"
#include "common/xml_dom.h"

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The element of exactly that name: the element itself, or the first below it in document
// order. The consignment notes' names differ from each other only in letters, so case counts.
const XmlNode* findExact(const XmlNode* element, const QString& name) {
  if (!element) return nullptr;
  if (element->name() == name) return element;
  QVarLengthArray<std::pair<const XmlNode*, std::size_t>, 32> open;
  open.append({element, 0});
  while (!open.isEmpty()) {
    auto& [node, next] = open.last();
    if (next == node->children().size()) {
      open.removeLast();
      continue;
    }
    const XmlNode* c = node->children()[next++].get();
    if (!c->isElement()) continue;
    if (c->name() == name) return c;
    if (!c->children().empty()) open.append({c, 0});
  }
  return nullptr;
}

std::unique_ptr<XmlDocument> loadXmlFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw XmlReadError(QStringLiteral("Не удаётся открыть файл %1").arg(QDir::toNativeSeparators(path)).toStdString());
  auto doc = XmlDocument::parse(file.readAll());
  if (!doc)
    throw XmlReadError(QStringLiteral("Файл %1 не является XML-документом").arg(QDir::toNativeSeparators(path)).toStdString());
  return doc;
}

void errorBox(const QString& text) { MsgBox(text, QString(), mb::ICONERROR); }

struct DeliveryNote {
  QString number, date;
  bool read = false;
};

// The note's number and date, or an error box that names the file.
DeliveryNote readDeliveryNote(const XmlDocument& doc, const QString& path) {
  const XmlNode* note = findExact(doc.root(), QStringLiteral("DeliveryNote"));
  const XmlNode* number = note ? findExact(note, QStringLiteral("DeliveryNoteID")) : nullptr;
  if (!number) {
    errorBox(QStringLiteral("Неверный формат файла: \n\r") + path);
    return {};
  }
  DeliveryNote result;
  result.number = number->text().trimmed();
  if (result.number.isEmpty()) {
    errorBox(QStringLiteral("DeliveryNoteID не может быть пустым. \n\r") + path);
    return {};
  }
  const XmlNode* date = findExact(note, QStringLiteral("DeliveryNoteDate"));
  if (!date) {
    errorBox(QStringLiteral("Неверный формат файла: ") + path);
    return {};
  }
  result.date = date->text().trimmed();
  if (result.date.isEmpty()) {
    errorBox(QStringLiteral("DeliveryNoteDate не может быть пустым. \n\r") + path);
    return {};
  }
  result.read = true;
  return result;
}

// The document element's start tag: where its name begins and ends and where the tag ends
// (after its ">"); false when the bytes hold none.
struct RootTag {
  qsizetype nameStart = 0, nameEnd = 0, end = 0;
  bool selfClosing = false;
};

bool findRootTag(const QByteArray& doc, RootTag& tag) {
  const qsizetype n = doc.size();
  qsizetype i = 0;
  while (true) {
    i = doc.indexOf('<', i);
    if (i < 0 || i + 1 >= n) return false;
    if (doc[i + 1] == '?') {
      i = doc.indexOf("?>", i);
    } else if (doc.mid(i, 4) == "<!--") {
      i = doc.indexOf("-->", i);
    } else if (doc[i + 1] == '!') {
      i = doc.indexOf('>', i);
    } else {
      break;
    }
    if (i < 0) return false;
  }
  tag.nameStart = i + 1;
  qsizetype j = tag.nameStart;
  while (j < n && !isSpace(doc[j]) && doc[j] != '/' && doc[j] != '>') ++j;
  tag.nameEnd = j;
  // Attribute values may hold ">": step over them whole.
  while (j < n && doc[j] != '>') {
    if (doc[j] == '"' || doc[j] == '\'') {
      j = doc.indexOf(doc[j], j + 1);
      if (j < 0) return false;
    }
    ++j;
  }
  if (j >= n) return false;
  tag.selfClosing = doc[j - 1] == '/';
  tag.end = j + 1;
  return true;
}

void appendElement(QByteArray& out, const QByteArray& indent, const char* name, const QString& text) {
  out += indent;
  out += '<';
  out += name;
  out += '>';
  AppendXmlText(out, text);
  out += "</";
  out += name;
  out += '>';
}

}  // namespace

QString WithoutQuotes(const QString& path) {
  QString s = path;
  if (s.startsWith(QLatin1Char('"'))) s.remove(0, 1);
  if (s.endsWith(QLatin1Char('"'))) s.chop(1);
  return s;
}

QString ValidateFileName(const QString& path) {
  const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
  QStringList messages;
  if (name.size() > kMaxAttachedNameLength)
    messages << QStringLiteral("Имя файла превышает допустимую длину (128 символов)");
  QStringList found;
  for (const QChar c : QStringLiteral("\\/:*?\"<>|+&"))
    if (name.contains(c)) found << QString(c);
  if (!found.isEmpty()) messages << QStringLiteral("Имя файла содержит запрещенные символы: ") + found.join(QStringLiteral("  "));
  if (name.count(QLatin1Char('.')) > 1) messages << QStringLiteral("имя файла содержит более одного символа '.'");
  return messages.join(QStringLiteral("\r\n"));
}

QString FileNamePart(const QString& text) {
  QString part = text;
  for (QChar& c : part)
    if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control) c = QLatin1Char('_');
  return part;
}

QString PairConsignmentFiles(const QString& shipperPath, const QString& consigneePath) {
  if (!QFileInfo(shipperPath).isFile() || !QFileInfo(consigneePath).isFile()) return {};
  std::unique_ptr<XmlDocument> shipper, consignee;
  try {
    shipper = loadXmlFile(shipperPath);
    consignee = loadXmlFile(consigneePath);
  } catch (const std::exception& e) {
    errorBox(QStringLiteral("Ошибка : \n\r") + QString::fromUtf8(e.what()));
    return {};
  }
  const auto has = [](const XmlDocument& doc, const char* name) {
    return findExact(doc.root(), QLatin1String(name)) != nullptr;
  };
  const bool wbl = has(*shipper, "BLRWBL"), dln = has(*shipper, "BLRDLN");
  if (!wbl && !dln) {
    errorBox(QStringLiteral("Файл: ") + shipperPath + QStringLiteral("\n\rНе является файлом грузоотправителя."));
    return {};
  }
  const bool wbr = has(*consignee, "BLRWBR"), dnr = has(*consignee, "BLRDNR");
  if (!wbr && !dnr) {
    errorBox(QStringLiteral("Файл: ") + consigneePath + QStringLiteral("\n\rНе является файлом грузополучателя."));
    return {};
  }
  const QString prefix = wbl && wbr ? QStringLiteral("TTN") : dln && dnr ? QStringLiteral("TN") : QString();
  const DeliveryNote first = readDeliveryNote(*shipper, shipperPath);
  if (!first.read) return {};
  const DeliveryNote second = readDeliveryNote(*consignee, consigneePath);
  if (!second.read) return {};
  if (first.number != second.number || first.date != second.date) {
    errorBox(QStringLiteral("Файлы грузополучателя и отправителя не соответствуют.\r\n(не совпадают \"DeliveryNoteID\" и "
                            "\"DeliveryNoteDate\")"));
    return {};
  }
  return prefix + QLatin1Char('_') + FileNamePart(first.number) + QStringLiteral(".xml");
}

bool ActMatchesConsignment(const QString& actPath, const QString& deliveryNoteId) {
  if (!QFileInfo(actPath).isFile()) return false;
  const auto doc = loadXmlFile(actPath);
  const XmlNode* reference = findExact(doc->root(), QStringLiteral("ReferenceDocument"));
  const XmlNode* id = reference ? findExact(reference, QStringLiteral("ID")) : nullptr;
  return id && id->text() == deliveryNoteId;
}

QString ActFileName(const QString& actPath) {
  const QString name = QFileInfo(actPath).fileName();
  return name.size() > 251 ? name.left(251) + QStringLiteral(".xml") : name;
}

QByteArray AddActToContainer(const QByteArray& container, const QString& actPath, const Vossel& library) {
  RootTag root;
  if (!XmlDocument::parse(container) || !findRootTag(container, root) || root.selfClosing)
    throw XmlReadError("Контейнер товарно-транспортной накладной не является XML-документом");
  const QByteArray closing = "</" + container.mid(root.nameStart, root.nameEnd - root.nameStart);
  const qsizetype rootEnd = container.lastIndexOf(closing);
  if (rootEnd < root.end) throw XmlReadError("Контейнер товарно-транспортной накладной не является XML-документом");
  // The new children follow the last one, each after the blanks that come before the first.
  qsizetype indentEnd = root.end;
  while (indentEnd < rootEnd && isSpace(container[indentEnd])) ++indentEnd;
  const QByteArray indent = container.mid(root.end, indentEnd - root.end);
  qsizetype at = rootEnd;
  while (at > root.end && isSpace(container[at - 1])) --at;

  QString name, data;
  PackText(ActFileName(actPath), name, library);
  PackFile(actPath, data, library);
  QByteArray parts;
  appendElement(parts, indent, "FileAct", name);
  appendElement(parts, indent, "DataAct", data);
  QByteArray out = container;
  out.insert(at, parts);
  return out;
}

QByteArray WithRootId(const QByteArray& doc, const QString& id, bool addWhenMissing) {
  RootTag root;
  if (!findRootTag(doc, root)) return doc;
  const qsizetype n = doc.size();
  qsizetype j = root.nameEnd;
  QByteArray value;
  AppendXmlText(value, id, /*attribute=*/true);
  while (j < n) {
    while (j < n && isSpace(doc[j])) ++j;
    if (j >= n || doc[j] == '>' || doc[j] == '/') break;
    const qsizetype attrStart = j;
    while (j < n && doc[j] != '=' && !isSpace(doc[j]) && doc[j] != '>') ++j;
    const QByteArray name = doc.mid(attrStart, j - attrStart);
    while (j < n && isSpace(doc[j])) ++j;
    if (j >= n || doc[j] != '=') return doc;
    ++j;
    while (j < n && isSpace(doc[j])) ++j;
    if (j >= n || (doc[j] != '"' && doc[j] != '\'')) return doc;
    const char quote = doc[j];
    const qsizetype valueStart = j + 1;
    const qsizetype valueEnd = doc.indexOf(quote, valueStart);
    if (valueEnd < 0) return doc;
    if (name == "Id") {
      if (quote == '\'') value.replace('\'', "&apos;");
      QByteArray out = doc;
      out.replace(valueStart, valueEnd - valueStart, value);
      return out;
    }
    j = valueEnd + 1;
  }
  if (id.isEmpty() || !addWhenMissing) return doc;
  QByteArray out = doc;
  out.insert(root.nameEnd, " Id=\"" + value + '"');
  return out;
}
