#pragma once
// The printable elements of a band: labels, data fields, sums, system data, memos and
// shapes. Positions and sizes are millimetres within the band. A report declares them in its
// constructor through TQRBand::Add; the band owns them.
#include <QDateTime>
#include <QRectF>
#include <QStringList>
#include <functional>

#include "common/format.h"
#include "framework/qr_page.h"

namespace data {
class DataSet;
class Field;
}  // namespace data

class TQRBand;
class TQuickRep;

// What the layout offers to the elements while it prints a band.
class TQRLayout {
 public:
  virtual ~TQRLayout() = default;
  virtual TQuickRep& Report() = 0;
  virtual int RecordNumber() const = 0;  // detail rows printed so far, the current one included
  virtual int RecordCount() const = 0;
  virtual QDateTime Started() const = 0;  // when the layout began: the report's date and time
  // A shape on the page being laid out; the box is in millimetres of the page.
  virtual void AddShape(TQRPageItem::Kind kind, const QRectF& box, const TQRPen& pen) = 0;
  // A picture (QPicture's own form) on the page being laid out, scaled into the box.
  virtual void AddPicture(const QByteArray& picture, const QRectF& box) {
    (void)picture;
    (void)box;
  }
};

struct TQRFrame {
  bool DrawTop = false;
  bool DrawBottom = false;
  bool DrawLeft = false;
  bool DrawRight = false;
  double Width = 0.2;  // millimetres
  QColor Color = Qt::black;
  Qt::PenStyle Style = Qt::SolidLine;
  bool Any() const { return DrawTop || DrawBottom || DrawLeft || DrawRight; }
  void All(bool on = true) { DrawTop = DrawBottom = DrawLeft = DrawRight = on; }
};

class TQRPrintable {
 public:
  TQRPrintable(TQRBand* band, double left, double top, double width, double height);
  virtual ~TQRPrintable();
  TQRPrintable(const TQRPrintable&) = delete;
  TQRPrintable& operator=(const TQRPrintable&) = delete;

  TQRBand* Band() const { return band_; }

  QString Name;
  double Left, Top, Width, Height;
  TQRFont Font;  // the report's font when the element was made
  TQRAlignment Alignment = TQRAlignment::taLeftJustify;
  bool AutoSize = false;     // the width follows the text (the aligned edge stays)
  bool WordWrap = false;     // the text is broken into lines at the element's width
  bool AutoStretch = false;  // the height grows with the lines, and the band with it
  bool Enabled = true;
  // Printed only when the report has two or more pages (decided when the page is painted).
  bool MultiPageOnly = false;
  TQRFrame Frame;
  QColor Color;  // background; none when invalid
  // May change the text just before it is printed.
  std::function<void(TQRPrintable& sender, QString& value)> OnPrint;

  // Elements with a text; shapes have none.
  virtual bool HasText() const { return true; }
  // The text of the current record, before OnPrint.
  virtual QString Value(TQRLayout& layout) = 0;
  // Texts whose page number and count are put in when the page is painted.
  virtual bool PageMacros() const { return false; }
  // Called once when a layout begins: resolve fields, parse expressions (raise TQRError).
  virtual void BeginLayout(TQuickRep& report) { (void)report; }
  // Shapes draw themselves into the box (page millimetres).
  virtual void PrintShape(TQRLayout& layout, const QRectF& box) {
    (void)layout;
    (void)box;
  }

 private:
  TQRBand* band_;
};

class TQRLabel : public TQRPrintable {
 public:
  TQRLabel(TQRBand* band, double left, double top, double width, double height, const QString& caption = {});
  QString Caption;
  // "&[Page]" and "&[Pages]" become the page number and count, "&[Date]" and "&[Time]" the
  // report's date and time.
  bool Macros = false;
  QString Value(TQRLayout& layout) override;
  bool PageMacros() const override { return Macros; }
};

class TQRMemo : public TQRPrintable {
 public:
  TQRMemo(TQRBand* band, double left, double top, double width, double height);
  QStringList Lines;
  QString Value(TQRLayout& layout) override;
};

// A field of the current record: its display text, or formatted by Mask (a number or date
// format) when one is given.
class TQRDBText : public TQRPrintable {
 public:
  TQRDBText(TQRBand* band, double left, double top, double width, double height, const QString& dataField = {});
  data::DataSet* DataSet = nullptr;  // the report's data set when none
  QString DataField;
  QString Mask;
  QString Value(TQRLayout& layout) override;
  void BeginLayout(TQuickRep& report) override;

 private:
  data::Field* field_ = nullptr;
};

// Formats a field's current value by a mask as the data-aware elements print it.
QString FormatFieldByMask(const data::Field& field, const QString& mask);

// A running value over the rows its master band prints: "SUM(F)", "COUNT", "MIN(F)",
// "MAX(F)", "AVERAGE(F)", or a field name alone for the current value. The master is the
// report's detail band unless set.
class TQRExpr : public TQRPrintable {
 public:
  enum class Function { Value, Sum, Count, Min, Max, Average };
  TQRExpr(TQRBand* band, double left, double top, double width, double height, const QString& expression = {});
  QString Expression;
  QString Mask;  // number format; none: the plain number
  bool ResetAfterPrint = false;
  TQRBand* Master = nullptr;
  data::DataSet* DataSet = nullptr;  // the report's data set when none

  QString Value(TQRLayout& layout) override;
  void BeginLayout(TQuickRep& report) override;
  // The layout calls these.
  void Accumulate();
  void Reset();
  void Printed() {
    if (ResetAfterPrint) Reset();
  }

 private:
  Function function_ = Function::Value;
  data::Field* field_ = nullptr;
  bool exact_ = false;  // sums in 1/10000 units
  Currency exactSum_ = 0, exactMin_ = 0, exactMax_ = 0;
  double sum_ = 0, min_ = 0, max_ = 0;
  qint64 count_ = 0;
};

enum class TQRSysDataType {
  qrsTime,
  qrsDate,
  qrsDateTime,
  qrsPageNumber,
  qrsPageCount,
  qrsReportTitle,
  qrsDetailCount,
  qrsDetailNo,
};

class TQRSysData : public TQRPrintable {
 public:
  TQRSysData(TQRBand* band, double left, double top, double width, double height,
             TQRSysDataType data = TQRSysDataType::qrsPageNumber);
  TQRSysDataType Data;
  QString Text;  // printed before the value
  QString Value(TQRLayout& layout) override;
  bool PageMacros() const override {
    return Data == TQRSysDataType::qrsPageNumber || Data == TQRSysDataType::qrsPageCount;
  }
};

enum class TQRShapeType { qrsRectangle, qrsCircle, qrsHorLine, qrsVertLine, qrsTopAndBottom, qrsRightAndLeft };

class TQRShape : public TQRPrintable {
 public:
  TQRShape(TQRBand* band, double left, double top, double width, double height,
           TQRShapeType shape = TQRShapeType::qrsRectangle);
  TQRShapeType Shape;
  TQRPen Pen;
  bool HasText() const override { return false; }
  QString Value(TQRLayout&) override { return {}; }
  void PrintShape(TQRLayout& layout, const QRectF& box) override;
};

// A picture: the current record's picture field (QPicture's own form, a binary field) when a
// field is named, else Picture. Centre keeps the picture's proportions within the element,
// centred; otherwise it fills the element. A band's BeforePrint may size the element.
class TQRImage : public TQRPrintable {
 public:
  TQRImage(TQRBand* band, double left, double top, double width, double height, const QString& dataField = {});
  data::DataSet* DataSet = nullptr;  // the report's data set when none
  QString DataField;
  QByteArray Picture;
  bool Center = false;
  bool HasText() const override { return false; }
  QString Value(TQRLayout&) override { return {}; }
  void BeginLayout(TQuickRep& report) override;
  void PrintShape(TQRLayout& layout, const QRectF& box) override;
  // The picture printed for the current record.
  QByteArray CurrentPicture() const;

 private:
  data::Field* field_ = nullptr;
};
