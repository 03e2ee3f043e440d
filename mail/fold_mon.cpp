#include "mail/fold_mon.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "core/app_settings.h"
#include "data/dataset.h"
#include "data/field.h"
#include "mail/orvane_mail_listener.h"

void TFoldMonMail::ProcessPendingEvents() { QCoreApplication::processEvents(); }

TFoldMon::TFoldMon(TDMFoldMon& monitor, int domainCode, const QString& path, const Clock& clock)
    : monitor_(monitor), domainCode_(domainCode), path_(path), delay_(clock, kChangeDelayMs) {
  connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { WatcherChanged(); });
}

void TFoldMon::SetWatcherActive(bool on) {
  if (on == WatcherActive()) return;
  if (on)
    watcher_.addPath(path_);
  else
    watcher_.removePaths(watcher_.directories());
}

void TFoldMon::WatcherChanged() { delay_.Restart(); }

void TFoldMon::FolderChange() {
  if (Tag >= 2) return;
  const int index = monitor_.IndexOfFolder(this);
  if (index < 0) return;
  ++Tag;
  monitor_.Queue.append(QString::number(index));
}

void TFoldMon::Tick() {
  if (delay_.Expired()) FolderChange();
}

TDMFoldMon::TDMFoldMon(TFoldMonMail& mailData, data::DataSet& mailPathData, data::DataSet* domainData,
                       const Clock& clock, QObject* owner)
    : QObject(owner), mail_(mailData), mailPathData_(mailPathData), domainData_(domainData), clock_(clock) {
  if (!mailPathData_.Active()) mailPathData_.Open();
  if (domainData_ && !domainData_->Active()) domainData_->Open();
}

TDMFoldMon::~TDMFoldMon() = default;

QString TDMFoldMon::AccountingMasks(int unn) { return QStringLiteral("?%1*.000").arg(unn); }

QStringList TDMFoldMon::Folders() const {
  QStringList paths;
  for (const auto& f : folders_) paths.append(f->Path());
  return paths;
}

int TDMFoldMon::IndexOfFolder(const TFoldMon* folder) const {
  for (size_t i = 0; i < folders_.size(); ++i)
    if (folders_[i].get() == folder) return int(i);
  return -1;
}

QString TDMFoldMon::FolderKey(const QString& path) {
  if (path.trimmed().isEmpty()) return {};
  const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
  const QString canonical = QFileInfo(absolute).canonicalFilePath();
  return canonical.isEmpty() ? absolute : canonical;
}

void TDMFoldMon::GetListInPaths(QStringList& paths, QStringList& domains) {
  if (!mailPathData_.Active()) mailPathData_.Open();
  paths.clear();
  domains.clear();
  QStringList keys;
  for (mailPathData_.First(); !mailPathData_.Eof(); mailPathData_.Next()) {
    const int domain = mailPathData_.FieldByName(QStringLiteral("DOMENCODE")).AsInteger();
    if (domain != DomenTreasury && domain != DomenBuh) continue;
    const QString path = ResolveMailPath(mailPathData_.FieldByName(QStringLiteral("MAILIN")).AsString());
    const QString key = FolderKey(path);
    if (keys.contains(key)) continue;
    keys.append(key);
    paths.append(path);
    domains.append(QString::number(domain));
  }
}

void TDMFoldMon::StartMonitors() {
  folders_.clear();
  Queue.clear();
  QStringList paths, domains;
  GetListInPaths(paths, domains);
  for (int i = 0; i < paths.size(); ++i)
    if (!paths[i].isEmpty() && QFileInfo(paths[i]).isDir()) AddFolderMonitor(domains[i].toInt(), paths[i]);
}

void TDMFoldMon::AddFolderMonitor(int domainCode, const QString& path) {
  folders_.push_back(std::make_unique<TFoldMon>(*this, domainCode, path, clock_));
  TFoldMon& f = *folders_.back();
  if (!mailPathData_.Active()) mailPathData_.Open();
  if (mailPathData_.Locate(QStringLiteral("DOMENCODE"), domainCode)) {
    auto text = [this](const char* name) { return mailPathData_.FieldByName(QLatin1String(name)).AsString(); };
    f.DomainName = text("DOMENNAME");
    f.MailOut = ResolveMailPath(text("MAILOUT"));
    f.MailArch = ResolveMailPath(text("MAILARCH"));
    f.MailErr = ResolveMailPath(text("MAILERR"));
  }
  f.SetWatcherActive(true);
}

void TDMFoldMon::QueueAllFolders(bool processNow) {
  for (size_t i = 0; i < folders_.size(); ++i) {
    TFoldMon& f = *folders_[i];
    f.SetWatcherActive(true);
    ++f.Tag;
    Queue.append(QString::number(i));
  }
  if (processNow) ProcessQueue();
}

void TDMFoldMon::Tick() {
  for (const auto& f : folders_) f->Tick();
}

bool TDMFoldMon::ProcessQueue() {
  Tick();
  bool loaded = false;
  if (mail_.AnyListenerBusy()) return loaded;
  while (!Queue.isEmpty()) {
    bool ok = false;
    const int index = Queue.first().toInt(&ok);
    if (!ok || index < 0 || index >= FolderCount()) {
      Queue.removeFirst();
      continue;
    }
    TFoldMon& f = *Folder(index);
    // The entry leaves the queue and the folder's count before anything can run: the events
    // and the check may rebuild the watchers.
    Queue.removeFirst();
    f.Tag = qMax(0, f.Tag - 1);
    switch (f.DomainCode()) {
      case DomenTreasury:
        mail_.ReportProgress(f.DomainName);
        mail_.ProcessPendingEvents();
        if (mail_.CheckTreasuryMail()) loaded = true;
        break;
      case DomenFreeDocs:
        mail_.ReportProgress(f.DomainName);
        if (mail_.CheckThirdPartyMail()) loaded = true;
        break;
      case DomenBuh:
        if (mail_.PrepareAccountingMail()) {
          mail_.ReportProgress(f.DomainName);
          if (mail_.CheckAccountingMail()) loaded = true;
        }
        break;
      default:
        break;
    }
  }
  return loaded;
}

void TDMFoldMon::CloseData() {
  mailPathData_.Close();
  if (domainData_) domainData_->Close();
}
