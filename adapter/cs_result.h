#pragma once
// Turning the outcome of an exchange into the final status and its failure text.
#include <QByteArray>
#include <QList>
#include <QString>

#include "adapter/cs_protocol.h"

// One entry of the service's verification report.
struct CSReportSigner {
  int ReturnCode = -1;
  QString OutMessage;
};

// The entries of a "SignatureVerifyingReport" (the top element or a direct child of it);
// empty for anything else, text that is no XML included.
QList<CSReportSigner> ReadCSVerifyReport(const QByteArray& xml);

// FormatCSResult: returns the final status and replaces message by the failure text
// "<operation> :\r\n<text>\r\nКод ошибки: <code>" in windows-1251.
int FormatCSResult(int operation, QByteArray& message, int status, CSGeneration generation);
