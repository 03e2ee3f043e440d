#include "core/ibe_script.h"

#include <exception>

#include "db/error.h"
#include "db/script_runner.h"
#include "db/sql_params.h"

bool RunIBEScript(const QString& Script, const TScriptErrorHandler& OnError, const TScriptBeforeHandler& OnBefore,
                  const TScriptAfterHandler& OnAfter) {
  if (Script.trimmed().isEmpty()) return false;
  db::ScriptEvents events;
  events.error = [&](const db::ScriptStatement& st, const db::Error& e) {
    bool answer = false;
    if (OnError) OnError(st.sql, e.text(), answer);
    return answer;
  };
  if (OnBefore)
    events.before = [&](const db::ScriptStatement& st) {
      bool answer = false;
      OnBefore(QString::number(st.line), st.sql, answer);
      return !answer;
    };
  if (OnAfter)
    events.after = [&](const db::ScriptStatement& st, bool ok) {
      bool answer = false;
      OnAfter(st.sql, ok, answer);
      return answer;
    };
  db::ScriptRunner runner;
  try {
    return runner.run(Script, events);
  } catch (const std::exception& e) {
    // A failure outside any one statement: the whole script is what failed.
    if (OnError) {
      bool answer = false;
      OnError(db::MaskPasswords(Script), QString::fromUtf8(e.what()), answer);
    }
    return false;
  }
}
