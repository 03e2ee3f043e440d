#pragma once
// A small RTF reader into a QTextDocument, for the short rich-text bodies the treasury sends
// in its messages. It understands text runs with bold, italic and underline, font sizes
// (\fs), the colour table with text (\cf) and background (\cb, \highlight) colours,
// paragraphs, line breaks and tabs, code-page bytes (\'xx, through the windows-1251 codec)
// and Unicode characters (\uN with its fallback, \ucN). The font table, pictures, the
// document's other destinations and every destination marked \* are passed over; other
// control words it does not know are ignored.
#include <QByteArray>

class QTextDocument;

// Replaces the document's content with the RTF's text. False (the document left empty) when
// the bytes are no RTF: they do not begin with "{\rtf".
bool LoadRtf(QTextDocument& document, const QByteArray& rtf);
