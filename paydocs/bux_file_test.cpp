// The accounting program's file of a payment document, as the register windows write it
// through the grid services module, over the budget window's document model.
#include <QDir>
#include <QFile>

#include "common/codec.h"
#include "common/file_errors.h"
#include "common/format.h"
#include "framework/ui/dm_mnu_grd_eh.h"
#include "paydocs/regdoc_test_helpers.h"
#include "tools/testsupport/file_dialog_answerer.h"

namespace {

class BuxFileTest : public paytest::ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    // A document of ВБС БО funds with two rows of different chapters (the rows come in
    // chapter order) and no referred documents.
    Exec(QStringLiteral(
        "INSERT INTO PAYMENTDOC (ID, SETID, FINID, OWNERID, ORGANIZATION, DOCNUMBER, PERSONALNUMBER, DOCDATE, DOCCODE, "
        "ALLSUMM, ASSIGNMENT1, ASSIGNMENT2, ASSIGNMENTSYMBOL, NALOGFLAG, MASKFS, BANKCODEPROVIDER, ACCOUNTPROVIDER, "
        "NAMEPROVIDER, UNPPROVIDER, VIEWOPERATION, ORDERSYMBOL, DATECOMMIDITY, UNN2, BENEFICIARYSTATUS, KODPUR, KODKNP, "
        "CURRENCYCODE, STATEDOCCODE) VALUES (7001, 2, 90100, 190000001, 1001, 71, 701, '2024-02-05', 3, 150.50, "
        "'Оплата по счету № 7', ' за февраль', '01001', 0, 4, '153001749', 'BY48AKBB30120000000000000001', "
        "'ОАО \"Энергосбыт\"', '100000004', '01', '01', '2024-02-01', '190000001', 'INN', 'OTHR', '90104', 933, 0)"));
    for (const char* row : {"(7001, 10, 9, 1, 1, 1, 0, 0, 1, 10, 3, 2, 150.00)", "(7001, 11, 9, 1, 1, 1, 0, 0, 1, 10, 4, 2, 0.50)"})
      Exec(QStringLiteral("INSERT INTO PAYMENTDOCSCORES (MASTERID, CHAPTER, SECTION, SUBSECTION, DVIEW, PARAGRAPH, PROGRAM, "
                          "SUBPROGRAM, ARTICLE, SUBARTICLE, ITEM, FS, TOTALSUM) VALUES ") +
           QLatin1String(row));
  }

  void Load() { Read(7001); }
  bool Create() { return grd.CreateInBuxFile(model->SqlList(), model->FDocItem, model->FRowsItem, model->FRefItem); }
  QString Text() {
    Load();
    const std::optional<QString> text = grd.BuxFileText(model->SqlList(), model->FRowsItem, model->FRefItem);
    return text.value_or(QStringLiteral("<no file>"));
  }
  static QByteArray Golden(const QString& name) {
    QFile f(testsupport::SourceDir() + QStringLiteral("/paydocs/testdata/") + name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    return f.readAll();
  }
  // Bytes 2 and 3 as "|" and "#", so that a difference reads at a glance.
  static std::string Readable(const QByteArray& bytes) {
    QByteArray b = bytes;
    return win1251::toUnicode(b.replace('\x02', '|').replace('\x03', '#')).toStdString();
  }
  static std::string Readable(const QString& text) { return Readable(win1251::fromUnicode(text)); }

  TDMMnuGrdEh grd;
};

TEST_F(BuxFileTest, TwoRowsWithoutReferencesGiveTheHeaderAndTwoRowRecords) {
  const QString text = Text();
  EXPECT_EQ(Readable(text), Readable(Golden(QStringLiteral("bux_two_rows.000"))));
  EXPECT_EQ(win1251::fromUnicode(text), Golden(QStringLiteral("bux_two_rows.000")));
  EXPECT_EQ(text.count(QChar(3)), 3);
  EXPECT_FALSE(text.contains(u'\r') || text.contains(u'\n'));
  const QStringList records = text.split(QChar(3), Qt::SkipEmptyParts);
  ASSERT_EQ(records.size(), 3);
  EXPECT_EQ(records[0].split(QChar(2)).size(), 32);
  EXPECT_EQ(records[0].count(QChar(2)), 31);
  EXPECT_EQ(records[0].split(QChar(2)).mid(27), QStringList(5, QString()));  // five empty reference slots
  EXPECT_EQ(records[0].split(QChar(2))[22], "2");                            // mask 4 shifted right
  EXPECT_EQ(records[0].split(QChar(2))[16], "150.5");
  for (int r : {1, 2}) EXPECT_EQ(records[r].split(QChar(2)).size(), 14);
  EXPECT_EQ(records[1].split(QChar(2))[13], "150");
}

TEST_F(BuxFileTest, AReferenceFillsTheFirstSlotAndANullMaskKeepsAnEmptyField) {
  Exec(QStringLiteral("UPDATE PAYMENTDOC SET MASKFS = NULL WHERE ID = 7001"));
  Exec(QStringLiteral("INSERT INTO PAYMENTDOC_REF (MASTER_ID, TYPE_DOC_REF, DATA_DOC_REF, NUMBER_DOC_REF) "
                      "VALUES (7001, 3, '2024-02-01', '15/2')"));
  const QString text = Text();
  EXPECT_EQ(Readable(text), Readable(Golden(QStringLiteral("bux_reference_no_mask.000"))));
  const QStringList header = text.split(QChar(3)).first().split(QChar(2));
  ASSERT_EQ(header.size(), 32);
  EXPECT_EQ(header[22], "");
  EXPECT_EQ(header[27], "3*01.02.2024*15/2");
}

TEST_F(BuxFileTest, TheRowsInTheirCurrentOrderAndTheCursorsBack) {
  Load();
  model->MtScores.SortByFields(QStringLiteral("CHAPTER"), /*descending=*/true);
  model->MtScores.Last();
  const int chapter = model->MtScores.FieldByName(QStringLiteral("CHAPTER")).AsInteger();
  const QString text = *grd.BuxFileText(model->SqlList(), model->FRowsItem, model->FRefItem);
  const QStringList records = text.split(QChar(3), Qt::SkipEmptyParts);
  ASSERT_EQ(records.size(), 3);
  EXPECT_EQ(records[1].split(QChar(2))[3], "11");
  EXPECT_EQ(records[2].split(QChar(2))[3], "10");
  EXPECT_EQ(model->MtScores.FieldByName(QStringLiteral("CHAPTER")).AsInteger(), chapter);
}

TEST_F(BuxFileTest, AmountsAndDatesWhateverTheProgramsFormats) {
  // The program's formats write "150,5" and could write another date order: the file never does.
  struct Restore {
    TFormatSettings saved = FormatSettings();
    ~Restore() { FormatSettings() = saved; }
  } restore;
  FormatSettings().DecimalSeparator = u',';
  FormatSettings().ShortDateFormat = QStringLiteral("yyyy/MM/dd");
  const QString text = Text();
  const QStringList header = text.split(QChar(3)).first().split(QChar(2));
  EXPECT_EQ(header[4], "05.02.2024");
  EXPECT_EQ(header[16], "150.5");
}

TEST_F(BuxFileTest, TheDialogProposesTheBudgetsNameAndReplacesAFileWhole) {
  dm->Budget = 5;
  testsupport::FileDialogAnswerer dialogs;
  const QString target = dir.file(QStringLiteral("out/u1900000012121.000"));
  QDir().mkpath(dir.file(QStringLiteral("out")));
  {
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(4096, 'x'));
  }
  dialogs.choose(target);
  Load();
  EXPECT_TRUE(Create());
  ASSERT_EQ(dialogs.asked().size(), 1);
  EXPECT_EQ(dialogs.asked()[0].fileName, "u1900000012121.000");
  EXPECT_EQ(dialogs.asked()[0].filter, "*");
  EXPECT_EQ(dialogs.asked()[0].mode, FileDialogRequest::Save);
  QFile written(target);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_EQ(written.readAll(), Golden(QStringLiteral("bux_two_rows.000")));
  EXPECT_EQ(grd.BuxInitialDir, dir.file(QStringLiteral("out")));

  // Cancelled: nothing written, the starting folder kept.
  dialogs.cancel();
  EXPECT_FALSE(Create());
  EXPECT_EQ(dialogs.asked().last().initialDir, dir.file(QStringLiteral("out")));
  EXPECT_EQ(grd.BuxInitialDir, dir.file(QStringLiteral("out")));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).filter(QStringLiteral("2121")).size(), 0);

  // A folder that cannot take the file: the error reaches the caller.
  dialogs.choose(dir.file(QStringLiteral("missing/folder/x.000")));
  EXPECT_THROW(Create(), EFCreateError);
  EXPECT_EQ(grd.BuxInitialDir, dir.file(QStringLiteral("out")));
}

TEST_F(BuxFileTest, AMissingTemplateWritesNothing) {
  grd.ListCol.ListCollection().removeIf([](const TStringsItem& t) { return t.DisplayName == QLatin1String("BuxDocS"); });
  testsupport::FileDialogAnswerer dialogs;
  dialogs.choose(dir.file(QStringLiteral("x.000")));
  Load();
  EXPECT_FALSE(Create());
  EXPECT_TRUE(dialogs.asked().isEmpty());
  EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("x.000"))));
}

TEST_F(BuxFileTest, ATextHoldingASeparatorIsRefusedByDocumentAndFieldAndForeignLettersAreToldOnce) {
  const struct {
    const char* name;
    QString sql;
    QString message;  // empty: written, the notice names the replaced characters
  } cases[] = {
      {"byte 2 in the beneficiary's name", QStringLiteral("UPDATE PAYMENTDOC SET NAMEPROVIDER = 'ОАО ' || ASCII_CHAR(2) || 'Свет' WHERE ID = 7001"),
       QStringLiteral("Документ № 71 не выгружен в файл бухгалтерской программы: поле \"Наименование бенефициара\" содержит "
                      "знак с кодом 2, которым в файле разделяются поля и записи. Исправьте текст поля.")},
      {"byte 3 in the purpose", QStringLiteral("UPDATE PAYMENTDOC SET ASSIGNMENT2 = 'за' || ASCII_CHAR(3) WHERE ID = 7001"),
       QStringLiteral("Документ № 71 не выгружен в файл бухгалтерской программы: поле \"Назначение платежа\" содержит знак с "
                      "кодом 3, которым в файле разделяются поля и записи. Исправьте текст поля.")},
      {"a star in a reference number",
       QStringLiteral("INSERT INTO PAYMENTDOC_REF (MASTER_ID, TYPE_DOC_REF, DATA_DOC_REF, NUMBER_DOC_REF) VALUES (7001, 3, "
                      "'2024-02-01', '15*2')"),
       QStringLiteral("Документ № 71 не выгружен в файл бухгалтерской программы: поле \"Номер ссылочного документа\" содержит "
                      "знак \"*\", которым в файле разделяются части ссылочного документа. Исправьте текст поля.")},
      {"a star elsewhere is text", QStringLiteral("UPDATE PAYMENTDOC SET ASSIGNMENT2 = '5*7' WHERE ID = 7001"), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Exec(c.sql);
    testsupport::FileDialogAnswerer dialogs;
    testsupport::MessageBoxAnswerer boxes;
    const QString file = dir.file(QStringLiteral("refused.000"));
    dialogs.choose(file);
    Load();
    if (c.message.isEmpty()) {
      EXPECT_TRUE(Create());
      EXPECT_TRUE(boxes.asked().isEmpty()) << "nothing replaced, nothing told";
    } else {
      try {
        Create();
        ADD_FAILURE() << "written";
      } catch (const EBuxFileError& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), c.message);
      }
      EXPECT_TRUE(dialogs.asked().isEmpty());
      EXPECT_FALSE(QFile::exists(file));
    }
    QFile::remove(file);
    Exec(QStringLiteral("DELETE FROM PAYMENTDOC_REF WHERE MASTER_ID = 7001"));
    Exec(QStringLiteral("UPDATE PAYMENTDOC SET NAMEPROVIDER = 'ОАО \"Энергосбыт\"', ASSIGNMENT2 = ' за февраль' WHERE ID = 7001"));
  }

  // Letters the code page lacks (typed, not stored yet) go as "?", and the operator hears of
  // them once.
  testsupport::FileDialogAnswerer dialogs;
  testsupport::MessageBoxAnswerer boxes;
  dialogs.choose(dir.file(QStringLiteral("foreign.000")));
  Load();
  model->MtDoc.Edit();
  model->MtDoc.FieldByName(QStringLiteral("NAMEPROVIDER")).SetAsString(QStringLiteral("Zürich ő"));
  model->MtDoc.FieldByName(QStringLiteral("ASSIGNMENT2")).SetAsString(QStringLiteral("ő 中 😀"));
  model->MtDoc.Post();
  ASSERT_TRUE(Create());
  ASSERT_EQ(boxes.asked().size(), 1);
  EXPECT_EQ(boxes.asked()[0].text,
            QStringLiteral("Знаков ü ő 中 😀 нет в кодировке windows-1251: в файле бухгалтерской программы они будут заменены "
                           "знаком \"?\".  "));
  QFile f(dir.file(QStringLiteral("foreign.000")));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.readAll().contains("Z?rich ?"));
}

TEST(BuxFileName, TheBudgetLetterTheOwnerAndTheFixedTail) {
  const struct {
    int budget;
    const char* name;
  } cases[] = {{1, "l190000001"}, {2, "m190000001"}, {3, "d190000001"}, {4, "a190000001"}, {5, "u190000001"},
               {6, "e190000001"}, {7, "v190000001"}, {0, "p190000001"}, {8, "p190000001"}};
  for (const auto& c : cases)
    EXPECT_EQ(TDMMnuGrdEh::BuxFileName(c.budget, QStringLiteral("190000001")), QLatin1String(c.name) + QStringLiteral("2121.000"))
        << c.budget;
}

}  // namespace

namespace {

// A total the database holds beyond what the program's exact amounts hold is told when the
// document is read; it never reaches the file as another number.
TEST_F(BuxFileTest, ATotalBeyondTheExactRangeIsToldAndNeverWrittenWrapped) {
  Exec(QStringLiteral("UPDATE PAYMENTDOC SET ALLSUMM = 9999999999999999.99 WHERE ID = 7001"));
  try {
    Load();
    ADD_FAILURE() << "read without a word";
  } catch (const data::DataError& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Значение 9999999999999999.99 вне диапазона поля \"ALLSUMM\": допустимо от "
                                          "-922 337 203 685 477,5807 до 922 337 203 685 477,5807"));
  }
}

}  // namespace
