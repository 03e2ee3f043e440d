// Lumbrel, the document viewer.
#include <QApplication>
#include <csignal>
#include <QMainWindow>

#include "common/process.h"
#include "orvane_version.h"

int main(int argc, char** argv) {
  // A file-size limit makes a write fail with EFBIG, which the writer reports, instead of
  // ending the program.
  std::signal(SIGXFSZ, SIG_IGN);
  // No core file of the documents it shows; print servers still read its executable.
  DisableCoreFiles();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Lumbrel"));
  QApplication::setApplicationVersion(QStringLiteral(ORVANE_VERSION_TEXT));
  QMainWindow window;
  window.setObjectName(QStringLiteral("frmMain"));
  window.setWindowTitle(QStringLiteral("Lumbrel"));
  window.resize(640, 480);
  window.show();
  return app.exec();
}
