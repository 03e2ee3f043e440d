// The statement and report dialog over the demo database: its seven modes, the checks of
// "Отчет" in their order, the parameters it hands the reports, the remembered values, and the
// reports themselves as the preview's pages read through the recording filter: the statement
// in its two parts, the report on financing and balances and the card.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include "common/process_fake.h"
#include "common/sheet_editor.h"
#include "core/window_openers.h"
#include "framework/date_edit.h"
#include "framework/qr_printer.h"
#include "framework/qr_test_filter.h"
#include "framework/ui/balloon.h"
#include "paydocs/paydocs_test_helpers.h"
#include "reference/cert_from_acc_bo.h"
#include "reference/dm_xls.h"
#include "reference/reference_windows.h"
#include "reference/rep_fin_kart.h"
#include "reference/table_rep_fin.h"
#include "tools/testsupport/modal_answerer.h"
#include "tools/testsupport/pdf_words.h"
#include "reference/rep_acc_bo.h"

namespace {

constexpr int kOrg = 7701;

class CertTest : public paytest::DemoDatabase {
 protected:
  void SetUp() override {
    paytest::DemoDatabase::SetUp();
    dm->SetId = 2;
    dm->FinId = 90100;
    dm->Organization = 0;
    dm->CurrencyCode = 933;
    CertReportParams::Reset();
    previous = SetQRPreviewOpener([this](TQRPrinter& printer, const QString& section, const QString& ini) {
      sections << section;
      inis << ini;
      printer.Generate();
      pages = qrtest::Record(printer);
    });
  }
  void TearDown() override {
    SetQRPreviewOpener(previous);
    paytest::DemoDatabase::TearDown();
  }
  std::unique_ptr<TfrmCertFromAccBo> Dialog(int mode, bool vbs = false) {
    auto d = std::make_unique<TfrmCertFromAccBo>();
    d->SetUpMode(mode, vbs);
    return d;
  }
  // A statement line of the organisation kOrg.
  void Line(const char* day, int number, const char* vo, const char* debit, const char* credit, int fs = 0,
            const char* group = "null") {
    Exec(QStringLiteral("insert into STATEMENTLINE (SETID, FINID, OWNERID, ORGANIZATION, BANKDATE, VIEWOPERATION, "
                        "BANKCODEPROVIDER, ACCOUNTPROVIDER, DOCNUMBER, TKNUMBER, DOCNUMBERTK, UNNPAYER, UNN2, "
                        "ASSIGNMENTSYMBOL, CHAPTER, DEBITM, CREDITM, FS, VBSGRP) values (2, 90100, %1, %2, '%3', '%4', "
                        "'AKBBBY2X', 'BY20AKBB36029110100040000000', %5, 'TK9', 'D77', '190000001', '100000002', "
                        "'40901', 10, %6, %7, %8, %9)")
             .arg(dm->GetOwnerId())
             .arg(kOrg)
             .arg(QLatin1String(day), QLatin1String(vo))
             .arg(number)
             .arg(QLatin1String(debit), QLatin1String(credit))
             .arg(fs)
             .arg(QLatin1String(group)));
  }
  void Period(TfrmCertFromAccBo& d, const QString& begin, const QString& end) {
    d.deDateWrBegin->setText(begin);
    d.deDateWrEnd->setText(end);
  }
  QStringList Texts() const { return pages ? pages->PageTexts(-1) : QStringList(); }
  bool Printed(const QString& text) const { return pages && pages->Find(text); }
  static void Shot(QWidget& w, const QString& name) {
    const QString dir = testsupport::BinDir() + QStringLiteral("/../test-output");
    QDir().mkpath(dir);
    w.grab().save(dir + u'/' + name + QStringLiteral(".png"));
  }

  TQRPreviewOpener previous;
  QStringList sections, inis;
  std::unique_ptr<qrtest::RecordingFilter> pages;
  testsupport::MessageBoxAnswerer boxes{mb::IDOK};
};

}  // namespace

// RecordingFilter::PageTexts with -1 is no page; every page's texts.
namespace qrtest {
inline QStringList AllTexts(const RecordingFilter& f) {
  QStringList out;
  for (const ExportedText& t : f.added) out << t.text;
  return out;
}
}  // namespace qrtest

namespace {

TEST_F(CertTest, EachModeShowsItsCaptionPageAndLayout) {
  struct Case {
    int mode;
    bool vbs;
    const char* caption;
    const char* page;
  } cases[] = {{1, false, "Выписка из лицевого счета БО", "tbshBO"},
               {2, false, "Отчет о финансировании и остатках", "tbshKart"},
               {3, false, "Карточка учета ассигнований и финансирования", "tbshKart"},
               {4, false, "Выписка по фонду соцзащиты", "tbshBO"},
               {5, true, "Выписка из лицевого счета ВБС ГО", "TShFS1"},
               {6, true, "Выписка из лицевого счета ВБС БО", "TShFS2"},
               {7, false, "ОТБОР - Отчет о фин. и остатках (таблица)", "tbshKart"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    auto d = Dialog(c.mode, c.vbs);
    const int endX = d->lbEnd->x();
    d->show();
    EXPECT_EQ(d->windowTitle(), QString::fromUtf8(c.caption));
    EXPECT_EQ(d->pcnParams->currentWidget()->objectName(), QLatin1String(c.page));
    const bool asOf = c.mode == 2 || c.mode == 7;
    EXPECT_EQ(d->deDateWrBegin->isVisible(), !asOf);
    EXPECT_EQ(d->lbBegin->isVisible(), !asOf);
    EXPECT_EQ(d->lbEnd->text(), asOf ? QStringLiteral("По состоянию на:") : QStringLiteral("по:"));
    if (asOf) {
      EXPECT_TRUE(d->deDateWrBegin->text().trimmed().remove(u'.').isEmpty());
    }
    EXPECT_EQ(d->GroupBox1->isVisible(), c.mode == 2 || c.mode == 3);
    EXPECT_EQ(d->rb620->isChecked(), c.mode == 4);
    EXPECT_EQ(d->rb625->isEnabled(), c.mode == 4);
    EXPECT_EQ(d->edParagraph->isEnabled(), c.mode != 4);
    if (c.vbs) {
      EXPECT_EQ(d->gbSettings->parentWidget()->objectName(), QLatin1String(c.page));
    }
    (void)endX;
    Shot(*d, QStringLiteral("cert_from_acc_bo_mode%1").arg(c.mode));
  }
  // "по:" moved 75 pixels to the left in the two modes without a begin date.
  EXPECT_EQ(Dialog(1)->lbEnd->x() - Dialog(2)->lbEnd->x(), 75);
}

TEST_F(CertTest, ModeFiveListsTheOrganisationsGroupsFirstOneSelected) {
  dm->Organization = 1001;
  auto d = Dialog(5, true);
  d->show();
  ASSERT_EQ(d->ComboVBSGrp->count(), 3);
  EXPECT_EQ(d->ComboVBSGrp->itemText(0), QStringLiteral("1"));
  EXPECT_EQ(d->ComboVBSGrp->currentIndex(), 0);
  dm->Organization = 4242;
  auto none = Dialog(5, true);
  none->show();
  EXPECT_EQ(none->ComboVBSGrp->count(), 0);
}

TEST_F(CertTest, TypedLettersAreSwallowedAndTheChapterIsSubstitutedOnEntering) {
  auto d = Dialog(1);
  d->show();
  d->edOrg->setFocus();
  d->edOrg->clear();
  QTest::keyClicks(d->edOrg, QStringLiteral("10a01"));
  EXPECT_EQ(d->edOrg->text(), QStringLiteral("1001"));
  d->edChapter->setText(QStringLiteral("99"));
  d->edChapter->setFocus();
  QApplication::processEvents();
  QString expected;
  dm->SubstituteChapter(QStringLiteral("1001"), QStringLiteral("99"), dm->FinId, expected);
  EXPECT_EQ(d->edChapter->text(), expected);
}

// The checks of "Отчет" in order: the first that fails is told and ends the run.
TEST_F(CertTest, TheChecksTellTheFirstWrongValue) {
  struct Case {
    int mode;
    const char* org;
    const char* chapter;
    const char* begin;
    const char* end;
    const char* told;  // a message, "balloon", or "" for a run
  } cases[] = {
      {1, "12a", "", "01.03.2026", "31.03.2026", "Неверное значение поля <Организация>."},
      {1, "0", "", "01.03.2026", "31.03.2026", "Неверное значение поля <Организация>."},
      {1, "7701", "12a", "01.03.2026", "31.03.2026", "Неверное значение поля <Глава>."},
      {1, "7701", "", "  .  .    ", "31.03.2026", "balloon"},
      {1, "7701", "", "01.03.2026", "31.13.2026", "balloon"},
      {1, "7701", "", "02.04.2026", "31.03.2026", "Начало периода не может быть больше конца периода."},
      {1, "7701", "", "01.03.2026", "31.03.2026", ""},
      {2, "", "", "", "31.03.2026", ""},
      {2, "0", "", "", "31.03.2026", ""},
      {3, "0", "", "01.03.2026", "31.03.2026", "Неверное значение поля <Организация>."},
      {7, "0", "", "", "31.03.2026", "Неверное значение поля <Организация>."},
      {4, "7701", "", "02.04.2026", "31.03.2026", "Начало периода не может быть больше конца периода."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " " + c.org + " " + c.chapter + " " + c.begin + " " + c.end);
    auto d = Dialog(c.mode);
    d->show();
    // The organisation of modes 3 and 7 is the remembered one in the hidden field.
    d->edOrg->setText(QLatin1String(c.org));
    d->edDOrganization->setText(c.mode == 2 ? QLatin1String(c.org) : QLatin1String(""));
    (c.mode == 1 || c.mode == 4 ? d->edChapter : d->edDChapter)->setText(QLatin1String(c.chapter));
    if (c.mode != 2 && c.mode != 7) d->deDateWrBegin->setText(QLatin1String(c.begin));
    d->deDateWrEnd->setText(QLatin1String(c.end));
    const qsizetype asked = boxes.asked().size();
    pages.reset();
    d->acShowExecute();
    const QString told = QString::fromUtf8(c.told);
    if (told == QLatin1String("balloon")) {
      EXPECT_EQ(boxes.asked().size(), asked);
      EXPECT_TRUE(d->zBall->Shown());
      EXPECT_EQ(d->zBall->Prompt(), QStringList{QStringLiteral("Неверно указана дата.")});
      TSDateEdit* at = QLatin1String(c.begin).contains(u'0') ? d->deDateWrEnd : d->deDateWrBegin;
      EXPECT_EQ(d->focusWidget(), at);
    } else if (told.isEmpty()) {
      EXPECT_EQ(boxes.asked().size(), asked);
      EXPECT_TRUE(pages) << "the report was previewed";
    } else {
      ASSERT_EQ(boxes.asked().size(), asked + 1);
      EXPECT_EQ(boxes.asked().back().text, told + QStringLiteral("  "));
      EXPECT_EQ(boxes.asked().back().caption, QStringLiteral("Внимание"));
      EXPECT_EQ(boxes.asked().back().flags, mb::OK | mb::ICONINFORMATION);
      EXPECT_FALSE(pages);
    }
  }
}

TEST_F(CertTest, TheModeCodeComesFromTheParagraphOrTheReportKind) {
  auto d = Dialog(1);
  d->edParagraph->setText(QStringLiteral("5"));
  EXPECT_EQ(d->StatementModeCode(), 1005);
  d->cbParagraph->setChecked(true);
  EXPECT_EQ(d->StatementModeCode(), -1005);
  d->edParagraph->clear();
  EXPECT_EQ(d->StatementModeCode(), -1);
  auto fund = Dialog(4);
  EXPECT_EQ(fund->StatementModeCode(), 1);
  fund->rb625->setChecked(true);
  EXPECT_EQ(fund->StatementModeCode(), 3);
}

TEST_F(CertTest, TheRememberedValuesComeBackAtTheNextOpening) {
  const QDate today = QDate::currentDate();
  {
    auto first = Dialog(1);
    EXPECT_EQ(first->deDateWrBegin->Date(), today);
    EXPECT_EQ(first->deDateWrEnd->Date(), today);
    first->edOrg->setText(QStringLiteral("7701"));
    first->edChapter->setText(QStringLiteral("10"));
    first->edParagraph->setText(QStringLiteral("3"));
    first->chbClass->setChecked(true);
    Period(*first, QStringLiteral("01.03.2026"), QStringLiteral("31.03.2026"));
    first->acShowExecute();
  }
  auto next = Dialog(3);
  EXPECT_EQ(next->edOrg->text(), QStringLiteral("7701"));
  EXPECT_EQ(next->edDOrganization->text(), QStringLiteral("7701"));
  EXPECT_EQ(next->edChapter->text(), QStringLiteral("10"));
  EXPECT_TRUE(next->chbClass->isChecked());
  EXPECT_TRUE(next->edParagraph->text().isEmpty()) << "the paragraph does not come back";
  EXPECT_EQ(next->deDateWrBegin->Date(), QDate(2026, 3, 1));
  EXPECT_EQ(next->deDateWrEnd->Date(), QDate(2026, 3, 31));
  // The report on financing keeps its end date at the day's last second.
  auto fin = Dialog(2);
  fin->edDOrganization->clear();
  fin->deDateWrEnd->setText(QStringLiteral("15.03.2026"));
  fin->acShowExecute();
  EXPECT_EQ(CertReportParams::Instance().EndDate, QDateTime(QDate(2026, 3, 15), QTime(23, 59, 59)));
  EXPECT_TRUE(Printed(QStringLiteral("15.03.2026")));
}

TEST_F(CertTest, TheStatementPrintsItsDebitAndCreditPartsInOnePreview) {
  Line("2026-02-20", 20, "02", "50", "0");
  Line("2026-03-03", 21, "02", "300", "0");
  Line("2026-03-05", 22, "01", "120.50", "0");
  Line("2026-03-10", 23, "06", "0", "20");
  Line("2026-03-11", 24, "02", "40", "7");
  Line("2026-03-12", 25, "02", "0", "0");
  Exec(QStringLiteral("insert into STATEMENTLINEDETAIL (LINEID, KIND, NAME, AMOUNT) select max(ID), 0, "
                      "'Заработная плата', 300 from STATEMENTLINE where ORGANIZATION = %1 and DOCNUMBER = 21")
           .arg(kOrg));
  auto d = Dialog(1);
  d->edOrg->setText(QString::number(kOrg));
  Period(*d, QStringLiteral("01.03.2026"), QStringLiteral("31.03.2026"));
  d->acShowExecute();
  ASSERT_TRUE(pages);
  EXPECT_EQ(sections, QStringList{QStringLiteral("DefaultPrinter")});
  const QStringList texts = qrtest::AllTexts(*pages);
  EXPECT_TRUE(texts.contains(QStringLiteral("ВЫПИСКА")));
  EXPECT_TRUE(texts.contains(QStringLiteral("из лицевого счета за период  с")));
  EXPECT_TRUE(texts.contains(QStringLiteral("01.03.2026")));
  EXPECT_FALSE(texts.contains(QStringLiteral("Глава"))) << "no chapter given";
  EXPECT_TRUE(texts.contains(QStringLiteral("50,00"))) << "the incoming balance";
  EXPECT_TRUE(texts.contains(QStringLiteral("TK9 (D77, 22)")));
  EXPECT_FALSE(texts.contains(QStringLiteral("Заработная плата"))) << "no breakdown asked for";
  // Debits 300 + 120.50 + 40, credits 20 + 7; the line with neither prints in no part.
  EXPECT_TRUE(texts.contains(QStringLiteral("460,50")));
  EXPECT_TRUE(texts.contains(QStringLiteral("27,00")));
  EXPECT_TRUE(texts.contains(QStringLiteral("483,50"))) << "50 + 460.50 - 27";
  EXPECT_EQ(texts.count(QStringLiteral("40,00")), 1);
  EXPECT_EQ(texts.count(QStringLiteral("7,00")), 1);
  EXPECT_EQ(texts.count(QStringLiteral("12.03.2026")), 1) << "only as the last operation's day";
  // The credit part follows the debit part.
  const int debitSum = int(texts.indexOf(QStringLiteral("Итого по дебету:")));
  const int credit = int(texts.indexOf(QStringLiteral("Кредит")));
  ASSERT_GE(debitSum, 0);
  EXPECT_GT(credit, debitSum);
  EXPECT_GT(texts.indexOf(QStringLiteral("Итого по кредиту:")), credit);

  // With the chapter and the breakdown.
  auto again = Dialog(1);
  again->edChapter->setText(QStringLiteral("10"));
  again->chbClass->setChecked(true);
  again->acShowExecute();
  const QStringList detailed = qrtest::AllTexts(*pages);
  EXPECT_TRUE(detailed.contains(QStringLiteral("Глава")));
  EXPECT_TRUE(detailed.contains(QStringLiteral("Заработная плата")));
  EXPECT_TRUE(detailed.contains(QStringLiteral("300,00")));
}

TEST_F(CertTest, AStatementWithoutLinesPrintsBothPartsWithSumsOfNothing) {
  auto d = Dialog(1);
  d->edOrg->setText(QStringLiteral("7799"));
  Period(*d, QStringLiteral("01.03.2026"), QStringLiteral("31.03.2026"));
  d->acShowExecute();
  ASSERT_TRUE(pages);
  const QStringList texts = qrtest::AllTexts(*pages);
  EXPECT_TRUE(texts.contains(QStringLiteral("Дебет")));
  EXPECT_TRUE(texts.contains(QStringLiteral("Кредит")));
  EXPECT_EQ(texts.count(QStringLiteral("0,00")), 3);
  EXPECT_FALSE(texts.contains(QStringLiteral("01.03.2026"))) << "the period's dates print empty";
}

TEST_F(CertTest, TheOffBudgetStatementsReadTheirFundsAndGroup) {
  Line("2026-03-03", 31, "02", "11", "0", 0);
  Line("2026-03-04", 32, "02", "22", "0", 1, "1");
  Line("2026-03-05", 33, "02", "33", "0", 1, "2");
  Line("2026-03-06", 34, "02", "44", "0", 2);
  dm->Organization = kOrg;
  Exec(QStringLiteral("insert into VBSGROUP (SETID, ORGANIZATION, VBSGRP, CPB, ISDOHOD) values (2, %1, 2, 1, 0)").arg(kOrg));
  auto go = Dialog(5, true);
  go->show();
  Period(*go, QStringLiteral("01.03.2026"), QStringLiteral("31.03.2026"));
  go->acShowExecute();
  ASSERT_TRUE(pages);
  QStringList texts = qrtest::AllTexts(*pages);
  EXPECT_TRUE(texts.contains(QStringLiteral("Внебюджетные средства государственных органов (2)")));
  EXPECT_TRUE(texts.contains(QStringLiteral("33,00")));
  EXPECT_FALSE(texts.contains(QStringLiteral("22,00")));
  EXPECT_EQ(inis, QStringList{QString()}) << "the engine's own preview keeps no settings";
  auto bo = Dialog(6, true);
  bo->ChBToExcel->setChecked(true);
  bo->acShowExecute();
  texts = qrtest::AllTexts(*pages);
  EXPECT_TRUE(texts.contains(QStringLiteral("Внебюджетные средства бюджетных организаций")));
  EXPECT_TRUE(texts.contains(QStringLiteral("44,00")));
  EXPECT_FALSE(texts.contains(QStringLiteral("11,00")));
}

TEST_F(CertTest, TheFinancingReportOfAllOrganisationsPrintsTheirTotals) {
  auto d = Dialog(2);
  d->edDOrganization->clear();
  d->deDateWrEnd->setText(QStringLiteral("31.12.2024"));
  d->acShowExecute();
  ASSERT_TRUE(pages);
  const QStringList texts = qrtest::AllTexts(*pages);
  EXPECT_TRUE(texts.contains(QStringLiteral("Отчет о финансировании и остатках средств по состоянию на ")));
  EXPECT_TRUE(texts.contains(QStringLiteral("Школа № 1")));
  EXPECT_TRUE(texts.contains(QStringLiteral("Детский сад № 2")));
  EXPECT_TRUE(texts.contains(QStringLiteral("Итого:"))) << "the last row is a total";
  EXPECT_EQ(pages->pages, 1) << "total rows start no page";
  EXPECT_FALSE(texts.contains(QStringLiteral("Глава")));
  EXPECT_TRUE(texts.contains(QStringLiteral("Ит.")));
  // One organisation ends on its own rows' totals too, but by classification: no summary when
  // its last row has a chapter.
  auto one = Dialog(2);
  one->edDOrganization->setText(QStringLiteral("1001"));
  one->acShowExecute();
  EXPECT_FALSE(qrtest::AllTexts(*pages).contains(QStringLiteral("Итого:")));
}

TEST_F(CertTest, TheFinancingCodesAndAmountsPrintAsTheFormSays) {
  data::MemTable row;
  const char* codes[] = {"SECTION", "SUBSECTION", "DVIEW", "PARAGRAPH", "PROGRAM", "SUBPROGRAM", "ARTICLE", "SUBARTICLE", "ITEM"};
  for (const char* c : codes) row.AddFieldDef(QLatin1String(c), data::FieldType::Integer);
  row.CreateTable();
  row.Open();
  const auto put = [&](std::initializer_list<int> values) {
    row.Append();
    int i = 0;
    for (int v : values) row.FieldByName(QLatin1String(codes[i++])).SetAsInteger(v);
    row.Post();
  };
  put({9999, 9999, 9999, 9999, 9999, 9999, 9999, 9999, 9999});
  QStringList shown;
  for (int c = 0; c < 9; ++c) shown << TfrmRepFin::CodeText(row, c);
  EXPECT_EQ(shown, (QStringList{QStringLiteral("Ит."), {}, {}, {}, {}, {}, {}, {}, {}}));
  put({9, 1, 1, 1, 0, 0, 1, 10, 9999});
  shown.clear();
  for (int c = 0; c < 9; ++c) shown << TfrmRepFin::CodeText(row, c);
  EXPECT_EQ(shown.last(), QStringLiteral("Ит."));
  EXPECT_EQ(shown.first(), QStringLiteral("9"));
  dm->CurrencyCode = 933;
  TfrmRepFin rep;
  EXPECT_EQ(rep.AmountText(0.004, 17), QStringLiteral("0,01"));
  EXPECT_EQ(rep.AmountText(0, 17), QString()) << "a zero prints empty";
  EXPECT_EQ(rep.AmountText(123456789012.5, 17).size(), 17);
  EXPECT_EQ(rep.AmountText(123456789012.5, 16).size(), 16);
}

TEST_F(CertTest, TheCardRunsItsBalancesThroughTheMonths) {
  Exec(QStringLiteral("insert into RP_FINLINE (ID, SETID, FINID, ORGANIZATION, CHAPTER, SECTION, SUBSECTION, DVIEW, "
                      "PARAGRAPH, PROGRAM, SUBPROGRAM, ARTICLE, SUBARTICLE, ITEM, ALLYEAR, QUARTER1, QUARTER2, QUARTER3, "
                      "QUARTER4, ORGNAME) values (7000, 2, 90100, %1, 10, 9, 1, 1, 1, 0, 0, 1, 10, 3, 1000, 250, 250, "
                      "250, 250, 'Гимназия')")
           .arg(kOrg));
  for (const char* row : {"'2026-01-10', 11, 100, 0", "'2026-02-05', 12, 30, 0", "'2026-02-15', 13, 20, 4",
                          "'2026-03-01', 14, 5, 0"})
    Exec(QStringLiteral("insert into RP_FINDOC (FINLINEID, DATEINSERT, DOCNUM, AMOUNT, FLAG2) values (7000, %1)")
             .arg(QLatin1String(row)));
  auto d = Dialog(3);
  d->edOrg->setText(QString::number(kOrg));
  d->edDOrganization->setText(QString::number(kOrg));
  Period(*d, QStringLiteral("01.02.2026"), QStringLiteral("31.03.2026"));
  d->acShowExecute();
  ASSERT_TRUE(pages);
  const QStringList texts = qrtest::AllTexts(*pages);
  EXPECT_TRUE(texts.contains(QStringLiteral("с 01.02.2026 по 31.03.2026")));
  EXPECT_TRUE(texts.contains(QStringLiteral("План")));
  EXPECT_TRUE(texts.contains(QStringLiteral("С нач. года")));
  EXPECT_FALSE(texts.contains(QStringLiteral("-1")));
  EXPECT_TRUE(texts.contains(QStringLiteral("Взаимозачет")));
  EXPECT_TRUE(texts.contains(QStringLiteral("Пл.поруч.")));
  EXPECT_TRUE(texts.contains(QStringLiteral("Итого  "))) << "the rows before the period";
  EXPECT_EQ(texts.count(QStringLiteral("Итого за месяц ")), 2);
  EXPECT_TRUE(texts.contains(QStringLiteral("Итого за год")));
  // The plan of 1000 less 100 carried, 30, 20 and 5 financed.
  EXPECT_TRUE(texts.contains(QStringLiteral("1 000,00")));
  EXPECT_TRUE(texts.contains(QStringLiteral("900,00")));
  EXPECT_TRUE(texts.contains(QStringLiteral("845,00")));
  EXPECT_TRUE(texts.contains(QStringLiteral("155,00"))) << "the year's financed sum";
  EXPECT_TRUE(texts.contains(QStringLiteral("50,00"))) << "February's sum";
}

TEST_F(CertTest, TheSpreadsheetRunsFeedTheExportTheirOwnStatement) {
  RecordingProcessLayer processes;
  QDir().mkpath(GetTemplateFolder());
  ASSERT_TRUE(QFile::copy(testsupport::BinDir() + QStringLiteral("/ShablonDoc/RepAccBO.shb"),
                          GetTemplateFolder() + QStringLiteral("RepAccBO.shb")));
  const QString work = TempSubFolder(QStringLiteral("ORVANETEMP"));
  QDir(work).removeRecursively();
  Line("2026-03-03", 41, "02", "11", "0", 0);
  Line("2026-03-04", 42, "02", "22", "0", 1, "1");
  dm->Organization = kOrg;
  Exec(QStringLiteral("insert into VBSGROUP (SETID, ORGANIZATION, VBSGRP, CPB, ISDOHOD) values (2, %1, 1, 1, 0)").arg(kOrg));

  auto d = Dialog(1);
  Period(*d, QStringLiteral("01.03.2026"), QStringLiteral("31.03.2026"));
  d->ChBToExcel->setChecked(true);
  boxes.setAnswer(mb::IDCANCEL);
  d->acShowExecute();
  ASSERT_EQ(boxes.asked().size(), 1);
  EXPECT_EQ(boxes.asked()[0].flags & 0xF, mb::OKCANCEL);
  EXPECT_TRUE(boxes.asked()[0].text.startsWith(QStringLiteral("Внимание!!!\r\nВсе данные")));
  EXPECT_TRUE(boxes.asked()[0].text.endsWith(QStringLiteral("часов.\r\n\r\nПРОДОЛЖИТЬ?  ")));
  EXPECT_TRUE(processes.calls.isEmpty()) << "Cancel does nothing";
  boxes.setAnswer(mb::IDOK);
  // The export processes pending events between its lines: the dialog is disabled under the
  // hourglass meanwhile.
  bool disabledMeanwhile = false;
  QTimer::singleShot(0, d.get(), [&] { disabledMeanwhile = !d->isEnabled() && QApplication::overrideCursor(); });
  d->acShowExecute();
  EXPECT_TRUE(disabledMeanwhile);
  ASSERT_EQ(processes.calls.size(), 1);
  EXPECT_TRUE(d->isEnabled());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  {
    xlsx::Workbook book(work + QStringLiteral("RepAccBO0.xlsx"));
    EXPECT_EQ(book.ActiveSheet().Text(28, 4), QStringLiteral("Бюджетные средства"));
    EXPECT_EQ(book.ActiveSheet().Text(40, 105), QStringLiteral("11,00"));
  }
  // Mode 5 after it: its own group's lines under its own caption.
  auto go = Dialog(5, true);
  go->show();
  go->ChBToExcel->setChecked(true);
  go->acShowExecute();
  ASSERT_EQ(processes.calls.size(), 2);
  xlsx::Workbook book(processes.calls[1].program);
  EXPECT_EQ(book.ActiveSheet().Text(28, 4), QStringLiteral("Внебюджетные средства государственных органов"));
  EXPECT_EQ(book.ActiveSheet().Text(40, 105), QStringLiteral("22,00"));
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(CertTest, ModeSevenOpensTheFinancingTableWithItsQueryOpen) {
  testsupport::ModalAnswerer modal;
  bool seen = false;
  modal.then([&](QWidget* shown) {
    auto* w = qobject_cast<TFormTableRepFin*>(shown);
    ASSERT_NE(w, nullptr);
    seen = true;
    EXPECT_TRUE(w->ibqRepFin.Active());
    EXPECT_EQ(w->ibqRepFin.ParamByName(QStringLiteral("SetID")).Value.toInt(), 2);
    EXPECT_EQ(w->ibqRepFin.ParamByName(QStringLiteral("ORGANIZATION")).Value.toInt(), 1001);
    EXPECT_EQ(w->ibqRepFin.ParamByName(QStringLiteral("SECTION")).Value.toInt(), -1);
    EXPECT_EQ(w->ibqRepFin.ParamByName(QStringLiteral("MODE")).Value.toInt(), 0);
    EXPECT_EQ(w->ibqRepFin.ParamByName(QStringLiteral("EDATE")).Value.toDateTime().time(), QTime(23, 59, 59));
    w->reject();
  });
  auto d = Dialog(7);
  d->edOrg->setText(QStringLiteral("1001"));
  d->edDOrganization->setText(QStringLiteral("1001"));
  d->deDateWrEnd->setText(QStringLiteral("31.12.2024"));
  d->acShowExecute();
  EXPECT_TRUE(seen);
  EXPECT_TRUE(d->btOK->isEnabled());
}

TEST_F(CertTest, TheMainWindowsCommandsOpenTheDialogThroughTheRegistry) {
  RegisterReferenceWindows();
  testsupport::ModalAnswerer modal;
  QStringList captions;
  for (int i = 0; i < 7; ++i)
    modal.then([&](QWidget* shown) {
      captions << shown->windowTitle();
      static_cast<QDialog*>(shown)->reject();
    });
  for (int mode : {1, 2, 3, 4, 7}) EXPECT_TRUE(TWindowOpeners::Instance().Open(QStringLiteral("TfrmCertFromAccBo"), {mode}));
  for (int mode : {5, 6}) EXPECT_TRUE(TWindowOpeners::Instance().Open(QStringLiteral("ExecuteVbsStatement"), {mode}));
  EXPECT_EQ(captions, (QStringList{QStringLiteral("Выписка из лицевого счета БО"), QStringLiteral("Отчет о финансировании и остатках"),
                                   QStringLiteral("Карточка учета ассигнований и финансирования"),
                                   QStringLiteral("Выписка по фонду соцзащиты"),
                                   QStringLiteral("ОТБОР - Отчет о фин. и остатках (таблица)"),
                                   QStringLiteral("Выписка из лицевого счета ВБС ГО"), QStringLiteral("Выписка из лицевого счета ВБС БО")}));
}

// The display currency's rules: 974 shows the sums without needless decimals while the
// outgoing balance keeps two; 933 rounds every money cell, so that 0.004 prints as 0,01.
TEST_F(CertTest, TheCurrencyDecidesHowTheStatementsAmountsPrint) {
  Line("2026-02-20", 50, "02", "50", "0");
  Line("2026-03-03", 51, "02", "100", "0");
  Line("2026-03-04", 52, "02", "200.50", "0");
  dm->CurrencyCode = 974;
  auto d = Dialog(1);
  d->edOrg->setText(QString::number(kOrg));
  Period(*d, QStringLiteral("01.03.2026"), QStringLiteral("31.03.2026"));
  d->acShowExecute();
  ASSERT_TRUE(pages);
  QStringList texts = qrtest::AllTexts(*pages);
  EXPECT_TRUE(texts.contains(QStringLiteral("100"))) << texts.join(u'|').toStdString();
  EXPECT_TRUE(texts.contains(QStringLiteral("200,5")));
  EXPECT_TRUE(texts.contains(QStringLiteral("300,5"))) << "the debit sum";
  EXPECT_TRUE(texts.contains(QStringLiteral("350,50"))) << "the outgoing balance keeps two decimals";

  dm->CurrencyCode = 933;
  TfrmRepAccBO rep;
  rep.ibqRepAccBO.SetSQL(QStringLiteral(
      "select cast('2026-03-02' as date) as DATEBANK, cast('02' as varchar(5)) as VIEWOPERATION, 7 as DOCNUMBER, "
      "cast('' as varchar(20)) as DOCNUMBERTK, cast('' as varchar(20)) as TKNUMBER, cast('AKBBBY2X' as varchar(11)) as "
      "BANKCODE, cast('BY20' as varchar(34)) as ACCOUNT, cast('1' as varchar(12)) as UNNPAYER, cast('2' as varchar(12)) "
      "as UNN2, cast('40901' as varchar(10)) as ASSIGNMENTSYMBOL, cast(0.004 as numeric(15,3)) as DEBITM, "
      "cast(0 as numeric(15,3)) as CREDITM, cast(0 as numeric(15,2)) as OUTOSTATOK, 600 as TREASURYCODE, "
      "cast('Т' as varchar(10)) as TREASURYNAME, cast('Б' as varchar(10)) as BONAME, 1 as ORGANIZATION, "
      "10 as CHAPTER, cast('2026-03-02' as date) as DATELASTMOVING, cast('2026-03-01' as date) as DATEBEGIN, "
      "cast('2026-03-31' as date) as DATEEND from rdb$database"));
  rep.ibqRepAccBO.Open();
  TQRPrinter printer(&rep.QRCompositeRep);
  rep.QRCompositeRep.CreatePages(printer);
  texts = qrtest::AllTexts(*qrtest::Record(printer));
  EXPECT_EQ(texts.count(QStringLiteral("0,01")), 3) << "the line, the debit sum and the outgoing balance";
}

TEST_F(CertTest, EachClassificationLineOfTheCardStartsAPageWithItsSumsAnew) {
  for (int id : {7100, 7101})
    Exec(QStringLiteral("insert into RP_FINLINE (ID, SETID, FINID, ORGANIZATION, CHAPTER, SECTION, SUBSECTION, DVIEW, "
                        "PARAGRAPH, PROGRAM, SUBPROGRAM, ARTICLE, SUBARTICLE, ITEM, ALLYEAR, QUARTER1, ORGNAME) values "
                        "(%1, 2, 90100, %2, 10, 9, 1, 1, 1, 0, 0, 1, 10, %3, 600, 600, 'Гимназия')")
             .arg(id)
             .arg(kOrg)
             .arg(id - 7099));
  Exec(QStringLiteral("insert into RP_FINDOC (FINLINEID, DATEINSERT, DOCNUM, AMOUNT) values (7100, '2026-02-02', 1, 70)"));
  Exec(QStringLiteral("insert into RP_FINDOC (FINLINEID, DATEINSERT, DOCNUM, AMOUNT) values (7101, '2026-02-03', 2, 40)"));
  auto d = Dialog(3);
  d->edOrg->setText(QString::number(kOrg));
  d->edDOrganization->setText(QString::number(kOrg));
  Period(*d, QStringLiteral("01.02.2026"), QStringLiteral("28.02.2026"));
  d->acShowExecute();
  ASSERT_TRUE(pages);
  EXPECT_EQ(pages->pages, 2);
  EXPECT_TRUE(pages->Find(QStringLiteral("530,00"), 0));
  EXPECT_TRUE(pages->Find(QStringLiteral("560,00"), 1)) << "the second line's balance starts from its own plan";
  EXPECT_FALSE(pages->Find(QStringLiteral("490,00"), 1));
}

TEST_F(CertTest, TheReportsPagesGoToTheTestOutputAsPictures) {
  Line("2026-03-03", 61, "02", "300", "0");
  Line("2026-03-05", 62, "01", "120.50", "0");
  Line("2026-03-10", 63, "06", "0", "20");
  const QString folder = testsupport::TestOutputFolder(QStringLiteral("statement_reports"));
  const auto save = [&](const QString& name) {
    SetQRPreviewOpener([&, name](TQRPrinter& printer, const QString&, const QString&) {
      printer.Generate();
      const QString pdf = folder + u'/' + name + QStringLiteral(".pdf");
      ASSERT_TRUE(printer.ExportToPdf(pdf));
      EXPECT_TRUE(testsupport::PdfToPng(pdf, folder, name));
    });
  };
  save(QStringLiteral("statement"));
  auto statement = Dialog(1);
  statement->edOrg->setText(QString::number(kOrg));
  Period(*statement, QStringLiteral("01.03.2026"), QStringLiteral("31.03.2026"));
  statement->acShowExecute();
  save(QStringLiteral("financing"));
  auto fin = Dialog(2);
  fin->edDOrganization->setText(QStringLiteral("1001"));
  fin->deDateWrEnd->setText(QStringLiteral("31.12.2024"));
  fin->acShowExecute();
  save(QStringLiteral("card"));
  auto card = Dialog(3);
  card->edOrg->setText(QStringLiteral("1001"));
  card->edDOrganization->setText(QStringLiteral("1001"));
  Period(*card, QStringLiteral("01.02.2024"), QStringLiteral("31.03.2024"));
  card->acShowExecute();
  for (const char* name : {"statement-1.png", "financing-1.png", "card-1.png"})
    EXPECT_TRUE(QFile::exists(folder + u'/' + QLatin1String(name))) << name;
}

// A failed export (its template is missing) leaves the dialog enabled and the cursor as it was.
TEST_F(CertTest, AFailedSpreadsheetRunGivesTheDialogBack) {
  RecordingProcessLayer processes;
  QFile::remove(GetTemplateFolder() + QStringLiteral("RepAccBO.shb"));
  auto d = Dialog(1);
  d->edOrg->setText(QString::number(kOrg));
  Period(*d, QStringLiteral("01.03.2026"), QStringLiteral("31.03.2026"));
  d->ChBToExcel->setChecked(true);
  d->acShowExecute();
  ASSERT_EQ(boxes.asked().size(), 2);
  EXPECT_TRUE(boxes.asked()[1].text.startsWith(QStringLiteral("Не найден файл шаблона: ")));
  EXPECT_TRUE(d->isEnabled());
  EXPECT_TRUE(d->btOK->isEnabled());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_TRUE(processes.calls.isEmpty());
}

}  // namespace
