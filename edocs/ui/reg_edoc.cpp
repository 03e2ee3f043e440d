#include "edocs/ui/reg_edoc.h"

#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <stdexcept>

#include "common/file_dialog.h"
#include "common/msgbox.h"
#include "core/dm.h"
#include "core/form_services.h"
#include "edocs/ui/edoc_file_checks.h"

namespace {

const char kInitialDirKey[] = "OpenDialog.InitialDir";
const QString kConsigneeFilter = QStringLiteral("Файлы (*.xml)|*.xml");

TDM& mainDataModule(TDM* dm) {
  if (dm) return *dm;
  if (!DM) throw std::logic_error("Главный модуль данных не создан");
  return *DM;
}

QLabel* label(const QString& caption, QWidget* parent) { return new QLabel(caption, parent); }

QLineEdit* receiverEdit(const char* name, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QLatin1String(name));
  edit->setEnabled(false);
  return edit;
}

}  // namespace

TfrmRegEDoc::TfrmRegEDoc(QWidget* owner, TDM* dm)
    : TOrvaneForm(owner),
      registrar_(std::make_unique<TEDocRegistrar>(mainDataModule(dm), /*dialogShown=*/true)),
      ImportAfterStore(registrar_->ImportAfterStore),
      EDocGuid(registrar_->EDocGuid),
      DeliveryNoteId(registrar_->DeliveryNoteId),
      ParentUid(registrar_->ParentUid),
      ConsignmentXml(registrar_->ConsignmentXml),
      StoredEDocId(registrar_->StoredEDocId),
      FileFilter(TEDocRegistrar::kDefaultFileFilter) {
  setWindowTitle(QStringLiteral("Регистрация электронного документа"));

  gbDoc = new QGroupBox(QStringLiteral("Документ:"), this);
  gbDoc->setObjectName(QStringLiteral("gbDoc"));
  edNumber = new QLineEdit(gbDoc);
  edNumber->setObjectName(QStringLiteral("edNumber"));
  edNumber->installEventFilter(this);
  edDate = new QDateTimeEdit(gbDoc);
  edDate->setObjectName(QStringLiteral("edDate"));
  edDate->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
  edDate->setCalendarPopup(true);
  LbUNK = label(QStringLiteral("УНК:"), gbDoc);
  LbUNK->setObjectName(QStringLiteral("LbUNK"));
  ComboUNK = new QComboBox(gbDoc);
  ComboUNK->setObjectName(QStringLiteral("ComboUNK"));
  cbEDocType = new QComboBox(gbDoc);
  cbEDocType->setObjectName(QStringLiteral("cbEDocType"));
  lbPath = label(QStringLiteral("Файл:"), gbDoc);
  lbPath->setObjectName(QStringLiteral("lbPath"));
  fedPath = new TButtonEdit(gbDoc);
  fedPath->setObjectName(QStringLiteral("fedPath"));
  lbFile2 = label(QStringLiteral("Файл:"), gbDoc);
  lbFile2->setObjectName(QStringLiteral("lbFile2"));
  EdFile2 = new TButtonEdit(gbDoc);
  EdFile2->setObjectName(QStringLiteral("EdFile2"));
  auto* doc = new QGridLayout(gbDoc);
  doc->addWidget(label(QStringLiteral("Номер:"), gbDoc), 0, 0);
  doc->addWidget(edNumber, 0, 1);
  doc->addWidget(label(QStringLiteral("Дата:"), gbDoc), 1, 0);
  doc->addWidget(edDate, 1, 1, Qt::AlignLeft);
  doc->addWidget(LbUNK, 2, 0);
  doc->addWidget(ComboUNK, 2, 1, Qt::AlignLeft);
  doc->addWidget(label(QStringLiteral("Вид:"), gbDoc), 3, 0);
  doc->addWidget(cbEDocType, 3, 1);
  doc->addWidget(lbPath, 4, 0);
  doc->addWidget(fedPath, 4, 1);
  doc->addWidget(lbFile2, 5, 0);
  doc->addWidget(EdFile2, 5, 1);
  doc->setColumnStretch(1, 1);

  gbDest = new QGroupBox(QStringLiteral("Получатель:"), this);
  gbDest->setObjectName(QStringLiteral("gbDest"));
  cbDomenDest = new QComboBox(gbDest);
  cbDomenDest->setObjectName(QStringLiteral("cbDomenDest"));
  cbDomenDest->setEnabled(false);
  edDOrganization = receiverEdit("edDOrganization", gbDest);
  edDTreasuryCode = receiverEdit("edDTreasuryCode", gbDest);
  edDFinId = receiverEdit("edDFinId", gbDest);
  edDUNN = receiverEdit("edDUNN", gbDest);
  edDOrgName = receiverEdit("edDOrgName", gbDest);
  auto* dest = new QGridLayout(gbDest);
  const std::pair<const char*, QWidget*> rows[] = {
      {"Домен:", cbDomenDest},          {"Организация:", edDOrganization}, {"Казначейство:", edDTreasuryCode},
      {"Финорган:", edDFinId},          {"УНН:", edDUNN},                  {"Наименование:", edDOrgName}};
  int row = 0;
  for (const auto& [caption, widget] : rows) {
    dest->addWidget(label(QString::fromUtf8(caption), gbDest), row, 0);
    dest->addWidget(widget, row++, 1);
  }
  dest->setColumnStretch(1, 1);

  btnSave = new QPushButton(QStringLiteral("Сохранить"), this);
  btnSave->setObjectName(QStringLiteral("btnSave"));
  btnSave->setDefault(true);
  btnExit = new QPushButton(QStringLiteral("Выход"), this);
  btnExit->setObjectName(QStringLiteral("btnExit"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnSave);
  buttons->addWidget(btnExit);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(gbDoc);
  layout->addWidget(gbDest);
  layout->addStretch();
  layout->addLayout(buttons);

  ActLoadFomFile = new QAction(QStringLiteral("Загрузить из файла"), this);
  ActLoadFomFile->setObjectName(QStringLiteral("ActLoadFomFile"));
  ActLoadFomFile->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
  ActLoadFomFile->setShortcutContext(Qt::WindowShortcut);
  addAction(ActLoadFomFile);
  OnExecute(ActLoadFomFile, [this] { loadFromFile(); });

  FS = new FormStorage(this);
  FS->setObjectName(QStringLiteral("FS"));

  setMinimumWidth(398);
  setFixedHeight(449);
  resize(460, 449);

  connect(cbEDocType, &QComboBox::currentIndexChanged, this, [this] { kindChanged(); });
  connect(cbEDocType, &QComboBox::activated, this, [this] { kindChosen(); });
  connect(cbDomenDest, &QComboBox::currentIndexChanged, this, [this] {
    registrar_->SetReceiverDomain(cbDomenDest->currentIndex() < 0 ? 0 : cbDomenDest->currentData().toInt());
  });
  connect(ComboUNK, &QComboBox::currentIndexChanged, this, [this](int index) {
    // A cleared selection falls back to the first code.
    if (index < 0 && ComboUNK->count() > 0) {
      ComboUNK->setCurrentIndex(0);
      return;
    }
    registrar_->SelectedOrganization = index;
  });
  connect(fedPath, &QLineEdit::textChanged, this, [this] { fileChanged(fedPath); });
  connect(EdFile2, &QLineEdit::textChanged, this, [this] { fileChanged(EdFile2); });
  connect(fedPath, &TButtonEdit::ButtonClick, this, [this] { chooseFile(fedPath, FileFilter); });
  connect(EdFile2, &TButtonEdit::ButtonClick, this, [this] { chooseFile(EdFile2, kConsigneeFilter); });
  connect(btnSave, &QPushButton::clicked, this, [this] {
    try {
      btnSaveClick();
    } catch (const std::exception& e) {
      HandleFormException(this, e);
    }
  });
  connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);

  fillControls();
  setSecondFileRow(false);
  lbPath->setText(QStringLiteral("Файл:"));
  updateSave();
}

TfrmRegEDoc::~TfrmRegEDoc() = default;

void TfrmRegEDoc::FormCreate() { FormServices::Instance().InitFormStorage(*FS); }

void TfrmRegEDoc::FormClose() { FS->SavePlacementQuietly(); }

void TfrmRegEDoc::fillControls() {
  TEDocRegistrar& r = *registrar_;
  edDate->setDateTime(r.DataModule().GetClock().now());

  QSignalBlocker kinds(cbEDocType);
  data::Query& list = r.ibqEDocDetail;
  for (list.First(); !list.Eof(); list.Next())
    cbEDocType->addItem(list.FieldByName(QStringLiteral("NAME")).AsString(),
                        list.FieldByName(QStringLiteral("EDOCCODE")).AsInteger());
  list.First();
  kinds.unblock();
  // The first kind is chosen as a caller would choose it: the list follows, the filter stays.
  if (cbEDocType->count() > 0) cbEDocType->setCurrentIndex(0);

  {
    QSignalBlocker domains(cbDomenDest);
    for (const TEDocRegistrar::Domain& d : r.Domains) cbDomenDest->addItem(d.Name, d.Code);
    cbDomenDest->setCurrentIndex(cbDomenDest->findData(r.ReceiverDomainCode));
  }
  edDTreasuryCode->setText(r.ReceiverTreasuryCode);
  edDUNN->setText(r.ReceiverUnn);
  edDOrgName->setText(r.ReceiverOrgName);
  edDOrganization->setText(r.ReceiverOrganization);
  edDFinId->setText(r.ReceiverFinId);

  {
    QSignalBlocker codes(ComboUNK);
    ComboUNK->addItems(r.OrganizationCodes);
    ComboUNK->setCurrentIndex(r.SelectedOrganization);
  }
  const bool several = ComboUNK->count() > 1;
  ComboUNK->setVisible(several);
  LbUNK->setVisible(several);
}

int TfrmRegEDoc::Kind() const { return cbEDocType->currentIndex() < 0 ? 0 : cbEDocType->currentData().toInt(); }

bool TfrmRegEDoc::FixKind(int kind) {
  const int index = cbEDocType->findData(kind);
  if (index < 0) {
    MsgBox(QStringLiteral("Нет разрешений для создания ЭД."), QString(), mb::OK | mb::ICONWARNING);
    return false;
  }
  cbEDocType->setCurrentIndex(index);
  cbEDocType->setEnabled(false);
  return true;
}

void TfrmRegEDoc::kindChanged() {
  // Whoever sets the kind, the card takes the signatures and the view of its own row.
  registrar_->LocateKind(Kind());
}

void TfrmRegEDoc::kindChosen() {
  const int kind = Kind();
  if (registrar_->LocateKind(kind)) {
    const QString filter = registrar_->FileFilterOfKind(kind);
    int domain = 0;
    if (registrar_->ibqEDocDetail.Active())
      domain = registrar_->ibqEDocDetail.FieldByName(QStringLiteral("DOMENCODETO")).AsInteger();
    cbDomenDest->setCurrentIndex(cbDomenDest->findData(domain));
    if (cbDomenDest->currentIndex() < 0) registrar_->SetReceiverDomain(0);
    if (filter != FileFilter) {
      fedPath->clear();
      fedPathDialogName_.clear();
    }
    FileFilter = filter;
  }
  setSecondFileRow(kind == 235);
}

void TfrmRegEDoc::setSecondFileRow(bool consignmentNote) {
  lbFile2->setVisible(consignmentNote);
  EdFile2->setVisible(consignmentNote);
  lbPath->setText(consignmentNote ? QStringLiteral("Файл грузоотправителя:") : QStringLiteral("Файл"));
  lbFile2->setText(consignmentNote ? QStringLiteral("Файл грузополучателя:") : QStringLiteral("Файл:"));
  // The label column takes the longer captions at once.
  gbDoc->layout()->activate();
  layout()->activate();
}

void TfrmRegEDoc::fileChanged(TButtonEdit* edit) {
  if (fileChanging_) return;
  fileChanging_ = true;
  const QString text = edit->text();
  const QString bare = WithoutQuotes(text);
  if (bare != text) edit->setText(bare);
  const QFileInfo first(fedPath->text());
  if (first.isFile() && first.size() > kMaxAttachedFileSize) {
    MsgBox(QStringLiteral("Размер вложенного файла превышает 10Mб.\r\nРекомендуется сканировать документы монохромном "
                          "(чёрно-белом) \n\rрежиме с разрешением в диапазоне 150-300 dpi или разделить документ на "
                          "части.\n\r"),
           QString(), mb::ICONWARNING);
    fedPath->clear();
  }
  fileChanging_ = false;
  updateSave();
}

void TfrmRegEDoc::chooseFile(TButtonEdit* edit, const QString& filter) {
  FileDialogRequest request;
  request.filter = filter;
  request.fileName = edit == fedPath ? (fedPathDialogName_.isEmpty() ? fedPath->text() : fedPathDialogName_) : edit->text();
  const auto chosen = ExecuteFileDialog(request);
  if (!chosen) return;
  if (edit == fedPath) fedPathDialogName_ = chosen->fileName;
  edit->setText(chosen->fileName);
}

void TfrmRegEDoc::updateSave() { btnSave->setEnabled(QFileInfo(fedPath->text()).isFile()); }

bool TfrmRegEDoc::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edNumber) {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->text() == QStringLiteral(" ")) return true;
    if (event->type() == QEvent::FocusOut) numberLeft();
  }
  return TOrvaneForm::eventFilter(watched, event);
}

void TfrmRegEDoc::numberLeft() {
  const qsizetype length = edNumber->text().size();
  if (length <= kMaxEDocNumberLength) return;
  MsgBox(QStringLiteral("Длина поля номер ") + QString::number(length) + QStringLiteral(" символов. Допустимо 128."),
         QString(), mb::OK);
  QTimer::singleShot(0, edNumber, [this] { edNumber->setFocus(); });
}

void TfrmRegEDoc::btnSaveClick() {
  const QString messages = ValidateFileName(fedPath->text());
  if (!messages.isEmpty()) {
    MsgBox(messages + QStringLiteral("\r\n\r\nУкажите корректное имя файла."), QString(), mb::ICONERROR);
    return;
  }
  StoredEDocId = RegisterEDoc();
  if (StoredEDocId != -1) accept();
}

int TfrmRegEDoc::RegisterEDoc() {
  TEDocEntry entry;
  entry.Number = edNumber->text();
  entry.Date = edDate->date();
  entry.Kind = Kind();
  entry.KindName = cbEDocType->currentText();
  entry.Path = fedPath->text();
  entry.Path2 = EdFile2->text();
  return registrar_->RegisterEDoc(entry);
}

int TfrmRegEDoc::RegisterEDocFile(const QString& fileName) { return registrar_->RegisterEDocFile(fileName); }

void TfrmRegEDoc::loadFromFile() {
  FileDialogRequest request;
  request.filter = QStringLiteral("EDI|*.EDI|*|*.*");
  // The platform's dialog takes the extension without "*.".
  request.defaultExt = QStringLiteral("EDI");
  request.initialDir = FS->ReadString(QLatin1String(kInitialDirKey));
  const auto chosen = ExecuteFileDialog(request);
  if (!chosen) return;
  FS->WriteString(QLatin1String(kInitialDirKey), QFileInfo(chosen->fileName).absolutePath());
  RegisterEDocFile(chosen->fileName);
}
