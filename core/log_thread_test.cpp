#include "core/log_thread.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFormat>
#include <QUrl>
#include <gtest/gtest.h>
#include <thread>

#include "core/dm.h"
#include "tools/testsupport/testsupport.h"

namespace {

QStringList paneLines(QTextEdit& pane) {
  QStringList out;
  if (pane.document()->isEmpty()) return out;
  for (QTextBlock b = pane.document()->begin(); b.isValid(); b = b.next()) out << b.text();
  return out;
}

// Runs the event loop until the condition holds or five seconds have passed.
template <typename F>
bool waitFor(F done) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

struct Writer {
  QTextEdit pane;
  testsupport::TempDir dir;
  TSlogFile file;
  ManualClock clock{QDateTime(QDate(2026, 12, 12), QTime(2, 4, 35))};
  QPointer<TSRxRTFLogThread> thread;

  Writer() {
    file.SetLogName(dir.file("day.log"));
    file.SetClock(&clock);
    thread = TSRxRTFLogThread::StartRTFLog(&pane, &file);
    thread->SetClock(&clock);
  }
  ~Writer() {
    if (thread) thread->Stop();
    waitFor([&] { return thread.isNull(); });
  }
  bool drained() { return thread && thread->Pending() == 0; }
};

QColor colourAt(QTextEdit& pane, int block) {
  QTextCursor c(pane.document()->findBlockByNumber(block));
  c.movePosition(QTextCursor::EndOfBlock);
  return c.charFormat().foreground().color();
}

TEST(LogPane, ColoursTimesAndTheFile) {
  Writer w;
  w.thread->AddNotice("notice");
  w.thread->AddSuccess("success");
  w.thread->AddError(QStringLiteral("ошибка"));
  w.thread->AddLine("untimed", 0x000000, false, 0);
  ASSERT_TRUE(waitFor([&] { return paneLines(w.pane).size() == 4; }));
  EXPECT_EQ(paneLines(w.pane), (QStringList{"02:04:35  notice", "02:04:35  success", QStringLiteral("02:04:35  ошибка"), "\t  untimed"}));
  EXPECT_EQ(colourAt(w.pane, 0), QColor(0, 0, 255));
  EXPECT_EQ(colourAt(w.pane, 1), QColor(0, 128, 0));
  EXPECT_EQ(colourAt(w.pane, 2), QColor(255, 0, 0));
  const QByteArray expected = "12.12.2026 02:04:35 - notice\r\n12.12.2026 02:04:35 - success\r\n12.12.2026 02:04:35 - "
                              "\xEE\xF8\xE8\xE1\xEA\xE0\r\n\t  untimed\r\n";
  EXPECT_EQ(w.dir.read("day.log"), expected);
}

TEST(LogPane, LinesFromAWorkerThreadArriveInOrder) {
  Writer w;
  std::thread worker([&] {
    for (int i = 0; i < 200; ++i) w.thread->AddLine(QString::number(i), 0, false, 0);
  });
  worker.join();
  ASSERT_TRUE(waitFor([&] { return paneLines(w.pane).size() == 200; }));
  const QStringList lines = paneLines(w.pane);
  for (int i = 0; i < 200; ++i) ASSERT_EQ(lines[i], "\t  " + QString::number(i));
}

// A burst larger than the ring loses only the lines that were overwritten; the newest lines
// the ring holds reach the pane and the file, oldest first.
TEST(LogPane, OverfullRingKeepsItsNewestLinesInOrder) {
  struct Case { int queued; int firstShown; } cases[] = {{300, 1}, {301, 2}, {350, 51}};
  for (const Case& c : cases) {
    Writer w;
    for (int i = 1; i <= c.queued; ++i) w.thread->AddLine(QString::number(i), 0, false, 0);  // nothing shown meanwhile
    ASSERT_TRUE(waitFor([&] { return w.drained(); })) << c.queued;
    QStringList expected;
    for (int i = c.firstShown; i <= c.queued; ++i) expected << "\t  " + QString::number(i);
    EXPECT_EQ(paneLines(w.pane), expected) << c.queued;
    EXPECT_EQ(w.dir.read("day.log").count('\n'), expected.size()) << c.queued;
  }
}

TEST(LogPane, TrimsFrom351To300) {
  Writer w;
  for (int i = 0; i < 351; i += 50) {
    for (int j = i; j < qMin(i + 50, 351); ++j) w.thread->AddLine(QString::number(j), 0, false, 0);
    ASSERT_TRUE(waitFor([&] { return w.drained(); }));
  }
  ASSERT_EQ(paneLines(w.pane).size(), 351);
  w.thread->AddLine("new", 0, false, 0);
  ASSERT_TRUE(waitFor([&] { return w.drained(); }));
  const QStringList lines = paneLines(w.pane);
  ASSERT_EQ(lines.size(), 300);
  EXPECT_EQ(lines.front(), "\t  52");
  EXPECT_EQ(lines.back(), "\t  new");
}

TEST(LogPane, PictureLineTakesThePlaceOfAnUntimedLine) {
  Writer w;
  QImage img(16, 16, QImage::Format_RGB32);
  img.fill(Qt::green);
  QBuffer buf(&LogPicGood);
  buf.open(QIODevice::WriteOnly);
  img.save(&buf, "BMP");
  w.thread->AddLine("", 0, false, 0);
  w.thread->AddLine(QStringLiteral("Работа начата."), 0, true, 3);
  w.thread->AddNotice("next");
  ASSERT_TRUE(waitFor([&] { return w.drained() && paneLines(w.pane).size() == 2; }));
  const QStringList lines = paneLines(w.pane);
  EXPECT_EQ(lines[0], QString(QChar::ObjectReplacementCharacter) + QStringLiteral("02:04:35  Работа начата."));
  EXPECT_EQ(lines[1], "02:04:35  next");
  LogPicGood.clear();
}

// The picture of a line: the image at the start of its block, or a null image.
QImage pictureAt(QTextEdit& pane, int block) {
  QTextCursor c(pane.document()->findBlockByNumber(block));
  c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
  const QTextImageFormat f = c.charFormat().toImageFormat();
  if (!f.isValid()) return {};
  return pane.document()->resource(QTextDocument::ImageResource, QUrl(f.name())).value<QImage>();
}

TEST(LogPane, TheProgramsOwnPicturesStandBeforeTheirLines) {
  Writer w;
  ASSERT_TRUE(TDM::LoadResourceStream(QStringLiteral("GOOD"), LogPicGood));
  ASSERT_TRUE(TDM::LoadResourceStream(QStringLiteral("WARN"), LogPicWarn));
  ASSERT_TRUE(TDM::LoadResourceStream(QStringLiteral("ERR"), LogPicError));
  w.thread->AddLine(QStringLiteral("Работа начата."), 0, true, 3);
  w.thread->AddLine(QStringLiteral("Внимание"), 0, true, 1);
  w.thread->AddLine(QStringLiteral("Ошибка"), 0, true, 2);
  w.thread->AddNotice(QStringLiteral("Текст"));
  ASSERT_TRUE(waitFor([&] { return w.drained() && paneLines(w.pane).size() == 4; }));
  const struct { int block; const QByteArray& picture; } lines[] = {{0, LogPicGood}, {1, LogPicWarn}, {2, LogPicError}};
  for (const auto& l : lines) {
    const QImage shown = pictureAt(w.pane, l.block);
    ASSERT_FALSE(shown.isNull()) << l.block;
    EXPECT_EQ(shown.convertToFormat(QImage::Format_RGB32), QImage::fromData(l.picture).convertToFormat(QImage::Format_RGB32))
        << l.block;
  }
  EXPECT_TRUE(pictureAt(w.pane, 3).isNull());
  EXPECT_EQ(paneLines(w.pane)[1], QString(QChar::ObjectReplacementCharacter) + QStringLiteral("02:04:35  Внимание"));
  LogPicGood.clear();
  LogPicWarn.clear();
  LogPicError.clear();
}

TEST(LogPane, StoppedWriterIgnoresLinesAndEnds) {
  Writer w;
  w.thread->Stop();
  w.thread->AddNotice("late");
  ASSERT_TRUE(waitFor([&] { return w.thread.isNull(); }));
  EXPECT_TRUE(paneLines(w.pane).isEmpty());
}

TEST(LogPane, WithoutPaneLinesGoToTheFileOnly) {
  testsupport::TempDir dir;
  TSlogFile file;
  file.SetLogName(dir.file("a.log"));
  QPointer<TSRxRTFLogThread> t = TSRxRTFLogThread::StartRTFLog(nullptr, &file);
  t->AddLine("a", 0, false, 2);
  t->AddLine("b", 0, false, 0);
  ASSERT_TRUE(waitFor([&] { return t->Pending() == 0 && dir.read("a.log").size() == 12; }));
  EXPECT_EQ(dir.read("a.log"), "\t  a\r\n\t  b\r\n");
  t->Stop();
  waitFor([&] { return t.isNull(); });
}

TEST(LogPane, LogFileThatCannotBeWrittenEndsTheWriter) {
  TSlogFile full;
  full.SetLogName("/dev/full");
  QPointer<TSRxRTFLogThread> t = TSRxRTFLogThread::StartRTFLog(nullptr, &full);
  t->AddNotice("lost");
  EXPECT_TRUE(waitFor([&] { return t.isNull(); }));
}

TEST(LogPane, CommonRoutinesLogThroughTheSink) {
  Writer w;
  LogPaneSink sink(w.thread);
  LogSink* previous = SetLogSink(&sink);
  LogLine("from a routine");
  LogError("failed in a routine");
  SetLogSink(previous);
  ASSERT_TRUE(waitFor([&] { return paneLines(w.pane).size() == 2; }));
  EXPECT_EQ(paneLines(w.pane), (QStringList{"02:04:35  from a routine", "02:04:35  failed in a routine"}));
  EXPECT_EQ(colourAt(w.pane, 0), QColor(0, 0, 255));
  EXPECT_EQ(colourAt(w.pane, 1), QColor(255, 0, 0));
}

TEST(LogPane, MainWriterInstallsItselfAsTheSink) {
  QTextEdit pane;
  testsupport::TempDir dir;
  TSlogFile file;
  file.SetLogName(dir.file("day.log"));
  LogSink* before = SetLogSink(nullptr);
  QPointer<TSRxRTFLogThread> t = TSRxRTFLogThread::StartMainLog(&pane, &file);
  EXPECT_EQ(MainLog, t);
  LogError("refused");
  ASSERT_TRUE(waitFor([&] { return paneLines(pane).size() == 1; }));
  EXPECT_TRUE(paneLines(pane)[0].endsWith("refused"));
  EXPECT_EQ(colourAt(pane, 0), QColor(255, 0, 0));
  // Once the writer has ended, lines still go somewhere instead of nowhere
  t->Stop();
  ASSERT_TRUE(waitFor([&] { return t.isNull(); }));
  testing::internal::CaptureStderr();
  LogLine("after the end");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "after the end\n");
  SetLogSink(before);
}

}  // namespace
