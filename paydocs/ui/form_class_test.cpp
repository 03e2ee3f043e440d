// "Выберите классификацию" over the demo plan of organisation 1001: what it offers to a
// correction request and to a register window's rows, what OK writes, and the quarter.
#include <gtest/gtest.h>

#include "common/winutils.h"
#include "paydocs/paydoc_rows.h"
#include "paydocs/ui/form_class.h"
#include "paydocs/ui/paydocs_ui_test_helpers.h"

namespace {

using payuitest::Then;

// The plan's lines of ordinary funds (all of chapter 10, 9.1.1.1, programme 0.0) by their
// article group, with the plan of each quarter.
const QString k1103 = "10 9 1 1 1 0 0 1 10 3";
const QString k1104 = "10 9 1 1 1 0 0 1 10 4";
const QString k1201 = "10 9 1 1 1 0 0 1 20 1";
const QString k1301 = "10 9 1 1 1 0 0 1 30 1";
const QString k1107 = "10 9 1 1 1 0 0 1 10 7";

class FormClassTest : public payuitest::WindowTest {
 protected:
  static QString Codes(const data::DataSet& d) {
    QStringList codes;
    for (const QString& c : ClassificationFields()) codes << d.FieldByName(c).AsString();
    return codes.join(' ');
  }
  static QStringList Lines(data::DataSet* d) {
    QStringList lines;
    if (!d) return lines;
    for (d->First(); !d->Eof(); d->Next()) lines << Codes(*d);
    d->First();
    lines.sort();
    return lines;
  }
  static bool Go(data::DataSet* d, const QString& codes) {
    for (d->First(); !d->Eof(); d->Next())
      if (Codes(*d) == codes) return true;
    return false;
  }
  // A correction request's rows: organisation and the ten codes.
  static void RequestRows(data::MemTable& rows, const QStringList& lines) {
    rows.AddFieldDef("ORGANIZATION", data::FieldType::Integer);
    for (const QString& c : ClassificationFields()) rows.AddFieldDef(c, data::FieldType::Smallint);
    rows.AddFieldDef("SUMMA", data::FieldType::BCD);
    rows.CreateTable();
    rows.Open();
    for (const QString& line : lines) {
      rows.Append();
      rows.FieldByName("ORGANIZATION").SetAsInteger(1001);
      const QStringList codes = line.split(' ');
      for (int i = 0; i < 10; ++i) rows.FieldByName(ClassificationFields()[i]).SetAsString(codes[i]);
      rows.Post();
    }
  }
  // The picker over the rows of document 1008 (1.10.3 and 1.10.4), shown without a modal loop.
  TFormPtr<TfrmClass> OverDocument(int docId = 1008) {
    Read(docId);
    auto w = CreateForm<TfrmClass>();
    w->DocDate = Header().FieldByName("DOCDATE").AsDate();
    w->Organization = Header().FieldByName("ORGANIZATION").AsInteger();
    w->Source = quint8(Header().FieldByName("SOURCE").AsInteger());
    w->RegisterRows = &Rows();
    w->show();
    w->UpdateActions();
    return w;
  }
  // The plan of the line summed over the quarters 1 to q.
  static double Plan1107(int quarter) { return QList<double>{1200, 2400, 3200, 4000}[quarter - 1]; }
};

TEST_F(FormClassTest, ACorrectionRequestIsNotOfferedTheLinesItsRowsUse) {
  data::MemTable rows;
  RequestRows(rows, {k1201, k1103});
  rows.First();
  testsupport::ModalAnswerer modal;
  QStringList offered;
  Then<TfrmClass>(modal, [&](TfrmClass& w) {
    EXPECT_EQ(w.windowTitle(), "Выберите классификацию");
    EXPECT_EQ(w.Offered(), &w.cdsClass);
    offered = Lines(w.Offered());
    ASSERT_TRUE(Go(w.Offered(), k1107));
    w.btnOK->click();
  });
  EXPECT_TRUE(TfrmClass::Execute(1001, 0, &rows, QDate::currentDate()));
  EXPECT_EQ(offered, (QStringList{k1104, k1107, k1301}));
  EXPECT_EQ(rows.State(), data::DataSetState::Edit) << "the request's row is not posted";
  EXPECT_EQ(Codes(rows), k1107);
  EXPECT_EQ(rows.RecNo(), 1) << "the row that was current";
  EXPECT_TRUE(rows.FieldByName("SUMMA").IsNull()) << "only the codes";
  rows.Cancel();

  Then<TfrmClass>(modal, [](TfrmClass& w) { w.btnCancel->click(); });
  EXPECT_FALSE(TfrmClass::Execute(1001, 0, &rows, QDate::currentDate()));
  EXPECT_EQ(Codes(rows), k1201);
}

TEST_F(FormClassTest, ARegisterWindowIsOfferedNoneOfTheDocumentsLinesAndGetsTheChosenLine) {
  auto w = OverDocument();
  EXPECT_EQ(w->Offered(), &w->MemTClass);
  EXPECT_EQ(Lines(w->Offered()), (QStringList{k1107, k1201, k1301})) << "the current row's own line is not offered either";
  EXPECT_EQ(Lines(&w->cdsClass).size(), 5) << "the lines as read";
  EXPECT_TRUE(w->btnOK->isEnabled());

  Rows().First();
  const int firstId = Rows().FieldByName("ID").AsInteger();
  const QString amount = Rows().FieldByName("TOTALSUM").AsString();
  ASSERT_TRUE(Go(w->Offered(), k1107));
  w->btnOK->click();
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(w->result(), QDialog::Accepted);
  EXPECT_EQ(Rows().State(), data::DataSetState::Browse) << "posted";
  EXPECT_EQ(Rows().FieldByName("ID").AsInteger(), firstId);
  EXPECT_EQ(Codes(Rows()), k1107);
  EXPECT_EQ(Rows().FieldByName("TOTALSUM").AsString(), amount) << "the amount stays";
  EXPECT_EQ(Rows().FieldByName("ACTION").AsString(), "E") << "flagged for the save";
  // The window's rows compute their remainders again after the post (the model's rule).
}

TEST_F(FormClassTest, TheCodesAndTheQuartersBalanceGoInAsText) {
  // Rows whose codes are texts, with the balance column and the change letter last.
  data::MemTable rows;
  for (const QString& c : ClassificationFields()) rows.AddFieldDef(c, data::FieldType::String, 6);
  rows.AddFieldDef("OSTATOK", data::FieldType::Float);
  rows.AddFieldDef("ACTION", data::FieldType::String, 5);
  rows.CreateTable();
  rows.Open();
  rows.Append();
  rows.FieldByName("ACTION").SetAsString("A");
  rows.Post();
  auto w = CreateForm<TfrmClass>();
  w->Organization = 1001;
  w->RegisterRows = &rows;
  w->show();
  ASSERT_TRUE(Go(w->Offered(), k1107));
  w->btnOK->click();
  EXPECT_EQ(rows.State(), data::DataSetState::Browse) << "posted";
  EXPECT_EQ(Codes(rows), k1107);
  EXPECT_EQ(rows.FieldByName("SUBARTICLE").AsString(), "10");
  EXPECT_DOUBLE_EQ(rows.FieldByName("OSTATOK").AsFloat(), Plan1107(DateQuarter(QDate::currentDate())));
}

TEST_F(FormClassTest, ARowBeingInsertedIsFilledButNotPosted) {
  // Rows of a table of the window's own (the data list posts its new rows at once).
  data::MemTable rows;
  RequestRows(rows, {k1103});
  rows.Append();
  auto w = CreateForm<TfrmClass>();
  w->Organization = 1001;
  w->RegisterRows = &rows;
  w->show();
  EXPECT_EQ(Lines(w->Offered()).size(), 4) << "the empty new row holds no line of the plan";
  ASSERT_TRUE(Go(w->Offered(), k1201));
  w->btnOK->click();
  EXPECT_EQ(rows.State(), data::DataSetState::Insert);
  EXPECT_EQ(Codes(rows), k1201);
}

TEST_F(FormClassTest, OkIsDisabledWhileNothingIsOffered) {
  Exec("INSERT INTO CLASS_PLAN (SETID, FINID, OWNERID, ORGANIZATION, CHAPTER, SECTION, SUBSECTION, DVIEW, PARAGRAPH, "
       "PROGRAM, SUBPROGRAM, ARTICLE, SUBARTICLE, ITEM, QUARTER1) VALUES (2, 90100, 190000001, 1002, 10, 9, 1, 1, 1, 0, 0, 1, 10, 3, 50)");
  Read(1008);
  auto w = CreateForm<TfrmClass>();
  w->Organization = 1002;  // its one line is the document's first
  w->RegisterRows = &Rows();
  w->show();
  w->UpdateActions();
  EXPECT_TRUE(w->Offered()->IsEmpty());
  EXPECT_FALSE(w->btnOK->isEnabled());
  const QString before = Codes(Rows());
  w->btnOKClick();  // even when called
  EXPECT_EQ(Codes(Rows()), before);
  EXPECT_EQ(Rows().State(), data::DataSetState::Browse);
}

TEST_F(FormClassTest, TheQuarterIsTheFourthWhenTurnoverClosesElseThatOfTheLaterDate) {
  auto w = CreateForm<TfrmClass>();
  const QDate today = QDate::currentDate();
  w->DocDate = today.addYears(-1);
  EXPECT_EQ(w->Quarter(), DateQuarter(today)) << "the server's date is later";
  const QDate later(today.year() + 1, 2, 1);
  w->DocDate = later;
  EXPECT_EQ(w->Quarter(), 1) << "the document's date is later";
  w->DocDate = QDate();
  EXPECT_EQ(w->Quarter(), DateQuarter(today));
  dm->IsClosingDB = true;
  w->DocDate = later;
  EXPECT_EQ(w->Quarter(), 4);

  // The balance shown is the fourth quarter's.
  auto shown = OverDocument();
  ASSERT_TRUE(Go(shown->Offered(), k1107));
  EXPECT_DOUBLE_EQ(shown->Offered()->FieldByName("OSTATOK").AsFloat(), Plan1107(4));
}

TEST_F(FormClassTest, TheBalancesComeFromTheServerAndItsRefusalIsShown) {
  Exec("INSERT INTO TEST_PROC_RESULT (PROC_NAME, CALL_NO, OSTATOK) VALUES ('TEMP_OST_FS', 1, 777.5)");
  Exec("INSERT INTO TEST_PROC_RESULT (PROC_NAME, CALL_NO, ERROR_TEXT) VALUES ('TEMP_OST_FS', 2, 'Нет плана')");
  {
    auto w = OverDocument();
    ASSERT_TRUE(Go(w->Offered(), k1301));
    EXPECT_DOUBLE_EQ(w->Offered()->FieldByName("OSTATOK").AsFloat(), 777.5);
  }
  testsupport::MessageBoxAnswerer boxes;
  auto w = OverDocument();
  ASSERT_EQ(boxes.asked().size(), 1);
  EXPECT_TRUE(boxes.asked()[0].text.contains("Нет плана")) << boxes.asked()[0].text.toStdString();
  EXPECT_FALSE(w->btnOK->isEnabled());
}

}  // namespace
