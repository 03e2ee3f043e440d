#pragma once
// The card that a document of other parties gets when it is wrapped into an XML e-document:
// its kind, domains, signature count and view come from the e-document file-mask row that
// found the file; its number is the next e-document id; sender and addressee are the owner.
#include <QDate>
#include <QString>

namespace data {
class DataSet;
}
class TDM;

// The values of a file-mask row (EDOCCODE, DOMENCODEFROM, DOMENCODETO, COUNTSIGN, VIEWCODE).
struct TEDocMaskRow {
  int EDocCode = 0;
  int DomenFrom = 0;
  int DomenTo = 0;
  int CountSign = 1;
  int ViewCode = 0;
};
// The current row of a data set of such rows.
TEDocMaskRow EDocMaskRowOf(const data::DataSet& row);

// The card's XML text. The finance body is the current one; for addressee domain 1 it is the
// owner's first finance body of budget 1.
QString MakeEDocCardText(TDM& dm, const TEDocMaskRow& row, const QDate& today);
