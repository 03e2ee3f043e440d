#pragma once
// The folder check of a listener as the mail data module runs it: every incoming folder is
// created when missing and its files are taken mask by mask, each ready file through the
// listener's ProcessFile. The mail data module reaches it through its FolderCheck, so that the
// treasury listener's own check can take its place.
#include <QString>
#include <QStringList>

#include "core/clock.h"

class TMailListener;

// The treasury masks for the owner's registration number, in the order a check takes them.
QString DefaultMailMasks(const QString& ownerUnp);

// The check: false at once while the listener is busy (Busy is set for its length). With
// verbose, each folder is logged before it is read and the check ends with its summary line.
// True when a folder held files that matched. The files handed to ProcessFile are appended to
// processed when given; a file that is not ready yet stays for the next check.
bool CheckListenerFolders(TMailListener& listener, const QString& masks, bool verbose, const Clock& clock,
                          QStringList* processed = nullptr);
