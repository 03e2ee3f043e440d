#include "edocs/ui/edoc_registrar.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <memory>
#include <stdexcept>

#include "common/codec.h"
#include "common/edi_container.h"
#include "common/edoc_card.h"
#include "common/file_errors.h"
#include "common/logsink.h"
#include "common/msgbox.h"
#include "common/program_folder.h"
#include "common/strutils.h"
#include "common/vossel.h"
#include "common/xml_dom.h"
#include "common/xml_service.h"
#include "core/db_facts.h"
#include "core/dm.h"
#include "core/fileutils.h"
#include "core/log_thread.h"
#include "core/shared_sql.h"
#include "data/field.h"
#include "db/error.h"
#include "db/statement.h"
#include "edocs/card_line.h"
#include "edocs/edoc_kinds.h"
#include "edocs/orvane_bodies.h"
#include "edocs/ui/edoc_file_checks.h"

const QString TEDocRegistrar::kKindsSQL = QStringLiteral(
    "select EDD1.ID as RECID, EDD1.EDOCCODE, EDD1.DATEBEGIN, EDD1.DOMENCODEFROM, EDD1.DOMENCODETO, EDD1.VIEWCODE, "
    "EDD1.COUNTSIGN, EDD1.ISEXPENSE, EDD1.FILEMASK, EDD1.DATEEND, DT.EDOCCODE as ID, DT.EDOCNAME as NAME "
    "from v_EDocDetail EDD1 join EDocType DT on EDD1.EDOCCODE = DT.EDOCCODE where EDD1.DOMENCODEFROM = :DOMENCODEFROM "
    "AND EDD1.EDOCCODE NOT IN (1, 2, 3 , 4, 5, 31, 72, 83, 84) AND EXISTS(select 1 from UserToeDoc UD where "
    "UD.EDOCCODE = DT.EDOCCODE and UD.username = current_user) order by DT.EDOCNAME");

const QString TEDocRegistrar::kDefaultFileFilter = QStringLiteral("файлы (*.pdf)|*.pdf");

namespace {

std::unique_ptr<TEDocRegistrar>& hiddenRegistrar() {
  static std::unique_ptr<TEDocRegistrar> registrar;
  return registrar;
}

void logSuccess(const QString& text) {
  if (MainLog)
    MainLog->AddSuccess(text);
  else
    LogLine(text);
}

void logError(const QString& text) {
  if (MainLog)
    MainLog->AddError(text);
  else
    LogError(text);
}

struct MemoryStream {
  explicit MemoryStream(const QByteArray& bytes = {}) : data(bytes), device(&data) { device.open(QIODevice::ReadWrite); }
  QByteArray data;
  QBuffer device;
};

// Runs work on the main data module's SQL transaction and commits it; on a failure the
// transaction goes back and the error goes on.
template <class Work>
auto onSqlTransaction(TDM& dm, Work&& work) {
  try {
    auto result = work(dm.IBTransactSQL);
    CommitIfActive(dm.IBTransactSQL);
    return result;
  } catch (...) {
    if (dm.IBTransactSQL.active()) dm.IBTransactSQL.rollback();
    throw;
  }
}

bool consignmentNoteKnown(TDM& dm, const QString& docKey) {
  return onSqlTransaction(dm, [&](db::Transaction& t) {
    db::Statement s(t, QStringLiteral("select 1 from TTNTOPAYDOC where FILENAME = :FILENAME"));
    s.param(QStringLiteral("FILENAME")).setString(docKey);
    s.open();
    return s.fetch();
  });
}

}  // namespace

// ---------------------------------------------------------------- creation

TEDocRegistrar::TEDocRegistrar(TDM& dm, bool dialogShown) : DialogShown(dialogShown), dm_(dm) {
  ibqEDocDetail.Name = QStringLiteral("ibqEDocDetail");
  ibqEDocDetail.Database = &dm_.IBDB;
  ibqEDocDetail.Transaction = &dm_.IBTransactRead;
  ibqEDocDetail.SetSQL(kKindsSQL);
  ibqEDocDetail.ParamByName(QStringLiteral("DOMENCODEFROM")).SetAsInteger(kDomainOrganisation);
  ibqEDocDetail.Open();
  ibqEDocDetail.FetchAll();
  ibqEDocDetail.First();
  ReadReceiver();
  ReadOrganizationCodes();
}

TEDocRegistrar& TEDocRegistrar::Hidden() {
  auto& registrar = hiddenRegistrar();
  if (!registrar) {
    if (!DM) throw std::logic_error("Главный модуль данных не создан");
    registrar = std::make_unique<TEDocRegistrar>(*DM, false);
  }
  return *registrar;
}

void TEDocRegistrar::ForgetHidden() { hiddenRegistrar().reset(); }

QString TEDocRegistrar::ContentFolder() { return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation); }

void TEDocRegistrar::ReadReceiver() {
  // The domain list of the main data module: the treasury office's entry.
  data::Query& domains = dm_.ibqDomen;
  domains.Close();
  domains.Open();
  Domains.clear();
  for (domains.First(); !domains.Eof(); domains.Next())
    Domains.append({domains.FieldByName(QStringLiteral("ID")).AsInteger(), domains.FieldByName(QStringLiteral("NAME")).AsString()});
  domains.Close();
  for (const Domain& d : Domains)
    if (d.Code == ReceiverDomainCode) ReceiverDomainName = d.Name;

  data::Query& treasury = dm_.ibqTreasury;
  treasury.Close();
  treasury.ParamByName(QStringLiteral("BUDGET")).SetAsInteger(dm_.Budget);
  treasury.ParamByName(QStringLiteral("FINID")).SetAsInteger(dm_.FinId);
  treasury.Open();
  if (treasury.Locate(QStringLiteral("UNN"), dm_.OwnerUnp)) {
    ReceiverTreasuryCode = treasury.FieldByName(QStringLiteral("TREASURYCODE")).AsString();
    ReceiverUnn = treasury.FieldByName(QStringLiteral("TREASURYUNN")).AsString();
    ReceiverOrgName = treasury.FieldByName(QStringLiteral("TREASURYNAME")).AsString();
    ReceiverOrganization = QStringLiteral("0");
    ReceiverFinId = QString::number(dm_.FinId);
  }
  treasury.Close();
}

void TEDocRegistrar::ReadOrganizationCodes() {
  const QString text = QStringLiteral("select ORGANIZATION from v_MainOptions MO where UNN = ");
  dm_.LogStatement(text + dm_.OwnerUnp + QStringLiteral(" and BUDGET = ") + QString::number(dm_.Budget) +
                   QStringLiteral(" order by ORGANIZATION"));
  OrganizationCodes = onSqlTransaction(dm_, [&](db::Transaction& t) {
    db::Statement s(t, text + QStringLiteral(":UNN and BUDGET = :BUDGET order by ORGANIZATION"));
    s.param(QStringLiteral("UNN")).setString(dm_.OwnerUnp);
    s.param(QStringLiteral("BUDGET")).setInt(dm_.Budget);
    QStringList codes;
    // A code the options list for several finance bodies is offered once.
    for (s.open(); s.fetch();)
      if (!s.field(0).isNull() && !codes.contains(s.field(0).asString())) codes << s.field(0).asString();
    return codes;
  });
  if (OrganizationCodes.isEmpty()) OrganizationCodes << QString::number(dm_.Organization);
  SelectedOrganization = int(OrganizationCodes.indexOf(QString::number(dm_.Organization)));
  // A cleared selection falls back to the first code.
  if (SelectedOrganization < 0 && !OrganizationCodes.isEmpty()) SelectedOrganization = 0;
}

// ---------------------------------------------------------------- the card

void TEDocRegistrar::FillCard(TEDocInfo& card) const {
  if (ibqEDocDetail.Active() && !ibqEDocDetail.IsEmpty()) {
    card.CountSign = std::uint16_t(ibqEDocDetail.FieldByName(QStringLiteral("COUNTSIGN")).AsInteger());
    card.ViewDoc.ViewCode = ibqEDocDetail.FieldByName(QStringLiteral("VIEWCODE")).AsInteger();
  }
  card.DocSource.Domen.DomenId = kDomainOrganisation;
  card.DocSource.OrgInfo.UNP = dm_.OwnerUnp.left(kShortTextLength);
  card.DocSource.OrgInfo.SetOrgName(dm_.CardOwnerName());
  card.DocSource.OrgInfo.UNK = dm_.Organization;
  card.DocSource.OrgInfo.FinId = CardFinId(dm_.FinId);
  card.DocSource.OrgInfo.TreasuryCode = std::uint16_t(dm_.TreasuryCode);
  card.Addressee.Domen.DomenId = ReceiverDomainCode;
  card.Addressee.Domen.SetDomenName(ReceiverDomainName);
  auto number = [](const QString& s) {
    bool ok = false;
    const int v = s.trimmed().toInt(&ok);
    return ok ? v : 0;
  };
  card.Addressee.OrgInfo.UNP = ReceiverUnn.left(kShortTextLength);
  card.Addressee.OrgInfo.FinId = CardFinId(number(ReceiverFinId));
  card.Addressee.OrgInfo.UNK = number(ReceiverOrganization);
  card.Addressee.OrgInfo.SetOrgName(ReceiverOrgName);
  card.Addressee.OrgInfo.TreasuryCode = std::uint16_t(number(ReceiverTreasuryCode));
}

bool TEDocRegistrar::ConfirmEDocNumber(const TEDocInfo& card) {
  bool exists = false;
  {
    db::Statement s(dm_.IBTransactRead, QStringLiteral("select * from edocdata where OWNERID = :OWNERID and FINID = :FINID "
                                                       "and EDOCCODE = :EDOCCODE and DOCNUM = :DOCNUM"));
    s.param(QStringLiteral("OWNERID")).setInt(dm_.GetOwnerId());
    s.param(QStringLiteral("FINID")).setInt(dm_.FinId);
    s.param(QStringLiteral("EDOCCODE")).setInt(card.DocType.DocTypeId);
    s.param(QStringLiteral("DOCNUM")).setString(card.DocNum());
    s.open();
    exists = s.fetch();
  }
  if (!exists) return true;
  if (DialogShown)
    return MsgBox(QStringLiteral("ЭД с номером - \"%1\" уже существует!\r\nСохранить ЭД?").arg(card.DocNum()),
                  QStringLiteral("Внимание"), mb::YESNO | mb::ICONWARNING | mb::DEFBUTTON2) != mb::IDNO;
  logSuccess(QStringLiteral("ЭД с номером - ") + card.DocNum() + QStringLiteral(" уже существует."));
  return false;
}

// ---------------------------------------------------------------- a received file

int TEDocRegistrar::RegisterEDocFile(const QString& fileName) {
  QFile file(fileName);
  if (!QFileInfo::exists(fileName) || !file.open(QIODevice::ReadOnly)) return 0;
  const QByteArray bytes = file.readAll();
  file.close();
  const auto doc = XmlDocument::parse(bytes);
  if (!doc)
    throw XmlReadError(QStringLiteral("Файл %1 не является XML-документом").arg(QDir::toNativeSeparators(fileName)).toStdString());
  const XmlNode* root = doc->root();
  ParentUid = root->attribute(QStringLiteral("Id"));

  const XmlNode* typeElement = FindXMLElem(root, QStringLiteral("DocTypeId"), true);
  if (!typeElement) return 0;
  int kind = 0;
  const QString typeText = typeElement->text().trimmed();
  if (!typeText.isEmpty()) {
    static const QRegularExpression integer(QStringLiteral("\\A-?[0-9]+\\z"));
    bool ok = integer.match(typeText).hasMatch();
    if (ok) kind = typeText.toInt(&ok);
    if (!ok) {
      logError(QStringLiteral("Невозможно определить тип документа."));
      return 0;
    }
  }

  QString docKey;
  if (kind == 235) {
    docKey = root->attribute(QStringLiteral("DocKey"));
    if (consignmentNoteKnown(dm_, docKey)) {
      logSuccess(QStringLiteral("ЭД с номером ") + ParentUid + QStringLiteral(" загружен ранее. "));
      return 0;
    }
  }

  const XmlNode* data = FindXMLElem(root, QStringLiteral("EDocData"), true);
  const XmlNode* number = FindXMLElem(root, QStringLiteral("DocNum"), true);
  const XmlNode* date = FindXMLElem(root, QStringLiteral("DocDate"), true);
  const XmlNode* name = FindXMLElem(root, QStringLiteral("DocName"), true);
  if (!data || !number || !date || !name) return 0;

  const Vossel& library = dm_.Adapter();
  MemoryStream packed(data->text().toLatin1()), content;
  library.CSMimeDecodeAndUnpack(packed.device, content.device);
  const QString contentName = QFileInfo(fileName).completeBaseName() + QStringLiteral(".xml");
  const QString folder = ContentFolder();
  QDir().mkpath(folder);
  const QString contentPath = QDir(folder).filePath(contentName);
  // A working copy: the e-document itself is the database's, so the copy need not wait for the disk.
  WriteFileAtomically(contentPath, content.data, WriteDurability::Unsynced);

  TEDocInfo card;
  card.SetDocNum(number->text());
  card.SetDocDate(date->text());
  card.DocType.DocTypeId = kind;
  card.DocType.DocName = name->text();
  // The kind's own row gives the signatures and the view; a kind the list lacks keeps the row.
  LocateKind(kind);
  FillCard(card);

  int stored = 0;
  if (QFileInfo::exists(contentPath) && ConfirmEDocNumber(card)) {
    MemoryStream envelope;
    content.device.seek(0);
    library.CSCreateXMLEDoc(win1251::toUnicode(card.SaveToString()), contentName, content.device, envelope.device);
    MemoryStream withId(WithRootId(envelope.data, ParentUid));
    const int id = dm_.StoreEDoc(withId.device, -1, -1, ParentUid);
    if (id > 0) {
      stored = id;
      logSuccess(QStringLiteral("ЭД сохранён. (ID=") + QString::number(id) + QLatin1Char(')'));
    }
  }
  if (kind == 235) LinkConsignmentNote(docKey);
  if (kind == 243 && stored > 0) LinkAct(stored);
  if (kind == 235 || kind == 243) QFile::remove(contentPath);
  return stored;
}

void TEDocRegistrar::LinkConsignmentNote(const QString& docKey) {
  if (docKey.size() < 16) {
    logError(QStringLiteral("Неверное имя файла: ") + docKey);
    return;
  }
  const int budget = TDM::BudgetOfLetter(docKey.at(0));
  if (budget < 1) {
    logError(QStringLiteral("Невозможно определить бюджет"));
    return;
  }
  const QString unpText = ExtractWord(1, docKey, QStringLiteral("_")).mid(1, 9);
  const QString numberText = ExtractWord(2, docKey, QStringLiteral("_")).trimmed();
  const QString setId = QString::number(dm_.SetId), finId = QString::number(dm_.FinId);
  dm_.LogStatement(QStringLiteral(
                       "select PD.ID, EDTD.edocid, EDD.uid from paymentdoc pd join finidtobudget fb on pd.finid = fb.finid "
                       "and fb.ownerid = pd.ownerid left join EDocToDoc EDTD on Pd.ID = EDTD.docid left join EDocDATA EDD on "
                       "EDD.id = EDTD.edocid where PD.setid = ") +
                   setId + QStringLiteral(" and PD.FinID = ") + finId + QStringLiteral(" and EDTD.doctype = 'DOC' and pd.ownerid = '") +
                   unpText + QStringLiteral("' and fb.budget = ") + QString::number(budget) +
                   QStringLiteral(" and pd.personalnumber = ") + numberText);

  // The values go to the statements in their columns' types; a UNP or a number that is none
  // finds nothing.
  bool unpOk = false, numberOk = false;
  const int unp = unpText.toInt(&unpOk);
  const int personalNumber = numberText.toInt(&numberOk);
  struct Payment {
    int id = 0;
    int eDocId = 0;
    QString uid;
    bool found = false;
  };
  Payment payment;
  QString note;
  if (unpOk && numberOk) {
    payment = onSqlTransaction(dm_, [&](db::Transaction& t) {
      db::Statement s(t, QStringLiteral(
                             "select PD.ID, EDTD.edocid, EDD.uid from paymentdoc pd join finidtobudget fb on pd.finid = "
                             "fb.finid and fb.ownerid = pd.ownerid left join EDocToDoc EDTD on Pd.ID = EDTD.docid left join "
                             "EDocDATA EDD on EDD.id = EDTD.edocid where PD.setid = :SETID and PD.FinID = :FINID and "
                             "EDTD.doctype = 'DOC' and pd.ownerid = :OWNERID and fb.budget = :BUDGET and "
                             "pd.personalnumber = :PERSONALNUMBER"));
      s.param(QStringLiteral("SETID")).setInt(dm_.SetId);
      s.param(QStringLiteral("FINID")).setInt(dm_.FinId);
      s.param(QStringLiteral("OWNERID")).setInt(unp);
      s.param(QStringLiteral("BUDGET")).setInt(budget);
      s.param(QStringLiteral("PERSONALNUMBER")).setInt(personalNumber);
      s.open();
      Payment p;
      if (s.fetch()) p = {s.field(0).asInt(), s.field(1).asInt(), s.field(2).asString(), true};
      return p;
    });
    if (!payment.found) {
      dm_.LogStatement(QStringLiteral("select pd.ID from paymentdoc pd where  PD.setid = ") + setId +
                       QStringLiteral(" and PD.FinID = ") + finId + QStringLiteral(" and pd.ownerid = '") + unpText +
                       QStringLiteral("' and pd.personalnumber = ") + numberText);
      note = onSqlTransaction(dm_, [&](db::Transaction& t) {
        db::Statement s(t, QStringLiteral("select pd.ID from paymentdoc pd where  PD.setid = :SETID and PD.FinID = :FINID "
                                          "and pd.ownerid = :OWNERID and pd.personalnumber = :PERSONALNUMBER"));
        s.param(QStringLiteral("SETID")).setInt(dm_.SetId);
        s.param(QStringLiteral("FINID")).setInt(dm_.FinId);
        s.param(QStringLiteral("OWNERID")).setInt(unp);
        s.param(QStringLiteral("PERSONALNUMBER")).setInt(personalNumber);
        s.open();
        return s.fetch() ? QStringLiteral(" (ID = ") + s.field(0).asString() + QLatin1Char(')') : QString();
      });
    }
  }
  if (!payment.found || consignmentNoteKnown(dm_, docKey)) {
    logError(QStringLiteral("Невозможно найти ЭД для документа с номером ") + numberText + note);
    return;
  }

  dm_.LogStatement(QStringLiteral("INSERT INTO TTNTOPAYDOC (FILENAME, IDDOC, IDEDOC) VALUES ('") + docKey +
                   QStringLiteral("', ") + QString::number(payment.id) + QStringLiteral(", ") +
                   QString::number(payment.eDocId) + QLatin1Char(')'));
  try {
    onSqlTransaction(dm_, [&](db::Transaction& t) {
      db::Statement s(t, QStringLiteral("INSERT INTO TTNTOPAYDOC (FILENAME, IDDOC, IDEDOC) VALUES (:FILENAME, :IDDOC, :IDEDOC)"));
      s.param(QStringLiteral("FILENAME")).setString(docKey);
      s.param(QStringLiteral("IDDOC")).setInt(payment.id);
      s.param(QStringLiteral("IDEDOC")).setInt(payment.eDocId);
      s.execute();
      return true;
    });
  } catch (const db::Error& e) {
    logError(e.text());
  }

  try {
    const bool linked = onSqlTransaction(dm_, [&](db::Transaction& t) {
      db::Statement s(t, QStringLiteral("select 1 from EDOCLINKS where PARENT_UID = :PARENT_UID and CHILD_UID = :CHILD_UID"));
      s.param(QStringLiteral("PARENT_UID")).setString(payment.uid);
      s.param(QStringLiteral("CHILD_UID")).setString(ParentUid);
      s.open();
      return s.fetch();
    });
    if (!linked) {
      dm_.LogStatement(QStringLiteral("INSERT INTO EDOCLINKS (PARENT_UID, CHILD_UID, STATE) VALUES ('") + payment.uid +
                       QStringLiteral("', '") + ParentUid + QStringLiteral("', '0')"));
      onSqlTransaction(dm_, [&](db::Transaction& t) {
        db::Statement s(t, QStringLiteral(
                               "INSERT INTO EDOCLINKS (PARENT_UID, CHILD_UID, STATE) VALUES (:PARENT_UID, :CHILD_UID, :STATE)"));
        s.param(QStringLiteral("PARENT_UID")).setString(payment.uid);
        s.param(QStringLiteral("CHILD_UID")).setString(ParentUid);
        s.param(QStringLiteral("STATE")).setInt(0);
        s.execute();
        return true;
      });
    }
  } catch (const db::Error& e) {
    logError(e.text());
  }
}

void TEDocRegistrar::LinkAct(int storedId) {
  dm_.LogStatement(QStringLiteral("Select UID from EDocData where id = ") + QString::number(storedId));
  const QString uid = onSqlTransaction(dm_, [&](db::Transaction& t) {
    db::Statement s(t, QStringLiteral("Select UID from EDocData where id = :ID"));
    s.param(QStringLiteral("ID")).setInt(storedId);
    s.open();
    return s.fetch() ? s.field(0).asString() : QString();
  });
  // An act received under the Id it names as its parent is not linked to itself.
  if (ParentUid.isEmpty() || uid.isEmpty() || ParentUid == uid) return;
  dm_.LogStatement(QStringLiteral("EXECUTE PROCEDURE  EDOC_RELATION ('") + ParentUid + QStringLiteral("', '") + uid +
                   QStringLiteral("', 1)"));
  LinkEDocs(ParentUid, uid);
}

// ---------------------------------------------------------------- a file the user chose

bool TEDocRegistrar::LocateKind(int kind) {
  return ibqEDocDetail.Active() && ibqEDocDetail.Locate(QStringLiteral("EDOCCODE"), kind);
}

bool TEDocRegistrar::SetReceiverDomain(int code) {
  for (const Domain& d : Domains)
    if (d.Code == code) {
      ReceiverDomainCode = d.Code;
      ReceiverDomainName = d.Name;
      return true;
    }
  ReceiverDomainCode = 0;
  ReceiverDomainName.clear();
  return false;
}

QString TEDocRegistrar::FileFilterOfKind(int kind) {
  data::Query& details = dm_.ibqEDocDetail;
  details.Close();
  details.ParamByName(QStringLiteral("EDOCCODE")).SetAsInteger(kind);
  details.Open();
  const QString mask = details.IsEmpty() ? QString() : details.FieldByName(QStringLiteral("FILEMASK")).AsString().trimmed();
  details.Close();
  details.ParamByName(QStringLiteral("EDOCCODE")).SetAsInteger(-1);
  return mask.isEmpty() ? kDefaultFileFilter : QStringLiteral("файлы (") + mask + QStringLiteral(")|") + mask;
}

// The kind's own checks; the file to wrap, empty when they refused. madeFile names a file made
// for the registration (a container, an act in its container), which goes afterwards.
QString TEDocRegistrar::PrepareFile(const TEDocEntry& entry, QString& madeFile) {
  const QString path = WithoutQuotes(entry.Path);
  switch (entry.Kind) {
    case 228: {
      bool loaded = false;
      if (!QFileInfo::exists(path)) {
        MsgBox(QStringLiteral("Файл: ") + path + QStringLiteral(" не найден."), QString(), mb::ICONERROR);
      } else if (IContractsHook* contracts = ContractsHook()) {
        loaded = contracts->LoadContractXml(path);
      }
      if (!loaded) {
        MsgBox(QStringLiteral("Неверный формат загружаемого файла.\n\r") + path, QString(), mb::ICONERROR);
        return {};
      }
      return path;
    }
    case 235: {
      const QString shipper = path, consignee = WithoutQuotes(entry.Path2);
      const QString name = PairConsignmentFiles(shipper, consignee);
      if (name.isEmpty()) return {};
      QString written;
      madeFile = QDir(ProgramFolder()).filePath(name);
      MakeEDIContainer(shipper, consignee, madeFile, written, dm_.Adapter());
      written = written.trimmed();
      return QFileInfo::exists(written) ? written : QString();
    }
    case 243: {
      if (!ActMatchesConsignment(path, DeliveryNoteId)) {
        MsgBox(QStringLiteral("Акт не соответствует ТТН"), QString(), mb::ICONINFORMATION);
        return {};
      }
      if (!ConsignmentXml) return path;
      if (!ConsignmentXml->isOpen()) ConsignmentXml->open(QIODevice::ReadOnly);
      ConsignmentXml->seek(0);
      const QByteArray container = AddActToContainer(ConsignmentXml->readAll(), path, dm_.Adapter());
      const QString folder = QDir(ContentFolder()).filePath(QStringLiteral("temp"));
      QDir().mkpath(folder);
      madeFile = QDir(folder).filePath(QStringLiteral("AKT_") + FileNamePart(DeliveryNoteId) + QStringLiteral(".xml"));
      // A working copy, gone after the registration: it need not wait for the disk.
      WriteFileAtomically(madeFile, container, WriteDurability::Unsynced);
      return madeFile;
    }
    default:
      return path;
  }
}

int TEDocRegistrar::StoreFile(const QString& path, TEDocInfo& card) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw EFOpenError(path, file.errorString());
  MemoryStream data(file.readAll()), envelope;
  file.close();
  dm_.Adapter().CSCreateXMLEDoc(win1251::toUnicode(card.SaveToString()), QFileInfo(path).fileName(), data.device,
                                envelope.device);
  MemoryStream stored(EDocGuid.isEmpty() ? envelope.data : WithRootId(envelope.data, EDocGuid, /*addWhenMissing=*/false));
  const int id = dm_.StoreEDoc(stored.device, -1, -1, EDocGuid);
  if (id > 0) logSuccess(QStringLiteral("ЭД сохранён. (ID=") + QString::number(id) + QLatin1Char(')'));
  return id;
}

int TEDocRegistrar::RegisterEDoc(const TEDocEntry& entry) {
  if (ReceiverDomainCode == 0) {
    MsgBox(QStringLiteral("Для вида ЭД не определен домен получателя."), QString(), mb::ICONERROR);
    return -1;
  }
  QString madeFile;
  // The container or act made for the registration goes whatever the outcome.
  struct RemoveMade {
    QString& path;
    ~RemoveMade() {
      if (!path.isEmpty()) QFile::remove(path);
    }
  } removeMade{madeFile};
  const QString path = PrepareFile(entry, madeFile);
  if (path.isEmpty()) return -1;

  TEDocInfo card;
  card.SetDocNum(entry.Number);
  card.SetDocDate(entry.Date.toString(QStringLiteral("dd.MM.yyyy")));
  card.DocType.DocTypeId = entry.Kind;
  card.DocType.DocName = entry.KindName;
  FillCard(card);
  if (SelectedOrganization >= 0 && SelectedOrganization < OrganizationCodes.size())
    card.DocSource.OrgInfo.UNK = OrganizationCodes[SelectedOrganization].trimmed().toInt();

  if (!ConfirmEDocNumber(card)) return -1;
  // The library looks for its classifier book in the current folder first.
  QDir::setCurrent(ProgramFolder());
  if (!QFileInfo::exists(path)) return -1;
  const int id = StoreFile(path, card);
  if (id <= 0) return -1;
  if (entry.Kind == 243) LinkAct(id);
  if (ImportAfterStore && entry.Kind == 228)
    if (IContractsHook* contracts = ContractsHook()) contracts->ImportContractEDoc(id);
  return id;
}
