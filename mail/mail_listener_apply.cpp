// Receiving: one incoming file, the dispatch of its items to the handlers of their kinds, and
// the apply loop that runs an item's records through a mail procedure.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>

#include "common/codec.h"
#include "common/strutils.h"
#include "common/xml_service.h"
#include "core/db_facts.h"
#include "core/dm.h"
#include "data/dataset.h"
#include "edocs/card_line.h"
#include "data/dataset_routines.h"
#include "db/statement.h"
#include "db/transaction.h"
#include "mail/mail_applied.h"
#include "mail/mail_kinds.h"
#include "mail/mail_listener.h"
#include "mail/mail_procedures.h"

namespace {

// The user interface gets its events between records. A poll of the event dispatcher costs
// about as much as applying a simple record, so between two records it runs at most once a
// millisecond, which the eye cannot tell from every record.
void processEvents() {
  static QElapsedTimer since;
  if (!QCoreApplication::instance()) return;
  if (since.isValid() && since.nsecsElapsed() < 1000000) return;
  QCoreApplication::processEvents();
  since.start();
}

QString errorText(const std::exception& e) {
  if (const auto* p = dynamic_cast<const EMailPacketError*>(&e)) return p->message();
  return QString::fromUtf8(e.what());
}

// A blob whose text is only blanks goes to the procedure as NULL.
bool blankBlob(const data::Param& p) {
  if (p.IsNull()) return false;
  const QByteArray bytes = p.Value.typeId() == QMetaType::QByteArray ? p.Value.toByteArray()
                                                                     : win1251::fromUnicode(p.Value.toString());
  for (char c : bytes)
    if (uchar(c) > ' ') return false;
  return true;
}

}  // namespace

bool TMailListener::ProcessFile(const QString& path) {
  const QString name = QFileInfo(path).fileName();
  // A contract-terms answer read while the file is processed reaches the contracts module.
  struct Processing {
    bool previous = MailFileProcessing;
    Processing() { MailFileProcessing = true; }
    ~Processing() { MailFileProcessing = previous; }
  } processing;
  std::unique_ptr<TMailPacket> packet = NewPacket();
  DoProgress(lmInfo, QStringLiteral("Начата обработка файла ") + name);
  bool result = false;
  try {
    packet->LoadFromFile(path);
    LogSender(*packet);
    QString reason;
    if (packet->Verify(reason)) {
      result = ProcessPacket(*packet);
      if (result) {
        ArchiveFile(path);
      } else {
        MoveToErrorFolder(path);
      }
    } else {
      DoProgress(lmInfo, QStringLiteral("Файл ") + name + QStringLiteral(" отклонен. ") + reason);
    }
    DoProgress(lmInfo, QStringLiteral("Закончена обработка файла ") + name);
  } catch (const std::exception& e) {
    result = false;
    DoProgress(lmError, QStringLiteral("Обработка файла ") + name + QStringLiteral(" завершена с ошибкой: \r") + errorText(e));
    MoveToErrorFolder(path);
  }
  return result;
}

db::Transaction* TMailListener::AppliedLog() {
  if (appliedKey_.isEmpty() || appliedItem_ <= 0 || !MailTransaction) return nullptr;
  return mailapplied::Available(*MailTransaction) ? MailTransaction : nullptr;
}

void TMailListener::ForgetAppliedRecords() {
  if (db::Transaction* log = AppliedLog()) mailapplied::ForgetRecords(*log, appliedKey_, appliedItem_);
}

bool TMailListener::ProcessPacket(TMailPacket& packet) {
  // Only a packet read from a file is recorded: one built here has no content hash.
  struct Applying {
    TMailListener& l;
    Applying(TMailListener& listener, TMailPacket& p) : l(listener) {
      l.appliedFile_ = p.SourcePath.isEmpty() ? QString() : p.FileName();
      // A file put back keeps its name: its content and name say what it applied before.
      l.appliedKey_ = p.PacketType == TMailPacketType::mptData ? MailContentKey(p.ContentHash, l.appliedFile_) : QString();
    }
    ~Applying() {
      l.appliedKey_.clear();
      l.appliedFile_.clear();
      l.appliedItem_ = 0;
    }
  } applying(*this, packet);
  bool result = true;
  QStringList failed;
  for (int i = 0; i < packet.Count(); ++i) {
    TMailPacketItem& item = *packet.Items(i);
    appliedItem_ = i + 1;
    if (item.BadName) {
      DoProgress(lmError, QStringLiteral("Ошибка входных данных."));
      continue;
    }
    const QString shownName = item.DisplayName().isEmpty() ? MailKindName(item.Kind) : item.DisplayName();
    db::Transaction* log = AppliedLog();
    if (log && mailapplied::ItemApplied(*log, appliedKey_, appliedItem_)) {
      DoProgress(lmNotice, QStringLiteral("    Набор данных № %1 «%2» этого файла уже применен, повторно не применяется.")
                               .arg(QString::number(appliedItem_), shownName));
      continue;
    }
    bool itemResult = true;
    if (item.RecordCount() > 0)
      DoProgress(lmInfo, QStringLiteral("    Обрабатывается «%1», записей: %2").arg(item.DisplayName(), QString::number(item.RecordCount())));
    if (packet.PacketType == TMailPacketType::mptData) {
      const int value = item.NameValue1;
      QString text;
      switch (item.Kind) {
        case 1: itemResult = LoadNsi(item, value); break;
        case 2: itemResult = LoadBudgetOrgs(item, value); break;
        case 3:
        case 9: itemResult = LoadPlan(item, value); break;
        case 4: itemResult = LoadPaymentDocs(item, value); break;
        case 5: itemResult = item.IsDetail ? LoadFinChangeDetails(item, value) : LoadFinChange(item, value); break;
        case 6:
        case 12:
        case 13:
        case 14:
        case 15:
        case 16: itemResult = item.IsDetail ? LoadPaymentDocDetails(item, value) : LoadPaymentDocs(item, value); break;
        case 7: itemResult = LoadSignStates(item, value); break;
        case 8: itemResult = LoadText(item, text); break;
        case 10: itemResult = LoadProviders(item, value); break;
        case 17: itemResult = LoadAccountingDocs(item, value); break;
        case 18: itemResult = LoadContracts(item, value); break;
        case 19:
        case 20:
        case 21:
        case 22:
        case 23:
        case 30:
        case 32:
        case 35:
        case 36:
        case 39:
        case 40: itemResult = LoadReport(item, value); break;
        case 25: itemResult = LoadSoftwareUpdate(item, value); break;
        case 26: itemResult = LoadNotices(item, value); break;
        case 27: itemResult = LoadCryptoUpdate(item, value); break;
        case 28: itemResult = LoadThirdPartyDocs(item, value); break;
        case 29: itemResult = LoadContractStatements(item, value); break;
        case 31: itemResult = LoadExtraBudget(item, value); break;
        case 33: itemResult = LoadReservation(item, packet.FileName().left(1)); break;
        case 41: itemResult = LoadMessage(item, text); break;
        case 42: itemResult = true; break;
        default:
          DoProgress(lmError, QStringLiteral("Неизвестный запрос «") + item.DisplayName() + QStringLiteral("»"));
          break;
      }
    } else {
      const int value = item.NameValue1;
      AnswerQuery(item, item.Kind, {value}, {value > 2000 ? QStringLiteral("DocYear") : QStringLiteral("DSC")});
    }
    if (item.Kind != 25) LogItem(item, itemResult);
    if (!itemResult) {
      result = false;
      failed << QStringLiteral("№ %1 «%2»").arg(QString::number(appliedItem_), shownName);
      DoProgress(lmError, QStringLiteral("    Набор данных № %1 «%2» не применен.").arg(QString::number(appliedItem_), shownName));
    } else if (db::Transaction* done = AppliedLog()) {
      mailapplied::AddItem(*done, appliedKey_, appliedItem_, appliedFile_);
    }
  }
  if (!failed.isEmpty())
    DoProgress(lmError, QStringLiteral("Файл %1: не применены наборы данных %2.").arg(appliedFile_, failed.join(QStringLiteral(", "))));
  return result;
}

bool TMailListener::ApplyDataSet(TMailPacket& packet, data::DataSet& dataSet, const QStringList& errorTexts,
                                 TMailProc& proc) {
  const int high = int(errorTexts.size()) - 1;
  if (!proc.Prepared()) proc.Prepare();
  db::Transaction& transaction = proc.Transaction();
  if (transaction.active()) transaction.commit();
  transaction.start();
  const QString procName = proc.StoredProcName().toUpper();
  const bool buxDoc = procName == QLatin1String("MAIL_LOADBUXDOC_FS_FB");
  const bool otherBuxDoc = procName.startsWith(QLatin1String("MAIL_LOADBUXDOC_")) && !buxDoc;
  const bool freeDoc = procName.startsWith(QLatin1String("MAIL_LOADFREEDOC_"));
  data::Params& params = proc.Params();
  // The inputs are looked up once per item, not per record.
  data::Param* sender = proc.FindParam(QStringLiteral("@Sender"));
  data::Param* crnc = proc.FindParam(QStringLiteral("@Crnc"));
  data::Param* nulls[] = {proc.FindParam(QStringLiteral("@KodKNP")), proc.FindParam(QStringLiteral("@BeneficiaryStatus")),
                          proc.FindParam(QStringLiteral("@KodPur"))};
  data::Param* itemsRefs = proc.FindParam(QStringLiteral("@Items_refs"));
  data::Param* packetNumber = proc.FindParam(QStringLiteral("@PacketNumber"));
  data::Param* ownerId = proc.FindParam(QStringLiteral("@OwnerId"));
  data::Param* finId = proc.FindParam(QStringLiteral("@FinId"));
  std::vector<data::Param*> blobs;
  for (int i = 0; i < params.Count(); ++i)
    if (proc.IsBlobParam(params[i])) blobs.push_back(&params[i]);
  const std::vector<data::FieldParamLink> links = data::LinkFieldsToParams(dataSet, params);
  const QVariant senderValue = packet.Sender, number = packet.Number(), receiver = packet.Receiver;
  // The records that this content's item had taken before: a file put back from the error
  // folder applies only the others. The record of each one taken joins the procedure's work.
  const bool remember = !appliedKey_.isEmpty() && appliedItem_ > 0 && mailapplied::Available(transaction);
  const QSet<int> takenBefore =
      remember ? mailapplied::Records(transaction, appliedKey_, appliedItem_, procName) : QSet<int>();
  QSet<int> taken = takenBefore;
  bool result = true;
  int count = 0, skipped = 0;
  for (; !dataSet.Eof(); dataSet.Next()) {
    const int recNo = dataSet.RecNo();
    if (takenBefore.contains(recNo)) {
      ++skipped;
      continue;
    }
    QString recordError;
    try {
      if (sender) sender->SetValue(senderValue);
      if (crnc) crnc->SetValue(0);
      for (data::Param* p : nulls)
        if (p) p->Clear();
      if (itemsRefs) itemsRefs->SetValue(QString());
      data::CopyLinkedFields(links, params);
      if (packetNumber) packetNumber->SetValue(number);
      if (ownerId) ownerId->SetValue(receiver);
      if (finId && packet.Budget == 5 && !finId->IsNull() && finId->Value.toLongLong() == 90000) finId->SetValue(90001);
      for (data::Param* p : blobs)
        if (blankBlob(*p)) p->Clear();
      if (!SkipRecord(packet, dataSet, proc)) {
        BeforeApplyRecord(packet, dataSet, proc);
        proc.ExecProc();
        processEvents();
        const int answer = proc.Output(QStringLiteral("RESULT")).toInt();
        if (answer < 0) {
          const int index = high + 1 + answer;
          if (index >= 0 && index <= high)
            recordError = errorTexts[index];
          else if (answer == -2)
            recordError = QStringLiteral("Неверно указан код группы внебюджетных средств. Ошибка (%1)").arg(answer);
          else
            recordError = QStringLiteral("Неизвестная ошибка (%1)").arg(answer);
        } else if (otherBuxDoc) {
          DoProgress(lmSuccess, QStringLiteral("ID = %1").arg(answer));
        } else if (freeDoc) {
          DoProgress(lmSuccess, QStringLiteral("EDocID = %1").arg(answer));
        } else if (buxDoc && proc.HasOutput(QStringLiteral("NEWPROV")) &&
                   proc.Output(QStringLiteral("NEWPROV")).toInt() == -3 && DM && DM->VBenefItem) {
          DM->VBenefItem->Close(false);
        }
        if (remember && answer >= 0) taken.insert(recNo);
        RecordApplied(packet, dataSet, proc, answer, answer < 0);
      }
    } catch (const std::exception& e) {
      recordError = errorText(e);
      if (recordError.isEmpty()) recordError = QStringLiteral("?");
      result = false;
      RecordApplied(packet, dataSet, proc, 0, true);
    }
    if (!recordError.isEmpty()) {
      DoProgress(lmError, proc.StoredProcName());
      QStringList pairs;
      for (int i = 0; i < params.Count(); ++i) pairs << params[i].Name + QStringLiteral(" = ") + ParamText(params[i].Value);
      DoProgress(lmError, recordError + QStringLiteral(". Параметры: ") + pairs.join(QStringLiteral(", \r\n")));
    }
    ++count;
    if (count % 1000 == 0) {
      DoProgress(lmNotice, QStringLiteral("Обработано записей: ") + QString::number(count));
      processEvents();
    }
  }
  if (count > 0) DoProgress(lmNotice, QStringLiteral("Обработано записей: ") + QString::number(count));
  if (skipped > 0)
    DoProgress(lmNotice, QStringLiteral("Записей, примененных ранее из этого же файла, пропущено: ") + QString::number(skipped));
  // Recorded with the records' own work, in the same commit.
  if (remember && taken.size() > takenBefore.size()) {
    try {
      if (!transaction.active()) transaction.start();
      mailapplied::SaveRecords(transaction, appliedKey_, appliedItem_, procName, taken, appliedFile_);
    } catch (const std::exception& e) {
      // Put back, the file would apply these records again: it goes to the error folder.
      DoProgress(lmError, QStringLiteral("Не удалось записать, какие записи файла %1 применены: %2").arg(appliedFile_, errorText(e)));
      result = false;
    }
  }
  if (transaction.active()) transaction.commit();
  if (procName == QLatin1String("MAIL_LOADFREEDOC_215") && dataSet.Active() && !dataSet.IsEmpty())
    ContractTermsUpdate(packet, dataSet, proc);
  return result;
}

void TMailListener::BeforeApplyRecord(TMailPacket&, data::DataSet&, TMailProc&) {}
bool TMailListener::SkipRecord(TMailPacket&, data::DataSet&, TMailProc&) { return false; }
void TMailListener::RecordApplied(TMailPacket&, data::DataSet&, TMailProc&, int, bool) {}
void TMailListener::ContractTermsUpdate(TMailPacket&, data::DataSet&, TMailProc&) {}
void TMailListener::LogItem(TMailPacketItem&, bool) {}

// ---------------------------------------------------------------- base handlers

bool TMailListener::LoadContracts(TMailPacketItem&, int) { return true; }
bool TMailListener::LoadContractStatements(TMailPacketItem&, int) { return true; }
bool TMailListener::LoadProviders(TMailPacketItem&, int) { return true; }
bool TMailListener::LoadPlan(TMailPacketItem&, int) { return true; }
bool TMailListener::LoadAccountingDocs(TMailPacketItem&, int) { return true; }
bool TMailListener::LoadNsi(TMailPacketItem&, int) { return true; }
bool TMailListener::LoadReservation(TMailPacketItem&, const QString&) { return true; }
bool TMailListener::LoadBudgetOrgs(TMailPacketItem&, int) { return true; }
bool TMailListener::LoadFinChange(TMailPacketItem&, int) { return true; }
bool TMailListener::LoadFinChangeDetails(TMailPacketItem&, int) { return true; }
bool TMailListener::LoadPaymentDocs(TMailPacketItem&, int) { return true; }
bool TMailListener::LoadPaymentDocDetails(TMailPacketItem&, int) { return true; }
bool TMailListener::LoadNotices(TMailPacketItem&, int) { return true; }
bool TMailListener::LoadReport(TMailPacketItem&, int) { return true; }
bool TMailListener::LoadSignStates(TMailPacketItem&, int) { return true; }
bool TMailListener::LoadSoftwareUpdate(TMailPacketItem&, int) { return true; }
bool TMailListener::LoadThirdPartyDocs(TMailPacketItem&, int) { return true; }
bool TMailListener::LoadCryptoUpdate(TMailPacketItem&, int) { return true; }
bool TMailListener::LoadExtraBudget(TMailPacketItem&, int) { return true; }

bool TMailListener::LoadText(TMailPacketItem& item, QString&) {
  data::DataSet* ds = item.DataSet();
  if (!ds || !ds->Active()) return true;
  data::Field* text = ds->FindField(QStringLiteral("Text"));
  for (; !ds->Eof(); ds->Next())
    if (text) DoProgress(lmNotice, text->AsString());
  return true;
}

namespace {

const XmlNode* messageElement(const XmlDocument* doc, const char* name) {
  return doc && doc->root() ? FindXMLElem(static_cast<const XmlNode*>(doc->root()), QLatin1String(name), true) : nullptr;
}

QDateTime messageMoment(const QString& text) {
  const QString t = text.trimmed();
  for (const char* format : {"dd.MM.yyyy HH:mm:ss", "dd.MM.yyyy H:mm:ss", "dd.MM.yyyy HH:mm", "dd.MM.yyyy", "yyyy-MM-ddTHH:mm:ss",
                             "yyyy-MM-dd"}) {
    const QDateTime m = QDateTime::fromString(t, QLatin1String(format));
    if (m.isValid()) return m;
  }
  return {};
}

}  // namespace

bool TMailListener::LoadMessage(TMailPacketItem& item, QString&) {
  data::DataSet* ds = item.DataSet();
  if (!ds || !ds->Active() || ds->IsEmpty()) return false;
  data::Field* params = ds->FindField(QStringLiteral("Params"));
  MessageXml = params ? CreateXMLDoc(params->AsBytes()) : nullptr;
  TSIBSQLItem* messages = DM ? DM->ItemMessRMail : nullptr;
  if (!messages || !messages->MemTable()) return true;
  const XmlNode* guidNode = messageElement(MessageXml.get(), "GUID");
  const QString guid = guidNode ? guidNode->text().trimmed() : QString();
  QString found;
  bool loaded = false;
  if (!guid.isEmpty()) {
    {
      db::Statement s(DM->IBTransactSQL, QStringLiteral("select GUID from MESS_RMAIL where GUID = :GUID"));
      s.param(QStringLiteral("GUID")).setString(guid);
      s.open();
      if (s.fetch()) {
        loaded = true;
        found = s.field(0).asString();
      }
    }
    CommitIfActive(DM->IBTransactSQL);
  }
  DM->RMessGuid = loaded ? found : QStringLiteral("-1");
  if (loaded) {
    DoProgress(lmSuccess, QStringLiteral("Сообщение: ") + guid + QStringLiteral(" уже загружено."));
    return true;
  }
  messages->SetActive(true);
  data::MemTable& row = *messages->MemTable();
  // The data list posts a new row at once with its key: the values go in through an edit.
  row.Append();
  row.Edit();
  const auto set = [&](const char* element, const char* field, auto&& convert) {
    if (const XmlNode* n = messageElement(MessageXml.get(), element))
      if (data::Field* f = row.FindField(QLatin1String(field))) convert(*f, n->text());
  };
  const auto asInteger = [](data::Field& f, const QString& t) {
    bool ok = false;
    const int v = t.trimmed().toInt(&ok);
    ok ? f.SetAsInteger(v) : f.Clear();
  };
  const auto asMoment = [](data::Field& f, const QString& t) {
    const QDateTime m = messageMoment(t);
    m.isValid() ? f.SetAsDateTime(m) : f.Clear();
  };
  const auto asText = [](data::Field& f, const QString& t) { f.SetAsString(t.trimmed()); };
  set("Priority", "WARN", asInteger);
  set("mess_date", "DATE_CREATE", asMoment);
  set("BGColor", "BGCOLOR", asInteger);
  if (data::Field* f = row.FindField(QStringLiteral("DATE_RECEPTION"))) f->SetAsDateTime(ListenerClock().now());
  set("GUID", "GUID", asText);
  set("UNN", "UNN", asText);
  row.Post();
  TSIBSQLItem* bodies = DM->ItemMessRdata;
  if (bodies && bodies->IsOpen(false)) {
    data::MemTable& body = *bodies->MemTable();
    body.Append();
    body.Edit();
    data::Field* rtf = ds->FindField(QStringLiteral("RtfText"));
    if (data::Field* target = body.FindField(QStringLiteral("DATA")); target && rtf) target->SetAsBytes(rtf->AsBytes());
    body.Post();
  }
  return messages->ApplyUpdates();
}

// ---------------------------------------------------------------- queries

void TMailListener::GetYearAndDsc(const QStringList& names, const QVariantList& values, int& docYear, int& dsc) {
  docYear = -1;
  dsc = -1;
  for (int i = 0; i < names.size() && i < values.size(); ++i) {
    if (names[i].compare(QLatin1String("DocYear"), Qt::CaseInsensitive) == 0) docYear = values[i].toInt();
    if (names[i].compare(QLatin1String("DSC"), Qt::CaseInsensitive) == 0) dsc = values[i].toInt();
  }
}

void TMailListener::AnswerQuery(TMailPacketItem& item, int kind, const QVariantList& values, const QStringList& names) {
  int docYear = -1, dsc = -1;
  GetYearAndDsc(names, values, docYear, dsc);
  if (kind == 6 || (kind >= 12 && kind <= 16)) PrepareDocYearAnswer(item, kind, docYear);
  TMailPacket& query = item.Packet();
  std::unique_ptr<TMailPacket> answer = NewPacket();
  answer->Sender = GetTreasuryCode();
  answer->Receiver = query.Sender;
  answer->Budget = query.Budget;
  answer->Synchronization = query.Synchronization;
  answer->PacketType = TMailPacketType::mptData;
  AddItemsForKinds(*answer, {kind}, names, values, true);
  const bool started = MailTransaction && !MailTransaction->active();
  if (started) MailTransaction->start();
  try {
    if (answer->SaveToFolder(GetOutFolder(*answer), true)) DoProgress(lmInfo, QStringLiteral("Сформирован файл ") + answer->FileName());
    if (started && MailTransaction->active()) MailTransaction->commit();
  } catch (...) {
    if (started && MailTransaction->active()) MailTransaction->rollback();
    throw;
  }
}
