// loadstation: one workstation of the load run (see station.h), a test tool.
//   loadstation --name N --folder DIR --run DIR --database HOST/PORT:PATH --user U --password P
//               --dba-user U --dba-password P --stub-port PORT --key-password P --seconds S --seed N
//               --commands-from BYTES (the commands before are a predecessor's)
#include <QCommandLineParser>
#include <cstdio>

#include "common/app_guard.h"
#include "tools/loadstation/station.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The program's own guard around the event loop: a failure no window caught becomes the
  // program's error box (answered and logged by the station), as on a user's workstation.
  TGuardedApplication app(argc, argv);
  QCommandLineParser p;
  const char* names[] = {"name", "folder", "run", "database", "user", "password", "dba-user", "dba-password",
                         "stub-port", "key-password", "seconds", "seed", "commands-from"};
  for (const char* n : names) p.addOption(QCommandLineOption(QString::fromLatin1(n), QString(), QStringLiteral("value")));
  p.process(app);
  loadstation::StationOptions o;
  o.name = p.value(QStringLiteral("name"));
  o.folder = p.value(QStringLiteral("folder"));
  o.runFolder = p.value(QStringLiteral("run"));
  o.database = p.value(QStringLiteral("database"));
  o.user = p.value(QStringLiteral("user"));
  o.password = p.value(QStringLiteral("password"));
  o.dbaUser = p.value(QStringLiteral("dba-user"));
  o.dbaPassword = p.value(QStringLiteral("dba-password"));
  o.stubPort = quint16(p.value(QStringLiteral("stub-port")).toUInt());
  o.keyPassword = p.value(QStringLiteral("key-password")).toUtf8();
  o.seconds = p.value(QStringLiteral("seconds")).toInt();
  o.seed = p.value(QStringLiteral("seed")).toUInt();
  o.commandsFrom = p.value(QStringLiteral("commands-from")).toLongLong();
  if (o.name.isEmpty() || o.folder.isEmpty() || o.database.isEmpty()) {
    std::fprintf(stderr, "loadstation: --name, --folder and --database are needed\n");
    return 2;
  }
  loadstation::Station station(o);
  return station.Run();
}
