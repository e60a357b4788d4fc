// Plug-in modules made by the tests: small PE32 / PE32+ files whose resource
// directory holds filter property lists ("PIPL"), for the plug-in scan.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace fixtures {

using Bytes = std::vector<uint8_t>;

struct PluginFilter {
  std::string category, name;
  std::string kind = "8BFM";  // a filter
};

inline void put16(Bytes& b, size_t at, uint32_t v) {
  if (b.size() < at + 2) b.resize(at + 2);
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}
inline void put32(Bytes& b, size_t at, uint32_t v) {
  if (b.size() < at + 4) b.resize(at + 4);
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}
inline void add16(Bytes& b, uint32_t v) { put16(b, b.size(), v); }
inline void add32(Bytes& b, uint32_t v) { put32(b, b.size(), v); }
// An OSType as the little-endian lists store it: "8BIM" as the bytes M I B 8.
inline void add_type(Bytes& b, const std::string& t) {
  for (int i = 3; i >= 0; --i) b.push_back(uint8_t(t[static_cast<size_t>(i)]));
}

// One property list: 1, version 0, count, then kind, category and name.
inline Bytes property_list(const PluginFilter& f) {
  Bytes b;
  add16(b, 1);
  add32(b, 0);
  add32(b, 3);
  const auto prop = [&](const char* key, const Bytes& data) {
    add_type(b, "8BIM");
    add_type(b, key);
    add32(b, 0);
    add32(b, uint32_t(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    while (b.size() % 4 != 2) b.push_back(0);  // padded from the list's 2-byte lead
  };
  Bytes kind;
  add_type(kind, f.kind);
  prop("kind", kind);
  const auto pascal = [](const std::string& s) {
    Bytes d{uint8_t(s.size())};
    d.insert(d.end(), s.begin(), s.end());
    return d;
  };
  prop("catg", pascal(f.category));
  prop("name", pascal(f.name));
  return b;
}

// A module with one resource section at file offset 0x200 (address 0x1000).
// Every resource of the type named `type_name` holds one list (one filter).
inline Bytes plugin_module(const std::vector<PluginFilter>& filters, bool pe32_plus = false,
                           const std::string& type_name = "PIPL") {
  constexpr uint32_t kVa = 0x1000, kRaw = 0x200;
  Bytes rs;  // the resource section
  const uint32_t n = uint32_t(filters.size());
  // Root: one named entry.
  put32(rs, 12, 0x00010000u);  // one named entry, no IDs
  const uint32_t type_dir = 16 + 8;
  const uint32_t lang_dirs = type_dir + 16 + 8 * n;
  const uint32_t data_entries = lang_dirs + (16 + 8) * n;
  const uint32_t name_off = data_entries + 16 * n;
  const uint32_t lists_off = name_off + 2 + 2 * uint32_t(type_name.size()) + 2;
  put32(rs, 16, 0x80000000u | name_off);
  put32(rs, 20, 0x80000000u | type_dir);
  // Type directory: n resources by ID.
  put32(rs, type_dir + 12, n);  // 0 named, n IDs
  for (uint32_t i = 0; i < n; ++i) {
    put32(rs, type_dir + 16 + 8 * i, 16000 + i);
    put32(rs, type_dir + 20 + 8 * i, 0x80000000u | (lang_dirs + 24 * i));
    put32(rs, lang_dirs + 24 * i + 12, 1);
    put32(rs, lang_dirs + 24 * i + 16, 0x409);
    put32(rs, lang_dirs + 24 * i + 20, data_entries + 16 * i);
  }
  put16(rs, name_off, uint32_t(type_name.size()));
  for (size_t i = 0; i < type_name.size(); ++i) put16(rs, name_off + 2 + 2 * i, uint8_t(type_name[i]));
  uint32_t at = (lists_off + 3) & ~3u;
  for (uint32_t i = 0; i < n; ++i) {
    const Bytes list = property_list(filters[i]);
    put32(rs, data_entries + 16 * i, kVa + at);
    put32(rs, data_entries + 16 * i + 4, uint32_t(list.size()));
    rs.resize(at);
    rs.insert(rs.end(), list.begin(), list.end());
    at = (uint32_t(rs.size()) + 3) & ~3u;
  }
  rs.resize(std::max<size_t>(rs.size(), 32));

  Bytes f(kRaw, 0);
  f[0] = 'M';
  f[1] = 'Z';
  put32(f, 0x3C, 0x40);
  f[0x40] = 'P';
  f[0x41] = 'E';
  const uint32_t coff = 0x44;
  put16(f, coff, pe32_plus ? 0x8664 : 0x14C);
  put16(f, coff + 2, 1);
  const uint32_t opt_size = pe32_plus ? 240 : 224;
  put16(f, coff + 16, opt_size);
  const uint32_t opt = coff + 20;
  put16(f, opt, pe32_plus ? 0x20B : 0x10B);
  const uint32_t count_at = pe32_plus ? 108 : 92, dirs_at = pe32_plus ? 112 : 96;
  put32(f, opt + count_at, 16);
  put32(f, opt + dirs_at + 16, kVa);
  put32(f, opt + dirs_at + 20, uint32_t(rs.size()));
  const uint32_t sec = opt + opt_size;
  const char name[8] = {'.', 'r', 's', 'r', 'c', 0, 0, 0};
  for (int i = 0; i < 8; ++i) f[sec + i] = uint8_t(name[i]);
  put32(f, sec + 8, uint32_t(rs.size()));
  put32(f, sec + 12, kVa);
  put32(f, sec + 16, uint32_t(rs.size()));
  put32(f, sec + 20, kRaw);
  f.resize(kRaw);
  f.insert(f.end(), rs.begin(), rs.end());
  return f;
}

inline bool write_bytes(const std::string& path, const Bytes& b) {
  std::FILE* fp = std::fopen(path.c_str(), "wb");
  if (!fp) return false;
  const bool ok = b.empty() || std::fwrite(b.data(), 1, b.size(), fp) == b.size();
  return std::fclose(fp) == 0 && ok;
}

}  // namespace fixtures
