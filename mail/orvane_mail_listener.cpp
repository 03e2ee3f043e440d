#include "mail/orvane_mail_listener.h"

#include "core/app_settings.h"
#include "core/dm.h"

void TOrvaneMailListener::SetDomenCode(int value) {
  domenCode_ = value;
  if (!DM || !DM->cdsMailPath.Active()) return;
  data::MemTable& paths = DM->cdsMailPath;
  InFolders.Clear();
  OutFolders.Clear();
  // The copy is shared: its current row stays where it was.
  const data::Bookmark place = paths.GetBookmark();
  paths.DisableControls();
  struct Restore {
    data::MemTable& t;
    data::Bookmark b;
    ~Restore() {
      if (b && t.BookmarkValid(b)) t.GotoBookmark(b);
      t.EnableControls();
    }
  } restore{paths, place};
  if (!paths.Locate(QStringLiteral("DOMENCODE"), value)) return;
  const auto text = [&](const char* name) { return paths.FieldByName(QLatin1String(name)).AsString(); };
  if (!text("MAILIN").isEmpty()) InFolders.Add(ResolveMailPath(text("MAILIN")));
  if (!text("MAILOUT").isEmpty()) OutFolders.Add(ResolveMailPath(text("MAILOUT")));
  SetArchivePath(ResolveMailPath(text("MAILARCH")));
  SetErrorPath(ResolveMailPath(text("MAILERR")));
  FoldersChanged = false;
}

void TOrvaneMailListener::SaveSettings() {
  FoldersChanged = false;
  TMailListener::SaveSettings();
}
