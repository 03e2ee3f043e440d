// The register of received reports as a user works it: the tabs of each budget and the reports
// the mail registered, a statement written as the golden file from a stored and from a deflated
// envelope, the data errors, a table report's spreadsheet, a print-server copy and the delete
// with its three answers (yes, no, refused).
#include <QBuffer>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QThread>

#include "common/codec.h"
#include "common/message_queue.h"
#include "common/process_fake.h"
#include "common/sheet_editor.h"
#include "common/vossel.h"
#include "contracts/dm_contracts_add_info.h"
#include "core/edoc_viewer_client.h"
#include "core/window_openers.h"
#include "db/statement.h"
#include "db/transaction.h"
#include "framework/ui/dbgrid_eh.h"
#include "framework/ui/form_exp.h"
#include "reference/plan_windows_test_helpers.h"
#include "reference/reference_windows.h"
#include "reference/reports.h"
#include "tools/testsupport/adapter_library.h"
#include "tools/testsupport/file_dialog_answerer.h"
#include "tools/testsupport/private_bus.h"

namespace {

// A data part in the memory table component's CSV stream: the fields as "NAME:Type", the
// rows as their quoted values (a null as an empty field).
QByteArray CsvPart(const QStringList& fields, const QList<QStringList>& rows) {
  QStringList lines{QStringLiteral(R"("@@FILE VERSION@@","251")"), QStringLiteral(R"("@@TABLEDEF START@@")")};
  QString header;
  for (const QString& f : fields) {
    const QString name = f.section(u':', 0, 0), type = f.section(u':', 1, 1);
    lines << QStringLiteral(R"("%1=%2,%3,""%1"","""",10,Data,""""")").arg(name, type, type == u"String" ? u"60"_qs : u"0"_qs);
    header += u'"' + name + QStringLiteral("\",");
  }
  lines << QStringLiteral(R"("@@TABLEDEF END@@")") << header;
  for (const QStringList& row : rows) {
    QString line;
    for (const QString& v : row) line += (v.isNull() ? QString() : u'"' + QString(v).replace(u'"', u"\"\""_qs) + u'"') + u',';
    lines << line;
  }
  return win1251::fromUnicode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

const QStringList kStatementFields = {
    "CodeItem:Integer",     "TreasuryCode:Integer", "FinId:Integer",      "DateBegin:Date",    "DateEnd:Date",
    "FinDeptAccount:String", "DateLastMoving:Date", "CurrencyCode:Integer", "inOstatok:Currency", "outOstatok:Currency",
    "TotalDebet:Currency",  "TotalCredit:Currency", "DateBank:DateTime",  "BankCode:String",   "Account:String",
    "DocNumber:String",     "UNP:String",           "NamePayer:String",   "Purpose:String",    "PaymentCode:String",
    "Organization:Integer", "Chapter:Integer",      "Section:Integer",    "SubSection:Integer", "View:Integer",
    "Paragraph:Integer",    "Program:Integer",      "SubProgram:Integer", "Article:Integer",   "SubArticle:Integer",
    "Item:Integer",         "Debet:Currency",       "Credit:Currency"};

// A header row (10), two payment rows (11) and a row of another kind that the file leaves out.
QByteArray StatementPart() {
  const QString n;  // null
  auto header = QStringList{"10", "600", "90100", "01/03/2025", "31/03/2025", "  BY12AKBB36029000000000000000 ", "30/12/1899",
                            "933", "1234.5", "1000", "234.5", "0"};
  auto payment = [&](const QString& date, const QString& number, const QString& payer, const QString& debet,
                     const QString& credit) {
    QStringList row{"11"};
    for (int i = 1; i < 12; ++i) row << n;
    row << date << "153001749" << "BY48AKBB30120000000000000001 " << number << "100000004" << payer
        << "Оплата по счету № 15%c%nза январь" << " 01001" << "1001" << "10" << "9" << "1" << "1" << "1" << "0" << "0"
        << "1" << "10" << "3" << debet << credit;
    return row;
  };
  for (int i = 12; i < kStatementFields.size(); ++i) header << n;
  QStringList other{"12"};
  for (int i = 1; i < kStatementFields.size(); ++i) other << n;
  return CsvPart(kStatementFields, {header, payment("5/3/2025", " 15 ", "ОАО \"Энергосбыт\" & <филиал>", "234.5", "0"),
                                    other, payment("06/03/2025 12:30:00", "16", "ИП Петров", "0", "1e3")});
}

const QStringList kTableFields = {"CHAPTER:Integer", "SECTION:Integer", "SUBSECTION:Integer", "DVIEW:Integer",
                                  "PARAGRAPH:Integer", "ARTICLE:Integer", "SUBARTICLE:Integer", "ITEM:Integer",
                                  "PLANSUM:Currency", "CONTRSUM:Currency", "FREESUM:Currency"};
QByteArray TablePart() {
  return CsvPart(kTableFields, {{"10", "9", "1", "1", "1", "1", "10", "3", "1000", "400", "600"},
                                {"10", "9", "1", "1", "1", "1", "10", "4", "500", "500", "0"}});
}

QByteArray Deflated(const QByteArray& bytes) {
  QByteArray in = bytes, out;
  QBuffer source(&in), dest(&out);
  source.open(QIODevice::ReadOnly);
  dest.open(QIODevice::WriteOnly);
  ZCompressStream(source, dest);
  return out;
}

QByteArray Golden() {
  QFile f(testsupport::SourceDir() + QStringLiteral("/reference/testdata/h001_statement.xml"));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class ReportsTest : public PlanWindowsTest {
 protected:
  void SetUp() override {
    PlanWindowsTest::SetUp();
    LoadAdapterLibrary(testsupport::BinDir() + QStringLiteral("/libvossel.so"));
    contracts = std::make_unique<TDMContractsAddInfo>(*dm);
    // Only this test's reports.
    if (!keepDemo) Exec("delete from REPORTS");
    MessageQueue.Reset();
    MessageQueue.SetSink([this](int kind, const QString& text) { logged << QStringLiteral("%1|%2").arg(kind).arg(text); });
    MessageQueue.Start();
    QDir(TFormExp::ExportFolder()).removeRecursively();
  }
  void TearDown() override {
    MessageQueue.Reset();
    contracts.reset();
    FreeAdapterLibrary();
    PlanWindowsTest::TearDown();
  }
  static QByteArray Envelope(const QByteArray& part, const QString& file = QStringLiteral("report.csv")) {
    testsupport::EnvelopeCard card;
    card.kind = 30;
    return testsupport::MakeEnvelope(card, file, part);
  }
  // A registered report of the demo owner in the current year with its e-document.
  void Report(int id, int code, const QString& name, int request, const QByteArray& ecp, const QString& signer = "Казначей Т.") {
    db::Transaction t(dm->IBDB);
    db::Statement r(t, QStringLiteral("insert into REPORTS (ID, SETID, FINID, OWNERID, REPORTCODE, DISPLAYNAME, ORGANIZATION, "
                                      "BDATE, EDATE, REQUESTNUMBER, FILENAME, LOADDATE) values (:ID, 2, 90100, 190000001, :CODE, "
                                      ":NAME, 1001, '2025-03-01', '2025-03-31', :REQ, 'R190000001.130', current_timestamp)"));
    r.param(QStringLiteral("ID")).setInt(id);
    r.param(QStringLiteral("CODE")).setInt(code);
    r.param(QStringLiteral("NAME")).setString(name);
    r.param(QStringLiteral("REQ")).setInt(request);
    r.execute();
    db::Statement e(t, QStringLiteral("insert into EDOCDATA (ID, SETID, FINID, OWNERID, EDOCCODE, UID, STATEDOCCODE, SIGNNAME, ECP) "
                                      "values (:ID, 2, 90100, 190000001, 30, :UID, 9, :SIGNER, :ECP)"));
    e.param(QStringLiteral("ID")).setInt(id);
    e.param(QStringLiteral("UID")).setString(QStringLiteral("{REP-%1}").arg(id));
    e.param(QStringLiteral("SIGNER")).setString(signer);
    e.param(QStringLiteral("ECP")).setBytes(ecp);
    e.execute();
    db::Statement l(t, QStringLiteral("insert into EDOCTODOC (EDOCID, DOCID, DOCTYPE) values (:ID, :ID, 'REP')"));
    l.param(QStringLiteral("ID")).setInt(id);
    l.execute();
    t.commit();
  }
  TFormPtr<TfrmReports> Shown() {
    auto w = CreateForm<TfrmReports>();
    w->show();
    return w;
  }
  static int Tab(TfrmReports& w, const QString& caption) {
    for (int i = 0; i < w.tbcMain->count(); ++i)
      if (w.tbcMain->tabText(i) == caption) return i;
    return -1;
  }
  static QStringList Column(TfrmReports& w, const char* field) {
    QStringList values;
    for (int r = 0; r < w.ibqMain.ViewRowCount(); ++r)
      values << w.ibqMain.ViewValue(r, w.ibqMain.FieldByName(QLatin1String(field))).toString();
    return values;
  }
  // Opens the current report as the user does, by a double click on the list.
  static void Open(TfrmReports& w) {
    ASSERT_TRUE(w.acOpenRep->isEnabled());
    w.dbgMain->OnDblClick(*w.dbgMain);
  }
  QString ErrorLine() const { return QString::number(TMessageQueue::MainLogKind(1)) + u'|'; }

  bool keepDemo = false;
  std::unique_ptr<TDMContractsAddInfo> contracts;
  testsupport::FileDialogAnswerer files;
  RecordingProcessLayer processes;
  QStringList logged;
};

TEST_F(ReportsTest, EachBudgetSeesItsTabsAndEachTabItsCodes) {
  {
    auto w = Shown();
    EXPECT_EQ(w->tbcMain->count(), 7);
    EXPECT_EQ(Tab(*w, "Выписка с р/с сельсовета"), -1);
    EXPECT_EQ(w->tbcMain->tabText(1), QStringLiteral("Выписка с л/с БО (Внебюджет)"));
    EXPECT_EQ(w->tbcMain->tabText(2), QStringLiteral("Отчет о фин. и остатках"));
    // "Вид" has no "Подбор ширины таблицы".
    for (QAction* top : w->mMenuMain->actions())
      if (top->text() == QStringLiteral("Вид")) {
        EXPECT_FALSE(top->menu()->actions().contains(w->acAutoFitGrid));
      }
  }
  dm->SelectBudget(6);
  auto w = Shown();
  ASSERT_EQ(w->tbcMain->count(), 9);
  const QStringList captions = {"Выписка с л/с БО", "Выписка с л/с БО (Внебюджет)", "Выписка с р/с сельсовета",
                                "Выписка с р/с сельсовета - небанк", "Отчет о фин. и остатках", "Карточка учета ассигн. и фин.",
                                "Ассигн. свободные от договоров", "Дог. обяз-ва по ИТИ объектам", "Дог. обяз-ва по ИНВЕСТ объектам"};
  const int codes[][2] = {{5, -1}, {39, 40}, {9, 20}, {10, -1}, {6, -1}, {7, -1}, {8, 13}, {11, -1}, {12, -1}};
  for (int i = 0; i < 9; ++i) {
    w->tbcMain->setCurrentIndex(i);
    EXPECT_EQ(w->tbcMain->tabText(i), captions[i]);
    EXPECT_EQ(w->ReportCode1(), codes[i][0]) << i;
    EXPECT_EQ(w->ReportCode2(), codes[i][1]) << i;
    EXPECT_EQ(w->PrintTitle, captions[i]);
  }
}

TEST_F(ReportsTest, AReportTheMailTakesInIsListedOnItsTabWithItsSigner) {
  Report(68101, 8, "Ассигнования на март", 1, Envelope(TablePart()));
  Report(68102, 13, "Ассигнования свободные от договоров", 2, Envelope(TablePart()), "Петров П.");
  Report(68103, 39, "Выписка внебюджет", 3, Envelope(StatementPart()));
  Report(68104, 40, "Выписка внебюджет 2", 4, Envelope(StatementPart()));
  Report(68105, 6, "Отчет о финансировании", 5, Envelope("report"));
  {
    // As the mail listener registers it.
    db::Transaction t(dm->IBDB);
    db::Statement s(t, QStringLiteral("execute procedure MAIL_LOADREPORT (2, 90100, 'R190000001.131', '2025-03-01', 'plain', "
                                      ":ECP, 'EDOCCODE:30;SIGNCOUNT:1', 7, 190000001, 0, 8, 'Из почты', 1001, '2025-03-31', 9)"));
    s.param(QStringLiteral("ECP")).setBytes(
        win1251::fromUnicode(u"<TEDoc><Signature><OwnerName>Сидорова С.С.</OwnerName></Signature></TEDoc>"));
    s.execute();
    t.commit();
  }
  auto w = Shown();
  w->tbcMain->setCurrentIndex(Tab(*w, "Ассигн. свободные от договоров"));
  EXPECT_EQ(Column(*w, "DISPLAYNAME"),
            (QStringList{"Из почты", "Ассигнования на март", "Ассигнования свободные от договоров"}));
  EXPECT_EQ(Column(*w, "SIGNNAME"), (QStringList{"Сидорова С.С.", "Казначей Т.", "Петров П."}));
  EXPECT_EQ(Column(*w, "BUDGET"), (QStringList{"1", "1", "1"}));
  const TColumnEh* budget = TDMMnuGrdEh::FindColumn(w->dbgMain, QStringLiteral("BUDGET"));
  ASSERT_TRUE(budget);
  EXPECT_TRUE(budget->HideDuplicates) << "the same budget is shown once";
  EXPECT_TRUE(w->dbgMain->OptionsEh() & dghAutoSortMarking);
  EXPECT_TRUE(w->acOpenRep->isEnabled());
  EXPECT_TRUE(w->acRepDel->isEnabled());
  EXPECT_TRUE(w->grab().save(Shots() + "/reports.png"));
  // The shared menu's font size goes to the whole window, grids included.
  w->dbgMain->OnEnter(*w->dbgMain);
  grids->PopMnuGrdPopup(w->dbgMain);
  grids->NFontLarge->trigger();
  EXPECT_EQ(w->dbgMain->font().pointSize(), 11);
  EXPECT_EQ(w->GrdExp->font().pointSize(), 11);
  EXPECT_EQ(w->tbcMain->font().pointSize(), 11);
  w->tbcMain->setCurrentIndex(Tab(*w, "Выписка с л/с БО (Внебюджет)"));
  EXPECT_EQ(Column(*w, "ID"), (QStringList{"68103", "68104"}));
  w->tbcMain->setCurrentIndex(Tab(*w, "Карточка учета ассигн. и фин."));
  EXPECT_TRUE(Column(*w, "ID").isEmpty());
  EXPECT_FALSE(w->acOpenRep->isEnabled());
  EXPECT_FALSE(w->acRepDel->isEnabled());
}

TEST_F(ReportsTest, AStatementIsWrittenAsTheGoldenFileFromAStoredAndFromADeflatedEnvelope) {
  dm->SelectBudget(6);
  const QByteArray envelope = Envelope(StatementPart());
  ASSERT_TRUE(envelope.contains("TEDoc"));
  Report(68111, 20, "Выписка сельсовета", 7, envelope);
  Report(68112, 20, "Выписка сельсовета (сжатая)", 12345, Deflated(envelope));
  auto w = Shown();
  w->tbcMain->setCurrentIndex(Tab(*w, "Выписка с р/с сельсовета"));
  ASSERT_EQ(w->ibqMain.RecordCount(), 2);

  // Cancelled: nothing is written, and the name proposed has no folder yet.
  files.cancel();
  Open(*w);
  ASSERT_EQ(files.asked().size(), 1);
  EXPECT_EQ(files.asked()[0].fileName, QStringLiteral("h0010007190000001.xml"));
  EXPECT_TRUE(QDir(dir.path()).entryList({"*.xml"}).isEmpty());
  EXPECT_TRUE(w->acOpenRep->isEnabled());

  files.choose(dir.file("stored.xml"));
  Open(*w);
  EXPECT_EQ(files.asked()[1].fileName, QStringLiteral("h0010007190000001.xml"));
  EXPECT_EQ(dir.read("stored.xml"), Golden());
  EXPECT_FALSE(Golden().isEmpty());

  // The next row by the keyboard; the dialog now opens in the folder chosen last.
  w->dbgMain->setFocus();
  QTest::keyClick(w->dbgMain->view(), Qt::Key_Down);
  ASSERT_EQ(w->ibqMain.FieldByName("ID").AsInteger(), 68112);
  // A file written over keeps its mode.
  {
    QFile before(dir.file("deflated.xml"));
    ASSERT_TRUE(before.open(QIODevice::WriteOnly));
    before.write("old");
  }
  QFile::setPermissions(dir.file("deflated.xml"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  files.choose(dir.file("deflated.xml"));
  Open(*w);
  const QFileDevice::Permissions mode = QFile::permissions(dir.file("deflated.xml"));
  EXPECT_TRUE(mode & QFileDevice::WriteOwner);
  EXPECT_FALSE(mode & (QFileDevice::ReadGroup | QFileDevice::ReadOther)) << "the mode of the file it replaced";
  EXPECT_EQ(files.asked()[2].fileName, dir.path() + QStringLiteral("/h00112345190000001.xml"));
  EXPECT_EQ(files.asked()[2].initialDir, dir.path());
  EXPECT_EQ(dir.read("deflated.xml"), Golden()) << "the inflated envelope gives the same data part";
  EXPECT_TRUE(logged.isEmpty()) << logged.join(u'\n').toStdString();
  EXPECT_TRUE(w->acOpenRep->isEnabled());

  // A file that cannot be written is said so, and leaves nothing behind.
  QDir(dir.path()).mkdir("taken.xml");
  files.choose(dir.file("taken.xml"));
  Open(*w);
  EXPECT_TRUE(LastBox().startsWith(QStringLiteral("Не удалось записать файл "))) << LastBox().toStdString();
  EXPECT_TRUE(QFileInfo(dir.file("taken.xml")).isDir());
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(".xml").size(), 2);
}

TEST_F(ReportsTest, ADataPartThatIsNoStatementOrIsDamagedIsADataError) {
  dm->SelectBudget(6);
  Report(68121, 20, "Без CodeItem", 1, Envelope(TablePart()));
  QByteArray damaged = StatementPart();
  damaged.replace("=Integer,", "=Numberish,");
  Report(68122, 20, "Испорченная", 2, Envelope(damaged));
  Report(68123, 20, "Не сжатая и не XML", 3, "not a report");
  auto w = Shown();
  w->tbcMain->setCurrentIndex(Tab(*w, "Выписка с р/с сельсовета"));
  ASSERT_EQ(w->ibqMain.RecordCount(), 3);
  const struct {
    const char* name;
    const char* tail;  // after the common text; "*" any reader's message
  } cases[] = {{"Без CodeItem", ""}, {"Испорченная", "\r\n*"}, {"Не сжатая и не XML", "\r\n*"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    boxes.clear();
    logged.clear();
    Open(*w);
    MessageQueue.Drain();
    const QString text = QString::fromUtf8(c.name) + QStringLiteral("\r\nОшибка данных. ");
    ASSERT_EQ(boxes.size(), 1);
    ASSERT_EQ(logged.size(), 1);
    if (*c.tail == 0) {
      EXPECT_EQ(boxes[0].text, text + "  ");
      EXPECT_EQ(logged[0], ErrorLine() + text);
    } else {
      EXPECT_TRUE(boxes[0].text.startsWith(text + "\r\n")) << boxes[0].text.toStdString();
      EXPECT_GT(boxes[0].text.trimmed().size(), (text + "\r\n").trimmed().size()) << "with the reader's message";
      EXPECT_EQ(logged[0], ErrorLine() + boxes[0].text.chopped(2));
    }
    EXPECT_TRUE(boxes[0].flags & mb::ICONERROR);
    EXPECT_TRUE(files.asked().isEmpty());
    EXPECT_TRUE(w->acOpenRep->isEnabled());
    QTest::keyClick(w->dbgMain->view(), Qt::Key_Down);
  }
}

TEST_F(ReportsTest, ATableReportIsExportedToASpreadsheetInItsOwnLayout) {
  Report(68131, 13, "Свободные от договоров", 1, Envelope(TablePart()));
  auto w = Shown();
  w->tbcMain->setCurrentIndex(Tab(*w, "Ассигн. свободные от договоров"));
  Open(*w);
  data::MemTable& table = contracts->MtTemp;
  ASSERT_TRUE(table.Active());
  EXPECT_EQ(table.RecordCount(), 2);
  EXPECT_EQ(w->GrdExp->DataSet(), &table);
  const TColumnEh* free = TDMMnuGrdEh::FindColumn(w->GrdExp, QStringLiteral("FREESUM"));
  ASSERT_TRUE(free);
  EXPECT_EQ(free->Title.Caption, QStringLiteral("Свободно от договоров")) << "the layout frmReports_REP_13";
  ASSERT_TRUE(FormExp);
  const QString file = FormExp->LastFile;
  EXPECT_TRUE(file.endsWith(QStringLiteral("/01.xlsx"))) << file.toStdString();
  EXPECT_TRUE(QFileInfo::exists(file));
  EXPECT_EQ(LastBox(), QStringLiteral("Данные выгружены в файл: ") + file);
  // The titles in row 5, the table's two rows below them.
  xlsx::Workbook book(file);
  xlsx::Sheet& sheet = book.ActiveSheet();
  int freeColumn = 0;
  for (int c = 1; c <= 20 && !freeColumn; ++c)
    if (sheet.Text(5, c) == QStringLiteral("Свободно от договоров")) freeColumn = c;
  ASSERT_GT(freeColumn, 0);
  EXPECT_FALSE(sheet.Text(6, freeColumn).isEmpty());
  EXPECT_FALSE(sheet.Text(7, freeColumn).isEmpty());
  EXPECT_TRUE(sheet.Text(8, freeColumn).isEmpty());
  ASSERT_EQ(processes.calls.size(), 1);
  EXPECT_EQ(processes.calls[0].program, file);
  EXPECT_TRUE(w->acOpenRep->isEnabled());
  EXPECT_FALSE(table.ControlsDisabled());
}

TEST_F(ReportsTest, AnyOtherReportReachesThePrintServerUnchanged) {
  testsupport::PrivateBus bus;
  ASSERT_TRUE(bus.ok());
  qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toLatin1());
  dm->PDFServerConnection.busAddress = bus.address();
  QProcess server;
  server.setProgram(testsupport::BinDir() + QStringLiteral("/fake-edocviewer"));
  server.setArguments({QStringLiteral("--out"), dir.file(QStringLiteral("printed.txt"))});
  server.start();
  ASSERT_TRUE(server.waitForStarted());
  QDBusConnection probe = QDBusConnection::connectToBus(bus.address(), QStringLiteral("probe"));
  for (int i = 0; i < 500 && !probe.interface()->isServiceRegistered(CoEDocViewer::kService).value(); ++i) QThread::msleep(10);
  ASSERT_TRUE(probe.interface()->isServiceRegistered(CoEDocViewer::kService).value());
  dm->WaitPause = [](int) {};
  const QByteArray envelope = Envelope(win1251::fromUnicode(u"Отчет о финансировании и остатках"), "report.txt");
  Report(68141, 6, "Отчет о финансировании", 1, envelope);
  auto w = Shown();
  w->tbcMain->setCurrentIndex(Tab(*w, "Отчет о фин. и остатках"));
  Open(*w);
  EXPECT_EQ(QString::fromUtf8(dir.read(QStringLiteral("printed.txt"))), win1251::toUnicode(envelope));
  EXPECT_TRUE(w->acOpenRep->isEnabled());
  dm->PDFServer.reset();
  server.terminate();
  server.waitForFinished(5000);
}

TEST_F(ReportsTest, DeletingAsksAndReadsTheListAgainWhateverTheAnswer) {
  for (int i = 0; i < 4; ++i) Report(68151 + i, 8, QStringLiteral("Отчет %1").arg(i + 1), i + 1, Envelope(TablePart()));
  // The third report is refused by the database.
  Exec("create exception EXC_REPORT_KEPT 'Отчет нельзя удалить'");
  Exec("create trigger REPORTS_KEEP for REPORTS before delete as begin if (old.ID = 68153) then exception EXC_REPORT_KEPT; end");
  auto w = Shown();
  w->tbcMain->setCurrentIndex(Tab(*w, "Ассигн. свободные от договоров"));
  w->dbgMain->setFocus();
  QTest::keyClick(w->dbgMain->view(), Qt::Key_Down);
  ASSERT_EQ(w->ibqMain.FieldByName("ID").AsInteger(), 68152);
  int opens = 0;
  w->ibqMain.AfterOpen = [&](data::DataSet&) { ++opens; };

  answers << mb::IDNO;
  w->acRepDel->trigger();
  ASSERT_FALSE(boxes.isEmpty());
  EXPECT_EQ(boxes.last().text, QStringLiteral("Вы хотите удалить отчет?  "));
  EXPECT_EQ(boxes.last().caption, QStringLiteral("Подтверждение"));
  EXPECT_EQ(boxes.last().flags, mb::YESNO | mb::ICONQUESTION);
  EXPECT_EQ(opens, 1) << "read again after No";
  EXPECT_EQ(Column(*w, "ID"), (QStringList{"68151", "68152", "68153", "68154"}));
  EXPECT_EQ(w->ibqMain.FieldByName("ID").AsInteger(), 68152) << "at the same row";

  answers << mb::IDYES;
  w->acRepDel->trigger();
  EXPECT_EQ(opens, 2);
  EXPECT_EQ(Column(*w, "ID"), (QStringList{"68151", "68153", "68154"}));
  EXPECT_EQ(w->ibqMain.FieldByName("ID").AsInteger(), 68153) << "the row that took the deleted one's place";
  EXPECT_EQ(Count("select count(*) from EDOCDATA where ID = 68152"), 0) << "the e-document went with it";

  // Refused: the report stays, the error is shown, and the list is read again.
  answers << mb::IDYES;
  boxes.clear();
  w->acRepDel->trigger();
  EXPECT_EQ(Column(*w, "ID"), (QStringList{"68151", "68153", "68154"}));
  EXPECT_EQ(Count("select count(*) from REPORTS where ID = 68153"), 1);
  EXPECT_EQ(Count("select count(*) from EDOCDATA where ID = 68153"), 1);
  ASSERT_EQ(boxes.size(), 2);
  EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("Отчет нельзя удалить"))) << boxes.last().text.toStdString();
  EXPECT_EQ(w->ibqMain.FieldByName("ID").AsInteger(), 68153);
  EXPECT_TRUE(w->acRepDel->isEnabled());
  EXPECT_TRUE(w->grab().save(Shots() + "/reports_deleted.png"));
}

class DemoReportsTest : public ReportsTest {
 protected:
  DemoReportsTest() { keepDemo = true; }
};

TEST_F(DemoReportsTest, TheDemosReportsOpenEachInItsOwnWay) {
  {
    auto w = Shown();
    w->tbcMain->setCurrentIndex(Tab(*w, "Ассигн. свободные от договоров"));
    ASSERT_EQ(Column(*w, "ID"), QStringList{"68001"});
    EXPECT_EQ(Column(*w, "SIGNNAME"), QStringList{"Казначейство"});
    Open(*w);
    EXPECT_EQ(contracts->MtTemp.RecordCount(), 3);
    ASSERT_TRUE(FormExp);
    EXPECT_TRUE(QFileInfo::exists(FormExp->LastFile));
    w->tbcMain->setCurrentIndex(Tab(*w, "Отчет о фин. и остатках"));
    EXPECT_EQ(Column(*w, "ID"), QStringList{"68003"});
  }
  // The statement is on the tab of the village councils' accounts.
  dm->SelectBudget(6);
  auto w = Shown();
  w->tbcMain->setCurrentIndex(Tab(*w, "Выписка с р/с сельсовета"));
  ASSERT_EQ(Column(*w, "ID"), QStringList{"68002"});
  files.choose(dir.file("demo.xml"));
  Open(*w);
  ASSERT_EQ(files.asked().size(), 1);
  EXPECT_EQ(files.asked()[0].fileName, QStringLiteral("h0010007190000001.xml"));
  EXPECT_EQ(dir.read("demo.xml"), Golden()) << "the deflated envelope holds the statement of the golden file";
}

TEST_F(ReportsTest, TheMainWindowOpensTheRegisterByItsName) {
  RegisterReferenceWindows();
  ASSERT_TRUE(TWindowOpeners::Instance().Has(QStringLiteral("TfrmReports")));
}

}  // namespace

