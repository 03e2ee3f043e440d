#include "framework/sxml_loader.h"

#include <gtest/gtest.h>

#include "framework/sib_sql_list.h"
#include "tools/testsupport/testsupport.h"

namespace {
QString u(const char* s) { return QString::fromUtf8(s); }

// A contract with its stages, both memory-only.
struct Contract {
  TSIBSqlList list;
  data::MemTable head, stages;
  TSIBSQLItem* h;
  TSIBSQLItem* s;
  TSXMLLoader loader;
  TXMLDocument work, shablon;
  QStringList gets, errors;
  Contract() {
    h = list.Items.Add();
    h->DisplayName = "Head";
    h->KeyName = "ID";
    h->OpenOptions = ooFromList | ooChild;
    h->AddFields << "ID, N, 0" << "NUM, C, 20" << "SUMMA, F, 0";
    h->SetMemTable(&head);
    s = h->Items.Add();
    s->DisplayName = "Stages";
    s->KeyName = "ID";
    s->MasterId = "HEAD_ID";
    s->OpenOptions = ooFromList;
    s->AddFields << "ID, N, 0" << "HEAD_ID, N, 0" << "NAME, C, 40";
    s->SetMemTable(&stages);
    loader.SIBList = &list;
    loader.XMLDocWork = &work;
    loader.XMLShablon = &shablon;
    loader.ListXmlShablon = QStringList{
        "<?xml version=\"1.0\" encoding=\"windows-1251\"?>",
        "<Contract type=\"row\" itemname=\"Head\" rownum=\"0\">",
        "  <Num type=\"data\" itemname=\"Head\" fieldname=\"NUM\"/>",
        "  <Sum type=\"data\" itemname=\"Head\" fieldname=\"SUMMA\"/>",
        "  <Missing type=\"data\" itemname=\"Head\" fieldname=\"NOPE\"/>",
        "  <Sender keyword=\"org\"/>",
        "  <Stages type=\"table\" itemname=\"Stages\">",
        "    <Stage type=\"row\" itemname=\"Stages\" rownum=\"-1\">",
        "      <Name type=\"data\" itemname=\"Stages\" fieldname=\"NAME\"/>",
        "    </Stage>",
        "  </Stages>",
        "  <Odd type=\"row\" itemname=\"None\" rownum=\"x\"><A/></Odd>",
        "</Contract>"};
    loader.OnGetData = [this](TSXMLLoader&, XmlNode* n, QString& v) {
      gets << n->name();
      v = n->attribute("keyword").toUpper();
    };
    loader.OnErrorData = [this](TSXMLLoader&, XmlNode*, const QString& m) { errors << m; };
  }
  void fill(std::initializer_list<const char*> names) {
    h->Open();
    h->Append();
    head.Edit();
    head.FieldByName("NUM").SetAsString(u("№ 1 <a&b>"));
    head.FieldByName("SUMMA").SetAsFloat(10.5);
    head.Post();
    for (const char* n : names) {
      s->Append();
      stages.Edit();
      stages.FieldByName("NAME").SetAsString(u(n));
      stages.Post();
    }
  }
};
}  // namespace

TEST(SXMLLoader, PathKeys) {
  auto doc = XmlDocument::parse("<a><b> <c/></b></a>");
  XmlNode* c = doc->root()->childElements()[0]->childElements()[0];
  EXPECT_EQ(TSXMLLoader::PathKey(c), "CBA");
}

TEST(SXMLLoader, BuildsByTemplateOneCopyPerRow) {
  Contract c;
  c.fill({"Первый", "Второй", "Третий"});
  c.loader.PrepareTemplate();
  ASSERT_TRUE(c.loader.BuildXML());
  const QByteArray xml = c.work.SaveToBytes();
  EXPECT_TRUE(xml.startsWith("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n")) << xml.constData();
  const XmlNode* root = c.work.DocumentElement();
  ASSERT_EQ(root->name(), "Contract");
  EXPECT_EQ(root->childElements()[0]->text(), u("№ 1 <a&b>"));
  EXPECT_TRUE(xml.contains("&lt;a&amp;b&gt;"));
  EXPECT_EQ(root->childElements()[1]->text(), "10,5");
  EXPECT_EQ(root->childElements()[2]->text(), "");   // no such column
  EXPECT_EQ(root->childElements()[3]->text(), "ORG");  // from OnGetData
  const XmlNode* stages = root->childElements()[4];
  ASSERT_EQ(stages->childElements().size(), 3u);
  EXPECT_EQ(stages->childElements()[2]->childElements()[0]->text(), u("Третий"));
  EXPECT_TRUE(root->childElements()[5]->childElements().empty());  // rownum "x"
  EXPECT_FALSE(xml.contains("itemname"));  // template attributes are not copied
  EXPECT_TRUE(c.stages.Eof());
  // An empty table gives an empty element of its name
  c.stages.EmptyTable();
  ASSERT_TRUE(c.loader.BuildXML());
  EXPECT_TRUE(c.work.DocumentElement()->childElements()[4]->childElements().empty());
}

TEST(SXMLLoader, CheckedBuildTakesRowsByNumber) {
  Contract c;
  c.loader.ListXmlShablon = QStringList{
      "<R>", "<First type=\"row\" itemname=\"Stages\" rownum=\"0\"><N type=\"data\" itemname=\"Stages\" fieldname=\"NAME\"/></First>",
      "<Third type=\"row\" itemname=\"Stages\" rownum=\"2\" keyword=\"none\"/>", "</R>"};
  c.fill({"a", "b"});
  c.loader.PrepareTemplate();
  ASSERT_TRUE(c.loader.BuildCheckedXML());
  const XmlNode* root = c.work.DocumentElement();
  EXPECT_EQ(root->childElements()[0]->childElements()[0]->text(), "a");
  EXPECT_EQ(root->childElements()[1]->text(), "NONE");  // row 2 of two rows
}

TEST(SXMLLoader, ImportRecreatesRowsLinkedToTheirMaster) {
  Contract source;
  source.fill({"Этап 1", "Этап 2"});
  source.loader.PrepareTemplate();
  ASSERT_TRUE(source.loader.BuildXML());
  const QByteArray xml = source.work.SaveToBytes();
  testsupport::TempDir dir;
  ASSERT_TRUE(source.work.SaveToFile(dir.file("c.xml")));

  Contract target;  // an empty list
  ASSERT_TRUE(target.loader.LoadFromFile(dir.file("c.xml")));
  ASSERT_TRUE(target.loader.ImportXML());
  target.head.CheckBrowseMode();
  target.stages.CheckBrowseMode();
  ASSERT_EQ(target.head.RecordCount(), 1);
  EXPECT_EQ(target.head.FieldByName("NUM").AsString(), u("№ 1 <a&b>"));
  EXPECT_EQ(target.head.FieldByName("SUMMA").AsFloat(), 10.5);
  EXPECT_EQ(target.head.FieldByName("Action").AsString(), "A");
  const int masterKey = target.head.FieldByName("ID").AsInteger();
  EXPECT_LT(masterKey, 0);
  ASSERT_EQ(target.stages.RecordCount(), 2);
  QStringList names;
  for (target.stages.First(); !target.stages.Eof(); target.stages.Next()) {
    names << target.stages.FieldByName("NAME").AsString();
    EXPECT_EQ(target.stages.FieldByName("Action").AsString(), "A");
    EXPECT_EQ(target.stages.FieldByName("HEAD_ID").AsInteger(), masterKey);
    EXPECT_LT(target.stages.FieldByName("ID").AsInteger(), 0);
  }
  EXPECT_EQ(names, (QStringList{u("Этап 1"), u("Этап 2")}));
  // A document with an element the template lacks: imported silently, refused by the check
  QByteArray extra = xml;
  extra.replace("</Contract>", "<Unknown>1</Unknown></Contract>");
  ASSERT_TRUE(target.work.LoadFromBytes(extra));
  EXPECT_TRUE(target.loader.ImportXML());
  EXPECT_FALSE(target.loader.CheckXML());
  ASSERT_TRUE(target.work.LoadFromBytes(xml));
  EXPECT_TRUE(target.loader.CheckXML());
  EXPECT_THROW(target.loader.LoadFromFile(dir.file("none.xml")), std::runtime_error);
}
