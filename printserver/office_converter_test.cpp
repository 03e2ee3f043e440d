// The converter's command line and its end at the time-out, seen through the recording
// process layer (the real LibreOffice runs in the OfficeConversion suite).
#include "printserver/office_converter.h"

#include <gtest/gtest.h>

#include <QDir>

#include "common/process_fake.h"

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

}  // namespace
