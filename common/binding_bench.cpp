// The adapter binding against the same exports called straight through dlsym, and the facts of
// a stored envelope against one plain libxml2 parse of the same bytes. The ratios are the
// targets: at most 1.1 for packing through the binding, at most 3 for TEDocProp.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <libxml/parser.h>

#include <QBuffer>
#include <QFile>
#include <QRandomGenerator>
#include <cstdlib>

#include "common/edoc_card.h"
#include "common/edoc_prop.h"
#include "common/program_folder.h"
#include "common/vossel.h"
#include "tools/benchsupport/benchsupport.h"

namespace {

QString libraryPath() { return ProgramFolder() + QStringLiteral("/libvossel.so"); }

const Vossel& binding() {
  static const Vossel v(libraryPath());
  return v;
}

const QByteArray& tenMegabytes() {
  static const QByteArray p = benchsupport::DocumentText(10 << 20);
  return p;
}

void BM_PackUnpackThroughBinding(benchmark::State& state) {
  const Vossel& v = binding();
  if (!v.loaded()) return state.SkipWithError("libvossel.so not found");
  for (auto _ : state) {
    QByteArray in = tenMegabytes(), packed, back;
    QBuffer source(&in), middle(&packed), dest(&back);
    source.open(QIODevice::ReadOnly);
    middle.open(QIODevice::ReadWrite);
    dest.open(QIODevice::WriteOnly);
    v.CSMimeEncodeAndPack(source, middle);
    v.CSMimeDecodeAndUnpack(middle, dest);
    if (back.size() != in.size()) return state.SkipWithError("round trip failed");
    benchmark::DoNotOptimize(back.data());
  }
  state.SetBytesProcessed(state.iterations() * tenMegabytes().size());
}
BENCHMARK(BM_PackUnpackThroughBinding)->Unit(benchmark::kMillisecond);

void BM_PackUnpackThroughDlsym(benchmark::State& state) {
  using Block = vossel_abi::Block;
  void* handle = dlopen(QFile::encodeName(libraryPath()).constData(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return state.SkipWithError("libvossel.so not found");
  const auto pack = reinterpret_cast<Block>(dlsym(handle, "MimeEncodeAndPack"));
  const auto unpack = reinterpret_cast<Block>(dlsym(handle, "MimeDecodeAndUnpack"));
  const QByteArray& in = tenMegabytes();
  for (auto _ : state) {
    char* packed = nullptr;
    std::int32_t packedLen = 0;
    pack(in.constData(), std::int32_t(in.size()), &packed, &packedLen);
    char* back = nullptr;
    std::int32_t backLen = 0;
    unpack(packed, packedLen, &back, &backLen);
    if (backLen != in.size()) return state.SkipWithError("round trip failed");
    benchmark::DoNotOptimize(back);
    std::free(packed);
    std::free(back);
  }
  state.SetBytesProcessed(state.iterations() * in.size());
  dlclose(handle);
}
BENCHMARK(BM_PackUnpackThroughDlsym)->Unit(benchmark::kMillisecond);

// A stored envelope of about 5 MB with its signatures, as mail intake reads them.
const QByteArray& fiveMegabyteEnvelope() {
  static const QByteArray doc = [] {
    QByteArray data = benchsupport::DocumentText(4 << 20);
    // Packed text of random bytes is 4/3 of them: about 5 MB for the envelope.
    QRandomGenerator g(9);
    for (qsizetype i = 0; i < data.size(); ++i) data[i] = char(g.bounded(256));
    data.truncate(3800 * 1024);
    TEDocInfo card;
    card.SetDocNum(QStringLiteral("15"));
    card.DocType.DocTypeId = 1;
    card.Addressee.Domen.DomenId = 24000;
    QBuffer source(&data);
    source.open(QIODevice::ReadOnly);
    QByteArray out;
    QBuffer dest(&out);
    dest.open(QIODevice::WriteOnly);
    binding().CSCreateXMLEDoc(QString::fromLatin1(card.SaveToString()), QStringLiteral("scan.pdf"), source, dest);
    QByteArray signatures = "<Signatures>";
    for (int i = 0; i < 2; ++i)
      signatures += "<Signature><SignedInfo><Reference URI=\"#CommonBox\"/></SignedInfo><SignatureValue>" +
                    QByteArray(344, 'A') + "</SignatureValue></Signature>";
    signatures += "</Signatures></TEDoc>";
    out.replace(out.lastIndexOf("</TEDoc>"), 8, signatures);
    return out;
  }();
  return doc;
}

void BM_EDocPropLoad(benchmark::State& state) {
  if (!binding().loaded()) return state.SkipWithError("libvossel.so not found");
  QByteArray doc = fiveMegabyteEnvelope();
  QBuffer stream(&doc);
  stream.open(QIODevice::ReadOnly);
  for (auto _ : state) {
    TEDocProp prop;
    prop.LoadFromStream(stream);
    if (!prop.IsTEDoc || prop.SignCount != 2) return state.SkipWithError("no envelope");
    benchmark::DoNotOptimize(prop.CRC32);
  }
  state.SetBytesProcessed(state.iterations() * doc.size());
}
BENCHMARK(BM_EDocPropLoad)->Unit(benchmark::kMillisecond);

void BM_PlainLibxml2Parse(benchmark::State& state) {
  if (!binding().loaded()) return state.SkipWithError("libvossel.so not found");
  const QByteArray& doc = fiveMegabyteEnvelope();
  for (auto _ : state) {
    xmlDocPtr parsed = xmlReadMemory(doc.constData(), int(doc.size()), nullptr, nullptr, XML_PARSE_NONET | XML_PARSE_HUGE);
    if (!parsed) return state.SkipWithError("no XML");
    xmlFreeDoc(parsed);
  }
  state.SetBytesProcessed(state.iterations() * doc.size());
}
BENCHMARK(BM_PlainLibxml2Parse)->Unit(benchmark::kMillisecond);

}  // namespace


BENCHMARK_MAIN();
