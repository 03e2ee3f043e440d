// The road of a payment document as a user and the treasury office go it: entered, checked and
// saved in the budget register window, signed and included in "Исходящая почта", formed into a
// packet by "Отправка почты", carried to the treasury's folder and over FTP.
#include "road/road_test_helpers.h"

namespace {

using namespace road;

class RoadTest : public Road {};

TEST_F(RoadTest, EnteredSignedAndFormedIntoTheOutgoingFolder) {
  const int first = EnterDocument(QStringLiteral("17"), 125.5, QStringLiteral("Оплата за электроэнергию"));
  ASSERT_GT(first, 0);
  EXPECT_EQ(Doc(first, "STATEDOCCODE").toInt(), 0) << "checked and saved as ready";
  EXPECT_EQ(Doc(first, "UNPPROVIDER").toString(), QLatin1String(kProviderUnp));
  EXPECT_DOUBLE_EQ(Doc(first, "ALLSUMM").toDouble(), 125.5);
  EXPECT_FALSE(lastCaption.contains(QStringLiteral("Ошибочный"))) << lastCaption.toStdString();

  SignAndInclude({first});
  EXPECT_EQ(Scalar(QStringLiteral("select E.SIGNCOUNT from EDOCTODOC L join EDOCDATA E on E.ID = L.EDOCID "
                                  "where L.DOCID = %1 and L.DOCTYPE = 'DOC'").arg(first)).toInt(), 1);
  EXPECT_EQ(Doc(first, "STATEDOCCODE").toInt(), 1) << "included";

  const QString info = FormPacket();
  const QStringList out = Files("Out");
  ASSERT_EQ(out.size(), 1) << out.join(u',').toStdString() << "\n" << Pane().toStdString();
  EXPECT_TRUE(info.contains(out[0], Qt::CaseInsensitive)) << info.toStdString();
}

}  // namespace
