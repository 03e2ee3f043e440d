// The providers register, the provider editor with its save checks and the new-provider
// dialog, over the demo providers in a test database.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenuBar>
#include <QTableView>
#include <QTextEdit>
#include <QTest>
#include <memory>

#include "common/msgbox.h"
#include "common/program_folder.h"
#include "core/app_settings.h"
#include "core/dm.h"
#include "core/form_storage.h"
#include "core/dm_test_helpers.h"
#include "core/ini_file.h"
#include "core/log_thread.h"
#include "core/window_openers.h"
#include "framework/db_edit.h"
#include "framework/ui/dbgrid_eh.h"
#include "framework/ui/dm_mnu_grd_eh.h"
#include "framework/ui/grid_model.h"
#include "reference/new_provider.h"
#include "reference/provider_editor.h"
#include "reference/provider_search.h"
#include "reference/providers.h"
#include "reference/reference_windows.h"
#include "tools/testsupport/modal_answerer.h"
#include "tools/testsupport/pdf_words.h"
#include "tools/testsupport/test_database.h"
#include "tools/testsupport/testsupport.h"

namespace {

const QString kGoodUnp = QStringLiteral("191234563");
const QString kBadUnp = QStringLiteral("191234567");
// A bank of the newer scheme (11 characters, accounts of 28) and one of the older (9, 13).
const QString kNewBank = QStringLiteral("BPSBBY2X964");
const QString kOldBank = QStringLiteral("153001749");

class ProvidersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::EnsureApplication();
    SetProgramFolder(dir.path());
    SetProgramBaseName(QStringLiteral("orvane"));
    SetProgramPaths();
    AppIni = std::make_unique<IniFile>(dir.file(QStringLiteral("orvane.ini")));
    tdb.database().close();
    dm = std::make_unique<TDM>();
    DM = dm.get();
    dm->IBDB.setDatabaseName(tdb.connectionString());
    dm->IBDB.setUser(tdb.user());
    dm->IBDB.setPassword(tdb.password());
    dm->IBDB.open();
    dm->OwnerUnp = QStringLiteral("190000001");
    dm->SelectBudget(1);
    grids = std::make_unique<TDMMnuGrdEh>();
    previous = SetMessageBoxHandler([this](const MessageBoxRequest& r) {
      boxes << r;
      return answers.isEmpty() ? mb::IDOK : answers.takeFirst();
    });
  }
  void TearDown() override {
    SetMessageBoxHandler(previous);
    grids.reset();
    dm.reset();
    DM = nullptr;
    AppIni.reset();
  }
  QVariant Scalar(const QString& sql) { return dmtest::Scalar(dm->IBDB, sql); }
  qint64 Count(const QString& sql) { return dmtest::Count(dm->IBDB, sql); }
  void Exec(const QString& sql) { dmtest::Exec(dm->IBDB, sql); }
  QString LastBox() const { return boxes.isEmpty() ? QString() : boxes.last().text.trimmed(); }

  // The editor shown without a modal loop on a provider.
  TFormPtr<TfrmProvider> Editor(int code) {
    auto w = CreateForm<TfrmProvider>();
    w->SetProviderParam(code);
    w->show();
    return w;
  }
  // Types a text into a cell of the accounts grid as the cell editor stores it.
  static bool Type(TfrmProvider& w, const char* field, const QString& text) {
    TDBGridEh* g = w.dbgAccounts;
    GridModel* m = g->model();
    int col = -1;
    for (int i = 0; i < m->columnCount(); ++i)
      if (m->columnAt(i)->FieldName().toUpper() == QLatin1String(field)) col = i;
    if (col < 0) return false;
    return m->setData(m->index(w.ibdsAccounts.ViewCurrentRow(), col), text, Qt::EditRole);
  }
  static void AddAccount(TfrmProvider& w, const QString& bank, const QString& account) {
    w.ibdsAccounts.Append();
    w.ibdsAccounts.FieldByName("BANKCODEPROVIDER").SetAsString(bank);
    w.ibdsAccounts.FieldByName("ACCOUNTPROVIDER").SetAsString(account);
    w.ibdsAccounts.Post();
  }
  static void SetProvider(TfrmProvider& w, const QString& name, const QString& unp) {
    w.ibdsProvider.Edit();
    w.ibdsProvider.FieldByName("NAME").SetAsString(name);
    w.ibdsProvider.FieldByName("UNNCODE").SetAsString(unp);
    w.ibdsProvider.Post();
  }

  testsupport::TempDir dir;
  testsupport::TestDatabase tdb{testsupport::DbMode::Embedded, /*demo=*/true, /*overlay=*/true};
  std::unique_ptr<TDM> dm;
  std::unique_ptr<TDMMnuGrdEh> grids;
  MessageBoxHandler previous;
  QList<MessageBoxRequest> boxes;
  QList<int> answers;
};

TEST(ProviderEnterRule, WhatEnterDoesByTheNumberAndTheFocus) {
  const struct {
    const char* text;
    int loaded;
    bool numberFocused, gridActive;
    ProviderEnterAction expected;
  } cases[] = {
      {"1002", 1001, true, false, ProviderEnterAction::Load},
      {" 1002 ", 1001, false, false, ProviderEnterAction::LeaveKey},
      {"1001", 1001, true, false, ProviderEnterAction::NextControl},
      {"1001", 1001, false, false, ProviderEnterAction::NextControl},
      {"1001", 1001, false, true, ProviderEnterAction::LeaveKey},
      {"", 1001, true, false, ProviderEnterAction::NewProvider},
      {"", 0, true, false, ProviderEnterAction::NextControl},
      {"12a", 1001, true, false, ProviderEnterAction::Load},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ProviderEnterRule(QString::fromUtf8(c.text), c.loaded, c.numberFocused, c.gridActive), c.expected) << c.text;
}

TEST_F(ProvidersTest, TheRegisterListsProvidersByNumberWithTheCurrentProvidersAccounts) {
  // The main window's and the budget register's command reach the register by name.
  RegisterReferenceWindows();
  {
    testsupport::ModalAnswerer modal;
    QString opened;
    modal.then([&](QWidget* shown) {
      opened = shown->objectName();
      static_cast<QDialog*>(shown)->reject();
    });
    EXPECT_TRUE(TWindowOpeners::Instance().Open("TfrmProviders"));
    EXPECT_EQ(opened, "frmProviders");
  }
  auto w = CreateForm<TfrmProviders>();
  w->show();
  EXPECT_EQ(w->windowTitle(), "Реестр поставщиков");
  EXPECT_EQ(w->minimumSize(), QSize(552, 445));
  w->UpdateActions();
  EXPECT_FALSE(w->acSqlFilter->isEnabled());
  ASSERT_TRUE(w->ibqProviders.Active());
  EXPECT_EQ(w->ibqProviders.FieldByName("PROVIDERCODE").AsInteger(), 1001);
  EXPECT_EQ(w->ibqProviders.FieldByName("ISCHECKOSTREL").AsString(), "Нет");
  w->ibqProviders.Locate("PROVIDERCODE", 1002);
  EXPECT_EQ(w->ibqProviders.FieldByName("ISCHECKOSTREL").AsString(), "Да");
  EXPECT_EQ(w->ibqAccounts.RecordCount(), 2);
  QAbstractItemModel* providers = w->dbgMain->view()->model();
  const int row = w->dbgMain->Row();
  EXPECT_EQ(providers->data(providers->index(row, 0), Qt::ForegroundRole), QVariant());  // painted through the hook
  TColCellParamsEh params;
  params.Row = row;
  w->dbgMain->Columns[0]->OnGetCellParams(*w->dbgMain->Columns[0], false, params);
  EXPECT_EQ(params.Foreground, QColor(0, 0, 255)) << "treasury-verified providers are blue";

  TDBGridEh* acc = w->dbgAccounts;
  GridModel* m = acc->model();
  QStringList shown;
  for (int i = 0; i < m->columnCount(); ++i) shown << m->columnAt(i)->FieldName().toUpper();
  EXPECT_FALSE(shown.contains("ID"));
  EXPECT_FALSE(shown.contains("PROVIDERCODE"));
  const int bank = int(shown.indexOf("BANKCODEPROVIDER")), closed = int(shown.indexOf("ACCOUNTSTATE"));
  ASSERT_GE(closed, 0);
  EXPECT_TRUE(m->columnAt(closed)->Checkboxes);
  EXPECT_EQ(m->headerData(closed, Qt::Horizontal).toString(), "Закрыт");
  EXPECT_EQ(m->data(m->index(0, bank)).toString(), "153 001 369");
  for (int r = 0; r < 2; ++r) {
    w->ibqAccounts.SetRecNo(r + 1);
    const bool isClosed = w->ibqAccounts.FieldByName("ACCOUNTSTATE").AsInteger() == 1;
    EXPECT_EQ(m->data(m->index(r, closed), Qt::CheckStateRole).toInt(), isClosed ? Qt::Checked : Qt::Unchecked);
    TColCellParamsEh p;
    p.Row = r;
    m->columnAt(0)->OnGetCellParams(*m->columnAt(0), false, p);
    EXPECT_EQ(p.Foreground, isClosed ? QColor(Qt::black) : QColor(0, 128, 0));
    EXPECT_EQ(p.Background.isValid(), r % 2 == 0) << "odd record numbers are lighter";
  }
  EXPECT_TRUE(w->grab().save(testsupport::TestOutputFolder(QStringLiteral("reference")) + QStringLiteral("/providers.png")));
}

TEST_F(ProvidersTest, TheRegisterKeepsItsSwitchesAndPaneAndFitsThePaneToTheWindow) {
  {
    auto w = CreateForm<TfrmProviders>();
    w->resize(700, 600);
    w->show();
    w->acTotal->setChecked(true);
    w->acNumRecord->setChecked(true);
    w->SetUpperPaneHeight(200);
    QApplication::processEvents();
    ASSERT_EQ(w->UpperPaneHeight(), 200);
    QTest::keyClick(w.get(), Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
  }
  auto w = CreateForm<TfrmProviders>();
  w->show();
  QApplication::processEvents();
  EXPECT_TRUE(w->acTotal->isChecked());
  EXPECT_TRUE(w->acNumRecord->isChecked());
  EXPECT_EQ(w->UpperPaneHeight(), 200) << "the upper pane's height comes back";
  // Resizing: while (height - tool bar - 180) stays at or above the pane, the pane stays;
  // below it, the pane gets half of (height - tool bar).
  const int bar = w->ControlBar1 ? w->ControlBar1->height() : 0;
  w->resize(w->width(), 900);
  w->SetUpperPaneHeight(300);
  QApplication::processEvents();
  w->resize(w->width(), 300 + bar + 180 + 20);
  QApplication::processEvents();
  EXPECT_EQ(w->UpperPaneHeight(), 300);
  w->resize(w->width(), 300 + bar + 180 - 40);
  QApplication::processEvents();
  EXPECT_EQ(w->UpperPaneHeight(), (w->height() - bar) / 2);
}

TEST_F(ProvidersTest, TheRegistersColumnsComeFromItsDefaultLayoutUntilTheColumnsFileHasOne) {
  const auto titles = [](TDBGridEh* g) {
    QStringList out;
    for (const auto& c : g->Columns)
      if (c->Visible()) out << c->FieldName().toUpper() + '=' + c->Title.Caption;
    return out;
  };
  {
    auto w = CreateForm<TfrmProviders>();
    w->show();
    EXPECT_EQ(titles(w->dbgMain), (QStringList{"PROVIDERCODE=Номер", "NAME=Наименование", "UNNCODE=УНП", "ISCHECKOSTREL=Проверен"}));
    EXPECT_EQ(titles(w->dbgAccounts),
              (QStringList{"BANKCODEPROVIDER=Банк", "ACCOUNTPROVIDER=Счет", "ACCOUNTSTATE=Закрыт", "NOTE=Примечание"}));
    EXPECT_EQ(TDMMnuGrdEh::FindColumn(w->dbgMain, "NAME")->Width(), 320);
    EXPECT_EQ(w->ibqProviders.FieldByName("NAME").DisplayLabel(), "Наименование") << "the labels carry the same titles";
  }
  // The user's own section in the columns file wins; the check box and colours stay.
  {
    IniFile ini(ColumnsIniPath);
    ini.WriteString("frmProviders_dbgAccounts", "ACCOUNTPROVIDER", "200, 'Р/с', '',,L,0,V,");
    ini.WriteString("frmProviders_dbgAccounts", "ACCOUNTSTATE", "40, 'Закр.', '',,C,1,V,");
  }
  auto w = CreateForm<TfrmProviders>();
  w->show();
  TColumnEh* account = TDMMnuGrdEh::FindColumn(w->dbgAccounts, "ACCOUNTPROVIDER");
  ASSERT_NE(account, nullptr);
  EXPECT_EQ(account->Title.Caption, "Р/с");
  EXPECT_EQ(account->Index(), 0);
  TColumnEh* closed = TDMMnuGrdEh::FindColumn(w->dbgAccounts, "ACCOUNTSTATE");
  ASSERT_NE(closed, nullptr);
  EXPECT_TRUE(closed->Checkboxes);
  EXPECT_TRUE(static_cast<bool>(closed->OnGetCellParams));
}

TEST_F(ProvidersTest, SearchFromTheRegisterShowsTheOneKeptSearchWindow) {
  auto w = CreateForm<TfrmProviders>();
  w->show();
  testsupport::ModalAnswerer modal;
  QList<QWidget*> shown;
  for (int i = 0; i < 2; ++i)
    modal.then([&](QWidget* wnd) {
      shown << wnd;
      static_cast<QDialog*>(wnd)->reject();
    });
  w->acSearch->trigger();
  // The Файл menu's "Найти" reaches the same action.
  QAction* find = nullptr;
  for (QAction* menu : w->mMenuMain->actions())
    if (menu->menu())
      for (QAction* a : menu->menu()->actions())
        if (a->text() == "Найти") find = a;
  ASSERT_NE(find, nullptr);
  find->trigger();
  ASSERT_EQ(shown.size(), 2);
  EXPECT_EQ(shown[0]->windowTitle(), "Поиск поставщика");
  EXPECT_EQ(shown[0], shown[1]) << "one window, kept";
  EXPECT_EQ(shown[0], ProviderSearchWindow());
  ReleaseProviderSearchWindow();
}

TEST_F(ProvidersTest, NewOpensTheEditorWithAFreshNumberAndTheSavedProviderIsTheLastRow) {
  // A provider that the treasury's list brought already holds the generator's next number.
  Exec("INSERT INTO PROVIDERS (PROVIDERCODE, NAME, UNNCODE, STATE) VALUES (1051, 'Получен из казначейства', '100000004', 2)");
  auto w = CreateForm<TfrmProviders>();
  w->show();
  int number = 0;
  QString caption;
  w->RunEditor = [&](int code) {
    EXPECT_EQ(code, -1);
    auto e = Editor(code);
    caption = e->windowTitle();
    number = e->edNumber->text().toInt();
    SetProvider(*e, "ООО \"Новый\"", kGoodUnp);
    AddAccount(*e, kNewBank, "BY11BPSB30120000000000000077");
    EXPECT_TRUE(e->Save()) << LastBox().toStdString();
    return e->Saved;
  };
  w->acNew->trigger();
  EXPECT_EQ(caption, "Новый поставщик");
  EXPECT_EQ(number, 1052) << "the received provider's number is skipped";
  EXPECT_EQ(w->ibqProviders.FieldByName("PROVIDERCODE").AsInteger(), 1052);
  EXPECT_EQ(w->ibqProviders.RecNo(), w->ibqProviders.RecordCount());
  EXPECT_EQ(Count("SELECT COUNT(*) FROM PROVIDERSACCOUNT WHERE PROVIDERCODE = 1052"), 1);
}

TEST_F(ProvidersTest, DeleteAsksAndTheServersRefusalLeavesTheList) {
  auto w = CreateForm<TfrmProviders>();
  w->show();
  w->ibqProviders.Locate("PROVIDERCODE", 1002);
  answers = {mb::IDNO};
  w->acDelete->trigger();
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_EQ(boxes[0].text, "Вы действительно желаете полностью удалить поставщика?  ");
  EXPECT_EQ(boxes[0].caption, "Удаление");
  EXPECT_EQ(boxes[0].flags, mb::YESNO | mb::ICONQUESTION | mb::DEFBUTTON2);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM PROVIDERS WHERE PROVIDERCODE = 1002"), 1);

  // Marked as referenced: the server's text, and the list stays as it was.
  Exec("INSERT INTO TEST_PROC_RESULT (PROC_NAME, RESULT, ERROR_TEXT) VALUES ('PROVIDERS_DELETE', 1002, 'Поставщик есть в документах')");
  const int rows = w->ibqProviders.RecordCount();
  answers = {mb::IDYES};
  w->acDelete->trigger();
  EXPECT_TRUE(LastBox().contains("Поставщик есть в документах")) << LastBox().toStdString();
  EXPECT_EQ(boxes.last().flags & mb::ICONERROR, mb::ICONERROR);
  EXPECT_EQ(w->ibqProviders.FieldByName("PROVIDERCODE").AsInteger(), 1002);
  EXPECT_EQ(w->ibqProviders.RecordCount(), rows);

  Exec("DELETE FROM TEST_PROC_RESULT");
  answers = {mb::IDYES};
  w->acDelete->trigger();
  EXPECT_EQ(Count("SELECT COUNT(*) FROM PROVIDERS WHERE PROVIDERCODE = 1002"), 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM PROVIDERSACCOUNT WHERE PROVIDERCODE = 1002"), 0) << "with its accounts";
  EXPECT_EQ(w->ibqProviders.RecordCount(), rows - 1);
}

TEST_F(ProvidersTest, EverySaveCheckWritesNothing) {
  const struct {
    const char* name;
    std::function<void(TfrmProvider&)> prepare;
    const char* message;
    const char* focus;  // the control's object name
    int currentRecNo;   // 0: not checked
  } cases[] = {
      {"blank name", [](TfrmProvider& w) { SetProvider(w, "  ", kGoodUnp); }, "Не задано название поставшика.", "edName", 0},
      {"blank UNP", [](TfrmProvider& w) { SetProvider(w, "Имя", " "); }, "Не задан УНП.", "edUnp", 0},
      {"check digit", [](TfrmProvider& w) { SetProvider(w, "Имя", kBadUnp); }, "Некорректный УНП.", "edUnp", 0},
      {"no account",
       [](TfrmProvider& w) {
         SetProvider(w, "Имя", kGoodUnp);
         while (!w.ibdsAccounts.IsEmpty()) w.ibdsAccounts.Delete();
       },
       "Необходимо задать банк и счет.", "dbgAccounts", 0},
      {"bank changed under the current account",
       [](TfrmProvider& w) {
         SetProvider(w, "Имя", kGoodUnp);
         w.ibdsAccounts.SetRecNo(1);
         w.ibdsAccounts.Edit();
         w.ibdsAccounts.FieldByName("BANKCODEPROVIDER").SetAsString(kOldBank);
         w.ibdsAccounts.Post();
       },
       "Недопустимый номер счета.", "dbgAccounts", 1},
      {"social-protection account closed",
       [](TfrmProvider& w) {
         SetProvider(w, "Имя", kGoodUnp);
         w.ibdsAccounts.Locate("ID", 1052);
         w.ibdsAccounts.Edit();
         w.ibdsAccounts.FieldByName("ACCOUNTSTATE").SetAsInteger(1);
         w.ibdsAccounts.Post();
       },
       "Закрытый счет не может иметь признак получателя средств из фонда соцзащиты.", "dbgAccounts", 0},
      {"a second row changed while the current one is good",
       [](TfrmProvider& w) {
         SetProvider(w, "Имя", kGoodUnp);
         w.ibdsAccounts.SetRecNo(2);
         w.ibdsAccounts.Edit();
         w.ibdsAccounts.FieldByName("BANKCODEPROVIDER").SetAsString(kOldBank);
         w.ibdsAccounts.Post();
         w.ibdsAccounts.SetRecNo(1);
       },
       "Недопустимый номер счета.", "dbgAccounts", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto w = Editor(1050);
    w->activateWindow();
    ASSERT_EQ(w->ibdsAccounts.RecordCount(), 2);
    c.prepare(*w);
    boxes.clear();
    EXPECT_FALSE(w->Save());
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].text.trimmed(), QString::fromUtf8(c.message));
    EXPECT_EQ(boxes[0].flags & mb::ICONERROR, mb::ICONERROR);
    if (QWidget* focus = w->focusWidget()) {
      QWidget* expected = w->findChild<QWidget*>(QString::fromUtf8(c.focus));
      EXPECT_TRUE(focus == expected || (expected && expected->isAncestorOf(focus))) << focus->objectName().toStdString();
    }
    if (c.currentRecNo) {
      EXPECT_EQ(w->ibdsAccounts.RecNo(), c.currentRecNo);
    }
    EXPECT_TRUE(w->Modified()) << "the edits stay";
    EXPECT_FALSE(w->Saved);
    EXPECT_EQ(Scalar("SELECT NAME FROM PROVIDERS WHERE PROVIDERCODE = 1050").toString(), "ЧУП \"Соцуслуги\"");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM PROVIDERSACCOUNT WHERE PROVIDERCODE = 1050 AND BANKCODEPROVIDER = 'BPSBBY2X964' AND ACCOUNTSTATE = 0"), 2);
    answers = {mb::IDNO};
    w->reject();
  }
  // The social-protection account open saves.
  auto w = Editor(1050);
  w->ibdsAccounts.Locate("ID", 1052);
  w->ibdsAccounts.Edit();
  w->ibdsAccounts.FieldByName("ASSIGNMENT").SetAsString("Фонд");
  w->ibdsAccounts.Post();
  EXPECT_TRUE(w->Save()) << LastBox().toStdString();
}

TEST_F(ProvidersTest, SavingMakesAVerifiedProviderOrdinaryAndGivesNewRowsTheirIds) {
  dm->VBenefItem->Reopen();
  auto w = Editor(1002);
  EXPECT_EQ(w->windowTitle(), "Поставщик");
  EXPECT_EQ(w->edNumber->text(), "1002");
  SetProvider(*w, "ООО \"Канцтовары\"", kGoodUnp);
  AddAccount(*w, kNewBank, "BY11BPSB30120000000000000101");
  EXPECT_EQ(w->ibdsAccounts.FieldByName("ID").AsInteger(), -1);
  EXPECT_EQ(w->ibdsAccounts.FieldByName("PROVIDERCODE").AsInteger(), 1002);
  AddAccount(*w, kNewBank, "BY11BPSB30120000000000000102");
  EXPECT_EQ(w->ibdsAccounts.FieldByName("ID").AsInteger(), -2);
  w->UpdateActions();
  EXPECT_TRUE(w->acSave->isEnabled());
  EXPECT_TRUE(w->Save()) << LastBox().toStdString();
  EXPECT_EQ(Scalar("SELECT STATE FROM PROVIDERS WHERE PROVIDERCODE = 1002").toInt(), 0);
  EXPECT_FALSE(dm->VBenefItem->IsOpen(false)) << "the beneficiaries are rebuilt on their next use";
  QList<int> ids;
  for (w->ibdsAccounts.First(); !w->ibdsAccounts.Eof(); w->ibdsAccounts.Next()) ids << w->ibdsAccounts.FieldByName("ID").AsInteger();
  EXPECT_EQ(ids.size(), 4);
  for (int id : ids) EXPECT_GT(id, 0);
  w->UpdateActions();
  EXPECT_FALSE(w->acSave->isEnabled());
  EXPECT_TRUE(w->grab().save(testsupport::TestOutputFolder(QStringLiteral("reference")) + QStringLiteral("/provider-editor.png")));
}

TEST_F(ProvidersTest, AnAccountOfAnotherProviderIsNamedAndTheEditsStayForTheNextSave) {
  auto w = Editor(1050);
  SetProvider(*w, "ЧУП \"Соцуслуги-2\"", kGoodUnp);
  // Provider 1001's account, in the newer scheme.
  Exec("UPDATE PROVIDERSACCOUNT SET BANKCODEPROVIDER = 'BPSBBY2X964', ACCOUNTPROVIDER = 'BY48BPSB30120000000000000001' WHERE ID = 1001");
  AddAccount(*w, kNewBank, "BY48BPSB30120000000000000001");
  EXPECT_FALSE(w->Save());
  EXPECT_EQ(LastBox(), "Счет уже используется другим поставщиком.");
  EXPECT_EQ(Scalar("SELECT NAME FROM PROVIDERS WHERE PROVIDERCODE = 1050").toString(), "ЧУП \"Соцуслуги\"");
  EXPECT_TRUE(w->ibdsProvider.UpdatesPending());
  EXPECT_TRUE(w->ibdsAccounts.UpdatesPending());
  // The account corrected, the same save goes through.
  w->ibdsAccounts.Edit();
  w->ibdsAccounts.FieldByName("ACCOUNTPROVIDER").SetAsString("BY48BPSB30120000000000000002");
  w->ibdsAccounts.Post();
  EXPECT_TRUE(w->Save()) << LastBox().toStdString();
  EXPECT_EQ(Scalar("SELECT NAME FROM PROVIDERS WHERE PROVIDERCODE = 1050").toString(), "ЧУП \"Соцуслуги-2\"");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM PROVIDERSACCOUNT WHERE PROVIDERCODE = 1050"), 3);
}

TEST_F(ProvidersTest, ClosingAsksWhetherToSave) {
  // Отмена keeps the window; Да with a failing check keeps it with the edits; Нет closes and
  // writes nothing; Да with a good provider saves and closes.
  auto w = Editor(1050);
  SetProvider(*w, "", kGoodUnp);
  answers = {mb::IDCANCEL};
  w->reject();
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(boxes.last().text, "Сохранить изменения?  ");
  EXPECT_EQ(boxes.last().caption, "Внимание");
  EXPECT_EQ(boxes.last().flags, mb::YESNOCANCEL | mb::ICONQUESTION);
  answers = {mb::IDYES, mb::IDOK};
  w->reject();
  EXPECT_EQ(LastBox(), "Не задано название поставшика.");
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(w->Modified());
  answers = {mb::IDNO};
  w->reject();
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(Scalar("SELECT NAME FROM PROVIDERS WHERE PROVIDERCODE = 1050").toString(), "ЧУП \"Соцуслуги\"");

  auto good = Editor(1050);
  SetProvider(*good, "ЧУП \"Соцуслуги\" (новое)", kGoodUnp);
  answers = {mb::IDYES};
  good->reject();
  EXPECT_FALSE(good->isVisible());
  EXPECT_TRUE(good->Saved);
  EXPECT_EQ(Scalar("SELECT NAME FROM PROVIDERS WHERE PROVIDERCODE = 1050").toString(), "ЧУП \"Соцуслуги\" (новое)");
}

TEST_F(ProvidersTest, BankAndAccountEntryAndTheNumberField) {
  auto w = Editor(1050);
  w->ibdsAccounts.Append();
  // The short code of a finished and a valid bank stores the valid bank's code.
  EXPECT_TRUE(Type(*w, "BANKCODEPROVIDER", "964"));
  EXPECT_EQ(w->ibdsAccounts.FieldByName("BANKCODEPROVIDER").AsString(), kNewBank);
  EXPECT_FALSE(w->SettingBankText);
  EXPECT_TRUE(Type(*w, "BANKCODEPROVIDER", "999"));
  EXPECT_EQ(w->ibdsAccounts.FieldByName("BANKCODEPROVIDER").AsString(), "999") << "no such bank: as typed";
  EXPECT_TRUE(Type(*w, "BANKCODEPROVIDER", "BPSB BY2X 964"));
  EXPECT_EQ(w->ibdsAccounts.FieldByName("BANKCODEPROVIDER").AsString(), kNewBank);
  // An account the bank refuses.
  EXPECT_FALSE(Type(*w, "ACCOUNTPROVIDER", "BY11 BPSB 3012"));
  EXPECT_EQ(w->dbgAccounts->model()->lastError(), "Недопустимый номер счета.");
  EXPECT_TRUE(w->ibdsAccounts.FieldByName("ACCOUNTPROVIDER").AsString().isEmpty());
  EXPECT_TRUE(Type(*w, "ACCOUNTPROVIDER", "BY11 BPSB 3012 0000 0000 0000 0055"));
  EXPECT_EQ(w->ibdsAccounts.FieldByName("ACCOUNTPROVIDER").AsString(), "BY11BPSB30120000000000000055");
  w->ibdsAccounts.Cancel();

  // Enter in the number field: another number loads it, a bad one gives the conversion error.
  w->activateWindow();
  w->edNumber->setFocus();
  w->edNumber->setText("1002");
  QTest::keyClick(w->edNumber, Qt::Key_Return);
  EXPECT_EQ(w->ibdsProvider.FieldByName("PROVIDERCODE").AsInteger(), 1002);
  boxes.clear();
  w->edNumber->setText("12a");
  QTest::keyClick(w->edNumber, Qt::Key_Return);
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_EQ(boxes[0].text.trimmed(), "'12a' is not a valid integer value");
  EXPECT_EQ(w->ibdsProvider.FieldByName("PROVIDERCODE").AsInteger(), 1002) << "nothing loaded";
  // The loaded number unchanged: the focus moves on.
  w->edNumber->setText("1002");
  w->edNumber->setFocus();
  QTest::keyClick(w->edNumber, Qt::Key_Return);
  EXPECT_NE(w->focusWidget(), w->edNumber);
  // An empty number: "Новый".
  w->edNumber->setFocus();
  w->edNumber->clear();
  QTest::keyClick(w->edNumber, Qt::Key_Return);
  EXPECT_EQ(w->windowTitle(), "Новый поставщик");
  EXPECT_GT(w->edNumber->text().toInt(), 1050);
}

TEST_F(ProvidersTest, TheNewProviderDialogChecksAndStoresOneOpenAccount) {
  testsupport::ModalAnswerer modal;
  const auto typeAndOk = [this](const QString& name, const QString& unp, int expectedBoxes) {
    return [=, this](QWidget* wnd) {
      auto* d = static_cast<TfrmNewProvider*>(wnd);
      EXPECT_EQ(d->windowTitle(), "Новый поставщик");
      d->edName->setText(name);
      d->edUnp->clear();
      d->edUnp->setFocus();
      QTest::keyClicks(d->edUnp, unp);
      EXPECT_LE(d->edUnp->text().size(), 9);
      d->btnOK->click();
      EXPECT_EQ(boxes.size(), expectedBoxes);
      if (d->isVisible()) d->btnCancel->click();
    };
  };
  // An empty name, then a UNP with a wrong check digit: the dialog stays; Отмена writes nothing.
  modal.then(typeAndOk("", kGoodUnp, 1));
  EXPECT_FALSE(TfrmNewProvider::Execute(kNewBank, "BY11BPSB30120000000000000201", "", ""));
  EXPECT_EQ(boxes.last().text.trimmed(), "Укажите наименование поставщика.");
  EXPECT_EQ(boxes.last().flags & 0xF0, mb::ICONWARNING);
  modal.then(typeAndOk("ООО \"Новое\"", kBadUnp, 2));
  EXPECT_FALSE(TfrmNewProvider::Execute(kNewBank, "BY11BPSB30120000000000000201", "", ""));
  EXPECT_EQ(boxes.last().text.trimmed(), "Некорректный код УНП.");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM PROVIDERSACCOUNT WHERE ACCOUNTPROVIDER = 'BY11BPSB30120000000000000201'"), 0);

  // Letters are dropped from the UNP and a tenth digit is refused; OK stores the provider with
  // its one open account.
  modal.then([](QWidget* wnd) {
    auto* d = static_cast<TfrmNewProvider*>(wnd);
    d->edUnp->setFocus();
    QTest::keyClicks(d->edUnp, "1912345631");
    EXPECT_EQ(d->edUnp->text(), "191234563");
    d->edName->setText("ООО \"Новое\"");
    EXPECT_TRUE(d->grab().save(testsupport::TestOutputFolder(QStringLiteral("reference")) + QStringLiteral("/new-provider.png")));
    d->btnCancel->click();
  });
  EXPECT_FALSE(TfrmNewProvider::Execute(kNewBank, "BY11BPSB30120000000000000201", "", ""));
  modal.then(typeAndOk("ООО \"Новое\"", "19123x4563", 2));
  EXPECT_TRUE(TfrmNewProvider::Execute(kNewBank, "BY11BPSB30120000000000000201", "", ""));
  EXPECT_EQ(Scalar("SELECT P.NAME || '|' || P.UNNCODE || '|' || A.ACCOUNTSTATE FROM PROVIDERS P JOIN PROVIDERSACCOUNT A "
                   "ON A.PROVIDERCODE = P.PROVIDERCODE WHERE A.ACCOUNTPROVIDER = 'BY11BPSB30120000000000000201'")
                .toString(),
            "ООО \"Новое\"|191234563|0");

  // The same account again: the procedure's error reaches the caller after the dialog is gone.
  modal.then(typeAndOk("ООО \"Другое\"", kGoodUnp, 2));
  EXPECT_THROW(TfrmNewProvider::Execute(kNewBank, "BY11BPSB30120000000000000201", "", ""), std::exception);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(modal.unexpected(), 0);
}


TEST(ProviderSearchConditions, ThreeFieldsByThreeMatches) {
  using M = SearchMatch;
  const struct {
    const char *name, *bank, *account;
    M match;
    const char *text, *value;
  } cases[] = {
      {"", "", "30 1", M::StartsWith, "(ACCOUNTPROVIDER LIKE '301%')", "301%"},
      {"", "", " 30 1 ", M::Contains, "(ACCOUNTPROVIDER LIKE '%301%')", "%301%"},
      {"", "", "301", M::EndsWith, "(ACCOUNTPROVIDER LIKE '%301')", "%301"},
      {"", "bpsb 964", "", M::StartsWith, "(BANKCODEPROVIDER LIKE 'BPSB964%')", "BPSB964%"},
      {"", "964", "", M::Contains, "(BANKCODEPROVIDER LIKE '%964%')", "%964%"},
      {"", "964", "", M::EndsWith, "(BANKCODEPROVIDER LIKE '%964')", "%964"},
      {" ооо кан ", "", "", M::Contains, "(Upper(Name) LIKE '%ООО КАН%')", "%ООО КАН%"},
      {"ооо", "", "", M::StartsWith, "(Upper(Name) LIKE 'ООО%')", "ООО%"},
      {"ры", "", "", M::EndsWith, "(Upper(Name) LIKE '%РЫ')", "%РЫ"},
  };
  for (const auto& c : cases) {
    const auto r = BuildProviderSearch(QString::fromUtf8(c.name), c.match, QString::fromUtf8(c.bank), c.match, QString::fromUtf8(c.account), c.match);
    EXPECT_EQ(r.text, QString::fromUtf8(c.text));
    EXPECT_EQ(r.values, QStringList{QString::fromUtf8(c.value)});
  }
  const auto both = BuildProviderSearch("Канц", M::Contains, "153", M::StartsWith, "", M::Contains);
  EXPECT_EQ(both.text, "(BANKCODEPROVIDER LIKE '153%') and (Upper(Name) LIKE '%КАНЦ%')");
  EXPECT_EQ(both.boundText, "(BANKCODEPROVIDER LIKE :P1) and (Upper(Name) LIKE :P2)");
  EXPECT_TRUE(BuildProviderSearch(" ", M::Contains, "", M::Contains, "", M::Contains).empty());
  EXPECT_EQ(ProviderSearchStatement("where 1=1 and 2=2 or 2=2", "(A)"), "where 1=1 and (A) or (A)");
}

TEST_F(ProvidersTest, TheAccountSearchKeepsItsTextsMatchesAndFont) {
  {
    auto w = CreateForm<TFrmSearchProvider>();
    w->show();
    w->edName->setText("канц");
    QTest::keyClicks(w->edBank, "bpsb");
    w->rbBank[1]->setChecked(true);
    w->rbAccount[2]->setChecked(true);
    w->acFontLarge->trigger();
    w->reject();
  }
  auto w = CreateForm<TFrmSearchProvider>();
  w->show();
  EXPECT_EQ(w->edName->text(), "канц");
  EXPECT_EQ(w->edBank->text(), "BPSB") << "typed in upper case";
  EXPECT_TRUE(w->rbName[0]->isChecked());
  EXPECT_TRUE(w->rbBank[1]->isChecked());
  EXPECT_TRUE(w->rbAccount[2]->isChecked());
  EXPECT_EQ(w->font().pointSize(), 11);
  EXPECT_EQ(IniFile(FormsIniPath).ReadInteger(w->FS->IniSection(), "FrmSearchProvider_FontSize", 0), 11);
}

TEST_F(ProvidersTest, TheAccountSearchFindsOpensAndReportsARefusedStatement) {
  Exec("INSERT INTO PROVIDERS (PROVIDERCODE, NAME, UNNCODE, STATE) VALUES (1010, 'O''Neil', '191234563', 0)");
  Exec("INSERT INTO PROVIDERSACCOUNT (ID, PROVIDERCODE, BANKCODEPROVIDER, ACCOUNTPROVIDER, ACCOUNTSTATE) "
       "VALUES (1010, 1010, 'BPSBBY2X964', 'BY77BPSB30120000000000001010', 0)");
  auto w = CreateForm<TFrmSearchProvider>();
  w->show();
  EXPECT_EQ(w->windowTitle(), "Поиск поставщика");
  w->UpdateActions();
  EXPECT_FALSE(w->btnFind->isEnabled()) << "all three blank";
  QTest::keyClicks(w->edName, "o'neil");
  w->UpdateActions();
  EXPECT_TRUE(w->btnFind->isEnabled());
  w->btnFind->click();
  ASSERT_TRUE(w->ibqSearch.Active());
  ASSERT_EQ(w->ibqSearch.RecordCount(), 1);
  EXPECT_EQ(w->ibqSearch.FieldByName("PROVIDERCODE").AsInteger(), 1010);

  // A collection body cannot be opened here.
  w->edName->clear();
  QTest::keyClicks(w->edBank, "153001749");
  w->btnFind->click();
  ASSERT_TRUE(w->ibqSearch.Locate("AGENCY", 1));
  w->UpdateActions();
  EXPECT_FALSE(w->btnOpen->isEnabled());
  TColCellParamsEh p;
  p.Row = w->dbgSearch->Row();
  w->dbgSearch->Columns[0]->OnGetCellParams(*w->dbgSearch->Columns[0], false, p);
  const bool closed = w->ibqSearch.FieldByName("ACCOUNTSTATE").AsInteger() == 1;
  EXPECT_EQ(p.Foreground, closed ? QColor(192, 192, 192) : QColor(0, 128, 128));
  EXPECT_TRUE(w->grab().save(testsupport::TestOutputFolder(QStringLiteral("reference")) + QStringLiteral("/provider-search.png")));

  // A provider's account opens in the kept editor on that account; the list comes back to it.
  w->edBank->clear();
  w->edAccount->setText("BY30BPSB");
  w->btnFind->click();
  ASSERT_EQ(w->ibqSearch.RecordCount(), 1);
  w->UpdateActions();
  EXPECT_TRUE(w->btnOpen->isEnabled());
  QString located;
  w->RunEditor = [&](TfrmProvider& e) {
    e.show();
    located = e.ibdsAccounts.FieldByName("ACCOUNTPROVIDER").AsString();
    e.hide();
  };
  w->btnOpen->click();
  EXPECT_EQ(located, "BY30BPSB36020000000000001006");
  TfrmProvider* kept = w->Editor();
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(w->ibqSearch.FieldByName("PROVIDERCODE").AsInteger(), 1050);
  EXPECT_EQ(w->ibqSearch.FieldByName("ACCOUNTPROVIDER").AsString(), "BY30BPSB36020000000000001006");
  w->btnOpen->click();
  EXPECT_EQ(w->Editor(), kept) << "one editor, kept";

  // A statement the server refuses: a red line in the log, the list closed.
  QTextEdit pane;
  MainLog = TSRxRTFLogThread::StartRTFLog(&pane, nullptr);
  w->SQLs["sql"] = "select * from NO_SUCH_TABLE where 2=2";
  w->btnFind->click();
  EXPECT_FALSE(w->ibqSearch.Active());
  for (int i = 0; i < 100 && MainLog->Pending() > 0; ++i) QTest::qWait(20);
  EXPECT_TRUE(pane.toPlainText().contains("NO_SUCH_TABLE")) << pane.toPlainText().toStdString();
  MainLog->Stop();
  MainLog = nullptr;
  w->btnClear->click();
  EXPECT_TRUE(w->edAccount->text().isEmpty());
  EXPECT_TRUE(w->rbAccount[0]->isChecked());
}

}  // namespace
