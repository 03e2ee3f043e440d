#include "mail/ftp_transfer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "common/winutils.h"
#include "core/dm.h"
#include "core/fileutils.h"
#include "core/ftp_state.h"
#include "core/log_thread.h"
#include "core/secret.h"
#include "framework/ui/file_operation.h"

namespace {

const QString kTestServerName = QStringLiteral("$$$tst.txt");

QString ftpMessage(const std::exception& e) {
  if (const auto* f = dynamic_cast<const EFtpError*>(&e)) return f->message();
  return QString::fromUtf8(e.what());
}

}  // namespace

QString MakeTempFileName(const QString& computerName) {
  QString name = SecEncrypt(QStringLiteral("qzfo"), computerName.left(15)) + QStringLiteral(".~tmp");
  for (const QChar c : QStringLiteral("\\/:*?<>|!")) name.remove(c);
  return name;
}

QString MakeTempFileName() { return MakeTempFileName(LocalComputerName()); }

FtpLogLine FtpLogTo(TSRxRTFLogThread* writer) {
  if (!writer) return {};
  return [writer](const QString& text, std::uint32_t color) { writer->AddLine(text, color, true, 0); };
}

TFtpTransfer::TFtpTransfer(TFtpClient& client, FtpLogLine ftpLog, FtpLogLine mainLog)
    : client_(client), ftpLog_(std::move(ftpLog)), mainLog_(std::move(mainLog)) {
  client_.OnStatus = [this](const QString& text) { ftpPlain(text); };
}

TFtpTransfer::~TFtpTransfer() { client_.OnStatus = nullptr; }

QString TFtpTransfer::WithBackslash(const QString& folder) {
  if (folder.isEmpty() || folder.endsWith(u'\\') || folder.endsWith(u'/')) return folder;
  return folder + u'\\';
}

void TFtpTransfer::ftpLine(const QString& text, std::uint32_t color) {
  if (ftpLog_) ftpLog_(text, color);
}
void TFtpTransfer::ftpPlain(const QString& text) { ftpLine(text, ftpcolor::Plain); }
void TFtpTransfer::ftpSuccess(const QString& text) { ftpLine(text, ftpcolor::Success); }
void TFtpTransfer::ftpNotice(const QString& text) { ftpLine(text, ftpcolor::Notice); }
void TFtpTransfer::ftpError(const QString& text) { ftpLine(text, ftpcolor::Error); }
void TFtpTransfer::mainLine(const QString& text, std::uint32_t color) {
  if (mainLog_) mainLog_(text, color);
}
void TFtpTransfer::mainNotice(const QString& text) { mainLine(text, ftpcolor::Notice); }
void TFtpTransfer::mainError(const QString& text) { mainLine(text, ftpcolor::Error); }

bool TFtpTransfer::takeBusy() {
  if (AppClosing) return false;
  bool idle = false;
  return FtpBusy.compare_exchange_strong(idle, true);
}

void TFtpTransfer::releaseBusy() {
  if (!Abandoned || !*Abandoned) FtpBusy = false;
}

void TFtpTransfer::step() {
  if (OnStep) OnStep();
}

bool TFtpTransfer::ConnectFtp(bool reconnect) {
  if (client_.Connected() && reconnect) client_.Disconnect();
  if (client_.Connected()) return true;
  client_.Host = Options.Host;
  client_.Port = Options.Port;
  client_.UserName = Options.UserName;
  client_.Password = Options.Password;
  try {
    client_.Connect();
  } catch (const std::exception& e) {
    const QString message = ftpMessage(e);
    ftpError(message);
    mainError(QStringLiteral("Ftp: ") + message);
    return false;
  }
  ftpSuccess(QStringLiteral("FTP Connected"));
  ftpNotice(QStringLiteral("host: ") + Options.Host + QStringLiteral(" User: ") + Options.UserName);
  return true;
}

bool TFtpTransfer::PutFiles(const QString& localFolder) {
  if (!takeBusy()) return false;
  bool failed = false;
  if (!ConnectFtp(true)) {
    failed = true;
  } else {
    ftpPlain(QStringLiteral("Отправка файлов... "));
    TFindFile find;
    find.Recurse = false;
    find.SetDirectory(localFolder);
    find.Execute();
    QStringList files;
    for (const QString& file : find.Files()) {
      const QString name = QFileInfo(file).fileName();
      // Packets that the mail listener still copies in, and the connection test's file.
      if (IsTemporaryFileName(name) || name == Options.TempName) continue;
      files << file;
    }
    if (files.isEmpty()) {
      ftpPlain(QStringLiteral("Нет файлов для отправки. "));
      mainLine(QStringLiteral("Ftp: Нет файлов для отправки. "), ftpcolor::Schedule);
    }
    const QString folder = WithBackslash(Options.FolderOutFTP);
    // A name beyond ASCII goes in the bytes the server keeps its names in: windows-1251 unless
    // its listing shows UTF-8.
    for (const QString& file : files) {
      bool ascii = true;
      for (QChar c : QFileInfo(file).fileName()) ascii = ascii && c.unicode() < 0x80;
      if (ascii) continue;
      try {
        client_.List(folder);
      } catch (const std::exception&) {
        // The upload that follows says what is wrong with the folder.
      }
      break;
    }
    for (const QString& file : files) {
      const QString name = QFileInfo(file).fileName();
      ftpPlain(QStringLiteral("Передача файла: ") + file + QStringLiteral(" ... "));
      try {
        client_.Upload(file, TFtpClient::JoinPath(folder, Options.TempName), TFtpClient::JoinPath(folder, name));
        TFileOperation del;
        del.Operation = foDelete;
        del.Flags = fofNoConfirmation | fofSilent;
        del.FilesFrom = file;
        if (!del.Execute() || QFileInfo::exists(file))
          throw std::runtime_error(
              (QStringLiteral("Файл передан, но не удален из каталога: ") + file +
               (del.LastError().isEmpty() ? QString() : QStringLiteral(" (") + del.LastError() + u')'))
                  .toStdString());
      } catch (const std::exception& e) {
        const QString message = ftpMessage(e);
        ftpError(message);
        mainError(QStringLiteral("Ftp: ") + message);
        failed = true;
        break;
      }
      if (AppClosing) break;
      ++SentCount;
      ftpSuccess(QStringLiteral("Файл передан: ") + name);
      mainLine(QStringLiteral("Ftp: файл передан в Ostrel: ") + folder + name, ftpcolor::Done);
    }
  }
  // Every command names its whole path, so there is no folder to climb back out of.
  client_.Disconnect();
  releaseBusy();
  return !failed;
}

bool TFtpTransfer::GetFiles(const QString& localFolder) {
  if (!takeBusy()) return false;
  ReceivedCount = 0;
  bool failed = false;
  if (!ConnectFtp(true)) {
    failed = true;
  } else {
    failed = !getFolder(client_.RawPath(Options.FolderInFTP), localFolder);
    if (ReceivedCount == 0 && !failed) mainLine(QStringLiteral("Ftp: Нет файлов для приема."), ftpcolor::Schedule);
  }
  client_.Disconnect();
  releaseBusy();
  return !failed;
}

namespace {

// What was known of a server file when its download began, kept beside the partial file: a
// later download resumes only the same file, never another one that took its name.
struct DownloadState {
  qint64 size = -1;
  QDateTime modified;
  bool known() const { return size >= 0 && modified.isValid(); }
  bool operator==(const DownloadState& o) const { return size == o.size && modified == o.modified; }
};

QString stateFileOf(const QString& target) { return CopyTemporaryName(target + QStringLiteral(".~ftp")); }

DownloadState readState(const QString& path) {
  DownloadState s;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return s;
  for (const QByteArray& line : f.readAll().split('\n')) {
    const QByteArray value = line.mid(line.indexOf('=') + 1).trimmed();
    if (line.startsWith("size=")) {
      bool ok = false;
      const qint64 v = value.toLongLong(&ok);
      if (ok) s.size = v;
    } else if (line.startsWith("modified=")) {
      s.modified = QDateTime::fromString(QString::fromLatin1(value), Qt::ISODate);
    }
  }
  return s;
}

void writeState(const QString& path, const DownloadState& s) {
  WriteFileAtomically(path, "size=" + QByteArray::number(s.size) + "\nmodified=" +
                                s.modified.toUTC().toString(Qt::ISODate).toLatin1() + '\n',
                      WriteDurability::Unsynced);
}

}  // namespace

bool TFtpTransfer::getFolder(const QByteArray& serverFolder, const QString& localFolder) {
  auto fail = [this](const QString& message) {
    ftpError(message);
    mainError(QStringLiteral("Ftp: ") + message);
    return false;
  };
  QList<FtpListEntry> entries;
  try {
    entries = client_.ListRaw(serverFolder);
  } catch (const std::exception& e) {
    return fail(ftpMessage(e));
  }
  if (!QFileInfo(localFolder).isDir())
    return fail(QStringLiteral("Нет входящего каталога: ") + QDir::toNativeSeparators(localFolder));
  const QString shownFolder = WithBackslash(Options.FolderInFTP);
  for (const FtpListEntry& entry : entries) {
    if (AppClosing) break;
    const QString& name = entry.Name;
    if (entry.Type == FtpListEntry::File) {
      if (!IsPlainFtpName(name) || entry.RawName.contains('/') || entry.RawName.contains('\\')) {
        // Its download or deletion would reach another path: it stays on the server.
        const QString message = QStringLiteral("Ftp: недопустимое имя файла на сервере: ") + name;
        ftpError(message);
        mainError(message);
        continue;
      }
      const QString target = QDir(localFolder).filePath(name);
      if (QFileInfo::exists(target)) {
        // The mail check has not taken the earlier one yet; the next download takes this one.
        mainNotice(QStringLiteral("Ftp: файл ") + name + QStringLiteral(" уже есть во входящем каталоге, получение отложено."));
        continue;
      }
      ftpPlain(QStringLiteral("Получение файла: ") + name + QStringLiteral(" ... "));
      mainLine(QStringLiteral("Ftp: получение файла: ") + name + QStringLiteral(" ... "), ftpcolor::Schedule);
      const QString partial = CopyTemporaryName(target);
      const QString stateFile = stateFileOf(target);
      // The server's own bytes of the name: the commands must name the file the listing showed.
      const QByteArray remote = TFtpClient::JoinRaw(serverFolder, entry.RawName);
      try {
        DownloadState now;
        client_.Stat(remote, now.size, now.modified);
        if (now.size < 0) now.size = entry.Size;
        // Only the partial file of this very server file is resumed: same size and time as when
        // its download began. Anything else is received whole again.
        qint64 resumeFrom = QFileInfo(partial).isFile() ? QFileInfo(partial).size() : 0;
        if (resumeFrom > 0 && !(now.known() && readState(stateFile) == now && resumeFrom < now.size)) {
          QFile::remove(partial);
          resumeFrom = 0;
        }
        if (resumeFrom == 0) {
          if (now.known())
            writeState(stateFile, now);
          else
            QFile::remove(stateFile);
        }
        client_.DownloadRaw(remote, partial, resumeFrom);
        if (now.size >= 0 && QFileInfo(partial).size() != now.size)
          throw std::runtime_error((QStringLiteral("Файл принят не полностью: ") + name).toStdString());
        if (QFileInfo::exists(target) || !QFile::rename(partial, target))
          throw std::runtime_error((QStringLiteral("Не удалось поместить принятый файл во входящий каталог: ") +
                                    QDir::toNativeSeparators(target))
                                       .toStdString());
        QFile::remove(stateFile);
        client_.DeleteRaw(remote);
      } catch (const std::exception& e) {
        // A broken connection keeps the partial file for the next download; an aborted
        // transfer or a name the server refused leaves nothing behind.
        const auto* f = dynamic_cast<const EFtpError*>(&e);
        if ((f && (f->Aborted() || TFtpClient::Refused(*f))) || client_.Aborted()) {
          QFile::remove(partial);
          QFile::remove(stateFile);
        }
        return fail(ftpMessage(e));
      }
      ++ReceivedCount;
      ftpSuccess(QStringLiteral("Получение файла: ") + name + QStringLiteral(" ... "));
      mainLine(QStringLiteral("Ftp: Файл принят из Ostrel. Ftp:") + shownFolder + name, ftpcolor::Done);
    } else if (entry.Type == FtpListEntry::Directory) {
      if (!Options.SubFolders || !IsPlainFtpName(name)) continue;
      if (!Options.SubFolderNames.contains(name, Qt::CaseInsensitive)) continue;
      ftpLine(QStringLiteral("Чтение каталога: ") + name + QStringLiteral(" ... "), ftpcolor::Folder);
      if (!getFolder(TFtpClient::JoinRaw(serverFolder, entry.RawName), localFolder)) return false;
    }
  }
  return true;
}

void TFtpTransfer::TestConnection(const QString& localOutFolder, const QString& pathIn, const QString& pathOut) {
  const QString frame = QStringLiteral("------------------");
  ftpSuccess(frame);
  const QString testFile = QDir(localOutFolder).filePath(Options.TempName);
  bool created = false;
  try {
    client_.Disconnect();
    client_.Host = Options.Host;
    client_.Port = Options.Port;
    client_.UserName = Options.UserName;
    client_.Password = Options.Password;
    client_.Connect();
    ftpSuccess(QStringLiteral("FTP Connected"));
    ftpNotice(QStringLiteral("host: ") + Options.Host + QStringLiteral(" User: ") + Options.UserName);
    WriteFileAtomically(testFile, QByteArray(1024, char(0x55)), WriteDurability::Unsynced);
    created = true;
    ftpSuccess(QStringLiteral("Тестовый файл создан: ") + QDir::toNativeSeparators(testFile) + QStringLiteral(" - Ok."));
    const struct {
      const char* caption;
      const QString& folder;
    } folders[] = {{"Проверка каталога входящих сообщений: ", pathIn},
                   {"Проверка каталога исходящих сообщений: ", pathOut}};
    for (const auto& f : folders) {
      ftpSuccess(QString());
      ftpLine(QString::fromUtf8(f.caption) + f.folder, ftpcolor::Purple);
      if (!testFolder(WithBackslash(f.folder), testFile)) throw std::runtime_error(std::string());
      ftpLine(QStringLiteral("Проверка успешно завершена."), ftpcolor::Purple);
    }
    QFile::remove(testFile);
    if (!QFileInfo::exists(testFile))
      ftpSuccess(QStringLiteral("Тестовый файл удален: ") + QDir::toNativeSeparators(testFile) + QStringLiteral(" - Ok."));
  } catch (const std::exception& e) {
    const QString message = ftpMessage(e);
    if (!message.isEmpty()) ftpError(message);
    if (created) QFile::remove(testFile);
  }
  client_.Disconnect();
  ftpLine(QStringLiteral("Тест закончен."), ftpcolor::Purple);
  ftpSuccess(frame);
  ftpPlain(QString());
}

bool TFtpTransfer::testFolder(const QString& folder, const QString& testFile) {
  try {
    step();
    client_.CheckFolder(folder);
    ftpSuccess(QStringLiteral("ChDir: ") + folder);
    step();
    const QString temp = TFtpClient::JoinPath(folder, Options.TempName);
    client_.Upload(testFile, temp);
    ftpSuccess(QStringLiteral("Ftp PUT: From - ") + QDir::toNativeSeparators(testFile) + QStringLiteral(" TO - ") +
               Options.TempName);
    step();
    client_.Rename(temp, TFtpClient::JoinPath(folder, kTestServerName));
    ftpSuccess(QStringLiteral("Ftp REN: From - ") + folder + Options.TempName + QStringLiteral(" TO - ") + folder +
               kTestServerName);
    step();
    bool listed = false;
    for (const FtpListEntry& e : client_.List(folder))
      if (e.Type == FtpListEntry::File && e.Name == kTestServerName) listed = true;
    if (!listed) {
      ftpError(QStringLiteral("Тестовый файл не найден на сервере: ") + folder + kTestServerName);
      return false;
    }
    step();
    client_.Delete(TFtpClient::JoinPath(folder, kTestServerName));
    ftpSuccess(QStringLiteral("Ftp DEFETE: ") + kTestServerName);
    return true;
  } catch (const std::exception& e) {
    ftpError(ftpMessage(e));
    return false;
  }
}
