#include "core/clock_wait.h"

#include <QCoreApplication>
#include <QThread>

void ClockWait::Wait(int ms) const {
  const QDateTime deadline = clock_.now().addMSecs(ms);
  int paused = 0;
  while (paused < ms && clock_.now() < deadline) {
    const int slice = qMin(sliceMs_, ms - paused);
    if (pause_) {
      pause_(slice);
    } else {
      QThread::msleep(unsigned(slice));
      QCoreApplication::processEvents();
    }
    paused += slice;
  }
}
