#pragma once
// The account statement that a received report carries as a table (a header row of CodeItem
// 10 and payment rows of CodeItem 11), written as the statement XML file of the treasury
// office's statements ("h001<request><UNP>.xml"): one acc_statement with its eleven header
// elements and a Payments element holding one Payment per payment row, no attributes,
// windows-1251 with the declaration.
//
//   TStatementXml xml;
//   if (!xml.LoadItems(table)) { /* not a statement */ }
//   if (xml.Build()) xml.XMLDoc.SaveToFile(path);
#include <QString>

#include "data/memtable.h"
#include "framework/sib_sql_list.h"
#include "framework/sxml_loader.h"

class TStatementXml {
 public:
  TStatementXml();
  TStatementXml(const TStatementXml&) = delete;
  TStatementXml& operator=(const TStatementXml&) = delete;

  // The data list of the export: the header item findeptrepds over MemTItog holding the
  // payment item findeptrepdsItems over MemTItems.
  TSIBSqlList SIBExpList;
  data::MemTable MemTItog, MemTItems;
  TSIBSQLItem* findeptrepds = nullptr;
  TSIBSQLItem* findeptrepdsItems = nullptr;
  // The loader with its work document and its template document.
  TSXMLLoader SXMLExpSS;
  TXMLDocument XMLDoc, XMLSh;

  // Both items take a copy of the table (structure, currency flags and rows), the header item
  // filtered to "[CodeItem] = 10", the payment item to "[CodeItem] = 11". False, with the copies
  // left unfiltered, when the table has no column CodeItem.
  bool LoadItems(data::DataSet& table);
  // Prepares the template on the first call and builds the document from the items' rows.
  bool Build();

  // A loaded element's value as the statement file writes it: strings trimmed, currency
  // amounts with two decimals and "," (1234.5 gives "1234,50"), dates "DD.MM.YYYY" with the
  // zero date (30.12.1899) as an empty element; other fields as the loader gave them.
  static void AcceptData(XmlNode* node, TSIBSQLItem* item, const QString& fieldName);
  // The name the save dialog proposes: the folder with a trailing "/" (nothing when empty),
  // "h001", the request number padded with "0" to four digits (longer ones whole), the
  // owner's UNP and ".xml".
  static QString ProposedFileName(const QString& folder, int requestNumber, const QString& ownerUnp);
  // The template lines of the loader.
  static QStringList TemplateLines();
};
