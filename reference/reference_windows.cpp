#include "reference/reference_windows.h"

#include <QVariant>

#include "core/window_openers.h"
#include "reference/plat_print.h"

void RegisterReferenceWindows() {
  TWindowOpeners& openers = TWindowOpeners::Instance();
  openers.Register(QStringLiteral("TfrmPlatPrint"), [](const QVariantList& args) {
    const auto form = std::make_unique<TfrmPlatPrint>();
    form->PrintDoc(args.value(0).toInt(), args.value(1).toInt());
    return QVariant();
  });
}
