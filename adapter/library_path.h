#pragma once
#include <QString>

// The full path of the file this code was loaded from (the shared library when the code runs
// inside it); empty when it cannot be told.
QString LibraryFilePath();
