#include "mail/mail_listener.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "common/codec.h"
#include "common/logsink.h"
#include "common/program_folder.h"
#include "common/strutils.h"
#include "core/app_settings.h"
#include "core/fileutils.h"
#include "core/user_registry.h"

void TMailFolderList::Assign(const QStringList& entries) {
  items_ = entries;
  if (!OnChange || notifying_) return;
  notifying_ = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{notifying_};
  OnChange();
}

QString TMailFolderList::DelimitedText() const { return JoinCommaText(items_, u';'); }

void TMailFolderList::SetDelimitedText(const QString& text) {
  Assign(text.isEmpty() ? QStringList() : SplitCommaText(text, u';'));
}

QString TMailFolderList::Value(const QString& name) const { return CommaTextValue(items_, name); }

TMailListener::TMailListener() {
  InFolders.OnChange = [this] { FoldersChange(InFolders); };
  OutFolders.OnChange = [this] { FoldersChange(OutFolders); };
  InFolders.Assign({QStringLiteral(".\\MailIn")});
  OutFolders.Assign({QStringLiteral(".\\MailOut")});
  SetArchivePath(QStringLiteral(".\\MailArchive"));
  SetErrorPath(QStringLiteral(".\\MailError"));
  LoadSettings();
  FoldersChanged = false;
  PacketClass = [](TMailPacketOwner* owner) { return std::make_unique<TMailPacket>(owner); };
}

TMailListener::~TMailListener() = default;

QString TMailListener::SettingsKey() { return FormsRegKeyFmt + QStringLiteral("Common\\"); }

void TMailListener::FoldersChange(TMailFolderList& list) {
  QStringList entries = list.Strings();
  for (QString& e : entries) e = UnquoteStr(e.trimmed());
  list.Assign(entries);
  FoldersChanged = true;
}

void TMailListener::SetArchivePath(const QString& path) {
  ArchivePath = UnquoteStr(path.trimmed());
  FoldersChanged = true;
}

void TMailListener::SetErrorPath(const QString& path) {
  ErrorPath = UnquoteStr(path.trimmed());
  FoldersChanged = true;
}

bool TMailListener::SetAutoCheck(bool value) {
  AutoCheck = value;
  return AutoCheck;
}

void TMailListener::LoadSettings() {
  UserRegistry reg;
  if (!reg.OpenKey(SettingsKey(), false)) return;
  const QString in = QStringLiteral("MailIn"), out = QStringLiteral("MailOut"), arch = QStringLiteral("MailArchive"),
                err = QStringLiteral("MailError"), check = QStringLiteral("AutoCheck"),
                interval = QStringLiteral("AutoCheckInterval"), all = QStringLiteral("AllBudget");
  if (reg.ValueExists(in)) InFolders.SetDelimitedText(reg.ReadString(in));
  if (reg.ValueExists(out)) OutFolders.SetDelimitedText(reg.ReadString(out));
  if (reg.ValueExists(arch)) SetArchivePath(reg.ReadString(arch));
  if (reg.ValueExists(err)) SetErrorPath(reg.ReadString(err));
  if (reg.ValueExists(check)) AutoCheck = reg.ReadBool(check);
  if (reg.ValueExists(interval)) AutoCheckInterval = reg.ReadInteger(interval);
  if (reg.ValueExists(all)) AllBudget = reg.ReadBool(all);
}

void TMailListener::SaveSettings() {
  UserRegistry reg;
  if (reg.OpenKey(SettingsKey(), true)) {
    if (FoldersChanged) {
      reg.WriteString(QStringLiteral("MailIn"), InFolders.DelimitedText());
      reg.WriteString(QStringLiteral("MailOut"), OutFolders.DelimitedText());
      reg.WriteString(QStringLiteral("MailArchive"), ArchivePath);
      reg.WriteString(QStringLiteral("MailError"), ErrorPath);
    }
    reg.WriteBool(QStringLiteral("AutoCheck"), AutoCheck);
    reg.WriteInteger(QStringLiteral("AutoCheckInterval"), AutoCheckInterval);
    reg.WriteBool(QStringLiteral("AllBudget"), AllBudget);
  }
  FoldersChanged = false;
}

void TMailListener::CreateInFolders() {
  for (const QString& entry : InFolders.Strings()) PrepareInFolder(GetInFolderPath(entry));
}

// ---------------------------------------------------------------- folders and files

QString TMailListener::GetInFolderPath(const QString& entry) {
  const qsizetype eq = entry.indexOf(u'=');
  QString folder = eq >= 0 ? entry.mid(eq + 1) : entry;
  // A relative default stands for a folder beside the program, wherever the program runs from.
  for (const QString& dot : {QStringLiteral(".\\"), QStringLiteral("./")}) {
    const qsizetype at = folder.indexOf(dot);
    if (at >= 0) {
      folder = IncludeSlash(ProgramFolder()) + folder.mid(at + 2);
      break;
    }
  }
  folder.replace(u'\\', u'/');
  return IncludeSlash(folder.trimmed());
}

QString TMailListener::FolderOf(const QString& path) { return IncludeSlash(ResolveMailPath(path)); }

QString TMailListener::GetOutFolder(TMailPacket& packet) {
  QString folder = OutFolders.Value(QString::number(packet.Receiver));
  if (folder.isEmpty() && OutFolders.Count() > 0) folder = OutFolders[0];
  return FolderOf(folder);
}

bool TMailListener::PrepareInFolder(const QString& folder) {
  if (!folder.isEmpty() && !QFileInfo(folder).isDir()) QDir().mkpath(folder);
  return false;
}

namespace {

bool sameBytes(const QString& a, const QString& b) {
  QFile first(a), second(b);
  if (first.size() != second.size() || !first.open(QIODevice::ReadOnly) || !second.open(QIODevice::ReadOnly)) return false;
  while (!first.atEnd())
    if (first.read(1 << 16) != second.read(1 << 16)) return false;
  return true;
}

}  // namespace

QString TMailListener::ArchiveCopy(const QString& path, bool deleteSource) {
  const QString name = QFileInfo(path).fileName();
  QString target = FolderOf(ArchivePath) + name;
  const QFileInfo existing(target);
  if ((existing.exists() || existing.isSymLink()) && !(existing.isFile() && sameBytes(path, target))) {
    target = UniqueFileName(target);
    DoProgress(lmNotice, QStringLiteral("    Файл %1 помещен в архив под именем %2: в архиве уже есть другой файл с именем %1.")
                             .arg(name, QFileInfo(target).fileName()));
  }
  if (!CopyMailFile(path, target, deleteSource)) {
    DoProgress(lmError, QStringLiteral("    Не удалось скопировать файл в архив") + path);
    return {};
  }
  return target;
}

QString TMailListener::ArchiveFile(const QString& path) { return ArchiveCopy(path, true); }

void TMailListener::MoveToErrorFolder(const QString& path) {
  if (!CopyMailFile(path, FolderOf(ErrorPath) + QFileInfo(path).fileName(), true))
    DoProgress(lmInfo, QStringLiteral("    Не удалось скопировать файл в ошибочные ") + path);
}

void TMailListener::ListFiles(const QString& folder, QStringList& list, int attributes) {
  FindMailFiles(folder, QStringLiteral("*.*"), list, attributes);
}

bool FindMailFiles(const QString& folder, const QString& mask, QStringList& list, int attributes) {
  (void)attributes;  // every file qualifies: the callers pass all attributes
  const QStringList masks = mask.split(u';', Qt::SkipEmptyParts);
  const QDir dir(folder);
  const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  bool found = false;
  for (const QString& m : masks) {
    const bool everything = m == QLatin1String("*.*") || m == QLatin1String("*");
    const bool skipZeros = m.size() >= 8 && m.right(8).compare(QLatin1String("0001.???"), Qt::CaseInsensitive) == 0;
    for (const QString& name : names) {
      if (IsTemporaryFileName(name)) continue;
      if (!everything && !MatchWildcard(name, m)) continue;
      found = true;
      if (skipZeros && name.endsWith(QLatin1String("000"))) continue;
      const QString path = dir.filePath(name);
      if (!list.contains(path)) list.append(path);
    }
  }
  return found;
}

void TMailListener::LogSender(TMailPacket& packet) {
  DoProgress(lmInfo, QStringLiteral("Отправитель: ") + QString::number(packet.Sender));
}

void TMailListener::DoProgress(int kind, const QString& message) {
  if (OnProgress) OnProgress(*this, kind, message);
}

std::unique_ptr<TMailPacket> TMailListener::NewPacket() {
  return PacketClass ? PacketClass(this) : std::make_unique<TMailPacket>(this);
}

void TMailListener::SetPacketCrypted(TMailPacket& packet) {
  for (const TBudgetOption& o : BudgetOptions)
    if (o.CryptFile && o.Budget == packet.Budget) packet.Crypted = true;
}

void TMailListener::OnDocYear(int, int, int) {}

int TMailListener::GetTreasuryCode() { throw EAbstractListenerCall("GetTreasuryCode"); }

void TMailListener::GetSelectSql(int, int, QString&) { throw EAbstractListenerCall("GetSelectSql"); }

// The system never reads a query packet, so the answer of the document-year kinds stays empty.
void TMailListener::PrepareDocYearAnswer(TMailPacketItem&, int, int) {}

QString TMailListener::ParamText(const QVariant& value) {
  if (!value.isValid() || value.isNull()) return {};
  switch (value.typeId()) {
    case QMetaType::QDate: return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::QDateTime: return value.toDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    case QMetaType::QByteArray: return win1251::toUnicode(value.toByteArray());
    default: return value.toString();
  }
}
