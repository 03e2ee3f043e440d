#include "framework/ui/file_operation.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QUrl>
#include <filesystem>
#include <memory>
#include <system_error>

#include "common/msgbox.h"

namespace fs = std::filesystem;

namespace {

fs::path native(const QString& path) { return fs::path(QFile::encodeName(path).toStdString()); }
QString fromNative(const fs::path& path) { return QFile::decodeName(QByteArray::fromStdString(path.string())); }

QString errorText(const std::error_code& ec) { return QString::fromLocal8Bit(ec.message().c_str()); }

// The names of a list, with "*" and "?" of a last part spelled out.
QStringList expand(const QString& list) {
  QStringList out;
  for (const QString& raw : list.split(u';', Qt::SkipEmptyParts)) {
    const QString name = raw.trimmed();
    if (name.isEmpty()) continue;
    const QFileInfo fi(name);
    if (fi.fileName().contains(u'*') || fi.fileName().contains(u'?')) {
      const QDir dir(fi.absolutePath());
      for (const QString& e : dir.entryList({fi.fileName()}, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name))
        out << dir.absoluteFilePath(e);
    } else {
      out << fi.absoluteFilePath();
    }
  }
  return out;
}

QString hiddenTemp(const QString& target) {
  const QFileInfo fi(target);
  return fi.absolutePath() + QStringLiteral("/.%1.%2~").arg(fi.fileName(), QStringLiteral("%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
}

// A file copy under a hidden name beside the target, renamed into place; folders copy
// file by file.
void copyEntry(const fs::path& from, const fs::path& to) {
  if (fs::is_directory(from)) {
    fs::create_directories(to);
    for (const fs::directory_entry& e : fs::directory_iterator(from)) copyEntry(e.path(), to / e.path().filename());
    return;
  }
  const fs::path temp = native(hiddenTemp(fromNative(to)));
  std::error_code ec;
  fs::copy_file(from, temp, fs::copy_options::overwrite_existing, ec);
  if (!ec) fs::rename(temp, to, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(temp, ignored);
    throw fs::filesystem_error("copy", from, to, ec);
  }
}

void moveEntry(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::rename(from, to, ec);
  if (!ec) return;
  if (ec != std::errc::cross_device_link) throw fs::filesystem_error("move", from, to, ec);
  copyEntry(from, to);
  fs::remove_all(from);
}

}  // namespace

QString TFileOperation::TrashFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash");
}

QString TFileOperation::FreeName(const QString& path) {
  const QFileInfo fi(path);
  if (!fi.exists() && !fi.isSymLink()) return path;
  const QString folder = fi.absolutePath();
  const QString name = fi.fileName();
  const qsizetype dot = fi.isDir() ? -1 : name.lastIndexOf(u'.');
  const QString base = dot > 0 ? name.left(dot) : name;
  const QString ext = dot > 0 ? name.mid(dot) : QString();
  for (int n = 2;; ++n) {
    const QString candidate = QStringLiteral("%1/%2 (%3)%4").arg(folder, base, QString::number(n), ext);
    if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink()) return candidate;
  }
}

bool TFileOperation::Execute() {
  aborted_ = false;
  error_.clear();
  const QStringList sources = expand(FilesFrom);
  const QStringList targets = FilesTo.split(u';', Qt::SkipEmptyParts);
  if (sources.isEmpty()) {
    error_ = QStringLiteral("Не указаны файлы");
    return false;
  }
  const bool confirm = !(Flags & fofNoConfirmation);
  const bool quietErrors = Flags & (fofSilent | fofNoConfirmation);
  const bool gui = qobject_cast<QApplication*>(QCoreApplication::instance());

  std::unique_ptr<QProgressDialog> progress;
  if (!(Flags & fofSilent) && gui) {
    progress = std::make_unique<QProgressDialog>(ProgressTitle, QStringLiteral("Отмена"), 0, int(sources.size()));
    progress->setWindowTitle(ProgressTitle);
    progress->setMinimumDuration(0);
    progress->setValue(0);
  }
  auto fail = [&](const QString& text) {
    error_ = text;
    if (!quietErrors) MsgBox(text, QString(), mb::OK | mb::ICONERROR);
    return false;
  };

  if (Operation == foDelete && confirm) {
    const QString what = sources.size() == 1 ? QStringLiteral("\"%1\"").arg(QFileInfo(sources[0]).fileName())
                                             : QStringLiteral("эти объекты (%1)").arg(sources.size());
    const QString question = (Flags & fofAllowUndo) ? QStringLiteral("Переместить %1 в корзину?").arg(what)
                                                    : QStringLiteral("Удалить %1 без возможности восстановления?").arg(what);
    if (!AskYesNo(question, QStringLiteral("Удаление"))) {
      aborted_ = true;
      return false;
    }
  }

  for (int i = 0; i < sources.size(); ++i) {
    if (progress) {
      if (!(Flags & fofSimpleProgress)) progress->setLabelText(QFileInfo(sources[i]).fileName());
      progress->setValue(i);
      QCoreApplication::processEvents();
      if (progress->wasCanceled()) {
        aborted_ = true;
        return false;
      }
    }
    const QString source = sources[i];
    const QFileInfo sfi(source);
    if (!sfi.exists() && !sfi.isSymLink()) return fail(QStringLiteral("Файл \"%1\" не найден").arg(QDir::toNativeSeparators(source)));
    if ((Flags & fofFilesOnly) && sfi.isDir()) continue;
    try {
      if (Operation == foDelete) {
        if (Flags & fofAllowUndo) {
          const QString trash = TrashFolder();
          QDir().mkpath(trash + QStringLiteral("/files"));
          QDir().mkpath(trash + QStringLiteral("/info"));
          const QString inTrash = FreeName(trash + QStringLiteral("/files/") + sfi.fileName());
          const QString info = trash + QStringLiteral("/info/") + QFileInfo(inTrash).fileName() + QStringLiteral(".trashinfo");
          QFile f(info);
          if (!f.open(QIODevice::NewOnly | QIODevice::WriteOnly)) return fail(QStringLiteral("Не удалось переместить \"%1\" в корзину: %2").arg(QDir::toNativeSeparators(source), f.errorString()));
          f.write("[Trash Info]\nPath=" + QUrl::toPercentEncoding(sfi.absoluteFilePath(), "/") + "\nDeletionDate=" +
                  QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1() + "\n");
          f.close();
          try {
            moveEntry(native(source), native(inTrash));
          } catch (...) {
            QFile::remove(info);
            throw;
          }
        } else {
          fs::remove_all(native(source));
        }
        continue;
      }

      QString dest;
      if (Operation == foReName || (Flags & fofMultiDestFiles)) {
        QString to = targets.value(i).trimmed();
        if (to.isEmpty()) return fail(QStringLiteral("Не указано новое имя для \"%1\"").arg(QDir::toNativeSeparators(source)));
        if (QFileInfo(to).isRelative()) to = sfi.absolutePath() + u'/' + to;
        dest = QFileInfo(to).absoluteFilePath();
      } else {
        const QString to = targets.value(0).trimmed();
        if (to.isEmpty()) return fail(QStringLiteral("Не указано, куда копировать"));
        const QFileInfo tfi(to);
        if (tfi.isDir() || to.endsWith(u'/') || sources.size() > 1) {
          if (!tfi.isDir()) {
            if (confirm && !(Flags & fofNoConfirmMkDir) &&
                !AskYesNo(QStringLiteral("Папка \"%1\" не существует. Создать её?").arg(QDir::toNativeSeparators(to)), QString())) {
              aborted_ = true;
              return false;
            }
            QDir().mkpath(to);
          }
          dest = QDir(to).absoluteFilePath(sfi.fileName());
        } else {
          dest = tfi.absoluteFilePath();
        }
      }
      if (dest == sfi.absoluteFilePath() && Operation != foReName) dest = FreeName(dest);
      if (QFileInfo::exists(dest) && dest != sfi.absoluteFilePath()) {
        if (Flags & fofReNameOnCollision) {
          dest = FreeName(dest);
        } else if (confirm) {
          const int answer = MsgBox(QStringLiteral("Файл \"%1\" уже существует. Заменить его?").arg(QDir::toNativeSeparators(dest)),
                                    QStringLiteral("Замена файла"), mb::YESNOCANCEL | mb::ICONQUESTION);
          if (answer == mb::IDCANCEL) {
            aborted_ = true;
            return false;
          }
          if (answer == mb::IDNO) {
            aborted_ = true;
            continue;
          }
        }
      }
      if (Operation == foCopy) copyEntry(native(source), native(dest));
      else moveEntry(native(source), native(dest));
    } catch (const fs::filesystem_error& e) {
      return fail(QStringLiteral("Не удалось выполнить операцию с \"%1\": %2").arg(QDir::toNativeSeparators(source), errorText(e.code())));
    }
  }
  if (progress) progress->setValue(int(sources.size()));
  return true;
}
