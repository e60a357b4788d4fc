// Run-length rows of layers and of the mask, and compressed layers.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "morlith.h"
#include "morlith/core/alloc.h"
#include "morlith/core/frame.h"
#include "morlith/core/layers.h"
#include "morlith/core/mask.h"
#include "morlith/core/rle_codec.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Px = std::array<uint16_t, 4>;

// Flattens pixels into the interleaved R, G, B, A 16-bit layout that the layer encoder reads.
std::vector<uint16_t> rgba64_row(const std::vector<Px>& px) {
  std::vector<uint16_t> row;
  for (const Px& p : px) row.insert(row.end(), p.begin(), p.end());
  return row;
}

// The buffer is sized by layer_row_capacity and then trimmed to the byte count the encoder
// returns, so comparisons see only the runs written.
Bytes encode_layer(const std::vector<uint16_t>& row, int32_t width) {
  Bytes out(static_cast<size_t>(mrl::layer_row_capacity(width)));
  const int32_t n = MRL_RLECompressRGBA64ToRGBA32(row.data(), out.data(), width);
  out.resize(static_cast<size_t>(n));
  return out;
}

// Same as encode_layer for one-channel mask rows, sized by mask_row_capacity.
Bytes encode_mask(const std::vector<uint16_t>& row, int32_t width) {
  Bytes out(static_cast<size_t>(mrl::mask_row_capacity(width)));
  const int32_t n = MRL_RLECompressG16ToG8(row.data(), out.data(), width);
  out.resize(static_cast<size_t>(n));
  return out;
}

// Plain decoder the engine's is compared with: whole runs of n_ch + 1 bytes
// from the first len bytes, count 0 passed over, the last run cut at width.
std::vector<uint16_t> reference_decode(const Bytes& src, size_t len, int n_ch, int32_t width,
                                       uint16_t fill) {
  // Pixels that no run reaches keep fill, so tests can see exactly how far a decoder wrote.
  std::vector<uint16_t> row(static_cast<size_t>(width) * n_ch, fill);
  size_t x = 0;
  // Stops before a run that would cross len, so a partial run at the end is ignored. With len 7
  // and 5-byte runs, only one run is used.
  for (size_t in = 0; in + n_ch + 1 <= len && x < static_cast<size_t>(width); in += n_ch + 1)
    for (int k = 0; k < src[in] && x < static_cast<size_t>(width); ++k, ++x)
      for (int c = 0; c < n_ch; ++c) row[x * n_ch + c] = static_cast<uint16_t>(src[in + 1 + c] << 8);
  return row;
}

// ---- Codecs -----------------------------------------------------------------

struct LayerEncodeCase {
  const char* what;
  std::vector<Px> pixels;
  Bytes expected;
};

TEST(RleCodec, LayerRowsEncodeToExactRuns) {
  const Px clear{0, 0, 0, 0};
  const Px red{0xFF00, 0, 0, 0xFF00};
  const Px blue{0, 0, 0xFF00, 0x8000};
  std::vector<Px> alternating;
  Bytes alternating_runs;
  for (int i = 0; i < 7; ++i) {
    alternating.push_back(i % 2 ? blue : red);
    // Neighbours always differ, so each pixel is its own run: a count of 1, then the high bytes FF
    // 00 00 FF for red or 00 00 FF 80 for blue.
    const Bytes run = i % 2 ? Bytes{1, 0, 0, 0xFF, 0x80} : Bytes{1, 0xFF, 0, 0, 0xFF};
    alternating_runs.insert(alternating_runs.end(), run.begin(), run.end());
  }
  // A run is a count byte followed by the high byte of each channel. 800 clear pixels give 255 +
  // 255 + 255 + 35 in four runs. 256 red pixels give 255 then 1, showing that a count never
  // exceeds 255.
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
    EXPECT_EQ(encode_layer(rgba64_row(c.pixels), width), c.expected);
  }
}

TEST(RleCodec, LayerRowsDecodeToHighBytes) {
  // A run of 1 then a run of 2 covers width 3 exactly, so every 0xABCD must be overwritten.
  const Bytes runs{1, 0x12, 0x34, 0x56, 0xFF, 2, 0, 0, 0, 0};
  std::vector<uint16_t> row(3 * 4, 0xABCD);
  MRL_RLEUncompressRGBA32ToRGBA64(runs.data(), row.data(), 3);
  EXPECT_EQ(row, (std::vector<uint16_t>{0x1200, 0x3400, 0x5600, 0xFF00, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(RleCodec, MaskRowsEncodeAndDecode) {
  // A fully paintable row of 600 comes back as 0xFF00 everywhere.
  const std::vector<uint16_t> full(600, 0xFFFF);
  const Bytes runs = encode_mask(full, 600);
  // A mask run is two bytes, a count and a high byte. 600 = 255 + 255 + 90 needs three runs.
  EXPECT_EQ(runs, (Bytes{255, 0xFF, 255, 0xFF, 90, 0xFF}));
  Bytes padded = runs;
  // Padded with zeros to 2 x width, the byte count a mask row buffer holds.
  padded.resize(2 * 600, 0);
  std::vector<uint16_t> back(600, 0);
  MRL_RLEUncompressG8ToG16(padded.data(), back.data(), 600);
  EXPECT_EQ(back, std::vector<uint16_t>(600, 0xFF00));

  // Only high bytes decide the runs. 0x8001 and 0x80FF both give 0x80, 0x7FFF gives 0x7F, and 0
  // and 0x00FF both give 0x00.
  EXPECT_EQ(encode_mask({0x8001, 0x80FF, 0x7FFF, 0, 0x00FF}, 5),
            (Bytes{2, 0x80, 1, 0x7F, 2, 0x00}));
  // Alternating values: one run per value, 2 x width bytes.
  EXPECT_EQ(encode_mask({0xFF00, 0, 0xFF00, 0}, 4), (Bytes{1, 0xFF, 1, 0, 1, 0xFF, 1, 0}));
}

TEST(RleCodec, DegenerateWidthsAndNullAddresses) {
  const std::vector<uint16_t> px{0x1100, 0x2200, 0x3300, 0x4400};
  Bytes dst(8, 0xEE);
  // Width 1 is one run; width 0 or less writes nothing at all.
  EXPECT_EQ(MRL_RLECompressRGBA64ToRGBA32(px.data(), dst.data(), 1), 5);
  EXPECT_EQ(MRL_RLECompressG16ToG8(px.data(), dst.data(), 1), 2);
  // The later mask call overwrote the first two bytes with one run of 1 and value 0x11.
  EXPECT_EQ(Bytes(dst.begin(), dst.begin() + 2), (Bytes{1, 0x11}));
  std::fill(dst.begin(), dst.end(), 0xEE);
  for (int32_t w : {0, -1, INT32_MIN}) {
    EXPECT_EQ(MRL_RLECompressRGBA64ToRGBA32(px.data(), dst.data(), w), 0);
    EXPECT_EQ(MRL_RLECompressG16ToG8(px.data(), dst.data(), w), 0);
  }
  // No refused width wrote even one byte of dst.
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
  const Bytes runs{1, 1, 1, 1, 1};
  MRL_RLEUncompressRGBA32ToRGBA64(nullptr, row.data(), 1);
  MRL_RLEUncompressRGBA32ToRGBA64(runs.data(), nullptr, 1);
  MRL_RLEUncompressRGBA32ToRGBA64(runs.data(), row.data(), 0);
  MRL_RLEUncompressG8ToG16(nullptr, row.data(), 1);
  MRL_RLEUncompressG8ToG16(runs.data(), nullptr, 1);
  MRL_RLEUncompressG8ToG16(runs.data(), row.data(), -5);
  // row still holds 7 everywhere, showing that no refused decode wrote to it.
  EXPECT_EQ(row, std::vector<uint16_t>(4, 7));
}

TEST(RleCodec, RandomRowsRoundTripAtEveryWidth) {
  std::mt19937 gen(1234);
  // Widths 1, 38, 75 and so on up to 667 in steps of 37.
  for (int32_t width = 1; width <= 700; width += 37) {
    SCOPED_TRACE(width);
    // Few distinct colours so runs of every length occur, with noise in the low bytes.
    std::vector<uint16_t> row(static_cast<size_t>(width) * 4);
    for (int32_t x = 0; x < width;) {
      // Runs of 1 to 300 pixels, so some exceed 255 and must be split.
      const int32_t len = 1 + static_cast<int32_t>(gen() % 300);
      // High bytes come from a few values (R 0 to 2, G 0 or 0x80, B fixed at 0x40, A 0 or 0xFF),
      // so adjacent runs often share a colour and merge. Low bytes are noise that the codec drops.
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
    // The output must be whole 5-byte runs with counts of at least 1 that sum to the width.
    ASSERT_EQ(n % 5, 0);
    int32_t covered = 0;
    for (int32_t i = 0; i < n; i += 5) {
      EXPECT_GE(runs[i], 1);
      covered += runs[i];
    }
    EXPECT_EQ(covered, width);
    std::vector<uint16_t> back(row.size(), 0x5A5A);
    MRL_RLEUncompressRGBA32ToRGBA64(runs.data(), back.data(), width);
    // Each decoded channel equals the input with its low byte cleared.
    for (size_t i = 0; i < row.size(); ++i) ASSERT_EQ(back[i], row[i] & 0xFF00) << i;

    std::vector<uint16_t> mask(static_cast<size_t>(width));
    // Channel G serves as the mask input because its high byte takes only two values, which gives
    // long runs.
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
  // Value for the bytes after runs. 0 gives count-0 runs that cover nothing, 0xFF gives runs of
  // 255 with 0xFF channels, and 1 gives one-pixel runs.
  uint8_t fill;
};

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
    std::copy(c.runs.begin(), c.runs.end(), layer.begin());
    std::vector<uint16_t> row(4 * width, 0x5A5A);
    MRL_RLEUncompressRGBA32ToRGBA64(layer.data(), row.data(), width);
    // The engine's decoder must match the reference over the whole 5 x width buffer, including the
    // pixels left at 0x5A5A.
    EXPECT_EQ(row, reference_decode(layer, layer.size(), 4, width, 0x5A5A));

    Bytes mask(2 * width, c.fill);
    // Copies no more of the runs than the mask buffer can hold.
    std::copy(c.runs.begin(), c.runs.begin() + std::min(c.runs.size(), mask.size()), mask.begin());
    std::vector<uint16_t> mrow(width, 0x5A5A);
    MRL_RLEUncompressG8ToG16(mask.data(), mrow.data(), width);
    EXPECT_EQ(mrow, reference_decode(mask, mask.size(), 1, width, 0x5A5A));
  }
}

TEST(RleCodec, RunPassingTheEndIsCutThere) {
  // A run of 10 starting at width - 4 writes 4 pixels; the value after the row stays.
  const int32_t width = 8;
  Bytes runs(5 * width, 0);
  // A run of 4 fills x 0 to 3, and the run of 10 starts at x 4 with 6 of its pixels past the end.
  // The third run is never reached.
  const Bytes head{4, 1, 1, 1, 1, 10, 0xAA, 0xBB, 0xCC, 0xDD, 1, 9, 9, 9, 9};
  std::copy(head.begin(), head.end(), runs.begin());
  // One pixel beyond the width is kept as a guard that must stay 0x5A5A.
  std::vector<uint16_t> row(4 * (width + 1), 0x5A5A);
  // The result is the number of pixels written, here the full width even though the runs asked for
  // more.
  EXPECT_EQ(mrl::rle_decode_rgba32_row(runs.data(), static_cast<int64_t>(runs.size()), row.data(),
                                       width),
            width);
  for (int x = 4; x < width; ++x)
    EXPECT_EQ(Px({row[x * 4], row[x * 4 + 1], row[x * 4 + 2], row[x * 4 + 3]}),
              Px({0xAA00, 0xBB00, 0xCC00, 0xDD00}));
  for (int c = 0; c < 4; ++c) EXPECT_EQ(row[width * 4 + c], 0x5A5A);
}

TEST(RleCodec, DecodersReadOnlyTheLengthGivenAndWholeRuns) {
  // Length 7 holds one whole layer run and two bytes of the next: only the first is used.
  const Bytes runs{2, 1, 2, 3, 4, 2, 5, 6, 7, 8};
  std::vector<uint16_t> row(4 * 4, 0x5A5A);
  // Only the first run fits in 7 bytes, so 2 pixels are written and the rest keep 0x5A5A.
  EXPECT_EQ(mrl::rle_decode_rgba32_row(runs.data(), 7, row.data(), 4), 2);
  EXPECT_EQ(row, reference_decode(runs, 7, 4, 4, 0x5A5A));
  std::vector<uint16_t> mrow(4, 0x5A5A);
  // With length 3, the mask decoder uses the run (2, 1) and returns 2. Byte 2 would start a run
  // whose value lies past the length.
  EXPECT_EQ(mrl::rle_decode_g8_row(runs.data(), 3, mrow.data(), 4), 2);
  EXPECT_EQ(mrow, (std::vector<uint16_t>{0x0100, 0x0100, 0x5A5A, 0x5A5A}));
  // A length of 0 writes nothing and returns 0.
  EXPECT_EQ(mrl::rle_decode_g8_row(runs.data(), 0, mrow.data(), 4), 0);
}

TEST(RleCodec, SeededRandomCorruptRowsMatchTheReference) {
  std::mt19937 gen(20261215);
  for (int iter = 0; iter < 3000; ++iter) {
    // Widths from 1 to 90. Odd iterations test the mask decoder and even ones the layer decoder.
    const auto width = static_cast<int32_t>(1 + gen() % 90);
    const bool mask = (iter & 1) != 0;
    const int n_ch = mask ? 1 : 4;
    // Counts drawn mostly small (0 included) so rows end anywhere, some long.
    Bytes runs(static_cast<size_t>((n_ch + 1) * width));
    for (size_t i = 0; i < runs.size(); ++i) {
      const bool count = i % (n_ch + 1) == 0;
      // Three times in four a count is 0 to 3, otherwise 0 to 255, so rows end short, exactly at
      // the width or past it.
      runs[i] = static_cast<uint8_t>(count ? (gen() % 4 ? gen() % 4 : gen() % 256) : gen() % 256);
    }
    // Decoding over a shorter length must stay inside it as well.
    const size_t len = gen() % 3 ? runs.size() : gen() % (runs.size() + 1);
    // Copying only len bytes puts any read past the length outside the buffer, where the sanitizer
    // build sees it.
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

// A small page with planes made directly in the engine state; restores the
// state it found.
class RleRows : public ::testing::Test {
 protected:
  // 300 is wider than 255, so a uniform row needs two runs.
  static constexpr int32_t kW = 300;  // wider than one run
  static constexpr int32_t kH = 4;

  void SetUp() override {
    // Saves the page geometry and the mask pointer that the fixture overwrites, so TearDown can
    // put them back.
    saved_page_ = mrl::g_page;
    saved_mask_ = mrl::g_mask.mask;
    mrl::g_page.width = kW;
    mrl::g_page.height = kH;
    mrl::g_page.row_stride = kW * 4;
    // No mask exists until a test calls make_mask.
    mrl::g_mask.mask = nullptr;
  }

  void TearDown() override {
    // Frees each plane this test made and clears its record. Then the test's mask is freed and the
    // saved state is restored.
    for (int32_t s : made_) {
      mrl::heap_free(mrl::g_layers.slots[s].pixels);
      mrl::g_layers.slots[s] = mrl::LayerRecord{};
    }
    mrl::heap_free(mrl::g_mask.mask);
    mrl::g_mask.mask = saved_mask_;
    mrl::g_page = saved_page_;
  }

  // Fills the plane with 0x0101 so that any write, even one that only clears a low byte, shows.
  // The slot is recorded for TearDown.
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

  uint16_t* make_mask() {
    mrl::g_mask.mask = mrl::x_NewShortUndoReduce(static_cast<int64_t>(kW) * kH);
    std::fill(mrl::g_mask.mask, mrl::g_mask.mask + kW * kH, uint16_t{0x0101});
    return mrl::g_mask.mask;
  }

  // A row pattern with long runs, short runs and low-byte noise.
  static uint16_t pattern(int32_t x, int32_t y, int c) {
    // Below x 280 every pixel of a row has the same high bytes. From 280 on, each x changes them.
    // The low byte always varies with x.
    const int32_t band = x < 280 ? 0 : x;
    return static_cast<uint16_t>(((band * 7 + y * 31 + c * 53) & 0xFF) << 8 | ((x + c) & 0xFF));
  }

  mrl::PageGeometry saved_page_{};
  uint16_t* saved_mask_ = nullptr;
  std::vector<int32_t> made_;
};

TEST_F(RleRows, LayerRowRoundTripsThroughASecondSlot) {
  uint16_t* src = make_slot(3);
  uint16_t* dst = make_slot(7);
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x)
      for (int c = 0; c < 4; ++c) src[(y * kW + x) * 4 + c] = pattern(x, y, c);

  Bytes runs(5 * kW);
  const int32_t n = MRL_GetRGBA32LayerLineRLE(runs.data(), 3, 2);
  // 280 equal pixels (two runs) and 20 distinct ones.
  EXPECT_EQ(n, 5 * 22);
  // Only row 2 of slot 7 may change, and it receives only the high bytes. The other rows keep
  // 0x0101.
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
  // Row 1 is 100 pixels of 0xFFFF and then 200 of 0x80FF, which gives the runs (100, 0xFF) and
  // (200, 0x80).
  for (int32_t x = 0; x < kW; ++x) mask[1 * kW + x] = x < 100 ? 0xFFFF : 0x80FF;
  Bytes runs(2 * kW);
  EXPECT_EQ(MRL_GetMaskLineRLE(runs.data(), 1), 2 * 2);
  EXPECT_EQ(Bytes(runs.begin(), runs.begin() + 4), (Bytes{100, 0xFF, 200, 0x80}));
  // Stores into row 3. Row 2, between the source and the target, must keep 0x0101.
  MRL_PutMaskLineRLE(runs.data(), 3);
  for (int32_t x = 0; x < kW; ++x) {
    ASSERT_EQ(mask[3 * kW + x], x < 100 ? 0xFF00 : 0x8000) << x;
    ASSERT_EQ(mask[2 * kW + x], 0x0101) << x;
  }
}

TEST_F(RleRows, RefusedRowsSlotsAndAddresses) {
  make_slot(4);
  // Slot 9 is one pixel wider than the page, so rows of it must be refused.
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
    // Slots 4 and 9 must still hold 0x0101 in every channel of every pixel.
    EXPECT_EQ(std::count(rec.pixels, rec.pixels + n, uint16_t{0x0101}), static_cast<long>(n)) << s;
  }
  MRL_PutMaskLineRLE(store.data(), -1);
  MRL_PutMaskLineRLE(store.data(), kH);
  MRL_PutMaskLineRLE(nullptr, 0);
  EXPECT_EQ(std::count(mrl::g_mask.mask, mrl::g_mask.mask + kW * kH, uint16_t{0x0101}), kW * kH);
}

TEST_F(RleRows, NothingBeforeAPageExists) {
  // Zero geometry stands for no page, so every call must refuse and leave runs untouched.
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
    // Four bytes in five are 0 to 2, so counts are small and often 0. The rest are any byte.
    for (auto& b : layer) b = static_cast<uint8_t>(gen() % 5 ? gen() % 3 : gen());
    for (auto& b : mrow) b = static_cast<uint8_t>(gen() % 5 ? gen() % 3 : gen());
    MRL_PutRGBA32LayerLineRLE(layer.data(), 6, 1);
    MRL_PutMaskLineRLE(mrow.data(), 1);
  }
  // Only row 1 is stored into. Rows 0, 2 and 3 of both planes must keep 0x0101.
  for (int32_t y : {0, 2, 3})
    for (int32_t x = 0; x < kW; ++x) {
      ASSERT_EQ(mask[y * kW + x], 0x0101);
      for (int c = 0; c < 4; ++c) ASSERT_EQ(px[(y * kW + x) * 4 + c], 0x0101);
    }
}

}  // namespace
