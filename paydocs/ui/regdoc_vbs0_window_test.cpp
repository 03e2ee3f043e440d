// The budget-funds register window over the demo database, offscreen: what the operator sees
// when a document is registered or read, the looks, closing, keys and placement, the balloon,
// the commands that hand the document on, and the rows grid. Each case leaves a screenshot
// in the tests' folder ("screenshots/") for a person to look at.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include "common/logsink.h"
#include "common/vossel.h"
#include "contracts/contract_balances.h"
#include "core/form_services.h"
#include "core/window_openers.h"
#include "framework/ui/form_shared_data.h"
#include "paydocs/doc_hist.h"
#include "paydocs/ui/form_class.h"
#include "paydocs/ui/paydocs_ui_test_helpers.h"
#include "paydocs/ui/regdoc_vbs0_window.h"

namespace {

using payuitest::Then;

// A model whose save answers as the test says: stored or refused with a text.
class SavingModel : public RegDocVBS0Model {
 public:
  using RegDocVBS0Model::RegDocVBS0Model;
  bool CheckAndSave(bool interactive, QString& errorText) override {
    ++saves;
    lastInteractive = interactive;
    errorText = refusal;
    return refusal.isEmpty();
  }
  QString refusal;
  int saves = 0;
  bool lastInteractive = true;
};

class RegDocWindowTest : public payuitest::WindowTest {
 protected:
  void SetUp() override {
    payuitest::WindowTest::SetUp();
    QFile::remove(FormsIniPath);
    DMContractsAddInfo = contracts.get();
    model.reset();  // the window's model takes its place
  }
  void TearDown() override {
    TfrmRegDocVBS0::FreeShared();
    window.reset();
    DMContractsAddInfo = nullptr;
    payuitest::WindowTest::TearDown();
  }
  // A window over a model of the test's; not shown yet.
  TfrmRegDocVBS0& Make(std::unique_ptr<RegDocVBS0Model> m = nullptr) {
    if (!m) m = std::make_unique<SavingModel>(*dm, contracts.get());
    m->OnErrorBeep = [this] { ++beeps; };
    window.reset(new TfrmRegDocVBS0(std::move(m), nullptr));
    window->Create();
    return *window;
  }
  SavingModel& Saving() { return static_cast<SavingModel&>(window->Model()); }
  // Shows the window over the stored document (0: a new one), as a caller does.
  TfrmRegDocVBS0& Show(int id, TTypePayDoc kind = TTypePayDoc::tpdUnknown) {
    TfrmRegDocVBS0& w = window ? *window : Make();
    if (id > 0) w.LocateById(id);
    else w.ceDocNumber->clear();
    if (kind != TTypePayDoc::tpdUnknown) w.SetTypePayDoc(kind);
    w.show();
    QApplication::processEvents();
    return w;
  }
  void Shot(const QString& name) {
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    window->grab().save(dir + QStringLiteral("/regdoc_vbs0_") + name + QStringLiteral(".png"));
  }
  static void Key(QWidget* to, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(to, &press);
  }
  bool ReadOnly(const char* name) {
    QWidget* w = window->Control(QLatin1String(name));
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->isReadOnly();
    if (auto* p = qobject_cast<QPlainTextEdit*>(w)) return p->isReadOnly();
    return !w->isEnabled();
  }

  TFormPtr<TfrmRegDocVBS0> window;
};

// The window over the real model and its save, on documents that pass every rule of the
// window unless a test spoils them.
class RegDocWindowSaveTest : public RegDocWindowTest {
 protected:
  void SetUp() override {
    RegDocWindowTest::SetUp();
    savedWorkDate = WorkDate;
    WorkDate = QDateTime(QDate::currentDate(), QTime(9, 0));
  }
  void TearDown() override {
    RegDocWindowTest::TearDown();
    WorkDate = savedWorkDate;
  }
  TfrmRegDocVBS0& MakeReal() { return Make(std::make_unique<RegDocVBS0Model>(*dm, contracts.get())); }
  // An erroneous document with one row of its total, correct but for what the test changes.
  void Clean(int id, const QMap<QString, QString>& columns = {}) {
    QMap<QString, QString> all = {
        {QStringLiteral("STATEDOCCODE"), QStringLiteral("-1")},
        {QStringLiteral("DOCCODE"), QStringLiteral("2")},
        {QStringLiteral("PERSONALNUMBER"), QStringLiteral("5")},
        {QStringLiteral("ALLSUMM"), QStringLiteral("10")},
        {QStringLiteral("BENEFICIARYSTATUS"), QStringLiteral("'INN'")},
        {QStringLiteral("KODPUR"), QStringLiteral("'OTHR'")},
        {QStringLiteral("KODKNP"), QStringLiteral("'90104'")},
        {QStringLiteral("BANKCODEPROVIDER"), QStringLiteral("'153001749'")},
        {QStringLiteral("ACCOUNTPROVIDER"), QStringLiteral("'BY48AKBB30120000000000000001'")},
        {QStringLiteral("NAMEBANKPROVIDER"), QStringLiteral("'ДЕМОБАНК'")},
        {QStringLiteral("ASSIGNMENT1"), QStringLiteral("'Оплата'")},
        {QStringLiteral("CURRENCYCODE"), QStringLiteral("933")},
        {QStringLiteral("NAMEPROVIDER"), QStringLiteral("'ОАО \"Энергосбыт\"'")},
        {QStringLiteral("UNPPROVIDER"), QStringLiteral("'100000007'")},
        {QStringLiteral("ORDERSYMBOL"), QStringLiteral("'01'")},
        {QStringLiteral("DATECOMMIDITY"), QStringLiteral("CURRENT_DATE")},
    };
    for (auto it = columns.cbegin(); it != columns.cend(); ++it) all.insert(it.key(), it.value());
    Document(id, all);
    Row(id, QStringLiteral("10"));
  }
  void ServerAnswers(int result) {
    Exec(QStringLiteral("delete from TEST_PROC_RESULT where PROC_NAME = 'PAYDOC_CHECKANDUPDATE_FB'"));
    Choose(QStringLiteral("PAYDOC_CHECKANDUPDATE_FB"), QStringLiteral("RESULT"), QString::number(result));
  }
  QVariant Column(int id, const char* column) {
    return Scalar(QStringLiteral("select %1 from PAYMENTDOC where ID = %2").arg(QLatin1String(column)).arg(id));
  }
  static QString CodeText(int code) {
    QString text;
    DM->ErrCodeText(code, text);
    return text;
  }

  QDateTime savedWorkDate;
};

// ---- 1: registering and reading

TEST_F(RegDocWindowTest, AnEmptyNumberRegistersAndANumberReads) {
  testsupport::MessageBoxAnswerer boxes(mb::IDNO);
  TfrmRegDocVBS0& w = Show(0, TTypePayDoc::tpdNalog);
  Shot("registered");
  ASSERT_GT(w.Model().FDocId, 0) << "a new document";
  EXPECT_FALSE(w.ceDocNumber->text().isEmpty()) << "its number in the box";
  EXPECT_EQ(w.focusWidget(), w.dbePersonalNumber);
  EXPECT_EQ(w.TypePayDoc(), TTypePayDoc::tpdNalog);
  EXPECT_EQ(w.property("TypePayDoc").toInt(), int(TTypePayDoc::tpdNalog)) << "published";
  w.reject();

  Document(9101, {{"ASSIGNMENT1", "'Оплата'"}});
  EDoc(9101, 0);
  Make();
  Show(9101);
  Shot("read");
  EXPECT_TRUE(window->windowTitle().startsWith(QStringLiteral("Регистрация расчетных документов:  "))) << window->windowTitle().toStdString();
  EXPECT_EQ(window->windowTitle(), window->Model().Controls.Caption);
  EXPECT_FALSE(window->Model().Controls.Caption.endsWith(QStringLiteral(":  "))) << "the state name follows";
  EXPECT_EQ(window->StatusPanels[0]->text(), QStringLiteral("Набор: 2"));
  EXPECT_EQ(window->StatusPanels[2]->text(), QStringLiteral(" иванов"));
  EXPECT_TRUE(window->StatusPanels[2]->font().bold());
  EXPECT_EQ(window->LbInfoForm->text(), window->DBEdit1->text() + QStringLiteral(" -  Стандартный"));
  EXPECT_FALSE(window->DBEdit1->text().isEmpty()) << "the fund text";
  EXPECT_EQ(window->memAssign->toPlainText(), QStringLiteral("Оплата"));
  EXPECT_EQ(window->property("DocNumber").toInt(), 9101);
  EXPECT_EQ(window->property("StateDocCode").toInt(), 0);
  EXPECT_EQ(window->property("DataSetName").toString(), QStringLiteral("TfrmRegDocVBS0_ScoresDataSet"));
}

// ---- 2: looks

TEST_F(RegDocWindowTest, ALockedDocumentIsReadOnlyAndAReadyOneEditable) {
  Document(9111);
  Document(9112);
  LockElsewhere(9111);
  testsupport::MessageBoxAnswerer boxes;
  TfrmRegDocVBS0& w = Show(9111);
  Shot("locked");
  ASSERT_EQ(boxes.asked().size(), 1);
  EXPECT_TRUE(boxes.asked()[0].text.contains(QStringLiteral("Пользователь: ПЕТРОВ")));
  EXPECT_EQ(boxes.asked()[0].flags, mb::OK | mb::ICONWARNING);
  for (const char* editor : {"dbePersonalNumber", "dbdeDocDate", "dbeOrganization", "dbeBankCodeProvider", "dbeAccountProvider",
                             "memAssign", "EdFBENEF_UNN", "EdFBENEF_NAME", "cbDocCode", "EdComboSTATPURP", "EdComboBENEFICIARYSTATUS"})
    EXPECT_TRUE(ReadOnly(editor)) << editor;
  EXPECT_FALSE(w.dbgScores->Options() & dgEditing);
  EXPECT_TRUE(w.dbgScores->ReadOnly());
  EXPECT_FALSE(w.acECP->isEnabled());
  EXPECT_FALSE(w.aUnEcp->isEnabled());
  EXPECT_FALSE(w.acSave->isEnabled());
  EXPECT_NE(w.PnlInfo->ColorBegin(), QColor(Qt::white)) << "the info panel of a document locked elsewhere";
  w.reject();

  Make();
  Show(9112);
  Shot("editable");
  for (const char* editor : {"dbePersonalNumber", "dbdeDocDate", "dbeOrganization", "dbeBankCodeProvider", "memAssign", "cbDocCode"})
    EXPECT_FALSE(ReadOnly(editor)) << editor;
  EXPECT_TRUE(ReadOnly("dbeFinId")) << "filled, never typed";
  EXPECT_TRUE(window->dbgScores->Options() & dgEditing);
  EXPECT_EQ(window->PnlInfo->ColorBegin(), QColor(Qt::white));
}

TEST_F(RegDocWindowTest, TheKindShapesTheActualBeneficiaryAndTheSource) {
  testsupport::MessageBoxAnswerer boxes(mb::IDNO);
  TfrmRegDocVBS0& w = Show(1003);  // a natural person with a stored identification number
  Shot("person");
  EXPECT_EQ(w.TypePayDoc(), TTypePayDoc::tpdPers);
  EXPECT_TRUE(w.LbFizL->isVisibleTo(&w));
  EXPECT_EQ(w.LbFizL->text(), QStringLiteral("Физическое лицо"));
  EXPECT_FALSE(w.ComboFBenef_Status->isVisibleTo(&w));
  EXPECT_EQ(w.LbFBenefName->text(), QStringLiteral("ФИО:"));
  EXPECT_TRUE(w.EdFBENEF_IDENTIF->isVisibleTo(&w));
  EXPECT_TRUE(w.RBIdentif->isChecked());
  w.reject();

  dm->Budget = 2;
  Document(9121, {{"VIEWOPERATION", "'99'"}});
  Make();
  Show(9121);
  Shot("offsystem");
  EXPECT_EQ(window->TypePayDoc(), TTypePayDoc::tpdVsys);
  EXPECT_TRUE(window->dbeAllSum->isVisibleTo(window.get()));
  EXPECT_TRUE(window->PnlComboFS->isVisibleTo(window.get()));
  EXPECT_FALSE(window->PnlTextFS->isVisibleTo(window.get()));
  EXPECT_GT(window->ComboFS->count(), 0) << "BOOKFS";
  EXPECT_EQ(window->PnlComboFS->x(), window->width() - window->PnlComboFS->width() - 27);
  EXPECT_EQ(window->minimumSize(), QSize(801, 891));
}

// ---- 3: closing

TEST_F(RegDocWindowTest, ClosingAsksOnlyAboutChangesAndLosesNothing) {
  Document(9131, {{"PERSONALNUMBER", "'123'"}});
  const QString stored = Scalar(QStringLiteral("select PERSONALNUMBER from PAYMENTDOC where ID = 9131")).toString();
  struct Case {
    const char* name;
    bool modify;
    int answer;
    QString refusal;
    bool closes;
    int saves;
  } cases[] = {
      {"unchanged", false, mb::IDYES, {}, true, 0},
      {"cancel", true, mb::IDCANCEL, {}, false, 0},
      {"no", true, mb::IDNO, {}, true, 0},
      {"yes", true, mb::IDYES, {}, true, 1},
      {"yes refused", true, mb::IDYES, QStringLiteral("Имеются дубликаты строк.Сохранение невозможно."), false, 1},
  };
  for (const Case& c : cases) {
    Make();
    Saving().refusal = c.refusal;
    TfrmRegDocVBS0& w = Show(9131);
    if (c.modify) {
      w.dbePersonalNumber->setFocus();
      w.dbePersonalNumber->setText(QStringLiteral("456"));
      Q_EMIT w.dbePersonalNumber->textEdited(QStringLiteral("456"));
    }
    QList<MessageBoxRequest> asked;
    MessageBoxHandler previous = SetMessageBoxHandler([&](const MessageBoxRequest& r) {
      asked << r;
      return asked.size() == 1 ? c.answer : mb::IDOK;
    });
    w.reject();
    SetMessageBoxHandler(previous);
    EXPECT_EQ(w.isVisible(), !c.closes) << c.name;
    EXPECT_EQ(Saving().saves, c.saves) << c.name;
    if (c.saves) {
      EXPECT_FALSE(Saving().lastInteractive) << c.name;
    }
    if (!c.modify) {
      EXPECT_TRUE(asked.isEmpty()) << c.name;
    } else {
      ASSERT_FALSE(asked.isEmpty()) << c.name;
      EXPECT_EQ(asked[0].text.trimmed(), QStringLiteral("Сохранить изменения?")) << c.name;
      EXPECT_EQ(asked[0].caption, QStringLiteral("Внимание")) << c.name;
      EXPECT_EQ(asked[0].flags, mb::YESNOCANCEL | mb::ICONQUESTION) << c.name;
    }
    if (!c.refusal.isEmpty()) {
      ASSERT_EQ(asked.size(), 2) << c.name;
      EXPECT_EQ(asked[1].text.trimmed(), c.refusal) << "the save's reason";
      Shot("refused");
    }
    if (!c.closes) {
      EXPECT_EQ(window->Model().MtDoc.FieldByName("PERSONALNUMBER").AsString(), QStringLiteral("456")) << c.name;
    }
    EXPECT_EQ(Scalar(QStringLiteral("select PERSONALNUMBER from PAYMENTDOC where ID = 9131")).toString(), stored) << c.name;
    testsupport::MessageBoxAnswerer no(mb::IDNO);
    window.reset();
  }
}

TEST_F(RegDocWindowSaveTest, YesStoresThroughTheSilentSaveOrKeepsTheWindowWithItsReason) {
  ServerAnswers(-17);
  const QString duplicates = QStringLiteral("Имеются дубликаты строк.Сохранение невозможно.");
  const QString changed = QStringLiteral(
      "Нельзя сохранить изменения, потому что состояние документа в БД изменилось.\r\n"
      "Переоткройте документ и повторите корректировку.");
  const struct {
    const char* name;
    QMap<QString, QString> columns;
    std::function<void(int id)> spoil;  // after the window read the document
    QString refusal;                    // empty: stored, the window closes
    int state;                          // stored afterwards
  } cases[] = {
      // Stored as erroneous still closes: the edit is in the database with the fault's code.
      {"stored as erroneous", {{"UNPPROVIDER", "'123456789'"}}, nullptr, QString(), -1},
      {"two equal rows", {{"STATEDOCCODE", "0"}},
       [this](int id) {
         Row(id, QStringLiteral("0"), 1);
         Exec(QStringLiteral("update PAYMENTDOCSCORES set ITEM = 1 where MASTERID = %1").arg(id));
         window->Model().FRowsItem->Reopen();
       },
       duplicates, 0},
      {"changed by another party", {{"STATEDOCCODE", "0"}},
       [this](int id) { Exec(QStringLiteral("update PAYMENTDOC set STATEDOCCODE = 1 where ID = %1").arg(id)); }, changed, 1},
  };
  int id = 9330;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Clean(++id, c.columns);
    MakeReal();
    TfrmRegDocVBS0& w = Show(id);
    ASSERT_EQ(w.Model().FAccessMode, 1);
    if (c.spoil) c.spoil(id);
    w.dbePersonalNumber->setFocus();
    w.dbePersonalNumber->setText(QStringLiteral("456"));
    Q_EMIT w.dbePersonalNumber->textEdited(QStringLiteral("456"));
    testsupport::MessageBoxAnswerer boxes(mb::IDYES);
    w.reject();
    EXPECT_FALSE(w.zBall->Shown()) << "the silent save shows no balloon";
    if (c.refusal.isEmpty()) {
      EXPECT_FALSE(w.isVisible());
      ASSERT_EQ(boxes.asked().size(), 1) << "the question only";
      EXPECT_EQ(Column(id, "PERSONALNUMBER").toInt(), 456);
      EXPECT_TRUE(Column(id, "DATEGOODS").toString().startsWith(QStringLiteral("-10;"))) << Column(id, "DATEGOODS").toString().toStdString();
      EXPECT_EQ(MyLocks(id), 0) << "the closed window lets the document go";
    } else {
      EXPECT_TRUE(w.isVisible());
      ASSERT_EQ(boxes.asked().size(), 2);
      EXPECT_EQ(boxes.asked()[1].text.trimmed(), c.refusal);
      EXPECT_EQ(boxes.asked()[1].flags, mb::OK | mb::ICONERROR);
      EXPECT_EQ(w.Model().MtDoc.FieldByName("PERSONALNUMBER").AsString(), QStringLiteral("456")) << "the edit is kept";
      EXPECT_EQ(Column(id, "PERSONALNUMBER").toInt(), 5) << "nothing stored";
      Shot(QStringLiteral("refused_%1").arg(id));
    }
    EXPECT_EQ(Column(id, "STATEDOCCODE").toInt(), c.state);
    testsupport::MessageBoxAnswerer no(mb::IDNO);
    window.reset();
  }
}

// ---- 4: keys and placement

TEST_F(RegDocWindowTest, EnterAndCtrlTabMoveThroughTheWindow) {
  Document(9141);
  testsupport::MessageBoxAnswerer boxes(mb::IDNO);
  TfrmRegDocVBS0& w = Show(9141);
  w.ceDocNumber->setFocus();
  Key(w.ceDocNumber, Qt::Key_Return);
  EXPECT_NE(w.focusWidget(), w.ceDocNumber) << "the current number moves on";
  EXPECT_EQ(w.Model().FDocId, 9141);

  w.dbdeDocDate->setFocus();
  w.dbdeDocDate->DropDown();
  QWidget* before = w.focusWidget();
  Key(w.dbdeDocDate, Qt::Key_Return);
  EXPECT_EQ(w.focusWidget(), before) << "the calendar is down";
  w.dbdeDocDate->CloseUp();

  w.dbePersonalNumber->setFocus();
  Key(w.dbePersonalNumber, Qt::Key_Tab, Qt::ControlModifier);
  QWidget* next = w.focusWidget();
  EXPECT_NE(next, w.dbePersonalNumber);
  Key(next, Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(w.focusWidget(), w.dbePersonalNumber);

  w.ceDocNumber->setFocus();
  w.ceDocNumber->clear();
  Key(w.ceDocNumber, Qt::Key_Return);
  Shot("enter_registers");
  EXPECT_NE(w.Model().FDocId, 9141) << "a blank box registers a new document";
  EXPECT_GT(w.Model().FDocId, 0);
}

TEST_F(RegDocWindowTest, WidthAndFontComeFromTheFormsFile) {
  testsupport::MessageBoxAnswerer boxes(mb::IDNO);
  Document(9151);
  EXPECT_EQ(Make().width(), 769) << "restored before it is shown";
  TfrmRegDocVBS0& w = Show(9151);
  EXPECT_EQ(w.width(), 800) << "the least width without horizontal scrolling";
  EXPECT_EQ(w.FontSize(), 8);
  EXPECT_EQ(w.dbePersonalNumber->font().pointSize(), 8);
  w.NFontLarge->trigger();
  EXPECT_EQ(w.dbePersonalNumber->font().pointSize(), 11);
  EXPECT_EQ(w.sbMain->height(), QFontMetrics(w.sbMain->font()).height() + 6);
  w.reject();
  window.reset();

  IniFile forms(FormsIniPath);
  EXPECT_EQ(forms.ReadInteger("TfrmRegDocVBS0", "TfrmRegDocVBS0FontSize", 0), 11);
  EXPECT_EQ(forms.ReadInteger("TfrmRegDocVBS0", "TfrmRegDocVBS0_width", 0), 800);
  EXPECT_TRUE(forms.ValueExists("TfrmRegDocVBS0", "FramePayDocRef.Width"));
  EXPECT_TRUE(forms.ValueExists("TfrmRegDocVBS0", "NHorizScrollB.Checked"));

  Show(9151);
  EXPECT_EQ(window->FontSize(), 11) << "the last font";
  window->NHorizScrollB->trigger();
  Shot("horizontal");
  EXPECT_EQ(window->ScrollContent->size(), QSize(1100, 1100));
  EXPECT_EQ(window->minimumSize(), QSize(300, 300));
  window->NHorizScrollB->trigger();
  EXPECT_EQ(window->ScrollContent->minimumHeight(), 865);
  EXPECT_EQ(window->minimumSize(), QSize(800, 600));
}

// ---- 5: errors

TEST_F(RegDocWindowTest, AFaultIsShownAtItsEditorAndInTheInfoLabel) {
  Document(9161);
  testsupport::MessageBoxAnswerer boxes(mb::IDNO);
  TfrmRegDocVBS0& w = Show(9161);
  w.resize(800, 600);
  QApplication::processEvents();
  QString errors;
  w.Model().ReportFieldError(QStringLiteral("dbeProviderUNN"), QStringLiteral("Неверный УНП получателя."), errors, true);
  Shot("balloon");
  EXPECT_TRUE(w.zBall->Shown());
  EXPECT_EQ(w.zBall->Title(), QStringLiteral("Ошибка !!!"));
  EXPECT_EQ(w.zBall->Prompt(), QStringList{QStringLiteral("Неверный УНП получателя.")});
  EXPECT_EQ(w.zBall->BalloonIcon, TBalloonIconType::bError);
  EXPECT_EQ(w.zBall->TimeOut, 2000);
  EXPECT_TRUE(w.zBall->Font().bold());
  EXPECT_EQ(w.focusWidget(), w.dbeProviderUNN);
  const QRect shown(w.dbeProviderUNN->mapTo(w.ScrollBox1->viewport(), QPoint(0, 0)), w.dbeProviderUNN->size());
  EXPECT_TRUE(w.ScrollBox1->viewport()->rect().contains(shown)) << "scrolled into view";

  w.Model().PushError(QStringLiteral("Первая"));
  w.Model().PushError(QStringLiteral("Вторая"));
  EXPECT_TRUE(w.ilblInfo->isVisible());
  EXPECT_EQ(w.ilblInfo->text(), QStringLiteral("Вторая"));
  QMouseEvent click(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w.ilblInfo, &click);
  EXPECT_FALSE(w.ilblInfo->isVisible());
}

TEST_F(RegDocWindowSaveTest, AnInteractiveSaveShowsItsFaultAtTheEditorAndLeftFaultsInTheInfoLabel) {
  Clean(9341, {{"UNPPROVIDER", "'123456789'"}});
  testsupport::MessageBoxAnswerer boxes(mb::IDNO);
  TfrmRegDocVBS0& w = MakeReal();
  Show(9341);
  w.resize(800, 600);
  QApplication::processEvents();

  // Leaving the external number empty leaves its fault in the info label; a click hides it.
  w.dbePersonalNumber->setFocus();
  w.dbePersonalNumber->clear();
  Q_EMIT w.dbePersonalNumber->textEdited(QString());
  w.dbdeDocDate->setFocus();
  QApplication::processEvents();
  EXPECT_TRUE(w.ilblInfo->isVisible());
  EXPECT_EQ(w.ilblInfo->text(), QStringLiteral("Не заполнен внешний номер."));
  QMouseEvent click(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w.ilblInfo, &click);
  EXPECT_FALSE(w.ilblInfo->isVisible());

  // "Сохранить" with the beneficiary's UNP invalid, the editor scrolled out of view.
  QScrollBar* bar = w.ScrollBox1->verticalScrollBar();
  bar->setValue(bar->maximum());
  QApplication::processEvents();
  auto inView = [&w] {
    const QRect at(w.dbeProviderUNN->mapTo(w.ScrollBox1->viewport(), QPoint(0, 0)), w.dbeProviderUNN->size());
    return w.ScrollBox1->viewport()->rect().contains(at);
  };
  ASSERT_FALSE(inView());
  w.UpdateActions();
  ASSERT_TRUE(w.acSave->isEnabled());
  w.acSave->trigger();
  Shot("save_balloon");
  EXPECT_TRUE(w.zBall->Shown());
  EXPECT_EQ(w.zBall->Title(), QStringLiteral("Ошибка !!!"));
  EXPECT_EQ(w.zBall->Prompt(), QStringList{CodeText(-10)});
  EXPECT_EQ(w.focusWidget(), w.dbeProviderUNN);
  EXPECT_TRUE(inView());
  EXPECT_EQ(Column(9341, "DATEGOODS").toString(), QStringLiteral("-10;")) << "the first fault ends the save";
  EXPECT_EQ(Column(9341, "STATEDOCCODE").toInt(), -1);
  EXPECT_TRUE(boxes.asked().isEmpty());
}

TEST_F(RegDocWindowSaveTest, ASavedDocumentShowsItsStateAndClosesWithoutAQuestion) {
  Vossel library{testsupport::BinDir() + QStringLiteral("/libvossel.so")};
  ASSERT_TRUE(library.loaded());
  dm->SetAdapter(&library);
  ServerAnswers(1);
  Clean(9371);
  testsupport::MessageBoxAnswerer boxes(mb::IDYES);
  TfrmRegDocVBS0& w = MakeReal();
  Show(9371);
  w.dbePersonalNumber->setFocus();
  w.dbePersonalNumber->setText(QStringLiteral("6"));
  Q_EMIT w.dbePersonalNumber->textEdited(QStringLiteral("6"));
  w.UpdateActions();
  w.acSave->trigger();
  Shot("saved");
  EXPECT_EQ(Column(9371, "STATEDOCCODE").toInt(), 0);
  EXPECT_EQ(Column(9371, "PERSONALNUMBER").toInt(), 6);
  EXPECT_EQ(EDocsOf(9371), 1);
  EXPECT_EQ(w.StateDocCode(), 0);
  EXPECT_EQ(w.windowTitle(), w.Model().Controls.Caption);
  EXPECT_FALSE(w.windowTitle().endsWith(QStringLiteral("Ошибочный_-1"))) << w.windowTitle().toStdString();
  EXPECT_TRUE(w.FChanged());
  EXPECT_FALSE(w.zBall->Shown());
  w.reject();
  EXPECT_FALSE(w.isVisible());
  EXPECT_TRUE(boxes.asked().isEmpty()) << "nothing left to save";
}

TEST_F(RegDocWindowSaveTest, AnUnreadableDateTypedInItsEditorStopsTheSave) {
  Clean(9351, {{"STATEDOCCODE", "0"}});
  testsupport::MessageBoxAnswerer boxes(mb::IDNO);
  TfrmRegDocVBS0& w = MakeReal();
  Show(9351);
  w.memAssign->setPlainText(QStringLiteral("Новое назначение"));
  w.dbePersonalNumber->setFocus();
  w.dbePersonalNumber->setText(QStringLiteral("6"));
  Q_EMIT w.dbePersonalNumber->textEdited(QStringLiteral("6"));
  w.dbdeDateCommidity->setFocus();
  w.dbdeDateCommidity->setText(QStringLiteral("12.13.2024"));  // not left: "Сохранить" by its short cut
  w.UpdateActions();
  w.acSave->trigger();
  EXPECT_TRUE(w.zBall->Shown());
  EXPECT_EQ(w.zBall->Prompt(), QStringList{QStringLiteral("Неверно указана дата(\"Срок\").")});
  EXPECT_EQ(w.focusWidget(), w.dbdeDateCommidity);
  EXPECT_EQ(w.dbdeDateCommidity->displayText(), QStringLiteral("12.13.2024")) << "kept for the operator to correct";
  EXPECT_EQ(Column(9351, "STATEDOCCODE").toInt(), 0) << "nothing stored";
  EXPECT_EQ(Column(9351, "ASSIGNMENT1").toString(), QStringLiteral("Оплата"));
}

TEST_F(RegDocWindowSaveTest, TheSaveTestActsOnlyWhereSaveCould) {
  Vossel library{testsupport::BinDir() + QStringLiteral("/libvossel.so")};
  ASSERT_TRUE(library.loaded());
  dm->SetAdapter(&library);
  const struct {
    const char* name;
    int server;
    QMap<QString, QString> columns;
    int signatures;     // -1: no e-document
    bool lockedElsewhere;
    QString shown;      // the box's text; empty: the test does nothing
    int state;
  } cases[] = {
      {"an erroneous document, unchanged", -17, {{"PERSONALNUMBER", "null"}}, -1, false, CodeText(-1), -1},
      {"a correct one", 1, {}, -1, false, QStringLiteral("Ok"), 0},
      {"signed", 1, {{"STATEDOCCODE", "0"}, {"PERSONALNUMBER", "null"}}, 1, false, QString(), 0},
      {"held elsewhere", 1, {{"PERSONALNUMBER", "null"}}, -1, true, QString(), -1},
  };
  int id = 9360;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ServerAnswers(c.server);
    Clean(++id, c.columns);
    if (c.signatures >= 0) EDoc(id, c.signatures);
    if (c.lockedElsewhere) LockElsewhere(id);
    testsupport::MessageBoxAnswerer boxes(mb::IDOK);
    MakeReal();
    TfrmRegDocVBS0& w = Show(id);
    const qsizetype before = boxes.asked().size();  // the lock warning
    w.UpdateActions();
    EXPECT_EQ(w.ActSaveTemp->isEnabled(), !c.shown.isEmpty());
    w.ActSaveTemp->trigger();
    if (c.shown.isEmpty()) {
      EXPECT_EQ(boxes.asked().size(), before);
      EXPECT_EQ(Column(id, "DATEGOODS").toString(), QString()) << "not rewritten";
    } else {
      ASSERT_EQ(boxes.asked().size(), before + 1);
      EXPECT_TRUE(boxes.asked().last().text.startsWith(c.shown)) << boxes.asked().last().text.toStdString();
      EXPECT_EQ(boxes.asked().last().flags, mb::OK | mb::ICONINFORMATION);
    }
    EXPECT_EQ(Column(id, "STATEDOCCODE").toInt(), c.state);
    window.reset();
  }
}

// ---- 6: commands

TEST_F(RegDocWindowTest, PrintingChoosesTheFormByTheDate) {
  Document(9171, {{"DOCDATE", "'09.05.2024'"}});
  Document(9172, {{"DOCDATE", "'10.05.2024'"}});
  QStringList calls;
  auto record = [&calls](const QString& name) {
    return [&calls, name](const QVariantList& a) {
      calls << QStringLiteral("%1 %2 %3").arg(name).arg(a.value(0).toInt()).arg(a.value(1).toInt());
      return QVariant();
    };
  };
  ScopedWindowOpener older(QStringLiteral("TfrmPlatPrint"), record(QStringLiteral("TfrmPlatPrint")));
  ScopedWindowOpener newer(QStringLiteral("TfrmPlatPrintFB"), record(QStringLiteral("TfrmPlatPrintFB")));
  testsupport::MessageBoxAnswerer boxes(mb::IDNO);
  Make();
  window->PrintExecute(0);  // no header row
  Show(9171);
  window->acPrint->trigger();
  window->acPrintOfficial->trigger();
  window->reject();
  Make();
  Show(9172);
  window->acPrint->trigger();
  window->acPrintOfficial->trigger();
  EXPECT_EQ(calls, (QStringList{"TfrmPlatPrint 0 0", "TfrmPlatPrint 9171 0", "TfrmPlatPrint 9171 2", "TfrmPlatPrintFB 9172 0",
                                "TfrmPlatPrintFB 9172 2"}));
}

TEST_F(RegDocWindowTest, TheExcelExportNeedsItsTemplateAndAReadyDocument) {
  Document(9181);
  Document(9182, {{"STATEDOCCODE", "-1"}});
  testsupport::MessageBoxAnswerer boxes(mb::IDNO);
  TfrmRegDocVBS0& w = Show(9181);
  QEvent activate(QEvent::WindowActivate);
  QApplication::sendEvent(&w, &activate);
  w.UpdateActions();
  EXPECT_FALSE(w.ActPPtoExcel->isEnabled()) << "no template";
  QDir().mkpath(GetTemplateFolder());
  EXPECT_EQ(GetTemplateFolder(), dir.path() + QStringLiteral("/ShablonDoc/"));
  QFile shb(GetTemplateFolder() + QStringLiteral("PP.shb"));
  ASSERT_TRUE(shb.open(QIODevice::WriteOnly));
  shb.close();
  QApplication::sendEvent(&w, &activate);
  w.UpdateActions();
  EXPECT_TRUE(w.ActPPtoExcel->isEnabled());
  RecordingLogSink log;
  w.ActPPtoExcel->trigger();
  EXPECT_TRUE(log.lines.join('\n').contains(QStringLiteral("TDmExpXls::ExportPayDoc"))) << "not in this build";
  w.reject();
  Make();
  Show(9182);
  QApplication::sendEvent(window.get(), &activate);
  window->UpdateActions();
  EXPECT_FALSE(window->ActPPtoExcel->isEnabled()) << "an erroneous document";
}

TEST_F(RegDocWindowTest, SideWindowsGetTheDocumentAndTheWindowIsReadAgain) {
  Document(9191);
  EDoc(9191, 0);
  testsupport::MessageBoxAnswerer boxes(mb::IDNO);
  TfrmRegDocVBS0& w = Show(9191);
  EXPECT_EQ(w.Model().FAccessMode, 1);

  testsupport::ModalAnswerer modal;
  int historyOf = 0;
  Then<TfrmDocHist>(modal, [&](TfrmDocHist& h) {
    historyOf = h.MasterID;
    EXPECT_EQ(h.ParamList, QStringList{QStringLiteral("ID=9191")});
    h.reject();
  });
  w.acDocHistory->trigger();
  EXPECT_EQ(historyOf, 9191);

  QVariantList given;
  {
    // The register signs the document while it is open.
    ScopedWindowOpener archive(QStringLiteral("TfrmArchiveECP"), [&](const QVariantList& a) {
      given = a;
      Exec(QStringLiteral("update EDOCDATA set SIGNCOUNT = 1 where ID = %1").arg(5000 + 9191));
      return QVariant();
    });
    w.acECPArchive->trigger();
  }
  ASSERT_EQ(given.size(), 1);
  EXPECT_EQ(given[0].toStringList(), (QStringList{QStringLiteral("EDocId=14191"), QStringLiteral("FinId=90100")}));
  EXPECT_EQ(w.SignCount(), 1) << "read again";
  EXPECT_EQ(w.Model().FAccessMode, 3) << "and shown read-only";
  EXPECT_TRUE(w.Model().FormLocked);
  Shot("signed_in_register");

  RecordingLogSink log;
  w.acShowNSI->trigger();
  EXPECT_TRUE(log.lines.contains(QStringLiteral("Окно «TfrmNSI» не входит в эту сборку программы.")));
}

TEST_F(RegDocWindowTest, TheReferenceMenuOpensTheContractBalancesThroughTheRegistry) {
  TfrmContracts::RegisterOpeners();  // as the program's start-up does
  Document(9193);
  testsupport::MessageBoxAnswerer boxes(mb::IDNO);
  TfrmRegDocVBS0& w = Show(9193);
  testsupport::ModalAnswerer modal;
  int listed = -1;
  Then<TfrmContracts>(modal, [&](TfrmContracts& c) {
    listed = c.ibqMain.RecordCount();
    c.reject();
  });
  RecordingLogSink log;
  w.acOstDog->trigger();
  EXPECT_EQ(listed, 6);
  EXPECT_FALSE(log.lines.join(u'\n').contains(QStringLiteral("TfrmContracts"))) << log.lines.join(u'\n').toStdString();
  TWindowOpeners::Instance().Unregister(QStringLiteral("TfrmContracts"));
}

// ---- 7: rows

TEST_F(RegDocWindowTest, TheRowsGridPicksSortsAndSums) {
  Document(9201, {{"ALLSUMM", "30"}});
  Row(9201, "10", 1);
  Row(9201, "20", 2);
  testsupport::MessageBoxAnswerer boxes(mb::IDNO);
  TfrmRegDocVBS0& w = Show(9201);
  data::MemTable& rows = w.Model().MtScores;
  EXPECT_EQ(w.dbgScores->IndicatorText(0), QStringLiteral("1"));
  EXPECT_EQ(w.dbgScores->IndicatorText(1), QStringLiteral("2"));
  TColumnEh* total = TDMMnuGrdEh::FindColumn(w.dbgScores, QStringLiteral("TOTALSUM"));
  ASSERT_TRUE(total);
  EXPECT_EQ(w.dbgScores->FooterText(total->Index()), QStringLiteral("30"));

  TColumnEh* article = TDMMnuGrdEh::FindColumn(w.dbgScores, QStringLiteral("ARTICLE"));
  ASSERT_TRUE(article);
  w.ScoresTitleClick(*article);
  EXPECT_TRUE(rows.SortDescending);
  rows.First();
  EXPECT_EQ(rows.FieldByName("ARTICLE").AsInteger(), 2) << "descending first";
  w.ScoresTitleClick(*article);
  EXPECT_FALSE(rows.SortDescending);
  rows.First();
  EXPECT_EQ(rows.FieldByName("ARTICLE").AsInteger(), 1);
  Shot("rows");

  // The question before a row goes; Cancel keeps it.
  boxes.setAnswer(mb::IDCANCEL);
  w.ActDeleteScores->trigger();
  ASSERT_FALSE(boxes.asked().isEmpty());
  EXPECT_EQ(boxes.asked().last().text.trimmed(), QStringLiteral("Удалить запись?"));
  EXPECT_EQ(rows.RecordCount(), 2);
  boxes.setAnswer(mb::IDOK);
  w.ActDeleteScores->trigger();
  EXPECT_EQ(rows.RecordCount(), 1);
  EXPECT_EQ(w.dbgScores->FooterText(total->Index()), rows.FieldByName("TOTALSUM").AsString()) << "the footer follows";
}

TEST_F(RegDocWindowTest, TheChapterEllipsisOpensThePicker) {
  Document(9211);
  testsupport::MessageBoxAnswerer boxes(mb::IDNO);
  TfrmRegDocVBS0& w = Show(9211);
  data::MemTable& rows = w.Model().MtScores;
  ASSERT_EQ(rows.RecordCount(), 0);
  w.dbgScores->SetSelectedIndex(0);

  testsupport::ModalAnswerer modal;
  Then<TfrmClass>(modal, [](TfrmClass& picker) { picker.reject(); });
  EXPECT_TRUE(w.dbgScores->EditButtonClick());
  EXPECT_EQ(rows.RecordCount(), 0) << "Cancel drops the row it appended";

  w.Model().FRowsModified = false;
  Then<TfrmClass>(modal, [](TfrmClass& picker) {
    ASSERT_TRUE(picker.Offered() && !picker.Offered()->IsEmpty());
    picker.btnOK->click();
  });
  w.PickClassification();
  ASSERT_EQ(rows.RecordCount(), 1);
  EXPECT_NE(rows.FieldByName("CHAPTER").AsString(), QString()) << "the chosen line";
  EXPECT_TRUE(w.Model().IsModified());
  Shot("picked");
}

// ---- 8: the kept window of the main window's budget items

TEST_F(RegDocWindowTest, TheBudgetItemsReuseOneKeptWindow) {
  TfrmRegDocVBS0::RegisterOpeners();
  testsupport::MessageBoxAnswerer boxes(mb::IDNO);
  testsupport::ModalAnswerer modal;
  QList<TfrmRegDocVBS0*> shown;
  QList<TTypePayDoc> kinds;
  for (int i = 0; i < 3; ++i)
    Then<TfrmRegDocVBS0>(modal, [&](TfrmRegDocVBS0& w) {
      shown << &w;
      kinds << w.TypePayDoc();
      w.reject();
    });
  for (TTypePayDoc kind : {TTypePayDoc::tpdPayOther, TTypePayDoc::tpdNalog, TTypePayDoc::tpdPers})
    TWindowOpeners::Instance().Open(QStringLiteral("TfrmRegDocVBS0"), {QStringLiteral("01"), 0, int(kind), true});
  ASSERT_EQ(shown.size(), 3);
  EXPECT_EQ(shown[0], shown[1]);
  EXPECT_EQ(shown[1], shown[2]);
  EXPECT_EQ(shown[0], TfrmRegDocVBS0::Shared());
  EXPECT_EQ(kinds, (QList<TTypePayDoc>{TTypePayDoc::tpdPayOther, TTypePayDoc::tpdNalog, TTypePayDoc::tpdPers}));

  // The kept window reading a stored document derives its kind afresh.
  Then<TfrmRegDocVBS0>(modal, [&](TfrmRegDocVBS0& w) {
    kinds << w.TypePayDoc();
    w.reject();
  });
  TfrmRegDocVBS0::OpenDocument(1004);
  EXPECT_EQ(kinds.last(), TTypePayDoc::tpdfin);
  TWindowOpeners::Instance().Unregister(QStringLiteral("TfrmRegDocVBS0"));
}

}  // namespace

using payuitest::TypeInto;

// ---- what the operator types

TEST_F(RegDocWindowSaveTest, EditorsTakeOnlyWhatTheirFieldsHoldAndTheSaveStoresWhatWasTyped) {
  ServerAnswers(1);
  Clean(9381);
  testsupport::MessageBoxAnswerer boxes(mb::IDNO);
  TfrmRegDocVBS0& w = MakeReal();
  Show(9381);
  struct Case {
    QLineEdit* editor;
    QString keys, shown;
    bool refused;
  };
  const std::vector<Case> cases = {
      {w.dbePersonalNumber, QStringLiteral("1a"), QStringLiteral("1"), true},
      {w.dbePersonalNumber, QStringLiteral("99999999999"), QStringLiteral("999999999"), true},
      {w.dbeAssignmentSymbol, QStringLiteral("0100199"), QStringLiteral("01001"), true},
      {w.dbeAssignmentSymbol, QStringLiteral("12AB5"), QStringLiteral("125"), true},
      {w.dbeAssignmentSymbol, QStringLiteral("01001"), QStringLiteral("01001"), false},
      {w.dbeAccountProvider, QStringLiteral("by11akbb30120000000000000001"), QStringLiteral("BY11AKBB30120000000000000001"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys.toStdString());
    w.zBall->Hide();
    TypeInto(c.editor, c.keys);
    EXPECT_EQ(c.editor->text(), c.shown);
    const bool told = w.zBall->Shown() && w.zBall->Prompt().value(0).startsWith(QStringLiteral("Поле принимает"));
    EXPECT_EQ(told, c.refused) << w.zBall->Prompt().join(u'|').toStdString();
  }
  EXPECT_TRUE(boxes.asked().isEmpty());
  w.UpdateActions();
  w.acSave->trigger();
  EXPECT_EQ(Column(9381, "PERSONALNUMBER").toLongLong(), 999999999);
  EXPECT_EQ(Column(9381, "ASSIGNMENTSYMBOL").toString(), QStringLiteral("01001"));
  EXPECT_EQ(Column(9381, "ACCOUNTPROVIDER").toString(), QStringLiteral("BY11AKBB30120000000000000001"));
  EXPECT_EQ(Column(9381, "STATEDOCCODE").toInt(), 0) << Column(9381, "DATEGOODS").toString().toStdString();
}

TEST_F(RegDocWindowSaveTest, APaymentCodeOfAnotherLengthStopsTheSaveAtItsEditor) {
  ServerAnswers(1);
  Clean(9382);
  testsupport::MessageBoxAnswerer boxes(mb::IDNO);
  TfrmRegDocVBS0& w = MakeReal();
  Show(9382);
  TypeInto(w.dbeAssignmentSymbol, QStringLiteral("123"));
  w.UpdateActions();
  w.acSave->trigger();
  EXPECT_TRUE(w.zBall->Shown());
  EXPECT_EQ(w.zBall->Prompt(), QStringList{CodeText(-133)});
  EXPECT_EQ(w.focusWidget(), w.dbeAssignmentSymbol);
  EXPECT_EQ(Column(9382, "DATEGOODS").toString(), QStringLiteral("-133;"));
  EXPECT_EQ(Column(9382, "STATEDOCCODE").toInt(), -1);
}

TEST_F(RegDocWindowTest, TheHeaderEditorsFollowTheirFieldsKinds) {
  Document(9383);
  testsupport::MessageBoxAnswerer boxes(mb::IDNO);
  TfrmRegDocVBS0& w = Show(9383);
  payuitest::ExpectHeaderEditorsTakeWhatTheirFieldsHold(w);
  // Codes kept as text: capitals as typed, the column's size at most.
  TypeInto(w.dbeBankCodeProvider, QStringLiteral("akbbby2xabcd"));
  EXPECT_EQ(w.dbeBankCodeProvider->text(), QStringLiteral("AKBBBY2XABC"));
  EXPECT_EQ(w.Model().MtDoc.FieldByName("BANKCODEPROVIDER").AsString(), QStringLiteral("AKBBBY2XABC"));
  EXPECT_EQ(w.dbeBankCodeProvider->maxLength(), 11);
  EXPECT_EQ(w.dbeAccountProvider->maxLength(), 34);
  EXPECT_TRUE(w.zBall->Shown());
  EXPECT_EQ(w.zBall->Prompt(), QStringList{QStringLiteral("Поле принимает не более 11 знаков.")});
  // Whole numbers: the organisation keeps its value when a letter is typed.
  const QString organization = w.dbeOrganization->text();
  TypeInto(w.dbeOrganization, QStringLiteral("x"));
  EXPECT_EQ(w.Model().MtDoc.FieldByName("ORGANIZATION").AsString(), QString());
  TypeInto(w.dbeOrganization, QStringLiteral("x") + organization);
  EXPECT_EQ(w.Model().MtDoc.FieldByName("ORGANIZATION").AsString(), organization);
  // The total and the remainder are amounts of two decimals; the priority a code of digits.
  for (TDBEdit* amount : {w.dbeAllSum, w.dbeOst}) {
    EXPECT_EQ(amount->InputRule().kind, FieldInputRule::Kind::Amount) << amount->objectName().toStdString();
    EXPECT_EQ(amount->InputRule().decimals, 2) << amount->objectName().toStdString();
  }
  EXPECT_TRUE(w.dbeOrderSymbol->InputRule().digitsOnly);
  EXPECT_EQ(w.dbePersonalNumber->InputRule().kind, FieldInputRule::Kind::Whole);
  Shot("editor_refusal");
}

TEST_F(RegDocWindowTest, ARowsAmountTakesDigitsOneSeparatorAndTwoDecimals) {
  Document(9384, {{"ALLSUMM", "10"}, {"STATEDOCCODE", "-1"}});
  Row(9384, "10", 1);
  testsupport::MessageBoxAnswerer boxes(mb::IDNO);
  TfrmRegDocVBS0& w = Show(9384);
  TColumnEh* total = TDMMnuGrdEh::FindColumn(w.dbgScores, QStringLiteral("TOTALSUM"));
  ASSERT_TRUE(total);
  QTableView* view = w.dbgScores->view();
  const QModelIndex cell = view->model()->index(0, total->Index());
  struct Case {
    const char* keys;
    const char* shown;
  };
  for (const Case& c : {Case{"1e3", "13"}, Case{"12,345", "12,34"}, Case{"1.5", "1,5"}}) {
    SCOPED_TRACE(c.keys);
    view->setCurrentIndex(cell);
    view->edit(cell);
    auto* editor = qobject_cast<QLineEdit*>(view->indexWidget(cell));
    ASSERT_TRUE(editor);
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Delete);
    QTest::keyClicks(editor, QLatin1String(c.keys));
    EXPECT_EQ(editor->text(), QLatin1String(c.shown));
    // What the editor holds goes to the row as when the operator leaves the cell.
    QMetaObject::invokeMethod(view, "commitData", Q_ARG(QWidget*, editor));
    EXPECT_EQ(w.Model().MtScores.FieldByName("TOTALSUM").AsString(), QLatin1String(c.shown));
  }
}
