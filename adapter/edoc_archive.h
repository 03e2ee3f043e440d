#pragma once
// The e-document archive: a database the caller names by its connection text, reached through
// ODBC, one connection per call. Database failures come back as minus the provider's native
// error number with an error record (TErrorItem XML) in the result.
#include <QByteArray>
#include <QString>
#include <cstdint>

#include "common/xml_object.h"

class TErrorItem : public XmlPersistent {
 public:
  QString SourceName;  // short text
  std::int32_t ErrCode = 0;
  QString ErrText;  // short text

  QString className() const override { return QStringLiteral("TErrorItem"); }
  std::vector<XmlProperty> properties() override;
};

// One error record with the declaration, appended to the stream.
void WriteErrorItem(const QString& sourceName, std::int32_t errCode, const QString& errText, QByteArray& stream);

// "FILE NAME=" before a text that names a data link file (".udl", case counts), else the text.
QString MakeADOConnectionString(const QString& connection);
// The ODBC connection string for a connection text: a data link file's initialisation string
// (the line after its comment line), otherwise the text itself.
QString OdbcConnectionString(const QString& adoConnection);

// The statements as the archive's callers know them (for logs); they run in the ODBC call syntax.
inline constexpr char kStoreStatement[] = "exec :Result = EDoc_InsOrUpd :ECP, :Id, :Mode";
inline constexpr char kReadStatement[] = "select ECP from EDocECP where Id = :Id";
inline constexpr char kCryptStateStatement[] = "exec :Result = EDoc_UpdCryptState :EDocId, :CryptState, :CryptNode";
inline constexpr char kRelationStatement[] = "exec :Result = EDoc_AddRelation2 :ParentUID, :ChildUIDList";

std::int32_t LoadEDocToArchive(const QString& connection, const QByteArray& doc, QByteArray& result, std::int8_t mode, std::int32_t id);
std::int32_t EDocFromArchive(const QString& connection, std::int32_t id, QByteArray& result);
std::int32_t EDocSignStateUpd(const QString& connection, std::int32_t edocId, std::int32_t cryptState, QByteArray& result,
                              const QString& cryptNode);
std::int32_t EDocRelationToArchive(const QString& connection, const QString& parentUid, const QString& childUidList, QByteArray& result);
