#include "mail/ui/mail_doc_list.h"

#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QListView>
#include <QPainter>
#include <QVBoxLayout>

#include "common/colour.h"
#include "common/file_dialog.h"
#include "common/msgbox.h"
#include "common/process.h"
#include "core/app_settings.h"
#include "core/clock_wait.h"
#include "core/fileutils.h"
#include "mail/mail_data.h"
#include "mail/mail_listener.h"
#include "mail/mail_services_impl.h"
#include "mail/ui/show_rmess.h"

// ---------------------------------------------------------------- the wait for a moved file

bool MovedFileWait::Until(const std::function<bool()>& done) const {
  const ClockWait wait(clock_, pause_);
  const QDateTime start = clock_.now();
  // A clock that stands still still gives up once the pauses add up to the bound.
  qint64 paused = FirstPauseMs;
  wait.Wait(FirstPauseMs);
  for (;;) {
    if (done()) return true;
    if (qMax(paused, start.msecsTo(clock_.now())) >= GiveUpMs) return false;
    wait.Wait(PollMs);
    paused += PollMs;
  }
}

// ---------------------------------------------------------------- the rows

QColor MailDocListDelegate::RowColor(bool selected, bool focused) {
  if (!selected) return Qt::white;
  return focused ? ColorFromBGR(0xF6E0CB) : ColorFromBGR(0x00FFFF);
}

void MailDocListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  static const QFileIconProvider icons;
  const QString path = index.data(Qt::DisplayRole).toString();
  const QRect rect = option.rect;
  const bool selected = option.state & QStyle::State_Selected;
  const bool focused = option.state & QStyle::State_HasFocus;

  QPixmap picture(24, 24);
  picture.fill(Qt::white);
  {
    QPainter p(&picture);
    const QIcon icon = icons.icon(QFileInfo(path));
    p.drawPixmap(QRect(0, 0, 24, 24), icon.pixmap(QSize(32, 32)));
  }

  painter->save();
  painter->fillRect(rect, RowColor(selected, focused));
  painter->drawPixmap(rect.left() + 5, rect.top() + 3, picture);
  QFont font = option.font;
  font.setPointSize(9);
  painter->setFont(font);
  painter->setPen(Qt::black);
  painter->drawText(QRect(rect.left() + 24 + 10, rect.top() + 7, rect.width() - 34, rect.height() - 7),
                    Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, path);
  painter->restore();
}

QSize MailDocListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  return QSize(QStyledItemDelegate::sizeHint(option, index).width() + 34, RowHeight);
}

// ---------------------------------------------------------------- the window

TFrmMailDocList::TFrmMailDocList(TMailDocList& list, TMailListener* listener, QWidget* owner, const Clock& clock)
    : TOrvaneForm(owner), Model(list), Listener(listener), clock_(clock) {
  setObjectName(QStringLiteral("FrmMailDocList"));
  setWindowTitle(QStringLiteral("Список документов"));
  // Above every window, and shown without taking the focus from the work.
  setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setModal(false);
  resize(640, 240);

  auto* root = new QVBoxLayout(this);
  ListFiles = new QListView(this);
  ListFiles->setObjectName(QStringLiteral("ListFiles"));
  ListFiles->setModel(&Model);
  ListFiles->setItemDelegate(new MailDocListDelegate(ListFiles));
  ListFiles->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListFiles->setSelectionMode(QAbstractItemView::SingleSelection);
  ListFiles->setUniformItemSizes(true);
  root->addWidget(ListFiles, 1);

  auto* buttons = new QHBoxLayout;
  BtnCopy = new QPushButton(QStringLiteral("Перенести в архив и открыть"), this);
  BtnCopy->setObjectName(QStringLiteral("BtnCopy"));
  BtnMove = new QPushButton(QStringLiteral("Перенести"), this);
  BtnMove->setObjectName(QStringLiteral("BtnMove"));
  BtnExit = new QPushButton(QStringLiteral("Закрыть"), this);
  BtnExit->setObjectName(QStringLiteral("BtnExit"));
  for (QPushButton* b : {BtnCopy, BtnMove, BtnExit}) b->setAutoDefault(false);
  buttons->addWidget(BtnCopy);
  buttons->addWidget(BtnMove);
  buttons->addStretch(1);
  buttons->addWidget(BtnExit);
  root->addLayout(buttons);

  FileOp.setObjectName(QStringLiteral("FileOp"));
  FileOp.Operation = foMove;
  FileOp.Flags = fofFilesOnly | fofSimpleProgress | fofMultiDestFiles;
  MoveFile = [this](const QString& from, const QString& to) {
    FileOp.FilesFrom = from;
    FileOp.FilesTo = to;
    return FileOp.Execute();
  };

  connect(BtnCopy, &QPushButton::clicked, this, [this] { BtnCopyClick(); });
  connect(BtnMove, &QPushButton::clicked, this, [this] { BtnMoveClick(); });
  connect(BtnExit, &QPushButton::clicked, this, [this] { close(); });
  connect(ListFiles->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) {
            if (current.isValid()) Model.SelectedFile = current.data().toString();
          });
}

QString TFrmMailDocList::SelectedPath() const {
  const QModelIndex current = ListFiles->currentIndex();
  if (!current.isValid() || !ListFiles->selectionModel()->isSelected(current)) return {};
  return current.data().toString();
}

void TFrmMailDocList::SelectFirst() {
  if (!SelectedPath().isEmpty() || Model.rowCount() == 0) return;
  ListFiles->setCurrentIndex(Model.index(0));
}

void TFrmMailDocList::FormShow() { SelectFirst(); }

void TFrmMailDocList::ListChanged() {
  const int row = int(Model.stringList().indexOf(Model.SelectedFile));
  if (row >= 0 && !Model.SelectedFile.isEmpty()) ListFiles->setCurrentIndex(Model.index(row));
  SelectFirst();
  if (!Model.Visible) {
    hide();
    return;
  }
  if (!isVisible()) show();
  ListFiles->setFocus();
}

bool TFrmMailDocList::waitForMove(const QString& path, const std::function<bool()>& done) {
  if (MovedFileWait(clock_, WaitPause).Until(done)) return true;
  MsgBox(QStringLiteral("Не удалось переместить файл ") + path, QString(), mb::OK | mb::ICONERROR);
  return false;
}

void TFrmMailDocList::removeEntry(const QString& path) {
  const int row = int(Model.stringList().indexOf(path));
  if (row >= 0) Model.removeRows(row, 1);
  if (Model.SelectedFile == path) Model.SelectedFile.clear();
  SelectFirst();
  Model.Visible = Model.rowCount() > 0;
  if (!Model.Visible) hide();
}

void TFrmMailDocList::BtnCopyClick() {
  const QString path = SelectedPath();
  if (path.isEmpty()) return;
  if (!Listener || Listener->ArchivePath.trimmed().isEmpty()) {
    MsgBox(QStringLiteral("Не задан архивный каталог почты"), QString(), mb::OK | mb::ICONERROR);
    return;
  }
  const QString folder = IncludeSlash(ResolveMailPath(Listener->ArchivePath));
  QDir().mkpath(folder);
  const QString target = folder + QFileInfo(path).fileName();
  if (!MoveFile(path, target)) return;
  if (!waitForMove(path, [&target] { return QFileInfo::exists(target); })) return;
  Processes().openWithDefault(target);
  removeEntry(path);
}

void TFrmMailDocList::BtnMoveClick() {
  const QString path = SelectedPath();
  if (path.isEmpty()) return;
  const QFileInfo source(path);
  FileDialogRequest request;
  request.mode = FileDialogRequest::Save;
  request.filter = SvDlgFilter;
  request.fileName = source.fileName();
  const std::optional<FileDialogResult> chosen = ExecuteFileDialog(request);
  if (chosen && !chosen->fileName.isEmpty()) {
    // The chosen name takes the extension of the document.
    const QFileInfo to(chosen->fileName);
    QString name = to.fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot >= 0) name.truncate(dot);
    const qsizetype sourceDot = source.fileName().lastIndexOf(u'.');
    if (sourceDot >= 0) name += source.fileName().mid(sourceDot);
    const QString target = to.absoluteDir().filePath(name);
    if (MoveFile(path, target) && waitForMove(path, [&path] { return !QFileInfo::exists(path); })) removeEntry(path);
  }
  SelectFirst();
}

// ---------------------------------------------------------------- the module's one window

namespace {

QPointer<TFrmMailDocList>& theWindow() {
  static QPointer<TFrmMailDocList> window;
  return window;
}

// The program's mail services; the mail data module they make drives the document window.
class MailWindowServices : public OrvaneMailServices {
 public:
  void CreateMailData() override {
    OrvaneMailServices::CreateMailData();
    if (MailData) BindMailDocList(*MailData);
  }
};

}  // namespace

TFrmMailDocList* MailDocListWindow() { return theWindow().data(); }

void BindMailDocList(TMailData& data, const Clock& clock) {
  data.MailDocList.OnChanged = [&data, &clock](TMailDocList& list) {
    QPointer<TFrmMailDocList>& window = theWindow();
    if (!window) {
      if (!list.Visible) return;
      window = new TFrmMailDocList(list, data.Mail(), nullptr, clock);
      window->Create();
      QObject::connect(&data, &QObject::destroyed, [w = window] {
        if (w) TOrvaneForm::Free(w.data());
      });
    }
    window->ListChanged();
  };
}

void InstallMailDocListServices() {
  static MailWindowServices services;
  SetMailServices(&services);
  if (MailData) BindMailDocList(*MailData);
}
