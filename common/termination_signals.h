#pragma once
// Termination signals (SIGTERM from the system or the session manager, SIGINT from a terminal)
// turned into a call on the main loop, so that a program ends through its normal end: its
// windows close, its logs are flushed, its connections are detached. The handler serves one
// signal only: a second one ends the program at once, should the first wait behind work that
// does not return, unless the program asks for every signal to be taken the same way.
#include <QList>
#include <QObject>
#include <functional>

enum class TerminationRepeat {
  EndsAtOnce,  // a second signal takes the default action
  SameWay,     // every signal calls the handler again
};

// Calls handler on context's thread when one of signals arrives; the handler lives as long
// as context. inSignal, when given, runs in the signal handler itself (it must be
// async-signal-safe), for work that must not wait for the main loop.
void OnTerminationSignals(QObject* context, std::function<void()> handler, const QList<int>& signals,
                          TerminationRepeat repeat = TerminationRepeat::EndsAtOnce,
                          void (*inSignal)() noexcept = nullptr);
