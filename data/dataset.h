#pragma once
// The dataset: rows held in memory in a compact encoding, a current-row cursor with the
// browse, edit and insert states, the before/after events in the class library's order,
// bookmarks, locate, filtering and sorting. Datasets that read from elsewhere (the query
// dataset) fill the same storage, so every dataset browses, filters and sorts locally.
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>
#include <vector>

#include "data/field.h"

namespace data {

enum class DataSetState { Inactive, Browse, Edit, Insert, CalcFields };

// What a dataset tells its data sources.
enum class DataEvent { FieldChange, RecordChange, DataSetChange, DataSetScroll, LayoutChange, UpdateState };

class DataSetListener {
 public:
  virtual ~DataSetListener() = default;
  virtual void dataEvent(DataEvent event, Field* field) = 0;
  virtual void dataSetDestroyed() = 0;
};

struct LocateOptions {
  bool caseInsensitive = false;
  bool partialKey = false;
};

// A row's identity; it stays with the row through sorting and filtering. 0 is no row.
using Bookmark = quint32;

class FilterExpression;
class RowLayout;

class DataSet {
 public:
  using Event = std::function<void(DataSet&)>;

  DataSet();
  DataSet(const DataSet&) = delete;
  DataSet& operator=(const DataSet&) = delete;
  virtual ~DataSet();

  QString Name;  // for messages
  // A number of the owner's own (the browse windows keep the selection's change stamp here).
  int Tag = 0;

  // Events, fired as the class library fires them.
  Event BeforeOpen, AfterOpen, BeforeClose, AfterClose;
  Event BeforeInsert, AfterInsert, BeforeEdit, AfterEdit, BeforePost, AfterPost;
  Event BeforeCancel, AfterCancel, BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
  Event OnNewRecord, OnCalcFields;

  // Structure. Field definitions are the stored columns; fields are created from them on
  // open unless data fields were added beforehand. Calculated and lookup fields are added.
  std::vector<FieldDef>& FieldDefs() { return defs_; }
  const std::vector<FieldDef>& FieldDefs() const { return defs_; }
  void AddFieldDef(const QString& name, FieldType type, int size = 0, bool required = false);
  int FindFieldDef(const QString& name) const;  // index or -1, case-insensitive
  Field* AddField(const QString& name, FieldType type, int size = 0, FieldKind kind = FieldKind::Data);
  void ClearFields();  // only while closed
  int FieldCount() const { return int(fields_.size()); }
  Field* GetField(int i) const { return fields_[size_t(i)].get(); }
  Field* FindField(const QString& name) const;  // case-insensitive
  Field& FieldByName(const QString& name) const;  // raises when missing

  // Opening
  void Open();
  void Close();
  bool Active() const { return state_ != DataSetState::Inactive; }
  void SetActive(bool on) { on ? Open() : Close(); }
  DataSetState State() const { return state_; }
  // Whether a row is being edited or inserted.
  bool Editing() const { return state_ == DataSetState::Edit || state_ == DataSetState::Insert; }
  bool Modified() const { return modified_; }

  // Cursor
  void First();
  void Last();
  void Next();
  void Prior();
  int MoveBy(int distance);
  bool Eof() const { return eof_; }
  bool Bof() const { return bof_; }
  bool IsEmpty() const;
  int RecordCount();  // rows of the (filtered) view, all of them fetched
  int RecNo() const;   // 1-based; 0 without rows or while inserting a row not yet posted
  void SetRecNo(int recNo);

  // Editing
  void Append();
  void Insert();
  void Edit();
  void Post();
  void Cancel();
  void Delete();
  void CheckBrowseMode();  // posts a modified edit, cancels an unmodified one

  // Bookmarks
  Bookmark GetBookmark() const;
  bool BookmarkValid(Bookmark b) const;
  void GotoBookmark(Bookmark b);  // raises when the row is gone
  // The bookmark of a view row (0 for none or a row not yet posted).
  Bookmark ViewBookmark(int row) const;

  // Search. Key fields are separated by ";"; one value per field.
  bool Locate(const QString& keyFields, const QVariantList& values, LocateOptions options = {});
  bool Locate(const QString& keyField, const QVariant& value, LocateOptions options = {}) {
    return Locate(keyField, QVariantList{value}, options);
  }
  QVariant Lookup(const QString& keyFields, const QVariantList& values, const QString& resultField);

  // Controls (data sources) are told nothing while disabled; enabling the last level tells
  // them that everything changed.
  void DisableControls();
  void EnableControls();
  bool ControlsDisabled() const { return disableCount_ > 0; }

  // Filter by expression: "[FIELD] = 'value' and ..."; see FilterExpression.
  QString Filter() const { return filterText_; }
  void SetFilter(const QString& text);
  bool Filtered() const { return filtered_; }
  void SetFiltered(bool on);
  bool FilterCaseInsensitive = false;

  // Sorts the rows in memory by the fields (names separated by ";"), keeping the current row;
  // every row is fetched first.
  void SortByFields(const QString& fields, bool descending, bool caseInsensitive = false) {
    SortRows(fields.split(QLatin1Char(';'), Qt::SkipEmptyParts), descending, caseInsensitive);
  }

  // Raises unless every row is fetched; datasets that fetch on demand override.
  virtual void FetchAll() {}

  // Rows as the view shows them, for item models and fillers: a row not yet posted by
  // Insert or Append is part of it at its place.
  int ViewRowCount() const;
  QVariant ViewValue(int row, const Field& f) const;
  int ViewCurrentRow() const;  // -1 without a current row

  // Listeners (data sources)
  void addListener(DataSetListener* l);
  void removeListener(DataSetListener* l);

  // Rows in their stored encoding: shared (not copied) between datasets of one structure.
  struct Row {
    Bookmark id = 0;
    QByteArray bytes;
  };

 protected:
  // Derived datasets fill field definitions and rows here.
  virtual void InternalOpen() {}
  virtual void InternalClose() {}
  // Fetches more rows into the storage; false when there are no more.
  virtual bool FetchMore() { return false; }
  // Called after a row has been stored (inserted or changed) or removed.
  virtual void RowStored(const Row& row, const QByteArray* before) {
    (void)row;
    (void)before;
  }
  virtual void RowRemoved(const Row& row) { (void)row; }

  // Storage access for derived datasets.
  const RowLayout& layout() const { return *layout_; }
  void PrepareStorage();  // builds the row layout from the definitions
  void CreateFields();    // fields for the definitions (done by Open; early for settings)
  void AppendStoredRow(const std::vector<QVariant>& values);
  void AppendRowBytes(QByteArray bytes);
  QByteArray EncodeRow(const std::vector<QVariant>& values) const;
  std::vector<Row>& rows() { return rows_; }
  const std::vector<Row>& rows() const { return rows_; }
  QVariant StoredValue(const Row& row, int column) const;
  // A value that a derived dataset keeps elsewhere until a field's value is asked for (a
  // query's BLOBs read on demand): the value of the row's column, from the stored one.
  virtual QVariant ResolveStored(const Row& row, int column, QVariant stored) const {
    (void)row;
    (void)column;
    return stored;
  }
  void SortRows(const QStringList& fieldNames, bool descending, bool caseInsensitive);
  void RemoveAllRows();  // without events; callers tell the data sources
  void ResetView();      // after the rows changed behind the cursor: refilter, go to the first row
  void Notify(DataEvent e, Field* f = nullptr);
  Bookmark NewRowId() { return nextId_++; }
  bool UseLocateIndex = false;

 private:
  friend class Field;
  friend class FilterExpression;
  friend class MemTable;
  friend class CachedDataSet;
  friend class PacketAccess;
  QVariant currentValue(const Field& f) const;
  void setCurrentValue(Field& f, const QVariant& v);
  QVariant lookupValue(const Field& f, int viewRow) const;
  QVariant calcValueAt(const Field& f, int viewRow) const;
  int storeIndex(int viewPos) const { return filtered_ ? view_[size_t(viewPos)] : viewPos; }
  int viewCount() const { return filtered_ ? int(view_.size()) : int(rows_.size()); }
  void fetchUpTo(int viewPos);
  void setState(DataSetState s);
  void checkActive() const;
  void beginInsertAppend(bool append);
  void insertRecord(bool append);
  void moveTo(int viewPos, bool fire);
  void doScroll(const std::function<void()>& move);
  void computeCalc();
  void rebuildView();
  bool accepts(int storeIdx) const;
  void invalidateIndex();
  void fire(const Event& e) {
    if (e) e(*this);
  }

  std::vector<FieldDef> defs_;
  std::vector<std::unique_ptr<Field>> fields_;
  bool defaultFields_ = false;
  std::unique_ptr<RowLayout> layout_;
  std::vector<Row> rows_;
  std::vector<int> view_;  // store indexes of the filtered view
  std::vector<QVariant> buf_;   // edit buffer
  std::vector<QVariant> calc_;  // calculated fields of the current row
  int calcCount_ = 0;
  DataSetState state_ = DataSetState::Inactive;
  DataSetState calcPrevState_ = DataSetState::Browse;
  int cur_ = -1;     // view position of the current row
  int insPos_ = -1;  // view position of a row being inserted
  bool bof_ = true, eof_ = true, modified_ = false;
  int disableCount_ = 0;
  bool pendingChange_ = false;
  DataSetState disableState_ = DataSetState::Inactive;
  QString filterText_;
  bool filtered_ = false;
  std::unique_ptr<FilterExpression> filter_;
  std::vector<DataSetListener*> listeners_;
  Bookmark nextId_ = 1;
  mutable int readRow_ = -1;  // view row read instead of the current one (calculating a row)
  struct LocateIndex;
  mutable std::vector<std::unique_ptr<LocateIndex>> indexes_;
};

// A data source: what grids and data-aware logic attach to. It forwards the dataset's
// notifications to its links and to its two hooks.
class DataSourceLink {
 public:
  virtual ~DataSourceLink() = default;
  virtual void sourceEvent(DataEvent event, Field* field) = 0;
};

class DataSource : public DataSetListener {
 public:
  DataSource() = default;
  explicit DataSource(DataSet* ds) { SetDataSet(ds); }
  ~DataSource() override;
  DataSet* GetDataSet() const { return dataSet_; }
  void SetDataSet(DataSet* ds);
  bool Enabled = true;
  std::function<void(DataSource&)> OnStateChange;
  std::function<void(DataSource&, Field*)> OnDataChange;

  void addLink(DataSourceLink* l);
  void removeLink(DataSourceLink* l);

  void dataEvent(DataEvent event, Field* field) override;
  void dataSetDestroyed() override;

 private:
  DataSet* dataSet_ = nullptr;
  std::vector<DataSourceLink*> links_;
};

}  // namespace data
