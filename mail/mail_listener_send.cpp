// Sending: the items of the requested kinds from their SELECTs, and the packet written into
// the outgoing folder with a copy in the archive.
#include <QDir>
#include <QFileInfo>
#include <optional>

#include "common/logsink.h"
#include "common/strutils.h"
#include "core/fileutils.h"
#include "data/query.h"
#include "db/database.h"
#include "db/transaction.h"
#include "mail/mail_kinds.h"
#include "mail/mail_listener.h"

namespace {

QString errorText(const std::exception& e) {
  if (const auto* p = dynamic_cast<const EMailPacketError*>(&e)) return p->message();
  return QString::fromUtf8(e.what());
}

QString valueText(const QVariant& v) {
  if (v.typeId() == QMetaType::QDate) return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
  if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
  return v.toString();
}

void insertSorted(QStringList& list, const QString& name) {
  const auto at = std::lower_bound(list.begin(), list.end(), name);
  if (at == list.end() || *at != name) list.insert(at, name);
}

}  // namespace

bool TMailListener::SendDataPacket(int budget, int receiver, const TMailKinds& kinds, const QStringList& names,
                                   const QVariantList& values) {
  try {
    std::unique_ptr<TMailPacket> packet = NewPacket();
    packet->Sender = GetTreasuryCode();
    packet->Receiver = receiver;
    packet->Budget = budget;
    packet->PacketType = TMailPacketType::mptData;
    packet->Synchronization = kinds.count(11) > 0;
    packet->OnProgress = [this](TMsgPackType type, const QString& message) {
      DoProgress(type == TMsgPackType::mpError ? lmError : (type == TMsgPackType::mpWarning ? lmNotice : lmInfo), message);
    };
    SetPacketCrypted(*packet);
    if (!MailTransaction) throw EMailPacketError(QStringLiteral("Не задана транзакция почты"));
    // The send is one unit of work: what ran before it is committed apart, and the packet's
    // number, the marks of its SELECTs and its data log rows stay only when the file is written.
    if (MailTransaction->active()) MailTransaction->commit();
    // One send at a time in an outgoing folder, from every workstation that shares it: the
    // second finds the documents the first marked already gone. The packet appears under its
    // name only after its records are committed, so that a packet on its way is never one
    // whose documents are still waiting to be sent; a send that ended between the two is
    // finished (or dropped) by the next one here.
    const QString folder = GetOutFolder(*packet);
    std::optional<AdvisoryFileLock> sending;
    if (!folder.isEmpty()) {
      QDir().mkpath(folder);
      sending.emplace(WriteLockFileName(QDir::cleanPath(folder)));
    }
    FinishPendingPackets(folder);
    MailTransaction->start();
    try {
      TMailKinds items = kinds;
      items.erase(11);
      AddItemsForKinds(*packet, items, names, values, false);
      if (OnSendStep) OnSendStep(SendStep::Selected);
      const QString target = IncludeSlash(folder) + packet->FileName();
      if (packet->SavePending(folder, true)) {
        if (OnSendStep) OnSendStep(SendStep::Written);
        try {
          for (int i = 0; i < packet->Count(); ++i)
            if (packet->Items(i)->RecordCount() > 0) LogItem(*packet->Items(i), true);
          if (MailTransaction->active()) MailTransaction->commit();
        } catch (...) {
          DeleteFileForce(TMailPacket::PendingName(target));
          throw;
        }
        if (OnSendStep) OnSendStep(SendStep::Committed);
        // Committed: the pending file stays for the next send when it cannot be put in place.
        if (!TMailPacket::PlacePending(target)) return false;
        insertSorted(LoadedFiles, packet->FileName());
        ArchiveCopy(target, false);
        return true;
      }
      if (MailTransaction->active()) MailTransaction->rollback();
      return false;
    } catch (...) {
      if (MailTransaction->active()) MailTransaction->rollback();
      throw;
    }
  } catch (const std::exception& e) {
    DoProgress(lmError, QStringLiteral("Обработка завершена с ошибкой: \r") + errorText(e));
    return false;
  }
}

bool TMailListener::PacketLogged(const QString&) { return false; }

void TMailListener::FinishPendingPackets(const QString& folder) {
  if (folder.isEmpty()) return;
  const QDir dir(folder);
  for (const QString& name : dir.entryList({QStringLiteral(".*.~copy")}, QDir::Files | QDir::Hidden, QDir::Name)) {
    const QString packetName = name.mid(1, name.size() - 7);
    if (packetName.isEmpty()) continue;
    const QString target = dir.filePath(packetName);
    if (PacketLogged(packetName)) {
      LogLine(QStringLiteral("    Отправка пакета %1 была прервана после записи в базу: пакет помещён в папку").arg(packetName));
      TMailPacket::PlacePending(target);
    } else {
      LogLine(QStringLiteral("    Отправка пакета %1 была прервана до записи в базу: пакет удалён").arg(packetName));
      DeleteFileForce(dir.filePath(name));
    }
  }
}

void TMailListener::AddItemsForKinds(TMailPacket& packet, const TMailKinds& kinds, const QStringList& names,
                                     const QVariantList& values, bool isAnswer) {
  for (int kind = 1; kind <= kMailKindCount; ++kind)
    if (kinds.count(kind)) AddItemsOfKind(packet, kind, isAnswer, names, values);
}

void TMailListener::AddItemsOfKind(TMailPacket& packet, int kind, bool isAnswer, const QStringList& names,
                                   const QVariantList& values) {
  const QString detail = QString::fromUtf8(kMailDetailSuffix);
  if (kind == 6 || (kind >= 12 && kind <= 16)) {
    for (int j = 12; j <= 16; ++j) {
      if (kind != 6 && kind != j) continue;
      const QString name = MailKindName(j);
      AddQueryItem(packet, kind, isAnswer, values, names, name, 2 * (j - 12) + 1);
      AddQueryItem(packet, kind, isAnswer, values, names, name + detail, 2 * (j - 12) + 2);
    }
  } else if (kind == 5) {
    const QString name = MailKindName(5);
    AddQueryItem(packet, kind, isAnswer, values, names, name, 1);
    AddQueryItem(packet, kind, isAnswer, values, names, name + detail, 2);
  } else {
    AddQueryItem(packet, kind, isAnswer, values, names, MailKindName(kind), 0);
  }
}

void TMailListener::AddQueryItem(TMailPacket& packet, int kind, bool isAnswer, const QVariantList& values,
                                 const QStringList& names, const QString& name, int mode) {
  QString sql;
  GetSelectSql(kind, packet.Receiver, sql);
  if (sql.isEmpty()) return;
  if ((kind == 6 || (kind >= 12 && kind <= 16)) && !isAnswer) {
    for (int i = 0; i < names.size() && i < values.size(); ++i)
      if (names[i].compare(QLatin1String("DocYear"), Qt::CaseInsensitive) == 0) {
        OnDocYear(packet.Budget, packet.Receiver, values[i].toInt());
        break;
      }
  }
  if (!MailTransaction) throw EMailPacketError(QStringLiteral("Не задана транзакция почты"));
  TMailPacketItem* item = packet.Add();
  auto* query = new data::Query();
  item->SetDataSet(query);
  item->OwnsDataSet = true;
  item->Props = {QStringLiteral("DisplayName=") + name, QStringLiteral("AppVersion=") + QString::number(packet.ExeVersion())};
  item->SetDisplayName(name);
  item->Kind = quint8(kind);
  query->Database = &MailTransaction->database();
  query->Transaction = MailTransaction;
  query->SetSQL(sql);
  data::Params& params = query->GetParams();
  if (data::Param* p = params.FindParam(QStringLiteral("Mode"))) p->SetAsInteger(mode);
  QString itemName = name;
  for (int i = 0; i < values.size() && i < names.size(); ++i) {
    if (data::Param* p = params.FindParam(names[i])) {
      p->SetValue(values[i]);
      itemName += u' ' + valueText(values[i]);
      item->SetProp(names[i], valueText(values[i]));
    }
  }
  item->SetProp(QStringLiteral("FinId"), QString::number(packet.Budget));
  if (data::Param* p = params.FindParam(QStringLiteral("Budget"))) {
    p->SetAsInteger(packet.Budget);
    itemName += u' ' + QString::number(packet.Budget);
  }
  item->SetDisplayName(itemName);
  item->SetQueryParams(params);
  for (int i = 0; i < packet.Count() - 1; ++i)
    if (packet.Items(i)->DisplayName() == itemName) {
      packet.Delete(i);
      break;
    }
}
