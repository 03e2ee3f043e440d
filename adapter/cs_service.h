#pragma once
// Which generation of the crypto service runs on this computer.
#include <QDate>
#include <QString>

// True when a process runs whose program file name is "Tessarin.exe", "Tessarin31.exe" or
// "Tessarin33.exe", compared without regard to case. procRoot is the process file system
// (tests give a folder of their own).
bool IsOldServiceRunning(const QString& procRoot = QStringLiteral("/proc"));

// The older generation may be used only before this day, the newer one from it on.
QDate CSCutOverDate();
