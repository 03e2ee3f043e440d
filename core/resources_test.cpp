// The program's own resources: the log pane's pictures and the message chime.
#include <QImage>
#include <QSet>
#include <gtest/gtest.h>

#include "core/audio.h"
#include "core/dm.h"
#include "core/log_thread.h"
#include "tools/testsupport/testsupport.h"

namespace {

TEST(ProgramResources, ThePicturesAreSmallBitmapsOfTheirOwn) {
  QList<QImage> seen;
  for (const char* name : {"GOOD", "WARN", "ERR"}) {
    QByteArray bytes;
    ASSERT_TRUE(TDM::LoadResourceStream(QLatin1String(name), bytes)) << name;
    EXPECT_EQ(bytes.size(), 822) << name;
    EXPECT_TRUE(bytes.startsWith("BM")) << name;
    const QImage image = QImage::fromData(bytes);
    ASSERT_EQ(image.size(), QSize(16, 16)) << name;
    QSet<QRgb> colours;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 8) << name << ": a picture, not a plain square";
    for (const QImage& other : seen) EXPECT_NE(image, other) << name;
    seen << image;
  }
  QByteArray none = "kept";
  EXPECT_FALSE(TDM::LoadResourceStream(QStringLiteral("NOSUCH"), none));
}

TEST(ProgramResources, TheChimeIsAShortMp3ThatThePlayerReads) {
  QByteArray sound;
  ASSERT_TRUE(TDM::LoadResourceStream(QStringLiteral("SNDMESS"), sound));
  testsupport::TempDir dir;
  dir.write("Sound.mp3", sound);
  auto output = CreateSystemSoundOutput();
  qint64 length = 0;
  ASSERT_TRUE(output->Open(dir.file("Sound.mp3"), length));
  const double seconds = output->BytesToSeconds(length);
  EXPECT_GT(seconds, 0.3);
  EXPECT_LT(seconds, 2.0);
  output->Close();
}

TEST(ProgramResources, TheMainDataModuleFillsTheLogPanePictures) {
  LogPicGood.clear();
  LogPicWarn.clear();
  LogPicError.clear();
  TDM dm;
  QByteArray good, warn, err;
  TDM::LoadResourceStream(QStringLiteral("GOOD"), good);
  TDM::LoadResourceStream(QStringLiteral("WARN"), warn);
  TDM::LoadResourceStream(QStringLiteral("ERR"), err);
  EXPECT_EQ(LogPicGood, good);
  EXPECT_EQ(LogPicWarn, warn);
  EXPECT_EQ(LogPicError, err);
}

}  // namespace
