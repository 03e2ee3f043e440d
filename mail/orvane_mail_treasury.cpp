// The treasury listener's own work: the folder check over the name masks, one incoming file
// of any type, the split of a send into packets, the cipher of the packets, the export of
// received e-documents and the organisation check of the accounting program's records.
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <optional>

#include "common/codec.h"
#include "common/edoc_card.h"
#include "common/strutils.h"
#include "common/vossel.h"
#include "common/xml_service.h"
#include "core/app_settings.h"
#include "core/dm.h"
#include "core/fileutils.h"
#include "core/readme_window.h"
#include "core/secret.h"
#include "data/dataset.h"
#include "db/statement.h"
#include "db/transaction.h"
#include "edocs/card_line.h"
#include "framework/change_object.h"
#include "mail/bux_reader.h"
#include "mail/file_ready.h"
#include "mail/mail_applied.h"
#include "mail/mail_procedures.h"
#include "mail/orvane_mail_listener.h"
#include "mail/update_container.h"

namespace {

QString errorText(const std::exception& e) {
  if (const auto* p = dynamic_cast<const EMailPacketError*>(&e)) return p->message();
  if (const auto* c = dynamic_cast<const ECSException*>(&e)) return c->message();
  return QString::fromUtf8(e.what());
}

// Whole packets through the adapter library: encrypted for the encryption keys of the owner
// and the packet's budget, decrypted with the default parameters.
class TAdapterMailCipher : public TMailCipher {
 public:
  QByteArray Encrypt(const TOrvaneMailPacket& packet, const QByteArray& plain) override {
    if (!DM) return {};
    QString recipients;
    DM->GetCryptRecipients(packet.Budget, recipients);
    QByteArray source = plain, result;
    QBuffer in(&source), out(&result);
    in.open(QIODevice::ReadOnly);
    out.open(QIODevice::WriteOnly);
    if (!DM->Adapter().CSEnCryptData(recipients, in, out)) return {};
    return result;
  }
  QByteArray Decrypt(const TOrvaneMailPacket&, const QByteArray& encrypted) override {
    const Vossel& library = DM ? DM->Adapter() : AdapterLibrary();
    QByteArray source = encrypted, result;
    QBuffer in(&source), out(&result);
    in.open(QIODevice::ReadOnly);
    out.open(QIODevice::WriteOnly);
    if (!library.CSDeCryptData(in, out)) return {};
    return result;
  }
};

constexpr int kCrcBlock = 65536;

}  // namespace

// ---------------------------------------------------------------- masks and folders

QString TOrvaneMailListener::DefaultMasksOf(const QString& ownerUnp) {
  const QString u = ownerUnp.trimmed();
  return u'?' + u + QStringLiteral("????.000;") + u'?' + u + QStringLiteral("?????.000;") + u'?' + u +
         QStringLiteral("????.EDI;") + u'?' + u + QStringLiteral("?????.EDI;") + u'?' + u + QStringLiteral("????.???;") +
         u'?' + u + QStringLiteral("?????.???;") + QStringLiteral("msg") + u + QStringLiteral("?????.???;") +
         QStringLiteral("??????????0001.???;ORVANE*.UPD;*.XML;*.CRL;*.CER;");
}

QString TOrvaneMailListener::GetDefaultMasks() { return DefaultMasksOf(DM ? DM->OwnerUnp : QStringLiteral("0")); }

void TOrvaneMailListener::ListFiles(const QString& folder, QStringList& list, int attributes) {
  for (const QString& mask : MaskFiles.split(u';', Qt::SkipEmptyParts)) FindMailFiles(folder, mask, list, attributes);
}

QString TOrvaneMailListener::GetOutFolder(TMailPacket& packet) {
  if (packet.Receiver == 1 && domenCode_ == DomenTreasury && OutFolders.Count() > 0)
    return FolderOf(OutFolders[0]) + QStringLiteral("MailbuxOut/");
  return TMailListener::GetOutFolder(packet);
}

bool TOrvaneMailListener::CheckMail(bool verbose) {
  if (Busy) return false;
  Busy = true;
  struct Release {
    bool& busy;
    ~Release() { busy = false; }
  } release{Busy};
  ProcessedFiles.clear();
  QStringList folders;
  for (const QString& entry : InFolders.Strings()) {
    folders << GetInFolderPath(entry);
    PrepareInFolder(folders.last());
  }
  bool result = false;
  for (const QString& folder : folders) {
    if (verbose) DoProgress(lmInfo, QStringLiteral("Загрузка почты из каталога:  ") + folder.trimmed());
    if (ProcessFolder(folder) > 0) result = true;
  }
  if (verbose) {
    if (result && !ProcessedFiles.isEmpty()) {
      DoProgress(lmInfo, QStringLiteral("Почта проверена. Загружены файлы:"));
      for (const QString& file : ProcessedFiles) DoProgress(lmInfo, QFileInfo(file).fileName());
    } else if (!result) {
      DoProgress(lmInfo, QStringLiteral("Почта проверена - нет файлов для загрузки"));
    }
  }
  return result;
}

int TOrvaneMailListener::ProcessFolder(const QString& folder) {
  if (!folder.isEmpty() && !QFileInfo(folder).isDir()) QDir().mkpath(folder);
  // One intake at a time in a folder, from every workstation that shares it: the second takes
  // in what the first left, in the order of the names, and nothing twice.
  std::optional<AdvisoryFileLock> taking;
  if (!folder.isEmpty()) taking.emplace(WriteLockFileName(QDir::cleanPath(folder)));
  int count = 0;
  for (const QString& mask : MaskFiles.split(u';', Qt::SkipEmptyParts)) {
    QStringList files;
    FindMailFiles(folder, mask, files);
    // A file still being written is left for the next check, without a word.
    for (const QString& file : files) {
      // A file met again by a later mask was moved meanwhile unless it failed to move.
      if (!QFileInfo::exists(file) || !IsMailFileReady(file, ListenerClock())) continue;
      ProcessFile(file);
      ProcessedFiles << file;
    }
    count += int(files.size());
  }
  return count;
}

// ---------------------------------------------------------------- one incoming file

bool TOrvaneMailListener::ProcessUpdateFile(const QString& path) {
  UnpackUpdateContainerFile(path);
  const QString number = UpdateNumberText(path);
  bool ok = false;
  const int value = number.toInt(&ok);
  if (ok && MailTransaction) {
    if (DM) DM->LogStatement(QStringLiteral("select * from ArchivePackets where Number = '") + number + u'\'');
    const TChangeObject crc;
    const std::uint32_t fileCrc = crc.FileCRC(path, kCrcBlock);
    bool loaded = false;
    db::Transaction& t = *MailTransaction;
    if (!t.active()) t.start();
    {
      db::Statement s(t, QStringLiteral("select PACKET from ArchivePackets where Number = :Number"));
      s.param(QStringLiteral("Number")).setInt(value);
      for (s.open(); !loaded && s.fetch();) {
        if (s.field(0).isNull()) continue;
        QByteArray blob = s.field(0).asBytes();
        QBuffer stream(&blob);
        stream.open(QIODevice::ReadOnly);
        loaded = crc.StreamCRC(stream, kCrcBlock) == fileCrc;
      }
    }
    t.commit();
    if (loaded) {
      DoProgress(lmInfo, QStringLiteral("Пакет обновления ") + number + QStringLiteral(" уже загружен."));
      ArchiveFile(path);
      return false;
    }
  }
  const QString note = UpdateSiblingName(path, QStringLiteral(".about"));
  if (QFileInfo::exists(note)) {
    QByteArray bytes;
    QBuffer stream(&bytes);
    stream.open(QIODevice::WriteOnly);
    const bool decoded = SecDecodeFile(note, stream);
    QFile::remove(note);
    if (decoded && ShowUpdateNote) ShowUpdateNote(win1251::toUnicode(bytes));
  }
  return true;
}

bool TOrvaneMailListener::SameAsArchived(const QString& path) const {
  if (ArchivePath.isEmpty()) return false;
  QFile archived(FolderOf(ArchivePath) + QFileInfo(path).fileName());
  QFile incoming(path);
  if (!archived.exists() || archived.size() != incoming.size()) return false;
  if (!archived.open(QIODevice::ReadOnly) || !incoming.open(QIODevice::ReadOnly)) return false;
  return archived.readAll() == incoming.readAll();
}

bool TOrvaneMailListener::ContentArchived(const QString& path) {
  if (!MailTransaction || !mailapplied::Available(*MailTransaction)) return false;
  const QString key = MailContentKey(MailFileContentHash(path), MailNameWithoutNumber(QFileInfo(path).fileName()));
  return !key.isEmpty() && !mailapplied::FileApplied(*MailTransaction, key).isEmpty();
}

void TOrvaneMailListener::NoticeForeignReceiver(TMailPacket& packet) {
  if (!DM) return;
  if (DM->UnpList.isEmpty()) DM->LoadUnpList();
  const QString receiver = QString::number(packet.Receiver);
  for (const QString& line : DM->UnpList)
    if (line.section(u'=', 0, 0).trimmed() == receiver) return;
  // The owner's first packet comes while the database does not know the owner yet: it is
  // applied for its receiver all the same, and the operator is told whose packet it was.
  DoProgress(lmNotice, QStringLiteral("Пакет %1 адресован владельцу %2, которого нет в списке владельцев базы: пакет загружается "
                                      "для владельца %2.")
                           .arg(packet.FileName(), receiver));
}

bool TOrvaneMailListener::ProcessFile(const QString& path) {
  // The flag holds exactly while this one file is processed, whichever way it ends.
  struct Processing {
    Processing() { MailFileProcessing = true; }
    ~Processing() { MailFileProcessing = false; }
  } processing;
  const QString name = QFileInfo(path).fileName();
  bool result = false;
  try {
    const bool update = QFileInfo(path).suffix().compare(QLatin1String("UPD"), Qt::CaseInsensitive) == 0;
    // The treasury's file met again byte for byte after it was taken in (the office delivered
    // it twice, under its name or another): applying it once more could take a document back
    // to an earlier state.
    if (!update && domenCode_ == DomenTreasury && (SameAsArchived(path) || ContentArchived(path))) {
      DoProgress(lmNotice, QStringLiteral("Файл ") + name + QStringLiteral(" уже загружен, повторно не обрабатывается."));
      ArchiveFile(path);
      return false;
    }
    if (update && !ProcessUpdateFile(path)) return false;
    std::unique_ptr<TMailPacket> packet = NewPacket();
    packet->OnProgress = [this](TMsgPackType type, const QString& message) {
      DoProgress(type == TMsgPackType::mpError ? lmError : (type == TMsgPackType::mpWarning ? lmNotice : lmInfo), message);
    };
    auto* own = dynamic_cast<TOrvaneMailPacket*>(packet.get());
    if (own) {
      own->FileType = domenCode_ == DomenTreasury || domenCode_ == DomenBuh ? TFileType::ftLT : TFileType::ftFree;
      if (own->FileType == TFileType::ftFree && FreeDocCardText) own->FreeDocCardXml = FreeDocCardText();
    }
    DoProgress(lmInfo, QStringLiteral("<<< Начата обработка файла ") + name);
    packet->LoadFromFile(path);
    if (packet->Sender != 0) LogSender(*packet);
    if (own && own->FileType == TFileType::ftLT && domenCode_ == DomenTreasury) NoticeForeignReceiver(*packet);
    const TOrvaneMailListener& treasury = TreasuryListener ? *TreasuryListener : *this;
    if (DM && packet->Budget != DM->Budget && treasury.AllBudget && name.right(3) == QLatin1String("000")) {
      DoProgress(lmInfo, QStringLiteral(" >>>>  Файл  %1 не загружен - в настройках включена загрузка из бух.программы "
                                        "только файлов текущего бюджета.")
                             .arg(name));
      return false;
    }
    result = ProcessPacket(*packet);
    if (result) {
      const QString archived = ArchiveFile(path);
      // A content that applied something is known again under another packet number.
      if (!archived.isEmpty() && !packet->ContentHash.isEmpty() && packet->Count() > 0 && MailTransaction &&
          mailapplied::Available(*MailTransaction))
        mailapplied::AddFile(*MailTransaction, MailContentKey(packet->ContentHash, MailNameWithoutNumber(name)),
                             QFileInfo(archived).fileName());
    } else if (!KeptForNextCheck(name)) {
      MoveToErrorFolder(path);
    }
    DoProgress(lmInfo, QStringLiteral(">>> Закончена обработка файла ") + name);
  } catch (const std::exception& e) {
    result = false;
    QString text = errorText(e);
    if (text.contains(QLatin1String("data error"))) text = QStringLiteral("Ошибка чтения файла: данные повреждены!");
    DoProgress(lmError, QStringLiteral(">>> Обработка файла ") + name + QStringLiteral(" завершена с ошибкой: \r") + text);
    if (!KeptForNextCheck(name)) MoveToErrorFolder(path);
  }
  return result;
}

bool TOrvaneMailListener::KeptForNextCheck(const QString& name) {
  // The database went away under the file (a server restart, a lost network): the file is not
  // at fault, and what it applied before is known, so the next check takes in the rest.
  if (!MailTransaction || MailTransaction->database().answers()) return false;
  DoProgress(lmError, QStringLiteral("Соединение с базой данных потеряно: файл %1 оставлен для следующей проверки почты").arg(name));
  return true;
}

// ---------------------------------------------------------------- sending

bool TOrvaneMailListener::SendSplit(int budget, int receiver, TMailKinds& remaining, const TMailKinds& part,
                                    const QStringList& names, const QVariantList& values) {
  TMailKinds now;
  const TMailKinds wanted = part;  // part may be remaining itself
  for (int kind : wanted)
    if (remaining.erase(kind)) now.insert(kind);
  return !now.empty() && TMailListener::SendDataPacket(budget, receiver, now, names, values);
}

bool TOrvaneMailListener::SendDataPacket(int budget, int receiver, const TMailKinds& kinds, const QStringList& names,
                                         const QVariantList& values) {
  LoadedFiles.clear();
  TMailKinds remaining = kinds;
  bool result = false;
  const auto send = [&](const TMailKinds& part, const QVariantList& with) {
    if (SendSplit(budget, receiver, remaining, part, names, with)) result = true;
  };
  if (receiver != GetTreasuryCode()) {
    send({9}, values);
    send({3}, values);
    send({12, 13, 14, 15, 16}, values);
    send({31}, values);
  }
  for (int kind : {4, 24, 26, 29}) send({kind}, values);
  if (remaining.count(28)) {
    remaining.erase(28);
    QList<int> ids;
    if (DM) {
      data::Query& q = DM->ibqMailFreeDocs;
      q.Close();
      q.ParamByName(QStringLiteral("FinId")).SetAsInteger(budget);
      for (int i = 0; i < names.size() && i < values.size(); ++i)
        if (data::Param* p = q.GetParams().FindParam(names[i])) p->SetValue(values[i]);
      for (q.Open(); !q.Eof(); q.Next()) ids << q.FieldByName(QStringLiteral("ID")).AsInteger();
      q.Close();
    }
    for (int id : ids) {
      QVariantList with = values;
      while (with.size() < 4) with.append(QVariant());
      with[3] = id;
      remaining.insert(28);
      send({28}, with);
    }
  }
  send(remaining, values);
  return result;
}

TMailCipher* TOrvaneMailListener::PacketCipher() {
  if (!cipher_) cipher_ = std::make_unique<TAdapterMailCipher>();
  return cipher_.get();
}

// ---------------------------------------------------------------- export of e-documents

bool TOrvaneMailListener::ExportEDoc(TMailPacketItem& item) {
  data::DataSet* ds = item.DataSet();
  if (!ds || !ds->Active() || !DM) return true;
  const data::Field* ecp = ds->FindField(QStringLiteral("ECP"));
  if (!ecp) return true;
  // The outgoing folders by domain, read from the shared copy without moving its row.
  QHash<int, QString> outFolders;
  data::MemTable& paths = DM->cdsMailPath;
  if (paths.Active()) {
    const data::Bookmark place = paths.GetBookmark();
    paths.DisableControls();
    for (paths.First(); !paths.Eof(); paths.Next())
      outFolders.insert(paths.FieldByName(QStringLiteral("DOMENCODE")).AsInteger(),
                        paths.FieldByName(QStringLiteral("MAILOUT")).AsString());
    if (place && paths.BookmarkValid(place)) paths.GotoBookmark(place);
    paths.EnableControls();
  }
  const Vossel& library = DM->Adapter();
  for (ds->First(); !ds->Eof(); ds->Next()) {
    if (ecp->IsNull()) continue;
    QByteArray eDoc = ecp->AsBytes();
    // A record without an e-document has no card and nothing to export.
    if (!IsXMLWithElem(eDoc, QStringLiteral("TEDoc"))) continue;
    TEDocInfo card;
    card.LoadFromStream(eDoc);
    const int from = card.DocSource.Domen.DomenId, to = card.Addressee.Domen.DomenId;
    if (to == DomenTreasury || from == DomenFreeDocs || from == DomenTreasury) continue;
    QString folder = outFolders.contains(to) ? ResolveMailPath(outFolders.value(to)) : QString();
    if (folder.trimmed().isEmpty()) folder = ArchivePath;
    QString name;
    {
      QBuffer stream(&eDoc);
      stream.open(QIODevice::ReadOnly);
      library.CSEDocDataFileName(stream, name);
    }
    // Only the name counts: a sender's folder part never leads outside the domain's folder.
    name = QFileInfo(QString(name).replace(u'\\', u'/')).fileName();
    name.remove(u'"');
    if (name.trimmed().isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
      throw EMailPacketError(QStringLiteral("Невозможно определить имя файла для выгружаемого ЭД!"));
    folder.remove(u'"');
    QString path = FolderOf(folder) + name;
    // The name is the sender's: a file of ours under it (an unsent packet) is never replaced.
    if (const QFileInfo taken(path); taken.exists() || taken.isSymLink()) {
      path = UniqueFileName(path);
      DoProgress(lmNotice, QStringLiteral(">>> Файл %1 уже есть в каталоге %2: полученный документ сохраняется под именем %3")
                               .arg(name, QDir::toNativeSeparators(FolderOf(folder)), QFileInfo(path).fileName()));
    }
    QByteArray data;
    {
      QBuffer source(&eDoc), dest(&data);
      source.open(QIODevice::ReadOnly);
      dest.open(QIODevice::WriteOnly);
      library.CSExtractDataFromXMLEDoc(source, dest);
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    WriteFileAtomically(path, data);
    if (!data.isEmpty()) DoProgress(lmInfo, QStringLiteral(">>> Файл сохранен - ") + path);
  }
  return true;
}

// ---------------------------------------------------------------- organisation check

bool TOrvaneMailListener::OwnerHasOrganization(int organization) {
  data::Query& q = DM->ibqUNKBux;
  q.Close();
  q.ParamByName(QStringLiteral("UNN")).SetValue(DM->OwnerUnp.trimmed());
  q.ParamByName(QStringLiteral("FinId")).SetAsInteger(DM->FinId);
  q.ParamByName(QStringLiteral("UNK")).SetAsInteger(organization);
  q.Open();
  const int count = q.Eof() ? 0 : q.FieldByName(QStringLiteral("CNT")).AsInteger();
  q.Close();
  return count > 0;
}

bool TOrvaneMailListener::SkipRecord(TMailPacket& packet, data::DataSet&, TMailProc& proc) {
  const auto* own = dynamic_cast<const TOrvaneMailPacket*>(&packet);
  if (!own || own->FileType != TFileType::ftBux || !DM) return false;
  const data::Param* field1 = proc.FindParam(QStringLiteral("@FIELD1"));
  if (!field1) return false;
  const TOrvaneMailListener& treasury = TreasuryListener ? *TreasuryListener : *this;
  if (!BuxRecordNeedsOrgCheck(treasury.AllBudget, field1->IsNull() ? QVariant() : field1->Value, DM->Organization))
    return false;
  if (OwnerHasOrganization(StrToIntDef(field1->Value.toString(), 0))) return false;
  QVariantList parameters;
  data::Params& params = proc.Params();
  for (int i = 0; i < params.Count(); ++i) parameters << (params[i].IsNull() ? QVariant() : params[i].Value);
  if (const std::optional<QString> notice = BuxOrgSkipNotice(parameters, DM->Organization)) DoProgress(lmNotice, *notice);
  return true;
}
