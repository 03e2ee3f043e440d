#include "common/packing.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <QBuffer>
#include <QFile>
#include <QList>
#include <QTemporaryFile>
#include <QRandomGenerator>

namespace {

QByteArray randomBytes(qsizetype n, quint32 seed) {
  QByteArray b(n, Qt::Uninitialized);
  QRandomGenerator g(seed);
  for (auto& c : b) c = char(g.bounded(256));
  return b;
}

struct LayoutCase {
  const char* name;
  qsizetype bytes;
  QList<int> lineLengths;  // lengths of the lines between CR LF
  bool endsWithCrLf;
};

class PackedLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(PackedLayout, LinesOf76SeparatedByCrLf) {
  const LayoutCase& c = GetParam();
  const QByteArray text = PackBytes(randomBytes(c.bytes, 7), false);
  EXPECT_EQ(text.endsWith("\r\n"), c.endsWithCrLf);
  QList<QByteArray> lines = text.split('\n');
  if (c.endsWithCrLf) lines.removeLast();
  QList<int> lengths;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    QByteArray line = lines[i];
    if (i + 1 < lines.size() || c.endsWithCrLf) {
      ASSERT_TRUE(line.endsWith('\r'));
      line.chop(1);
    }
    lengths << int(line.size());
  }
  if (c.bytes == 0) lengths = {};
  EXPECT_EQ(lengths, c.lineLengths);
  EXPECT_EQ(UnpackBytes(text, false), randomBytes(c.bytes, 7));
}

QList<int> repeat(int n, int v) { return QList<int>(n, v); }

INSTANTIATE_TEST_SUITE_P(Packing, PackedLayout,
                         ::testing::Values(LayoutCase{"empty", 0, {}, false}, LayoutCase{"one_byte", 1, {4}, false},
                                           LayoutCase{"one_line", 57, {76}, false}, LayoutCase{"line_and_rest", 58, {76, 4}, false},
                                           LayoutCase{"one_block", 2736, repeat(48, 76), true},
                                           LayoutCase{"block_and_one", 2737, repeat(48, 76) + QList<int>{4}, false},
                                           LayoutCase{"two_blocks", 5472, repeat(96, 76), true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Packing, FiftyEightBytesEndInDoubleFill) {
  const QByteArray text = PackBytes(QByteArray(58, 'x'), false);
  EXPECT_EQ(text.mid(76, 2), "\r\n");
  EXPECT_TRUE(text.endsWith("=="));
  EXPECT_EQ(text.size(), 82);
}

TEST(Packing, CompressedIsZlibFormatOfTheData) {
  const QByteArray data = QByteArray("Платёжное поручение ").repeated(500);
  const QByteArray packed = PackBytes(data, true);
  const QByteArray raw = QByteArray::fromBase64(QByteArray(packed).replace("\r\n", ""));
  QByteArray out(data.size(), Qt::Uninitialized);
  uLongf outLen = uLongf(out.size());
  ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &outLen, reinterpret_cast<const Bytef*>(raw.constData()), uLong(raw.size())),
            Z_OK);
  EXPECT_EQ(out, data);
  EXPECT_EQ(uchar(raw[0]), 0x78);  // zlib header, 32 KB window
}

TEST(Packing, UnpackSkipsLineBreaksBlanksAndFill) {
  const QByteArray data = randomBytes(500, 3);
  const QByteArray packed = PackBytes(data, true);
  QByteArray noisy;
  const QByteArray plain = QByteArray(packed).replace("\r\n", "");
  for (char c : plain) {
    noisy += c;
    noisy += " \r\n\t";
  }
  EXPECT_EQ(UnpackBytes(noisy, true), data);
}

TEST(Packing, DamagedOrTruncatedStreamFails) {
  const QByteArray packed = PackBytes(QByteArray("some payload ").repeated(100), true);
  EXPECT_THROW(UnpackBytes("bm90IHpsaWI=", true), PackingError);  // "not zlib"
  EXPECT_THROW(UnpackBytes(packed.left(packed.size() / 2), true), PackingError);
  QByteArray flipped = packed;
  flipped[20] = flipped[20] == 'A' ? 'B' : 'A';
  EXPECT_THROW(UnpackBytes(flipped, true), PackingError);
  EXPECT_TRUE(UnpackBytes("", true).isEmpty());
}

TEST(Packing, UnpackedSizeBeyondTheLimitIsRefused) {
  const QByteArray data(10000, 'z');
  const QByteArray packed = PackBytes(data, true);
  const QByteArray plain = PackBytes(data, false);
  struct Case {
    const char* name;
    const QByteArray* text;
    bool decompress;
    qsizetype limit;
    bool refused;
  };
  const Case cases[] = {
      {"inflated, exactly the limit", &packed, true, 10000, false},
      {"inflated, a byte over", &packed, true, 9999, true},
      {"inflated, nothing allowed", &packed, true, 0, true},
      {"inflated, default limit", &packed, true, kDefaultUnpackLimit, false},
      {"decoded only, exactly the limit", &plain, false, 10000, false},
      {"decoded only, a byte over", &plain, false, 9999, true},
  };
  for (const Case& c : cases) {
    if (!c.refused) {
      EXPECT_EQ(UnpackBytes(*c.text, c.decompress, c.limit), data) << c.name;
      continue;
    }
    try {
      UnpackBytes(*c.text, c.decompress, c.limit);
      ADD_FAILURE() << c.name << ": no failure";
    } catch (const UnpackLimitError& e) {
      EXPECT_EQ(e.limit(), c.limit) << c.name;
    }
  }
  // 32 MiB of zeros pack into 32 KB: the limit stops unpacking at 1 MiB.
  const QByteArray bomb = PackBytes(QByteArray(32 << 20, '\0'), true);
  EXPECT_LT(bomb.size(), 64 << 10);
  EXPECT_THROW(UnpackBytes(bomb, true, 1 << 20), UnpackLimitError);
  // A damaged stream within the limit stays damaged, not too large.
  try {
    UnpackBytes(packed.left(packed.size() / 2), true, 1 << 20);
    ADD_FAILURE() << "no failure";
  } catch (const UnpackLimitError&) {
    ADD_FAILURE() << "reported as too large";
  } catch (const PackingError&) {
  }
}

// A device that cannot seek: the inflater may only peek at it.
class SequentialDevice : public QIODevice {
 public:
  explicit SequentialDevice(QByteArray bytes) : bytes_(std::move(bytes)) { open(QIODevice::ReadOnly); }
  bool isSequential() const override { return true; }
  qint64 bytesAvailable() const override { return bytes_.size() - at_ + QIODevice::bytesAvailable(); }

 protected:
  qint64 readData(char* data, qint64 max) override {
    const qint64 n = std::min<qint64>(max, bytes_.size() - at_);
    memcpy(data, bytes_.constData() + at_, size_t(n));
    at_ += n;
    return n;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  QByteArray bytes_;
  qint64 at_ = 0;
};

TEST(ZInflate, StopsAtTheStreamsEndOnEveryKindOfDevice) {
  const QByteArray first = randomBytes(100000, 5) + QByteArray(100000, 'a');
  const QByteArray second = "second stream";
  const QByteArray one = ZCompress({first.left(7), first.mid(7)});
  EXPECT_EQ(one.left(2), QByteArray("\x78\x9C"));
  EXPECT_EQ(one, ZCompress({first})) << "parts are one stream";
  const QByteArray bytes = one + ZCompress({second}) + "tail";

  qsizetype consumed = 0;
  EXPECT_EQ(ZInflate(bytes, &consumed), first);
  EXPECT_EQ(consumed, one.size());

  QByteArray copy = bytes;
  QBuffer buffer(&copy);
  buffer.open(QIODevice::ReadOnly);
  QTemporaryFile file;
  ASSERT_TRUE(file.open());
  file.write(bytes);
  file.seek(0);
  SequentialDevice sequential(bytes);
  for (QIODevice* device : std::initializer_list<QIODevice*>{&buffer, &file, &sequential}) {
    EXPECT_EQ(ZInflate(*device), first);
    EXPECT_EQ(ZInflate(*device), second) << "the next stream starts right after the first";
    EXPECT_EQ(device->readAll(), "tail");
  }
}

TEST(ZInflate, DamagedAndCutStreamsAreDataErrors) {
  const QByteArray stream = ZCompress({QByteArray("payload ").repeated(500)});
  QByteArray damaged = stream;
  damaged[stream.size() / 2] = char(damaged[stream.size() / 2] ^ 0x40);
  const QByteArray cases[] = {damaged, stream.left(stream.size() - 2), stream.left(2), QByteArray("not zlib"), QByteArray()};
  for (const QByteArray& input : cases) {
    try {
      ZInflate(input);
      ADD_FAILURE() << "no failure for " << input.size() << " bytes";
    } catch (const PackingError& e) {
      EXPECT_TRUE(QByteArray(e.what()).startsWith("data error")) << e.what();
    }
  }
  QByteArray copy = stream.left(stream.size() - 1);
  QBuffer cut(&copy);
  cut.open(QIODevice::ReadOnly);
  EXPECT_THROW(ZInflate(cut), PackingError);
}

}  // namespace
