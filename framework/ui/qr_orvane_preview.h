#pragma once
// The program's report preview: a maximised window with the pages of a report printer, zoom,
// page navigation, the printer choice, one- or two-sided printing, printing, loading and
// saving of prepared reports and export through the registered export filters. On closing it
// keeps the printer and the orientation in the caller's section of the settings file.
#include <QDialog>
#include <QStringList>
#include <functional>

#include "framework/qr_page.h"

class QLabel;
class QProgressBar;
class QStatusBar;
class QToolBar;
class QToolButton;
class TQRPreview;
class TQRPrinter;

// What the print dialog starts with, and what the user chose in it.
struct TQRPrintDialogChoice {
  int pageCount = 0;
  int copies = 1;
  QStringList printers;
  int printerIndex = -1;
  TPrinterOrientation orientation = TPrinterOrientation::poPortrait;
  enum class Range { All, Selection, Pages } range = Range::All;
  int fromPage = 1;
  int toPage = 1;
};

class TQROrvanePreview : public QDialog {
  Q_OBJECT

 public:
  TQROrvanePreview(QWidget* owner, TQRPrinter& printer, const QString& iniFile, const QString& section);
  ~TQROrvanePreview() override;

  TQRPreview* QRPreview;
  QStatusBar* sbStatus;
  QWidget* cbMain;
  QToolBar* tbMain;
  QToolButton* tbtnZoomToFit;
  QToolButton* tbtnZoomTo100;
  QToolButton* tbtnZoomToWidth;
  QToolButton* tbtnFirstPage;
  QToolButton* tbtnPrevPage;
  QToolButton* tbtnNextPage;
  QToolButton* tbtnLastPage;
  QToolButton* tbtnPrintSetup;
  QToolButton* BtnDuplex;
  QToolButton* tbtnPrint;
  QToolButton* tbtnLoad;
  QToolButton* tbtnSave;
  QToolBar* TbPrnt;
  QToolButton* tbtnPrintA;
  QToolBar* tbExit;
  QToolButton* tbtnExit;
  QProgressBar* Gauge;

  bool Activated = false;
  QString IniFileName;
  QString Section;

  // The text of a status bar panel (0 to 2).
  QString StatusText(int panel) const;
  // 13: two-sided printing, 14: one-sided.
  int DuplexImageIndex() const { return duplexImage_; }

  // The handlers, reachable without a user.
  void FormActivate();  // the first activation lays out the pages
  void UpdatePrintButton();
  void UpdatePageInfo();
  void UpdateZoomButtons();
  void ZoomToFitClick();
  void ZoomTo100Click();
  void ZoomToWidthClick();
  void FirstPageClick();
  void PrevPageClick();
  void NextPageClick();
  void LastPageClick();
  void PrintSetupClick();
  void PrintClick();
  void DuplexClick();
  void SaveClick();
  void LoadClick();
  void ExitClick();
  // The window sees keys first; true when the key was one of its own.
  bool HandleKey(int key, Qt::KeyboardModifiers modifiers);

  // The print dialog; tests answer it. The default shows the system's print dialog.
  std::function<bool(TQRPrintDialogChoice& choice)> PrintDialog;

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void printDialogForPrinter();
  void applyDuplex();
  void showProgress(int percent);
  TQRPrinter* printer_;
  QLabel* panels_[3];
  int duplexImage_ = 13;
  bool closed_ = false;
};

// Makes TQRPrinter::Preview open this window; the program does it once at start-up.
void InstallOrvanePreview();
