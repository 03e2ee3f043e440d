#include "edocs/ui/edoc_loader.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

#include "common/codec.h"
#include "common/edoc_prop.h"
#include "common/file_errors.h"
#include "common/vossel.h"
#include "common/xml_dom.h"
#include "common/xml_service.h"
#include "core/dm.h"
#include "data/field.h"
#include "edocs/card_line.h"
#include "edocs/edoc_kinds.h"
#include "edocs/orvane_bodies.h"

const QString TEDocLoader::kFileFilter = QStringLiteral("Все файлы (*.xml)|*.xml");

namespace {

constexpr int kExchangeContract = 72;

[[noreturn]] void refuse(const QString& text) { throw std::runtime_error(text.toStdString()); }

QString domainName(TDM& dm, int code) {
  data::Query& domains = dm.ibqDomen;
  domains.Close();
  domains.Open();
  const QString name = domains.Locate(QStringLiteral("ID"), code) ? domains.FieldByName(QStringLiteral("NAME")).AsString() : QString();
  domains.Close();
  return name;
}

// The envelope with the element as the last child of its TEDoc, written where the library's
// writer would put it; every other byte stays as the library wrote it. Without a closing TEDoc
// tag the envelope stays as it is.
QByteArray withLastChild(const QByteArray& envelope, const XmlNode& element) {
  const qsizetype close = envelope.lastIndexOf("</TEDoc>");
  if (close < 0) return envelope;
  qsizetype lineStart = close;
  while (lineStart > 0 && envelope[lineStart - 1] == ' ') --lineStart;
  const bool ownLine = lineStart == 0 || envelope[lineStart - 1] == '\n';
  QByteArray part;
  if (!ownLine) part += "\r\n";
  WriteXmlElement(part, element, int(close - lineStart) / 2 + 1);
  QByteArray out = envelope;
  out.insert(ownLine ? lineStart : close, part);
  return out;
}

}  // namespace

QByteArray TEDocLoader::LoadEDocFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw EFOpenError(path, file.errorString());
  QByteArray envelope = file.readAll();
  file.close();
  if (!IsXMLWithElem(envelope, QStringLiteral("TEDoc"))) refuse(QStringLiteral("Неизвестный формат файла: ") + path);
  PrepareEDoc(envelope);
  return envelope;
}

void TEDocLoader::PrepareEDoc(QByteArray& envelope) {
  TEDocProp prop;
  prop.LoadFromBytes(envelope);
  TEDocInfo& card = prop.Card;
  if (card.DocType.DocTypeId != kExchangeContract) return;

  if (card.DocSource.OrgInfo.UNP.trimmed() != dm_.OwnerUnp.trimmed())
    refuse(QStringLiteral("УНП \"Биржевого договора\" отличается от текущего - %1!").arg(card.DocSource.OrgInfo.UNP));
  card.SetDocNum(card.DocNum().trimmed());
  card.DocType.DocName = card.DocType.DocName.trimmed();

  TRouteInfo& source = card.DocSource;
  source.Domen.DomenId = kDomainOrganisation;
  source.Domen.SetDomenName(domainName(dm_, kDomainOrganisation));
  source.OrgInfo.UNP = source.OrgInfo.UNP.trimmed();
  source.OrgInfo.SetOrgName(source.OrgInfo.OrgName().trimmed());
  source.OrgInfo.UNK = dm_.Organization;
  source.OrgInfo.FinId = CardFinId(dm_.FinId);

  data::Query& treasury = dm_.ibqTreasury;
  treasury.Close();
  treasury.ParamByName(QStringLiteral("BUDGET")).SetAsInteger(dm_.Budget);
  treasury.ParamByName(QStringLiteral("FINID")).SetAsInteger(dm_.FinId);
  treasury.Open();
  if (treasury.Locate(QStringLiteral("UNN"), dm_.OwnerUnp)) {
    TRouteInfo& to = card.Addressee;
    to.OrgInfo.TreasuryCode = std::uint16_t(treasury.FieldByName(QStringLiteral("TREASURYCODE")).AsInteger());
    to.OrgInfo.UNP = treasury.FieldByName(QStringLiteral("TREASURYUNN")).AsString();
    to.OrgInfo.SetOrgName(treasury.FieldByName(QStringLiteral("TREASURYNAME")).AsString());
    to.OrgInfo.UNK = 0;
    to.OrgInfo.FinId = CardFinId(dm_.FinId);
    to.Domen.DomenId = kDomainTreasury;
    to.Domen.SetDomenName(domainName(dm_, kDomainTreasury));
  }
  treasury.Close();
  card.ViewDoc.ViewCode = dm_.EDocViewCode(kExchangeContract);
  const QString cardXml = win1251::toUnicode(card.SaveToString());
  if (prop.SignCount == 0) refuse(QStringLiteral("У \"Биржевого договора\" нет подписей!"));

  // The received signatures travel with the rebuilt card.
  const auto received = XmlDocument::parse(envelope);
  const XmlNode* signatures = received ? FindXMLElem(received->root(), QStringLiteral("Signatures"), true) : nullptr;
  const Vossel& library = dm_.Adapter();
  QByteArray data;
  {
    QBuffer source(&envelope), dest(&data);
    source.open(QIODevice::ReadOnly);
    dest.open(QIODevice::WriteOnly);
    try {
      library.CSExtractDataFromXMLEDoc(source, dest);
    } catch (const std::exception&) {
      refuse(QStringLiteral("Данные ЭД повреждены!"));
    }
  }
  QByteArray rebuilt;
  {
    QBuffer source(&data), dest(&rebuilt);
    source.open(QIODevice::ReadOnly);
    dest.open(QIODevice::WriteOnly);
    library.CSCreateXMLEDoc(cardXml, prop.FileName, source, dest);
  }
  envelope = signatures ? withLastChild(rebuilt, *signatures) : rebuilt;
}

int TEDocLoader::LoadEDocWork(const QString& path, bool checkSignatures, QStringList& result) {
  result = QStringList{QStringLiteral("Результат загрузки ЭД:"), QString()};
  QByteArray envelope = LoadEDocFile(path);
  QBuffer stream(&envelope);
  stream.open(QIODevice::ReadOnly);
  if (checkSignatures) {
    QByteArray signedData;
    QBuffer dest(&signedData);
    dest.open(QIODevice::WriteOnly);
    dm_.Adapter().CSVerifySignData(stream, dest);
    stream.seek(0);
  }
  const int id = dm_.StoreEDoc(stream, -1, -1, QString());
  if (IContractsHook* contracts = ContractsHook()) contracts->ImportContractEDoc(id);
  // "Фaйл" has been written with a Latin "a" all along.
  result << QStringLiteral("Ф") + QLatin1Char('a') + QStringLiteral("йл \"") + QFileInfo(path).fileName() +
                QStringLiteral("\" - загружен успешно.")
         << QStringLiteral("№ электронного документа - %1.").arg(id);
  return id;
}
