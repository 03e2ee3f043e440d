// Orvane, the main program.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>

#include "orvane_version.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Orvane"));
  QApplication::setApplicationVersion(QStringLiteral(ORVANE_VERSION_TEXT));
  QMainWindow window;
  window.setObjectName(QStringLiteral("frmMain"));
  window.setWindowTitle(QStringLiteral("Orvane"));
  window.setCentralWidget(new QLabel(QStringLiteral("Orvane")));
  window.resize(640, 480);
  window.show();
  return app.exec();
}
