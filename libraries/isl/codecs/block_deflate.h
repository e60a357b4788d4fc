// A zlib stream (RFC 1950) compressed in blocks on the engine's threads, as
// pigz does: each block is a raw deflate stream of its own (libdeflate,
// which takes no dictionary, so a block's matches do not reach into the one
// before), its final bit cleared and ended on a byte boundary by an empty
// stored block, as a sync flush ends; the blocks, put one after the other
// behind one zlib header and followed by one Adler-32 combined from the
// blocks' own, are a single stream that any inflater reads.
//
// The input arrives in batches of consecutive blocks: a batch is filled (on
// the workers, by a callback that may prepare each block's bytes, e.g. filter
// image rows), compressed and handed out in order before the next batch is
// filled, so the stream holds at most one batch in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace isl {

// A byte buffer whose bytes are left uninitialised when it grows.
struct ByteBuffer {
  std::unique_ptr<uint8_t[]> p;
  size_t size = 0;      // bytes in use
  size_t capacity = 0;  // bytes allocated
  // Makes room for n bytes (keeping none); false when the allocation failed.
  bool reserve(size_t n);
};

class BlockDeflate {
 public:
  // Fills block i of the batch (0-based) into `in` (its size set to the
  // block's bytes, at most its capacity); runs on a worker, in any order, one
  // call per block. False fails the stream.
  using FillFn = bool (*)(void* ctx, int32_t block, ByteBuffer& in);
  // Takes the next bytes of the stream, in order, on the calling thread.
  using PutFn = bool (*)(void* ctx, const uint8_t* data, size_t len);

  // libdeflate's levels, 1..12.
  explicit BlockDeflate(int32_t level);
  ~BlockDeflate();
  BlockDeflate(const BlockDeflate&) = delete;
  BlockDeflate& operator=(const BlockDeflate&) = delete;

  // Makes room for batches of up to `blocks` blocks of up to `block_bytes`
  // bytes each: the buffers of every block and the coder of each thread that
  // may run; false when an allocation failed.
  bool prepare(int32_t blocks, size_t block_bytes);

  // Fills and compresses blocks 0 .. count - 1 of the next batch (1 up to
  // prepare's `blocks`) on the engine's threads and puts their bytes in
  // order; the first batch puts the zlib header first, and with `last` the
  // stream ends after the batch (its last block keeps its final bit, then
  // the checksum).
  bool batch(int32_t count, bool last, FillFn fill, PutFn put, void* ctx);

  // Bytes the stream's buffers and coders hold now.
  uint64_t bytes_held() const;
  // The most bytes a stream prepared for `blocks` blocks of `block_bytes`
  // holds on `threads` threads.
  static uint64_t bytes_bound(int32_t level, int32_t blocks, size_t block_bytes, int32_t threads);

 private:
  struct Block;
  struct Coder;
  bool compress(Block& b, bool final_block, Coder& coder);

  int32_t level_;
  std::vector<Block> blocks_;
  std::vector<std::unique_ptr<Coder>> coders_;  // one per thread slot
  uint32_t adler_ = 1;
  bool started_ = false;
  bool ended_ = false;
};

}  // namespace isl
