#include "core/audio.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>

#include "common/logsink.h"
#include "tools/testsupport/testsupport.h"

namespace {

// An output that plays nothing and lets the test move the position.
class FakeOutput : public SoundOutput {
 public:
  struct Shared {
    bool device = true;
    bool decodes = true;
    qint64 length = 176400;  // one second of 44.1 kHz 16-bit stereo
    qint64 position = 0;
    int plays = 0, stops = 0;
    QString opened;
    double volume = -1, buffer = -1;
    std::array<int, 10> gains{};
  };
  explicit FakeOutput(Shared& s) : s_(s) {}
  bool DeviceExists() override { return s_.device; }
  QStringList DeviceDescriptions() override { return {"Default", "HDMI"}; }
  bool Open(const QString& f, qint64& length) override {
    if (!s_.decodes) return false;
    s_.opened = f;
    length = s_.length;
    return true;
  }
  void Play() override {
    ++s_.plays;
    s_.position = 0;
  }
  void Stop() override { ++s_.stops; }
  void Close() override {}
  qint64 PositionBytes() override { return s_.position; }
  double BytesToSeconds(qint64 b) override { return double(b) / 176400.0; }
  void SetVolume(double f) override { s_.volume = f; }
  void SetEqualizer(const std::array<int, 10>&, const std::array<int, 10>& g) override { s_.gains = g; }
  void SetBufferSeconds(double s) override { s_.buffer = s; }

 private:
  Shared& s_;
};

TEST(AudioEngine, CreationPlayEndAndReplay) {
  FakeOutput::Shared s;
  TAudioObject audio(nullptr, std::make_unique<FakeOutput>(s));
  EXPECT_EQ(audio.State(), TAudioEngine::Stopped);
  EXPECT_EQ(audio.Frequency(), 44100);
  EXPECT_EQ(audio.Device(), -1);
  EXPECT_EQ(audio.DeviceDescriptions(), QStringList({"Default", "HDMI"}));
  EXPECT_DOUBLE_EQ(s.buffer, 0.5);
  EXPECT_EQ(audio.CentreFrequencies()[0], 80);
  EXPECT_EQ(audio.CentreFrequencies()[9], 14000);
  EXPECT_TRUE(audio.PlayList.isEmpty());

  audio.SetVolume(97);
  audio.SetGlobalVolumes(97);
  EXPECT_NEAR(s.volume, 0.97 * 0.97, 1e-9);
  audio.Play("/sounds/Sound.mp3");
  EXPECT_EQ(audio.State(), TAudioEngine::Playing);
  EXPECT_EQ(audio.FileName(), "/sounds/Sound.mp3");
  EXPECT_EQ(audio.LengthMs(), 1000);
  s.position = 176400 * 9 / 10;  // 900 ms: not yet within 50 ms of the end
  audio.CheckTrackEnd();
  EXPECT_EQ(audio.State(), TAudioEngine::Playing);
  s.position = 176400 * 96 / 100;  // 960 ms
  audio.CheckTrackEnd();
  EXPECT_EQ(audio.State(), TAudioEngine::Ended);
  EXPECT_EQ(s.stops, 1);

  audio.Play("/sounds/Sound.mp3");  // starts again from the beginning
  EXPECT_EQ(s.plays, 2);
  EXPECT_EQ(audio.PositionMs(), 0);
  EXPECT_EQ(audio.State(), TAudioEngine::Playing);
  audio.Stop();
  EXPECT_EQ(audio.State(), TAudioEngine::Stopped);
}

TEST(AudioEngine, TheTimerFindsTheEnd) {
  FakeOutput::Shared s;
  TAudioEngine audio(nullptr, std::make_unique<FakeOutput>(s));
  audio.Play("a.mp3");
  s.position = s.length;
  for (int i = 0; i < 500 && audio.State() != TAudioEngine::Ended; ++i) {
    QThread::msleep(2);
    QCoreApplication::processEvents();
  }
  EXPECT_EQ(audio.State(), TAudioEngine::Ended);
}

TEST(AudioEngine, UndecodableFilesAndNetworkNames) {
  FakeOutput::Shared s;
  TAudioEngine audio(nullptr, std::make_unique<FakeOutput>(s));
  s.decodes = false;
  audio.Play("notes.txt");
  EXPECT_EQ(audio.State(), TAudioEngine::Stopped);
  EXPECT_EQ(s.plays, 0);

  s.decodes = true;
  audio.Play("a.mp3");
  audio.Play("hTtP://radio.example/stream");  // not played by this layer
  EXPECT_FALSE(audio.PlayUrl("ftp://x/y.mp3"));
  audio.Play("/music/http://odd name.mp3");  // a name holding the prefix is never stopped
  EXPECT_EQ(audio.State(), TAudioEngine::Playing);
  s.position = s.length;
  audio.CheckTrackEnd();
  EXPECT_EQ(audio.State(), TAudioEngine::Playing);
}

TEST(AudioEngine, BufferLengthEqualiserAndVolumeLimits) {
  FakeOutput::Shared s;
  TAudioEngine audio(nullptr, std::make_unique<FakeOutput>(s));
  audio.SetBufferLength(100);
  EXPECT_DOUBLE_EQ(s.buffer, 0.15);
  audio.SetBufferLength(5000);
  EXPECT_DOUBLE_EQ(s.buffer, 2.0);
  audio.SetBufferLength(800);
  EXPECT_DOUBLE_EQ(audio.BufferSeconds(), 0.8);
  const std::array<int, 10> gains{1, 2, 3, 4, 5, -5, -4, -3, -2, -1};
  audio.SetEqualizerGains(gains);
  EXPECT_EQ(s.gains, gains);
  audio.SetVolume(150);
  audio.SetGlobalVolumes(-3);
  EXPECT_DOUBLE_EQ(s.volume, 0.0);
}

TEST(AudioEngine, NoDeviceMeansSilenceAndOneLogLine) {
  RecordingLogSink log;
  FakeOutput::Shared s;
  s.device = false;
  TAudioEngine first(nullptr, std::make_unique<FakeOutput>(s));
  TAudioEngine second(nullptr, std::make_unique<FakeOutput>(s));
  first.Play("Sound.mp3");
  EXPECT_EQ(first.State(), TAudioEngine::Stopped);
  EXPECT_EQ(s.plays, 0);
  EXPECT_LE(log.lines.size(), 1);  // once per run, and the run may have said it already
  for (const QString& line : log.lines) EXPECT_TRUE(line.contains(QString::fromUtf8("Звуковое устройство"))) << line.toStdString();
}

// MPEG-1 layer III frames (128 kbit/s, 44.1 kHz, stereo) whose side information is all zero:
// the decoder gives 1152 samples of silence per frame.
QByteArray silentMp3(int frames) {
  QByteArray frame(417, '\0');
  frame[0] = char(0xFF);
  frame[1] = char(0xFB);
  frame[2] = char(0x90);
  frame[3] = char(0x00);
  QByteArray all;
  for (int i = 0; i < frames; ++i) all += frame;
  return all;
}

TEST(SystemSoundOutput, DecodesMp3AndRejectsOtherFiles) {
  testsupport::TempDir dir;
  dir.write("Sound.mp3", silentMp3(40));
  dir.write("notes.txt", QByteArray(5000, 'x'));
  auto output = CreateSystemSoundOutput();
  qint64 length = 0;
  ASSERT_TRUE(output->Open(dir.file("Sound.mp3"), length));
  EXPECT_GT(length, 30 * 1152 * 4);
  EXPECT_LE(length, 40 * 1152 * 4);
  EXPECT_NEAR(output->BytesToSeconds(length), length / 176400.0, 1e-9);
  EXPECT_FALSE(output->Open(dir.file("notes.txt"), length));
  EXPECT_FALSE(output->Open(dir.file("missing.mp3"), length));
  output->Close();
}

TEST(SystemSoundOutput, EngineOnTheRealOutput) {
  testsupport::TempDir dir;
  dir.write("Sound.mp3", silentMp3(10));
  TAudioObject audio;
  audio.SetVolume(97);
  audio.SetGlobalVolumes(97);
  audio.Play(dir.file("Sound.mp3"));
  EXPECT_EQ(audio.HasDevice(), SoundDeviceExists());
  EXPECT_EQ(audio.State(), audio.HasDevice() ? int(TAudioEngine::Playing) : int(TAudioEngine::Stopped));
  audio.Stop();
}

}  // namespace
