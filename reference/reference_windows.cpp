#include "reference/reference_windows.h"

#include <QVariant>

#include "core/window_openers.h"
#include "reference/dm_exp_xls.h"
#include "reference/plat_print.h"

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
}
