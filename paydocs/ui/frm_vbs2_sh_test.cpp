// The template window of classification rows over the rows of a demo document: saving and
// choosing as the register windows use it, two database users, a damaged file, the actions'
// enabling and what the window keeps.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "core/app_settings.h"
#include "paydocs/paydoc_rows.h"
#include "paydocs/ui/frm_vbs2_sh.h"
#include "paydocs/ui/paydocs_ui_test_helpers.h"

namespace {

class TemplatesWindowTest : public payuitest::WindowTest {
 protected:
  void SetUp() override {
    payuitest::WindowTest::SetUp();
    // The user's data folder of the test: the template file's default place.
    previousData = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
  }
  void TearDown() override {
    qputenv("XDG_DATA_HOME", previousData);
    payuitest::WindowTest::TearDown();
  }
  // The window as the register windows make it, for the current database user.
  TFormPtr<TFrmVbs2Sh> Window(const QString& user) {
    dm->IBDB.setUser(user);
    return CreateForm<TFrmVbs2Sh>();
  }
  void SaveAs(const QString& user, const QString& name, int docId) {
    Read(docId);
    auto w = Window(user);
    w->PrepareSave(Rows());
    w->show();
    w->EdNameSh->setText(name);
    w->UpdateActions();
    ASSERT_TRUE(w->ActAddSh->isEnabled());
    w->ActAddSh->trigger();
    w->BtnExit->click();
  }
  static QStringList Names(data::MemTable& t) {
    QStringList names;
    for (t.First(); !t.Eof(); t.Next()) names << t.FieldByName("NameSh").AsString();
    return names;
  }
  static QStringList Lines(data::DataSet& rows) {
    QStringList lines;
    for (rows.First(); !rows.Eof(); rows.Next()) {
      QStringList codes;
      for (const QString& c : ClassificationFields()) codes << rows.FieldByName(c).AsString();
      lines << codes.join(' ');
    }
    return lines;
  }

  testsupport::TempDir dataHome;
  QByteArray previousData;
};

TEST_F(TemplatesWindowTest, TwoDatabaseUsersSeeTheirOwnAndSavingKeepsTheOthers) {
  SaveAs("IVANOV", "Связь", 1008);
  SaveAs("PETROV", "Канцтовары", 1013);
  const QString file = TRowTemplates::DefaultFileName();
  EXPECT_TRUE(file.startsWith(dataHome.path())) << file.toStdString();
  EXPECT_TRUE(file.endsWith("/temp/TempSh.stbl"));

  auto ivanov = Window("IVANOV");
  EXPECT_EQ(Names(ivanov->MTListSh), QStringList{"Связь"});
  ivanov->MTListSh.First();
  ivanov->ShowTemplateRows();
  Read(1008);
  EXPECT_EQ(Lines(ivanov->MTItems), Lines(Rows())) << "the rows of the document, code for code";
  auto petrov = Window("PETROV");
  EXPECT_EQ(Names(petrov->MTListSh), QStringList{"Канцтовары"});

  // Petrov deletes his template and saves; Ivanov's stays in the file.
  testsupport::MessageBoxAnswerer ok(mb::IDOK);
  petrov->show();
  petrov->ActDeleteSh->trigger();
  ASSERT_EQ(ok.asked().size(), 1);
  EXPECT_EQ(ok.asked()[0].text, "Удалить шаблон \r\nКанцтовары  ");
  EXPECT_EQ(ok.asked()[0].flags & 0xF, mb::OKCANCEL);
  petrov->ActSave->trigger();
  petrov->BtnExit->click();
  EXPECT_TRUE(Names(Window("PETROV")->MTListSh).isEmpty());
  EXPECT_EQ(Names(Window("IVANOV")->MTListSh), QStringList{"Связь"});
}

TEST_F(TemplatesWindowTest, ChoosingShowsTheTemplatesRowsAndSelectIsForATemplateWithRows) {
  SaveAs("SYSDBA", "Три строки", 1008);
  auto w = Window("SYSDBA");
  w->PrepareChoice();
  w->show();
  w->UpdateActions();
  EXPECT_EQ(w->windowTitle(), "Выбор шаблона классификации");
  EXPECT_TRUE(w->Panel1->isHidden());
  EXPECT_TRUE(w->BtnSel->isEnabled());
  EXPECT_EQ(w->MTItems.RecordCount(), 2);
  EXPECT_EQ(w->GrdItems->DataSet(), &w->MTItems);
  w->BtnSel->click();
  EXPECT_EQ(w->result(), QDialog::Accepted);
  EXPECT_EQ(w->MTItems.RecordCount(), 2) << "the caller takes the rows after OK";
}

TEST_F(TemplatesWindowTest, AddingNeedsRowsAndANameAndDeletingAsksFirst) {
  Read(1008);
  auto w = Window("SYSDBA");
  w->PrepareSave(Rows());
  w->show();
  EXPECT_EQ(w->windowTitle(), "Сохранение шаблона");
  EXPECT_TRUE(w->BtnSel->isHidden());
  EXPECT_EQ(w->BtnExit->text(), "Выход");
  EXPECT_EQ(w->Label1->text(), "Наименование шаблона:");
  EXPECT_EQ(w->MtNewCl.RecordCount(), 2);
  const struct {
    const char* name;
    bool rows;
    bool enabled;
  } cases[] = {{"", true, false}, {"   ", true, false}, {"Шаблон", true, true}, {"Шаблон", false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.rows ? " with rows" : " without rows"));
    if (!c.rows) w->MtNewCl.EmptyTable();
    w->EdNameSh->setText(QString::fromUtf8(c.name));
    w->UpdateActions();
    EXPECT_EQ(w->ActAddSh->isEnabled(), c.enabled);
  }
  EXPECT_FALSE(w->ActDeleteSh->isEnabled()) << "the user has no templates";

  Read(1008);
  w->SetNewTemplateRows(Rows());
  w->EdNameSh->setText("Шаблон");
  w->UpdateActions();
  w->ActAddSh->trigger();
  w->UpdateActions();
  EXPECT_TRUE(w->ActDeleteSh->isEnabled());
  testsupport::MessageBoxAnswerer cancel(mb::IDCANCEL);
  w->ActDeleteSh->trigger();
  EXPECT_EQ(cancel.asked().size(), 1);
  EXPECT_EQ(Names(w->MTListSh), QStringList{"Шаблон"}) << "kept on Cancel";
  w->BtnExit->click();
}

TEST_F(TemplatesWindowTest, ADamagedFileOpensTheWindowWithNoTemplates) {
  const QString file = TRowTemplates::DefaultFileName();
  QDir().mkpath(QFileInfo(file).absolutePath());
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("не файл шаблонов");
  f.close();
  auto w = Window("SYSDBA");
  w->show();
  w->UpdateActions();
  EXPECT_TRUE(w->MTListSh.IsEmpty());
  EXPECT_FALSE(w->MTItems.Active());
  EXPECT_FALSE(w->BtnSel->isEnabled());
  w->BtnExit->click();
}

TEST_F(TemplatesWindowTest, ThePlacementKeepsTheListsWidthAndTheFontPosition) {
  int width = 0;
  {
    auto w = Window("SYSDBA");
    w->show();
    EXPECT_GE(w->minimumWidth(), 445);
    EXPECT_GE(w->minimumHeight(), 455);
    EXPECT_EQ(w->TrBr->value(), 10);
    w->TrBr->setValue(12);
    EXPECT_EQ(w->GrdSh->font().pointSize(), 12);
    w->Splitter1->setSizes({150, 300});
    width = w->GrdSh->width();
    w->BtnExit->click();
  }
  auto w = Window("SYSDBA");
  w->show();
  EXPECT_EQ(w->TrBr->value(), 12);
  EXPECT_EQ(w->Splitter1->sizes().value(0), width);
  w->BtnExit->click();
}

}  // namespace
