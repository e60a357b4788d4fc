// Gaussian blur of small sigma by its sampled kernel, in exact integer
// arithmetic: the weights exp(-k^2 / 2 sigma^2), k = -r .. r, r = ceil(4 sigma),
// in units of 2^-15 summing to exactly 2^15 (the centre takes the rounding
// rest). Along the rows every value is the exact weighted sum rounded to 1/64
// of a unit; down the columns the exact weighted sum of those is rounded to
// the byte. A uniform image stays exactly uniform; the error against the
// exact blur stays within 0.55 of a unit.
//
// The rows of the image are filtered a band at a time: each thread keeps a
// ring of the 2r + 1 row results the column pass needs (no page-sized
// buffer), and every finished row goes to a sink, so a caller can combine the
// blur with its source row at once (the unsharp mask). Off the image the edge
// pixels are repeated. Every channel of the pixel is filtered.
#pragma once

#include <algorithm>
#include <cstdint>

#include "libraries/isl/scratch.h"
#include "platform/threads/parallel.h"

namespace isl {

// The widest kernel of this path.
constexpr int32_t kMaxFirRadius = 64;
// Sigma up to which the Gaussian blur takes this path. On a 2000 x 1500 RGBA
// page on one thread (AVX-512) it takes 8.9 ms at sigma 2, 25 ms at 6, 38 ms
// at 8 and 52 ms at 10; the recursive filter 50 to 55 ms at every sigma.
constexpr double kFirUpTo = 9.0;

struct FirTaps {
  int32_t radius = 0;
  // Weight of offset k (the same for -k), in units of 2^-15; w[radius + 1]
  // is 0.
  int16_t w[kMaxFirRadius + 2] = {};
  // The weights of taps 2j and 2j + 1 as the pair a lane multiply-add takes
  // (low half first).
  int32_t pair[kMaxFirRadius / 2 + 1] = {};
};

// The taps of sigma; false when sigma is not above 0 or r would exceed
// kMaxFirRadius. A radius of 0 means no neighbour reaches half a unit of
// weight: the blur is the image itself.
bool fir_taps(double sigma, FirTaps& t);

// The sums along are exact in units of 2^-15 and kept as 1/64 of a unit,
// (sum + 2^8) >> 9; the sums down, in units of 2^-21, are rounded to the
// byte, (sum + 2^20) >> 21.
constexpr int kFirAcrossShift = 9, kFirDownShift = 21;

// One row along: out[i] = the blur of value i of `n` values (pixels of `step`
// values each), in 1/64 of a unit, from `centre`, the row's values widened to
// 16 bits with r pixels of edge repeated on either side (centre[-r x step] ..
// centre[n - 1 + r x step] are readable).
void fir_across(const int16_t* centre, int64_t n, int64_t step, const FirTaps& t, int16_t* out);
// One row down: out[i] = the blur of column i of rows[0 .. 2r] (the row
// results of y - r .. y + r), rounded to the byte.
void fir_down(const int16_t* const* rows, int64_t n, const FirTaps& t, uint8_t* out);
// n bytes widened to 16 bits.
void fir_widen(const uint8_t* in, int64_t n, int16_t* out);
// The same arithmetic one value at a time, the reference the lanes keep to
// (lane_kernels.h picks the lanes).
void fir_across_plain(const int16_t* centre, int64_t n, int64_t step, const FirTaps& t, int16_t* out);
void fir_down_plain(const int16_t* const* rows, int64_t n, const FirTaps& t, uint8_t* out);
void widen_plain(const uint8_t* in, int64_t n, int16_t* out);

// Threads of the blur, in row values x pairs of taps: a 2000 x 1500 RGBA page
// at sigma 2 is 60 million of them and takes 8.9 ms on one thread, so half a
// million (about 75 us) earn a thread.
constexpr par::Grain kFirGrain{1 << 19, 1 << 19};

// The blur of every value of a w x h image of bpp bytes a pixel (rows
// src_row bytes apart) into sink: for every row y, sink.target(y, slot) gives
// where the row's w x bpp bytes go and sink.done(y, slot) is called once they
// are there (slot: the thread's place, 0 .. par::max_threads() - 1). Rows go
// to the sink in order within each band. False when the working memory
// cannot be had (nothing was written).
template <class Sink>
bool fir_gaussian(const uint8_t* src, int64_t w, int64_t h, int64_t bpp, int64_t src_row, const FirTaps& t,
                  Sink& sink) {
  const int64_t r = t.radius, n = w * bpp;
  const int64_t ring_rows = 2 * r + 1;
  // Row values padded for the lanes (16 values) on either side.
  const int64_t pad = r * bpp + 16;
  const int64_t padded = n + 2 * pad;
  const int64_t line = (n + 15) / 16 * 16;
  const int64_t per_thread = padded + ring_rows * line;  // int16 values
  const int32_t threads = par::threads_for(h, n * (r / 2 + 1), kFirGrain);
  ScratchLease lease(uint64_t(per_thread) * uint64_t(threads) * sizeof(int16_t));
  if (!lease) return false;
  par::for_ranges(h, threads, [&](int64_t y0, int64_t y1, int32_t slot) {
    int16_t* base = lease.as<int16_t>() + per_thread * slot;
    int16_t* row = base + pad;
    int16_t* ring = base + padded;
    auto across = [&](int64_t j) {
      const uint8_t* in = src + std::clamp<int64_t>(j, 0, h - 1) * src_row;
      fir_widen(in, n, row);
      for (int64_t k = 1; k <= r; ++k)
        for (int64_t c = 0; c < bpp; ++c) {
          row[-k * bpp + c] = in[c];
          row[n - bpp + k * bpp + c] = in[n - bpp + c];
        }
      fir_across(row, n, bpp, t, ring + ((j % ring_rows + ring_rows) % ring_rows) * line);
    };
    const int16_t* rows[2 * kMaxFirRadius + 1];
    // Rows of the ring by image row; rows beyond the edges repeat the edge
    // row, whose result is computed once.
    for (int64_t j = std::max<int64_t>(y0 - r, 0); j < std::min(y0 + r, h); ++j) across(j);
    for (int64_t y = y0; y < y1; ++y) {
      if (y + r < h) across(y + r);
      for (int64_t k = -r; k <= r; ++k) {
        const int64_t j = std::clamp<int64_t>(y + k, 0, h - 1);
        rows[k + r] = ring + (j % ring_rows) * line;
      }
      fir_down(rows, n, t, sink.target(y, slot));
      sink.done(y, slot);
    }
  });
  return true;
}

// is5_GaussianBlurImage once its planes are checked: the sampled kernel up to
// kFirUpTo, the recursive filter above. False without working memory.
bool gaussian_blur(const uint8_t* src, int64_t w, int64_t h, int64_t bpp, int64_t src_row, uint8_t* dst,
                   int64_t dst_row, double sigma, uint32_t channel_mask);

}  // namespace isl
