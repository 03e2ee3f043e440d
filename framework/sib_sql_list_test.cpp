#include "framework/sib_sql_list.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "common/format.h"
#include "common/program_folder.h"
#include "framework/field_letters.h"
#include "tools/testsupport/testsupport.h"

using data::FieldType;

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

// A memory-only document with lines: DOC (ID, NUM, NOTE, D, SUMMA) and its detail LINES
// (ID, DOC_ID, NAME), each over a memory table of its own.
struct DocList {
  TSIBSqlList list;
  data::MemTable docTable, lineTable;
  TSIBSQLItem* doc;
  TSIBSQLItem* lines;
  QStringList events;
  DocList() {
    list.Name = "DocList";
    doc = list.Items.Add();
    doc->DisplayName = "Doc";
    doc->TableName = "DOCS";
    doc->KeyName = "ID";
    doc->OpenOptions = ooFromList | ooChild;
    doc->AddFields << "ID, N, 0" << "NUM, C, 20" << "NOTE, C, 100" << "D, D, 0" << "SUMMA, F, 0" << "STAMP, T, 0";
    doc->SetMemTable(&docTable);
    lines = doc->Items.Add();
    lines->DisplayName = "Lines";
    lines->TableName = "DOC_LINES";
    lines->KeyName = "ID";
    lines->MasterId = "DOC_ID";
    lines->OpenOptions = ooFromList | ooChild;
    lines->AddFields << "ID, N, 0" << "DOC_ID, N, 0" << "NAME, C, 50";
    lines->SetMemTable(&lineTable);
    for (TSIBSQLItem* it : {doc, lines}) {
      it->OnItemAfterOpen = [this](TSIBSQLItem& i) { events << "open " + i.DisplayName; };
      it->OnItemBeforeClose = [this](TSIBSQLItem& i) { events << "close " + i.DisplayName; };
      it->OnItemAfterClose = [this](TSIBSQLItem& i) { events << "closed " + i.DisplayName; };
    }
  }
  QString letter(data::MemTable& t) { return t.FieldByName("Action").AsString(); }
};

}  // namespace

TEST(FieldLetters, LettersAndFieldList) {
  EXPECT_EQ(FieldTypeOfLetter('N'), FieldType::Integer);
  EXPECT_EQ(FieldTypeOfLetter('c'), FieldType::String);
  EXPECT_EQ(FieldTypeOfLetter('R'), FieldType::Currency);
  EXPECT_EQ(FieldTypeOfLetter('Q'), FieldType::Unknown);
  data::MemTable t;
  t.AddFieldDef("NAME", FieldType::String, 255);
  t.AddFieldDef("ID", FieldType::Integer);
  t.AddFieldDef("AI", FieldType::AutoInc);
  t.AddFieldDef("T", FieldType::Time);
  t.CreateTable();
  QStringList lines;
  GetFieldList(t, lines);
  EXPECT_EQ(lines, (QStringList{"NAME, C, 255", "ID, N, 0", "AI, ", "T, "}));
}

TEST(SIBSqlList, MemoryItemColumnsAndSettings) {
  TSIBSqlList list;
  data::MemTable table;
  TSIBSQLItem* it = list.Items.Add();
  EXPECT_EQ(it->DisplayName, "TSIBSQLItem0");
  EXPECT_EQ(list.Items.Add()->DisplayName, "TSIBSQLItem1");
  it->OpenOptions = ooFromList;
  it->AddFields << "GRP, N, 0"
                << "ProviderName, C, 255"
                << "TOTALSUM, F,"
                << "KIND, Q, 3"          // no such letter: skipped
                << "LONGTYPE, Str, 12"   // a longer type is a string
                << "BROKEN, N";          // fewer than two commas: skipped
  it->FieldsSettings << "TOTALSUM===C==T=F"
                     << "GRP = 99 = Группа = = R = F"
                     << "ProviderName==Поставщик==F=T=T"
                     << "NOPE=x=y";
  it->SetMemTable(&table);
  it->Open();
  ASSERT_TRUE(it->IsOpen(false));
  EXPECT_FALSE(it->IsOpen(true));
  QStringList names;
  for (int i = 0; i < table.FieldCount(); ++i) names << table.GetField(i)->FieldName();
  EXPECT_EQ(names, (QStringList{"GRP", "ProviderName", "TOTALSUM", "LONGTYPE", "Action"}));
  EXPECT_EQ(table.FieldByName("GRP").DataType(), FieldType::Integer);
  EXPECT_EQ(table.FieldByName("ProviderName").Size(), 255);
  EXPECT_EQ(table.FieldByName("LONGTYPE").DataType(), FieldType::String);
  EXPECT_EQ(table.FieldByName("LONGTYPE").Size(), 12);
  EXPECT_EQ(table.FieldByName("Action").Size(), 5);
  const data::Field& total = table.FieldByName("TOTALSUM");
  EXPECT_TRUE(total.Currency());
  EXPECT_TRUE(total.Visible());  // "T" in the sixth column
  EXPECT_EQ(total.GetAlignment(), data::Alignment::Right);
  const data::Field& grp = table.FieldByName("GRP");
  EXPECT_EQ(grp.DisplayLabel(), u("Группа"));
  EXPECT_EQ(grp.EditMask(), "99");
  EXPECT_FALSE(grp.Visible());
  const data::Field& prov = table.FieldByName("ProviderName");
  EXPECT_EQ(prov.GetAlignment(), data::Alignment::Left);  // "F" is no alignment
  EXPECT_TRUE(it->IsExcludedFromSQL(&prov));
  EXPECT_FALSE(it->IsExcludedFromSQL(&total));
  EXPECT_EQ(it->FieldList().size(), 5);
  // Lookups through the list
  EXPECT_EQ(list.ItemByName("  tsibsqlitem0 "), it);
  EXPECT_EQ(list.ItemByName("none"), nullptr);
  EXPECT_EQ(list.ItemRecordCount("TSIBSQLItem0"), 0);
  EXPECT_EQ(list.ItemRecordCount("TSIBSQLItem1"), -1);  // no memory table
  EXPECT_EQ(list.Items.FindByMemTable(&table), it);
  // Close(false) keeps the structure; Close(true) drops it
  it->Close(false);
  EXPECT_EQ(list.ItemRecordCount("TSIBSQLItem0"), -1);
  EXPECT_EQ(table.FieldCount(), 5);
  it->Close(true);
  EXPECT_EQ(table.FieldCount(), 0);
  EXPECT_TRUE(it->FieldList().isEmpty());
  // The default options without a dataset: the extra columns and "Action", no rows
  data::MemTable other;
  TSIBSQLItem* noData = list.Items.Add();
  noData->AddFields << "X, N, 0";
  noData->SetMemTable(&other);
  noData->SetActive(true);
  EXPECT_TRUE(noData->IsOpen(false));
  EXPECT_EQ(other.FieldCount(), 2);
  EXPECT_TRUE(other.FindField("Action"));
}

TEST(SIBSqlList, MasterOpensDetailsAfterItselfAndClosesThemFirst) {
  DocList d;
  TSIBSQLItem* sub = d.lines->Items.Add();
  data::MemTable subTable;
  sub->DisplayName = "Sub";
  sub->OpenOptions = ooFromList;
  sub->AddFields << "X, N, 0";
  sub->SetMemTable(&subTable);
  sub->OnItemAfterOpen = [&](TSIBSQLItem& i) { d.events << "open " + i.DisplayName; };
  d.doc->Open();
  EXPECT_EQ(d.events.join(", ").toStdString(),
            "close Doc, close Lines, closed Lines, closed Doc, open Doc, close Lines, closed Lines, open Lines, open Sub");
  d.events.clear();
  d.doc->Close(false);
  EXPECT_EQ(d.events.join(", ").toStdString(), "close Doc, close Lines, closed Lines, closed Doc");
  EXPECT_FALSE(subTable.Active());
  EXPECT_EQ(d.list.ItemByName("sub"), sub);
  EXPECT_EQ(sub->GetMasterItem(), d.lines);
  EXPECT_EQ(sub->GetSqlList(), &d.list);
}

TEST(SIBSqlList, NewAndEditedRowsCarryLettersAndTemporaryKeys) {
  DocList d;
  d.doc->DefValues << "D=NOW"
                   << "NUM= 7 "
                   << "--NOTE=commented out"
                   << "NOTE=a=b";
  int newRecords = 0;
  d.lines->OnItemNewRecord = [&](TSIBSQLItem&) { ++newRecords; };
  d.doc->Open();
  d.doc->Append();
  EXPECT_EQ(d.docTable.State(), data::DataSetState::Browse);  // posted at once
  EXPECT_EQ(d.letter(d.docTable), "A");
  EXPECT_EQ(d.docTable.FieldByName("ID").AsInteger(), -1);
  EXPECT_EQ(d.docTable.FieldByName("D").AsDate(), QDate::currentDate());
  EXPECT_EQ(d.docTable.FieldByName("NUM").AsString(), " 7 ");
  EXPECT_EQ(d.docTable.FieldByName("NOTE").AsString(), "a");
  // Details number their rows by themselves and carry the master's key
  d.lines->Append();
  d.lines->Append();
  EXPECT_EQ(newRecords, 2);
  EXPECT_EQ(d.lineTable.FieldByName("ID").AsInteger(), -2);
  EXPECT_EQ(d.lineTable.FieldByName("DOC_ID").AsInteger(), -1);
  EXPECT_EQ(d.letter(d.lineTable), "A");
  EXPECT_EQ(d.letter(d.docTable), "A");  // a new master stays new
  // A second top-level row shares the list's sequence
  d.doc->Append();
  EXPECT_EQ(d.docTable.FieldByName("ID").AsInteger(), -2);
  // Editing an unchanged detail row flags it and its master
  d.docTable.Edit();
  d.docTable.FieldByName("Action").Clear();
  d.docTable.Post();
  d.lineTable.First();
  d.lineTable.Edit();
  d.lineTable.FieldByName("Action").Clear();
  d.lineTable.Post();
  d.lineTable.Edit();
  EXPECT_EQ(d.letter(d.lineTable), "E");
  d.lineTable.Cancel();
  EXPECT_EQ(d.letter(d.docTable), "E");
  // A veto on default values
  d.list.OnBeforeLoadDefValues = [](TSIBSQLItem&, bool& load) { load = false; };
  d.doc->Append();
  EXPECT_TRUE(d.docTable.FieldByName("D").IsNull());
  // Saved and restored key positions
  d.docTable.First();
  EXPECT_TRUE(d.doc->SaveKeyPosition());
  d.docTable.Last();
  EXPECT_TRUE(d.doc->RestoreKeyPosition());
  EXPECT_EQ(d.docTable.RecNo(), 1);
}

TEST(SIBSqlList, GeneratedStatementTexts) {
  DocList d;
  d.doc->Open();
  d.doc->Append();
  data::MemTable& t = d.docTable;
  t.Edit();
  t.FieldByName("NUM").SetAsString(u("O'Neil \"А\""));
  t.FieldByName("D").SetValue(QDate(2024, 3, 5));
  t.FieldByName("SUMMA").SetAsFloat(1234.5);
  t.FieldByName("STAMP").SetValue(QDateTime(QDate(2024, 3, 5), QTime(9, 8, 7, 650), Qt::UTC));
  t.Post();
  QStringList lines;
  ASSERT_TRUE(d.doc->BuildInsertSQL(TSaveOptions::tgAll, lines));
  // Without a work query no generator runs: the temporary key stays in the text
  EXPECT_EQ(lines, (QStringList{"INSERT INTO DOCS (", "ID,NUM,D,SUMMA,STAMP", ") VALUES (",
                                u("'-1','O''Neil ”А”','05.03.2024',1234.5,'05.03.2024 09:08:07'"), ")"}));
  t.Edit();
  t.FieldByName("ID").SetAsInteger(5);
  t.FieldByName("SUMMA").Clear();
  t.Post();
  ASSERT_TRUE(d.doc->BuildUpdateSQL(TSaveOptions::tgAll, lines));
  EXPECT_EQ(lines, (QStringList{"UPDATE DOCS SET ",
                                u("NUM = 'O''Neil ”А”',NOTE = NULL,D = '05.03.2024',SUMMA = NULL,STAMP = '05.03.2024 09:08:07'"),
                                " WHERE 1 = 1", " and ID = 5"}));
  // The master key of a detail row is copied from the master at the time of the text
  d.lines->Append();
  ASSERT_TRUE(d.lines->BuildInsertSQL(TSaveOptions::tgAll, lines));
  EXPECT_EQ(lines[1], "ID,DOC_ID");
  EXPECT_EQ(lines[3], "'-1','5'");
  // Under tgFromDataSet the memory-only columns stay out, key and master key stay in
  d.lines->AddFields << "EXTRA, C, 5";
  d.lineTable.Edit();
  d.lineTable.FieldByName("NAME").SetAsString("x");
  d.lineTable.Post();
  ASSERT_TRUE(d.lines->BuildUpdateSQL(TSaveOptions::tgFromDataSet, lines));
  EXPECT_EQ(lines[1], "DOC_ID = 5");
}

TEST(SIBSqlList, UpdateSkipsOnlyTheKeyColumnsThemselves) {
  TSIBSqlList list;
  data::MemTable t;
  TSIBSQLItem* it = list.Items.Add();
  it->OpenOptions = ooFromList;
  it->TableName = "T";
  it->KeyName = "ID; ID_DOC2";
  it->AddFields << "ID, N, 0" << "ID_DOC2, N, 0" << "D, C, 5" << "ID_DOC, N, 0" << "PASS, C, 5";
  it->FieldsSettings << "PASS======T";
  it->SetMemTable(&t);
  it->Open();
  it->Append();
  t.Edit();
  t.FieldByName("ID").SetAsInteger(3);
  t.FieldByName("D").SetAsString("d");
  t.FieldByName("ID_DOC").SetAsInteger(4);
  t.FieldByName("PASS").SetAsString("p");
  t.Post();
  QStringList lines;
  ASSERT_TRUE(it->BuildUpdateSQL(TSaveOptions::tgAll, lines));
  // "D" occurs inside "ID" but is not a key column; the excluded column stays out
  EXPECT_EQ(lines, (QStringList{"UPDATE T SET ", "D = 'd',ID_DOC = 4", " WHERE 1 = 1", " and ID = 3", " and ID_DOC2 IS NULL"}));
}

TEST(SIBSqlList, SavingWithoutAWorkQueryFailsAndKeepsTheRow) {
  DocList d;
  d.doc->Open();
  d.doc->Append();
  QStringList errors;
  int afterInsert = 0;
  d.doc->OnItemAfterInsert = [&](TSIBSQLItem&) { ++afterInsert; };
  d.doc->OnItemError = [&](TSIBSQLItem&, const QString& m) { errors << m; };
  EXPECT_FALSE(d.doc->SaveRecord());
  EXPECT_FALSE(d.list.SaveItem(d.doc));
  EXPECT_FALSE(d.doc->ApplyUpdates());
  EXPECT_EQ(d.letter(d.docTable), "A");
  EXPECT_EQ(afterInsert, 0);
  EXPECT_EQ(errors.size(), 3);
  // Without a handler the error is shown, not lost
  d.doc->OnItemError = nullptr;
  testsupport::MessageBoxAnswerer answerer;
  EXPECT_FALSE(d.doc->SaveRecord());
  ASSERT_EQ(answerer.asked().size(), 1);
  EXPECT_TRUE(answerer.asked()[0].text.contains("Doc"));
  // Closed or empty items write nothing and succeed
  d.lines->Close(false);
  EXPECT_TRUE(d.lines->ApplyUpdates());
  EXPECT_FALSE(d.list.SaveItem(nullptr));
}

TEST(SIBSqlList, DebugLogBesideTheProgram) {
  testsupport::TempDir dir;
  const QString saved = ProgramFolder();
  SetProgramFolder(dir.path());
  {
    DocList d;
    dir.write("DocList.log", "old");
    d.list.SetUseDebug(true);
    EXPECT_FALSE(QFile::exists(dir.file("DocList.log")));
    d.list.WriteLog(QStringList{"--Doc", u("строка")});
    EXPECT_EQ(dir.read("DocList.log"), QByteArray("--Doc\r\n\xF1\xF2\xF0\xEE\xEA\xE0\r\n"));
    // An unwritable folder: the write is skipped and opening still works
    SetProgramFolder(dir.file("missing"));
    d.doc->Open();
    d.list.WriteLog("x");
    EXPECT_TRUE(d.doc->IsOpen(false));
  }
  SetProgramFolder(saved);
}
