#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "data/dataset_model.h"
#include "data/filter_expr.h"
#include "data/memtable.h"
#include "tools/testsupport/testsupport.h"

using namespace data;

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

// A small table: ID, NAME, AMOUNT (float), KIND, SUM (currency), D (date).
struct Sample {
  MemTable t;
  explicit Sample(bool fill = true) {
    t.AddFieldDef("ID", FieldType::Integer);
    t.AddFieldDef("NAME", FieldType::String, 40);
    t.AddFieldDef("AMOUNT", FieldType::Float);
    t.AddFieldDef("KIND", FieldType::String, 1);
    t.AddFieldDef("SUM", FieldType::Currency);
    t.AddFieldDef("D", FieldType::Date);
    t.CreateTable();
    t.Open();
    if (!fill) return;
    add(1, u("Иванов"), 3, "X");
    add(2, u("Петров"), 7.5, "X");
    add(3, u("иваненко"), 12, "Y");
    add(4, u("Сидоров"), 5, "X");
    add(5, u("ИВАШОВ"), 6, "X");
  }
  void add(int id, const QString& name, double amount, const char* kind) {
    t.Append();
    t.FieldByName("ID").SetAsInteger(id);
    t.FieldByName("NAME").SetAsString(name);
    t.FieldByName("AMOUNT").SetAsFloat(amount);
    t.FieldByName("KIND").SetAsString(kind);
    t.Post();
  }
  QList<int> ids() {
    QList<int> out;
    for (t.First(); !t.Eof(); t.Next()) out << t.FieldByName("ID").AsInteger();
    return out;
  }
};

// Records the events of a dataset and of a data source over it.
struct EventLog : DataSetListener {
  QStringList seen;
  DataSource src;
  explicit EventLog(DataSet& ds) : src(&ds) {
    auto hook = [this](DataSet::Event& e, const char* name) { e = [this, name](DataSet&) { seen << name; }; };
    hook(ds.BeforeInsert, "BeforeInsert");
    hook(ds.AfterInsert, "AfterInsert");
    hook(ds.BeforeEdit, "BeforeEdit");
    hook(ds.AfterEdit, "AfterEdit");
    hook(ds.BeforePost, "BeforePost");
    hook(ds.AfterPost, "AfterPost");
    hook(ds.BeforeCancel, "BeforeCancel");
    hook(ds.AfterCancel, "AfterCancel");
    hook(ds.BeforeDelete, "BeforeDelete");
    hook(ds.AfterDelete, "AfterDelete");
    hook(ds.BeforeScroll, "BeforeScroll");
    hook(ds.AfterScroll, "AfterScroll");
    hook(ds.OnNewRecord, "OnNewRecord");
    src.OnStateChange = [this, &ds](DataSource&) {
      seen << QStringLiteral("State:%1").arg(int(ds.State()));
    };
    src.OnDataChange = [this](DataSource&, Field* f) { seen << (f ? "Change:" + f->FieldName() : QStringLiteral("Change")); };
  }
  void dataEvent(DataEvent, Field*) override {}
  void dataSetDestroyed() override {}
  QString take() {
    const QString s = seen.join(' ');
    seen.clear();
    return s;
  }
};

}  // namespace

TEST(DataSet, EventsInTheClassLibrarysOrder) {
  Sample s;
  s.t.First();
  EventLog log(s.t);
  // State numbers: 1 browse, 2 edit, 3 insert.
  s.t.Edit();
  EXPECT_EQ(log.take(), "BeforeEdit State:2 Change AfterEdit");
  s.t.FieldByName("NAME").SetAsString("x");
  EXPECT_EQ(log.take(), "Change:NAME");
  s.t.Post();
  EXPECT_EQ(log.take(), "BeforePost State:1 Change AfterPost");
  s.t.Edit();
  log.take();
  s.t.Cancel();
  EXPECT_EQ(log.take(), "BeforeCancel State:1 Change AfterCancel");
  s.t.Append();
  EXPECT_EQ(log.take(), "BeforeInsert BeforeScroll State:3 OnNewRecord Change AfterInsert AfterScroll");
  s.t.Cancel();
  log.take();
  s.t.Delete();
  EXPECT_EQ(log.take(), "BeforeDelete BeforeScroll Change AfterDelete AfterScroll");
  s.t.Next();
  EXPECT_EQ(log.take(), "BeforeScroll Change AfterScroll");  // no move: already at the last row
}

TEST(DataSet, EditingRules) {
  Sample s;
  s.t.First();
  // Not in edit mode
  EXPECT_THROW(s.t.FieldByName("NAME").SetAsString("x"), DataError);
  // Cancel restores the row; moving posts a modified edit
  s.t.Edit();
  s.t.FieldByName("NAME").SetAsString(u("Новое"));
  s.t.Cancel();
  EXPECT_EQ(s.t.FieldByName("NAME").AsString(), u("Иванов"));
  s.t.Edit();
  s.t.FieldByName("NAME").SetAsString(u("Новое"));
  s.t.Next();
  s.t.First();
  EXPECT_EQ(s.t.FieldByName("NAME").AsString(), u("Новое"));
  // Insert puts the row before the current one; Post keeps it current
  s.t.SetRecNo(2);
  s.t.Insert();
  s.t.FieldByName("ID").SetAsInteger(9);
  s.t.Post();
  EXPECT_EQ(s.t.RecNo(), 2);
  EXPECT_EQ(s.ids(), (QList<int>{1, 9, 2, 3, 4, 5}));
  // A required field without a value refuses the post and keeps the edit
  s.t.FieldByName("KIND").SetRequired(true);
  s.t.Append();
  EXPECT_THROW(s.t.Post(), DataError);
  EXPECT_EQ(s.t.State(), DataSetState::Insert);
  s.t.Cancel();
  EXPECT_EQ(s.t.RecordCount(), 6);
  // A string longer than its column is cut to the size
  s.t.First();
  s.t.Edit();
  s.t.FieldByName("KIND").SetAsString("XYZ");
  EXPECT_EQ(s.t.FieldByName("KIND").AsString(), "X");
  s.t.Cancel();
}

TEST(DataSet, TypedValuesAndNull) {
  MemTable t;
  const FieldType types[] = {FieldType::String, FieldType::Smallint, FieldType::Integer, FieldType::LargeInt,
                             FieldType::Float, FieldType::Currency, FieldType::BCD, FieldType::Date,
                             FieldType::Time, FieldType::DateTime, FieldType::TimeStamp, FieldType::Boolean,
                             FieldType::Memo, FieldType::Blob, FieldType::Graphic};
  for (FieldType ty : types) t.AddFieldDef(FieldTypeName(ty), ty, ty == FieldType::String ? 20 : 0);
  t.CreateTable();
  t.Open();
  t.Append();
  for (FieldType ty : types) EXPECT_TRUE(t.FieldByName(FieldTypeName(ty)).IsNull()) << FieldTypeName(ty).toStdString();
  t.FieldByName("String").SetAsString(u("Ёж \"x\""));
  t.FieldByName("Smallint").SetAsInteger(-7);
  t.FieldByName("LargeInt").SetAsLargeInt(9007199254740993LL);
  t.FieldByName("Float").SetAsFloat(1.5);
  t.FieldByName("Currency").SetAsCurrency(123456789);  // 12345,6789
  t.FieldByName("BCD").SetAsString("10,25");
  t.FieldByName("Date").SetAsString("05.03.2024");
  t.FieldByName("Time").SetAsString("13:14:15");
  t.FieldByName("TimeStamp").SetValue(QDateTime(QDate(2024, 3, 5), QTime(1, 2, 3, 456), Qt::UTC));
  t.FieldByName("Boolean").SetAsBoolean(true);
  t.FieldByName("Memo").SetAsString(u("много\r\nстрок"));
  t.FieldByName("Blob").SetAsBytes(QByteArray("\x00\x01\xFF", 3));
  t.FieldByName("Integer").SetAsString("");  // empty text of a number is NULL
  t.Post();
  EXPECT_EQ(t.FieldByName("String").AsString(), u("Ёж \"x\""));
  EXPECT_EQ(t.FieldByName("Smallint").AsInteger(), -7);
  EXPECT_EQ(t.FieldByName("LargeInt").AsLargeInt(), 9007199254740993LL);
  EXPECT_EQ(t.FieldByName("Currency").AsCurrency(), 123456789);
  EXPECT_EQ(t.FieldByName("BCD").AsCurrency(), 102500);
  EXPECT_EQ(t.FieldByName("Date").AsDate(), QDate(2024, 3, 5));
  EXPECT_EQ(t.FieldByName("Date").AsString(), "05.03.2024");
  EXPECT_EQ(t.FieldByName("Time").AsString(), "13:14:15");
  EXPECT_EQ(t.FieldByName("TimeStamp").AsDateTime().time().msec(), 456);
  EXPECT_TRUE(t.FieldByName("Boolean").AsBoolean());
  EXPECT_EQ(t.FieldByName("Blob").AsBytes(), QByteArray("\x00\x01\xFF", 3));
  EXPECT_TRUE(t.FieldByName("Integer").IsNull());
  EXPECT_TRUE(t.FieldByName("Graphic").IsNull());
  EXPECT_EQ(t.FieldByName("Float").AsString(), "1,5");
  // A text that is not a number is refused with the value in the message
  t.Edit();
  try {
    t.FieldByName("Integer").SetAsString("12a");
    FAIL();
  } catch (const DataError& e) {
    EXPECT_TRUE(e.message().contains("12a"));
  }
  t.Cancel();
}

TEST(DataSet, TextHooksAndDisplayFormats) {
  Sample s;
  s.t.First();
  Field& amount = s.t.FieldByName("AMOUNT");
  amount.SetDisplayFormat("#,##0.00");
  s.t.Edit();
  amount.SetAsFloat(1234567.5);
  EXPECT_EQ(amount.DisplayText(), "1 234 567,50");
  EXPECT_EQ(amount.Text(), "1 234 567,50");  // the display format serves editing without an edit format
  amount.SetEditFormat("0.0");
  EXPECT_EQ(amount.Text(), "1234567,5");
  Field& kind = s.t.FieldByName("KIND");
  kind.OnGetText = [](Field& f, QString& text, bool display) { text = (display ? "<" : "[") + f.AsString() + (display ? ">" : "]"); };
  kind.OnSetText = [](Field& f, const QString& text) { f.SetAsString(text.toUpper()); };
  kind.SetText("z");
  EXPECT_EQ(kind.DisplayText(), "<Z>");
  EXPECT_EQ(kind.Text(), "[Z]");
  s.t.Post();
}

TEST(DataSet, CalculatedFieldPerRowAndLookupField) {
  MemTable kinds;
  kinds.AddFieldDef("CODE", FieldType::String, 1);
  kinds.AddFieldDef("TITLE", FieldType::String, 20);
  kinds.CreateTable();
  kinds.Open();
  for (auto [c, t] : {std::pair{"X", "Икс"}, std::pair{"Y", "Игрек"}}) {
    kinds.Append();
    kinds.FieldByName("CODE").SetAsString(c);
    kinds.FieldByName("TITLE").SetAsString(u(t));
    kinds.Post();
  }
  MemTable t;
  t.AddFieldDef("ID", FieldType::Integer);
  t.AddFieldDef("AMOUNT", FieldType::Float);
  t.AddFieldDef("KIND", FieldType::String, 1);
  t.AddField("ID", FieldType::Integer);
  t.AddField("AMOUNT", FieldType::Float);
  t.AddField("KIND", FieldType::String, 1);
  Field* twice = t.AddField("TWICE", FieldType::Float, 0, FieldKind::Calculated);
  Field* title = t.AddField("KIND_TITLE", FieldType::String, 20, FieldKind::Lookup);
  title->LookupDataSet = &kinds;
  title->KeyFields = "KIND";
  title->LookupKeyFields = "CODE";
  title->LookupResultField = "TITLE";
  int calls = 0;
  t.OnCalcFields = [&](DataSet& ds) {
    ++calls;
    ds.FieldByName("TWICE").SetAsFloat(ds.FieldByName("AMOUNT").AsFloat() * 2);
  };
  t.CreateTable();
  t.Open();
  for (int i = 1; i <= 3; ++i) {
    t.Append();
    t.FieldByName("ID").SetAsInteger(i);
    t.FieldByName("AMOUNT").SetAsFloat(i * 10);
    t.FieldByName("KIND").SetAsString(i == 2 ? "Y" : "X");
    t.Post();
  }
  QList<double> seen;
  for (t.First(); !t.Eof(); t.Next()) seen << twice->AsFloat();
  EXPECT_EQ(seen, (QList<double>{20, 40, 60}));
  // While editing, a change recomputes the row
  t.First();
  t.Edit();
  t.FieldByName("AMOUNT").SetAsFloat(1);
  EXPECT_EQ(twice->AsFloat(), 2);
  t.Cancel();
  EXPECT_EQ(twice->AsFloat(), 20);
  // Rows other than the current one (a grid drawing them) are calculated for themselves
  EXPECT_EQ(twice->ValueAt(2).toDouble(), 60);
  EXPECT_EQ(t.RecNo(), 1);
  EXPECT_EQ(title->AsString(), u("Икс"));
  EXPECT_EQ(title->ValueAt(1).toString(), u("Игрек"));
  EXPECT_THROW(title->SetAsString("x"), DataError);
  EXPECT_GT(calls, 3);
}

TEST(DataSet, NestedDisableControls) {
  Sample s;
  int changes = 0;
  DataSource src(&s.t);
  src.OnDataChange = [&](DataSource&, Field*) { ++changes; };
  s.t.DisableControls();
  s.t.DisableControls();
  s.t.First();
  s.t.Next();
  s.t.EnableControls();
  EXPECT_TRUE(s.t.ControlsDisabled());
  s.t.Last();
  EXPECT_EQ(changes, 0);
  s.t.EnableControls();
  EXPECT_FALSE(s.t.ControlsDisabled());
  EXPECT_EQ(changes, 1);  // one "everything changed" at the end
  s.t.EnableControls();  // unbalanced: ignored
  s.t.First();
  EXPECT_EQ(changes, 2);
}

TEST(DataSet, LocateCyrillicPartialAndCaseInsensitive) {
  struct Case {
    const char* name;
    const char* key;
    LocateOptions options;
    int id;  // 0: not found
  };
  const Case cases[] = {
      {"exact", "Петров", {}, 2},
      {"exact wrong case", "петров", {}, 0},
      {"case-insensitive", "петРОВ", {true, false}, 2},
      {"partial", "Ива", {false, true}, 1},
      {"partial case-insensitive skips nothing before", "ивАш", {true, true}, 5},
      {"partial case-insensitive first match", "ИВАН", {true, true}, 1},
      {"partial is not a substring", "ванов", {true, true}, 0},
  };
  for (bool indexed : {false, true}) {
    Sample s;
    s.t.SetEnableIndexes(indexed);
    for (const Case& c : cases) {
      s.t.Last();
      const bool found = s.t.Locate("NAME", u(c.key), c.options);
      EXPECT_EQ(found, c.id != 0) << c.name << (indexed ? " (indexed)" : "");
      if (found) EXPECT_EQ(s.t.FieldByName("ID").AsInteger(), c.id) << c.name;
      else EXPECT_EQ(s.t.RecNo(), 5) << c.name << ": a failed locate keeps the row";
    }
    // Several key fields, a typed key, and an index that follows edits
    EXPECT_TRUE(s.t.Locate("KIND;AMOUNT", QVariantList{"X", "5"}));
    EXPECT_EQ(s.t.FieldByName("ID").AsInteger(), 4);
    s.t.Edit();
    s.t.FieldByName("NAME").SetAsString(u("Яковлев"));
    s.t.Post();
    s.t.First();
    EXPECT_TRUE(s.t.Locate("NAME", u("яковлев"), {true, false}));
    EXPECT_EQ(s.t.FieldByName("ID").AsInteger(), 4);
    EXPECT_FALSE(s.t.Locate("ID", "abc"));
  }
}

TEST(DataSet, FilterExpressions) {
  struct Case {
    const char* filter;
    QList<int> ids;
  };
  const Case cases[] = {
      {"[AMOUNT] > '5' and [KIND] = 'X'", {2, 5}},
      {"AMOUNT >= 5 and KIND = 'X'", {2, 4, 5}},
      {"[KIND] <> 'X' or [ID] = '1'", {1, 3}},
      {"not ([KIND] = 'X')", {3}},
      {"[AMOUNT] = '7,5'", {2}},
      {"[AMOUNT] = '7.5'", {2}},
      {"[NAME] = 'Ив*'", {1}},
      {"[SUM] is null", {1, 2, 3, 4, 5}},
      {"[SUM] is not null", {}},
      {"'6' < [AMOUNT]", {2, 3}},
      {"[NAME] = 'It''s'", {}},
      // like: any letter case, Cyrillic included; "_" is one character
      {"[NAME] like '%ИВА%'", {1, 3, 5}},
      {"[NAME] like 'ива%'", {1, 3, 5}},
      {"not [NAME] like '%ов'", {3}},
      {"[NAME] like '_етров'", {2}},
      {"[AMOUNT] like '7%'", {2}},
      {"[SUM] like '%'", {}},
  };
  Sample s;
  for (const Case& c : cases) {
    s.t.SetFilter(u(c.filter));
    s.t.SetFiltered(true);
    EXPECT_EQ(s.ids(), c.ids) << c.filter;
    EXPECT_EQ(s.t.RecordCount(), c.ids.size()) << c.filter;
    s.t.SetFiltered(false);
  }
  EXPECT_EQ(s.t.RecordCount(), 5);
  // Case-insensitive filtering of Cyrillic text
  s.t.FilterCaseInsensitive = true;
  s.t.SetFilter(u("[NAME] = 'ИВ*'"));
  s.t.SetFiltered(true);
  EXPECT_EQ(s.ids(), (QList<int>{1, 3, 5}));
  // A row posted under a filter that it does not meet leaves the view; the table keeps it
  s.t.First();
  s.t.Edit();
  s.t.FieldByName("NAME").SetAsString("Z");
  s.t.Post();
  EXPECT_EQ(s.ids(), (QList<int>{3, 5}));
  s.t.SetFiltered(false);
  EXPECT_EQ(s.t.RecordCount(), 5);
  // A wrong condition is refused with a Russian text that says where and what.
  const struct {
    const char* filter;
    const char* says;
  } bad[] = {{"[NOPE] = 1", "Ошибка в условии отбора в позиции 1: поле 'NOPE' не найдено"},
             {"[ID] = ", "ожидается поле или значение"},
             {"[ID] = 'x'", "в позиции 11: Значение \"x\" не подходит"},
             {"([ID] = 1", "ожидается )"},
             {"[ID] ~ 1", "в позиции 6: недопустимый символ '~'"}};
  for (const auto& c : bad) {
    s.t.SetFilter(u(c.filter));
    try {
      s.t.SetFiltered(true);
      ADD_FAILURE() << c.filter;
    } catch (const DataError& e) {
      EXPECT_TRUE(e.message().startsWith(u("Ошибка в условии отбора в позиции "))) << e.message().toStdString();
      EXPECT_TRUE(e.message().contains(u(c.says))) << e.message().toStdString();
    }
  }
}

TEST(DataSet, FilterLiteralDoublesApostrophes) {
  EXPECT_EQ(FilterLiteral("O'Neil"), "'O''Neil'");
  EXPECT_EQ(FilterLiteral(""), "''");
  Sample s;
  s.add(6, "O'Neil", 1, "Z");
  s.t.SetFilter("[NAME] = " + FilterLiteral("O'Neil"));
  s.t.SetFiltered(true);
  EXPECT_EQ(s.ids(), QList<int>{6});
  EXPECT_TRUE(MatchLikePattern("abc", "%%"));
  EXPECT_FALSE(MatchLikePattern("abc", "ab"));
  EXPECT_TRUE(MatchLikePattern("a%c", "a%c"));
}

TEST(DataSet, BookmarkSurvivesSortAndFilter) {
  Sample s;
  s.t.Locate("ID", 3);
  const Bookmark b = s.t.GetBookmark();
  s.t.SortOn("AMOUNT", true);
  EXPECT_EQ(s.ids(), (QList<int>{3, 2, 5, 4, 1}));
  s.t.SortOn("NAME", false, true);  // Cyrillic, case-insensitive
  EXPECT_EQ(s.ids(), (QList<int>{3, 1, 5, 2, 4}));
  s.t.Last();
  s.t.GotoBookmark(b);
  EXPECT_EQ(s.t.FieldByName("ID").AsInteger(), 3);
  EXPECT_EQ(s.t.RecNo(), 1);
  // The current row stays current through a sort
  s.t.Locate("ID", 4);
  s.t.SortOn("ID");
  EXPECT_EQ(s.t.FieldByName("ID").AsInteger(), 4);
  s.t.SetFilter("[KIND] = 'Y'");
  s.t.SetFiltered(true);
  EXPECT_FALSE(s.t.BookmarkValid(s.t.GetBookmark() + 100));
  s.t.SetFiltered(false);
  s.t.GotoBookmark(b);
  s.t.Delete();
  EXPECT_FALSE(s.t.BookmarkValid(b));
  EXPECT_THROW(s.t.GotoBookmark(b), DataError);
}

TEST(MemTable, LoadFromDataSetSharesOrMapsColumns) {
  Sample s;
  // Same structure: the new table's rows are the source's rows
  MemTable copy;
  copy.LoadFromDataSet(s.t);
  EXPECT_EQ(copy.RecordCount(), 5);
  copy.Last();
  EXPECT_EQ(copy.FieldByName("NAME").AsString(), u("ИВАШОВ"));
  // Another structure: columns by name, a column of another type converted, others null
  MemTable other;
  other.AddFieldDef("EXTRA", FieldType::Integer);
  other.AddFieldDef("name", FieldType::String, 40);
  other.AddFieldDef("AMOUNT", FieldType::Currency);
  other.AddFieldDef("Action", FieldType::String, 5);
  other.CreateTable();
  s.t.SetFilter("[KIND] = 'X'");
  s.t.SetFiltered(true);
  other.LoadFromDataSet(s.t);
  EXPECT_EQ(other.RecordCount(), 4);
  other.SetRecNo(2);
  EXPECT_EQ(other.FieldByName("NAME").AsString(), u("Петров"));
  EXPECT_EQ(other.FieldByName("AMOUNT").AsCurrency(), 75000);
  EXPECT_TRUE(other.FieldByName("EXTRA").IsNull());
  // Changing the copy leaves the source alone
  copy.First();
  copy.Edit();
  copy.FieldByName("NAME").SetAsString("changed");
  copy.Post();
  s.t.SetFiltered(false);
  s.t.First();
  EXPECT_EQ(s.t.FieldByName("NAME").AsString(), u("Иванов"));
}

TEST(MemTable, StreamRoundTripKeepsValuesAndNulls) {
  MemTable t;
  t.AddFieldDef("S", FieldType::String, 50);
  t.AddFieldDef("N", FieldType::Integer);
  t.AddFieldDef("F", FieldType::Float);
  t.AddFieldDef("C", FieldType::Currency);
  t.AddFieldDef("D", FieldType::Date);
  t.AddFieldDef("TS", FieldType::TimeStamp);
  t.AddFieldDef("B", FieldType::Blob);
  t.AddFieldDef("M", FieldType::Memo);
  t.CreateTable();
  t.Open();
  t.Append();
  t.FieldByName("S").SetAsString(u("a,\"b\"\nв 漢"));
  t.FieldByName("N").SetAsInteger(-3);
  t.FieldByName("F").SetAsFloat(0.1);
  t.FieldByName("C").SetAsCurrency(-12345);
  t.FieldByName("D").SetValue(QDate(1899, 12, 30));
  t.FieldByName("TS").SetValue(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 6), Qt::UTC));
  t.FieldByName("B").SetAsBytes(QByteArray("\0\r\n,\"", 5));
  t.FieldByName("M").SetAsString("");
  t.Post();
  t.Append();  // every column null
  t.FieldByName("N").Clear();
  t.Post();
  testsupport::TempDir dir;
  const QString file = dir.file("Item.stbl");
  ASSERT_TRUE(t.SaveToFile(file));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"Item.stbl"});  // no temporary left behind
  // Saving over a file keeps its mode
  const auto mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
  ASSERT_TRUE(QFile::setPermissions(file, mode));
  ASSERT_TRUE(t.SaveToFile(file));
  EXPECT_EQ(QFile::permissions(file) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser), mode);
  MemTable back;
  back.LoadFromFile(file);
  ASSERT_EQ(back.RecordCount(), 2);
  back.First();
  for (int i = 0; i < t.FieldCount(); ++i) {
    t.First();
    EXPECT_EQ(back.GetField(i)->Value(), t.GetField(i)->Value()) << t.GetField(i)->FieldName().toStdString();
  }
  EXPECT_FALSE(back.FieldByName("M").IsNull());  // an empty text is not NULL
  back.Next();
  for (int i = 0; i < back.FieldCount(); ++i) EXPECT_TRUE(back.GetField(i)->IsNull());
  // A damaged stream is refused and leaves the table as it was
  QByteArray bytes = dir.read("Item.stbl");
  bytes.chop(3);
  bytes += "\"x\"\n";
  QBuffer broken(&bytes);
  broken.open(QIODevice::ReadOnly);
  try {
    back.LoadFromStream(broken);
    ADD_FAILURE() << "a damaged stream";
  } catch (const DataError& e) {
    EXPECT_TRUE(e.message().startsWith(u("В строке 5 сохраненной таблицы значений 6 вместо 8"))) << e.message().toStdString();
  }
  EXPECT_EQ(back.RecordCount(), 2);
  // A folder that cannot take the file: false and a message, no file
  QString error;
  EXPECT_FALSE(t.SaveToFile(dir.file("missing/Item.stbl"), &error));
  EXPECT_TRUE(error.startsWith(u("Не удалось сохранить таблицу в "))) << error.toStdString();
  EXPECT_TRUE(error.contains("missing/Item.stbl"));
}

TEST(MemTable, EmptyTableAndDeleteTable) {
  Sample s;
  s.t.EmptyTable();
  EXPECT_TRUE(s.t.Active());
  EXPECT_TRUE(s.t.IsEmpty());
  EXPECT_TRUE(s.t.Eof() && s.t.Bof());
  EXPECT_THROW(s.t.Delete(), DataError);
  s.t.DeleteTable();
  EXPECT_FALSE(s.t.Active());
  EXPECT_EQ(s.t.FieldCount(), 0);
}

TEST(DataSetModel, RowsColumnsTextsAndEdits) {
  Sample s;
  s.t.FieldByName("D").SetVisible(false);
  s.t.FieldByName("NAME").SetDisplayLabel(u("Фамилия"));
  s.t.FieldByName("AMOUNT").SetDisplayFormat("0.00");
  DataSource src(&s.t);
  DataSetModel model;
  model.SetDataSource(&src);
  EXPECT_EQ(model.rowCount(), 5);
  EXPECT_EQ(model.columnCount(), 5);
  EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), u("Фамилия"));
  EXPECT_EQ(model.data(model.index(1, 2)).toString(), "7,50");
  EXPECT_EQ(model.data(model.index(1, 2), Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
  QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
  QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
  // Editing through the model moves to the row and leaves it in edit state until submit
  ASSERT_TRUE(model.setData(model.index(3, 1), u("Новиков")));
  EXPECT_EQ(s.t.State(), DataSetState::Edit);
  EXPECT_EQ(s.t.RecNo(), 4);
  EXPECT_GE(changed.count(), 1);
  EXPECT_TRUE(model.submit());
  EXPECT_EQ(s.t.State(), DataSetState::Browse);
  EXPECT_EQ(s.t.FieldByName("NAME").AsString(), u("Новиков"));
  EXPECT_FALSE(model.setData(model.index(0, 0), "abc"));  // not a number
  s.t.Cancel();
  // A row being appended is part of the model; the dataset's changes reset it
  reset.clear();
  s.t.Append();
  EXPECT_EQ(model.rowCount(), 6);
  EXPECT_EQ(model.data(model.index(5, 0)).toString(), "");
  s.t.Cancel();
  EXPECT_EQ(model.rowCount(), 5);
  EXPECT_GE(reset.count(), 2);
  s.t.Close();
  EXPECT_EQ(model.rowCount(), 0);
  model.SetDataSource(nullptr);
  EXPECT_EQ(model.columnCount(), 0);
}
