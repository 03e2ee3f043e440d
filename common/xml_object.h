#pragma once
// Objects with published properties and the one serializer that writes and reads them as XML.
// Each class lists its properties in declaration order (base class first) through a table of
// descriptors; the writer and the reader walk that table.
#include <QByteArray>
#include <QString>
#include <charconv>
#include <functional>
#include <limits>
#include <memory>
#include <type_traits>
#include <vector>

class XmlNode;
class XmlPersistent;

// A collection property: items of one class, created by the collection when read.
class XmlCollectionBase {
 public:
  virtual ~XmlCollectionBase() = default;
  virtual int count() const = 0;
  virtual XmlPersistent* itemAt(int index) const = 0;
  virtual XmlPersistent* addItem() = 0;
  virtual void clear() = 0;
};

template <class T>
class XmlCollection : public XmlCollectionBase {
 public:
  int count() const override { return int(items_.size()); }
  T* itemAt(int index) const override { return items_[std::size_t(index)].get(); }
  T* addItem() override { return add(); }
  void clear() override { items_.clear(); }
  T* add() {
    items_.push_back(std::make_unique<T>());
    return items_.back().get();
  }
  T* operator[](int index) const { return itemAt(index); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::vector<std::unique_ptr<T>> items_;
};

struct XmlProperty {
  enum class Kind { Value, Object, Collection };
  QString name;
  Kind kind = Kind::Value;
  std::function<QString()> get;
  // Returns false for a text the property cannot take (it keeps its value then).
  std::function<bool(const QString&)> set;
  XmlPersistent* object = nullptr;
  XmlCollectionBase* collection = nullptr;

  // A text property; maxLength cuts longer values (short texts hold 255 characters).
  static XmlProperty text(const QString& name, QString& field, int maxLength = 0);
  static XmlProperty custom(const QString& name, std::function<QString()> get, std::function<bool(const QString&)> set);
  static XmlProperty objectOf(const QString& name, XmlPersistent* object);
  static XmlProperty collectionOf(const QString& name, XmlCollectionBase* collection);

  // Integers in decimal; a text that is no number in the field's range is refused.
  template <class T>
  static XmlProperty integer(const QString& name, T& field) {
    static_assert(std::is_integral_v<T>);
    return custom(
        name, [&field] { return QString::number(static_cast<std::conditional_t<std::is_signed_v<T>, qint64, quint64>>(field)); },
        [&field](const QString& s) {
          bool ok = false;
          if constexpr (std::is_signed_v<T>) {
            const qint64 v = s.trimmed().toLongLong(&ok);
            if (!ok || v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max()) return false;
            field = static_cast<T>(v);
          } else {
            const quint64 v = s.trimmed().toULongLong(&ok);
            if (!ok || v > std::numeric_limits<T>::max()) return false;
            field = static_cast<T>(v);
          }
          return true;
        });
  }
};

inline constexpr int kShortTextLength = 255;

class XmlPersistent {
 public:
  virtual ~XmlPersistent() = default;
  // The element name of the object: its class name.
  virtual QString className() const = 0;
  virtual std::vector<XmlProperty> properties() = 0;
};

// The serializer's text: header (unchanged), CR LF, the root named as the class, each
// property on its own line indented by tabs, CR LF and the closing root tag.
QByteArray SerializeObject(XmlPersistent& object, const QByteArray& header = {});
// Reads the properties from a document whose root is named as the class; false otherwise.
bool DeserializeObject(XmlPersistent& object, QByteArrayView bytes);
// Fills the object from an element's children: each child element sets the property of the
// same name (case counts); other children are skipped; an empty element leaves the value.
void DeserializeElement(XmlPersistent& object, const XmlNode& element);

// The object mode: the element is named as the class without its first letter (TEDocInfo
// gives EDocInfo) and written by the document writer, with or without the declaration.
std::unique_ptr<XmlNode> ObjectToElement(XmlPersistent& object, const QString& elementName);
QByteArray SaveObjectToXML(XmlPersistent& object, bool withHeader);
// Reads the object from the first element of its object-mode name at any depth (letter case
// ignored); nothing happens for text that is no XML or holds no such element.
bool LoadObjectFromXML(XmlPersistent& object, QByteArrayView bytes);
QString ObjectElementName(const XmlPersistent& object);
