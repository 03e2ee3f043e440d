#include "adapter/ebook_elements.h"

#include <gtest/gtest.h>

#include <QDir>

#include "common/codec.h"
#include "common/xml_dom.h"
#include "tools/testsupport/testsupport.h"

namespace {

// Runs with a folder of its own as the current folder.
class ClassifierBook : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir_.path()));
  }
  void TearDown() override { QDir::setCurrent(previous_); }
  void writeBook(const QString& body) {
    dir_.write(QString::fromLatin1(kBookFileName),
               win1251::fromUnicode(QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<TBooks>") + body +
                                    QStringLiteral("</TBooks>")));
  }

  testsupport::TempDir dir_;
  QString previous_;
};

TEDocInfo sampleCard(int type) {
  TEDocInfo card;
  card.DocType.DocTypeId = type;
  card.DocType.DocName = QStringLiteral("as given");
  card.DocSource.Domen.DomenId = 22000;
  card.Addressee.Domen.DomenId = 24000;
  card.ViewDoc.ViewCode = 9;
  card.ViewDoc.ViewName = QStringLiteral("view as given");
  card.CountSign = 3;
  return card;
}

const QString kBook = QStringLiteral(
    "<DomenType><DomenTypeItem><DomenCode>24000</DomenCode><DomenName>Казначейство</DomenName></DomenTypeItem>"
    "<DomenTypeItem><DomenCode>22000</DomenCode><DomenName>Организация</DomenName></DomenTypeItem></DomenType>"
    "<EDocType><EDocTypeItem><EDocCode>1</EDocCode><EDocName>Платёжное поручение</EDocName><DateBegin>01.01.2000</DateBegin>"
    "</EDocTypeItem><EDocTypeItem><EDocCode>1</EDocCode><EDocName>second</EDocName></EDocTypeItem></EDocType>"
    "<EDocView><EDocViewItem><ViewCode>1</ViewCode><ViewName>Просмотр</ViewName><ExecCode>   </ExecCode></EDocViewItem>"
    "<EDocViewItem><ViewCode>4</ViewCode><ViewName>Таблица</ViewName><ExecCode> table.exe</ExecCode></EDocViewItem></EDocView>"
    "<EDocDetail><EDocDetailItem><EDocCode>1</EDocCode><ViewCode>1</ViewCode><CountSign>2</CountSign></EDocDetailItem>"
    "<EDocDetailItem><EDocCode>31</EDocCode><ViewCode>4</ViewCode><CountSign>1</CountSign></EDocDetailItem></EDocDetail>");

TEST_F(ClassifierBook, WithoutABookTheCardStaysAsGiven) {
  TEDocInfo card = sampleCard(1);
  const QByteArray before = card.SaveToString();
  FillCardFromBooks(card);
  EXPECT_EQ(card.SaveToString(), before);
}

TEST_F(ClassifierBook, FillsNamesAndDetailsFirstEntryWins) {
  writeBook(kBook);
  TEDocInfo card = sampleCard(1);
  FillCardFromBooks(card);
  EXPECT_EQ(card.DocType.DocName, QStringLiteral("Платёжное поручение"));
  EXPECT_EQ(card.DocSource.Domen.DomenName(), QStringLiteral("Организация"));
  EXPECT_EQ(card.Addressee.Domen.DomenName(), QStringLiteral("Казначейство"));
  EXPECT_EQ(card.ViewDoc.ViewCode, 1);
  EXPECT_EQ(card.CountSign, 2);
  EXPECT_EQ(card.ViewDoc.ViewName, QStringLiteral("Просмотр"));  // ExecCode of blanks only

  TEDocInfo table = sampleCard(31);
  FillCardFromBooks(table);
  EXPECT_EQ(table.DocType.DocName, QStringLiteral("as given"));
  EXPECT_EQ(table.ViewDoc.ViewName, QStringLiteral(" table.exe"));  // taken untrimmed

  TEDocInfo fresh;  // DocTypeId -1 matches no kind
  fresh.ViewDoc.ViewCode = 77;
  FillCardFromBooks(fresh);
  EXPECT_TRUE(fresh.DocType.DocName.isEmpty());
  EXPECT_EQ(fresh.CountSign, 1);
}

TEST_F(ClassifierBook, BookReadsBackAsWritten) {
  writeBook(kBook);
  TBooks book;
  book.LoadFromFile(QString::fromLatin1(kBookFileName));
  ASSERT_EQ(book.EDocType.count(), 2);
  EXPECT_EQ(book.EDocType[0]->DateBegin, QStringLiteral("01.01.2000"));
  EXPECT_EQ(book.DomenType.count(), 2);
  EXPECT_EQ(book.EDocView.count(), 2);
  ASSERT_EQ(book.EDocDetail.count(), 2);
  EXPECT_EQ(book.EDocDetail[1]->ViewCode, 4);
  const QByteArray text = SerializeObject(book, kXmlDeclaration);
  EXPECT_TRUE(text.startsWith(QByteArray(kXmlDeclaration) + "\r\n<TBooks>\r\n\t<DomenType>\r\n\t\t<DomenTypeItem>\r\n\t\t\t<DomenCode>24000</DomenCode>"));
  TBooks again;
  ASSERT_TRUE(DeserializeObject(again, text));
  EXPECT_EQ(SerializeObject(again, kXmlDeclaration), text);
}

}  // namespace
