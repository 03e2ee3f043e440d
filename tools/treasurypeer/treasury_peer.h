#pragma once
// The treasury office as the tests meet it: it reads the outgoing packets the program writes
// (header line, items, checksum trailer; encrypted as a whole when the exchange asks for it),
// checks their checksum and the signatures their items carry through the signing library,
// and answers with files of the incoming form (items only, the packet's facts in the file
// name): the acceptance, the refusal with its reason and the bank statement that executes a
// document. Its reader and writer are its own, the data packets of the items included
// (peer_packet.h), so that the program's two directions are tested against an independent
// counterpart. A test tool, no part of the deliverables.
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

#include "tools/treasurypeer/peer_packet.h"

class Vossel;

namespace treasurypeer {

// Texts of the peer's verdicts (the first words of OutgoingPacket::error).
QString BadChecksumText();   // "Неверная контрольная сумма пакета"
QString BadSignatureText();  // "Неверная подпись"
QString BadFormatText();     // "Неверный формат пакета"

// The item kind of an item name (the first kind name that begins it, 1..42), 0 for none.
int KindOfName(const QString& name);
QString KindName(int kind);  // "" outside 1..42

// The packet checksum of a byte range (4-byte steps, each chained through the previous value).
quint32 PacketChecksum(QByteArrayView bytes);

// Comma text as the header and properties lines use it.
QStringList ReadCommaText(const QString& line);
QString WriteCommaText(const QStringList& entries);
// The value of the first "name=value" entry whose name matches without regard to case.
QString CommaValue(const QStringList& entries, const QString& name);

// One item of an outgoing packet.
struct OutgoingItem {
  QString line;         // the properties line, trimmed
  QStringList props;    // its comma-text entries
  QString displayName;  // the DisplayName entry
  int kind = 0;         // by the DisplayName (or the raw line): 1..42, 0 when no kind matched
  QStringList fields;   // the data set's field names, in order
  std::vector<QVariantList> rows;  // one value per field (null QVariant for NULL); texts as QString

  QString Prop(const QString& name) const { return CommaValue(props, name); }
  int FieldIndex(const QString& name) const;  // case-insensitive, -1 when absent
  QVariant Value(int row, const QString& field) const;  // null when the field is absent
};

// A signature check of a signed e-document found in a blob field of an item's row.
struct SignatureCheck {
  int item = -1;
  int row = -1;
  QString field;
  bool ok = false;
  QString text;  // the library's text on failure
};

// A payment document of the packet, as the program put it.
struct PacketDocument {
  int kind = 0;       // the item's kind
  int item = -1;      // index into items
  int row = -1;
  int id = 0;         // ID (or DOCID) field
  int number = 0;     // DOCNUMBER, 0 when absent
  QDate date;         // DOCDATE, null when absent
  QString sum;        // ALLSUMM (or TOTALSUM) as text, "" when absent
};

struct OutgoingPacket {
  QString path;
  QString fileName;
  bool encrypted = false;  // the file was an encrypted document and was decrypted first
  QByteArray plain;        // the packet bytes (after decryption)

  // Header facts.
  QStringList header;  // the header line's comma-text entries
  int number = 0;
  int sender = 0;      // the owner's registration number
  int receiver = 0;    // the treasury code
  int budget = 0;
  QDateTime date;
  QString appVersion, fbVersion;
  QChar letter;        // the budget's letter, from the file name (checked against the facts)

  std::vector<OutgoingItem> items;

  // Verdict.
  bool checksumOk = false;
  quint32 storedChecksum = 0, computedChecksum = 0;
  std::vector<SignatureCheck> signatures;
  bool ok = false;  // read whole, checksum good and every signature verified
  QString error;    // "" when ok; otherwise the first failure, in Russian

  // The payment documents (main items of kinds 4, 6 and 12 to 16), in item and row order.
  std::vector<PacketDocument> Documents() const;
  // The items of one kind.
  std::vector<const OutgoingItem*> ItemsOfKind(int kind) const;
};

// One document the peer answers for.
struct DocAnswer {
  int id = 0;          // the document's id (DOCID) as the program sent it
  int number = 0;      // its number; 0: not sent
  QDate date;          // its date; null: not sent
  QString sum;         // the executed sum of a statement ("123.45"); "" elsewhere
};

// A document of the packet as an answer (id, number, date and, for a statement, the sum it had).
DocAnswer AnswerFor(const PacketDocument& doc);

// One item of an answer file, for answers the three writers do not cover.
struct AnswerField {
  QString name;
  ColumnKind type = ColumnKind::String;
  int size = 0;  // size of a string field (0: 255)
};
struct AnswerItem {
  QString displayName;          // kind name and its parameters
  QStringList moreProps;        // further "name=value" entries after DisplayName
  QList<AnswerField> fields;
  QList<QVariantList> rows;
};

struct PeerOptions {
  const Vossel* lib = nullptr;        // the signing library, pointed at the crypto stand-in
  QString owner = QStringLiteral("190000001");  // the organisation's registration number
  QChar letter = u'L';                // the budget's letter of the incoming names
  QString senderCode = QStringLiteral("130");  // the 3-character code after the dot
  int firstNumber = 1;                // the number of the peer's first answer file
  bool encrypt = false;               // encrypt answer files (the budget's CRYPTFILE option)
  QString recipients;                 // recipients for the encryption ("" = the service's default)
};

class TreasuryPeer {
 public:
  explicit TreasuryPeer(PeerOptions options = {});
  explicit TreasuryPeer(const Vossel* lib);  // the default options with that library

  const PeerOptions& options() const { return options_; }
  PeerOptions& options() { return options_; }

  // Reads an outgoing packet file and gives its facts, items and verdict; never throws. A
  // file name that does not carry the header's receiver, number and sender is a format error
  // (ReadOutgoingBytes checks the name only when one is given).
  OutgoingPacket ReadOutgoing(const QString& path) const;
  OutgoingPacket ReadOutgoingBytes(const QByteArray& bytes, const QString& fileName = {}) const;

  // Answer files written into folder under a temporary name and renamed into place; each
  // takes the peer's next packet number. The path of the file, or "" with lastError().
  // Acceptance: a "Платежные поручения" item with DOCID, STATEDOCCODE 3 (and DOCNUMBER,
  // DOCDATE when given).
  QString WriteAcceptance(const QString& folder, const QList<DocAnswer>& docs);
  // Refusal: the same item with STATEDOCCODE 4, then a "Текст" item with one line per
  // document: "Документ № <number> (Id: <id>) отклонен: <reason>".
  QString WriteRefusal(const QString& folder, const QList<DocAnswer>& docs, const QString& reason);
  // Statement: the same item with STATEDOCCODE 9 and TOTALSUM the executed sum, then a
  // "Текст" item: "Выписка за <dd.MM.yyyy>: документ № <number> (Id: <id>) исполнен на сумму <sum>".
  QString WriteStatement(const QString& folder, const QList<DocAnswer>& docs, const QDate& date);
  // Any items, for the cases the tests build themselves.
  QString WriteItems(const QString& folder, const QList<AnswerItem>& items);

  // Bytes of the caller's own (a damaged answer, an answer delivered again) written the same
  // way, unencrypted: under name when given (the number stays), else under the next name.
  QString WriteRaw(const QString& folder, const QByteArray& bytes, const QString& name = {});

  // The bytes of an answer (before encryption) and the name the next answer gets.
  static QByteArray AnswerBytes(const QList<AnswerItem>& items, QString* error = nullptr);
  QString NextFileName() const;
  int nextNumber() const { return number_; }

  const QString& lastError() const { return error_; }

  // The answer items the writers use.
  static AnswerItem StateItem(const QList<DocAnswer>& docs, int state, bool withSum);
  static AnswerItem TextItem(const QStringList& lines);

 private:
  QString Write(const QString& folder, const QByteArray& plain);
  QString Place(const QString& folder, const QString& name, const QByteArray& content);

  PeerOptions options_;
  int number_ = 1;
  QString error_;
};

// Document states the answers set.
constexpr int kStateAccepted = 3;
constexpr int kStateRefused = 4;
constexpr int kStateExecuted = 9;

}  // namespace treasurypeer
