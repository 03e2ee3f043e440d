#include "reference/reference_windows.h"

#include <QCoreApplication>
#include <QVariant>

#include "core/dm.h"
#include "core/report_modules.h"
#include "core/window_openers.h"
#include "reference/cert_from_acc_bo.h"
#include "reference/book_bo.h"
#include "reference/nsi.h"
#include "reference/dm_exp_xls.h"
#include "reference/dm_xls.h"
#include "reference/plat_print.h"
#include "reference/plat_print_fb.h"
#include "reference/print_alt.h"
#include "reference/ui/form_progress.h"
#include "reference/rep_acc_bo_stat.h"
#include "reference/all_docs.h"
#include "reference/rep_doc_stat.h"
#include "reference/contract_class.h"
#include "reference/plans.h"
#include "reference/provider_search.h"
#include "reference/providers.h"
#include "reference/reserv.h"
#include "reference/reports.h"

namespace {
// The kept payment-order form and the main data module it reads through.
std::unique_ptr<TfrmPlatPrintFB> keptForm;
TDM* keptFormDm = nullptr;
}  // namespace

TfrmPlatPrintFB* frmPlatPrintFB() { return keptForm.get(); }

void RegisterReferenceWindows() {
  TWindowOpeners& openers = TWindowOpeners::Instance();
  openers.Register(QStringLiteral("TfrmPlatPrint"), [](const QVariantList& args) {
    const auto form = std::make_unique<TfrmPlatPrint>();
    form->PrintDoc(args.value(0).toInt(), args.value(1).toInt());
    return QVariant();
  });
  openers.Register(QStringLiteral("TfrmPlatPrintFB"), [](const QVariantList& args) {
    // A main data module made anew (a second start-up in the process) gets a form of its own.
    if (!keptForm || keptFormDm != DM) {
      keptForm.reset();
      keptForm = std::make_unique<TfrmPlatPrintFB>();
      keptFormDm = DM;
    }
    keptForm->PrintDoc(args.value(0).toInt(), args.value(1).toInt());
    return QVariant();
  });
  // The program's end lets the kept form go while the database is still open.
  // (Mode, DocId, Orientation): a posting, financing document or return, freed on every path.
  openers.Register(QStringLiteral("TfrmPrintAlt"), [](const QVariantList& args) {
    const auto form = std::make_unique<TfrmPrintAlt>();
    const auto orientation = args.value(2).toInt() == 1 ? TPrinterOrientation::poLandscape : TPrinterOrientation::poPortrait;
    form->QuickRep.Page.Orientation = orientation;
    form->PreviewDoc(args.value(0).toInt(), args.value(1).toInt(), orientation);
    return QVariant();
  });
  // The account statement as a grid, shown when its filter is confirmed.
  openers.Register(QStringLiteral("TfrmRepAccBOStat"), [](const QVariantList&) {
    TfrmSharedData::ExecuteFiltered<TfrmRepAccBOStat>();
    return QVariant();
  });
  // The all-documents browser, shown when its filter is confirmed.
  openers.Register(QStringLiteral("TfrmAllDocs"), [](const QVariantList&) {
    TfrmSharedData::ExecuteFiltered<TfrmAllDocs>();
    return QVariant();
  });
  // The register of payment documents with sums, shown when its filter is confirmed.
  openers.Register(QStringLiteral("TfrmRepDocStat"), [](const QVariantList&) {
    TfrmSharedData::ExecuteFiltered<TfrmRepDocStat>();
    return QVariant();
  });
  // The statement and report dialog in the mode the main window passes.
  openers.Register(QStringLiteral("TfrmCertFromAccBo"), [](const QVariantList& args) {
    return QVariant(TfrmCertFromAccBo::Execute(args.value(0).toInt()));
  });
  openers.Register(QStringLiteral("ExecuteVbsStatement"), [](const QVariantList& args) {
    return QVariant(ExecuteVbsStatement(args.value(0).toInt()));
  });
  // The providers register, created and freed per call.
  openers.Register(QStringLiteral("TfrmProviders"), [](const QVariantList&) {
    TfrmSharedData::Execute<TfrmProviders>();
    return QVariant();
  });
  // The plans, the portal's reservations and the contracts' execution, each created and freed per call.
  openers.Register(QStringLiteral("TfrmPlan"), [](const QVariantList&) {
    TfrmSharedData::Execute<TfrmPlan>();
    return QVariant();
  });
  openers.Register(QStringLiteral("TfrmReserv"), [](const QVariantList&) {
    TfrmSharedData::Execute<TfrmReserv>();
    return QVariant();
  });
  openers.Register(QStringLiteral("TfrmContractClass"), [](const QVariantList&) {
    TfrmSharedData::Execute<TfrmContractClass>();
    return QVariant();
  });
  // The register of received reports, created and freed per call.
  openers.Register(QStringLiteral("TfrmReports"), [](const QVariantList&) {
    TfrmSharedData::Execute<TfrmReports>();
    return QVariant();
  });
  // The organisations register, created and freed per call.
  openers.Register(QStringLiteral("TfrmBookBO"), [](const QVariantList&) {
    TfrmSharedData::Execute<TfrmBookBO>();
    return QVariant();
  });
  // The reference directories, created and freed per call.
  openers.Register(QStringLiteral("TfrmNSI"), [](const QVariantList&) {
    TfrmSharedData::Execute<TfrmNSI>();
    return QVariant();
  });
  static QCoreApplication* connected = nullptr;
  if (QCoreApplication* app = QCoreApplication::instance(); app && app != connected) {
    QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] { ReleaseReferenceWindows(); });
    connected = app;
  }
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

void ReleaseReferenceWindows() {
  keptForm.reset();
  keptFormDm = nullptr;
  ReleaseProviderSearchWindow();
}
