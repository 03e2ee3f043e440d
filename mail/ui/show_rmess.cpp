#include "mail/ui/show_rmess.h"

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>
#include <stdexcept>

#include "common/colour.h"
#include "common/file_dialog.h"
#include "common/rtf_reader.h"
#include "common/wait_cursor.h"
#include "core/db_facts.h"
#include "core/dm.h"
#include "core/dm_events.h"
#include "core/fileutils.h"
#include "core/form_services.h"
#include "core/form_storage.h"
#include "core/window_openers.h"
#include "framework/ui/dbgrid_eh.h"
#include "framework/ui/dbgrid_eh_list.h"
#include "framework/ui/dm_mnu_grd_eh.h"
#include "mail/ui/message_form_slots.h"
#include "mail/ui/message_statements.h"

namespace {

constexpr int kBodyDelayMs = 300;
constexpr int kTickMs = 50;
constexpr std::uint32_t kReadRowColour = 0xE7FFE7;

db::Database& MessageDatabase() {
  if (!DM) throw std::runtime_error("Нет соединения с базой данных");
  return DM->IBDB;
}

QString Moment(const data::Field* f) {
  return f && !f->IsNull() ? f->AsDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")) : QString();
}

}  // namespace

TFormShowRMess::TFormShowRMess(QWidget* owner, const Clock& clock)
    : TOrvaneForm(owner),
      IBTransactMess(MessageDatabase(), {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")}),
      IBTransactTemp(MessageDatabase(), {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")}),
      clock_(clock),
      bodyTimer_(clock) {
  resize(560, 420);
  FillMessageLists(ListCol);
  QrRMess.Name = QStringLiteral("QrRMess");
  QrRMess.Database = &DM->IBDB;
  QrRMess.Transaction = &IBTransactMess;
  QrRMess.BeforeOpen = [this](data::DataSet&) { CommitIfActive(IBTransactMess); };
  // Every column's title is its field's name.
  QrRMess.AfterOpen = [](data::DataSet& ds) {
    for (int i = 0; i < ds.FieldCount(); ++i) ds.GetField(i)->SetDisplayLabel(ds.GetField(i)->FieldName());
  };
  DSRMess.SetDataSet(&QrRMess);
  DSRMess.OnDataChange = [this](data::DataSource&, data::Field* field) {
    if (!field) DSRMessDataChange();
  };
  QrData.Name = QStringLiteral("QrData");
  QrData.Database = &DM->IBDB;
  QrData.Transaction = &IBTransactMess;
  QrData.AfterOpen = [this](data::DataSet& ds) { QrDataAfterOpen(ds); };
  QrTemp.Name = QStringLiteral("QrTemp");
  QrTemp.Database = &DM->IBDB;
  QrTemp.Transaction = &IBTransactTemp;
  QrTemp.AfterOpen = [this](data::DataSet& ds) { QrDataAfterOpen(ds); };

  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  Splitter1 = new QSplitter(Qt::Vertical, this);
  Splitter1->setObjectName(QStringLiteral("Splitter1"));
  Splitter1->setChildrenCollapsible(false);
  root->addWidget(Splitter1, 1);

  PnlListMess = new QWidget(Splitter1);
  PnlListMess->setObjectName(QStringLiteral("PnlListMess"));
  auto* listLayout = new QVBoxLayout(PnlListMess);
  listLayout->setContentsMargins(0, 0, 0, 0);
  GrdMess = new TDBGridEh(PnlListMess);
  GrdMess->setObjectName(QStringLiteral("GrdMess"));
  GrdMess->SetDataSource(&DSRMess);
  GrdMess->SetReadOnly(true);
  GrdMess->SetOptions((GrdMess->Options() & ~dgEditing) | dgRowSelect | dgAlwaysShowSelection);
  listLayout->addWidget(GrdMess);

  PnlMess = new QWidget(Splitter1);
  PnlMess->setObjectName(QStringLiteral("PnlMess"));
  auto* messLayout = new QVBoxLayout(PnlMess);
  messLayout->setContentsMargins(2, 2, 2, 2);
  RichEd = new QTextEdit(PnlMess);
  RichEd->setObjectName(QStringLiteral("RichEd"));
  RichEd->setReadOnly(true);
  messLayout->addWidget(RichEd, 1);
  auto* buttons = new QHBoxLayout();
  ActSaveToFile = new QAction(style()->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("Сохранить в файл"), this);
  ActSaveToFile->setObjectName(QStringLiteral("ActSaveToFile"));
  ActSaveToFile->setToolTip(QStringLiteral("Сохранить в файл"));
  BtnSave = new QToolButton(PnlMess);
  BtnSave->setObjectName(QStringLiteral("BtnSave"));
  BtnSave->setDefaultAction(ActSaveToFile);
  buttons->addWidget(BtnSave);
  ImageWarn = new QLabel(PnlMess);
  ImageWarn->setObjectName(QStringLiteral("ImageWarn"));
  ImageWarn->setToolTip(QStringLiteral("Важно !!!"));
  ImageWarn->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(24, 24));
  ImageWarn->hide();
  buttons->addWidget(ImageWarn);
  buttons->addStretch(1);
  ActRead = new QAction(QStringLiteral("Прочитано"), this);
  ActRead->setObjectName(QStringLiteral("ActRead"));
  BtnRead = new QPushButton(PnlMess);
  BtnRead->setObjectName(QStringLiteral("BtnRead"));
  BindButtonToAction(BtnRead, ActRead);
  buttons->addWidget(BtnRead);
  messLayout->addLayout(buttons);
  Splitter1->setStretchFactor(0, 1);
  Splitter1->setStretchFactor(1, 1);

  StBar = new QStatusBar(this);
  StBar->setObjectName(QStringLiteral("StBar"));
  StBar->setSizeGripEnabled(false);
  for (int i = 0; i < 4; ++i) {
    auto* panel = new QLabel(StBar);
    panel->setObjectName(QStringLiteral("StBarPanel%1").arg(i));
    StBar->addWidget(panel, i == 3 ? 1 : 0);
    StatusPanels.append(panel);
  }
  root->addWidget(StBar);

  FormStor = new FormStorage(this);
  FormStor->setObjectName(QStringLiteral("FormStor"));
  connect(FormStor, &FormStorage::saving, this, [this] { FormStorSavePlacement(); });
  connect(FormStor, &FormStorage::restored, this, [this] {
    SvDlgInitialDir = FormStor->ReadString(QStringLiteral("SvDlg.InitialDir"), SvDlgInitialDir);
    if (ListVisible()) setListHeight(FormStor->ReadInteger(QStringLiteral("PnlListMess.Height"), listHeight()));
  });
  GridList = new TDBGridEhList(this);

  OnExecute(ActRead, [this] { ConfirmRead(); });
  OnExecute(ActSaveToFile, [this] { ActSaveToFileExecute(); });
  GrdMess->OnEnter = [this](TDBGridEh&) { GrdMessEnter(); };
  ticker_.setInterval(kTickMs);
  connect(&ticker_, &QTimer::timeout, this, [this] { Tick(); });
}

TFormShowRMess::~TFormShowRMess() {
  ticker_.stop();
  MessageForms().Release(Slot);
  DSRMess.SetDataSet(nullptr);
}

void TFormShowRMess::FormCreate() {
  FormServices::Instance().InitFormStorage(*FormStor);
  FormStor->SetActive(false);
  Slot = -1;
  GridList->AddGrid(GrdMess);
  ReadDone = Closing = BodyLoaded = false;
  setWindowFont(GrdMess->font().pointSize());
  SetStatusWidths();
}

// ------------------------------------------------------------------ loading

void TFormShowRMess::LoadByUnn(const QString& unn) {
  Unn = unn;
  openMessages(MessagesByUnn(ListCol, unn, DM->CurrentUserName()));
}

void TFormShowRMess::LoadById(int id) {
  MessageId = id;
  openMessages(MessageById(ListCol, id));
}

void TFormShowRMess::openMessages(const LoggedStatement& statement) {
  lastStatement_ = statement;
  QrRMess.Close();
  DM->LogStatement(statement.LogText());
  statement.ApplyTo(QrRMess);
  QrRMess.Open();
  if (GrdMess->Columns.DefaultColumns()) {
    // Columns of the grid's own, so that each row's colours and a kept layout stay with them.
    GrdMess->Columns.BeginUpdate();
    GrdMess->Columns.RebuildColumns();
    for (const auto& c : GrdMess->Columns) {
      c->Title.TitleButton = true;
      c->OnGetCellParams = [this](TColumnEh&, bool, TColCellParamsEh& params) { GrdMessGetCellParams(params); };
    }
    GrdMess->Columns.EndUpdate();
    if (DMMnuGrdEh) DMMnuGrdEh->RestoreGridMerged(this, GrdMess, true, FormStor);
  }
  GridList->SetColumnSort(TDMMnuGrdEh::FindColumn(GrdMess, QStringLiteral("DATE_RECEPTION")), smDownEh);
}

void TFormShowRMess::DSRMessDataChange() {
  const data::Field* id = QrRMess.Active() ? QrRMess.FindField(QStringLiteral("ID")) : nullptr;
  const QVariant current = id && !QrRMess.IsEmpty() ? id->Value() : QVariant();
  if (current == lastShownId_ && current.isValid()) return;
  lastShownId_ = current;
  if (current.isValid()) {
    setStatus(0, QStringLiteral("Создано: ") + Moment(QrRMess.FindField(QStringLiteral("DATE_CREATE"))));
    setStatus(1, QStringLiteral("Получено: ") + Moment(QrRMess.FindField(QStringLiteral("DATE_RECEPTION"))));
    const data::Field* warn = QrRMess.FindField(QStringLiteral("WARN"));
    setStatus(2, warn && !warn->IsNull() && warn->AsInteger() == 1 ? QStringLiteral("Важно !!!") : QString());
  }
  // The body waits until the user stops moving through the list.
  bodyTimer_.Stop();
  bodyTimer_.Start(kBodyDelayMs);
  ticker_.start();
}

void TFormShowRMess::Tick() {
  if (bodyTimer_.Due()) TimerTimer();
}

void TFormShowRMess::TimerTimer() {
  BodyLoaded = false;
  bodyTimer_.Stop();
  ticker_.stop();
  if (Closing) return;
  if (!QrRMess.Active() || QrRMess.IsEmpty()) {
    clearBody();
    QrData.Close();
    return;
  }
  const LoggedStatement body = MessageBody(QrRMess.FieldByName(QStringLiteral("ID")).AsInteger());
  DM->LogStatement(body.LogText());
  body.ApplyTo(QrData);
  QrData.Open();
}

void TFormShowRMess::QrDataAfterOpen(data::DataSet& ds) {
  const data::Field* body = ds.FindField(QStringLiteral("DATA"));
  if (ds.IsEmpty() || !body || body->IsNull()) {
    clearBody();
    QrData.Close();
  } else {
    bodyBytes_ = body->AsBytes();
    LoadRtf(*RichEd->document(), bodyBytes_);
    if (QrRMess.Active() && !QrRMess.IsEmpty()) {
      const data::Field* bg = QrRMess.FindField(QStringLiteral("BGCOLOR"));
      if (bg && !bg->IsNull()) {
        QPalette p = RichEd->palette();
        p.setColor(QPalette::Base, ColorFromBGR(std::uint32_t(bg->AsInteger())));
        RichEd->setPalette(p);
      }
      const data::Field* warn = QrRMess.FindField(QStringLiteral("WARN"));
      if (warn && !warn->IsNull()) ImageWarn->setVisible(warn->AsInteger() == 1);
    }
  }
  BodyLoaded = true;
  UpdateActions();
}

void TFormShowRMess::clearBody() {
  RichEd->clear();
  bodyBytes_.clear();
}

bool TFormShowRMess::BodyHasLines() const { return !RichEd->document()->isEmpty(); }

// ------------------------------------------------------------------ confirming

void TFormShowRMess::ConfirmRead() {
  const data::Field* idField = QrRMess.Active() && !QrRMess.IsEmpty() ? QrRMess.FindField(QStringLiteral("ID")) : nullptr;
  if (!idField) return;
  const int id = idField->AsInteger();
  const QString computer = DM->ComputerName();
  const QString user = DM->CurrentUserName();
  try {
    QrTemp.Close();
    CommitIfActive(IBTransactTemp);
    const LoggedStatement count = CountReadRecords(id, computer, user);
    DM->LogStatement(count.LogText());
    count.ApplyTo(QrTemp);
    QrTemp.Open();
    const int recorded = QrTemp.GetField(0)->AsInteger();
    QrTemp.Close();
    CommitIfActive(IBTransactTemp);
    if (recorded != 0) {
      openMessages(LoggedStatement(lastStatement_));
      QrRMess.Locate(QStringLiteral("ID"), id);
    } else {
      const LoggedStatement insert = InsertReadRecord(id, clock_.now(), computer, user);
      DM->LogStatement(insert.LogText());
      insert.ApplyTo(QrTemp);
      QrTemp.ExecSQL();
      IBTransactTemp.commit();
    }
  } catch (...) {
    if (IBTransactTemp.active()) IBTransactTemp.rollback();
    throw;
  }
  if (ListVisible()) {
    bodyTimer_.Start(kBodyDelayMs);
    ticker_.start();
  } else {
    ReadDone = true;
    if (!Closing) close();
  }
}

// ------------------------------------------------------------------ actions

void TFormShowRMess::UpdateActions() {
  ActRead->setEnabled(QrRMess.Active() && BodyHasLines());
  ActSaveToFile->setEnabled(BodyHasLines());
}

void TFormShowRMess::ActSaveToFileExecute() {
  FileDialogRequest request;
  request.mode = FileDialogRequest::Save;
  request.filter = QStringLiteral("*.rtf|*.rtf|Все файлы|*.*");
  request.initialDir = SvDlgInitialDir;
  request.defaultExt = QStringLiteral("rtf");
  const auto chosen = ExecuteFileDialog(request);
  if (!chosen) return;
  // The body as it came, byte for byte.
  WriteFileAtomically(chosen->fileName, bodyBytes_);
  SvDlgInitialDir = QFileInfo(chosen->fileName).absolutePath();
}

void TFormShowRMess::GrdMessGetCellParams(TColCellParamsEh& params) {
  if (!QrRMess.Active() || params.Row < 0) return;
  const data::Field* read = QrRMess.FindField(QStringLiteral("DATE_READ"));
  const data::Field* warn = QrRMess.FindField(QStringLiteral("WARN"));
  const QVariant readAt = read ? QrRMess.ViewValue(params.Row, *read) : QVariant();
  params.Background = readAt.isValid() && !readAt.isNull() ? ColorFromBGR(kReadRowColour) : QColor(Qt::white);
  const QVariant important = warn ? QrRMess.ViewValue(params.Row, *warn) : QVariant();
  params.Foreground = important.isValid() && !important.isNull() && important.toInt() == 1 ? QColor(Qt::red) : QColor(Qt::black);
}

void TFormShowRMess::GrdMessEnter() {
  if (!DMMnuGrdEh || DMMnuGrdEh->CurrentGrid == GrdMess) return;
  DMMnuGrdEh->AttachGrid(
      GrdMess, nullptr,
      [this](QObject*) { DMMnuGrdEh->NAddFilter->setEnabled(!bodyTimer_.Enabled() && BodyLoaded); }, nullptr,
      [this](QObject* item) {
        if (item == DMMnuGrdEh->NFontSmall || item == DMMnuGrdEh->NFontMedium || item == DMMnuGrdEh->NFontLarge) {
          setWindowFont(GrdMess->font().pointSize());
          SetStatusWidths();
        } else if (item == DMMnuGrdEh->NSelectCols) {
          DMMnuGrdEh->SaveGrid(this, GrdMess, true, FormStor);
          DMMnuGrdEh->RestoreGridMerged(this, GrdMess, true, FormStor);
        }
      },
      QString());
}

void TFormShowRMess::FormStorSavePlacement() {
  if (DMMnuGrdEh) DMMnuGrdEh->SaveGrid(this, GrdMess, true, FormStor);
  if (ListVisible()) FormStor->WriteInteger(QStringLiteral("PnlListMess.Height"), listHeight());
  FormStor->WriteString(QStringLiteral("SvDlg.InitialDir"), SvDlgInitialDir);
}

// ------------------------------------------------------------------ layout

void TFormShowRMess::SetListVisible(bool visible) { PnlListMess->setVisible(visible); }

bool TFormShowRMess::ListVisible() const { return !PnlListMess->isHidden(); }

void TFormShowRMess::SetStatusWidths() {
  // At least that wide; a wider face than the one the width was made for still shows the whole moment.
  const int width = 21 * qMax(1, font().pointSize());
  for (int i : {0, 1}) StatusPanels[i]->setMinimumWidth(width);
}

void TFormShowRMess::setStatus(int panel, const QString& text) { StatusPanels[panel]->setText(text); }

void TFormShowRMess::setWindowFont(int size) {
  if (size > 0) FormServices::Instance().SetFontSize(this, size, true);
}

int TFormShowRMess::listHeight() const { return Splitter1->sizes().value(0); }

void TFormShowRMess::setListHeight(int height) {
  const int total = Splitter1->height() - Splitter1->handleWidth();
  if (height <= 0 || total <= 0) return;
  Splitter1->setSizes({height, qMax(1, total - height)});
}

int TFormShowRMess::ListHeightAfterResize(int listHeight, int windowHeight, int splitterHeight) {
  return listHeight > windowHeight - 121 ? windowHeight / 2 - splitterHeight : listHeight;
}

void TFormShowRMess::resizeEvent(QResizeEvent* event) {
  TOrvaneForm::resizeEvent(event);
  if (!ListVisible()) return;
  const int h = ListHeightAfterResize(listHeight(), height(), Splitter1->handleWidth());
  if (h != listHeight()) setListHeight(h);
}

// ------------------------------------------------------------------ closing

void TFormShowRMess::FormClose() {
  Closing = true;
  ticker_.stop();
  if (!ListVisible() && !ReadDone) {
    // Closing the window confirms its message, as a click on "Прочитано" would while it may.
    UpdateActions();
    if (ActRead->isEnabled()) BtnRead->click();
  }
  MessageForms().Release(Slot);
  Slot = -1;
  if (!ListVisible()) deleteLater();
}

// ------------------------------------------------------------------ the program's routines

void ShowMessageList(const QString& unn, const Clock& clock) {
  TFormPtr<TFormShowRMess> w = CreateForm<TFormShowRMess>(qApp->activeWindow(), clock);
  w->FormStor->SetActive(true);
  w->LoadByUnn(unn);
  w->setWindowTitle(QStringLiteral("Список сообщений"));
  w->Slot = MessageForms().Take(w.get());
  w->exec();
}

void ShowMessageById(int id, const Clock& clock) {
  MessageFormSlots& forms = MessageForms();
  for (int i = 0; i < forms.Count(); ++i) {
    const auto* shown = qobject_cast<TFormShowRMess*>(forms.At(i));
    if (shown && shown->MessageId == id && !shown->Closing) return;
  }
  auto* w = new TFormShowRMess(nullptr, clock);
  w->Create();
  w->FormStor->SetActive(false);
  w->FormStor->SetIniSection(QString::fromLatin1(w->FormStor->metaObject()->className()) + QStringLiteral("ByID"));
  w->SetListVisible(false);
  w->resize(420, 260);
  w->setWindowTitle(QStringLiteral("Cообщение для задачи \"%1\"").arg(GetAppProductName()));
  w->setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
  w->setAttribute(Qt::WA_ShowWithoutActivating);
  w->setModal(false);
  try {
    w->LoadById(id);
  } catch (...) {
    delete w;
    throw;
  }
  w->Slot = forms.Take(w);
  if (w->Slot == 0) {
    w->FormStor->SetActive(true);
    w->show();
    QApplication::processEvents();
    QApplication::processEvents();
    forms.Origin = w->pos();
  } else {
    const QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    const QSize screenSize = screen ? screen->size() : QSize(1024, 768);
    w->move(MessageFormSlots::CascadePosition(w->Slot, forms.Origin, w->frameGeometry().size(), screenSize));
    w->show();
    w->FormStor->SetActive(true);
  }
}

void CloseAllMessageForms() {
  WaitCursor wait;
  MessageFormSlots& forms = MessageForms();
  for (QWidget* window : forms.WindowsLastFirst()) {
    if (auto* w = qobject_cast<TFormShowRMess*>(window)) w->ReadDone = true;
    window->close();
  }
  forms.Clear();
  if (DmEvents) DmEvents->ShownMessages.clear();
}

void RegisterMessageWindows() {
  TWindowOpeners& openers = TWindowOpeners::Instance();
  openers.Register(QStringLiteral("ShowMessageList"), [](const QVariantList& args) {
    ShowMessageList(args.value(0).toString());
    return QVariant();
  });
  openers.Register(QStringLiteral("ShowMessageById"), [](const QVariantList& args) {
    ShowMessageById(args.value(0).toInt());
    return QVariant();
  });
  openers.Register(QStringLiteral("CloseAllMessageForms"), [](const QVariantList&) {
    CloseAllMessageForms();
    return QVariant();
  });
}
