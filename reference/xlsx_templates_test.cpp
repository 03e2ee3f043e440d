// The built templates of the spreadsheet exports: they decode into workbooks in which every
// placeholder is the first hit of its own search block, and whose rows the editor may move.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QRegularExpression>

#include "common/sheet_editor.h"
#include "common/zip_package.h"
#include "core/secret.h"
#include "reference/dm_xls.h"
#include "tools/testsupport/testsupport.h"

namespace {

struct Spot {
  const char* placeholder;
  int row, col, rowCount = 3, colCount = 3;
};

// The first cell of the block, column by column, whose text holds the key, as the search of the
// module finds it; {0, 0} for none.
xlsx::CellRef firstHit(xlsx::Sheet& sheet, const Spot& s) {
  const QString key = QString::fromUtf8(s.placeholder).toUpper().trimmed();
  for (int c = s.col; c <= s.col + s.colCount; ++c)
    for (int r = s.row; r <= s.row + s.rowCount; ++r)
      if (sheet.Text(r, c).toUpper().trimmed().contains(key)) return {r, c};
  return {};
}

void expectTemplate(const char* name, const std::vector<Spot>& spots) {
  SCOPED_TRACE(name);
  const QString shb = testsupport::BinDir() + QStringLiteral("/ShablonDoc/") + QLatin1String(name) + QStringLiteral(".shb");
  QBuffer decoded;
  ASSERT_TRUE(SecDecodeFile(shb, decoded)) << shb.toStdString();
  testsupport::TempDir dir;
  dir.write(QStringLiteral("t.xlsx"), decoded.data());
  xlsx::Workbook book(dir.file(QStringLiteral("t.xlsx")));
  xlsx::Sheet& sheet = book.ActiveSheet();
  for (const Spot& s : spots) {
    const xlsx::CellRef hit = firstHit(sheet, s);
    ASSERT_NE(hit.row, 0) << s.placeholder << " not in its block at " << s.row << "," << s.col;
    EXPECT_TRUE(sheet.Text(hit.row, hit.column).contains(QString::fromUtf8(s.placeholder)))
        << s.placeholder << " is written in another case";
  }
  EXPECT_NO_THROW(sheet.InsertRow(40)) << "the rows can move";
  EXPECT_NO_THROW(sheet.DeleteRow(40));
}

TEST(XlsxTemplates, ThePaymentOrderHoldsEveryPlaceholderInItsBlock) {
  std::vector<Spot> spots = {
      {"$AllSumm", 5, 14},          {"$PERSONALNUMBER", 4, 30},    {"$DOCDATE", 4, 50},
      {"$SUMPROPIS", 7, 1},         {"$CURRENCYCODE", 8, 83},      {"$NAMEORG", 9, 14},
      {"$INN+UNN2", 10, 58},        {"$INN+UNN2", 48, 72},         {"$INN+UNNCODEPAYER", 14, 39},
      {"$INN+UNNCODEPAYER", 48, 23}, {"$ACCOUNTPAYER", 14, 62},    {"$BANKCODEPAYER", 17, 62},
      {"$NAMEPAYER", 12, 14},       {"$BANKNAMEPAYER", 15, 16},    {"$NAMEBANKPROVIDER", 21, 15},
      {"$BANKCODEPROVIDER", 24, 62}, {"$NAMEPROVIDER", 25, 11},    {"$ACCOUNTPROVIDER", 27, 62},
      {"$BENEFST+UNPPROV", 27, 39}, {"$FBENEF_NAME", 28, 11},      {"$FBENEFST+FBENEFUNP", 30, 59},
      {"$FBENEFST+FBENEFUNP", 48, 47}, {"$lblNazPlat", 31, 11},    {"$KODPUR", 44, 26},
      {"$KODKNP", 44, 62},          {"$ASSIGNMENTSYMBOL", 51, 24}, {"$DATECOMM", 3, 80},
      {"dbtBankRecipient", 18, 15}, {"$REF", 42, 26},              {"Ссылочный документ:", 42, 7},
  };
  // The classification set, from the walk's 4 by 2 blocks and from the blocks that empty it.
  const char* classes[] = {"$CHAPTER", "$SECTION", "$SUBSECTION", "$DVIEW", "$PARAGRAPH", "$PROGRAM",
                           "$SUBPROGRAM", "$KT", "$ARTICLE", "$SUBARTICLE", "$ITEM", "$TOTALSUM"};
  const int walk[] = {15, 21, 26, 32, 38, 44, 49, 56, 60, 65, 71, 79};
  const int empty[] = {16, 21, 26, 32, 38, 44, 49, 56, 60, 65, 71, 81};
  for (int i = 0; i < 12; ++i) {
    spots.push_back({classes[i], 38, walk[i], 3, i == 11 ? 3 : 1});
    spots.push_back({classes[i], 38, empty[i]});
  }
  expectTemplate("PP", spots);
}

TEST(XlsxTemplates, TheStatementHoldsItsHeaderAndBothBlocksWhereTheWalkLooks) {
  expectTemplate("RepAccBO", {
      {"$TREASURYCODE", 4, 3},   {"$TREASURYNAME", 4, 10},    {"$BONAME", 8, 1},       {"$ORGANIZATION", 13, 21},
      {"$DATELASTMOVING", 16, 36}, {"$DATEBEGIN", 25, 45},    {"$DATEEND", 25, 69},    {"$YEAR", 13, 101},
      {"$FS", 28, 4},            {"$OUTOSTATOK", 30, 24},
      {"$DATEBANK", 40, 1},      {"$DOCNUMBER", 40, 12},      {"$VO", 40, 30},         {"$BANKCODE", 40, 35},
      {"$ACCOUNT", 40, 46},      {"$UNNPAYER", 40, 77},       {"$UNN2", 40, 88},       {"$DEBITM", 40, 105},
      {"$ASSIGNMENTSYMBOL", 40, 99}, {"$STRCLASSIF", 41, 3},  {"$SUMDEBIT", 41, 105},  {"$BENEFNAME", 42, 3},
      {"$NAZN", 45, 3},          {"$ALLSUMDEBET", 52, 88},
      {"$DATEBANK", 63, 1},      {"$DOCNUMBER", 63, 12},      {"$VO", 63, 30},         {"$BANKCODE", 63, 35},
      {"$ACCOUNT", 63, 46},      {"$UNNPAYER", 63, 77},       {"$UNN3", 63, 88},       {"$CREDITM", 63, 105},
      {"$BUDGETCODE", 63, 99},   {"$STRCLASSIF", 64, 3},      {"$SUMCREDIT", 64, 105}, {"$NAZN", 68, 3},
      {"$ALLSUMCREDIT", 75, 88}, {"$ISXOST", 77, 26},
  });
}

// The statement's rows are copied once or several times per line: a merged range without a
// border keeps a format in its first cell alone, while a framed one keeps it in every cell, whose
// borders show.
TEST(XlsxTemplates, TheStatementFormatsOnlyTheCellsThatShow) {
  const QString shb = testsupport::BinDir() + QStringLiteral("/ShablonDoc/RepAccBO.shb");
  QBuffer decoded;
  ASSERT_TRUE(SecDecodeFile(shb, decoded));
  const QString xml = QString::fromUtf8(ZipPackage::FromBytes(decoded.data()).ReadPart(QStringLiteral("xl/worksheets/sheet1.xml")));
  const auto cellsOf = [&](int row) {
    const QRegularExpression element(QStringLiteral("<row r=\"%1\"[^>]*(/>|>(.*?)</row>)").arg(row));
    const QRegularExpressionMatch m = element.match(xml);
    return m.hasMatch() ? int(m.captured(2).count(QStringLiteral("<c "))) : 0;
  };
  EXPECT_EQ(cellsOf(40), 10 + 17 + 4 + 10 + 30 + 10 + 10 + 5 + 6) << "the framed line row";
  EXPECT_EQ(cellsOf(41), 2) << "the breakdown row: its name and its amount";
  EXPECT_EQ(cellsOf(42), 1) << "the beneficiary";
  EXPECT_EQ(cellsOf(43), 0);
  EXPECT_EQ(cellsOf(45), 1) << "the purpose";
}

}  // namespace
