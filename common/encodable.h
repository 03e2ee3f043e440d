#pragma once
// What of a text the windows-1251 edges cannot carry: the codec writes "?" for it, so a text
// that leaves the program is checked first and the user told.
#include <QString>
#include <QStringView>

namespace win1251 {

// The characters of the text the code page has no byte for, each once, in the order they
// first occur (a character beyond the basic plane as its pair); empty when all fit.
QString unencodable(QStringView text);
// The same characters one by one, separated by blanks, as a message names them.
QString unencodableList(QStringView text);
// The rule for a text that leaves the program in the code page: a named field whose
// characters cannot be sent, in Russian; empty when all fit.
QString unencodableMessage(const QString& field, QStringView text);

}  // namespace win1251
