#include "mail/mail_packet.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include "common/codec.h"
#include "common/crc.h"
#include "common/logsink.h"
#include "common/packing.h"
#include "common/strutils.h"
#include "core/app_settings.h"
#include "core/fileutils.h"
#include "data/data_packet.h"
#include "data/query.h"
#include "mail/mail_kinds.h"

namespace {

const QByteArray kCrLf = QByteArrayLiteral("\r\n");
constexpr qsizetype kBaseTrailerSize = 29;  // CR LF, "Контрольная сумма: ", 8 digits

QByteArray bytesOf(const QString& text) { return win1251::fromUnicode(text); }

// The base format's header keys and its errors.
QString keyNumber() { return QStringLiteral("Номер пакета: "); }
QString keySender() { return QStringLiteral("Отправитель: "); }
QString keyReceiver() { return QStringLiteral("Получатель: "); }
QString keyType() { return QStringLiteral("Тип пакета: "); }
QString keyDate() { return QStringLiteral("Дата формирования: "); }
QString keyVersion() { return QStringLiteral("Версия модуля: "); }
QString keyBudget() { return QStringLiteral("Финорган: "); }
QString keySyncDate() { return QStringLiteral("Дата синхронизации: "); }
QString keyChecksum() { return QStringLiteral("Контрольная сумма: "); }

[[noreturn]] void damaged() { throw EMailPacketError(QStringLiteral("Данные повреждены")); }

// The moment of a header, or the class library's zero date when the text is none.
QDateTime momentOf(const QString& text) {
  const QDateTime moment = QDateTime::fromString(text.trimmed(), QStringLiteral("dd.MM.yyyy HH:mm:ss"));
  return moment.isValid() ? moment : QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

int firstWordInt(const QString& text) { return StrToIntDef(ExtractWord(1, text, QStringLiteral(" ")), 0); }

// The name line of an item: the bytes up to and including the first CR LF from the stream's
// position; false, with the stream at its end, when there is none.
bool readNameLine(QIODevice& stream, QByteArray& line) {
  if (auto* buffer = qobject_cast<QBuffer*>(&stream)) {
    const QByteArray& data = buffer->data();
    const qint64 at = buffer->pos();
    const qsizetype end = data.indexOf(kCrLf, at);
    if (end < 0) {
      buffer->seek(data.size());
      return false;
    }
    line = data.mid(at, end + 2 - at);
    buffer->seek(end + 2);
    return true;
  }
  line.clear();
  char c;
  while (stream.getChar(&c)) {
    line += c;
    if (line.endsWith(kCrLf)) return true;
  }
  return false;
}

QByteArray lengthPrefix(qsizetype length) {
  QByteArray out(4, '\0');
  const quint32 n = quint32(length);
  for (int i = 0; i < 4; ++i) out[i] = char((n >> (8 * i)) & 0xFF);
  return out;
}

quint32 lengthOf(const QByteArray& bytes) {
  quint32 n = 0;
  for (int i = 0; i < 4; ++i) n |= quint32(quint8(bytes[i])) << (8 * i);
  return n;
}

}  // namespace

QString MailMomentText(const QDateTime& moment) { return moment.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")); }

QByteArray MailChecksumText(quint32 checksum) { return QByteArray::number(checksum, 16).toUpper().rightJustified(8, '0'); }

QString MailContentHash(const QByteArray& bytes) {
  return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QString MailNameWithoutNumber(const QString& name) {
  const qsizetype dot = name.indexOf(u'.');
  QString head = dot < 0 ? name : name.left(dot);
  while (head.size() > 10 && head.back().isDigit()) head.chop(1);
  return dot < 0 ? head : head + name.mid(dot);
}

QString MailContentKey(const QString& contentHash, const QString& name) {
  if (contentHash.isEmpty()) return {};
  return MailContentHash((contentHash + u'/' + name).toUtf8());
}

QString MailFileContentHash(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QCryptographicHash hash(QCryptographicHash::Sha256);
  if (!hash.addData(&file)) return {};
  return QString::fromLatin1(hash.result().toHex());
}

// ---------------------------------------------------------------- item

TMailPacketItem::TMailPacketItem(TMailPacket& packet) : packet_(&packet), name_(QStringLiteral("TMailPacketItem")) {}

TMailPacketItem::~TMailPacketItem() {
  if (OwnsDataSet) delete attached_;
}

int TMailPacketItem::Index() const { return packet_->IndexOf(this); }

void TMailPacketItem::SetDisplayName(const QString& name) {
  name_ = name;
  if (IndexOfCommaTextName(Props, QStringLiteral("DisplayName")) >= 0) SetProp(QStringLiteral("DisplayName"), name);
}

data::DataSet* TMailPacketItem::DataSet() const {
  return hasOwnData_ ? const_cast<data::MemTable*>(&table_) : attached_;
}

void TMailPacketItem::SetDataSet(data::DataSet* dataSet) {
  if (attached_ != dataSet && OwnsDataSet) delete attached_;
  attached_ = dataSet;
  hasOwnData_ = false;
}

int TMailPacketItem::RecordCount() const {
  data::DataSet* ds = DataSet();
  return ds && ds->Active() ? ds->RecordCount() : 0;
}

QString TMailPacketItem::Prop(const QString& name) const { return CommaTextValue(Props, name); }

void TMailPacketItem::SetProp(const QString& name, const QString& value) { SetCommaTextValue(Props, name, value); }

void TMailPacketItem::CheckProps() const {
  for (const QString& entry : Props) {
    if (!entry.contains(QLatin1String("\r\n"))) continue;
    const QString property = entry.section(u'=', 0, 0).trimmed();
    throw EMailPacketError(QStringLiteral("Значение свойства «%1» набора данных «%2» содержит перевод строки: пакет не сформирован.")
                               .arg(property, name_));
  }
}

bool TMailPacketItem::ParseName(const QString& nameLine, quint8& kind, bool& isDetail, int& value1, int& value2) {
  const QString name = nameLine;  // the caller may pass the item's own name, which changes below
  Props = SplitCommaText(name);
  name_ = Prop(QStringLiteral("DisplayName"));
  const QString text = name_.isEmpty() ? name : name_;
  kind = 0;
  isDetail = false;
  value1 = value2 = 0;
  QString kindName;
  for (int k = 1; k <= kMailKindCount && kind == 0; ++k) {
    kindName = MailKindName(k);
    if (text.startsWith(kindName)) kind = quint8(k);
  }
  if (kind == 0) return false;
  QString rest = text.mid(kindName.size());
  const QString detail = QString::fromUtf8(kMailDetailSuffix);
  if (const qsizetype at = rest.indexOf(detail); at >= 0) {
    isDetail = true;
    rest = rest.mid(at + detail.size());
  }
  rest = TrimBlanks(rest);
  value1 = StrToIntDef(ExtractWord(1, rest, QStringLiteral(" ")), 0);
  value2 = StrToIntDef(ExtractWord(2, rest, QStringLiteral(" ")), 0);
  return true;
}

void TMailPacketItem::WriteItemLayout(QIODevice& stream, data::DataSet& dataSet) {
  // The writer fetches the rows straight into the codec: no second copy of them is kept.
  CheckProps();
  const QByteArray packet = data::WriteDataPacket(dataSet);
  stream.write(kCrLf);
  stream.write(bytesOf(JoinCommaText(Props, u',', SingleEmptyItem::AsQuotes)));
  stream.write(kCrLf);
  stream.write(ZCompress({lengthPrefix(packet.size()), packet}));
}

bool TMailPacketItem::WriteToStream(bool force, QIODevice& stream) {
  data::DataSet* ds = DataSet();
  if (!ds) return false;
  if (!ds->Active()) ds->Open();
  const bool hasRows = !ds->IsEmpty();
  if (hasRows || force) WriteItemLayout(stream, *ds);
  return hasRows;
}

void TMailPacketItem::ReadItemLayout(QIODevice& stream) {
  stream.skip(2);  // CR LF, not looked at
  QByteArray line;
  if (!readNameLine(stream, line)) throw EMailPacketError(QStringLiteral("Не найдено название набора данных"));
  const QString nameLine = TrimBlanks(win1251::toUnicode(line));
  name_ = nameLine;
  BadName = !ParseName(nameLine, Kind, IsDetail, NameValue1, NameValue2);
  QByteArray payload;
  try {
    payload = ZInflate(stream);
  } catch (const UnpackLimitError& e) {
    throw EMailPacketError(QStringLiteral("Набор данных «%1» больше допустимого размера (%2 байт)").arg(name_, QString::number(e.limit())));
  } catch (const PackingError& e) {
    throw EMailPacketError(QString::fromUtf8(e.what()));
  }
  if (payload.size() < 4 || lengthOf(payload) > quint32(payload.size() - 4))
    throw EMailPacketError(QStringLiteral("data error: длина пакета данных набора «%1» больше распакованных данных").arg(name_));
  data::ReadDataPacket(QByteArrayView(payload).sliced(4, qsizetype(lengthOf(payload))), table_);
  hasOwnData_ = true;
}

void TMailPacketItem::ReadFromStream(QIODevice& stream) { ReadItemLayout(stream); }

void TMailPacketItem::SetQueryParams(data::Params& params) {
  if (data::Param* p = params.FindParam(QStringLiteral("Organization"))) p->SetAsInteger(packet_->Receiver);
  if (data::Param* p = params.FindParam(QStringLiteral("Sync"))) p->SetAsInteger(packet_->Synchronization ? 1 : 0);
  if (data::Param* p = params.FindParam(QStringLiteral("PacketNumber"))) p->SetAsInteger(packet_->Number());
}

// ---------------------------------------------------------------- packet

TMailPacket::TMailPacket(TMailPacketOwner* owner) : owner_(owner), exeVersion_(ExeBuildNumber()) {
  CreateDate = clock().now();
}

TMailPacket::~TMailPacket() = default;

const Clock& TMailPacket::clock() const { return owner_ ? owner_->PacketClock() : SystemClock::instance(); }

std::unique_ptr<TMailPacketItem> TMailPacket::CreateItem() { return std::make_unique<TMailPacketItem>(*this); }

TMailPacketItem* TMailPacket::Add() {
  items_.push_back(CreateItem());
  return items_.back().get();
}

void TMailPacket::Delete(int index) { items_.erase(items_.begin() + index); }

void TMailPacket::Clear() { items_.clear(); }

int TMailPacket::IndexOf(const TMailPacketItem* item) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].get() == item) return int(i);
  return -1;
}

QString TMailPacket::FileName() {
  if (fileName_.isEmpty()) fileName_ = MakeFileName();
  return fileName_;
}

int TMailPacket::Number() {
  if (number_ == 0) number_ = NewNumber();
  return number_;
}

void TMailPacket::DoProgress(TMsgPackType type, const QString& message) {
  if (OnProgress) OnProgress(type, message);
}

int TMailPacket::NewNumber() { throw EMailPacketError(QStringLiteral("Пакет базового формата не получает номера")); }

QString TMailPacket::MakeFileName() { throw EMailPacketError(QStringLiteral("Пакет базового формата не составляет имени файла")); }

void TMailPacket::WriteHeaderExtra(QIODevice&) {}
void TMailPacket::ReadHeaderExtra(const QStringList&) {}
void TMailPacket::Decrypt(QIODevice&, QIODevice&) {}
void TMailPacket::Encrypt(QIODevice&, QIODevice&) {}
void TMailPacket::Synchronize() {}
void TMailPacket::ThroughFile(const QString&) {}
bool TMailPacket::Verify(QString&) { return true; }

bool TMailPacket::IsCrypted(QIODevice& stream) {
  stream.seek(0);
  const QByteArray head = stream.peek(14);
  stream.seek(0);
  return head != bytesOf(keyNumber());
}

void TMailPacket::CheckItemProps() const {
  for (const auto& item : items_) item->CheckProps();
}

bool TMailPacket::SaveToStream(bool force, QIODevice& dest) {
  CheckItemProps();
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  const auto line = [&](const QString& key, const QString& value) { buffer.write(bytesOf(key + value)); };
  line(keyNumber(), QString::number(Number()));
  buffer.write(kCrLf);
  line(keySender(), QString::number(Sender));
  buffer.write(kCrLf);
  line(keyReceiver(), QString::number(Receiver));
  buffer.write(kCrLf);
  line(keyType(), QString::number(int(PacketType) + 1));
  buffer.write(kCrLf);
  line(keyDate(), MailMomentText(CreateDate));
  buffer.write(kCrLf);
  line(keyVersion(), QString::number(ExeVersion()));
  buffer.write(kCrLf);
  line(keyBudget(), QString::number(Budget));
  if (Synchronization) {
    synchronizationDate_ = clock().now();
    buffer.write(kCrLf);
    line(keySyncDate(), MailMomentText(synchronizationDate_));
  }
  WriteHeaderExtra(buffer);
  buffer.write(kCrLf);
  buffer.write(kCrLf);
  bool result = false;
  for (const auto& item : items_) {
    DoProgress(TMsgPackType::mpInfo, QStringLiteral("    # %1 : // %2").arg(QString::number(Receiver), item->DisplayName()));
    if (item->WriteToStream(force, buffer)) {
      result = true;
      DoProgress(TMsgPackType::mpInfo, QStringLiteral("    # %1 : %2 : записей - %3")
                                           .arg(QString::number(Receiver), item->DisplayName(), QString::number(item->RecordCount())));
    }
  }
  if (!result && !force) return false;
  const quint32 checksum = StreamCRC32All(out);
  buffer.write(kCrLf);
  buffer.write(bytesOf(keyChecksum()) + MailChecksumText(checksum));
  dest.write(out);
  return result;
}

void TMailPacket::LoadFromStream(QIODevice& stream) {
  Clear();
  const QByteArray all = stream.readAll();
  if (all.size() < kBaseTrailerSize) damaged();
  const qsizetype body = all.size() - kBaseTrailerSize;
  bool ok = false;
  quint32 stored = all.right(8).toUInt(&ok, 16);
  if (!ok) stored = 0;
  if (stored != StreamCRC32All(all.left(body))) damaged();
  const qsizetype headerEnd = all.indexOf(QByteArrayLiteral("\r\n\r\n"));
  if (headerEnd < 0 || headerEnd + 4 > body) throw EMailPacketError(QStringLiteral("Данные повреждены, а CRC32 совпадает - чудеса"));
  QStringList lines = win1251::toUnicode(all.left(headerEnd)).split(QStringLiteral("\r\n"));
  for (QString& l : lines) l = TrimBlanks(l);
  const QStringList keys = {keyNumber(), keySender(), keyReceiver(), keyType(), keyDate(), keyVersion()};
  for (int i = 0; i < keys.size(); ++i)
    if (i >= lines.size() || !lines[i].startsWith(keys[i]))
      throw EMailPacketError(QStringLiteral("Неопознанная строка в заголовке"));
  const auto valueAt = [&](int i) { return lines[i].mid(keys[i].size()); };
  SetNumber(firstWordInt(valueAt(0)));
  Sender = firstWordInt(valueAt(1));
  Receiver = firstWordInt(valueAt(2));
  PacketType = firstWordInt(valueAt(3)) - 1 == int(TMailPacketType::mptData) ? TMailPacketType::mptData : TMailPacketType::mptQuery;
  CreateDate = momentOf(valueAt(4));
  exeVersion_ = firstWordInt(valueAt(5));
  int next = int(keys.size());
  Budget = 1;
  if (next < lines.size() && lines[next].contains(keyBudget())) {
    Budget = firstWordInt(lines[next].mid(lines[next].indexOf(keyBudget()) + keyBudget().size()));
    ++next;
  }
  Synchronization = false;
  if (next < lines.size() && lines[next].contains(keySyncDate())) {
    Synchronization = true;
    synchronizationDate_ = momentOf(lines[next].mid(lines[next].indexOf(keySyncDate()) + keySyncDate().size()));
    ++next;
  }
  ReadHeaderExtra(lines.mid(next));
  if (Synchronization) Synchronize();
  QByteArray itemBytes = all.mid(headerEnd + 4, body - headerEnd - 4);
  QBuffer items(&itemBytes);
  items.open(QIODevice::ReadOnly);
  try {
    while (items.pos() < items.size()) Add()->ReadFromStream(items);
  } catch (...) {
    Clear();
    throw;
  }
}

void TMailPacket::LoadFromFile(const QString& path) {
  SourcePath = path;
  SetFileName(QFileInfo(path).fileName());
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw EMailPacketError(QStringLiteral("Не удалось открыть файл %1: %2").arg(path, file.errorString()));
  QByteArray bytes = file.readAll();
  file.close();
  ContentHash = MailContentHash(bytes);
  QBuffer source(&bytes);
  source.open(QIODevice::ReadOnly);
  Crypted = IsCrypted(source);
  QByteArray memory;
  if (Crypted) {
    QBuffer plain(&memory);
    plain.open(QIODevice::WriteOnly);
    Decrypt(source, plain);
  } else {
    memory = bytes;
  }
  QBuffer stream(&memory);
  stream.open(QIODevice::ReadOnly);
  LoadFromStream(stream);
}

bool TMailPacket::SaveToFile(const QString& path, bool force) {
  const QString target = path.isEmpty() ? FileName() : path;
  QDir().mkpath(QFileInfo(target).absolutePath());
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  const bool result = SaveToStream(force, buffer);
  // An empty packet leaves no file; a complete one appears under its name at once.
  if (result || force) WriteFileAtomically(target, out);
  return result;
}

void TMailPacket::ProcessThroughFile(QIODevice& source, const QString& tempPath, QIODevice& dest) {
  source.seek(0);
  WriteFileAtomically(tempPath, source.readAll());
  struct Remove {
    QString path;
    ~Remove() { DeleteFileForce(path); }
  } remove{tempPath};
  ThroughFile(tempPath);
  QFile file(tempPath);
  if (!file.open(QIODevice::ReadOnly))
    throw EMailPacketError(QStringLiteral("Не удалось открыть файл %1: %2").arg(tempPath, file.errorString()));
  dest.write(file.readAll());
  dest.seek(0);
}

bool TMailPacket::SaveToFolder(const QString& folder, bool force) {
  const QString target = IncludeSlash(folder) + FileName();
  const auto taken = [&] { return QFileInfo::exists(target) || QFileInfo(target).isSymLink(); };
  const auto refuse = [&] {
    LogError(QStringLiteral("    Файл %1 уже есть в папке: пакет не записан, чтобы не заменить неотправленный").arg(target));
    return false;
  };
  if (taken()) return refuse();
  QString tempPath;
  {
    QTemporaryFile temp(QDir::tempPath() + u'/' + ProgramBaseName().left(3) + QStringLiteral("XXXXXX.tmp"));
    if (!temp.open()) throw EMailPacketError(QStringLiteral("Не удалось создать временный файл: ") + temp.errorString());
    temp.setAutoRemove(false);
    tempPath = temp.fileName();
  }
  struct Remove {
    QString path;
    ~Remove() { DeleteFileForce(path); }
  } remove{tempPath};
  if (!SaveToFile(tempPath, force)) return false;
  if (taken()) return refuse();
  if (!CopyMailFile(tempPath, target, true)) {
    LogError(QStringLiteral("    Не удалось скопировать файл ") + target);
    return false;
  }
  LogLine(QStringLiteral("    Записан файл ") + target);
  return true;
}

QString TMailPacket::PendingName(const QString& target) { return CopyTemporaryName(target); }

bool TMailPacket::SavePending(const QString& folder, bool force) {
  const QString target = IncludeSlash(folder) + FileName();
  if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
    LogError(QStringLiteral("    Файл %1 уже есть в папке: пакет не записан, чтобы не заменить неотправленный").arg(target));
    return false;
  }
  // An empty packet is not sent: what force wrote of it goes again.
  if (SaveToFile(PendingName(target), force)) return true;
  DeleteFileForce(PendingName(target));
  return false;
}

bool TMailPacket::PlacePending(const QString& target) {
  // A rename never replaces a file here: QFile::rename refuses an existing target.
  if (!QFile::rename(PendingName(target), target)) {
    LogError(QStringLiteral("    Не удалось переименовать файл %1 в %2").arg(PendingName(target), target));
    return false;
  }
  LogLine(QStringLiteral("    Записан файл ") + target);
  return true;
}

// ---------------------------------------------------------------- moves

bool CopyMailFile(const QString& source, const QString& target, bool deleteSource) {
  const QString pair = source + QStringLiteral(" в ") + target;
  const QFileInfo sourceInfo(source), targetInfo(target);
  // Deleting the target first would delete the source itself.
  if (sourceInfo.exists() && targetInfo.exists() && sourceInfo.canonicalFilePath() == targetInfo.canonicalFilePath()) {
    LogError(QStringLiteral("Не удалось скопировать файл ") + pair + QStringLiteral("\r\nисходный и конечный файлы совпадают"));
    return false;
  }
  QDir().mkpath(targetInfo.absolutePath());
  if (targetInfo.exists() || targetInfo.isSymLink()) DeleteFileForce(target);
  bool copied = false;
  const auto hiddenFailed = [&](const QString& message) {
    LogError(QStringLiteral("Не удалось скопировать файл (CopyFileHidden) ") + pair + QStringLiteral("\r\n") + message);
  };
  try {
    if (CopyFileSafe(source, target) == 0)
      copied = true;
    else
      hiddenFailed(QStringLiteral("копия не совпадает с исходным файлом"));
  } catch (const EWinAPIError& e) {
    hiddenFailed(e.message());
  } catch (const std::exception& e) {
    hiddenFailed(QString::fromUtf8(e.what()));
  }
  if (!copied) {
    const auto failed = [&](const QString& message) {
      LogError(QStringLiteral("Не удалось скопировать файл (CopyFile) ") + pair + QStringLiteral("\r\n") + message);
    };
    try {
      CopyFileRetry(source, target);
      copied = true;
    } catch (const EWinAPIError& e) {
      failed(e.message());
    } catch (const std::exception& e) {
      failed(QString::fromUtf8(e.what()));
    }
  }
  if (!copied) return false;
  if (deleteSource) {
    if (const int code = DeleteFileForce(source); code != 0) {
      LogError(QStringLiteral("Не удалось удалить исходный файл ") + source + QStringLiteral("\r\n") + SysErrorMessage(code));
      return false;
    }
  }
  return true;
}
