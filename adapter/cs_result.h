#pragma once
// Turning the outcome of an exchange into the final status and its failure text.
#include <QByteArray>
#include <QString>

#include "adapter/cs_protocol.h"

// FormatCSResult: returns the final status and replaces message by the failure text
// "<operation> :\r\n<text>\r\nКод ошибки: <code>" in windows-1251.
// A verification report too deep to read throws XmlReadError (the exports answer it as XML
// that cannot be read).
int FormatCSResult(int operation, QByteArray& message, int status, CSGeneration generation);
