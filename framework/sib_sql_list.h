#pragma once
// Declarative data lists: a list owns a tree of items; each item binds a select statement to
// a memory table that holds a full copy of its result, tracks added and edited rows by the
// change letter in the column "Action", and writes them back with statements it generates
// from its definition. Items nested under an item are the detail tables of their master.
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "data/memtable.h"
#include "data/query.h"
#include "framework/db_glue.h"

namespace db {
class Database;
class Transaction;
}  // namespace db

class TSIBSqlList;
class TSIBSQLItem;
class TSFrmIBSQLListsView;

enum TOpenOption : unsigned { ooFromList = 1, ooFromDataSet = 2, ooChild = 4, ooUseSelfFields = 8 };
using TOpenOptions = unsigned;
enum class TSaveOptions { tgAll, tgFromDataSet };

class TSIBSqlItems {
 public:
  TSIBSqlItems(TSIBSqlList* list, TSIBSQLItem* ownerItem) : list_(list), ownerItem_(ownerItem) {}
  ~TSIBSqlItems();
  TSIBSqlItems(const TSIBSqlItems&) = delete;
  TSIBSqlItems& operator=(const TSIBSqlItems&) = delete;

  TSIBSQLItem* Add();
  int Count() const { return int(items_.size()); }
  TSIBSQLItem* operator[](int i) const { return items_[size_t(i)].get(); }
  // Each read gives the next temporary key: -1, -2, ...
  int InId() { return --counter_; }
  // The item of the whole tree whose memory table is the given dataset.
  TSIBSQLItem* FindByMemTable(const data::DataSet* dataSet) const;
  TSIBSqlList* list() const { return list_; }
  TSIBSQLItem* ownerItem() const { return ownerItem_; }
  int indexOf(const TSIBSQLItem* item) const;

 private:
  TSIBSqlList* list_;
  TSIBSQLItem* ownerItem_;
  std::vector<std::unique_ptr<TSIBSQLItem>> items_;
  int counter_ = 0;
};

class TSIBSQLItem {
 public:
  using ItemEvent = std::function<void(TSIBSQLItem& It)>;
  using KeyEvent = std::function<void(TSIBSQLItem& It, QString& KeyValue)>;

  explicit TSIBSQLItem(TSIBSqlItems* collection);
  ~TSIBSQLItem();
  TSIBSQLItem(const TSIBSQLItem&) = delete;
  TSIBSQLItem& operator=(const TSIBSQLItem&) = delete;

  // Definition
  QString DisplayName;
  QString Name;
  QStringList SQL;
  data::Query* IBDataSet = nullptr;
  data::MemTable* MemTable() const { return memTable_; }
  void SetMemTable(data::MemTable* table);
  data::DataSource* DataSMt() const { return dataSMt_.get(); }
  QString TableName, KeyName, GeneratorName, GuidField, MasterId;
  QStringList AddFields;
  QStringList FieldsSettings;
  QChar CharSeparator = QLatin1Char('=');
  QStringList DefValues;
  QStringList NotNullValues;
  TOpenOptions OpenOptions = ooFromList | ooFromDataSet | ooChild;
  TSaveOptions SaveOptions = TSaveOptions::tgAll;
  bool UseThread = false;
  bool Active() const { return active_; }
  void SetActive(bool on);
  QStringList LastSQL;
  // The statement as the debug log and LastSQL show it, for a before-open handler that binds
  // its values as parameters: the same text with the values in place. Cleared at every open;
  // empty, the data set's own text is shown.
  QStringList LoggedSQL;
  TSIBSqlItems Items;
  int Tag = 0;
  int Index() const { return collection_->indexOf(this); }

  // Events
  ItemEvent OnItemBeforeOpen, OnItemAfterOpen, OnItemBeforeClose, OnItemAfterClose;
  std::function<void(TSIBSQLItem& It, const QString& ErrorMess)> OnItemError;
  std::function<void(TSIBSQLItem& It, data::Field* Fields)> OnItemDataChange;
  ItemEvent OnItemScroll, OnItemBeforePost, OnItemAfterPost, OnItemBeforeDelete, OnItemAfterDelete;
  ItemEvent OnItemNewRecord;
  // Runs inside DeleteRecord's transaction after its statements and before the commit, on the
  // list's temporary query: what a window must change together with the delete. A database
  // error it raises undoes the delete as a whole.
  std::function<void(TSIBSQLItem& It, data::Query& Work)> OnItemDeleting;
  std::function<void(TSIBSQLItem& It, bool& Load)> OnItemBeforeLoadDefValues;
  ItemEvent OnItemAfterLoadDefValues;
  ItemEvent OnItemBeforeInsert, OnItemAfterInsert, OnItemBeforeUpdate, OnItemAfterUpdate;
  KeyEvent OnItemGetKey, OnItemGetParentKey;

  // Opening
  void Open();
  void Reopen();
  void Requery();
  void Close(bool ClearStructure);
  bool IsOpen(bool NeedRows) const;
  TSIBSQLItem* GetMasterItem();
  TSIBSqlList* GetSqlList() const { return collection_->list(); }
  bool SaveKeyPosition();
  bool RestoreKeyPosition();
  const QStringList& FieldList() const { return fieldList_; }
  data::Query* BackgroundDataSet() const { return bgDataSet_.get(); }

  // Edits and saving
  void Append();
  void SetEditFlag();
  void LoadDefValues();
  // Writes the current row by its change letter. False, with the letter kept, when the
  // database refused a statement; the failure went to OnItemError.
  bool SaveRecord();
  // Writes every flagged row and, with ooChild, the details; stops at the first failure.
  bool ApplyUpdates();
  // Deletes the current row and its detail rows in one transaction; true when they went. A
  // refused delete keeps them and went to OnItemError.
  bool DeleteRecord();
  bool BuildInsertSQL(TSaveOptions Options, QStringList& Lines);
  bool BuildUpdateSQL(TSaveOptions Options, QStringList& Lines);
  bool GetGuidValue(data::Field* Field, QString& Value);
  bool IsExcludedFromSQL(const data::Field* Field) const;
  bool ExecTempQuery();
  void CommitAndReopen();

  // A generated statement: the text as logged, and the same statement with its values as
  // bound parameters, which is what runs.
  struct Statement {
    QStringList text;
    QStringList boundText;
    std::vector<std::pair<QString, QVariant>> values;
  };

 private:
  friend class TSIBSqlList;
  friend class TSIBSqlItems;
  enum class OpenKind { Open, Reopen, Requery };
  void doOpen(OpenKind kind);
  void openInBackground(OpenKind kind);
  void stopBackground();
  void buildStructure(data::DataSet* source);
  void fillFromDataSet(data::DataSet* source, OpenKind kind);
  void applyFieldsSettings();
  void attachDataHook(bool on);
  void installTableHooks();
  void onStateChange();
  void onDataChange(data::Field* field);
  bool letterEmpty() const;
  void setLetter(const QString& letter);
  void reportError(const QString& message);
  bool buildInsert(TSaveOptions options, Statement& st);
  bool buildUpdate(TSaveOptions options, Statement& st);
  bool guidValue(data::Field* field, QString& literal, QVariant& bound);
  void writeBlobs(data::Query& q);
  bool failSave(data::Query* work, const QString& message);
  bool isKeyColumn(const QString& name) const;
  bool isAddField(const QString& name) const;
  TSIBSQLItem* masterWithKey();
  bool deleteDetails(data::Query& q, std::vector<TSIBSQLItem*>& emptied);
  bool execStatement(data::Query& q, const Statement& st);

  TSIBSqlItems* collection_;
  data::MemTable* memTable_ = nullptr;
  std::unique_ptr<data::DataSource> dataSMt_;
  bool active_ = false;
  bool dataHook_ = false;
  int lastRecNo_ = -1;
  QStringList fieldList_;
  QString savedKey_;
  TSIBSQLItem* master_ = nullptr;
  bool masterKnown_ = false;
  std::unique_ptr<data::Query> bgDataSet_;
  QPointer<class TIBQueryThread> bgThread_;
  OwnedTransaction bgTransaction_;
  data::DataSet::Event savedBeforePost_, savedAfterPost_, savedBeforeDelete_, savedAfterDelete_;
};

class TSIBSqlList {
 public:
  TSIBSqlList();
  ~TSIBSqlList();
  TSIBSqlList(const TSIBSqlList&) = delete;
  TSIBSqlList& operator=(const TSIBSqlList&) = delete;

  QString Name;  // the component name; names the debug log
  TSIBSqlItems Items;
  db::Transaction* IBTransaction = nullptr;
  data::Query* IBQueryTemp = nullptr;
  bool UseDebug() const { return useDebug_; }
  void SetUseDebug(bool on);
  QString DateFormat = QStringLiteral("DD.MM.YYYY");
  QString TimeFormat = QStringLiteral("HH:MI:SS");

  std::function<void(TSIBSqlList& Sender, const QString& ItemName)> OnAfterPost, OnBeforePost;
  std::function<void(TSIBSqlList& Sender, TSIBSQLItem& SenderItem, data::Field* Fields)> OnDataChange;
  std::function<void(TSIBSqlList& Sender, TSIBSQLItem& SenderItem)> OnItemScroll;
  std::function<void(TSIBSQLItem& Sender, bool& Load)> OnBeforeLoadDefValues;

  TSIBSQLItem* ItemByName(const QString& Name) const;
  int ItemRecordCount(const QString& Name, TSIBSQLItem** Item = nullptr) const;
  bool SaveItem(TSIBSQLItem* Item);
  void CommitTransaction(bool Restart);
  TSFrmIBSQLListsView* ShowView();

  QString LogFileName() const;
  void ClearLog();
  void WriteLog(const QString& Line);
  void WriteLog(const QStringList& Lines);

 private:
  bool useDebug_ = false;
};
