#include "mail/bux_reader.h"

#include <gtest/gtest.h>

#include "common/codec.h"
#include "data/field.h"
#include "data/memtable.h"
#include "mail/mail_packet.h"

namespace {

const QDate kBeforeGate(2025, 2, 28);
const QDate kGate(2025, 3, 1);

// A record of the accounting file: the fields (the type first) ended by 02, the last by 03.
QByteArray Record(const QStringList& fields) { return win1251::fromUnicode(fields.join(QChar(2))) + '\x03'; }

// A header of count fields: TypeId 1 and Field1.. as given by number, the rest empty.
QStringList Header(int count, const QMap<int, QString>& values) {
  QStringList f(count, QString());
  f[0] = "1";
  for (auto it = values.begin(); it != values.end(); ++it) f[it.key()] = it.value();
  return f;
}

QStringList Detail(const QString& org, const QString& key, const QString& sum) {
  QStringList f(14, "0");
  f[0] = "2";
  f[1] = org;
  f[2] = key;
  f[13] = sum;
  return f;
}

TBuxFile Read(const QByteArray& bytes, const QString& name, QDate today = kGate,
              std::function<bool(const QString&)> payer = {}) {
  return ReadBuxFile(bytes, TBuxReadContext{name, today, std::move(payer)});
}

TEST(BuxReader, TheNameLetterSetsTheHeadersOfA22FieldFile) {
  const QByteArray bytes = Record(Header(22, {{1, "77"}, {3, "K1"}, {11, "05"}})) + Record(Detail("77", "K1", "5"));
  struct Case {
    const char* name;
    QString kind, letter;  // Field11, Field22 of the header
  } cases[] = {
      {"h190000001001.000", "05", "0"},
      {"V190000001001.000", "01", "1"},
      {"a190000001001.000", "01", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TBuxFile f = Read(bytes, QString("/mail/buh/") + c.name);
    EXPECT_EQ(f.FieldCount, 22);
    ASSERT_EQ(f.Rows.size(), 2);
    EXPECT_EQ(f.Rows[0].size(), 23);
    EXPECT_EQ(f.Rows[0][11], c.kind);
    EXPECT_EQ(f.Rows[0][22], c.letter);
    EXPECT_EQ(f.Rows[1][0], "2");
    EXPECT_EQ(f.Rows[1][11], "0") << "detail lines keep their fields";
    EXPECT_EQ(f.ItemColumns(), 23);
  }

  const TBuxFile f23 = Read(Record(Header(23, {{11, "05"}, {22, "7"}})), "h1.000");
  EXPECT_EQ(f23.FieldCount, 23);
  EXPECT_EQ(f23.Rows[0][11], "05");
  EXPECT_EQ(f23.Rows[0][22], "7") << "a 23-field file is taken as it comes";
}

TEST(BuxReader, AVFileGetsADetailLineForEveryHeaderWithoutOne) {
  const QByteArray bytes = Record(Header(22, {{1, "77"}, {3, "K1"}, {16, "10.5"}})) + Record(Detail("77", "K1", "10.5")) +
                           Record(Header(22, {{1, "77"}, {3, "K2"}, {16, "20.25"}})) +
                           Record(Header(22, {{1, "78"}, {3, "K3"}}));
  const TBuxFile f = Read(bytes, "V190000001001.000");
  ASSERT_EQ(f.Rows.size(), 6);
  const QStringList made = f.Rows[4];
  EXPECT_EQ(made[0], "2");
  EXPECT_EQ(made[1], "77");
  EXPECT_EQ(made[2], "K2");
  for (int k = 3; k <= 12; ++k) EXPECT_EQ(made[k], "0") << k;
  EXPECT_EQ(made[13], "20.25");
  EXPECT_EQ(f.Rows[5][2], "K3");
  EXPECT_EQ(f.Rows[5][13], "0,00") << "an empty sum";

  EXPECT_EQ(Read(bytes, "H190000001001.000").Rows.size(), 4) << "only V files";
}

TEST(BuxReader, A32FieldHeaderSplitsItsReferencesIntoRows) {
  QStringList header = Header(32, {{1, "77"}, {3, "K1"}, {11, "05"}, {27, "3*01.02.2024*15/2"}, {29, "4**9"}});
  const QByteArray bytes = Record(header) + Record(Detail("77", "K1", "1"));
  const TBuxFile f = Read(bytes, "l190000001001.000");
  ASSERT_EQ(f.Rows.size(), 4);
  EXPECT_EQ(f.Rows[0][11], "01");
  const QStringList ref = f.Rows[1];
  EXPECT_EQ(ref.mid(0, 6), (QStringList{"3", "77", "K1", "3", "01.02.2024", "15/2"}));
  EXPECT_EQ(f.Rows[2].mid(0, 6), (QStringList{"3", "77", "K1", "4", "", "9"})) << "parts keep their places";
  EXPECT_EQ(f.Rows[3][0], "2");
  EXPECT_EQ(Read(bytes, "E190000001001.000").Rows[0][11], "05") << "E files keep Field11";

  data::MemTable item;
  FillBuxItemTable(f, item);
  EXPECT_EQ(item.FieldCount(), 28);
  EXPECT_EQ(item.RecordCount(), 4);
  EXPECT_EQ(item.FieldByName("TypeId").AsInteger(), 1);
  EXPECT_EQ(item.FieldByName("Field27").AsString(), "3*01.02.2024*15/2");
  EXPECT_EQ(item.FieldByName("Field27").Size(), 256);
}

TEST(BuxReader, FieldsAreDecodedTrimmedAndCut) {
  const QString longText = QString(250, u'ж');
  const QByteArray bytes = Record(Header(23, {{1, " 77 "}, {7, longText}, {8, "ООО «Ромашка»"}})) + "\r\n" +
                           Record(Detail("77", "K1", "5")) + "\r\n";
  const TBuxFile f = Read(bytes, "h1.000");
  ASSERT_EQ(f.Rows.size(), 3);
  EXPECT_EQ(f.Rows[0][1], "77");
  EXPECT_EQ(f.Rows[0][7], longText.left(200));
  EXPECT_EQ(f.Rows[0][8], "ООО «Ромашка»");
  EXPECT_EQ(f.Rows[1][0], "2") << "a line break between records does no harm";
  EXPECT_EQ(f.Rows[2], QStringList(24, QString())) << "the line break after the last record is one more row";

  data::MemTable table;
  FillBuxMemTable(f, table);
  EXPECT_EQ(table.FieldCount(), 24);
  table.Last();
  EXPECT_TRUE(table.FieldByName("TypeId").IsNull());

  const TBuxFile unterminated = Read(Record(Header(23, {})) + "2\x02" "77\x02K1", "h1.000");
  EXPECT_EQ(unterminated.Rows.last().mid(0, 3), (QStringList{"2", "77", "K1"})) << "the last byte of the file is kept";
}

TEST(BuxReader, AnUnknownLayoutIsRejected) {
  const TBuxFile f = Read(Record(Header(31, {})) + Record(Detail("1", "2", "3")), "h1.000");
  EXPECT_TRUE(f.BadFormat);
  EXPECT_EQ(f.ErrorLine, "Неверный формат файла (разделителей 31)");
  EXPECT_TRUE(f.Rows.isEmpty());
  EXPECT_EQ(f.ItemColumns(), 0);
  EXPECT_TRUE(Read({}, "h1.000").BadFormat);

  EXPECT_THROW(Read(Record(Header(22, {})) + Record(QStringList(30, "1")), "h1.000"), EMailPacketError)
      << "a record longer than the table";
  EXPECT_THROW(Read(Record(Header(22, {})) + Record(QStringList{"x", "1"}), "h1.000"), EMailPacketError)
      << "a type that is no number";
}

TEST(BuxReader, SumsAreRoundedAndPayersMarkedOnlyBeforeMarch2025) {
  const QByteArray bytes =
      Record(Header(22, {{3, "K1"}, {6, "3604000000001"}, {15, "0"}, {16, "150.555"}})) +
      Record(Header(22, {{3, "K2"}, {6, "3604000000002"}, {15, "0"}, {16, "99.5"}})) +
      Record(Header(22, {{3, "K3"}, {6, "3604000000001"}, {15, "1"}, {16, "1.239"}})) +
      Record(Detail("77", "K1", "10.126")) + Record(Detail("77", "K2", "7,555"));
  auto payer = [](const QString& account) { return account == "3604000000001"; };

  const TBuxFile before = Read(bytes, "h1.000", kBeforeGate, payer);
  EXPECT_EQ(before.Rows[0][15], "3");
  EXPECT_EQ(before.Rows[0][16], "150.56");
  EXPECT_EQ(before.Rows[1][15], "0") << "not a treasury payer";
  EXPECT_EQ(before.Rows[1][16], "99.5");
  EXPECT_EQ(before.Rows[2][15], "1") << "another state is left alone";
  EXPECT_EQ(before.Rows[2][16], "1.239");
  EXPECT_EQ(before.Rows[3][13], "10.13");
  EXPECT_EQ(before.Rows[4][13], "7,555") << "not written with a point";
  EXPECT_EQ(before.Notices, (QStringList{"Сумма документа150.555 округлена до:150.56",
                                         "Сумма детальной строки10.126 округлена до:10.13"}));

  const TBuxFile after = Read(bytes, "h1.000", kGate, payer);
  EXPECT_EQ(after.Rows[0][15], "0");
  EXPECT_EQ(after.Rows[0][16], "150.555");
  EXPECT_EQ(after.Rows[3][13], "10.126");
  EXPECT_TRUE(after.Notices.isEmpty());
}

TEST(BuxReader, TheOrganisationCheck) {
  EXPECT_FALSE(BuxRecordNeedsOrgCheck(false, 500, 100)) << "AllBudget off";
  EXPECT_FALSE(BuxRecordNeedsOrgCheck(true, 100, 100));
  EXPECT_FALSE(BuxRecordNeedsOrgCheck(true, "abc", 100));
  EXPECT_FALSE(BuxRecordNeedsOrgCheck(true, QVariant(), 100));
  EXPECT_TRUE(BuxRecordNeedsOrgCheck(true, "500", 100));

  const QVariantList budget{"17", 1, "500", 3, "77", "x", "N-12"};
  EXPECT_EQ(BuxOrgSkipNotice(budget, 100).value_or(""),
            " >>>>  Заявка № N-12 не загружена, т.к. УНК=77 не соответствует требуемому УНК Orvane  = 100 в бюджете 3");
  EXPECT_FALSE(BuxOrgSkipNotice({"17", 2, "500", 3, "77", "x", "N-12"}, 100).has_value()) << "a detail line";
}

}  // namespace
