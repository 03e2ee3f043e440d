#include "common/xml_dom.h"

#include <gtest/gtest.h>

#include <QThread>
#include <functional>
#include <memory>

#include "common/xml_service.h"

namespace {

// Runs the work on a thread of its own with the given stack, as a caller's worker thread may
// have, and waits for it.
void onStack(std::size_t stackBytes, std::function<void()> work) {
  std::unique_ptr<QThread> t(QThread::create(std::move(work)));
  t->setStackSize(uint(stackBytes));
  t->start();
  t->wait();
}

QByteArray nested(int depth, const QByteArray& inner = {}) {
  return QByteArray("<a>").repeated(depth) + inner + QByteArray("</a>").repeated(depth);
}

TEST(XmlReader, NestingBeyondTheLimitIsRefusedAsUnreadable) {
  struct Case {
    const char* name;
    QByteArray bytes;
    bool read;
    XmlReadFailure failure;
  };
  const Case cases[] = {
      {"at the limit", nested(kXmlMaxDepth, "x"), true, XmlReadFailure::None},
      {"one level more", nested(kXmlMaxDepth + 1), false, XmlReadFailure::TooDeep},
      {"opened but never closed", QByteArray("<a>").repeated(kXmlMaxDepth + 1), false, XmlReadFailure::TooDeep},
      {"400,000 levels", nested(400000), false, XmlReadFailure::TooDeep},
      {"no XML", "plain text", false, XmlReadFailure::NotXml},
      {"not closed within the limit", "<a><b></a>", false, XmlReadFailure::NotXml},
  };
  // A 1 MiB stack, the smallest a caller's thread is expected to have.
  onStack(1 << 20, [&] {
    for (const Case& c : cases) {
      XmlReadFailure failure = XmlReadFailure::NotXml;
      const auto doc = XmlDocument::parse(c.bytes, &failure);
      EXPECT_EQ(doc != nullptr, c.read) << c.name;
      EXPECT_EQ(failure, c.failure) << c.name;
      EXPECT_EQ(IsWellFormedXMLText(QByteArrayView(c.bytes)), c.read) << c.name;
    }
  });
  const auto doc = XmlDocument::parse(nested(kXmlMaxDepth, "x"));
  ASSERT_TRUE(doc);
  const XmlNode* innermost = doc->root();
  for (int i = 1; i < kXmlMaxDepth; ++i) innermost = innermost->childElements().front();
  EXPECT_EQ(innermost->text(), QStringLiteral("x"));
}

XmlNode* deepTree(std::unique_ptr<XmlNode>& root, int depth) {
  root = std::make_unique<XmlNode>(XmlNode::Element, QStringLiteral("a"));
  XmlNode* e = root.get();
  for (int i = 1; i < depth; ++i) e = e->addElement(QStringLiteral("a"));
  e->setAttribute(QStringLiteral("Id"), QStringLiteral("deepest"));
  return e->addElement(QStringLiteral("Last"), QStringLiteral("v"));
}

// Trees built in code are not bound by the reader's limit: copying, searching and freeing
// them takes no stack per level.
TEST(XmlTree, DeepTreeIsCopiedSearchedAndFreedWithoutRecursion) {
  onStack(256 << 10, [] {
    std::unique_ptr<XmlNode> root;
    deepTree(root, 300000);
    const auto copy = root->clone();
    XmlNode* last = FindXMLElem(copy.get(), QStringLiteral("last"), true);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->text(), QStringLiteral("v"));
    EXPECT_EQ(last->parent()->attribute(QStringLiteral("Id")), QStringLiteral("deepest"));
    EXPECT_EQ(FindXMLElement(QStringLiteral("Last"), copy.get()), last);
    EXPECT_EQ(FindXMLNode(copy.get(), QStringLiteral("#text"), XmlNode::Text, true), last->children().front().get());
    EXPECT_EQ(FindXMLElem(copy.get(), QStringLiteral("none"), true), nullptr);
  });
}

TEST(XmlTree, DeepTreeIsWrittenWithoutRecursion) {
  // The indentation grows with the depth, so the written text grows with its square.
  static constexpr int kDepth = 4000;
  onStack(128 << 10, [] {
    std::unique_ptr<XmlNode> root;
    deepTree(root, kDepth);
    const QByteArray text = WriteXmlElement(*root);
    EXPECT_TRUE(text.startsWith("<a>\r\n  <a>\r\n    <a>\r\n"));
    EXPECT_NE(text.indexOf(QByteArray(2 * (kDepth - 1), ' ') + "<a Id=\"deepest\">\r\n" + QByteArray(2 * kDepth, ' ') +
                           "<Last>v</Last>\r\n" + QByteArray(2 * (kDepth - 1), ' ') + "</a>\r\n"),
              -1);
    EXPECT_TRUE(text.endsWith("  </a>\r\n</a>\r\n"));
    EXPECT_EQ(text.count("</a>"), kDepth);

    // As a new document every line is indented by two more blanks.
    XmlDocument doc(std::move(root), true);
    const QByteArray written = doc.write();
    EXPECT_EQ(written.size(), qsizetype(qstrlen(kXmlDeclaration)) + 2 + text.size() + 2 * text.count('\n'));
    EXPECT_TRUE(written.endsWith("    </a>\r\n  </a>\r\n"));
  });
}

}  // namespace

namespace {

TEST(XmlWriter, CharactersXmlForbidsAreWrittenAsBlanksAndTheTextReadsBack) {
  const struct {
    const char* name;
    QString text;
    QString blanked;
  } cases[] = {
      {"vertical tab, as a word processor's line break", QStringLiteral("Оплата\vпо счету"), QStringLiteral("Оплата по счету")},
      {"byte 1 and a form feed, ASCII only", QString::fromLatin1("a\x01" "b\x0c" "c"), QStringLiteral("a b c")},
      {"tab, line feed and carriage return stay", QString::fromLatin1("a\tb\nc\rd"), QString::fromLatin1("a\tb\nc\rd")},
      {"beside references", QString::fromLatin1("<\x1f&>"), QStringLiteral("< &>")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QByteArray written, expected;
    AppendXmlText(written, c.text, true);
    AppendXmlText(expected, c.blanked, true);
    EXPECT_EQ(written, expected);
    XmlDocument doc(QStringLiteral("Doc"));
    doc.root()->addElement(QStringLiteral("Text"), c.text);
    doc.root()->setAttribute(QStringLiteral("a"), c.text);
    const QByteArray bytes = doc.write();
    ASSERT_TRUE(XmlDocument::parse(bytes)) << bytes.toStdString();
  }
}

}  // namespace
