// orvane-restore: the restore service of the database service wizard in a process of its own,
// on the embedded engine. A damaged backup can bring the engine down with the process that
// restores it; here it takes only this process, and the program that asked reports the damage
// and keeps its attachments.
//
//   orvane-restore -user NAME [-replace] [-page_size N] [-use_all_space] BACKUP DATABASE
//
// The password comes as the first line of the standard input, never on the argument vector.
// Every line of the service goes to the standard output as it comes, "L " in front; a refusal
// goes as one line "E " and its text with its line ends written "\n". Exit status: 0 the
// service ran to its end, 1 refused, 2 wrong arguments, 3 the service manager could not be
// attached at all (no engine on this computer).
#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "db/error.h"
#include "db/service.h"

namespace {

void put(char tag, const QString& text) {
  QString one = text;
  one.replace(u'\\', QStringLiteral("\\\\")).replace(u'\n', QStringLiteral("\\n")).remove(u'\r');
  const QByteArray line = QByteArray(1, tag) + ' ' + one.toUtf8() + '\n';
  std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  QString user;
  db::RestoreOptions options;
  while (!args.isEmpty() && args.first().startsWith(u'-')) {
    const QString opt = args.takeFirst();
    if (opt == QLatin1String("-user") && !args.isEmpty()) user = args.takeFirst();
    else if (opt == QLatin1String("-replace")) options.replace = true;
    else if (opt == QLatin1String("-use_all_space")) options.useAllSpace = true;
    else if (opt == QLatin1String("-page_size") && !args.isEmpty()) options.pageSize = args.takeFirst().toInt();
    else return 2;
  }
  if (args.size() != 2 || user.isEmpty()) {
    std::fputs("orvane-restore -user NAME [-replace] [-page_size N] [-use_all_space] BACKUP DATABASE\n", stderr);
    return 2;
  }
  std::string password;
  std::getline(std::cin, password);

  db::Service service;
  service.setUser(user);
  service.setPassword(QString::fromStdString(password));
  try {
    service.attach();
  } catch (const db::Error& e) {
    put('E', e.text());
    return 3;
  }
  int status = 0;
  try {
    service.restore(args[0], args[1], [](const QString& line) { put('L', line); }, options);
  } catch (const db::Error& e) {
    put('E', e.text());
    status = 1;
  }
  service.detach();
  // The service has closed the database it made. The engine's own shutdown at the end of a
  // process that restored sometimes brings the process down after all went well, so the
  // process ends without it.
  std::fflush(stdout);
  std::_Exit(status);
}
