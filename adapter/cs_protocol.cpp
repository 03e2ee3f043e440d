#include "adapter/cs_protocol.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "common/strutils.h"

namespace {

constexpr qint64 kMaxShortField = 255;
// Blocks grow by at most this much before the bytes for it have arrived.
constexpr qint64 kReadChunk = 1 << 20;

CSField byteField(std::uint8_t b) { return {CSField::Byte, QByteArray(1, static_cast<char>(b)), true}; }

CSField intField(std::int32_t v) {
  QByteArray bytes;
  AppendCSInt(bytes, v);
  return {CSField::Int, bytes, true};
}

CSField blockField(const QByteArray& b) { return {CSField::Block, b, true}; }

// Reads a block of a length the peer announced, growing the buffer only as data arrives.
int readBlock(CSReader& reader, qint64 length, QByteArray& out) {
  out.clear();
  if (length < 0) return csstatus::BadParams;
  reader.BeginField(CSField::Block);
  try {
    while (out.size() < length) {
      const qint64 step = std::min(length - out.size(), kReadChunk);
      const qint64 at = out.size();
      out.resize(at + step);
      const int rc = reader.Read(out.data() + at, step);
      if (rc != 0) {
        out.truncate(at);
        return rc;
      }
    }
  } catch (const std::bad_alloc&) {
    out.clear();
    return csstatus::NoMemory;
  }
  return 0;
}

int readInt(CSReader& reader, std::int32_t& value) {
  reader.BeginField(CSField::Int);
  char b[4];
  const int rc = reader.Read(b, 4);
  if (rc == 0) value = ReadCSInt(b);
  return rc;
}

int readByte(CSReader& reader, std::uint8_t& value) {
  reader.BeginField(CSField::Byte);
  char b = 0;
  const int rc = reader.Read(&b, 1);
  if (rc == 0) value = static_cast<std::uint8_t>(b);
  return rc;
}

}  // namespace

QString CSOperationName(int operation) {
  switch (operation) {
    case csoCertificate: return QStringLiteral("Сертификат");
    case csoSign: return QStringLiteral("Подпись");
    case csoSignXml: return QStringLiteral("Подпись XML");
    case csoVerify: return QStringLiteral("Проверка подписи");
    case csoVerifyXml: return QStringLiteral("Проверка подписи XML");
    case csoEncrypt: return QStringLiteral("Шифрование");
    case csoDecrypt: return QStringLiteral("Расшифрование");
  }
  return {};
}

std::uint32_t CSFlags(int operation, CSGeneration generation) {
  const bool old = generation == CSGeneration::Old33;
  switch (operation) {
    case csoCertificate: return 0x40;
    case csoSign: return old ? 0x411 : 0x311;
    case csoSignXml: return old ? 0x10411 : 0x4011;
    case csoVerify: return 0x12;
    case csoVerifyXml: return old ? 0x10012 : 0x4012;
    case csoEncrypt: return 0x24;
    case csoDecrypt: return old ? 0x408 : 0x308;
  }
  return 0;
}

bool CSNeedsPassword(int operation) {
  return operation == csoSign || operation == csoSignXml || operation == csoDecrypt;
}

QString CSErrorText(int status) {
  switch (status) {
    case -1: return QStringLiteral("Ошибка обмена данных с криптосервисом");
    case -2: return QStringLiteral("Закончился таймаут ожидания");
    case -3: return QStringLiteral("Соединение было разорвано");
    case -4: return QStringLiteral("Ошибка во входных параметрах");
    case -5: return QStringLiteral("Ошибка в версии пакета");
    case -6: return QStringLiteral("Ошибка выделения памяти");
    case -7: return QStringLiteral("Не задан пароль личного ключа");
    case -8: return QStringLiteral("Ошибка чтения входного буфера");
    case -9: return QStringLiteral("Не запущен криптосервис (порт 49018)");
    case -10:
      return QStringLiteral("          Ошибка работы с Tessarin.\n\r\n\r"
                            "Версия 33 должна использоваться до 11.11.2019,\n\r"
                            "             версия 41 - с  11.11.2019.");
    case -11: return QStringLiteral(" Криптосервис с именем ---Tessarin33.exe--- не обнаружен");
  }
  return {};
}

void AppendCSInt(QByteArray& out, std::int32_t value) {
  const auto u = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) out.append(static_cast<char>((u >> (8 * i)) & 0xFF));
}

std::int32_t ReadCSInt(const char* bytes) {
  std::uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= std::uint32_t(static_cast<unsigned char>(bytes[i])) << (8 * i);
  return static_cast<std::int32_t>(u);
}

int BuildCSRequest(const CSRequestInput& in, CSFrame& frame) {
  frame.clear();
  const qint64 n = in.data.size();
  const std::uint8_t lead = (in.operation == csoCertificate || in.generation == CSGeneration::New41) ? kCSLeadNew : kCSLeadOld;
  const std::uint32_t flags = CSFlags(in.operation, in.generation);
  const auto flagsInt = static_cast<std::int32_t>(flags);
  switch (in.operation) {
    case csoSign:
    case csoSignXml:
    case csoDecrypt: {
      const qint64 p = in.password.size();
      if (p > kMaxShortField) return csstatus::BadParams;
      const qint64 L = 14 + p + n;
      if (L > INT32_MAX) return csstatus::BadParams;
      frame << byteField(lead) << intField(static_cast<std::int32_t>(L)) << byteField(in.codePage) << intField(flagsInt)
            << intField(0) << byteField(static_cast<std::uint8_t>(p));
      CSField pw = blockField(in.password);
      pw.logged = false;  // the key password never reaches the log
      pw.secret = true;
      frame << pw << intField(static_cast<std::int32_t>(n)) << blockField(in.data);
      break;
    }
    case csoVerify:
    case csoVerifyXml:
    case csoCertificate: {
      const qint64 L = 9 + n;
      if (L > INT32_MAX) return csstatus::BadParams;
      const bool cert = in.operation == csoCertificate;
      frame << byteField(lead) << intField(static_cast<std::int32_t>(L)) << byteField(cert ? kCSCertCodePage : in.codePage)
            << intField(flagsInt) << intField(static_cast<std::int32_t>(n)) << blockField(in.data);
      break;
    }
    case csoEncrypt: {
      const qint64 k = in.recipients.size();
      if (k > kMaxShortField) return csstatus::BadParams;
      qint64 ids = 0;
      for (const QByteArray& r : in.recipients) {
        if (r.size() > kMaxShortField) return csstatus::BadParams;
        ids += r.size();
      }
      const qint64 L = 10 + k + ids + n;
      if (L > INT32_MAX) return csstatus::BadParams;
      frame << byteField(lead) << intField(static_cast<std::int32_t>(L)) << byteField(in.codePage) << intField(flagsInt)
            << byteField(static_cast<std::uint8_t>(k));
      for (const QByteArray& r : in.recipients) frame << byteField(static_cast<std::uint8_t>(r.size())) << blockField(r);
      frame << intField(static_cast<std::int32_t>(n)) << blockField(in.data);
      break;
    }
    default:
      return csstatus::BadParams;
  }
  // Encryption requests carry the plain text, decryption requests the key password: neither
  // is logged in any of its fields.
  if (in.operation == csoEncrypt || in.operation == csoDecrypt)
    for (CSField& f : frame) f.logged = false;
  return 0;
}

QByteArray JoinCSFrame(const CSFrame& frame) {
  QByteArray out;
  for (const CSField& f : frame) out += f.bytes;
  return out;
}

QList<QByteArray> SplitCSRecipients(const QByteArray& text) {
  // Latin-1 keeps every byte as it is; blanks, quotes and the delimiter are ASCII.
  QList<QByteArray> items;
  for (const QString& item : SplitCommaText(QString::fromLatin1(text), u';')) items << item.toLatin1();
  return items;
}

int CSBufferReader::Read(char* buffer, qint64 length) {
  if (length < 0) return csstatus::BadParams;
  if (bytes_.size() - pos_ < length) return csstatus::Closed;
  std::memcpy(buffer, bytes_.data() + pos_, static_cast<size_t>(length));
  pos_ += length;
  return 0;
}

int ReceiveCSReply(CSReader& reader, QByteArray& answer, QByteArray& message) {
  answer.clear();
  message.clear();
  std::uint8_t lead = 0;
  if (int rc = readByte(reader, lead)) return rc;
  if (lead != kCSLeadOld && lead != kCSLeadNew && lead != kCSLeadFailure) return csstatus::BadVersion;
  std::int32_t L = 0;
  if (int rc = readInt(reader, L)) return rc;
  std::uint8_t ignored = 0;
  if (int rc = readByte(reader, ignored)) return rc;
  std::int32_t X = 0;
  if (int rc = readInt(reader, X)) return rc;

  if (lead == kCSLeadFailure) {
    if (L < 5) return csstatus::BadParams;
    if (int rc = readBlock(reader, qint64(L) - 5, message)) return rc;
    return X;
  }
  // L counts the ignored byte, X and its block, Y and its block.
  if (L < 9 || X < 0 || qint64(X) > qint64(L) - 9) return csstatus::BadParams;
  if (int rc = readBlock(reader, X, answer)) return rc;
  std::int32_t Y = 0;
  if (int rc = readInt(reader, Y)) return rc;
  if (Y < 0 || qint64(L) != 9 + qint64(X) + qint64(Y)) return csstatus::BadParams;
  if (int rc = readBlock(reader, Y, message)) return rc;
  return 0;
}
