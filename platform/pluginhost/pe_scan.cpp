// The scan of a plug-in module: the PE headers, the section table, the
// resource directory, and the filter property lists it holds.
//
// Every offset and size is read from the file, so each is checked against the
// bytes actually read before it is followed; the directory is walked at its
// three fixed levels (type, name, language) and no deeper.
#include "platform/pluginhost/pluginhost.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint64_t kMaxFile = uint64_t{256} << 20;
constexpr uint32_t kMaxEntries = 4096;     // per resource directory
constexpr uint32_t kMaxProperties = 4096;  // per property list

struct Bytes {
  const uint8_t* p = nullptr;
  uint64_t n = 0;

  bool has(uint64_t off, uint64_t len) const { return off <= n && len <= n - off; }
  uint16_t u16(uint64_t off) const { return uint16_t(p[off] | p[off + 1] << 8); }
  uint32_t u32(uint64_t off) const {
    return uint32_t(p[off]) | uint32_t(p[off + 1]) << 8 | uint32_t(p[off + 2]) << 16 |
           uint32_t(p[off + 3]) << 24;
  }
};

bool read_file(const char* path, std::vector<uint8_t>& out) {
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  bool ok = false;
  if (std::fseek(f, 0, SEEK_END) == 0) {
    const long len = std::ftell(f);
    if (len > 0 && static_cast<uint64_t>(len) <= kMaxFile && std::fseek(f, 0, SEEK_SET) == 0) {
      out.resize(static_cast<size_t>(len));
      ok = std::fread(out.data(), 1, out.size(), f) == out.size();
    }
  }
  std::fclose(f);
  return ok;
}

struct Section {
  uint32_t va, vsize, raw_size, raw_off;
};

// The module's layout: its sections and the resource directory's place.
struct Module {
  Bytes file;
  std::vector<Section> sections;
  uint64_t res_off = 0;   // file offset of the resource directory
  uint64_t res_size = 0;  // bytes of it inside the file
  uint32_t res_rva = 0;

  // File offset of `len` bytes at an address of the loaded image, or false
  // when they do not lie inside one section's data in the file.
  bool at_rva(uint32_t rva, uint64_t len, uint64_t& off) const {
    for (const Section& s : sections) {
      const uint64_t span = s.raw_size;
      if (rva < s.va || uint64_t(rva) - s.va >= span) continue;
      const uint64_t delta = uint64_t(rva) - s.va;
      if (len > span - delta) return false;
      off = uint64_t(s.raw_off) + delta;
      return file.has(off, len);
    }
    return false;
  }
};

bool parse_headers(Module& m) {
  const Bytes& b = m.file;
  if (!b.has(0, 64) || b.p[0] != 'M' || b.p[1] != 'Z') return false;
  const uint64_t pe = b.u32(0x3C);
  if (!b.has(pe, 24) || std::memcmp(b.p + pe, "PE\0\0", 4) != 0) return false;
  const uint32_t sections = b.u16(pe + 6);
  const uint32_t opt_size = b.u16(pe + 20);
  const uint64_t opt = pe + 24;
  if (!b.has(opt, opt_size) || opt_size < 2) return false;
  const uint16_t magic = b.u16(opt);
  uint64_t count_at = 0, dirs_at = 0;
  if (magic == 0x10B) {  // PE32
    count_at = 92;
    dirs_at = 96;
  } else if (magic == 0x20B) {  // PE32+
    count_at = 108;
    dirs_at = 112;
  } else {
    return false;
  }
  constexpr uint32_t kResourceDir = 2;
  if (opt_size < dirs_at + 8 * (kResourceDir + 1)) return false;
  if (b.u32(opt + count_at) <= kResourceDir) return false;
  m.res_rva = b.u32(opt + dirs_at + 8 * kResourceDir);
  const uint32_t res_len = b.u32(opt + dirs_at + 8 * kResourceDir + 4);
  if (m.res_rva == 0 || res_len == 0) return false;

  const uint64_t table = opt + opt_size;
  if (sections == 0 || !b.has(table, uint64_t(sections) * 40)) return false;
  for (uint32_t i = 0; i < sections; ++i) {
    const uint64_t s = table + uint64_t(i) * 40;
    m.sections.push_back({b.u32(s + 12), b.u32(s + 8), b.u32(s + 16), b.u32(s + 20)});
  }
  // The directory's offsets count from its start; keep what of it the file holds.
  uint64_t off = 0;
  for (uint64_t len = res_len; len > 0; len /= 2)
    if (m.at_rva(m.res_rva, len, off)) {
      m.res_off = off;
      m.res_size = len;
      return true;
    }
  return false;
}

// A directory at `dir` (an offset inside the resource directory): calls
// fn(name_is_string, name_or_offset, target, is_directory) for each entry.
template <class F>
bool walk_directory(const Module& m, uint64_t dir, F&& fn) {
  const Bytes& b = m.file;
  if (dir > m.res_size || m.res_size - dir < 16) return false;
  const uint64_t at = m.res_off + dir;
  const uint32_t count = uint32_t(b.u16(at + 12)) + b.u16(at + 14);
  if (count > kMaxEntries || (m.res_size - dir - 16) / 8 < count) return false;
  for (uint32_t i = 0; i < count; ++i) {
    const uint64_t e = at + 16 + uint64_t(i) * 8;
    const uint32_t name = b.u32(e), target = b.u32(e + 4);
    fn((name & 0x80000000u) != 0, name & 0x7FFFFFFFu, target & 0x7FFFFFFFu,
       (target & 0x80000000u) != 0);
  }
  return true;
}

// A named entry's name (UTF-16, length first), compared without case to an
// ASCII text.
bool name_is(const Module& m, uint32_t off, const char* want) {
  if (off > m.res_size || m.res_size - off < 2) return false;
  const uint64_t at = m.res_off + off;
  const uint32_t len = m.file.u16(at);
  if (len != std::strlen(want) || (m.res_size - off - 2) / 2 < len) return false;
  for (uint32_t i = 0; i < len; ++i) {
    uint32_t c = m.file.u16(at + 2 + 2 * uint64_t(i));
    if (c >= 'a' && c <= 'z') c -= 32;
    if (c != static_cast<unsigned char>(want[i])) return false;
  }
  return true;
}

// Property keys and the vendor as the 32-bit values a little-endian list holds.
constexpr uint32_t four(const char (&s)[5]) {
  return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 | uint32_t(uint8_t(s[2])) << 8 |
         uint32_t(uint8_t(s[3]));
}

std::string pascal_text(const Bytes& b, uint64_t off, uint32_t len) {
  if (len == 0) return {};
  const uint32_t n = std::min<uint32_t>(b.p[off], len - 1);
  std::string s(reinterpret_cast<const char*>(b.p + off + 1), n);
  const size_t z = s.find('\0');
  return z == std::string::npos ? s : s.substr(0, z);
}

// One property list: a 16-bit 1, the version 0, the count, then the
// properties (vendor, key, id, length, data padded to four bytes).
void report_list(const Bytes& b, uint64_t off, uint64_t len, const char* path,
                 PSPluginScanCallback callback, int32_t& reported) {
  if (len < 10 || b.u16(off) != 1 || b.u32(off + 2) != 0) return;
  const uint32_t count = b.u32(off + 6);
  if (count > kMaxProperties) return;
  uint64_t p = off + 10;
  const uint64_t end = off + len;
  bool filter = false, named = false;
  std::string category, name;
  for (uint32_t i = 0; i < count; ++i) {
    if (end - p < 16) return;
    const uint32_t vendor = b.u32(p), key = b.u32(p + 4), size = b.u32(p + 12);
    if (size > end - p - 16) return;
    if (vendor == four("8BIM")) {
      if (key == four("kind") && size >= 4) filter = b.u32(p + 16) == four("8BFM");
      if (key == four("catg")) category = pascal_text(b, p + 16, size);
      if (key == four("name")) {
        name = pascal_text(b, p + 16, size);
        named = true;
      }
    }
    const uint64_t padded = (uint64_t(size) + 3) & ~uint64_t{3};
    if (padded > end - p - 16) {
      p = end;
    } else {
      p += 16 + padded;
    }
  }
  if (!filter || !named || name.empty()) return;
  callback(path, category.c_str(), name.c_str());
  ++reported;
}

}  // namespace

extern "C" int32_t ScanPSPlugin(const char* path, PSPluginScanCallback callback) {
  if (!path || !callback) return 0;
  std::vector<uint8_t> data;
  if (!read_file(path, data)) return 0;
  return ScanPSPluginBytes(data.data(), data.size(), path, callback);
}

extern "C" int32_t ScanPSPluginBytes(const uint8_t* data, uint64_t size, const char* path,
                                     PSPluginScanCallback callback) {
  if (!data || !path || !callback || size > kMaxFile) return 0;
  Module m;
  m.file = Bytes{data, size};
  if (!parse_headers(m)) return 0;

  int32_t reported = 0;
  walk_directory(m, 0, [&](bool named, uint32_t name, uint32_t types, bool is_dir) {
    if (!named || !is_dir || !name_is(m, name, "PIPL")) return;
    walk_directory(m, types, [&](bool, uint32_t, uint32_t languages, bool is_dir2) {
      if (!is_dir2) return;
      walk_directory(m, languages, [&](bool, uint32_t, uint32_t entry, bool is_dir3) {
        if (is_dir3 || entry > m.res_size || m.res_size - entry < 16) return;
        const uint64_t at = m.res_off + entry;
        const uint32_t rva = m.file.u32(at), size = m.file.u32(at + 4);
        uint64_t off = 0;
        if (size == 0 || !m.at_rva(rva, size, off)) return;
        report_list(m.file, off, size, path, callback, reported);
      });
    });
  });
  return reported;
}

extern "C" int32_t InvokePSPlugin(const PSImageRecord*, PSImageRecord*, const char*, PSProgressCallback,
                                  PSEndCallback, void*, int32_t, int32_t, int32_t, int32_t, int32_t,
                                  int32_t, int32_t, int32_t, int32_t, int32_t) {
  return PS_PLUGIN_CANNOT_RUN;
}
