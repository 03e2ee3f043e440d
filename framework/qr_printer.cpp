#include "framework/qr_printer.h"

#include <QFile>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>

#include "framework/qr_export.h"
#include "framework/qr_report.h"

QString RememberedPrinterName;

namespace {

std::optional<TQRSystemPrinter::PrinterList>& overrideList() {
  static std::optional<TQRSystemPrinter::PrinterList> list;
  return list;
}

TQRPreviewOpener& opener() {
  static TQRPreviewOpener o;
  return o;
}

QPageLayout layoutOf(const TQRPage& page) {
  const double shortSide = std::min(page.Width, page.Height);
  const double longSide = std::max(page.Width, page.Height);
  return QPageLayout(QPageSize(QSizeF(shortSide, longSide), QPageSize::Millimeter),
                     page.Width > page.Height ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                     QPageLayout::Millimeter);
}

}  // namespace

TQRSystemPrinter& TQRSystemPrinter::Instance() {
  static TQRSystemPrinter printer = [] {
    TQRSystemPrinter p;
    p.Refresh();
    return p;
  }();
  return printer;
}

void TQRSystemPrinter::OverridePrinters(std::optional<PrinterList> list) {
  overrideList() = std::move(list);
  Instance().Refresh();
}

QString TQRSystemPrinter::DefaultPrinterName() const {
  return overrideList() ? overrideList()->defaultName : QPrinterInfo::defaultPrinterName();
}

void TQRSystemPrinter::Refresh() {
  printers_ = overrideList() ? overrideList()->names : QPrinterInfo::availablePrinterNames();
  // As the platform's printer object does, a re-read list selects the default printer.
  PrinterIndex = printers_.indexOf(DefaultPrinterName());
  if (PrinterIndex < 0 && !printers_.isEmpty()) PrinterIndex = 0;
}

TQRPrinter::TQRPrinter(TQRReportBase* master) : master_(master) { RefreshPrinters(); }

TQRPrinter::~TQRPrinter() = default;

void TQRPrinter::RefreshPrinters() {
  const TQRSystemPrinter& system = TQRSystemPrinter::Instance();
  printers_ = system.Printers();
  PrinterIndex = system.PrinterIndex;
}

bool TQRPrinter::SelectPrinter(const QString& name) {
  const int i = printers_.indexOf(name);
  if (i < 0) return false;
  PrinterIndex = i;
  return true;
}

void TQRPrinter::Generate() {
  report_.Clear();
  report_.Title = Title;
  if (OnPageAvailable) OnPageAvailable(0);
  if (!master_) return;
  try {
    master_->CreatePages(*this);
  } catch (...) {
    report_.Clear();
    if (OnPageAvailable) OnPageAvailable(0);
    throw;
  }
  if (OnProgress) OnProgress(100);
  if (OnPageAvailable) OnPageAvailable(PageCount());
}

void TQRPrinter::PageAdded() {
  if (OnPageAvailable) OnPageAvailable(PageCount());
}

void TQRPrinter::Preview(const QString& section, const QString& iniFile) {
  if (OnPreview) {
    OnPreview(*this);
    return;
  }
  if (opener()) {
    opener()(*this, section, iniFile);
    return;
  }
  qCritical("The report preview window is not installed; call InstallOrvanePreview at start-up.");
}

void TQRPrinter::PrinterSetup() {
  if (OnPrintSetup) OnPrintSetup(*this);
}

bool TQRPrinter::paintPages(QPagedPaintDevice& device, QPainter& painter, QString* error) {
  const int count = PageCount();
  const int from = FirstPage > 0 ? std::min(FirstPage, count) : 1;
  const int to = LastPage > 0 ? std::min(LastPage, count) : count;
  bool first = true;
  for (int n = from; n <= to; ++n) {
    if (Cancelled) {
      if (error) error->clear();
      return false;
    }
    const TQRPage& page = report_.Pages[size_t(n - 1)];
    if (!first) {
      device.setPageLayout(layoutOf(page));
      if (!device.newPage()) {
        if (error) *error = QStringLiteral("Не удалось начать новую страницу при печати");
        return false;
      }
    }
    first = false;
    PaintPage(painter, n - 1, QPointF(0, 0), device.logicalDpiX() / 25.4);
    if (OnProgress) OnProgress(int(qint64(n - from + 1) * 100 / (to - from + 1)));
  }
  return true;
}

bool TQRPrinter::PrintTo(QPagedPaintDevice& device, QString* error) {
  Cancelled = false;
  if (PageCount() == 0) {
    if (error) *error = QStringLiteral("В отчете нет страниц");
    return false;
  }
  const int from = FirstPage > 0 ? std::min(FirstPage, PageCount()) : 1;
  if (auto* printer = dynamic_cast<QPrinter*>(&device)) printer->setFullPage(true);
  device.setPageLayout(layoutOf(report_.Pages[size_t(from - 1)]));
  QPainter painter;
  if (!painter.begin(&device)) {
    if (error) *error = QStringLiteral("Не удалось начать печать");
    return false;
  }
  // A device that cannot make copies itself gets the pages as many times.
  auto* printer = dynamic_cast<QPrinter*>(&device);
  const int rounds = printer && printer->supportsMultipleCopies() ? 1 : std::max(1, Copies);
  bool ok = true;
  for (int copy = 0; ok && copy < rounds; ++copy) {
    if (copy > 0) {
      device.setPageLayout(layoutOf(report_.Pages[size_t(from - 1)]));
      device.newPage();
    }
    ok = paintPages(device, painter, error);
  }
  if (!ok && printer) printer->abort();
  painter.end();
  return ok;
}

bool TQRPrinter::Print(QString* error) {
  const QString name = PrinterName();
  if (name.isEmpty()) {
    if (error) *error = QStringLiteral("Не выбран принтер для печати");
    return false;
  }
  QPrinter printer(QPrinter::HighResolution);
  printer.setPrinterName(name);
  if (!printer.isValid()) {
    if (error) *error = QStringLiteral("Принтер \"%1\" недоступен").arg(name);
    return false;
  }
  printer.setDocName(Title);
  printer.setCopyCount(std::max(1, Copies));
  printer.setDuplex(Duplex ? QPrinter::DuplexLongSide : QPrinter::DuplexNone);
  return PrintTo(printer, error);
}

bool TQRPrinter::ExportToPdf(const QString& fileName, QString* error) {
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly)) {
    if (error) *error = QStringLiteral("Не удалось создать файл %1: %2").arg(fileName, file.errorString());
    return false;
  }
  bool ok = false;
  {
    QPdfWriter writer(&file);
    writer.setTitle(Title);
    writer.setCreator(QStringLiteral("Orvane"));
    writer.setResolution(1200);
    const int copies = Copies;
    Copies = 1;
    ok = PrintTo(writer, error);
    Copies = copies;
  }
  if (!ok) {
    file.cancelWriting();
    return false;
  }
  if (!file.commit()) {
    if (error) *error = QStringLiteral("Не удалось записать файл %1: %2").arg(fileName, file.errorString());
    return false;
  }
  return true;
}

bool TQRPrinter::Save(const QString& fileName, QString* error) {
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly)) {
    if (error) *error = QStringLiteral("Не удалось создать файл %1: %2").arg(fileName, file.errorString());
    return false;
  }
  try {
    report_.Write(file);
  } catch (const TQRError& e) {
    file.cancelWriting();
    if (error) *error = e.message();
    return false;
  }
  if (!file.commit()) {
    if (error) *error = QStringLiteral("Не удалось записать файл %1: %2").arg(fileName, file.errorString());
    return false;
  }
  return true;
}

bool TQRPrinter::Load(const QString& fileName, QString* error) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) {
    if (error) *error = QStringLiteral("Не удалось открыть файл %1: %2").arg(fileName, file.errorString());
    return false;
  }
  try {
    report_.Read(file);
  } catch (const TQRError& e) {
    if (error) *error = e.message();
    return false;
  }
  if (OnPageAvailable) OnPageAvailable(PageCount());
  return true;
}

bool TQRPrinter::ExportToFilter(TQRExportFilter& filter, QString* error) {
  try {
    ExportReport(report_, filter);
  } catch (const TQRError& e) {
    if (error) *error = e.message();
    return false;
  } catch (const std::exception& e) {
    if (error) *error = QString::fromLocal8Bit(e.what());
    return false;
  }
  return true;
}

void TQRPrinter::PaintPage(QPainter& painter, int index, QPointF origin, double scale) const {
  PaintReportPage(painter, report_, index, origin, scale);
}

QImage TQRPrinter::PageImage(int index, double pixelsPerMm) const {
  if (index < 0 || index >= PageCount()) return {};
  const TQRPage& page = report_.Pages[size_t(index)];
  QImage image(std::max(1, int(page.Width * pixelsPerMm + 0.5)), std::max(1, int(page.Height * pixelsPerMm + 0.5)),
               QImage::Format_ARGB32_Premultiplied);
  const int dotsPerMeter = int(pixelsPerMm * 1000 + 0.5);
  image.setDotsPerMeterX(dotsPerMeter);
  image.setDotsPerMeterY(dotsPerMeter);
  image.fill(Qt::white);
  QPainter painter(&image);
  PaintPage(painter, index, QPointF(0, 0), pixelsPerMm);
  return image;
}

TQRPreviewOpener SetQRPreviewOpener(TQRPreviewOpener o) {
  TQRPreviewOpener old = std::move(opener());
  opener() = std::move(o);
  return old;
}
