// The converter's command line and its end at the time-out, seen through the recording
// process layer (the real LibreOffice runs in the OfficeConversion suite).
#include "printserver/office_converter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include "common/process_fake.h"
#include "printserver/print_jobs.h"
#include "printserver/print_server_test_helpers.h"

namespace {

using brinly::OfficeConverter;

TEST(ConverterCalls, AnArgumentVectorInAGroupOfItsOwnEndedAtTheTimeOut) {
  const struct {
    const char* name;
    int slices;  // how long the converter runs, in wait slices of 100 ms of the clock
    bool ended;
  } rows[] = {{"ends in time", 2, false}, {"runs past the time-out", 5, true}};
  for (const auto& row : rows) {
    RecordingProcessLayer processes;
    processes.slicesBeforeEnd = row.slices;
    ManualClock clock;
    OfficeConverter converter;
    converter.SetClock(&clock);
    converter.Program = QStringLiteral("/opt/office/soffice");
    converter.TimeoutMs = 250;
    converter.WhileRunning = [&] { clock.advanceMs(100); };

    EXPECT_FALSE(converter.Convert(QStringLiteral("/w/my note.txt"), QStringLiteral("pdf"), OfficeConverter::kText1251Filter))
        << row.name << ": the recorded run leaves no file";
    ASSERT_EQ(processes.calls.size(), row.ended ? 2 : 1) << row.name;
    const RecordingProcessLayer::Call& run = processes.calls[0];
    EXPECT_EQ(run.kind, QStringLiteral("run"));
    EXPECT_TRUE(run.group) << row.name;
    EXPECT_EQ(run.program, QStringLiteral("/opt/office/soffice"));
    ASSERT_EQ(run.arguments.size(), 8) << row.name;
    EXPECT_EQ(run.arguments.mid(0, 6),
              QStringList({QStringLiteral("--headless"),
                           QStringLiteral("-env:UserInstallation=file://") + OfficeConverter::ProfileFolder(),
                           QStringLiteral("--infilter=Text (encoded):MS_1251"), QStringLiteral("--convert-to"),
                           QStringLiteral("pdf"), QStringLiteral("--outdir")}))
        << row.name;
    EXPECT_TRUE(run.arguments[6].startsWith(QDir::tempPath() + QStringLiteral("/brinly-office-"))) << row.name;
    EXPECT_NE(run.arguments[6], OfficeConverter::ProfileFolder());
    EXPECT_EQ(run.arguments[7], QStringLiteral("/w/my note.txt"));
    if (row.ended) {
      EXPECT_EQ(processes.calls[1].kind, QStringLiteral("end"));
      EXPECT_EQ(processes.calls[1].pid, 4242);
      EXPECT_TRUE(processes.calls[1].group) << "the whole group, with what the launcher started";
    }
  }
  EXPECT_TRUE(QDir(OfficeConverter::ProfileFolder()).exists());
}

// The print server ends during a conversion: the converter and its child are ended at once, its
// folder goes, and the job learns of it; no further conversion starts.
TEST(ConverterCalls, AnInterruptedConversionEndsItsProcessesAndFolder) {
  struct Resume {
    ~Resume() { brinly::ResumeJobs(); }
  } resume;
  testsupport::TempDir dir;
  OfficeConverter converter;
  converter.Program = brinly_test::FakeConverter(dir, QStringLiteral("hang"));
  dir.write(QStringLiteral("note.odt"), "odt");
  int slices = 0;
  converter.WhileRunning = [&] {
    // The converter has written down its ids before it is interrupted.
    if (++slices == 3) brinly::InterruptJobs();
  };
  QElapsedTimer took;
  took.start();
  EXPECT_THROW(converter.Convert(dir.file(QStringLiteral("note.odt")), QStringLiteral("pdf")), brinly::EJobInterrupted);
  EXPECT_LT(took.elapsed(), 3000);
  const qint64 shell = dir.read(QStringLiteral("office-hang.pid")).trimmed().toLongLong();
  const qint64 child = dir.read(QStringLiteral("office-hang.child")).trimmed().toLongLong();
  ASSERT_GT(shell, 1);
  ASSERT_GT(child, 1);
  EXPECT_FALSE(brinly_test::ProcessAlive(shell));
  EXPECT_FALSE(brinly_test::ProcessAlive(child)) << "the converter's child was ended too";
  const QStringList arguments = QString::fromUtf8(dir.read(QStringLiteral("office-hang.args"))).split(u'\n');
  const qsizetype outdir = arguments.indexOf(QStringLiteral("--outdir"));
  ASSERT_GE(outdir, 0);
  EXPECT_FALSE(QFileInfo::exists(arguments.value(outdir + 1))) << "the run's folder is left";

  // Until the jobs resume, nothing more is started.
  QFile::remove(dir.file(QStringLiteral("office-hang.args")));
  EXPECT_THROW(converter.Convert(dir.file(QStringLiteral("note.odt")), QStringLiteral("pdf")), brinly::EJobInterrupted);
  EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("office-hang.args"))));
}

}  // namespace
