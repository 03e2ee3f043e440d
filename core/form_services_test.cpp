#include "core/form_services.h"

#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QTabWidget>
#include <QTableView>
#include <gtest/gtest.h>

#include "core/app_settings.h"
#include "core/ini_file.h"
#include "common/program_folder.h"
#include "core/readme_window.h"
#include "tools/testsupport/testsupport.h"

namespace {

TEST(FormServices, ResetFormatSettingsFixesSeparators) {
  FormatSettings().DecimalSeparator = u'.';
  FormatSettings().ThousandSeparator = u',';
  FormatSettings().CurrencyString = QStringLiteral("р.");
  ResetFormatSettings();
  EXPECT_EQ(FormatFloat("#,##0.00", 1234.5), "1 234,50");
  EXPECT_EQ(FormatSettings().CurrencyString, "");
  EXPECT_EQ(DateToStr(QDate(2017, 7, 1), ContractsFormatSettings()), "01.07.2017");
  EXPECT_EQ(ContractsFormatSettings().ThousandSeparator, u' ');
}

TEST(FormServices, PlacementComesBackFromTheFormsFile) {
  testsupport::TempDir dir;
  SetProgramFolder(dir.path());
  SetProgramBaseName("orvane");
  SetProgramPaths();
  {
    QWidget w;
    FormStorage fs(&w);
    FormServices::Instance().InitFormStorage(fs);
    w.resize(433, 297);
    w.show();
    w.close();
  }
  EXPECT_EQ(IniFile(dir.file("orvane_forms.ini")).ReadInteger("QWidget", "Width", 0), 433);
  QWidget again;
  FormStorage fs(&again);
  FormServices::Instance().InitFormStorage(fs);
  again.show();
  EXPECT_EQ(again.size(), QSize(433, 297));
  SetProgramBaseName(QString());
}

class TDBGridEh : public QTableView {
  Q_OBJECT
};

TEST(FormServices, SetFontSizeReachesControlsAndGridsOnlyWhenAsked) {
  QWidget form;
  auto* tabs = new QTabWidget(&form);
  auto* page = new QWidget;
  tabs->addTab(page, "p");
  auto* label = new QLabel("l", page);
  auto* edit = new QLineEdit(page);
  auto* grid = new TDBGridEh;
  grid->setParent(&form);
  const QFont gridBefore = grid->font();
  QList<QWidget*> gridsSeen;
  FormServices& s = FormServices::Instance();
  s.SetGridFont = [&](QWidget* g, int) { gridsSeen << g; };

  s.SetFontSize(&form, 12, false);
  for (QWidget* w : {static_cast<QWidget*>(&form), static_cast<QWidget*>(tabs), page, static_cast<QWidget*>(label), static_cast<QWidget*>(edit)}) {
    EXPECT_EQ(w->font().family(), "Tahoma");
    EXPECT_EQ(w->font().pointSize(), 12);
  }
  EXPECT_EQ(grid->font(), gridBefore);
  EXPECT_TRUE(gridsSeen.isEmpty());
  EXPECT_EQ(s.FontSize, 12);

  s.SetFontSize(&form, 9, true);
  ASSERT_FALSE(gridsSeen.isEmpty());
  EXPECT_EQ(gridsSeen.count(grid), gridsSeen.size());
  EXPECT_EQ(label->font().pointSize(), 9);
  EXPECT_EQ(s.FontSize, 9);
  s.SetGridFont = nullptr;
}

TEST(FormServices, UpdateNoteViewerKeepsItsPlacement) {
  testsupport::TempDir dir;
  SetProgramFolder(dir.path());
  SetProgramBaseName("orvane");
  SetProgramPaths();
  TFormShowReadme w;
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Загружен пакет обновления следующего содержания"));
  EXPECT_EQ(w.Button1->text(), QStringLiteral("Закрыть"));
  EXPECT_TRUE(w.Button2->isHidden());
  EXPECT_TRUE(w.FormStor->Active());
  EXPECT_EQ(w.FormStor->IniFileName(), dir.path() + "/orvane_forms.ini");
  EXPECT_EQ(w.FormStor->IniSection(), "TFormShowReadme");
  SetProgramBaseName(QString());
}

}  // namespace

#include "form_services_test.moc"
