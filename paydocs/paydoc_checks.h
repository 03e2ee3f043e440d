#pragma once
// The checks of a payment document that need the database, and the updates of its stored
// state, as the register windows run them on their data list (items "Doc", "DocScores" and
// "DocRef"): every statement runs on the list's temporary query in the list's transaction
// with its values bound; the texts with the values in place go to the list's debug log.
// Database errors reach the caller with the server's text, except where a routine says
// otherwise.
#include <QString>
#include <QtGlobal>

class TSIBSqlList;
class TSIBSQLItem;

// The document's tax flag against its payment code; with fix the stored flag is corrected:
// -4 the code is not in the payment-type book of the current year, -3 it is not numeric,
// -2 it is not five characters long, -1 the document is missing or of the financial-help
// kind (flag 3, whose mask and row funds are put right), 0 no payment code, 1 a tax payment,
// 2 not a tax payment. A failed correction of the financial-help kind is rolled back and
// logged, not raised.
int CheckNalogFlag(TSIBSqlList& list, int docId, bool fix);

// True when the stored document's total equals the sum of its rows as amounts (a document
// without rows counts as equal); false for a missing document.
bool CheckDocSum(TSIBSqlList& list, int docId);

// The actual beneficiary's UNP (FBENEF_UNN of the header) is a valid taxpayer number for the
// server (UTILS_CHECKUNN).
bool CheckFBenefUnn(TSIBSQLItem* doc);
// Every identification number of an actual beneficiary is accepted.
bool CheckFBenefIdentif(TSIBSQLItem* doc);
// The beneficiary account (ACCOUNTPROVIDER, trimmed) is the account of a collecting agency
// that collects for itself (BOOKAGENCY with UNN = UNPB).
bool IsAgencyAccount(TSIBSQLItem* doc);
// Every referred document's TYPE_DOC_REF is a kind of Book_REF; true when the item is not
// open. The current row does not move.
bool RefTypesKnown(TSIBSQLItem* refs);

// The window's codes merged with the stored list, both lists of ";"-ended codes: the given
// codes in their order, then each stored code that is not among them, in stored order.
QString MergeErrorCodes(const QString& given, const QString& stored);
// Stores the current header row of item "Doc" as erroneous (state -1) with the codes merged
// with its stored list, commits, and puts the same state and list into the header row.
void SetDocumentErroneous(TSIBSqlList& list, const QString& codes);
// Removes the stored e-documents (of type 'DOC') of the document that the rows item's current
// row belongs to, when the row's master id and key are both above 0.
void DropDocEDoc(TSIBSQLItem* rowsItem);
// The same for the document of that id (above 0), whichever row is current.
void DropDocEDoc(TSIBSqlList& list, qint64 docId);
