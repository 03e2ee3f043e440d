#pragma once
// Termination signals (SIGTERM from the system or the session manager, SIGINT from a terminal)
// turned into a call on the main loop, so that a program ends through its normal end: its
// windows close, its logs are flushed, its connections are detached. The handler serves one
// signal only: a second one ends the program at once, should the first wait behind work that
// does not return.
#include <QList>
#include <QObject>
#include <functional>

// Calls handler on context's thread when one of signals arrives; the handler lives as long
// as context.
void OnTerminationSignals(QObject* context, std::function<void()> handler, const QList<int>& signals);
