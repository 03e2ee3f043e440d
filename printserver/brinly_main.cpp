// Brinly, the print server.
#include <QApplication>
#include <QMainWindow>

#include "orvane_version.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Brinly"));
  QApplication::setApplicationVersion(QStringLiteral(ORVANE_VERSION_TEXT));
  QMainWindow window;
  window.setObjectName(QStringLiteral("frmMain"));
  window.setWindowTitle(QStringLiteral("Brinly"));
  window.resize(480, 320);
  window.show();
  return app.exec();
}
