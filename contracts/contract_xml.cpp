// The contract-terms file: the record written through the current template and read back,
// its e-document of kind 228, copies through a temporary file, the import of a stored
// e-document, the treasury office's answer and the files that arrive in the incoming mail.
#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCheckBox>
#include <QComboBox>

#include "common/format.h"
#include "common/logsink.h"
#include "common/message_queue.h"
#include "common/msgbox.h"
#include "common/packing.h"
#include "common/program_folder.h"
#include "common/strutils.h"
#include "common/vossel.h"
#include "common/xml_service.h"
#include "contracts/dm_contracts_add_info.h"
#include "core/dm.h"
#include "core/form_services.h"
#include "core/window_openers.h"
#include "data/text_conv.h"
#include "db/error.h"
#include "edocs/card_line.h"
#include "edocs/ui/edoc_registrar.h"
#include "edocs/ui/form_archive_ecp.h"
#include "edocs/ui/form_archive_ecp_filter.h"
#include "edocs/ui/reg_edoc.h"
#include "framework/date_edit.h"
#include "framework/db_glue.h"

using data::FieldType;

namespace {

const QString kDataError = QStringLiteral("Ошибка данных в файле. <");
// The error texts of values that do not convert.
const QString kNotANumber = QStringLiteral("Значение не является числом.");
const QString kNotADate = QStringLiteral("Значение не является датой.");

QStringList ResourceLines(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
  for (QString& line : lines)
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

bool IsDateType(FieldType t) {
  return t == FieldType::Date || t == FieldType::Time || t == FieldType::DateTime || t == FieldType::TimeStamp;
}

// Tabs, line feeds and carriage returns out.
QString WithoutBreaks(QString text) {
  text.remove(QLatin1Char('\t'));
  text.remove(QLatin1Char('\n'));
  text.remove(QLatin1Char('\r'));
  return text;
}

QString FinIdOfAnswer(const QString& text) { return text == QLatin1String("90001") ? QStringLiteral("90000") : text; }

// An unformatted whole number, digits with an optional leading "-".
bool IsSeconds(const QString& text) {
  if (text.isEmpty()) return false;
  const qsizetype start = text.startsWith(QLatin1Char('-')) ? 1 : 0;
  if (start == text.size()) return false;
  for (qsizetype i = start; i < text.size(); ++i)
    if (text[i] < QLatin1Char('0') || text[i] > QLatin1Char('9')) return false;
  return true;
}

const QDateTime& Epoch() {
  static const QDateTime epoch(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC);
  return epoch;
}

class FailedFile : public std::runtime_error {
 public:
  explicit FailedFile(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
  QString text_;
};

}  // namespace

namespace {

// The module as the e-documents see it, registered while the module lives.
class ContractsHookOf : public IContractsHook {
 public:
  explicit ContractsHookOf(TDMContractsAddInfo& module) : module_(module), previous_(SetContractsHook(this)) {}
  ~ContractsHookOf() override {
    if (ContractsHook() == this) SetContractsHook(previous_);
  }
  void ApplyContractAnswer(QIODevice& stream) override { module_.ApplyContractAnswer(stream); }
  QString LastContractId() const override { return module_.LastContractId; }
  bool LoadContractXml(const QString& path) override {
    try {
      module_.SetXmlTemplate(module_.ItemContr);
      return module_.SXMLLoad.LoadFromFile(path);
    } catch (const std::exception& e) {
      LogError(QString::fromStdString(e.what()));
      return false;
    }
  }
  void ImportContractEDoc(int eDocId) override { module_.ImportContractEDoc(eDocId); }

 private:
  TDMContractsAddInfo& module_;
  IContractsHook* previous_;
};

}  // namespace

void TDMContractsAddInfo::SetUpXml() {
  ListCol.Add(QStringLiteral("XmlShRes"), ResourceLines(QStringLiteral(":/contracts/templates/XmlShRes.xml")));
  for (TSXMLLoader* loader : {&SXMLLoad, &SXMLLoadOld}) {
    loader->SIBList = &IBList;
    loader->XMLDocWork = &XMLDocW;
    loader->OnNodeAcceptData = [this](TSXMLLoader&, XmlNode* node, TSIBSQLItem* item, const QString& field) {
      NodeAcceptData(node, item, field);
    };
    loader->OnDataSetAcceptData = [this](TSXMLLoader&, XmlNode* node, TSIBSQLItem* item, const QString& field) {
      DataSetAcceptData(node, item, field);
    };
    loader->OnGetData = [this](TSXMLLoader&, XmlNode* node, QString& value) { GetData(node, value); };
    loader->OnSetData = [this](TSXMLLoader&, XmlNode* templateNode, XmlNode* toNode) { SetData(templateNode, toNode); };
    loader->OnDataNotFound = [](TSXMLLoader&, XmlNode* node, TSIBSQLItem* item, const QString& field) {
      MsgBox(QStringLiteral("Данные не найдены.\r\n") + node->name() + QLatin1Char(' ') + (item ? item->DisplayName : QString()) +
                 QLatin1Char(' ') + field,
             QString(), mb::OK | mb::ICONWARNING);
    };
    loader->OnErrorData = [](TSXMLLoader&, XmlNode* node, const QString& error) {
      MsgBox((node ? node->name() : QString()) + QLatin1Char(' ') + error, QString(), mb::OK | mb::ICONWARNING);
    };
  }
  SXMLLoad.XMLShablon = &XMLSh;
  SXMLLoad.ListXmlShablon = ListCol.FindList(QStringLiteral("XmlShRes"))->List;
  SXMLLoadOld.XMLShablon = &XMLShOld;
  SXMLLoadOld.ListXmlShablon = ResourceLines(QStringLiteral(":/contracts/templates/XmlShOld.xml"));
  hook_ = std::make_unique<ContractsHookOf>(*this);
}

QString TDMContractsAddInfo::OwnerName() const {
  for (const QString& line : dm_.UnpList) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq > 0 && line.left(eq).trimmed() == dm_.OwnerUnp.trimmed()) return line.mid(eq + 1);
  }
  return {};
}

// ---- the loaders' handlers

void TDMContractsAddInfo::NodeAcceptData(XmlNode* node, TSIBSQLItem* item, const QString& fieldName) {
  data::Field* f = item && item->MemTable() ? item->MemTable()->FindField(fieldName) : nullptr;
  if (!f) return;
  const FieldType type = f->DataType();
  if (f->IsNull()) {
    node->setText(QString());
  } else if (data::IsStringType(type) || data::IsTextBlobType(type)) {
    node->setText(f->AsString().trimmed());
  } else if (type == FieldType::Float && f->Currency()) {
    QString text = FormatFloat(QStringLiteral(",0.00"), f->AsFloat());
    text.remove(QLatin1Char(' '));
    text.remove(QChar(0x00A0));
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    node->setText(text);
  } else if (IsDateType(type)) {
    const QDateTime value = f->AsDateTime();
    const QDateTime utc(value.date(), value.time(), Qt::UTC);
    if (!value.date().isValid() || value.date() == QDate(1899, 12, 30)) {
      node->setText(QString());
    } else {
      const qint64 ms = Epoch().msecsTo(utc);
      const qint64 seconds = ms >= 0 ? (ms + 500) / 1000 : -((-ms + 500) / 1000);
      node->setText(QString::number(seconds));
    }
  }
}

void TDMContractsAddInfo::DataSetAcceptData(XmlNode* node, TSIBSQLItem* item, const QString& fieldName) {
  data::Field* f = item && item->MemTable() ? item->MemTable()->FindField(fieldName) : nullptr;
  if (!f) return;
  const QString name = node->name();
  const QString text = node->text();
  const FieldType type = f->DataType();
  const bool money = type == FieldType::Float && f->Currency();
  if (money || type == FieldType::Currency) {
    QString digits;
    for (const QChar c : text) {
      if (c == QLatin1Char(' ') || c == QChar(0x00A0) || c == QChar(0x202F)) continue;
      digits += c == QLatin1Char(',') || c == QLatin1Char('.') || c == QLatin1Char('\'') ? FormatSettings().DecimalSeparator : c;
    }
    if (digits.isEmpty()) {
      node->setText(QString());
      return;
    }
    if (digits.startsWith(FormatSettings().DecimalSeparator)) digits.prepend(QLatin1Char('0'));
    double value = 0;
    if (TryStrToFloat(digits, value)) {
      node->setText(FloatToStr(value));
      return;
    }
    node->setText(QString());
    LogError(money ? kDataError + name + QStringLiteral("> ") + kNotANumber
                   : kNotANumber + QStringLiteral(" (") + name + QLatin1Char(')'));
    return;
  }
  if (IsDateType(type)) {
    const QString t = text.trimmed();
    if (t.isEmpty()) {
      node->setText(QString());
      return;
    }
    QDateTime value;
    if (!t.contains(QLatin1Char('.')) && IsSeconds(t)) {
      bool ok = false;
      const qint64 seconds = t.toLongLong(&ok);
      if (ok) value = Epoch().addSecs(seconds);
      if (!ok || !value.isValid()) {
        node->setText(QString());
        LogError(kDataError + name + QStringLiteral(">   ") + kNotADate);
        return;
      }
    } else if (t.contains(QLatin1Char('.'))) {
      QDate date;
      if (!TryStrToDate(t, date, ContractsFormatSettings())) {
        node->setText(QString());
        LogError(kDataError + name + QStringLiteral(">   ") + kNotADate);
        return;
      }
      value = QDateTime(date, QTime(0, 0), Qt::UTC);
    } else {
      node->setText(QString());
      LogError(kDataError + name + QStringLiteral(">   ") + t);
      return;
    }
    node->setText(type == FieldType::Date ? data::text::dateToStr(value.date())
                                          : data::text::dateTimeToStr(QDateTime(value.date(), value.time())));
    return;
  }
  if (item == ItemContrPay && fieldName.compare(QLatin1String("TYPE_PAY"), Qt::CaseInsensitive) == 0) {
    // The type's text while the row is edited, as the register shows a stored row's.
    const QStringList types = ListCol.FindList(QStringLiteral("TypePay"))->List;
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    data::MemTable* t = item->MemTable();
    if (ok && n >= 1 && n <= types.size() && t->Editing())
      if (data::Field* shown = t->FindField(QStringLiteral("TYPE_PAY_TEXT"))) shown->SetAsString(types[n - 1]);
  }
}

void TDMContractsAddInfo::GetData(XmlNode* templateNode, QString& value) {
  const QString keyword = templateNode->attribute(QStringLiteral("keyword")).trimmed().toUpper();
  if (keyword == QLatin1String("DKTG") || keyword == QLatin1String("FOUNDCOST") || keyword == QLatin1String("INNERCOST"))
    value = QStringLiteral("0");
  else if (keyword == QLatin1String("NAMESENDER"))
    value = OwnerName();
  else
    value = QStringLiteral("     ???     ");
}

void TDMContractsAddInfo::SetData(XmlNode* templateNode, XmlNode* toNode) {
  const QString keyword = templateNode->attribute(QStringLiteral("keyword")).trimmed().toUpper();
  if (keyword == QLatin1String("DKTG") || keyword == QLatin1String("FOUNDCOST") || keyword == QLatin1String("INNERCOST"))
    toNode->setText(QStringLiteral("0"));
  else if (keyword == QLatin1String("NAMESENDER"))
    toNode->setText(OwnerName());
  else
    MsgBox(templateNode->name(), QString(), mb::OK | mb::ICONWARNING);
}

// ---- files

void TDMContractsAddInfo::SetXmlTemplate(TSIBSQLItem* item) {
  if (!item || !item->IsOpen(true)) return;
  if (TStringsItem* list = ListCol.FindList(QStringLiteral("XmlShRes"))) SXMLLoad.ListXmlShablon = list->List;
}

bool TDMContractsAddInfo::SaveContractXml(const QString& fileName, bool clearGuid, QString& writtenName,
                                          bool clearParentGuid) {
  writtenName = fileName;
  SetXmlTemplate(ItemContr);
  SXMLLoad.PrepareTemplate();
  if (!SXMLLoad.BuildXML()) return false;
  XmlNode* root = XMLDocW.DocumentElement();
  if (clearGuid)
    if (XmlNode* guid = FindXMLElem(root, QStringLiteral("ContrGUID"), true)) guid->setText(QString());
  if (clearParentGuid)
    if (XmlNode* parent = FindXMLElem(root, QStringLiteral("ParentContrGUID"), true)) parent->setText(QString());
  if (XMLDocW.SaveToFile(fileName)) return true;
  MsgBox(QStringLiteral("Ошибка сохнанения файла:\r\n") + fileName, QString(), mb::OKCANCEL | mb::ICONERROR);
  return false;
}

bool TDMContractsAddInfo::ImportWorkDocument() {
  ItemContr->Close(false);
  if (TStringsItem* list = ListCol.FindList(QStringLiteral("ContrSQL"))) ItemContr->SQL = list->List;
  ResetFormatSettings();
  SXMLLoad.ImportXML();
  for (data::MemTable* t : {&MtContrItems, &MtContrPay, &MtContr})
    if (t->Active() && t->Editing()) t->Post();
  return MtContr.Active() && MtContr.RecordCount() == 1;
}

int TDMContractsAddInfo::TargetSetId(bool sameYear) {
  if (sameYear) return dm_.SetId;
  struct Closer {
    data::Query& q;
    ~Closer() { q.Close(); }
  } closer{dm_.ibqDataSet};
  dm_.ibqDataSet.Close();
  dm_.ibqDataSet.Open();
  int next = dm_.SetId;
  for (dm_.ibqDataSet.First(); !dm_.ibqDataSet.Eof(); dm_.ibqDataSet.Next()) {
    const int id = dm_.ibqDataSet.FieldByName(QStringLiteral("ID")).AsInteger();
    if (id > dm_.SetId && (next == dm_.SetId || id < next)) next = id;
  }
  return next;
}

bool TDMContractsAddInfo::CopyContractThroughXml(bool clearGuid, bool clearParentGuid, bool sameYear) {
  QString name = ProgramFolder() + QStringLiteral("$$$temp.xml");
  if (!SaveContractXml(name, clearGuid, name, clearParentGuid)) return false;
  QFile file(name);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = file.readAll();
  file.close();
  XMLDocW.Clear();
  if (!XMLDocW.LoadFromBytes(bytes)) return false;
  LastContractId.clear();
  if (!ImportWorkDocument()) return false;
  MtContr.Edit();
  MtContr.FieldByName(QStringLiteral("CONTR_GUID")).SetAsString(QString());
  MtContr.FieldByName(QStringLiteral("SETID")).SetAsInteger(TargetSetId(sameYear));
  MtContr.Post();
  XMLDocW.Clear();
  QFile::remove(name);
  return true;
}

// ---- storing a record over the stored one of its GUID

bool TDMContractsAddInfo::DeleteHeaders(const QString& guid, const QVariant& keepId, QString* error) {
  // The headers of the GUID other than the kept one, or the one header keepId names when
  // there is no GUID; each with its rows, all in one transaction.
  const QString headers = guid.isEmpty() ? QStringLiteral("select ID from ORVANE_CONTR where ID = :ID")
                                         : QStringLiteral("select ID from ORVANE_CONTR where CONTR_GUID = :G and ID <> :ID");
  const QStringList statements = {
      QStringLiteral("delete from ORVANE_CONTRACTITEMS where MASTER_ID in (") + headers + QLatin1Char(')'),
      QStringLiteral("delete from ORVANE_CONTRPAY where MASTER_ID in (") + headers + QLatin1Char(')'),
      QStringLiteral("delete from ORVANE_CONTR where ID in (") + headers + QLatin1Char(')'),
  };
  data::Query& q = IBQrTemp;
  db::Transaction* saved = q.Transaction;
  q.Transaction = &IBTransact;
  try {
    TrStart(&IBTransact);
    for (const QString& sql : statements) {
      q.Close();
      q.SetSQL(sql);
      if (!guid.isEmpty()) q.ParamByName(QStringLiteral("G")).SetAsString(guid);
      q.ParamByName(QStringLiteral("ID")).SetValue(keepId);
      q.ExecSQL();
    }
    TrCommit(&IBTransact);
  } catch (const db::Error& e) {
    TrRollback(&IBTransact);
    q.Transaction = saved;
    if (error) *error = e.text();
    return false;
  }
  q.Transaction = saved;
  return true;
}

bool TDMContractsAddInfo::StoreReplacing(const QString& guid) {
  if (IBList.SaveItem(ItemContr)) {
    const QString key = CurrentContractKey();
    QString error;
    if (!guid.trimmed().isEmpty() && !DeleteHeaders(guid.trimmed(), key.toLongLong(), &error))
      LogError(QStringLiteral("Не удалось удалить прежнюю запись ") + guid + QStringLiteral(": ") + error);
    LastContractId = key;
    return true;
  }
  // The header went in before a row was refused: it goes again, and every row is unsaved once
  // more, so that the stored record stays what it was and a later save writes all of it.
  if (MtContr.Active() && !MtContr.IsEmpty() && MtContr.FieldByName(QStringLiteral("Action")).AsString().isEmpty()) {
    QString error;
    if (!DeleteHeaders(QString(), CurrentContractKey().toLongLong(), &error))
      LogError(QStringLiteral("Не удалось удалить неполную запись: ") + error);
    auto mark = [](data::MemTable& t) {
      if (!t.Active()) return;
      for (t.First(); !t.Eof(); t.Next()) {
        t.Edit();
        t.FieldByName(QStringLiteral("Action")).SetAsString(QStringLiteral("A"));
        t.Post();
      }
      t.First();
    };
    mark(MtContr);
    mark(MtContrItems);
    mark(MtContrPay);
  }
  return false;
}

// ---- e-documents

bool TDMContractsAddInfo::CreateContractEDoc() {
  if (!ItemContr->IsOpen(true)) return false;
  if (!IBList.SaveItem(ItemContr)) return false;
  RememberLoadedContract();
  TFormPtr<TfrmRegEDoc> form = CreateForm<TfrmRegEDoc>(nullptr, &dm_);
  form->ImportAfterStore = false;
  if (!form->FixKind(228)) return false;
  const QString folder = QDir(TEDocRegistrar::ContentFolder()).filePath(QStringLiteral("temp"));
  QDir().mkpath(folder);
  QString file = QDir(folder).filePath(QStringLiteral("KI_") + dm_.GetClock().now().toString(QStringLiteral("yyyyMMddHHmmss")) +
                                       QStringLiteral(".xml"));
  struct Remove {
    QString& path;
    ~Remove() { QFile::remove(path); }
  } remove{file};
  SaveContractXml(file, false, file, false);
  form->fedPath->setText(file);
  form->fedPath->setEnabled(false);
  form->EDocGuid = MtContr.FieldByName(QStringLiteral("CONTR_GUID")).AsString();
  const bool accepted = ShowRegEDocDialog ? ShowRegEDocDialog(*form) : form->exec() == QDialog::Accepted;
  if (!accepted) return false;
  IBQrTemp.Close();
  IBQrTemp.SetSQL(QStringLiteral("select UID from EDOCDATA where ID = :ID"));
  IBQrTemp.ParamByName(QStringLiteral("ID")).SetAsInteger(form->StoredEDocId);
  TrStart(IBQrTemp.Transaction);
  IBQrTemp.Open();
  const QString uid = IBQrTemp.IsEmpty() ? QString() : IBQrTemp.GetField(0)->AsString();
  IBQrTemp.Close();
  MtContr.Edit();
  MtContr.FieldByName(QStringLiteral("STATECODE")).SetAsInteger(csRegistered);
  MtContr.FieldByName(QStringLiteral("CONTR_GUID")).SetAsString(uid);
  if (form->ComboUNK->currentIndex() >= 0) {
    bool ok = false;
    const int unk = form->ComboUNK->currentText().trimmed().toInt(&ok);
    if (ok) MtContr.FieldByName(QStringLiteral("UNK")).SetAsInteger(unk);
  }
  MtContr.Post();
  return IBList.SaveItem(ItemContr);
}

void TDMContractsAddInfo::ImportContractEDoc(int eDocId) {
  QByteArray ecp;
  QString uid;
  {
    data::Query* q = dm_.NewQuery();
    struct Free {
      TDM& dm;
      data::Query*& q;
      ~Free() {
        if (q->Transaction->active()) q->Transaction->commit();
        dm.FreeQuery(q);
      }
    } free{dm_, q};
    q->SetSQL(QStringLiteral("select ECP, UID from EDOCDATA where ID = :ID and EDOCCODE = 228"));
    q->ParamByName(QStringLiteral("ID")).SetAsInteger(eDocId);
    q->Transaction->start();
    q->Open();
    if (q->IsEmpty() || q->FieldByName(QStringLiteral("ECP")).IsNull()) return;
    ecp = q->FieldByName(QStringLiteral("ECP")).AsBytes();
    uid = q->FieldByName(QStringLiteral("UID")).AsString().trimmed();
    q->Close();
  }
  QByteArray data;
  try {
    QBuffer source(&ecp), dest(&data);
    source.open(QIODevice::ReadOnly);
    dest.open(QIODevice::WriteOnly);
    dm_.Adapter().CSExtractDataFromXMLEDoc(source, dest);
  } catch (const std::exception& e) {
    LogError(QString::fromStdString(e.what()));
    return;
  }
  XMLDocW.Clear();
  if (!XMLDocW.LoadFromBytes(data) || !(SXMLLoad.CheckXML() || SXMLLoadOld.CheckXML())) return;
  XMLEDoc.Clear();
  if (!XMLEDoc.LoadFromBytes(ecp)) return;
  XmlNode* add = FindXMLElem(XMLEDoc.DocumentElement(), QStringLiteral("TEDocAdd"), true);
  if (!add) return;
  int state = csRegistered;
  QString note;
  if (XmlNode* refused = FindXMLElem(add, QStringLiteral("NotConfirmationDoc"), false)) {
    state = csRefused;
    if (XmlNode* n = FindXMLElem(refused, QStringLiteral("Note"), false)) note = WithoutBreaks(n->text());
  } else if (FindXMLElem(add, QStringLiteral("ConfirmationDoc"), false)) {
    state = csConfirmed;
  }
  LastContractId.clear();
  if (!ImportWorkDocument()) return;
  MtContr.Edit();
  MtContr.FieldByName(QStringLiteral("CONTR_GUID")).SetAsString(uid);
  MtContr.FieldByName(QStringLiteral("STATECODE")).SetAsInteger(state);
  if (state == csRefused) MtContr.FieldByName(QStringLiteral("REASONOFREFUSAL")).SetAsString(note);
  MtContr.Post();
  StoreReplacing(uid);
  IBList.CommitTransaction(false);
}

void TDMContractsAddInfo::ApplyContractAnswer(QIODevice& stream) {
  stream.seek(0);
  const QByteArray bytes = stream.readAll();
  stream.seek(0);
  XMLEDoc.Clear();
  if (!XMLEDoc.LoadFromBytes(bytes)) return;
  XmlNode* root = XMLEDoc.DocumentElement();
  QString finIdText;
  if (XmlNode* source = FindXMLElem(root, QStringLiteral("DocSource"), true))
    if (XmlNode* finId = FindXMLElem(source, QStringLiteral("FinId"), true)) {
      finIdText = finId->text();
      finIdText.remove(QLatin1Char('\n'));
      finIdText.remove(QLatin1Char('\t'));
    }
  XmlNode* eDocData = FindXMLElem(root, QStringLiteral("EDocData"), true);
  if (!eDocData || !eDocData->hasAttribute(QStringLiteral("Id")) || !eDocData->hasAttribute(QStringLiteral("FileName"))) return;
  const QString fileName = eDocData->attribute(QStringLiteral("FileName"));
  const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
  if (dot < 0 || fileName.mid(dot).trimmed().toUpper() != QLatin1String(".XML")) return;
  const QByteArray data = UnpackBytes(eDocData->text().toLatin1(), true);
  XMLDocW.Clear();
  if (!XMLDocW.LoadFromBytes(data)) return;
  LastContractId.clear();
  if (!ImportWorkDocument()) return;

  const QString id = root->attribute(QStringLiteral("Id")).trimmed();
  struct Stored {
    QVariant finId, setId, unk, ownerId;
  };
  std::vector<Stored> stored;
  {
    data::Query* q = dm_.NewQuery();
    struct Free {
      TDM& dm;
      data::Query*& q;
      ~Free() {
        if (q->Transaction->active()) q->Transaction->commit();
        dm.FreeQuery(q);
      }
    } free{dm_, q};
    q->SetSQL(QStringLiteral("select FINID, SETID, UNK, OWNERID from ORVANE_CONTR where CONTR_GUID = :G"));
    q->ParamByName(QStringLiteral("G")).SetAsString(id);
    q->Transaction->start();
    q->Open();
    for (q->First(); !q->Eof(); q->Next())
      stored.push_back({q->FieldByName(QStringLiteral("FINID")).Value(), q->FieldByName(QStringLiteral("SETID")).Value(),
                        q->FieldByName(QStringLiteral("UNK")).Value(), q->FieldByName(QStringLiteral("OWNERID")).Value()});
    q->Close();
  }
  MtContr.Edit();
  auto field = [this](const char* name) -> data::Field& { return MtContr.FieldByName(QLatin1String(name)); };
  if (!id.isEmpty()) field("CONTR_GUID").SetAsString(id);
  if (stored.size() == 1) {
    if (!finIdText.isEmpty()) field("FINID").SetAsString(FinIdOfAnswer(finIdText));
    else field("FINID").SetValue(stored[0].finId);
    field("SETID").SetValue(stored[0].setId);
    field("UNK").SetValue(stored[0].unk);
    field("OWNERID").SetValue(stored[0].ownerId);
  } else if (!finIdText.isEmpty()) {
    field("FINID").SetAsString(FinIdOfAnswer(finIdText));
  }
  if (XmlNode* source = FindXMLElem(XMLDocW.DocumentElement(), QStringLiteral("financeSource"), true))
    if (XmlNode* finId = FindXMLElem(source, QStringLiteral("finId"), false))
      if (WithoutBreaks(finId->text()) == QLatin1String("90001")) field("FINID").SetAsInteger(90001);
  if (XmlNode* org = FindXMLElem(root, QStringLiteral("OrgInfo"), true))
    if (XmlNode* unk = FindXMLElem(org, QStringLiteral("UNK"), false)) {
      const QString text = WithoutBreaks(unk->text());
      if (!text.isEmpty()) field("UNK").SetAsString(text);
    }
  XmlNode* add = FindXMLElem(root, QStringLiteral("TEDocAdd"), true);
  if (add && add->attribute(QStringLiteral("Id")).trimmed().toUpper() == QLatin1String("ADDBOX")) {
    if (XmlNode* refused = FindXMLElem(add, QStringLiteral("NotConfirmationDoc"), false)) {
      if (XmlNode* note = FindXMLElem(refused, QStringLiteral("Note"), false))
        field("REASONOFREFUSAL").SetAsString(note->text().trimmed());
      field("STATECODE").SetAsInteger(csRefused);
    } else {
      field("STATECODE").SetAsInteger(csConfirmed);
    }
  }
  MtContr.Post();
  StoreReplacing(id);
}

void TDMContractsAddInfo::RegisterOpeners() {
  TWindowOpeners::Instance().Register(QStringLiteral("LoadContractFromFile"), [](const QVariantList& args) -> QVariant {
    if (!DMContractsAddInfo || args.isEmpty()) return -2;
    return DMContractsAddInfo->LoadContractFromFile(args.first().toString());
  });
}

int TDMContractsAddInfo::LoadContractFromFile(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) {
    const QString text = QStringLiteral("Не удалось открыть файл ") + fileName + QStringLiteral(": ") + file.errorString();
    LogError(text);
    if (MessageQueue.Running()) {
      MessageQueue.Add(text, 1);
      MessageQueueEvent.SetEvent();
    }
    return -2;
  }
  return LoadContractFromBytes(file.readAll(), fileName);
}

int TDMContractsAddInfo::LoadContractFromBytes(const QByteArray& bytes, const QString& fileName) {
  try {
    ResetFormatSettings();
    SetXmlTemplate(ItemContr);
    if (TStringsItem* list = ListCol.FindList(QStringLiteral("XmlShRes"))) SXMLLoad.ListXmlShablon = list->List;
    SXMLLoad.PrepareTemplate();
    XMLDocW.Clear();
    XmlReadFailure failure = XmlReadFailure::None;
    XMLDocW.Doc = XmlDocument::parse(bytes, &failure);
    if (!XMLDocW.Doc)
      throw FailedFile(QStringLiteral("Файл ") + fileName +
                       (failure == XmlReadFailure::TooDeep ? QStringLiteral(" вложен слишком глубоко и не прочитан.")
                                                           : QStringLiteral(" не является документом XML.")));
    LastContractId.clear();
    if (!SXMLLoad.CheckXML()) return -2;
    if (XmlNode* owner = FindXMLElem(XMLDocW.DocumentElement(), QStringLiteral("OwnerID"), true))
      if (owner->text().trimmed() != dm_.OwnerUnp.trimmed()) return -3;
    if (!ImportWorkDocument()) throw FailedFile(QStringLiteral("Файл ") + fileName + QStringLiteral(" не загружен."));
    const QString guid = MtContr.FieldByName(QStringLiteral("CONTR_GUID")).AsString().trimmed();
    bool replaces = false;
    if (!guid.isEmpty()) {
      IBQrTemp.Close();
      IBQrTemp.SetSQL(QStringLiteral(
          "select count(*) from ORVANE_CONTR where CONTR_GUID = :G and STATECODE in (-3, -2, -1, 0)"));
      IBQrTemp.ParamByName(QStringLiteral("G")).SetAsString(guid);
      TrStart(IBQrTemp.Transaction);
      IBQrTemp.Open();
      replaces = !IBQrTemp.IsEmpty() && IBQrTemp.GetField(0)->AsInteger() > 0;
      IBQrTemp.Close();
    }
    MtContr.Edit();
    if (!guid.isEmpty() && !replaces) {
      MtContr.FieldByName(QStringLiteral("CONTR_GUID")).Clear();
      MtContr.FieldByName(QStringLiteral("PARENTCONTRGUID")).Clear();
    }
    MtContr.FieldByName(QStringLiteral("STATECODE")).SetAsInteger(csFromFile);
    MtContr.Post();
    NormalizeTermFields();
    return StoreReplacing(replaces ? guid : QString()) ? 0 : -1;
  } catch (const FailedFile& e) {
    LogError(e.text_);
    if (MessageQueue.Running()) {
      MessageQueue.Add(e.text_, 1);
      MessageQueueEvent.SetEvent();
    }
    return -2;
  } catch (const std::exception& e) {
    const QString text = QStringLiteral("Файл ") + fileName + QStringLiteral(" не загружен: ") + QString::fromStdString(e.what());
    LogError(text);
    if (MessageQueue.Running()) {
      MessageQueue.Add(text, 1);
      MessageQueueEvent.SetEvent();
    }
    return -2;
  }
}

bool TDMContractsAddInfo::IsContractTermsData(const QByteArray& data) {
  SXMLLoad.PrepareTemplate();
  SXMLLoadOld.PrepareTemplate();
  XMLDocW.Clear();
  if (!XMLDocW.LoadFromBytes(data)) return false;
  return SXMLLoad.CheckXML() || SXMLLoadOld.CheckXML();
}

void TDMContractsAddInfo::ShowContractEDocInRegister(int eDocId) {
  TFormPtr<TfrmArchiveECP> window = CreateForm<TfrmArchiveECP>(nullptr);
  if (TfrmArchiveECPFilter* filter = window->GetArchiveFilter()) {
    const int kind = filter->cbEDocCode->findData(228);
    if (kind >= 0) filter->cbEDocCode->setCurrentIndex(kind);
    filter->cbEDocCode->setEnabled(false);
    for (QWidget* w : std::initializer_list<QWidget*>{filter->cbEDocType, filter->cbDomenFrom,
                                                      static_cast<QWidget*>(filter->deBDocDate),
                                                      static_cast<QWidget*>(filter->deEDocDate),
                                                      static_cast<QWidget*>(filter->deBRegDate),
                                                      static_cast<QWidget*>(filter->deERegDate)})
      w->setEnabled(false);
    filter->cbUNK->setVisible(false);
  }
  for (QAction* a : {window->acFilter, window->acReqCashEdit, window->acLoadEDoc, window->acSqlFilter, window->acFind})
    a->setEnabled(false);
  window->SqlFilterUpdates = false;
  window->acCreateEDoc->setEnabled(true);
  {
    const QSignalBlocker block(window->tbcMain);
    window->tbcMain->setCurrentIndex(2);
  }
  const QStringList saved = window->ibqMain.SQL();
  if (TStringsItem* list = ListCol.FindList(QStringLiteral("ListSqlReestr"))) list->List = saved;
  QStringList sql = saved;
  for (QString& line : sql)
    if (line.contains(QLatin1String("/*"))) {
      line = QStringLiteral(" ID = :CONTRACT_EDOC_ID");
      break;
    }
  window->ibqMain.SetSQL(sql);
  const data::DataSet::Event ownBeforeOpen = window->ibqMain.BeforeOpen;
  TfrmArchiveECP* w = window.get();
  window->ibqMain.BeforeOpen = [w, ownBeforeOpen, eDocId](data::DataSet& ds) {
    if (ownBeforeOpen) ownBeforeOpen(ds);
    w->ibqMain.ParamByName(QStringLiteral("CONTRACT_EDOC_ID")).SetAsInteger(eDocId);
  };
  struct Restore {
    TfrmArchiveECP& w;
    const QStringList& sql;
    const data::DataSet::Event& beforeOpen;
    ~Restore() {
      w.ibqMain.BeforeOpen = beforeOpen;
      w.ibqMain.SetSQL(sql);
    }
  } restore{*window, saved, ownBeforeOpen};
  if (ShowArchiveWindow) ShowArchiveWindow(*window);
  else window->exec();
}
