#include "core/log_thread.h"

#include <QImage>
#include <QMutex>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QWaitCondition>

#include "common/colour.h"

QPointer<TSRxRTFLogThread> MainLog;
QByteArray LogPicWarn;
QByteArray LogPicError;
QByteArray LogPicGood;

namespace {
// The one signal of all writers: a queued line wakes every writer, and each looks at its own
// ring before it sleeps again, so none misses a line queued for it.
struct LogSignal {
  QMutex mutex;
  QWaitCondition raised;
};
LogSignal& logSignal() {
  static LogSignal s;
  return s;
}

const QString kUntimedPrefix = QStringLiteral("\t  ");
}  // namespace

TSRxRTFLogThread::TSRxRTFLogThread(QTextEdit* richEdit, TSlogFile* logFile) : RichEdit(richEdit), LogFile(logFile) {
  if (richEdit) {
    Font = richEdit->font();
  } else {
    Font = QFont();
    Font.setPointSize(8);
    Font.setBold(false);
    Font.setItalic(false);
  }
  connect(this, &QThread::finished, this, &QObject::deleteLater);
}

TSRxRTFLogThread* TSRxRTFLogThread::StartRTFLog(QTextEdit* richEdit, TSlogFile* logFile) {
  auto* t = new TSRxRTFLogThread(richEdit, logFile);
  t->start();
  return t;
}

void TSRxRTFLogThread::AddLine(const QString& text, std::uint32_t color, bool withTime, int kind) {
  const QString line = withTime ? text : kUntimedPrefix + text;
  QMutexLocker lock(&logSignal().mutex);
  if (stopped_) return;
  Entry e{line, TObjClr{Font, ColorFromBGR(color), withTime, kind}};
  if (Lines.size() < RingSize) {
    Lines.append(std::move(e));
    WriteIndex = int(Lines.size()) - 1;
  } else {
    WriteIndex = (WriteIndex + 1) % RingSize;
    Lines[WriteIndex] = std::move(e);
  }
  // A full ring overwrites its oldest waiting line; the newer ones stay waiting in order.
  pending_ = qMin(pending_ + 1, RingSize);
  logSignal().raised.wakeAll();
}

void TSRxRTFLogThread::Stop() {
  QMutexLocker lock(&logSignal().mutex);
  stopped_ = true;
  logSignal().raised.wakeAll();
}

bool TSRxRTFLogThread::Stopped() const {
  QMutexLocker lock(&logSignal().mutex);
  return stopped_;
}

int TSRxRTFLogThread::Pending() const {
  QMutexLocker lock(&logSignal().mutex);
  return pending_;
}

void TSRxRTFLogThread::run() {
  for (;;) {
    {
      QMutexLocker lock(&logSignal().mutex);
      while (!stopped_ && pending_ == 0) logSignal().raised.wait(&logSignal().mutex);
      if (stopped_ || failed_) return;
    }
    QMetaObject::invokeMethod(this, [this] { ShowNext(); }, Qt::BlockingQueuedConnection);
    QMutexLocker lock(&logSignal().mutex);
    if (failed_) return;
  }
}

void TSRxRTFLogThread::ShowNext() {
  Entry e;
  {
    QMutexLocker lock(&logSignal().mutex);
    if (stopped_ || pending_ == 0) return;
    ReadIndex = (WriteIndex - pending_ + 1 + RingSize) % RingSize;
    if (ReadIndex >= Lines.size()) ReadIndex = 0;
    --pending_;
    e = Lines[ReadIndex];
  }
  try {
    ShowItem(e);
  } catch (const EInOutError&) {
    // A log file that cannot be written ends the writer, as it would end any other.
    QMutexLocker lock(&logSignal().mutex);
    failed_ = true;
    logSignal().raised.wakeAll();
  }
}

void TSRxRTFLogThread::ShowItem(const Entry& e) {
  current_ = e.attrs;
  ShowTime = e.attrs.WithTime;
  switch (e.attrs.Kind) {
    case 0: ShowText(e.line); break;
    case 1: ShowPicture(LogPicWarn, e.line); break;
    case 2: ShowPicture(LogPicError, e.line); break;
    case 3: ShowPicture(LogPicGood, e.line); break;
    default: break;
  }
}

void TSRxRTFLogThread::writeToFile(const QString& line) {
  if (!LogFile) return;
  if (ShowTime)
    LogFile->AddTimed(line);
  else
    LogFile->AddNoTime(line);
}

int TSRxRTFLogThread::paneLines() const {
  const QTextDocument* doc = RichEdit->document();
  return doc->isEmpty() ? 0 : doc->blockCount();
}

void TSRxRTFLogThread::trimPane() {
  const int lines = paneLines();
  if (lines <= MaxLines + 50) return;
  // Cut the first lines away in one go, leaving MaxLines - 1 for the new one to join.
  const int drop = lines - (MaxLines - 1);
  QTextDocument* doc = RichEdit->document();
  QTextCursor c(doc);
  c.movePosition(QTextCursor::Start);
  c.setPosition(doc->findBlockByNumber(drop).position(), QTextCursor::KeepAnchor);
  c.removeSelectedText();
}

void TSRxRTFLogThread::scrollToEnd() {
  QTextCursor c = RichEdit->textCursor();
  c.clearSelection();
  c.movePosition(QTextCursor::End);
  RichEdit->setTextCursor(c);
  if (QScrollBar* bar = RichEdit->verticalScrollBar()) bar->setValue(bar->maximum());
}

void TSRxRTFLogThread::appendToPane(const QString& line, bool freshBlock) {
  QTextCursor c(RichEdit->document());
  c.movePosition(QTextCursor::End);
  if (freshBlock && !RichEdit->document()->isEmpty()) c.insertBlock();
  QTextCharFormat f;
  f.setFont(current_.Font);
  f.setForeground(current_.Color);
  const QString shown = ShowTime ? clock_->now().time().toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("  ") + line : line;
  c.insertText(shown, f);
  scrollToEnd();
}

void TSRxRTFLogThread::ShowText(const QString& line) {
  if (RichEdit) {
    trimPane();
    scrollToEnd();
    appendToPane(line, true);
  }
  writeToFile(line);
}

void TSRxRTFLogThread::ShowPicture(const QByteArray& picture, const QString& line) {
  writeToFile(line);
  if (!RichEdit) return;
  trimPane();
  scrollToEnd();
  // The picture starts a fresh line; an untimed line left last (often an empty one) gives
  // its place to it.
  QTextDocument* doc = RichEdit->document();
  QTextCursor c(doc);
  c.movePosition(QTextCursor::End);
  if (!doc->isEmpty()) {
    if (doc->lastBlock().text().startsWith(kUntimedPrefix)) {
      c.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
      c.removeSelectedText();
    } else {
      c.insertBlock();
    }
  }
  const QImage image = QImage::fromData(picture);
  if (!image.isNull()) c.insertImage(image);
  appendToPane(line, false);
}

TSRxRTFLogThread* TSRxRTFLogThread::StartMainLog(QTextEdit* richEdit, TSlogFile* logFile) {
  static LogPaneSink sink(nullptr);
  TSRxRTFLogThread* t = StartRTFLog(richEdit, logFile);
  MainLog = t;
  sink.SetWriter(t);
  SetLogSink(&sink);
  return t;
}

void LogPaneSink::writeLine(const QString& line) {
  if (writer_ && !writer_->Stopped()) writer_->AddNotice(line);
  else LogToStandardError(line);
}

void LogPaneSink::writeError(const QString& line) {
  if (writer_ && !writer_->Stopped()) writer_->AddError(line);
  else LogToStandardError(line);
}
