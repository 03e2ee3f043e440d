#pragma once
// Whether an incoming mail file may be taken now. A file that is still being copied into an
// incoming folder must not be read half-way: it is left for the next check, without a message.
#include <QString>

#include "core/clock.h"

// A file counts as finished when nothing has changed it for this long.
inline constexpr qint64 kMailFileQuietMs = 2000;

// Ready when the file can be opened for exclusive reading (CanOpenExclusive), is none of the
// program's own temporary files, was last modified at least kMailFileQuietMs before the
// clock's now, and no process holds it open for writing. The last test takes a read lease,
// which the kernel refuses while any writer has the file open; where the file system or the
// rights grant no leases at all, that test is passed.
bool IsMailFileReady(const QString& fileName, const Clock& clock);
