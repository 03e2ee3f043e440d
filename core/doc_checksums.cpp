#include "core/doc_checksums.h"

#include <QList>
#include <QPair>

#include "core/db_facts.h"
#include "core/form_services.h"
#include "data/query.h"
#include "db/database.h"
#include "db/transaction.h"
#include "framework/change_object.h"

const QString DocChecksums::ExcludedDocFields = QStringLiteral("STATEDATE;STATEDOCCODE;USERCODE;UserName;CRYPTDATA;CRC");

namespace {

// The document's row with the checksum it should carry: nullopt when the table has no
// checksum column; found false when the row is missing.
struct DocSum {
  bool hasCrcColumn = false;
  bool found = false;
  quint32 crc = 0;
};

DocSum ComputeDocSum(db::Database& d, db::Transaction& t, int docId) {
  ResetFormatSettings();
  DocSum sum;
  data::Query q;
  q.Database = &d;
  q.Transaction = &t;
  q.SetSQL(QStringLiteral("Select * from PaymentDoc where id = :ID"));
  q.ParamByName(QStringLiteral("ID")).SetAsInteger(docId);
  q.Open();
  sum.hasCrcColumn = q.FindField(QStringLiteral("CRC")) != nullptr;
  sum.found = !q.IsEmpty();
  if (sum.hasCrcColumn && sum.found) {
    TChangeObject co;
    co.ExcludedFields = DocChecksums::ExcludedDocFields.split(QLatin1Char(';'));
    sum.crc = co.Get_CRC_Rec(q);
  }
  q.Close();
  return sum;
}

}  // namespace

DocChecksums::DocChecksums(db::Database& database, db::Transaction& sqlTransaction, db::Transaction& signTransaction)
    : database_(database), sql_(sqlTransaction), sign_(signTransaction) {}

bool DocChecksums::UpdateDocCRC(int docId) {
  CommitIfActive(sql_);
  try {
    const DocSum sum = ComputeDocSum(database_, sql_, docId);
    if (!sum.hasCrcColumn) {
      CommitIfActive(sql_);
      return true;
    }
    if (!sum.found) {
      CommitIfActive(sql_);
      return false;
    }
    data::Query u;
    u.Database = &database_;
    u.Transaction = &sql_;
    u.SetSQL(QStringLiteral("Update PaymentDoc set CRC = :CRC where id = :ID"));
    u.ParamByName(QStringLiteral("CRC")).SetAsString(QString::number(sum.crc));
    u.ParamByName(QStringLiteral("ID")).SetAsInteger(docId);
    u.ExecSQL();
    CommitIfActive(sql_);
  } catch (...) {
    if (sql_.active()) sql_.rollback();
    throw;
  }
  return UpdateScoresCRC(docId);
}

bool DocChecksums::CheckDocCRC(int docId) {
  bool matches = false;
  try {
    const DocSum sum = ComputeDocSum(database_, sign_, docId);
    CommitIfActive(sign_);
    if (!sum.hasCrcColumn) return true;
    if (!sum.found) return false;
    data::Query q;
    q.Database = &database_;
    q.Transaction = &sign_;
    q.SetSQL(QStringLiteral("Select CRC from PaymentDoc where id = :ID"));
    q.ParamByName(QStringLiteral("ID")).SetAsInteger(docId);
    q.Open();
    if (q.IsEmpty()) {
      q.Close();
      CommitIfActive(sign_);
      return false;
    }
    // Only "0" says that no checksum was written; an empty or missing value is no
    // checksum of this document and fails like any other that differs.
    const data::Field& crc = q.FieldByName(QStringLiteral("CRC"));
    const QString stored = crc.IsNull() ? QString() : crc.AsString().trimmed();
    q.Close();
    CommitIfActive(sign_);
    if (stored == QLatin1String("0")) return true;
    matches = !stored.isEmpty() && stored == QString::number(sum.crc);
  } catch (...) {
    if (sign_.active()) sign_.rollback();
    throw;
  }
  if (matches) UpdateScoresCRC(docId);
  return matches;
}

bool DocChecksums::UpdateScoresCRC(int docId) {
  ResetFormatSettings();
  QList<QPair<qint64, quint32>> sums;
  try {
    CommitIfActive(sql_);
    data::Query q;
    q.Database = &database_;
    q.Transaction = &sql_;
    q.SetSQL(QStringLiteral("Select * from PaymentDocScores where MasterId = :ID"));
    q.ParamByName(QStringLiteral("ID")).SetAsInteger(docId);
    q.Open();
    q.FetchAll();
    if (q.FindField(QStringLiteral("CRC"))) {
      TChangeObject co;
      co.ExcludedFields = QStringList{QStringLiteral("CRC")};
      for (q.First(); !q.Eof(); q.Next())
        sums.append({q.FieldByName(QStringLiteral("ID")).AsLargeInt(), co.Get_CRC_Rec(q)});
    }
    q.Close();
    CommitIfActive(sql_);
  } catch (...) {
    if (sql_.active()) sql_.rollback();
    throw;
  }
  if (sums.isEmpty()) return true;
  // One transaction and one prepared statement for all lines of the document.
  try {
    data::Query u;
    u.Database = &database_;
    u.Transaction = &sign_;
    u.SetSQL(QStringLiteral("Update PaymentDocScores set CRC = :CRC where id = :ID"));
    for (const auto& [id, crc] : sums) {
      u.ParamByName(QStringLiteral("CRC")).SetAsString(QString::number(crc));
      u.ParamByName(QStringLiteral("ID")).SetAsInteger(id);
      u.ExecSQL();
    }
    CommitIfActive(sign_);
  } catch (...) {
    if (sign_.active()) sign_.rollback();
    throw;
  }
  return true;
}
