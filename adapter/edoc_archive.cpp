#include "adapter/edoc_archive.h"

#include <sql.h>
#include <sqlext.h>

#include <QFile>
#include <QStringDecoder>

#include "common/codec.h"
#include "common/xml_dom.h"

std::vector<XmlProperty> TErrorItem::properties() {
  return {XmlProperty::text(QStringLiteral("SourceName"), SourceName, kShortTextLength),
          XmlProperty::integer(QStringLiteral("ErrCode"), ErrCode),
          XmlProperty::text(QStringLiteral("ErrText"), ErrText, kShortTextLength)};
}

void WriteErrorItem(const QString& sourceName, std::int32_t errCode, const QString& errText, QByteArray& stream) {
  TErrorItem item;
  item.SourceName = sourceName.left(kShortTextLength);
  item.ErrCode = errCode;
  item.ErrText = errText.left(kShortTextLength);
  stream += SerializeObject(item, kXmlDeclaration);
}

QString MakeADOConnectionString(const QString& connection) {
  return connection.contains(QLatin1String(".udl")) ? QStringLiteral("FILE NAME=") + connection : connection;
}

QString OdbcConnectionString(const QString& adoConnection) {
  static const QString prefix = QStringLiteral("FILE NAME=");
  if (!adoConnection.startsWith(prefix, Qt::CaseInsensitive)) return adoConnection;
  QFile file(adoConnection.mid(prefix.size()));
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = file.readAll();
  QString text;
  if (bytes.startsWith("\xFF\xFE")) {
    QStringDecoder utf16(QStringDecoder::Utf16LE);
    text = utf16.decode(QByteArrayView(bytes).sliced(2));
  } else {
    text = win1251::toUnicode(bytes);
  }
  const QStringList lines = text.split(QLatin1Char('\n'));
  for (qsizetype i = 0; i + 1 < lines.size(); ++i)
    if (lines[i].trimmed().startsWith(QLatin1Char(';'))) return lines[i + 1].trimmed();
  return {};
}

namespace {

// One connection and one statement for one archive operation. The first error met is kept as
// the connection's error, as its description and native number.
class ArchiveCall {
 public:
  ~ArchiveCall() {
    if (stmt_) SQLFreeHandle(SQL_HANDLE_STMT, stmt_);
    if (connected_) SQLDisconnect(dbc_);
    if (dbc_) SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
    if (env_) SQLFreeHandle(SQL_HANDLE_ENV, env_);
  }

  bool open(const QString& connection, const char* statement) {
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_))) return noHandle();
    SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (!check(SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_), SQL_HANDLE_ENV, env_)) return false;
    QByteArray text = win1251::fromUnicode(OdbcConnectionString(MakeADOConnectionString(connection)));
    SQLCHAR out[1024];
    SQLSMALLINT outLen = 0;
    if (!check(SQLDriverConnect(dbc_, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQLSMALLINT(text.size()), out,
                                sizeof out, &outLen, SQL_DRIVER_NOPROMPT),
               SQL_HANDLE_DBC, dbc_))
      return false;
    connected_ = true;
    if (!check(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &stmt_), SQL_HANDLE_DBC, dbc_)) return false;
    // No time-out for the statement.
    SQLSetStmtAttr(stmt_, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(0), 0);
    return check(SQLPrepare(stmt_, reinterpret_cast<SQLCHAR*>(const_cast<char*>(statement)), SQL_NTS), SQL_HANDLE_STMT, stmt_);
  }

  bool bindResult() {
    return bind(1, SQL_PARAM_OUTPUT, SQL_C_SLONG, SQL_INTEGER, 0, &result_, 0, &resultInd_);
  }
  bool bindInt(SQLUSMALLINT n, SQLINTEGER& value) { return bind(n, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, &value, 0, nullptr); }
  bool bindTinyInt(SQLUSMALLINT n, SQLSCHAR& value) {
    return bind(n, SQL_PARAM_INPUT, SQL_C_STINYINT, SQL_SMALLINT, 0, &value, 0, nullptr);
  }
  // Bytes stay alive in the caller until the statement ran; a null array binds NULL.
  bool bindText(SQLUSMALLINT n, QByteArray& bytes, bool isNull, bool memo) {
    if (usedLengths_ == std::size(lengths_)) return false;
    SQLLEN* ind = &lengths_[usedLengths_++];
    *ind = isNull ? SQL_NULL_DATA : SQLLEN(bytes.size());
    const SQLULEN size = SQLULEN(std::max<qsizetype>(1, bytes.size()));
    return bind(n, SQL_PARAM_INPUT, SQL_C_CHAR, memo ? SQL_LONGVARCHAR : SQL_VARCHAR, size, bytes.data(), SQLLEN(bytes.size()), ind);
  }

  bool execute() { return check(SQLExecute(stmt_), SQL_HANDLE_STMT, stmt_); }

  // The first column of the next row as bytes; false when there is no row.
  bool fetchFirstColumn(QByteArray& out) {
    const SQLRETURN rc = SQLFetch(stmt_);
    if (rc == SQL_NO_DATA || !check(rc, SQL_HANDLE_STMT, stmt_)) return false;
    char chunk[8192];
    for (;;) {
      SQLLEN got = 0;
      const SQLRETURN r = SQLGetData(stmt_, 1, SQL_C_BINARY, chunk, sizeof chunk, &got);
      if (r == SQL_NO_DATA) break;
      if (!check(r, SQL_HANDLE_STMT, stmt_)) return false;
      if (got == SQL_NULL_DATA) break;
      const SQLLEN n = (got == SQL_NO_TOTAL || got > SQLLEN(sizeof chunk)) ? SQLLEN(sizeof chunk) : got;
      out.append(chunk, n);
      if (r == SQL_SUCCESS) break;
    }
    SQLCloseCursor(stmt_);
    return true;
  }

  bool hasResult() const { return resultInd_ != SQL_NULL_DATA; }
  SQLINTEGER result() const { return result_; }
  bool failed() const { return failed_; }

  // Minus the native number of the first error; an error without a number is still a failure.
  std::int32_t errorStatus() const {
    if (native_ > 0) return -native_;
    return native_ < 0 ? native_ : -1;
  }
  const QString& errorText() const { return message_; }

 private:
  bool bind(SQLUSMALLINT n, SQLSMALLINT io, SQLSMALLINT cType, SQLSMALLINT sqlType, SQLULEN size, SQLPOINTER value, SQLLEN bufLen,
            SQLLEN* ind) {
    return check(SQLBindParameter(stmt_, n, io, cType, sqlType, size, 0, value, bufLen, ind), SQL_HANDLE_STMT, stmt_);
  }

  bool check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle) {
    if (SQL_SUCCEEDED(rc)) return true;
    if (!failed_) {
      failed_ = true;
      SQLCHAR state[6] = {};
      SQLCHAR text[1024] = {};
      SQLINTEGER native = 0;
      SQLSMALLINT len = 0;
      if (SQL_SUCCEEDED(SQLGetDiagRec(type, handle, 1, state, &native, text, sizeof text, &len))) {
        native_ = native;
        message_ = win1251::toUnicode(reinterpret_cast<const char*>(text), qstrlen(reinterpret_cast<const char*>(text)));
      } else {
        message_ = QString::fromUtf8("Ошибка обращения к архиву");
      }
    }
    return false;
  }

  bool noHandle() {
    failed_ = true;
    message_ = QString::fromUtf8("Не удалось открыть соединение ODBC");
    return false;
  }

  SQLHENV env_ = SQL_NULL_HENV;
  SQLHDBC dbc_ = SQL_NULL_HDBC;
  SQLHSTMT stmt_ = SQL_NULL_HSTMT;
  bool connected_ = false;
  bool failed_ = false;
  SQLINTEGER native_ = 0;
  QString message_;
  SQLINTEGER result_ = 0;
  SQLLEN resultInd_ = SQL_NULL_DATA;
  SQLLEN lengths_[4] = {};
  std::size_t usedLengths_ = 0;
};

// Statements in the ODBC call syntax.
constexpr char kStoreCall[] = "{? = call EDoc_InsOrUpd(?, ?, ?)}";
constexpr char kReadQuery[] = "select ECP from EDocECP where Id = ?";
constexpr char kCryptStateCall[] = "{? = call EDoc_UpdCryptState(?, ?, ?)}";
constexpr char kRelationCall[] = "{? = call EDoc_AddRelation2(?, ?)}";

// The status of a procedure call: the error, or the value of Result (-1 when none came back).
std::int32_t finish(const ArchiveCall& call, const char* source, QByteArray& result) {
  if (call.failed()) {
    const std::int32_t status = call.errorStatus();
    WriteErrorItem(QLatin1String(source), status, call.errorText(), result);
    return status;
  }
  return call.hasResult() ? call.result() : -1;
}

}  // namespace

std::int32_t LoadEDocToArchive(const QString& connection, const QByteArray& doc, QByteArray& result, std::int8_t mode, std::int32_t id) {
  ArchiveCall call;
  QByteArray ecp = doc;
  SQLINTEGER idValue = id;
  SQLSCHAR modeValue = mode;
  if (call.open(connection, kStoreCall) && call.bindResult() && call.bindText(2, ecp, false, true) && call.bindInt(3, idValue) &&
      call.bindTinyInt(4, modeValue))
    call.execute();
  return finish(call, "LoadEDocToArchive", result);
}

std::int32_t EDocFromArchive(const QString& connection, std::int32_t id, QByteArray& result) {
  ArchiveCall call;
  SQLINTEGER idValue = id;
  std::int32_t status = -1;
  QByteArray ecp;
  if (call.open(connection, kReadQuery) && call.bindInt(1, idValue) && call.execute() && call.fetchFirstColumn(ecp)) {
    result += ecp;
    status = 0;
  }
  if (call.failed()) {
    status = call.errorStatus();
    WriteErrorItem(QStringLiteral("EDocFromArchive"), status, call.errorText(), result);
  }
  return status;
}

std::int32_t EDocSignStateUpd(const QString& connection, std::int32_t edocId, std::int32_t cryptState, QByteArray& result,
                              const QString& cryptNode) {
  ArchiveCall call;
  SQLINTEGER idValue = edocId;
  SQLINTEGER stateValue = cryptState;
  QByteArray node = win1251::fromUnicode(cryptNode);
  // A node of blanks only is no node: the parameter stays unset.
  const bool noNode = cryptNode.trimmed().isEmpty();
  if (call.open(connection, kCryptStateCall) && call.bindResult() && call.bindInt(2, idValue) && call.bindInt(3, stateValue) &&
      call.bindText(4, node, noNode, false))
    call.execute();
  return finish(call, "EDocSignStateUpd", result);
}

std::int32_t EDocRelationToArchive(const QString& connection, const QString& parentUid, const QString& childUidList, QByteArray& result) {
  ArchiveCall call;
  QByteArray parent = win1251::fromUnicode(parentUid);
  QByteArray children = win1251::fromUnicode(childUidList);
  if (call.open(connection, kRelationCall) && call.bindResult() && call.bindText(2, parent, false, false) &&
      call.bindText(3, children, false, false))
    call.execute();
  return finish(call, "EDocRelationToArchive", result);
}
