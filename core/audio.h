#pragma once
// The notification sound. TAudioEngine keeps the interface and state machine of the program's
// player (creation, Play, Stop, volumes, equaliser, position and length, the end-of-track
// check) on a small output layer; the real layer decodes MP3 with libmpg123 and plays it
// through ALSA. Where no sound device exists nothing is played, and the log says so once.
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <array>
#include <memory>

// What the engine needs of a sound back end: one file at a time.
class SoundOutput {
 public:
  virtual ~SoundOutput() = default;
  virtual bool DeviceExists() = 0;
  virtual QStringList DeviceDescriptions() = 0;
  // Opens the file for playing; false when it cannot be decoded. The length is in bytes of
  // decoded sound.
  virtual bool Open(const QString& fileName, qint64& lengthBytes) = 0;
  virtual void Play() = 0;  // from the beginning of the opened file
  virtual void Stop() = 0;
  virtual void Close() = 0;  // releases the opened file
  virtual qint64 PositionBytes() = 0;
  virtual double BytesToSeconds(qint64 bytes) = 0;
  virtual void SetVolume(double factor) = 0;  // 0 to 1
  // Gains in dB per band around the centre frequencies.
  virtual void SetEqualizer(const std::array<int, 10>& centres, const std::array<int, 10>& gains) = 0;
  virtual void SetBufferSeconds(double seconds) = 0;
};

// libmpg123 with ALSA's default device.
std::unique_ptr<SoundOutput> CreateSystemSoundOutput();
// Whether the system has a sound device to play on; the program creates its player only then.
bool SoundDeviceExists();
// The log line that says the system has no sound device.
QString NoSoundDeviceText();

class TAudioEngine : public QObject {
  Q_OBJECT
 public:
  enum State { Stopped = 1001, Playing = 1002, Ended = 1004 };

  // Without an output the system's is used.
  explicit TAudioEngine(QObject* window = nullptr, std::unique_ptr<SoundOutput> output = nullptr);
  ~TAudioEngine() override;

  // Plays a file; names beginning with "HTTP://" or "FTP://" (any letter case) go to PlayUrl.
  void Play(const QString& name);
  // Network streams are not played by this layer: false.
  bool PlayUrl(const QString& address);
  void Stop();
  void SetVolume(int value);         // 0 to 100
  void SetGlobalVolumes(int value);  // 0 to 100, for every kind of sound
  void SetEqualizerGains(const std::array<int, 10>& gains);
  void ApplyEqualizer();
  // Clamped to 150..2000 ms and handed to the output in seconds.
  void SetBufferLength(int milliseconds);
  void InitDevice(int device);
  // Stops a file whose position has come within 50 ms of its end; runs on the 1 ms timer
  // while something plays.
  void CheckTrackEnd();

  qint64 PositionMs();
  qint64 LengthMs();
  QString FileName() const { return fileName_; }
  int State() const { return state_; }
  int Frequency() const { return frequency_; }
  int Device() const { return device_; }
  double BufferSeconds() const { return bufferSeconds_; }
  const QStringList& DeviceDescriptions() const { return devices_; }
  const std::array<int, 10>& CentreFrequencies() const { return centres_; }
  const std::array<int, 10>& Gains() const { return gains_; }
  bool HasDevice() const { return hasDevice_; }

 private:
  void releaseChannel();
  void applyVolume();

  std::unique_ptr<SoundOutput> output_;
  QObject* window_;
  bool channel_ = false;
  int frequency_ = 44100;
  int state_ = Stopped;
  qint64 lengthBytes_ = 0;
  int device_ = -1;
  std::array<int, 10> centres_{80, 170, 310, 600, 1000, 3000, 6000, 10000, 12000, 14000};
  std::array<int, 10> gains_{};
  QStringList devices_;
  QString fileName_;
  QTimer timer_;
  double bufferSeconds_ = 0.5;
  int volume_ = 100;
  int globalVolume_ = 100;
  bool hasDevice_ = false;
};

// The class the program creates; it adds a play list that nothing fills.
class TAudioObject : public TAudioEngine {
  Q_OBJECT
 public:
  explicit TAudioObject(QObject* window = nullptr, std::unique_ptr<SoundOutput> output = nullptr)
      : TAudioEngine(window, std::move(output)) {}
  QStringList PlayList;
};
