#include "common/xml_object.h"

#include "common/codec.h"
#include "common/xml_dom.h"
#include "common/xml_service.h"

XmlProperty XmlProperty::text(const QString& name, QString& field, int maxLength) {
  return custom(
      name, [&field] { return field; },
      [&field, maxLength](const QString& s) {
        field = maxLength > 0 ? s.left(maxLength) : s;
        return true;
      });
}

XmlProperty XmlProperty::custom(const QString& name, std::function<QString()> get, std::function<bool(const QString&)> set) {
  XmlProperty p;
  p.name = name;
  p.get = std::move(get);
  p.set = std::move(set);
  return p;
}

XmlProperty XmlProperty::objectOf(const QString& name, XmlPersistent* object) {
  XmlProperty p;
  p.name = name;
  p.kind = Kind::Object;
  p.object = object;
  return p;
}

XmlProperty XmlProperty::collectionOf(const QString& name, XmlCollectionBase* collection) {
  XmlProperty p;
  p.name = name;
  p.kind = Kind::Collection;
  p.collection = collection;
  return p;
}

namespace {

void tabs(QByteArray& out, int depth) {
  out += "\r\n";
  out.append(depth, '\t');
}

void put(QByteArray& out, const QString& s) { out += win1251::fromUnicode(s); }

void writeProperties(QByteArray& out, XmlPersistent& object, int depth) {
  for (const XmlProperty& p : object.properties()) {
    switch (p.kind) {
      case XmlProperty::Kind::Value:
        tabs(out, depth);
        out += '<';
        put(out, p.name);
        out += '>';
        AppendXmlText(out, p.get());
        out += "</";
        put(out, p.name);
        out += '>';
        break;
      case XmlProperty::Kind::Object:
        if (!p.object) break;
        tabs(out, depth);
        out += '<';
        put(out, p.name);
        out += '>';
        writeProperties(out, *p.object, depth + 1);
        tabs(out, depth);
        out += "</";
        put(out, p.name);
        out += '>';
        break;
      case XmlProperty::Kind::Collection:
        if (!p.collection) break;
        tabs(out, depth);
        out += '<';
        put(out, p.name);
        out += '>';
        for (int i = 0; i < p.collection->count(); ++i) {
          XmlPersistent* item = p.collection->itemAt(i);
          const QByteArray tag = win1251::fromUnicode(item->className());
          tabs(out, depth + 1);
          out += '<' + tag + '>';
          writeProperties(out, *item, depth + 2);
          tabs(out, depth + 1);
          out += "</" + tag + '>';
        }
        tabs(out, depth);
        out += "</";
        put(out, p.name);
        out += '>';
        break;
    }
  }
}

void elementProperties(XmlNode& parent, XmlPersistent& object) {
  for (const XmlProperty& p : object.properties()) {
    switch (p.kind) {
      case XmlProperty::Kind::Value: parent.addElement(p.name, p.get()); break;
      case XmlProperty::Kind::Object:
        if (p.object) elementProperties(*parent.addElement(p.name), *p.object);
        break;
      case XmlProperty::Kind::Collection: {
        if (!p.collection) break;
        XmlNode* list = parent.addElement(p.name);
        for (int i = 0; i < p.collection->count(); ++i) {
          XmlPersistent* item = p.collection->itemAt(i);
          elementProperties(*list->addElement(item->className()), *item);
        }
        break;
      }
    }
  }
}

}  // namespace

QByteArray SerializeObject(XmlPersistent& object, const QByteArray& header) {
  QByteArray out = header;
  const QByteArray tag = win1251::fromUnicode(object.className());
  out += "\r\n<" + tag + '>';
  writeProperties(out, object, 1);
  out += "\r\n</" + tag + '>';
  return out;
}

void DeserializeElement(XmlPersistent& object, const XmlNode& element) {
  std::vector<XmlProperty> props = object.properties();
  for (const auto& child : element.children()) {
    if (!child->isElement()) continue;
    for (XmlProperty& p : props) {
      if (p.name != child->name()) continue;
      switch (p.kind) {
        case XmlProperty::Kind::Value:
          if (!child->hasChildElements()) {
            const QString v = child->text();
            if (!v.isEmpty()) p.set(v);
          }
          break;
        case XmlProperty::Kind::Object:
          if (p.object) DeserializeElement(*p.object, *child);
          break;
        case XmlProperty::Kind::Collection:
          if (!p.collection) break;
          p.collection->clear();
          for (const auto& itemElement : child->children())
            if (itemElement->isElement()) DeserializeElement(*p.collection->addItem(), *itemElement);
          break;
      }
      break;
    }
  }
}

bool DeserializeObject(XmlPersistent& object, QByteArrayView bytes) {
  const auto doc = XmlDocument::parse(bytes);
  if (!doc || !AnsiSameText(doc->root()->name(), object.className())) return false;
  DeserializeElement(object, *doc->root());
  return true;
}

QString ObjectElementName(const XmlPersistent& object) { return object.className().mid(1); }

std::unique_ptr<XmlNode> ObjectToElement(XmlPersistent& object, const QString& elementName) {
  auto root = std::make_unique<XmlNode>(XmlNode::Element, elementName);
  elementProperties(*root, object);
  return root;
}

QByteArray SaveObjectToXML(XmlPersistent& object, bool withHeader) {
  // The same text as serializing, reading it back as a document and renaming its top element.
  XmlDocument doc(ObjectToElement(object, ObjectElementName(object)), false);
  return withHeader ? doc.write() : WriteXmlElement(*doc.root());
}

bool LoadObjectFromXML(XmlPersistent& object, QByteArrayView bytes) {
  const auto doc = XmlDocument::parse(bytes);
  if (!doc) return false;
  const XmlNode* e = FindXMLElem(doc->root(), ObjectElementName(object), true);
  if (!e) return false;
  DeserializeElement(object, *e);
  return true;
}
