#include "mail/mail_listener.h"

#include "common/strutils.h"
#include "core/app_settings.h"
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

TMailListener::TMailListener() {
  InFolders.OnChange = [this] { FoldersChange(InFolders); };
  OutFolders.OnChange = [this] { FoldersChange(OutFolders); };
  InFolders.Assign({QStringLiteral(".\\MailIn")});
  OutFolders.Assign({QStringLiteral(".\\MailOut")});
  SetArchivePath(QStringLiteral(".\\MailArchive"));
  SetErrorPath(QStringLiteral(".\\MailError"));
  LoadSettings();
  FoldersChanged = false;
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
