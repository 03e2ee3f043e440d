// Fuzz target: any bytes as an SQL script (UTF-8), through the statement split that the script
// runner and the schema loader use. Each statement comes with a line of the script, in order,
// and is told by its command text; the masked text that the logs get holds no password.
#include <cstddef>
#include <cstdint>

#include "db/schema_loader.h"
#include "db/sql_params.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QString script = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const int lines = int(script.count(u'\n')) + 1;
  int previous = 1;
  for (const db::ScriptStatement& st : db::SplitScript(script)) {
    if (st.sql.trimmed().isEmpty() || st.line < previous || st.line > lines) __builtin_trap();
    previous = st.line;
    db::ScriptCommandText(st.sql);
    db::MaskPasswords(st.sql);
  }
  return 0;
}
