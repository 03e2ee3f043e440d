#pragma once
// The query dataset over db/: a statement text with ":NAME" parameters, opened on a given
// transaction; a select's rows are fetched into the dataset's storage (all at once, or on
// demand as the cursor moves), and other statements run with ExecSQL.
#include <QStringList>
#include <memory>
#include <unordered_map>

#include "data/dataset.h"

namespace db {
class Database;
class Transaction;
class Statement;
class Param;
class Field;
struct FieldInfo;
}  // namespace db

namespace data {

struct Param {
  QString Name;
  QVariant Value;  // invalid: NULL
  bool IsBlob = false;
  // Unknown until set; a value is bound in the parameter's type once it has one.
  FieldType DataType = FieldType::Unknown;
  bool IsNull() const { return !Value.isValid() || Value.isNull(); }
  void Clear() { Value = QVariant(); }
  void SetValue(const QVariant& v) { Value = v; }
  void SetAsString(const QString& s) { Value = s; }
  void SetAsInteger(qint64 v) { Value = QVariant(qlonglong(v)); }
  void LoadFromBytes(const QByteArray& bytes) {
    Value = bytes;
    IsBlob = true;
  }
};

class Params {
 public:
  int Count() const { return int(items_.size()); }
  Param& operator[](int i) { return items_[size_t(i)]; }
  const Param& operator[](int i) const { return items_[size_t(i)]; }
  Param* FindParam(const QString& name);
  const Param* FindParam(const QString& name) const;
  Param& ParamByName(const QString& name);  // raises when missing
  void clear() { items_.clear(); }
  void add(const QString& name) { items_.push_back(Param{name, {}, false, FieldType::Unknown}); }

 private:
  std::vector<Param> items_;
};

// How the dataset layer reads a database column, for every dataset filled from a statement:
// its field type (exact numerics with up to four decimals as BCD, further ones as float,
// octets texts as bytes), and a fetched value set into a field of that type exactly.
FieldType FieldTypeOf(const db::FieldInfo& column);
void AssignFromColumn(Field& field, const db::Field& column);

// Binds the parameter's value in its data type, as a query binds its parameters.
void BindParam(db::Param target, const Param& p);

// Names of the ":NAME" parameters of a statement text, in order, each once; quoted texts,
// quoted names and comments are passed over.
QStringList ParamNamesOf(const QString& sql);

class Query : public DataSet {
 public:
  Query();
  ~Query() override;

  db::Database* Database = nullptr;
  db::Transaction* Transaction = nullptr;
  bool FetchOnDemand = false;  // fetch rows as the cursor needs them instead of all at open
  // Rows keep the ids of their BLOBs, and a BLOB field's content is read from the database when
  // its value is asked for, in the query's transaction, which stays open while the query is
  // open: a list of large texts costs only what is looked at. For queries that are not edited.
  bool BlobsOnDemand = false;
  // Close keeps the statement prepared, and Open with the same text in the same transaction
  // only binds the parameters anew: for a query opened again and again with other values.
  bool KeepPrepared = false;

  QStringList SQL() const { return sql_; }
  QString Text() const { return sql_.join(QLatin1Char('\n')); }
  void SetSQL(const QStringList& lines);
  void SetSQL(const QString& text) { SetSQL(text.split(QLatin1Char('\n'))); }
  void ClearSQL() { SetSQL(QStringList()); }
  void AddSQL(const QString& line) { SetSQL(sql_ + QStringList{line}); }

  Params& GetParams() { return params_; }
  const Params& GetParams() const { return params_; }
  Param& ParamByName(const QString& name) { return params_.ParamByName(name); }
  // Checks the statement with the server; with KeepPrepared a closed query keeps it for Open.
  void Prepare();
  void ExecSQL();  // runs a statement that returns no rows
  int RowsAffected() const { return rowsAffected_; }
  // Closes and opens again, back on the row of the same number.
  void Refresh();
  void FetchAll() override;
  // The BLOB contents read so far on demand (for tests and benchmarks).
  int BlobReads() const { return blobReads_; }

 protected:
  void InternalOpen() override;
  void InternalClose() override;
  bool FetchMore() override;
  QVariant ResolveStored(const Row& row, int column, QVariant stored) const override;

 private:
  void checkTransaction() const;
  void bindParams(db::Statement& st);
  QStringList sql_;
  Params params_;
  std::unique_ptr<db::Statement> cursor_;
  QString preparedText_;
  int rowsAffected_ = 0;
  // BLOBs on demand: the stored columns that hold them, and each row's BLOB ids by its id.
  std::vector<int> blobColumns_;
  std::unordered_map<Bookmark, std::vector<QByteArray>> blobIds_;
  db::Transaction* held_ = nullptr;
  mutable int blobReads_ = 0;
};

}  // namespace data
