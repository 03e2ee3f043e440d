#include "data/dataset.h"

#include <QHash>
#include <algorithm>
#include <numeric>

#include "common/codec.h"
#include "data/filter_expr.h"
#include "data/row_layout.h"

namespace data {

namespace {

bool isNullValue(const QVariant& v) { return !v.isValid() || v.isNull(); }

// Orders two values of one storage type; NULL comes first.
int compareStored(const QVariant& a, const QVariant& b, FieldType type, bool caseInsensitive) {
  const bool na = isNullValue(a), nb = isNullValue(b);
  if (na || nb) return na == nb ? 0 : (na ? -1 : 1);
  switch (type) {
    case FieldType::Float: {
      const double x = a.toDouble(), y = b.toDouble();
      return x < y ? -1 : (x > y ? 1 : 0);
    }
    case FieldType::Date: return a.toDate() < b.toDate() ? -1 : (b.toDate() < a.toDate() ? 1 : 0);
    case FieldType::Time: return a.toTime() < b.toTime() ? -1 : (b.toTime() < a.toTime() ? 1 : 0);
    case FieldType::DateTime:
    case FieldType::TimeStamp: return a.toDateTime() < b.toDateTime() ? -1 : (b.toDateTime() < a.toDateTime() ? 1 : 0);
    case FieldType::Blob:
    case FieldType::Graphic:
    case FieldType::OraBlob:
    case FieldType::Bytes: return a.toByteArray().compare(b.toByteArray());
    default:
      if (IsIntegerType(type) || IsExactNumberType(type) || type == FieldType::Boolean) {
        const qlonglong x = a.toLongLong(), y = b.toLongLong();
        return x < y ? -1 : (x > y ? 1 : 0);
      }
      return caseInsensitive ? AnsiCompareText(a.toString(), b.toString()) : a.toString().compare(b.toString());
  }
}

QString indexKey(const QVariant& v, bool caseInsensitive) {
  if (isNullValue(v)) return QStringLiteral("\x01null");
  if (v.typeId() == QMetaType::QString) return caseInsensitive ? AnsiUpperCase(v.toString()) : v.toString();
  if (v.typeId() == QMetaType::QDateTime) return QString::number(v.toDateTime().toMSecsSinceEpoch());
  return v.toString();
}

}  // namespace

struct DataSet::LocateIndex {
  const Field* field;
  bool caseInsensitive;
  QHash<QString, int> first;  // key -> first view position
};

DataSet::DataSet() = default;

void DataSet::invalidateIndex() { indexes_.clear(); }

DataSet::~DataSet() {
  for (DataSetListener* l : std::vector<DataSetListener*>(listeners_)) l->dataSetDestroyed();
}

void DataSet::AddFieldDef(const QString& name, FieldType type, int size, bool required) {
  defs_.push_back(FieldDef{name, type, size, required});
}

int DataSet::FindFieldDef(const QString& name) const {
  for (size_t i = 0; i < defs_.size(); ++i)
    if (defs_[i].name.compare(name, Qt::CaseInsensitive) == 0) return int(i);
  return -1;
}

Field* DataSet::AddField(const QString& name, FieldType type, int size, FieldKind kind) {
  if (Active()) throw DataError(QStringLiteral("Cannot add field '%1' to an open dataset").arg(name));
  if (FindField(name)) throw DataError(QStringLiteral("Duplicate field name '%1'").arg(name));
  fields_.push_back(std::make_unique<Field>(this, name, type, size, kind));
  return fields_.back().get();
}

void DataSet::ClearFields() {
  if (Active()) throw DataError(QStringLiteral("Cannot perform this operation on an open dataset"));
  fields_.clear();
  defaultFields_ = false;
  Notify(DataEvent::LayoutChange);
}

Field* DataSet::FindField(const QString& name) const {
  for (const auto& f : fields_)
    if (f->FieldName().compare(name, Qt::CaseInsensitive) == 0) return f.get();
  return nullptr;
}

Field& DataSet::FieldByName(const QString& name) const {
  Field* f = FindField(name);
  if (!f) {
    const QString who = Name.isEmpty() ? QString() : Name + QStringLiteral(": ");
    throw DataError(QStringLiteral("%1Field '%2' not found").arg(who, name));
  }
  return *f;
}

void DataSet::checkActive() const {
  if (!Active()) throw DataError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void DataSet::PrepareStorage() { layout_ = std::make_unique<RowLayout>(defs_); }

QByteArray DataSet::EncodeRow(const std::vector<QVariant>& values) const { return layout_->encode(values); }

void DataSet::AppendRowBytes(QByteArray bytes) {
  rows_.push_back(Row{nextId_++, std::move(bytes)});
  if (filtered_ && filter_ && !accepts(int(rows_.size()) - 1)) return;
  if (filtered_) view_.push_back(int(rows_.size()) - 1);
}

void DataSet::AppendStoredRow(const std::vector<QVariant>& values) { AppendRowBytes(layout_->encode(values)); }

QVariant DataSet::StoredValue(const Row& row, int column) const { return layout_->decode(row.bytes, column); }

void DataSet::CreateFields() {
  // Default fields for the definitions that no field covers; a changed structure replaces
  // the default fields of an earlier open.
  if (defaultFields_) {
    bool same = true;
    int k = 0;
    for (const auto& f : fields_) {
      if (f->Kind() != FieldKind::Data) continue;
      if (size_t(k) >= defs_.size() || defs_[size_t(k)].name != f->FieldName() || defs_[size_t(k)].type != f->DataType()) same = false;
      ++k;
    }
    if (size_t(k) != defs_.size()) same = false;
    if (!same) {
      fields_.erase(std::remove_if(fields_.begin(), fields_.end(), [](const auto& f) { return f->Kind() == FieldKind::Data; }),
                    fields_.end());
      defaultFields_ = false;
    }
  }
  bool anyData = false;
  for (const auto& f : fields_)
    if (f->Kind() == FieldKind::Data) anyData = true;
  if (!anyData) {
    std::vector<std::unique_ptr<Field>> made;
    for (const FieldDef& d : defs_) {
      made.push_back(std::make_unique<Field>(this, d.name, d.type, d.size, FieldKind::Data));
      made.back()->SetRequired(d.required);
    }
    for (auto& f : fields_) made.push_back(std::move(f));
    fields_ = std::move(made);
    defaultFields_ = !defs_.empty();
  }
  calcCount_ = 0;
  for (auto& f : fields_) {
    if (f->Kind() == FieldKind::Data) {
      f->storage_ = FindFieldDef(f->FieldName());
      if (f->storage_ < 0) throw DataError(QStringLiteral("Field '%1' not found").arg(f->FieldName()));
    } else if (f->Kind() == FieldKind::Calculated) {
      f->storage_ = calcCount_++;
    }
  }
}

void DataSet::Open() {
  if (Active()) return;
  fire(BeforeOpen);
  RemoveAllRows();
  nextId_ = 1;
  PrepareStorage();
  InternalOpen();
  if (!layout_ || layout_->columns() != int(defs_.size())) PrepareStorage();
  CreateFields();
  calc_.assign(size_t(calcCount_), QVariant());
  buf_.assign(defs_.size(), QVariant());
  invalidateIndex();
  if (filtered_ && !filterText_.trimmed().isEmpty()) filter_ = std::make_unique<FilterExpression>(filterText_, *this);
  state_ = DataSetState::Browse;
  rebuildView();
  fetchUpTo(0);
  cur_ = viewCount() > 0 ? 0 : -1;
  bof_ = true;
  eof_ = viewCount() == 0;
  computeCalc();
  Notify(DataEvent::UpdateState);
  fire(AfterOpen);
  fire(AfterScroll);
}

void DataSet::Close() {
  if (!Active()) return;
  fire(BeforeClose);
  insPos_ = -1;
  InternalClose();
  RemoveAllRows();
  filter_.reset();
  state_ = DataSetState::Inactive;
  cur_ = -1;
  bof_ = eof_ = true;
  modified_ = false;
  Notify(DataEvent::UpdateState);
  fire(AfterClose);
}

void DataSet::RemoveAllRows() {
  rows_.clear();
  view_.clear();
  invalidateIndex();
  cur_ = -1;
  bof_ = eof_ = true;
}

void DataSet::ResetView() {
  invalidateIndex();
  rebuildView();
  cur_ = viewCount() > 0 ? 0 : -1;
  bof_ = true;
  eof_ = viewCount() == 0;
  computeCalc();
}

void DataSet::setState(DataSetState s) {
  if (state_ == s) return;
  state_ = s;
  Notify(DataEvent::UpdateState);
}

void DataSet::Notify(DataEvent e, Field* f) {
  if (disableCount_ > 0) {
    if ((e == DataEvent::UpdateState && state_ == DataSetState::Inactive) || e == DataEvent::LayoutChange) pendingChange_ = true;
    return;
  }
  for (DataSetListener* l : std::vector<DataSetListener*>(listeners_)) l->dataEvent(e, f);
}

void DataSet::DisableControls() {
  if (disableCount_ == 0) {
    disableState_ = state_;
    pendingChange_ = false;
  }
  ++disableCount_;
}

void DataSet::EnableControls() {
  if (disableCount_ == 0) return;
  if (--disableCount_ > 0) return;
  if (disableState_ != state_) Notify(DataEvent::UpdateState);
  if (disableState_ != DataSetState::Inactive && state_ != DataSetState::Inactive)
    Notify(pendingChange_ ? DataEvent::LayoutChange : DataEvent::DataSetChange);
  pendingChange_ = false;
}

void DataSet::addListener(DataSetListener* l) {
  if (std::find(listeners_.begin(), listeners_.end(), l) == listeners_.end()) listeners_.push_back(l);
}

void DataSet::removeListener(DataSetListener* l) {
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), l), listeners_.end());
}

// ---- values

QVariant DataSet::currentValue(const Field& f) const {
  if (readRow_ >= 0) return ViewValue(readRow_, f);
  switch (f.Kind()) {
    case FieldKind::Lookup: return lookupValue(f, -1);
    case FieldKind::Calculated: return f.storage_ >= 0 && size_t(f.storage_) < calc_.size() ? calc_[size_t(f.storage_)] : QVariant();
    case FieldKind::Data: break;
  }
  if (state_ == DataSetState::Inactive || f.storage_ < 0) return {};
  const DataSetState s = state_ == DataSetState::CalcFields ? calcPrevState_ : state_;
  if (s == DataSetState::Edit || s == DataSetState::Insert) return buf_[size_t(f.storage_)];
  if (cur_ < 0 || cur_ >= viewCount()) return {};
  const Row& row = rows_[size_t(storeIndex(cur_))];
  return ResolveStored(row, f.storage_, layout_->decode(row.bytes, f.storage_));
}

QVariant DataSet::ViewValue(int row, const Field& f) const {
  if (f.Kind() == FieldKind::Lookup) return lookupValue(f, row);
  const bool inserting = state_ == DataSetState::Insert;
  const bool bufferRow = (inserting && row == insPos_) || (state_ == DataSetState::Edit && row == cur_);
  if (f.Kind() == FieldKind::Calculated) {
    if (bufferRow || row == ViewCurrentRow()) return calc_[size_t(f.storage_)];
    return calcValueAt(f, row);
  }
  if (f.storage_ < 0 || state_ == DataSetState::Inactive) return {};
  if (bufferRow) return buf_[size_t(f.storage_)];
  const int pos = inserting && row > insPos_ ? row - 1 : row;
  if (pos < 0 || pos >= viewCount()) return {};
  const Row& stored = rows_[size_t(storeIndex(pos))];
  return ResolveStored(stored, f.storage_, layout_->decode(stored.bytes, f.storage_));
}

QVariant DataSet::calcValueAt(const Field& f, int viewRow) const {
  if (!OnCalcFields) return {};
  auto* self = const_cast<DataSet*>(this);
  const std::vector<QVariant> savedCalc = calc_;
  const DataSetState savedState = state_, savedPrev = calcPrevState_;
  const int savedRead = readRow_;
  self->calc_.assign(size_t(calcCount_), QVariant());
  self->calcPrevState_ = DataSetState::Browse;
  self->state_ = DataSetState::CalcFields;
  readRow_ = viewRow;
  QVariant result;
  try {
    self->OnCalcFields(*self);
    result = calc_[size_t(f.storage_)];
  } catch (...) {
  }
  readRow_ = savedRead;
  self->state_ = savedState;
  self->calcPrevState_ = savedPrev;
  self->calc_ = savedCalc;
  return result;
}

QVariant DataSet::lookupValue(const Field& f, int viewRow) const {
  if (!f.LookupDataSet || !f.LookupDataSet->Active()) return {};
  const QStringList keys = f.KeyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
  QVariantList values;
  for (const QString& k : keys) {
    const Field* kf = FindField(k.trimmed());
    if (!kf) return {};
    values.append(viewRow < 0 ? currentValue(*kf) : ViewValue(viewRow, *kf));
  }
  return f.LookupDataSet->Lookup(f.LookupKeyFields, values, f.LookupResultField);
}

void DataSet::setCurrentValue(Field& f, const QVariant& v) {
  if (f.Kind() == FieldKind::Calculated && state_ == DataSetState::CalcFields) {
    calc_[size_t(f.storage_)] = v;
    return;
  }
  if (f.Kind() != FieldKind::Data) throw DataError(QStringLiteral("Field '%1' cannot be modified").arg(f.FieldName()));
  if (state_ != DataSetState::Edit && state_ != DataSetState::Insert)
    throw DataError(QStringLiteral("Dataset not in edit or insert mode"));
  if (f.ReadOnly()) throw DataError(QStringLiteral("Field '%1' cannot be modified").arg(f.FieldName()));
  if (f.OnValidate) f.OnValidate(f);
  QVariant value = v;
  if (IsStringType(f.DataType()) && f.Size() > 0 && value.isValid() && value.toString().size() > f.Size())
    value = value.toString().left(f.Size());
  buf_[size_t(f.storage_)] = value;
  modified_ = true;
  invalidateIndex();
  computeCalc();
  Notify(DataEvent::FieldChange, &f);
  if (f.OnChange) f.OnChange(f);
}

void DataSet::computeCalc() {
  if (calcCount_ == 0) return;
  calc_.assign(size_t(calcCount_), QVariant());
  if (!OnCalcFields || state_ == DataSetState::Inactive) return;
  if (state_ == DataSetState::Browse && cur_ < 0) return;
  const DataSetState prev = state_;
  calcPrevState_ = prev;
  state_ = DataSetState::CalcFields;
  try {
    OnCalcFields(*this);
  } catch (...) {
    state_ = prev;
    throw;
  }
  state_ = prev;
}

// ---- cursor

void DataSet::fetchUpTo(int viewPos) {
  while (viewCount() <= viewPos && FetchMore()) {
  }
}

int DataSet::ViewRowCount() const { return viewCount() + (state_ == DataSetState::Insert ? 1 : 0); }

int DataSet::ViewCurrentRow() const {
  if (state_ == DataSetState::Insert) return insPos_;
  return cur_;
}

bool DataSet::IsEmpty() const {
  if (!Active()) return true;
  if (state_ == DataSetState::Insert) return false;
  const_cast<DataSet*>(this)->fetchUpTo(0);
  return viewCount() == 0;
}

int DataSet::RecordCount() {
  if (!Active()) return 0;
  FetchAll();
  while (FetchMore()) {
  }
  return viewCount();
}

int DataSet::RecNo() const {
  if (!Active() || state_ == DataSetState::Insert || cur_ < 0) return 0;
  return cur_ + 1;
}

void DataSet::moveTo(int viewPos, bool) {
  cur_ = viewPos;
  computeCalc();
}

void DataSet::First() {
  checkActive();
  CheckBrowseMode();
  fire(BeforeScroll);
  fetchUpTo(0);
  moveTo(viewCount() > 0 ? 0 : -1, true);
  bof_ = true;
  eof_ = viewCount() == 0;
  Notify(DataEvent::DataSetChange);
  fire(AfterScroll);
}

void DataSet::Last() {
  checkActive();
  CheckBrowseMode();
  fire(BeforeScroll);
  while (FetchMore()) {
  }
  moveTo(viewCount() - 1, true);
  eof_ = true;
  bof_ = viewCount() == 0;
  Notify(DataEvent::DataSetChange);
  fire(AfterScroll);
}

int DataSet::MoveBy(int distance) {
  checkActive();
  CheckBrowseMode();
  fire(BeforeScroll);
  int moved = 0;
  if ((distance > 0 && !eof_) || (distance < 0 && !bof_)) {
    bof_ = eof_ = false;
    while (distance > 0) {
      fetchUpTo(cur_ + 1);
      if (cur_ + 1 >= viewCount()) {
        eof_ = true;
        break;
      }
      ++cur_;
      ++moved;
      --distance;
    }
    while (distance < 0) {
      if (cur_ <= 0) {
        bof_ = true;
        break;
      }
      --cur_;
      --moved;
      ++distance;
    }
    if (viewCount() == 0) bof_ = eof_ = true;
    computeCalc();
    Notify(moved != 0 ? DataEvent::DataSetScroll : DataEvent::DataSetChange);
    fire(AfterScroll);
  }
  return moved;
}

void DataSet::Next() { MoveBy(1); }
void DataSet::Prior() { MoveBy(-1); }

void DataSet::SetRecNo(int recNo) {
  checkActive();
  CheckBrowseMode();
  fetchUpTo(recNo - 1);
  if (recNo < 1 || recNo > viewCount() || recNo - 1 == cur_) return;
  fire(BeforeScroll);
  moveTo(recNo - 1, true);
  bof_ = eof_ = false;
  Notify(DataEvent::DataSetScroll);
  fire(AfterScroll);
}

// ---- editing

void DataSet::CheckBrowseMode() {
  checkActive();
  if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) {
    if (modified_) Post();
    else Cancel();
  }
}

void DataSet::beginInsertAppend(bool append) {
  checkActive();
  CheckBrowseMode();
  fire(BeforeInsert);
  fire(BeforeScroll);
  if (append) {
    while (FetchMore()) {
    }
    insPos_ = viewCount();
  } else {
    insPos_ = cur_ < 0 ? 0 : cur_;
  }
  buf_.assign(defs_.size(), QVariant());
  modified_ = false;
}

void DataSet::Append() { insertRecord(true); }
void DataSet::Insert() { insertRecord(false); }

void DataSet::insertRecord(bool append) {
  beginInsertAppend(append);
  state_ = DataSetState::Insert;
  computeCalc();
  Notify(DataEvent::UpdateState);
  if (state_ == DataSetState::Insert) {
    fire(OnNewRecord);
    if (state_ == DataSetState::Insert) modified_ = false;
  }
  Notify(DataEvent::DataSetChange);
  fire(AfterInsert);
  fire(AfterScroll);
}

void DataSet::Edit() {
  checkActive();
  if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) return;
  fetchUpTo(0);
  if (viewCount() == 0) {
    Insert();
    return;
  }
  fire(BeforeEdit);
  const QByteArray& row = rows_[size_t(storeIndex(cur_))].bytes;
  for (int i = 0; i < int(defs_.size()); ++i) buf_[size_t(i)] = layout_->decode(row, i);
  modified_ = false;
  setState(DataSetState::Edit);
  Notify(DataEvent::RecordChange);
  fire(AfterEdit);
}

void DataSet::Post() {
  checkActive();
  if (state_ != DataSetState::Edit && state_ != DataSetState::Insert) return;
  fire(BeforePost);
  if (state_ != DataSetState::Edit && state_ != DataSetState::Insert) return;  // posted by a handler
  for (const auto& f : fields_)
    if (f->Kind() == FieldKind::Data && f->Required() && isNullValue(buf_[size_t(f->storage_)]))
      throw DataError(QStringLiteral("Поле '%1' должно быть заполнено").arg(f->DisplayLabel()));
  QByteArray bytes = layout_->encode(buf_);
  invalidateIndex();
  if (state_ == DataSetState::Insert) {
    const int storePos = insPos_ < viewCount() ? storeIndex(insPos_) : int(rows_.size());
    rows_.insert(rows_.begin() + storePos, Row{nextId_++, std::move(bytes)});
    if (filtered_) {
      for (int& i : view_)
        if (i >= storePos) ++i;
      if (accepts(storePos)) view_.insert(view_.begin() + insPos_, storePos);
    }
    cur_ = std::min(insPos_, viewCount() - 1);
    insPos_ = -1;
    RowStored(rows_[size_t(storePos)], nullptr);
  } else {
    const int storePos = storeIndex(cur_);
    Row& row = rows_[size_t(storePos)];
    const QByteArray before = row.bytes;
    row.bytes = std::move(bytes);
    if (filtered_ && !accepts(storePos)) {
      view_.erase(view_.begin() + cur_);
      cur_ = std::min(cur_, viewCount() - 1);
    }
    RowStored(row, &before);
  }
  bof_ = eof_ = viewCount() == 0;
  modified_ = false;
  setState(DataSetState::Browse);
  computeCalc();
  Notify(DataEvent::DataSetChange);
  fire(AfterPost);
}

void DataSet::Cancel() {
  checkActive();
  if (state_ != DataSetState::Edit && state_ != DataSetState::Insert) return;
  fire(BeforeCancel);
  insPos_ = -1;
  modified_ = false;
  if (cur_ >= viewCount()) cur_ = viewCount() - 1;
  setState(DataSetState::Browse);
  computeCalc();
  Notify(DataEvent::DataSetChange);
  fire(AfterCancel);
}

void DataSet::Delete() {
  checkActive();
  if (state_ == DataSetState::Insert) {
    Cancel();
    return;
  }
  if (viewCount() == 0 || cur_ < 0) throw DataError(QStringLiteral("Cannot perform this operation on an empty dataset"));
  fire(BeforeDelete);
  fire(BeforeScroll);
  const int storePos = storeIndex(cur_);
  const Row removed = rows_[size_t(storePos)];
  rows_.erase(rows_.begin() + storePos);
  if (filtered_) {
    view_.erase(view_.begin() + cur_);
    for (int& i : view_)
      if (i > storePos) --i;
  }
  invalidateIndex();
  if (cur_ >= viewCount()) cur_ = viewCount() - 1;
  bof_ = eof_ = viewCount() == 0;
  modified_ = false;
  RowRemoved(removed);
  setState(DataSetState::Browse);
  computeCalc();
  Notify(DataEvent::DataSetChange);
  fire(AfterDelete);
  fire(AfterScroll);
}

// ---- bookmarks

Bookmark DataSet::GetBookmark() const {
  if (!Active() || cur_ < 0 || cur_ >= viewCount() || state_ == DataSetState::Insert) return 0;
  return rows_[size_t(storeIndex(cur_))].id;
}

Bookmark DataSet::ViewBookmark(int row) const {
  if (!Active() || row < 0) return 0;
  int pos = row;
  if (state_ == DataSetState::Insert) {
    if (row == insPos_) return 0;
    if (row > insPos_) --pos;
  }
  if (pos >= viewCount()) return 0;
  return rows_[size_t(storeIndex(pos))].id;
}

bool DataSet::BookmarkValid(Bookmark b) const {
  if (b == 0 || !Active()) return false;
  for (int i = 0; i < viewCount(); ++i)
    if (rows_[size_t(storeIndex(i))].id == b) return true;
  return false;
}

void DataSet::GotoBookmark(Bookmark b) {
  checkActive();
  CheckBrowseMode();
  for (int i = 0; i < viewCount(); ++i) {
    if (rows_[size_t(storeIndex(i))].id != b) continue;
    fire(BeforeScroll);
    moveTo(i, true);
    bof_ = eof_ = false;
    Notify(DataEvent::DataSetChange);
    fire(AfterScroll);
    return;
  }
  throw DataError(QStringLiteral("Record not found"));
}

// ---- locate

bool DataSet::Locate(const QString& keyFields, const QVariantList& values, LocateOptions options) {
  checkActive();
  CheckBrowseMode();
  const QStringList names = keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
  if (names.isEmpty()) return false;
  std::vector<const Field*> keys;
  std::vector<QVariant> wanted;
  for (int i = 0; i < names.size(); ++i) {
    const Field& f = FieldByName(names[i].trimmed());
    keys.push_back(&f);
    const QVariant v = i < values.size() ? values[i] : QVariant();
    if (IsStringType(f.DataType()) || IsTextBlobType(f.DataType())) {
      wanted.push_back(isNullValue(v) ? QVariant() : QVariant(v.toString()));
    } else {
      try {
        wanted.push_back(f.Convert(v));
      } catch (const DataError&) {
        return false;  // a value that the field cannot hold matches no row
      }
    }
  }
  while (FetchMore()) {
  }
  auto textMatch = [&](const QVariant& have, const QVariant& want) {
    if (isNullValue(want) || isNullValue(have)) return isNullValue(want) && isNullValue(have);
    const QString a = have.toString(), b = want.toString();
    if (options.partialKey) {
      return options.caseInsensitive ? AnsiUpperCase(a).startsWith(AnsiUpperCase(b)) : a.startsWith(b);
    }
    return options.caseInsensitive ? AnsiSameText(a, b) : a == b;
  };
  int found = -1;
  const bool indexed = UseLocateIndex && keys.size() == 1 && keys[0]->Kind() == FieldKind::Data && !options.partialKey;
  if (indexed) {
    LocateIndex* idx = nullptr;
    for (auto& i : indexes_)
      if (i->field == keys[0] && i->caseInsensitive == options.caseInsensitive) idx = i.get();
    if (!idx) {
      auto made = std::make_unique<LocateIndex>(LocateIndex{keys[0], options.caseInsensitive, {}});
      for (int r = viewCount() - 1; r >= 0; --r)
        made->first.insert(indexKey(layout_->decode(rows_[size_t(storeIndex(r))].bytes, keys[0]->storage_), options.caseInsensitive), r);
      idx = made.get();
      indexes_.push_back(std::move(made));
    }
    found = idx->first.value(indexKey(wanted[0], options.caseInsensitive), -1);
  } else {
    for (int r = 0; r < viewCount() && found < 0; ++r) {
      bool all = true;
      for (size_t k = 0; k < keys.size() && all; ++k) {
        const Field& f = *keys[k];
        const QVariant have = ViewValue(r, f);
        if (IsStringType(f.DataType()) || IsTextBlobType(f.DataType())) all = textMatch(have, wanted[k]);
        else all = compareStored(have, wanted[k], f.DataType(), false) == 0;
      }
      if (all) found = r;
    }
  }
  if (found < 0) return false;
  fire(BeforeScroll);
  moveTo(found, true);
  bof_ = eof_ = false;
  Notify(DataEvent::DataSetChange);
  fire(AfterScroll);
  return true;
}

QVariant DataSet::Lookup(const QString& keyFields, const QVariantList& values, const QString& resultField) {
  if (!Active()) return {};
  const QStringList names = keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
  std::vector<const Field*> keys;
  std::vector<QVariant> wanted;
  for (int i = 0; i < names.size(); ++i) {
    const Field* f = FindField(names[i].trimmed());
    if (!f) return {};
    keys.push_back(f);
    try {
      wanted.push_back(f->Convert(i < values.size() ? values[i] : QVariant()));
    } catch (const DataError&) {
      return {};
    }
  }
  const Field* result = FindField(resultField);
  if (!result || keys.empty()) return {};
  while (FetchMore()) {
  }
  for (int r = 0; r < viewCount(); ++r) {
    bool all = true;
    for (size_t k = 0; k < keys.size() && all; ++k)
      all = compareStored(layout_->decode(rows_[size_t(storeIndex(r))].bytes, keys[k]->storage_), wanted[k], keys[k]->DataType(), false) == 0;
    if (all) {
      const QVariant v = ViewValue(r, *result);
      if (IsExactNumberType(result->DataType()) && v.isValid()) return double(v.toLongLong()) / 10000.0;
      return v;
    }
  }
  return {};
}

// ---- filter and sort

bool DataSet::accepts(int storeIdx) const { return !filter_ || filter_->matches(rows_[size_t(storeIdx)].bytes); }

void DataSet::rebuildView() {
  view_.clear();
  if (!filtered_) return;
  for (int i = 0; i < int(rows_.size()); ++i)
    if (accepts(i)) view_.push_back(i);
}

void DataSet::SetFilter(const QString& text) {
  filterText_ = text;
  if (!Active() || !filtered_) return;
  SetFiltered(false);
  SetFiltered(true);
}

void DataSet::SetFiltered(bool on) {
  if (!Active()) {
    filtered_ = on;
    return;
  }
  CheckBrowseMode();
  const Bookmark keep = GetBookmark();
  std::unique_ptr<FilterExpression> parsed;
  if (on && !filterText_.trimmed().isEmpty()) parsed = std::make_unique<FilterExpression>(filterText_, *this);
  filter_ = std::move(parsed);
  filtered_ = on;
  invalidateIndex();
  rebuildView();
  cur_ = viewCount() > 0 ? 0 : -1;
  for (int i = 0; keep && i < viewCount(); ++i)
    if (rows_[size_t(storeIndex(i))].id == keep) cur_ = i;
  bof_ = cur_ <= 0;
  eof_ = viewCount() == 0;
  computeCalc();
  Notify(DataEvent::DataSetChange);
}

void DataSet::SortRows(const QStringList& fieldNames, bool descending, bool caseInsensitive) {
  checkActive();
  CheckBrowseMode();
  while (FetchMore()) {
  }
  std::vector<const Field*> keys;
  for (const QString& n : fieldNames) {
    const Field& f = FieldByName(n.trimmed());
    if (f.Kind() != FieldKind::Data) throw DataError(QStringLiteral("Cannot sort on field '%1'").arg(f.FieldName()));
    keys.push_back(&f);
  }
  if (keys.empty()) return;
  const Bookmark keep = GetBookmark();
  std::vector<std::vector<QVariant>> values(rows_.size());
  for (size_t r = 0; r < rows_.size(); ++r)
    for (const Field* f : keys) values[r].push_back(layout_->decode(rows_[r].bytes, f->storage_));
  std::vector<int> order(rows_.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    for (size_t k = 0; k < keys.size(); ++k) {
      int c = compareStored(values[size_t(a)][k], values[size_t(b)][k], keys[k]->DataType(), caseInsensitive);
      if (descending) c = -c;
      if (c != 0) return c < 0;
    }
    return false;
  });
  std::vector<Row> sorted;
  sorted.reserve(rows_.size());
  for (int i : order) sorted.push_back(std::move(rows_[size_t(i)]));
  rows_ = std::move(sorted);
  invalidateIndex();
  rebuildView();
  cur_ = viewCount() > 0 ? 0 : -1;
  for (int i = 0; keep && i < viewCount(); ++i)
    if (rows_[size_t(storeIndex(i))].id == keep) cur_ = i;
  computeCalc();
  Notify(DataEvent::DataSetChange);
}

// ---- data source

DataSource::~DataSource() {
  if (dataSet_) dataSet_->removeListener(this);
}

void DataSource::SetDataSet(DataSet* ds) {
  if (ds == dataSet_) return;
  if (dataSet_) dataSet_->removeListener(this);
  dataSet_ = ds;
  if (dataSet_) dataSet_->addListener(this);
  dataEvent(DataEvent::LayoutChange, nullptr);
}

void DataSource::addLink(DataSourceLink* l) {
  if (std::find(links_.begin(), links_.end(), l) == links_.end()) links_.push_back(l);
}

void DataSource::removeLink(DataSourceLink* l) { links_.erase(std::remove(links_.begin(), links_.end(), l), links_.end()); }

void DataSource::dataEvent(DataEvent event, Field* field) {
  for (DataSourceLink* l : std::vector<DataSourceLink*>(links_)) l->sourceEvent(event, field);
  if (!Enabled) return;
  if (event == DataEvent::UpdateState) {
    if (OnStateChange) OnStateChange(*this);
  } else if (OnDataChange) {
    OnDataChange(*this, event == DataEvent::FieldChange ? field : nullptr);
  }
}

void DataSource::dataSetDestroyed() {
  dataSet_ = nullptr;
  for (DataSourceLink* l : std::vector<DataSourceLink*>(links_)) l->sourceEvent(DataEvent::LayoutChange, nullptr);
}

}  // namespace data
