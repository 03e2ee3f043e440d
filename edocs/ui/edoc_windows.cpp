#include "edocs/ui/edoc_windows.h"

#include <QVariant>

#include "core/window_openers.h"
#include "edocs/ui/form_archive_ecp.h"

void RegisterEDocWindows() {
  TWindowOpeners& openers = TWindowOpeners::Instance();
  openers.Register(QStringLiteral("TfrmArchiveECP"), [](const QVariantList& args) {
    if (args.isEmpty()) TfrmSharedData::ExecuteFiltered<TfrmArchiveECP>();
    else TfrmSharedData::ExecuteWithParams<TfrmArchiveECP>(args.first().toStringList());
    return QVariant();
  });
}
