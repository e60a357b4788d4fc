// The imaging layer's lane kernels against their plain versions, byte for
// byte, at every lane level the processor has: seeded inputs, lengths around
// the lanes' block sizes (the last part blocks and the plain tails), and the
// edge values of each kernel's arithmetic.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "libraries/isl/drawing/fill_rows.h"
#include "libraries/isl/effects/gaussian_fir.h"
#include "libraries/isl/geometry/geometry_rows.h"
#include "libraries/isl/lanes/lane_kernels.h"
#include "libraries/isl/lane_level.h"
#include "libraries/isl/statistics/neighbourhood_rows.h"
#include "libraries/isl/geometry/radial_maps.h"
#include "libraries/isl/geometry/resample_rows.h"
#include "libraries/isl/effects/sharpen_rows.h"
#include "libraries/isl/geometry/warp_rows.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A linear congruential generator whose whole state is s, so equal seeds give equal sequences;
// next() advances s and returns bits 16 to 30 of the new state, a value in 0 .. 32767.
struct Rng {
  uint32_t s;
  uint32_t next() {
    s = s * 214013u + 2531011u;
    return s >> 16 & 0x7FFF;
  }
  // Two draws mixed: the second is shifted down 7 bits and XORed into the first, and the cast
  // keeps the low 8 bits.
  uint8_t byte() { return uint8_t(next() ^ next() >> 7); }
};

// n seeded bytes; n = 0 gives an empty vector, which the zero entry of kLengths relies on.
Bytes noise(size_t n, uint32_t seed) {
  Rng r{seed};
  Bytes b(n);
  for (auto& v : b) v = r.byte();
  return b;
}

// Lengths around every block size of the lanes (16 to 128 bytes).
const int64_t kLengths[] = {0, 1, 3, 7, 8, 15, 16, 17, 31, 32, 33, 63, 64, 65, 100, 127, 128, 129, 200, 257, 1000};

// Holds a reference to the table the level's function returns, not a copy, together with the name
// printed in failure messages.
struct Level {
  const char* name;
  const isl::LaneKernels& k;
};

// The lane levels this processor has beside the plain one.
std::vector<Level> lane_levels() {
  std::vector<Level> v;
  // Each level is added only when best_lane_level reports at least that level, so on a processor
  // with neither the vector is empty and every per-level loop below runs zero times.
  if (isl::best_lane_level() >= isl::LaneLevel::avx2) v.push_back({"avx2", isl::avx2_kernels()});
  if (isl::best_lane_level() >= isl::LaneLevel::avx512) v.push_back({"avx512", isl::avx512_kernels()});
  return v;
}

// The plain table, the reference that every lane result is checked against where no free plain
// function is called.
const isl::LaneKernels& plain() { return isl::plain_kernels(); }

// For each sigma, the same taps drive the pass along a row of int16 values, at pixel steps 1, 3
// and 4, and the pass down a column of 2 * radius + 1 rows.
TEST(ImagingLanes, SampledGaussianRows) {
  for (const Level& lv : lane_levels())
    for (double sigma : {0.5, 0.6, 1.0, 2.0, 3.3, 8.0, 16.0}) {
      isl::FirTaps t;
      ASSERT_TRUE(isl::fir_taps(sigma, t));
      for (int64_t step : {1, 3, 4})
        for (int64_t n : kLengths) {
          // The row has pad entries on each side of the n outputs so taps reach radius pixels
          // either way: radius 3 at step 4 gives pad 12, and n 8 a row of 8 + 24 + 1 = 33 entries,
          // read from entry 12 on.
          const int64_t pad = t.radius * step;
          Rng r{uint32_t(n * 7 + step)};
          std::vector<int16_t> row(size_t(n + 2 * pad + 1));
          for (auto& v : row) v = int16_t(r.byte());
          // Outputs are one longer than n and prefilled with -1, so a write past n by one version
          // and not the other shows up as a mismatch in the last slot.
          std::vector<int16_t> want(size_t(n) + 1, -1), got(size_t(n) + 1, -1);
          isl::fir_across_plain(row.data() + pad, n, step, t, want.data());
          lv.k.fir_across(row.data() + pad, n, step, t, got.data());
          ASSERT_EQ(want, got) << lv.name << " along, sigma " << sigma << " step " << step << " n " << n;
          // Down: rows of values as the pass along leaves them (0 .. 255 x 64).
          std::vector<std::vector<int16_t>> rows(size_t(2 * t.radius + 1), std::vector<int16_t>(size_t(n) + 1));
          // Sized for the largest radius the taps can have; only the first 2 * radius + 1 entries
          // are set and passed on.
          const int16_t* ptr[2 * isl::kMaxFirRadius + 1];
          for (size_t j = 0; j < rows.size(); ++j) {
            // Values 0 .. 255 * 64 inclusive, since the remainder is taken modulo 255 * 64 + 1.
            for (auto& v : rows[j]) v = int16_t(r.next() % (255 * 64 + 1));
            // The first value of the first row is forced to the top of the range, so the upper end
            // is met at every length, n = 0 included, since each row has n + 1 entries.
            if (j == 0) rows[j][0] = 255 * 64;
            ptr[j] = rows[j].data();
          }
          // Byte outputs prefilled with 7, again one past n, so stray writes show as a mismatch.
          Bytes bw(size_t(n) + 1, 7), bg(size_t(n) + 1, 7);
          isl::fir_down_plain(ptr, n, t, bw.data());
          lv.k.fir_down(ptr, n, t, bg.data());
          ASSERT_EQ(bw, bg) << lv.name << " down, sigma " << sigma << " n " << n;
        }
    }
}

TEST(ImagingLanes, ExtremesAndMediansOfRows) {
  // The pixel step in bytes for the median kernels, as for four-channel pixels.
  const int64_t step = 4;
  for (const Level& lv : lane_levels())
    for (int64_t n : kLengths) {
      // Every row keeps margin = 32 bytes before and after the n tested, so reads that reach
      // neighbours a few steps either side stay inside the buffer.
      const int64_t margin = 8 * step;
      std::vector<Bytes> img;
      // Fifteen rows, the most any case below passes (count 15, side 15); each row has its own
      // seed.
      for (int j = 0; j < 15; ++j) img.push_back(noise(size_t(n + 2 * margin), uint32_t(n * 31 + j)));
      // Flat stretches test the equal values of the networks and the counts.
      for (int64_t i = 0; i < n / 3; ++i) img[2][size_t(margin + i)] = 77;
      // Row pointers start past the margin, so index 0 is the first tested byte.
      const uint8_t* rows[15];
      for (int j = 0; j < 15; ++j) rows[j] = img[size_t(j)].data() + margin;
      // Runs the plain and lane versions into separate n + 1 byte buffers prefilled with 3 and
      // compares them whole, sentinel byte included.
      auto same = [&](const char* what, auto fa, auto fb) {
        Bytes a(size_t(n) + 1, 3), b(size_t(n) + 1, 3);
        fa(a.data());
        fb(b.data());
        ASSERT_EQ(a, b) << lv.name << " " << what << " n " << n;
      };
      // Counts from a single row up to all fifteen, with odd and even counts between.
      for (int32_t count : {1, 2, 3, 9, 15}) {
        same("min down", [&](uint8_t* o) { plain().min_down(rows, count, n, o); },
             [&](uint8_t* o) { lv.k.min_down(rows, count, n, o); });
        same("max down", [&](uint8_t* o) { plain().max_down(rows, count, n, o); },
             [&](uint8_t* o) { lv.k.max_down(rows, count, n, o); });
      }
      // The buffer holds n + offset bytes for n outputs that read an element offset further on;
      // offset at most 29 keeps the copy from rows[0] within its 32-byte margin.
      for (int64_t offset : {int64_t(1), int64_t(4), int64_t(12), int64_t(29)}) {
        // In place, as the doubling spans run.
        Bytes a(rows[0], rows[0] + n + offset), b = a;
        plain().min_pairs(a.data(), offset, n, a.data());
        lv.k.min_pairs(b.data(), offset, n, b.data());
        ASSERT_EQ(a, b) << lv.name << " min pairs " << offset << " n " << n;
        // The max pass runs over the min pass's results, which is only a valid comparison because
        // they were just asserted equal.
        plain().max_pairs(a.data(), offset, n, a.data());
        lv.k.max_pairs(b.data(), offset, n, b.data());
        ASSERT_EQ(a, b) << lv.name << " max pairs " << offset << " n " << n;
      }
      {
        // The output aliases the second input, so the kernel is checked in place.
        Bytes a(rows[1], rows[1] + n), b = a;
        plain().average_up(rows[0], a.data(), n, a.data());
        lv.k.average_up(rows[0], b.data(), n, b.data());
        ASSERT_EQ(a, b) << lv.name << " average n " << n;
      }
      // The same row pointers serve both networks; median3 uses the first 3 rows, median5 the
      // first 5.
      same("median 3", [&](uint8_t* o) { isl::median3_plain(rows, n, step, o); },
           [&](uint8_t* o) { lv.k.median3(rows, n, step, o); });
      same("median 5", [&](uint8_t* o) { isl::median5_plain(rows, n, step, o); },
           [&](uint8_t* o) { lv.k.median5(rows, n, step, o); });
      // Row counts of 1, about half the side plus one, and the full side: side 9 gives 1, 5 and 9,
      // while side 2 gives 1, 2 and 2.
      for (int32_t side : {2, 4, 7, 9, 15})
        for (int32_t nrows : {1, side / 2 + 1, side}) {
          same("median by counts", [&](uint8_t* o) { isl::median_count_plain(rows, nrows, side, n, step, o); },
               [&](uint8_t* o) { lv.k.median_count(rows, nrows, side, n, step, o); });
        }
    }
}

// The 3 x 3 and 5 x 5 networks find the median of every input: the plain
// networks against a sort, over seeded windows and all 0 / 1 windows of 3 x 3.
TEST(ImagingLanes, MedianNetworksFindTheMedian) {
  // 2000 seeded windows, alternating between 3 x 3 on even passes and 5 x 5 on odd ones.
  for (int pass = 0; pass < 2000; ++pass) {
    const int side = pass % 2 ? 5 : 3;
    const Bytes v = noise(size_t(side * side), uint32_t(pass));
    const uint8_t* rows[5];
    // The window is stored row after row in v, and each pointer sits on its row's middle column (v
    // + 5j + 2 for side 5), so with n = 1 and step 1 the kernel sees exactly that window.
    for (int j = 0; j < side; ++j) rows[j] = v.data() + j * side + side / 2;
    uint8_t got = 0;
    if (side == 3)
      isl::median3_plain(rows, 1, 1, &got);
    else
      isl::median5_plain(rows, 1, 1, &got);
    Bytes sorted = v;
    std::sort(sorted.begin(), sorted.end());
    // The median is element side * side / 2 of the sorted window: index 4 of 9 or 12 of 25.
    ASSERT_EQ(got, sorted[sorted.size() / 2]) << "pass " << pass;
  }
  // All 512 windows of two values: a comparison network that gets every 0 / 1 input right gets
  // every input right, by the zero-one principle.
  for (uint32_t bits = 0; bits < 512; ++bits) {
    uint8_t v[9];
    for (int i = 0; i < 9; ++i) v[i] = (bits >> i & 1) ? 200 : 10;
    // Pointers at the middle column of each three-byte row, as in the seeded case.
    const uint8_t* rows[3] = {v + 1, v + 4, v + 7};
    uint8_t got = 0;
    isl::median3_plain(rows, 1, 1, &got);
    // The median of nine two-valued entries is the high value exactly when at least five of them
    // are high.
    EXPECT_EQ(got, __builtin_popcount(bits) >= 5 ? 200 : 10) << bits;
  }
}

// Strengths from weak to strong and thresholds from none to the full byte range, over every
// length; outputs are prefilled with 9, one past n.
TEST(ImagingLanes, UnsharpRows) {
  for (const Level& lv : lane_levels())
    for (double k : {0.01, 0.5, 1.5, 10.0})
      for (int32_t t : {0, 5, 40, 255})
        for (int64_t n : kLengths) {
          // in and blurred are independent noise, so the differences the kernel works on span the
          // full signed range.
          const Bytes in = noise(size_t(n) + 1, uint32_t(n + t)), blurred = noise(size_t(n) + 1, uint32_t(n * 3 + 1));
          Bytes a(size_t(n) + 1, 9), b(size_t(n) + 1, 9);
          isl::unsharp_row_plain(in.data(), blurred.data(), n, k, t, a.data());
          lv.k.unsharp(in.data(), blurred.data(), n, k, t, b.data());
          ASSERT_EQ(a, b) << lv.name << " k " << k << " t " << t << " n " << n;
        }
}

// Mirrors one row in place for pixel sizes 1 to 8 bytes, over every width.
TEST(ImagingLanes, MirrorsAndTurns) {
  for (const Level& lv : lane_levels()) {
    for (int64_t bpp : {1, 2, 3, 4, 8})
      for (int64_t w : kLengths) {
        Bytes a = noise(size_t(w * bpp), uint32_t(w + bpp)), b = a;
        isl::flip_row_plain(a.data(), w, bpp);
        lv.k.flip_row(b.data(), w, bpp);
        ASSERT_EQ(a, b) << lv.name << " flip bpp " << bpp << " w " << w;
      }
    // Eight strides of 40 source bytes; the block is read from offset 4 with stride 40 and written
    // at offset 8 with stride 44, so neither side is aligned or tightly packed, and bytes left
    // unwritten stay 0 in both outputs.
    const Bytes src = noise(8 * 40, 3);
    for (bool upward : {false, true}) {
      Bytes a(8 * 44, 0), b(8 * 44, 0);
      isl::turn_block8_plain(src.data() + 4, 40, a.data() + 8, 44, upward);
      lv.k.turn_block8(src.data() + 4, 40, b.data() + 8, 44, upward);
      ASSERT_EQ(a, b) << lv.name << " turn " << upward;
    }
  }
}

// For each output width, the pass along with one to three weight pairs per pixel, the pass down
// with one to seven taps, and the triangle's halving and doubling.
TEST(ImagingLanes, ResamplerRows) {
  for (const Level& lv : lane_levels())
    for (int64_t dw : kLengths) {
      // Width 0 is skipped, so every case has at least one output pixel.
      if (dw == 0) continue;
      // The source is a little over twice as wide: dw 100 gives 205 four-byte pixels.
      const int64_t sw = dw * 2 + 5;
      const Bytes row = noise(size_t(sw * 4), uint32_t(dw));
      Rng r{uint32_t(dw * 5)};
      for (int32_t pairs : {1, 2, 3}) {
        std::vector<int64_t> at(size_t(pairs * dw));
        std::vector<int32_t> w(size_t(pairs * dw));
        for (size_t i = 0; i < at.size(); ++i) {
          // A byte offset of a source pixel whose index runs 0 .. sw - 2, leaving at least one
          // whole pixel after each start.
          at[i] = int64_t(r.next() % uint32_t(sw - 1)) * 4;
          // Signed 16-bit weights, the negative lobes too.
          w[i] = int32_t(uint32_t(uint16_t(int16_t(r.next() % 20000) - 6000)) |
                         uint32_t(uint16_t(int16_t(r.next() % 20000) - 6000)) << 16);
        }
        // int32 outputs of four channels per pixel, prefilled with 5, one past the end.
        std::vector<int32_t> a(size_t(dw * 4) + 1, 5), b(size_t(dw * 4) + 1, 5);
        isl::resample_across_plain(row.data(), at.data(), w.data(), pairs, dw, a.data());
        lv.k.resample_across(row.data(), at.data(), w.data(), pairs, dw, b.data());
        ASSERT_EQ(a, b) << lv.name << " along, pairs " << pairs << " dw " << dw;
      }
      // Down: rows of values with 7 fraction bits, past both ends of 0 .. 255,
      // and weights whose sums stay within 32 bits (as the resampler sees to:
      // 7 x 8000 x 36000 + 2^20 < 2^31).
      const int64_t len = dw * 4;
      // Tap counts from one to seven; ptr holds up to eight.
      for (int32_t n : {1, 2, 4, 7}) {
        std::vector<std::vector<int32_t>> rows(static_cast<size_t>(n), std::vector<int32_t>(static_cast<size_t>(len)));
        const int32_t* ptr[8];
        std::vector<int32_t> wts(static_cast<size_t>(n));
        for (int32_t k = 0; k < n; ++k) {
          // Row values -4000 .. 35999 and weights -2000 .. 7999, both from a remainder less an
          // offset.
          for (auto& v : rows[size_t(k)]) v = int32_t(r.next() % 40000) - 4000;
          ptr[k] = rows[size_t(k)].data();
          wts[size_t(k)] = int32_t(r.next() % 10000) - 2000;
        }
        Bytes a(size_t(len) + 1, 1), b(size_t(len) + 1, 1);
        isl::resample_down_plain(ptr, wts.data(), n, len, a.data());
        lv.k.resample_down(ptr, wts.data(), n, len, b.data());
        ASSERT_EQ(a, b) << lv.name << " down, taps " << n << " len " << len;
      }
      // The triangle's halving.
      std::vector<Bytes> src;
      // Four seeded source rows, shared by the halving and the doubling checks below.
      const uint8_t* four[4];
      for (int j = 0; j < 4; ++j) {
        src.push_back(noise(size_t(sw * 4), uint32_t(dw * 9 + j)));
        four[j] = src.back().data();
      }
      std::vector<uint16_t> va(size_t(sw * 4)), vb(size_t(sw * 4));
      // The vertical pass of the halving, into uint16 sums over the full sw * 4 bytes.
      isl::tent_down_plain(four, sw * 4, va.data());
      lv.k.tent_down(four, sw * 4, vb.data());
      ASSERT_EQ(va, vb) << lv.name << " tent down " << dw;
      // v holds 2 * dw + 2 pixels of four values plus 16 spare entries; the kernel gets a pointer
      // 8 entries in, so reads a little before or after the pixels stay inside. Values run 0 .. 8
      // * 255.
      std::vector<uint16_t> v(size_t((2 * dw + 2) * 4 + 16));
      for (auto& x : v) x = uint16_t(r.next() % (8 * 255 + 1));
      Bytes a(size_t(dw * 4)), b(size_t(dw * 4));
      isl::tent_across_plain(v.data() + 8, dw, a.data());
      lv.k.tent_across(v.data() + 8, dw, b.data());
      ASSERT_EQ(a, b) << lv.name << " tent along " << dw;
      // The whole row of the halving, every level's against the plain one
      // (AVX-512's in one pass), and the plain one against the formula.
      const int64_t half_w = 2 * dw;
      // Scratch and outputs are prefilled, and the outputs are one byte longer than dw * 4.
      std::vector<uint16_t> scratch(size_t(half_w * 4 + 16), 7);
      Bytes ha(size_t(dw * 4) + 1, 1), hb(size_t(dw * 4) + 1, 1);
      isl::tent_half_plain(four, half_w, scratch.data(), ha.data());
      lv.k.tent_half(four, half_w, scratch.data(), hb.data());
      ASSERT_EQ(ha, hb) << lv.name << " tent half " << dw;
      // The plain halving leaves the byte after its dw * 4 outputs untouched.
      ASSERT_EQ(ha.back(), 1);
      // Applies 1 3 3 1 across the vertical sums va, repeating the edge pixels: x = 0 uses pixels
      // -1 (clamped to 0), 0, 1 and 2. Both axes' weights sum to 8, so the total weight is 64 and
      // (t + 32) >> 6 rounds the result.
      for (int64_t x = 0; x < dw; ++x)
        for (int64_t c = 0; c < 4; ++c) {
          auto at = [&](int64_t p) { return va[size_t(std::clamp<int64_t>(p, 0, half_w - 1) * 4 + c)]; };
          const int32_t t = at(2 * x - 1) + 3 * (at(2 * x) + at(2 * x + 1)) + at(2 * x + 2);
          ASSERT_EQ(ha[size_t(x * 4 + c)], uint8_t((t + 32) >> 6)) << dw << " " << x;
        }
      // The doubling's row from dw source pixels: the level's (where it has
      // one) against the plain one, and that against the formula.
      Bytes da(size_t(dw * 8) + 1, 1), db(size_t(dw * 8) + 1, 1);
      // The doubling takes dw pixels from two source rows at weights 3 and 1 (sum 4), then across
      // at 1 3 or 3 1 (sum 4), so the total is 16 and (t + 8) >> 4 rounds.
      isl::tent_double_plain(four[1], four[2], dw, scratch.data(), da.data());
      ASSERT_EQ(da.back(), 1);
      // Not every level has a doubling kernel; where this one is null, only the plain version is
      // checked against the formula.
      if (lv.k.tent_double) {
        lv.k.tent_double(four[1], four[2], dw, scratch.data(), db.data());
        ASSERT_EQ(da, db) << lv.name << " tent double " << dw;
      }
      // Output 2p takes pixels p - 1 and p, and output 2p + 1 takes p and p + 1, clamped to 0 ..
      // dw - 1; at p = 0, s(-1) is s(0), so output 0 is (4 s(0) + 8) >> 4.
      for (int64_t p = 0; p < dw; ++p)
        for (int64_t c = 0; c < 4; ++c) {
          auto s = [&](int64_t q) {
            const size_t i = size_t(std::clamp<int64_t>(q, 0, dw - 1) * 4 + c);
            return 3 * four[1][i] + four[2][i];
          };
          ASSERT_EQ(da[size_t(p * 8 + c)], uint8_t((s(p - 1) + 3 * s(p) + 8) >> 4)) << dw << " " << p;
          ASSERT_EQ(da[size_t(p * 8 + 4 + c)], uint8_t((3 * s(p) + s(p + 1) + 8) >> 4)) << dw << " " << p;
        }
    }
}

TEST(ImagingLanes, WarpCoordinatesAndSamples) {
  // Rows are 8 bytes longer than the pixels they hold.
  const int64_t w = 37, h = 29, row = w * 4 + 8;
  const Bytes src = noise(size_t(row * h), 77);
  for (const Level& lv : lane_levels())
    for (int m = 0; m < 24; ++m) {
      Rng r{uint32_t(m + 1)};
      isl::WarpMaps maps{};
      for (int i = 0; i < 9; ++i) {
        // inv entries lie in -4 .. just under 4, and ms entries in -32 .. just under 32, from a
        // draw of 0 .. 32767 less 16384.
        maps.inv[i] = (double(r.next()) - 16384.0) / 4096.0;
        maps.ms[i] = (double(r.next()) - 16384.0) / 512.0;
      }
      // Maps that land on whole pixels and on the weights' carry, and one
      // whose denominators vanish.
      if (m == 1) maps = {{1.0 / 36, 0, 0, 0, 1.0 / 28, 0, 0, 0, 1}, {36, 0, 0, 0, 28, 0, 0, 0, 1}, 37, 29, true};
      if (m == 2) maps = {{1.0 / 36, 0, 0, 0, 1.0 / 28, 0, 0, 0, 1}, {36, 0, 0.4990234375, 0, 28, -0.5, 0, 0, 1}, 37, 29, true};
      if (m == 3) maps.inv[6] = maps.inv[7] = maps.inv[8] = 0;
      // From map 4 on, the random linear entries are kept, entries 6 and 7 are scaled down by 64,
      // and entries 2, 5 and 8 are fixed.
      if (m > 3) maps = {{maps.inv[0], maps.inv[1], 0.5, maps.inv[3], maps.inv[4], 0.5, maps.inv[6] / 64, maps.inv[7] / 64, 1},
                         {maps.ms[0], maps.ms[1], 18, maps.ms[3], maps.ms[4], 14, maps.ms[6] / 64, maps.ms[7] / 64, 1}, 37, 29, true};
      maps.src_w = double(w);
      maps.src_h = double(h);
      // Smooth sampling is off for maps 0, 3, 6 and so on, and on for the others.
      maps.smooth = m % 3 != 0;
      for (int64_t n : {int64_t(1), int64_t(7), int64_t(16), int64_t(37), int64_t(70)}) {
        // Each run starts three pixels left of the image, on a row that cycles through 0 .. 28.
        const int64_t y = m % 29, x0 = -3;
        std::vector<int32_t> xa(static_cast<size_t>(n)), ya(static_cast<size_t>(n)), axa(static_cast<size_t>(n)), aya(static_cast<size_t>(n));
        std::vector<int32_t> xb(static_cast<size_t>(n)), yb(static_cast<size_t>(n)), axb(static_cast<size_t>(n)), ayb(static_cast<size_t>(n));
        Bytes ka(static_cast<size_t>(n)), kb(static_cast<size_t>(n));
        isl::warp_row_plain(maps, y, x0, n, ka.data(), xa.data(), ya.data(), axa.data(), aya.data());
        lv.k.warp_row(maps, y, x0, n, kb.data(), xb.data(), yb.data(), axb.data(), ayb.data());
        ASSERT_EQ(ka, kb) << lv.name << " map " << m << " n " << n;
        // Coordinates and weights are compared only where the plain mask byte is set, so entries
        // the mask rules out may differ between levels.
        for (int64_t i = 0; i < n; ++i)
          if (ka[size_t(i)]) {
            ASSERT_EQ(xa[size_t(i)], xb[size_t(i)]) << lv.name << " map " << m << " x at " << i;
            ASSERT_EQ(ya[size_t(i)], yb[size_t(i)]);
            ASSERT_EQ(axa[size_t(i)], axb[size_t(i)]);
            ASSERT_EQ(aya[size_t(i)], ayb[size_t(i)]);
          }
        // Both samplers get the plain level's mask, coordinates and weights, so any difference in
        // the output comes from the sampling alone.
        Bytes oa(size_t(n * 4), 0x5A), ob = oa;
        isl::warp_sample4_plain(src.data(), w, h, row, ka.data(), xa.data(), ya.data(), axa.data(), aya.data(), n,
                                oa.data());
        lv.k.warp_sample4(src.data(), w, h, row, ka.data(), xa.data(), ya.data(), axa.data(), aya.data(), n,
                          ob.data());
        ASSERT_EQ(oa, ob) << lv.name << " samples of map " << m << " n " << n;
      }
    }
}

TEST(ImagingLanes, PointsSampledWithTheBackground) {
  const int64_t w = 23, h = 19, row = w * 4;
  const Bytes src = noise(size_t(row * h), 5);
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  for (const Level& lv : lane_levels())
    for (bool smooth : {false, true})
      for (int64_t n : kLengths) {
        Rng r{uint32_t(n + smooth)};
        std::vector<double> px(static_cast<size_t>(n)), py(static_cast<size_t>(n));
        for (int64_t i = 0; i < n; ++i) {
          // Points fall in -3 .. w + 3 and -3 .. h + 3, since the draw over 32768 lies in [0, 1).
          px[size_t(i)] = double(r.next()) / 32768.0 * (w + 6) - 3;
          py[size_t(i)] = double(r.next()) / 32768.0 * (h + 6) - 3;
          // Whole pixels, the weights' carry, far points and NaN.
          if (i % 9 == 1) px[size_t(i)] = double(i % w);
          if (i % 9 == 2) px[size_t(i)] = 4.0 + 511.0 / 512.0 + 1e-9;
          if (i % 9 == 3) py[size_t(i)] = -0.999;
          // Every 17th point, from index 5, gets NaN or -infinity by parity; every 19th, from
          // index 7, gets a far y.
          if (i % 17 == 5) px[size_t(i)] = i % 2 ? nan : -inf;
          if (i % 19 == 7) py[size_t(i)] = 1e300;
        }
        // Four bytes past the n pixels are prefilled with 1 and compared, to catch a write past
        // the last point.
        Bytes a(size_t(n * 4) + 4, 1), b = a;
        isl::sample_points4_plain(src.data(), w, h, row, 0x80402010u, px.data(), py.data(), n, smooth, a.data());
        lv.k.sample_points4(src.data(), w, h, row, 0x80402010u, px.data(), py.data(), n, smooth, b.data());
        ASSERT_EQ(a, b) << lv.name << " smooth " << smooth << " n " << n;
      }
}

TEST(ImagingLanes, FillRows) {
  for (const Level& lv : lane_levels())
    for (int64_t n : kLengths) {
      Bytes px = noise(size_t(n * 4) + 4, uint32_t(n));
      const uint32_t ref = 0x00336699u;
      // memcpy copies the first three bytes of ref's in-memory representation, so the match does
      // not depend on byte order.
      for (int64_t i = 0; i < n; i += 3) std::memcpy(&px[size_t(i * 4)], &ref, 3);  // matches, alpha left as it was
      // One bit per pixel, so only the first (n + 63) / 64 words are compared, 2 words for n = 65;
      // the spare words prefilled with 9 are not checked.
      std::vector<uint64_t> ba(size_t(n / 64 + 2), 9), bb = ba;
      isl::match_colour_bits_plain(px.data(), n, ref, ba.data());
      lv.k.match_colour_bits(px.data(), n, ref, bb.data());
      for (int64_t i = 0; i < (n + 63) / 64; ++i) ASSERT_EQ(ba[size_t(i)], bb[size_t(i)]) << lv.name << " n " << n;
      for (bool with_alpha : {false, true}) {
        // Both alpha modes start from the same pixels, copied afresh for each.
        Bytes a = px, b = px;
        isl::replace_colour_plain(a.data(), n, ref, 0x11223344u, with_alpha);
        lv.k.replace_colour(b.data(), n, ref, 0x11223344u, with_alpha);
        ASSERT_EQ(a, b) << lv.name << " replace n " << n;
      }
      Bytes a = px, b = px;
      isl::paint_colour_plain(a.data(), n, 0x00ABCDEFu);
      lv.k.paint_colour(b.data(), n, 0x00ABCDEFu);
      ASSERT_EQ(a, b) << lv.name << " paint n " << n;
    }
}

TEST(ImagingLanes, RadialMapsOfPoints) {
  const isl::SpinMap spins[] = {{20.5, 14, 18, 2.1}, {3, 4, 1e4, -3.0}, {10, 10, 30, 2e6}};
  const isl::RippleMap ripples[] = {{20.5, 14, 18, 3, 4, 0}, {20.5, 14, 25, -6, 0.9, 1}, {1, 2, 40, 2, 7, 2},
                                    {20.5, 14, 18, 3, 4, 3}, {20.5, 14, 18, 3, 4, 4}, {0, 0, 1e7, 1, 1e-3, 0}};
  for (const Level& lv : lane_levels())
    for (int64_t n : kLengths) {
      Rng r{uint32_t(n + 3)};
      std::vector<double> x(static_cast<size_t>(n)), y(static_cast<size_t>(n));
      for (int64_t i = 0; i < n; ++i) {
        // Points fall in -10 .. just under 54, from a draw of 0 .. 32767 over 512.
        x[size_t(i)] = double(r.next()) / 512.0 - 10;
        y[size_t(i)] = double(r.next()) / 512.0 - 10;
        // Every seventh point, from index 3, sits on the maps' centre, where the distance from it
        // is zero.
        if (i % 7 == 3) {  // the centre itself
          x[size_t(i)] = 20.5;
          y[size_t(i)] = 14;
        }
      }
      for (const auto& m : spins) {
        auto ax = x, ay = y, bx = x, by = y;
        // Both versions rewrite x and y in place; the doubles must be equal exactly, not merely
        // close.
        isl::spin_map_plain(m, n, ax.data(), ay.data());
        lv.k.spin_map(m, n, bx.data(), by.data());
        ASSERT_EQ(ax, bx) << lv.name << " spin n " << n;
        ASSERT_EQ(ay, by) << lv.name << " spin n " << n;
      }
      for (const auto& m : ripples) {
        auto ax = x, ay = y, bx = x, by = y;
        isl::ripple_map_plain(m, n, ax.data(), ay.data());
        lv.k.ripple_map(m, n, bx.data(), by.data());
        ASSERT_EQ(ax, bx) << lv.name << " ripple mode " << m.mode << " n " << n;
        ASSERT_EQ(ay, by) << lv.name << " ripple mode " << m.mode << " n " << n;
      }
    }
}

// The layer's sine and cosine stay within two units in the last place of the
// library's over the reach of the maps.
TEST(ImagingLanes, RadialSineAndCosine) {
  Rng r{9};
  for (int i = 0; i < 200000; ++i) {
    // Ranges cycle through ±4, ±400 and ±kSinCosReach.
    const double scale = i % 3 == 0 ? 4.0 : i % 3 == 1 ? 400.0 : isl::kSinCosReach;
    // Two 15-bit draws make a 30-bit value; over 2^30 it lies in [0, 1), so x is spread over
    // [-scale, scale).
    const double x = (double(r.next()) * 32768.0 + r.next()) / 1073741824.0 * 2 * scale - scale;
    double s, c;
    isl::RadialMath<isl::ScalarMath>::sincos(x, s, c);
    // The bound is absolute; since sine and cosine are at most 1 in size, it is loosest relative
    // to results near zero.
    ASSERT_NEAR(s, std::sin(x), 4.5e-16) << x;
    ASSERT_NEAR(c, std::cos(x), 4.5e-16) << x;
  }
}

}  // namespace
