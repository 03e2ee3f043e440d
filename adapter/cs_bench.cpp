// Signing and verifying 4 KB documents through the exports against the development crypto
// service, next to the same exchanges made by a minimal socket client, so that the library's
// own share of the round trip shows. BM_SignVerifyOverhead takes the two in turns, which keeps
// the machine's noise out of their ratio.
#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <chrono>
#include <netinet/in.h>
#include <random>
#include <sys/socket.h>
#include <unistd.h>

#include "adapter/cs_driver.h"
#include "adapter/cs_engine.h"
#include "adapter/cs_service.h"
#include "adapter/vossel_api.h"
#include "common/edoc_elements.h"
#include "tools/testsupport/cryptostub_process.h"

namespace {

constexpr int kDocuments = 1000;

testsupport::CryptoStub& Stub() {
  static testsupport::CryptoStub stub(QString::fromLatin1(testsupport::kStubAlice), {QStringLiteral("--no-capture")});
  return stub;
}

QByteArray Document() {
  static const QByteArray doc = [] {
    std::mt19937 rng(11);
    QByteArray payload(3000, '\0');
    for (char& c : payload) c = static_cast<char>(rng());
    char* buf = nullptr;
    vossel::i32 len = 0;
    vossel::CreateXMLEDoc("FileName=bench.bin", payload.constData(), vossel::i32(payload.size()), nullptr, 0, &buf, &len);
    QByteArray out(buf, len);
    std::free(buf);
    return out;
  }();
  return doc;
}

QByteArray Params() {
  TCSParams p;
  p.Port = Stub().port();
  p.XmlBoxId = QStringLiteral("CommonBox");
  return p.ToXml();
}

void UseStubPassword() {
  TCSDriver& d = TCSDriver::Instance();
  d.SetPasswordProvider([](QByteArray& pw, bool& remember) {
    pw = testsupport::kStubAlicePassword;
    remember = true;
    return true;
  });
}

// The minimal client: one connection, the whole request, the whole reply.
QByteArray Exchange(quint16 port, const QByteArray& request) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(port);
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  QByteArray reply;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 &&
      ::send(fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL) == request.size()) {
    char buf[65536];
    ssize_t n;
    while ((n = ::recv(fd, buf, sizeof buf, 0)) > 0) reply.append(buf, n);
  }
  ::close(fd);
  return reply;
}

QByteArray Request(int operation, const QByteArray& password, const QByteArray& data) {
  CSRequestInput in;
  in.operation = operation;
  in.password = password;
  in.data = data;
  CSFrame frame;
  BuildCSRequest(in, frame);
  return JoinCSFrame(frame);
}

void BM_SignVerifyDirectClient(benchmark::State& state) {
  if (!Stub().ok()) return state.SkipWithError("cryptostub did not start");
  QByteArray doc = Document();
  AddNextReference(doc, QStringLiteral("CommonBox"));
  const QByteArray signRequest = Request(csoSignXml, testsupport::kStubAlicePassword, doc);
  // The signed document, to verify.
  const QByteArray signReply = Exchange(Stub().port(), signRequest);
  const std::int32_t X = ReadCSInt(signReply.constData() + 6);
  const QByteArray verifyRequest = Request(csoVerifyXml, {}, signReply.mid(10, X));
  for (auto _ : state) {
    benchmark::DoNotOptimize(Exchange(Stub().port(), signRequest));
    benchmark::DoNotOptimize(Exchange(Stub().port(), verifyRequest));
  }
  state.counters["docs_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// A result block of an export, released with the object.
struct Block {
  char* data = nullptr;
  vossel::i32 len = 0;
  Block() = default;
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;
  ~Block() { std::free(data); }
};

// One document signed through the exports; the export's status.
int Sign(const QByteArray& params, const QByteArray& doc, Block& signedDoc) {
  return vossel::SignData(params.constData(), vossel::i32(params.size()), doc.constData(), vossel::i32(doc.size()), &signedDoc.data,
                          &signedDoc.len);
}

// One document signed and its signature verified through the exports; the export that failed, or null.
const char* SignAndVerify(const QByteArray& params, const QByteArray& doc) {
  Block signedDoc, verified;
  if (Sign(params, doc, signedDoc) != 0) return "SignData failed";
  const int status = vossel::VerifySignData(params.constData(), vossel::i32(params.size()), signedDoc.data, signedDoc.len,
                                            &verified.data, &verified.len);
  return status != 0 ? "VerifySignData failed" : nullptr;
}

void BM_SignVerifyExports(benchmark::State& state) {
  if (!Stub().ok()) return state.SkipWithError("cryptostub did not start");
  UseStubPassword();
  const QByteArray params = Params();
  const QByteArray doc = Document();
  for (auto _ : state) {
    if (const char* failed = SignAndVerify(params, doc)) return state.SkipWithError(failed);
  }
  state.counters["docs_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// The two of them in turns, so that both meet the same state of the machine and the service:
// the share of the round trip that the library adds, as "overhead" (0.2 is 20%).
void BM_SignVerifyOverhead(benchmark::State& state) {
  if (!Stub().ok()) return state.SkipWithError("cryptostub did not start");
  UseStubPassword();
  const QByteArray params = Params();
  const QByteArray doc = Document();
  QByteArray refDoc = doc;
  AddNextReference(refDoc, QStringLiteral("CommonBox"));
  const QByteArray signRequest = Request(csoSignXml, testsupport::kStubAlicePassword, refDoc);
  const QByteArray signReply = Exchange(Stub().port(), signRequest);
  const QByteArray verifyRequest = Request(csoVerifyXml, {}, signReply.mid(10, ReadCSInt(signReply.constData() + 6)));
  using Clock = std::chrono::steady_clock;
  Clock::duration direct{}, exports{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    benchmark::DoNotOptimize(Exchange(Stub().port(), signRequest));
    benchmark::DoNotOptimize(Exchange(Stub().port(), verifyRequest));
    const auto t1 = Clock::now();
    if (const char* failed = SignAndVerify(params, doc)) return state.SkipWithError(failed);
    const auto t2 = Clock::now();
    direct += t1 - t0;
    exports += t2 - t1;
  }
  state.counters["direct_us"] = std::chrono::duration<double, std::micro>(direct).count() / double(state.iterations());
  state.counters["exports_us"] = std::chrono::duration<double, std::micro>(exports).count() / double(state.iterations());
  state.counters["overhead"] = double(exports.count()) / double(direct.count()) - 1.0;
}

// The driver alone, on the data the exports hand it.
void BM_SignVerifyDriver(benchmark::State& state) {
  if (!Stub().ok()) return state.SkipWithError("cryptostub did not start");
  UseStubPassword();
  QByteArray doc = Document();
  AddNextReference(doc, QStringLiteral("CommonBox"));
  TCSParams params;
  params.Port = Stub().port();
  for (auto _ : state) {
    QByteArray signedDoc, out;
    params.Operation = csoSignXml;
    if (ExecuteCSOperation(params, doc, signedDoc, 0) != 0) return state.SkipWithError("sign failed");
    params.Operation = csoVerifyXml;
    if (ExecuteCSOperation(params, signedDoc, out, 0) != 0) return state.SkipWithError("verify failed");
  }
}

// The exports' own work on the documents, with the exchange replaced by a canned answer.
QByteArray cannedSigned;
int CannedOperation(TCSParams& params, const QByteArray& data, QByteArray& out, int) {
  out = params.Operation == csoSignXml ? cannedSigned : data;
  return 0;
}

void BM_SignVerifyExportsWithoutService(benchmark::State& state) {
  if (!Stub().ok()) return state.SkipWithError("cryptostub did not start");
  UseStubPassword();
  const QByteArray params = Params();
  const QByteArray doc = Document();
  {
    Block signedDoc;
    if (Sign(params, doc, signedDoc) != 0) return state.SkipWithError("SignData failed");
    cannedSigned = QByteArray(signedDoc.data, signedDoc.len);
  }
  vossel::SetCryptoOperation(&CannedOperation);
  for (auto _ : state) {
    if (const char* failed = SignAndVerify(params, doc)) {
      vossel::SetCryptoOperation(nullptr);
      return state.SkipWithError(failed);
    }
  }
  vossel::SetCryptoOperation(nullptr);
}

// What every operation spends on telling the service generation from the process list.
void BM_OldServiceCheck(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(IsOldServiceRunning());
}

BENCHMARK(BM_SignVerifyDirectClient)->Iterations(kDocuments)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SignVerifyExports)->Iterations(kDocuments)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SignVerifyOverhead)->Iterations(kDocuments)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SignVerifyDriver)->Iterations(kDocuments)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SignVerifyExportsWithoutService)->Iterations(kDocuments)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OldServiceCheck)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
