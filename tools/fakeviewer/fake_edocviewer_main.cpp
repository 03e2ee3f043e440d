// A print server for the client's tests: it owns "Brinly.EDocViewer" on the session bus and
// serves "/EDocViewer" with the interface "Brinly.IEDocViewer", whose EDocPrint writes the text
// it gets (UTF-8) to the file named after --out. Its arguments go to "<out>.args", one a line.
//   --out FILE         where the texts go
//   --fail             every call answers with a D-Bus error
//   --never-register   the name is never taken
// The program ends after its first call when started with -Embedding, and after 30 s anyway
// (10 s when it never registers).
#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QFile>
#include <QObject>
#include <QSaveFile>
#include <QTimer>

namespace {

class Viewer : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "Brinly.IEDocViewer")
 public:
  Viewer(QString out, bool fail, bool quitAfterCall) : out_(std::move(out)), fail_(fail), quitAfterCall_(quitAfterCall) {}

 public Q_SLOTS:
  void EDocPrint(const QString& aXMLText) {
    if (fail_) {
      sendErrorReply(QStringLiteral("Brinly.Error.Failed"), QStringLiteral("Печать не удалась: принтер недоступен"));
    } else {
      QSaveFile f(out_);
      if (f.open(QIODevice::WriteOnly)) {
        f.write(aXMLText.toUtf8());
        f.commit();
      }
    }
    if (quitAfterCall_) QTimer::singleShot(200, qApp, &QCoreApplication::quit);
  }

 private:
  QString out_;
  bool fail_;
  bool quitAfterCall_;
};

}  // namespace

int main(int argc, char** argv) {
  // Started detached by a test, the server would otherwise hold the test's output open, and
  // the test runner waits for that.
  const int null = ::open("/dev/null", O_RDWR);
  if (null >= 0) {
    for (int fd = 0; fd <= 2; ++fd) ::dup2(null, fd);
    if (null > 2) ::close(null);
  }
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  const qsizetype o = args.indexOf(QStringLiteral("--out"));
  const QString out = o >= 0 && o + 1 < args.size() ? args[o + 1] : QString();
  if (!out.isEmpty()) {
    QSaveFile f(out + QStringLiteral(".args"));
    if (f.open(QIODevice::WriteOnly)) {
      f.write(args.join(QLatin1Char('\n')).toUtf8());
      f.commit();
    }
  }
  const bool embedded = args.contains(QStringLiteral("-Embedding"), Qt::CaseInsensitive);
  Viewer viewer(out, args.contains(QStringLiteral("--fail")), embedded);
  const bool neverRegister = args.contains(QStringLiteral("--never-register"));
  QTimer::singleShot(neverRegister ? 10000 : 30000, &app, &QCoreApplication::quit);
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return 1;
  if (!neverRegister) {
    bus.registerObject(QStringLiteral("/EDocViewer"), &viewer, QDBusConnection::ExportAllSlots);
    if (!bus.registerService(QStringLiteral("Brinly.EDocViewer"))) return 1;
  }
  return app.exec();
}

#include "fake_edocviewer_main.moc"
