#include "mail/mail_folder_check.h"

#include <QDir>
#include <QFileInfo>

#include "mail/file_ready.h"
#include "mail/mail_listener.h"

QString DefaultMailMasks(const QString& ownerUnp) {
  const QString u = ownerUnp.trimmed();
  const QStringList masks = {u'?' + u + QStringLiteral("????.000"),  u'?' + u + QStringLiteral("?????.000"),
                             u'?' + u + QStringLiteral("????.EDI"),  u'?' + u + QStringLiteral("?????.EDI"),
                             u'?' + u + QStringLiteral("????.???"),  u'?' + u + QStringLiteral("?????.???"),
                             QStringLiteral("msg") + u + QStringLiteral("?????.???"),
                             QStringLiteral("??????????0001.???"),   QStringLiteral("ORVANE*.UPD"),
                             QStringLiteral("*.XML"),                QStringLiteral("*.CRL"),
                             QStringLiteral("*.CER")};
  return masks.join(u';') + u';';
}

namespace {

// The files of one folder that the masks match, mask by mask; the number listed.
int processFolder(TMailListener& listener, const QString& folder, const QStringList& masks, const Clock& clock,
                  QStringList& done) {
  if (!QFileInfo(folder).isDir()) QDir().mkpath(folder);
  int count = 0;
  for (const QString& mask : masks) {
    QStringList files;
    FindMailFiles(folder, mask, files);
    count += int(files.size());
    for (const QString& file : files) {
      // A file met again by a later mask was moved meanwhile unless it failed to move.
      if (!QFileInfo::exists(file) || !IsMailFileReady(file, clock)) continue;
      listener.ProcessFile(file);
      done << file;
    }
  }
  return count;
}

}  // namespace

bool CheckListenerFolders(TMailListener& listener, const QString& masks, bool verbose, const Clock& clock,
                          QStringList* processed) {
  if (listener.Busy) return false;
  listener.Busy = true;
  struct Idle {
    TMailListener& l;
    ~Idle() { l.Busy = false; }
  } idle{listener};
  const QStringList maskList = masks.split(u';', Qt::SkipEmptyParts);
  const QStringList entries = listener.InFolders.Strings();
  for (const QString& entry : entries) listener.PrepareInFolder(TMailListener::GetInFolderPath(entry));
  bool result = false;
  QStringList done;
  for (const QString& entry : entries) {
    const QString folder = TMailListener::GetInFolderPath(entry);
    if (verbose) listener.DoProgress(lmInfo, QStringLiteral("Загрузка почты из каталога:  ") + folder.trimmed());
    if (processFolder(listener, folder, maskList, clock, done) > 0) result = true;
  }
  if (processed) *processed << done;
  if (verbose) {
    if (result && !done.isEmpty()) {
      listener.DoProgress(lmInfo, QStringLiteral("Почта проверена. Загружены файлы:"));
      for (const QString& file : done) listener.DoProgress(lmInfo, QFileInfo(file).fileName());
    } else if (!result) {
      listener.DoProgress(lmInfo, QStringLiteral("Почта проверена - нет файлов для загрузки"));
    }
  }
  return result;
}
