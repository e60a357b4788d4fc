// Run-length rows of layers and of the mask, and compressed layers.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <new>
#include <random>
#include <vector>

#include <zlib.h>

#include "morlith.h"
#include "morlith/core/page/alloc.h"
#include "morlith/core/pixels/compressed_layer.h"
#include "morlith/core/page/frame.h"
#include "morlith/core/page/layers.h"
#include "morlith/core/mask/mask.h"
#include "morlith/core/pixels/rle_codec.h"

namespace rle_test {

namespace {

using Bytes = std::vector<uint8_t>;
using Px = std::array<uint16_t, 4>;

// Tests the engine's run-length row codecs, the exports that read and store one row of a layer
// slot or of the mask, and the zlib-compressed save and load of a whole layer. A layer run is a
// count byte followed by the high bytes of R, G, B and A, and a mask run is a count byte followed
// by one high byte. Encoders write into buffers sized by the engine's capacity functions. Decoders
// are checked against a plain reference decoder, including on corrupt rows. The RleRows fixture
// builds planes directly in the engine's global page, layer slots and mask, and restores the
// geometry and mask pointer it found; CompressedLayer adds zlib helpers and a model of the loaded
// plane. The RlePage tests go through the public image and layer exports end to end, deleting the
// image before and after.
std::vector<uint16_t> rgba64_row(const std::vector<Px>& px) {
  std::vector<uint16_t> row;
  // Appends each pixel's four channels in order, so channel c of pixel x lands at index x * 4 + c,
  // the interleaved layout the encoders read.
  for (const Px& p : px) row.insert(row.end(), p.begin(), p.end());
  return row;
}

Bytes encode_layer(const std::vector<uint16_t>& row, int32_t width) {
  // Sizes the buffer by the engine's own capacity for this width, then shrinks it to the count the
  // encoder returns. A refused row therefore comes back empty, and the tests compare only the
  // bytes actually written.
  Bytes out(static_cast<size_t>(mrl::layer_row_capacity(width)));
  const int32_t n = MRL_RLECompressRGBA64ToRGBA32(row.data(), out.data(), width);
  out.resize(static_cast<size_t>(n));
  return out;
}

Bytes encode_mask(const std::vector<uint16_t>& row, int32_t width) {
  // Same as encode_layer but for mask rows, with the mask row capacity and the G16 to G8 encoder.
  Bytes out(static_cast<size_t>(mrl::mask_row_capacity(width)));
  const int32_t n = MRL_RLECompressG16ToG8(row.data(), out.data(), width);
  out.resize(static_cast<size_t>(n));
  return out;
}

// Plain decoder the engine's is compared with: whole runs of n_ch + 1 bytes
// from the first len bytes, count 0 passed over, the last run cut at width.
std::vector<uint16_t> reference_decode(const Bytes& src, size_t len, int n_ch, int32_t width,
                                       uint16_t fill) {
  // The row starts as fill everywhere, so any pixel that no run reaches keeps fill. Tests use this
  // to see exactly which pixels a decoder wrote.
  std::vector<uint16_t> row(static_cast<size_t>(width) * n_ch, fill);
  size_t x = 0;
  // A run at offset in is used only when all n_ch + 1 of its bytes lie within len. With len 7 and
  // n_ch 4, the run at 0 is used (5 <= 7) and the run at 5 is not (10 > 7). A count of 0 consumes
  // its bytes but writes nothing, and each stored byte becomes the high byte of its channel.
  for (size_t in = 0; in + n_ch + 1 <= len && x < static_cast<size_t>(width); in += n_ch + 1)
    for (int k = 0; k < src[in] && x < static_cast<size_t>(width); ++k, ++x)
      for (int c = 0; c < n_ch; ++c) row[x * n_ch + c] = static_cast<uint16_t>(src[in + 1 + c] << 8);
  return row;
}

// ---- Codecs -----------------------------------------------------------------

struct LayerEncodeCase {
  // Label shown by SCOPED_TRACE when a case fails.
  const char* what;
  std::vector<Px> pixels;
  // The encoder's exact output, byte for byte.
  Bytes expected;
};

// Each layer run is 5 bytes: a count of 1 to 255, then the high bytes of R, G, B and A. Low bytes
// are dropped, so pixels that differ only in low bytes share a run.
TEST(RleCodec, LayerRowsEncodeToExactRuns) {
  const Px clear{0, 0, 0, 0};
  const Px red{0xFF00, 0, 0, 0xFF00};
  const Px blue{0, 0, 0xFF00, 0x8000};
  std::vector<Px> alternating;
  Bytes alternating_runs;
  // Seven pixels alternating red and blue give seven runs of count 1: red encodes as {1, 0xFF, 0,
  // 0, 0xFF} and blue as {1, 0, 0, 0xFF, 0x80}.
  for (int i = 0; i < 7; ++i) {
    alternating.push_back(i % 2 ? blue : red);
    const Bytes run = i % 2 ? Bytes{1, 0, 0, 0xFF, 0x80} : Bytes{1, 0xFF, 0, 0, 0xFF};
    alternating_runs.insert(alternating_runs.end(), run.begin(), run.end());
  }
  // 800 transparent pixels split at the 255 cap into 255 + 255 + 255 + 35 = 800, which is four
  // runs or 20 bytes. 256 equal red pixels likewise become a run of 255 and a run of 1.
  const LayerEncodeCase cases[] = {
      {"transparent row of 800", std::vector<Px>(800, clear),
       {255, 0, 0, 0, 0, 255, 0, 0, 0, 0, 255, 0, 0, 0, 0, 35, 0, 0, 0, 0}},
      {"alternating colours: one run per pixel", alternating, alternating_runs},
      {"high bytes only", {{0x12FF, 0x3400, 0x56AB, 0xFFFF}}, {1, 0x12, 0x34, 0x56, 0xFF}},
      {"low bytes do not split a run",
       {{0x1200, 0x3400, 0x5600, 0xFF00}, {0x12FF, 0x3401, 0x5680, 0xFFFF}},
       {2, 0x12, 0x34, 0x56, 0xFF}},
      {"255 equal pixels and one more", std::vector<Px>(256, red),
       {255, 0xFF, 0, 0, 0xFF, 1, 0xFF, 0, 0, 0xFF}},
      {"a change in alpha alone ends a run", {red, red, {0xFF00, 0, 0, 0xFE00}},
       {2, 0xFF, 0, 0, 0xFF, 1, 0xFF, 0, 0, 0xFE}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto width = static_cast<int32_t>(c.pixels.size());
    // The width is taken from the pixel count, so each case encodes exactly its own pixels.
    EXPECT_EQ(encode_layer(rgba64_row(c.pixels), width), c.expected);
  }
}

// The first run of 1 and the second run of 2 cover all 3 pixels, so every 0xABCD is overwritten.
// Each value is the stored byte shifted up with a low byte of 0.
TEST(RleCodec, LayerRowsDecodeToHighBytes) {
  const Bytes runs{1, 0x12, 0x34, 0x56, 0xFF, 2, 0, 0, 0, 0};
  std::vector<uint16_t> row(3 * 4, 0xABCD);
  MRL_RLEUncompressRGBA32ToRGBA64(runs.data(), row.data(), 3);
  EXPECT_EQ(row, (std::vector<uint16_t>{0x1200, 0x3400, 0x5600, 0xFF00, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(RleCodec, MaskRowsEncodeAndDecode) {
  // A fully paintable row of 600 comes back as 0xFF00 everywhere.
  const std::vector<uint16_t> full(600, 0xFFFF);
  // 600 equal values split at the 255 cap into 255 + 255 + 90.
  const Bytes runs = encode_mask(full, 600);
  EXPECT_EQ(runs, (Bytes{255, 0xFF, 255, 0xFF, 90, 0xFF}));
  // Pads to 2 x width with zeros, the size of buffer the mask decoder may read. The zero bytes
  // after the three runs are count-0 runs.
  Bytes padded = runs;
  padded.resize(2 * 600, 0);
  std::vector<uint16_t> back(600, 0);
  MRL_RLEUncompressG8ToG16(padded.data(), back.data(), 600);
  EXPECT_EQ(back, std::vector<uint16_t>(600, 0xFF00));

  // Mask values group by high byte: 0x8001 and 0x80FF share 0x80 (run of 2), 0x7FFF stands alone,
  // and 0 and 0x00FF share 0x00 (run of 2).
  EXPECT_EQ(encode_mask({0x8001, 0x80FF, 0x7FFF, 0, 0x00FF}, 5),
            (Bytes{2, 0x80, 1, 0x7F, 2, 0x00}));
  // Alternating values: one run per value, 2 x width bytes.
  EXPECT_EQ(encode_mask({0xFF00, 0, 0xFF00, 0}, 4), (Bytes{1, 0xFF, 1, 0, 1, 0xFF, 1, 0}));
}

// Covers edge widths and null pointers for both encoders and both decoders.
TEST(RleCodec, DegenerateWidthsAndNullAddresses) {
  const std::vector<uint16_t> px{0x1100, 0x2200, 0x3300, 0x4400};
  Bytes dst(8, 0xEE);
  // Width 1 is one run; width 0 or less writes nothing at all.
  EXPECT_EQ(MRL_RLECompressRGBA64ToRGBA32(px.data(), dst.data(), 1), 5);
  EXPECT_EQ(MRL_RLECompressG16ToG8(px.data(), dst.data(), 1), 2);
  // The mask encode at width 1 wrote over the first two bytes of the layer output, so only {1,
  // 0x11} is checked here.
  EXPECT_EQ(Bytes(dst.begin(), dst.begin() + 2), (Bytes{1, 0x11}));
  // The buffer is refilled, so the check after the loop shows that widths of 0, -1 and INT32_MIN
  // wrote no byte.
  std::fill(dst.begin(), dst.end(), 0xEE);
  for (int32_t w : {0, -1, INT32_MIN}) {
    EXPECT_EQ(MRL_RLECompressRGBA64ToRGBA32(px.data(), dst.data(), w), 0);
    EXPECT_EQ(MRL_RLECompressG16ToG8(px.data(), dst.data(), w), 0);
  }
  EXPECT_EQ(dst, Bytes(8, 0xEE));
  EXPECT_EQ(MRL_RLECompressRGBA64ToRGBA32(nullptr, dst.data(), 1), 0);
  EXPECT_EQ(MRL_RLECompressRGBA64ToRGBA32(px.data(), nullptr, 1), 0);
  EXPECT_EQ(MRL_RLECompressG16ToG8(nullptr, dst.data(), 1), 0);
  EXPECT_EQ(MRL_RLECompressG16ToG8(px.data(), nullptr, 1), 0);
  // A width whose byte count would not fit the 32-bit result is refused.
  EXPECT_EQ(MRL_RLECompressRGBA64ToRGBA32(px.data(), dst.data(), mrl::kMaxLayerRowWidth + 1), 0);
  EXPECT_EQ(MRL_RLECompressG16ToG8(px.data(), dst.data(), mrl::kMaxMaskRowWidth + 1), 0);

  // Decoders with null addresses or no width touch nothing.
  std::vector<uint16_t> row(4, 7);
  // Any decoder that ran would write 1 into the row, so all values still 7 shows that none did.
  const Bytes runs{1, 1, 1, 1, 1};
  MRL_RLEUncompressRGBA32ToRGBA64(nullptr, row.data(), 1);
  MRL_RLEUncompressRGBA32ToRGBA64(runs.data(), nullptr, 1);
  MRL_RLEUncompressRGBA32ToRGBA64(runs.data(), row.data(), 0);
  MRL_RLEUncompressG8ToG16(nullptr, row.data(), 1);
  MRL_RLEUncompressG8ToG16(runs.data(), nullptr, 1);
  MRL_RLEUncompressG8ToG16(runs.data(), row.data(), -5);
  EXPECT_EQ(row, std::vector<uint16_t>(4, 7));
}

// The fixed seed makes the rows the same on every run. Widths are 1, 38, ..., 667, stepping by 37
// up to 700.
TEST(RleCodec, RandomRowsRoundTripAtEveryWidth) {
  std::mt19937 gen(1234);
  for (int32_t width = 1; width <= 700; width += 37) {
    SCOPED_TRACE(width);
    // Few distinct colours so runs of every length occur, with noise in the low bytes.
    std::vector<uint16_t> row(static_cast<size_t>(width) * 4);
    for (int32_t x = 0; x < width;) {
      // Run lengths go up to 300, so some exceed the 255 cap and must be split by the encoder.
      const int32_t len = 1 + static_cast<int32_t>(gen() % 300);
      // High bytes: R is one of 0, 0x100 or 0x200; G is 0 or 0x8000; B is fixed at 0x4000; A is 0
      // or 0xFF00. A random low byte is OR'd in below each.
      const uint16_t hi[4] = {static_cast<uint16_t>((gen() % 3) << 8),
                              static_cast<uint16_t>((gen() % 2) << 15), 0x4000,
                              static_cast<uint16_t>((gen() % 2) * 0xFF00)};
      for (int32_t k = 0; k < len && x < width; ++k, ++x)
        for (int c = 0; c < 4; ++c) row[x * 4 + c] = static_cast<uint16_t>(hi[c] | (gen() & 0xFF));
    }
    // The encoder fills no more than its 5 x width buffer (exactly sized, so the
    // sanitizer build sees any overrun) and the row decodes back to its high bytes.
    Bytes runs(static_cast<size_t>(5 * width));
    const int32_t n = MRL_RLECompressRGBA64ToRGBA32(row.data(), runs.data(), width);
    ASSERT_GT(n, 0);
    // Well-formed output is whole 5-byte runs, each with a count of at least 1, and the counts sum
    // to exactly the width.
    ASSERT_EQ(n % 5, 0);
    int32_t covered = 0;
    for (int32_t i = 0; i < n; i += 5) {
      EXPECT_GE(runs[i], 1);
      covered += runs[i];
    }
    EXPECT_EQ(covered, width);
    // 0x5A5A can never equal a high-bytes-only value, so any pixel the decoder skipped fails the
    // check.
    std::vector<uint16_t> back(row.size(), 0x5A5A);
    MRL_RLEUncompressRGBA32ToRGBA64(runs.data(), back.data(), width);
    for (size_t i = 0; i < row.size(); ++i) ASSERT_EQ(back[i], row[i] & 0xFF00) << i;

    std::vector<uint16_t> mask(static_cast<size_t>(width));
    // The mask row takes each pixel's G channel, which gives runs of both values and random low
    // bytes.
    for (size_t i = 0; i < mask.size(); ++i) mask[i] = row[i * 4 + 1];
    Bytes mruns(static_cast<size_t>(2 * width));
    const int32_t m = MRL_RLECompressG16ToG8(mask.data(), mruns.data(), width);
    ASSERT_GT(m, 0);
    std::vector<uint16_t> mback(mask.size(), 0x5A5A);
    MRL_RLEUncompressG8ToG16(mruns.data(), mback.data(), width);
    for (size_t i = 0; i < mask.size(); ++i) ASSERT_EQ(mback[i], mask[i] & 0xFF00) << i;
  }
}

// Corrupt rows, each in a buffer of exactly the size the decoder may read
// (5 x width, 2 x width for the mask), decoded into an exactly sized row: the
// sanitizer build shows any access outside either.
struct CorruptRow {
  const char* what;
  Bytes runs;  // leading runs; the rest of the buffer is filled with fill
  // The value of every byte after runs, in both the layer and the mask buffer.
  uint8_t fill;
};

// With width 12, the layer buffer is 60 bytes and the mask buffer 24. The "every byte 1" case
// gives exactly 12 one-pixel runs that fill each buffer.
TEST(RleCodec, CorruptRowsStayInsideTheirBuffers) {
  const int32_t width = 12;
  const CorruptRow cases[] = {
      {"all counts 0", {}, 0},
      {"counts 0 then a real run", {0, 9, 9, 9, 9, 0, 8, 8, 8, 8, 3, 1, 2, 3, 4}, 0},
      {"counts cover less than the width", {2, 1, 1, 1, 1, 1, 2, 2, 2, 2}, 0},
      {"first run longer than the row", {255, 7, 7, 7, 7}, 0},
      {"runs pass the end", {10, 1, 1, 1, 1, 10, 2, 2, 2, 2}, 0},
      {"every byte 0xFF", {}, 0xFF},
      {"every byte 1", {}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes layer(5 * width, c.fill);
    // The given runs go at the start, and fill stays after them.
    std::copy(c.runs.begin(), c.runs.end(), layer.begin());
    std::vector<uint16_t> row(4 * width, 0x5A5A);
    MRL_RLEUncompressRGBA32ToRGBA64(layer.data(), row.data(), width);
    // The engine decoder must produce the same row as the reference over the whole buffer length,
    // including which pixels are left at 0x5A5A.
    EXPECT_EQ(row, reference_decode(layer, layer.size(), 4, width, 0x5A5A));

    Bytes mask(2 * width, c.fill);
    // Copies no more of the leading runs than the mask buffer can hold.
    std::copy(c.runs.begin(), c.runs.begin() + std::min(c.runs.size(), mask.size()), mask.begin());
    std::vector<uint16_t> mrow(width, 0x5A5A);
    MRL_RLEUncompressG8ToG16(mask.data(), mrow.data(), width);
    EXPECT_EQ(mrow, reference_decode(mask, mask.size(), 1, width, 0x5A5A));
  }
}

// The row has one extra pixel after width, used to detect any write past the row.
TEST(RleCodec, RunPassingTheEndIsCutThere) {
  // A run of 10 starting at width - 4 writes 4 pixels; the value after the row stays.
  const int32_t width = 8;
  Bytes runs(5 * width, 0);
  const Bytes head{4, 1, 1, 1, 1, 10, 0xAA, 0xBB, 0xCC, 0xDD, 1, 9, 9, 9, 9};
  std::copy(head.begin(), head.end(), runs.begin());
  std::vector<uint16_t> row(4 * (width + 1), 0x5A5A);
  // This decoder takes an explicit byte length and returns the pixel count written. Trace: the run
  // of 4 fills pixels 0 to 3, the run of 10 is cut at 8, and the third run is never reached, so it
  // returns 8.
  EXPECT_EQ(mrl::rle_decode_rgba32_row(runs.data(), static_cast<int64_t>(runs.size()), row.data(),
                                       width),
            width);
  for (int x = 4; x < width; ++x)
    EXPECT_EQ(Px({row[x * 4], row[x * 4 + 1], row[x * 4 + 2], row[x * 4 + 3]}),
              Px({0xAA00, 0xBB00, 0xCC00, 0xDD00}));
  // The guard pixel just past the row keeps its fill.
  for (int c = 0; c < 4; ++c) EXPECT_EQ(row[width * 4 + c], 0x5A5A);
}

TEST(RleCodec, DecodersReadOnlyTheLengthGivenAndWholeRuns) {
  // Length 7 holds one whole layer run and two bytes of the next: only the first is used.
  const Bytes runs{2, 1, 2, 3, 4, 2, 5, 6, 7, 8};
  std::vector<uint16_t> row(4 * 4, 0x5A5A);
  // Only the first whole run is inside 7 bytes, so 2 pixels are written.
  EXPECT_EQ(mrl::rle_decode_rgba32_row(runs.data(), 7, row.data(), 4), 2);
  EXPECT_EQ(row, reference_decode(runs, 7, 4, 4, 0x5A5A));
  std::vector<uint16_t> mrow(4, 0x5A5A);
  // Length 3 holds the mask run {2, 1}, which gives two pixels of 0x0100. The lone third byte is
  // not a whole run.
  EXPECT_EQ(mrl::rle_decode_g8_row(runs.data(), 3, mrow.data(), 4), 2);
  EXPECT_EQ(mrow, (std::vector<uint16_t>{0x0100, 0x0100, 0x5A5A, 0x5A5A}));
  // A length of 0 reads nothing and returns 0 pixels.
  EXPECT_EQ(mrl::rle_decode_g8_row(runs.data(), 0, mrow.data(), 4), 0);
}

// Even iterations test layer rows and odd ones test mask rows.
TEST(RleCodec, SeededRandomCorruptRowsMatchTheReference) {
  std::mt19937 gen(20261215);
  for (int iter = 0; iter < 3000; ++iter) {
    const auto width = static_cast<int32_t>(1 + gen() % 90);
    const bool mask = (iter & 1) != 0;
    const int n_ch = mask ? 1 : 4;
    // Counts drawn mostly small (0 included) so rows end anywhere, some long.
    Bytes runs(static_cast<size_t>((n_ch + 1) * width));
    for (size_t i = 0; i < runs.size(); ++i) {
      const bool count = i % (n_ch + 1) == 0;
      // In three of four cases a count byte is 0 to 3, so rows often end early or skip pixels.
      // Otherwise it is 0 to 255. Value bytes take any value.
      runs[i] = static_cast<uint8_t>(count ? (gen() % 4 ? gen() % 4 : gen() % 256) : gen() % 256);
    }
    // Decoding over a shorter length must stay inside it as well.
    const size_t len = gen() % 3 ? runs.size() : gen() % (runs.size() + 1);
    // The copy is exactly len bytes, so any read past len falls outside the allocation.
    Bytes exact(runs.begin(), runs.begin() + static_cast<std::ptrdiff_t>(len));
    std::vector<uint16_t> row(static_cast<size_t>(width) * n_ch, 0x5A5A);
    if (mask)
      mrl::rle_decode_g8_row(exact.data(), static_cast<int64_t>(len), row.data(), width);
    else
      mrl::rle_decode_rgba32_row(exact.data(), static_cast<int64_t>(len), row.data(), width);
    ASSERT_EQ(row, reference_decode(exact, len, n_ch, width, 0x5A5A)) << "iteration " << iter;
  }
}

// ---- Rows of layers and of the mask -------------------------------------------

// A small page with planes made directly in the engine state (including
// planes of another size than the page); starts from no page and restores the
// geometry it found.
class RleRows : public ::testing::Test {
 protected:
  static constexpr int32_t kW = 300;  // wider than one run
  // Four rows give room to store into a middle row and check the rows on both sides.
  static constexpr int32_t kH = 4;

  // Deletes any image first, then saves the global geometry and mask pointer and sets up a kW x kH
  // page. row_stride counts uint16 values, four per pixel. The mask pointer is cleared so that
  // only make_mask sets it.
  void SetUp() override {
    MRL_DeleteImage();
    saved_page_ = mrl::g_page;
    saved_mask_ = mrl::g_mask.mask;
    mrl::g_page.width = kW;
    mrl::g_page.height = kH;
    mrl::g_page.row_stride = kW * 4;
    mrl::g_mask.mask = nullptr;
  }

  // Frees each plane this fixture made and resets its slot record, then frees the fixture's mask
  // and puts back the saved mask pointer and geometry.
  void TearDown() override {
    for (int32_t s : made_) {
      mrl::heap_free(mrl::g_layers.slots[s].pixels);
      mrl::g_layers.slots[s] = mrl::LayerRecord{};
    }
    mrl::heap_free(mrl::g_mask.mask);
    mrl::g_mask.mask = saved_mask_;
    mrl::g_page = saved_page_;
  }

  // The plane holds w * h * 4 values and is filled with 0x0101, a value no row store produces, so
  // untouched values are easy to recognise. The slot is recorded for TearDown. w and h may differ
  // from the page to test refusals.
  uint16_t* make_slot(int32_t slot, int32_t w = kW, int32_t h = kH) {
    mrl::LayerRecord& rec = mrl::g_layers.slots[slot];
    rec.pixels = mrl::x_NewShortUndoReduce(static_cast<int64_t>(w) * h * 4);
    rec.width = w;
    rec.height = h;
    rec.row_stride = w * 4;
    std::fill(rec.pixels, rec.pixels + static_cast<size_t>(w) * h * 4, uint16_t{0x0101});
    made_.push_back(slot);
    return rec.pixels;
  }

  // One uint16 per page pixel, filled with 0x0101 for the same reason as make_slot.
  uint16_t* make_mask() {
    mrl::g_mask.mask = mrl::x_NewShortUndoReduce(static_cast<int64_t>(kW) * kH);
    std::fill(mrl::g_mask.mask, mrl::g_mask.mask + kW * kH, uint16_t{0x0101});
    return mrl::g_mask.mask;
  }

  // A row pattern with long runs, short runs and low-byte noise.
  static uint16_t pattern(int32_t x, int32_t y, int c) {
    // For x below 280 the band is 0, so the high byte depends only on y and c, and those pixels
    // form one long run. From 280 on, the band is x, so each pixel differs from the last. The low
    // byte (x + c) & 0xFF is noise that the codec drops.
    const int32_t band = x < 280 ? 0 : x;
    return static_cast<uint16_t>(((band * 7 + y * 31 + c * 53) & 0xFF) << 8 | ((x + c) & 0xFF));
  }

  // The global geometry found in SetUp, restored in TearDown.
  mrl::PageGeometry saved_page_{};
  // The mask pointer found in SetUp, restored in TearDown.
  uint16_t* saved_mask_ = nullptr;
  // Slots created by make_slot, freed in TearDown.
  std::vector<int32_t> made_;
};

TEST_F(RleRows, LayerRowRoundTripsThroughASecondSlot) {
  uint16_t* src = make_slot(3);
  uint16_t* dst = make_slot(7);
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x)
      for (int c = 0; c < 4; ++c) src[(y * kW + x) * 4 + c] = pattern(x, y, c);

  // 5 x kW is the largest a layer row can encode to, one run per pixel.
  Bytes runs(5 * kW);
  const int32_t n = MRL_GetRGBA32LayerLineRLE(runs.data(), 3, 2);
  // 280 equal pixels (two runs) and 20 distinct ones.
  EXPECT_EQ(n, 5 * 22);
  // Only row 2 of slot 7 is stored. The check below expects high bytes there and untouched 0x0101
  // in every other row.
  MRL_PutRGBA32LayerLineRLE(runs.data(), 7, 2);
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x)
      for (int c = 0; c < 4; ++c) {
        const uint16_t want = y == 2 ? (pattern(x, y, c) & 0xFF00) : 0x0101;
        ASSERT_EQ(dst[(y * kW + x) * 4 + c], want) << x << "," << y << "," << c;
      }
}

TEST_F(RleRows, MaskRowRoundTripsAndStaysInItsRow) {
  uint16_t* mask = make_mask();
  // Row 1 is 100 values of 0xFFFF, then 200 values of 0x80FF. This encodes as {100, 0xFF} and
  // {200, 0x80}, which is 4 bytes.
  for (int32_t x = 0; x < kW; ++x) mask[1 * kW + x] = x < 100 ? 0xFFFF : 0x80FF;
  Bytes runs(2 * kW);
  EXPECT_EQ(MRL_GetMaskLineRLE(runs.data(), 1), 2 * 2);
  EXPECT_EQ(Bytes(runs.begin(), runs.begin() + 4), (Bytes{100, 0xFF, 200, 0x80}));
  // Stored into row 3; row 2, between the source and target rows, must keep 0x0101.
  MRL_PutMaskLineRLE(runs.data(), 3);
  for (int32_t x = 0; x < kW; ++x) {
    ASSERT_EQ(mask[3 * kW + x], x < 100 ? 0xFF00 : 0x8000) << x;
    ASSERT_EQ(mask[2 * kW + x], 0x0101) << x;
  }
}

TEST_F(RleRows, RefusedRowsSlotsAndAddresses) {
  make_slot(4);
  // Slot 5 is never made, so it serves as the empty slot. Slot 9 is one pixel wider than the page.
  make_slot(9, kW + 1, kH);  // not of the page size
  make_mask();
  Bytes runs(5 * kW, 0xEE);
  const struct {
    const char* what;
    uint8_t* dst;
    int32_t slot, row;
  } layer_cases[] = {
      {"row -1", runs.data(), 4, -1},     {"row = height", runs.data(), 4, kH},
      {"slot -1", runs.data(), -1, 0},    {"slot 272", runs.data(), 272, 0},
      {"empty slot", runs.data(), 5, 0},  {"null destination", nullptr, 4, 0},
      {"plane not of the page size", runs.data(), 9, 0},
  };
  for (const auto& c : layer_cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(MRL_GetRGBA32LayerLineRLE(c.dst, c.slot, c.row), 0);
  }
  // No refused read wrote a byte.
  EXPECT_EQ(runs, Bytes(5 * kW, 0xEE));
  EXPECT_EQ(MRL_GetMaskLineRLE(runs.data(), -1), 0);
  EXPECT_EQ(MRL_GetMaskLineRLE(runs.data(), kH), 0);
  EXPECT_EQ(MRL_GetMaskLineRLE(nullptr, 0), 0);
  EXPECT_EQ(runs, Bytes(5 * kW, 0xEE));

  // Refused stores leave every plane as it was.
  const Bytes good{255, 1, 2, 3, 4, 45, 1, 2, 3, 4};
  Bytes store(5 * kW, 0);
  std::copy(good.begin(), good.end(), store.begin());
  for (const auto& c : layer_cases)
    MRL_PutRGBA32LayerLineRLE(c.dst ? store.data() : nullptr, c.slot, c.row);
  for (int32_t s : {4, 9}) {
    const mrl::LayerRecord& rec = mrl::g_layers.slots[s];
    const size_t n = static_cast<size_t>(rec.width) * rec.height * 4;
    // Both made planes, including slot 9 of the other size, still hold 0x0101 everywhere.
    EXPECT_EQ(std::count(rec.pixels, rec.pixels + n, uint16_t{0x0101}), static_cast<long>(n)) << s;
  }
  MRL_PutMaskLineRLE(store.data(), -1);
  MRL_PutMaskLineRLE(store.data(), kH);
  MRL_PutMaskLineRLE(nullptr, 0);
  EXPECT_EQ(std::count(mrl::g_mask.mask, mrl::g_mask.mask + kW * kH, uint16_t{0x0101}), kW * kH);
}

TEST_F(RleRows, NothingBeforeAPageExists) {
  // A zeroed geometry means no page exists. Every read returns 0, and no store or read touches the
  // buffer.
  mrl::g_page = mrl::PageGeometry{};
  Bytes runs(16, 0xEE);
  EXPECT_EQ(MRL_GetMaskLineRLE(runs.data(), 0), 0);
  EXPECT_EQ(MRL_GetRGBA32LayerLineRLE(runs.data(), 1, 0), 0);
  MRL_PutMaskLineRLE(runs.data(), 0);
  MRL_PutRGBA32LayerLineRLE(runs.data(), 1, 0);
  EXPECT_EQ(runs, Bytes(16, 0xEE));
}

TEST_F(RleRows, CorruptStoredRowsStayInTheirRow) {
  // Rows read from a file in buffers of exactly 5 x width (2 x width) bytes,
  // stored into the middle row: the rows around it keep their values.
  uint16_t* px = make_slot(6);
  uint16_t* mask = make_mask();
  std::mt19937 gen(77);
  for (int iter = 0; iter < 200; ++iter) {
    Bytes layer(5 * kW), mrow(2 * kW);
    // Four bytes in five are 0 to 2, so counts are mostly tiny or zero and the runs end anywhere.
    // The rest are any byte, which allows long runs.
    for (auto& b : layer) b = static_cast<uint8_t>(gen() % 5 ? gen() % 3 : gen());
    for (auto& b : mrow) b = static_cast<uint8_t>(gen() % 5 ? gen() % 3 : gen());
    MRL_PutRGBA32LayerLineRLE(layer.data(), 6, 1);
    MRL_PutMaskLineRLE(mrow.data(), 1);
  }
  // After 200 stores of random rows into row 1, rows 0, 2 and 3 of both planes are unchanged.
  for (int32_t y : {0, 2, 3})
    for (int32_t x = 0; x < kW; ++x) {
      ASSERT_EQ(mask[y * kW + x], 0x0101);
      for (int c = 0; c < 4; ++c) ASSERT_EQ(px[(y * kW + x) * 4 + c], 0x0101);
    }
}

// ---- Compressed layers ----------------------------------------------------------

class CompressedLayer : public RleRows {
 protected:
  // The number of values in a page-size plane, which is also the number of bytes in an RGBA32
  // image of the page.
  static constexpr size_t kPageBytes = static_cast<size_t>(kW) * kH * 4;

  // An RGBA32 page with every fourth pixel transparent but coloured.
  static Bytes page_image() {
    Bytes img(kPageBytes);
    for (size_t i = 0; i < kPageBytes; ++i) img[i] = static_cast<uint8_t>(i * 37 + i / 1200);
    for (size_t p = 0; p < kPageBytes / 4; p += 4) img[p * 4 + 3] = 0;
    return img;
  }

  // Builds a standard zlib stream with compress2 into a buffer of compressBound size, then shrinks
  // it to the length produced.
  static Bytes zlib_stream(const Bytes& raw, int level = 6) {
    uLongf len = compressBound(static_cast<uLong>(raw.size()));
    Bytes out(len);
    EXPECT_EQ(compress2(out.data(), &len, raw.data(), static_cast<uLong>(raw.size()), level), Z_OK);
    out.resize(len);
    return out;
  }

  // The slot's plane as it should read after loading img without coverage.
  static std::vector<uint16_t> loaded(const Bytes& img, const uint16_t* before, bool lock_alpha) {
    // Models the plane after a load, starting from its previous values. With lock_alpha, only R, G
    // and B take the image's bytes. Otherwise a pixel whose alpha byte is 0 becomes all zero, and
    // any other pixel takes all four bytes as high bytes.
    std::vector<uint16_t> want(before, before + kPageBytes);
    for (size_t p = 0; p < kPageBytes / 4; ++p) {
      const uint8_t* s = &img[p * 4];
      uint16_t* d = &want[p * 4];
      if (lock_alpha) {
        for (int c = 0; c < 3; ++c) d[c] = static_cast<uint16_t>(s[c] << 8);
      } else if (s[3] == 0) {
        d[0] = d[1] = d[2] = d[3] = 0;
      } else {
        for (int c = 0; c < 4; ++c) d[c] = static_cast<uint16_t>(s[c] << 8);
      }
    }
    return want;
  }

  // Copies kPageBytes values, so it fits only slots of the page size.
  static std::vector<uint16_t> plane(int32_t slot) {
    const uint16_t* px = mrl::g_layers.slots[slot].pixels;
    return std::vector<uint16_t>(px, px + kPageBytes);
  }
};

TEST_F(CompressedLayer, SavedLayerLoadsBackIntoASecondSlot) {
  uint16_t* src = make_slot(3);
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x)
      for (int c = 0; c < 4; ++c) src[(y * kW + x) * 4 + c] = pattern(x, y, c);
  // Every fifth pixel gets alpha 0x00FF, whose high byte is 0, so it must load back as fully
  // transparent.
  for (size_t p = 0; p < kPageBytes / 4; p += 5) src[p * 4 + 3] = 0x00FF;  // alpha high byte 0

  Bytes stream(compressBound(kPageBytes));
  // Saves slot 3 at zlib level 9 into a buffer of compressBound size. The result is the stream's
  // byte count, and 0 means refused.
  const int32_t n =
      MRL_GetRGBA32LayerCompressed(stream.data(), 0, static_cast<int32_t>(stream.size()), 3, 9);
  ASSERT_GT(n, 0);
  stream.resize(static_cast<size_t>(n));

  // The stream is plain zlib holding the high bytes of the plane.
  Bytes raw(kPageBytes);
  uLongf raw_len = kPageBytes;
  ASSERT_EQ(uncompress(raw.data(), &raw_len, stream.data(), stream.size()), Z_OK);
  ASSERT_EQ(raw_len, kPageBytes);
  // Each byte of the inflated stream is the high byte of the matching plane value.
  for (size_t i = 0; i < kPageBytes; ++i) ASSERT_EQ(raw[i], src[i] >> 8) << i;

  make_slot(8);
  // The expected plane starts from slot 8's fresh 0x0101 values.
  const std::vector<uint16_t> want = loaded(raw, mrl::g_layers.slots[8].pixels, false);
  MRL_LoadRGBA32LayerCompressed(stream.data(), kW * 4, n, 8);
  EXPECT_EQ(plane(8), want);
  // Every pixel of alpha 0 comes back as (0, 0, 0, 0).
  EXPECT_EQ(Px({plane(8)[0], plane(8)[1], plane(8)[2], plane(8)[3]}), Px({0, 0, 0, 0}));
}

// Streams made outside the engine at levels 0, 1 and 9 load the same way. Slots 10, 11 and 19 give
// each level a fresh plane.
TEST_F(CompressedLayer, StreamsMadeWithZlibLoadAtAnyLevel) {
  const Bytes img = page_image();
  for (int level : {0, 1, 9}) {
    SCOPED_TRACE(level);
    uint16_t* px = make_slot(10 + level);
    const Bytes stream = zlib_stream(img, level);
    const std::vector<uint16_t> want = loaded(img, px, false);
    MRL_LoadRGBA32LayerCompressed(stream.data(), kW * 4, static_cast<int32_t>(stream.size()),
                                  10 + level);
    EXPECT_EQ(plane(10 + level), want);
  }
}

TEST_F(CompressedLayer, AlphaLockedSlotKeepsItsAlpha) {
  uint16_t* px = make_slot(5);
  // Gives every alpha its own value, so any alpha overwritten by the load is detected.
  for (size_t i = 3; i < kPageBytes; i += 4) px[i] = static_cast<uint16_t>(i * 11);
  mrl::g_layers.slots[5].lock_alpha = 1;
  const Bytes img = page_image();
  // With lock_alpha, even pixels whose image alpha is 0 keep their old alpha and take the image's
  // colour.
  const std::vector<uint16_t> want = loaded(img, px, true);
  const Bytes stream = zlib_stream(img);
  MRL_LoadRGBA32LayerCompressed(stream.data(), kW * 4, static_cast<int32_t>(stream.size()), 5);
  EXPECT_EQ(plane(5), want);
}

TEST_F(CompressedLayer, RefusedSaves) {
  make_slot(3);
  // Slot 9 is one row taller than the page, and slot 4 is never made.
  make_slot(9, kW, kH + 1);  // not of the page size
  Bytes dst(compressBound(kPageBytes), 0xEE);
  const auto cap = static_cast<int32_t>(dst.size());
  const struct {
    const char* what;
    uint8_t* dst;
    int32_t cap, slot;
  } cases[] = {
      {"empty slot", dst.data(), cap, 4},     {"slot -1", dst.data(), cap, -1},
      {"slot 272", dst.data(), cap, 272},     {"null destination", nullptr, cap, 3},
      {"capacity 0", dst.data(), 0, 3},       {"negative capacity", dst.data(), -8, 3},
      {"stream does not fit", dst.data(), 8, 3},
      {"plane not of the page size", dst.data(), cap, 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(MRL_GetRGBA32LayerCompressed(c.dst, 0, c.cap, c.slot, 6), 0);
  }
  // No refused save wrote to the destination.
  EXPECT_EQ(dst, Bytes(dst.size(), 0xEE));
}

// Streams that must leave the slot as it was: corrupt, truncated, short, long.
TEST_F(CompressedLayer, BadStreamsLeaveTheSlotUnchanged) {
  make_slot(6);
  const std::vector<uint16_t> before = plane(6);
  const Bytes img = page_image();
  const Bytes good = zlib_stream(img);
  Bytes flipped = good;
  // Flips one bit in the middle of the compressed data.
  flipped[good.size() / 2] ^= 0x10;
  Bytes bad_check = good;
  // The last byte of a zlib stream belongs to its Adler-32 trailer, so only the checksum fails.
  bad_check.back() ^= 1;
  const struct {
    const char* what;
    Bytes stream;
  } cases[] = {
      {"truncated", Bytes(good.begin(), good.begin() + static_cast<long>(good.size() / 2))},
      {"header only", Bytes(good.begin(), good.begin() + 2)},
      {"inflates short", zlib_stream(Bytes(img.begin(), img.end() - 4))},
      {"inflates to nothing", zlib_stream(Bytes{})},
      {"inflates long", zlib_stream([&] { Bytes b = img; b.push_back(1); return b; }())},
      {"flipped byte", flipped},
      {"bad checksum", bad_check},
      {"not zlib", Bytes(64, 0xA5)},
      {"raw image", img},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MRL_LoadRGBA32LayerCompressed(c.stream.data(), kW * 4, static_cast<int32_t>(c.stream.size()),
                                  6);
    EXPECT_EQ(plane(6), before);
  }
  // A null source, a length of 0 and a negative length change nothing either.
  MRL_LoadRGBA32LayerCompressed(nullptr, kW * 4, static_cast<int32_t>(good.size()), 6);
  MRL_LoadRGBA32LayerCompressed(good.data(), kW * 4, 0, 6);
  MRL_LoadRGBA32LayerCompressed(good.data(), kW * 4, -1, 6);
  EXPECT_EQ(plane(6), before);
  // Empty and out-of-range slots are passed over.
  MRL_LoadRGBA32LayerCompressed(good.data(), kW * 4, static_cast<int32_t>(good.size()), 7);
  MRL_LoadRGBA32LayerCompressed(good.data(), kW * 4, static_cast<int32_t>(good.size()), 272);
  EXPECT_EQ(mrl::g_layers.slots[7].pixels, nullptr);
}

TEST_F(CompressedLayer, PlaneOfItsOwnSizeTakesAStreamOfThatSize) {
  // The load uses the slot's own size, not the page's.
  const int32_t w = 17, h = 3;
  // A 17 x 3 slot is not of the page size, and the stream holds 17 * 3 * 4 bytes.
  make_slot(12, w, h);
  Bytes img(static_cast<size_t>(w) * h * 4, 0x40);
  const Bytes stream = zlib_stream(img);
  MRL_LoadRGBA32LayerCompressed(stream.data(), w * 4, static_cast<int32_t>(stream.size()), 12);
  const uint16_t* px = mrl::g_layers.slots[12].pixels;
  // Alpha 0x40 is not 0, so no pixel is cleared, and every value becomes 0x4000.
  EXPECT_EQ(std::count(px, px + img.size(), uint16_t{0x4000}), static_cast<long>(img.size()));
}

TEST_F(CompressedLayer, AllocationFailureAndExceptions) {
  make_slot(3);
  make_slot(4);
  const std::vector<uint16_t> before = plane(4);
  const Bytes stream = zlib_stream(page_image());
  Bytes dst(compressBound(kPageBytes));

  // No temporary buffer: nothing saved, nothing loaded.
  mrl::set_alloc_fail_hook([](uint64_t, void*) { return true; }, nullptr);
  EXPECT_EQ(MRL_GetRGBA32LayerCompressed(dst.data(), 0, static_cast<int32_t>(dst.size()), 3, 6), 0);
  MRL_LoadRGBA32LayerCompressed(stream.data(), kW * 4, static_cast<int32_t>(stream.size()), 4);
  EXPECT_EQ(plane(4), before);

  // A failure raised inside becomes the operation's fixed text.
  mrl::set_alloc_fail_hook([](uint64_t, void*) -> bool { throw std::bad_alloc(); }, nullptr);
  // Clears the last error, so the texts checked below come from these calls.
  MRL_SetLastError(nullptr);
  EXPECT_EQ(MRL_GetRGBA32LayerCompressed(dst.data(), 0, static_cast<int32_t>(dst.size()), 3, 6), 0);
  EXPECT_STREQ(MRL_GetLastError(), "GetRGBA32Layer Excpt");
  MRL_LoadRGBA32LayerCompressed(stream.data(), kW * 4, static_cast<int32_t>(stream.size()), 4);
  EXPECT_STREQ(MRL_GetLastError(), "LoadRGBA32LayerCompressed Excpt");
  EXPECT_EQ(plane(4), before);
  // Removes the hook so later tests allocate normally.
  mrl::set_alloc_fail_hook(nullptr, nullptr);
}

TEST_F(CompressedLayer, SeededRandomCorruptStreams) {
  // Each corrupted stream either inflates to exactly the page (then it loads
  // as zlib itself decodes it) or leaves the slot unchanged.
  uint16_t* px = make_slot(6);
  const Bytes img = page_image();
  const Bytes good = zlib_stream(img);
  std::mt19937 gen(4242);
  for (int iter = 0; iter < 300; ++iter) {
    Bytes s = good;
    // Each iteration applies one of three corruptions: flipping bits, cutting the stream, or
    // overwriting a stretch.
    switch (gen() % 3) {
      case 0:  // flip a few bits
        for (int k = 0, n = 1 + static_cast<int>(gen() % 4); k < n; ++k)
          s[gen() % s.size()] ^= static_cast<uint8_t>(1u << (gen() % 8));
        break;
      case 1:  // cut the stream
        s.resize(gen() % s.size());
        break;
      default:  // overwrite a stretch with random bytes
        for (size_t i = gen() % s.size(), n = 1 + gen() % 16; n > 0 && i < s.size(); ++i, --n)
          s[i] = static_cast<uint8_t>(gen());
        break;
    }
    // A stream cut to 0 bytes is skipped.
    if (s.empty()) continue;
    // Resets the plane, so each iteration starts from the same known values.
    std::fill(px, px + kPageBytes, uint16_t{0x0101});
    const std::vector<uint16_t> before = plane(6);
    // One byte larger than the page, so a stream that inflates too long reports a length other
    // than kPageBytes instead of only filling the buffer.
    Bytes raw(kPageBytes + 1);
    uLongf raw_len = static_cast<uLongf>(raw.size());
    // Counts as whole only when zlib accepts the stream and it inflates to exactly one page.
    const bool whole = uncompress(raw.data(), &raw_len, s.data(), s.size()) == Z_OK &&
                       raw_len == kPageBytes;
    MRL_LoadRGBA32LayerCompressed(s.data(), kW * 4, static_cast<int32_t>(s.size()), 6);
    if (whole)
      ASSERT_EQ(plane(6), loaded(raw, before.data(), false)) << "iteration " << iter;
    else
      ASSERT_EQ(plane(6), before) << "iteration " << iter;
  }
}

// ---- Through the page and layer exports ------------------------------------------

// The application's page file round trip: every used layer and the mask saved
// row by row, the page made anew, the layers re-created and their rows stored.
TEST(RlePage, PageSavedRowByRowLoadsIntoANewPage) {
  constexpr int32_t w = 270, h = 5;
  MRL_DeleteImage();
  MRL_CreateImage(nullptr, w, h, 5, 32);
  // CreateLayer returns 1 when the layer is made.
  ASSERT_EQ(MRL_CreateLayer(1, w, h), 1);
  ASSERT_EQ(MRL_CreateLayer(2, w, h), 1);
  const uint64_t n = mrl::pixel_count(w, h);
  uint16_t* l2 = mrl::g_layers.slots[2].pixels;
  // Pixels whose index modulo 97 is below 60 are 0, giving long zero runs. The others take varying
  // values.
  for (uint64_t i = 0; i < n * 4; ++i) l2[i] = static_cast<uint16_t>((i / 4 % 97 < 60 ? 0 : i) * 263);
  // The first half of the mask is fully paintable and the second half varies.
  for (uint64_t i = 0; i < n; ++i) mrl::g_mask.mask[i] = static_cast<uint16_t>(i < n / 2 ? 0xFFFF : i * 509);
  const std::vector<uint16_t> l1_before(mrl::g_layers.slots[1].pixels, mrl::g_layers.slots[1].pixels + n * 4);
  const std::vector<uint16_t> l2_before(l2, l2 + n * 4);
  const std::vector<uint16_t> mask_before(mrl::g_mask.mask, mrl::g_mask.mask + n);

  std::vector<Bytes> rows;  // as the file holds them: each row's bytes, in order
  // 5 x w bytes holds the longest possible layer row. The same buffer also serves the mask rows.
  Bytes buf(5 * w);
  for (int32_t slot : {1, 2})
    for (int32_t y = 0; y < h; ++y) {
      const int32_t len = MRL_GetRGBA32LayerLineRLE(buf.data(), slot, y);
      ASSERT_GT(len, 0);
      rows.emplace_back(buf.begin(), buf.begin() + len);
    }
  for (int32_t y = 0; y < h; ++y) {
    const int32_t len = MRL_GetMaskLineRLE(buf.data(), y);
    ASSERT_GT(len, 0);
    rows.emplace_back(buf.begin(), buf.begin() + len);
  }
  // The opaque white background is one run per 255 pixels.
  EXPECT_EQ(rows[0], (Bytes{255, 0xFF, 0xFF, 0xFF, 0xFF, 15, 0xFF, 0xFF, 0xFF, 0xFF}));

  // Once the image is deleted, both row reads return 0 and write nothing.
  MRL_DeleteImage();
  Bytes none(8, 0xEE);
  EXPECT_EQ(MRL_GetMaskLineRLE(none.data(), 0), 0);
  EXPECT_EQ(MRL_GetRGBA32LayerLineRLE(none.data(), 2, 0), 0);
  EXPECT_EQ(none, Bytes(8, 0xEE));

  MRL_CreateImage(nullptr, w, h, 5, 32);
  ASSERT_EQ(MRL_CreateLayer(1, w, h), 1);
  ASSERT_EQ(MRL_CreateLayer(2, w, h), 1);
  // Rows are stored back in the order they were saved: slot 1, then slot 2, then the mask.
  size_t next = 0;
  for (int32_t slot : {1, 2})
    for (int32_t y = 0; y < h; ++y, ++next) {
      // Read into the application's buffer of 5 x width bytes.
      std::fill(buf.begin(), buf.end(), 0);
      // The buffer was zeroed, so bytes after the saved runs are count-0 runs. The saved runs
      // already cover the width.
      std::copy(rows[next].begin(), rows[next].end(), buf.begin());
      MRL_PutRGBA32LayerLineRLE(buf.data(), slot, y);
    }
  Bytes mbuf(2 * w);
  for (int32_t y = 0; y < h; ++y, ++next) {
    // The mask rows get the same treatment, in a buffer of 2 x width bytes.
    std::fill(mbuf.begin(), mbuf.end(), 0);
    std::copy(rows[next].begin(), rows[next].end(), mbuf.begin());
    MRL_PutMaskLineRLE(mbuf.data(), y);
  }
  // Each restored value equals the saved value with its low byte cleared.
  for (uint64_t i = 0; i < n * 4; ++i) {
    ASSERT_EQ(mrl::g_layers.slots[1].pixels[i], l1_before[i] & 0xFF00) << i;
    ASSERT_EQ(mrl::g_layers.slots[2].pixels[i], l2_before[i] & 0xFF00) << i;
  }
  for (uint64_t i = 0; i < n; ++i) ASSERT_EQ(mrl::g_mask.mask[i], mask_before[i] & 0xFF00) << i;
  MRL_DeleteImage();
}

TEST(RlePage, CompressedLayerThroughTheLayerExports) {
  constexpr int32_t w = 64, h = 48;
  MRL_DeleteImage();
  MRL_CreateImage(nullptr, w, h, 5, 32);
  ASSERT_EQ(MRL_CreateLayer(1, w, h), 1);
  ASSERT_EQ(MRL_CreateLayer(3, w, h), 1);
  // compressBound of the raw layer size is large enough for any zlib stream of it.
  Bytes stream(compressBound(static_cast<uLong>(w) * h * 4));
  const int32_t len =
      MRL_GetRGBA32LayerCompressed(stream.data(), 0, static_cast<int32_t>(stream.size()), 1, 6);
  ASSERT_GT(len, 0);
  // The mask is on and paints nothing: the load takes no coverage.
  std::fill(mrl::g_mask.mask, mrl::g_mask.mask + w * h, uint16_t{0});
  MRL_LoadRGBA32LayerCompressed(stream.data(), w * 4, len, 3);
  const uint16_t* px = mrl::g_layers.slots[3].pixels;
  // Every value is 0xFF00, which shows the load wrote the whole plane even though the mask is 0
  // everywhere.
  EXPECT_EQ(std::count(px, px + w * h * 4, uint16_t{0xFF00}), w * h * 4);
  MRL_DeleteImage();
}

}  // namespace

}  // namespace rle_test
