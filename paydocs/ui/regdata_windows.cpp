#include "paydocs/ui/regdata_windows.h"

#include "core/window_openers.h"
#include "paydocs/doc_hist.h"
#include "paydocs/ui/form_reg_contr_stat.h"
#include "paydocs/ui/form_reg_notice.h"
#include "paydocs/ui/form_reg_req_to_cancel.h"
#include "paydocs/ui/form_req_cash_edit.h"

namespace {

int FirstArgument(const QVariantList& args) { return args.isEmpty() ? -1 : args.first().toInt(); }

}  // namespace

void RegisterRegDataWindows() {
  TWindowOpeners& openers = TWindowOpeners::Instance();
  openers.Register(QStringLiteral("TfrmRegNotice"), [](const QVariantList& args) {
    return QVariant(TfrmRegData::ShowDocument<TfrmRegNotice>(FirstArgument(args)));
  });
  openers.Register(QStringLiteral("ShowContrStat"),
                   [](const QVariantList& args) { return QVariant(ShowContrStat(FirstArgument(args))); });
  openers.Register(QStringLiteral("ShowReqToCancel"),
                   [](const QVariantList& args) { return QVariant(ShowReqToCancel(FirstArgument(args))); });
  // The e-document register opens the requests by their e-document's id.
  openers.Register(QStringLiteral("TfrmRegReqToCancel.ShowDocument"), [](const QVariantList& args) {
    return QVariant(TfrmRegReqToCancel::ShowDocument(FirstArgument(args)));
  });
  openers.Register(QStringLiteral("ShowReqCashEdit"),
                   [](const QVariantList& args) { return QVariant(ShowReqCashEdit(FirstArgument(args))); });
  openers.Register(QStringLiteral("TfrmReqCashEdit"), [](const QVariantList& args) {
    return QVariant(TfrmReqCashEdit::ShowDocument(FirstArgument(args)));
  });
  // A document's history by the line "Id=<id>".
  openers.Register(QStringLiteral("TfrmDocHist"), [](const QVariantList& args) {
    const QString line = args.value(0).toString();
    ShowDocHistory(line.section(u'=', 1).trimmed().toInt());
    return QVariant();
  });
  // The off-budget register windows open a payment order's request without a lock of their own.
  openers.Register(QStringLiteral("ShowByPayDoc"), [](const QVariantList& args) {
    return QVariant(TfrmRegReqToCancel::ShowByPayDoc(FirstArgument(args)));
  });
}
