#include "framework/ui/form_wizard.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QStackedWidget>
#include <QStyle>
#include <QTableWidget>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "common/strutils.h"
#include "common/winutils.h"
#include "core/app_settings.h"
#include "core/fileutils.h"
#include "core/ini_file.h"
#include "framework/std_ext_controls.h"

namespace {

constexpr int kBigStripWidth = 164;
constexpr int kSmallHeaderHeight = 55;

// A page of a page control: a plain widget known by its name.
QWidget* newPage(QStackedWidget* control, const char* name) {
  auto* page = new QWidget(control);
  page->setObjectName(QLatin1String(name));
  control->addWidget(page);
  return page;
}

QStackedWidget* newPageControl(QWidget* parent, const char* name) {
  auto* c = new QStackedWidget(parent);
  c->setObjectName(QLatin1String(name));
  return c;
}

QLabel* newLabel(QWidget* parent, const char* name) {
  auto* l = new QLabel(parent);
  l->setObjectName(QLatin1String(name));
  return l;
}

// The window colour (an edit's background) as a widget's background.
void paintWithWindowColour(QWidget* w) {
  QPalette p = w->palette();
  p.setColor(QPalette::Window, p.color(QPalette::Base));
  w->setPalette(p);
  w->setAutoFillBackground(true);
}

// The first page control among the widget's descendants, depth first in child order, not
// looking inside one once found.
QStackedWidget* firstPageControl(const QWidget* w) {
  for (QObject* child : w->children()) {
    auto* c = qobject_cast<QWidget*>(child);
    if (!c) continue;
    if (auto* stack = qobject_cast<QStackedWidget*>(c)) return stack;
    if (QStackedWidget* inner = firstPageControl(c)) return inner;
  }
  return nullptr;
}

// The side strip's top picture: a deep blue fading downward with steps rising to the right.
QPixmap drawBig1() {
  QPixmap pm(kBigStripWidth, 314);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient g(0, 0, 0, pm.height());
  g.setColorAt(0, QColor(0x17, 0x3f, 0x78));
  g.setColorAt(1, QColor(0x3a, 0x78, 0xc0));
  p.fillRect(pm.rect(), g);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, 26));
  p.drawEllipse(QPointF(130, 40), 70, 70);
  p.drawEllipse(QPointF(20, 150), 45, 45);
  p.setBrush(QColor(255, 255, 255, 46));
  for (int i = 0; i < 4; ++i) p.drawRect(QRectF(22 + i * 30, 270 - i * 26, 30, 44 + i * 26));
  p.setBrush(QColor(0xf2, 0xc2, 0x3a));
  p.drawEllipse(QPointF(22 + 4 * 30 - 8, 270 - 3 * 26 - 12), 6, 6);
  return pm;
}

// What tiles the rest of the strip: the colour the top picture ends in.
QPixmap drawBig2() {
  QPixmap pm(kBigStripWidth, 16);
  pm.fill(QColor(0x3a, 0x78, 0xc0));
  return pm;
}

// The header's picture: a wand with a star.
QPixmap drawSmall1() {
  QPixmap pm(48, 48);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0x33, 0x3d, 0x4d), 4.5, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(9, 40), QPointF(29, 20));
  p.setPen(QPen(Qt::white, 4.5, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(27, 22), QPointF(29.5, 19.5));
  QPainterPath star;
  const QPointF c(35, 13);
  for (int i = 0; i < 10; ++i) {
    const double r = i % 2 ? 4.2 : 10;
    const double a = -M_PI / 2 + i * M_PI / 5;
    const QPointF pt(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
    if (i == 0) star.moveTo(pt);
    else star.lineTo(pt);
  }
  star.closeSubpath();
  p.setPen(QPen(QColor(0xb0, 0x80, 0x10), 1));
  p.setBrush(QColor(0xf2, 0xc2, 0x3a));
  p.drawPath(star);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x2f, 0x6f, 0xc4));
  p.drawEllipse(QPointF(14, 14), 2.2, 2.2);
  p.drawEllipse(QPointF(42, 32), 1.8, 1.8);
  return pm;
}

}  // namespace

QString FormsRegistryPrefix() {
  static const QString prefix = QStringLiteral("\\Software\\Pellidor\\%s\\%1\\Forms\\").arg(GetAppProductName());
  return prefix;
}

QString WizardTimeLeftText(int percent, int barMaximum, qint64 elapsedMs) {
  if (percent <= 0) return {};
  // Ceil(elapsed × (maximum - percent) / percent) seconds, in whole numbers.
  const qint64 numerator = elapsedMs * (barMaximum - percent);
  const qint64 denominator = qint64(percent) * 1000;
  const qint64 left = numerator <= 0 ? numerator / denominator : (numerator + denominator - 1) / denominator;
  if (left >= 60) return QString::number(left / 60 + 1) + QStringLiteral(" мин.");
  if (left >= 4) return QString::number(left / 5 * 5 + 5) + QStringLiteral(" сек.");
  if (left >= 1) return QStringLiteral("менее 5 сек.");
  return {};
}

int TSteps::Add(const TStep& step) {
  items_.push_back(step);
  return int(items_.size()) - 1;
}

int TSteps::IndexOfPage(const QWidget* page) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].Page == page) return int(i);
  return -1;
}

QPixmap TfrmWizard::Picture(const QString& name) {
  static const QPixmap big1 = drawBig1();
  static const QPixmap big2 = drawBig2();
  static const QPixmap small1 = drawSmall1();
  if (name == QLatin1String("FormWizardBig1")) return big1;
  if (name == QLatin1String("FormWizardBig2")) return big2;
  if (name == QLatin1String("FormWizardSmall1")) return small1;
  return {};
}

TfrmWizard::TfrmWizard(QWidget* owner) : TOrvaneForm(owner) {
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  resize(497, 360);
  setMinimumSize(497, 360);

  acPrev = new QAction(QStringLiteral("< &Назад"), this);
  acPrev->setObjectName(QStringLiteral("acPrev"));
  acNext = new QAction(QStringLiteral("Далее >"), this);
  acNext->setObjectName(QStringLiteral("acNext"));
  acCancel = new QAction(QStringLiteral("Отмена"), this);
  acCancel->setObjectName(QStringLiteral("acCancel"));
  acSelectAll = new QAction(QStringLiteral("Выделить всё"), this);
  acSelectAll->setObjectName(QStringLiteral("acSelectAll"));
  acSelectAll->setToolTip(QStringLiteral("Выделить всё"));
  acSelectAll->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
  acUnselectAll = new QAction(QStringLiteral("Снять выделение"), this);
  acUnselectAll->setObjectName(QStringLiteral("acUnselectAll"));
  acUnselectAll->setToolTip(QStringLiteral("Снять выделение"));
  acUnselectAll->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_U));
  addActions({acPrev, acNext, acCancel, acSelectAll, acUnselectAll});
  OnExecute(acPrev, [this] { acPrevClick(); });
  OnExecute(acNext, [this] { acNextClick(); });
  OnExecute(acCancel, [this] { acCancelExecute(); });
  pmSelect = new QMenu(this);
  pmSelect->setObjectName(QStringLiteral("pmSelect"));
  miSelectAll = pmSelect->addAction(acSelectAll->text());
  miSelectAll->setObjectName(QStringLiteral("miSelectAll"));
  connect(miSelectAll, &QAction::triggered, acSelectAll, &QAction::trigger);
  miUnselectAll = pmSelect->addAction(acUnselectAll->text());
  miUnselectAll->setObjectName(QStringLiteral("miUnselectAll"));
  connect(miUnselectAll, &QAction::triggered, acUnselectAll, &QAction::trigger);

  pnlBackground = new TStdPanel(this);
  pnlBackground->setObjectName(QStringLiteral("pnlBackground"));
  pnlBackground->OnPaint = [this](TStdPanel*) { FormPaint(); };
  pcWizard = newPageControl(pnlBackground, "pcWizard");
  pcWizard->setFocusPolicy(Qt::NoFocus);
  auto* background = new QVBoxLayout(pnlBackground);
  background->setContentsMargins(0, 0, 0, 0);
  background->addWidget(pcWizard);
  buildBigLayout();
  tsMedium = newPage(pcWizard, "tsMedium");
  buildSmallLayout();

  btnPrev = new QPushButton(this);
  btnPrev->setObjectName(QStringLiteral("btnPrev"));
  btnNext = new QPushButton(this);
  btnNext->setObjectName(QStringLiteral("btnNext"));
  btnNext->setDefault(true);
  btnCancel = new QPushButton(this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  for (QPushButton* b : {btnPrev, btnNext, btnCancel}) {
    b->setFixedSize(75, 23);
    if (b != btnNext) b->setAutoDefault(false);
  }
  BindButtonToAction(btnPrev, acPrev);
  BindButtonToAction(btnNext, acNext);
  BindButtonToAction(btnCancel, acCancel);
  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(8, 10, 8, 6);
  buttons->addStretch();
  buttons->addWidget(btnPrev);
  buttons->addWidget(btnNext);
  buttons->addSpacing(8);
  buttons->addWidget(btnCancel);

  pnlResizeBar = new TStdDialogResizeBar(this);
  pnlResizeBar->setObjectName(QStringLiteral("pnlResizeBar"));
  auto* panel = new QWidget(pnlResizeBar);
  panel->setFixedWidth(50);
  pnlResizeBar->addPermanentWidget(panel);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(pnlBackground, 1);
  layout->addLayout(buttons);
  layout->addWidget(pnlResizeBar);

  qApp->installEventFilter(this);
}

TfrmWizard::~TfrmWizard() {
  if (qApp) qApp->removeEventFilter(this);
}

void TfrmWizard::buildBigLayout() {
  tsBig = newPage(pcWizard, "tsBig");
  imgBig = new TStdPanel(tsBig);
  imgBig->setObjectName(QStringLiteral("imgBig"));
  imgBig->OnPaint = [this](TStdPanel*) { imgBigPaint(); };
  pnlBig1 = new QWidget(tsBig);
  pnlBig1->setObjectName(QStringLiteral("pnlBig1"));
  pnlBig2 = new QWidget(pnlBig1);
  pnlBig2->setObjectName(QStringLiteral("pnlBig2"));
  pnlBig2->setFixedHeight(85);
  lblBigCaption = newLabel(pnlBig2, "lblBigCaption");
  QFont captionFont(QStringLiteral("Arial"));
  captionFont.setBold(true);
  captionFont.setPixelSize(16);
  lblBigCaption->setFont(captionFont);
  lblBigCaption->setWordWrap(true);
  lblBigInfo = newLabel(pnlBig2, "lblBigInfo");
  lblBigInfo->setWordWrap(true);
  auto* top = new QVBoxLayout(pnlBig2);
  top->setContentsMargins(12, 12, 12, 4);
  top->addWidget(lblBigCaption);
  top->addWidget(lblBigInfo, 1, Qt::AlignTop);
  pnlBig = new QWidget(pnlBig1);
  pnlBig->setObjectName(QStringLiteral("pnlBig"));
  pcBig = newPageControl(pnlBig, "pcBig");
  auto* middle = new QVBoxLayout(pnlBig);
  middle->setContentsMargins(12, 0, 12, 0);
  middle->addWidget(pcBig);
  tsBigPage1 = newPage(pcBig, "tsBigPage1");
  tsBigStopPage = newPage(pcBig, "tsBigStopPage");
  imgStop = newLabel(tsBigStopPage, "imgStop");
  imgStop->setFixedSize(32, 32);
  memStop = new QPlainTextEdit(tsBigStopPage);
  memStop->setObjectName(QStringLiteral("memStop"));
  memStop->setReadOnly(true);
  auto* stop = new QHBoxLayout(tsBigStopPage);
  stop->setContentsMargins(0, 0, 0, 0);
  stop->addWidget(imgStop, 0, Qt::AlignTop);
  stop->addWidget(memStop, 1);
  tsBigInfoPage = newPage(pcBig, "tsBigInfoPage");
  memBigInfo = new QPlainTextEdit(tsBigInfoPage);
  memBigInfo->setObjectName(QStringLiteral("memBigInfo"));
  memBigInfo->setReadOnly(true);
  auto* info = new QVBoxLayout(tsBigInfoPage);
  info->setContentsMargins(0, 0, 0, 0);
  info->addWidget(memBigInfo);
  pnlBig3 = new QWidget(pnlBig1);
  pnlBig3->setObjectName(QStringLiteral("pnlBig3"));
  pnlBig3->setFixedHeight(25);
  lblBigHint = newLabel(pnlBig3, "lblBigHint");
  auto* hint = new QHBoxLayout(pnlBig3);
  hint->setContentsMargins(12, 0, 12, 4);
  hint->addWidget(lblBigHint);
  auto* column = new QVBoxLayout(pnlBig1);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(pnlBig2);
  column->addWidget(pnlBig, 1);
  column->addWidget(pnlBig3);
  auto* row = new QHBoxLayout(tsBig);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->addWidget(imgBig);
  row->addWidget(pnlBig1, 1);
  paintWithWindowColour(pnlBig1);
}

void TfrmWizard::buildSmallLayout() {
  tsSmall = newPage(pcWizard, "tsSmall");
  shSmall = new QWidget(tsSmall);
  shSmall->setObjectName(QStringLiteral("shSmall"));
  shSmall->setFixedHeight(kSmallHeaderHeight);
  QPalette white = shSmall->palette();
  white.setColor(QPalette::Window, Qt::white);
  shSmall->setPalette(white);
  shSmall->setAutoFillBackground(true);
  lblSmallCaption = newLabel(shSmall, "lblSmallCaption");
  lblSmallInfo = newLabel(shSmall, "lblSmallInfo");
  lblSmallInfo->setWordWrap(true);
  imgSmall = newLabel(shSmall, "imgSmall");
  auto* texts = new QVBoxLayout;
  texts->setContentsMargins(0, 0, 0, 0);
  texts->setSpacing(2);
  texts->addWidget(lblSmallCaption);
  texts->addWidget(lblSmallInfo, 1, Qt::AlignTop);
  auto* header = new QHBoxLayout(shSmall);
  header->setContentsMargins(16, 8, 8, 0);
  header->addLayout(texts, 1);
  header->addWidget(imgSmall, 0, Qt::AlignRight | Qt::AlignVCenter);
  pbSmall = new TStdPanel(tsSmall);
  pbSmall->setObjectName(QStringLiteral("pbSmall"));
  pbSmall->setFixedHeight(2);
  pbSmall->OnPaint = [this](TStdPanel*) { pbSmallPaint(); };
  pnlSmall = new QWidget(tsSmall);
  pnlSmall->setObjectName(QStringLiteral("pnlSmall"));
  pcSmall = newPageControl(pnlSmall, "pcSmall");
  auto* inner = new QVBoxLayout(pnlSmall);
  inner->setContentsMargins(16, 10, 16, 4);
  inner->addWidget(pcSmall);
  tsSmallPage1 = newPage(pcSmall, "tsSmallPage1");
  tsSmallProgress = newPage(pcSmall, "tsSmallProgress");
  lblProgressStep = newLabel(tsSmallProgress, "lblProgressStep");
  lblProgressComment = newLabel(tsSmallProgress, "lblProgressComment");
  lblProgressTime = newLabel(tsSmallProgress, "lblProgressTime");
  pbProgressTotal = new QProgressBar(tsSmallProgress);
  pbProgressTotal->setObjectName(QStringLiteral("pbProgressTotal"));
  pbProgressTotal->setRange(0, 100);
  pbProgressTotal->setValue(0);
  sgOtherInfo = new QTableWidget(10, 3, tsSmallProgress);
  sgOtherInfo->setObjectName(QStringLiteral("sgOtherInfo"));
  sgOtherInfo->setFrameShape(QFrame::NoFrame);
  sgOtherInfo->horizontalHeader()->hide();
  sgOtherInfo->verticalHeader()->hide();
  sgOtherInfo->setShowGrid(false);
  sgOtherInfo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  sgOtherInfo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  sgOtherInfo->setEditTriggers(QAbstractItemView::NoEditTriggers);
  sgOtherInfo->setSelectionMode(QAbstractItemView::NoSelection);
  sgOtherInfo->setFocusPolicy(Qt::NoFocus);
  sgOtherInfo->horizontalHeader()->setDefaultSectionSize(140);
  sgOtherInfo->verticalHeader()->setDefaultSectionSize(16);
  sgOtherInfo->verticalHeader()->setMinimumSectionSize(16);
  QPalette parentColour = sgOtherInfo->palette();
  parentColour.setColor(QPalette::Base, parentColour.color(QPalette::Window));
  sgOtherInfo->setPalette(parentColour);
  auto* progress = new QVBoxLayout(tsSmallProgress);
  progress->setContentsMargins(0, 0, 0, 0);
  progress->addWidget(lblProgressComment);
  progress->addWidget(pbProgressTotal);
  progress->addWidget(lblProgressStep);
  progress->addWidget(lblProgressTime);
  progress->addWidget(sgOtherInfo, 1);
  auto* column = new QVBoxLayout(tsSmall);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(shSmall);
  column->addWidget(pbSmall);
  column->addWidget(pnlSmall, 1);
}

// ---- creation, showing, closing

void TfrmWizard::FormCreate() {
  // Qt paints every page double-buffered already.
  Steps.Clear();
  QFont bold = lblSmallCaption->font();
  bold.setBold(true);
  lblSmallCaption->setFont(bold);
  paintWithWindowColour(pcBig);
  for (int i = 0; i < pcBig->count(); ++i) paintWithWindowColour(pcBig->widget(i));
  imgStop->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(32, 32));
  if (imgSmall->pixmap().isNull()) imgSmall->setPixmap(Picture(QStringLiteral("FormWizardSmall1")));
  imgBig->setFixedWidth(kBigStripWidth);
  // The header's layout centres the picture vertically.
  imgSmall->setFixedSize(imgSmall->pixmap().size());
  paintWithWindowColour(pnlBig2);
  paintWithWindowColour(pnlBig3);
  sgOtherInfo->setColumnWidth(1, std::max(0, sgOtherInfo->viewport()->width() - sgOtherInfo->columnWidth(0)));
}

void TfrmWizard::FormShow() { LoadSettings(); }

void TfrmWizard::FormClose() {
  try {
    SaveSettings();
  } catch (const IniFileError& e) {
    qWarning("The wizard's settings were not saved: %s", qPrintable(e.message()));
  }
}

void TfrmWizard::FormDestroy() { Steps.Clear(); }

void TfrmWizard::UpdateActions() {
  acPrevUpdate();
  acNextUpdate();
  acCancelUpdate();
}

void TfrmWizard::SetModalResult(int result) {
  modalResult_ = result;
  if (result == mrNone) return;
  if (pageModalDepth_ > 0) return;  // the modal page returns first; see ShowPageModal
  TOrvaneForm::done(result == mrOk ? QDialog::Accepted : QDialog::Rejected);
}

void TfrmWizard::done(int result) {
  if (modalResult_ == mrNone) modalResult_ = result == QDialog::Accepted ? mrOk : mrCancel;
  TOrvaneForm::done(result);
}

// ---- pages

QWidget* TfrmWizard::GetCurrentPage() const {
  QWidget* top = pcWizard->currentWidget();
  if (!top) return nullptr;
  QStackedWidget* control = firstPageControl(top);
  return control ? control->currentWidget() : nullptr;
}

QWidget* TfrmWizard::GetNextPage() const {
  const int i = Steps.IndexOfPage(GetCurrentPage());
  return i >= 0 ? Steps[i].Next : nullptr;
}

QWidget* TfrmWizard::GetPrevPage() const {
  const int i = Steps.IndexOfPage(GetCurrentPage());
  return i >= 0 ? Steps[i].Prev : nullptr;
}

void TfrmWizard::PageChanging(QWidget*, QWidget*& newPage) {
  if (newPage == tsSmallProgress) pbProgressTotal->setValue(pbProgressTotal->minimum());
}

void TfrmWizard::PageChanged(QWidget*, QWidget* newPage) {
  if (newPage == tsSmallProgress) {
    acPrevUpdate();
    acNextUpdate();
  }
}

void TfrmWizard::GoToPage(QWidget* target) {
  QWidget* old = GetCurrentPage();
  if (target == old && isVisible()) return;
  PageChanging(old, target);
  if (!target) {
    SetModalResult(mrOk);
    return;
  }
  // The target, then every page that holds it, up to the window.
  QWidget* page = target;
  while (page && page != this) {
    QWidget* parent = page->parentWidget();
    if (auto* control = qobject_cast<QStackedWidget*>(parent)) control->setCurrentWidget(page);
    page = parent;
  }
  QWidget* current = GetCurrentPage();
  const int step = Steps.IndexOfPage(current);
  const bool hasNext = step >= 0 && Steps[step].Next;
  lblBigHint->setText(hasNext ? QStringLiteral("Для продолжения нажмите кнопку «Далее».")
                              : QStringLiteral("Для завершения нажмите кнопку «Готово»."));
  if (step >= 0) {
    if (!Steps[step].Caption.isEmpty()) {
      lblSmallCaption->setText(Steps[step].Caption);
      lblBigCaption->setText(Steps[step].Caption);
    }
    if (!Steps[step].Info.isEmpty()) {
      lblSmallInfo->setText(Steps[step].Info);
      lblBigInfo->setText(Steps[step].Info);
    }
  }
  if (current && isVisible()) {
    for (QWidget* w = current->nextInFocusChain(); w && w != current; w = w->nextInFocusChain()) {
      if (!current->isAncestorOf(w)) break;
      if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisible()) {
        w->setFocus(Qt::TabFocusReason);
        break;
      }
    }
  }
  const QString next = hasNext ? QStringLiteral("&Далее >") : QStringLiteral("&Готово");
  if (acNext->text() != next) acNext->setText(next);
  PageChanged(old, current);
  // The buttons show the new page at once, not only when the window is next idle.
  UpdateActions();
}

int TfrmWizard::AddStep(QWidget* prev, QWidget* page, QWidget* next, const QString& caption, const QString& info) {
  return Steps.Add(TStep{prev, page, next, caption, info});
}

int TfrmWizard::ShowPageModal(QWidget* page) {
  QWidget* remembered = GetCurrentPage();
  ++pageModalDepth_;
  struct Back {
    TfrmWizard* w;
    QWidget* page;
    ~Back() {
      --w->pageModalDepth_;
      w->GoToPage(page);
    }
  };
  int result = mrNone;
  {
    Back back{this, remembered};
    modalResult_ = mrNone;
    GoToPage(page);
    while (GetCurrentPage() == page && modalResult_ == mrNone && isVisible())
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    result = modalResult_;
  }
  // A result set on the page ends the wizard as well, unless the caller takes it back.
  if (result != mrNone)
    QTimer::singleShot(0, this, [this] {
      if (modalResult_ != mrNone && pageModalDepth_ == 0) SetModalResult(modalResult_);
    });
  return result;
}

// ---- buttons

void TfrmWizard::acPrevClick() { GoToPage(GetPrevPage()); }

void TfrmWizard::acPrevUpdate() { acPrev->setEnabled(GetPrevPage() != nullptr); }

void TfrmWizard::acNextClick() { GoToPage(GetNextPage()); }

void TfrmWizard::acNextUpdate() {
  QWidget* page = GetCurrentPage();
  if (page == tsSmallProgress) acNext->setEnabled(false);
  else if (page == tsBigInfoPage || page == tsBigStopPage) acNext->setEnabled(true);
}

void TfrmWizard::acCancelExecute() {
  if (GetCurrentPage() == tsSmallProgress) Cancelled = true;
  else SetModalResult(mrCancel);
}

void TfrmWizard::acCancelUpdate() {
  QWidget* page = GetCurrentPage();
  acCancel->setEnabled(page == tsSmallProgress || GetNextPage() != nullptr);
}

void TfrmWizard::keyPressEvent(QKeyEvent* event) {
  // Escape is the Cancel button: during a run it stops the work, it does not close.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    UpdateActions();
    if (acCancel->isEnabled()) acCancel->trigger();
    event->accept();
    return;
  }
  TOrvaneForm::keyPressEvent(event);
}

void TfrmWizard::closeEvent(QCloseEvent* event) {
  // Closing the window while work runs cancels the work; the window stays until it stopped.
  if (GetCurrentPage() == tsSmallProgress && isVisible()) {
    Cancelled = true;
    event->ignore();
    return;
  }
  TOrvaneForm::closeEvent(event);
}

bool TfrmWizard::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
    auto* w = qobject_cast<QWidget*>(watched);
    auto* key = static_cast<QKeyEvent*>(event);
    if (w && w->window() == this && key->key() == Qt::Key_A && key->modifiers() == Qt::ControlModifier) {
      if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
      } else {
        acSelectAll->trigger();
      }
      return true;
    }
  }
  return TOrvaneForm::eventFilter(watched, event);
}

// ---- progress

void TfrmWizard::processMessages() {
  QCoreApplication::processEvents();
}

void TfrmWizard::SetStartTime(const QDateTime& time) {
  StartTime = time;
  LastTextTime = time;
}

bool TfrmWizard::RunProgress(const TWork& work) {
  Cancelled = false;
  try {
    pbProgressTotal->setValue(pbProgressTotal->minimum());
    lblProgressTime->clear();
    lblProgressStep->clear();
    lblProgressComment->clear();
    for (int r = 0; r < sgOtherInfo->rowCount(); ++r)
      for (int c = 0; c < sgOtherInfo->columnCount(); ++c) delete sgOtherInfo->takeItem(r, c);
    GoToPage(tsSmallProgress);
    processMessages();
    StartTime = Now();
    if (!work) return false;
    work(this);
    return !Cancelled;
  } catch (const std::exception& e) {
    HandleFormException(this, e);
    return false;
  }
}

void TfrmWizard::SetProgress(int position) {
  ProgressPosition = position;
  const int percent = ProgressTotal != 0 ? position * 100 / ProgressTotal : 0;
  if (percent == ProgressPercent) return;
  ProgressPercent = percent;
  pbProgressTotal->setValue(percent);
  const qint64 elapsed = StartTime.msecsTo(Now());
  if (elapsed >= 3000) {
    const QString left = WizardTimeLeftText(percent, pbProgressTotal->maximum(), elapsed);
    lblProgressTime->setText(left.isEmpty() ? QString() : QStringLiteral("Осталось ") + left);
  }
  processMessages();
  QThread::yieldCurrentThread();
}

void TfrmWizard::StepProgress() {
  SetProgress(ProgressPosition + 1);
  UpdateProgressText();
}

void TfrmWizard::ShowProgressText() {
  lblProgressStep->setText(QStringLiteral("Обработано записей %1 из %2.").arg(ProgressPosition).arg(ProgressTotal));
}

void TfrmWizard::UpdateProgressText() {
  const QDateTime now = Now();
  if (LastTextTime.msecsTo(now) > 500 || ProgressTotal == ProgressPosition) {
    ShowProgressText();
    processMessages();
    LastTextTime = now;
  }
}

// ---- lists and check boxes

QString TfrmWizard::GetRegistryPath() {
  return FormsRegistryPrefix() + QString::fromLatin1(metaObject()->className()) + u'\\';
}

void TfrmWizard::CheckAll(QTreeWidget* listView, bool value) {
  if (!listView) return;
  for (int i = 0; i < listView->topLevelItemCount(); ++i)
    listView->topLevelItem(i)->setCheckState(0, value ? Qt::Checked : Qt::Unchecked);
  if (value && listView->topLevelItemCount() > 0 && listView->selectedItems().isEmpty()) {
    listView->setCurrentItem(listView->topLevelItem(0));
    listView->topLevelItem(0)->setSelected(true);
  }
}

void TfrmWizard::CheckChildBoxes(QWidget* parent, bool value) {
  for (QCheckBox* box : findChildren<QCheckBox*>())
    if (box->parentWidget() == parent && !box->isHidden() && box->isEnabled()) box->setChecked(value);
}

void TfrmWizard::LoadListViewChecks(QTreeWidget* listView) {
  if (!listView) return;
  const IniFile ini(FormsIniPath);
  const QString stored = ini.ReadString(objectName(), listView->objectName() + QStringLiteral("_Data"), QString());
  const QStringList values = stored.split(u',', Qt::SkipEmptyParts);
  const QSet<QString> ticked(values.begin(), values.end());
  for (int i = 0; i < listView->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = listView->topLevelItem(i);
    const QString data = QString::number(item->data(0, Qt::UserRole).toInt());
    item->setCheckState(0, ticked.contains(data) ? Qt::Checked : Qt::Unchecked);
  }
}

void TfrmWizard::SaveListViewChecks(QTreeWidget* listView) {
  if (!listView) return;
  QStringList ticked;
  for (int i = 0; i < listView->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = listView->topLevelItem(i);
    if (item->checkState(0) == Qt::Checked) ticked << QString::number(item->data(0, Qt::UserRole).toInt());
  }
  IniFile(FormsIniPath).WriteString(objectName(), listView->objectName() + QStringLiteral("_Data"), ticked.join(u','));
}

int TfrmWizard::ListViewCompare(const QTreeWidgetItem* a, const QTreeWidgetItem* b, int column) {
  const QString x = a->text(column);
  const QString y = b->text(column);
  if (IsInteger(x) && IsInteger(y)) {
    const qint64 d = x.trimmed().toLongLong() - y.trimmed().toLongLong();
    return d < 0 ? -1 : (d > 0 ? 1 : 0);
  }
  return x.compare(y, Qt::CaseInsensitive);
}

void TfrmWizard::ListViewColumnClick(QTreeWidget* listView, int column) {
  if (!listView) return;
  SetControlTag(listView, column);
  QList<QTreeWidgetItem*> items;
  while (listView->topLevelItemCount() > 0) items.append(listView->takeTopLevelItem(0));
  std::stable_sort(items.begin(), items.end(),
                   [column](const QTreeWidgetItem* a, const QTreeWidgetItem* b) { return ListViewCompare(a, b, column) < 0; });
  listView->addTopLevelItems(items);
}

// ---- painting

void TfrmWizard::FormPaint() {
  QPainter p(pnlBackground);
  p.fillRect(pnlBackground->rect(), palette().color(QPalette::Window));
}

void TfrmWizard::paintEvent(QPaintEvent* event) {
  TOrvaneForm::paintEvent(event);
  // The etched line between the pages and the buttons.
  QPainter p(this);
  const int y = pnlBackground->geometry().bottom() + 1;
  const int right = width() - 1;
  p.setPen(palette().color(QPalette::Dark));
  p.drawLine(0, y, right, y);
  p.setPen(palette().color(QPalette::Light));
  p.drawLine(0, y + 1, right, y + 1);
  p.drawLine(right, y - 1, right, y + 1);
}

void TfrmWizard::pbSmallPaint() {
  QPainter p(pbSmall);
  const int right = pbSmall->width() - 1;
  p.setPen(palette().color(QPalette::Dark));
  p.drawLine(0, 0, right, 0);
  p.setPen(palette().color(QPalette::Light));
  p.drawLine(0, 1, right, 1);
}

void TfrmWizard::imgBigPaint() {
  QPainter p(imgBig);
  const QPixmap top = Picture(QStringLiteral("FormWizardBig1"));
  const QPixmap rest = Picture(QStringLiteral("FormWizardBig2"));
  const int split = std::min(top.height(), imgBig->height());
  p.drawTiledPixmap(QRect(0, 0, imgBig->width(), split), top);
  if (imgBig->height() > split) p.drawTiledPixmap(QRect(0, split, imgBig->width(), imgBig->height() - split), rest);
}
