#pragma once
// A string list that owns its objects and carries one integer (Data) per item, and a
// component of named string lists that windows and data modules keep their statement texts in.
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

// The list error of the class library: "List index out of bounds (%d)".
class EStringListError : public std::out_of_range {
 public:
  explicit EStringListError(int index);
  QString message() const;
};

class TObjectStringList {
 public:
  enum class Duplicates { Ignore, Accept, Error };
  using Compare = std::function<int(const TObjectStringList& list, int index1, int index2)>;

  TObjectStringList() = default;
  // Frees every object that is set.
  virtual ~TObjectStringList();
  TObjectStringList(const TObjectStringList&) = delete;
  TObjectStringList& operator=(const TObjectStringList&) = delete;

  int Count() const { return int(items_.size()); }
  QString Strings(int index) const;
  void SetStrings(int index, const QString& s);
  QObject* Objects(int index) const;
  void SetObjects(int index, QObject* object);
  int Data(int index) const;
  void SetData(int index, int value);

  bool Sorted() const { return sorted_; }
  void SetSorted(bool sorted);
  Duplicates DuplicatesMode() const { return duplicates_; }
  void SetDuplicates(Duplicates d) { duplicates_ = d; }
  bool CaseSensitive() const { return caseSensitive_; }
  void SetCaseSensitive(bool c) { caseSensitive_ = c; }
  int Capacity() const { return capacity_; }
  int DataCapacity() const { return int(data_.size()); }

  int Add(const QString& s);
  int AddObject(const QString& s, QObject* object);
  virtual int AddData(const QString& s, int data);
  virtual int AddObjectData(const QString& s, QObject* object, int data);
  virtual int IndexOfData(int data) const;
  int IndexOf(const QString& s) const;
  int IndexOfObject(const QObject* object) const;
  // Binary search of a sorted list; index of the item or of the place it would go.
  bool Find(const QString& s, int& index) const;
  void Insert(int index, const QString& s);
  void InsertObject(int index, const QString& s, QObject* object);
  // Deleting and clearing leave the objects alive, as the class library's list does; only
  // destroying the list frees them.
  virtual void Delete(int index);
  void Clear();
  virtual void Exchange(int index1, int index2);
  virtual void ExchangeItems(int index1, int index2);
  virtual void SetCapacity(int capacity);
  virtual void CustomSort(const Compare& compare);
  void Sort();
  int CompareStrings(const QString& a, const QString& b) const;

  // Raised around every change.
  std::function<void()> OnChanging;
  std::function<void()> OnChange;

 protected:
  virtual void InsertItem(int index, const QString& s, QObject* object);
  virtual void QuickSort(int l, int r, const Compare& compare);

 private:
  struct Item {
    QString text;
    QObject* object = nullptr;
  };
  void check(int index) const;
  void changing() const;
  void changed() const;
  void grow();

  std::vector<Item> items_;
  std::vector<int> data_;  // as long as the capacity
  int capacity_ = 0;
  bool sorted_ = false;
  bool caseSensitive_ = false;
  Duplicates duplicates_ = Duplicates::Ignore;
};

// One named list of a TListCol.
class TStringsItem {
 public:
  QString DisplayName;
  QStringList List;
  bool IsDynamic = false;
};

class TListCol : public QObject {
  Q_OBJECT
 public:
  explicit TListCol(QObject* parent = nullptr) : QObject(parent) {}
  QList<TStringsItem>& ListCollection() { return items_; }
  const QList<TStringsItem>& ListCollection() const { return items_; }
  TStringsItem& Add(const QString& name, const QStringList& lines = {});
  // The first item whose name, trimmed and upper-cased (Cyrillic included), equals the name
  // given, treated the same way; nullptr when none.
  TStringsItem* FindList(const QString& name);

 private:
  QList<TStringsItem> items_;
};
