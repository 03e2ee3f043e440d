#pragma once
// What the viewer's window does with the one container named on its command line, without
// the window: the program state the mode suffix sets, the reading of the container and the
// choice of its route (a prepared report, a dBase table as a data packet, or the print
// document), each with the stylesheet of its kind from the settings file "lumbrel.ini".
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

#include "viewer/edocument.h"

namespace lumbrel {

// The value of the first parameter that contains the switch anywhere: the parameter without
// its first switch-length characters. Parameters exclude the program's name.
std::optional<QString> GetSwitchValue(const QString& switchText, const QStringList& parameters);
// The same over the program's own command line.
std::optional<QString> GetSwitchValue(const QString& switchText);

// The whole file; empty when it does not exist or cannot be read.
QByteArray ReadFileText(const QString& path);

// Where ShowDocument sends the document.
struct DocumentRoute {
  enum class Kind { Report, Transform };
  Kind kind = Kind::Transform;
  QString containerPath;  // the path of the parameter without its suffix
  // Transform: the print document (or the data packet of a table), the stylesheet (empty:
  // none, the XML text itself is shown) and the kind whose stylesheet was taken.
  QByteArray xml;
  QByteArray xsl;
  QString styleKind;
};

class ViewerLogic {
 public:
  static QString BaseCaption() { return QStringLiteral("Просмотр ЭД"); }

  // The program state of the run.
  bool Landscape = false;
  int ReportZoom = 100;
  QString SaveFolder;  // a prefix of a file path: ends with "/" when it names a folder
  QString Kind;        // "dbf" on the table route, otherwise empty
  QString Caption = BaseCaption();

  TEDocument& Document() { return document_; }

  // Steps up to the route: the state from the parameter's suffix ("###" landscape, "#+#" zoom
  // 93, "#++<folder>" save folder), the container read, the caption with the attached file's
  // name, and the route. Raises what reading or converting raises (EFOpenError,
  // EEDocFormatError, ECSException, EDbfError, EConvertError, XmlReadError, EWinAPIError).
  DocumentRoute ShowDocument(const QString& parameter);

  // The stylesheet of the document's own kind, or of kind when the document's is "UNKNOW":
  // the file that section "XSLFile" of "lumbrel.ini" in the program folder names for it, else
  // "XSL/<kind>.xslt" there. Without the settings file there is no stylesheet.
  QByteArray GetStyleSheet(const QString& kind, QString* usedKind = nullptr) const;
  QString StyleSheetPath(const QString& kind) const;

  // The table of the container converted into the data packet that the "dbf" stylesheet
  // reads, its signatures as the packet's last element. A table of more than 3500 records is
  // shown in two runs: the first converts 3500 records and leaves the rest as "<base>p2.DBF"
  // beside the container, the second run takes that file over. Empty when the container does
  // not exist.
  QByteArray DbfToXml(const QString& containerPath);

 private:
  TEDocument document_;
};

// The most records one run of the viewer shows.
inline constexpr quint32 kDbfRecordsPerRun = 3500;

}  // namespace lumbrel
