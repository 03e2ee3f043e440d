#include "common/filedialog.h"

#include <gtest/gtest.h>

namespace {

TEST(FileDialog, FiltersBecomeNameFiltersAndAHandlerAnswers) {
  EXPECT_EQ(FileDialogNameFilters(QStringLiteral("Файлы отчета (*.QRP)|*.QRP|Все файлы|*.*")),
            QStringList({QStringLiteral("Файлы отчета (*.QRP)"), QStringLiteral("Все файлы (*)")}));
  EXPECT_EQ(FileDialogNameFilters(QStringLiteral("Таблицы|*.xls;*.xlsx")),
            QStringList({QStringLiteral("Таблицы (*.xls *.xlsx)")}));
  EXPECT_TRUE(FileDialogNameFilters(QString()).isEmpty());

  FileDialogRequest seen;
  const FileDialogHandler previous = SetFileDialogHandler([&](const FileDialogRequest& r) {
    seen = r;
    return FileDialogAnswer{true, QStringLiteral("/tmp/out.QRP"), 2};
  });
  QString name = QStringLiteral("suggested");
  int index = 1;
  EXPECT_TRUE(PromptForFileName(name, QStringLiteral("A|*.a|B|*.b"), QStringLiteral("a"), QStringLiteral("Сохранить"),
                                QStringLiteral("/tmp"), true, &index));
  EXPECT_EQ(name, QStringLiteral("/tmp/out.QRP"));
  EXPECT_EQ(index, 2);
  EXPECT_TRUE(seen.save);
  EXPECT_EQ(seen.fileName, QStringLiteral("suggested"));
  EXPECT_EQ(seen.defaultExt, QStringLiteral("a"));
  SetFileDialogHandler([](const FileDialogRequest&) { return FileDialogAnswer{}; });
  EXPECT_FALSE(PromptForFileName(name, QString(), QString(), QString(), QString(), false));
  EXPECT_EQ(name, QStringLiteral("/tmp/out.QRP"));  // kept when cancelled
  SetFileDialogHandler(previous);
}

}  // namespace
