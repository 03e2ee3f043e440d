// The programs' signature list, read from what the adapter library extracts from a signed
// envelope, and its display lines in both flavours.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QProcess>

#include "common/codec.h"
#include "common/edoc_elements.h"
#include "common/sign_list.h"
#include "common/vossel.h"
#include "tools/testsupport/testsupport.h"

namespace {

QByteArray fixture() {
  QFile f(testsupport::SourceDir() + QStringLiteral("/common/testdata/two_signatures.xml"));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString libraryPath() { return testsupport::BinDir() + QStringLiteral("/libvossel.so"); }

// The signature-list XML the library writes for the fixture envelope.
QByteArray extractedSigns() {
  const Vossel lib(libraryPath());
  QByteArray doc = fixture(), out;
  QBuffer source(&doc), dest(&out);
  source.open(QIODevice::ReadOnly);
  dest.open(QIODevice::WriteOnly);
  lib.CSExtractSignsFromXMLEDoc(source, dest);
  return out;
}

class SignList : public ::testing::Test {
 protected:
  void TearDown() override { signlist::SetSignListMainProgram(false); }

  signlist::TSignInfo load(const QByteArray& bytes) {
    signlist::TSignInfo info;
    QByteArray copy = bytes;
    QBuffer stream(&copy);
    stream.open(QIODevice::ReadOnly);
    info.LoadFromStream(stream);
    return info;
  }
};

TEST_F(SignList, ReadsTheLibrarysListWithTheCertificates) {
  const QByteArray signs = extractedSigns();
  ASSERT_FALSE(signs.isEmpty());
  ASSERT_TRUE(signs.contains("<PublicKeyId>alice</PublicKeyId>")) << "the library writes the key id the readers skip";
  signlist::TSignInfo info = load(signs);
  ASSERT_EQ(info.Signs.count(), 2);
  const signlist::SignItem& first = *info.Signs[0];
  EXPECT_EQ(first.SignDate, QStringLiteral("04.03.2026 05:06:07"));
  EXPECT_EQ(first.Signature, QStringLiteral("MEUCIQDsign1"));
  EXPECT_EQ(first.KeyName, QStringLiteral("alice"));
  EXPECT_EQ(first.URI, QStringLiteral("#CommonBox"));
  EXPECT_EQ(first.Certificate.SerialNumber, QStringLiteral("01AF"));
  EXPECT_EQ(first.Certificate.StartTime, QStringLiteral("01.01.2026"));
  EXPECT_EQ(first.Certificate.FinishTime, QStringLiteral("31.12.2027"));
  EXPECT_EQ(first.Certificate.OwnerId, QStringLiteral("alice"));
  EXPECT_EQ(first.Certificate.OwnerPosition, QStringLiteral("Главный бухгалтер"));
  EXPECT_EQ(first.Certificate.OrgUNP, QStringLiteral("190000001"));
  EXPECT_EQ(first.Certificate.Organization, QStringLiteral("Отдел образования"));
  EXPECT_TRUE(info.Signs[1]->Certificate.Organization.isEmpty());

  QStringList lines;
  info.GetSignLines(lines);
  const QStringList expected = {
      QStringLiteral(" ЭЦП: MEUCIQDsign1"),
      QStringLiteral(" 04.03.2026 05:06:07 Иванова Анна Петровна Главный бухгалтер"),
      QStringLiteral(" ГУ «Школа № 5»Отдел образования"),
      QString(),
      QStringLiteral(" ЭЦП: MEUCIQDsign2"),
      QStringLiteral(" 05.03.2026 10:11:12 Петров Олег Руководитель"),
      QStringLiteral(" ГУ «Школа № 5»"),
      QString()};
  EXPECT_EQ(lines, expected);

  // The library's own classes of the same names live beside these in the program.
  ::TSignInfo library;
  library.LoadFromStream(fixture());
  ASSERT_EQ(library.Signs.count(), 2);
  EXPECT_EQ(library.Signs[0]->Certificate.PublicKeyId, QStringLiteral("alice"));
}

TEST_F(SignList, TheMainProgramsShorterLines) {
  signlist::SetSignListMainProgram(true);
  signlist::TSignInfo info = load(extractedSigns());
  ASSERT_EQ(info.Signs.count(), 2);
  EXPECT_TRUE(info.Signs[0]->Certificate.Organization.isEmpty()) << "the older certificate has no Organization";
  QStringList lines;
  info.GetSignLines(lines);
  EXPECT_EQ(lines, QStringList({QStringLiteral(" ЭЦП: MEUCIQDsign1"), QStringLiteral(" 04.03.2026 05:06:07 Иванова Анна Петровна"),
                                QStringLiteral(" ГУ «Школа № 5»"), QString(), QStringLiteral(" ЭЦП: MEUCIQDsign2"),
                                QStringLiteral(" 05.03.2026 10:11:12 Петров Олег"), QStringLiteral(" ГУ «Школа № 5»"), QString()}));
}

TEST_F(SignList, NoSignaturesAndNoList) {
  QStringList lines = {QStringLiteral("old")};
  signlist::TSignInfo empty = load("<?xml version=\"1.0\" encoding=\"windows-1251\"?><TSignInfo><Signs/></TSignInfo>");
  empty.GetSignLines(lines);
  EXPECT_TRUE(lines.isEmpty());

  signlist::TSignInfo info = load(extractedSigns());
  ASSERT_EQ(info.Signs.count(), 2);
  for (const QByteArray& other : {QByteArray("no xml"), QByteArray("<Other><Signs><SignItem/></Signs></Other>"), QByteArray()}) {
    QByteArray copy = other;
    QBuffer stream(&copy);
    stream.open(QIODevice::ReadOnly);
    info.LoadFromStream(stream);
    EXPECT_EQ(info.Signs.count(), 2);
  }
  // The first TSignInfo counts, also inside another element; unknown elements are skipped.
  signlist::TSignInfo nested = load(
      "<Wrap><TSignInfo><Extra>1</Extra><Signs><SignItem><SignDate>01.01.2026 00:00:00</SignDate><Unknown/></SignItem>"
      "<Note/></Signs></TSignInfo><TSignInfo><Signs><SignItem/><SignItem/></Signs></TSignInfo></Wrap>");
  ASSERT_EQ(nested.Signs.count(), 1);
  EXPECT_EQ(nested.Signs[0]->SignDate, QStringLiteral("01.01.2026 00:00:00"));
}

TEST(SignListLinkage, TheLibraryCarriesNoneOfTheProgramsList) {
  QProcess nm;
  nm.start(QStringLiteral("nm"), {QStringLiteral("-C"), libraryPath()});
  ASSERT_TRUE(nm.waitForFinished(30000));
  const QByteArray symbols = nm.readAllStandardOutput();
  ASSERT_FALSE(symbols.isEmpty());
  EXPECT_FALSE(symbols.contains("signlist::")) << "libvossel.so links the programs' signature list";
}

}  // namespace
