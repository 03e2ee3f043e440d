#pragma once
// XML shown as HTML: the XML text transformed by an XSLT stylesheet through libxslt. Both
// texts come as the bytes that were read, so that the parser honours their declared
// encodings; the HTML comes back as text, decoded from the encoding the stylesheet's output
// names. Stylesheets written for the original platform's parser use its node-set function
// (namespace "urn:schemas-microsoft-com:xslt"), which is registered as EXSLT's.
#include <QByteArray>
#include <QString>
#include <functional>

// The message of a text that does not load: "Ошибка при загрузке документа [\"<url> ]", a line
// break, the reason, two line breaks, and from line 1 on the line, the column and the text of
// that line.
QString HtmlLoadErrorText(const QString& url, const QString& reason, int line, int column, const QString& lineText);

// The HTML of the XML transformed by the stylesheet. A blank stylesheet gives the XML text
// itself, a blank XML text an empty HTML. A text that does not parse, a stylesheet that does
// not compile and a failing transformation raise XmlReadError with HtmlLoadErrorText.
QString TransformXmlToHtml(const QByteArray& xml, const QByteArray& xsl);

// Called after every transformation, also a failed one, with the stylesheet and the XML as
// they were given; none by default. Returns the previous hook.
using HtmlTransformHook = std::function<void(const QByteArray& xsl, const QByteArray& xml)>;
HtmlTransformHook SetHtmlTransformHook(HtmlTransformHook hook);
