#pragma once
// A prepared SQL statement with named parameters, its cursor and the fields of the current row.
//
//   db::Statement s(t, QStringLiteral("execute procedure SPLIT_AMOUNT(:AMOUNT, :PARTS)"));
//   s.param("AMOUNT").setString(QStringLiteral("100.00"));
//   s.param("PARTS").setInt(3);
//   s.execute();                     // output parameters are the fields now
//   s.field("PART_AMOUNT").asString();
//
// Fields are read from the row buffer as they are asked for; texts are decoded with the
// windows-1251 codec, CHAR values keep the blank padding the server gives them.
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <vector>

namespace Firebird {
class IStatement;
class IResultSet;
class IMessageMetadata;
}  // namespace Firebird

namespace db {

class Transaction;
class Database;
class Statement;

enum class FieldType { Unknown, Char, VarChar, SmallInt, Integer, BigInt, Float, Double, Date, Time, Timestamp, Blob, Boolean };

enum class StatementType { Unknown, Select, Insert, Update, Delete, Ddl, ExecProcedure, SelectForUpdate, SetGenerator, Other };

struct FieldInfo {
  QString name;       // the column's alias (or the output parameter's name)
  QString fieldName;  // the underlying column, when there is one
  QString relation;
  FieldType type = FieldType::Unknown;
  int size = 0;     // bytes; for windows-1251 texts the number of characters
  int scale = 0;    // 0 or negative: NUMERIC(15,2) has -2
  int subType = 0;  // of a BLOB: 1 is text
  int charSet = 0;  // Firebird's character set id (52 = WIN1251, 1 = OCTETS)
  bool nullable = true;
  // The value's place in the row buffer.
  unsigned sqlType = 0;
  unsigned offset = 0;
  unsigned nullOffset = 0;
};

namespace detail {
// One "?" of the statement: which parameter it belongs to and where its value goes.
struct Slot {
  int param = -1;  // index in Statement::paramNames()
  FieldInfo info;
  QByteArray blob;  // bytes to write into a new BLOB at each execute
  bool hasBlob = false;
};
}  // namespace detail

// One field of the current row (or an output parameter after EXECUTE PROCEDURE).
class Field {
 public:
  Field(const Statement* s, int index) : s_(s), i_(index) {}
  const FieldInfo& info() const;
  bool isNull() const;
  // NULL reads as an empty string, 0, false, an invalid date or empty bytes. A text that is
  // not a number throws for asInt64() and asDouble().
  QString asString() const;
  qint64 asInt64() const;  // exact numerics round to the nearest integer
  int asInt() const { return int(asInt64()); }
  double asDouble() const;
  bool asBool() const;
  QDate asDate() const;
  QTime asTime() const;
  QDateTime asDateTime() const;
  // BLOBs and texts as stored; other types as the bytes of their text.
  QByteArray asBytes() const;
  // The unscaled integer of an exact numeric (NUMERIC(15,2) 12.34 gives 1234).
  qint64 scaledValue() const;
  // NULL as an invalid QVariant; exact numerics with a scale as double; text BLOBs as QString.
  QVariant value() const;
  // A BLOB's id (empty for NULL or another type), for reading its content later with ReadBlob.
  QByteArray blobId() const;

 private:
  const unsigned char* data() const;
  const Statement* s_;
  int i_;
};

// A parameter by name: setting it sets every place the name appears.
class Param {
 public:
  Param(Statement* s, int index) : s_(s), i_(index) {}
  void setNull();
  void setInt(qint64 v);
  void setDouble(double v);
  void setBool(bool v);
  // Exact numerics take the decimal text as it is ("12.345" into NUMERIC(15,2) rounds).
  void setString(const QString& v);
  // Raw bytes: BLOBs, OCTETS texts, windows-1251 bytes of a text.
  void setBytes(const QByteArray& v);
  void setDate(const QDate& v);
  void setTime(const QTime& v);
  void setDateTime(const QDateTime& v);
  // By the variant's type; an invalid or null QVariant is NULL.
  void setValue(const QVariant& v);

 private:
  Statement* s_;
  int i_;
};

// The content of a BLOB by its id, in the transaction (started when it is not active).
QByteArray ReadBlob(Transaction& transaction, const QByteArray& blobId);

class Statement {
 public:
  explicit Statement(Transaction& transaction);
  Statement(Transaction& transaction, const QString& sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // When off, the text goes to the server as it is (no ":NAME" parsing): scripts, DDL.
  void setParamCheck(bool on) { paramCheck_ = on; }
  void prepare(const QString& sql);
  bool prepared() const { return stmt_ != nullptr; }
  const QString& sql() const { return sql_; }
  StatementType type() const { return type_; }
  Transaction& transaction() const { return *transaction_; }
  // False once the transaction has gone.
  bool in(const Transaction& transaction) const { return transaction_ == &transaction; }

  const QStringList& paramNames() const { return paramNames_; }
  int paramIndex(const QString& name) const;  // -1 when the statement has no such parameter
  Param param(const QString& name);           // throws for an unknown name
  Param param(int index);                     // by the index in paramNames()
  void clearParams();                         // every parameter NULL

  // Runs the statement. A SELECT opens its cursor (as open()); EXECUTE PROCEDURE and
  // INSERT ... RETURNING leave the output parameters as fields.
  void execute();
  void open();
  bool fetch();  // false after the last row
  void close();
  bool isOpen() const { return cursor_ != nullptr; }
  bool eof() const { return eof_; }
  quint64 rowsAffected() const;
  QString plan() const;

  int fieldCount() const { return int(fields_.size()); }
  const FieldInfo& fieldInfo(int index) const { return fields_[size_t(index)]; }
  int fieldIndex(const QString& name) const;  // -1 when there is no such field
  Field field(int index) const;
  Field field(const QString& name) const;  // throws for an unknown name

  // Internal to db/.
  void transactionEnding();
  void unprepare();
  void detachFromTransaction();
  void detachFromDatabase();

 private:
  friend class Field;
  friend class Param;
  using Slot = detail::Slot;
  void describe();
  void bindBlobs();
  void setSlotNull(Slot& slot, bool null);
  template <class F>
  void forParam(int index, F&& f);
  QByteArray readBlob(const unsigned char* quad) const;
  void releaseHandles();
  // unprepare on the way out: an auto-commit that fails is not thrown.
  void unprepareQuietly() noexcept;

  Transaction* transaction_;
  Database* database_;
  bool paramCheck_ = true;
  QString sql_;
  QString traceText_;
  StatementType type_ = StatementType::Unknown;
  QStringList paramNames_;
  QStringList upperParamNames_;
  std::vector<Slot> slots_;
  std::vector<FieldInfo> fields_;
  std::vector<unsigned char> inBuffer_;
  std::vector<unsigned char> outBuffer_;
  Firebird::IStatement* stmt_ = nullptr;
  Firebird::IMessageMetadata* inMeta_ = nullptr;
  Firebird::IMessageMetadata* outMeta_ = nullptr;
  Firebird::IResultSet* cursor_ = nullptr;
  bool eof_ = false;
  bool hasRow_ = false;
};

}  // namespace db
