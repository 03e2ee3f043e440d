// The preparation of an e-document: the working folder, the names of its files, the routes to
// the viewer, to printing and to a notice, the batch trailer and the report sets. The viewer
// is the stand-in tools/fakelumbrel, placed as "lumbrel" in a program folder of the test.
#include "printserver/main_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include "common/codec.h"
#include "common/packing.h"
#include "common/process_fake.h"
#include "common/program_folder.h"
#include "common/vossel.h"
#include "common/xml_service.h"
#include "printserver/answer_form.h"
#include "printserver/report_set.h"
#include "printserver/sheet_form.h"
#include "printserver/work_files.h"
#include "tools/testsupport/adapter_library.h"
#include "tools/testsupport/testsupport.h"

namespace {

using brinly::TfrmMain;
using Card = testsupport::EnvelopeCard;

QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Records the starts and hands them to the system, so that the stand-in viewer really runs.
class SpyLayer : public ProcessLayer {
 public:
  struct Start {
    QString program;
    QStringList arguments;
  };
  SpyLayer() : system_(systemLayer()), previous_(SetProcessLayer(this)) {}
  ~SpyLayer() override { SetProcessLayer(previous_); }

  ProcessResult runAndWait(const QString& p, const QStringList& a, int s, const std::function<void(qint64)>& f) override {
    return system_.runAndWait(p, a, s, f);
  }
  bool startDetached(const QString& program, const QStringList& arguments, const QString& folder, int* error,
                     qint64* pid) override {
    starts.append({program, arguments});
    return system_.startDetached(program, arguments, folder, error, pid);
  }
  QList<ProcessEntry> processList() override { return system_.processList(); }
  bool openWithDefault(const QString&) override { return false; }
  bool showInFileManager(const QString&) override { return false; }

  QList<Start> starts;

 private:
  static ProcessLayer& systemLayer() {
    ProcessLayer* installed = SetProcessLayer(nullptr);
    ProcessLayer& system = Processes();
    SetProcessLayer(installed);
    return system;
  }
  ProcessLayer& system_;
  ProcessLayer* previous_;
};

// One run of the stand-in viewer, as it recorded itself.
struct ViewerRun {
  QStringList arguments;
  QString seen;  // which table files existed when it started
  QByteArray container;
};

// The routes alone: the contract readers and the office documents have tests of their own.
class RoutesOnly : public TfrmMain {
 protected:
  void ReadContracts(brinly::PrepareJob&) override {}
  bool PrepareOfficeDocuments(brinly::PrepareJob&) override { return false; }
};

class PrepareEDoc : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadAdapterLibrary(testsupport::BinDir() + QStringLiteral("/libvossel.so"));
    ASSERT_TRUE(AdapterLibrary().loaded());
    ASSERT_TRUE(QDir().mkpath(programFolder()));
    ASSERT_TRUE(QFile::link(testsupport::BinDir() + QStringLiteral("/fake-lumbrel"), programFolder() + QStringLiteral("/lumbrel")));
    SetProgramFolder(programFolder());
    useCache(QStringLiteral("cache"));
    clock.set(QDateTime::currentDateTime());
    main.SetClock(&clock);
    main.SetPause([this](int ms) { clock.advanceMs(ms); });
    previousNotice = brinly::SetNoticeHandler([this](const QStringList& lines) { notices.append(lines); });
  }
  void TearDown() override {
    brinly::SetNoticeHandler(previousNotice);
    qputenv("XDG_CACHE_HOME", savedCache);
    SetProgramFolder(QString());
    FreeAdapterLibrary();
  }

  QString programFolder() const { return dir.file(QStringLiteral("program")); }
  void useCache(const QString& name) { qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.file(name))); }
  QString work() const { return GetWorkFolderHere(); }
  static QString GetWorkFolderHere() {
    return QString::fromLocal8Bit(qgetenv("XDG_CACHE_HOME")) + QStringLiteral("/Brinly/");
  }
  void setViewerMode(const QByteArray& mode) { dir.write(QStringLiteral("program/lumbrel.mode"), mode); }

  QByteArray container(const Card& card, const QString& name, const QByteArray& data = "data") const {
    return testsupport::MakeEnvelope(AdapterLibrary(), card, name, data);
  }

  struct Result {
    QStringList stamp, extra;
    QString mainPath, docPath;
  };
  Result prepare(const QByteArray& text) {
    QByteArray copy = text;
    QBuffer stream(&copy);
    stream.open(QIODevice::ReadOnly);
    Result r;
    main.PrepareEDoc(stream, r.stamp, r.mainPath, r.docPath, r.extra);
    return r;
  }

  // The runs of the stand-in viewer once there are count of them (at most 10 s).
  QList<ViewerRun> viewerRuns(int count) const {
    QElapsedTimer waited;
    waited.start();
    QStringList files;
    for (;;) {
      files = QDir(programFolder()).entryList({QStringLiteral("lumbrel-run-*.txt")}, QDir::Files);
      if (files.size() >= count || waited.elapsed() > 10'000) break;
      QThread::msleep(10);
    }
    QList<ViewerRun> runs;
    for (const QString& f : files) {
      ViewerRun run;
      QFile file(programFolder() + u'/' + f);
      if (!file.open(QIODevice::ReadOnly)) continue;
      for (const QString& line : QString::fromLocal8Bit(file.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
        if (line.startsWith(QLatin1String("ARG "))) run.arguments << line.mid(4);
        if (line.startsWith(QLatin1String("SEEN "))) run.seen = line.mid(5);
      }
      QFile copy(programFolder() + u'/' + QString(f).replace(QLatin1String(".txt"), QLatin1String(".container")));
      if (copy.open(QIODevice::ReadOnly)) run.container = copy.readAll();
      runs.append(run);
    }
    return runs;
  }

  testsupport::TempDir dir;
  ManualClock clock;
  RoutesOnly main;
  QList<QStringList> notices;
  brinly::NoticeHandler previousNotice;
  QByteArray savedCache = qgetenv("XDG_CACHE_HOME");
};

QString lumbrel() { return ProgramFolder() + QStringLiteral("/lumbrel"); }

TEST_F(PrepareEDoc, RoutesToTheViewerOrToPrinting) {
  const QString batch = dir.file(QStringLiteral("batch out"));
  const struct {
    const char* name;
    Card card;
    QString file;
    bool batch;
    bool viewer;
    QString suffix;
  } rows[] = {
      {"report of kind 30", {.kind = 30}, QStringLiteral("r30.qrp"), false, true, QStringLiteral("#+#")},
      {"report of kind 27", {.kind = 27}, QStringLiteral("r27.QRP"), false, true, QStringLiteral("###")},
      {"report of kind 86", {.kind = 86}, QStringLiteral("r86.qrp"), false, true, QStringLiteral("###")},
      {"report of kind 202", {.kind = 202}, QStringLiteral("r202.qrp"), false, true, QStringLiteral("###")},
      {"report of another kind", {.kind = 1}, QStringLiteral("r1.qrp"), false, true, QString()},
      {"report of kind 30 in batch mode", {.kind = 30}, QStringLiteral("b30.qrp"), true, true, QStringLiteral("#++") + batch + u'/'},
      {"table", {}, QStringLiteral("t.dbf"), false, true, QString()},
      {"xml", {}, QStringLiteral("x.xml"), false, true, QString()},
      {"view code 8", {.viewCode = 8}, QStringLiteral("v8.pdf"), false, true, QString()},
      {"view code 4 with a workbook", {.viewCode = 4}, QStringLiteral("v4.xls"), false, false, QString()},
      {"view code 4 with a text table", {.viewCode = 4}, QStringLiteral("v4.csv"), false, true, QString()},
      {"text with view code 7", {.viewCode = 7}, QStringLiteral("t7.txt"), false, true, QString()},
      {"text with another view code", {.viewCode = 3}, QStringLiteral("t3.txt"), false, false, QString()},
      {"pdf", {}, QStringLiteral("p.pdf"), false, false, QString()},
  };
  SpyLayer processes;
  int viewers = 0;
  for (const auto& row : rows) {
    processes.starts.clear();
    const QByteArray doc = container(row.card, row.file, "payload");
    const QByteArray text = row.batch ? doc + "###" + QFile::encodeName(batch) : doc;
    const Result r = prepare(text);
    const QString path = work() + row.file;
    EXPECT_TRUE(main.AttachmentPath.isEmpty() == row.viewer) << row.name;
    EXPECT_TRUE(main.ViewerSuffix.isEmpty()) << row.name;
    if (row.viewer) {
      ++viewers;
      ASSERT_EQ(processes.starts.size(), 1) << row.name;
      EXPECT_EQ(processes.starts[0].program, lumbrel()) << row.name;
      EXPECT_EQ(processes.starts[0].arguments, QStringList{QStringLiteral("-FI") + path + row.suffix}) << row.name;
      EXPECT_TRUE(r.mainPath.isEmpty()) << row.name;
      EXPECT_EQ(readAll(path), doc) << row.name << ": the container without its trailer";
    } else {
      EXPECT_TRUE(processes.starts.isEmpty()) << row.name;
      EXPECT_EQ(r.mainPath, path) << row.name;
      EXPECT_EQ(readAll(path), QByteArray("payload")) << row.name;
    }
    EXPECT_EQ(main.BatchFolder, row.batch ? batch + u'/' : QString()) << row.name;
    main.CloseMutexAll();
  }
  // What the viewers received: one argument each, the path of a container they can read.
  const QList<ViewerRun> runs = viewerRuns(viewers);
  ASSERT_EQ(runs.size(), viewers);
  for (const ViewerRun& run : runs) {
    ASSERT_EQ(run.arguments.size(), 1);
    EXPECT_TRUE(IsXMLWithElem(run.container, QStringLiteral("TEDoc"))) << run.arguments[0].toStdString();
  }
  EXPECT_EQ(main.Viewers.size(), viewers);
}

TEST_F(PrepareEDoc, LayoutFlagsOfTheKindAndTheSender) {
  RecordingProcessLayer processes;
  const struct {
    Card card;
    const char* file;
    bool excelLayout, fitPage;
  } rows[] = {
      {{.kind = 1, .senderDomain = 1}, "a.xlsx", true, false},
      {{.kind = 152, .senderDomain = 1}, "a.xls", false, false},
      {{.kind = 1, .senderDomain = 11000}, "a.xls", true, false},
      {{.kind = 1, .senderDomain = 24000}, "a.xls", false, false},
      {{.kind = 1, .senderDomain = 1}, "a.pdf", false, false},
      {{.kind = 179}, "a.pdf", true, false},
      {{.kind = 221}, "a.doc", true, false},
      {{.kind = 183}, "a.pdf", false, true},
      {{.kind = 183}, "a.doc", false, false},
  };
  for (const auto& row : rows) {
    prepare(container(row.card, QString::fromLatin1(row.file)));
    EXPECT_EQ(main.ExcelLayout, row.excelLayout) << row.card.kind << " " << row.file;
    EXPECT_EQ(main.PdfFitPage, row.fitPage) << row.card.kind << " " << row.file;
    EXPECT_EQ(main.DocKind, row.card.kind);
  }
}

TEST_F(PrepareEDoc, TheViewerGetsOneArgumentAlsoWithBlanksInThePath) {
  useCache(QStringLiteral("cache with blanks"));
  const QString batch = dir.file(QStringLiteral("out put"));
  const QByteArray doc = container({.kind = 27}, QStringLiteral("отчет.qrp"), "report");
  prepare(doc + "###" + win1251::fromUnicode(batch) + QByteArray(1, '\0') + "rest");
  const QList<ViewerRun> runs = viewerRuns(1);
  ASSERT_EQ(runs.size(), 1);
  EXPECT_EQ(runs[0].arguments, QStringList{QStringLiteral("-FI") + work() + QStringLiteral("отчет.qrp#++") + batch + u'/'});
  EXPECT_EQ(runs[0].container, doc);
  EXPECT_TRUE(IsWellFormedXMLText(QByteArrayView(runs[0].container)));
}

QByteArray dbfTable(quint32 records) {
  QByteArray t(64, '\0');
  t[0] = 3;
  for (int i = 0; i < 4; ++i) t[4 + i] = char((records >> (8 * i)) & 0xFF);
  return t;
}

TEST_F(PrepareEDoc, ALargeTableGetsASecondViewerOnceTheFirstHasSplitIt) {
  setViewerMode("split");
  main.SetPause([this](int ms) {
    QThread::msleep(ulong(ms));
    clock.advanceMs(ms);
  });
  SpyLayer processes;
  for (const QString& name : {QStringLiteral("report01.dbf"), QStringLiteral("abcde.dbf")}) {
    for (const QString& f : QDir(programFolder()).entryList({QStringLiteral("lumbrel-run-*")}))
      QFile::remove(programFolder() + u'/' + f);
    processes.starts.clear();
    prepare(container({}, name, dbfTable(3501)));
    const QString path = work() + name;
    ASSERT_EQ(processes.starts.size(), 2) << name.toStdString();
    EXPECT_EQ(processes.starts[1].arguments, QStringList{QStringLiteral("-FI") + path});
    const QList<ViewerRun> runs = viewerRuns(2);
    ASSERT_EQ(runs.size(), 2);
    QStringList seen = {runs[0].seen, runs[1].seen};
    seen.sort();
    // The first run started before the split; the second only once the first had left the
    // second half alone.
    EXPECT_EQ(seen, QStringList({QStringLiteral("p_=0 p1=0 p2=0"), QStringLiteral("p_=0 p1=0 p2=1")})) << name.toStdString();
  }
}

TEST_F(PrepareEDoc, AFirstRunThatDoesNotSplitEndsTheWait) {
  setViewerMode("nosplit");
  main.SetPause([this](int ms) {
    QThread::msleep(ulong(ms));
    clock.advanceMs(ms);
  });
  SpyLayer processes;
  const QDateTime start = clock.now();
  prepare(container({}, QStringLiteral("big.dbf"), dbfTable(5000)));
  EXPECT_EQ(processes.starts.size(), 1);
  EXPECT_LT(start.msecsTo(clock.now()), 10'000) << "the wait ends with the first run";
}

TEST_F(PrepareEDoc, AFirstRunThatStaysWithoutSplittingIsWaitedForThirtySeconds) {
  RecordingProcessLayer processes;
  processes.entries = {{4242, QStringLiteral("lumbrel"), QFileInfo(lumbrel()).canonicalFilePath(), {}}};
  const QDateTime start = clock.now();
  prepare(container({.viewCode = 4}, QStringLiteral("big.csv"), dbfTable(3501)));
  ASSERT_EQ(processes.calls.size(), 1);
  ASSERT_EQ(main.Viewers.size(), 1);
  EXPECT_EQ(main.Viewers[0].pid, processes.calls[0].pid);
  EXPECT_EQ(main.Viewers[0].program, lumbrel());
  EXPECT_GE(start.msecsTo(clock.now()), 30'000);
  EXPECT_LT(start.msecsTo(clock.now()), 31'000);
  // Small tables and workbooks are not waited for.
  processes.calls.clear();
  const QDateTime small = clock.now();
  prepare(container({}, QStringLiteral("small.dbf"), dbfTable(3500)));
  EXPECT_EQ(small, clock.now());
  // A process of that id that is another program is no viewer of ours.
  EXPECT_FALSE(main.ViewerRunning({4242, dir.file(QStringLiteral("other"))}));
  EXPECT_TRUE(main.ViewerRunning({4242, lumbrel()}));
}

TEST_F(PrepareEDoc, NamesOfTheFiles) {
  RecordingProcessLayer processes;
  // No attachment name (the packed form): numbered from 99999 down, for the viewer.
  const QByteArray packed =
      "<?xml version=\"1.0\" encoding=\"windows-1251\"?><TEDoc><TEDocData><![CDATA[<Root><FileData>" +
      PackBytes(EncodeBase64Lines("x"), true) + "</FileData></Root>]]></TEDocData></TEDoc>";
  prepare(packed);
  prepare(packed);
  ASSERT_EQ(processes.calls.size(), 2);
  EXPECT_EQ(processes.calls[0].arguments, QStringList{QStringLiteral("-FI") + work() + QStringLiteral("99999.xml")});
  EXPECT_EQ(processes.calls[1].arguments, QStringList{QStringLiteral("-FI") + work() + QStringLiteral("99998.xml")});

  // A folder where the file should go.
  QDir().mkpath(work() + QStringLiteral("a.pdf"));
  EXPECT_EQ(prepare(container({}, QStringLiteral("a.pdf"))).mainPath, work() + QStringLiteral("a1.pdf"));
  ASSERT_TRUE(QFile::remove(work() + QStringLiteral("a1.pdf")));
  QDir().mkpath(work() + QStringLiteral("a1.pdf"));
  EXPECT_EQ(prepare(container({}, QStringLiteral("a.pdf"))).mainPath, work() + QStringLiteral("a11.pdf"));
  EXPECT_EQ(readAll(work() + QStringLiteral("a11.pdf")), QByteArray("data"));

  // A long extension: the upper-case name cut to 30 characters, and ".PDF".
  const QString longName = QStringLiteral("годовой_отчет_учреждения_2026.abcdefg");
  EXPECT_EQ(prepare(container({}, longName)).mainPath, work() + AnsiUpperCase(longName).left(30) + QStringLiteral(".PDF"));

  // Hostile names stay inside the working folder.
  const struct {
    QString name, file;
  } hostile[] = {
      {QStringLiteral("../../x.pdf"), QStringLiteral("x.pdf")},
      {QStringLiteral("/etc/x"), QStringLiteral("x")},
      {QStringLiteral("a\\..\\b.pdf"), QStringLiteral("b.pdf")},
      {QStringLiteral("c/../../../d.txt"), QStringLiteral("d.txt")},
  };
  for (const auto& h : hostile) {
    const Result r = prepare(container({}, h.name, "evil"));
    EXPECT_EQ(r.mainPath, work() + h.file) << h.name.toStdString();
    EXPECT_EQ(readAll(r.mainPath), QByteArray("evil"));
  }
  EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("x.pdf"))));
  EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("cache/x.pdf"))));
  // ".." and a name of control characters fall back to a number; control characters go.
  processes.calls.clear();
  QByteArray dots = container({}, QStringLiteral("dots.pdf"));
  dots.replace("FileName=\"dots.pdf\"", "FileName=\"..\"");
  prepare(dots);
  ASSERT_EQ(processes.calls.size(), 1);
  EXPECT_EQ(processes.calls[0].arguments, QStringList{QStringLiteral("-FI") + work() + QStringLiteral("99997.xml")});
  QByteArray controls = container({}, QStringLiteral("ctl.pdf"));
  controls.replace("FileName=\"ctl.pdf\"", "FileName=\"c&#9;t&#10;l&#13;.pdf\"");
  EXPECT_EQ(prepare(controls).mainPath, work() + QStringLiteral("ctl.pdf"));
}

TEST_F(PrepareEDoc, EmptyAttachmentCleanUpAndNoLibrary) {
  RecordingProcessLayer processes;
  // Yesterday's files go before the job, the programs' own stay.
  QDir().mkpath(work());
  const QDateTime yesterday = clock.now().addDays(-1);
  for (const QString& name : {QStringLiteral("old.pdf"), QStringLiteral("old.EXE"), QStringLiteral("7z.exe")}) {
    QFile f(work() + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.setFileTime(yesterday, QFileDevice::FileModificationTime));
  }
  const Result empty = prepare(container({}, QStringLiteral("пусто.pdf"), QByteArray()));
  EXPECT_FALSE(QFile::exists(work() + QStringLiteral("old.pdf")));
  EXPECT_FALSE(QFile::exists(work() + QStringLiteral("old.EXE")));
  EXPECT_TRUE(QFile::exists(work() + QStringLiteral("7z.exe")));
  // A zero-byte attachment: the notice, and nothing to print.
  EXPECT_TRUE(empty.mainPath.isEmpty());
  EXPECT_TRUE(main.AttachmentPath.isEmpty());
  ASSERT_EQ(notices.size(), 1);
  EXPECT_EQ(notices[0], QStringList({QString(), QStringLiteral("Файл  пусто.pdf"), QString(),
                                     QStringLiteral("имеет нулевую длину (пустой)."), QString(),
                                     QStringLiteral("Внешнее представление сформировать невозможно.")}));

  // Without the library a container names no attachment: "99999.xml", for the viewer.
  const QByteArray doc = container({}, QStringLiteral("a.pdf"));
  FreeAdapterLibrary();
  prepare(doc);
  ASSERT_EQ(processes.calls.size(), 1);
  EXPECT_EQ(processes.calls[0].arguments, QStringList{QStringLiteral("-FI") + work() + QStringLiteral("99999.xml")});
  EXPECT_EQ(readAll(work() + QStringLiteral("99999.xml")), doc);
}

TEST_F(PrepareEDoc, BatchMutexLivesForTheJob) {
  RecordingProcessLayer processes;
  const QString mutex = work() + QStringLiteral("ONE_PROCESS_PDF_SAVE");
  const QByteArray doc = container({}, QStringLiteral("a.pdf"));
  prepare(doc + "###/out");
  EXPECT_EQ(main.BatchFolder, QStringLiteral("/out/"));
  EXPECT_TRUE(QFile::exists(mutex));
  main.CloseMutexAll();
  EXPECT_FALSE(QFile::exists(mutex));
  // A leftover one is made again; a text without the trailer leaves batch mode.
  QFile(mutex).open(QIODevice::WriteOnly);
  prepare(doc + "###/out");
  EXPECT_TRUE(QFile::exists(mutex));
  prepare(doc);
  EXPECT_TRUE(main.BatchFolder.isEmpty());
  {
    TfrmMain other;
    other.SetClock(&clock);
    QByteArray text = doc + "###/o";
    QBuffer stream(&text);
    stream.open(QIODevice::ReadOnly);
    QStringList s, e;
    QString m, d;
    other.PrepareEDoc(stream, s, m, d, e);
    EXPECT_TRUE(QFile::exists(mutex));
  }
  EXPECT_FALSE(QFile::exists(mutex)) << "the end of the server lets go of it";
}

// Answers the next sheet choice once the window shows: check looks at it, then the row is
// chosen (none: cancelled).
class SheetAnswer : public QObject {
 public:
  SheetAnswer(std::optional<int> row, std::function<void(brinly::Tfrm_Sheet&)> check = {}) : row_(row), check_(std::move(check)) {
    startTimer(5);
  }
  bool answered = false;

 protected:
  void timerEvent(QTimerEvent*) override {
    auto* sheet = qobject_cast<brinly::Tfrm_Sheet*>(QApplication::activeModalWidget());
    if (!sheet || answered) return;
    answered = true;
    if (check_) check_(*sheet);
    if (row_) {
      sheet->ListBox_Sheet->setCurrentRow(*row_);
      sheet->Button1->click();
    } else {
      sheet->Button2->click();
    }
  }

 private:
  std::optional<int> row_;
  std::function<void(brinly::Tfrm_Sheet&)> check_;
};

QByteArray reportSet(const QList<std::pair<QString, QByteArray>>& files) {
  brinly::TSvodOtt set;
  for (const auto& [name, data] : files) {
    brinly::SFile* f = set.SFiles.add();
    f->NameF = name;
    f->DataF = QString::fromLatin1(PackBytes(data, true));
  }
  return SerializeObject(set, kXmlDeclaration);
}

TEST_F(PrepareEDoc, ReportSetOfTwoFiles) {
  testsupport::EnsureApplication();
  RecordingProcessLayer processes;
  const QByteArray doc = container({.kind = 90}, QStringLiteral("svod.xml"),
                                   reportSet({{QStringLiteral("a.dbf"), "table a"}, {QStringLiteral("b.dbf"), "table b"}}));
  {
    SheetAnswer answer(1, [](brinly::Tfrm_Sheet& sheet) {
      QStringList entries;
      for (int i = 0; i < sheet.ListBox_Sheet->count(); ++i) entries << sheet.ListBox_Sheet->item(i)->text();
      EXPECT_EQ(entries, QStringList({QStringLiteral("  -  a.dbf"), QStringLiteral("  -  b.dbf")}));
      EXPECT_EQ(sheet.Label2->text(), QStringLiteral("Электронный документ содержит 2 отчета."));
      EXPECT_EQ(sheet.StaticText1->text(), QStringLiteral(" Выберите требуемый отчет."));
      EXPECT_TRUE(sheet.StaticText2->isHidden());
      EXPECT_EQ(sheet.windowTitle(), QStringLiteral("Выбор отчетов для просмотра"));
    });
    const Result r = prepare(doc);
    EXPECT_TRUE(answer.answered);
    EXPECT_TRUE(r.mainPath.isEmpty());
  }
  EXPECT_TRUE(main.ReportSetMode.isEmpty());
  ASSERT_EQ(processes.calls.size(), 1);
  const QString path = work() + QStringLiteral("b.dbf");
  EXPECT_EQ(processes.calls[0].arguments, QStringList{QStringLiteral("-FI") + path});
  brinly::TEDocument back;
  back.LoadFromBytes(readAll(path));
  EXPECT_EQ(back.AttachmentName, QStringLiteral("b.dbf"));
  EXPECT_EQ(back.Data, QByteArray("table b"));
  EXPECT_EQ(back.Card.DocType.DocTypeId, 90);

  // Cancelling shows nothing.
  processes.calls.clear();
  SheetAnswer cancel(std::nullopt);
  EXPECT_TRUE(prepare(doc).mainPath.isEmpty());
  EXPECT_TRUE(cancel.answered);
  EXPECT_TRUE(processes.calls.isEmpty());
  EXPECT_TRUE(main.AttachmentPath.isEmpty());
}

TEST_F(PrepareEDoc, ReportSetsOfFiveFilesOfOneAndOfOddNames) {
  testsupport::EnsureApplication();
  RecordingProcessLayer processes;
  QList<std::pair<QString, QByteArray>> five;
  for (int i = 0; i < 5; ++i) five.append({QStringLiteral("f%1.txt").arg(i), "x"});
  {
    SheetAnswer answer(std::nullopt, [](brinly::Tfrm_Sheet& sheet) {
      EXPECT_EQ(sheet.Label2->text(), QStringLiteral("Электронный документ содержит 5 отчетов."));
    });
    prepare(container({.kind = 119}, QStringLiteral("svod.xml"), reportSet(five)));
    EXPECT_TRUE(answer.answered);
  }

  // One file: the received container goes on as any other.
  const QByteArray one = container({.kind = 90}, QStringLiteral("svod.xml"), reportSet({{QStringLiteral("a.dbf"), "a"}}));
  processes.calls.clear();
  prepare(one);
  ASSERT_EQ(processes.calls.size(), 1);
  EXPECT_EQ(processes.calls[0].arguments, QStringList{QStringLiteral("-FI") + work() + QStringLiteral("svod.xml")});
  EXPECT_EQ(readAll(work() + QStringLiteral("svod.xml")), one);

  // A name with "&", a quote and "<" still gives a container that reads back.
  const QString odd = QStringLiteral("a&b \"1\" <2>.dbf");
  processes.calls.clear();
  {
    SheetAnswer answer(0);
    prepare(container({.kind = 90}, QStringLiteral("svod.xml"), reportSet({{odd, "odd"}, {QStringLiteral("b.dbf"), "b"}})));
  }
  ASSERT_EQ(processes.calls.size(), 1);
  const QString path = processes.calls[0].arguments[0].mid(3);
  EXPECT_EQ(QFileInfo(path).absolutePath() + u'/', work());
  const QByteArray written = readAll(path);
  EXPECT_TRUE(IsWellFormedXMLText(QByteArrayView(written)));
  brinly::TEDocument back;
  back.LoadFromBytes(written);
  EXPECT_EQ(back.AttachmentName, odd);
  EXPECT_EQ(back.Data, QByteArray("odd"));

  // Data that is no XML raises.
  EXPECT_THROW(prepare(container({.kind = 90}, QStringLiteral("svod.xml"), "no xml")), XmlReadError);
  // XML without a set has no files.
  processes.calls.clear();
  prepare(container({.kind = 90}, QStringLiteral("svod.xml"), "<Other/>"));
  EXPECT_EQ(processes.calls.size(), 1);
}

}  // namespace
