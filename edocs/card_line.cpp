#include "edocs/card_line.h"

#include <QBuffer>
#include <QFileInfo>
#include <QStringList>

#include "common/edoc_card.h"
#include "common/edoc_prop.h"
#include "common/sign_list.h"
#include "common/strutils.h"

bool MailFileProcessing = false;

namespace {

IContractsHook* contractsHook = nullptr;

QByteArray wholeContent(QIODevice& stream) {
  if (auto* buffer = qobject_cast<QBuffer*>(&stream)) return buffer->data();
  stream.seek(0);
  QByteArray bytes = stream.readAll();
  stream.seek(0);
  return bytes;
}

constexpr int kMaxLine = 255;

QString joinCardLine(const QString& code, const QString& from, const QString& to, const QString& date,
                     const QString& number, const QString& crc, const QString& signs, const QString& fileName,
                     const QString& uid) {
  const QStringList pairs = {QStringLiteral("EDocCode=") + code,
                             QStringLiteral("DomenFrom=") + from,
                             QStringLiteral("DomenTo=") + to,
                             QStringLiteral("DocDate=") + date,
                             QStringLiteral("DocNum=") + QString(number).replace(QLatin1Char(' '), QLatin1Char('_')),
                             QStringLiteral("CRC32=") + crc,
                             QStringLiteral("SignCount=") + signs,
                             QStringLiteral("FileName=") + fileName,
                             QStringLiteral("UID=") + uid};
  return JoinCommaText(pairs, u';');
}

}  // namespace

bool CardLineHoldsDocNum(const QString& docNum) {
  const QString longest(10, QLatin1Char('9'));
  return joinCardLine(longest, longest, longest, QStringLiteral("31.12.2099"), docNum, QString(8, QLatin1Char('F')),
                      QStringLiteral("255"), QStringLiteral(".xml"), QStringLiteral("{%1}").arg(QString(36, QLatin1Char('0'))))
             .size() <= kMaxLine;
}

IContractsHook* SetContractsHook(IContractsHook* hook) {
  IContractsHook* previous = contractsHook;
  contractsHook = hook;
  return previous;
}

IContractsHook* ContractsHook() { return contractsHook; }

int CountEDocSigns(QIODevice& stream, const Vossel& library) {
  QByteArray signs;
  QBuffer out(&signs);
  out.open(QIODevice::ReadWrite);
  library.CSExtractSignsFromXMLEDoc(stream, out);
  stream.seek(0);
  signlist::TSignInfo info;
  info.LoadFromBytes(signs);
  return info.Signs.count();
}

void MakeEDocCardLine(QIODevice& stream, const QString& uid, QString& line, const Vossel& library) {
  line.clear();
  const QByteArray bytes = wholeContent(stream);
  TEDocProp facts;
  facts.LoadFromBytes(bytes);
  stream.seek(0);
  // The card is the first EDocInfo of the stream, envelope or not; the facts read it already
  // from an envelope.
  TEDocInfo bare;
  if (!facts.IsTEDoc) bare.LoadFromStream(bytes);
  const TEDocInfo& card = facts.IsTEDoc ? facts.Card : bare;
  if (card.DocType.DocTypeId == -1) return;
  if (!uid.isEmpty()) facts.Id = uid.left(kShortTextLength);

  if (card.DocType.DocTypeId == 228 && MailFileProcessing && contractsHook) {
    try {
      contractsHook->ApplyContractAnswer(stream);
    } catch (...) {
      // The contracts' answer is their own business: the line is made regardless.
    }
    stream.seek(0);
  }
  const std::uint8_t signCount = std::uint8_t(CountEDocSigns(stream, library));

  QString fileName = facts.FileName;
  auto join = [&] {
    return joinCardLine(QString::number(card.DocType.DocTypeId), QString::number(card.DocSource.Domen.DomenId),
                        QString::number(card.Addressee.Domen.DomenId), card.DocDate(), card.DocNum(),
                        QStringLiteral("%1").arg(quint32(facts.CRC32), 8, 16, QLatin1Char('0')).toUpper(),
                        QString::number(signCount), fileName, facts.Id);
  };
  QString joined = join();
  if (joined.size() > kMaxLine) {
    // The stem of the file name gives way by the excess; the extension stays. When the stem is
    // shorter than the excess it goes altogether and the line stays long: the UID must not be
    // cut, so the database refuses such a line instead of storing a wrong one.
    const qsizetype excess = joined.size() - kMaxLine;
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot >= 0 ? fileName.mid(dot) : QString();
    const QString stem = dot >= 0 ? fileName.left(dot) : fileName;
    fileName = stem.left(qMax<qsizetype>(0, stem.size() - excess)) + extension;
    joined = join();
  }
  line = joined.replace(QLatin1Char('='), QLatin1Char(':'));
}
