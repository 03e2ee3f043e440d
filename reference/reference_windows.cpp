#include "reference/reference_windows.h"

#include <QVariant>

#include "core/report_modules.h"
#include "core/window_openers.h"
#include "reference/dm_exp_xls.h"
#include "reference/dm_xls.h"
#include "reference/plat_print.h"
#include "reference/ui/form_progress.h"

void RegisterReferenceWindows() {
  TWindowOpeners& openers = TWindowOpeners::Instance();
  openers.Register(QStringLiteral("TfrmPlatPrint"), [](const QVariantList& args) {
    const auto form = std::make_unique<TfrmPlatPrint>();
    form->PrintDoc(args.value(0).toInt(), args.value(1).toInt());
    return QVariant();
  });
  // The register windows of payment documents pass themselves.
  openers.Register(QStringLiteral("TDmExpXls::ExportPayDoc"), [](const QVariantList& args) {
    QObject* form = args.value(0).value<QObject*>();
    if (DmExpXls) {
      DmExpXls->ExportPayDoc(form);
    } else {
      TDmExpXls exports;
      exports.ExportPayDoc(form);
    }
    return QVariant();
  });
  // The spreadsheet modules and the progress window, made after the main window.
  SetReportModulesMaker([] {
    std::vector<ReportModule> made;
    DmXls = new TDmXls();
    made.push_back({QStringLiteral("DmXls"), std::unique_ptr<QObject>(DmXls.data())});
    DmExpXls = new TDmExpXls();
    made.push_back({QStringLiteral("DmExpXls"), std::unique_ptr<QObject>(DmExpXls.data())});
    FormProgress = new TFormProgress();
    made.push_back({QStringLiteral("FormProgress"), std::unique_ptr<QObject>(FormProgress.data())});
    return made;
  });
}
