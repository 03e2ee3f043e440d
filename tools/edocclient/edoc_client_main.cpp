// A client of the print server as the main program is one: it creates the object through
// CoEDocViewer::Create (which starts the server with "-Embedding" when no one owns the name)
// and hands it the windows-1251 text of a file.
//   --program PATH  the print server to start
//   --file FILE     the text to print
//   --out FILE      where the outcome goes: "created <ms>" and "returned <ms>" (milliseconds
//                   since the epoch), or "error <text>"
//   --stay MS       how long the client stays connected after its call
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QSaveFile>
#include <QThread>

#include "common/codec.h"
#include "core/edoc_viewer_client.h"

namespace {

QString option(const QStringList& args, const QString& name) {
  const qsizetype at = args.indexOf(name);
  return at >= 0 && at + 1 < args.size() ? args[at + 1] : QString();
}

QString now() { return QString::number(QDateTime::currentMSecsSinceEpoch()); }

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  QStringList outcome;
  int code = 0;
  try {
    EDocViewerConnection connection;
    connection.program = option(args, QStringLiteral("--program"));
    const std::unique_ptr<IEDocViewer> viewer = CoEDocViewer::Create(connection);
    outcome << QStringLiteral("created ") + now();
    QFile file(option(args, QStringLiteral("--file")));
    if (!file.open(QIODevice::ReadOnly)) throw EOleSysError(file.errorString());
    viewer->EDocPrint(win1251::toUnicode(file.readAll()));
    outcome << QStringLiteral("returned ") + now();
  } catch (const EOleSysError& e) {
    outcome << QStringLiteral("error ") + e.message();
    code = 2;
  }
  QSaveFile out(option(args, QStringLiteral("--out")));
  if (out.open(QIODevice::WriteOnly)) {
    out.write(outcome.join(u'\n').toUtf8() + '\n');
    out.commit();
  }
  QThread::msleep(option(args, QStringLiteral("--stay")).toULong());
  return code;
}
