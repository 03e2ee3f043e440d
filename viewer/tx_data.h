#pragma once
// The print document of a pension-fund register ("SPFR…") or directory of recipients
// ("SPFS…"): the text of its TEXT element becomes a titled table of lines, one Lines element
// per text line, and a note's parts separated by "#" become Note elements.
#include <QByteArray>
#include <QString>

namespace lumbrel {

// Text is a print document (windows-1251) whose body holds one TEXT element; a text without
// one comes back unchanged. The names, number and date are written as element text, so that
// "&", "<" and ">" in them cannot break the document.
QByteArray BuildTXData(const QByteArray& text, const QString& addresseeName, const QString& fileName, const QString& number,
                       const QString& date, const QString& sourceName);

}  // namespace lumbrel
