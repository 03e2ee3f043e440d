#include "framework/html_transform.h"

#include <QStringDecoder>
#include <QStringList>
#include <cstdarg>
#include <cstdio>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxslt/extensions.h>
#include <libxslt/extra.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>
#include <memory>
#include <mutex>

#include "common/codec.h"
#include "common/xml_dom.h"

namespace {

HtmlTransformHook& hook() {
  static HtmlTransformHook h;
  return h;
}

const xmlChar* X(const char* s) { return reinterpret_cast<const xmlChar*>(s); }

bool isWindows1251(const QByteArray& name) {
  const QByteArray n = name.trimmed().toLower();
  return n == "windows-1251" || n == "cp1251" || n == "win-1251";
}

// The encoding a text's declaration names, empty without one.
QByteArray declaredEncoding(const QByteArray& bytes) {
  const QByteArray head = bytes.left(256);
  if (!head.trimmed().startsWith("<?xml")) return {};
  const qsizetype end = head.indexOf("?>");
  const qsizetype at = head.indexOf("encoding");
  if (at < 0 || (end >= 0 && at > end)) return {};
  qsizetype q = at + 8;
  while (q < head.size() && head[q] != '"' && head[q] != '\'') ++q;
  if (q >= head.size()) return {};
  const qsizetype close = head.indexOf(head[q], q + 1);
  return close < 0 ? QByteArray() : head.mid(q + 1, close - q - 1);
}

QString decode(const QByteArray& bytes, const QByteArray& encoding) {
  if (isWindows1251(encoding)) return win1251::toUnicode(bytes);
  if (!encoding.isEmpty()) {
    QStringDecoder decoder(encoding.constData());
    if (decoder.isValid()) return decoder.decode(bytes);
  }
  return QString::fromUtf8(bytes);
}

QString lineOf(const QByteArray& bytes, int line) {
  const QStringList lines = decode(bytes, declaredEncoding(bytes)).split(QLatin1Char('\n'));
  if (line < 1 || line > lines.size()) return {};
  QString text = lines[line - 1];
  if (text.endsWith(QLatin1Char('\r'))) text.chop(1);
  return text;
}

[[noreturn]] void raise(const QString& reason, int line = 0, int column = 0, const QString& lineText = {}) {
  throw XmlReadError(HtmlLoadErrorText(QString(), reason, line, column, lineText).toStdString());
}

struct DocFree {
  void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
using DocPtr = std::unique_ptr<xmlDoc, DocFree>;

// Parses without network, DTD loading or entity expansion; a text that does not parse
// raises the load error with libxml2's reason and position.
DocPtr parseText(const QByteArray& bytes) {
  std::unique_ptr<xmlParserCtxt, void (*)(xmlParserCtxt*)> ctxt(xmlNewParserCtxt(), xmlFreeParserCtxt);
  if (!ctxt) raise(QStringLiteral("out of memory"));
  DocPtr doc(xmlCtxtReadMemory(ctxt.get(), bytes.constData(), int(bytes.size()), nullptr, nullptr,
                               XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
  if (doc && ctxt->wellFormed) return doc;
  const xmlError* e = &ctxt->lastError;
  if (!e->message) e = xmlGetLastError();
  const QString reason = e && e->message ? QString::fromUtf8(e->message).trimmed() : QStringLiteral("document is empty");
  const int line = e ? e->line : 0;
  raise(reason, line, e ? e->int2 : 0, lineOf(bytes, line));
}

// What libxslt and libxml2 report while a stylesheet compiles or runs.
struct Messages {
  QString text;
  static void collect(void* context, const char* format, ...) {
    char buffer[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    static_cast<Messages*>(context)->text += QString::fromUtf8(buffer);
  }
};

// Collects them while it lives; the handlers before it come back afterwards.
struct CollectMessages {
  explicit CollectMessages(Messages& m)
      : xsltHandler(xsltGenericError), xsltContext(xsltGenericErrorContext), xmlHandler(xmlGenericError),
        xmlContext(xmlGenericErrorContext) {
    xsltSetGenericErrorFunc(&m, &Messages::collect);
    xmlSetGenericErrorFunc(&m, &Messages::collect);
  }
  ~CollectMessages() {
    xsltSetGenericErrorFunc(xsltContext, xsltHandler);
    xmlSetGenericErrorFunc(xmlContext, xmlHandler);
  }
  xmlGenericErrorFunc xsltHandler;
  void* xsltContext;
  xmlGenericErrorFunc xmlHandler;
  void* xmlContext;
};

// A stylesheet may read documents but neither write files nor reach the network, as the
// original platform's transformation could not.
xsltSecurityPrefs* securityPrefs() {
  static xsltSecurityPrefs* prefs = [] {
    xsltSecurityPrefs* p = xsltNewSecurityPrefs();
    xsltSetSecurityPrefs(p, XSLT_SECPREF_WRITE_FILE, xsltSecurityForbid);
    xsltSetSecurityPrefs(p, XSLT_SECPREF_CREATE_DIRECTORY, xsltSecurityForbid);
    xsltSetSecurityPrefs(p, XSLT_SECPREF_READ_NETWORK, xsltSecurityForbid);
    xsltSetSecurityPrefs(p, XSLT_SECPREF_WRITE_NETWORK, xsltSecurityForbid);
    return p;
  }();
  return prefs;
}

void registerFunctions() {
  static std::once_flag once;
  std::call_once(once, [] {
    xsltRegisterExtModuleFunction(X("node-set"), X("urn:schemas-microsoft-com:xslt"), xsltFunctionNodeSet);
  });
}

QString transform(const QByteArray& xml, const QByteArray& xsl) {
  const bool withStyle = !xsl.trimmed().isEmpty();
  DocPtr styleDoc = withStyle ? parseText(xsl) : nullptr;
  if (xml.trimmed().isEmpty()) return {};
  DocPtr doc = parseText(xml);
  if (!withStyle) {
    const QByteArray encoding = doc->encoding ? QByteArray(reinterpret_cast<const char*>(doc->encoding)) : QByteArray();
    return decode(xml, encoding);
  }

  registerFunctions();
  Messages messages;
  CollectMessages collecting(messages);
  xsltStylesheet* style = xsltParseStylesheetDoc(styleDoc.get());
  if (!style || style->errors > 0) {
    if (style) {
      styleDoc.release();  // the stylesheet frees it
      xsltFreeStylesheet(style);
    }
    raise(messages.text.trimmed().isEmpty() ? QStringLiteral("stylesheet does not compile") : messages.text.trimmed());
  }
  styleDoc.release();  // the stylesheet's now
  std::unique_ptr<xsltStylesheet, void (*)(xsltStylesheet*)> styleOwner(style, xsltFreeStylesheet);

  std::unique_ptr<xsltTransformContext, void (*)(xsltTransformContext*)> context(xsltNewTransformContext(style, doc.get()),
                                                                                 xsltFreeTransformContext);
  if (!context) raise(QStringLiteral("out of memory"));
  xsltSetCtxtSecurityPrefs(securityPrefs(), context.get());
  xsltSetTransformErrorFunc(context.get(), &messages, &Messages::collect);
  DocPtr result(xsltApplyStylesheetUser(style, doc.get(), nullptr, nullptr, nullptr, context.get()));
  if (!result || context->state == XSLT_STATE_ERROR || context->state == XSLT_STATE_STOPPED)
    raise(messages.text.trimmed().isEmpty() ? QStringLiteral("transformation failed") : messages.text.trimmed());

  xmlChar* out = nullptr;
  int size = 0;
  if (xsltSaveResultToString(&out, &size, result.get(), style) != 0) raise(QStringLiteral("transformation failed"));
  const QByteArray bytes(reinterpret_cast<const char*>(out), out ? size : 0);
  xmlFree(out);
  const QByteArray encoding = style->encoding ? QByteArray(reinterpret_cast<const char*>(style->encoding)) : QByteArray();
  return decode(bytes, encoding);
}

}  // namespace

QString HtmlLoadErrorText(const QString& url, const QString& reason, int line, int column, const QString& lineText) {
  QString text = QStringLiteral("Ошибка при загрузке документа [\"") + url + QStringLiteral(" ]\r\n") + reason +
                 QStringLiteral("\r\n\r\n");
  if (line > 0) text += QStringLiteral("строка: %1, символ: %2\r\n %3").arg(line).arg(column).arg(lineText);
  return text;
}

QString TransformXmlToHtml(const QByteArray& xml, const QByteArray& xsl) {
  QString html;
  try {
    html = transform(xml, xsl);
  } catch (...) {
    if (const HtmlTransformHook h = hook()) h(xsl, xml);
    throw;
  }
  if (const HtmlTransformHook h = hook()) h(xsl, xml);
  return html;
}

HtmlTransformHook SetHtmlTransformHook(HtmlTransformHook h) {
  HtmlTransformHook previous = std::move(hook());
  hook() = std::move(h);
  return previous;
}
