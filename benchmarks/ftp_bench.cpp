// The FTP transport against pyftpdlib on the loopback: 200 files of 50 KB uploaded and then
// downloaded through PutFiles and GetFiles, against a bare libcurl loop that does the same
// (store under a temporary name with a rename, delete locally; list, retrieve, delete on the
// server) with one reused handle. Prints the ratio of the medians, and the time from the
// watchdog's abort of a stalled download to the worker's end.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QThread>
#include <cstdio>

#include "core/dm.h"
#include "core/fileutils.h"
#include "core/ftp_state.h"
#include "mail/ftp_transfer.h"
#include "mail/ftp_worker.h"
#include "tools/benchsupport/benchsupport.h"
#include "tools/testsupport/ftp_server.h"

namespace {

constexpr int kFiles = 200;
constexpr int kSize = 50 * 1024;

struct Fixture {
  testsupport::FtpServer server;
  QString local = benchsupport::TempPath("ftp");
  Fixture() {
    for (const char* d : {"in", "out"}) {
      QDir().mkpath(server.path(d));
      QDir().mkpath(local + "/" + d);
    }
  }
  void fillOut() const {
    const QByteArray body = benchsupport::DocumentText(kSize);
    for (int i = 0; i < kFiles; ++i) {
      QFile f(QStringLiteral("%1/out/a%2.600").arg(local, QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'))));
      f.open(QIODevice::WriteOnly);
      f.write(body);
    }
  }
  // What was uploaded becomes what the next download finds; the received files go.
  void turnAround() const {
    QDir().rmdir(server.path("in"));
    QDir().rename(server.path("out"), server.path("in"));
    QDir().mkpath(server.path("out"));
  }
  void clearIn() const {
    QDir in(local + "/in");
    for (const QString& f : in.entryList(QDir::Files | QDir::Hidden)) in.remove(f);
  }
  int received() const { return int(QDir(local + "/in").entryList(QDir::Files).size()); }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_PutFilesGetFiles(benchmark::State& state) {
  Fixture& f = fixture();
  TFtpClient client;
  for (auto _ : state) {
    state.PauseTiming();
    f.fillOut();
    state.ResumeTiming();
    TFtpTransfer t(client, {}, {});
    t.Options.Host = QStringLiteral("127.0.0.1");
    t.Options.Port = f.server.port();
    t.Options.UserName = f.server.user();
    t.Options.Password = f.server.password();
    t.Options.FolderInFTP = QStringLiteral("in");
    t.Options.FolderOutFTP = QStringLiteral("out");
    t.Options.TempName = MakeTempFileName(QStringLiteral("BENCH"));
    if (!t.PutFiles(f.local + "/out") || t.SentCount != kFiles) state.SkipWithError("upload failed");
    state.PauseTiming();
    f.turnAround();
    state.ResumeTiming();
    if (!t.GetFiles(f.local + "/in") || t.ReceivedCount != kFiles) state.SkipWithError("download failed");
    state.PauseTiming();
    f.clearIn();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kFiles * 2);
}

size_t readFile(char* data, size_t size, size_t count, void* file) {
  const qint64 n = static_cast<QFile*>(file)->read(data, qint64(size * count));
  return n < 0 ? CURL_READFUNC_ABORT : size_t(n);
}
size_t writeFile(char* data, size_t size, size_t count, void* file) {
  return size_t(static_cast<QFile*>(file)->write(data, qint64(size * count)));
}
size_t toBuffer(char* data, size_t size, size_t count, void* buffer) {
  static_cast<QByteArray*>(buffer)->append(data, qsizetype(size * count));
  return size * count;
}

void BM_BareCurl(benchmark::State& state) {
  Fixture& f = fixture();
  const QByteArray base = "ftp://127.0.0.1:" + QByteArray::number(f.server.port()) + "/";
  CURL* e = curl_easy_init();
  auto common = [&](const QByteArray& url) {
    curl_easy_reset(e);
    curl_easy_setopt(e, CURLOPT_URL, url.constData());
    curl_easy_setopt(e, CURLOPT_USERNAME, f.server.user().toUtf8().constData());
    curl_easy_setopt(e, CURLOPT_PASSWORD, f.server.password().toUtf8().constData());
    curl_easy_setopt(e, CURLOPT_FTP_SKIP_PASV_IP, 1L);
    curl_easy_setopt(e, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_NOCWD));
  };
  for (auto _ : state) {
    state.PauseTiming();
    f.fillOut();
    state.ResumeTiming();
    const QDir out(f.local + "/out");
    for (const QString& name : out.entryList(QDir::Files, QDir::Name)) {
      QFile file(out.filePath(name));
      file.open(QIODevice::ReadOnly);
      common(base + "out/t.~tmp");
      curl_slist* post = curl_slist_append(nullptr, "RNFR out/t.~tmp");
      post = curl_slist_append(post, ("RNTO out/" + name).toUtf8().constData());
      curl_easy_setopt(e, CURLOPT_UPLOAD, 1L);
      curl_easy_setopt(e, CURLOPT_READFUNCTION, &readFile);
      curl_easy_setopt(e, CURLOPT_READDATA, &file);
      curl_easy_setopt(e, CURLOPT_INFILESIZE_LARGE, curl_off_t(file.size()));
      curl_easy_setopt(e, CURLOPT_POSTQUOTE, post);
      if (curl_easy_perform(e) != CURLE_OK) state.SkipWithError("upload failed");
      curl_slist_free_all(post);
      file.close();
      QFile::remove(file.fileName());
    }
    state.PauseTiming();
    f.turnAround();
    state.ResumeTiming();
    QByteArray listing;
    common(base + "in/");
    curl_easy_setopt(e, CURLOPT_DIRLISTONLY, 1L);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &toBuffer);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &listing);
    curl_easy_perform(e);
    for (const QByteArray& line : listing.split('\n')) {
      const QByteArray name = line.trimmed();
      if (name.isEmpty()) continue;
      QFile file(f.local + "/in/" + QString::fromUtf8(name));
      file.open(QIODevice::WriteOnly);
      common(base + "in/" + name);
      curl_slist* post = curl_slist_append(nullptr, ("DELE in/" + name).constData());
      curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &writeFile);
      curl_easy_setopt(e, CURLOPT_WRITEDATA, &file);
      curl_easy_setopt(e, CURLOPT_POSTQUOTE, post);
      if (curl_easy_perform(e) != CURLE_OK) state.SkipWithError("download failed");
      curl_slist_free_all(post);
    }
    if (f.received() != kFiles) state.SkipWithError("files missing");
    state.PauseTiming();
    f.clearIn();
    state.ResumeTiming();
  }
  curl_easy_cleanup(e);
  state.SetItemsProcessed(state.iterations() * kFiles * 2);
}

// From the watchdog's abort of a download that stalled mid-file to the worker's end.
void BM_AbortLatency(benchmark::State& state) {
  testsupport::FakeFtpServer stalled(QStringLiteral("stall"), "-rw-r--r-- 1 u g 200000 Jan 15 10:30 big.600\r\n",
                                     200000);
  const QString in = benchsupport::TempPath("ftp", QStringLiteral("-abort"));
  QDir().mkpath(in);
  const QString partial = CopyTemporaryName(in + "/big.600");
  for (auto _ : state) {
    ResetFtpState();
    auto* worker = new TFtpWorker(TFtpWorker::Get, [&] {
      TFtpWorker::Snapshot s;
      s.Options.Host = QStringLiteral("127.0.0.1");
      s.Options.Port = stalled.port();
      s.LocalFolder = in;
      return s;
    });
    QPointer<TFtpWorker> alive(worker);
    FtpGetThread.reset(worker);
    worker->Start();
    while (QFileInfo(partial).size() < 100000) QThread::msleep(5);
    QElapsedTimer t;
    t.start();
    FtpWatchdogGet(FtpGetStart.addMSecs(kFtpWatchdogMs + 1000));
    while (alive) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
    if (QFile::exists(partial)) state.SkipWithError("partial file left");
  }
  QDir(in).removeRecursively();
}

BENCHMARK(BM_BareCurl)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PutFilesGetFiles)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_AbortLatency)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  curl_global_init(CURL_GLOBAL_DEFAULT);
  benchsupport::FigureReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("ftp transport: %d files of %d KB up and down, PutFiles+GetFiles/bare libcurl ratio %.3f (target at most 1.3)\n",
              kFiles, kSize / 1024, reporter.ratio("BM_PutFilesGetFiles", "BM_BareCurl"));
  std::printf("ftp abort: %.1f ms from the watchdog's abort to the worker's end (target under 3000 ms)\n",
              reporter.time("BM_AbortLatency"));
  QDir(fixture().local).removeRecursively();
  benchmark::Shutdown();
  return 0;
}
