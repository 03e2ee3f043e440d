// The print forms reached from the real budget register window, and a payment order saved
// from the program's preview as "RTF File" and read back by an independent reader.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include "core/window_openers.h"
#include "framework/qr_printer.h"
#include "framework/qr_rtf_export.h"
#include "framework/qr_test_filter.h"
#include "framework/ui/qr_orvane_preview.h"
#include "paydocs/ui/paydocs_ui_test_helpers.h"
#include "paydocs/ui/regdoc_vbs0_window.h"
#include "reference/plat_print_fb.h"
#include "reference/reference_windows.h"
#include "tools/testsupport/file_dialog_answerer.h"
#include "tools/testsupport/modal_answerer.h"

namespace {

class PrintFormsWindowTest : public payuitest::WindowTest {
 protected:
  void SetUp() override {
    payuitest::WindowTest::SetUp();
    dm->CurrencyCode = 933;
    DMContractsAddInfo = contracts.get();
    model.reset();
    RegisterReferenceWindows();
  }
  void TearDown() override {
    ReleaseReferenceWindows();
    TfrmRegDocVBS0::FreeShared();
    window.reset();
    DMContractsAddInfo = nullptr;
    payuitest::WindowTest::TearDown();
  }
  void Show(int id) {
    window.reset(new TfrmRegDocVBS0(std::make_unique<RegDocVBS0Model>(*dm, contracts.get()), nullptr));
    window->Create();
    window->LocateById(id);
    window->show();
    QApplication::processEvents();
  }
  TFormPtr<TfrmRegDocVBS0> window;
};

TEST_F(PrintFormsWindowTest, PrintReachesTheFormOfTheDocumentsDateAndKeepsOneNewerForm) {
  struct Seen {
    QString section;
    int orientation;
    bool older, newer;
  };
  QList<Seen> seen;
  const TQRPreviewOpener previous = SetQRPreviewOpener([&](TQRPrinter& printer, const QString& section, const QString& ini) {
    EXPECT_EQ(ini, AppIniPath);
    printer.Generate();
    const auto r = qrtest::Record(printer);
    seen.append({section, int(printer.Orientation), r->Find(QStringLiteral("0401600031")) != nullptr,
                 r->Find(QStringLiteral("Копия")) != nullptr});
  });
  testsupport::MessageBoxAnswerer boxes(mb::IDNO);
  Show(6501);
  window->acPrint->trigger();
  window->acPrintOfficial->trigger();
  Show(6502);
  window->acPrint->trigger();
  TfrmPlatPrintFB* first = frmPlatPrintFB();
  ASSERT_TRUE(first);
  window->acPrintOfficial->trigger();
  EXPECT_EQ(frmPlatPrintFB(), first);  // one instance for both requests
  SetQRPreviewOpener(previous);
  ASSERT_EQ(seen.size(), 4);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(seen[i].section, QStringLiteral("DefaultPrinter"));
    EXPECT_EQ(seen[i].orientation, 0);
    EXPECT_EQ(seen[i].older, i < 2);
    EXPECT_EQ(seen[i].newer, i >= 2);
  }
}

TEST_F(PrintFormsWindowTest, AnOrderSavedAsRtfFromThePreviewReadsBackInPageOrder) {
  TQRExportFilterLibrary::Instance().Add<TQRRTFExportFilter>();
  const QString rtf = dir.file(QStringLiteral("order.rtf"));
  testsupport::FileDialogAnswerer dialogs;
  dialogs.choose(rtf, 2);
  const TQRPreviewOpener previous = SetQRPreviewOpener([&](TQRPrinter& printer, const QString& section, const QString& ini) {
    TQROrvanePreview preview(nullptr, printer, ini, section);
    preview.show();
    preview.FormActivate();
    preview.tbtnSave->click();
    preview.close();
  });
  TWindowOpeners::Instance().Open(QStringLiteral("TfrmPlatPrint"), {6501, 0});
  SetQRPreviewOpener(previous);
  TQRExportFilterLibrary::Instance().Remove(QStringLiteral("RTF File"));
  ASSERT_EQ(dialogs.asked().size(), 1);
  EXPECT_TRUE(dialogs.asked()[0].filter.endsWith(QStringLiteral("|RTF File (*.RTF)|*.RTF")));
  ASSERT_TRUE(QFile::exists(rtf));

  QProcess office;
  office.setWorkingDirectory(dir.path());
  office.start(QStringLiteral("soffice"),
               {QStringLiteral("-env:UserInstallation=file://") + dir.file(QStringLiteral("profile")),
                QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("txt:Text (encoded):UTF8"),
                QStringLiteral("--outdir"), dir.path(), rtf});
  ASSERT_TRUE(office.waitForFinished(120000));
  QFile txt(dir.file(QStringLiteral("order.txt")));
  ASSERT_TRUE(txt.open(QIODevice::ReadOnly)) << office.readAllStandardError().toStdString();
  const QString text = QString::fromUtf8(txt.readAll());
  qsizetype at = 0;
  for (const char* expected : {"ПЛАТЕЖНОЕ ПОРУЧЕНИЕ №", "0401600031", "Сумма и валюта:", "1 800,00=", "Плательщик:",
                               "BY11 AKBB 3012 0000 0000 0000 0001", "Назначение платежа: (OTHR, 1, 10101)",
                               "УНП плательщика", "Детали", "600,00"}) {
    const qsizetype found = text.indexOf(QString::fromUtf8(expected), at);
    EXPECT_GE(found, 0) << expected << "\n" << text.toStdString();
    if (found >= 0) at = found;
  }
}

}  // namespace
