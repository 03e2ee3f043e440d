#pragma once
// Which generation of the crypto service runs on this computer.
#include <QDate>

// True when a process runs whose program file name is "Tessarin.exe", "Tessarin31.exe" or
// "Tessarin33.exe", compared without regard to case. The name is looked for in the kernel's
// short name, the program file and the first two arguments (a Windows program started
// through a loader shows there).
bool IsOldServiceRunning();

// The older generation may be used only before this day, the newer one from it on.
QDate CSCutOverDate();
