// Lumbrel, the document viewer.
#include <QApplication>
#include <csignal>

#include "common/process.h"
#include "common/program_folder.h"
#include "common/vossel.h"
#include "framework/ui/qr_orvane_preview.h"
#include "orvane_version.h"
#include "viewer/main_form.h"

int main(int argc, char** argv) {
  // A file-size limit makes a write fail with EFBIG, which the writer reports, instead of
  // ending the program.
  std::signal(SIGXFSZ, SIG_IGN);
  // No core file of the documents it shows; print servers still read its executable.
  DisableCoreFiles();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Lumbrel"));
  QApplication::setApplicationVersion(QStringLiteral(ORVANE_VERSION_TEXT));
  InstallOrvanePreview();
  // The adapter library beside the program, bound once for the run.
  LoadAdapterLibrary(ProgramFolder() + QStringLiteral("/libvossel.so"));
  struct Release {
    ~Release() { FreeAdapterLibrary(); }
  } release;
  lumbrel::TfrmHtmlPrev window(QApplication::arguments().mid(1));
  bool ended = false;
  QObject::connect(&window, &lumbrel::TfrmHtmlPrev::EndProgramRequested, &app, [&] {
    ended = true;
    QCoreApplication::quit();
  });
  // A report was shown: the program ends without its window.
  QCoreApplication::processEvents();
  if (ended) return 0;
  window.show();
  return app.exec();
}
