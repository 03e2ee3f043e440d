#pragma once
// The preview control: the current page of a report printer, zoomed, inside scroll bars.
// Pages are painted when they are shown, straight from the prepared report.
#include <QScrollArea>
#include <functional>

class QMouseEvent;
class TQRPrinter;

class TQRPreview : public QScrollArea {
  Q_OBJECT

 public:
  enum class ZoomState { zsFit, zsWidth, zsFree };
  static constexpr int kMinZoom = 10;
  static constexpr int kMaxZoom = 500;

  explicit TQRPreview(QWidget* parent = nullptr);
  ~TQRPreview() override;

  // Binds the control to a printer (null unbinds): the printer's page and progress events
  // come here while it is bound.
  void SetQRPrinter(TQRPrinter* printer);
  TQRPrinter* QRPrinter() const { return printer_; }

  int PageNumber() const { return pageNumber_; }  // from 1
  void SetPageNumber(int page);                   // kept within the report's pages
  int PageCount() const;

  int Zoom() const { return zoom_; }  // percent of the page's real size
  ZoomState ZoomMode() const { return mode_; }
  void SetZoom(int percent);  // free zoom
  void ZoomToFit();
  void ZoomToWidth();
  // Paints the page again (after the pages or the printer changed).
  void Redraw();

  std::function<void(TQRPreview& sender, QMouseEvent* event)> OnMouseDown;
  std::function<void(TQRPreview& sender, int pageCount)> OnPageAvailable;
  std::function<void(TQRPreview& sender, int percent)> OnProgressUpdate;
  // Takes the wheel in place of the scroll area's own scrolling when set.
  std::function<void(TQRPreview& sender, int delta)> OnMouseWheel;

  double PixelsPerMm() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  friend class TQRPageView;
  void layoutPage();
  QSizeF pageSizeMm() const;

  TQRPrinter* printer_ = nullptr;
  QWidget* view_;
  int pageNumber_ = 1;
  int zoom_ = 100;
  ZoomState mode_ = ZoomState::zsFree;
};
