#include "framework/qr_preview.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <cmath>

#include "framework/qr_printer.h"

namespace {
constexpr int kMargin = 10;  // pixels of grey around the page
}

class TQRPageView : public QWidget {
 public:
  explicit TQRPageView(TQRPreview* owner) : QWidget(owner), owner_(owner) {
    setObjectName(QStringLiteral("QRPreviewPage"));
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor(128, 128, 128));
    const TQRPrinter* printer = owner_->printer_;
    if (!printer || printer->PageCount() == 0) return;
    const double scale = owner_->PixelsPerMm();
    const QSizeF mm = owner_->pageSizeMm();
    const QRectF page(kMargin, kMargin, mm.width() * scale, mm.height() * scale);
    p.fillRect(page.translated(3, 3), QColor(64, 64, 64));
    p.fillRect(page, Qt::white);
    printer->PaintPage(p, owner_->pageNumber_ - 1, page.topLeft(), scale);
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (owner_->OnMouseDown) owner_->OnMouseDown(*owner_, e);
  }

 private:
  TQRPreview* owner_;
};

TQRPreview::TQRPreview(QWidget* parent) : QScrollArea(parent), view_(new TQRPageView(this)) {
  setWidget(view_);
  setWidgetResizable(false);
  setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  setBackgroundRole(QPalette::Dark);
  layoutPage();
}

TQRPreview::~TQRPreview() { SetQRPrinter(nullptr); }

void TQRPreview::SetQRPrinter(TQRPrinter* printer) {
  if (printer_) {
    printer_->OnPageAvailable = nullptr;
    printer_->OnProgress = nullptr;
  }
  printer_ = printer;
  if (printer_) {
    printer_->OnPageAvailable = [this](int count) {
      if (pageNumber_ > std::max(1, count)) pageNumber_ = std::max(1, count);
      layoutPage();
      view_->update();
      if (OnPageAvailable) OnPageAvailable(*this, count);
    };
    printer_->OnProgress = [this](int percent) {
      if (OnProgressUpdate) OnProgressUpdate(*this, percent);
    };
  }
  pageNumber_ = 1;
  layoutPage();
  view_->update();
}

int TQRPreview::PageCount() const { return printer_ ? printer_->PageCount() : 0; }

void TQRPreview::SetPageNumber(int page) {
  pageNumber_ = std::clamp(page, 1, std::max(1, PageCount()));
  layoutPage();
  view_->update();
}

QSizeF TQRPreview::pageSizeMm() const {
  if (printer_ && pageNumber_ >= 1 && pageNumber_ <= printer_->PageCount()) {
    const TQRPage& p = printer_->Report().Pages[size_t(pageNumber_ - 1)];
    return QSizeF(p.Width, p.Height);
  }
  return QSizeF(210, 297);
}

double TQRPreview::PixelsPerMm() const { return logicalDpiX() / 25.4 * zoom_ / 100.0; }

void TQRPreview::SetZoom(int percent) {
  mode_ = ZoomState::zsFree;
  zoom_ = std::clamp(percent, kMinZoom, kMaxZoom);
  layoutPage();
}

void TQRPreview::ZoomToFit() {
  mode_ = ZoomState::zsFit;
  layoutPage();
}

void TQRPreview::ZoomToWidth() {
  mode_ = ZoomState::zsWidth;
  layoutPage();
}

void TQRPreview::Redraw() {
  layoutPage();
  view_->update();
}

void TQRPreview::layoutPage() {
  const QSizeF mm = pageSizeMm();
  const double full = logicalDpiX() / 25.4;  // pixels per millimetre at 100 %
  const QSize room = viewport()->size() - QSize(2 * kMargin + 4, 2 * kMargin + 4);
  if (mode_ == ZoomState::zsFit && room.width() > 0 && room.height() > 0)
    zoom_ = std::clamp(int(std::floor(std::min(room.width() / (mm.width() * full), room.height() / (mm.height() * full)) * 100)),
                       kMinZoom, kMaxZoom);
  else if (mode_ == ZoomState::zsWidth && room.width() > 0)
    zoom_ = std::clamp(int(std::floor(room.width() / (mm.width() * full) * 100)), kMinZoom, kMaxZoom);
  const double scale = PixelsPerMm();
  view_->resize(int(mm.width() * scale) + 2 * kMargin + 4, int(mm.height() * scale) + 2 * kMargin + 4);
  view_->update();
}

void TQRPreview::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  if (mode_ != ZoomState::zsFree) layoutPage();
}

void TQRPreview::wheelEvent(QWheelEvent* event) {
  if (!OnMouseWheel) {
    QScrollArea::wheelEvent(event);
    return;
  }
  OnMouseWheel(*this, event->angleDelta().y());
  event->accept();
}
