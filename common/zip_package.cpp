#include "common/zip_package.h"

#include <zip.h>
#include <zlib.h>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <ctime>
#include <memory>
#include <utility>
#include <vector>

#include "common/side_by_side.h"

namespace {

QString damaged(const QString& name) {
  return QStringLiteral("Файл %1 поврежден или не является документом (архивом ZIP).").arg(name);
}

class ZipError {
 public:
  ZipError() { zip_error_init(&error_); }
  ~ZipError() { zip_error_fini(&error_); }
  ZipError(const ZipError&) = delete;
  ZipError& operator=(const ZipError&) = delete;
  zip_error_t* get() { return &error_; }

 private:
  zip_error_t error_;
};

// A large part is deflated here, in pieces side by side, and handed to libzip as compressed
// data, which it copies as it is. Each piece is a deflate stream of its own that ends on a
// byte boundary without closing the stream (the last piece closes it), so that the pieces one
// after another are one stream; their CRCs are combined.
constexpr qsizetype kPiece = qsizetype(1) << 20;

struct Deflated {
  QByteArray data;
  zip_uint64_t size = 0;
  uLong crc = 0;
  time_t mtime = 0;
  zip_error_t error;
};

bool deflatePiece(const char* bytes, qsizetype size, bool last, int level, QByteArray& out) {
  z_stream z{};
  if (deflateInit2(&z, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
  // Room for the worst case and the closing marker of a piece.
  out.resize(qsizetype(deflateBound(&z, uLong(size))) + 16);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes));
  z.avail_in = uInt(size);
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = uInt(out.size());
  const int result = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
  const bool ok = last ? result == Z_STREAM_END : result == Z_OK && z.avail_in == 0;
  out.resize(qsizetype(z.total_out));
  deflateEnd(&z);
  return ok;
}

// Null when zlib failed; libzip then deflates the part itself.
std::unique_ptr<Deflated> deflateInPieces(const QByteArray& bytes, int level) {
  const qsizetype count = (bytes.size() + kPiece - 1) / kPiece;
  std::vector<QByteArray> pieces(static_cast<size_t>(count));
  std::vector<uLong> crcs(static_cast<size_t>(count));
  std::atomic<bool> failed{false};
  ForEachSideBySide(count, 8, [&](qsizetype i) {
    const qsizetype from = i * kPiece, size = std::min(kPiece, bytes.size() - from);
    const char* at = bytes.constData() + from;
    crcs[size_t(i)] = crc32(0, reinterpret_cast<const Bytef*>(at), uInt(size));
    if (!deflatePiece(at, size, i == count - 1, level, pieces[size_t(i)])) failed = true;
  });
  if (failed) return nullptr;

  auto out = std::make_unique<Deflated>();
  qsizetype total = 0;
  for (const QByteArray& p : pieces) total += p.size();
  out->data.reserve(total);
  out->crc = crc32(0, nullptr, 0);
  for (qsizetype i = 0; i < count; ++i) {
    out->data += pieces[size_t(i)];
    pieces[size_t(i)] = QByteArray();
    out->crc = crc32_combine(out->crc, crcs[size_t(i)], z_off_t(std::min(kPiece, bytes.size() - i * kPiece)));
  }
  out->size = zip_uint64_t(bytes.size());
  out->mtime = time(nullptr);
  zip_error_init(&out->error);
  return out;
}

// The libzip source of a part deflated here; the part outlives the archive's closing.
struct DeflatedSource {
  const Deflated* part;
  zip_uint64_t offset = 0;
};

zip_int64_t deflatedSource(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
  auto* source = static_cast<DeflatedSource*>(state);
  const Deflated& part = *source->part;
  switch (command) {
    case ZIP_SOURCE_OPEN:
      source->offset = 0;
      return 0;
    case ZIP_SOURCE_READ: {
      const zip_uint64_t size = zip_uint64_t(part.data.size());
      const zip_uint64_t n = std::min(length, size - std::min(size, source->offset));
      std::memcpy(data, part.data.constData() + source->offset, size_t(n));
      source->offset += n;
      return zip_int64_t(n);
    }
    case ZIP_SOURCE_CLOSE:
      return 0;
    case ZIP_SOURCE_STAT: {
      auto* st = static_cast<zip_stat_t*>(data);
      zip_stat_init(st);
      st->size = part.size;
      st->comp_size = zip_uint64_t(part.data.size());
      st->comp_method = ZIP_CM_DEFLATE;
      st->crc = zip_uint32_t(part.crc);
      st->mtime = part.mtime;
      st->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC | ZIP_STAT_MTIME;
      return sizeof(*st);
    }
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(const_cast<zip_error_t*>(&part.error), data, length);
    case ZIP_SOURCE_FREE:
      delete source;
      return 0;
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                            ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
      return -1;
  }
}

}  // namespace

ZipPackage::ZipPackage(const QString& path) : name_(QFileInfo(path).fileName()) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw PackageError(QStringLiteral("Не удалось открыть файл %1.").arg(path));
  original_ = file.readAll();
  open();
}

ZipPackage ZipPackage::FromBytes(const QByteArray& bytes, const QString& name) {
  ZipPackage package;
  package.name_ = name;
  package.original_ = bytes;
  package.open();
  return package;
}

ZipPackage::ZipPackage(ZipPackage&& other) noexcept
    : name_(std::move(other.name_)),
      original_(std::move(other.original_)),
      archive_(std::exchange(other.archive_, nullptr)),
      names_(std::move(other.names_)),
      written_(std::move(other.written_)),
      added_(std::move(other.added_)),
      removed_(std::move(other.removed_)),
      level_(other.level_) {}

ZipPackage::~ZipPackage() {
  if (archive_) zip_discard(archive_);
}

void ZipPackage::open() {
  ZipError error;
  // The archive reads from original_, which stays as it is while the package lives.
  zip_source_t* source = zip_source_buffer_create(original_.constData(), zip_uint64_t(original_.size()), 0, error.get());
  if (!source) throw PackageError(damaged(name_));
  archive_ = zip_open_from_source(source, ZIP_RDONLY, error.get());
  if (!archive_) {
    zip_source_free(source);
    throw PackageError(damaged(name_));
  }
  const zip_int64_t count = zip_get_num_entries(archive_, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zip_get_name(archive_, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
    if (!name) throw PackageError(damaged(name_));
    names_ << QString::fromUtf8(name);
  }
}

qint64 ZipPackage::indexOf(const QString& name) const {
  const qsizetype at = names_.indexOf(name);
  return at;
}

QStringList ZipPackage::PartNames() const {
  QStringList names;
  for (const QString& n : names_)
    if (!removed_.contains(n)) names << n;
  for (const QString& n : added_)
    if (!removed_.contains(n)) names << n;
  return names;
}

bool ZipPackage::HasPart(const QString& name) const {
  if (removed_.contains(name)) return false;
  return names_.contains(name) || added_.contains(name);
}

QByteArray ZipPackage::ReadPart(const QString& name) const {
  if (removed_.contains(name)) throw PackageError(QStringLiteral("В файле %1 нет части %2.").arg(name_, name));
  const auto changed = written_.constFind(name);
  if (changed != written_.cend()) return *changed;
  const qint64 index = indexOf(name);
  if (index < 0) throw PackageError(QStringLiteral("В файле %1 нет части %2.").arg(name_, name));
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(archive_, zip_uint64_t(index), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
    throw PackageError(damaged(name_));
  if (stat.size > zip_uint64_t(kPartLimit))
    throw PackageError(QStringLiteral("Часть %2 файла %1 слишком велика.").arg(name_, name));
  zip_file_t* file = zip_fopen_index(archive_, zip_uint64_t(index), 0);
  if (!file) throw PackageError(damaged(name_));
  QByteArray bytes(qsizetype(stat.size), Qt::Uninitialized);
  const zip_int64_t read = zip_fread(file, bytes.data(), stat.size);
  // Reading to the end lets libzip check the part's CRC.
  char extra = 0;
  const zip_int64_t more = read == zip_int64_t(stat.size) ? zip_fread(file, &extra, 1) : -1;
  zip_fclose(file);
  if (read != zip_int64_t(stat.size) || more != 0) throw PackageError(damaged(name_));
  return bytes;
}

QByteArray ZipPackage::ReadPartTail(const QString& name, qsizetype bytes) const {
  const auto changed = written_.constFind(name);
  const qint64 index = indexOf(name);
  if (removed_.contains(name) || (changed == written_.cend() && index < 0))
    throw PackageError(QStringLiteral("В файле %1 нет части %2.").arg(name_, name));
  if (changed != written_.cend()) return changed->right(bytes);
  zip_file_t* file = zip_fopen_index(archive_, zip_uint64_t(index), 0);
  if (!file) throw PackageError(damaged(name_));
  QByteArray tail, chunk(1 << 16, Qt::Uninitialized);
  zip_int64_t read = 0;
  while ((read = zip_fread(file, chunk.data(), zip_uint64_t(chunk.size()))) > 0) {
    tail += QByteArrayView(chunk.constData(), qsizetype(read));
    if (tail.size() > bytes) tail.remove(0, tail.size() - bytes);
  }
  zip_fclose(file);
  if (read < 0) throw PackageError(damaged(name_));
  return tail;
}

void ZipPackage::WritePart(const QString& name, const QByteArray& bytes) {
  removed_.remove(name);
  if (!names_.contains(name) && !added_.contains(name)) added_ << name;
  written_.insert(name, bytes);
}

void ZipPackage::RemovePart(const QString& name) {
  written_.remove(name);
  if (added_.removeAll(name) > 0) return;
  if (names_.contains(name)) removed_.insert(name);
}

QByteArray ZipPackage::ToBytes() const {
  if (!IsChanged()) return original_;
  ZipError error;
  zip_source_t* source = zip_source_buffer_create(original_.constData(), zip_uint64_t(original_.size()), 0, error.get());
  if (!source) throw PackageError(damaged(name_));
  zip_t* archive = zip_open_from_source(source, 0, error.get());
  if (!archive) {
    zip_source_free(source);
    throw PackageError(damaged(name_));
  }
  // The source holds the new archive once the archive is closed.
  zip_source_keep(source);
  const auto fail = [&] {
    zip_discard(archive);
    zip_source_free(source);
    throw PackageError(QStringLiteral("Не удалось записать файл %1.").arg(name_));
  };
  for (const QString& name : removed_)
    if (zip_delete(archive, zip_uint64_t(indexOf(name))) != 0) fail();
  std::vector<std::unique_ptr<Deflated>> deflated;
  for (auto it = written_.cbegin(); it != written_.cend(); ++it) {
    if (it->size() > kPiece) deflated.push_back(deflateInPieces(*it, level_));
    const Deflated* ready = it->size() > kPiece ? deflated.back().get() : nullptr;
    zip_source_t* part = nullptr;
    if (ready) {
      auto state = std::make_unique<DeflatedSource>(DeflatedSource{ready});
      part = zip_source_function(archive, deflatedSource, state.get());
      if (part) state.release();  // freed with the source
    } else {
      part = zip_source_buffer(archive, it->constData(), zip_uint64_t(it->size()), 0);
    }
    if (!part) fail();
    const qint64 existing = indexOf(it.key());
    zip_int64_t index = existing;
    if (existing >= 0) {
      if (zip_file_replace(archive, zip_uint64_t(existing), part, 0) != 0) {
        zip_source_free(part);
        fail();
      }
    } else {
      index = zip_file_add(archive, it.key().toUtf8().constData(), part, ZIP_FL_ENC_UTF_8);
      if (index < 0) {
        zip_source_free(part);
        fail();
      }
    }
    if (ready) continue;  // copied as it is
    // libzip drops the level when the method is the part's own, and then deflates at its
    // slowest: a replaced part asks for the default method, which is deflate too.
    const zip_int32_t method = existing >= 0 ? ZIP_CM_DEFAULT : ZIP_CM_DEFLATE;
    if (zip_set_file_compression(archive, zip_uint64_t(index), method, zip_uint32_t(level_)) != 0) fail();
  }
  if (zip_close(archive) != 0) fail();

  QByteArray bytes;
  zip_stat_t stat;
  zip_stat_init(&stat);
  bool ok = zip_source_open(source) == 0;
  if (ok) {
    ok = zip_source_stat(source, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE);
    if (ok) {
      bytes.resize(qsizetype(stat.size));
      ok = zip_source_read(source, bytes.data(), stat.size) == zip_int64_t(stat.size);
    }
    zip_source_close(source);
  }
  zip_source_free(source);
  if (!ok) throw PackageError(QStringLiteral("Не удалось записать файл %1.").arg(name_));
  return bytes;
}

void ZipPackage::SaveAs(const QString& path) const {
  const QByteArray bytes = ToBytes();
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
    throw PackageError(QStringLiteral("Не удалось записать файл %1.").arg(path));
}
