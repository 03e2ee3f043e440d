#include "core/secret.h"

#include <QFile>
#include <QRandomGenerator>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/sha.h>
#include <zlib.h>

#include <array>
#include <cerrno>
#include <memory>

#include "common/codec.h"
#include "core/winapierror.h"

EBase64Error::EBase64Error() : std::runtime_error("Base64: Incorrect string format") {}

QString EBase64Error::message() const { return QString::fromLatin1(what()); }

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
static_assert(sizeof kAlphabet - 1 == 64);

struct CtxFree {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using Ctx = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

// Key material and feedback register of one call; wiped when the call ends.
struct Keying {
  std::array<unsigned char, 24> key{};
  std::array<unsigned char, 16> iv{};
  ~Keying() {
    OPENSSL_cleanse(key.data(), key.size());
    OPENSSL_cleanse(iv.data(), iv.size());
  }
};

void keyFromPhrase(const QByteArray& phrase, Keying& k) {
  // A 160-bit key is zero-filled to 24 bytes, which selects the 192-bit variant.
  SHA1(reinterpret_cast<const unsigned char*>(phrase.constData()), std::size_t(phrase.size()), k.key.data());
  Ctx ecb(EVP_CIPHER_CTX_new());
  std::array<unsigned char, 16> ones;
  ones.fill(0xFF);
  int n = 0;
  if (!ecb || EVP_EncryptInit_ex(ecb.get(), EVP_aes_192_ecb(), nullptr, k.key.data(), nullptr) != 1 ||
      EVP_CIPHER_CTX_set_padding(ecb.get(), 0) != 1 ||
      EVP_EncryptUpdate(ecb.get(), k.iv.data(), &n, ones.data(), int(ones.size())) != 1 || n != 16)
    throw std::runtime_error("Не удалось подготовить шифр");
}

QByteArray cfb8(const QByteArray& phrase, const QByteArray& in, bool encrypt) {
  Keying k;
  keyFromPhrase(phrase, k);
  Ctx ctx(EVP_CIPHER_CTX_new());
  QByteArray out(in.size(), '\0');
  int n = 0;
  if (!ctx || EVP_CipherInit_ex(ctx.get(), EVP_aes_192_cfb8(), nullptr, k.key.data(), k.iv.data(), encrypt ? 1 : 0) != 1)
    throw std::runtime_error("Не удалось подготовить шифр");
  if (!in.isEmpty() &&
      (EVP_CipherUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &n,
                        reinterpret_cast<const unsigned char*>(in.constData()), int(in.size())) != 1 ||
       n != in.size()))
    throw std::runtime_error("Ошибка шифрования");
  return out;
}

bool hasGzipHeader(const QByteArray& b) {
  static const char header[10] = {'\x1F', '\x8B', '\x08', 0, 0, 0, 0, 0, 0, 0};
  return b.size() >= 10 && std::equal(header, header + 10, b.constData());
}

QByteArray gunzip(const QByteArray& in) {
  z_stream zs{};
  if (inflateInit2(&zs, 16 + MAX_WBITS) != Z_OK) throw ESecretDataError("gzip: не удалось начать распаковку");
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
  zs.avail_in = uInt(in.size());
  QByteArray out;
  char buf[16384];
  int rc;
  do {
    zs.next_out = reinterpret_cast<Bytef*>(buf);
    zs.avail_out = sizeof buf;
    rc = inflate(&zs, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) {
      inflateEnd(&zs);
      throw ESecretDataError("gzip: данные повреждены");
    }
    out.append(buf, qsizetype(sizeof buf - zs.avail_out));
  } while (rc != Z_STREAM_END && (zs.avail_in > 0 || zs.avail_out == 0));
  inflateEnd(&zs);
  if (rc != Z_STREAM_END) throw ESecretDataError("gzip: данные оборваны");
  return out;
}

QString randomPhrase(const QString& inner) {
  if (inner.contains(u'!')) throw std::invalid_argument("Текст парольной фразы не должен содержать \"!\"");
  // Key material: drawn from the system's generator, not from a clock-seeded one.
  QRandomGenerator* rng = QRandomGenerator::system();
  const int length = 150 + int(rng->bounded(200));
  QString s;
  s.reserve(length + inner.size() + 1);
  for (int i = 0; i < length; ++i) s += QLatin1Char(kAlphabet[rng->bounded(64)]);
  return s + inner + u'!';
}

}  // namespace

QByteArray Base64Encode(const QByteArray& bytes) { return bytes.toBase64(); }

QByteArray Base64Decode(const QByteArray& text) {
  if (text.size() % 4 != 0) throw EBase64Error();
  if (text.isEmpty()) return {};
  auto value = [](char c) -> unsigned {
    if (c >= 'A' && c <= 'Z') return unsigned(c - 'A');
    if (c >= 'a' && c <= 'z') return unsigned(c - 'a' + 26);
    if (c >= '0' && c <= '9') return unsigned(c - '0' + 52);
    if (c == '+') return 62;
    return 63;
  };
  QByteArray out;
  out.reserve(text.size() / 4 * 3);
  for (qsizetype i = 0; i < text.size(); i += 4) {
    const unsigned v = value(text[i]) << 18 | value(text[i + 1]) << 12 | value(text[i + 2]) << 6 | value(text[i + 3]);
    int count = 3;
    if (i + 4 == text.size()) {
      if (text[i + 2] == '=') count = 1;
      else if (text[i + 3] == '=') count = 2;
    }
    out.append(char(v >> 16));
    if (count > 1) out.append(char(v >> 8));
    if (count > 2) out.append(char(v));
  }
  return out;
}

QByteArray SecEncryptBytes(const QByteArray& phrase, const QByteArray& plain) {
  QByteArray b64 = Base64Encode(cfb8(phrase, plain, true));
  return b64.replace('=', '!');
}

QByteArray SecDecryptBytes(const QByteArray& phrase, const QByteArray& data) {
  QByteArray b64 = data;
  b64.replace('!', '=');
  return cfb8(phrase, Base64Decode(b64), false);
}

QString SecEncrypt(const QString& phrase, const QString& text) {
  return QString::fromLatin1(SecEncryptBytes(win1251::fromUnicode(phrase), win1251::fromUnicode(text)));
}

QString SecDecrypt(const QString& phrase, const QString& data) {
  return win1251::toUnicode(SecDecryptBytes(win1251::fromUnicode(phrase), win1251::fromUnicode(data)));
}

QString RandomPhrase() { return randomPhrase(QString()); }

QString RandomPhraseWith(const QString& text) { return randomPhrase(text); }

QString SecEncode(const QString& text) {
  if (text.isEmpty()) return {};
  const QString phrase = RandomPhrase();
  return phrase + SecEncrypt(phrase, text);
}

bool SecDecode(const QString& stored, QString& text) {
  const qsizetype bang = stored.indexOf(u'!');
  if (bang < 0 || bang == stored.size() - 1) return false;
  text = SecDecrypt(stored.left(bang + 1), stored.mid(bang + 1));
  return true;
}

bool SecDecodeTextBytes(const QByteArray& stored, QByteArray& plain) {
  const qsizetype bang = stored.indexOf('!');
  if (bang < 0) return false;
  QByteArray p = SecDecryptBytes(stored.left(bang + 1), stored.mid(bang + 1));
  plain = hasGzipHeader(p) ? gunzip(p) : p;
  return true;
}

bool SecDecodeText(const QString& stored, QString& text) {
  QByteArray plain;
  if (!SecDecodeTextBytes(win1251::fromUnicode(stored), plain)) return false;
  text = win1251::toUnicode(plain);
  return true;
}

bool SecDecodeFile(const QString& fileName, QBuffer& stream) {
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly)) {
    const int code = QFile::exists(fileName) ? EACCES : ENOENT;
    throw EWinAPIError::ForFile(code, fileName);
  }
  const QByteArray content = f.readAll();
  if (stream.isOpen()) stream.close();
  QByteArray plain;
  bool ok = false;
  try {
    ok = SecDecodeTextBytes(content, plain);
  } catch (...) {
    stream.setData(QByteArray());
    stream.open(QIODevice::ReadWrite);
    throw;
  }
  stream.setData(ok ? plain : QByteArray());
  stream.open(QIODevice::ReadWrite);
  stream.seek(0);
  return ok;
}
