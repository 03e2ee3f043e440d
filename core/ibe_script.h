#pragma once
// The program's one way to run SQL scripts: the whole script text with three handlers, on
// the database layer's script runner. The script attaches itself through its CONNECT (or
// CREATE DATABASE) header, runs statement by statement and reports whether any failed.
//
// The handlers see every statement with the password of a header masked. The error handler
// is called once for each failed statement with the statement and the server's message;
// Answer true goes on with the next statement, false stops the script. The before-statement
// handler gets the statement's line number and the statement; Answer true skips it. The
// after-statement handler gets the statement and whether it ran; Answer true stops the
// script. Work of a script that is not committed when it ends is committed when no
// statement failed since its last commit, and rolled back otherwise.
#include <QString>
#include <functional>

using TScriptErrorHandler = std::function<void(const QString& Statement, const QString& Message, bool& Answer)>;
using TScriptBeforeHandler = std::function<void(const QString& First, const QString& Second, bool& Answer)>;
using TScriptAfterHandler = std::function<void(const QString& Text, bool Flag, bool& Answer)>;

// True when the script ran and no statement failed; a blank script gives false at once,
// without calling any handler.
bool RunIBEScript(const QString& Script, const TScriptErrorHandler& OnError, const TScriptBeforeHandler& OnBefore = {},
                  const TScriptAfterHandler& OnAfter = {});
