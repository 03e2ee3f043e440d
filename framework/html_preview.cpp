#include "framework/html_preview.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QStatusBar>
#include <QStyle>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/msgbox.h"
#include "framework/html_transform.h"

namespace {

constexpr char kLoaded[] = "orvaneDocumentLoaded";
constexpr char kZoomLevel[] = "orvaneZoomLevel";
constexpr char kBaseFontSize[] = "orvaneBaseFontSize";

WBPrintDialogFn& printDialog() {
  static WBPrintDialogFn dialog = [](QPrinter& printer, QWidget* parent) {
    QPrintDialog d(&printer, parent);
    return d.exec() == QDialog::Accepted;
  };
  return dialog;
}

QPointer<TfrmHtmlPreview>& embedded() {
  static QPointer<TfrmHtmlPreview> form;
  return form;
}

}  // namespace

// ---------------------------------------------------------------- browser services

bool WBDocumentLoaded(QTextBrowser* wb) { return wb && wb->document() && wb->property(kLoaded).toBool(); }

void WBSetFocus(QTextBrowser* wb) {
  if (WBDocumentLoaded(wb)) wb->setFocus(Qt::OtherFocusReason);
}

void WBPrint(QTextBrowser* wb, QPrinter& printer) {
  if (!WBDocumentLoaded(wb)) return;
  if (!printDialog()(printer, wb)) {
    MsgBox(QStringLiteral("Canceled by User"), QString(), mb::OK);
    return;
  }
  wb->document()->print(&printer);
  if (printer.printerState() == QPrinter::Error || printer.printerState() == QPrinter::Aborted)
    MsgBox(QStringLiteral("Error While Printing"), QString(), mb::OK);
}

void WBPrintPreview(QTextBrowser* wb, QPrinter& printer) {
  if (!WBDocumentLoaded(wb)) return;
  QPrintPreviewDialog dialog(&printer, wb);
  QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, wb, [wb](QPrinter* p) { wb->document()->print(p); });
  dialog.exec();
}

void WBPageSetup(QTextBrowser* wb, QPrinter& printer) {
  if (!WBDocumentLoaded(wb)) return;
  QPageSetupDialog dialog(&printer, wb);
  dialog.exec();
}

double WBZoomFactor(int level) {
  static constexpr double factors[] = {0.7, 0.85, 1.0, 1.2, 1.5};
  return level >= 0 && level <= 4 ? factors[level] : 1.0;
}

void WBSetZoom(QTextBrowser* wb, int level) {
  if (!WBDocumentLoaded(wb)) return;
  // The size the levels scale is the one the document had before the first zoom.
  if (!wb->property(kBaseFontSize).isValid()) wb->setProperty(kBaseFontSize, wb->document()->defaultFont().pointSizeF());
  QFont font = wb->document()->defaultFont();
  font.setPointSizeF(wb->property(kBaseFontSize).toDouble() * WBZoomFactor(level));
  wb->document()->setDefaultFont(font);
  wb->setProperty(kZoomLevel, level);
}

int WBZoomLevel(const QTextBrowser* wb) {
  const QVariant level = wb ? wb->property(kZoomLevel) : QVariant();
  return level.isValid() ? level.toInt() : 2;
}

void WBWaitForDocument(QTextBrowser* wb) {
  if (!wb || WBDocumentLoaded(wb)) return;
  wb->clear();
  wb->setProperty(kLoaded, true);
}

void WBLoadHTML(QTextBrowser* wb, const QString& html) {
  if (!wb) return;
  WBWaitForDocument(wb);
  wb->setHtml(html);
}

WBPrintDialogFn SetWBPrintDialog(WBPrintDialogFn dialog) {
  WBPrintDialogFn previous = printDialog();
  if (dialog) printDialog() = std::move(dialog);
  else
    printDialog() = [](QPrinter& printer, QWidget* parent) {
      QPrintDialog d(&printer, parent);
      return d.exec() == QDialog::Accepted;
    };
  return previous;
}

// ---------------------------------------------------------------- the window

TfrmHtmlPreview::TfrmHtmlPreview(QWidget* owner) : TfrmHtmlPreview(owner, nullptr) {}

TfrmHtmlPreview::TfrmHtmlPreview(QWidget* owner, QWidget* hostPanel) : QMainWindow(owner), hostPanel_(hostPanel) {
  setObjectName(QStringLiteral("frmHtmlPreview"));
  setWindowTitle(QStringLiteral("Просмотр отчета"));
  build();
  if (hostPanel_) {
    // A child filling the panel, without border, tool bar, status bar or menu.
    setParent(hostPanel_, Qt::Widget);
    if (!hostPanel_->layout()) {
      auto* layout = new QVBoxLayout(hostPanel_);
      layout->setContentsMargins(0, 0, 0, 0);
    }
    hostPanel_->layout()->addWidget(this);
    tbMain->hide();
    sbMain->hide();
    menuBar()->hide();
  }
  FormCreate();
}

TfrmHtmlPreview::~TfrmHtmlPreview() { FormDestroy(); }

void TfrmHtmlPreview::build() {
  wbBrowser = new QTextBrowser(this);
  wbBrowser->setObjectName(QStringLiteral("wbBrowser"));
  wbBrowser->setOpenLinks(false);
  setCentralWidget(wbBrowser);

  const auto action = [this](const char* name, const QString& text, const QString& category) {
    auto* a = new QAction(text, this);
    a->setObjectName(QLatin1String(name));
    a->setProperty("category", category);
    addAction(a);
    return a;
  };
  const QString printing = QStringLiteral("Печать"), fonts = QStringLiteral("Шрифт");
  acPrint = action("acPrint", QStringLiteral("Печатать"), printing);
  acPrint->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
  acPrint->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
  acPrintSetup = action("acPrintSetup", QStringLiteral("Параметры печати"), printing);
  acPrintSetup->setEnabled(false);  // nothing runs it
  acPrintPreview = action("acPrintPreview", QStringLiteral("Предварительный просмотр"), printing);
  acPageSetup = action("acPageSetup", QStringLiteral("Параметры страницы"), printing);
  connect(acPrint, &QAction::triggered, this, [this] { acPrintExecute(); });
  connect(acPrintPreview, &QAction::triggered, this, [this] { acPrintPreviewExecute(); });
  connect(acPageSetup, &QAction::triggered, this, [this] { acPageSetupExecute(); });

  agFonts = new QActionGroup(this);
  agFonts->setExclusive(true);
  const auto font = [&](const char* name, const char* text, int level) {
    QAction* a = action(name, QString::fromUtf8(text), fonts);
    a->setCheckable(true);
    a->setData(level);
    agFonts->addAction(a);
    return a;
  };
  acMaxFont = font("acMaxFont", "Самый крупный", 4);
  acBigFont = font("acBigFont", "Крупный", 3);
  acMiddleFont = font("acMiddleFont", "Средний", 2);
  acSmallFont = font("acSmallFont", "Мелкий", 1);
  acMinFont = font("acMinFont", "Самый мелкий", 0);
  connect(agFonts, &QActionGroup::triggered, this, [this](QAction* a) { acMaxFontExecute(a); });

  pmPrint = new QMenu(this);
  pmPrint->setObjectName(QStringLiteral("pmPrint"));
  pmPrint->addAction(acPrint);
  pmPrint->addAction(acPageSetup);
  pmPrint->addSeparator();
  pmPrint->addAction(acPrintPreview);
  pmFonts = new QMenu(this);
  pmFonts->setObjectName(QStringLiteral("pmFonts"));
  pmFonts->addActions(agFonts->actions());

  mmPrint = menuBar()->addMenu(printing);
  mmPrint->setObjectName(QStringLiteral("mmPrint"));
  mmPrint->addAction(acPrint);
  mmPrint->addAction(acPageSetup);
  mmPrint->addSeparator();
  mmPrint->addAction(acPrintPreview);

  tbMain = addToolBar(QStringLiteral("tbMain"));
  tbMain->setObjectName(QStringLiteral("tbMain"));
  tbMain->setMovable(false);
  tbMain->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  // The captions keep the room their drop-down arrow once needed.
  const auto dropDown = [this](const char* name, const QString& text, QMenu* menu) {
    auto* b = new QToolButton(tbMain);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setMenu(menu);
    b->setPopupMode(QToolButton::InstantPopup);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(true);
    tbMain->addWidget(b);
    return b;
  };
  tlbPrint = dropDown("tlbPrint", QStringLiteral("Печать   "), pmPrint);
  tlbPrint->setIcon(acPrint->icon());
  tbMain->addSeparator();
  tlbFont = dropDown("tlbFont", QStringLiteral("Размер шрифта   "), pmFonts);

  sbMain = new QStatusBar(this);
  sbMain->setObjectName(QStringLiteral("sbMain"));
  setStatusBar(sbMain);
}

void TfrmHtmlPreview::FormCreate() {
  if (!IsEmbedded()) setWindowState(windowState() | Qt::WindowMaximized);
  acMiddleFont->setChecked(true);
}

void TfrmHtmlPreview::FormDestroy() { embedded().clear(); }

QPrinter& TfrmHtmlPreview::Printer() {
  if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  return *printer_;
}

void TfrmHtmlPreview::Transform(const QByteArray& xmlText, const QByteArray& xslText, QString& html) {
  html.clear();
  html = TransformXmlToHtml(xmlText, xslText);
}

void TfrmHtmlPreview::ShowHtml(const QString& html) {
  WBLoadHTML(wbBrowser, html);
  WBSetFocus(wbBrowser);
}

void TfrmHtmlPreview::ShowModal() {
  setWindowModality(Qt::ApplicationModal);
  closed_ = false;
  show();
  while (!closed_ && isVisible()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void TfrmHtmlPreview::closeEvent(QCloseEvent* event) {
  closed_ = true;
  QMainWindow::closeEvent(event);
}

TfrmHtmlPreview* TfrmHtmlPreview::EmbeddedInstance() { return embedded().data(); }

void TfrmHtmlPreview::SetEmbeddedInstance(TfrmHtmlPreview* form) { embedded() = form; }

void TfrmHtmlPreview::acPrintExecute() { WBPrint(wbBrowser, Printer()); }

void TfrmHtmlPreview::acPrintPreviewExecute() { WBPrintPreview(wbBrowser, Printer()); }

void TfrmHtmlPreview::acPageSetupExecute() { WBPageSetup(wbBrowser, Printer()); }

void TfrmHtmlPreview::acMaxFontExecute(QAction* action) {
  const int level = action ? action->data().toInt() : -1;
  if (level >= 0 && level <= 4) WBSetZoom(wbBrowser, level);
}
