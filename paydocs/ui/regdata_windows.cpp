#include "paydocs/ui/regdata_windows.h"

#include "core/window_openers.h"
#include "paydocs/ui/form_reg_notice.h"

void RegisterRegDataWindows() {
  TWindowOpeners::Instance().Register(QStringLiteral("TfrmRegNotice"), [](const QVariantList& args) {
    const int id = args.isEmpty() ? -1 : args.first().toInt();
    return QVariant(TfrmRegData::ShowDocument<TfrmRegNotice>(id));
  });
}
