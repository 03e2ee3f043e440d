#pragma once
#include <QString>

// The folder that holds the running executable: everything the program keeps "beside
// itself" (settings files, the adapter library, logs) lives there. An installation or a
// test may set another one.
QString ProgramFolder();
void SetProgramFolder(const QString& folder);
