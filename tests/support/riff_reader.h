// A reader of AVI files that owes nothing to the movie layer: it walks the
// RIFF chunks with their sizes checked against the file, and returns the main
// and stream headers, the bitmap format, the frame chunks of the 'movi' list
// and the idx1 index, with whether each index entry points at its chunk.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace riff {

using Bytes = std::vector<uint8_t>;

struct Avi {
  bool ok = false;
  std::string error;
  // avih
  uint32_t usec_per_frame = 0, flags = 0, total_frames = 0, streams = 0, width = 0, height = 0;
  // strh
  std::string stream_type, handler;
  uint32_t scale = 0, rate = 0, length = 0, suggested_buffer = 0;
  // strf
  int32_t bmp_width = 0, bmp_height = 0;
  uint16_t bmp_bits = 0;
  uint32_t bmp_compression = 0;
  // movi and idx1
  std::vector<Bytes> frames;
  struct Entry {
    std::string id;
    uint32_t flags = 0, offset = 0, size = 0;
  };
  std::vector<Entry> index;
  bool index_points_at_frames = false;
};

inline uint32_t le32(const Bytes& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
         uint32_t(b[at + 3]) << 24;
}
inline uint16_t le16(const Bytes& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }
inline std::string fourcc(const Bytes& b, size_t at) { return std::string(b.begin() + long(at), b.begin() + long(at) + 4); }

inline Avi read_avi(const Bytes& b) {
  Avi a;
  auto fail = [&](const std::string& why) {
    a.ok = false;
    a.error = why;
    return a;
  };
  if (b.size() < 12 || fourcc(b, 0) != "RIFF" || fourcc(b, 8) != "AVI ") return fail("not RIFF AVI");
  if (uint64_t(le32(b, 4)) + 8 != b.size()) return fail("RIFF size is not the file's");
  size_t movi_fourcc = 0;
  std::vector<std::pair<size_t, uint32_t>> chunks;  // frame chunks: position, size
  // Walks the chunks in [from, to); lists are entered.
  std::function<bool(size_t, size_t)> walk = [&](size_t from, size_t to) -> bool {
    size_t at = from;
    while (at < to) {
      if (to - at < 8) return false;
      const std::string id = fourcc(b, at);
      const uint32_t size = le32(b, at + 4);
      const size_t body = at + 8;
      if (uint64_t(body) + size > to) return false;
      if (id == "LIST") {
        if (size < 4) return false;
        const std::string kind = fourcc(b, body);
        if (kind == "movi") movi_fourcc = body;
        if (!walk(body + 4, body + size)) return false;
      } else if (id == "avih" && size >= 56) {
        a.usec_per_frame = le32(b, body);
        a.flags = le32(b, body + 12);
        a.total_frames = le32(b, body + 16);
        a.streams = le32(b, body + 24);
        a.width = le32(b, body + 32);
        a.height = le32(b, body + 36);
      } else if (id == "strh" && size >= 56) {
        a.stream_type = fourcc(b, body);
        a.handler = fourcc(b, body + 4);
        a.scale = le32(b, body + 20);
        a.rate = le32(b, body + 24);
        a.length = le32(b, body + 32);
        a.suggested_buffer = le32(b, body + 36);
      } else if (id == "strf" && size >= 40) {
        a.bmp_width = int32_t(le32(b, body + 4));
        a.bmp_height = int32_t(le32(b, body + 8));
        a.bmp_bits = le16(b, body + 14);
        a.bmp_compression = le32(b, body + 16);
      } else if (id == "00db" || id == "00dc") {
        a.frames.emplace_back(b.begin() + long(body), b.begin() + long(body + size));
        chunks.emplace_back(at, size);
      } else if (id == "idx1") {
        for (size_t e = body; e + 16 <= body + size; e += 16)
          a.index.push_back({fourcc(b, e), le32(b, e + 4), le32(b, e + 8), le32(b, e + 12)});
      }
      at = body + size + (size & 1);
    }
    return at == to;
  };
  if (!walk(12, b.size())) return fail("a chunk runs past its list or the file");
  a.index_points_at_frames = movi_fourcc != 0 && a.index.size() == chunks.size();
  for (size_t i = 0; a.index_points_at_frames && i < chunks.size(); ++i) {
    const Avi::Entry& e = a.index[i];
    a.index_points_at_frames = movi_fourcc + e.offset == chunks[i].first && e.size == chunks[i].second &&
                               fourcc(b, chunks[i].first) == e.id;
  }
  a.ok = true;
  return a;
}

}  // namespace riff
