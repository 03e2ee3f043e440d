#pragma once
// The journal of a load station: one line per finished step (when, what, which document, the
// result, how long it took, the details), each written through to the disk before the next
// step begins, so that a station killed at any moment leaves the steps it finished and no
// other. The run's checker reads the journals back.
#include <QList>
#include <QString>
#include <QStringList>

namespace loadstation {

struct JournalLine {
  qint64 at = 0;      // milliseconds since the epoch
  QString step;       // enter, edit, sign, form, receive, pause, fault, reconnect, start, end
  int doc = 0;        // the document's id, 0 for none
  QString result;     // done, failed, locked, readonly, timeout
  qint64 ms = 0;      // the step's duration
  QString detail;     // "key=value" entries separated by blanks, or a text
  QString station;    // the journal's station (filled by ReadJournal)

  // The value of "key=value" in detail; empty when absent.
  QString Value(const QString& key) const;
};

class Journal {
 public:
  explicit Journal(const QString& path);
  ~Journal();
  Journal(const Journal&) = delete;
  Journal& operator=(const Journal&) = delete;
  bool ok() const { return fd_ >= 0; }
  // Appends the line and waits until it is on the disk.
  void Write(const QString& step, int doc, const QString& result, qint64 ms, const QString& detail = {});

 private:
  int fd_ = -1;
};

// The lines of a journal file in order; a last line cut short by a kill is left out.
QList<JournalLine> ReadJournal(const QString& path, const QString& station);

}  // namespace loadstation
