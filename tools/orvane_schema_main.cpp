// orvane-schema create <db path> <schema dir> [--demo]
// Creates an embedded database from the reference schema (and the demo data on request).
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>

#include "db/database.h"
#include "db/error.h"
#include "db/schema_loader.h"

namespace {

int usage() {
  std::fputs("usage: orvane-schema create <db path> <schema dir> [--demo]\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  if (args.size() < 3 || args[0] != u"create") return usage();
  const QString path = QFileInfo(args[1]).absoluteFilePath();
  const QString schema = args[2];
  bool demo = false;
  for (const QString& a : args.mid(3)) {
    if (a == u"--demo") demo = true;
    else return usage();
  }
  if (QFile::exists(path)) {
    std::fprintf(stderr, "orvane-schema: %s exists already\n", qPrintable(path));
    return 1;
  }
  // Built under a temporary name, so that a failed run leaves no half-made database behind.
  const QString building = path + QStringLiteral(".new");
  QFile::remove(building);
  try {
    db::Database d(building);
    d.setUser(QStringLiteral("SYSDBA"));
    d.create();
    try {
      db::ApplySchema(d, schema, demo);
    } catch (...) {
      d.drop();
      throw;
    }
    d.close();
  } catch (const db::Error& e) {
    std::fprintf(stderr, "orvane-schema: %s\n", e.text().toLocal8Bit().constData());
    return 1;
  }
  if (!QFile::rename(building, path)) {
    std::fprintf(stderr, "orvane-schema: cannot rename %s\n", qPrintable(building));
    return 1;
  }
  std::printf("created %s\n", qPrintable(path));
  return 0;
}
