#pragma once
// The wire format of the crypto service: request frames field by field, the reply layout,
// the operation names, flags and the local statuses with their texts.
#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>

// The two generations of the crypto service differ in lead bytes, some flags and how a
// failure is reported.
enum class CSGeneration { Old33, New41 };

enum CSOperation : std::uint8_t {
  csoCertificate = 0,
  csoSign = 1,
  csoSignXml = 2,
  csoVerify = 3,
  csoVerifyXml = 4,
  csoEncrypt = 5,
  csoDecrypt = 6,
};

// Local statuses; positive codes come from the service.
namespace csstatus {
constexpr int Ok = 0;
constexpr int Exchange = -1;
constexpr int Timeout = -2;
constexpr int Closed = -3;
constexpr int BadParams = -4;
constexpr int BadVersion = -5;
constexpr int NoMemory = -6;
constexpr int NoPassword = -7;
constexpr int NoData = -8;
constexpr int NotRunning = -9;
constexpr int OldAfterCutOver = -10;
constexpr int OldMissing = -11;
}  // namespace csstatus

// "Подпись", "Шифрование", ...; empty for an unknown number.
QString CSOperationName(int operation);
// The flags word of a request.
std::uint32_t CSFlags(int operation, CSGeneration generation);
// Operations 1, 2 and 6 carry the key password.
bool CSNeedsPassword(int operation);
// The text of a local status (-1..-11), empty for any other.
QString CSErrorText(int status);

constexpr std::uint8_t kCSLeadOld = 0x01;
constexpr std::uint8_t kCSLeadNew = 0x41;
constexpr std::uint8_t kCSLeadFailure = 0x40;
constexpr std::uint8_t kCSCertCodePage = 0x40;

// One field of a request as it goes over the wire; the kind decides how the field is logged.
struct CSField {
  enum Kind { Byte, Int, Block };
  Kind kind = Block;
  QByteArray bytes;
  bool logged = true;
  bool secret = false;  // the key password: wiped after sending
};
using CSFrame = QList<CSField>;

struct CSRequestInput {
  int operation = 0;
  CSGeneration generation = CSGeneration::New41;
  std::uint8_t codePage = 0;
  QByteArray password;            // operations 1, 2, 6
  QList<QByteArray> recipients;   // operation 5
  QByteArray data;
};

// Lays out the request of an operation. -4 when a one-byte length field cannot hold its
// value (a password or a recipient id over 255 bytes, more than 255 recipients), or the
// operation is unknown.
int BuildCSRequest(const CSRequestInput& in, CSFrame& frame);
QByteArray JoinCSFrame(const CSFrame& frame);

// The recipient ids of the parameter block: split at ";", blanks also split, double quotes
// group (and a doubled quote inside them is one quote).
QList<QByteArray> SplitCSRecipients(const QByteArray& text);

// Where a reply is read from: a socket or, for tests and fuzzing, a byte array.
class CSReader {
 public:
  virtual ~CSReader() = default;
  // Reads exactly length bytes into buffer: 0, or -1..-4 as the transport reports.
  virtual int Read(char* buffer, qint64 length) = 0;
  // Called before each field of the reply, so that a log can tell the fields apart.
  virtual void BeginField(CSField::Kind) {}
};

// Reads one reply. Returns 0 for an answer (lead byte 0x41 or 0x01), the service's code for a
// failure reply ("@"), or a local status. Blocks received before a failure stay in answer and
// message. Lengths are checked before anything is read into them, and the blocks grow with
// the bytes that actually arrive, so a lying length costs no memory.
int ReceiveCSReply(CSReader& reader, QByteArray& answer, QByteArray& message);

// A reader over bytes in memory; reading past the end reports a closed connection.
class CSBufferReader : public CSReader {
 public:
  explicit CSBufferReader(QByteArrayView bytes) : bytes_(bytes) {}
  int Read(char* buffer, qint64 length) override;

 private:
  QByteArrayView bytes_;
  qint64 pos_ = 0;
};

// Little-endian 32-bit integers, as every integer on the wire.
void AppendCSInt(QByteArray& out, std::int32_t value);
std::int32_t ReadCSInt(const char* bytes);
