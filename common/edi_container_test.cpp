// The two-file container, packed by the real adapter library.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "common/codec.h"
#include "common/edi_container.h"
#include "common/file_errors.h"
#include "tools/testsupport/testsupport.h"

namespace {

class EDIContainer : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(lib.loaded()); }

  QByteArray unpack(const QString& packed) const {
    QByteArray in = packed.toLatin1(), out;
    QBuffer source(&in), dest(&out);
    source.open(QIODevice::ReadOnly);
    dest.open(QIODevice::WriteOnly);
    lib.CSMimeDecodeAndUnpack(source, dest);
    return out;
  }

  // The four values of a written container, in their order.
  QStringList values(const QByteArray& xml) const {
    static const QRegularExpression element(QStringLiteral("<(FileName1|Data1|FileName2|Data2)>([^<]*)</\\1>"));
    QStringList out;
    for (auto it = element.globalMatch(QString::fromLatin1(xml)); it.hasNext();) out << it.next().captured(2);
    return out;
  }

  Vossel lib{testsupport::BinDir() + QStringLiteral("/libvossel.so")};
  testsupport::TempDir dir;
};

TEST_F(EDIContainer, PacksBothFilesBesideTheFirst) {
  const QByteArray waybill = win1251::fromUnicode(u"<ТТН>накладная</ТТН>");
  const QByteArray answer = QByteArray("<Answer/>").repeated(1000);
  dir.write(QStringLiteral("ttn.xml"), waybill);
  dir.write(QStringLiteral("ответ.xml"), answer);
  QString written;
  MakeEDIContainer(dir.file(QStringLiteral("ttn.xml")), dir.file(QStringLiteral("ответ.xml")), QString(), written, lib);
  EXPECT_EQ(written, dir.file(QStringLiteral("_ttn.xml")));
  const QByteArray xml = dir.read(QStringLiteral("_ttn.xml"));
  EXPECT_TRUE(xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<EDI>\r\n\t<FileName1>")) << xml.left(80).toStdString();
  EXPECT_TRUE(xml.endsWith("</Data2>\r\n</EDI>"));
  EXPECT_TRUE(xml.contains("</FileName1>\r\n\t<Data1>"));
  EXPECT_TRUE(xml.contains("</Data1>\r\n\t<FileName2>"));
  EXPECT_TRUE(xml.contains("</FileName2>\r\n\t<Data2>"));
  const QStringList v = values(xml);
  ASSERT_EQ(v.size(), 4);
  EXPECT_EQ(unpack(v[0]), QByteArray("ttn.xml"));
  EXPECT_EQ(unpack(v[1]), waybill);
  EXPECT_EQ(unpack(v[2]), win1251::fromUnicode(u"ответ.xml"));
  EXPECT_EQ(unpack(v[3]), answer);
  // Nothing but the two files and the container is left in the folder.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 3);
}

TEST_F(EDIContainer, EmptyFilesGiveThePackedEmptyInput) {
  dir.write(QStringLiteral("a.xml"), {});
  dir.write(QStringLiteral("b.xml"), {});
  QString written, packedEmpty;
  MakeEDIContainer(dir.file(QStringLiteral("a.xml")), dir.file(QStringLiteral("b.xml")), dir.file(QStringLiteral("out.xml")),
                   written, lib);
  EXPECT_EQ(written, dir.file(QStringLiteral("out.xml")));
  PackText(QString(), packedEmpty, lib);
  EXPECT_FALSE(packedEmpty.isEmpty());
  const QStringList v = values(dir.read(QStringLiteral("out.xml")));
  ASSERT_EQ(v.size(), 4);
  EXPECT_EQ(v[1], packedEmpty);
  EXPECT_EQ(v[3], packedEmpty);
}

TEST_F(EDIContainer, AMissingInputWritesNothing) {
  dir.write(QStringLiteral("ttn.xml"), "<TTN/>");
  dir.write(QStringLiteral("_ttn.xml"), "older container");
  for (const auto& [first, second] : {std::pair{QStringLiteral("ttn.xml"), QStringLiteral("missing.xml")},
                                      std::pair{QStringLiteral("missing.xml"), QStringLiteral("ttn.xml")}}) {
    QString written = QStringLiteral("old");
    EXPECT_THROW(MakeEDIContainer(dir.file(first), dir.file(second), QString(), written, lib), EFOpenError);
    EXPECT_TRUE(written.isEmpty());
  }
  EXPECT_EQ(dir.read(QStringLiteral("_ttn.xml")), QByteArray("older container"));
  EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("_missing.xml"))));
  // An output that cannot be created is a file error as well.
  QString written;
  EXPECT_THROW(MakeEDIContainer(dir.file(QStringLiteral("ttn.xml")), dir.file(QStringLiteral("ttn.xml")),
                                dir.file(QStringLiteral("no-folder/out.xml")), written, lib),
               EFCreateError);
  EXPECT_TRUE(written.isEmpty());
}

TEST_F(EDIContainer, AnExistingOutputIsReplacedKeepingItsMode) {
  dir.write(QStringLiteral("ttn.xml"), "<TTN/>");
  dir.write(QStringLiteral("answer.xml"), "<A/>");
  dir.write(QStringLiteral("_ttn.xml"), QByteArray("a much longer older container ").repeated(100));
  QFile::setPermissions(dir.file(QStringLiteral("_ttn.xml")), QFile::ReadOwner | QFile::WriteOwner);
  QString written;
  MakeEDIContainer(dir.file(QStringLiteral("ttn.xml")), dir.file(QStringLiteral("answer.xml")), QString(), written, lib);
  const QByteArray xml = dir.read(QStringLiteral("_ttn.xml"));
  EXPECT_TRUE(xml.startsWith("<?xml")) << xml.left(40).toStdString();
  EXPECT_FALSE(xml.contains("older"));
  const QFile::Permissions mode = QFile::permissions(written);
  EXPECT_TRUE(mode & QFile::WriteOwner);
  EXPECT_FALSE(mode & (QFile::ReadGroup | QFile::ReadOther)) << "the replaced file's mode 0600 is kept";
}

TEST(EDIContainerWithoutLibrary, ValuesStayEmptyAndTheContainerIsWritten) {
  testsupport::TempDir dir;
  dir.write(QStringLiteral("a.xml"), "a");
  dir.write(QStringLiteral("b.xml"), "b");
  const Vossel none;
  QString written;
  MakeEDIContainer(dir.file(QStringLiteral("a.xml")), dir.file(QStringLiteral("b.xml")), QString(), written, none);
  EXPECT_EQ(dir.read(QStringLiteral("_a.xml")),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<EDI>\r\n\t<FileName1></FileName1>\r\n\t<Data1></Data1>"
            "\r\n\t<FileName2></FileName2>\r\n\t<Data2></Data2>\r\n</EDI>");
}

}  // namespace
