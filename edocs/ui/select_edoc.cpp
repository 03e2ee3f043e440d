#include "edocs/ui/select_edoc.h"

SelectEDocFunction& SelectEDocHook() {
  static SelectEDocFunction hook;
  return hook;
}

bool SelectEDoc(int parentKind, const QVariantMap& params, const QString& refusalText, QStringList& uids) {
  uids.clear();
  const SelectEDocFunction& hook = SelectEDocHook();
  return hook && hook(parentKind, params, refusalText, uids);
}
