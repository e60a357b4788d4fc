// PNG encoder: rows arrive one per call and are gathered into batches of
// blocks of rows; each batch is filtered and compressed on the engine's
// threads (block_deflate.h) and written as IDAT chunks before the next batch
// is gathered, so an encoder holds one batch of rows, never the image.
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "libraries/isl/codecs/block_deflate.h"
#include "libraries/isl/codecs/encoder.h"
#include "platform/threads/parallel.h"

namespace isl {
namespace {

// A block holds whole filtered rows, at least this many bytes; a batch up
// to kBlocksPerThread blocks for each thread of the pool.
constexpr size_t kBlockBytes = size_t(1) << 18;
constexpr int32_t kBlocksPerThread = 1;

// libdeflate's level: on photographs 6 compresses as well as the levels
// above it, about as fast as 5; on fine noise the levels above compress
// better at two to eight times the time.
constexpr int32_t kDeflateLevel = 6;

std::atomic<uint64_t> g_peak_bytes{0};

void note_bytes(uint64_t n) {
  uint64_t seen = g_peak_bytes.load(std::memory_order_relaxed);
  while (n > seen && !g_peak_bytes.compare_exchange_weak(seen, n, std::memory_order_relaxed)) {
  }
}

// The filters of a row, by type: 0 none, 1 sub, 2 up, 3 average, 4 Paeth,
// predict a byte from a (the byte a pixel to the left), b (above) and c
// (above left), zeros beyond the row's start and above the first row.
template <int32_t kType>
inline int32_t predict(int32_t a, int32_t b, int32_t c) {
  if constexpr (kType == 1) return a;
  if constexpr (kType == 2) return b;
  if constexpr (kType == 3) return (a + b) >> 1;
  if constexpr (kType == 4) {
    const int32_t pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
  }
  return 0;
}

// The row filtered by one type into out, and the sum of its bytes taken as
// signed values, the measure of libpng's heuristic.
template <int32_t kType>
uint64_t filter_into(const uint8_t* cur, const uint8_t* prev, size_t n, size_t bpp, uint8_t* out) {
  uint32_t sum = 0;
  const size_t head = std::min(bpp, n);
  for (size_t i = 0; i < head; ++i) {
    out[i] = uint8_t(cur[i] - predict<kType>(0, prev[i], 0));
    sum += uint32_t(std::abs(int32_t(int8_t(out[i]))));
  }
#pragma omp simd reduction(+ : sum)
  for (size_t i = head; i < n; ++i) {
    const uint8_t v = uint8_t(cur[i] - predict<kType>(cur[i - bpp], prev[i], prev[i - bpp]));
    out[i] = v;
    sum += uint32_t(std::abs(int32_t(int8_t(v))));
  }
  return sum;
}

using FilterFn = uint64_t (*)(const uint8_t*, const uint8_t*, size_t, size_t, uint8_t*);
constexpr FilterFn kFilters[5] = {filter_into<0>, filter_into<1>, filter_into<2>, filter_into<3>, filter_into<4>};

// One row as the file stores it: the filter type, then the filtered bytes.
// With `adaptive` the type is chosen as libpng does: the least sum of the
// filtered bytes as signed values, the earlier type on a tie; else none.
// `trial` has room for a row.
void filter_row(const uint8_t* cur, const uint8_t* prev, size_t n, size_t bpp, bool adaptive, uint8_t* out,
                uint8_t* trial) {
  if (!adaptive) {
    out[0] = 0;
    std::memcpy(out + 1, cur, n);
    return;
  }
  uint64_t best = kFilters[0](cur, prev, n, bpp, out + 1);
  int32_t best_type = 0;
  for (int32_t t = 1; t < 5; ++t) {
    const uint64_t sum = kFilters[t](cur, prev, n, bpp, trial);
    if (sum < best) {
      best = sum;
      best_type = t;
      std::memcpy(out + 1, trial, n);
    }
  }
  out[0] = uint8_t(best_type);
}

void put_chunk(ISDest& d, const char* type, const uint8_t* a, size_t a_len, const uint8_t* b = nullptr,
               size_t b_len = 0) {
  uint8_t head[8];
  put_be32(head, uint32_t(a_len + b_len));
  std::memcpy(head + 4, type, 4);
  uLong crc = crc32(0, head + 4, 4);
  if (a_len) crc = crc32_z(crc, a, a_len);
  if (b_len) crc = crc32_z(crc, b, b_len);
  uint8_t tail[4];
  put_be32(tail, uint32_t(crc));
  dest_put(d, head, 8);
  if (a_len) dest_put(d, a, a_len);
  if (b_len) dest_put(d, b, b_len);
  dest_put(d, tail, 4);
}

// Bytes a pixel of an 8-bit colour type: 0 grey, 2 RGB, 3 palette, 6 RGBA.
size_t pixel_bytes(int32_t color_type) { return color_type == 2 ? 3 : color_type == 6 ? 4 : 1; }

struct Layout {
  size_t row = 0;          // bytes of an unfiltered row
  int64_t block_rows = 0;  // rows of a block
  int32_t blocks = 0;      // blocks of a batch
};

Layout layout(int32_t w, int32_t h, int32_t color_type, int32_t threads) {
  Layout l;
  l.row = size_t(w) * pixel_bytes(color_type);
  l.block_rows = std::max<int64_t>(1, int64_t((kBlockBytes + l.row) / (l.row + 1)));
  const int64_t blocks = (int64_t(h) + l.block_rows - 1) / l.block_rows;
  l.blocks = int32_t(std::clamp<int64_t>(blocks, 1, int64_t(std::max(threads, 1)) * kBlocksPerThread));
  return l;
}

// A block's filtered rows and a row to try filters in.
size_t block_buffer(const Layout& l) { return size_t(l.block_rows) * (l.row + 1) + l.row; }

class PngEncoder final : public Encoder {
 public:
  explicit PngEncoder(ISDest& d) : d_(d), deflate_(kDeflateLevel) {}

  bool start(const WriteSettings& s) {
    h_ = s.h;
    bpp_ = pixel_bytes(s.color_type);
    adaptive_ = s.color_type != 3;
    l_ = layout(s.w, s.h, s.color_type, par::max_threads());
    batch_rows_ = l_.block_rows * l_.blocks;
    // The row before the batch and the batch's rows.
    raw_.reset(new (std::nothrow) uint8_t[(size_t(batch_rows_) + 1) * l_.row]);
    if (!raw_ || !deflate_.prepare(l_.blocks, block_buffer(l_))) return false;
    std::memset(raw_.get(), 0, l_.row);  // zeros above the first row
    note_bytes(bytes_held());

    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    dest_put(d_, kSignature, 8);
    uint8_t ihdr[13];
    put_be32(ihdr, uint32_t(s.w));
    put_be32(ihdr + 4, uint32_t(s.h));
    ihdr[8] = 8;
    ihdr[9] = uint8_t(s.color_type);
    ihdr[10] = ihdr[11] = ihdr[12] = 0;  // deflate, adaptive filtering, no interlace
    put_chunk(d_, "IHDR", ihdr, 13);
    // Gamma as libpng takes it: in units of 1/100000, rounded, when in its range.
    if (s.gamma > 0.0) {
      const double g = s.gamma * 100000.0 + 0.5;
      if (g >= 16.0 && g <= 625000000.0) {
        uint8_t gama[4];
        put_be32(gama, uint32_t(g));
        put_chunk(d_, "gAMA", gama, 4);
      }
    }
    if (s.color_type == 3) {
      uint8_t plte[256 * 3];
      for (int32_t i = 0; i < s.palette_colors; ++i) std::memcpy(plte + i * 3, s.palette + i * 4, 3);
      put_chunk(d_, "PLTE", plte, size_t(s.palette_colors) * 3);
    }
    const uint32_t x = res_field(s.res_x, 0x7FFFFFFF), y = res_field(s.res_y, 0x7FFFFFFF);
    if (s.has_res && x && y && (s.res_unit == 0 || s.res_unit == 1)) {
      uint8_t phys[9];
      put_be32(phys, x);
      put_be32(phys + 4, y);
      phys[8] = uint8_t(s.res_unit);
      put_chunk(d_, "pHYs", phys, 9);
    }
    return !d_.failed;
  }

  bool row(const uint8_t* px) override {
    if (rows_seen_ >= h_ || d_.failed) return false;
    std::memcpy(raw_.get() + size_t(filled_ + 1) * l_.row, px, l_.row);
    ++filled_;
    ++rows_seen_;
    if (filled_ == batch_rows_ && rows_seen_ < h_) return flush(false);
    return true;
  }

  bool finish() override {
    if (rows_seen_ != h_ || !flush(true)) return false;
    put_chunk(d_, "IEND", nullptr, 0);
    return !d_.failed;
  }

  uint64_t bytes_held() const { return (uint64_t(batch_rows_) + 1) * l_.row + deflate_.bytes_held(); }

 private:
  // Filters and compresses the rows gathered and writes them.
  bool flush(bool last) {
    const int32_t count = int32_t((filled_ + l_.block_rows - 1) / l_.block_rows);
    if (!deflate_.batch(count, last, fill_block, put_bytes, this)) return false;
    if (last && !pending_.empty()) put_chunk(d_, "IDAT", pending_.data(), pending_.size());
    pending_.clear();
    // The batch's last row is above the next batch's first.
    std::memcpy(raw_.get(), raw_.get() + size_t(filled_) * l_.row, l_.row);
    filled_ = 0;
    return !d_.failed;
  }

  // Block i's rows filtered into its input; the room after the row being
  // filtered (the block's buffer has a row to spare) is where the other
  // filters are tried.
  static bool fill_block(void* ctx, int32_t block, ByteBuffer& in) {
    PngEncoder& e = *static_cast<PngEncoder*>(ctx);
    const size_t n = e.l_.row;
    const int64_t first = int64_t(block) * e.l_.block_rows;
    const int64_t end = std::min<int64_t>(first + e.l_.block_rows, e.filled_);
    for (int64_t r = first; r < end; ++r) {
      const uint8_t* cur = e.raw_.get() + size_t(r + 1) * n;
      uint8_t* out = in.p.get() + size_t(r - first) * (n + 1);
      filter_row(cur, cur - n, n, e.bpp_, e.adaptive_, out, out + n + 1);
    }
    in.size = size_t(end - first) * (n + 1);
    return true;
  }

  static bool put_bytes(void* ctx, const uint8_t* data, size_t len) {
    PngEncoder& e = *static_cast<PngEncoder*>(ctx);
    // The zlib header and checksum ride with the next block's chunk.
    if (len < 64) {
      e.pending_.insert(e.pending_.end(), data, data + len);
      return true;
    }
    put_chunk(e.d_, "IDAT", e.pending_.data(), e.pending_.size(), data, len);
    e.pending_.clear();
    return !e.d_.failed;
  }


  ISDest& d_;
  BlockDeflate deflate_;
  Layout l_;
  int32_t h_ = 0;
  size_t bpp_ = 1;
  bool adaptive_ = true;
  int64_t batch_rows_ = 0, filled_ = 0, rows_seen_ = 0;
  std::unique_ptr<uint8_t[]> raw_;
  std::vector<uint8_t> pending_;
};

}  // namespace

// 8 bits per channel; colour types 0 grey, 2 RGB, 3 palette, 6 RGBA.
std::unique_ptr<Encoder> encode_png(ISDest& d, const WriteSettings& s) {
  const int32_t t = s.color_type;
  if (s.bits != 8 || (t != 0 && t != 2 && t != 3 && t != 6)) return nullptr;
  if (t == 3 && (!s.palette || s.palette_colors < 1 || s.palette_colors > 256)) return nullptr;
  if (s.w < 1 || s.h < 1) return nullptr;
  auto enc = std::make_unique<PngEncoder>(d);
  if (!enc->start(s)) return nullptr;
  return enc;
}

uint64_t png_encoder_bytes_bound(int32_t w, int32_t h, int32_t color_type, int32_t threads) {
  const Layout l = layout(w, h, color_type, threads);
  return (uint64_t(l.block_rows) * uint64_t(l.blocks) + 1) * l.row +
         BlockDeflate::bytes_bound(kDeflateLevel, l.blocks, block_buffer(l), threads);
}

int64_t png_rows_per_block(int32_t w, int32_t color_type) { return layout(w, 1, color_type, 1).block_rows; }

uint64_t take_png_encoder_peak() { return g_peak_bytes.exchange(0, std::memory_order_relaxed); }

}  // namespace isl
