// Entry point of every test executable: a home of the process's own, an offscreen
// QApplication, then GoogleTest.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "db/embedded.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // What Qt and the program keep below the home folder (QSettings, the file dialog's history,
  // caches) goes to a folder of this process that is removed at the end: test processes run in
  // parallel and must neither share that state nor leave it in the developer's home.
  const QByteArray root = qgetenv("ORVANE_TEST_TMP");
  QTemporaryDir home((root.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(root)) + QStringLiteral("/home-XXXXXX"));
  if (home.isValid()) {
    const QByteArray path = QFile::encodeName(home.path());
    qputenv("HOME", path);
    qputenv("XDG_CONFIG_HOME", path + "/.config");
    qputenv("XDG_CACHE_HOME", path + "/.cache");
    qputenv("XDG_DATA_HOME", path + "/.local/share");
    qputenv("XDG_STATE_HOME", path + "/.local/state");
  }
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  // Firebird's own end (an action a test left running included) still needs that home.
  db::ShutdownEmbedded();
  return result;
}
