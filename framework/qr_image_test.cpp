// The picture element: the current record's picture on the page, kept by the report file and
// painted into its box.
#include <QBuffer>
#include <QPainter>
#include <QPicture>
#include <gtest/gtest.h>

#include "data/memtable.h"
#include "framework/qr_printer.h"
#include "framework/qr_report.h"
#include "tools/testsupport/testsupport.h"

namespace {

// A picture of a filled square in the colour, 100 × 100 units.
QByteArray squarePicture(QColor color) {
  QPicture picture;
  QPainter p(&picture);
  p.fillRect(QRect(0, 0, 100, 100), color);
  p.end();
  return QByteArray(picture.data(), int(picture.size()));
}

struct PictureReport : TQuickRep {
  explicit PictureReport(data::DataSet* ds) {
    DataSet = ds;
    detail = AddBand(TQRBandType::rbDetail, 60);
    detail->ForceNewPage = true;
    image = detail->Add<TQRImage>(20, 0, 100, 50, QStringLiteral("Page"));
  }
  TQRBand* detail;
  TQRImage* image;
};

QColor pixelAtMm(const TQRPrinter& printer, int page, double xMm, double yMm) {
  const QImage img = printer.PageImage(page, 4);
  return img.pixelColor(int(xMm * 4), int(yMm * 4));
}

TEST(ReportImage, RecordsPicturesOnTheirPagesThroughTheReportFile) {
  data::MemTable t;
  t.AddFieldDef(QStringLiteral("Number"), data::FieldType::Integer);
  t.AddFieldDef(QStringLiteral("Page"), data::FieldType::Blob);
  t.CreateTable();
  t.Open();
  const QColor colors[] = {Qt::red, Qt::blue};
  for (int i = 0; i < 2; ++i) {
    t.Append();
    t.FieldByName(QStringLiteral("Number")).SetAsInteger(i + 1);
    t.FieldByName(QStringLiteral("Page")).SetAsBytes(squarePicture(colors[i]));
    t.Post();
  }
  t.Append();  // a record without a picture prints nothing
  t.FieldByName(QStringLiteral("Number")).SetAsInteger(3);
  t.Post();
  t.First();

  PictureReport rep(&t);
  rep.Prepare();
  TQRPrinter& printer = *rep.QRPrinter();
  ASSERT_EQ(printer.PageCount(), 3);
  EXPECT_EQ(printer.Report().Pictures.size(), 2u);
  // Filling the element: the square is stretched to 100 × 50 mm from (30, 10) on the paper.
  EXPECT_EQ(pixelAtMm(printer, 0, 35, 15), QColor(Qt::red));
  EXPECT_EQ(pixelAtMm(printer, 0, 125, 55), QColor(Qt::red));
  EXPECT_EQ(pixelAtMm(printer, 0, 135, 55), QColor(Qt::white));
  EXPECT_EQ(pixelAtMm(printer, 0, 35, 63), QColor(Qt::white));
  EXPECT_EQ(pixelAtMm(printer, 1, 35, 15), QColor(Qt::blue));
  EXPECT_EQ(pixelAtMm(printer, 2, 35, 15), QColor(Qt::white));

  // Centred: the square keeps its shape, 50 × 50 mm in the middle of the element.
  rep.image->Center = true;
  rep.Prepare();
  EXPECT_EQ(pixelAtMm(printer, 0, 35, 15), QColor(Qt::white));
  EXPECT_EQ(pixelAtMm(printer, 0, 80, 35), QColor(Qt::red));

  // The picture table goes through the report file; an item naming no picture is damage.
  QByteArray bytes;
  {
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    printer.Report().Write(out);
  }
  TQRPreparedReport loaded;
  {
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    loaded.Read(in);
  }
  ASSERT_EQ(loaded.Pictures.size(), 2u);
  EXPECT_EQ(loaded.Pictures[1], printer.Report().Pictures[1]);
  TQRPreparedReport broken = printer.Report();
  broken.Pictures.pop_back();
  QByteArray damaged;
  {
    QBuffer out(&damaged);
    out.open(QIODevice::WriteOnly);
    broken.Write(out);
  }
  QBuffer in(&damaged);
  in.open(QIODevice::ReadOnly);
  EXPECT_THROW(loaded.Read(in), TQRError);
  EXPECT_EQ(loaded.Pictures.size(), 2u);

  // A field that is not there stops the layout.
  rep.image->DataField = QStringLiteral("Missing");
  EXPECT_THROW(rep.Prepare(), TQRError);
}

}  // namespace
