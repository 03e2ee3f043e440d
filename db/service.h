#pragma once
// The Firebird services API ("service_mgr"): backup and restore with their progress lines,
// database properties, the server's users and version.
//
//   db::Service svc;
//   svc.setServer(QStringLiteral("localhost/3050"));  // empty: embedded
//   svc.setUser(QStringLiteral("SYSDBA"));
//   svc.setPassword(password);
//   svc.attach();
//   svc.backup(QStringLiteral("/data/orvane.fdb"), QStringLiteral("/data/orvane.fbk"), [](const QString& line) { ... });
//
// Paths are the server's paths.
#include <QList>
#include <QString>
#include <functional>
#include <memory>

namespace Firebird {
class IService;
}

namespace db {

namespace fb {
class Status;
}

struct UserRecord {
  QString name;
  QString password;  // only sent, never listed
  QString firstName;
  QString middleName;
  QString lastName;
  bool admin = false;
  // Sent with an add or a change when not 0; Firebird 3's Srp manager keeps none, so listed
  // records carry 0.
  int userId = 0;
};

// Sees every account operation as it goes to the server: "add", "modify" or "delete" and the
// record handed over, its password replaced by "***".
using UserActionHook = std::function<void(const QString& action, const UserRecord& user)>;

using ProgressLine = std::function<void(const QString& line)>;

struct BackupOptions {
  bool noGarbageCollection = false;
};

struct RestoreOptions {
  bool replace = false;      // an existing database file is refused otherwise
  bool useAllSpace = false;  // fill data pages completely instead of leaving room for updates
  int pageSize = 0;          // 0: the page size of the backup
};

// Shutdown modes: Multi still admits the administrator and the owner, Single one attachment
// of theirs, Full nobody.
enum class ShutdownMode { Multi, Single, Full };

class Service {
 public:
  Service();
  ~Service();
  Service(const Service&) = delete;
  Service& operator=(const Service&) = delete;

  // "host", "host/port", or empty for the embedded engine.
  void setServer(const QString& server) { server_ = server; }
  void setUser(const QString& user) { user_ = user; }
  void setPassword(const QString& password) { password_ = password; }
  // The hook of every service of the process (tests install one); returns the previous one.
  static UserActionHook setUserActionHook(UserActionHook hook);

  void attach();
  void detach();
  bool attached() const { return service_ != nullptr; }

  QString serverVersion();

  // A progress callback may throw to stop reading: the service is then detached, so that the
  // action does not keep it busy.
  void backup(const QString& database, const QString& backupFile, const ProgressLine& progress = {},
              const BackupOptions& options = {});
  // Creates database from backupFile; an existing file is refused unless replace is set.
  void restore(const QString& backupFile, const QString& database, const ProgressLine& progress = {},
               bool replace = false);
  void restore(const QString& backupFile, const QString& database, const ProgressLine& progress,
               const RestoreOptions& options);

  // Shutdown (full unless told otherwise), forcing attachments off after timeoutSeconds;
  // bringOnline undoes it.
  void shutdown(const QString& database, int timeoutSeconds = 0, ShutdownMode mode = ShutdownMode::Full);
  void bringOnline(const QString& database);

  void addUser(const UserRecord& user);
  // Changes the password when one is given, and the names and admin flag always.
  void modifyUser(const UserRecord& user);
  void deleteUser(const QString& name);
  QList<UserRecord> users();

 private:
  void start(const QByteArray& spb);
  void drain(const ProgressLine& progress);
  void drainOrDetach(const ProgressLine& progress);
  QByteArray query(unsigned char item);
  static void traceUser(const QString& action, const UserRecord& user);

  QString server_;
  QString user_ = QStringLiteral("SYSDBA");
  QString password_;
  std::unique_ptr<fb::Status> status_;
  Firebird::IService* service_ = nullptr;
};

}  // namespace db
