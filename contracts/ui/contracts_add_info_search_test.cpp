// The contract search window offscreen over a demo database, driven by key presses: its
// captions and controls, a search typed and found, the range checks with their balloons on a
// clock of the test's own, the balloons of a wrong budget code and a wrong date, the clear
// buttons, and the key filters of the fields. Screenshots of both captions go to the tests'
// output folder "contract-search".
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRect>
#include <QTest>
#include <QToolButton>

#include "common/winutils.h"
#include "contracts/contracts_test_helpers.h"
#include "contracts/dm_contracts_add_info.h"
#include "contracts/ui/contracts_add_info_search.h"
#include "data/field.h"
#include "framework/db_date_edit.h"
#include "framework/db_edit.h"
#include "tools/testsupport/modal_answerer.h"
#include "tools/testsupport/pdf_words.h"

using dmtest::Exec;

namespace {

class SearchWindow : public ContractsFixture {
 protected:
  void SetUp() override {
    ContractsFixture::SetUp();
    testsupport::EnsureApplication();
    dm->IBDB.open();
    module = std::make_unique<TDMContractsAddInfo>(*dm);
  }
  void TearDown() override {
    window.reset();
    module.reset();
    ContractsFixture::TearDown();
  }
  // The window as the module's search shows it, but not modal.
  TfrmContractsAddInfoSearch& Open(bool agreements = false) {
    module->LoadSearchCriteria();
    window = CreateForm<TfrmContractsAddInfoSearch>(*module, clock);
    window->SetAgreementSearch(agreements);
    window->show();
    window->activateWindow();
    QApplication::processEvents();
    return *window;
  }
  void Type(QWidget* control, const QString& text) {
    control->setFocus();
    QApplication::processEvents();
    // Letters beyond ASCII go as key events with their text, as a keyboard sends them.
    for (const QChar c : text) {
      if (c.unicode() < 128) {
        QTest::keyClick(control, c.toLatin1());
      } else {
        QTest::sendKeyEvent(QTest::Press, control, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, control, Qt::Key_unknown, QString(c), Qt::NoModifier);
      }
    }
  }
  data::Field& Criterion(const char* name) { return module->MtSearch.FieldByName(QString::fromUtf8(name)); }
  void Press(Qt::Key key) {
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window.get(), key);
    QApplication::processEvents();
  }
  void Wait(int ms) {
    clock.advanceMs(ms);
    window->zAPIBall.Tick();
  }
  void Screenshot(const QString& name) {
    QApplication::processEvents();
    EXPECT_TRUE(window->grab().save(testsupport::TestOutputFolder(QStringLiteral("contract-search")) + u'/' + name +
                                    QStringLiteral(".png")));
  }

  std::unique_ptr<TDMContractsAddInfo> module;
  TFormPtr<TfrmContractsAddInfoSearch> window;
};

TEST_F(SearchWindow, ShowsItsCaptionsForContractsAndAgreements) {
  TfrmContractsAddInfoSearch& w = Open();
  EXPECT_EQ(w.windowTitle(), QStringLiteral("ПОИСК ДОГОВОРОВ"));
  EXPECT_EQ(w.LbCONTRACT_NUM->text(), QStringLiteral("Номер договора:"));
  EXPECT_TRUE(w.windowFlags() & Qt::Tool);
  EXPECT_TRUE(w.ChBoxSetId->isChecked());
  EXPECT_EQ(w.ChBoxSetId->text(), QStringLiteral("Данные за текущий год"));
  EXPECT_EQ(w.BtnSearch->text(), QStringLiteral("Найти (F3)"));
  EXPECT_EQ(w.BtnClearAll->text(), QStringLiteral("Очистить"));
  EXPECT_FALSE(w.BtnDebug->isVisible());
  EXPECT_EQ(w.ActSearch.text(), QStringLiteral("Найти"));
  EXPECT_EQ(w.ActSearch.shortcut(), QKeySequence(Qt::Key_F3));
  EXPECT_EQ(w.ActClearAll.text(), QStringLiteral("Очистить форму"));
  EXPECT_EQ(w.MainMenu->actions().size(), 1);
  for (const char* name : {"DbEdCONTRACT_NUM", "EdContractDateStart", "DBDateEdit2", "DBEdCONTRACT_PRICE_S",
                           "DBEdCONTRACT_PRICE_PO", "EdCONTRACT_EXECUTIONTERMStart", "DBDateEdit4", "DbEdPROVIDER_TITLE",
                           "DbEdPROVIDER_UNP", "EdPROVIDER_ACCOUNT", "DBEdit3", "EdPROVIDER_BANKNAME", "DbEdfinyear_S",
                           "DbEdfinyear_Po", "DBEdit12", "ChBoxSetId", "zAPIBall"})
    EXPECT_TRUE(w.findChild<QObject*>(QLatin1String(name))) << name;
  EXPECT_EQ(w.ClearButtons.size(), 25u);
  for (QToolButton* b : w.ClearButtons) EXPECT_EQ(b->toolTip(), QStringLiteral("Очистить"));
  Screenshot(QStringLiteral("contracts"));
  window.reset();

  TfrmContractsAddInfoSearch& a = Open(true);
  EXPECT_TRUE(a.IsAgreementSearch);
  EXPECT_EQ(a.windowTitle(), QStringLiteral("ПОИСК ДОП. СОГЛАШЕНИЙ"));
  EXPECT_EQ(a.LbCONTRACT_NUM->text(), QStringLiteral("Номер доп.соглашения:"));
  Screenshot(QStringLiteral("agreements"));
}

TEST_F(SearchWindow, TypedCriteriaAndF3SearchTheContracts) {
  Exec(Other(), QStringLiteral("INSERT INTO ORVANE_CONTR (ID, CONTR_GUID, STATECODE, FINID, OWNERID, UNK, SETID, "
                               "CONTRACT_NUM, CONTRACT_PRICE, PROVIDER_TITLE) VALUES (6201, '{G6201}', 0, 90100, "
                               "190000001, 1001, 2, 'N6201', 1500.5, 'O''Neil')"));
  TfrmContractsAddInfoSearch::Install(*module, clock);
  struct Case {
    const char* control;
    QString typed;
    QString stored;
    QString logged;
  } cases[] = {
      // The apostrophe is no key of the provider field.
      {"DbEdPROVIDER_TITLE", QStringLiteral("'neil"), QStringLiteral("neil"), QStringLiteral("(UPPER(c.PROVIDER_TITLE) LIKE'%neil%')")},
      {"DBEdCONTRACT_PRICE_S", QStringLiteral("1500,5"), QStringLiteral("1500.5"), QStringLiteral("(c.CONTRACT_PRICE>='1500.5')")},
      {"DbEdCONTRACT_NUM", QStringLiteral("n6201"), QStringLiteral("N6201"), QStringLiteral("(UPPER(c.CONTRACT_NUM) like'%N6201%')")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    testsupport::ModalAnswerer modal;
    QString stored;
    modal.then([&](QWidget* shown) {
      auto* w = static_cast<TfrmContractsAddInfoSearch*>(shown);
      EXPECT_EQ(w->windowTitle(), QStringLiteral("ПОИСК ДОГОВОРОВ"));
      w->ActClearAll.trigger();
      auto* edit = w->findChild<QLineEdit*>(QLatin1String(c.control));
      Type(edit, c.typed);
      stored = edit->text();
      QTest::keyClick(edit, Qt::Key_F3);
    });
    EXPECT_EQ(module->SearchContracts(), 0);
    EXPECT_EQ(modal.answered(), 1);
    if (c.stored == QStringLiteral("1500.5")) EXPECT_EQ(stored.replace(u',', u'.'), c.stored);
    else EXPECT_EQ(stored, c.stored);
    EXPECT_EQ(module->ContractCondition.Text,
              c.logged + QStringLiteral(" and  (c.SetId = 2) and  (c.FINID = 90100) and (c.OWNERID = 190000001)"));
    EXPECT_EQ(Column(module->MtContrView, QStringLiteral("ID")), QStringList({"6201"}));
  }
  // Without the current-year box; Escape cancels and the conditions stay.
  testsupport::ModalAnswerer modal;
  modal.then([](QWidget* shown) {
    auto* w = static_cast<TfrmContractsAddInfoSearch*>(shown);
    w->ChBoxSetId->setChecked(false);
    w->BtnSearch->click();
  });
  modal.then([](QWidget* shown) { QTest::keyClick(shown, Qt::Key_Escape); });
  EXPECT_EQ(module->SearchContracts(), 0);
  EXPECT_FALSE(module->ContractCondition.Text.contains(QStringLiteral("SetId")));
  const QString kept = module->ContractCondition.Text;
  EXPECT_EQ(module->SearchContracts(), -1);
  EXPECT_EQ(module->ContractCondition.Text, kept);
  EXPECT_TRUE(QFile::exists(module->ContractSearchFile));
}

TEST_F(SearchWindow, TheFirstWrongRangeShowsItsBalloonAtItsFromControlAndKeepsTheWindowOpen) {
  TfrmContractsAddInfoSearch& w = Open();
  Type(w.EdContractDateStart, QStringLiteral("02.03.2026"));
  Type(w.DBDateEdit2, QStringLiteral("01.03.2026"));
  Type(w.EdCONTRACT_EXECUTIONTERMStart, QStringLiteral("02.03.2026"));
  Type(w.DBDateEdit4, QStringLiteral("01.03.2026"));
  Type(w.DBEdCONTRACT_PRICE_S, QStringLiteral("200"));
  Type(w.DBEdCONTRACT_PRICE_PO, QStringLiteral("100"));
  Type(w.DbEdfinyear_S, QStringLiteral("2026"));
  Type(w.DbEdfinyear_Po, QStringLiteral("2025"));
  const QString never = QStringLiteral(" не может быть больше ");
  struct Case {
    QWidget* from;
    QWidget* to;
    QString mended;
    QString title;
    QStringList lines;
  } cases[] = {
      {w.EdContractDateStart, w.DBDateEdit2, QStringLiteral("02.03.2026"), QStringLiteral("Неверно указан диапазон дат "),
       {QStringLiteral("Дата заключения договора 'C'"), never, QStringLiteral(" даты заключения договора 'ПО'.")}},
      {w.EdCONTRACT_EXECUTIONTERMStart, w.DBDateEdit4, QStringLiteral("02.03.2026"),
       QStringLiteral("Неверно указан диапазон дат "),
       {QStringLiteral("Срок исполнения договора 'C'"), never, QStringLiteral(" срока исполнения договора 'ПО'.")}},
      {w.DBEdCONTRACT_PRICE_S, w.DBEdCONTRACT_PRICE_PO, QStringLiteral("200"), QStringLiteral("Неверно указан диапазон сумм "),
       {QStringLiteral("Сумма договора руб. 'C'"), never, QStringLiteral(" суммы договора руб. 'ПО'.")}},
      {w.DbEdfinyear_S, w.DbEdfinyear_Po, QStringLiteral("2026"), QStringLiteral("Неверно указан диапазон дат "),
       {QStringLiteral("Год 'C'"), never, QStringLiteral(" год 'ПО'.")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.title + c.lines.first()).toStdString());
    w.DbEdCONTRACT_NUM->setFocus();
    Press(Qt::Key_F3);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.result(), 0);
    ASSERT_TRUE(w.zAPIBall.Shown());
    EXPECT_EQ(w.zAPIBall.Title(), c.title);
    EXPECT_EQ(w.zAPIBall.Prompt(), c.lines);
    EXPECT_TRUE(QRect(c.from->mapToGlobal(QPoint(0, 0)), c.from->size()).contains(w.zAPIBall.TipPoint()));
    EXPECT_EQ(QApplication::focusWidget(), c.from);
    Wait(4999);
    EXPECT_TRUE(w.zAPIBall.Shown());
    Wait(1);
    EXPECT_FALSE(w.zAPIBall.Shown());
    // The "to" end made equal to the "from" end passes this range.
    auto* to = static_cast<QLineEdit*>(c.to);
    to->selectAll();
    Type(to, c.mended);
  }
  w.DbEdCONTRACT_NUM->setFocus();
  Press(Qt::Key_F3);
  EXPECT_EQ(w.result(), QDialog::Accepted);
  EXPECT_FALSE(w.isVisible());
}

TEST_F(SearchWindow, AWrongBudgetCodeOrDateIsToldInABalloon) {
  TfrmContractsAddInfoSearch& w = Open();
  Type(w.DBEdit12, QStringLiteral("123"));
  Press(Qt::Key_Tab);
  ASSERT_TRUE(w.zAPIBall.Shown());
  EXPECT_EQ(w.zAPIBall.Title(), QStringLiteral("Ошибка"));
  EXPECT_EQ(w.zAPIBall.Prompt(), QStringList({QStringLiteral("Неверно указан код бюджета: 123")}));
  EXPECT_EQ(w.zAPIBall.Timer().Interval(), 3000);
  QTest::mouseClick(w.zAPIBall.Window(), Qt::LeftButton);
  EXPECT_FALSE(w.zAPIBall.Shown());
  // Five digits are a budget code.
  Type(w.DBEdit12, QStringLiteral("45"));
  Press(Qt::Key_Tab);
  EXPECT_FALSE(w.zAPIBall.Shown());
  EXPECT_EQ(Criterion("ci.FINID=").AsInteger(), 12345);

  Type(w.DBDateEdit2, QStringLiteral("31022026"));
  Press(Qt::Key_Tab);
  ASSERT_TRUE(w.zAPIBall.Shown());
  EXPECT_EQ(w.zAPIBall.Prompt(), QStringList({QStringLiteral("Неверно указана дата: 31.02.2026")}));
  Wait(3000);
  EXPECT_FALSE(w.zAPIBall.Shown());
  EXPECT_TRUE(Criterion("c.CONTRACT_DATE<=").IsNull());
  // A search is not run with the wrong date: the balloon again, the window stays.
  w.DbEdCONTRACT_NUM->setFocus();
  Press(Qt::Key_F3);
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(w.zAPIBall.Prompt(), QStringList({QStringLiteral("Неверно указана дата: 31.02.2026")}));
  EXPECT_EQ(QApplication::focusWidget(), w.DBDateEdit2);
}

TEST_F(SearchWindow, ClearButtonsEmptyTheirCriterionAndClearAllLeavesOneEmptyRow) {
  TfrmContractsAddInfoSearch& w = Open();
  const char* const byTag[] = {nullptr,
                               "c.CONTRACT_DATE>=",
                               "c.CONTRACT_DATE<=",
                               "c.CONTRACT_EXECUTIONTERM>=",
                               "c.CONTRACT_EXECUTIONTERM<=",
                               "c.CONTRACT_PRICE>=",
                               "c.CONTRACT_PRICE<=",
                               "UPPER(c.PROVIDER_UNP) LIKE",
                               "UPPER(c.PROVIDER_TITLE) LIKE",
                               "UPPER(c.PROVIDER_BANKCODE) LIKE",
                               "UPPER(c.PROVIDER_BANKNAME) LIKE",
                               "UPPER(c.PROVIDER_ACCOUNT) LIKE",
                               "ci.finyear>=",
                               "ci.finyear<=",
                               "ci.CHAPTER=",
                               "ci.SECTION=",
                               "ci.SUBSECTION=",
                               "ci.DVIEW=",
                               "ci.PARAGRAPH=",
                               "ci.PROGRAM=",
                               "ci.SUBPROGRAM=",
                               "ci.DCATEGORY=",
                               "ci.ARTICLE=",
                               "ci.SUBARTICLE=",
                               "ci.ITEM=",
                               "ci.FINID="};
  for (int tag = 1; tag <= 25; ++tag) {
    QWidget* control = w.ControlByTag(tag);
    ASSERT_TRUE(control) << tag;
    Type(control, tag <= 4 ? QStringLiteral("01032026") : QStringLiteral("12"));
  }
  Press(Qt::Key_Tab);
  for (QToolButton* b : w.ClearButtons) {
    const int tag = ControlTag(b);
    SCOPED_TRACE(tag);
    EXPECT_FALSE(Criterion(byTag[tag]).IsNull());
    b->click();
    EXPECT_TRUE(Criterion(byTag[tag]).IsNull());
    EXPECT_TRUE(static_cast<QLineEdit*>(w.ControlByTag(tag))->text().remove(u'.').trimmed().isEmpty());
  }
  Type(w.DbEdCONTRACT_NUM, QStringLiteral("15/24"));
  Type(w.DbEdPROVIDER_TITLE, QStringLiteral("Ромашка"));
  w.BtnClearAll->click();
  EXPECT_EQ(module->MtSearch.RecordCount(), 1);
  EXPECT_TRUE(Criterion("UPPER(c.CONTRACT_NUM) like").IsNull());
  EXPECT_TRUE(Criterion("UPPER(c.PROVIDER_TITLE) LIKE").IsNull());
  EXPECT_TRUE(w.DbEdCONTRACT_NUM->text().isEmpty());
}

TEST_F(SearchWindow, KeysMoveOnAndTheFieldsTakeOnlyTheirCharacters) {
  TfrmContractsAddInfoSearch& w = Open();
  // Enter moves to the next control.
  w.DbEdCONTRACT_NUM->setFocus();
  Press(Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), w.EdContractDateStart);
  Press(Qt::Key_Enter);
  EXPECT_EQ(QApplication::focusWidget(), w.DBDateEdit2);
  w.Classification[0]->setFocus();
  Press(Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), w.Classification[1]);

  struct Case {
    QLineEdit* control;
    QString typed, shown;
  } cases[] = {
      {w.DbEdCONTRACT_NUM, QStringLiteral("15'/24"), QStringLiteral("15/24")},
      {w.DbEdPROVIDER_UNP, QStringLiteral("19'0"), QStringLiteral("190")},
      {w.EdPROVIDER_BANKNAME, QStringLiteral("Банк 'А'"), QStringLiteral("Банк А")},
      // A letter is no key of a classification or budget-code field.
      {w.Classification[0], QStringLiteral("1a2"), QStringLiteral("12")},
      {w.Classification[10], QStringLiteral("x"), QString()},
      {w.DBEdit12, QStringLiteral("9о01"), QStringLiteral("901")},
      {w.DbEdfinyear_S, QStringLiteral("20z26"), QStringLiteral("2026")},
      // The year takes four characters at most, the codes five.
      {w.DbEdfinyear_Po, QStringLiteral("202677"), QStringLiteral("2026")},
      {w.Classification[3], QStringLiteral("1234567"), QStringLiteral("12345")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control->objectName().toStdString() + " " + c.typed.toStdString());
    Type(c.control, c.typed);
    EXPECT_EQ(c.control->text(), c.shown);
  }
  // The apostrophe is not kept in a date either.
  Type(w.DBDateEdit4, QStringLiteral("0'1032026"));
  Press(Qt::Key_Tab);
  EXPECT_EQ(Criterion("c.CONTRACT_EXECUTIONTERM<=").AsDate(), QDate(2026, 3, 1));
  EXPECT_EQ(Criterion("UPPER(c.CONTRACT_NUM) like").AsString(), QStringLiteral("15/24"));
}

}  // namespace
