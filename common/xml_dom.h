#pragma once
// A small XML document model of our own: libxml2 parses into it, and our writer produces the
// exact bytes that stored files, checksums and peers depend on (declaration, CR LF line ends,
// two blanks of indentation per level, windows-1251).
#include <QByteArray>
#include <QString>
#include <memory>
#include <stdexcept>
#include <vector>

// Thrown where a text that has to be XML (or a date inside it) cannot be read.
class XmlReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class XmlNode {
 public:
  // Node kinds numbered as in the DOM.
  enum Kind { Element = 1, Attribute = 2, Text = 3, CData = 4, ProcessingInstruction = 7, Comment = 8 };

  explicit XmlNode(Kind kind, QString name = {}, QString value = {});
  // Frees the descendants without recursion, however deep the tree.
  ~XmlNode();
  XmlNode(const XmlNode&) = delete;
  XmlNode& operator=(const XmlNode&) = delete;

  Kind kind() const { return kind_; }
  bool isElement() const { return kind_ == Element; }
  const QString& name() const { return name_; }
  void setName(const QString& name) { name_ = name; }
  // Text, CDATA, comment and attribute content; for elements see text().
  const QString& value() const { return value_; }
  void setValue(const QString& value) { value_ = value; }
  XmlNode* parent() const { return parent_; }

  const std::vector<std::unique_ptr<XmlNode>>& children() const { return children_; }
  const std::vector<std::unique_ptr<XmlNode>>& attributes() const { return attributes_; }

  XmlNode* appendChild(std::unique_ptr<XmlNode> child);
  XmlNode* addElement(const QString& name);
  XmlNode* addElement(const QString& name, const QString& text);
  void removeChildren() { children_.clear(); }
  template <class Pred>
  void removeChildrenIf(Pred pred) {
    std::erase_if(children_, [&](const std::unique_ptr<XmlNode>& c) { return pred(*c); });
  }
  std::unique_ptr<XmlNode> clone() const;

  // Attributes keep the order in which they were added; setting an existing one replaces its value.
  void setAttribute(const QString& name, const QString& value);
  const XmlNode* attributeNode(const QString& name) const;
  QString attribute(const QString& name) const;
  bool hasAttribute(const QString& name) const { return attributeNode(name) != nullptr; }
  void clearAttributes() { attributes_.clear(); }

  bool hasChildElements() const;
  std::vector<XmlNode*> childElements() const;
  // The element's value: its text and CDATA children joined.
  QString text() const;
  void setText(const QString& text);

 private:
  Kind kind_;
  QString name_;
  QString value_;
  XmlNode* parent_ = nullptr;
  std::vector<std::unique_ptr<XmlNode>> children_;
  std::vector<std::unique_ptr<XmlNode>> attributes_;
};

// The deepest nesting of elements the reader builds a tree for. Real documents nest a few
// dozen levels at most; anything deeper is refused as unreadable, so that no caller walking
// a tree it was handed runs out of stack.
inline constexpr int kXmlMaxDepth = 256;

// Why a text was not read as a document.
enum class XmlReadFailure { None, NotXml, TooDeep };

class XmlDocument {
 public:
  // A new document around a new top element; the writer indents that element by two blanks.
  explicit XmlDocument(const QString& rootName);
  explicit XmlDocument(std::unique_ptr<XmlNode> root, bool indentRoot = false);

  // Null when the bytes are not well-formed XML or nest elements deeper than kXmlMaxDepth
  // (failure, when given, tells which). No network, no DTD, no entity expansion: a document
  // with a DOCTYPE is refused. Line breaks inside element text are kept as written.
  static std::unique_ptr<XmlDocument> parse(QByteArrayView bytes, XmlReadFailure* failure = nullptr);

  XmlNode* root() const { return root_.get(); }
  std::unique_ptr<XmlNode> takeRoot() { return std::move(root_); }
  // The declaration, CR LF and the top element.
  QByteArray write() const;

 private:
  std::unique_ptr<XmlNode> root_;
  bool indentRoot_ = false;
};

// The declaration every document of ours starts with.
inline constexpr char kXmlDeclaration[] = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>";

// The element written alone, without indentation before it, ending in CR LF.
QByteArray WriteXmlElement(const XmlNode& element);
void WriteXmlElement(QByteArray& out, const XmlNode& element, int depth);

// Appends the text in windows-1251 with "&", "<" and ">" as references (in attributes also
// the double quote).
void AppendXmlText(QByteArray& out, const QString& text, bool attribute = false);

// A document held as text, as bytes for the parser: windows-1251 when its declaration names
// another encoding than UTF-8, otherwise UTF-8.
QByteArray XmlTextBytes(const QString& text);
