// Fuzz target: the update packages from the treasury office. The first byte chooses what the
// rest is:
//   0  the content of a package file, unscrambled as the update module does before it
//      writes the script beside the program;
//   1  the script itself, scrambled first as the treasury does, so that every script text
//      reaches the check that follows the unscrambling.
// A script that was taken is split into the statements that run; a scrambled script comes
// back as it was whenever it is text.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "common/codec.h"
#include "core/dm_upd.h"
#include "core/secret.h"
#include "db/schema_loader.h"

namespace {

void split(const QByteArray& script) {
  for (const db::ScriptStatement& st : db::SplitScript(win1251::toUnicode(script))) db::ScriptCommandText(st.sql);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
  QByteArray script;
  if (data[0] & 1) {
    const QString text = win1251::toUnicode(bytes);
    if (win1251::fromUnicode(text) != bytes) return 0;  // not a text of the code page
    const bool isText = std::none_of(bytes.begin(), bytes.end(), [](char c) {
      return static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\r' && c != '\n';
    });
    const bool decoded = TDmUpd::DecodePackage(SecEncode(text).toLatin1(), script);
    if (decoded != (isText && !bytes.isEmpty()) || (decoded && script != bytes)) __builtin_trap();
  } else {
    TDmUpd::PackageBaseVersion(bytes);
    if (!TDmUpd::DecodePackage(bytes, script)) return 0;
  }
  split(script);
  return 0;
}
