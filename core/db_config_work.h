#pragma once
// The work of the database server configuration wizard ("Настройка СУБД"): the database
// string made of the server's name, an optional port and the database alias, written into
// the settings file and, when asked, tested with a connection.
#include <QChar>
#include <QString>
#include <QStringList>

class TWizardProgress;

class TDbConfigWork {
 public:
  // "LOCALHOST", unless a network server is chosen and its name, trimmed, is not empty.
  static QString GetServerName(bool networkServer, const QString& pcName);
  // Server + "/" + port (when the port text is a number other than 0) + ":" + DbAlias.
  static QString DatabaseString(const QString& serverName, const QString& portText);
  // Next on the server page: always for this computer, for a network server only with a name.
  static bool NextEnabled(bool networkServer, const QString& pcName);
  // The keys the port field takes: digits, Backspace and Enter.
  static bool PortKeyAccepted(QChar key);
  // The port field at the start: the port of the current database string.
  static QString InitialPortText();
  // The servers the settings file names already ("DB Settings" and the databases of
  // "ListBases"), for the choice of a network server.
  static QStringList KnownServers();

  // Writes the string as [DB Settings] database, then tests it when asked; the result lines
  // go to result. A database error of the test is reported in the result; the setting stays.
  void SaveAndTest(const QString& serverName, const QString& portText, bool testConnection, TWizardProgress& progress,
                   QStringList& result);
};
