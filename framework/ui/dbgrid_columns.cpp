#include <QFontMetrics>
#include <algorithm>

#include "common/format.h"
#include "framework/ui/dbgrid_eh.h"
#include "framework/ui/grid_model.h"

QString FormatFieldValue(const data::Field& field, const QVariant& value, const QString& format) {
  if (!value.isValid() || value.isNull()) return {};
  using data::FieldType;
  const FieldType t = field.DataType();
  if (!format.isEmpty()) {
    if (t == FieldType::Float) return FormatFloat(format, value.toDouble());
    if (data::IsExactNumberType(t)) return FormatCurr(format, value.toLongLong());
    if (data::IsIntegerType(t)) return FormatFloat(format, double(value.toLongLong()));
    if (t == FieldType::Date) return FormatDateTime(format, value.toDate());
    if (t == FieldType::Time) return FormatDateTime(format, QDateTime(QDate(1899, 12, 30), value.toTime(), Qt::UTC));
    if (t == FieldType::DateTime || t == FieldType::TimeStamp) return FormatDateTime(format, value.toDateTime());
  }
  if (t == FieldType::Float) return field.Currency() ? FormatFloat(QStringLiteral(",0.00"), value.toDouble()) : FloatToStr(value.toDouble());
  if (data::IsExactNumberType(t)) return field.Currency() ? FormatCurr(QStringLiteral(",0.00"), value.toLongLong()) : CurrToStr(value.toLongLong());
  if (t == FieldType::Date) return DateToStr(value.toDate());
  if (t == FieldType::DateTime || t == FieldType::TimeStamp) return DateTimeToStr(value.toDateTime());
  if (t == FieldType::Time) return TimeToStr(value.toTime());
  return value.toString();
}

Qt::Alignment QtAlignment(data::Alignment a) {
  switch (a) {
    case data::Alignment::Right: return Qt::AlignRight | Qt::AlignVCenter;
    case data::Alignment::Center: return Qt::AlignHCenter | Qt::AlignVCenter;
    case data::Alignment::Left: break;
  }
  return Qt::AlignLeft | Qt::AlignVCenter;
}

// ---- TColumnEh

TColumnEh::TColumnEh(TDBGridEh* grid) : grid_(grid) {}

int TColumnEh::Index() const { return grid_->Columns.IndexOf(this); }

void TColumnEh::SetIndex(int index) { grid_->Columns.Move(Index(), index); }

void TColumnEh::changed(bool layout) {
  grid_->Columns.customize();
  if (layout) grid_->columnsChanged();
  else grid_->applyGeometry();
}

void TColumnEh::SetFieldName(const QString& name) {
  if (name == fieldName_) return;
  fieldName_ = name;
  changed(true);
}

data::Field* TColumnEh::Field() const {
  data::DataSet* ds = grid_->DataSet();
  return ds && !fieldName_.isEmpty() ? ds->FindField(fieldName_) : nullptr;
}

void TColumnEh::SetField(data::Field* field) { SetFieldName(field ? field->FieldName() : QString()); }

void TColumnEh::SetWidth(int width) {
  if (width == width_) return;
  width_ = width;
  changed(false);
}

void TColumnEh::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  changed(true);
}

data::Alignment TColumnEh::Alignment() const {
  if (alignment_) return *alignment_;
  const data::Field* f = Field();
  return f ? f->GetAlignment() : data::Alignment::Left;
}

void TColumnEh::SetAlignment(data::Alignment a) {
  alignment_ = a;
  grid_->Columns.customize();
  grid_->Invalidate();
}

QFont TColumnEh::Font() const { return font_ ? *font_ : grid_->font(); }

void TColumnEh::SetFont(const QFont& font) {
  font_ = font;
  grid_->Columns.customize();
  grid_->Invalidate();
}

QString TColumnEh::TitleCaption() const {
  if (!Title.Caption.isEmpty()) return Title.Caption;
  if (const data::Field* f = Field()) return f->DisplayLabel();
  return fieldName_;
}

QFont TColumnEh::TitleFont() const { return Title.Font ? *Title.Font : grid_->TitleFont(); }

QRect TColumnEh::EditButtonRect(const QRect& cell) {
  const int width = std::min(cell.height(), 18);
  return QRect(cell.right() - width + 1, cell.top(), width, cell.height());
}

QString TColumnEh::DisplayText(int row) const {
  const data::Field* f = Field();
  QString text;
  if (f) {
    const bool textField = data::IsStringType(f->DataType()) || data::IsTextBlobType(f->DataType());
    if (!DisplayFormat.isEmpty() && !textField) text = FormatFieldValue(*f, f->ValueAt(row), DisplayFormat);
    else text = f->DisplayTextAt(row);
    if (HideDuplicates && row > 0 && f->dataSet()->ViewValue(row - 1, *f) == f->dataSet()->ViewValue(row, *f)) text.clear();
  }
  if (OnGetText) OnGetText(const_cast<TColumnEh&>(*this), row, text);
  return text;
}

bool TColumnEh::Checked(int row) const {
  const data::Field* f = Field();
  if (!f || KeyList.isEmpty()) return false;
  const QVariant value = f->ValueAt(row);
  return !value.isNull() && value.toString().trimmed() == KeyList.first();
}

// ---- TDBGridColumnsEh

TColumnEh* TDBGridColumnsEh::Add() {
  default_ = false;
  items_.push_back(std::make_unique<TColumnEh>(grid_));
  grid_->columnsChanged();
  return items_.back().get();
}

void TDBGridColumnsEh::retire(std::vector<std::unique_ptr<TColumnEh>>::iterator from,
                              std::vector<std::unique_ptr<TColumnEh>>::iterator to) {
  for (auto it = from; it != to; ++it) retired_.push_back(std::move(*it));
  items_.erase(from, to);
}

void TDBGridColumnsEh::Delete(int index) {
  if (index < 0 || index >= Count()) return;
  customize();
  retire(items_.begin() + index, items_.begin() + index + 1);
  grid_->columnsChanged();
}

void TDBGridColumnsEh::Clear() {
  retire(items_.begin(), items_.end());
  default_ = false;
  grid_->columnsChanged();
}

void TDBGridColumnsEh::Move(int from, int to) {
  if (from < 0 || from >= Count()) return;
  to = std::clamp(to, 0, Count() - 1);
  if (from == to) return;
  customize();
  auto item = std::move(items_[size_t(from)]);
  items_.erase(items_.begin() + from);
  items_.insert(items_.begin() + to, std::move(item));
  grid_->columnsChanged();
}

int TDBGridColumnsEh::IndexOf(const TColumnEh* column) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].get() == column) return int(i);
  return -1;
}

void TDBGridColumnsEh::RebuildColumns() {
  BeginUpdate();
  retire(items_.begin(), items_.end());
  default_ = false;
  if (data::DataSet* ds = grid_->DataSet()) {
    const QFontMetrics fm(grid_->font());
    for (int i = 0; i < ds->FieldCount(); ++i) {
      data::Field* f = ds->GetField(i);
      auto c = std::make_unique<TColumnEh>(grid_);
      c->fieldName_ = f->FieldName();
      c->visible_ = f->Visible();
      c->width_ = std::min(f->DisplayWidth(), 40) * fm.averageCharWidth() + 4;
      items_.push_back(std::move(c));
    }
  }
  dirty_ = true;
  EndUpdate();
}

void TDBGridColumnsEh::BeginUpdate() { ++updates_; }

void TDBGridColumnsEh::EndUpdate() {
  if (updates_ > 0) --updates_;
  if (updates_ == 0 && dirty_) {
    dirty_ = false;
    grid_->columnsChanged();
  } else if (updates_ == 0) {
    grid_->applyGeometry();
  }
}

void TDBGridColumnsEh::customize() { default_ = false; }

// The columns of a grid without its own: one per visible field. Made while the model takes
// its columns, so nothing is announced.
void TDBGridColumnsEh::makeDefault() {
  if ((!default_ && !items_.empty()) || updates_ > 0) return;
  data::DataSet* ds = grid_->DataSet();
  QStringList want;
  if (ds)
    for (int i = 0; i < ds->FieldCount(); ++i)
      if (ds->GetField(i)->Visible()) want << ds->GetField(i)->FieldName();
  QStringList have;
  for (const auto& c : items_) have << c->fieldName_;
  if (default_ && want == have) return;
  retire(items_.begin(), items_.end());
  default_ = true;
  const QFontMetrics fm(grid_->font());
  for (const QString& name : want) {
    const data::Field* f = ds->FindField(name);
    auto c = std::make_unique<TColumnEh>(grid_);
    c->fieldName_ = name;
    const int text = std::min(f->DisplayWidth(), 40) * fm.averageCharWidth() + 4;
    c->width_ = std::max(text, fm.horizontalAdvance(f->DisplayLabel()) + 8);
    items_.push_back(std::move(c));
  }
}
