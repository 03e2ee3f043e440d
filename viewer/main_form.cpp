#include "viewer/main_form.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMetaObject>
#include <QScreen>

#include "common/codec.h"
#include "common/default_error.h"
#include "common/foreground.h"
#include "common/work_folder.h"
#include "core/fileutils.h"
#include "framework/qr_printer.h"
#include "viewer/report_view.h"

namespace lumbrel {

void WriteTransformDebugCopies(const QByteArray& xsl, const QByteArray& xml) {
  const QString work = GetWorkFolder();
  if (!QFile::exists(work + QStringLiteral("SAVE_XML.999"))) return;
  WriteFileAtomically(work + QStringLiteral("aXmlStyle.XML"), xsl, WriteDurability::Unsynced);
  WriteFileAtomically(work + QStringLiteral("aXml.XML"), xml, WriteDurability::Unsynced);
}

QByteArray SavedHtmlBytes(const QString& html) {
  const qsizetype at = html.indexOf(QLatin1String("<html"));
  return win1251::fromUnicode(QStringView(html).sliced(at < 0 ? 0 : at)) + "\r\n";
}

QString SavedHtmlPath(const QString& saveFolder, const QString& containerPath) {
  QString name = QFileInfo(containerPath).fileName();
  if (const qsizetype dot = name.lastIndexOf(u'.'); dot >= 0) name.truncate(dot);
  return saveFolder + name + QStringLiteral(".doc");
}

TfrmHtmlPrev::TfrmHtmlPrev(const QStringList& parameters, QWidget* owner)
    : TfrmHtmlPreview(owner), parameters_(parameters) {
  setObjectName(QStringLiteral("frmHtmlPrev"));
  setWindowTitle(ViewerLogic::BaseCaption());
  previousHook_ = SetHtmlTransformHook([](const QByteArray& xsl, const QByteArray& xml) {
    // A debug copy that cannot be written must not hide the document or its error.
    try {
      WriteTransformDebugCopies(xsl, xml);
    } catch (const std::exception&) {
    }
  });
  // The preview's own part ran in its constructor.
  FormCreate();
}

TfrmHtmlPrev::~TfrmHtmlPrev() { SetHtmlTransformHook(previousHook_); }

void TfrmHtmlPrev::FormCreate() {
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  const int w = screen.width(), h = screen.height();
  setWindowState(Qt::WindowNoState);
  resize((w / 4) * 3, h - h / 5);
  move(w / 8, h / 10);
  if (const auto value = GetSwitchValue(QStringLiteral("-FI"), parameters_)) {
    try {
      ShowDocument(*value);
      shown_ = true;
    } catch (const std::exception& e) {
      setWindowTitle(logic_.Caption);
      ShowDefaultError(e, kApplicationTitle);
    }
  }
}

void TfrmHtmlPrev::ShowDocument(const QString& parameter) {
  const DocumentRoute route = logic_.ShowDocument(parameter);
  setWindowTitle(logic_.Caption);
  if (route.kind == DocumentRoute::Kind::Report) {
    if (logic_.Landscape) {
      TQRSystemPrinter::Instance().Orientation = TPrinterOrientation::poLandscape;
      struct Portrait {
        ~Portrait() { TQRSystemPrinter::Instance().Orientation = TPrinterOrientation::poPortrait; }
      } portrait;
      ShowReportFile<TfrmViewRepLand>(route.containerPath, logic_.ReportZoom);
    } else {
      ShowReportFile<TfrmViewRep>(route.containerPath, logic_.ReportZoom);
    }
    // Nothing else is shown: the program ends after the preview. A report that did not load
    // raised before, and the window opens without content.
    requestEnd();
    return;
  }
  QString html;
  Transform(route.xml, route.xsl, html);
  if (logic_.SaveFolder.isEmpty()) {
    ShowHtml(html);
  } else if (logic_.Kind != QLatin1String("dbf")) {
    WriteFileAtomically(SavedHtmlPath(logic_.SaveFolder, route.containerPath), SavedHtmlBytes(html));
  }
}

void TfrmHtmlPrev::showEvent(QShowEvent* event) {
  TfrmHtmlPreview::showEvent(event);
  if (formShown_) return;
  formShown_ = true;
  FormShow();
}

void TfrmHtmlPrev::FormShow() {
  if (!logic_.SaveFolder.isEmpty()) {
    requestEnd();
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    return;
  }
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  const int left = screen.width() / 8, top = screen.height() / 10;
  if (windowTitle().endsWith(QLatin1String("part2")))
    move(left + 20, top - 20);
  else if (windowTitle().endsWith(QLatin1String("part1")))
    move(left - 20, top + 20);
  ForceForegroundWindow(this);
}

void TfrmHtmlPrev::requestEnd() {
  if (endRequested_) return;
  endRequested_ = true;
  QMetaObject::invokeMethod(this, &TfrmHtmlPrev::EndProgramRequested, Qt::QueuedConnection);
}

}  // namespace lumbrel
