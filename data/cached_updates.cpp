#include "data/cached_updates.h"

#include "data/query.h"
#include "data/row_layout.h"
#include "db/error.h"
#include "db/transaction.h"

namespace data {

namespace {
// A stored value as a parameter takes it: exact numerics as their decimal text.
QVariant bindable(FieldType type, const QVariant& v) {
  if (!v.isValid()) return {};
  if (IsExactNumberType(type)) {
    const qlonglong n = v.toLongLong();
    const qlonglong a = n < 0 ? -n : n;
    return QStringLiteral("%1%2.%3").arg(n < 0 ? QStringLiteral("-") : QString()).arg(a / 10000).arg(a % 10000, 4, 10, QLatin1Char('0'));
  }
  return v;
}
}  // namespace

UpdateStatus CachedDataSet::GetUpdateStatus() const {
  if (State() == DataSetState::Insert) return UpdateStatus::Inserted;
  const Bookmark b = GetBookmark();
  const auto it = changes_.constFind(b);
  return it == changes_.constEnd() ? UpdateStatus::Unmodified : it->status;
}

void CachedDataSet::InternalOpen() {
  changes_.clear();
  deleted_.clear();
  order_.clear();
  if (!Provider) throw DataError(QStringLiteral("Cannot open %1: no provider").arg(Name));
  const bool opened = !Provider->Active();
  if (opened) Provider->Open();
  Provider->FetchAll();
  FieldDefs() = Provider->FieldDefs();
  PrepareStorage();
  for (const Row& r : Provider->rows()) AppendRowBytes(r.bytes);
  if (opened) Provider->Close();
}

void CachedDataSet::InternalClose() {
  changes_.clear();
  deleted_.clear();
  order_.clear();
}

void CachedDataSet::RowStored(const Row& row, const QByteArray* before) {
  if (changes_.contains(row.id)) return;  // inserted stays inserted, the first original stays
  changes_.insert(row.id, Change{before ? UpdateStatus::Modified : UpdateStatus::Inserted, before ? *before : QByteArray()});
  order_.push_back(row.id);
}

void CachedDataSet::RowRemoved(const Row& row) {
  const auto it = changes_.find(row.id);
  if (it != changes_.end()) {
    const Change c = *it;
    changes_.erase(it);
    order_.erase(std::remove(order_.begin(), order_.end(), row.id), order_.end());
    if (c.status == UpdateStatus::Inserted) return;
    deleted_.push_back(Row{row.id, c.original});
    return;
  }
  deleted_.push_back(row);
}

void CachedDataSet::run(db::Transaction& tr, const QString& sql, const QByteArray& current, const QByteArray& original) {
  Query q;
  q.Transaction = &tr;
  q.SetSQL(sql);
  const auto& defs = FieldDefs();
  Params& params = q.GetParams();
  for (int i = 0; i < params.Count(); ++i) {
    Param& p = params[i];
    QString column = p.Name;
    const QByteArray* row = &current;
    if (column.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive)) {
      column = column.mid(4);
      row = &original;
    }
    const int c = FindFieldDef(column);
    if (c < 0) throw DataError(QStringLiteral("Параметр %1 не соответствует ни одной колонке").arg(p.Name));
    p.SetValue(bindable(defs[size_t(c)].type, layout().decode(*row, c)));
    p.IsBlob = IsBlobType(defs[size_t(c)].type);
  }
  try {
    q.ExecSQL();
  } catch (const db::Error& e) {
    throw UpdateError(QStringLiteral("Изменение не записано (%1): %2").arg(sql.simplified(), e.text()), e.gdsCodes());
  }
}

void CachedDataSet::WriteUpdates(db::Transaction& tr) {
  CheckBrowseMode();
  if (!UpdatesPending()) return;
  if (!tr.active()) tr.start();
  for (const Row& r : deleted_) run(tr, DeleteSQL, r.bytes, r.bytes);
  for (Bookmark id : order_) {
    const Change& c = changes_[id];
    const Row* row = nullptr;
    for (const Row& r : rows())
      if (r.id == id) row = &r;
    if (!row) continue;
    if (c.status == UpdateStatus::Inserted) run(tr, InsertSQL, row->bytes, row->bytes);
    else run(tr, ModifySQL, row->bytes, c.original);
  }
}

void CachedDataSet::WriteReverse(db::Transaction& tr) {
  CheckBrowseMode();
  if (!UpdatesPending()) return;
  if (!tr.active()) tr.start();
  for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
    const Change& c = changes_[*it];
    const Row* row = nullptr;
    for (const Row& r : rows())
      if (r.id == *it) row = &r;
    if (!row) continue;
    if (c.status == UpdateStatus::Inserted) run(tr, DeleteSQL, row->bytes, row->bytes);
    else run(tr, ModifySQL, c.original, row->bytes);
  }
  if (!InsertSQL.isEmpty())
    for (const Row& r : deleted_) run(tr, InsertSQL, r.bytes, r.bytes);
}

void CachedDataSet::CommitUpdates() {
  changes_.clear();
  deleted_.clear();
  order_.clear();
}

void CachedDataSet::ApplyUpdates(db::Transaction& tr) {
  CheckBrowseMode();
  if (!UpdatesPending()) return;
  try {
    WriteUpdates(tr);
    tr.commit();
  } catch (...) {
    if (tr.active()) {
      try {
        tr.rollback();
      } catch (const db::Error&) {
      }
    }
    throw;
  }
  CommitUpdates();
}

void CachedDataSet::CancelUpdates() {
  CheckBrowseMode();
  auto& all = rows();
  std::vector<Row> kept;
  for (Row& r : all) {
    const auto it = changes_.constFind(r.id);
    if (it == changes_.constEnd()) kept.push_back(std::move(r));
    else if (it->status == UpdateStatus::Modified) kept.push_back(Row{r.id, it->original});
  }
  for (Row& r : deleted_) kept.push_back(std::move(r));
  all = std::move(kept);
  changes_.clear();
  deleted_.clear();
  order_.clear();
  ResetView();
  Notify(DataEvent::DataSetChange);
}

}  // namespace data
