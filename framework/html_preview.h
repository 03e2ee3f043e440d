#pragma once
// "Просмотр отчета": HTML made from an XML text by a stylesheet, shown in a window of its own
// (modal) or inside a panel of another window (embedded, without tool bar and status bar),
// with printing, print preview, page setup and five font sizes. The browser services below
// drive the window's browser; the viewer's main window derives from the class.
//
//   ShowHtmlPreview(xml, xsl);            // modal, freed when closed
//   ShowHtmlPreview(xml, xsl, Panel1);    // embedded in Panel1, replacing the earlier one
#include <QByteArray>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <type_traits>

class QAction;
class QActionGroup;
class QMenu;
class QPrinter;
class QStatusBar;
class QTextBrowser;
class QToolBar;
class QToolButton;

// ---- browser services

// True when there is a browser and a document was written into it.
bool WBDocumentLoaded(QTextBrowser* wb);
// Gives the browser the keyboard focus when a document is loaded.
void WBSetFocus(QTextBrowser* wb);
// Asks for the printer in the print dialog and prints the document: a cancelled dialog shows
// "Canceled by User", a printer that does not start "Error While Printing".
void WBPrint(QTextBrowser* wb, QPrinter& printer);
// The print preview and the page setup of the printer; nothing is told of a failure.
void WBPrintPreview(QTextBrowser* wb, QPrinter& printer);
void WBPageSetup(QTextBrowser* wb, QPrinter& printer);
// The font size of the levels 0 (smallest) to 4 (largest) as a factor of the document's
// default font: 0.7, 0.85, 1.0, 1.2, 1.5; 1.0 for any other level.
double WBZoomFactor(int level);
// Sets the level's font size when a document is loaded.
void WBSetZoom(QTextBrowser* wb, int level);
// The level last set, 2 before any.
int WBZoomLevel(const QTextBrowser* wb);
// Gives a browser without a document an empty one. Writing HTML into the browser is done when
// the call returns, so there is nothing to wait for.
void WBWaitForDocument(QTextBrowser* wb);
// Writes the HTML into the browser as its document.
void WBLoadHTML(QTextBrowser* wb, const QString& html);

// The print dialog over the printer: true when the user chose to print. Tests answer it.
using WBPrintDialogFn = std::function<bool(QPrinter& printer, QWidget* parent)>;
WBPrintDialogFn SetWBPrintDialog(WBPrintDialogFn dialog);

// ---- the window

class TfrmHtmlPreview : public QMainWindow {
  Q_OBJECT
 public:
  // A window of its own.
  explicit TfrmHtmlPreview(QWidget* owner = nullptr);
  // Embedded in the panel when one is given: a child of the panel filling it, without tool
  // bar and status bar.
  TfrmHtmlPreview(QWidget* owner, QWidget* hostPanel);
  ~TfrmHtmlPreview() override;

  template <class Form = TfrmHtmlPreview>
  static Form* CreateEmbedded(QWidget* owner, QWidget* panel) {
    static_assert(std::is_base_of_v<TfrmHtmlPreview, Form>);
    return new Form(owner, panel);
  }

  QTextBrowser* wbBrowser;
  QToolBar* tbMain;
  QToolButton* tlbPrint;
  QToolButton* tlbFont;
  QStatusBar* sbMain;
  QMenu* mmPrint;  // the main menu's "Печать"
  QMenu* pmPrint;
  QMenu* pmFonts;
  QActionGroup* agFonts;
  QAction* acPrint;
  QAction* acPrintSetup;
  QAction* acPrintPreview;
  QAction* acPageSetup;
  QAction* acMaxFont;
  QAction* acBigFont;
  QAction* acMiddleFont;
  QAction* acSmallFont;
  QAction* acMinFont;

  bool IsEmbedded() const { return hostPanel_ != nullptr; }
  QWidget* HostPanel() const { return hostPanel_; }
  QPrinter& Printer();

  // The HTML of the XML through the stylesheet (TransformXmlToHtml).
  static void Transform(const QByteArray& xmlText, const QByteArray& xslText, QString& html);
  // Writes the HTML into the browser and gives it the focus.
  void ShowHtml(const QString& html);
  // Shows the window modally and returns when it was closed.
  void ShowModal();

  // The program-wide embedded instance, none when there is none.
  static TfrmHtmlPreview* EmbeddedInstance();
  static void SetEmbeddedInstance(TfrmHtmlPreview* form);

 protected:
  virtual void FormCreate();
  // Clears the embedded-instance reference, whichever instance goes.
  virtual void FormDestroy();
  void acPrintExecute();
  void acPrintPreviewExecute();
  void acPageSetupExecute();
  // The handler of the five font actions: the level is the action's data.
  void acMaxFontExecute(QAction* action);

  void closeEvent(QCloseEvent* event) override;

 private:
  void build();

  QPointer<QWidget> hostPanel_;
  std::unique_ptr<QPrinter> printer_;
  bool closed_ = false;
};

// Frees the current embedded instance and shows the XML through the stylesheet in a new one
// in the panel; without a panel shows it in a modal window that is freed when closed. An
// error of the transformation raises before anything is shown.
template <class Form = TfrmHtmlPreview>
void ShowHtmlPreview(const QByteArray& xmlText, const QByteArray& xslText, QWidget* hostPanel = nullptr) {
  static_assert(std::is_base_of_v<TfrmHtmlPreview, Form>);
  if (hostPanel) {
    delete TfrmHtmlPreview::EmbeddedInstance();
    std::unique_ptr<Form> form(TfrmHtmlPreview::CreateEmbedded<Form>(hostPanel, hostPanel));
    TfrmHtmlPreview::SetEmbeddedInstance(form.get());
    QString html;
    TfrmHtmlPreview::Transform(xmlText, xslText, html);
    form->ShowHtml(html);
    form->show();
    form.release();  // the panel's child
    return;
  }
  std::unique_ptr<Form> form(new Form(nullptr));
  QString html;
  TfrmHtmlPreview::Transform(xmlText, xslText, html);
  form->ShowHtml(html);
  form->ShowModal();
}
