// Orvane, the main program. For now it opens the database named by its first argument
// (embedded) and says which one it opened and how many tables its schema holds.
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>

#include "common/msgbox.h"
#include "core/adapter_startup.h"
#include "db/database.h"
#include "db/error.h"
#include "db/statement.h"
#include "db/transaction.h"
#include "mail/mail_services_impl.h"
#include "orvane_version.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Orvane"));
  QApplication::setApplicationVersion(QStringLiteral(ORVANE_VERSION_TEXT));
  // The adapter library from the program folder, before any window, until the program ends.
  const MainProgramAdapter adapter;
  // The administration windows see the mail exchange through the core's interface.
  InstallMailServices();
  const QStringList args = QApplication::arguments();
  if (args.size() < 2) {
    MsgBox(QStringLiteral("Запуск: orvane <файл базы данных>"), QStringLiteral("Orvane"), mb::ICONERROR);
    return 2;
  }
  const QString path = QFileInfo(args[1]).absoluteFilePath();
  db::Database database(path);
  database.setUser(QStringLiteral("SYSDBA"));
  qint64 tables = 0;
  try {
    database.open();
    db::Transaction t(database, {QStringLiteral("read_committed"), QStringLiteral("rec_version"),
                                 QStringLiteral("nowait"), QStringLiteral("read")});
    db::Statement s(t, QStringLiteral("select count(*) from RDB$RELATIONS "
                                      "where coalesce(RDB$SYSTEM_FLAG, 0) = 0 and RDB$VIEW_BLR is null"));
    s.open();
    if (s.fetch()) tables = s.field(0).asInt64();
  } catch (const db::Error& e) {
    MsgBox(e.text(), QStringLiteral("Orvane"), mb::ICONERROR);
    return 1;
  }

  QMainWindow window;
  window.setObjectName(QStringLiteral("frmMain"));
  window.setWindowTitle(QStringLiteral("Orvane - %1").arg(QFileInfo(path).fileName()));
  auto* label = new QLabel(QStringLiteral("База данных: %1\nТаблиц в схеме: %2").arg(path).arg(tables));
  label->setObjectName(QStringLiteral("lblDatabase"));
  label->setAlignment(Qt::AlignCenter);
  window.setCentralWidget(label);
  window.resize(640, 480);
  window.show();
  return app.exec();
}
