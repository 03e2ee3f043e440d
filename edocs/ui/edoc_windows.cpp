#include "edocs/ui/edoc_windows.h"

#include <QVariant>

#include "core/window_openers.h"
#include "edocs/ui/form_archive_ecp.h"
#include "edocs/ui/form_edoc_list.h"
#include "edocs/ui/form_edoc_mask.h"
#include "edocs/ui/select_edoc.h"

void RegisterEDocWindows() {
  TWindowOpeners& openers = TWindowOpeners::Instance();
  openers.Register(QStringLiteral("TfrmArchiveECP"), [](const QVariantList& args) {
    if (args.isEmpty()) TfrmSharedData::ExecuteFiltered<TfrmArchiveECP>();
    else TfrmSharedData::ExecuteWithParams<TfrmArchiveECP>(args.first().toStringList());
    return QVariant();
  });
  openers.Register(QStringLiteral("ShowEDocMaskEditor"), [](const QVariantList&) { return QVariant(ShowEDocMaskEditor()); });
  SelectEDocHook() = SelectEDocDialog;
}
