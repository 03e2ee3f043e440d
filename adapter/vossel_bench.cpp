// Packing through the library's exports against zlib and base64 called directly, and building
// and reading an envelope against a plain libxml2 parse of the same document.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <libxml/parser.h>
#include <zlib.h>

#include <QByteArray>
#include <QFile>
#include <cstdlib>

#include "common/edoc_elements.h"
#include "common/packing.h"
#include "common/program_folder.h"
#include "tools/benchsupport/benchsupport.h"

namespace {

using Pack = int32_t (*)(const char*, int32_t, char**, int32_t*);

struct Exports {
  Exports() {
    handle = dlopen(QFile::encodeName(ProgramFolder() + QStringLiteral("/libvossel.so")).constData(), RTLD_NOW | RTLD_LOCAL);
    if (handle) {
      pack = reinterpret_cast<Pack>(dlsym(handle, "MimeEncodeAndPack"));
      unpack = reinterpret_cast<Pack>(dlsym(handle, "MimeDecodeAndUnpack"));
    }
  }
  void* handle = nullptr;
  Pack pack = nullptr;
  Pack unpack = nullptr;
};

const Exports& exports() {
  static Exports e;
  return e;
}

const QByteArray& tenMegabytes() {
  static const QByteArray p = benchsupport::DocumentText(10 << 20);
  return p;
}

void BM_PackThroughExport(benchmark::State& state) {
  const auto& e = exports();
  if (!e.pack) {
    state.SkipWithError("libvossel.so not found beside the benchmark");
    return;
  }
  const QByteArray& data = tenMegabytes();
  for (auto _ : state) {
    char* out = nullptr;
    int32_t len = 0;
    e.pack(data.constData(), int32_t(data.size()), &out, &len);
    benchmark::DoNotOptimize(out);
    std::free(out);
  }
  state.SetBytesProcessed(state.iterations() * data.size());
}

QByteArray directPack(const QByteArray& data) {
  uLongf n = compressBound(uLong(data.size()));
  QByteArray z(qsizetype(n), Qt::Uninitialized);
  compress2(reinterpret_cast<Bytef*>(z.data()), &n, reinterpret_cast<const Bytef*>(data.constData()), uLong(data.size()),
            Z_DEFAULT_COMPRESSION);
  z.truncate(qsizetype(n));
  return z.toBase64();
}

void BM_PackDirect(benchmark::State& state) {
  const QByteArray& data = tenMegabytes();
  for (auto _ : state) benchmark::DoNotOptimize(directPack(data));
  state.SetBytesProcessed(state.iterations() * data.size());
}

void BM_UnpackThroughExport(benchmark::State& state) {
  const auto& e = exports();
  if (!e.unpack) {
    state.SkipWithError("libvossel.so not found beside the benchmark");
    return;
  }
  const QByteArray packed = PackBytes(tenMegabytes(), true);
  for (auto _ : state) {
    char* out = nullptr;
    int32_t len = 0;
    e.unpack(packed.constData(), int32_t(packed.size()), &out, &len);
    benchmark::DoNotOptimize(out);
    std::free(out);
  }
  state.SetBytesProcessed(state.iterations() * tenMegabytes().size());
}

void BM_UnpackDirect(benchmark::State& state) {
  const QByteArray packed = directPack(tenMegabytes());
  const qsizetype size = tenMegabytes().size();
  for (auto _ : state) {
    const QByteArray z = QByteArray::fromBase64(packed);
    QByteArray out(size, Qt::Uninitialized);
    uLongf n = uLongf(size);
    uncompress(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(z.constData()), uLong(z.size()));
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(state.iterations() * size);
}

const QByteArray& envelopePayload() {
  static const QByteArray text = PackBytes(benchsupport::DocumentText(1 << 20), false);
  return text;
}

void BM_EnvelopeBuildAndRead(benchmark::State& state) {
  const QString text = QString::fromLatin1(envelopePayload());
  for (auto _ : state) {
    TEDocCommon edoc;
    edoc.EDocData = text;
    edoc.FileName = QStringLiteral("payload.bin");
    const QByteArray doc = edoc.SaveToStream();
    TEDocCommon back;
    back.LoadFromStream(doc);
    benchmark::DoNotOptimize(back.EDocData.size());
  }
}

void BM_Libxml2ParseOfTheEnvelope(benchmark::State& state) {
  TEDocCommon edoc;
  edoc.EDocData = QString::fromLatin1(envelopePayload());
  const QByteArray doc = edoc.SaveToStream();
  for (auto _ : state) {
    xmlDoc* d = xmlReadMemory(doc.constData(), int(doc.size()), nullptr, nullptr, XML_PARSE_NONET | XML_PARSE_HUGE);
    benchmark::DoNotOptimize(d);
    xmlFreeDoc(d);
  }
}

}  // namespace

BENCHMARK(BM_PackThroughExport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackDirect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnpackThroughExport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnpackDirect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnvelopeBuildAndRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Libxml2ParseOfTheEnvelope)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
