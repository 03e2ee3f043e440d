#pragma once
// The program's mail packets. To the treasury office a packet is written with a header line
// of name=value entries, its items and a checksum trailer ("CRC32:" and 8 hexadecimal
// digits), encrypted as a whole when the budget asks for it; to the accounting program
// (receiver 1) it is the plain concatenation of the items' LINES texts. An incoming treasury
// file is read as items only, from its first byte to its last; its number, sender, receiver
// and budget come from its file name.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include "mail/mail_packet.h"

class TOrvaneMailPacket;

// The kind of an incoming file.
enum class TFileType { ftLT = 0, ftFree, ftBux, ftUpd, ftXML, ftCRL, ftCER, ftEDI };

// Encrypts and decrypts whole packets for the budget's recipients. Each call gives bytes or
// raises; the packet turns a failure or an empty result into its own error and writes or
// reads nothing.
class TMailCipher {
 public:
  virtual ~TMailCipher() = default;
  virtual QByteArray Encrypt(const TOrvaneMailPacket& packet, const QByteArray& plain) = 0;
  virtual QByteArray Decrypt(const TOrvaneMailPacket& packet, const QByteArray& encrypted) = 0;
};

// The names of the accounting program's files carry the year of the current data set after
// the owner's number. The mail data module exposes it as its property.
extern bool IsYearToFile;

class TOrvaneMailPacketItem : public TMailPacketItem {
 public:
  using TMailPacketItem::TMailPacketItem;
  // Receiver 1: the LINES texts of every record, true when the data set has rows.
  bool WriteToStream(bool force, QIODevice& stream) override;
  // Reads the item as the packet's file type lays it out: the treasury's items one by one;
  // any other type of file whole, as one item of its kind. The item's name is its kind's.
  void ReadFromStream(QIODevice& stream) override;

 private:
  // Kind 28 from an XML e-document (raises "Файл <name> неверного формата!" for one that is
  // no e-document).
  void ReadEDoc(const QByteArray& eDoc);
  void ReadUpdate(const QByteArray& bytes);
  void ReadCryptoFile(const QByteArray& bytes);
  void ReadAccountingFile(const QByteArray& bytes);
  void SetKind(int kind);
};

class TOrvaneMailPacket : public TMailPacket {
 public:
  // The budget letters come from the main data module, when there is one.
  explicit TOrvaneMailPacket(TMailPacketOwner* owner = nullptr);

  // The owner's registration number (the main data module's), 0 without one.
  int UNN() const;
  TFileType FileType = TFileType::ftLT;
  // The card (its XML text) that a document of other parties is wrapped with (ftFree).
  QString FreeDocCardXml;
  // Lines letter=budget, to read names; lines budget=letter, to make them.
  QStringList IncomingLetters;
  QStringList OutgoingLetters;

  // MAIL_GETNEWPACKETNUMBER in the owner's transaction, for the receiver, budget and owner.
  int NewNumber() override;
  // Letter of the budget, receiver, number and the owner's number: "a123456789" "0012" "." "600".
  QString MakeFileName() override;
  // Both go through the owner's cipher and raise EMailPacketError when it fails or gives
  // nothing: "Не удалось зашифровать пакет " or "Не удалось расшифровать файл " and the
  // file name, then CR LF and the cipher's text when it has one.
  void Decrypt(QIODevice& source, QIODevice& dest) override;
  void Encrypt(QIODevice& source, QIODevice& dest) override;
  // An XML document holding an element EncryptedDocument or Crpts, at any depth.
  bool IsCrypted(QIODevice& stream) override;
  void LoadFromStream(QIODevice& stream) override;
  bool SaveToStream(bool force, QIODevice& dest) override;

  // Number, sender, receiver and budget as the file name gives them.
  void ReadFileName();
  // The type of an incoming file by the masks of its name; ftFree for an unknown name of
  // sender 0, otherwise ftLT.
  TFileType FileTypeOfName();

 protected:
  std::unique_ptr<TMailPacketItem> CreateItem() override;

 private:
  QByteArray HeaderLine();
  QByteArray ThroughCipher(const QString& failure, bool encrypt, const QByteArray& bytes);
};
