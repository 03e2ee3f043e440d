// The viewer's command line, its routes and stylesheets, registers and dBase tables, through
// the logic of its window, on containers made by the real adapter library.
#include "viewer/viewer_logic.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <memory>

#include "common/codec.h"
#include "common/program_folder.h"
#include "common/vossel.h"
#include "common/work_folder.h"
#include "common/xml_dom.h"
#include "common/xml_service.h"
#include "tools/testsupport/adapter_library.h"
#include "tools/testsupport/testsupport.h"
#include "viewer/dbf_table.h"
#include "viewer/test_dbf.h"

namespace {

using lumbrel::DocumentRoute;
using lumbrel::ViewerLogic;
using Card = testsupport::EnvelopeCard;

class Viewer : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadAdapterLibrary(testsupport::BinDir() + QStringLiteral("/libvossel.so"));
    ASSERT_TRUE(AdapterLibrary().loaded());
    SetProgramFolder(program.path());
    QDir().mkpath(folder());
  }
  void TearDown() override {
    SetProgramFolder(QString());
    FreeAdapterLibrary();
  }

  // Containers lie in a folder with blanks in its name, as the working folder may have.
  QString folder() const { return docs.path() + QStringLiteral("/my docs"); }

  QString container(const QString& name, const QByteArray& data, const Card& card = {}, const QString& attachment = {}) const {
    const QString path = folder() + u'/' + name;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    const QByteArray envelope = testsupport::MakeEnvelope(card, attachment.isEmpty() ? name : attachment, data);
    f.write(testsupport::WithSignatures(envelope, testsupport::SignedFixture(), 2));
    return path;
  }

  QStringList tableFiles() const {
    return QDir(folder()).entryList({QStringLiteral("*.DBF")}, QDir::Files | QDir::CaseSensitive, QDir::Name);
  }

  void writeProgramFile(const QString& name, const QByteArray& bytes) const {
    QDir().mkpath(QFileInfo(program.file(name)).absolutePath());
    program.write(name, bytes);
  }

  testsupport::TempDir program;
  testsupport::TempDir docs;
};

int rowCount(const QByteArray& packet) { return int(packet.count("<ROW ")); }

TEST_F(Viewer, SwitchValueOfTheFirstParameterHoldingIt) {
  const struct {
    QStringList parameters;
    std::optional<QString> value;
  } rows[] = {
      {{QStringLiteral("-FI/a/b.xml")}, QStringLiteral("/a/b.xml")},
      {{QStringLiteral("x"), QStringLiteral("-FI/my docs/a b.xml###"), QStringLiteral("-FI/c")},
       QStringLiteral("/my docs/a b.xml###")},
      {{QStringLiteral("a-FIb")}, QStringLiteral("Ib")},
      {{QStringLiteral("-fi/a")}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const auto& row : rows)
    EXPECT_EQ(lumbrel::GetSwitchValue(QStringLiteral("-FI"), row.parameters), row.value)
        << row.parameters.join(u' ').toStdString();
}

TEST_F(Viewer, SuffixesSetTheProgramState) {
  const QString path = container(QStringLiteral("a b.xml"), "plain text", Card{}, QStringLiteral("a.txt"));
  const struct {
    QString suffix;
    bool landscape;
    int zoom;
    QString saveFolder;
  } rows[] = {{QString(), false, 100, QString()},
              {QStringLiteral("###"), true, 100, QString()},
              {QStringLiteral("#+#"), false, 93, QString()},
              {QStringLiteral("#++/out dir/"), false, 100, QStringLiteral("/out dir/")}};
  ViewerLogic logic;
  for (const auto& row : rows) {
    const DocumentRoute route = logic.ShowDocument(path + row.suffix);
    EXPECT_EQ(route.containerPath, path) << row.suffix.toStdString();
    EXPECT_EQ(logic.Landscape, row.landscape) << row.suffix.toStdString();
    EXPECT_EQ(logic.ReportZoom, row.zoom) << row.suffix.toStdString();
    EXPECT_EQ(logic.SaveFolder, row.saveFolder) << row.suffix.toStdString();
    EXPECT_EQ(logic.Caption, QStringLiteral("Просмотр ЭД [файл - a.txt]"));
    EXPECT_EQ(route.kind, DocumentRoute::Kind::Transform);
  }
}

TEST_F(Viewer, PreparedReportRoute) {
  const QString path = container(QStringLiteral("rep.xml"), "QRP pages", Card{}, QStringLiteral("report.qrp"));
  ViewerLogic logic;
  for (const auto& [suffix, landscape, zoom] :
       {std::tuple{"###", true, 100}, std::tuple{"#+#", false, 93}, std::tuple{"", false, 100}}) {
    const DocumentRoute route = logic.ShowDocument(path + QLatin1String(suffix));
    EXPECT_EQ(route.kind, DocumentRoute::Kind::Report) << suffix;
    EXPECT_EQ(route.containerPath, path);
    EXPECT_TRUE(route.xml.isEmpty());
    EXPECT_EQ(logic.Landscape, landscape) << suffix;
    EXPECT_EQ(logic.ReportZoom, zoom) << suffix;
  }
}

TEST_F(Viewer, StyleSheetOfTheKind) {
  const QString absolute = docs.file(QStringLiteral("invoice.xslt"));
  docs.write(QStringLiteral("invoice.xslt"), "invoice-sheet");
  writeProgramFile(QStringLiteral("lumbrel.ini"),
                   "[XSLFile]\r\ndbf=XSL\\table.xslt\r\nTXData=.\\sub\\tx.xslt\r\nInvoice=" + absolute.toUtf8() + "\r\n");
  writeProgramFile(QStringLiteral("XSL/table.xslt"), "dbf-sheet");
  writeProgramFile(QStringLiteral("sub/tx.xslt"), "tx-sheet");
  writeProgramFile(QStringLiteral("XSL/BLRWBL.xslt"), "waybill-sheet");
  writeProgramFile(QStringLiteral("XSL/.xslt"), "plain-sheet");
  const QByteArray invoice = "<?xml version=\"1.0\"?><Invoice><Sum>1</Sum></Invoice>";
  const QByteArray table = lumbrel_test::NumberedDbf(2);
  const struct {
    const char* name;
    QString path;
    const char* kind;
    QByteArray xsl;
  } rows[] = {
      {"text of no kind", container(QStringLiteral("a.xml"), "plain", Card{}, QStringLiteral("a.txt")), "", "plain-sheet"},
      {"own kind, absolute path", container(QStringLiteral("b.xml"), invoice), "Invoice", "invoice-sheet"},
      {"own kind over the register's", container(QStringLiteral("c.xml"), invoice, Card{}, QStringLiteral("SPFR01.xml")),
       "Invoice", "invoice-sheet"},
      {"register", container(QStringLiteral("d.xml"), "line", Card{}, QStringLiteral("SPFR01.txt")), "TXData", "tx-sheet"},
      {"table", container(QStringLiteral("e.xml"), table, Card{}, QStringLiteral("t.dbf")), "dbf", "dbf-sheet"},
      {"waybill kind", container(QStringLiteral("f.xml"), invoice, Card{.kind = 235}), "BLRWBL", "waybill-sheet"},
      {"own kind without a file", container(QStringLiteral("g.xml"), "<Other/>"), "Other", ""},
  };
  for (const auto& row : rows) {
    ViewerLogic logic;
    const DocumentRoute route = logic.ShowDocument(row.path);
    EXPECT_EQ(route.styleKind, QLatin1String(row.kind)) << row.name;
    EXPECT_EQ(route.xsl, row.xsl) << row.name;
  }
  EXPECT_EQ(ViewerLogic().StyleSheetPath(QString()), program.path() + QStringLiteral("/XSL/.xslt"));
  EXPECT_EQ(ViewerLogic().StyleSheetPath(QStringLiteral("TXData")), program.path() + QStringLiteral("/sub/tx.xslt"));

  // Without the settings file there is no stylesheet at all.
  QFile::remove(program.file(QStringLiteral("lumbrel.ini")));
  ViewerLogic logic;
  const DocumentRoute route = logic.ShowDocument(rows[3].path);
  EXPECT_EQ(route.styleKind, QStringLiteral("TXData"));
  EXPECT_TRUE(route.xsl.isEmpty());
  EXPECT_TRUE(lumbrel::ReadFileText(program.file(QStringLiteral("none.xslt"))).isEmpty());
}

TEST_F(Viewer, DebugSwitchFileKeepsThePrintDocument) {
  const QString work = GetWorkFolder();
  const QString path = container(QStringLiteral("r.xml"), "one\r\ntwo", Card{}, QStringLiteral("SPFR01.txt"));
  QFile::remove(work + QStringLiteral("eXML_ansi.XML"));
  ViewerLogic().ShowDocument(path);
  EXPECT_FALSE(QFile::exists(work + QStringLiteral("eXML_ansi.XML")));
  QFile(work + QStringLiteral("SAVE_XML.999")).open(QIODevice::WriteOnly);
  ViewerLogic logic;
  const DocumentRoute route = logic.ShowDocument(path);
  QFile copy(work + QStringLiteral("eXML_ansi.XML"));
  ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
  const QByteArray written = copy.readAll();
  EXPECT_TRUE(written.contains("<TEXT>one\r\ntwo</TEXT>"));
  EXPECT_EQ(written, logic.Document().GetPrintXml());
  EXPECT_TRUE(route.xml.contains("<TXData>"));
  QFile::remove(work + QStringLiteral("SAVE_XML.999"));
  QFile::remove(work + QStringLiteral("eXML_ansi.XML"));
}

TEST_F(Viewer, RegistersAndDirectories) {
  const QByteArray lines = win1251::fromUnicode(u"Иванов 100\r\nПетров 200\r\nИтого 300");
  QByteArray envelope = testsupport::MakeEnvelope(Card{.number = QStringLiteral("7"), .senderOrg = QStringLiteral("Фонд соцзащиты")},
                                                 QStringLiteral("SPFR0107.txt"), lines);
  envelope = testsupport::AddTag(envelope, "<Note>first#second</Note>");
  const QString path = folder() + QStringLiteral("/reg.xml");
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(envelope);
  f.close();

  ViewerLogic logic;
  const DocumentRoute route = logic.ShowDocument(path);
  EXPECT_EQ(route.styleKind, QStringLiteral("TXData"));
  const auto doc = XmlDocument::parse(route.xml);
  ASSERT_TRUE(doc) << route.xml.constData();
  const XmlNode* tx = FindXMLElem(doc->root(), QStringLiteral("TXData"), true);
  ASSERT_TRUE(tx);
  EXPECT_EQ(FindXMLElem(tx, QStringLiteral("Addressee"), false)->text(), QStringLiteral("ГУ «Школа № 5»"));
  const std::vector<XmlNode*> titles = FindXMLElem(tx, QStringLiteral("Shs"), false)->childElements();
  ASSERT_EQ(titles.size(), 4u);
  const auto line = [](const XmlNode* e) { return FindXMLElem(e, QStringLiteral("Lines"), false)->text(); };
  EXPECT_EQ(line(titles[0]), QStringLiteral("РЕЕСТР "));
  EXPECT_EQ(line(titles[2]), QStringLiteral("№ 7 от  01.02.2026"));
  EXPECT_EQ(line(titles[3]), QStringLiteral("Фонд соцзащиты"));
  const std::vector<XmlNode*> text = FindXMLElem(tx, QStringLiteral("Txs"), false)->childElements();
  ASSERT_EQ(text.size(), 3u);
  EXPECT_EQ(text[0]->name(), QStringLiteral("TR"));
  EXPECT_EQ(line(text[2]), QStringLiteral("Итого 300"));
  const XmlNode* notes = FindXMLElem(doc->root(), QStringLiteral("Notes"), true);
  ASSERT_TRUE(notes);
  EXPECT_EQ(notes->childElements().size(), 2u);
  EXPECT_EQ(line(notes->childElements()[1]), QStringLiteral("second"));

  const QString directory = container(QStringLiteral("dir.xml"), "a", Card{}, QStringLiteral("SPFS0107.txt"));
  const DocumentRoute second = logic.ShowDocument(directory);
  EXPECT_TRUE(second.xml.contains(win1251::fromUnicode(u"<Sh><Lines>СПРАВОЧНИК получателей средств ФСЗН</Lines></Sh>")));
  EXPECT_TRUE(second.xml.contains("<Txs><TS><Lines>a</Lines></TS></Txs>"));
}

TEST_F(Viewer, TableAsDataPacketWithItsSignatures) {
  const QByteArray table = lumbrel_test::MakeDbf(
      {{"NAME", 'C', 10}, {"SUM", 'N', 9, 2}, {"DAY", 'D', 8}, {"OK", 'L', 1}}, 2, [](quint32 r, std::size_t c) {
        static const QByteArray v[2][4] = {{"\x8F\xA5\xE2\xE0\xAE\xA2", "5.10", "20260131", "T"}, {"B", "-1", "", "N"}};
        return v[r][c];
      });
  const QString path = container(QStringLiteral("report01.dbf"), table);
  ViewerLogic logic;
  const DocumentRoute route = logic.ShowDocument(path);
  EXPECT_EQ(logic.Kind, QStringLiteral("dbf"));
  EXPECT_EQ(logic.Caption, QStringLiteral("Просмотр ЭД [файл - report01.dbf]"));
  EXPECT_TRUE(
      route.xml.startsWith("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                           "<FIELD attrname=\"NAME\" fieldtype=\"string\" WIDTH=\"10\"/>"));
  EXPECT_TRUE(
      route.xml.contains("<ROW NAME=\"" + win1251::fromUnicode(u"Петров") + "\" SUM=\"5.10\" DAY=\"20260131\" OK=\"TRUE\"/>"))
      << route.xml.constData();
  EXPECT_TRUE(route.xml.endsWith("</Signs>\r\n</DATAPACKET>"));
  const auto doc = XmlDocument::parse(route.xml);
  ASSERT_TRUE(doc);
  const std::vector<XmlNode*> children = doc->root()->childElements();
  ASSERT_EQ(children.size(), 3u);
  EXPECT_EQ(children[0]->name(), QStringLiteral("METADATA"));
  EXPECT_EQ(children[1]->name(), QStringLiteral("ROWDATA"));
  EXPECT_EQ(children[2]->name(), QStringLiteral("Signs"));
  EXPECT_EQ(children[2]->childElements().size(), 2u);
  EXPECT_TRUE(tableFiles().isEmpty()) << tableFiles().join(u' ').toStdString();

  // ViewCode 4 takes the table route unless the name is a workbook's.
  const QString coded = container(QStringLiteral("coded.xml"), table, Card{.viewCode = 4}, QStringLiteral("data.bin"));
  EXPECT_EQ(rowCount(ViewerLogic().ShowDocument(coded).xml), 2);
  const QString book = container(QStringLiteral("book.xml"), "PK", Card{.viewCode = 4}, QStringLiteral("book.xlsx"));
  ViewerLogic bookLogic;
  EXPECT_TRUE(bookLogic.ShowDocument(book).xml.contains("<EDocument>"));
  EXPECT_TRUE(bookLogic.Kind.isEmpty());
}

TEST_F(Viewer, LargeTableShownInTwoRuns) {
  // One character field in code page 866 and no language driver, so that the second run reads
  // the driver the first run wrote.
  const QByteArray table = lumbrel_test::MakeDbf({{"NAME", 'C', 8}}, 3501, [](quint32 r, std::size_t) {
    return r == 3500 ? QByteArray("\x8F\xA5\xE2\xE0\xAE\xA2") : QByteArray::number(r);
  });
  const QString path = container(QStringLiteral("report01.dbf"), table);

  ViewerLogic first;
  const DocumentRoute one = first.ShowDocument(path);
  EXPECT_EQ(rowCount(one.xml), 3500);
  EXPECT_TRUE(first.Caption.endsWith(QStringLiteral("] part1")));
  EXPECT_EQ(tableFiles(), QStringList{QStringLiteral("reportp2.DBF")});
  QFile half(folder() + QStringLiteral("/reportp2.DBF"));
  ASSERT_TRUE(half.open(QIODevice::ReadOnly));
  const QByteArray second = half.readAll();
  half.close();
  EXPECT_EQ(quint8(second[29]), lumbrel::kDbfRussianDos);
  EXPECT_EQ(qFromLittleEndian<quint32>(second.constData() + 4), 1u);
  EXPECT_EQ(second.size(), 32 + 32 + 1 + 9 + 1);
  EXPECT_EQ(second.back(), '\x1A');

  ViewerLogic next;
  const DocumentRoute two = next.ShowDocument(path);
  EXPECT_EQ(rowCount(two.xml), 1);
  EXPECT_TRUE(two.xml.contains(win1251::fromUnicode(u"<ROW NAME=\"Петров\"/>")));
  EXPECT_TRUE(next.Caption.endsWith(QStringLiteral("] part2")));
  EXPECT_TRUE(tableFiles().isEmpty());
}

TEST_F(Viewer, CountsAboveSixteenBits) {
  const QString path = container(QStringLiteral("big.dbf"), lumbrel_test::NumberedDbf(70000));
  const DocumentRoute one = ViewerLogic().ShowDocument(path);
  EXPECT_EQ(rowCount(one.xml), 3500);
  const DocumentRoute two = ViewerLogic().ShowDocument(path);
  EXPECT_EQ(rowCount(two.xml), 66500);
  EXPECT_TRUE(two.xml.contains("<ROW NR=\"70000\"/></ROWDATA>"));
  EXPECT_TRUE(tableFiles().isEmpty());
}

TEST_F(Viewer, TableFileNamesBesideTheContainer) {
  const QByteArray table = lumbrel_test::NumberedDbf(3501);
  const struct {
    const char* container;
    const char* half;
  } rows[] = {{"abcdef.dbf", "abcdefp2.DBF"}, {"abcde.dbf", "abcde_p2.DBF"},    {"abcd.dbf", "abcd__p2.DBF"},
              {"abc.dbf", "abc___p2.DBF"},    {"report01.dbf", "reportp2.DBF"}, {"ab", "abp2.DBF"}};
  for (const auto& row : rows) {
    const QString path = container(QLatin1String(row.container), table, Card{}, QStringLiteral("t.dbf"));
    ViewerLogic().ShowDocument(path);
    EXPECT_EQ(tableFiles(), QStringList{QLatin1String(row.half)}) << row.container;
    ViewerLogic().ShowDocument(path);
    EXPECT_TRUE(tableFiles().isEmpty()) << row.container;
  }
}

TEST_F(Viewer, DamagedTablesLeaveNothingBehind) {
  const QByteArray good = lumbrel_test::NumberedDbf(10);
  const QString path = container(QStringLiteral("cut.dbf"), good.left(good.size() - 20));
  ViewerLogic logic;
  EXPECT_THROW(logic.ShowDocument(path), lumbrel::EDbfError);
  EXPECT_TRUE(tableFiles().isEmpty());
  // A container named like the table's second half is never taken for it.
  const QString clash = container(QStringLiteral("abcdefp2.DBF"), good, Card{}, QStringLiteral("t.dbf"));
  EXPECT_THROW(logic.ShowDocument(clash), lumbrel::EDbfError);
  EXPECT_TRUE(QFile::exists(clash));
  EXPECT_TRUE(logic.DbfToXml(folder() + QStringLiteral("/missing.dbf")).isEmpty());
}

}  // namespace
