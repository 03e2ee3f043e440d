#pragma once
// Lines for the main log from windows that load files (e-documents, contracts, reference
// data) and from any thread: a window adds the text with its kind and signals the event; the
// lines then reach the main log one by one, in order, on the user-interface thread. The FTP
// window starts the queue when it is made and stops it when the user closes it.
//
// Kinds and how the main log shows them: none or 0 a notice, 1 an error, 2 a notice, 3 a
// plain line, any other value a notice.
#include <QMutex>
#include <QString>
#include <QVector>
#include <functional>
#include <optional>

class TMessageQueue {
 public:
  // Where a line goes: kind 1 a notice, 2 an error, others plain (TfrmMain::AddLogLine).
  using Sink = std::function<void(int kind, const QString& text)>;

  // Any thread.
  void Add(const QString& text, std::optional<int> kind = std::nullopt);
  int Count() const;
  // The main log's kind of a queued line's kind.
  static int MainLogKind(std::optional<int> kind);

  // The main window installs its AddLogLine; without a sink lines wait.
  void SetSink(Sink sink);
  // Started: a signalled event hands the waiting lines over on the user-interface thread.
  void Start();
  void Stop();
  bool Running() const;
  // Writes every waiting line to the sink, oldest first; user-interface thread.
  void Drain();
  // Back to the state at load, for tests.
  void Reset();

 private:
  friend class TMessageQueueEvent;
  void signal();

  mutable QMutex mutex_;
  QVector<std::pair<QString, std::optional<int>>> lines_;
  Sink sink_;
  bool running_ = false;
  bool posted_ = false;
};

// The queue's event: SetEvent from any thread wakes the hand-over once; it is reset when the
// queue has been drained.
class TMessageQueueEvent {
 public:
  void SetEvent();
  bool Signalled() const;
};

extern TMessageQueue MessageQueue;
extern TMessageQueueEvent MessageQueueEvent;
