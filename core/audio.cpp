#include "core/audio.h"

#include <QFile>
#include <alsa/asoundlib.h>
#include <mpg123.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cmath>
#include <mutex>
#include <thread>
#include <vector>

#include "common/logsink.h"

namespace {

// ALSA prints its configuration complaints (no card, no "default") on the error stream; the
// engine reports a missing device itself, once.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

void initMpg123() {
  static std::once_flag once;
  std::call_once(once, [] { mpg123_init(); });
}

struct Mpg123Handle {
  mpg123_handle* h = nullptr;
  long rate = 0;
  int channels = 0;
  ~Mpg123Handle() {
    if (h) {
      mpg123_close(h);
      mpg123_delete(h);
    }
  }
  bool open(const QString& file) {
    initMpg123();
    int err = 0;
    h = mpg123_new(nullptr, &err);
    if (!h) return false;
    mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    if (mpg123_open(h, QFile::encodeName(file).constData()) != MPG123_OK) return false;
    int encoding = 0;
    if (mpg123_getformat(h, &rate, &channels, &encoding) != MPG123_OK || rate <= 0 || channels <= 0) return false;
    mpg123_format_none(h);
    return mpg123_format(h, rate, channels, MPG123_ENC_SIGNED_16) == MPG123_OK;
  }
};

class Mpg123AlsaOutput : public SoundOutput {
 public:
  ~Mpg123AlsaOutput() override { Close(); }

  bool DeviceExists() override {
    snd_lib_error_set_handler(&quietAlsa);
    int card = -1;
    if (snd_card_next(&card) == 0 && card >= 0) return true;
    snd_pcm_t* pcm = nullptr;
    if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) == 0) {
      snd_pcm_close(pcm);
      return true;
    }
    return false;
  }

  QStringList DeviceDescriptions() override {
    QStringList out;
    void** hints = nullptr;
    if (snd_device_name_hint(-1, "pcm", &hints) != 0) return out;
    for (void** h = hints; *h; ++h) {
      char* io = snd_device_name_get_hint(*h, "IOID");
      char* desc = snd_device_name_get_hint(*h, "DESC");
      if (desc && (!io || std::strcmp(io, "Output") == 0)) out << QString::fromLocal8Bit(desc).simplified();
      free(io);
      free(desc);
    }
    snd_device_name_free_hint(hints);
    return out;
  }

  bool Open(const QString& fileName, qint64& lengthBytes) override {
    Close();
    Mpg123Handle probe;
    if (!probe.open(fileName)) return false;
    mpg123_scan(probe.h);
    const off_t samples = mpg123_length(probe.h);
    if (samples <= 0) return false;
    file_ = fileName;
    rate_ = probe.rate;
    channels_ = probe.channels;
    lengthBytes = qint64(samples) * channels_ * 2;
    return true;
  }

  void Play() override {
    Stop();
    if (file_.isEmpty()) return;
    stop_ = false;
    position_ = 0;
    worker_ = std::thread([this] { run(); });
  }

  void Stop() override {
    stop_ = true;
    if (worker_.joinable()) worker_.join();
  }

  void Close() override {
    Stop();
    file_.clear();
  }

  qint64 PositionBytes() override { return position_; }

  double BytesToSeconds(qint64 bytes) override {
    const double perSecond = double(rate_) * channels_ * 2;
    return perSecond > 0 ? double(bytes) / perSecond : 0.0;
  }

  void SetVolume(double factor) override { volume_ = std::clamp(factor, 0.0, 1.0); }

  void SetEqualizer(const std::array<int, 10>& centres, const std::array<int, 10>& gains) override {
    std::lock_guard<std::mutex> lock(eqMutex_);
    centres_ = centres;
    gains_ = gains;
    eqDirty_ = true;
  }

  void SetBufferSeconds(double seconds) override { bufferSeconds_ = seconds; }

 private:
  // mpg123's equaliser has 32 equal bands up to half the sample rate; each takes the gain of
  // the nearest of the ten centre frequencies.
  void applyEqualizer(mpg123_handle* h) {
    std::lock_guard<std::mutex> lock(eqMutex_);
    if (!eqDirty_) return;
    eqDirty_ = false;
    const double bandWidth = double(rate_) / 2.0 / 32.0;
    for (int band = 0; band < 32; ++band) {
      const double f = (band + 0.5) * bandWidth;
      std::size_t nearest = 0;
      for (std::size_t i = 1; i < centres_.size(); ++i)
        if (std::fabs(centres_[i] - f) < std::fabs(centres_[nearest] - f)) nearest = i;
      mpg123_eq(h, MPG123_LR, band, std::pow(10.0, gains_[nearest] / 20.0));
    }
  }

  void run() {
    Mpg123Handle dec;
    if (!dec.open(file_)) return;
    snd_pcm_t* pcm = nullptr;
    if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0) != 0) return;
    const unsigned latency = unsigned(bufferSeconds_.load() * 1e6);
    if (snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, unsigned(dec.channels),
                           unsigned(dec.rate), 1, latency) != 0) {
      snd_pcm_close(pcm);
      return;
    }
    {
      std::lock_guard<std::mutex> lock(eqMutex_);
      eqDirty_ = true;
    }
    std::vector<unsigned char> buf(16384);
    while (!stop_) {
      applyEqualizer(dec.h);
      size_t done = 0;
      const int rc = mpg123_read(dec.h, buf.data(), buf.size(), &done);
      if (done > 0) {
        auto* samples = reinterpret_cast<short*>(buf.data());
        const double v = volume_;
        for (size_t i = 0; i < done / 2; ++i) samples[i] = short(std::lround(samples[i] * v));
        snd_pcm_sframes_t frames = snd_pcm_sframes_t(done / (2 * std::size_t(dec.channels)));
        const short* p = samples;
        while (frames > 0 && !stop_) {
          const snd_pcm_sframes_t w = snd_pcm_writei(pcm, p, snd_pcm_uframes_t(frames));
          if (w < 0) {
            if (snd_pcm_recover(pcm, int(w), 1) < 0) break;
            continue;
          }
          frames -= w;
          p += w * dec.channels;
        }
        position_ += qint64(done);
      }
      if (rc == MPG123_DONE || (rc != MPG123_OK && rc != MPG123_NEW_FORMAT)) break;
    }
    if (stop_) snd_pcm_drop(pcm);
    else snd_pcm_drain(pcm);
    snd_pcm_close(pcm);
  }

  QString file_;
  long rate_ = 44100;
  int channels_ = 2;
  std::thread worker_;
  std::atomic<bool> stop_{false};
  std::atomic<qint64> position_{0};
  std::atomic<double> volume_{1.0};
  std::atomic<double> bufferSeconds_{0.5};
  std::mutex eqMutex_;
  std::array<int, 10> centres_{};
  std::array<int, 10> gains_{};
  bool eqDirty_ = true;
};

bool isNetworkName(const QString& name) {
  const QString upper = name.toUpper();
  return upper.startsWith(QStringLiteral("HTTP://")) || upper.startsWith(QStringLiteral("FTP://"));
}

}  // namespace

std::unique_ptr<SoundOutput> CreateSystemSoundOutput() { return std::make_unique<Mpg123AlsaOutput>(); }

bool SoundDeviceExists() { return Mpg123AlsaOutput().DeviceExists(); }

QString NoSoundDeviceText() {
  return QString::fromUtf8("Звуковое устройство не найдено: звуковые уведомления отключены");
}

TAudioEngine::TAudioEngine(QObject* window, std::unique_ptr<SoundOutput> output)
    : QObject(window), output_(output ? std::move(output) : CreateSystemSoundOutput()), window_(window) {
  InitDevice(-1);
  devices_ = hasDevice_ ? output_->DeviceDescriptions() : QStringList();
  SetBufferLength(500);
  timer_.setInterval(1);
  QObject::connect(&timer_, &QTimer::timeout, this, &TAudioEngine::CheckTrackEnd);
}

TAudioEngine::~TAudioEngine() { releaseChannel(); }

void TAudioEngine::InitDevice(int device) {
  Stop();
  device_ = device;
  hasDevice_ = output_->DeviceExists();
  if (!hasDevice_) {
    static std::atomic<bool> told{false};
    if (!told.exchange(true))
      LogLine(NoSoundDeviceText());
  }
}

void TAudioEngine::releaseChannel() {
  if (channel_) output_->Close();
  channel_ = false;
}

void TAudioEngine::Play(const QString& name) {
  fileName_ = name;
  if (isNetworkName(name)) {
    PlayUrl(name);
    return;
  }
  releaseChannel();
  if (!hasDevice_) return;
  qint64 length = 0;
  if (!output_->Open(name, length)) return;  // not a sound file: nothing plays, no message
  channel_ = true;
  ApplyEqualizer();
  applyVolume();
  output_->Play();
  lengthBytes_ = length;
  state_ = Playing;
  timer_.start();
}

bool TAudioEngine::PlayUrl(const QString& address) {
  fileName_ = address;
  releaseChannel();
  return false;
}

void TAudioEngine::Stop() {
  if (channel_) output_->Stop();
  timer_.stop();
  state_ = Stopped;
}

void TAudioEngine::applyVolume() { output_->SetVolume(volume_ / 100.0 * globalVolume_ / 100.0); }

void TAudioEngine::SetVolume(int value) {
  volume_ = std::clamp(value, 0, 100);
  applyVolume();
}

void TAudioEngine::SetGlobalVolumes(int value) {
  globalVolume_ = std::clamp(value, 0, 100);
  applyVolume();
}

void TAudioEngine::SetEqualizerGains(const std::array<int, 10>& gains) {
  gains_ = gains;
  ApplyEqualizer();
}

void TAudioEngine::ApplyEqualizer() { output_->SetEqualizer(centres_, gains_); }

void TAudioEngine::SetBufferLength(int milliseconds) {
  bufferSeconds_ = std::clamp(milliseconds, 150, 2000) / 1000.0;
  output_->SetBufferSeconds(bufferSeconds_);
}

qint64 TAudioEngine::PositionMs() {
  if (!channel_) return 0;
  return std::max<qint64>(0, qint64(output_->BytesToSeconds(output_->PositionBytes()) * 1000.0));
}

qint64 TAudioEngine::LengthMs() {
  if (!channel_) return 0;
  return std::max<qint64>(0, qint64(output_->BytesToSeconds(lengthBytes_) * 1000.0));
}

void TAudioEngine::CheckTrackEnd() {
  const QString upper = fileName_.toUpper();
  if (upper.contains(QStringLiteral("HTTP://")) || upper.contains(QStringLiteral("FTP://"))) return;
  if (state_ != Stopped && PositionMs() >= LengthMs() - 50) {
    if (channel_) output_->Stop();
    state_ = Ended;
    timer_.stop();  // nothing is left to watch until the next Play
  }
}
