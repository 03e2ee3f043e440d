#include "framework/ui/qr_orvane_preview.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QProgressDialog>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/file_dialog.h"
#include "common/msgbox.h"
#include "core/ini_file.h"
#include "framework/qr_export.h"
#include "framework/qr_preview.h"
#include "framework/qr_printer.h"

namespace {

constexpr int kImageSize = 18;
constexpr int kZoomStep = 20;
constexpr int kDuplexOn = 13;
constexpr int kDuplexOff = 14;

// The pictures of the tool bars (the image list ilMain), drawn here.
QIcon previewImage(int index) {
  QPixmap pm(kImageSize, kImageSize);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor ink(40, 40, 40), paper(255, 255, 255), blue(30, 90, 180);
  auto page = [&](QRectF r) {
    p.setPen(QPen(ink, 1));
    p.setBrush(paper);
    p.drawRect(r);
  };
  auto triangle = [&](double x, bool right) {
    QPainterPath t;
    if (right) {
      t.moveTo(x, 4);
      t.lineTo(x + 6, 9);
      t.lineTo(x, 14);
    } else {
      t.moveTo(x + 6, 4);
      t.lineTo(x, 9);
      t.lineTo(x + 6, 14);
    }
    t.closeSubpath();
    p.fillPath(t, blue);
  };
  auto printer = [&]() {
    p.setPen(QPen(ink, 1));
    p.setBrush(paper);
    p.drawRect(QRectF(5.5, 1.5, 7, 5));
    p.setBrush(QColor(190, 190, 190));
    p.drawRoundedRect(QRectF(1.5, 6.5, 15, 7), 1.5, 1.5);
    p.setBrush(paper);
    p.drawRect(QRectF(4.5, 11.5, 9, 5));
  };
  switch (index) {
    case 0:  // the whole page
      page(QRectF(4.5, 1.5, 9, 15));
      p.fillRect(QRectF(6, 4, 6, 1), ink);
      p.fillRect(QRectF(6, 7, 6, 1), ink);
      p.fillRect(QRectF(6, 10, 4, 1), ink);
      break;
    case 1:  // 100 %
      p.setPen(QPen(ink, 1.5));
      p.setBrush(paper);
      p.drawEllipse(QRectF(2, 2, 10, 10));
      p.drawLine(QPointF(11, 11), QPointF(16, 16));
      p.setFont(QFont(QStringLiteral("DejaVu Sans"), 5, QFont::Bold));
      p.drawText(QRectF(2, 2, 10, 10), Qt::AlignCenter, QStringLiteral("1"));
      break;
    case 2:  // the page's width
      page(QRectF(3.5, 1.5, 11, 15));
      p.setPen(QPen(blue, 1.5));
      p.drawLine(QPointF(5, 9), QPointF(13, 9));
      p.drawLine(QPointF(5, 9), QPointF(7, 7));
      p.drawLine(QPointF(5, 9), QPointF(7, 11));
      p.drawLine(QPointF(13, 9), QPointF(11, 7));
      p.drawLine(QPointF(13, 9), QPointF(11, 11));
      break;
    case 3:  // first page
      p.fillRect(QRectF(4, 4, 2, 10), blue);
      triangle(7, false);
      break;
    case 4: triangle(6, false); break;
    case 5: triangle(6, true); break;
    case 6:  // last page
      triangle(5, true);
      p.fillRect(QRectF(12, 4, 2, 10), blue);
      break;
    case 9:  // open
      p.setPen(QPen(ink, 1));
      p.setBrush(QColor(230, 190, 90));
      p.drawRect(QRectF(1.5, 4.5, 15, 11));
      p.drawRect(QRectF(1.5, 3.5, 6, 2));
      break;
    case 10:  // save
      p.setPen(QPen(ink, 1));
      p.setBrush(blue);
      p.drawRect(QRectF(2.5, 2.5, 13, 13));
      p.setBrush(paper);
      p.drawRect(QRectF(5.5, 2.5, 7, 5));
      p.drawRect(QRectF(4.5, 10.5, 9, 5));
      break;
    case 11:  // printer set-up
      printer();
      p.setPen(QPen(blue, 2));
      p.drawLine(QPointF(12, 16), QPointF(17, 11));
      break;
    case 12: printer(); break;
    case 13:  // two-sided
      page(QRectF(2.5, 1.5, 9, 12));
      page(QRectF(6.5, 4.5, 9, 12));
      p.setPen(QPen(blue, 1));
      p.drawText(QRectF(6.5, 4.5, 9, 12), Qt::AlignCenter, QStringLiteral("2"));
      break;
    case 14:  // one-sided
      page(QRectF(4.5, 2.5, 9, 13));
      p.setPen(QPen(blue, 1));
      p.drawText(QRectF(4.5, 2.5, 9, 13), Qt::AlignCenter, QStringLiteral("1"));
      break;
    default: break;
  }
  return QIcon(pm);
}

QToolButton* addButton(QToolBar* bar, const char* name, int image, const QString& hint) {
  auto* b = new QToolButton(bar);
  b->setObjectName(QLatin1String(name));
  b->setAutoRaise(true);
  if (image >= 0) b->setIcon(previewImage(image));
  b->setIconSize(QSize(kImageSize, kImageSize));
  b->setToolTip(hint);
  bar->addWidget(b);
  return b;
}

}  // namespace

TQROrvanePreview::TQROrvanePreview(QWidget* owner, TQRPrinter& printer, const QString& iniFile, const QString& section)
    : QDialog(owner), IniFileName(iniFile), Section(section), printer_(&printer) {
  setObjectName(QStringLiteral("QROrvanePreview"));
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setAttribute(Qt::WA_DeleteOnClose);
  setFont(QFont(QStringLiteral("Tahoma"), 8));
  setWindowState(Qt::WindowMaximized);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  cbMain = new QWidget(this);
  cbMain->setObjectName(QStringLiteral("cbMain"));
  tbMain = new QToolBar(cbMain);
  tbMain->setObjectName(QStringLiteral("tbMain"));
  tbMain->setIconSize(QSize(kImageSize, kImageSize));
  tbtnZoomToFit = addButton(tbMain, "tbtnZoomToFit", 0, QStringLiteral("Страница целиком"));
  tbtnZoomTo100 = addButton(tbMain, "tbtnZoomTo100", 1, QStringLiteral("Масштаб 100%"));
  tbtnZoomToWidth = addButton(tbMain, "tbtnZoomToWidth", 2, QStringLiteral("По ширине страницы"));
  for (QToolButton* b : {tbtnZoomToFit, tbtnZoomTo100, tbtnZoomToWidth}) b->setCheckable(true);
  tbMain->addSeparator();
  tbtnFirstPage = addButton(tbMain, "tbtnFirstPage", 3, QStringLiteral("Первая страница"));
  tbtnPrevPage = addButton(tbMain, "tbtnPrevPage", 4, QStringLiteral("Предыдущая страница"));
  tbtnNextPage = addButton(tbMain, "tbtnNextPage", 5, QStringLiteral("Следующая страница"));
  tbtnLastPage = addButton(tbMain, "tbtnLastPage", 6, QStringLiteral("Последняя страница"));
  tbMain->addSeparator();
  tbtnPrintSetup = addButton(tbMain, "tbtnPrintSetup", 11, QStringLiteral("Настройка принтера"));
  BtnDuplex = addButton(tbMain, "BtnDuplex", kDuplexOn, QStringLiteral("Двусторонняя печать"));
  tbtnPrint = addButton(tbMain, "tbtnPrint", 12, QStringLiteral("Печать"));
  tbMain->actions().last()->setVisible(false);
  tbMain->addSeparator();
  tbtnLoad = addButton(tbMain, "tbtnLoad", 9, QStringLiteral("Открыть отчет"));
  tbtnSave = addButton(tbMain, "tbtnSave", 10, QStringLiteral("Сохранить отчет"));

  TbPrnt = new QToolBar(cbMain);
  TbPrnt->setObjectName(QStringLiteral("TbPrnt"));
  tbtnPrintA = addButton(TbPrnt, "tbtnPrintA", 12, QString());
  tbtnPrintA->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  tbExit = new QToolBar(cbMain);
  tbExit->setObjectName(QStringLiteral("tbExit"));
  tbtnExit = addButton(tbExit, "tbtnExit", -1, QStringLiteral("Выход из предварительного просмотра"));
  tbtnExit->setText(QStringLiteral(" Выход"));
  tbtnExit->setToolButtonStyle(Qt::ToolButtonTextOnly);

  // The control bar places its tool bars by hand, as the print button's width changes.
  tbMain->adjustSize();
  tbMain->setGeometry(0, 0, tbMain->sizeHint().width(), tbMain->sizeHint().height());
  cbMain->setFixedHeight(tbMain->height());
  layout->addWidget(cbMain);

  QRPreview = new TQRPreview(this);
  QRPreview->setObjectName(QStringLiteral("QRPreview"));
  QRPreview->setFocusPolicy(Qt::StrongFocus);
  layout->addWidget(QRPreview, 1);

  sbStatus = new QStatusBar(this);
  sbStatus->setObjectName(QStringLiteral("sbStatus"));
  sbStatus->setSizeGripEnabled(false);
  for (int i = 0; i < 3; ++i) {
    panels_[i] = new QLabel(sbStatus);
    panels_[i]->setFixedWidth(i == 2 ? 50 : 126);
    sbStatus->addWidget(panels_[i]);
  }
  panels_[0]->setText(QStringLiteral(" Обработка..."));
  layout->addWidget(sbStatus);
  Gauge = new QProgressBar(panels_[1]);
  Gauge->setObjectName(QStringLiteral("Gauge"));
  Gauge->setRange(0, 100);
  Gauge->setTextVisible(false);
  Gauge->setGeometry(1, 1, 126 - 2, std::max(8, sbStatus->sizeHint().height() - 2));
  Gauge->hide();

  connect(tbtnZoomToFit, &QToolButton::clicked, this, &TQROrvanePreview::ZoomToFitClick);
  connect(tbtnZoomTo100, &QToolButton::clicked, this, &TQROrvanePreview::ZoomTo100Click);
  connect(tbtnZoomToWidth, &QToolButton::clicked, this, &TQROrvanePreview::ZoomToWidthClick);
  connect(tbtnFirstPage, &QToolButton::clicked, this, &TQROrvanePreview::FirstPageClick);
  connect(tbtnPrevPage, &QToolButton::clicked, this, &TQROrvanePreview::PrevPageClick);
  connect(tbtnNextPage, &QToolButton::clicked, this, &TQROrvanePreview::NextPageClick);
  connect(tbtnLastPage, &QToolButton::clicked, this, &TQROrvanePreview::LastPageClick);
  connect(tbtnPrintSetup, &QToolButton::clicked, this, &TQROrvanePreview::PrintSetupClick);
  connect(BtnDuplex, &QToolButton::clicked, this, &TQROrvanePreview::DuplexClick);
  connect(tbtnPrint, &QToolButton::clicked, this, &TQROrvanePreview::PrintClick);
  connect(tbtnPrintA, &QToolButton::clicked, this, &TQROrvanePreview::PrintClick);
  connect(tbtnLoad, &QToolButton::clicked, this, &TQROrvanePreview::LoadClick);
  connect(tbtnSave, &QToolButton::clicked, this, &TQROrvanePreview::SaveClick);
  connect(tbtnExit, &QToolButton::clicked, this, &TQROrvanePreview::ExitClick);

  QRPreview->OnMouseDown = [this](TQRPreview& preview, QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) preview.SetZoom(preview.Zoom() + kZoomStep);
    if (e->button() == Qt::RightButton) preview.SetZoom(preview.Zoom() - kZoomStep);
    UpdateZoomButtons();
  };
  QRPreview->OnMouseWheel = [](TQRPreview& preview, int delta) {
    QScrollBar* bar = preview.verticalScrollBar();
    bar->setValue(bar->value() - delta / 3);
  };
  QRPreview->OnPageAvailable = [this](TQRPreview&, int) { UpdatePageInfo(); };
  QRPreview->OnProgressUpdate = [this](TQRPreview&, int percent) { showProgress(percent); };

  // The report printer keeps its orientation through the re-reading of the printers; the
  // printer remembered from an earlier preview is chosen again when it is still installed.
  const TPrinterOrientation orientation = printer_->Orientation;
  TQRSystemPrinter& system = TQRSystemPrinter::Instance();
  system.Refresh();
  QRPreview->SetQRPrinter(printer_);
  system.Refresh();
  printer_->RefreshPrinters();
  if (!RememberedPrinterName.isEmpty() && system.IndexOf(RememberedPrinterName) >= 0) {
    printer_->SelectPrinter(RememberedPrinterName);
    system.PrinterIndex = system.IndexOf(RememberedPrinterName);
    printer_->Orientation = orientation;
  }
  UpdatePrintButton();
  printer_->OnPrintSetup = [this](TQRPrinter&) { printDialogForPrinter(); };
  setWindowTitle(printer_->Title);
  UpdatePageInfo();
  panels_[0]->setText(QStringLiteral(" Обработка..."));
  qApp->installEventFilter(this);
}

TQROrvanePreview::~TQROrvanePreview() {
  qApp->removeEventFilter(this);
  if (!closed_ && printer_) {
    printer_->OnPrintSetup = nullptr;
    QRPreview->SetQRPrinter(nullptr);
  }
}

QString TQROrvanePreview::StatusText(int panel) const { return panel >= 0 && panel < 3 ? panels_[panel]->text() : QString(); }

void TQROrvanePreview::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!Activated) QMetaObject::invokeMethod(this, &TQROrvanePreview::FormActivate, Qt::QueuedConnection);
}

void TQROrvanePreview::FormActivate() {
  if (Activated || closed_) return;
  Activated = true;
  QCoreApplication::processEvents();
  if (printer_ && printer_->Master()) {
    try {
      printer_->Generate();
    } catch (const TQRError& e) {
      MsgBox(e.message(), QString(), mb::OK | mb::ICONERROR);
    } catch (const std::exception& e) {
      MsgBox(QString::fromUtf8(e.what()), QString(), mb::OK | mb::ICONERROR);
    }
    QRPreview->SetPageNumber(1);
  }
  raise();
  activateWindow();
  applyDuplex();
  UpdatePageInfo();
}

void TQROrvanePreview::UpdatePrintButton() {
  const QString name = printer_ ? printer_->PrinterName() : QString();
  tbtnPrintA->setText(QStringLiteral("Печать(") + name + QLatin1Char(')'));
  tbtnPrintA->setToolTip(name);
  const int width = tbtnPrintA->fontMetrics().horizontalAdvance(tbtnPrintA->text()) + 30;
  TbPrnt->setGeometry(tbMain->geometry().right() + 1 + 10, 0, width + kImageSize, tbMain->height());
  tbExit->setGeometry(TbPrnt->geometry().right() + 1 + 10, 0, tbExit->sizeHint().width(), tbMain->height());
}

void TQROrvanePreview::UpdatePageInfo() {
  const int page = QRPreview->PageNumber();
  const int count = QRPreview->PageCount();
  panels_[0]->setText(QStringLiteral(" Стр. %1 из %2").arg(page).arg(count));
  tbtnFirstPage->setEnabled(page > 1);
  tbtnPrevPage->setEnabled(page > 1);
  tbtnNextPage->setEnabled(page < count);
  tbtnLastPage->setEnabled(page < count);
}

void TQROrvanePreview::UpdateZoomButtons() {
  const TQRPreview::ZoomState mode = QRPreview->ZoomMode();
  tbtnZoomToFit->setChecked(mode == TQRPreview::ZoomState::zsFit);
  tbtnZoomToWidth->setChecked(mode == TQRPreview::ZoomState::zsWidth);
  tbtnZoomTo100->setChecked(mode == TQRPreview::ZoomState::zsFree && QRPreview->Zoom() == 100);
}

void TQROrvanePreview::ZoomToFitClick() {
  QRPreview->ZoomToFit();
  UpdateZoomButtons();
}

void TQROrvanePreview::ZoomTo100Click() {
  QRPreview->SetZoom(100);
  UpdateZoomButtons();
}

void TQROrvanePreview::ZoomToWidthClick() {
  QRPreview->ZoomToWidth();
  UpdateZoomButtons();
}

void TQROrvanePreview::FirstPageClick() {
  QRPreview->SetPageNumber(1);
  UpdatePageInfo();
}

void TQROrvanePreview::PrevPageClick() {
  QRPreview->SetPageNumber(QRPreview->PageNumber() - 1);
  UpdatePageInfo();
}

void TQROrvanePreview::NextPageClick() {
  QRPreview->SetPageNumber(QRPreview->PageNumber() + 1);
  UpdatePageInfo();
}

void TQROrvanePreview::LastPageClick() {
  QRPreview->SetPageNumber(QRPreview->PageCount());
  UpdatePageInfo();
}

void TQROrvanePreview::PrintSetupClick() {
  TQRSystemPrinter& system = TQRSystemPrinter::Instance();
  system.Refresh();
  system.Orientation = printer_->Orientation;
  printer_->RefreshPrinters();
  if (!RememberedPrinterName.isEmpty() && system.IndexOf(RememberedPrinterName) >= 0) {
    printer_->SelectPrinter(RememberedPrinterName);
    system.PrinterIndex = system.IndexOf(RememberedPrinterName);
  }
  printer_->PrinterSetup();
  QRPreview->Redraw();
  applyDuplex();
  RememberedPrinterName = printer_->PrinterName();
  UpdatePrintButton();
}

void TQROrvanePreview::printDialogForPrinter() {
  TQRSystemPrinter& system = TQRSystemPrinter::Instance();
  TQRPrintDialogChoice c;
  c.pageCount = printer_->PageCount();
  c.copies = printer_->Copies;
  c.printers = system.Printers();
  c.printerIndex = system.PrinterIndex;
  c.orientation = system.Orientation;
  const bool ok = PrintDialog ? PrintDialog(c) : [&] {
    QPrinter device;
    if (!system.PrinterName().isEmpty()) device.setPrinterName(system.PrinterName());
    device.setPageOrientation(c.orientation == TPrinterOrientation::poLandscape ? QPageLayout::Landscape
                                                                                 : QPageLayout::Portrait);
    device.setCopyCount(c.copies);
    device.setFromTo(1, 1);
    QPrintDialog dialog(&device, this);
    dialog.setMinMax(1, std::max(1, c.pageCount));
    dialog.setOptions(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintSelection |
                      QAbstractPrintDialog::PrintShowPageSize);
    if (dialog.exec() != QDialog::Accepted) return false;
    c.copies = device.copyCount();
    c.printerIndex = system.IndexOf(device.printerName());
    c.orientation = device.pageLayout().orientation() == QPageLayout::Landscape ? TPrinterOrientation::poLandscape
                                                                                 : TPrinterOrientation::poPortrait;
    c.range = device.printRange() == QPrinter::PageRange   ? TQRPrintDialogChoice::Range::Pages
              : device.printRange() == QPrinter::Selection ? TQRPrintDialogChoice::Range::Selection
                                                           : TQRPrintDialogChoice::Range::All;
    c.fromPage = device.fromPage();
    c.toPage = device.toPage();
    return true;
  }();
  if (!ok) return;
  // The dialog's choice is the system printer object's; the report printer takes it over.
  if (c.printerIndex >= 0 && c.printerIndex < system.Printers().size()) system.PrinterIndex = c.printerIndex;
  system.Orientation = c.orientation;
  printer_->Copies = std::max(1, c.copies);
  printer_->RefreshPrinters();
  printer_->Orientation = system.Orientation;
  if (c.range == TQRPrintDialogChoice::Range::Pages) {
    printer_->FirstPage = c.fromPage;
    printer_->LastPage = c.toPage;
  } else {
    printer_->FirstPage = 0;
    printer_->LastPage = 0;
  }
}

void TQROrvanePreview::PrintClick() {
  TQRSystemPrinter& system = TQRSystemPrinter::Instance();
  if (!RememberedPrinterName.isEmpty()) {
    printer_->RefreshPrinters();
    printer_->Orientation = system.Orientation;
    printer_->SelectPrinter(RememberedPrinterName);
  }
  QProgressDialog progress(QStringLiteral("Печать..."), QStringLiteral("Отмена"), 0, 100, this);
  progress.setWindowTitle(QStringLiteral("Печать..."));
  progress.setMinimumDuration(0);
  progress.setAutoClose(false);
  connect(&progress, &QProgressDialog::canceled, [this] { printer_->Cancel(); });
  const auto previous = printer_->OnProgress;
  printer_->OnProgress = [&progress](int percent) {
    progress.setValue(percent);
    QCoreApplication::processEvents();
  };
  progress.show();
  QString error;
  const bool ok = printer_->Print(&error);
  printer_->OnProgress = previous;
  progress.close();
  if (!ok && !error.isEmpty()) MsgBox(error, QString(), mb::OK | mb::ICONERROR);
  if (system.PrinterIndex >= 0) printer_->PrinterIndex = printer_->Printers().indexOf(system.PrinterName());
  printer_->Orientation = system.Orientation;
}

void TQROrvanePreview::applyDuplex() {
  if (printer_) printer_->Duplex = duplexImage_ == kDuplexOn;
}

void TQROrvanePreview::DuplexClick() {
  duplexImage_ = duplexImage_ == kDuplexOn ? kDuplexOff : kDuplexOn;
  BtnDuplex->setIcon(previewImage(duplexImage_));
  BtnDuplex->setToolTip(duplexImage_ == kDuplexOn ? QStringLiteral("Двусторонняя печать")
                                                  : QStringLiteral("Односторонняя печать"));
  applyDuplex();
}

void TQROrvanePreview::SaveClick() {
  FileDialogRequest request;
  request.mode = FileDialogRequest::Save;
  request.filter = TQRExportFilterLibrary::Instance().SaveDialogFilter();
  const std::optional<FileDialogResult> chosen = ExecuteFileDialog(request);
  if (!chosen) return;
  QString fileName = chosen->fileName;
  const int filterIndex = chosen->filterIndex;
  QString error;
  bool ok = true;
  const auto& filters = TQRExportFilterLibrary::Instance().Filters();
  if (filterIndex <= 1 || size_t(filterIndex - 2) >= filters.size()) {
    if (!QFileInfo(fileName).fileName().contains(QLatin1Char('.'))) fileName += QStringLiteral(".QRP");
    ok = printer_->Save(fileName, &error);
  } else {
    const auto& entry = filters[size_t(filterIndex - 2)];
    std::unique_ptr<TQRExportFilter> filter = entry.Create ? entry.Create(fileName) : nullptr;
    if (filter) ok = printer_->ExportToFilter(*filter, &error);
  }
  if (!ok) MsgBox(error, QString(), mb::OK | mb::ICONERROR);
}

void TQROrvanePreview::LoadClick() {
  FileDialogRequest request;
  request.filter = QStringLiteral("Файлы отчета (*.QRP)|*.QRP|Все файлы|*.*");
  request.defaultExt = QStringLiteral("QRP");
  const std::optional<FileDialogResult> chosen = ExecuteFileDialog(request);
  if (!chosen) return;
  const QString fileName = chosen->fileName;
  if (!QFile::exists(fileName)) {
    MsgBox(QStringLiteral("Файл не создан"), QString(), mb::OK | mb::ICONWARNING);
    return;
  }
  QString error;
  if (!printer_->Load(fileName, &error)) {
    MsgBox(error, QString(), mb::OK | mb::ICONERROR);
    return;
  }
  QRPreview->SetPageNumber(1);
  UpdatePageInfo();
}

void TQROrvanePreview::ExitClick() { close(); }

void TQROrvanePreview::showProgress(int percent) {
  Gauge->setValue(percent);
  Gauge->setVisible(percent > 0 && percent < 100);
}

void TQROrvanePreview::done(int result) {
  if (!closed_) {
    closed_ = true;
    if (printer_ && QRPreview->QRPrinter() && QFile::exists(IniFileName)) {
      const QStringList& system = TQRSystemPrinter::Instance().Printers();
      try {
        IniFile ini(IniFileName);
        ini.WriteString(Section, QStringLiteral("DefPrnName"), system.value(printer_->PrinterIndex));
        ini.WriteInteger(Section, QStringLiteral("DefPrnOrient"),
                         printer_->Orientation == TPrinterOrientation::poLandscape ? 2 : 1);
      } catch (const IniFileError& e) {
        qWarning("%s", qPrintable(e.message()));
      }
    }
    printer_->OnPrintSetup = nullptr;
    QRPreview->SetQRPrinter(nullptr);
  }
  QDialog::done(result);
}

bool TQROrvanePreview::HandleKey(int key, Qt::KeyboardModifiers modifiers) {
  const Qt::KeyboardModifiers mods = modifiers & ~Qt::KeypadModifier;
  const bool ctrl = mods == Qt::ControlModifier;
  QScrollBar* v = QRPreview->verticalScrollBar();
  QScrollBar* h = QRPreview->horizontalScrollBar();
  if (modifiers & Qt::KeypadModifier) {
    switch (key) {
      case Qt::Key_Asterisk: ZoomToWidthClick(); return true;
      case Qt::Key_Plus:
        QRPreview->SetZoom(QRPreview->Zoom() + kZoomStep);
        UpdateZoomButtons();
        return true;
      case Qt::Key_Minus:
        QRPreview->SetZoom(QRPreview->Zoom() - kZoomStep);
        UpdateZoomButtons();
        return true;
      case Qt::Key_Slash: ZoomTo100Click(); return true;
      default: break;
    }
  }
  switch (key) {
    case Qt::Key_Escape: close(); return true;
    case Qt::Key_PageUp: ctrl ? FirstPageClick() : PrevPageClick(); return true;
    case Qt::Key_PageDown: ctrl ? LastPageClick() : NextPageClick(); return true;
    case Qt::Key_Home: v->setValue(v->minimum()); return true;
    case Qt::Key_End: v->setValue(v->maximum()); return true;
    case Qt::Key_Up: v->setValue(v->value() - v->singleStep()); return true;
    case Qt::Key_Down: v->setValue(v->value() + v->singleStep()); return true;
    case Qt::Key_Left: h->setValue(h->value() - h->singleStep()); return true;
    case Qt::Key_Right: h->setValue(h->value() + h->singleStep()); return true;
    default: return false;
  }
}

bool TQROrvanePreview::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* w = qobject_cast<QWidget*>(watched);
    if (w && w->window() == this) {
      auto* k = static_cast<QKeyEvent*>(event);
      if (HandleKey(k->key(), k->modifiers())) return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void InstallOrvanePreview() {
  SetQRPreviewOpener([](TQRPrinter& printer, const QString& section, const QString& iniFile) {
    QPointer<TQROrvanePreview> window = new TQROrvanePreview(nullptr, printer, iniFile, section);
    window->exec();
    delete window.data();
  });
}
