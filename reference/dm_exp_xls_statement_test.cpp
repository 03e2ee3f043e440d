// The statement export on statement rows of the test's own query: which lines are written,
// the totals and the closing balance, an empty statement, a cancelled run and a missing
// template, under the progress window.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QElapsedTimer>

#include "common/process_fake.h"
#include "common/sheet_editor.h"
#include "common/logsink.h"
#include "core/fileutils.h"
#include "core/log_thread.h"
#include "core/slog_file.h"
#include "core/secret.h"
#include "paydocs/ui/paydocs_ui_test_helpers.h"
#include "reference/dm_exp_xls.h"
#include "reference/dm_xls.h"
#include "reference/ui/form_progress.h"

namespace {

class Dialog : public StatementDialog {
 public:
  QString BeginDateText() const override { return QStringLiteral("01.03.2026"); }
  QString EndDateText() const override { return QStringLiteral("31.03.2026"); }
  QString FundCaption() const override { return QStringLiteral("Бюджетные средства"); }
  QWidget* DialogWindow() override { return &window; }
  QWidget window;
};

// One statement row as the statement procedure gives it.
QString line(const char* date, const char* number, const char* vo, const char* debit, const char* credit) {
  return QStringLiteral(
             "select cast('%1' as varchar(10)) as DATEBANK, cast('%2' as varchar(20)) as DOCNUMBER, "
             "cast('77' as varchar(20)) as DOCNUMBERTK, cast('TK5' as varchar(20)) as TKNUMBER, "
             "cast('%3' as varchar(2)) as VIEWOPERATION, cast('AKBBBY2X' as varchar(11)) as BANKCODE, "
             "cast('BY20AKBB36029110100040000000' as varchar(34)) as ACCOUNT, cast('190000001' as varchar(12)) as UNNPAYER, "
             "cast('100000002' as varchar(12)) as UNN2, cast('40901' as varchar(10)) as ASSIGNMENTSYMBOL, "
             "cast(%4 as numeric(15,3)) as DEBITM, cast(%5 as numeric(15,3)) as CREDITM, "
             "cast(1000 as numeric(15,2)) as OUTOSTATOK, cast('600' as varchar(10)) as TREASURYCODE, "
             "cast('Казначейство' as varchar(100)) as TREASURYNAME, cast('Школа' as varchar(100)) as BONAME, "
             "cast('1001' as varchar(10)) as ORGANIZATION, cast('28.03.2026' as varchar(10)) as DATELASTMOVING "
             "from rdb$database")
      .arg(QLatin1String(date), QLatin1String(number), QLatin1String(vo), QLatin1String(debit), QLatin1String(credit));
}

class StatementTest : public payuitest::WindowTest {
 protected:
  void SetUp() override {
    payuitest::WindowTest::SetUp();
    QDir().mkpath(GetTemplateFolder());
    QFile::remove(GetTemplateFolder() + QStringLiteral("RepAccBO.shb"));
    ASSERT_TRUE(QFile::copy(testsupport::BinDir() + QStringLiteral("/ShablonDoc/RepAccBO.shb"),
                            GetTemplateFolder() + QStringLiteral("RepAccBO.shb")));
    QDir(work()).removeRecursively();
    exports.QrRepAccBO.Transaction = &dm->IBTransactRead;
    dialog.window.setGeometry(200, 200, 500, 400);
    dialog.window.show();
  }
  static QString work() { return TempSubFolder(QStringLiteral("ORVANETEMP")); }
  void Open(const QStringList& rows) {
    exports.QrRepAccBO.SetSQL(rows.join(QStringLiteral("\nunion all\n")));
    exports.QrRepAccBO.Open();
  }
  std::unique_ptr<xlsx::Workbook> Result() {
    const QString copy = work() + QStringLiteral("RepAccBO0.xlsx");
    return QFile::exists(copy) ? std::make_unique<xlsx::Workbook>(copy) : nullptr;
  }
  // Where a text stands in the first rows and columns of the sheet; {0, 0} for nowhere.
  static xlsx::CellRef Find(xlsx::Sheet& s, const QString& text) {
    for (int r = 1; r <= 90; ++r)
      for (int c = 1; c <= 110; ++c)
        if (s.Text(r, c) == text) return {r, c};
    return {};
  }

  TDmExpXls exports;
  Dialog dialog;
  RecordingProcessLayer processes;
  testsupport::MessageBoxAnswerer boxes{mb::IDOK};
};

TEST_F(StatementTest, LinesAboveTheThresholdTotalsAndTheClosingBalance) {
  Open({line("02.03.2026", "11", "02", "0.001", "0"), line("03.03.2026", "12", "01", "0.002", "0"),
        line("04.03.2026", "13", "02", "0", "5.5"), line("05.03.2026", "14", "02", "100", "0")});
  exports.ExportStatement(dialog, false);
  auto book = Result();
  ASSERT_NE(book, nullptr);
  xlsx::Sheet& s = book->ActiveSheet();
  EXPECT_EQ(Find(s, QStringLiteral("02.03.2026")), (xlsx::CellRef{})) << "0.001 is no debit line";
  // The two debit lines from row 40 on, the total below them, the credit line below its heads.
  EXPECT_EQ(Find(s, QStringLiteral("03.03.2026")), (xlsx::CellRef{40, 1}));
  EXPECT_EQ(s.Text(40, 12), QStringLiteral("TK5(77, 12)"));
  EXPECT_EQ(s.Text(40, 105), QStringLiteral("0,002")) << "the amount's own text";
  EXPECT_EQ(Find(s, QStringLiteral("05.03.2026")), (xlsx::CellRef{41, 1}));
  EXPECT_EQ(s.Text(41, 12), QStringLiteral("14")) << "without its apostrophe";
  EXPECT_EQ(s.Text(41, 105), QStringLiteral("100,00"));
  EXPECT_EQ(s.Text(43, 88), QStringLiteral("100,00"));
  EXPECT_EQ(Find(s, QStringLiteral("04.03.2026")), (xlsx::CellRef{54, 1}));
  EXPECT_EQ(s.Text(54, 105), QStringLiteral("5,50"));
  EXPECT_EQ(s.Text(56, 88), QStringLiteral("5,50"));
  EXPECT_EQ(s.Text(58, 26), QStringLiteral("1 094,50"));
  EXPECT_EQ(s.Text(13, 101), QStringLiteral("2026"));
  EXPECT_EQ(s.Text(30, 24), QStringLiteral("1 000,00"));
  for (int r = 1; r <= 90; ++r)
    for (int c = 1; c <= 110; ++c) EXPECT_FALSE(s.Text(r, c).contains(u'$')) << r << "," << c << " " << s.Text(r, c).toStdString();
  ASSERT_EQ(processes.calls.size(), 1);
  EXPECT_TRUE(processes.calls[0].program.endsWith(QStringLiteral("/ORVANETEMP/RepAccBO0.xlsx")));
  ASSERT_FALSE(FormProgress.isNull());
  EXPECT_EQ(FormProgress->LbInfo->text(), QStringLiteral("Обработано записей: 4 из 4"));
  EXPECT_FALSE(FormProgress->isVisible());
}

TEST_F(StatementTest, AnEmptyStatementClosesBothBlocksWithTotalsOfNothing) {
  Open({line("02.03.2026", "11", "02", "1", "0") + QStringLiteral(" where 1 = 0")});
  exports.ExportStatement(dialog, false);
  auto book = Result();
  ASSERT_NE(book, nullptr);
  xlsx::Sheet& s = book->ActiveSheet();
  EXPECT_EQ(s.Text(4, 3), QStringLiteral("$TREASURYCODE")) << "no header is written";
  EXPECT_EQ(s.Text(41, 88), QStringLiteral("0,00"));
  EXPECT_EQ(s.Text(53, 88), QStringLiteral("0,00"));
  EXPECT_EQ(s.Text(55, 26), QStringLiteral("0,00"));
  EXPECT_EQ(Find(s, QStringLiteral("$DEBITM")), (xlsx::CellRef{})) << "the blocks are gone";
}

TEST_F(StatementTest, CancelAnsweredOkStopsTheRunAndOpensNothing) {
  Open({line("02.03.2026", "11", "02", "1", "0"), line("03.03.2026", "12", "02", "2", "0")});
  // "Прервать" once the second line is being counted, after the first was written.
  QTimer press;
  QObject::connect(&press, &QTimer::timeout, [&press] {
    if (FormProgress && FormProgress->LbInfo->text() == QStringLiteral("Обработано записей: 2 из 2")) {
      press.stop();
      const QString shots = testsupport::BinDir() + QStringLiteral("/../test-output");
      QDir().mkpath(shots);
      FormProgress->grab().save(shots + QStringLiteral("/form_progress_statement.png"));
      FormProgress->BtnCancel->click();
    }
  });
  press.start(0);
  exports.ExportStatement(dialog, false);
  EXPECT_EQ(boxes.asked().size(), 1);
  EXPECT_EQ(Result(), nullptr) << "the numbered copy is deleted";
  EXPECT_TRUE(QFile::exists(work() + QStringLiteral("RepAccBO.xlsx"))) << "the decoded template stays";
  EXPECT_TRUE(processes.calls.isEmpty());
  EXPECT_FALSE(FormProgress->isVisible());
}

TEST_F(StatementTest, AMissingOrBrokenTemplateIsToldAndLeavesNoFile) {
  Open({line("02.03.2026", "11", "02", "1", "0")});
  const QString shb = GetTemplateFolder() + QStringLiteral("RepAccBO.shb");
  QFile::remove(shb);
  exports.ExportStatement(dialog, false);
  QFile broken(shb);
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write("no phrase");
  broken.close();
  exports.ExportStatement(dialog, false);
  ASSERT_EQ(boxes.asked().size(), 2);
  EXPECT_EQ(boxes.asked()[0].text, QStringLiteral("Не найден файл шаблона: ") + shb + QStringLiteral("  "));
  EXPECT_EQ(boxes.asked()[1].text, QStringLiteral("Ошибка распаковки шаблона  "));
  EXPECT_TRUE(QDir(work()).entryList(QDir::Files).isEmpty());
  EXPECT_TRUE(processes.calls.isEmpty());
  EXPECT_FALSE(FormProgress->isVisible());
}

// The statement and its breakdown from the statement procedures over lines the test puts in
// the tables, prepared as the statement dialog prepares them.
TEST_F(StatementTest, TheBreakdownFromTheStatementProceduresGivesEachLineItsRows) {
  const QString owner = QString::number(dm->GetOwnerId());
  const auto lineOf = [&](const char* day, int number, const char* vo, const char* debit, const char* credit) {
    Exec(QStringLiteral("insert into STATEMENTLINE (SETID, FINID, OWNERID, ORGANIZATION, BANKDATE, VIEWOPERATION, "
                        "BANKCODEPROVIDER, ACCOUNTPROVIDER, DOCNUMBER, UNNPAYER, UNN2, ASSIGNMENTSYMBOL, CHAPTER, DEBITM, "
                        "CREDITM) values (2, 90100, %1, 7701, '%2', '%3', 'AKBBBY2X', 'BY20AKBB36029110100040000000', %4, "
                        "'190000001', '100000002', '40901', 10, %5, %6)")
             .arg(owner, QLatin1String(day), QLatin1String(vo))
             .arg(number)
             .arg(QLatin1String(debit), QLatin1String(credit)));
  };
  const auto detail = [&](int number, int kind, const QString& name, const char* amount) {
    Exec(QStringLiteral("insert into STATEMENTLINEDETAIL (LINEID, KIND, NAME, AMOUNT) select max(ID), %1, '%2', %3 "
                        "from STATEMENTLINE where ORGANIZATION = 7701 and DOCNUMBER = %4")
             .arg(kind)
             .arg(name, QLatin1String(amount))
             .arg(number));
  };
  lineOf("2026-02-20", 20, "02", "50", "0");
  lineOf("2026-03-03", 21, "02", "300", "0");
  detail(21, 0, QStringLiteral("Заработная плата"), "200");
  detail(21, 0, QStringLiteral("Взносы"), "100");
  detail(21, 1, QStringLiteral("ООО Поставщик"), "null");
  const QString purpose = QString(150, u'н');
  detail(21, 2, purpose, "null");
  lineOf("2026-03-10", 22, "06", "0", "20");
  detail(22, 0, QStringLiteral("Возврат"), "20");
  detail(22, 1, QStringLiteral("не для кредита"), "null");
  const QString creditPurpose = QString(240, u'в');
  detail(22, 2, creditPurpose, "null");

  data::Query& q = exports.QrRepAccBO;
  q.SetSQL(QStringLiteral("select * from SP_WRITINGFORORG_FS (:SETID, :FINID, :OWNERID, :ORG, :DATEORGBEGIN, "
                          ":DATEORGEND, :CHAPTERCODE, :MODE, :TREASURYCODE, :FS)"));
  q.ParamByName(QStringLiteral("SETID")).SetValue(2);
  q.ParamByName(QStringLiteral("FINID")).SetValue(90100);
  q.ParamByName(QStringLiteral("OWNERID")).SetValue(dm->GetOwnerId());
  q.ParamByName(QStringLiteral("ORG")).SetValue(7701);
  q.ParamByName(QStringLiteral("DATEORGBEGIN")).SetValue(QDate(2026, 3, 1));
  q.ParamByName(QStringLiteral("DATEORGEND")).SetValue(QDate(2026, 3, 31));
  q.ParamByName(QStringLiteral("CHAPTERCODE")).SetValue(10);
  q.ParamByName(QStringLiteral("MODE")).SetValue(1);
  q.ParamByName(QStringLiteral("TREASURYCODE")).SetValue(0);
  q.ParamByName(QStringLiteral("FS")).SetValue(0);
  q.Open();
  exports.QrClassDetail.Transaction = &dm->IBTransactRead;
  exports.QrClassDetail.SetSQL(QStringLiteral(
      "select * from SP_CLASSWR (:SETID, :FINID, :OWNERID, :DOCNUMBER, :VIEWOPERATION, :CHAPTER, :ORGANIZATION, :MODE)"));
  exports.ExportStatement(dialog, true);

  auto book = Result();
  ASSERT_NE(book, nullptr);
  xlsx::Sheet& s = book->ActiveSheet();
  EXPECT_EQ(Find(s, QStringLiteral("20.02.2026")), (xlsx::CellRef{})) << "before the period";
  // The debit line, its two classification rows, its beneficiary block and its purpose block.
  const xlsx::CellRef debit = Find(s, QStringLiteral("03.03.2026"));
  ASSERT_EQ(debit, (xlsx::CellRef{40, 1}));
  EXPECT_EQ(s.Text(41, 3), QStringLiteral("Заработная плата"));
  EXPECT_EQ(s.Text(41, 105), QStringLiteral("200,00"));
  EXPECT_EQ(s.Text(42, 3), QStringLiteral("Взносы"));
  EXPECT_EQ(s.Text(42, 105), QStringLiteral("100,00"));
  const xlsx::CellRef beneficiary = Find(s, QStringLiteral("ООО Поставщик"));
  ASSERT_EQ(beneficiary, (xlsx::CellRef{43, 3}));
  EXPECT_EQ(s.RowHeight(43), 4.5);
  const xlsx::CellRef named = Find(s, purpose);
  ASSERT_EQ(named, (xlsx::CellRef{46, 3}));
  EXPECT_EQ(s.RowHeight(46), 10.3);
  // The credit line with its classification row and its purpose only.
  EXPECT_EQ(s.Text(16, 36), QStringLiteral("10.03.2026")) << "the last bank day";
  const xlsx::CellRef credit = {Find(s, QStringLiteral("Возврат")).row - 1, 1};
  EXPECT_EQ(s.Text(credit.row, 1), QStringLiteral("10.03.2026"));
  EXPECT_EQ(s.Text(credit.row + 1, 105), QStringLiteral("20,00"));
  EXPECT_EQ(Find(s, QStringLiteral("не для кредита")), (xlsx::CellRef{})) << "a credit line has no beneficiary";
  const xlsx::CellRef creditNamed = Find(s, creditPurpose);
  ASSERT_EQ(creditNamed, (xlsx::CellRef{credit.row + 2, 3}));
  EXPECT_EQ(s.RowHeight(creditNamed.row), 12.5);
  // The opening balance is the line before the period; the closing one adds the debits, less the credits.
  EXPECT_EQ(s.Text(30, 24), QStringLiteral("50,00"));
  const xlsx::CellRef closing = Find(s, QStringLiteral("330,00"));
  EXPECT_EQ(closing.column, 26);
  for (int r = 1; r <= 90; ++r)
    for (int c = 1; c <= 110; ++c) EXPECT_FALSE(s.Text(r, c).contains(u'$')) << r << "," << c << " " << s.Text(r, c).toStdString();
  EXPECT_EQ(processes.calls.size(), 1);
}

// Two lines of one number and kind: the classification rows of both come first, each line's in
// its order, then each line's beneficiary and purpose; rows of another kind and of another kind
// of operation are left out, and a classification row without a name is named by its codes.
TEST_F(StatementTest, TheBreakdownOfANumberGivesTheClassificationOfAllItsLinesFirst) {
  const QString owner = QString::number(dm->GetOwnerId());
  const auto lineOf = [&](const char* vo, const char* debit, const char* credit) {
    Exec(QStringLiteral("insert into STATEMENTLINE (SETID, FINID, OWNERID, ORGANIZATION, BANKDATE, VIEWOPERATION, "
                        "DOCNUMBER, CHAPTER, DEBITM, CREDITM) values (2, 90100, %1, 7702, '2026-03-05', '%2', 31, 10, %3, %4)")
             .arg(owner, QLatin1String(vo), QLatin1String(debit), QLatin1String(credit)));
  };
  const auto detail = [&](int kind, const QString& name, const char* amount, const char* article = "null") {
    Exec(QStringLiteral("insert into STATEMENTLINEDETAIL (LINEID, KIND, ARTICLE, NAME, AMOUNT) select max(ID), %1, %2, %3, %4 "
                        "from STATEMENTLINE where ORGANIZATION = 7702")
             .arg(kind)
             .arg(QLatin1String(article), name.isEmpty() ? QStringLiteral("null") : u'\'' + name + u'\'', QLatin1String(amount)));
  };
  lineOf("02", "30", "0");
  detail(2, QStringLiteral("назначение 1"), "null");
  detail(1, QStringLiteral("получатель 1"), "null");
  detail(0, QStringLiteral("класс 1а"), "10");
  detail(0, QString(), "20", "7");
  detail(3, QStringLiteral("другой вид"), "null");
  lineOf("02", "5", "0");
  detail(0, QStringLiteral("класс 2"), "5");
  detail(2, QStringLiteral("назначение 2"), "null");
  lineOf("06", "0", "9");
  detail(0, QStringLiteral("другая операция"), "9");

  data::Query& d = exports.QrClassDetail;
  d.Transaction = &dm->IBTransactRead;
  d.SetSQL(QStringLiteral(
      "select * from SP_CLASSWR (:SETID, :FINID, :OWNERID, :DOCNUMBER, :VIEWOPERATION, :CHAPTER, :ORGANIZATION, :MODE)"));
  const QVariant values[] = {2, 90100, dm->GetOwnerId(), 31, QStringLiteral("02"), 10, 7702, 1};
  const char* names[] = {"SETID", "FINID", "OWNERID", "DOCNUMBER", "VIEWOPERATION", "CHAPTER", "ORGANIZATION", "MODE"};
  for (int i = 0; i < 8; ++i) d.ParamByName(QLatin1String(names[i])).SetValue(values[i]);
  d.Open();
  QStringList rows;
  for (d.First(); !d.Eof(); d.Next())
    rows << d.FieldByName(QStringLiteral("NAME")).AsString() + u'/' + d.FieldByName(QStringLiteral("DEBIT")).AsString() + u'/' +
                d.FieldByName(QStringLiteral("KREDIT")).AsString();
  d.Close();
  EXPECT_EQ(rows, (QStringList{QStringLiteral("класс 1а/10/"), QStringLiteral(".......7../20/"), QStringLiteral("класс 2/5/"),
                               QStringLiteral("получатель 1//"), QStringLiteral("назначение 1//"),
                               QStringLiteral("назначение 2//")}));
}

// A template whose "$VO" was taken out: every line written tells it in red in the log pane, and
// the run goes on to the opened copy.
TEST_F(StatementTest, ATemplateWithoutAPlaceholderLogsItPerLineAndGoesOn) {
  const QString shb = GetTemplateFolder() + QStringLiteral("RepAccBO.shb");
  QBuffer decoded;
  ASSERT_TRUE(SecDecodeFile(shb, decoded));
  testsupport::TempDir dir;
  const QString plain = dir.file(QStringLiteral("doctored.xlsx"));
  {
    QFile f(plain);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(decoded.data());
  }
  {
    xlsx::Workbook book(plain);
    xlsx::Sheet& s = book.ActiveSheet();
    int cleared = 0;
    for (int r = 1; r <= 90; ++r)
      for (int c = 1; c <= 110; ++c)
        if (s.Text(r, c).contains(QStringLiteral("$VO"))) {
          s.SetText(r, c, QString());
          ++cleared;
        }
    ASSERT_EQ(cleared, 2) << "one in each block";
    book.Save();
  }
  QFile f(plain);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray phrase = RandomPhrase().toLatin1();
  WriteFileAtomically(shb, phrase + SecEncryptBytes(phrase, f.readAll()));

  QTextEdit pane;
  TSlogFile file;
  file.SetLogName(dir.file(QStringLiteral("day.log")));
  LogSink* before = SetLogSink(nullptr);
  QPointer<TSRxRTFLogThread> log = TSRxRTFLogThread::StartMainLog(&pane, &file);
  Open({line("02.03.2026", "11", "02", "1", "0"), line("03.03.2026", "12", "02", "2", "0"),
        line("04.03.2026", "13", "02", "0", "3")});
  exports.ExportStatement(dialog, false);
  const auto redLines = [&] {
    QApplication::processEvents();
    return pane.toPlainText().split(u'\n').filter(QStringLiteral("$VO")).size();
  };
  QElapsedTimer waited;
  waited.start();
  while (redLines() < 3 && waited.elapsed() < 5000) QThread::msleep(10);
  EXPECT_EQ(redLines(), 3);
  log->Stop();
  while (!log.isNull() && waited.elapsed() < 10000) {
    QApplication::processEvents();
    QThread::msleep(10);
  }
  SetLogSink(before);
  auto book = Result();
  ASSERT_NE(book, nullptr);
  EXPECT_EQ(Find(book->ActiveSheet(), QStringLiteral("03.03.2026")), (xlsx::CellRef{41, 1}));
  EXPECT_EQ(processes.calls.size(), 1);
}

}  // namespace
