#include "adapter/cs_result.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include "common/codec.h"

namespace {

bool sameName(const xmlNode* n, const char* name) {
  return n && n->type == XML_ELEMENT_NODE && xmlStrcasecmp(n->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

const xmlNode* findDeep(const xmlNode* n, const char* name) {
  for (; n; n = n->next) {
    if (sameName(n, name)) return n;
    if (const xmlNode* found = findDeep(n->children, name)) return found;
  }
  return nullptr;
}

// The element itself when it has the name, else its first direct child of that name.
const xmlNode* selfOrChild(const xmlNode* n, const char* name) {
  if (sameName(n, name)) return n;
  for (const xmlNode* c = n->children; c; c = c->next)
    if (sameName(c, name)) return c;
  return nullptr;
}

QString textOf(const xmlNode* n) {
  if (!n) return {};
  xmlChar* s = xmlNodeGetContent(n);
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(s)).trimmed();
  xmlFree(s);
  return text;
}

// Blanks and control characters off both ends, as the service pads its texts.
QString trimControls(const QString& s) {
  qsizetype b = 0, e = s.size();
  while (b < e && s[b].unicode() <= ' ') ++b;
  while (e > b && s[e - 1].unicode() <= ' ') --e;
  return s.mid(b, e - b);
}

}  // namespace

QList<CSReportSigner> ReadCSVerifyReport(const QByteArray& xml) {
  QList<CSReportSigner> signers;
  if (xml.isEmpty()) return signers;
  xmlDoc* doc = xmlReadMemory(xml.constData(), static_cast<int>(xml.size()), nullptr, nullptr,
                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (!doc) return signers;
  const xmlNode* root = xmlDocGetRootElement(doc);
  const xmlNode* report = root ? findDeep(root, "SignatureVerifyingReport") : nullptr;
  if (report && (report == root || report->parent == root)) {
    for (const xmlNode* c = report->children; c; c = c->next) {
      if (c->type != XML_ELEMENT_NODE) continue;
      CSReportSigner s;
      xmlChar* code = xmlGetProp(c, reinterpret_cast<const xmlChar*>("ReturnCode"));
      bool ok = false;
      const int value = code ? QString::fromUtf8(reinterpret_cast<const char*>(code)).trimmed().toInt(&ok) : 0;
      xmlFree(code);
      s.ReturnCode = ok ? value : -1;
      s.OutMessage = textOf(selfOrChild(c, "Message"));
      signers << s;
    }
  }
  xmlFreeDoc(doc);
  return signers;
}

int FormatCSResult(int operation, QByteArray& message, int status, CSGeneration generation) {
  QString text;
  int code = status;
  if (status >= -8 && status <= -1) text = CSErrorText(status);

  bool hasSigners = false;
  bool tookSigner = false;
  if ((operation == csoSignXml || operation == csoVerifyXml) && code == 0) {
    const QList<CSReportSigner> signers = ReadCSVerifyReport(message);
    hasSigners = !signers.isEmpty();
    for (const CSReportSigner& s : signers) {
      code = s.ReturnCode;
      if (code != 0) {
        text = s.OutMessage;
        tookSigner = true;
        break;
      }
    }
  }

  if (generation == CSGeneration::Old33) {
    if (!message.isEmpty() && code == 0 && !hasSigners) {
      QByteArray head = message.left(4);
      head.resize(4, '\0');
      code = ReadCSInt(head.constData()) + 256;
      text = trimControls(win1251::toUnicode(message.mid(4)));
    }
  } else {
    const QString whole = trimControls(win1251::toUnicode(message));
    if (!message.isEmpty() && code == 0 && !hasSigners) {
      text = whole;
      code = text.contains(QStringLiteral("Сертификат не найден")) ? 101 : 199;
    } else if (!tookSigner) {
      text = whole;
    }
  }

  message = win1251::fromUnicode(
      QStringLiteral("%1 :\r\n%2\r\nКод ошибки: %3").arg(CSOperationName(operation), text, QString::number(code)));
  return code;
}
