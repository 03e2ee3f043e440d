#pragma once
// The mail packet: the unit of exchange with the treasury office, the accounting program and
// other parties. One packet is one file of a short header and a sequence of items; each item
// is one named data set of one item kind (mail_kinds.h), carried as the client data set's
// data packet inside a zlib stream. TMailPacket writes and reads the base format of the
// packet classes; the program's packets are TOrvaneMailPacket (orvane_mail_packet.h), whose
// treasury format differs.
#include <QDateTime>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "core/clock.h"
#include "data/memtable.h"

namespace data {
class DataSet;
class Params;
}  // namespace data
namespace db {
class Transaction;
}

class TMailPacket;
class TMailCipher;

enum class TMailPacketType { mptQuery = 0, mptData = 1 };
// The kind of a progress message.
enum class TMsgPackType { mpInfo, mpWarning, mpError, mpOk };
using TPacketProgressEvent = std::function<void(TMsgPackType type, const QString& message)>;

// A packet or file that cannot be written or read; the message is in the users' words.
class EMailPacketError : public std::runtime_error {
 public:
  explicit EMailPacketError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
  const QString& message() const { return message_; }

 private:
  QString message_;
};

// What a packet needs of the listener that made it.
class TMailPacketOwner {
 public:
  virtual ~TMailPacketOwner() = default;
  // The transaction that new packet numbers are drawn in; the send that uses the number
  // commits or rolls it back. Null when the owner has none.
  virtual db::Transaction* PacketTransaction() { return nullptr; }
  // The cipher of encrypted packets; null when the owner has none.
  virtual TMailCipher* PacketCipher() { return nullptr; }
  // The time of creation and of synchronisation.
  virtual const Clock& PacketClock() const { return SystemClock::instance(); }
};

// One item of a packet: a named data set with its properties.
class TMailPacketItem {
 public:
  explicit TMailPacketItem(TMailPacket& packet);
  virtual ~TMailPacketItem();
  TMailPacketItem(const TMailPacketItem&) = delete;
  TMailPacketItem& operator=(const TMailPacketItem&) = delete;

  TMailPacket& Packet() const { return *packet_; }
  int Index() const;

  QString DisplayName() const { return name_; }
  // Also replaces the DisplayName entry of Props when there is one, so that the properties
  // written for an outgoing item carry its final name.
  void SetDisplayName(const QString& name);

  // The item's rows: the memory table read from a stream (HasOwnData), or else the data set
  // attached to the item (null when none is).
  data::DataSet* DataSet() const;
  // Attaches a data set and clears HasOwnData; a data set the item owned before is freed.
  void SetDataSet(data::DataSet* dataSet);
  bool HasOwnData() const { return hasOwnData_; }
  // The attached data set is freed with the item.
  bool OwnsDataSet = false;
  data::MemTable& ClientDataSet() { return table_; }
  // Rows of DataSet (all fetched); 0 without one or while it is closed.
  int RecordCount() const;

  // The properties, lines name=value; Prop and SetProp look names up in any letter case.
  QStringList Props;
  QString Prop(const QString& name) const;
  void SetProp(const QString& name, const QString& value);
  // Raises EMailPacketError naming the property when an entry holds CR LF: the properties line
  // ends at the first CR LF, so such an item would make the whole file unreadable.
  void CheckProps() const;

  quint8 Kind = 0;  // 1..42; 0 while unknown
  int NameValue1 = 0;
  int NameValue2 = 0;
  bool IsDetail = false;
  bool BadName = false;

  // Fills Props from the name line and sets the item's name to its DisplayName (empty when
  // it has none); parses that name, or the line itself when it is empty, against the kind
  // names. False when no kind name begins it.
  virtual bool ParseName(const QString& name, quint8& kind, bool& isDetail, int& value1, int& value2);
  // CR LF, the properties line and the zlib stream of the length-prefixed data packet, when
  // the data set has rows or force is set; true when it had rows.
  virtual bool WriteToStream(bool force, QIODevice& stream);
  // One item from the stream's position; the stream is left right after its zlib stream.
  // Raises EMailPacketError ("Не найдено название набора данных", or "data error ..." for a
  // damaged stream) or data::DataPacketError.
  virtual void ReadFromStream(QIODevice& stream);
  // Organization, Sync and PacketNumber from the packet, each when the parameters have it.
  virtual void SetQueryParams(data::Params& params);

 protected:
  // The name line and data of one item as the format lays it out.
  void ReadItemLayout(QIODevice& stream);
  void WriteItemLayout(QIODevice& stream, data::DataSet& dataSet);
  void SetNameRaw(const QString& name) { name_ = name; }
  // The rows are the item's own table (ClientDataSet), filled by a reader.
  void UseOwnData() { hasOwnData_ = true; }

 private:
  TMailPacket* packet_;
  QString name_;
  data::MemTable table_;
  data::DataSet* attached_ = nullptr;
  bool hasOwnData_ = false;
};

class TMailPacket {
 public:
  explicit TMailPacket(TMailPacketOwner* owner = nullptr);
  virtual ~TMailPacket();
  TMailPacket(const TMailPacket&) = delete;
  TMailPacket& operator=(const TMailPacket&) = delete;

  TMailPacketOwner* Owner() const { return owner_; }

  // The items, in order.
  int Count() const { return int(items_.size()); }
  TMailPacketItem* Items(int index) const { return items_[size_t(index)].get(); }
  TMailPacketItem* Add();
  void Delete(int index);
  void Clear();
  int IndexOf(const TMailPacketItem* item) const;

  // The file name without folder; made by MakeFileName on the first read while empty.
  QString FileName();
  void SetFileName(const QString& name) { fileName_ = name; }
  // The packet number; taken from NewNumber on the first read while 0.
  int Number();
  void SetNumber(int number) { number_ = number; }
  int Sender = 0;
  int Receiver = 0;  // a treasury code, or 1 for the accounting program
  int Budget = 0;
  TMailPacketType PacketType = TMailPacketType::mptQuery;
  QDateTime CreateDate;  // the time the packet was created
  int ExeVersion() const { return exeVersion_; }
  bool Crypted = false;
  bool Synchronization = false;
  QDateTime SynchronizationDate() const { return synchronizationDate_; }
  TPacketProgressEvent OnProgress;
  // The file the packet was loaded from; empty for a packet that was built.
  QString SourcePath;
  // The SHA-256 of the file's bytes as read (lower-case hexadecimal); empty for a packet
  // that was built.
  QString ContentHash;

  virtual void DoProgress(TMsgPackType type, const QString& message);
  // The base class has neither: both raise.
  virtual int NewNumber();
  virtual QString MakeFileName();
  virtual void WriteHeaderExtra(QIODevice& stream);
  virtual void ReadHeaderExtra(const QStringList& lines);
  // CheckProps of every item: a packet is written whole or not at all.
  void CheckItemProps() const;
  // Empty hooks in the base class: nothing reaches dest.
  virtual void Decrypt(QIODevice& source, QIODevice& dest);
  virtual void Encrypt(QIODevice& source, QIODevice& dest);
  // An empty path means FileName. Writes the file only when it is complete (through a
  // temporary name beside it) and only when an item was written or force is set; returns
  // SaveToStream's result.
  virtual bool SaveToFile(const QString& path, bool force);
  virtual void Synchronize();
  // Writes source into the file tempPath, runs ThroughFile on it, reads it back into dest
  // from position 0 and deletes it.
  virtual void ProcessThroughFile(QIODevice& source, const QString& tempPath, QIODevice& dest);
  // Leaves the stream at position 0.
  virtual bool IsCrypted(QIODevice& stream);
  virtual void LoadFromStream(QIODevice& stream);
  virtual void LoadFromFile(const QString& path);
  virtual bool SaveToStream(bool force, QIODevice& dest);
  // Writes the packet into a temporary file of the system's temporary folder and moves it to
  // folder + FileName with CopyMailFile. False when nothing was written, when the folder
  // already holds a file of that name (an unsent packet is never replaced) and when the copy
  // failed; the temporary file is removed on every path.
  virtual bool SaveToFolder(const QString& folder, bool force);
  // The two halves of a send whose records are committed between them: the packet written
  // whole under its pending name in the folder (hidden, which no listing of a mail folder
  // takes for a packet), false as SaveToFolder (and then no file is left); then moved to its
  // name, never over a file.
  bool SavePending(const QString& folder, bool force);
  static QString PendingName(const QString& target);
  static bool PlacePending(const QString& target);
  virtual bool Verify(QString& reason);

 protected:
  virtual std::unique_ptr<TMailPacketItem> CreateItem();
  // The hook of ProcessThroughFile.
  virtual void ThroughFile(const QString& path);
  const Clock& clock() const;
  // The file name as it was set, without making one.
  const QString& CachedFileName() const { return fileName_; }

 private:
  TMailPacketOwner* owner_;
  std::vector<std::unique_ptr<TMailPacketItem>> items_;
  QString fileName_;
  int number_ = 0;
  int exeVersion_ = 0;
  QDateTime synchronizationDate_;
};

// "DD.MM.YYYY HH:NN:SS", the moment format of the packet headers.
QString MailMomentText(const QDateTime& moment);
// The 8 upper-case hexadecimal digits of a checksum.
QByteArray MailChecksumText(quint32 checksum);
// The SHA-256 of a mail file's bytes in lower-case hexadecimal: what the intake knows a
// content by, whatever its name.
QString MailContentHash(const QByteArray& bytes);
QString MailFileContentHash(const QString& path);
// A file's name without its packet number (the digits before the first "." beyond the first
// ten characters): "L1900000010012.130" gives "L190000001.130".
QString MailNameWithoutNumber(const QString& name);
// What the intake knows a received content by: the SHA-256 of its hash and a name (64
// lower-case hexadecimal digits), so that the same bytes for another receiver are another
// content.
QString MailContentKey(const QString& contentHash, const QString& name);

// Copies a mail file, creating the target's folder and replacing a file of that name: first
// with the verified copy under a hidden name (CopyFileSafe), then, when that fails or its
// copy still differs from the source, with the system copy (CopyFileRetry). The source is
// deleted, when asked, only after a copy that succeeded. Failures are logged as error lines
// and reported through the result; nothing is raised. Every move of a mail file goes here.
bool CopyMailFile(const QString& source, const QString& target, bool deleteSource);
