// The notice window and the sheet choice, offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "printserver/answer_form.h"
#include "printserver/sheet_form.h"
#include "tools/testsupport/pdf_words.h"
#include "tools/testsupport/testsupport.h"

namespace {

using brinly::Tfrm_Sheet;
using brinly::TfrmAnswer;

// Runs the action on the modal window of that class once it shows.
template <class Form>
void OnModal(std::function<void(Form&)> action, bool* seen) {
  auto* timer = new QTimer;
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, action, seen] {
    auto* form = qobject_cast<Form*>(QApplication::activeModalWidget());
    if (!form) return;
    timer->stop();
    timer->deleteLater();
    *seen = true;
    action(*form);
  });
  timer->start();
}

TEST(NoticeWindow, ShowsTheLinesOnTopAndOkClosesIt) {
  testsupport::EnsureApplication();
  bool seen = false;
  OnModal<TfrmAnswer>(
      [](TfrmAnswer& form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Внимание"));
        EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_EQ(form.size(), QSize(512, 153));
        EXPECT_EQ(form.Memo1->toPlainText(), QStringLiteral("\nпервая\n\nвторая"));
        EXPECT_TRUE(form.Memo1->isReadOnly());
        EXPECT_EQ(form.Button1->text(), QStringLiteral("Ok"));
        EXPECT_TRUE(form.Button2->isHidden());
        EXPECT_FALSE(form.Button2->isEnabled());
        EXPECT_EQ(form.Button2->text(), QStringLiteral("Открыть исходный документ в Excel"));
        form.Button1->click();
      },
      &seen);
  brinly::ShowNotice({QString(), QStringLiteral("первая"), QString(), QStringLiteral("вторая")});
  EXPECT_TRUE(seen);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(NoticeWindow, AHandlerTakesTheLinesInstead) {
  testsupport::EnsureApplication();
  QList<QStringList> got;
  const auto previous = brinly::SetNoticeHandler([&](const QStringList& lines) { got.append(lines); });
  brinly::ShowNotice({QStringLiteral("a"), QString()});
  brinly::SetNoticeHandler(previous);
  EXPECT_EQ(got, QList<QStringList>({{QStringLiteral("a"), QString()}}));
  for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_EQ(qobject_cast<TfrmAnswer*>(w), nullptr);
}

TEST(SheetChoice, WorkbookSheetsAndTheAllReportsEntry) {
  testsupport::EnsureApplication();
  Tfrm_Sheet sheet;
  const QStringList sheets = {brinly::kAllReportsEntry, QStringLiteral("Лист1"), QStringLiteral("Лист2")};
  // After a report set the workbook's texts come back.
  sheet.FormShow({QStringLiteral("  -  a.dbf"), QStringLiteral("  -  b.dbf")}, QStringLiteral("DBF"), 0);
  EXPECT_TRUE(sheet.Button1->isEnabled());
  EXPECT_TRUE(sheet.StaticText2->isHidden());
  sheet.FormShow(sheets, QString(), 11);
  EXPECT_EQ(sheet.Label2->text(), QStringLiteral("Электронный документ содержит 2 отчета."));
  EXPECT_EQ(sheet.StaticText1->text(), QStringLiteral(" Выберите требуемый отчет или <Все отчеты>."));
  EXPECT_EQ(sheet.StaticText2->text(), QStringLiteral(" Выбор этого  пункта доступен в Office2007 и выше"));
  EXPECT_EQ(sheet.ListBox_Sheet->currentRow(), 0);
  // Older spreadsheet programs cannot export all sheets: the first entry is not offered.
  EXPECT_FALSE(sheet.Button1->isEnabled());
  EXPECT_FALSE(sheet.StaticText2->isHidden());
  sheet.ListBox_Sheet->setCurrentRow(1);
  EXPECT_TRUE(sheet.Button1->isEnabled());
  EXPECT_TRUE(sheet.StaticText2->isHidden());
  sheet.ListBox_Sheet->setCurrentRow(0);
  EXPECT_FALSE(sheet.Button1->isEnabled());
  sheet.FormShow(sheets, QString(), 12);
  EXPECT_TRUE(sheet.Button1->isEnabled());
  EXPECT_TRUE(sheet.StaticText2->isHidden());
  EXPECT_EQ(sheet.Button1->text(), QStringLiteral("Показать"));
  EXPECT_EQ(sheet.Button2->text(), QStringLiteral("Отмена"));

  Tfrm_Sheet single;
  single.FormShow({QStringLiteral("Лист1")}, QString(), 12);
  EXPECT_EQ(single.Label2->text(), QStringLiteral("Электронный документ содержит несколько отчетов."));
}

TEST(SheetChoice, SizeGrowsAboveNineEntriesAndTheWindowIsCentred) {
  testsupport::EnsureApplication();
  const auto entries = [](int n) {
    QStringList l;
    for (int i = 0; i < n; ++i) l << QStringLiteral("  -  f%1.dbf").arg(i);
    return l;
  };
  const struct {
    int entries, grow;
  } cases[] = {{2, 0}, {9, 0}, {10, 13}, {12, 39}};
  for (const auto& c : cases) {
    Tfrm_Sheet sheet;
    sheet.FormShow(entries(c.entries), QStringLiteral("DBF"), 0);
    EXPECT_EQ(sheet.height(), 242 + c.grow) << c.entries;
    EXPECT_EQ(sheet.width(), 310);
    EXPECT_EQ(sheet.ListBox_Sheet->height(), 129 + c.grow) << c.entries;
    EXPECT_LE(sheet.ListBox_Sheet->geometry().bottom(), sheet.Button1->y());
    const QRect screen = sheet.screen()->geometry();
    EXPECT_EQ(sheet.pos(), QPoint((screen.width() - sheet.frameGeometry().width()) / 2,
                                  (screen.height() - sheet.frameGeometry().height()) / 2));
  }
}

// The texts show whole with the font in use, in each of the window's three ways; a picture of
// each goes to the test output (build/test-output/sheet-choice) for a person to look at.
TEST(SheetChoice, TheTextsShowWholeInEachWay) {
  testsupport::EnsureApplication();
  const QStringList sheets = {brinly::kAllReportsEntry, QStringLiteral("  -  Баланс"), QStringLiteral("  -  Отчет о доходах")};
  const struct {
    const char* name;
    QStringList entries;
    QString mode;
    int excelVersion;
    bool secondText;  // the text below the list shows
  } ways[] = {
      {"workbook", sheets, QString(), 12, false},
      {"workbook-older-office", sheets, QString(), 11, true},
      {"report-set", {QStringLiteral("  -  f1.dbf"), QStringLiteral("  -  f2.dbf")}, QStringLiteral("DBF"), 0, false},
  };
  const QString folder = testsupport::TestOutputFolder(QStringLiteral("sheet-choice"));
  for (const auto& way : ways) {
    Tfrm_Sheet sheet;
    sheet.FormShow(way.entries, way.mode, way.excelVersion);
    sheet.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(sheet.width(), 310) << way.name;
    EXPECT_EQ(sheet.StaticText2->isVisible(), way.secondText) << way.name;
    const QRect window = sheet.rect();
    for (QLabel* label : {sheet.Label2, sheet.StaticText1, sheet.StaticText2}) {
      if (!label->isVisible()) continue;
      const std::string what = std::string(way.name) + " " + label->objectName().toStdString();
      EXPECT_TRUE(window.contains(label->geometry())) << what;
      if (label->wordWrap()) {
        EXPECT_LE(label->heightForWidth(label->width()), label->height()) << what;
      } else {
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width()) << what;
      }
    }
    // One under the other: the texts, the list and the buttons do not cover each other.
    EXPECT_LE(sheet.Label2->geometry().bottom(), sheet.StaticText1->y()) << way.name;
    EXPECT_LE(sheet.StaticText1->geometry().bottom(), sheet.ListBox_Sheet->y()) << way.name;
    EXPECT_LE(sheet.ListBox_Sheet->geometry().bottom(), sheet.StaticText2->y()) << way.name;
    const QWidget* aboveButtons = way.secondText ? static_cast<QWidget*>(sheet.StaticText2) : sheet.ListBox_Sheet;
    EXPECT_LE(aboveButtons->geometry().bottom(), sheet.Button1->y()) << way.name;
    EXPECT_LE(sheet.Button1->geometry().bottom(), window.bottom()) << way.name;
    EXPECT_TRUE(sheet.grab().save(folder + u'/' + QLatin1String(way.name) + QStringLiteral(".png"))) << way.name;
    sheet.hide();
  }
}

TEST(SheetChoice, AnswersOfTheUser) {
  testsupport::EnsureApplication();
  const QStringList sheets = {brinly::kAllReportsEntry, QStringLiteral("Лист1")};
  Tfrm_Sheet sheet;
  bool seen = false;
  // A double click chooses the selected entry even where the button is off.
  OnModal<Tfrm_Sheet>(
      [](Tfrm_Sheet& form) {
        EXPECT_FALSE(form.Button1->isEnabled());
        Q_EMIT form.ListBox_Sheet->itemDoubleClicked(form.ListBox_Sheet->currentItem());
      },
      &seen);
  EXPECT_EQ(sheet.Choose(sheets, QString(), 0), std::optional<int>(0));
  EXPECT_TRUE(seen);

  OnModal<Tfrm_Sheet>(
      [](Tfrm_Sheet& form) {
        form.ListBox_Sheet->setCurrentRow(1);
        form.Button1->click();
      },
      &seen);
  EXPECT_EQ(sheet.Choose(sheets, QString(), 12), std::optional<int>(1));
  OnModal<Tfrm_Sheet>([](Tfrm_Sheet& form) { form.Button2->click(); }, &seen);
  EXPECT_EQ(sheet.Choose(sheets, QString(), 12), std::nullopt);
  // The close box is no choice either.
  OnModal<Tfrm_Sheet>([](Tfrm_Sheet& form) { form.close(); }, &seen);
  EXPECT_EQ(sheet.Choose(sheets, QString(), 12), std::nullopt);
}

}  // namespace
