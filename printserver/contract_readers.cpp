// The readers of contracts made outside the treasury system: a commodity exchange's receipt,
// an outside signature service's signatures with their act, and a procurement portal's JSON
// contract. Each writes the contract's own document into the working folder and adds the
// lines that describe the contract and its signatures.
#include <QBuffer>
#include <QDateTime>
#include <QFileInfo>

#include "common/codec.h"
#include "common/format.h"
#include "common/strutils.h"
#include "common/packing.h"
#include "common/program_folder.h"
#include "common/vossel.h"
#include "common/work_folder.h"
#include "core/fileutils.h"
#include "printserver/answer_form.h"
#include "printserver/contract_data.h"
#include "printserver/contract_readers.h"
#include "printserver/main_form.h"
#include "printserver/pellidor_ini_file.h"
#include "printserver/work_files.h"

namespace brinly {

namespace {

constexpr int kReaderPauseMs = 500;
constexpr int kSignatureLineWidth = 80;
constexpr int kDsiLineWidth = 70;
constexpr int kSigningTimeShiftSecs = 3 * 3600;

QString missing(const QString& what) {
  return QStringLiteral("Документ договора неполон: в нем нет %1. Внешнее представление не сформировано.").arg(what);
}

// The data as one text ending at its end; every position it hands out lies inside the data.
class TextScan {
 public:
  explicit TextScan(const QByteArray& data) : data_(data) {}

  qsizetype size() const { return data_.size(); }
  // The first place of the text at or after from; -1 when there is none.
  qsizetype find(QByteArrayView text, qsizetype from = 0) const {
    if (from < 0 || from > data_.size()) return -1;
    return data_.indexOf(text, from);
  }
  // The same, when the format asks for the text.
  qsizetype need(QByteArrayView text, qsizetype from = 0) const {
    const qsizetype at = find(text, from);
    if (at < 0) throw EContractFormatError(missing(QStringLiteral("\"%1\"").arg(QString::fromLatin1(text))));
    return at;
  }
  // The bytes from one place up to another; the data must reach that far.
  QByteArray slice(qsizetype from, qsizetype to) const {
    if (from < 0 || to < from || to > data_.size()) throw EContractFormatError(missing(QStringLiteral("текста нужной длины")));
    return data_.mid(from, to - from);
  }

 private:
  const QByteArray& data_;
};

QString removeAll(QString text, std::initializer_list<QChar> characters) {
  for (QChar c : characters) text.remove(c);
  return text;
}

// The signature service's domain name in the label of kind 213, a setting of the organisation.
QString signServiceDomain() {
  const QString path = ProgramFolder() + u'/' + TfrmMain::kSettingsFileName;
  if (!QFileInfo(path).isFile()) return {};
  try {
    return TPellidorIniFile(path).ReadString(QStringLiteral("Common"), QStringLiteral("SignServiceDomain"), QString());
  } catch (const std::exception&) {
    return {};
  }
}

// A document's name from a contract, as a path in the working folder that stays inside it.
QString documentPath(const QString& name) {
  const QString safe = SafeAttachmentName(name);
  const QString folder = GetWorkFolder();
  return MakeFreeFileName(safe.isEmpty() ? NumberedFileName(folder) : folder + safe);
}

}  // namespace

QString ReadXmlAttribute(const QString& element, const QString& name) {
  const QString key = name + QStringLiteral("=\"");
  qsizetype at = -1;
  for (qsizetype from = 0; (at = element.indexOf(key, from)) >= 0; from = at + 1)
    if (at == 0 || !element[at - 1].isLetterOrNumber()) break;
  if (at < 0) return {};
  const qsizetype value = at + key.size();
  qsizetype end = element.indexOf(QStringLiteral("\" "), value);
  if (end < 0) end = element.indexOf(QStringLiteral("\">"), value);
  if (end < 0) throw EContractFormatError(missing(QStringLiteral("конца атрибута %1").arg(name)));
  return element.mid(value, end - value).replace(QStringLiteral("&quot;"), QStringLiteral("\""));
}

QByteArray ReceiptObjectText(const QByteArray& data, qsizetype receiptAt) {
  const QByteArray tail = data.mid(receiptAt);
  qsizetype end = -1;
  for (const QByteArray& close : {QByteArrayLiteral("</Receipt>"), QByteArrayLiteral("</Signatures>"),
                                  QByteArrayLiteral("<Signatures/>")}) {
    const qsizetype at = tail.lastIndexOf(close);
    if (at >= 0) end = std::max(end, at + close.size());
  }
  if (end < 0) throw EContractFormatError(missing(QStringLiteral("\"</Receipt>\"")));
  QByteArray declaration = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>";
  if (data.startsWith("<?xml")) {
    const qsizetype close = data.indexOf("?>");
    if (close > 0) declaration = data.left(close + 2);
  }
  return declaration + "<TContractData>\n\r" + tail.left(end) + "</TContractData>";
}

QByteArray TfrmMain::Base64Decode(QByteArrayView text) {
  const qsizetype length = text.size();
  QByteArray out;
  if (length == 0 || length % 4 != 0) return out;
  const auto sextet = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  out.reserve(length / 4 * 3);
  for (qsizetype group = 0; group < length; group += 4) {
    quint32 bits = 0;
    for (int place = 0; place < 4; ++place) {
      const int value = sextet(text[group + place]);
      if (value < 0) {
        // The group ends here, with what its places before gave (6 bits each).
        if (place == 3) {
          out.append(char(bits >> 10 & 0xff)).append(char(bits >> 2 & 0xff));
        } else if (place == 2) {
          out.append(char(bits >> 4 & 0xff));
        } else {
          out.append(char(bits << 2 & 0xff));
        }
        return out;
      }
      bits = bits << 6 | quint32(value);
    }
    out.append(char(bits >> 16)).append(char(bits >> 8 & 0xff)).append(char(bits & 0xff));
  }
  return out;
}

void TfrmMain::ReadContracts(PrepareJob& job) {
  const TEDocInfo& card = job.Doc.Card;
  const int kind = card.DocType.DocTypeId;
  const int view = card.ViewDoc.ViewCode;
  if (kind == 212 || kind == 213 || view == 10) ReadExchangeSignatures(job, kind);
  if (job.ProcurementContract) ReadJsonContract(job);
  if (view == 8) ReadExchangeReceipt(job);
}

void TfrmMain::ReadExchangeReceipt(PrepareJob& job) {
  const QByteArray& data = job.Doc.Data;
  const TextScan scan(data);
  const qsizetype file = scan.need("<EDocFile");
  const qsizetype key = scan.need("FileName=", file);
  const qsizetype nameAt = key + qsizetype(sizeof("FileName=\"") - 1);
  const qsizetype nameEnd = scan.need("\">", nameAt);
  const QByteArray nameBytes = scan.slice(nameAt, nameEnd);
  const bool utf8 = data.startsWith("<?xml") && data.left(data.indexOf("?>") + 1).toLower().contains("utf-8");
  const QString name = utf8 ? QString::fromUtf8(nameBytes) : win1251::toUnicode(nameBytes);
  const qsizetype packedAt = nameEnd + 2;
  const QByteArray packed = scan.slice(packedAt, scan.need("</EDocFile>", packedAt));

  QByteArray packedCopy = packed, document;
  QBuffer source(&packedCopy), dest(&document);
  source.open(QIODevice::ReadOnly);
  dest.open(QIODevice::WriteOnly);
  CSMimeDecodeAndUnpack(source, dest);
  job.DocPath = documentPath(name);
  WriteFileAtomically(job.DocPath, document);
  job.DocExt = UpperFileExt(job.DocPath);

  static const QStringList withLines = {QStringLiteral(".RTF"), QStringLiteral(".DOC"), QStringLiteral(".DOCX"),
                                        QStringLiteral(".XLS"), QStringLiteral(".XLSX"), QStringLiteral(".PDF"),
                                        QStringLiteral(".TIF"), QStringLiteral(".JPG")};
  if (!withLines.contains(job.DocExt)) return;
  TContractData contract;
  contract.LoadFromBytes(ReceiptObjectText(data, scan.need("<Receipt>", file)));
  contract.GetStampLines(job.ExtraLines);
}

void TfrmMain::ReadExchangeSignatures(PrepareJob& job, int docTypeId) {
  QString label = QStringLiteral("ЭЦП ГосСУОК"), act = QStringLiteral("Акт.pdf");
  if (docTypeId == 212) {
    label = QStringLiteral("ЭЦП НЦЭУ");
    act = QStringLiteral("Акт_НЦЭУ.pdf");
  } else if (docTypeId == 213) {
    const QString domain = signServiceDomain();
    if (!domain.isEmpty()) label += QStringLiteral(" (сервис ") + domain + u')';
    act = QStringLiteral("Акт_ЮЗЕДО.pdf");
  }

  const QByteArray& data = job.Doc.Data;
  const TextScan scan(data);
  const QByteArray opening = "<Signature ";
  for (qsizetype at = scan.find(opening); at >= 0; at = scan.find(opening, at)) {
    const qsizetype from = at + opening.size();
    const qsizetype to = scan.need("</", from) + 2;
    const QString element = QString::fromUtf8(scan.slice(from, to));
    const qsizetype close = element.indexOf(u'>');
    // The element's text without the closing "</" and the two characters before it.
    if (close < 0 || element.size() - (close + 1) < 4) throw EContractFormatError(missing(QStringLiteral("текста подписи")));
    QString text = label + QStringLiteral(": ") + element.mid(close + 1).chopped(4);
    for (QChar& c : text)
      if (c.unicode() < 32) c = u' ';
    text = text.trimmed();
    const QString signtime = ReadXmlAttribute(element, QStringLiteral("signtime"));
    const QString position = ReadXmlAttribute(element, QStringLiteral("position"));
    job.ExtraLines << text.left(kSignatureLineWidth);
    if (text.size() > kSignatureLineWidth) job.ExtraLines << text.mid(kSignatureLineWidth, kSignatureLineWidth);
    job.ExtraLines << signtime.left(10) + u' ' + signtime.mid(11, 8) + u' ' + ReadXmlAttribute(element, QStringLiteral("signer"));
    if (!position.isEmpty()) job.ExtraLines << position;
    job.ExtraLines << ReadXmlAttribute(element, QStringLiteral("name")) << QString();
    at = to;
  }

  const qsizetype dataAt = scan.find("<Data>");
  if (dataAt < 0) {
    ShowNotice({QString(), QStringLiteral("  Файл ") + QFileInfo(AttachmentPath).fileName(),
                QStringLiteral(" Во вложенном XML отсутствует тег <Data>"), QString(),
                QStringLiteral("     Невозможно сформировать внешнее представление.")});
    AttachmentPath.clear();
    return;
  }
  const qsizetype actAt = dataAt + qsizetype(sizeof("<Data>") - 1);
  const QByteArray pdf = UnpackBytes(scan.slice(actAt, scan.need("</Data>", actAt)), false);
  const QString path = GetWorkFolder() + act;
  WriteFileAtomically(path, pdf);
  job.DocPath = path;
  AttachmentPath = path;
  job.DocExt = job.MainExt = QStringLiteral(".PDF");
  job.AttachmentDone = true;
}

void TfrmMain::ReadJsonContract(PrepareJob& job) {
  waitMs(kReaderPauseMs);
  if (job.StampLines.size() > 3 && job.StampLines.first().contains(QStringLiteral("ЭЦП:")))
    for (int i = 0; i < 3; ++i) job.StampLines.append(job.StampLines.takeFirst());

  const QByteArray& data = job.Doc.Data;
  const TextScan scan(data);
  const qsizetype contract = scan.find("\"contractData\"");
  if (contract < 0) {
    ShowNotice({QString(), QStringLiteral("  Файл ") + QFileInfo(AttachmentPath).fileName(),
                QStringLiteral(" Документ JSON неверен (отсутствует тег \"contractData\""), QString(),
                QStringLiteral("         Невозможно сформировать внешнее представление.")});
    AttachmentPath.clear();
    return;
  }

  // The name starts after the key, its colon and one more character (a blank or a quote).
  const QByteArray fileKey = "\"filename\"";
  const qsizetype fileAt = scan.need(fileKey, contract);
  const qsizetype nameAt = fileAt + fileKey.size() + 2;
  qsizetype nameEnd = scan.find("\",", nameAt);
  if (nameEnd < 0) nameEnd = scan.need("\"}", nameAt);
  const QString name =
      removeAll(QString::fromUtf8(scan.slice(nameAt, nameEnd + 1)), {u',', u'"'}).trimmed();
  job.ExtraLines << QString() << QStringLiteral("Имя файла документа :") + name << QString();

  const qsizetype link = scan.need("\"link\":");
  const qsizetype nextLink = scan.need("\"link\":", link + 1);
  const qsizetype contractName = scan.need("\"name\":", nextLink + 1);
  const qsizetype description = scan.need("\"description\"", contractName + 1);
  qsizetype position = scan.need("\"signers\"", description + 1);
  qsizetype stop = scan.find("\"link\":", contractName + 1);
  if (stop < 0) stop = fileAt;

  // A value runs from its key to the terminator, without quotes and colons; the next key is
  // looked for from this one on.
  qsizetype from = 0, end = 0;
  const auto value = [&](const QByteArray& key, const QByteArray& terminator) {
    from = scan.need(key, from);
    const qsizetype start = from + key.size();
    end = scan.need(terminator, start);
    return removeAll(QString::fromUtf8(scan.slice(start, end)), {u'"', u':'}).trimmed();
  };
  while (position >= 0 && position < stop) {
    from = position;
    const QString signer = value("\"name\"", ",");
    const QString post = value("\"position\"", ",");
    const QString dateTime = value("\"dateTime\"", ",");
    const QString dsi = value("\"dsi\"", "}");
    job.ExtraLines << QStringLiteral("ЭЦП ГИАС:") + dsi.left(kDsiLineWidth);
    if (dsi.size() > kDsiLineWidth) job.ExtraLines << dsi.mid(kDsiLineWidth, kDsiLineWidth);
    bool ok = false;
    const qint64 seconds = dateTime.left(10).toLongLong(&ok);
    if (!ok) throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(dateTime.left(10)));
    const QDateTime signedAt = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).addSecs(kSigningTimeShiftSecs);
    job.ExtraLines << DateTimeToStr(signedAt) + u' ' + signer << post;
    position = scan.find("\"name\"", end);
    waitMs(kReaderPauseMs);
  }

  const QByteArray dataKey = "\"data\"";
  const qsizetype dataAt = scan.need(dataKey, fileAt);
  const qsizetype closing = scan.need("\"", dataAt + 9);
  const QByteArray base64 = scan.slice(dataAt + 8, closing).replace('"', QByteArray());
  job.DocPath = documentPath(name);
  WriteFileAtomically(job.DocPath, Base64Decode(base64));
  job.AttachmentDone = true;
  job.DocExt = UpperFileExt(job.DocPath);

  static const QStringList accepted = {QStringLiteral(".RTF"), QStringLiteral(".DOC"), QStringLiteral(".DOCX"),
                                       QStringLiteral(".XLS"), QStringLiteral(".XLSX"), QStringLiteral(".PDF"),
                                       QStringLiteral(".ODT"), QStringLiteral(".TXT")};
  if (!accepted.contains(job.DocExt))
    ShowNotice({QString(), QStringLiteral("Вложенный файл ") + QFileInfo(AttachmentPath).fileName(),
                QStringLiteral("имеет неподходящее расширение - ") + job.DocExt, QString(),
                QStringLiteral("       Сформировать внешнее представление не удалось.")});
}

}  // namespace brinly
