#include "core/cs_update_work.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QHash>
#include <QFileInfo>
#include <stdexcept>

#include "common/msgbox.h"
#include "common/process.h"
#include "common/strutils.h"
#include "core/app_settings.h"
#include "core/fileutils.h"
#include "core/wizard_progress.h"
#include "db/statement.h"
#include "db/transaction.h"

const QStringList& TUpdateLogLogic::TabCaptions() {
  static const QStringList captions{QStringLiteral("Пакеты обновлений"), QStringLiteral("Обновление БД"),
                                    QStringLiteral("Обновление СКЗИ")};
  return captions;
}

QString TUpdateLogLogic::TabQuery(int tab) {
  switch (tab) {
    case tabPackets:
      return QStringLiteral("select ID, NUMBER as PACKETNUMBER, FILENAME, LOADDATE, Vers_EXE from ArchivePackets\n"
                            "where /*Filter*/ 1=1");
    case tabDbLog:
      return QStringLiteral("select ID, NUMBER as PACKETNUMBER, SCRIPTFILE as FILENAME, LOADDATE, HOST from VersionLog\n"
                            "where /*Filter*/ 1=1");
    case tabVarietyFiles:
      return QStringLiteral("select ID, FILENAME, STATECODE, LOADDATE as DATELOAD, FILESIZE, FILEDATA from VarietyFiles\n"
                            "where /*Filter*/ 1=1");
    default: return {};
  }
}

QString TUpdateLogLogic::TabQueryName(int tab) {
  static const QStringList names{QStringLiteral("ibqUpdPackets"), QStringLiteral("ibqUpdDbLog"),
                                 QStringLiteral("ibqVarietyFiles")};
  return tab >= 0 && tab < names.size() ? names[tab] : QString();
}

QString TUpdateLogLogic::OperName(const QString& fileName) {
  const QString ext = QFileInfo(fileName).suffix().toUpper();
  if (ext == QLatin1String("CER")) return QStringLiteral("Сертификат");
  if (ext == QLatin1String("CRL")) return QStringLiteral("Список СОС");
  return QStringLiteral("Данные");
}

void TUpdateLogLogic::DeleteVarietyFile(db::Transaction& write, int id) {
  write.ensureActive();
  db::Statement s(write, QStringLiteral("delete from VarietyFiles where Id = :Id "));
  s.param("Id").setInt(id);
  s.execute();
  write.commit();
}

QString TUpdateLogLogic::CryptoServiceFolder() {
  static const char* const names[] = {"Tessarin.exe", "Tessarin31.exe", "Tessarin33.exe", "Tessarin_41.exe"};
  const QList<ProcessEntry> processes = Processes().processList();
  auto same = [](const QString& running, const QString& wanted) {
    const QString stem = wanted.left(wanted.size() - 4);
    return running.compare(wanted, Qt::CaseInsensitive) == 0 || running.compare(stem, Qt::CaseInsensitive) == 0;
  };
  for (const char* n : names) {
    const QString wanted = QString::fromLatin1(n);
    for (const ProcessEntry& p : processes) {
      const QString exe = QFileInfo(p.exePath).fileName();
      if (p.exePath.isEmpty() || !(same(exe, wanted) || same(p.name, wanted))) continue;
      return AddTrailingChar(QFileInfo(p.exePath).absolutePath(), u'/');
    }
  }
  return {};
}

bool TUpdateLogLogic::UpdateCS(const std::function<bool(const QString& folder)>& executeCSUpdate) {
  const QString folder = CryptoServiceFolder();
  if (folder.isEmpty()) {
    MsgBox(QStringLiteral("Модуль СКЗИ [Tessarin] не запущен!"), QStringLiteral("Внимание"), mb::ICONWARNING);
    return false;
  }
  if (!QFileInfo(folder).isDir()) return false;
  return executeCSUpdate(folder);
}

QString TCSUpdateWork::CrlFolderOf(const QString& serviceFolder) {
  return AddTrailingChar(serviceFolder, u'/') + QStringLiteral("CertificateStorage/ForCRLsLoading/");
}

QString TCSUpdateWork::CerFolderOf(const QString& serviceFolder) {
  return AddTrailingChar(serviceFolder, u'/') + QStringLiteral("CertificateStorage/ForCertificatesLoading/");
}

QString TCSUpdateWork::FilesQuery() {
  return QStringLiteral("select ID, FILENAME as NAME, FILENAME, FILESIZE, FILEDATA from VarietyFiles\n"
                        "where upper(FILENAME) like '%.CER' or upper(FILENAME) like '%.CRL'\n"
                        "order by FILENAME");
}

TCSUpdateWork::TCSUpdateWork(db::Database& database, db::Transaction& read) : database_(database), read_(read) {}

bool TCSUpdateWork::FoldersExist() const {
  return !PathCRL.isEmpty() && !PathCER.isEmpty() && QFileInfo(PathCRL).isDir() && QFileInfo(PathCER).isDir();
}

bool TCSUpdateWork::AnyChecked() const {
  for (const TFileItem& f : Files)
    if (f.Checked) return true;
  return false;
}

void TCSUpdateWork::LoadFiles() {
  Files.clear();
  db::Statement s(read_, FilesQuery());
  for (s.open(); s.fetch();) Files.append({s.field(QStringLiteral("NAME")).asString(), s.field(QStringLiteral("ID")).asInt(), false});
  s.close();
  if (read_.active()) read_.commit();
}

void TCSUpdateWork::CopyFiles(TWizardProgress& progress, QStringList& result) {
  result << QStringLiteral("Результат копирования файлов:");
  progress.ProcessMessages();
  progress.SetProgress(0);
  progress.SetStartTime(QDateTime::currentDateTime());
  progress.SetTotal(int(Files.size()) - 1);
  struct Row {
    QString fileName;
    QByteArray data;
  };
  QHash<int, Row> rows;
  {
    db::Statement s(read_, FilesQuery());
    for (s.open(); s.fetch();)
      rows.insert(s.field(QStringLiteral("ID")).asInt(),
                  {s.field(QStringLiteral("FILENAME")).asString(), s.field(QStringLiteral("FILEDATA")).asBytes()});
    s.close();
    if (read_.active()) read_.commit();
  }
  for (const TFileItem& item : Files) {
    if (!item.Checked) continue;
    const auto row = rows.constFind(item.Id);
    QString target;
    if (row != rows.cend()) {
      const QString name = ReceivedFileName(row->fileName);
      if (name.isEmpty()) throw std::runtime_error(QStringLiteral("Недопустимое имя файла: %1").arg(row->fileName).toStdString());
      const bool crl = QFileInfo(name).suffix().toUpper() == QLatin1String("CRL");
      target = (crl ? AddTrailingChar(PathCRL, u'/') : AddTrailingChar(PathCER, u'/')) + name;
      QBuffer packed;
      packed.setData(row->data);
      packed.open(QIODevice::ReadOnly);
      QBuffer plain;
      plain.open(QIODevice::WriteOnly);
      ZDecompressStream(packed, plain);
      WriteFileAtomically(target, plain.data());
    }
    if (progress.Cancelled()) break;
    result << QStringLiteral(">>> Ф") + QLatin1Char('a') + QStringLiteral("йл \"") + target + QStringLiteral("\" - скопирован успешно.");
    progress.StepProgress();
  }
}
