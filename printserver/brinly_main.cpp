// Brinly, the print server.
#include <QApplication>
#include <QMainWindow>
#include <strings.h>

#include "orvane_version.h"
#include "printserver/adapter_binding.h"

int main(int argc, char** argv) {
  // Started by a client as an automation server: this build serves no object yet, so it ends
  // at once, before any window, and the client reports that no print server is there.
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if ((a[0] == '-' || a[0] == '/') && (strcasecmp(a + 1, "embedding") == 0 || strcasecmp(a + 1, "automation") == 0))
      return 0;
  }
  QApplication app(argc, argv);
  const brinly::PrintServerAdapter adapter;
  QApplication::setApplicationName(QStringLiteral("Brinly"));
  QApplication::setApplicationVersion(QStringLiteral(ORVANE_VERSION_TEXT));
  QMainWindow window;
  window.setObjectName(QStringLiteral("frmMain"));
  window.setWindowTitle(QStringLiteral("Brinly"));
  window.resize(480, 320);
  window.show();
  return app.exec();
}
