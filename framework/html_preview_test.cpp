#include "framework/html_preview.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QStatusBar>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "common/codec.h"
#include "common/xml_dom.h"
#include "tools/testsupport/modal_answerer.h"
#include "tools/testsupport/pdf_words.h"
#include "tools/testsupport/testsupport.h"

namespace {

const QByteArray kTableXml = win1251::fromUnicode(QStringLiteral(
    "<?xml version=\"1.0\" encoding=\"windows-1251\"?><Card><Row n=\"Номер\" v=\"15\"/><Row n=\"Отправитель\" "
    "v=\"ГУ «Школа № 5»\"/><Row n=\"Получатель\" v=\"Казначейство № 1\"/></Card>"));
const QByteArray kTableXsl = win1251::fromUnicode(QStringLiteral(
    "<?xml version=\"1.0\" encoding=\"windows-1251\"?><xsl:stylesheet version=\"1.0\" "
    "xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\"><xsl:output method=\"html\" encoding=\"windows-1251\"/>"
    "<xsl:template match=\"/\"><html><body><h3>Карточка документа</h3><table border=\"1\">"
    "<xsl:for-each select=\"Card/Row\"><tr><td><xsl:value-of select=\"@n\"/></td><td><xsl:value-of select=\"@v\"/></td></tr>"
    "</xsl:for-each></table></body></html></xsl:template></xsl:stylesheet>"));

class HtmlPreview : public ::testing::Test {
 protected:
  void SetUp() override { testsupport::EnsureApplication(); }
  void TearDown() override { delete TfrmHtmlPreview::EmbeddedInstance(); }
};

TEST_F(HtmlPreview, TheWindowAsBuilt) {
  TfrmHtmlPreview w;
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Просмотр отчета"));
  EXPECT_EQ(w.tlbPrint->text(), QStringLiteral("Печать   "));
  EXPECT_EQ(w.tlbFont->text(), QStringLiteral("Размер шрифта   "));
  EXPECT_EQ(w.tlbPrint->menu(), w.pmPrint);
  EXPECT_EQ(w.tlbFont->menu(), w.pmFonts);
  EXPECT_EQ(w.acPrint->text(), QStringLiteral("Печатать"));
  EXPECT_EQ(w.acPrint->shortcut(), QKeySequence(QStringLiteral("Ctrl+P")));
  EXPECT_EQ(w.acPrintSetup->text(), QStringLiteral("Параметры печати"));
  EXPECT_EQ(w.acPrintPreview->text(), QStringLiteral("Предварительный просмотр"));
  EXPECT_EQ(w.acPageSetup->text(), QStringLiteral("Параметры страницы"));
  const QList<QAction*> print = w.pmPrint->actions();
  ASSERT_EQ(print.size(), 4);
  EXPECT_EQ(print[0], w.acPrint);
  EXPECT_EQ(print[1], w.acPageSetup);
  EXPECT_TRUE(print[2]->isSeparator());
  EXPECT_EQ(print[3], w.acPrintPreview);
  EXPECT_EQ(w.mmPrint->title(), QStringLiteral("Печать"));
  EXPECT_EQ(w.mmPrint->actions().size(), 4);
  QStringList fonts;
  for (QAction* a : w.pmFonts->actions()) fonts << a->text() + QString::number(a->data().toInt());
  EXPECT_EQ(fonts, (QStringList{QStringLiteral("Самый крупный4"), QStringLiteral("Крупный3"), QStringLiteral("Средний2"),
                                QStringLiteral("Мелкий1"), QStringLiteral("Самый мелкий0")}));
  EXPECT_TRUE(w.acMiddleFont->isChecked());
  EXPECT_TRUE(w.windowState() & Qt::WindowMaximized);
  EXPECT_FALSE(WBDocumentLoaded(w.wbBrowser)) << "nothing written yet";
}

TEST_F(HtmlPreview, FontActionsSetTheZoomLevels) {
  TfrmHtmlPreview w;
  w.ShowHtml(QStringLiteral("<p>Текст</p>"));
  const double base = w.wbBrowser->document()->defaultFont().pointSizeF();
  struct Case {
    QAction* action;
    int level;
    double factor;
  };
  const Case cases[] = {{w.acMinFont, 0, 0.7}, {w.acSmallFont, 1, 0.85}, {w.acMiddleFont, 2, 1.0},
                        {w.acBigFont, 3, 1.2}, {w.acMaxFont, 4, 1.5},    {w.acMinFont, 0, 0.7}};
  for (const Case& c : cases) {
    c.action->trigger();
    EXPECT_TRUE(c.action->isChecked());
    EXPECT_EQ(WBZoomLevel(w.wbBrowser), c.level) << c.action->text().toStdString();
    EXPECT_DOUBLE_EQ(WBZoomFactor(c.level), c.factor);
    EXPECT_NEAR(w.wbBrowser->document()->defaultFont().pointSizeF(), base * c.factor, 0.01) << c.level;
  }
  EXPECT_DOUBLE_EQ(WBZoomFactor(7), 1.0);
}

TEST_F(HtmlPreview, ASecondEmbeddedPreviewFreesTheFirst) {
  QWidget host;
  auto* panel = new QWidget(&host);
  panel->resize(400, 300);
  host.show();
  ShowHtmlPreview(kTableXml, kTableXsl, panel);
  QPointer<TfrmHtmlPreview> first = TfrmHtmlPreview::EmbeddedInstance();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->parentWidget(), panel);
  EXPECT_FALSE(first->isWindow());
  EXPECT_TRUE(first->IsEmbedded());
  EXPECT_FALSE(first->tbMain->isVisible());
  EXPECT_FALSE(first->sbMain->isVisible());
  EXPECT_FALSE(first->menuBar()->isVisible());
  EXPECT_TRUE(first->wbBrowser->toPlainText().contains(QStringLiteral("ГУ «Школа № 5»")));

  ShowHtmlPreview(kTableXml, QByteArray(), panel);
  EXPECT_TRUE(first.isNull()) << "the first is freed";
  TfrmHtmlPreview* second = TfrmHtmlPreview::EmbeddedInstance();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->parentWidget(), panel);
  EXPECT_EQ(panel->findChildren<TfrmHtmlPreview*>().size(), 1);

  // A stylesheet that does not load shows nothing and keeps no half-made preview.
  EXPECT_THROW(ShowHtmlPreview(kTableXml, "<xsl:stylesheet", panel), XmlReadError);
  EXPECT_EQ(TfrmHtmlPreview::EmbeddedInstance(), nullptr);
  EXPECT_TRUE(panel->findChildren<TfrmHtmlPreview*>().isEmpty());
}

TEST_F(HtmlPreview, AModalPreviewShowsTheTableAndClearsTheReferenceWhenClosed) {
  QWidget panel;
  ShowHtmlPreview(kTableXml, kTableXsl, &panel);
  ASSERT_NE(TfrmHtmlPreview::EmbeddedInstance(), nullptr);
  testsupport::ModalAnswerer modal;
  QString shown;
  modal.then([&](QWidget* w) {
    auto* preview = qobject_cast<TfrmHtmlPreview*>(w);
    ASSERT_NE(preview, nullptr);
    shown = preview->wbBrowser->toPlainText();
    preview->resize(640, 360);
    EXPECT_TRUE(preview->grab().save(testsupport::TestOutputFolder(QStringLiteral("framework")) +
                                     QStringLiteral("/html-preview-modal.png")));
    preview->close();
  });
  ShowHtmlPreview(kTableXml, kTableXsl);
  EXPECT_EQ(modal.answered(), 1);
  EXPECT_TRUE(shown.contains(QStringLiteral("Карточка документа"))) << shown.toStdString();
  EXPECT_TRUE(shown.contains(QStringLiteral("Казначейство № 1")));
  EXPECT_EQ(TfrmHtmlPreview::EmbeddedInstance(), nullptr) << "any instance that goes clears it";
}

TEST_F(HtmlPreview, PrintingAsTheDialogAndThePrinterAnswer) {
  testsupport::TempDir dir;
  TfrmHtmlPreview w;
  testsupport::MessageBoxAnswerer boxes;
  QString outputFile;
  int asked = 0;
  const WBPrintDialogFn previous = SetWBPrintDialog([&](QPrinter& printer, QWidget*) {
    ++asked;
    if (outputFile.isEmpty()) return false;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(outputFile);
    return true;
  });
  w.acPrint->trigger();
  EXPECT_EQ(asked, 0) << "no document, no printing";

  w.ShowHtml(QStringLiteral("<p>Печать</p>"));
  w.acPrint->trigger();  // cancelled
  outputFile = dir.file(QStringLiteral("missing/folder/out.pdf"));
  w.acPrint->trigger();  // a printer that cannot start
  outputFile = dir.file(QStringLiteral("out.pdf"));
  w.acPrint->trigger();  // printed
  SetWBPrintDialog(previous);

  EXPECT_EQ(asked, 3);
  ASSERT_EQ(boxes.asked().size(), 2);
  EXPECT_EQ(boxes.asked()[0].text, QStringLiteral("Canceled by User  "));
  EXPECT_EQ(boxes.asked()[1].text, QStringLiteral("Error While Printing  "));
  EXPECT_GT(QFile(outputFile).size(), 0);
}

TEST_F(HtmlPreview, PreviewAndPageSetupOpenTheirDialogsSilently) {
  TfrmHtmlPreview w;
  w.ShowHtml(QStringLiteral("<p>x</p>"));
  w.Printer().setOutputFormat(QPrinter::PdfFormat);
  testsupport::MessageBoxAnswerer boxes;
  testsupport::ModalAnswerer modal;
  QStringList opened;
  const auto reject = [&](QWidget* d) {
    opened << QString::fromLatin1(d->metaObject()->className());
    static_cast<QDialog*>(d)->reject();
  };
  modal.then(reject);
  modal.then(reject);
  w.acPrintPreview->trigger();
  w.acPageSetup->trigger();
  EXPECT_EQ(opened, (QStringList{QStringLiteral("QPrintPreviewDialog"), QStringLiteral("QPageSetupDialog")}));
  EXPECT_TRUE(boxes.asked().isEmpty());
}

}  // namespace
