#pragma once
// Moves data between the items of a data list and an XML document as a template says.
// Building walks the template and writes a new document whose elements take their values
// from the items' current rows; reading matches each element of a received document to the
// template element of the same path and stores its value in new rows of the items.
#include <QStringList>
#include <functional>
#include <memory>
#include <unordered_map>

#include "common/xml_dom.h"

class TSIBSqlList;
class TSIBSQLItem;
namespace data {
class Field;
class MemTable;
}  // namespace data

// A document as a window holds it: the parsed tree, written by our own writer.
class TXMLDocument {
 public:
  std::unique_ptr<XmlDocument> Doc;
  bool Active() const { return Doc != nullptr; }
  XmlNode* DocumentElement() const { return Doc ? Doc->root() : nullptr; }
  void Clear() { Doc.reset(); }
  // False when the bytes are not well-formed XML.
  bool LoadFromBytes(QByteArrayView bytes);
  QByteArray SaveToBytes() const { return Doc ? Doc->write() : QByteArray(); }
  // Written to a temporary name beside the file and renamed into place; false on failure.
  bool SaveToFile(const QString& fileName) const;
};

class TSXMLLoader {
 public:
  TSIBSqlList* SIBList = nullptr;
  TXMLDocument* XMLDocWork = nullptr;
  TXMLDocument* XMLShablon = nullptr;
  QStringList ListXmlShablon;

  std::function<void(TSXMLLoader& Sendet, XmlNode* XMLNode, QString& DataValue)> OnGetData;
  std::function<void(TSXMLLoader& Sendet, XmlNode* XMLNode, TSIBSQLItem* It, const QString& FieldName)> OnNodeAcceptData;
  std::function<void(TSXMLLoader& Sendet, XmlNode* ShNode, XmlNode* OutXMLNode, TSIBSQLItem* It, const QString& FieldName)>
      OnDataCheckByShablon;
  std::function<void(TSXMLLoader& Sendet, XmlNode* XMLNode, TSIBSQLItem* It, const QString& FieldName)> OnDataNotFound;
  std::function<void(TSXMLLoader& Sendet, XmlNode* XMLNode, TSIBSQLItem* It, const QString& FieldName)> OnDataSetAcceptData;
  std::function<void(TSXMLLoader& Sendet, XmlNode* ShablonNode, XmlNode* ToNode)> OnSetData;
  std::function<void(TSXMLLoader& Sendet, XmlNode* XMLNode, const QString& ErrorString)> OnErrorData;

  // Loads ListXmlShablon into the template document once; force reads it again, for a
  // loader that is handed one template after another.
  void PrepareTemplate(bool force = false);
  bool Prepared() const { return prepared_; }
  bool BuildXML();
  bool BuildCheckedXML();
  bool ImportXML();
  bool CheckXML();
  // Raises std::runtime_error when the file cannot be read.
  bool LoadFromFile(const QString& FileName);

  // The path key of an element: its name and its ancestors' names, trimmed and upper-cased,
  // from the element upward.
  static QString PathKey(const XmlNode* element);
  static XmlNode* FindByKey(XmlNode* start, const QString& key);

 private:
  void stampKeys(XmlNode* root);
  bool build(bool checked);
  void walkBuild(XmlNode* t, XmlNode* o, bool checked);
  void buildChild(XmlNode* c, XmlNode* n, bool checked);
  QString getData(XmlNode* templateNode);
  void walkRead(XmlNode* w, bool checkOnly, bool& ok);
  TSIBSQLItem* item(const XmlNode* templateNode) const;
  // What a build reads of a template element, taken once per build: its kind, item and field
  // names, its item, and the column its field was last found at.
  struct TemplateNode {
    QString type, itemName, fieldName;
    TSIBSQLItem* item = nullptr;
    int fieldIndex = -1;
  };
  TemplateNode& templateNode(const XmlNode* c);
  data::Field* fieldOf(TemplateNode& node, data::MemTable* table);
  std::unordered_map<const XmlNode*, TemplateNode> nodes_;
  bool prepared_ = false;
};
