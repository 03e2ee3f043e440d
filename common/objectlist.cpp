#include "common/objectlist.h"

#include "common/codec.h"

EStringListError::EStringListError(int index)
    : std::out_of_range("List index out of bounds (" + std::to_string(index) + ")") {}

QString EStringListError::message() const { return QString::fromUtf8(what()); }

TObjectStringList::~TObjectStringList() {
  for (Item& item : items_) delete item.object;
}

void TObjectStringList::check(int index) const {
  if (index < 0 || index >= Count()) throw EStringListError(index);
}

void TObjectStringList::changing() const {
  if (OnChanging) OnChanging();
}

void TObjectStringList::changed() const {
  if (OnChange) OnChange();
}

QString TObjectStringList::Strings(int index) const {
  check(index);
  return items_[std::size_t(index)].text;
}

void TObjectStringList::SetStrings(int index, const QString& s) {
  check(index);
  changing();
  items_[std::size_t(index)].text = s;
  changed();
}

QObject* TObjectStringList::Objects(int index) const {
  check(index);
  return items_[std::size_t(index)].object;
}

void TObjectStringList::SetObjects(int index, QObject* object) {
  check(index);
  changing();
  items_[std::size_t(index)].object = object;
  changed();
}

int TObjectStringList::Data(int index) const {
  check(index);
  return data_[std::size_t(index)];
}

void TObjectStringList::SetData(int index, int value) {
  check(index);
  changing();
  data_[std::size_t(index)] = value;
  changed();
}

void TObjectStringList::SetSorted(bool sorted) {
  if (sorted_ == sorted) return;
  if (sorted) Sort();
  sorted_ = sorted;
}

int TObjectStringList::CompareStrings(const QString& a, const QString& b) const {
  return caseSensitive_ ? a.compare(b) : AnsiCompareText(a, b);
}

bool TObjectStringList::Find(const QString& s, int& index) const {
  bool found = false;
  int l = 0, h = Count() - 1;
  while (l <= h) {
    const int i = (l + h) >> 1;
    const int c = CompareStrings(items_[std::size_t(i)].text, s);
    if (c < 0) {
      l = i + 1;
    } else {
      h = i - 1;
      if (c == 0) {
        found = true;
        if (duplicates_ != Duplicates::Accept) l = i;
      }
    }
  }
  index = l;
  return found;
}

int TObjectStringList::Add(const QString& s) { return AddObject(s, nullptr); }

int TObjectStringList::AddObject(const QString& s, QObject* object) {
  int index = Count();
  if (sorted_ && Find(s, index)) {
    if (duplicates_ == Duplicates::Ignore) return index;
    if (duplicates_ == Duplicates::Error) throw std::invalid_argument("String list does not allow duplicates");
  }
  InsertItem(index, s, object);
  return index;
}

int TObjectStringList::AddData(const QString& s, int data) {
  const int index = Add(s);
  SetData(index, data);
  return index;
}

int TObjectStringList::AddObjectData(const QString& s, QObject* object, int data) {
  const int index = AddObject(s, object);
  SetData(index, data);
  return index;
}

int TObjectStringList::IndexOfData(int data) const {
  for (int i = 0; i < Count(); ++i)
    if (data_[std::size_t(i)] == data) return i;
  return -1;
}

int TObjectStringList::IndexOf(const QString& s) const {
  if (sorted_) {
    int index;
    return Find(s, index) ? index : -1;
  }
  for (int i = 0; i < Count(); ++i)
    if (CompareStrings(items_[std::size_t(i)].text, s) == 0) return i;
  return -1;
}

int TObjectStringList::IndexOfObject(const QObject* object) const {
  for (int i = 0; i < Count(); ++i)
    if (items_[std::size_t(i)].object == object) return i;
  return -1;
}

void TObjectStringList::Insert(int index, const QString& s) { InsertObject(index, s, nullptr); }

void TObjectStringList::InsertObject(int index, const QString& s, QObject* object) {
  if (sorted_) throw std::logic_error("Operation not allowed on sorted list");
  if (index < 0 || index > Count()) throw EStringListError(index);
  InsertItem(index, s, object);
}

void TObjectStringList::grow() {
  int delta = capacity_ > 64 ? capacity_ / 4 : (capacity_ > 8 ? 16 : 4);
  SetCapacity(capacity_ + delta);
}

void TObjectStringList::InsertItem(int index, const QString& s, QObject* object) {
  changing();
  if (Count() == capacity_) grow();
  items_.insert(items_.begin() + index, Item{s, object});
  // The Data of the following items moves one place up; the new item starts at 0.
  for (int i = Count() - 1; i > index; --i) data_[std::size_t(i)] = data_[std::size_t(i - 1)];
  data_[std::size_t(index)] = 0;
  changed();
}

void TObjectStringList::Delete(int index) {
  check(index);
  changing();
  for (int i = index; i < Count() - 1; ++i) data_[std::size_t(i)] = data_[std::size_t(i + 1)];
  data_[std::size_t(Count() - 1)] = 0;
  items_.erase(items_.begin() + index);
  changed();
}

void TObjectStringList::Clear() {
  if (items_.empty()) return;
  changing();
  items_.clear();
  std::fill(data_.begin(), data_.end(), 0);
  changed();
}

void TObjectStringList::Exchange(int index1, int index2) {
  check(index1);
  check(index2);
  changing();
  ExchangeItems(index1, index2);
  changed();
}

void TObjectStringList::ExchangeItems(int index1, int index2) {
  std::swap(items_[std::size_t(index1)], items_[std::size_t(index2)]);
  std::swap(data_[std::size_t(index1)], data_[std::size_t(index2)]);
}

void TObjectStringList::SetCapacity(int capacity) {
  capacity = std::max(capacity, Count());
  capacity_ = capacity;
  items_.reserve(std::size_t(capacity));
  data_.resize(std::size_t(capacity), 0);
}

void TObjectStringList::CustomSort(const Compare& compare) {
  if (sorted_ || Count() < 2) return;
  changing();
  QuickSort(0, Count() - 1, compare);
  changed();
}

void TObjectStringList::Sort() {
  CustomSort([](const TObjectStringList& list, int a, int b) {
    return list.CompareStrings(list.items_[std::size_t(a)].text, list.items_[std::size_t(b)].text);
  });
}

void TObjectStringList::QuickSort(int l, int r, const Compare& compare) {
  int i, j, p;
  do {
    i = l;
    j = r;
    p = (l + r) >> 1;
    do {
      while (compare(*this, i, p) < 0) ++i;
      while (compare(*this, j, p) > 0) --j;
      if (i <= j) {
        if (i != j) ExchangeItems(i, j);
        if (p == i) p = j;
        else if (p == j) p = i;
        ++i;
        --j;
      }
    } while (i <= j);
    if (l < j) QuickSort(l, j, compare);
    l = i;
  } while (i < r);
}

TStringsItem& TListCol::Add(const QString& name, const QStringList& lines) {
  items_.append(TStringsItem{name, lines, false});
  return items_.last();
}

TStringsItem* TListCol::FindList(const QString& name) {
  const QString key = AnsiUpperCase(name.trimmed());
  for (TStringsItem& item : items_)
    if (AnsiUpperCase(item.DisplayName.trimmed()) == key) return &item;
  return nullptr;
}
