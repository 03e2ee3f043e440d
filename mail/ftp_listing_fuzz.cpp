// Fuzz target: any bytes as the answer of an FTP server to LIST. Every entry it gives has
// a name, a file its size, and a plain name never reaches another folder.
#include <cstddef>
#include <cstdint>

#include "mail/ftp_listing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray listing(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  bool utf8 = false;
  const QList<FtpListEntry> entries = ParseFtpListing(listing, &utf8);
  for (const FtpListEntry& e : entries) {
    if (e.Type == FtpListEntry::Other && e.Name.isEmpty()) __builtin_trap();
    if (IsPlainFtpName(e.Name) && (e.Name.contains(u'/') || e.Name.contains(u'\\') || e.Name == QLatin1String("..")))
      __builtin_trap();
    if (e.Type == FtpListEntry::File && e.Size < 0) __builtin_trap();
  }
  return 0;
}
