#include "printserver/server_registration.h"

#include <errno.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/edoc_viewer_client.h"
#include "core/fileutils.h"
#include "core/winapierror.h"

namespace brinly {

namespace {

bool hasSwitch(const QStringList& arguments, QLatin1StringView name) {
  for (const QString& a : arguments)
    if (a.size() > 1 && (a[0] == u'-' || a[0] == u'/') && QStringView(a).mid(1).compare(name, Qt::CaseInsensitive) == 0)
      return true;
  return false;
}

// Characters the bus's reading of an Exec line takes as they are.
bool plainExecChar(QChar c) {
  if (c.unicode() >= 0x80) return true;
  if (c.isLetterOrNumber()) return true;
  return QStringView(u"/._-+,:@%=").contains(c);
}

}  // namespace

CommandLine ParseCommandLine(const QStringList& arguments) {
  CommandLine line;
  line.install = !arguments.isEmpty() && arguments.first() == u"/inst";
  if (hasSwitch(arguments, QLatin1StringView("AUTOMATION")) || hasSwitch(arguments, QLatin1StringView("EMBEDDING")))
    line.mode = StartMode::Automation;
  else if (hasSwitch(arguments, QLatin1StringView("REGSERVER")))
    line.mode = StartMode::RegServer;
  else if (hasSwitch(arguments, QLatin1StringView("UNREGSERVER")))
    line.mode = StartMode::UnregServer;
  return line;
}

QString ServiceFilePath() {
  QString data = qEnvironmentVariable("XDG_DATA_HOME");
  if (data.isEmpty() || QDir::isRelativePath(data)) data = QDir::homePath() + QStringLiteral("/.local/share");
  return data + QStringLiteral("/dbus-1/services/") + CoEDocViewer::kService + QStringLiteral(".service");
}

QString ServiceExecWord(const QString& program) {
  if (!program.isEmpty() && std::all_of(program.begin(), program.end(), plainExecChar)) return program;
  return u'\'' + QString(program).replace(u'\'', QStringLiteral("'\\''")) + u'\'';
}

QByteArray ServiceFileText(const QString& program) {
  if (program.contains(u'\n') || program.contains(u'\r') || program.contains(QChar(0)))
    throw EWinAPIError(EINVAL, QStringLiteral("Путь программы \"%1\" нельзя записать в файл службы").arg(program));
  return (QStringLiteral("[D-BUS Service]\nName=") + CoEDocViewer::kService + QStringLiteral("\nExec=") +
          ServiceExecWord(program) + QStringLiteral(" -Embedding\n"))
      .toUtf8();
}

void RegisterServer(const QString& program) {
  const QByteArray text = ServiceFileText(program);
  const QString path = ServiceFilePath();
  QFile current(path);
  if (current.open(QIODevice::ReadOnly) && current.readAll() == text) return;
  current.close();
  const QString folder = QFileInfo(path).absolutePath();
  std::error_code made;
  std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(folder).toStdString()), made);
  if (made) throw EWinAPIError::ForFile(made.value(), folder);
  WriteFileAtomically(path, text);
}

void UnregisterServer() {
  const QString path = ServiceFilePath();
  if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT) throw EWinAPIError::ForFile(errno, path);
}

}  // namespace brinly
