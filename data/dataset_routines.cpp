#include "data/dataset_routines.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QTreeWidget>

#include <QApplication>

#include "data/dataset.h"
#include "data/query.h"

namespace data {

void ReopenQuery(Query& query) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    query.Close();
    query.Open();
  } catch (...) {
    QApplication::restoreOverrideCursor();
    throw;
  }
  QApplication::restoreOverrideCursor();
}

std::vector<FieldParamLink> LinkFieldsToParams(const DataSet& source, Params& params) {
  std::vector<FieldParamLink> links;
  for (int i = 0; i < params.Count(); ++i) {
    QString name = params[i].Name;
    if (name.startsWith(QLatin1Char('@'))) name.remove(0, 1);
    if (const Field* f = source.FindField(name)) links.push_back({i, f});
  }
  return links;
}

void CopyLinkedFields(const std::vector<FieldParamLink>& links, Params& params) {
  for (const FieldParamLink& link : links) {
    Param& p = params[link.param];
    const Field* f = link.field;
    if (p.DataType == FieldType::Unknown) p.DataType = f->DataType();
    p.IsBlob = f->IsBlob();
    if (f->IsNull()) p.Clear();
    else if (IsExactNumberType(f->DataType())) p.SetValue(QVariant(double(f->AsCurrency()) / 10000.0));
    else p.SetValue(f->Value());
  }
}

void CopyFieldsToParams(const DataSet& source, Params& params) { CopyLinkedFields(LinkFieldsToParams(source, params), params); }

bool IsEmptyOrClosed(const DataSet* ds) { return !ds || !ds->Active() || (ds->Bof() && ds->Eof()); }

void FillIdNameList(DataSet& query, QComboBox& combo) {
  const bool opened = !query.Active();
  if (opened) query.Open();
  try {
    combo.clear();
    Field& name = query.FieldByName(QStringLiteral("Name"));
    Field& id = query.FieldByName(QStringLiteral("Id"));
    for (query.First(); !query.Eof(); query.Next()) combo.addItem(name.AsString(), id.AsInteger());
  } catch (...) {
    if (opened) query.Close();
    throw;
  }
  if (opened) query.Close();
}

void SelectComboById(QComboBox& combo, DataSet* ds, const QString& fieldName) {
  Field* f = ds ? ds->FindField(fieldName) : nullptr;
  if (!f || f->IsNull()) {
    combo.setCurrentIndex(-1);
    return;
  }
  combo.setCurrentIndex(combo.findData(f->AsInteger()));
}

void SetFieldFromCombo(Field& field, const QComboBox& combo) {
  if (combo.currentIndex() < 0) field.Clear();
  else field.SetAsInteger(combo.currentData().toInt());
}

int ComboSelectedId(const QComboBox& combo) { return combo.currentIndex() < 0 ? -1 : combo.currentData().toInt(); }

void FillListViewFromQuery(QTreeWidget& view, DataSet& query) {
  query.Open();
  view.clear();
  std::vector<Field*> visible;
  for (int i = 0; i < query.FieldCount(); ++i)
    if (query.GetField(i)->Visible()) visible.push_back(query.GetField(i));
  view.setColumnCount(int(visible.size()));
  QStringList labels;
  for (Field* f : visible) labels << f->DisplayLabel();
  view.setHeaderLabels(labels);
  const QFontMetrics fm(view.font());
  auto align = [](Field* f) {
    switch (f->GetAlignment()) {
      case Alignment::Right: return Qt::AlignRight | Qt::AlignVCenter;
      case Alignment::Center: return Qt::AlignHCenter | Qt::AlignVCenter;
      default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
  };
  for (size_t c = 0; c < visible.size(); ++c) {
    view.setColumnWidth(int(c), fm.horizontalAdvance(QString(visible[c]->DisplayWidth(), QChar(0x0428))));
    view.headerItem()->setTextAlignment(int(c), align(visible[c]));
  }
  Field* id = query.FindField(QStringLiteral("Id"));
  for (query.First(); !query.Eof(); query.Next()) {
    auto* item = new QTreeWidgetItem(&view);
    for (size_t c = 0; c < visible.size(); ++c) {
      item->setText(int(c), visible[c]->DisplayText());
      item->setTextAlignment(int(c), align(visible[c]));
    }
    item->setData(0, Qt::UserRole, id ? id->AsInteger() : 0);
  }
}

}  // namespace data
