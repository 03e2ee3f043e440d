#include "mail/ui/dir_list.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QResizeEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/codec.h"
#include "common/process.h"
#include "common/program_folder.h"
#include "common/strutils.h"
#include "common/wait_cursor.h"
#include "core/app_settings.h"
#include "core/dm.h"
#include "core/form_services.h"
#include "core/form_storage.h"
#include "data/dataset_routines.h"
#include "mail/mail_listener.h"

namespace {

// The folder fields of a MAILPATH row, in the order of the folder nodes.
const char* const kFolderFields[] = {"MAILIN", "MAILOUT", "MAILARCH", "MAILERR"};
const char* const kFolderNames[] = {"Входной", "Выходной", "Архивный", "Ошибочный"};

QString unquoted(QString s) { return s.remove(u'"'); }

}  // namespace

bool IsOwnPacketName(const QString& fileName, const QString& ownerUnp, int treasuryCode) {
  const QString u = ownerUnp.trimmed(), t = QString::number(treasuryCode);
  const QString masks[] = {u'?' + u + QStringLiteral("????.") + t, u'?' + u + QStringLiteral("?????.") + t,
                           u'?' + t + QStringLiteral("?????.") + u, u'?' + t + QStringLiteral("????.") + u};
  for (const QString& m : masks)
    if (MatchWildcard(fileName, m)) return true;
  return false;
}

QString PacketKindLabel(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  QByteArray header;
  if (!ReadStreamToDelim(&f, QByteArray("\r\n\x78\x9c", 4), true, header)) return {};
  QString text = win1251::toUnicode(header);
  text.replace(u',', u'\n');
  for (const QString& line : text.split(u'\n')) {
    if (!line.contains(QLatin1String("DisplayName"))) continue;
    const int eq = line.indexOf(u'=');
    if (eq < 0) return {};
    return unquoted(line.mid(eq + 1)).trimmed();
  }
  return {};
}

QList<TMailDirEntry> ListMailFolder(const QString& folder, const QString& ownerUnp, int treasuryCode) {
  QList<TMailDirEntry> entries;
  const QString dir = unquoted(folder);
  if (dir.isEmpty() || !QDir(dir).exists()) return entries;
  QStringList files;
  FindMailFiles(dir, QStringLiteral("*.*"), files);
  for (const QString& path : files) {
    const QString name = QFileInfo(path).fileName();
    TMailDirEntry e{name, name};
    if (IsOwnPacketName(name, ownerUnp, treasuryCode)) {
      const QString kind = PacketKindLabel(path);
      if (!kind.isEmpty()) e.Text = name + u'(' + kind + u')';
    }
    entries.append(e);
  }
  return entries;
}

QString ShownMailFolder(const QString& stored) {
  if (stored.startsWith(QLatin1String(".\\")) || stored.startsWith(QLatin1String("./"))) {
    QString program = ProgramFolder();
    if (!program.endsWith(u'/')) program += u'/';
    QString rest = stored.mid(2);
    rest.replace(u'\\', u'/');
    return program + rest;
  }
  return stored;
}

// ------------------------------------------------------------------ the window

TfrmDirList::TfrmDirList(QWidget* owner) : TOrvaneForm(owner) {
  setWindowTitle(QStringLiteral("Просмотр каталогов"));
  resize(640, 420);
  ibqMailPath.Name = QStringLiteral("ibqMailPath");
  if (DM) {
    ibqMailPath.Database = &DM->IBDB;
    ibqMailPath.Transaction = &DM->IBTransactRead;
  }
  ibqMailPath.SetSQL(QStringList{
      QStringLiteral("select P.DOMENCODE ID, D.DOMENNAME NAME, P.MAILIN, P.MAILOUT, P.MAILARCH, P.MAILERR"),
      QStringLiteral("from MAILPATH P join DOMENTYPE D on (D.DOMENCODE = P.DOMENCODE)"),
      QStringLiteral("order by P.DOMENCODE")});

  auto* root = new QVBoxLayout(this);
  auto* domain = new QGroupBox(QStringLiteral("Домен:"), this);
  domain->setObjectName(QStringLiteral("GroupBox1"));
  auto* domainLayout = new QHBoxLayout(domain);
  cbDomen = new QComboBox(domain);
  cbDomen->setObjectName(QStringLiteral("cbDomen"));
  domainLayout->addWidget(cbDomen, 1);
  root->addWidget(domain);

  auto* middle = new QHBoxLayout();
  Panel3 = new QWidget(this);
  Panel3->setObjectName(QStringLiteral("Panel3"));
  Panel3->setFixedWidth(180);
  auto* folders = new QVBoxLayout(Panel3);
  folders->setContentsMargins(0, 0, 0, 0);
  folders->addWidget(new QLabel(QStringLiteral(" Каталоги:"), Panel3));
  tvDir = new QTreeWidget(Panel3);
  tvDir->setObjectName(QStringLiteral("tvDir"));
  tvDir->setHeaderHidden(true);
  tvDir->setRootIsDecorated(false);
  const QIcon folderIcon = QFileIconProvider().icon(QFileIconProvider::Folder);
  for (int i = 0; i < 4; ++i) {
    auto* node = new QTreeWidgetItem(tvDir, QStringList{QString::fromUtf8(kFolderNames[i])});
    node->setData(0, Qt::UserRole, i);
    node->setIcon(0, folderIcon);
  }
  folders->addWidget(tvDir, 1);
  middle->addWidget(Panel3);

  auto* files = new QVBoxLayout();
  files->addWidget(new QLabel(QStringLiteral(" Файлы:"), this));
  tlbFiles = new QListWidget(this);
  tlbFiles->setObjectName(QStringLiteral("tlbFiles"));
  tlbFiles->setSelectionMode(QAbstractItemView::ExtendedSelection);
  files->addWidget(tlbFiles, 1);
  edPath = new QLineEdit(this);
  edPath->setObjectName(QStringLiteral("edPath"));
  edPath->setReadOnly(true);
  files->addWidget(edPath);
  middle->addLayout(files, 1);
  root->addLayout(middle, 1);

  auto* buttons = new QHBoxLayout();
  bbOpenFolder = new QPushButton(QStringLiteral("Открыть каталог в проводнике"), this);
  bbOpenFolder->setObjectName(QStringLiteral("bbOpenFolder"));
  bbOpenFolder->setEnabled(false);
  BitBtn1 = new QPushButton(QStringLiteral("Перечитать"), this);
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  btExit = new QPushButton(QStringLiteral("Выход"), this);
  btExit->setObjectName(QStringLiteral("btExit"));
  buttons->addWidget(bbOpenFolder);
  buttons->addWidget(BitBtn1);
  buttons->addStretch(1);
  buttons->addWidget(btExit);
  root->addLayout(buttons);

  FormStor = new FormStorage(this);
  FormStor->setObjectName(QStringLiteral("FormStor"));
  connect(FormStor, &FormStorage::restored, this, [this] {
    Panel3->setFixedWidth(FormStor->ReadInteger(QStringLiteral("Panel3.Width"), Panel3->width()));
    const int domainIndex = FormStor->ReadInteger(QStringLiteral("cbDomen.ItemIndex"), cbDomen->currentIndex());
    if (domainIndex >= 0 && domainIndex < cbDomen->count()) cbDomen->setCurrentIndex(domainIndex);
    tvDirTag = qBound(0, FormStor->ReadInteger(QStringLiteral("tvDir.Tag"), tvDirTag), 3);
  });
  connect(FormStor, &FormStorage::saving, this, [this] {
    FormStor->WriteInteger(QStringLiteral("Panel3.Width"), Panel3->width());
    FormStor->WriteInteger(QStringLiteral("cbDomen.ItemIndex"), cbDomen->currentIndex());
    FormStor->WriteInteger(QStringLiteral("tvDir.Tag"), tvDirTag);
  });

  connect(cbDomen, qOverload<int>(&QComboBox::activated), this, [this] { cbDomenChange(); });
  connect(tvDir, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
    if (current) tvDirChange();
  });
  connect(edPath, &QLineEdit::textChanged, this, [this] { edPathChange(); });
  connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
  connect(bbOpenFolder, &QPushButton::clicked, this, [this] { bbOpenFolderClick(); });
  connect(tlbFiles, &QListWidget::itemDoubleClicked, this, [this] { tlbFilesDblClick(); });
  connect(btExit, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmDirList::~TfrmDirList() = default;

void TfrmDirList::FormCreate() {
  data::FillIdNameList(ibqMailPath, *cbDomen);
  if (cbDomen->currentIndex() < 0 && cbDomen->count() > 0) cbDomen->setCurrentIndex(0);
  ibqMailPath.Open();
  ibqMailPath.FetchAll();
  {
    const QSignalBlocker block(tvDir);
    tvDir->setCurrentItem(tvDir->topLevelItem(0));
  }
  FormServices::Instance().InitFormStorage(*FormStor);
  FormStor->SetActive(true);
}

void TfrmDirList::FormShow() {
  const int kept = tvDirTag;
  cbDomenChange();
  SelectFolder(kept);
}

void TfrmDirList::FormClose() { ibqMailPath.Close(); }

void TfrmDirList::moveToDomain() {
  if (!ibqMailPath.Active()) return;
  const QVariant id = cbDomen->currentData();
  if (id.isValid()) ibqMailPath.Locate(QStringLiteral("ID"), id);
}

void TfrmDirList::cbDomenChange() {
  moveToDomain();
  SelectFolder(0);
}

void TfrmDirList::SelectFolder(int index) {
  QTreeWidgetItem* node = tvDir->topLevelItem(qBound(0, index, 3));
  {
    const QSignalBlocker block(tvDir);
    tvDir->setCurrentItem(node);
  }
  tvDirChange();
}

void TfrmDirList::tvDirChange() {
  WaitCursor wait;
  const QTreeWidgetItem* node = tvDir->currentItem();
  if (!node) return;
  tvDirTag = node->data(0, Qt::UserRole).toInt();
  QString stored;
  if (ibqMailPath.Active() && !ibqMailPath.IsEmpty())
    stored = ibqMailPath.FieldByName(QLatin1String(kFolderFields[tvDirTag])).AsString();
  edPath->setText(ShownMailFolder(stored));
  edPathChange();
  tlbFiles->clear();
  Entries = DM ? ListMailFolder(ShownFolder(), DM->OwnerUnp, DM->TreasuryCode) : QList<TMailDirEntry>();
  const QFileIconProvider icons;
  for (const TMailDirEntry& e : Entries) {
    auto* item = new QListWidgetItem(icons.icon(QFileInfo(ShownFolder() + u'/' + e.FileName)), e.Text, tlbFiles);
    item->setData(Qt::UserRole, e.FileName);
  }
}

void TfrmDirList::BitBtn1Click() {
  if (!tvDir->currentItem()) {
    SelectFolder(0);
    return;
  }
  tvDirChange();
}

QString TfrmDirList::ShownFolder() const { return unquoted(edPath->text()); }

void TfrmDirList::edPathChange() {
  const QString folder = ShownFolder();
  bbOpenFolder->setEnabled(!folder.isEmpty() && QFileInfo(folder).isDir());
}

void TfrmDirList::bbOpenFolderClick() {
  // A folder that cannot be opened is not reported.
  Processes().openWithDefault(ResolveMailPath(ShownFolder()));
  tvDir->setFocus();
}

void TfrmDirList::tlbFilesDblClick() {
  const QString folder = ShownFolder();
  if (tlbFiles->count() == 0 || folder.isEmpty() || !QFileInfo(folder).isDir()) return;
  // The real file, also for an entry labelled with its kind; the desktop opens it with its
  // program and never runs a received file.
  for (const QListWidgetItem* item : tlbFiles->selectedItems())
    Processes().openWithDefault(QDir(folder).absoluteFilePath(item->data(Qt::UserRole).toString()));
}

void TfrmDirList::resizeEvent(QResizeEvent* event) {
  TOrvaneForm::resizeEvent(event);
  if (width() < Panel3->width()) Panel3->setFixedWidth(width() / 2);
}

void ShowMailFolders() {
  TFormPtr<TfrmDirList> w = CreateForm<TfrmDirList>(qApp->activeWindow());
  w->exec();
}
