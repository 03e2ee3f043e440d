#pragma once
// "Просмотр ЭД": the viewer's main window. It shows the one container named by "-FI" on the
// command line: a prepared report in the report preview (then the program ends), anything
// else as the HTML of its kind's stylesheet, or with a save folder as a ".doc" file there
// (then the window closes). Every error while the document is prepared is shown in the error
// box, and the window opens without content.
#include <QStringList>

#include "framework/html_preview.h"
#include "framework/html_transform.h"
#include "viewer/viewer_logic.h"

namespace lumbrel {

// The caption of the default error box; no window title, so not Qt's display name.
inline const QString kApplicationTitle = QStringLiteral("Просмотр ЭД");

// Writes the debug copies of every transformation: with "SAVE_XML.999" in the working folder
// the stylesheet goes to "aXmlStyle.XML" and the XML to "aXml.XML" there.
void WriteTransformDebugCopies(const QByteArray& xsl, const QByteArray& xml);

// The text of the ".doc" file of the save folder: the HTML from its first "<html" (the whole
// HTML without one), then CR LF, in windows-1251.
QByteArray SavedHtmlBytes(const QString& html);
// The save folder followed by the container's file name with the extension ".doc".
QString SavedHtmlPath(const QString& saveFolder, const QString& containerPath);

class TfrmHtmlPrev : public TfrmHtmlPreview {
  Q_OBJECT
 public:
  // The parameters of the command line without the program's name.
  explicit TfrmHtmlPrev(const QStringList& parameters, QWidget* owner = nullptr);
  ~TfrmHtmlPrev() override;

  ViewerLogic& Logic() { return logic_; }
  // Whether a document was shown (or saved) without error.
  bool Shown() const { return shown_; }
  // Whether the program was asked to end.
  bool EndRequested() const { return endRequested_; }

  // Steps of the document named by the parameter: its route, the transformation and the
  // display or the ".doc" file. Raises what they raise.
  void ShowDocument(const QString& parameter);

 Q_SIGNALS:
  // The program is to end: after a report preview, or at once in save-folder mode.
  void EndProgramRequested();

 protected:
  void FormCreate() override;
  void FormShow();
  void showEvent(QShowEvent* event) override;

 private:
  void requestEnd();

  ViewerLogic logic_;
  QStringList parameters_;
  HtmlTransformHook previousHook_;
  bool shown_ = false;
  bool formShown_ = false;
  bool endRequested_ = false;
};

}  // namespace lumbrel
