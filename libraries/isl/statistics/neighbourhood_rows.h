// Row kernels of the neighbourhood filters, n bytes at a time (the bytes of
// a row's pixels, channels side by side; `step` is the distance between a
// byte and the same channel of the next pixel). The plain versions here are
// the reference; the lane versions (lane_kernels.h) give the same bytes.
#pragma once

#include <cstdint>

namespace isl {

// out[i] = the smallest (largest) of rows[0 .. count - 1][i], count 1 ..
// kMaxDownRows.
constexpr int32_t kMaxDownRows = 128;
void min_down_plain(const uint8_t* const* rows, int32_t count, int64_t n, uint8_t* out);
void max_down_plain(const uint8_t* const* rows, int32_t count, int64_t n, uint8_t* out);
// out[i] = the smaller (larger) of in[i] and in[i + offset]; out may be in.
void min_pairs_plain(const uint8_t* in, int64_t offset, int64_t n, uint8_t* out);
void max_pairs_plain(const uint8_t* in, int64_t offset, int64_t n, uint8_t* out);
// out[i] = (a[i] + b[i] + 1) / 2.
void average_up_plain(const uint8_t* a, const uint8_t* b, int64_t n, uint8_t* out);
// out[i] = the median of the 3 x 3 (5 x 5) values rows[j][i + d x step], d
// from -1 to 1 (-2 to 2): rows[j] must be readable from -step (-2 step) to
// n - 1 + step (+ 2 step).
void median3_plain(const uint8_t* const* rows, int64_t n, int64_t step, uint8_t* out);
void median5_plain(const uint8_t* const* rows, int64_t n, int64_t step, uint8_t* out);
// out[i] = the median of the nrows x side values rows[j][i + d x step], j
// from 0 to nrows - 1 and d from -(side / 2) to (side - 1) / 2, the lower
// middle one of an even count. 1 <= nrows <= side <= kMaxCountSide.
void median_count_plain(const uint8_t* const* rows, int32_t nrows, int32_t side, int64_t n, int64_t step,
                        uint8_t* out);
constexpr int32_t kMaxCountSide = 15;

// The pruned odd-even merge network that leaves the median of 25 values at
// place 12: each step sorts places a < b (kind 0), or keeps only the
// smaller at a (1) or only the larger at b (2).
struct NetStep {
  uint8_t a, b, kind;
};
inline constexpr NetStep kMedian25[] = {
    {0, 1, 0},   {2, 3, 0},   {0, 2, 0},   {1, 3, 0},   {1, 2, 0},   {4, 5, 0},   {6, 7, 0},   {4, 6, 0},
    {5, 7, 0},   {5, 6, 0},   {0, 4, 0},   {2, 6, 0},   {2, 4, 0},   {1, 5, 0},   {3, 7, 0},   {3, 5, 0},
    {1, 2, 0},   {3, 4, 0},   {5, 6, 0},   {8, 9, 0},   {10, 11, 0}, {8, 10, 0},  {9, 11, 0},  {9, 10, 0},
    {12, 13, 0}, {14, 15, 0}, {12, 14, 0}, {13, 15, 0}, {13, 14, 0}, {8, 12, 0},  {10, 14, 0}, {10, 12, 0},
    {9, 13, 0},  {11, 15, 0}, {11, 13, 0}, {9, 10, 0},  {11, 12, 0}, {13, 14, 0}, {0, 8, 0},   {4, 12, 0},
    {4, 8, 0},   {2, 10, 0},  {6, 14, 0},  {6, 10, 0},  {2, 4, 0},   {6, 8, 0},   {10, 12, 0}, {1, 9, 0},
    {5, 13, 0},  {5, 9, 0},   {3, 11, 0},  {7, 15, 1},  {7, 11, 0},  {3, 5, 0},   {7, 9, 0},   {11, 13, 0},
    {1, 2, 0},   {3, 4, 0},   {5, 6, 0},   {7, 8, 0},   {9, 10, 0},  {11, 12, 0}, {13, 14, 1}, {16, 17, 0},
    {18, 19, 0}, {16, 18, 0}, {17, 19, 0}, {17, 18, 0}, {20, 21, 0}, {22, 23, 0}, {20, 22, 0}, {21, 23, 0},
    {21, 22, 0}, {16, 20, 0}, {18, 22, 0}, {18, 20, 0}, {17, 21, 0}, {19, 23, 0}, {19, 21, 0}, {17, 18, 0},
    {19, 20, 0}, {21, 22, 0}, {16, 24, 0}, {20, 24, 0}, {18, 20, 0}, {22, 24, 0}, {19, 21, 0}, {17, 18, 0},
    {19, 20, 0}, {21, 22, 0}, {23, 24, 0}, {0, 16, 2},  {8, 24, 1},  {8, 16, 2},  {4, 20, 2},  {12, 20, 1},
    {12, 16, 1}, {2, 18, 2},  {10, 18, 1}, {6, 22, 1},  {6, 10, 2},  {10, 12, 2}, {1, 17, 2},  {9, 17, 2},
    {5, 21, 2},  {13, 21, 1}, {13, 17, 1}, {3, 19, 2},  {11, 19, 1}, {7, 23, 1},  {7, 11, 2},  {11, 13, 1},
    {11, 12, 2},
};
constexpr int32_t kMedian25Steps = int32_t(sizeof(kMedian25) / sizeof(kMedian25[0]));

}  // namespace isl
