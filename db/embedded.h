#pragma once
// Embedded Firebird (no server process) needs a configuration root and a lock folder the
// user can write. The layer calls PrepareEmbedded() before its first attach; ./dev sets
// FIREBIRD and FIREBIRD_LOCK itself, and settings already in the environment are kept.
#include <QString>

namespace db {

// Sets FIREBIRD (a root laid out in ~/.cache/orvane/firebird) and FIREBIRD_LOCK
// (~/.cache/orvane/firebird-lock) when they are not set. Runs once. That root names a
// security database of its own ("security3.fdb" in it), which is made when missing and given
// the SYSDBA account with the password set below, because Firebird lists no users of a
// security database that has none; without a password set it is not made.
void PrepareEmbedded();
// The SYSDBA password of a security database that PrepareEmbedded makes (the program's
// default administrator password); call before the first attach.
void SetEmbeddedSecurityPassword(const QString& password);
// The security database of the root PrepareEmbedded laid out; empty when the environment
// named a root of its own.
QString OwnEmbeddedSecurityDatabase();

// Ends what the engine of this process still runs (an action a service was left doing,
// attachments not closed) while the folders PrepareEmbedded named still exist. Firebird does
// the same at the process's exit; a process that removes those folders before it exits (the
// tests' own home) calls this first. Nothing of Firebird can be used afterwards.
void ShutdownEmbedded();

// Lays out a configuration root in dir: links to the system's plugins, messages and plugin
// list, a copy of the character set library (Firebird refuses a linked one) and firebird.conf
// with the given lines. Returns an empty string or what went wrong.
QString LayOutFirebirdRoot(const QString& dir, const QStringList& confLines);

}  // namespace db
