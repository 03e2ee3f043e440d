#include "mail/orvane_mail_packet.h"

#include <QBuffer>

#include "common/codec.h"
#include "common/crc.h"
#include "common/logsink.h"
#include "common/strutils.h"
#include "common/xml_service.h"
#include "common/edoc_prop.h"
#include "common/vossel.h"
#include "core/app_settings.h"
#include "core/dm.h"
#include "core/shared_sql.h"
#include "data/dataset.h"
#include "data/memtable.h"
#include "db/statement.h"
#include "db/transaction.h"
#include "edocs/ui/edoc_registrar.h"
#include "mail/bux_reader.h"
#include "mail/mail_kinds.h"
#include "mail/update_container.h"

bool IsYearToFile = false;

namespace {

const QByteArray kCrLf = QByteArrayLiteral("\r\n");

QString exceptionText(const std::exception& e) { return QString::fromUtf8(e.what()); }

// The bytes of a device from position 0, without a copy when it is a buffer in memory.
QByteArray allBytes(QIODevice& stream) {
  if (auto* buffer = qobject_cast<QBuffer*>(&stream)) return buffer->data();
  stream.seek(0);
  const QByteArray bytes = stream.readAll();
  stream.seek(0);
  return bytes;
}

// False when the bytes cannot be an XML document: after a byte order mark and blanks, one
// begins with "<" (or, in UTF-16 and UTF-32, with a zero byte). A treasury packet begins
// with CR LF and a name line, and is told apart without transcoding all of it for the parser.
bool mayBeXml(QByteArrayView bytes) {
  qsizetype i = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
  while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n')) ++i;
  if (i >= bytes.size()) return false;
  const uchar c = uchar(bytes[i]);
  return c == '<' || c == 0 || c == 0xFF || c == 0xFE;
}

}  // namespace

// ---------------------------------------------------------------- item

bool TOrvaneMailPacketItem::WriteToStream(bool force, QIODevice& stream) {
  if (Packet().Receiver != 1) return TMailPacketItem::WriteToStream(force, stream);
  // The accounting program takes the texts that the database procedures made, as they are.
  data::DataSet* ds = DataSet();
  if (!ds) return false;
  if (!ds->Active()) ds->Open();
  if (ds->IsEmpty()) return false;
  data::Field* lines = ds->FindField(QStringLiteral("LINES"));
  if (!lines) return true;
  const bool monitor = DM && DM->SqlMonitorEnabled();
  for (ds->First(); !ds->Eof(); ds->Next()) {
    if (lines->IsNull()) continue;
    const QByteArray bytes = lines->AsBytes();
    stream.write(bytes);
    if (monitor) {
      const QString text = win1251::toUnicode(bytes);
      if (!TrimBlanks(text).isEmpty()) LogLine(text);
    }
  }
  return true;
}

void TOrvaneMailPacketItem::SetKind(int kind) {
  Kind = quint8(kind);
  SetNameRaw(MailKindName(kind));
}

void TOrvaneMailPacketItem::ReadFromStream(QIODevice& stream) {
  auto& packet = static_cast<TOrvaneMailPacket&>(Packet());
  if (packet.FileType == TFileType::ftLT) {
    ReadItemLayout(stream);
    return;
  }
  // Every other type is one file, read whole.
  const QByteArray bytes = stream.readAll();
  switch (packet.FileType) {
    case TFileType::ftFree: {
      if (!DM) throw EMailPacketError(QStringLiteral("Главный модуль данных не создан"));
      QByteArray data = bytes, eDoc;
      QBuffer in(&data), out(&eDoc);
      in.open(QIODevice::ReadOnly);
      out.open(QIODevice::WriteOnly);
      DM->Adapter().CSCreateXMLEDoc(packet.FreeDocCardXml, packet.FileName(), in, out);
      ReadEDoc(eDoc);
      break;
    }
    case TFileType::ftXML: ReadEDoc(bytes); break;
    case TFileType::ftUpd: ReadUpdate(bytes); break;
    case TFileType::ftCRL:
    case TFileType::ftCER: ReadCryptoFile(bytes); break;
    case TFileType::ftEDI: {
      // The registrar reads the file itself and says in its own lines why it refused one.
      int stored = 0;
      try {
        stored = TEDocRegistrar::Hidden().RegisterEDocFile(packet.SourcePath);
      } catch (const std::exception&) {
        stored = 0;
      }
      if (stored <= 0)
        throw EMailPacketError(QStringLiteral("Не удалось зарегистрировать электронный документ из файла ") +
                               packet.FileName());
      SetKind(42);
      break;
    }
    case TFileType::ftBux: ReadAccountingFile(bytes); break;
    case TFileType::ftLT: break;
  }
}

void TOrvaneMailPacketItem::ReadEDoc(const QByteArray& eDoc) {
  if (!mayBeXml(eDoc) || !IsXMLWithElem(eDoc, QStringLiteral("TEDoc")))
    throw EMailPacketError(QStringLiteral("Файл ") + Packet().FileName() + QStringLiteral(" неверного формата!"));
  SetKind(28);
  TEDocProp prop;
  prop.LoadFromBytes(eDoc);
  data::MemTable& t = ClientDataSet();
  t.DeleteTable();
  t.AddFieldDef(QStringLiteral("SetId"), data::FieldType::Integer);
  t.AddFieldDef(QStringLiteral("FinId"), data::FieldType::Integer);
  t.AddFieldDef(QStringLiteral("DocNumber"), data::FieldType::Integer);
  t.AddFieldDef(QStringLiteral("EDocId"), data::FieldType::Integer);
  t.AddFieldDef(QStringLiteral("StateDocCode"), data::FieldType::Smallint);
  t.AddFieldDef(QStringLiteral("CryptState"), data::FieldType::Smallint);
  t.AddFieldDef(QStringLiteral("CRC32"), data::FieldType::Integer);
  t.AddFieldDef(QStringLiteral("ECP"), data::FieldType::Blob);
  t.CreateTable();
  t.Open();
  t.Append();
  t.FieldByName(QStringLiteral("SetId")).SetValue(DM ? DM->SetId : 0);
  t.FieldByName(QStringLiteral("FinId")).SetValue(prop.Card.DocSource.OrgInfo.FinId);
  const QString number = prop.Card.DocNum().trimmed();
  if (IsInteger(number)) t.FieldByName(QStringLiteral("DocNumber")).SetValue(StrToIntDef(number, 0));
  t.FieldByName(QStringLiteral("StateDocCode")).SetValue(0);
  t.FieldByName(QStringLiteral("CryptState")).SetValue(0);
  QByteArray copy = eDoc;
  QBuffer stream(&copy);
  stream.open(QIODevice::ReadOnly);
  t.FieldByName(QStringLiteral("CRC32")).SetValue(qint32(StreamCRC32From(stream, 0)));
  t.FieldByName(QStringLiteral("ECP")).SetValue(eDoc);
  t.Post();
  t.First();
  UseOwnData();
}

void TOrvaneMailPacketItem::ReadUpdate(const QByteArray& bytes) {
  const TUpdatePacket update = ReadUpdatePacket(Packet().FileName(), bytes);
  SetKind(25);
  data::MemTable& t = ClientDataSet();
  t.DeleteTable();
  t.AddFieldDef(QStringLiteral("Number"), data::FieldType::Integer);
  t.AddFieldDef(QStringLiteral("FileName"), data::FieldType::String, 255);
  t.AddFieldDef(QStringLiteral("Packet"), data::FieldType::Blob);
  t.AddFieldDef(QStringLiteral("Vers_exe"), data::FieldType::Integer);
  t.CreateTable();
  t.Open();
  t.Append();
  t.FieldByName(QStringLiteral("Number")).SetValue(update.Number);
  t.FieldByName(QStringLiteral("FileName")).SetValue(update.FileName);
  t.FieldByName(QStringLiteral("Packet")).SetValue(update.Packet);
  if (update.Version) t.FieldByName(QStringLiteral("Vers_exe")).SetValue(*update.Version);
  t.Post();
  t.First();
  UseOwnData();
}

void TOrvaneMailPacketItem::ReadCryptoFile(const QByteArray& bytes) {
  SetKind(27);
  QByteArray source = bytes, packed;
  QBuffer in(&source), out(&packed);
  in.open(QIODevice::ReadOnly);
  out.open(QIODevice::WriteOnly);
  ZCompressStream(in, out);
  data::MemTable& t = ClientDataSet();
  t.DeleteTable();
  t.AddFieldDef(QStringLiteral("FileName"), data::FieldType::String, 255);
  t.AddFieldDef(QStringLiteral("FileSize"), data::FieldType::Integer);
  t.AddFieldDef(QStringLiteral("FileData"), data::FieldType::Blob);
  t.CreateTable();
  t.Open();
  t.Append();
  t.FieldByName(QStringLiteral("FileName")).SetValue(Packet().FileName());
  t.FieldByName(QStringLiteral("FileSize")).SetValue(int(bytes.size()));
  t.FieldByName(QStringLiteral("FileData")).SetValue(packed);
  t.Post();
  t.First();
  UseOwnData();
}

void TOrvaneMailPacketItem::ReadAccountingFile(const QByteArray& bytes) {
  TBuxReadContext context;
  context.FileName = Packet().FileName();
  const Clock& clock = Packet().Owner() ? Packet().Owner()->PacketClock() : SystemClock::instance();
  context.Today = clock.now().date();
  context.IsTreasuryPayerAccount = [](const QString& account) { return DM && DM->IsTreasuryPayerAccount(account); };
  const TBuxFile file = ReadBuxFile(bytes, context);
  SetKind(17);
  if (file.BadFormat) {
    Packet().DoProgress(TMsgPackType::mpError, file.ErrorLine);
    BadName = true;
    return;
  }
  for (const QString& notice : file.Notices) Packet().DoProgress(TMsgPackType::mpWarning, notice);
  if (DM && DM->SqlMonitorEnabled() && AppIni) {
    data::MemTable memT;
    FillBuxMemTable(file, memT);
    const QString dump = BuxDumpFileName(AppIni->fileName());
    if (memT.SaveToFile(dump)) LogLine(QStringLiteral("CDS SaveToFile: ") + dump);
  }
  FillBuxItemTable(file, ClientDataSet());
  UseOwnData();
}

// ---------------------------------------------------------------- packet

TOrvaneMailPacket::TOrvaneMailPacket(TMailPacketOwner* owner) : TMailPacket(owner) {
  if (DM && DM->IBDB.connected()) {
    DM->GetBudgetLetters(&IncomingLetters, &OutgoingLetters);
  }
}

std::unique_ptr<TMailPacketItem> TOrvaneMailPacket::CreateItem() { return std::make_unique<TOrvaneMailPacketItem>(*this); }

int TOrvaneMailPacket::UNN() const { return DM ? DM->GetOwnerId() : 0; }

int TOrvaneMailPacket::NewNumber() {
  db::Transaction* transaction = Owner() ? Owner()->PacketTransaction() : nullptr;
  if (!transaction) throw EMailPacketError(QStringLiteral("Не задана транзакция для номера пакета"));
  db::Statement s(*transaction, QStringLiteral("EXECUTE PROCEDURE MAIL_GETNEWPACKETNUMBER (:TREASURYCODE, :FINID, :OWNERID)"));
  s.param(QStringLiteral("TREASURYCODE")).setInt(Receiver);
  s.param(QStringLiteral("FINID")).setInt(Budget);
  s.param(QStringLiteral("OWNERID")).setInt(UNN());
  s.execute();
  return s.field(QStringLiteral("PACKETNUMBER")).asInt();
}

QString TOrvaneMailPacket::MakeFileName() {
  const QString letter = AnsiLowerCase(CommaTextValue(OutgoingLetters, QString::number(Budget)));
  if (letter.isEmpty())
    throw EMailPacketError(QStringLiteral(
        "Отправка файлов на ПOstrel поддерживается только для республиканского (код 1), областного (код 2), "
        "районного (код 3) и городского (код 4) бюджетов."));
  const QString receiver = Receiver == 1 ? QStringLiteral("001") : QString::number(Receiver);
  // The peers' names keep five characters of the number.
  QString number = QString::number(Number());
  if (number.size() > 5) number.remove(0, 1);
  number = number.size() > 4 ? number.left(5) : number.rightJustified(4, u'0');
  QString extension = QString::number(UNN());
  if (Receiver == 1 && IsYearToFile) extension += u'.' + QString::number(YearOfDataSet(DM ? DM->SetId : 0));
  return letter + receiver + number + u'.' + extension;
}

void TOrvaneMailPacket::ReadFileName() {
  const QString name = CachedFileName();
  const qsizetype dot = name.indexOf(u'.');
  if (dot < 0) {
    SetNumber(0);
    Sender = 0;
  } else {
    const qsizetype from = std::max<qsizetype>(0, dot - 4);
    SetNumber(StrToIntDef(name.mid(from, dot - from), 0));
    Sender = StrToIntDef(name.mid(dot + 1, 3), 0);
  }
  // The accounting program's answers and the reserve files carry no receiver: they are ours.
  const bool dbf = name.startsWith(u'R', Qt::CaseInsensitive) && name.mid(13, 4).compare(QStringLiteral(".DBF"), Qt::CaseInsensitive) == 0;
  const bool r94 = name.startsWith(QStringLiteral("R94")) && name.mid(11, 2) == QStringLiteral(".D");
  Receiver = dbf || r94 ? UNN() : StrToIntDef(name.mid(1, 9), UNN());
  Budget = DM ? DM->Budget : 0;
  if (FileType != TFileType::ftFree && !name.isEmpty()) {
    const QString budget = CommaTextValue(IncomingLetters, name.left(1));
    if (IsInteger(budget)) Budget = StrToIntDef(budget, Budget);
  }
}

TFileType TOrvaneMailPacket::FileTypeOfName() {
  static const std::pair<const char*, TFileType> masks[] = {
      {"*.000", TFileType::ftBux}, {"*.UPD", TFileType::ftUpd}, {"*.XML", TFileType::ftXML},
      {"*.CRL", TFileType::ftCRL}, {"*.CER", TFileType::ftCER}, {"*.EDI", TFileType::ftEDI},
  };
  const QString name = CachedFileName();
  for (const auto& [mask, type] : masks)
    if (MatchWildcard(name, QString::fromLatin1(mask))) return type;
  return Sender == 0 ? TFileType::ftFree : TFileType::ftLT;
}

bool TOrvaneMailPacket::IsCrypted(QIODevice& stream) {
  const QByteArray bytes = allBytes(stream);
  stream.seek(0);
  if (!mayBeXml(bytes)) return false;
  for (const char* element : {"EncryptedDocument", "Crpts"})
    if (MayNameElement(bytes, QLatin1StringView(element)) && IsXMLWithElem(bytes, QString::fromLatin1(element))) return true;
  return false;
}

// Every failure of the cipher, and an empty result, becomes the packet's own error: a packet
// that should travel encrypted never leaves in the clear or empty, and a file that does not
// decrypt is kept for a later run instead of being archived with nothing applied.
QByteArray TOrvaneMailPacket::ThroughCipher(const QString& failure, bool encrypt, const QByteArray& bytes) {
  TMailCipher* cipher = Owner() ? Owner()->PacketCipher() : nullptr;
  QByteArray result;
  try {
    if (cipher) result = encrypt ? cipher->Encrypt(*this, bytes) : cipher->Decrypt(*this, bytes);
  } catch (const std::exception& e) {
    const QString text = exceptionText(e);
    throw EMailPacketError(text.isEmpty() ? failure : failure + QStringLiteral("\r\n") + text);
  } catch (...) {
    throw EMailPacketError(failure);
  }
  if (result.isEmpty()) throw EMailPacketError(failure);
  return result;
}

void TOrvaneMailPacket::Encrypt(QIODevice& source, QIODevice& dest) {
  dest.write(ThroughCipher(QStringLiteral("Не удалось зашифровать пакет ") + FileName(), true, allBytes(source)));
}

void TOrvaneMailPacket::Decrypt(QIODevice& source, QIODevice& dest) {
  dest.write(ThroughCipher(QStringLiteral("Не удалось расшифровать файл ") + CachedFileName(), false, allBytes(source)));
}

QByteArray TOrvaneMailPacket::HeaderLine() {
  const QStringList entries = {
      QStringLiteral("PacketNumber=") + QString::number(Number()),
      QStringLiteral("Sender=") + QString::number(UNN()),
      QStringLiteral("Receiver=") + QString::number(Receiver),
      QStringLiteral("Budget=") + QString::number(Budget),
      QStringLiteral("Date=") + MailMomentText(CreateDate),
      QStringLiteral("AppVersion=") + QString::number(ExeVersion()),
      QStringLiteral("FBVersion=") + (DM ? DM->VersionEngine() : QString()),
  };
  return win1251::fromUnicode(JoinCommaText(entries, u',', SingleEmptyItem::AsQuotes)) + kCrLf;
}

bool TOrvaneMailPacket::SaveToStream(bool force, QIODevice& dest) {
  if (Receiver != 1) CheckItemProps();
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  const bool treasury = Receiver != 1;
  if (treasury) buffer.write(HeaderLine());
  bool result = false;
  for (int i = 0; i < Count(); ++i) {
    TMailPacketItem* item = Items(i);
    if (item->WriteToStream(false, buffer)) result = true;
    if (result)
      LogLine(QStringLiteral("    # %1 : %2 : записей - %3")
                  .arg(QString::number(Receiver), item->DisplayName(), QString::number(item->RecordCount())));
  }
  if (!result && !force) return false;
  if (treasury) {
    const quint32 checksum = StreamCRC32All(out);
    buffer.write(kCrLf);
    buffer.write(QByteArrayLiteral("CRC32:") + MailChecksumText(checksum));
  }
  buffer.close();
  if (out.isEmpty()) return result;
  if (Crypted && treasury) {
    QBuffer plain(&out);
    plain.open(QIODevice::ReadOnly);
    Encrypt(plain, dest);
  } else {
    dest.write(out);
  }
  return result;
}

void TOrvaneMailPacket::LoadFromStream(QIODevice& stream) {
  Clear();
  ReadFileName();
  PacketType = TMailPacketType::mptData;
  if (FileType == TFileType::ftLT) FileType = FileTypeOfName();
  // A file that fails somewhere leaves no items: it is never half read.
  try {
    while (stream.pos() < stream.size()) Add()->ReadFromStream(stream);
  } catch (...) {
    Clear();
    throw;
  }
}
