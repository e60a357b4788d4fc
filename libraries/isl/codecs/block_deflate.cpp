#include "libraries/isl/codecs/block_deflate.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <new>

#include "platform/threads/parallel.h"

namespace isl {

namespace {

// Bytes a block's compressed form may need: libdeflate's bound (a block
// header for every 5000 bytes or so and its output padding), and the empty
// stored block that ends it.
size_t out_bound(size_t n) { return n + n / 1000 + 64 + 8; }

// What a coder holds beyond its record, measured on Debian's libdeflate
// 1.14: 205456 bytes for level 1, 671744 for levels 2 to 9, 9011200 for the
// near-optimal levels 10 to 12; zlib's inflater 7168 bytes and its window.
uint64_t coder_state_bytes(int32_t level) {
  const uint64_t compressor = level <= 1 ? 205456 : level <= 9 ? 671744 : 9011200;
  return compressor + 7168 + 32768;
}

// Blocks are at least this many bytes for the workers to take them; each
// worker gets at least one.
constexpr par::Grain kBlockGrain{int64_t(1) << 17, int64_t(1) << 16};

}  // namespace

bool ByteBuffer::reserve(size_t n) {
  size = 0;
  if (n <= capacity) return true;
  p.reset(new (std::nothrow) uint8_t[n]);
  capacity = p ? n : 0;
  return p != nullptr;
}

struct BlockDeflate::Block {
  ByteBuffer in, out;
  uint32_t adler = 1;
  bool ok = false;
};

// One thread's compressor, and the raw inflater that finds where the
// compressed block's last deflate block starts and how many bits its last
// byte leaves (inflate stops at every block's end with Z_BLOCK and says how
// many bits of the last byte it took are unused).
struct BlockDeflate::Coder {
  libdeflate_compressor* compressor = nullptr;
  z_stream inflater{};
  bool inflater_live = false;
  uint8_t junk[32768];  // the inflated bytes, not kept

  ~Coder() {
    libdeflate_free_compressor(compressor);
    if (inflater_live) inflateEnd(&inflater);
  }

  bool start(int32_t level) {
    compressor = libdeflate_alloc_compressor(level);
    inflater_live = inflateInit2(&inflater, -15) == Z_OK;
    return compressor && inflater_live;
  }

  // Clears the final bit of the stream in out and ends it with an empty
  // stored block (three zero bits, then to the byte boundary, then the
  // lengths 0 and 0xFFFF), as a sync flush does.
  bool join_next(ByteBuffer& out) {
    if (out.size == 0 || inflateReset(&inflater) != Z_OK) return false;
    inflater.next_in = out.p.get();
    inflater.avail_in = uInt(out.size);
    size_t header_byte = 0;
    uint8_t header_bit = 1;  // where the block being inflated starts
    int unused = -1;         // the bits the final block leaves in its last byte
    for (;;) {
      inflater.next_out = junk;
      inflater.avail_out = sizeof junk;
      const int r = inflate(&inflater, Z_BLOCK);
      if (r == Z_STREAM_END) break;
      if (r != Z_OK) return false;
      if (!(inflater.data_type & 128)) continue;
      // At a block's end: the next block's first bit follows, or with the
      // final block the stream's padding.
      const int bits = inflater.data_type & 7;
      if (inflater.data_type & 64) {
        unused = bits;
        continue;
      }
      const size_t at = size_t(inflater.next_in - out.p.get());
      header_byte = bits ? at - 1 : at;
      header_bit = bits ? uint8_t(0x100 >> bits) : 1;
    }
    if (inflater.avail_in != 0 || header_byte >= out.size || unused < 0) return false;
    out.p[header_byte] &= uint8_t(~header_bit);
    out.p[out.size - 1] &= uint8_t(0xFF >> unused);
    static constexpr uint8_t kStoredEmpty[5] = {0x00, 0x00, 0x00, 0xFF, 0xFF};
    // The three header bits fit in the unused bits, or take a byte more.
    const size_t k = unused >= 3 ? 4 : 5;
    if (out.capacity - out.size < k) return false;
    std::copy(kStoredEmpty + 5 - k, kStoredEmpty + 5, out.p.get() + out.size);
    out.size += k;
    return true;
  }
};

BlockDeflate::BlockDeflate(int32_t level) : level_(std::clamp(level, 1, 12)) {}
BlockDeflate::~BlockDeflate() = default;

bool BlockDeflate::prepare(int32_t blocks, size_t block_bytes) {
  if (blocks < 1 || block_bytes < 1 || block_bytes > (size_t(1) << 30)) return false;
  try {
    blocks_.resize(size_t(blocks));
    coders_.resize(size_t(std::max(par::max_threads(), 1)));
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (Block& b : blocks_)
    if (!b.in.reserve(block_bytes) || !b.out.reserve(out_bound(block_bytes))) return false;
  for (auto& c : coders_) {
    if (c) continue;
    c.reset(new (std::nothrow) Coder);
    if (!c || !c->start(level_)) return false;
  }
  return true;
}

uint64_t BlockDeflate::bytes_bound(int32_t level, int32_t blocks, size_t block_bytes, int32_t threads) {
  return uint64_t(blocks) * (sizeof(Block) + block_bytes + out_bound(block_bytes)) +
         uint64_t(std::max(threads, 1)) * (sizeof(Coder) + coder_state_bytes(std::clamp(level, 1, 12)));
}

uint64_t BlockDeflate::bytes_held() const {
  uint64_t n = 0;
  for (const Block& b : blocks_) n += sizeof(Block) + b.in.capacity + b.out.capacity;
  for (const auto& c : coders_)
    if (c) n += sizeof(Coder) + coder_state_bytes(level_);
  return n;
}

bool BlockDeflate::compress(Block& b, bool final_block, Coder& coder) {
  b.adler = libdeflate_adler32(1, b.in.p.get(), b.in.size);
  // Room kept for the stored block that ends a block joined to the next.
  b.out.size = libdeflate_deflate_compress(coder.compressor, b.in.p.get(), b.in.size, b.out.p.get(),
                                           b.out.capacity - 8);
  if (b.out.size == 0) return false;
  return final_block || coder.join_next(b.out);
}

bool BlockDeflate::batch(int32_t count, bool last, FillFn fill, PutFn put, void* ctx) {
  if (ended_ || count < 1 || size_t(count) > blocks_.size()) return false;
  if (!started_) {
    // Deflate with a 32 KB window; the level field says "default".
    static constexpr uint8_t kHeader[2] = {0x78, 0x9C};
    if (!put(ctx, kHeader, 2)) return false;
    started_ = true;
  }
  const int32_t threads =
      std::min<int32_t>(par::threads_for(count, int64_t(blocks_[0].in.capacity), kBlockGrain), int32_t(coders_.size()));
  par::for_ranges(count, threads, [&](int64_t begin, int64_t end, int32_t slot) {
    for (int64_t i = begin; i < end; ++i) {
      Block& b = blocks_[size_t(i)];
      b.in.size = 0;
      b.ok = fill(ctx, int32_t(i), b.in) && b.in.size <= b.in.capacity &&
             compress(b, last && i == count - 1, *coders_[size_t(slot)]);
    }
  });
  for (int32_t i = 0; i < count; ++i) {
    const Block& b = blocks_[size_t(i)];
    if (!b.ok || !put(ctx, b.out.p.get(), b.out.size)) return false;
    adler_ = uint32_t(adler32_combine(adler_, b.adler, z_off_t(b.in.size)));
  }
  if (last) {
    const uint8_t trailer[4] = {uint8_t(adler_ >> 24), uint8_t(adler_ >> 16), uint8_t(adler_ >> 8), uint8_t(adler_)};
    if (!put(ctx, trailer, 4)) return false;
    ended_ = true;
  }
  return true;
}

}  // namespace isl
