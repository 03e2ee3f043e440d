#include "core/ui/options_window.h"

#include <QFontMetrics>
#include <QStyle>

#include <QCloseEvent>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>

#include "common/msgbox.h"
#include "core/app_settings.h"
#include "core/dm.h"
#include "core/form_services.h"
#include "core/log_thread.h"
#include "core/mail_services.h"
#include "core/ui/option_item.h"
#include "core/ui/sel_domen.h"
#include "core/ui/ui_errors.h"
#include "framework/ui/dm_mnu_grd_eh.h"

void SetUpTreasuryAccounts(data::Query& accounts, TDBGridEh& grid);
void OpenTreasuryAccounts(data::Query& accounts, const data::DataSet& row);

namespace {
constexpr int kTreasuryDomain = 24000;
const QString kCommon = QStringLiteral("Common");
const QString kUseSound = QStringLiteral("UseSound");

QLabel* BuddyLabel(const QString& text, QWidget* buddy, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setBuddy(buddy);
  return l;
}

QToolButton* Ellipsis(const char* name, QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QLatin1String(name));
  b->setText(QStringLiteral("..."));
  return b;
}
}  // namespace

TfrmOptions::TfrmOptions(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmOptions"));
  setWindowTitle(QStringLiteral("Установки"));
  pcOptions = new QTabWidget(this);
  pcOptions->setObjectName(QStringLiteral("pcOptions"));
  tsCommon = new QWidget;
  tsCommon->setObjectName(QStringLiteral("tsCommon"));
  tsMail = new QWidget;
  tsMail->setObjectName(QStringLiteral("tsMail"));
  pcOptions->addTab(tsCommon, QStringLiteral("Общие"));
  pcOptions->addTab(tsMail, QStringLiteral("Каталоги"));

  acApply = new QAction(QStringLiteral("Применить"), this);
  acApply->setObjectName(QStringLiteral("acApply"));
  acEditItem = new QAction(QStringLiteral("Карточка >>"), this);
  acEditItem->setObjectName(QStringLiteral("acEditItem"));
  acEditItem->setShortcut(QKeySequence(QStringLiteral("Ctrl+E")));
  acNewItem = new QAction(QStringLiteral("Добавить"), this);
  acNewItem->setObjectName(QStringLiteral("acNewItem"));
  acNewItem->setShortcut(QKeySequence(QStringLiteral("Ctrl+N")));
  addActions({acEditItem, acNewItem});

  // ---- "Общие": the main options with the treasury's accounts under each row.
  ibqMainOptions.Name = QStringLiteral("ibqMainOptions");
  ibqMainOptions.Database = &DM->IBDB;
  ibqMainOptions.Transaction = &DM->IBTransactWrite;
  ibqMainOptions.SetSQL(QStringLiteral(
      "select ID, UNN, BUDGET, FINID, BUDGETNAME, TREASURYCODE, TREASURYUNN, TREASURYNAME, ORGANIZATION, CRYPTDOC, "
      "CRYPTFILE, ENABLE from v_mainoptions order by UNN, BUDGET"));
  dsMainOptions.SetDataSet(&ibqMainOptions);
  dbgOptions = new TDBGridEh(tsCommon);
  dbgOptions->setObjectName(QStringLiteral("dbgOptions"));
  dbgOptions->SetReadOnly(true);
  dbgOptions->SetFooterRowCount(1);
  const struct {
    const char* field;
    QString title;
    int width;
  } optionColumns[] = {{"UNN", QStringLiteral("УНП"), 80},
                       {"FINID", QStringLiteral("ФО"), 55},
                       {"ORGANIZATION", QStringLiteral("Организ."), 60},
                       {"TREASURYCODE", QStringLiteral("Казн."), 45},
                       {"BUDGET", QStringLiteral("Бюджет"), 50},
                       {"BUDGETNAME", QStringLiteral("Наименование бюджета"), 170},
                       {"CRYPTDOC", QStringLiteral("ЭЦП документов"), 75},
                       {"CRYPTFILE", QStringLiteral("Шифр. файлов"), 75}};
  for (const auto& c : optionColumns) {
    TColumnEh* col = dbgOptions->Columns.Add();
    col->SetFieldName(QLatin1String(c.field));
    col->Title.Caption = c.title;
    col->Title.WordWrap = true;  // two title lines
    // Wide enough for the longest word of its title, which a line break cannot shorten.
    int width = c.width;
    const QFontMetrics title(dbgOptions->TitleFont());
    for (const QString& word : c.title.split(u' '))
      width = std::max(width, title.horizontalAdvance(word) + 2 * dbgOptions->style()->pixelMetric(QStyle::PM_HeaderMargin) + 4);
    col->SetWidth(width);
    if (QLatin1String(c.field).startsWith(QLatin1String("CRYPT"))) {
      col->SetAlignment(data::Alignment::Center);
      col->OnGetText = [](TColumnEh&, int, QString& text) {
        text = text.trimmed() == QLatin1String("1") ? QStringLiteral("☑") : QStringLiteral("☐");
      };
    }
  }
  dbgOptions->Columns[0]->Footer.ValueType = fvtCount;
  dbgOptions->SetDataSource(&dsMainOptions);
  dbgOptions->RowDetailPanel.SetActive(true);
  dbgOptions->RowDetailPanel.SetHeight(150);
  auto* detail = new QGroupBox(QStringLiteral("Казначейство:"), dbgOptions->RowDetailPanel.Panel());
  detail->setObjectName(QStringLiteral("gbTreasury"));
  edTreasuryName = new TDBEdit(detail);
  edTreasuryName->setObjectName(QStringLiteral("edTreasuryName"));
  edTreasuryName->SetDataSource(&dsMainOptions);
  edTreasuryName->SetDataField(QStringLiteral("TREASURYNAME"));
  edTreasuryName->SetReadOnly(true);
  dbgTreasuryAccounts = new TDBGridEh(detail);
  dbgTreasuryAccounts->setObjectName(QStringLiteral("dbgTreasuryAccounts"));
  SetUpTreasuryAccounts(ibqTreasurysAccounts, *dbgTreasuryAccounts);
  dsTreasurysAccounts.SetDataSet(&ibqTreasurysAccounts);
  dbgTreasuryAccounts->SetDataSource(&dsTreasurysAccounts);
  auto* detailForm = new QFormLayout(detail);
  detailForm->addRow(QStringLiteral("Наимен.:"), edTreasuryName);
  detailForm->addRow(dbgTreasuryAccounts);
  auto* panelLayout = new QVBoxLayout(dbgOptions->RowDetailPanel.Panel());
  panelLayout->setContentsMargins(2, 2, 2, 2);
  panelLayout->addWidget(detail);
  auto* cardButtons = new QHBoxLayout;
  auto* btnEditItem = new QPushButton(acEditItem->text(), tsCommon);
  btnEditItem->setObjectName(QStringLiteral("btnEditItem"));
  auto* btnNewItem = new QPushButton(acNewItem->text(), tsCommon);
  btnNewItem->setObjectName(QStringLiteral("btnNewItem"));
  connect(btnEditItem, &QPushButton::clicked, acEditItem, &QAction::trigger);
  connect(btnNewItem, &QPushButton::clicked, acNewItem, &QAction::trigger);
  connect(acEditItem, &QAction::changed, btnEditItem,
          [this, btnEditItem] { btnEditItem->setEnabled(acEditItem->isEnabled()); });
  cardButtons->addWidget(btnNewItem);
  cardButtons->addStretch();
  cardButtons->addWidget(btnEditItem);
  auto* commonLayout = new QVBoxLayout(tsCommon);
  commonLayout->addWidget(dbgOptions, 1);
  commonLayout->addLayout(cardButtons);

  // ---- "Каталоги": the mail folders per domain, the mail check and the sound.
  dsMailPath.SetDataSet(&DM->ibqMailPath);
  dbgMailPath = new TDBGridEh(tsMail);
  dbgMailPath->setObjectName(QStringLiteral("dbgMailPath"));
  dbgMailPath->SetReadOnly(true);
  TColumnEh* domain = dbgMailPath->Columns.Add();
  domain->SetFieldName(QStringLiteral("DOMENNAME"));
  domain->Title.Caption = QStringLiteral("Домен");
  domain->SetWidth(240);
  domain->OnGetCellParams = [](TColumnEh&, bool, TColCellParamsEh& params) {
    data::DataSet& paths = DM->ibqMailPath;
    const data::Field* code = paths.Active() ? paths.FindField(QStringLiteral("DOMENCODE")) : nullptr;
    if (code && paths.ViewValue(params.Row, *code).toInt() == kTreasuryDomain) params.Foreground = Qt::blue;
  };
  dbgMailPath->SetDataSource(&dsMailPath);
  lblDomenCode = new QLabel(tsMail);
  lblDomenCode->setObjectName(QStringLiteral("lblDomenCode"));
  btnFirst = new QToolButton(tsMail);
  btnFirst->setObjectName(QStringLiteral("btnFirst"));
  btnFirst->setText(QStringLiteral("|<"));
  btnLast = new QToolButton(tsMail);
  btnLast->setObjectName(QStringLiteral("btnLast"));
  btnLast->setText(QStringLiteral(">|"));
  btnAddDomen = new QToolButton(tsMail);
  btnAddDomen->setObjectName(QStringLiteral("btnAddDomen"));
  btnAddDomen->setText(QStringLiteral("+"));
  btnDelDomen = new QToolButton(tsMail);
  btnDelDomen->setObjectName(QStringLiteral("btnDelDomen"));
  btnDelDomen->setText(QStringLiteral("-"));
  auto folder = [&](TDBEdit*& edit, QToolButton*& button, const char* editName, const char* buttonName,
                    const char* field) {
    edit = new TDBEdit(tsMail);
    edit->setObjectName(QLatin1String(editName));
    edit->SetDataSource(&dsMailPath);
    edit->SetDataField(QLatin1String(field));
    button = Ellipsis(buttonName, tsMail);
    TDBEdit* target = edit;
    connect(button, &QToolButton::clicked, this, [this, target] { ChooseFolder(target); });
  };
  folder(edMailIn, btnMailIn, "edMailIn", "btnMailIn", "MAILIN");
  folder(edMailOut, btnMailOut, "edMailOut", "btnMailOut", "MAILOUT");
  folder(edMailArch, btnMailArch, "edMailArch", "btnMailArch", "MAILARCH");
  folder(edMailErr, btnMailErr, "edMailErr", "btnMailErr", "MAILERR");

  cdsMail.Name = QStringLiteral("cdsMail");
  cdsMail.AddFieldDef(QStringLiteral("CheckMail"), data::FieldType::Boolean);
  cdsMail.AddFieldDef(QStringLiteral("RefreshTime"), data::FieldType::Smallint);
  cdsMail.AddFieldDef(QStringLiteral("AllBudget"), data::FieldType::Boolean);
  cdsMail.CreateTable();
  cdsMail.Open();
  dsMail.SetDataSet(&cdsMail);
  chCheckMail = new TDBCheckBox(QString(), tsMail);
  chCheckMail->setObjectName(QStringLiteral("chCheckMail"));
  chAllBudget = new TDBCheckBox(QString(), tsMail);
  chAllBudget->setObjectName(QStringLiteral("chAllBudget"));
  for (TDBCheckBox* c : {chCheckMail, chAllBudget}) {
    c->ValueChecked = true;
    c->ValueUnchecked = false;
    c->SetDataSource(&dsMail);
  }
  chCheckMail->SetDataField(QStringLiteral("CheckMail"));
  chAllBudget->SetDataField(QStringLiteral("AllBudget"));
  edRefreshTime = new QSpinBox(tsMail);
  edRefreshTime->setObjectName(QStringLiteral("edRefreshTime"));
  edRefreshTime->setRange(0, 600);
  edRefreshTime->setSuffix(QStringLiteral(" мин"));
  connect(edRefreshTime, &QSpinBox::valueChanged, this, [this](int v) { RefreshTimeChanged(v); });
  ChBUseSound = new QCheckBox(QStringLiteral("Звук при получении сообщения"), tsMail);
  ChBUseSound->setObjectName(QStringLiteral("ChBUseSound"));
  FldDlg = new TFolderDialog(this);
  FldDlg->setObjectName(QStringLiteral("FldDlg"));
  FldDlg->Caption = QStringLiteral("Укажите каталог");

  auto* nav = new QHBoxLayout;
  nav->addWidget(btnFirst);
  nav->addWidget(btnLast);
  nav->addStretch();
  nav->addWidget(new QLabel(QStringLiteral("Код:"), tsMail));
  nav->addWidget(lblDomenCode);
  nav->addWidget(btnAddDomen);
  nav->addWidget(btnDelDomen);
  auto* folders = new QFormLayout;
  const struct {
    const char* label;
    TDBEdit* edit;
    QToolButton* button;
  } rows[] = {{"&Входной:", edMailIn, btnMailIn},
              {"В&ыходной:", edMailOut, btnMailOut},
              {"&Архивный:", edMailArch, btnMailArch},
              {"Для &ошибок:", edMailErr, btnMailErr}};
  for (const auto& r : rows) {
    auto* line = new QHBoxLayout;
    line->addWidget(r.edit, 1);
    line->addWidget(r.button);
    folders->addRow(BuddyLabel(QString::fromUtf8(r.label), r.edit, tsMail), line);
  }
  auto* check = new QFormLayout;
  check->addRow(BuddyLabel(QStringLiteral("&Проверять автоматически:"), chCheckMail, tsMail), chCheckMail);
  check->addRow(BuddyLabel(QStringLiteral("&Интервал автоматической проверки:"), edRefreshTime, tsMail), edRefreshTime);
  auto* allBudget = new QHBoxLayout;
  allBudget->addWidget(chAllBudget);
  allBudget->addWidget(new QLabel(QStringLiteral("(для бухгалтерии)"), tsMail));
  allBudget->addStretch();
  check->addRow(BuddyLabel(QStringLiteral("&Загрузка только тек.бюджета:"), chAllBudget, tsMail), allBudget);
  auto* mailLayout = new QVBoxLayout(tsMail);
  mailLayout->addWidget(dbgMailPath, 1);
  mailLayout->addLayout(nav);
  mailLayout->addLayout(folders);
  mailLayout->addLayout(check);
  mailLayout->addWidget(ChBUseSound);

  btnOK = new QPushButton(QStringLiteral("ОК"), this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  btnApply = new QPushButton(acApply->text(), this);
  btnApply->setObjectName(QStringLiteral("btnApply"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  buttons->addWidget(btnApply);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pcOptions, 1);
  layout->addLayout(buttons);
  resize(760, 560);

  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnApply, &QPushButton::clicked, acApply, &QAction::trigger);
  connect(acApply, &QAction::triggered, this, [this] { acApplyExecute(); });
  connect(acApply, &QAction::changed, btnApply, [this] { btnApply->setEnabled(acApply->isEnabled()); });
  connect(acEditItem, &QAction::triggered, this, [this] {
    if (ibqMainOptions.Active() && !ibqMainOptions.IsEmpty()) {
      EditOptionItem(ibqMainOptions.FieldByName(QStringLiteral("ID")).AsInteger());
      DM->RefreshDataSet(&ibqMainOptions);
    }
  });
  connect(acNewItem, &QAction::triggered, this, [this] {
    if (NewOptionItem()) DM->RefreshDataSet(&ibqMainOptions);
  });
  connect(btnFirst, &QToolButton::clicked, this, [] {
    if (DM->ibqMailPath.Active()) DM->ibqMailPath.First();
  });
  connect(btnLast, &QToolButton::clicked, this, [] {
    if (DM->ibqMailPath.Active()) DM->ibqMailPath.Last();
  });
  connect(btnAddDomen, &QToolButton::clicked, this, [this] { AddDomain(); });
  connect(btnDelDomen, &QToolButton::clicked, this, [this] { DeleteDomain(); });
  connect(pcOptions, &QTabWidget::currentChanged, this, [this](int i) { TabChanged(i); });
  for (TDBGridEh* g : {dbgOptions, dbgMailPath}) connect(g, &TDBGridEh::entered, this, [this, g] { AttachGrid(g); });
  dbgOptions->OnApplyFilter = [](TDBGridEh& grid) { TDMMnuGrdEh::ApplyGridFilter(grid); };
  dbgMailPath->OnApplyFilter = [](TDBGridEh& grid) { TDMMnuGrdEh::ApplyGridFilter(grid); };
  dsMainOptions.OnDataChange = [this](data::DataSource&, data::Field* field) {
    if (!field && ibqMainOptions.Active()) OpenTreasuryAccounts(ibqTreasurysAccounts, ibqMainOptions);
    UpdateActions();
  };
  dsMailPath.OnDataChange = [this](data::DataSource&, data::Field*) {
    data::DataSet& paths = DM->ibqMailPath;
    lblDomenCode->setText(paths.Active() && !paths.IsEmpty() ? paths.FieldByName(QStringLiteral("DOMENCODE")).AsString()
                                                             : QString());
    UpdateActions();
  };
  dsMailPath.OnStateChange = [this](data::DataSource&) { UpdateActions(); };
  dsMail.OnDataChange = [this](data::DataSource&, data::Field* field) {
    if (field) mailChanged_ = true;
    UpdateActions();
  };

  // Creation.
  pcOptions->setCurrentWidget(tsCommon);
  if (DM->IBTransactWrite.active()) DM->IBTransactWrite.commit();
  FillMailSettings();
  FormStor = new FormStorage(this);
  FormServices::Instance().InitFormStorage(*FormStor);
  for (TDBGridEh* g : {dbgOptions, dbgMailPath}) RestoreLayout(g);
  UpdateActions();
}

TfrmOptions::~TfrmOptions() {
  for (data::DataSource* s : {&dsMainOptions, &dsTreasurysAccounts, &dsMailPath, &dsMail}) s->SetDataSet(nullptr);
  ibqTreasurysAccounts.Close();
  ibqMainOptions.Close();
}

void TfrmOptions::FillMailSettings() {
  MailListenerSettings* mail = TreasuryListenerSettings();
  cdsMail.EmptyTable();
  cdsMail.Append();
  cdsMail.FieldByName(QStringLiteral("CheckMail")).SetValue(mail ? mail->GetAutoCheck() : false);
  cdsMail.FieldByName(QStringLiteral("RefreshTime")).SetAsInteger(mail ? mail->GetAutoCheckInterval() : 0);
  cdsMail.FieldByName(QStringLiteral("AllBudget")).SetValue(mail ? mail->GetAllBudget() : false);
  cdsMail.Post();
  // The field never shows 0; the stored value changes only when the user changes it.
  edRefreshTime->blockSignals(true);
  edRefreshTime->setValue(std::max(cdsMail.FieldByName(QStringLiteral("RefreshTime")).AsInteger(), 1));
  edRefreshTime->blockSignals(false);
  mailChanged_ = false;
}

void TfrmOptions::RefreshTimeChanged(int value) {
  if (value == 0) {
    edRefreshTime->setValue(1);  // comes back here with 1
    return;
  }
  if (cdsMail.State() == data::DataSetState::Browse) cdsMail.Edit();
  cdsMail.FieldByName(QStringLiteral("RefreshTime")).SetAsInteger(value);
}

void TfrmOptions::showEvent(QShowEvent* event) {
  if (!shown_) {
    shown_ = true;
    try {
      ShowData();
    } catch (const std::exception& e) {
      MsgBox(ErrorText(e), QString(), mb::ICONERROR);
    }
  }
  QDialog::showEvent(event);
}

void TfrmOptions::ShowData() {
  shown_ = true;
  ibqMainOptions.Close();
  ibqMainOptions.Open();
  ibqMainOptions.FetchAll();
  ibqMainOptions.Locate(QStringLiteral("BUDGET;UNN"), {DM->Budget, DM->OwnerUnp}, data::LocateOptions{true, false});
  OpenTreasuryAccounts(ibqTreasurysAccounts, ibqMainOptions);
  DM->RefreshDataSet(&DM->ibqMailPath);
  const QString sound =
      AppIni ? AppIni->ReadString(kCommon, kUseSound, QStringLiteral("False")) : QStringLiteral("False");
  ChBUseSound->setChecked(sound.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0);
  UpdateActions();
}

bool TfrmOptions::HasChanges() const {
  const data::CachedDataSet& paths = DM->ibqMailPath;
  const bool pathChanges = paths.Active() && (paths.Modified() || paths.State() == data::DataSetState::Edit ||
                                              paths.State() == data::DataSetState::Insert || paths.UpdatesPending());
  const bool mailChanges = mailChanged_ || cdsMail.State() != data::DataSetState::Browse;
  const bool optionChanges = ibqMainOptions.Active() && ibqMainOptions.State() != data::DataSetState::Browse;
  return pathChanges || mailChanges || optionChanges;
}

void TfrmOptions::UpdateActions() {
  acApply->setEnabled(HasChanges());
  acEditItem->setEnabled(ibqMainOptions.Active() && !ibqMainOptions.IsEmpty());
}

bool TfrmOptions::CheckFolderEdit(TDBEdit* edit) {
  const data::DataSet* ds = edit->DataSource() ? edit->DataSource()->GetDataSet() : nullptr;
  if (!ds || !ds->Active() || ds->IsEmpty()) return true;
  const QString folder = ResolveMailPath(edit->text());
  if (!folder.trimmed().isEmpty() && (QFileInfo(folder).isDir() || QDir().mkpath(folder))) return true;
  const QString text = QStringLiteral("Невозможно создать директорию: ") + edit->text();
  if (MainLog) MainLog->AddError(text);
  MsgBox(text, QString(), mb::ICONERROR);
  return false;
}

bool TfrmOptions::CheckMailFolders() {
  for (TDBEdit* e : {edMailIn, edMailOut, edMailArch, edMailErr})
    if (!CheckFolderEdit(e)) return false;
  return true;
}

bool TfrmOptions::acApplyExecute() {
  CheckMailFolders();
  data::CachedDataSet& paths = DM->ibqMailPath;
  MailListenerSettings* mail = TreasuryListenerSettings();
  if (paths.Active() && (paths.Modified() || paths.State() != data::DataSetState::Browse || paths.UpdatesPending())) {
    try {
      if (paths.State() != data::DataSetState::Browse) paths.Post();
      paths.ApplyUpdates(DM->IBTransactWrite);
    } catch (const std::exception& e) {
      // The edits stay cached; nothing else is written.
      MsgBox(ErrorText(e), QString(), mb::ICONERROR);
      UpdateActions();
      return false;
    }
    DM->RefreshDataSet(&paths);
    if (mail && paths.Locate(QStringLiteral("DOMENCODE"), kTreasuryDomain)) {
      const auto value = [&](const char* name) { return paths.FieldByName(QLatin1String(name)).AsString(); };
      mail->SetInFolders({value("MAILIN")});
      mail->SetOutFolders({value("MAILOUT")});
      mail->SetArchivePath(value("MAILARCH"));
      mail->SetErrorPath(value("MAILERR"));
    }
  }
  if (mailChanged_ || cdsMail.State() != data::DataSetState::Browse) {
    if (cdsMail.State() != data::DataSetState::Browse) cdsMail.Post();
    if (mail) {
      mail->SetAutoCheck(cdsMail.FieldByName(QStringLiteral("CheckMail")).AsBoolean());
      bool ok = false;
      const int minutes = cdsMail.FieldByName(QStringLiteral("RefreshTime")).AsString().toInt(&ok);
      mail->SetAutoCheckInterval(ok ? minutes : 60);
      mail->SetAllBudget(cdsMail.FieldByName(QStringLiteral("AllBudget")).AsBoolean());
      mail->SaveSettings();
    }
    mailChanged_ = false;
  }
  DM->SelectBudget(DM->Budget);
  if (AppIni)
    AppIni->WriteString(kCommon, kUseSound,
                        ChBUseSound->isChecked() ? QStringLiteral("True") : QStringLiteral("False"));
  UpdateActions();
  return true;
}

void TfrmOptions::btnOKClick() {
  if (!CheckMailFolders()) return;
  if (acApplyExecute()) accept();
}

void TfrmOptions::ChooseFolder(TDBEdit* edit) {
  FldDlg->Directory = ResolveMailPath(edit->text());
  if (!FldDlg->Execute()) return;
  data::CachedDataSet& paths = DM->ibqMailPath;
  if (!paths.Active() || paths.IsEmpty()) return;
  if (paths.State() == data::DataSetState::Browse) paths.Edit();
  paths.FieldByName(edit->DataField()).SetAsString(FldDlg->Directory);
}

void TfrmOptions::PathNewRecord(data::DataSet& paths) {
  paths.FieldByName(QStringLiteral("MAILIN")).SetAsString(QStringLiteral(".\\MailIn"));
  paths.FieldByName(QStringLiteral("MAILOUT")).SetAsString(QStringLiteral(".\\MailOut"));
  paths.FieldByName(QStringLiteral("MAILARCH")).SetAsString(QStringLiteral(".\\MailArchive"));
  paths.FieldByName(QStringLiteral("MAILERR")).SetAsString(QStringLiteral(".\\MailErr"));
}

void TfrmOptions::PathBeforeDelete(data::DataSet& paths) {
  if (paths.FieldByName(QStringLiteral("DOMENCODE")).AsInteger() == kTreasuryDomain) throw SilentRefusal{};
}

void TfrmOptions::AddDomain() {
  TfrmSelDomen picker(this);
  if (picker.exec() != QDialog::Accepted || picker.DomenCode() == 0) return;
  const int code = picker.DomenCode();
  const QString name = picker.QrDomens.FieldByName(QStringLiteral("DOMENNAME")).AsString();
  data::CachedDataSet& paths = DM->ibqMailPath;
  dbgMailPath->setEnabled(false);
  struct Enable {
    QWidget* w;
    ~Enable() { w->setEnabled(true); }
  } enable{dbgMailPath};
  try {
    if (paths.State() != data::DataSetState::Browse) paths.Post();
    paths.Append();
    paths.FieldByName(QStringLiteral("DOMENCODE")).SetAsInteger(code);
    paths.FieldByName(QStringLiteral("DOMENNAME")).SetAsString(name);
    paths.Post();
    paths.ApplyUpdates(DM->IBTransactWrite);
    paths.Close();
    paths.Open();
    paths.Locate(QStringLiteral("DOMENCODE"), code);
  } catch (const std::exception& e) {
    MsgBox(ErrorText(e), QString(), mb::ICONERROR);
  }
  UpdateActions();
}

void TfrmOptions::DeleteDomain() {
  data::CachedDataSet& paths = DM->ibqMailPath;
  if (!paths.Active() || paths.IsEmpty()) return;
  if (MsgBox(QStringLiteral("Удалить запись?"), QString(), mb::OKCANCEL | mb::ICONQUESTION) != mb::IDOK) return;
  try {
    paths.Delete();
  } catch (const SilentRefusal&) {
  }
  UpdateActions();
}

void TfrmOptions::AttachGrid(TDBGridEh* grid) {
  if (!DMMnuGrdEh || DMMnuGrdEh->CurrentGrid == grid) return;
  if (grid == dbgOptions && dbgOptions->RowDetailPanel.Visible()) {
    // While a row's details are open the grid has no menu.
    dbgOptions->SetPopupMenu(nullptr);
    return;
  }
  DMMnuGrdEh->AttachGrid(grid, nullptr, {}, {}, {}, QString());
  DMMnuGrdEh->CurrentGrid = grid;
}

void TfrmOptions::SaveLayout(TDBGridEh* grid) {
  if (!DMMnuGrdEh || !grid->DataSet()) return;
  DMMnuGrdEh->SaveColumns(TDMMnuGrdEh::GetFormKey(this) + u'_' + grid->DataSet()->Name, grid);
  DMMnuGrdEh->SaveGridOptions(this, grid, QString(), FormStor);
}

void TfrmOptions::RestoreLayout(TDBGridEh* grid) {
  if (!DMMnuGrdEh || !grid->DataSet()) return;
  DMMnuGrdEh->ApplyColumnLayout(TDMMnuGrdEh::GetFormKey(this) + u'_' + grid->DataSet()->Name, grid);
  DMMnuGrdEh->LoadGridOptions(this, grid, QString(), FormStor);
}

void TfrmOptions::TabChanged(int index) {
  TDBGridEh* left = tab_ == 0 ? dbgOptions : dbgMailPath;
  TDBGridEh* entered = index == 0 ? dbgOptions : dbgMailPath;
  SaveLayout(left);
  RestoreLayout(entered);
  AttachGrid(entered);
  if (entered->isEnabled() && entered->isVisible()) entered->setFocus();
  tab_ = index;
}

void TfrmOptions::CloseQuery() {
  if (closed_) return;
  closed_ = true;
  for (TDBGridEh* g : {dbgOptions, dbgMailPath}) SaveLayout(g);
  dsMainOptions.SetDataSet(nullptr);
  ibqTreasurysAccounts.Close();
  ibqMainOptions.Close();
  DM->ibqDomen.Close();
  try {
    DM->ReloadMailPaths();
  } catch (const std::exception& e) {
    MsgBox(ErrorText(e), QString(), mb::ICONERROR);
  }
}

void TfrmOptions::closeEvent(QCloseEvent* event) {
  CloseQuery();
  QDialog::closeEvent(event);
}

void TfrmOptions::done(int result) {
  CloseQuery();
  QDialog::done(result);
}

bool ShowOptions() {
  data::CachedDataSet& paths = DM->ibqMailPath;
  paths.OnNewRecord = [](data::DataSet& ds) { TfrmOptions::PathNewRecord(ds); };
  paths.BeforeDelete = [](data::DataSet& ds) { TfrmOptions::PathBeforeDelete(ds); };
  struct Remove {
    data::CachedDataSet& p;
    ~Remove() {
      p.OnNewRecord = nullptr;
      p.BeforeDelete = nullptr;
    }
  } remove{paths};
  TfrmOptions w;
  return w.exec() == QDialog::Accepted;
}
