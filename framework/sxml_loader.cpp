#include "framework/sxml_loader.h"

#include <QFile>
#include <QSaveFile>

#include "common/codec.h"
#include "common/strutils.h"
#include "data/text_conv.h"
#include "framework/sib_sql_list.h"

using data::DataSetState;

namespace {

QString messageOf(std::exception_ptr e) {
  try {
    std::rethrow_exception(e);
  } catch (const data::DataError& x) {
    return x.message();
  } catch (const std::exception& x) {
    return QString::fromLocal8Bit(x.what());
  } catch (...) {
    return QStringLiteral("Неизвестная ошибка");
  }
}

XmlNode* nextSibling(XmlNode* n) {
  XmlNode* p = n->parent();
  if (!p) return nullptr;
  const auto& kids = p->children();
  for (size_t i = 0; i < kids.size(); ++i)
    if (kids[i].get() == n) {
      for (size_t j = i + 1; j < kids.size(); ++j)
        if (kids[j]->isElement()) return kids[j].get();
      return nullptr;
    }
  return nullptr;
}

XmlNode* firstChildElement(const XmlNode* n) {
  for (const auto& k : n->children())
    if (k->isElement()) return k.get();
  return nullptr;
}

// The descendants of a node, each child's subtree before the child itself.
XmlNode* findBelow(XmlNode* n, const QString& key) {
  for (const auto& k : n->children()) {
    if (!k->isElement()) continue;
    if (XmlNode* r = findBelow(k.get(), key)) return r;
    if (k->attribute(QStringLiteral("key")) == key) return k.get();
  }
  return nullptr;
}

void postPending(data::MemTable* t) {
  if (t->Editing()) t->Post();
}

}  // namespace

bool TXMLDocument::LoadFromBytes(QByteArrayView bytes) {
  Doc = XmlDocument::parse(bytes);
  return Doc != nullptr;
}

bool TXMLDocument::SaveToFile(const QString& fileName) const {
  if (!Doc) return false;
  QSaveFile f(fileName);
  if (!f.open(QIODevice::WriteOnly)) return false;
  const QByteArray bytes = Doc->write();
  if (f.write(bytes) != bytes.size()) {
    f.cancelWriting();
    return false;
  }
  return f.commit();
}

QString TSXMLLoader::PathKey(const XmlNode* e) {
  QString key;
  for (const XmlNode* n = e; n && n->isElement(); n = n->parent()) key += AnsiUpperCase(n->name().trimmed());
  return key;
}

XmlNode* TSXMLLoader::FindByKey(XmlNode* start, const QString& key) {
  for (XmlNode* n = start; n; n = nextSibling(n)) {
    if (n->attribute(QStringLiteral("key")) == key) return n;
    if (XmlNode* r = findBelow(n, key)) return r;
  }
  return nullptr;
}

void TSXMLLoader::stampKeys(XmlNode* root) {
  if (!root) return;
  root->setAttribute(QStringLiteral("key"), PathKey(root));
  std::function<void(XmlNode*)> below = [&](XmlNode* n) {
    for (const auto& k : n->children()) {
      if (!k->isElement()) continue;
      below(k.get());
      try {
        k->setAttribute(QStringLiteral("key"), PathKey(k.get()));
      } catch (...) {
        if (OnErrorData) OnErrorData(*this, k.get(), messageOf(std::current_exception()));
      }
    }
  };
  below(root);
}

void TSXMLLoader::PrepareTemplate(bool force) {
  if ((prepared_ && !force) || !XMLShablon) return;
  XMLShablon->Clear();
  XMLShablon->LoadFromBytes(XmlTextBytes(ListXmlShablon.join(QLatin1Char('\n'))));
  stampKeys(XMLShablon->DocumentElement());
  prepared_ = true;
}

TSIBSQLItem* TSXMLLoader::item(const XmlNode* t) const {
  const QString name = t->attribute(QStringLiteral("itemname"));
  if (!SIBList || name.isEmpty()) return nullptr;
  return SIBList->ItemByName(name);
}

QString TSXMLLoader::getData(XmlNode* t) {
  QString value;
  if (OnGetData) OnGetData(*this, t, value);
  return value;
}

TSXMLLoader::TemplateNode& TSXMLLoader::templateNode(const XmlNode* c) {
  auto found = nodes_.find(c);
  if (found != nodes_.end()) return found->second;
  TemplateNode& n = nodes_[c];
  n.type = c->attribute(QStringLiteral("type"));
  n.itemName = c->attribute(QStringLiteral("itemname"));
  n.fieldName = c->attribute(QStringLiteral("fieldname"));
  n.item = item(c);
  return n;
}

data::Field* TSXMLLoader::fieldOf(TemplateNode& node, data::MemTable* t) {
  // The column found last time, while the table still has that field there.
  if (node.fieldIndex >= 0 && node.fieldIndex < t->FieldCount()) {
    data::Field* f = t->GetField(node.fieldIndex);
    if (f->FieldName().compare(node.fieldName, Qt::CaseInsensitive) == 0) return f;
  }
  data::Field* f = t->FindField(node.fieldName);
  node.fieldIndex = -1;
  for (int i = 0; f && i < t->FieldCount(); ++i)
    if (t->GetField(i) == f) node.fieldIndex = i;
  return f;
}

bool TSXMLLoader::BuildXML() { return build(false); }
bool TSXMLLoader::BuildCheckedXML() { return build(true); }

bool TSXMLLoader::build(bool checked) {
  XmlNode* r = XMLShablon ? XMLShablon->DocumentElement() : nullptr;
  if (!r || !XMLDocWork) return false;
  XMLDocWork->Doc = std::make_unique<XmlDocument>(r->name());
  nodes_.clear();
  walkBuild(r, XMLDocWork->DocumentElement(), checked);
  nodes_.clear();
  return true;
}

void TSXMLLoader::walkBuild(XmlNode* t, XmlNode* o, bool checked) {
  for (XmlNode* c : t->childElements()) {
    XmlNode* n = o->addElement(c->name());
    try {
      buildChild(c, n, checked);
    } catch (...) {
      if (OnErrorData) OnErrorData(*this, c, messageOf(std::current_exception()));
    }
  }
}

void TSXMLLoader::buildChild(XmlNode* c, XmlNode* n, bool checked) {
  TemplateNode& node = templateNode(c);
  const QString& type = node.type;
  const QString& fieldName = node.fieldName;
  if (type == QLatin1String("data")) {
    if (node.itemName.isEmpty()) {
      n->setText(getData(c));
      return;
    }
    TSIBSQLItem* it = node.item;
    if (!it || !it->MemTable() || !it->MemTable()->Active()) return;
    data::MemTable* t = it->MemTable();
    postPending(t);
    if (t->IsEmpty()) {
      n->setText(getData(c));
      return;
    }
    if (fieldName.isEmpty()) {
      if (checked) n->setText(getData(c));
      return;
    }
    data::Field* f = fieldOf(node, t);
    if (!f) {
      if (OnDataNotFound) OnDataNotFound(*this, c, it, fieldName);
      return;
    }
    n->setText(data::text::variantToText(f->Value()));
    if (checked) {
      if (OnDataCheckByShablon) OnDataCheckByShablon(*this, c, n, it, fieldName);
    } else if (OnNodeAcceptData) {
      OnNodeAcceptData(*this, n, it, fieldName);
    }
    return;
  }
  if (type == QLatin1String("table")) {
    TSIBSQLItem* it = node.item;
    if (!it || !it->IsOpen(true)) return;
    data::MemTable* t = it->MemTable();
    for (t->First(); !t->Eof(); t->Next()) walkBuild(c, n, checked);
    XmlNode* first = firstChildElement(c);
    if (first && first->hasAttribute(QStringLiteral("rownum"))) c->setAttribute(QStringLiteral("rownum"), QStringLiteral("-1"));
    return;
  }
  if (type == QLatin1String("row")) {
    const QString rownum = c->attribute(QStringLiteral("rownum"));
    if (!IsWholeNumber(rownum)) return;
    TSIBSQLItem* it = node.item;
    if (!checked) {
      if (it && it->IsOpen(true)) walkBuild(c, n, checked);
      return;
    }
    if (node.itemName.isEmpty()) return;
    const int row = rownum.toInt();
    if (it && it->IsOpen(true)) {
      data::MemTable* t = it->MemTable();
      if (row < 0) {
        walkBuild(c, n, checked);
        return;
      }
      if (row < t->RecordCount()) {
        t->SetRecNo(row + 1);
        walkBuild(c, n, checked);
        return;
      }
    }
    n->setText(getData(c));
    return;
  }
  if (c->children().empty()) n->setText(getData(c));
  else walkBuild(c, n, checked);
}

bool TSXMLLoader::ImportXML() {
  PrepareTemplate();
  XmlNode* root = XMLDocWork ? XMLDocWork->DocumentElement() : nullptr;
  XmlNode* troot = XMLShablon ? XMLShablon->DocumentElement() : nullptr;
  if (!root || !troot) return true;
  stampKeys(root);
  const QString key = root->attribute(QStringLiteral("key"));
  XmlNode* t = FindByKey(troot, key);
  if (!t) return true;
  if (t->attribute(QStringLiteral("type")) == QLatin1String("row")) {
    if (TSIBSQLItem* it = item(t)) {
      it->Open();
      if (it->MemTable() && it->MemTable()->Active()) {
        it->Append();
        it->MemTable()->Edit();
      }
    }
  }
  bool ok = true;
  if (XmlNode* w = FindByKey(root, key)) walkRead(w, false, ok);
  return true;
}

void TSXMLLoader::walkRead(XmlNode* w, bool checkOnly, bool& ok) {
  if (w->children().empty() || !w->children().front()->isElement()) return;
  XmlNode* troot = XMLShablon->DocumentElement();
  for (XmlNode* c : w->childElements()) {
    if (!ok) return;
    XmlNode* t = FindByKey(troot, c->attribute(QStringLiteral("key")));
    if (!t) {
      if (checkOnly) ok = false;
      continue;
    }
    if (!checkOnly) {
      try {
        const QString type = t->attribute(QStringLiteral("type"));
        TSIBSQLItem* it = item(t);
        data::MemTable* table = it ? it->MemTable() : nullptr;
        if (type == QLatin1String("data")) {
          const bool editing = table && table->Active() && table->Editing();
          const QString fieldName = t->attribute(QStringLiteral("fieldname"));
          if (editing) {
            if (!fieldName.isEmpty()) {
              if (OnDataSetAcceptData) OnDataSetAcceptData(*this, c, it, fieldName);
              if (data::Field* f = table->FindField(fieldName)) f->SetAsString(c->text());
            }
          } else if (OnSetData) {
            OnSetData(*this, t, c);
          }
        } else if (type == QLatin1String("row")) {
          if (table && table->Active()) {
            postPending(table);
            it->Append();
            table->Edit();
          }
        }
      } catch (...) {
        if (OnErrorData) OnErrorData(*this, c, messageOf(std::current_exception()));
      }
    }
    walkRead(c, checkOnly, ok);
  }
}

bool TSXMLLoader::CheckXML() {
  PrepareTemplate();
  XmlNode* root = XMLDocWork ? XMLDocWork->DocumentElement() : nullptr;
  XmlNode* troot = XMLShablon ? XMLShablon->DocumentElement() : nullptr;
  if (!root || !troot) return false;
  stampKeys(root);
  const QString key = root->attribute(QStringLiteral("key"));
  XmlNode* w = FindByKey(root, key);
  if (!FindByKey(troot, key) || !w) return false;
  bool ok = true;
  walkRead(w, true, ok);
  return ok;
}

bool TSXMLLoader::LoadFromFile(const QString& fileName) {
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly))
    throw std::runtime_error(QStringLiteral("Не удалось открыть файл %1: %2").arg(fileName, f.errorString()).toStdString());
  const QByteArray bytes = f.readAll();
  PrepareTemplate();
  if (!XMLDocWork) return false;
  XMLDocWork->Clear();
  if (!XMLDocWork->LoadFromBytes(bytes)) return false;
  return CheckXML();
}
