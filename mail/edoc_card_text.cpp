#include "mail/edoc_card_text.h"

#include "common/codec.h"
#include "common/edoc_card.h"
#include "common/objectlist.h"
#include "common/strutils.h"
#include "core/dm.h"
#include "core/shared_sql.h"
#include "data/dataset.h"

TEDocMaskRow EDocMaskRowOf(const data::DataSet& row) {
  const auto value = [&](const char* name, int otherwise) {
    const data::Field* f = row.FindField(QLatin1String(name));
    return f && !f->IsNull() ? f->AsInteger() : otherwise;
  };
  return {value("EDOCCODE", 0), value("DOMENCODEFROM", 0), value("DOMENCODETO", 0), value("COUNTSIGN", 1),
          value("VIEWCODE", 0)};
}

QString MakeEDocCardText(TDM& dm, const TEDocMaskRow& row, const QDate& today) {
  int finId = dm.FinId;
  if (row.DomenTo == 1) {
    TObjectStringList finIds;
    dm.FillFinIds(1, &finIds);
    if (finIds.Count() > 0) finId = StrToIntDef(finIds.Strings(0), finId);
  }
  TEDocInfo card;
  card.DocType.DocTypeId = row.EDocCode;
  card.SetDocNum(QString::number(MaxEDocId() + 1));
  card.SetDocDate(today.toString(QStringLiteral("dd.MM.yyyy")));
  card.DocSource.Domen.DomenId = row.DomenFrom;
  card.DocSource.OrgInfo.SetOrgName(dm.CardOwnerName());
  card.DocSource.OrgInfo.UNP = dm.OwnerUnp;
  card.DocSource.OrgInfo.UNK = dm.Organization;
  card.DocSource.OrgInfo.FinId = finId;
  card.Addressee.Domen.DomenId = row.DomenTo;
  card.Addressee.OrgInfo.FinId = finId;
  card.Addressee.OrgInfo.TreasuryCode = std::uint16_t(dm.TreasuryCode);
  card.ViewDoc.ViewCode = row.ViewCode;
  card.CountSign = std::uint16_t(row.CountSign);
  return win1251::toUnicode(card.SaveToString());
}
