#include "tools/treasurypeer/treasury_peer.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <zlib.h>

#include <array>
#include <cstdio>
#include <memory>

#include "common/codec.h"
#include "common/vossel.h"
#include "common/xml_service.h"

namespace treasurypeer {

namespace {

// The kind names of the exchange, in kind order (kinds 3 and 9 share one name).
const std::array<const char*, 42> kKindNames = {
    "НСИ",
    "Реестр бюджетных организаций",
    "Казначейский план",
    "Платежные поручения",
    "Изменение финансирования",
    "Платежные документы",
    "Состояния обработки ЭЦП платежных документов",
    "Текст",
    "Казначейский план",
    "Поставщики",
    "Синхронизация",
    "Платежки",
    "Исправительные проводки",
    "Возвраты",
    "Начальное финансирование",
    "Взаимозачеты",
    "Бухгалтерские документы",
    "Договоры",
    "Выписка из л/с БО",
    "Отчет о финансировании и остатках средств",
    "Карточка учета ассигнований и финансирования",
    "Ассигнования свободные от договоров",
    "Выписка по движению средств на счете бюджета первичного уровня",
    "Запрос данных",
    "Пакет обновления ПО",
    "Заявки на корректировку",
    "Пакет обновления для СКЗИ",
    "Сторонние документы",
    "Заявления о закупках",
    "Выписка по счету бюджета первичного уровня по небанковским операциям",
    "Сведения по учету внебюджетных средств",
    "Договорные обязательства по ИТИ объектам",
    "Резервирование ГИАС",
    "Доставлен в Ostrel",
    "Договорные обязательства по инвест объектам",
    "Ассигнования, свободные от договоров(таблица)",
    "Выписка по движению средств на счете бюджета первичного уровня(данные)",
    "Версия клиента",
    "Выписка из л/с ВБС ГО",
    "Выписка из л/с ВБС БО",
    "Сообщение",
    "ТТН",
};

const char kDetail[] = " - детализация";
const QByteArray kCrLf("\r\n");
const QByteArray kTrailerKey("CRC32:");
constexpr int kTrailerSize = 2 + 6 + 8;  // CR LF "CRC32:" and 8 hex digits

bool IsPaymentKind(int kind) { return kind == 4 || kind == 6 || (kind >= 12 && kind <= 16); }

// The table of the generator polynomial 04C11DB7, most significant bit first.
const std::array<quint32, 256>& Table() {
  static const std::array<quint32, 256> table = [] {
    std::array<quint32, 256> t{};
    for (quint32 i = 0; i < 256; ++i) {
      quint32 r = i << 24;
      for (int b = 0; b < 8; ++b) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : (r << 1);
      t[i] = r;
    }
    return t;
  }();
  return table;
}

// Inflates one zlib stream from the start of input; the bytes it used go to used.
bool InflateOne(QByteArrayView input, QByteArray& out, qsizetype& used, QString& error) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) {
    error = QStringLiteral("не удалось начать распаковку");
    return false;
  }
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
  z.avail_in = uInt(input.size());
  out.clear();
  char buffer[16384];
  int rc = Z_OK;
  while (rc == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(buffer);
    z.avail_out = sizeof buffer;
    rc = inflate(&z, Z_NO_FLUSH);
    out.append(buffer, qsizetype(sizeof buffer - z.avail_out));
    if (rc == Z_BUF_ERROR && z.avail_in == 0) break;
  }
  used = qsizetype(z.total_in);
  inflateEnd(&z);
  if (rc != Z_STREAM_END) {
    error = QStringLiteral("поврежденные сжатые данные (%1)").arg(QLatin1String(z.msg ? z.msg : "обрыв"));
    return false;
  }
  return true;
}

QByteArray Deflate(const QByteArray& data) {
  uLongf size = compressBound(uLong(data.size()));
  QByteArray out(qsizetype(size), '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.constData()),
                uLong(data.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
    return {};
  out.resize(qsizetype(size));
  return out;
}

QByteArray BytesOf(const QVariant& v) {
  if (v.typeId() == QMetaType::QByteArray) return v.toByteArray();
  if (v.typeId() == QMetaType::QString) return win1251::fromUnicode(v.toString());
  return {};
}

QString SumText(const QVariant& v) {
  if (!v.isValid() || v.isNull()) return {};
  bool ok = false;
  const double d = v.toDouble(&ok);
  return ok ? QString::number(d, 'f', 2) : v.toString();
}

// The item kind of a name and whether it names the detail part.
int ParseKind(const QString& name, bool* detail) {
  const int kind = KindOfName(name);
  if (detail) *detail = kind && name.mid(KindName(kind).size()).contains(QString::fromUtf8(kDetail));
  return kind;
}

}  // namespace

QString BadChecksumText() { return QStringLiteral("Неверная контрольная сумма пакета"); }
QString BadSignatureText() { return QStringLiteral("Неверная подпись"); }
QString BadFormatText() { return QStringLiteral("Неверный формат пакета"); }

int KindOfName(const QString& name) {
  for (int k = 0; k < int(kKindNames.size()); ++k)
    if (name.startsWith(QString::fromUtf8(kKindNames[size_t(k)]))) return k + 1;
  return 0;
}

QString KindName(int kind) {
  return kind >= 1 && kind <= int(kKindNames.size()) ? QString::fromUtf8(kKindNames[size_t(kind - 1)]) : QString();
}

quint32 PacketChecksum(QByteArrayView bytes) {
  const auto& t = Table();
  quint32 v = 0;
  unsigned char buffer[4] = {0, 0, 0, 0};
  for (qsizetype at = 0; at < bytes.size(); at += 4) {
    const qsizetype n = std::min<qsizetype>(4, bytes.size() - at);
    for (qsizetype i = 0; i < n; ++i) buffer[i] = static_cast<unsigned char>(bytes[at + i]);
    quint32 r = 0xFFFFFFFFu;
    for (unsigned char b : buffer) r = t[r >> 24] ^ (r << 8) ^ b;
    for (int shift = 24; shift >= 0; shift -= 8) r = t[r >> 24] ^ (r << 8) ^ ((v >> shift) & 0xFF);
    v = r;
  }
  return v;
}

QStringList ReadCommaText(const QString& line) {
  QStringList out;
  qsizetype i = 0;
  const qsizetype n = line.size();
  auto skip = [&] {
    while (i < n && line[i].unicode() <= 32) ++i;
  };
  skip();
  while (i < n) {
    QString entry;
    if (line[i] == u'"') {
      ++i;
      while (i < n) {
        if (line[i] == u'"') {
          if (i + 1 < n && line[i + 1] == u'"') {
            entry += u'"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        entry += line[i++];
      }
    } else {
      while (i < n && line[i] != u',' && line[i].unicode() > 32) entry += line[i++];
    }
    out << entry;
    skip();
    if (i < n && line[i] == u',') {
      ++i;
      skip();
      if (i >= n) out << QString();
    }
  }
  return out;
}

QString WriteCommaText(const QStringList& entries) {
  if (entries.size() == 1 && entries.first().isEmpty()) return QStringLiteral("\"\"");
  QStringList parts;
  for (const QString& e : entries) {
    bool quote = false;
    for (QChar c : e)
      if (c.unicode() <= 32 || c == u'"' || c == u',') quote = true;
    parts << (quote ? u'"' + QString(e).replace(u'"', QStringLiteral("\"\"")) + u'"' : e);
  }
  return parts.join(u',');
}

QString CommaValue(const QStringList& entries, const QString& name) {
  for (const QString& e : entries) {
    const qsizetype eq = e.indexOf(u'=');
    const QString key = eq < 0 ? e : e.left(eq);
    if (key.compare(name, Qt::CaseInsensitive) == 0) return eq < 0 ? QString() : e.mid(eq + 1);
  }
  return {};
}

int OutgoingItem::FieldIndex(const QString& name) const {
  for (int i = 0; i < fields.size(); ++i)
    if (fields[i].compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

QVariant OutgoingItem::Value(int row, const QString& field) const {
  const int f = FieldIndex(field);
  if (f < 0 || row < 0 || row >= int(rows.size())) return {};
  return rows[size_t(row)].value(f);
}

std::vector<PacketDocument> OutgoingPacket::Documents() const {
  std::vector<PacketDocument> docs;
  for (int i = 0; i < int(items.size()); ++i) {
    const OutgoingItem& item = items[size_t(i)];
    bool detail = false;
    ParseKind(item.displayName.isEmpty() ? item.line : item.displayName, &detail);
    if (!IsPaymentKind(item.kind) || detail) continue;
    const QString idField = item.FieldIndex(QStringLiteral("ID")) >= 0 ? QStringLiteral("ID") : QStringLiteral("DOCID");
    const QString sumField =
        item.FieldIndex(QStringLiteral("ALLSUMM")) >= 0 ? QStringLiteral("ALLSUMM") : QStringLiteral("TOTALSUM");
    for (int r = 0; r < int(item.rows.size()); ++r) {
      PacketDocument d;
      d.kind = item.kind;
      d.item = i;
      d.row = r;
      d.id = item.Value(r, idField).toInt();
      d.number = item.Value(r, QStringLiteral("DOCNUMBER")).toInt();
      const QVariant date = item.Value(r, QStringLiteral("DOCDATE"));
      d.date = date.typeId() == QMetaType::QDateTime ? date.toDateTime().date() : date.toDate();
      d.sum = SumText(item.Value(r, sumField));
      docs.push_back(d);
    }
  }
  return docs;
}

std::vector<const OutgoingItem*> OutgoingPacket::ItemsOfKind(int kind) const {
  std::vector<const OutgoingItem*> out;
  for (const OutgoingItem& i : items)
    if (i.kind == kind) out.push_back(&i);
  return out;
}

DocAnswer AnswerFor(const PacketDocument& doc) { return DocAnswer{doc.id, doc.number, doc.date, doc.sum}; }

TreasuryPeer::TreasuryPeer(PeerOptions options) : options_(std::move(options)), number_(options_.firstNumber) {}

TreasuryPeer::TreasuryPeer(const Vossel* lib) : TreasuryPeer(PeerOptions{}) { options_.lib = lib; }

OutgoingPacket TreasuryPeer::ReadOutgoing(const QString& path) const {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    OutgoingPacket p;
    p.path = path;
    p.fileName = QFileInfo(path).fileName();
    p.error = QStringLiteral("Не удалось открыть файл %1: %2").arg(path, f.errorString());
    return p;
  }
  OutgoingPacket p = ReadOutgoingBytes(f.readAll(), QFileInfo(path).fileName());
  p.path = path;
  return p;
}

OutgoingPacket TreasuryPeer::ReadOutgoingBytes(const QByteArray& bytes, const QString& fileName) const {
  OutgoingPacket p;
  p.fileName = fileName;
  auto fail = [&](const QString& text) {
    if (p.error.isEmpty()) p.error = text;
    p.ok = false;
  };
  auto formatError = [&](const QString& what) { fail(BadFormatText() + QStringLiteral(": ") + what); };

  // An encrypted packet is one encrypted document.
  p.plain = bytes;
  if (IsXMLWithElem(bytes, QStringLiteral("EncryptedDocument")) || IsXMLWithElem(bytes, QStringLiteral("Crpts"))) {
    p.encrypted = true;
    QByteArray source = bytes, plain;
    QBuffer in(&source), out(&plain);
    in.open(QIODevice::ReadOnly);
    out.open(QIODevice::WriteOnly);
    bool decrypted = false;
    try {
      decrypted = options_.lib && options_.lib->CSDeCryptData(in, out);
    } catch (const std::exception&) {
      decrypted = false;
    }
    if (!decrypted || plain.isEmpty()) {
      fail(QStringLiteral("Не удалось расшифровать пакет %1").arg(fileName));
      return p;
    }
    p.plain = plain;
  }
  const QByteArray& plain = p.plain;

  // Trailer: CR LF "CRC32:" and 8 upper-case hex digits over everything before the CR LF.
  if (plain.size() < kTrailerSize || plain.mid(plain.size() - kTrailerSize, 8) != kCrLf + kTrailerKey) {
    formatError(QStringLiteral("нет строки контрольной суммы в конце файла"));
    return p;
  }
  const qsizetype body = plain.size() - kTrailerSize;
  const QByteArray hex = plain.right(8);
  bool hexOk = true;
  for (char c : hex)
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) hexOk = false;
  p.storedChecksum = hex.toUInt(nullptr, 16);
  p.computedChecksum = PacketChecksum(QByteArrayView(plain).first(body));
  p.checksumOk = hexOk && p.storedChecksum == p.computedChecksum;
  if (!p.checksumOk)
    fail(BadChecksumText() + QStringLiteral(" %1: записана %2, вычислена %3")
                                 .arg(fileName, QString::fromLatin1(hex),
                                      QStringLiteral("%1").arg(p.computedChecksum, 8, 16, QLatin1Char('0')).toUpper()));

  // Header line.
  const qsizetype headerEnd = plain.indexOf(kCrLf);
  if (headerEnd < 0 || headerEnd > body) {
    formatError(QStringLiteral("нет строки заголовка"));
    return p;
  }
  p.header = ReadCommaText(win1251::toUnicode(plain.left(headerEnd)));
  const QStringList keys = {QStringLiteral("PacketNumber"), QStringLiteral("Sender"), QStringLiteral("Receiver"),
                            QStringLiteral("Budget"),       QStringLiteral("Date"),   QStringLiteral("AppVersion"),
                            QStringLiteral("FBVersion")};
  for (int k = 0; k < keys.size(); ++k)
    if (k >= p.header.size() || !p.header[k].startsWith(keys[k] + u'=', Qt::CaseInsensitive)) {
      formatError(QStringLiteral("в заголовке нет %1 на месте %2").arg(keys[k], QString::number(k + 1)));
      return p;
    }
  bool n1 = false, n2 = false, n3 = false, n4 = false;
  p.number = CommaValue(p.header, keys[0]).toInt(&n1);
  p.sender = CommaValue(p.header, keys[1]).toInt(&n2);
  p.receiver = CommaValue(p.header, keys[2]).toInt(&n3);
  p.budget = CommaValue(p.header, keys[3]).toInt(&n4);
  p.date = QDateTime::fromString(CommaValue(p.header, keys[4]), QStringLiteral("dd.MM.yyyy HH:mm:ss"));
  p.appVersion = CommaValue(p.header, keys[5]);
  p.fbVersion = CommaValue(p.header, keys[6]);
  if (!(n1 && n2 && n3 && n4) || !p.date.isValid()) {
    formatError(QStringLiteral("неверное значение в заголовке"));
    return p;
  }

  // The name: the budget's letter, the receiver, the packet number and the sender after the dot.
  if (!fileName.isEmpty()) {
    QString number = QString::number(p.number);
    if (number.size() > 5) number = number.mid(1);
    number = number.size() > 4 ? number.left(5) : number.rightJustified(4, u'0');
    const QString expected = QString::number(p.receiver) + number + u'.' + QString::number(p.sender);
    if (fileName.mid(1).compare(expected, Qt::CaseInsensitive) != 0) {
      formatError(QStringLiteral("имя файла %1 не отвечает заголовку (ожидалось ?%2)").arg(fileName, expected));
      return p;
    }
    p.letter = fileName.at(0);
  }

  // Items: CR LF, the properties line ending in CR LF, one zlib stream.
  qsizetype at = headerEnd + 2;
  while (at < body) {
    const int index = int(p.items.size());
    if (body - at < 2 || plain.mid(at, 2) != kCrLf) {
      formatError(QStringLiteral("набор данных %1 не начинается с новой строки (смещение %2)").arg(QString::number(index + 1), QString::number(at)));
      return p;
    }
    at += 2;
    const qsizetype lineEnd = plain.indexOf(kCrLf, at);
    if (lineEnd < 0 || lineEnd >= body) {
      formatError(QStringLiteral("не найдено название набора данных %1").arg(index + 1));
      return p;
    }
    OutgoingItem item;
    item.line = win1251::toUnicode(plain.mid(at, lineEnd - at)).trimmed();
    item.props = ReadCommaText(item.line);
    item.displayName = CommaValue(item.props, QStringLiteral("DisplayName"));
    item.kind = KindOfName(item.displayName.isEmpty() ? item.line : item.displayName);
    at = lineEnd + 2;
    QByteArray inflated;
    qsizetype used = 0;
    QString why;
    if (!InflateOne(QByteArrayView(plain).sliced(at, body - at), inflated, used, why)) {
      formatError(QStringLiteral("набор данных «%1»: %2").arg(item.line, why));
      return p;
    }
    at += used;
    if (inflated.size() < 4 || qFromLittleEndian<quint32>(inflated.constData()) != quint32(inflated.size() - 4)) {
      formatError(QStringLiteral("набор данных «%1»: неверная длина данных").arg(item.line));
      return p;
    }
    PeerTable table;
    QString packetError;
    if (!ReadPeerPacket(QByteArrayView(inflated).sliced(4), table, packetError)) {
      formatError(QStringLiteral("набор данных «%1»: %2").arg(item.line, packetError));
      return p;
    }
    for (const PeerColumn& c : table.columns) item.fields << c.name;
    item.rows = std::move(table.rows);
    p.items.push_back(std::move(item));
  }

  // Signatures: every blob that is a signed e-document is verified by the library.
  for (int i = 0; i < int(p.items.size()); ++i) {
    const OutgoingItem& item = p.items[size_t(i)];
    for (int r = 0; r < int(item.rows.size()); ++r)
      for (int f = 0; f < item.fields.size(); ++f) {
        QByteArray doc = BytesOf(item.rows[size_t(r)].value(f));
        if (doc.isEmpty() || !MayNameElement(doc, QLatin1StringView("Signature")) ||
            !IsXMLWithElem(doc, QStringLiteral("Signature")))
          continue;
        SignatureCheck check;
        check.item = i;
        check.row = r;
        check.field = item.fields[f];
        QByteArray verified;
        QBuffer in(&doc), out(&verified);
        in.open(QIODevice::ReadOnly);
        out.open(QIODevice::WriteOnly);
        try {
          check.ok = options_.lib && options_.lib->CSVerifySignData(in, out);
          if (!options_.lib) check.text = QStringLiteral("нет библиотеки подписи");
          else if (!check.ok) check.text = win1251::toUnicode(verified).trimmed();
        } catch (const std::exception& e) {
          check.ok = false;
          check.text = QString::fromUtf8(e.what());
        }
        if (!check.ok)
          fail(BadSignatureText() + QStringLiteral(" в наборе данных «%1», запись %2, поле %3: %4")
                                        .arg(item.line, QString::number(r + 1), check.field, check.text));
        p.signatures.push_back(check);
      }
  }
  p.ok = p.error.isEmpty();
  return p;
}

AnswerItem TreasuryPeer::StateItem(const QList<DocAnswer>& docs, int state, bool withSum) {
  AnswerItem item;
  item.displayName = KindName(4);
  bool numbers = false, dates = false;
  for (const DocAnswer& d : docs) {
    numbers = numbers || d.number != 0;
    dates = dates || d.date.isValid();
  }
  item.fields << AnswerField{QStringLiteral("DOCID"), ColumnKind::Int32, 0};
  if (numbers) item.fields << AnswerField{QStringLiteral("DOCNUMBER"), ColumnKind::Int32, 0};
  if (dates) item.fields << AnswerField{QStringLiteral("DOCDATE"), ColumnKind::Date, 0};
  if (withSum) item.fields << AnswerField{QStringLiteral("TOTALSUM"), ColumnKind::Money, 0};
  item.fields << AnswerField{QStringLiteral("STATEDOCCODE"), ColumnKind::Int16, 0};
  for (const DocAnswer& d : docs) {
    QVariantList row{d.id};
    if (numbers) row << (d.number ? QVariant(d.number) : QVariant());
    if (dates) row << (d.date.isValid() ? QVariant(d.date) : QVariant());
    if (withSum) row << (d.sum.isEmpty() ? QVariant() : QVariant(d.sum.toDouble()));
    row << state;
    item.rows << row;
  }
  return item;
}

AnswerItem TreasuryPeer::TextItem(const QStringList& lines) {
  AnswerItem item;
  item.displayName = KindName(8);
  int size = 1;
  for (const QString& l : lines) size = std::max<int>(size, int(l.size()));
  item.fields << AnswerField{QStringLiteral("TEXT"), ColumnKind::String, size};
  for (const QString& l : lines) item.rows << QVariantList{l};
  return item;
}

QByteArray TreasuryPeer::AnswerBytes(const QList<AnswerItem>& items, QString* error) {
  QByteArray out;
  for (const AnswerItem& a : items) {
    PeerTable table;
    for (const AnswerField& f : a.fields) table.columns << PeerColumn{f.name, f.type, f.size, 0};
    for (const QVariantList& row : a.rows) table.rows.push_back(row);
    QString why;
    const QByteArray packet = WritePeerPacket(table, why);
    if (!why.isEmpty()) {
      if (error) *error = QStringLiteral("Не удалось записать набор данных «%1»: %2").arg(a.displayName, why);
      return {};
    }
    QByteArray sized(4, '\0');
    qToLittleEndian<quint32>(quint32(packet.size()), sized.data());
    const QByteArray compressed = Deflate(sized + packet);
    if (compressed.isEmpty()) {
      if (error) *error = QStringLiteral("Не удалось сжать набор данных «%1»").arg(a.displayName);
      return {};
    }
    QStringList props{QStringLiteral("DisplayName=") + a.displayName};
    props << a.moreProps;
    out += kCrLf + win1251::fromUnicode(WriteCommaText(props)) + kCrLf + compressed;
  }
  return out;
}

QString TreasuryPeer::NextFileName() const {
  const QString number = number_ > 9999 ? QString::number(number_ % 100000).rightJustified(5, u'0')
                                        : QString::number(number_).rightJustified(4, u'0');
  return options_.letter + options_.owner + number + u'.' + options_.senderCode;
}

QString TreasuryPeer::Write(const QString& folder, const QByteArray& plain) {
  error_.clear();
  QByteArray content = plain;
  if (options_.encrypt) {
    QByteArray source = plain, cipher;
    QBuffer in(&source), out(&cipher);
    in.open(QIODevice::ReadOnly);
    out.open(QIODevice::WriteOnly);
    bool encrypted = false;
    try {
      encrypted = options_.lib && options_.lib->CSEnCryptData(options_.recipients, in, out);
    } catch (const std::exception&) {
      encrypted = false;
    }
    if (!encrypted || cipher.isEmpty()) {
      error_ = QStringLiteral("Не удалось зашифровать ответ %1").arg(NextFileName());
      return {};
    }
    content = cipher;
  }
  const QString path = Place(folder, NextFileName(), content);
  if (!path.isEmpty()) ++number_;
  return path;
}

QString TreasuryPeer::WriteRaw(const QString& folder, const QByteArray& bytes, const QString& name) {
  error_.clear();
  if (!name.isEmpty()) return Place(folder, name, bytes);
  const QString path = Place(folder, NextFileName(), bytes);
  if (!path.isEmpty()) ++number_;
  return path;
}

QString TreasuryPeer::Place(const QString& folder, const QString& name, const QByteArray& content) {
  if (!QDir().mkpath(folder)) {
    error_ = QStringLiteral("Не удалось создать каталог %1").arg(folder);
    return {};
  }
  const QString target = QDir(folder).filePath(name);
  // The temporary name matches no mask of the mail folders.
  const QString temp = QDir(folder).filePath(QStringLiteral(".peer-") + name + QStringLiteral(".part"));
  {
    QFile f(temp);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(content) != content.size() || !f.flush()) {
      error_ = QStringLiteral("Не удалось записать файл %1: %2").arg(temp, f.errorString());
      f.close();
      QFile::remove(temp);
      return {};
    }
  }
  if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData()) != 0) {
    error_ = QStringLiteral("Не удалось переименовать %1 в %2").arg(temp, target);
    QFile::remove(temp);
    return {};
  }
  return target;
}

QString TreasuryPeer::WriteItems(const QString& folder, const QList<AnswerItem>& items) {
  QString error;
  const QByteArray bytes = AnswerBytes(items, &error);
  if (bytes.isEmpty()) {
    error_ = error.isEmpty() ? QStringLiteral("Ответ без наборов данных") : error;
    return {};
  }
  return Write(folder, bytes);
}

QString TreasuryPeer::WriteAcceptance(const QString& folder, const QList<DocAnswer>& docs) {
  return WriteItems(folder, {StateItem(docs, kStateAccepted, false)});
}

QString TreasuryPeer::WriteRefusal(const QString& folder, const QList<DocAnswer>& docs, const QString& reason) {
  QStringList lines;
  for (const DocAnswer& d : docs)
    lines << QStringLiteral("Документ № %1 (Id: %2) отклонен: %3").arg(QString::number(d.number), QString::number(d.id), reason);
  return WriteItems(folder, {StateItem(docs, kStateRefused, false), TextItem(lines)});
}

QString TreasuryPeer::WriteStatement(const QString& folder, const QList<DocAnswer>& docs, const QDate& date) {
  QStringList lines;
  for (const DocAnswer& d : docs)
    lines << QStringLiteral("Выписка за %1: документ № %2 (Id: %3) исполнен на сумму %4")
                 .arg(date.toString(QStringLiteral("dd.MM.yyyy")), QString::number(d.number), QString::number(d.id), d.sum);
  return WriteItems(folder, {StateItem(docs, kStateExecuted, true), TextItem(lines)});
}

}  // namespace treasurypeer
