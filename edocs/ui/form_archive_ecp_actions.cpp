// The register's row actions: signing and unsigning (a row, a group, the marked rows), the
// signature check, copies through the print server, the envelope and its content into files,
// deleting, opening the document behind a row, creating and loading e-documents, the contract
// terms and the acceptance act of a consignment note.
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

#include "common/codec.h"
#include "common/file_dialog.h"
#include "common/logsink.h"
#include "common/message_queue.h"
#include "common/msgbox.h"
#include "common/packing.h"
#include "common/strutils.h"
#include "common/vossel.h"
#include "common/xml_dom.h"
#include "common/xml_service.h"
#include "core/dm.h"
#include "core/fileutils.h"
#include "core/form_services.h"
#include "core/log_thread.h"
#include "core/security.h"
#include "core/shared_sql.h"
#include "core/window_openers.h"
#include "data/field.h"
#include "edocs/card_line.h"
#include "edocs/edoc_kinds.h"
#include "edocs/ui/form_archive_ecp.h"
#include "edocs/ui/reg_edoc.h"
#include "edocs/ui/wizard_load_edoc.h"
#include "framework/ui/dbgrid_eh.h"
#include "framework/ui/dm_mnu_grd_eh.h"

namespace {

// The lock type of a payment order.
constexpr int kPaymentOrderLock = 1;

// The main data module's services, for the walk.
class DMSignServices : public IEDocSignServices {
 public:
  bool IsCryptDocBudget(int budget) override { return DM->IsCryptDocBudget(budget); }
  bool SignEDoc(int eDocId) override { return DM->SignEDoc(eDocId); }
  void UpdateDocCRC(int docId) override { DM->UpdateDocCRC(docId); }
  void CreateDocEDoc(int docId, int eDocCode) override { DM->CreateDocEDoc(docId, eDocCode); }
  void RemoveEDocSigns(int eDocId) override { DM->RemoveEDocSigns(eDocId); }
};

void queueLine(const QString& text, std::optional<int> kind = std::nullopt) {
  MessageQueue.Add(text, kind);
  MessageQueueEvent.SetEvent();
}

void logError(const QString& text) {
  if (MainLog) MainLog->AddError(text);
  else LogError(text);
}

// Pending window messages, without the user's commands.
void processPending() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

int intField(const data::DataSet& ds, const char* name) {
  const data::Field* f = ds.FindField(QLatin1String(name));
  return f ? f->AsInteger() : 0;
}

QString textField(const data::DataSet& ds, const char* name) {
  const data::Field* f = ds.FindField(QLatin1String(name));
  return f ? f->AsString().trimmed() : QString();
}

bool hasRow(const data::DataSet& ds) { return ds.Active() && !ds.IsEmpty(); }

// base64, then zlib inflate, of an element's text.
QByteArray unpackText(const QString& text) {
  QBuffer source;
  source.setData(text.toLatin1());
  source.open(QIODevice::ReadOnly);
  QBuffer dest;
  dest.open(QIODevice::ReadWrite);
  DM->Adapter().CSMimeDecodeAndUnpack(source, dest);
  return dest.data();
}

}  // namespace

// ---------------------------------------------------------------- building

QToolButton* TfrmArchiveECP::dropDown(QToolBar* bar, const char* name, const QList<QAction*>& actions) {
  auto* button = new QToolButton(bar);
  button->setObjectName(QLatin1String(name));
  auto* menu = new QMenu(button);
  menu->addActions(actions);
  button->setMenu(menu);
  button->setPopupMode(QToolButton::InstantPopup);
  button->setText(QStringLiteral("▾"));
  bar->addWidget(button);
  return button;
}

void TfrmArchiveECP::buildRowActions() {
  acDelEDoc = newAction("acDelEDoc", QStringLiteral("Удалить ЭД"));
  ActShowKI = newAction("ActShowKI", QStringLiteral("Условия договора"));
  acCopyEDoc = newAction("acCopyEDoc", QStringLiteral("Копия ЭД"));
  acSaveToFile = newAction("acSaveToFile", QStringLiteral("Создать экземляр ЭД"));
  acSaveDataToFile = newAction("acSaveDataToFile", QStringLiteral("Сохранить содержимое ЭД в файл..."));
  ActLoadManyFiles = newAction("ActLoadManyFiles", QStringLiteral("Групповая загрузка файлов"));
  ActLoadManyFiles->setVisible(false);
  ActShowLoadFiles = newAction("ActShowLoadFiles", QString());
  ActShowLoadFiles->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F));
  acSign = newAction("acSign", QStringLiteral("Подписать"));
  acUnEcp = newAction("acUnEcp", QStringLiteral("Отменить подпись"));
  acCheckECP = newAction("acCheckECP", QStringLiteral("Проверить ЭЦП"));
  acCheckECP->setToolTip(QStringLiteral("Проверить документ"));
  ActAddTTNAct = newAction("ActAddTTNAct", QStringLiteral("Добавить акт"));
  acOpenDoc = newAction("acOpenDoc", QStringLiteral("Открыть"));
  acItemCopyEDoc = newAction("acItemCopyEDoc", QStringLiteral("Копия ЭД"));
  acItemSign = newAction("acItemSign", QStringLiteral("Подписать"));
  ActAddTTNActFromLink = newAction("ActAddTTNActFromLink", QStringLiteral("Добавить акт"));

  OnExecute(acSign, [this] { acSignExecute(); });
  OnExecute(acUnEcp, [this] { acUnEcpExecute(); });
  OnExecute(acCheckECP, [this] { acCheckECPExecute(); });
  OnExecute(acCopyEDoc, [this] { acCopyEDocExecute(); });
  OnExecute(acItemCopyEDoc, [this] { acItemCopyEDocExecute(); });
  OnExecute(acSaveToFile, [this] { acSaveToFileExecute(); });
  OnExecute(acSaveDataToFile, [this] { acSaveDataToFileExecute(); });
  OnExecute(acDelEDoc, [this] { acDelEDocExecute(); });
  OnExecute(acOpenDoc, [this] { acOpenDocExecute(); });
  OnExecute(acCreateEDoc, [this] { acCreateEDocExecute(); });
  OnExecute(acReqCashEdit, [this] { acReqCashEditExecute(); });
  OnExecute(acLoadEDoc, [this] { acLoadEDocExecute(); });
  OnExecute(ActLoadManyFiles, [this] { ActLoadManyFilesExecute(); });
  OnExecute(ActShowLoadFiles, [this] { ActLoadManyFiles->setVisible(!ActLoadManyFiles->isVisible()); });
  OnExecute(ActShowKI, [this] { ActShowKIExecute(); });
  OnExecute(ActAddTTNAct, [this] { AddTTNAct(false); });
  OnExecute(ActAddTTNActFromLink, [this] { AddTTNAct(true); });
  OnExecute(acItemSign, [this] { acItemSignExecute(); });

  // The main tool bar beside the navigator.
  tbrService = new QToolBar(ControlBar1);
  tbrService->setObjectName(QStringLiteral("tbrService"));
  tbrService->setToolButtonStyle(Qt::ToolButtonTextOnly);
  if (auto* bar = qobject_cast<QHBoxLayout*>(ControlBar1->layout())) bar->insertWidget(0, tbrService);
  tbrService->addAction(acSqlFilter);
  tbrService->addSeparator();
  tbrService->addAction(acCreateEDoc);
  tbtnDel = dropDown(tbrService, "tbtnDel", {acDelEDoc});
  tbrService->addSeparator();
  tbrService->addAction(acCopyEDoc);
  tbtnSave = dropDown(tbrService, "tbtnSave", {acSaveToFile, acSaveDataToFile});
  tbrService->addSeparator();
  tbrService->addAction(acSign);
  tbtnUnSign = dropDown(tbrService, "tbtnUnSign", {acUnEcp});
  tbrService->addSeparator();
  tbrService->addActions({acCheckECP, ActAddTTNAct});

  // The linked list's tool bar: "Копия ЭД" first, "Подписать" and "Добавить акт" last.
  tbrService2->setToolButtonStyle(Qt::ToolButtonTextOnly);
  const QList<QAction*> linked = tbrService2->actions();
  QAction* first = linked.value(0);
  tbrService2->insertAction(first, acItemCopyEDoc);
  tbrService2->insertSeparator(first);
  tbrService2->addSeparator();
  tbrService2->addActions({acItemSign, ActAddTTNActFromLink});

  // "Документ", before the base's menus; the base's "Выход" closes it.
  mnuDocument = new QMenu(QStringLiteral("Документ"), mMenuMain);
  mnuDocument->setObjectName(QStringLiteral("mnuDocument"));
  const QList<QAction*> menus = mMenuMain->actions();
  mMenuMain->insertMenu(menus.value(0), mnuDocument);
  mnuDocument->addAction(acCreateEDoc);
  MnuReqCashEdit = mnuDocument->addAction(acReqCashEdit->text());
  MnuReqCashEdit->setObjectName(QStringLiteral("MnuReqCashEdit"));
  connect(MnuReqCashEdit, &QAction::triggered, acReqCashEdit, &QAction::trigger);
  mnuDocument->addAction(acDelEDoc);
  mnuDocument->addSeparator();
  mnuDocument->addAction(ActShowKI);
  mnuDocument->addSeparator();
  mnuDocument->addActions({acCopyEDoc, acSaveToFile, acSaveDataToFile, acLoadEDoc, ActLoadManyFiles});
  mnuDocument->addSeparator();
  mnuDocument->addAction(acExit);

  pmGrid->addActions({acOpenDoc, acCopyEDoc});

  // The rules follow the rows of both lists.
  const auto follow = [this](data::DataSet::Event& event) {
    event = [this, before = event](data::DataSet& ds) {
      if (before) before(ds);
      updateRowActions();
    };
  };
  for (data::DataSet::Event* event : {&ibqMain.AfterScroll, &ibqMain.AfterOpen, &ibqMain.AfterClose, &ibqEDocItems.AfterScroll,
                                      &ibqEDocItems.AfterOpen, &ibqEDocItems.AfterClose})
    follow(*event);
}

// ---------------------------------------------------------------- enabling

void TfrmArchiveECP::updateRowActions() {
  EDocActionFacts facts;
  facts.main = SnapshotOfRow(ibqMain);
  facts.linked = SnapshotOfRow(ibqEDocItems);
  facts.mayRegister = SecurityMgr.HasRight(urEDocRegister);
  facts.cryptBudget = facts.main.present && DM && DM->IsCryptDocBudget(intField(ibqMain, "BUDGET"));
  facts.printServer = DM && DM->PDFServer != nullptr;
  const EDocActionStates s = EDocActionRules(facts);
  const std::pair<QAction*, bool> states[] = {
      {acDelEDoc, s.delEDoc},       {acCopyEDoc, s.copyEDoc},        {acSaveToFile, s.saveToFile},
      {acSaveDataToFile, s.saveDataToFile}, {acSign, s.sign},        {acUnEcp, s.unEcp},
      {acCheckECP, s.checkEcp},     {ActAddTTNAct, s.addTTNAct},     {acOpenDoc, s.openDoc},
      {acItemCopyEDoc, s.itemCopyEDoc}, {acItemSign, s.itemSign},   {ActAddTTNActFromLink, s.addTTNActFromLink}};
  for (const auto& [action, on] : states) action->setEnabled(on);
  tbtnDel->setEnabled(s.delEDoc);
  tbtnSave->setEnabled(s.saveToFile || s.saveDataToFile);
  tbtnUnSign->setEnabled(s.unEcp);
}

// ---------------------------------------------------------------- signing

bool TfrmArchiveECP::paymentOrderLocked(const data::DataSet& row) {
  const int docId = intField(row, "DOCID");
  if (!DM->IsDocLockedByOther(docId, kPaymentOrderLock)) return false;
  DM->WarnDocLocked(docId, kPaymentOrderLock);
  return true;
}

void TfrmArchiveECP::SignOrUnsignRows(int sign) {
  DMSignServices own;
  EDocSignWalk walk(ibqMain, SignServices ? *SignServices : own);
  const QList<data::Bookmark> marked = dbgMain->SelectedRows();
  try {
    walk.SignOrUnsignRows(sign != 0, marked);
  } catch (...) {
    DM->RefreshDataSet(&ibqMain);
    throw;
  }
  if (!marked.isEmpty()) dbgMain->ClearSelection();
  DM->RefreshDataSet(&ibqMain);
}

void TfrmArchiveECP::acSignExecute() {
  if (hasRow(ibqMain) && textField(ibqMain, "EDOCCODE") == QLatin1String("1") && paymentOrderLocked(ibqMain)) return;
  SignOrUnsignRows(1);
}

void TfrmArchiveECP::acUnEcpExecute() {
  if (hasRow(ibqMain) && textField(ibqMain, "EDOCCODE") == QLatin1String("1") && paymentOrderLocked(ibqMain)) return;
  SignOrUnsignRows(0);
}

void TfrmArchiveECP::acItemSignExecute() {
  if (!hasRow(ibqMain) || !hasRow(ibqEDocItems)) return;
  DMSignServices own;
  IEDocSignServices& services = SignServices ? *SignServices : own;
  if (!services.IsCryptDocBudget(intField(ibqMain, "BUDGET")) || intField(ibqEDocItems, "SIGNCOUNT") != 0) return;
  if (textField(ibqEDocItems, "DOCTYPE") == QLatin1String("DOC") && paymentOrderLocked(ibqEDocItems)) return;
  services.SignEDoc(intField(ibqEDocItems, "ID"));
  DM->RefreshDataSet(&ibqMain);
  DM->RefreshDataSet(&ibqEDocItems);
}

void TfrmArchiveECP::acCheckECPExecute() {
  if (!hasRow(ibqMain)) return;
  QBuffer source;
  source.open(QIODevice::ReadWrite);
  EDocBlobToStream(ibqMain, source);
  QBuffer dest;
  dest.open(QIODevice::ReadWrite);
  if (DM->VerifyEDoc(source, dest))
    MsgBox(QStringLiteral("Проверка прошла успешно!"), QStringLiteral("Сообщение"), mb::OK | mb::ICONINFORMATION);
  else
    MsgBox(win1251::toUnicode(dest.data()), QStringLiteral("Ошибка"), mb::OK | mb::ICONERROR);
}

// ---------------------------------------------------------------- copies and files

void TfrmArchiveECP::EDocBlobToStream(data::DataSet& dataSet, QIODevice& stream) {
  TDM::BlobToStream(&dataSet.FieldByName(QStringLiteral("ECP")), &stream);
  stream.seek(0);
}

void TfrmArchiveECP::acCopyEDocExecute() {
  if (!hasRow(ibqMain) || intField(ibqMain, "DOCID") == 0) return;
  QBuffer stream;
  stream.open(QIODevice::ReadWrite);
  EDocBlobToStream(ibqMain, stream);
  DM->ShowEDocCopy(&stream);
}

void TfrmArchiveECP::acItemCopyEDocExecute() {
  if (!hasRow(ibqEDocItems) || intField(ibqEDocItems, "DOCID") == 0) return;
  QBuffer stream;
  stream.open(QIODevice::ReadWrite);
  EDocBlobToStream(ibqEDocItems, stream);
  DM->ShowEDocCopy(&stream);
}

void TfrmArchiveECP::acSaveToFileExecute() {
  if (!hasRow(ibqMain)) return;
  QBuffer envelope;
  envelope.open(QIODevice::ReadWrite);
  EDocBlobToStream(ibqMain, envelope);
  QString name;
  DM->Adapter().CSEDocXmlFileName(envelope, name);
  FileDialogRequest request;
  request.mode = FileDialogRequest::Save;
  request.filter = QStringLiteral("*.xml|*.xml");
  request.fileName = name;
  const std::optional<FileDialogResult> chosen = ExecuteFileDialog(request);
  if (!chosen || !QFileInfo(chosen->fileName).absoluteDir().exists()) return;
  WriteFileAtomically(chosen->fileName, envelope.data());
}

bool TfrmArchiveECP::SaveEDocDataToFile(const QByteArray& content, const QString& name, const QString& folder, QString& path) {
  const QString safe = SafeAttachmentName(name);
  if (safe.isEmpty()) {
    logError(QStringLiteral("Имя файла содержимого ЭД не годится для записи: \"%1\"").arg(name));
    return false;
  }
  path = QDir(folder).filePath(safe);
  WriteFileAtomically(path, content);
  return true;
}

bool TfrmArchiveECP::ExtractContractFile(const QByteArray& content, const QString& folder, QString& path) {
  const std::unique_ptr<XmlDocument> doc = CreateXMLDoc(content);
  if (!doc || !doc->root() || !FindXMLElem(doc->root(), QStringLiteral("TContractData"), true)) return false;
  const XmlNode* file = FindXMLElem(doc->root(), QStringLiteral("EDocFile"), true);
  if (!file) return false;
  QString name;
  for (const auto& a : file->attributes())
    if (a->name().compare(QLatin1String("FileName"), Qt::CaseInsensitive) == 0) name = a->value();
  return SaveEDocDataToFile(unpackText(file->text()), name, folder, path);
}

void TfrmArchiveECP::acSaveDataToFileExecute() {
  if (!hasRow(ibqMain)) return;
  QString folder;
  if (!BrowseForFolder(QStringLiteral("Укажите каталог"), QString(), folder, 0)) return;
  if (!QFileInfo(folder).isDir()) return;
  QBuffer envelope;
  envelope.open(QIODevice::ReadWrite);
  EDocBlobToStream(ibqMain, envelope);
  QString name;
  DM->Adapter().CSEDocDataFileName(envelope, name);
  envelope.seek(0);
  QBuffer content;
  content.open(QIODevice::ReadWrite);
  DM->Adapter().CSExtractDataFromXMLEDoc(envelope, content);
  QString dataPath, contractPath;
  SaveEDocDataToFile(content.data(), name, folder, dataPath);
  ExtractContractFile(content.data(), folder, contractPath);
  QString written;
  for (const QString& p : {dataPath, contractPath})
    if (!p.isEmpty() && QFileInfo::exists(p)) written += QStringLiteral("\r\n") + p;
  if (!written.isEmpty())
    MsgBox(QStringLiteral("Файл успешно сохранен: %s").replace(QLatin1String("%s"), written), QStringLiteral("Сообщение"),
           mb::OK | mb::ICONINFORMATION);
}

// ---------------------------------------------------------------- deleting and opening

void TfrmArchiveECP::acDelEDocExecute() {
  if (!hasRow(ibqMain)) return;
  if (MsgBox(QStringLiteral("Вы действительно желаете полностью удалить документ?"), QStringLiteral("Удаление"),
             mb::YESNO | mb::ICONQUESTION | mb::DEFBUTTON2) != mb::IDYES)
    return;
  if (textField(ibqMain, "EDOCCODE") == QLatin1String("1") && paymentOrderLocked(ibqMain)) return;
  DeleteEDoc(intField(ibqMain, "ID"));
  DM->RefreshDataSet(&ibqMain);
}

void TfrmArchiveECP::reattachGrid() {
  if (DMMnuGrdEh && DMMnuGrdEh->CurrentGrid == dbgMain) DMMnuGrdEh->CurrentGrid = nullptr;
  dbgMainEnter();
}

void TfrmArchiveECP::acOpenDocExecute() {
  if (!hasRow(ibqMain)) return;
  const int kind = EDocKindOf(textField(ibqMain, "EDOCCODE").toInt());
  const TWindowOpeners& openers = TWindowOpeners::Instance();
  switch (kind) {
    case 4: openers.OpenOrTell(QStringLiteral("ShowContrStat"), {intField(ibqMain, "DOCID")}); break;
    case 10: openers.OpenOrTell(QStringLiteral("TfrmRegReqToCancel.ShowDocument"), {intField(ibqMain, "ID")}); break;
    case 11: openers.OpenOrTell(QStringLiteral("ShowReqCashEdit"), {intField(ibqMain, "ID")}); break;
    default: return;
  }
  DM->RefreshQuery(&ibqMain);
  reattachGrid();
}

// ---------------------------------------------------------------- creating and loading

void TfrmArchiveECP::acCreateEDocExecute() {
  if (ShowRegEDoc(this)) DM->RefreshDataSet(&ibqMain);
}

void TfrmArchiveECP::acReqCashEditExecute() {
  TWindowOpeners::Instance().OpenOrTell(QStringLiteral("TfrmReqCashEdit"), {-1});
  DM->RefreshDataSet(&ibqMain);
}

void TfrmArchiveECP::acLoadEDocExecute() { ShowLoadEDocWizard(); }

void TfrmArchiveECP::ActLoadManyFilesExecute() {
  FileDialogRequest request;
  request.mode = FileDialogRequest::Open;
  request.filter = QStringLiteral("Файлы ЭД|*.xml|Все файлы|*.*");
  request.multiple = true;
  request.initialDir = LoadFilesFolder;
  const std::optional<FileDialogResult> chosen = ExecuteFileDialog(request);
  if (!chosen) return;
  if (chosen->fileNames.isEmpty()) {
    queueLine(QStringLiteral("Нет файлов для загрузки: "), 2);
  } else {
    LoadFilesFolder = QFileInfo(chosen->fileNames.first()).absolutePath();
    for (const QString& path : chosen->fileNames) {
      if (!QFileInfo(path).isFile()) {
        queueLine(QStringLiteral("Файл не найден:"), 1);
        continue;
      }
      queueLine(QStringLiteral("Загрузка файла: ") + path, 2);
      processPending();
      try {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error(file.errorString().toStdString());
        const QByteArray bytes = file.readAll();
        const std::unique_ptr<XmlDocument> doc = XmlDocument::parse(bytes);
        if (!doc || !doc->root())
          throw std::runtime_error(QStringLiteral("Файл не является правильным XML-документом: %1").arg(path).toStdString());
        if (doc->root()->name().toUpper() != QLatin1String("TEDOC")) {
          queueLine(QStringLiteral("Неверный формат файла."), 1);
          continue;
        }
        // The file's own bytes: the card's checksum covers them.
        QBuffer stream;
        stream.setData(bytes);
        stream.open(QIODevice::ReadOnly);
        const int id = DM->StoreEDoc(stream, -1, -1, QString());
        if (id < 0) {
          queueLine(QStringLiteral("Файл не загружен."), 1);
          continue;
        }
        if (IContractsHook* contracts = ContractsHook()) contracts->ImportContractEDoc(id);
        queueLine(path + QStringLiteral(" - загружен успешно. (ID = ") + QString::number(id) + u')', 3);
      } catch (const std::exception& e) {
        queueLine(QString::fromUtf8(e.what()), 1);
        queueLine(QStringLiteral("Неверный формат файла."), 1);
        queueLine(QStringLiteral("Файл не загружен."), 1);
      }
    }
  }
  queueLine(QStringLiteral("Загрузка файлов закончена."));
  acRefreshExecute();
}

void TfrmArchiveECP::ActShowKIExecute() {
  ResetFormatSettings();
  TWindowOpeners::Instance().OpenOrTell(QStringLiteral("TfrmContractsAddInfo"), {QVariant::fromValue<QObject*>(this)});
  if (DMMnuGrdEh && DMMnuGrdEh->CurrentGrid == dbgEDocItems) {
    DMMnuGrdEh->CurrentGrid = nullptr;
    dbgEDocItemsEnter();
  } else {
    dbgMain->setFocus();
    reattachGrid();
  }
}

// ---------------------------------------------------------------- the acceptance act

void TfrmArchiveECP::AddTTNAct(bool fromLink) {
  if (!hasRow(ibqMain) || intField(ibqMain, "DOCID") == 0) return;
  data::DataSet& row = fromLink ? static_cast<data::DataSet&>(ibqEDocItems) : ibqMain;
  if (!hasRow(row)) return;
  QBuffer envelope;
  envelope.open(QIODevice::ReadWrite);
  EDocBlobToStream(row, envelope);
  const std::unique_ptr<XmlDocument> doc = CreateXMLDoc(envelope.data());
  const XmlNode* data = doc && doc->root() ? FindXMLElem(doc->root(), QStringLiteral("EDocData"), true) : nullptr;
  if (!data || !data->hasAttribute(QStringLiteral("FileName"))) return;
  QBuffer container;
  container.setData(unpackText(data->text()));
  const std::unique_ptr<XmlDocument> note = CreateXMLDoc(container.data());
  const XmlNode* data1 = note && note->root() ? FindXMLElem(note->root(), QStringLiteral("Data1"), true) : nullptr;
  if (!data1) return;
  const std::unique_ptr<XmlDocument> shipper = CreateXMLDoc(unpackText(data1->text()));
  const XmlNode* number = shipper && shipper->root() ? FindXMLElem(shipper->root(), QStringLiteral("DeliveryNoteID"), true) : nullptr;
  if (!number || number->text().trimmed().isEmpty()) return;

  TFormPtr<TfrmRegEDoc> dialog = CreateForm<TfrmRegEDoc>(this);
  dialog->FileFilter = QStringLiteral("файлы (*.xml)|*.xml");
  dialog->ImportAfterStore = false;
  if (!dialog->FixKind(243)) return;
  dialog->fedPath->setEnabled(true);
  dialog->DeliveryNoteId = number->text().trimmed();
  dialog->ConsignmentXml = &container;
  dialog->ParentUid = textField(ibqMain, "UID");
  const int remembered = intField(row, "ID");
  if (dialog->exec() != QDialog::Accepted) return;
  if (DM->IBTransactRead.active()) DM->IBTransactRead.commit();
  processPending();
  acRefreshExecute();
  processPending();
  if (fromLink) {
    reopenLinks();
    if (hasRow(ibqEDocItems)) ibqEDocItems.Locate(QStringLiteral("ID"), remembered);
  } else if (hasRow(ibqMain)) {
    ibqMain.Locate(QStringLiteral("ID"), remembered);
  }
}
