#include "framework/qr_elements.h"

#include <QPicture>
#include <QRegularExpression>

#include "data/dataset.h"
#include "framework/qr_report.h"

namespace {

data::Field* resolveField(TQuickRep& report, data::DataSet* own, const QString& name) {
  data::DataSet* ds = own ? own : report.DataSet;
  if (!ds) throw TQRError(QStringLiteral("Для поля \"%1\" отчета не задан набор данных").arg(name));
  data::Field* f = ds->FindField(name);
  if (!f) throw TQRError(QStringLiteral("Поле \"%1\" не найдено в наборе данных отчета").arg(name));
  return f;
}

bool isNumeric(data::FieldType t) {
  return data::IsIntegerType(t) || data::IsExactNumberType(t) || t == data::FieldType::Float;
}

}  // namespace

TQRPrintable::TQRPrintable(TQRBand* band, double left, double top, double width, double height)
    : Left(left), Top(top), Width(width), Height(height), band_(band) {
  if (band && band->Report()) Font = band->Report()->Font;
}

TQRPrintable::~TQRPrintable() = default;

TQRLabel::TQRLabel(TQRBand* band, double left, double top, double width, double height, const QString& caption)
    : TQRPrintable(band, left, top, width, height), Caption(caption) {}

QString TQRLabel::Value(TQRLayout& layout) {
  if (!Macros) return Caption;
  QString s = Caption;
  s.replace(QStringLiteral("&[Date]"), DateToStr(layout.Started().date()));
  s.replace(QStringLiteral("&[Time]"), TimeToStr(layout.Started().time()));
  return s;
}

TQRMemo::TQRMemo(TQRBand* band, double left, double top, double width, double height)
    : TQRPrintable(band, left, top, width, height) {
  WordWrap = true;
}

QString TQRMemo::Value(TQRLayout&) { return Lines.join(QLatin1Char('\n')); }

TQRDBText::TQRDBText(TQRBand* band, double left, double top, double width, double height, const QString& dataField)
    : TQRPrintable(band, left, top, width, height), DataField(dataField) {}

void TQRDBText::BeginLayout(TQuickRep& report) { field_ = resolveField(report, DataSet, DataField); }

QString TQRDBText::Value(TQRLayout&) {
  if (!field_) return {};
  return Mask.isEmpty() ? field_->DisplayText() : FormatFieldByMask(*field_, Mask);
}

QString FormatFieldByMask(const data::Field& field, const QString& mask) {
  if (field.IsNull()) return {};
  const data::FieldType t = field.DataType();
  if (data::IsExactNumberType(t)) return FormatCurr(mask, field.AsCurrency());
  if (data::IsIntegerType(t)) return FormatFloat(mask, double(field.AsLargeInt()));
  if (t == data::FieldType::Float) return FormatFloat(mask, field.AsFloat());
  if (data::IsDateTimeType(t)) return FormatDateTime(mask, field.AsDateTime());
  return field.DisplayText();
}

TQRExpr::TQRExpr(TQRBand* band, double left, double top, double width, double height, const QString& expression)
    : TQRPrintable(band, left, top, width, height), Expression(expression) {
  Alignment = TQRAlignment::taRightJustify;
}

void TQRExpr::BeginLayout(TQuickRep& report) {
  static const QRegularExpression call(QStringLiteral(R"(^\s*([^\s()]+)\s*(\(\s*([^()]*?)\s*\))?\s*$)"));
  const QRegularExpressionMatch m = call.match(Expression);
  if (!m.hasMatch()) throw TQRError(QStringLiteral("Неверное выражение отчета: \"%1\"").arg(Expression));
  const QString name = m.captured(1).toUpper();
  QString argument = m.captured(3);
  const bool hasCall = m.capturedLength(2) > 0;
  field_ = nullptr;
  if (!hasCall) {
    function_ = name == QLatin1String("COUNT") ? Function::Count : Function::Value;
    argument = m.captured(1);
  } else if (name == QLatin1String("SUM")) {
    function_ = Function::Sum;
  } else if (name == QLatin1String("COUNT")) {
    function_ = Function::Count;
  } else if (name == QLatin1String("MIN")) {
    function_ = Function::Min;
  } else if (name == QLatin1String("MAX")) {
    function_ = Function::Max;
  } else if (name == QLatin1String("AVERAGE")) {
    function_ = Function::Average;
  } else {
    throw TQRError(QStringLiteral("Неверное выражение отчета: \"%1\"").arg(Expression));
  }
  if (function_ != Function::Count || (hasCall && !argument.isEmpty() && argument != QLatin1String("*"))) {
    if (argument.isEmpty()) throw TQRError(QStringLiteral("Неверное выражение отчета: \"%1\"").arg(Expression));
    // "TABLE.FIELD" names the field of the data set.
    argument = argument.mid(argument.lastIndexOf(QLatin1Char('.')) + 1);
    field_ = resolveField(report, DataSet, argument);
    if (function_ != Function::Value && function_ != Function::Count && !isNumeric(field_->DataType()))
      throw TQRError(QStringLiteral("Поле \"%1\" выражения \"%2\" не числовое").arg(argument, Expression));
    exact_ = data::IsExactNumberType(field_->DataType()) || data::IsIntegerType(field_->DataType());
  }
  Reset();
}

void TQRExpr::Reset() {
  exactSum_ = exactMin_ = exactMax_ = 0;
  sum_ = min_ = max_ = 0;
  count_ = 0;
}

void TQRExpr::Accumulate() {
  if (function_ == Function::Value) return;
  if (function_ == Function::Count) {
    if (!field_ || !field_->IsNull()) ++count_;
    return;
  }
  if (!field_ || field_->IsNull()) return;
  if (exact_) {
    const Currency v = field_->AsCurrency();
    exactSum_ += v;
    if (count_ == 0 || v < exactMin_) exactMin_ = v;
    if (count_ == 0 || v > exactMax_) exactMax_ = v;
  } else {
    const double v = field_->AsFloat();
    sum_ += v;
    if (count_ == 0 || v < min_) min_ = v;
    if (count_ == 0 || v > max_) max_ = v;
  }
  ++count_;
}

QString TQRExpr::Value(TQRLayout&) {
  auto exactText = [this](Currency v) { return Mask.isEmpty() ? CurrToStr(v) : FormatCurr(Mask, v); };
  auto floatText = [this](double v) { return Mask.isEmpty() ? FloatToStr(v) : FormatFloat(Mask, v); };
  switch (function_) {
    case Function::Value:
      if (!field_) return {};
      return Mask.isEmpty() ? field_->DisplayText() : FormatFieldByMask(*field_, Mask);
    case Function::Count: return floatText(double(count_));
    case Function::Sum: return exact_ ? exactText(exactSum_) : floatText(sum_);
    case Function::Min:
      if (count_ == 0) return {};
      return exact_ ? exactText(exactMin_) : floatText(min_);
    case Function::Max:
      if (count_ == 0) return {};
      return exact_ ? exactText(exactMax_) : floatText(max_);
    case Function::Average:
      if (count_ == 0) return {};
      return floatText((exact_ ? CurrencyToDouble(exactSum_) : sum_) / double(count_));
  }
  return {};
}

TQRSysData::TQRSysData(TQRBand* band, double left, double top, double width, double height, TQRSysDataType data)
    : TQRPrintable(band, left, top, width, height), Data(data) {}

QString TQRSysData::Value(TQRLayout& layout) {
  switch (Data) {
    case TQRSysDataType::qrsTime: return Text + TimeToStr(layout.Started().time());
    case TQRSysDataType::qrsDate: return Text + DateToStr(layout.Started().date());
    case TQRSysDataType::qrsDateTime: return Text + DateTimeToStr(layout.Started());
    case TQRSysDataType::qrsPageNumber: return Text + QStringLiteral("&[Page]");
    case TQRSysDataType::qrsPageCount: return Text + QStringLiteral("&[Pages]");
    case TQRSysDataType::qrsReportTitle: return Text + layout.Report().ReportTitle;
    case TQRSysDataType::qrsDetailCount: return Text + QString::number(layout.RecordCount());
    case TQRSysDataType::qrsDetailNo: return Text + QString::number(layout.RecordNumber());
  }
  return Text;
}

TQRShape::TQRShape(TQRBand* band, double left, double top, double width, double height, TQRShapeType shape)
    : TQRPrintable(band, left, top, width, height), Shape(shape) {}

void TQRShape::PrintShape(TQRLayout& layout, const QRectF& b) {
  switch (Shape) {
    case TQRShapeType::qrsRectangle: layout.AddShape(TQRPageItem::Rectangle, b, Pen); break;
    case TQRShapeType::qrsCircle: layout.AddShape(TQRPageItem::Ellipse, b, Pen); break;
    case TQRShapeType::qrsHorLine:
      layout.AddShape(TQRPageItem::Line, QRectF(b.left(), b.center().y(), b.width(), 0), Pen);
      break;
    case TQRShapeType::qrsVertLine:
      layout.AddShape(TQRPageItem::Line, QRectF(b.center().x(), b.top(), 0, b.height()), Pen);
      break;
    case TQRShapeType::qrsTopAndBottom:
      layout.AddShape(TQRPageItem::Line, QRectF(b.left(), b.top(), b.width(), 0), Pen);
      layout.AddShape(TQRPageItem::Line, QRectF(b.left(), b.bottom(), b.width(), 0), Pen);
      break;
    case TQRShapeType::qrsRightAndLeft:
      layout.AddShape(TQRPageItem::Line, QRectF(b.left(), b.top(), 0, b.height()), Pen);
      layout.AddShape(TQRPageItem::Line, QRectF(b.right(), b.top(), 0, b.height()), Pen);
      break;
  }
}

TQRImage::TQRImage(TQRBand* band, double left, double top, double width, double height, const QString& dataField)
    : TQRPrintable(band, left, top, width, height), DataField(dataField) {}

void TQRImage::BeginLayout(TQuickRep& report) {
  field_ = DataField.isEmpty() ? nullptr : resolveField(report, DataSet, DataField);
}

QByteArray TQRImage::CurrentPicture() const {
  if (field_) return field_->IsNull() ? QByteArray() : field_->AsBytes();
  return Picture;
}

void TQRImage::PrintShape(TQRLayout& layout, const QRectF& box) {
  const QByteArray bytes = CurrentPicture();
  if (bytes.isEmpty()) return;
  QRectF target = box;
  if (Center) {
    QPicture picture;
    picture.setData(bytes.constData(), uint(bytes.size()));
    if (picture.isNull()) return;
    const QSizeF size = QSizeF(picture.boundingRect().size()).scaled(box.size(), Qt::KeepAspectRatio);
    if (size.isEmpty()) return;
    target = QRectF(QPointF(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2), size);
  }
  layout.AddPicture(bytes, target);
}
