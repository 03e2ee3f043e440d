#include "framework/sib_sql_list.h"

#include <QCoreApplication>
#include <QFile>

#include "common/codec.h"
#include "common/format.h"
#include "common/logsink.h"
#include "common/msgbox.h"
#include "common/program_folder.h"
#include "common/strutils.h"
#include "framework/db_glue.h"
#include "framework/field_letters.h"
#include "framework/ib_query_thread.h"
#include "framework/sfrm_ibsql_lists_view.h"

using data::DataSetState;
using data::Field;
using data::FieldType;

namespace {

const QString kAction = QStringLiteral("Action");

QString legendLine() {
  return QStringLiteral(
      "FieldName = EditMask = DisplayLabel = Currency(C) = Alignment(R,L,C) = Visible(T, F) = ExcludeFromSQL(T, F)");
}

const QString kRowLost = QStringLiteral("Запись не сохранена: она изменена или удалена другим пользователем");

// A key's text bound in its column's own type: a text key stays the text ('007' is not '7'),
// an integer key is the number.
QVariant keyValue(const Field* column, const QString& text) {
  if (text.isEmpty()) return QVariant();
  if (column && data::IsIntegerType(column->DataType())) {
    bool ok = false;
    const qlonglong n = text.toLongLong(&ok);
    if (ok) return QVariant(n);
  }
  return QVariant(text);
}

// A key in single quotes, as the INSERT and BLOB statements write every key.
QString quotedKey(const QString& text) {
  QString t = text;
  t.replace(QLatin1Char('\''), QStringLiteral("''"));
  return QLatin1Char('\'') + t + QLatin1Char('\'');
}

// A key in a condition of the logged UPDATE and DELETE texts: numbers bare, texts quoted, so
// that the text denotes the one row the bound statement addresses.
QString keyCondition(const Field* column, const QString& text) {
  return column && data::IsStringType(column->DataType()) ? quotedKey(text) : text;
}

QString floatLiteral(const Field& f) {
  QString s = FloatToStr(f.AsFloat());
  s.replace(QLatin1Char(','), QLatin1Char('.'));
  return s;
}

QString currencyLiteral(const Field& f) {
  QString s = NormalizeNumberText(f.AsString());
  s.replace(QLatin1Char(','), QLatin1Char('.'));
  return s;
}

bool isDateType(FieldType t) { return t == FieldType::Date; }
bool isStampType(FieldType t) { return t == FieldType::DateTime || t == FieldType::TimeStamp; }

// Literal and bound value of a column by its type, for INSERT (quoted numbers, "null" for an
// empty text) or UPDATE.
void typedValue(const Field& f, bool insert, QString& literal, QVariant& bound) {
  const FieldType t = f.DataType();
  if (data::IsStringType(t) || t == FieldType::WideString) {
    literal = QuotedSqlText(f.AsString());
    bound = CurlyDoubleQuotes(f.AsString());
    return;
  }
  if (data::IsIntegerType(t) || t == FieldType::Boolean || t == FieldType::BCD) {
    const QString text = f.AsString();
    if (insert) literal = text.isEmpty() ? QStringLiteral("null") : QLatin1Char('\'') + text + QLatin1Char('\'');
    else literal = text;
    if (text.isEmpty()) bound = QVariant();
    else if (t == FieldType::Boolean) bound = f.AsBoolean();
    else if (t == FieldType::BCD) bound = currencyLiteral(f);
    else bound = QVariant(qlonglong(f.AsLargeInt()));
    return;
  }
  if (t == FieldType::Float) {
    const QString text = f.AsString();
    literal = text.isEmpty() && insert ? QStringLiteral("null") : floatLiteral(f);
    bound = text.isEmpty() ? QVariant() : QVariant(floatLiteral(f).toDouble());
    return;
  }
  if (t == FieldType::Currency) {
    const QString text = f.AsString();
    literal = text.isEmpty() && insert ? QStringLiteral("null") : currencyLiteral(f);
    bound = text.isEmpty() ? QVariant() : QVariant(currencyLiteral(f));
    return;
  }
  if (isDateType(t)) {
    literal = QLatin1Char('\'') + FormatDateTime(QStringLiteral("DD.MM.YYYY"), f.AsDate()) + QLatin1Char('\'');
    bound = f.AsDate();
    return;
  }
  if (isStampType(t)) {
    const QDateTime dt = f.AsDateTime();
    literal = QLatin1Char('\'') + FormatDateTime(QStringLiteral("DD.MM.YYYY HH:NN:SS"), dt) + QLatin1Char('\'');
    const QTime secs(dt.time().hour(), dt.time().minute(), dt.time().second());
    bound = QDateTime(dt.date(), secs, Qt::UTC);
    return;
  }
  // Types without a literal rule travel as their text.
  literal = QuotedSqlText(f.AsString());
  bound = f.AsString();
}

}  // namespace

// ---- collection

TSIBSqlItems::~TSIBSqlItems() = default;

TSIBSQLItem* TSIBSqlItems::Add() {
  items_.push_back(std::make_unique<TSIBSQLItem>(this));
  return items_.back().get();
}

int TSIBSqlItems::indexOf(const TSIBSQLItem* item) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].get() == item) return int(i);
  return -1;
}

TSIBSQLItem* TSIBSqlItems::FindByMemTable(const data::DataSet* ds) const {
  if (!ds || !dynamic_cast<const data::MemTable*>(ds)) return nullptr;
  const TSIBSqlItems& root = list_ ? list_->Items : *this;
  std::function<TSIBSQLItem*(const TSIBSqlItems&)> walk = [&](const TSIBSqlItems& c) -> TSIBSQLItem* {
    for (const auto& it : c.items_) {
      if (it->MemTable() == ds) return it.get();
      if (TSIBSQLItem* d = walk(it->Items)) return d;
    }
    return nullptr;
  };
  return walk(root);
}

// ---- item

TSIBSQLItem::TSIBSQLItem(TSIBSqlItems* collection)
    : Items(collection->list(), this), collection_(collection), dataSMt_(std::make_unique<data::DataSource>()) {
  DisplayName = QStringLiteral("TSIBSQLItem%1").arg(collection->Count());
  FieldsSettings << legendLine() << QStringLiteral("1 = 2 = 3 = 4 = 5 = 6 = 7");
  dataSMt_->OnStateChange = [this](data::DataSource&) { onStateChange(); };
}

TSIBSQLItem::~TSIBSQLItem() {
  stopBackground();
  // The table may have gone first; its data source knows.
  if (memTable_ && dataSMt_->GetDataSet() == memTable_) {
    memTable_->BeforePost = savedBeforePost_;
    memTable_->AfterPost = savedAfterPost_;
    memTable_->BeforeDelete = savedBeforeDelete_;
    memTable_->AfterDelete = savedAfterDelete_;
  }
}

void TSIBSQLItem::SetMemTable(data::MemTable* table) {
  memTable_ = table;
  dataSMt_->SetDataSet(table);
  if (!table) return;
  table->LoadedCompletely = false;
  table->SetEnableIndexes(true);
  installTableHooks();
}

void TSIBSQLItem::installTableHooks() {
  savedBeforeDelete_ = memTable_->BeforeDelete;
  savedAfterDelete_ = memTable_->AfterDelete;
  savedBeforePost_ = memTable_->BeforePost;
  savedAfterPost_ = memTable_->AfterPost;
  memTable_->BeforeDelete = [this](data::DataSet& ds) {
    if (OnItemBeforeDelete) OnItemBeforeDelete(*this);
    if (savedBeforeDelete_) savedBeforeDelete_(ds);
  };
  memTable_->AfterDelete = [this](data::DataSet& ds) {
    if (OnItemAfterDelete) OnItemAfterDelete(*this);
    if (savedAfterDelete_) savedAfterDelete_(ds);
  };
  memTable_->BeforePost = [this](data::DataSet& ds) {
    if (OnItemBeforePost) OnItemBeforePost(*this);
    TSIBSqlList* list = GetSqlList();
    if (list && list->OnBeforePost) list->OnBeforePost(*list, DisplayName);
    if (savedBeforePost_) savedBeforePost_(ds);
  };
  memTable_->AfterPost = [this](data::DataSet& ds) {
    if (OnItemAfterPost) OnItemAfterPost(*this);
    TSIBSqlList* list = GetSqlList();
    if (list && list->OnAfterPost) list->OnAfterPost(*list, DisplayName);
    if (savedAfterPost_) savedAfterPost_(ds);
  };
}

void TSIBSQLItem::attachDataHook(bool on) {
  dataHook_ = on;
  if (!on) {
    dataSMt_->OnDataChange = nullptr;
    return;
  }
  dataSMt_->OnDataChange = [this](data::DataSource&, Field* f) { onDataChange(f); };
}

void TSIBSQLItem::onDataChange(Field* field) {
  TSIBSqlList* list = GetSqlList();
  if (OnItemDataChange) OnItemDataChange(*this, field);
  if (list && list->OnDataChange) list->OnDataChange(*list, *this, field);
  if (memTable_ && memTable_->RecNo() != lastRecNo_) {
    lastRecNo_ = memTable_->RecNo();
    if (OnItemScroll) OnItemScroll(*this);
    if (list && list->OnItemScroll) list->OnItemScroll(*list, *this);
  }
}

void TSIBSQLItem::SetActive(bool on) {
  active_ = on;
  if (on) Open();
  else Close(false);
}

bool TSIBSQLItem::IsOpen(bool NeedRows) const {
  return memTable_ && memTable_->Active() && (!NeedRows || !memTable_->IsEmpty());
}

TSIBSQLItem* TSIBSQLItem::GetMasterItem() {
  if (!masterKnown_) {
    master_ = collection_->ownerItem();
    masterKnown_ = true;
  }
  return master_;
}

TSIBSQLItem* TSIBSQLItem::masterWithKey() {
  TSIBSQLItem* m = GetMasterItem();
  if (!m || !m->memTable_ || !m->memTable_->Active() || !m->memTable_->FindField(m->KeyName.trimmed())) return nullptr;
  return m;
}

void TSIBSQLItem::Close(bool ClearStructure) {
  if (OnItemBeforeClose) OnItemBeforeClose(*this);
  if ((OpenOptions & ooChild) && Items.Count() > 0)
    for (int i = 0; i < Items.Count(); ++i) Items[i]->Close(ClearStructure);
  if (memTable_) {
    if (memTable_->Active()) {
      attachDataHook(false);
      memTable_->EmptyTable();
      memTable_->Close();
    }
    memTable_->SetFiltered(false);
    memTable_->SetFilter(QString());
    if (ClearStructure) {
      memTable_->DeleteTable();
      fieldList_.clear();
    }
  }
  if (IBDataSet && IBDataSet->Active()) IBDataSet->Close();
  if (OnItemAfterClose) OnItemAfterClose(*this);
}

void TSIBSQLItem::Open() { doOpen(OpenKind::Open); }
void TSIBSQLItem::Reopen() { doOpen(OpenKind::Reopen); }
void TSIBSQLItem::Requery() { doOpen(OpenKind::Requery); }

void TSIBSQLItem::doOpen(OpenKind kind) {
  Close(false);
  if (!memTable_) return;
  memTable_->ClearIndexDefs();
  TSIBSqlList* list = GetSqlList();
  data::DataSet* source = nullptr;
  if (OpenOptions & ooFromDataSet) {
    if (UseThread) {
      openInBackground(kind);
      return;
    }
    if (IBDataSet) {
      source = IBDataSet;
      if (!IBDataSet->Transaction && list) IBDataSet->Transaction = list->IBTransaction;
      LoggedSQL.clear();
      if (kind == OpenKind::Requery) {
        IBDataSet->Close();
        IBDataSet->ClearSQL();
        if (OnItemBeforeOpen) OnItemBeforeOpen(*this);
        IBDataSet->SetSQL(SQL);
      } else {
        if (kind == OpenKind::Reopen) IBDataSet->Close();
        IBDataSet->SetSQL(SQL);
        if (OnItemBeforeOpen) OnItemBeforeOpen(*this);
      }
      LastSQL = LoggedSQL.isEmpty() ? IBDataSet->SQL() : LoggedSQL;
      if (list && list->UseDebug()) list->WriteLog(QStringList{QStringLiteral("--") + DisplayName} + LastSQL);
      try {
        IBDataSet->Open();
        IBDataSet->FetchAll();
      } catch (const DbError& e) {
        if (OnItemError) OnItemError(*this, e.text());
      }
    }
  }
  fillFromDataSet(source, kind);
}

void TSIBSQLItem::fillFromDataSet(data::DataSet* source, OpenKind kind) {
  const bool fromDataSet = (OpenOptions & ooFromDataSet) && source;
  if (kind == OpenKind::Open || fieldList_.isEmpty()) {
    buildStructure(fromDataSet ? source : nullptr);
  } else {
    memTable_->Open();
  }
  if (fromDataSet) {
    // After a failed open the first open tries again, so that the error reaches its caller;
    // the re-opening operations leave the table empty.
    if (kind == OpenKind::Open && !source->Active()) source->Open();
    if (source->Active()) {
      memTable_->DisableControls();
      try {
        memTable_->LoadFromDataSet(*source);
        memTable_->Pack();
      } catch (...) {
        memTable_->EnableControls();
        throw;
      }
      memTable_->EnableControls();
    }
  }
  lastRecNo_ = memTable_->RecNo();
  if (OnItemAfterOpen) OnItemAfterOpen(*this);
  attachDataHook(true);
  if (fromDataSet) source->Close();
  if (OpenOptions & ooChild) {
    for (int i = 0; i < Items.Count(); ++i) {
      switch (kind) {
        case OpenKind::Open: Items[i]->Open(); break;
        case OpenKind::Reopen: Items[i]->Reopen(); break;
        case OpenKind::Requery: Items[i]->Requery(); break;
      }
    }
  }
}

void TSIBSQLItem::buildStructure(data::DataSet* source) {
  data::MemTable& t = *memTable_;
  if (!(OpenOptions & ooUseSelfFields)) {
    t.Close();
    t.SetFiltered(false);
    t.SetFilter(QString());
    t.DeleteTable();
  } else {
    t.Close();
    // Columns defined only as fields (none in the definitions) are kept as definitions.
    for (int i = 0; i < t.FieldCount(); ++i) {
      const Field* f = t.GetField(i);
      if (f->Kind() == data::FieldKind::Data && t.FindFieldDef(f->FieldName()) < 0)
        t.AddFieldDef(f->FieldName(), f->DataType(), f->Size());
    }
  }
  if (OpenOptions & ooFromList) {
    for (const QString& line : AddFields) {
      const QStringList parts = line.split(QLatin1Char(','));
      if (parts.size() < 3) continue;
      const QString name = parts[0];
      const QString type = parts[1].trimmed().toUpper();
      FieldType ft = FieldType::String;
      if (type.size() == 1) {
        ft = FieldTypeOfLetter(type[0]);
        if (ft == FieldType::Unknown) continue;
      } else if (type.isEmpty()) {
        continue;
      }
      if (t.FindFieldDef(name) >= 0) continue;
      t.AddFieldDef(name, ft, parts[2].trimmed().toInt());
    }
  }
  if (source) {
    // The whole definition travels, so that scale, precision and a packet descriptor stay.
    for (const data::FieldDef& d : source->FieldDefs())
      if (t.FindFieldDef(d.name) < 0) t.FieldDefs().push_back(d);
  }
  if (t.FindFieldDef(kAction) < 0) t.AddFieldDef(kAction, FieldType::String, 5);
  // Fields added by the owner that the definitions now cover are rebuilt with them.
  if (t.FieldCount() > 0) {
    bool allCovered = true;
    for (int i = 0; i < int(t.FieldDefs().size()); ++i)
      if (!t.FindField(t.FieldDefs()[size_t(i)].name)) allCovered = false;
    if (!allCovered) t.ClearFields();
  }
  t.CreateTable();
  applyFieldsSettings();
  t.Open();
  for (int i = 0; i < t.FieldCount(); ++i) t.GetField(i)->SetReadOnly(false);
  if (fieldList_.isEmpty()) GetFieldList(t, fieldList_);
}

void TSIBSQLItem::applyFieldsSettings() {
  const QChar sep = CharSeparator.isNull() ? QLatin1Char('=') : CharSeparator;
  for (const QString& raw : FieldsSettings) {
    const QString line = raw.trimmed();
    if (!line.contains(sep)) continue;
    const QStringList cols = line.split(sep);
    Field* f = memTable_->FindField(cols[0].trimmed());
    if (!f) continue;
    auto col = [&](int i) { return i < cols.size() ? cols[i].trimmed() : QString(); };
    if (!col(1).isEmpty()) f->SetEditMask(col(1));
    if (!col(2).isEmpty()) f->SetDisplayLabel(col(2));
    if (!col(3).isEmpty() && f->DataType() == FieldType::Float) f->SetCurrency(true);
    const QString align = col(4);
    if (align == QLatin1String("L")) f->SetAlignment(data::Alignment::Left);
    else if (align == QLatin1String("R")) f->SetAlignment(data::Alignment::Right);
    else if (align == QLatin1String("C")) f->SetAlignment(data::Alignment::Center);
    const QString vis = col(5).toUpper();
    if (vis == QLatin1String("T")) f->SetVisible(true);
    else if (vis == QLatin1String("F")) f->SetVisible(false);
  }
}

void TSIBSQLItem::stopBackground() {
  // A background open still running must not come back to this item or use its dataset.
  if (!bgThread_) return;
  bgThread_->OnSuccess = nullptr;
  bgThread_->OnFailure = nullptr;
  while (bgThread_ && bgThread_->isRunning()) {
    QCoreApplication::processEvents();
    bgThread_->wait(10);
  }
  if (bgThread_) bgThread_->Transaction = nullptr;
}

void TSIBSQLItem::openInBackground(OpenKind kind) {
  stopBackground();
  TSIBSqlList* list = GetSqlList();
  bgDataSet_ = std::make_unique<data::Query>();
  db::Transaction* shared = list ? list->IBTransaction : nullptr;
  if (IBDataSet && IBDataSet->Database) bgDataSet_->Database = IBDataSet->Database;
  // The worker has a transaction of its own: the user-interface thread goes on using the
  // list's transaction meanwhile.
  bgTransaction_.reset();
  if (shared) bgTransaction_ = NewTransactionLike(*shared);
  if (!bgDataSet_->Database && shared) bgDataSet_->Database = DatabaseOf(*shared);
  LoggedSQL.clear();
  if (OnItemBeforeOpen) OnItemBeforeOpen(*this);
  bgDataSet_->SetSQL(SQL);
  LastSQL = LoggedSQL.isEmpty() ? bgDataSet_->SQL() : LoggedSQL;
  if (list && list->UseDebug()) list->WriteLog(QStringList{QStringLiteral("--") + DisplayName} + LastSQL);
  auto* thread = new TIBQueryThread(bgTransaction_.get(), 1, bgDataSet_.get());
  bgThread_ = thread;
  data::Query* ds = bgDataSet_.get();
  thread->OnSuccess = [this, ds, kind](TIBQueryThread&) {
    ds->FetchAll();
    fillFromDataSet(ds, kind == OpenKind::Open ? OpenKind::Open : (fieldList_.isEmpty() ? OpenKind::Open : kind));
  };
  thread->OnFailure = [this](TIBQueryThread& th) {
    if (OnItemError) OnItemError(*this, th.ErrorMessage());
  };
  thread->Resume();
}

bool TSIBSQLItem::SaveKeyPosition() {
  savedKey_.clear();
  if (IsOpen(true) && !KeyName.isEmpty()) {
    if (Field* f = memTable_->FindField(KeyName.trimmed())) savedKey_ = f->AsString();
    if (OpenOptions & ooChild)
      for (int i = 0; i < Items.Count(); ++i) Items[i]->SaveKeyPosition();
  }
  return !savedKey_.trimmed().isEmpty();
}

bool TSIBSQLItem::RestoreKeyPosition() {
  if (!IsOpen(true) || savedKey_.isEmpty() || !memTable_->FindField(KeyName.trimmed())) return false;
  memTable_->DisableControls();
  bool found = false;
  try {
    found = memTable_->Locate(KeyName.trimmed(), savedKey_, data::LocateOptions{true, false});
  } catch (...) {
    memTable_->EnableControls();
    throw;
  }
  memTable_->EnableControls();
  if (found && (OpenOptions & ooChild))
    for (int i = 0; i < Items.Count(); ++i) Items[i]->RestoreKeyPosition();
  return found;
}

// ---- change letters

bool TSIBSQLItem::letterEmpty() const {
  const Field* f = memTable_ ? memTable_->FindField(kAction) : nullptr;
  return !f || f->AsString().isEmpty();
}

void TSIBSQLItem::setLetter(const QString& letter) {
  if (Field* f = memTable_->FindField(kAction)) {
    if (letter.isEmpty()) f->Clear();
    else f->SetAsString(letter);
  }
}

void TSIBSQLItem::onStateChange() {
  if (!memTable_ || !memTable_->FindField(kAction)) return;
  const DataSetState s = memTable_->State();
  if (s == DataSetState::Edit && letterEmpty()) {
    setLetter(QStringLiteral("E"));
    if (TSIBSQLItem* m = masterWithKey()) m->SetEditFlag();
  } else if (s == DataSetState::Insert && letterEmpty()) {
    setLetter(QStringLiteral("A"));
    LoadDefValues();
    if (memTable_->State() != DataSetState::Insert) return;
    if (TSIBSQLItem* m = masterWithKey()) {
      m->SetEditFlag();
      if (Field* mid = memTable_->FindField(MasterId.trimmed()))
        mid->SetAsString(m->memTable_->FieldByName(m->KeyName.trimmed()).AsString());
      if (!MasterId.isEmpty())
        if (Field* key = memTable_->FindField(KeyName.trimmed())) key->SetAsInteger(Items.InId());
      memTable_->Post();
    } else {
      if (Field* key = memTable_->FindField(KeyName.trimmed())) key->SetAsInteger(collection_->InId());
      memTable_->Post();
    }
    if (OnItemNewRecord) OnItemNewRecord(*this);
  }
}

void TSIBSQLItem::Append() {
  if (!memTable_ || !memTable_->Active()) return;
  memTable_->CheckBrowseMode();
  memTable_->Append();
}

void TSIBSQLItem::SetEditFlag() {
  if (memTable_) {
    const DataSetState s = memTable_->State();
    if (s == DataSetState::Edit || s == DataSetState::Insert) {
      if (letterEmpty()) setLetter(QStringLiteral("E"));
    } else if (memTable_->Active()) {
      if (memTable_->IsEmpty()) {
        memTable_->Append();
        if (memTable_->State() == DataSetState::Insert && letterEmpty()) setLetter(QStringLiteral("A"));
        memTable_->Post();
      } else if (letterEmpty()) {
        memTable_->Edit();
        if (letterEmpty()) setLetter(QStringLiteral("E"));
        memTable_->Post();
      }
    }
  }
  if (TSIBSQLItem* m = GetMasterItem()) m->SetEditFlag();
}

void TSIBSQLItem::LoadDefValues() {
  bool load = true;
  if (OnItemBeforeLoadDefValues) OnItemBeforeLoadDefValues(*this, load);
  TSIBSqlList* list = GetSqlList();
  if (list && list->OnBeforeLoadDefValues) list->OnBeforeLoadDefValues(*this, load);
  const DataSetState s = memTable_ ? memTable_->State() : DataSetState::Inactive;
  if (load && (s == DataSetState::Edit || s == DataSetState::Insert)) {
    for (const QString& line : DefValues) {
      const QStringList parts = line.split(QLatin1Char('='));
      Field* f = memTable_->FindField(parts[0].trimmed());
      if (!f) continue;
      QString value = parts.size() > 1 ? parts[1] : QString();
      if (value.trimmed().toUpper() == QLatin1String("NOW") && f->DataType() == FieldType::Date)
        value = DateToStr(QDate::currentDate());
      f->SetAsString(value);
    }
  }
  if (OnItemAfterLoadDefValues) OnItemAfterLoadDefValues(*this);
}

// ---- generated statements

bool TSIBSQLItem::isKeyColumn(const QString& name) const {
  for (const QString& part : KeyName.split(QLatin1Char(';'), Qt::SkipEmptyParts))
    if (part.trimmed().compare(name, Qt::CaseInsensitive) == 0) return true;
  return false;
}

bool TSIBSQLItem::isAddField(const QString& name) const {
  for (const QString& line : AddFields)
    if (line.section(QLatin1Char(','), 0, 0).trimmed().compare(name, Qt::CaseInsensitive) == 0) return true;
  return false;
}

bool TSIBSQLItem::IsExcludedFromSQL(const Field* field) const {
  if (!field) return false;
  const QChar sep = CharSeparator.isNull() ? QLatin1Char('=') : CharSeparator;
  for (const QString& line : FieldsSettings) {
    const QStringList cols = line.split(sep);
    if (cols.size() < 7) continue;
    if (cols[0].trimmed().compare(field->FieldName(), Qt::CaseInsensitive) == 0 && cols[6].trimmed().toUpper() == QLatin1String("T"))
      return true;
  }
  return false;
}

bool TSIBSQLItem::GetGuidValue(Field* field, QString& value) {
  QVariant bound;
  data::Query* work = GetSqlList() ? GetSqlList()->IBQueryTemp : nullptr;
  try {
    return guidValue(field, value, bound);
  } catch (const DbError& e) {
    return failSave(work, e.text());
  }
}

bool TSIBSQLItem::guidValue(Field* field, QString& literal, QVariant& bound) {
  TSIBSqlList* list = GetSqlList();
  if (!field || GuidField.isEmpty() || field->FieldName().compare(GuidField.trimmed(), Qt::CaseInsensitive) != 0) return false;
  const QString text = field->AsString().trimmed();
  if (!text.isEmpty()) {
    literal = QLatin1Char('\'') + text + QLatin1Char('\'');
    bound = text;
    return true;
  }
  if (!list || !list->IBQueryTemp) return false;
  data::Query& q = *list->IBQueryTemp;
  q.Close();
  q.SetSQL(QStringLiteral("Select uuid_to_char(GEN_UUID()) from RDB$DATABASE"));
  TrStart(q.Transaction);
  q.Open();
  const QString guid = QLatin1Char('{') + q.GetField(0)->AsString() + QLatin1Char('}');
  q.Close();
  const bool editing = memTable_->Editing();
  if (!editing) memTable_->Edit();
  field->SetAsString(guid);
  memTable_->Post();
  literal = QLatin1Char('\'') + guid + QLatin1Char('\'');
  bound = guid;
  return true;
}

bool TSIBSQLItem::buildInsert(TSaveOptions options, Statement& st) {
  st = Statement{};
  if (!memTable_ || !memTable_->Active() || memTable_->IsEmpty()) return true;
  TSIBSqlList* list = GetSqlList();
  const QString key = KeyName.trimmed();
  const QString masterId = MasterId.trimmed();
  QStringList names, literals, params;
  int n = 0;
  for (int i = 0; i < memTable_->FieldCount(); ++i) {
    Field* f = memTable_->GetField(i);
    if (f->Kind() != data::FieldKind::Data) continue;
    const QString name = f->FieldName();
    if (name == kAction || f->IsBlob() || IsExcludedFromSQL(f)) continue;
    const bool isKey = !key.isEmpty() && name.compare(key, Qt::CaseInsensitive) == 0;
    const bool isGuid = !GuidField.trimmed().isEmpty() && name.compare(GuidField.trimmed(), Qt::CaseInsensitive) == 0;
    const bool isMaster = !masterId.isEmpty() && name.compare(masterId, Qt::CaseInsensitive) == 0;
    if (f->IsNull() && !isKey && !isGuid) continue;
    if (options == TSaveOptions::tgFromDataSet && isAddField(name) && !isKey && !isGuid && !isMaster) continue;
    QString literal;
    QVariant bound;
    if (isKey) {
      QString text = f->AsString();
      if (IsWholeNumber(text) && text.toLongLong() < 0) {
        QString real = text;
        if (!GeneratorName.isEmpty() && list && list->IBQueryTemp) {
          data::Query& q = *list->IBQueryTemp;
          q.Close();
          q.SetSQL(QStringLiteral("select gen_id(") + GeneratorName + QStringLiteral(", 1) as id from RDB$Database"));
          TrStart(q.Transaction);
          q.Open();
          real = q.GetField(0)->AsString();
          q.Close();
        } else if (GeneratorName.isEmpty() && OnItemGetKey) {
          OnItemGetKey(*this, real);
        }
        if (real != text) {
          memTable_->Edit();
          f->SetAsString(real);
          memTable_->Post();
          text = real;
        }
      }
      literal = quotedKey(text);
      bound = f->IsNull() ? QVariant() : keyValue(f, text);
    } else if (isGuid) {
      if (!guidValue(f, literal, bound)) {
        literal = QStringLiteral("null");
        bound = QVariant();
      }
    } else if (isMaster) {
      QString text;
      if (TSIBSQLItem* m = masterWithKey()) {
        text = m->memTable_->FieldByName(m->KeyName.trimmed()).AsString();
      } else if (OnItemGetParentKey) {
        OnItemGetParentKey(*this, text);
      }
      if (f->AsString() != text) {
        const bool editing = memTable_->Editing();
        if (!editing) memTable_->Edit();
        f->SetAsString(text);
        memTable_->Post();
      }
      literal = quotedKey(text);
      bound = keyValue(f, text);
    } else {
      typedValue(*f, true, literal, bound);
    }
    names << name.toUpper();
    literals << literal;
    const QString p = QStringLiteral("V%1").arg(++n);
    params << QLatin1Char(':') + p;
    st.values.emplace_back(p, bound);
  }
  st.text << QStringLiteral("INSERT INTO ") + TableName + QStringLiteral(" (") << names.join(QLatin1Char(','))
          << QStringLiteral(") VALUES (") << literals.join(QLatin1Char(','));
  st.boundText << st.text[0] << st.text[1] << st.text[2] << params.join(QLatin1Char(','));
  if (!literals.isEmpty()) {
    st.text << QStringLiteral(")");
    st.boundText << QStringLiteral(")");
  }
  return true;
}

bool TSIBSQLItem::buildUpdate(TSaveOptions options, Statement& st) {
  st = Statement{};
  if (!memTable_ || !memTable_->Active() || memTable_->IsEmpty()) return false;
  QStringList sets, boundSets;
  int n = 0;
  for (int i = 0; i < memTable_->FieldCount(); ++i) {
    Field* f = memTable_->GetField(i);
    if (f->Kind() != data::FieldKind::Data) continue;
    const QString name = f->FieldName();
    if (name == kAction || isKeyColumn(name) || f->IsBlob()) continue;
    const bool isGuid = !GuidField.trimmed().isEmpty() && name.compare(GuidField.trimmed(), Qt::CaseInsensitive) == 0;
    QString literal;
    QVariant bound;
    if (isGuid) {
      if (!guidValue(f, literal, bound)) {
        literal = QStringLiteral("NULL");
        bound = QVariant();
      }
    } else {
      if (IsExcludedFromSQL(f)) continue;
      // Columns that exist only in memory are never written under tgFromDataSet.
      const bool isMaster = !MasterId.trimmed().isEmpty() && name.compare(MasterId.trimmed(), Qt::CaseInsensitive) == 0;
      if (options == TSaveOptions::tgFromDataSet && isAddField(name) && !isMaster) continue;
      if (f->IsNull()) {
        literal = QStringLiteral("NULL");
        bound = QVariant();
      } else {
        typedValue(*f, false, literal, bound);
      }
    }
    const QString p = QStringLiteral("V%1").arg(++n);
    sets << name.toUpper() + QStringLiteral(" = ") + literal;
    boundSets << name.toUpper() + QStringLiteral(" = :") + p;
    st.values.emplace_back(p, bound);
  }
  if (sets.isEmpty()) {
    st = Statement{};
    return false;
  }
  st.text << QStringLiteral("UPDATE ") + TableName + QStringLiteral(" SET ") << sets.join(QLatin1Char(','))
          << QStringLiteral(" WHERE 1 = 1");
  st.boundText << st.text[0] << boundSets.join(QLatin1Char(',')) << st.text[2];
  int k = 0;
  for (const QString& raw : KeyName.split(QLatin1Char(';'))) {
    const QString part = raw.trimmed();
    if (part.isEmpty()) continue;
    const Field& f = memTable_->FieldByName(part);
    if (f.IsNull()) {
      st.text << QStringLiteral(" and ") + part + QStringLiteral(" IS NULL");
      st.boundText << st.text.last();
    } else if (!f.AsString().isEmpty()) {
      const QString p = QStringLiteral("K%1").arg(++k);
      st.text << QStringLiteral(" and ") + part + QStringLiteral(" = ") + keyCondition(&f, f.AsString());
      st.boundText << QStringLiteral(" and ") + part + QStringLiteral(" = :") + p;
      st.values.emplace_back(p, keyValue(&f, f.AsString()));
    }
  }
  return true;
}

// The public builders fetch keys and GUIDs like a save does; a refused fetch is reported and
// gives no text.
bool TSIBSQLItem::BuildInsertSQL(TSaveOptions Options, QStringList& Lines) {
  Statement st;
  Lines.clear();
  data::Query* work = GetSqlList() ? GetSqlList()->IBQueryTemp : nullptr;
  try {
    const bool ok = buildInsert(Options, st);
    Lines = st.text;
    return ok;
  } catch (const DbError& e) {
    return failSave(work, e.text());
  }
}

bool TSIBSQLItem::BuildUpdateSQL(TSaveOptions Options, QStringList& Lines) {
  Statement st;
  Lines.clear();
  data::Query* work = GetSqlList() ? GetSqlList()->IBQueryTemp : nullptr;
  try {
    const bool ok = buildUpdate(Options, st);
    Lines = st.text;
    return ok;
  } catch (const DbError& e) {
    return failSave(work, e.text());
  }
}

void TSIBSQLItem::reportError(const QString& message) {
  if (OnItemError) {
    OnItemError(*this, message);
    return;
  }
  // Windows that assign no handler would otherwise lose the edit without a word.
  const QString text = QStringLiteral("Ошибка записи данных (%1):\n%2").arg(DisplayName, message);
  LogError(text);
  MsgBox(text, QString(), mb::OK | mb::ICONERROR);
}

bool TSIBSQLItem::execStatement(data::Query& q, const Statement& st) {
  q.Close();
  q.SetSQL(st.boundText);
  for (const auto& [name, value] : st.values) q.ParamByName(name).SetValue(value);
  q.ExecSQL();
  return true;
}

// Runs in the work query's transaction, which SaveRecord commits after the last column.
void TSIBSQLItem::writeBlobs(data::Query& q) {
  TSIBSqlList* list = GetSqlList();
  const Field* keyField = memTable_->FindField(KeyName.trimmed());
  const QString keyText = keyField ? keyField->AsString() : QString();
  for (int i = 0; i < memTable_->FieldCount(); ++i) {
    Field* f = memTable_->GetField(i);
    if (f->Kind() != data::FieldKind::Data || !f->IsBlob()) continue;
    const QStringList text{QStringLiteral("Update ") + TableName + QStringLiteral(" set ") + f->FieldName() +
                               QStringLiteral(" = :") + f->FieldName(),
                           QStringLiteral(" where ") + KeyName + QStringLiteral(" = ") + quotedKey(keyText)};
    if (list->UseDebug()) list->WriteLog(QStringList{QStringLiteral("--") + DisplayName} + text);
    q.Close();
    q.SetSQL(QStringList{text[0], QStringLiteral(" where ") + KeyName + QStringLiteral(" = :KEY_VALUE")});
    data::Param& p = q.ParamByName(f->FieldName());
    if (f->IsNull()) {
      p.Clear();
      p.IsBlob = true;
    } else {
      p.LoadFromBytes(f->AsBytes());
    }
    q.ParamByName(QStringLiteral("KEY_VALUE")).SetValue(keyValue(keyField, keyText));
    q.ExecSQL();
  }
}

bool TSIBSQLItem::failSave(data::Query* work, const QString& message) {
  if (work) TrRollback(work->Transaction);
  TSIBSqlList* list = GetSqlList();
  if (list && list->UseDebug()) list->WriteLog(QStringList{QStringLiteral("--") + DisplayName, message});
  reportError(message);
  return false;
}

bool TSIBSQLItem::SaveRecord() {
  if (!memTable_ || !memTable_->Active()) return false;
  memTable_->CheckBrowseMode();
  if (memTable_->IsEmpty() || !memTable_->FindField(kAction)) return false;
  const QString letter = memTable_->FieldByName(kAction).AsString();
  if (letter.isEmpty()) return true;
  TSIBSqlList* list = GetSqlList();
  data::Query* work = list ? list->IBQueryTemp : nullptr;
  // The row and its BLOB columns go in one transaction of the work query, committed after the
  // last of them: a failure leaves neither, the letter stays, and a later save writes both.
  try {
    Statement st;
    if (letter == QLatin1String("A")) {
      if (OnItemBeforeInsert) OnItemBeforeInsert(*this);
      buildInsert(SaveOptions, st);
    } else if (letter == QLatin1String("E")) {
      if (OnItemBeforeUpdate) OnItemBeforeUpdate(*this);
      buildUpdate(SaveOptions, st);
      // An UPDATE without a key condition would change every row of the table.
      if (!st.text.isEmpty() && st.text.size() < 4)
        return failSave(work, QStringLiteral("Строка не записана: у неё нет ключа (%1)").arg(KeyName));
    }
    if (list && list->UseDebug() && !st.text.isEmpty()) list->WriteLog(QStringList{QStringLiteral("--") + DisplayName} + st.text);
    if (!work) {
      if (!st.text.isEmpty()) return failSave(nullptr, QStringLiteral("Нет рабочего запроса для записи"));
    } else {
      TrStart(work->Transaction);
      if (!st.text.isEmpty()) {
        execStatement(*work, st);
        // The row the edit was made on is gone, or its key changed: nothing was written.
        if (letter == QLatin1String("E") && work->RowsAffected() == 0) return failSave(work, kRowLost);
      }
      writeBlobs(*work);
      TrCommit(work->Transaction);
    }
  } catch (const DbError& e) {
    return failSave(work, e.text());
  } catch (...) {
    if (work) TrRollback(work->Transaction);
    throw;
  }
  memTable_->Edit();
  setLetter(QString());
  memTable_->Post();
  if (letter == QLatin1String("A") && OnItemAfterInsert) OnItemAfterInsert(*this);
  if (letter == QLatin1String("E") && OnItemAfterUpdate) OnItemAfterUpdate(*this);
  return true;
}

bool TSIBSQLItem::ApplyUpdates() {
  if (!IsOpen(true) || KeyName.isEmpty()) return true;
  if (!memTable_->FindField(kAction)) return false;
  memTable_->CheckBrowseMode();
  const data::Bookmark keep = memTable_->GetBookmark();
  memTable_->DisableControls();
  bool ok = true;
  try {
    for (memTable_->First(); ok && !memTable_->Eof(); memTable_->Next()) {
      ok = SaveRecord();
      if (ok && (OpenOptions & ooChild))
        for (int i = 0; ok && i < Items.Count(); ++i) ok = Items[i]->ApplyUpdates();
    }
  } catch (...) {
    memTable_->EnableControls();
    throw;
  }
  if (memTable_->BookmarkValid(keep)) memTable_->GotoBookmark(keep);
  memTable_->EnableControls();
  return ok;
}

bool TSIBSQLItem::deleteDetails(data::Query& q, std::vector<TSIBSQLItem*>& emptied) {
  TSIBSqlList* list = GetSqlList();
  for (int i = 0; i < Items.Count(); ++i) {
    TSIBSQLItem* d = Items[i];
    if (!d->deleteDetails(q, emptied)) return false;
    if (d->MasterId.isEmpty() || d->TableName.isEmpty() || !d->memTable_ || !d->memTable_->Active()) continue;
    const Field* mid = d->memTable_->FindField(d->MasterId.trimmed());
    const QString text = mid ? mid->AsString() : QString();
    if (text.isEmpty()) continue;
    Statement st;
    st.text << QStringLiteral("delete from ") + d->TableName + QStringLiteral(" where ") + d->MasterId + QStringLiteral(" = ") +
                   keyCondition(mid, text);
    st.boundText << QStringLiteral("delete from ") + d->TableName + QStringLiteral(" where ") + d->MasterId + QStringLiteral(" = :K1");
    st.values.emplace_back(QStringLiteral("K1"), keyValue(mid, text));
    if (list->UseDebug()) list->WriteLog(QStringList{QStringLiteral("--") + d->DisplayName} + st.text);
    execStatement(q, st);
    emptied.push_back(d);
  }
  return true;
}

bool TSIBSQLItem::DeleteRecord() {
  if (!memTable_ || !memTable_->Active()) return false;
  memTable_->CheckBrowseMode();
  if (KeyName.isEmpty() || TableName.isEmpty() || memTable_->IsEmpty()) return false;
  const Field* keyField = memTable_->FindField(KeyName.trimmed());
  const QString keyText = keyField ? keyField->AsString() : QString();
  if (keyText.isEmpty()) return false;
  TSIBSqlList* list = GetSqlList();
  if (!list || !list->IBQueryTemp) return false;
  data::Query& q = *list->IBQueryTemp;
  db::Transaction* savedTr = q.Transaction;
  db::Transaction* tr = list->IBTransaction ? list->IBTransaction : q.Transaction;
  q.Transaction = tr;
  std::vector<TSIBSQLItem*> emptied;
  // The detail rows and the row go in one transaction: a refused delete of the row must not
  // leave the document without its lines.
  try {
    TrStart(tr);
    deleteDetails(q, emptied);
    Statement st;
    st.text << QStringLiteral("delete from ") + TableName + QStringLiteral(" where ") + KeyName + QStringLiteral(" = ") +
                   keyCondition(keyField, keyText);
    st.boundText << QStringLiteral("delete from ") + TableName + QStringLiteral(" where ") + KeyName + QStringLiteral(" = :K1");
    st.values.emplace_back(QStringLiteral("K1"), keyValue(keyField, keyText));
    if (list->UseDebug()) list->WriteLog(QStringList{QStringLiteral("--") + DisplayName} + st.text);
    execStatement(q, st);
    if (OnItemDeleting) OnItemDeleting(*this, q);
    TrCommit(tr);
  } catch (const DbError& e) {
    TrRollback(tr);
    q.Transaction = savedTr;
    if (list->UseDebug()) list->WriteLog(QStringList{QStringLiteral("--") + DisplayName, e.text()});
    reportError(e.text());
    return false;
  } catch (...) {
    TrRollback(tr);
    q.Transaction = savedTr;
    throw;
  }
  q.Transaction = savedTr;
  for (TSIBSQLItem* d : emptied) d->memTable_->EmptyTable();
  memTable_->Delete();
  return true;
}

bool TSIBSQLItem::ExecTempQuery() {
  TSIBSqlList* list = GetSqlList();
  if (!list || !list->IBQueryTemp) return false;
  data::Query& q = *list->IBQueryTemp;
  db::Transaction* savedTr = q.Transaction;
  db::Transaction* tr = list->IBTransaction ? list->IBTransaction : q.Transaction;
  try {
    q.Transaction = tr;
    TrStart(tr);
    q.ExecSQL();
    TrCommit(tr);
  } catch (const DbError& e) {
    q.Transaction = savedTr;
    if (list->UseDebug()) list->WriteLog(QStringList{QStringLiteral("--") + DisplayName, e.text()});
    if (OnItemError) OnItemError(*this, e.text());
    return false;
  }
  q.Transaction = savedTr;
  return true;
}

void TSIBSQLItem::CommitAndReopen() {
  TSIBSqlList* list = GetSqlList();
  if (list && list->IBTransaction && TrActive(list->IBTransaction)) TrCommit(list->IBTransaction);
  Open();
}

// ---- list

TSIBSqlList::TSIBSqlList() : Items(this, nullptr) {}
TSIBSqlList::~TSIBSqlList() = default;

TSIBSQLItem* TSIBSqlList::ItemByName(const QString& name) const {
  const QString wanted = name.trimmed();
  std::function<TSIBSQLItem*(const TSIBSqlItems&)> walk = [&](const TSIBSqlItems& c) -> TSIBSQLItem* {
    for (int i = 0; i < c.Count(); ++i) {
      if (TSIBSQLItem* d = walk(c[i]->Items)) return d;
      if (AnsiSameText(c[i]->DisplayName.trimmed(), wanted)) return c[i];
    }
    return nullptr;
  };
  return walk(Items);
}

int TSIBSqlList::ItemRecordCount(const QString& name, TSIBSQLItem** item) const {
  TSIBSQLItem* it = ItemByName(name);
  if (item) *item = it;
  if (!it || !it->MemTable() || !it->MemTable()->Active()) return -1;
  return it->MemTable()->RecordCount();
}

bool TSIBSqlList::SaveItem(TSIBSQLItem* item) {
  if (!item) return false;
  if (!item->SaveRecord()) return false;
  std::function<bool(TSIBSQLItem*)> details = [&](TSIBSQLItem* it) {
    for (int i = 0; i < it->Items.Count(); ++i) {
      if (!it->Items[i]->ApplyUpdates()) return false;
      if (!details(it->Items[i])) return false;
    }
    return true;
  };
  return details(item);
}

void TSIBSqlList::CommitTransaction(bool restart) {
  if (!IBTransaction || !TrActive(IBTransaction)) return;
  TrCommit(IBTransaction);
  if (restart) TrStart(IBTransaction);
}

QString TSIBSqlList::LogFileName() const { return ProgramFolder() + QLatin1Char('/') + Name + QStringLiteral(".log"); }

void TSIBSqlList::SetUseDebug(bool on) {
  useDebug_ = on;
  if (on) ClearLog();
}

void TSIBSqlList::ClearLog() {
  const QString file = LogFileName();
  if (QFile::exists(file)) {
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    QFile::remove(file);
  }
}

void TSIBSqlList::WriteLog(const QString& line) { WriteLog(QStringList{line}); }

void TSIBSqlList::WriteLog(const QStringList& lines) {
  QFile f(LogFileName());
  if (!f.open(QIODevice::Append | QIODevice::WriteOnly)) return;  // the debug log is best effort
  QByteArray bytes;
  for (const QString& l : lines) bytes += win1251::fromUnicode(l) + "\r\n";
  f.write(bytes);
  f.flush();
}

TSFrmIBSQLListsView* TSIBSqlList::ShowView() {
  auto* w = new TSFrmIBSQLListsView(nullptr);
  w->SetList(this);
  w->show();
  return w;
}
