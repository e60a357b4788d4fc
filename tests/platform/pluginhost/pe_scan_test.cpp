// The plug-in scan over modules made here: filters reported in directory
// order from PE32 and PE32+ files, and damaged or foreign files reporting
// nothing without a crash, also under a bounded run of seeded mutations.
#include <gtest/gtest.h>

#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "platform/pluginhost/pluginhost.h"
#include "support/pe_fixtures.h"

namespace {

using fixtures::Bytes;
using fixtures::PluginFilter;

struct Found {
  std::string path, category, name;
  bool operator==(const Found&) const = default;
};
std::vector<Found> g_found;

int32_t collect(const char* path, const char* category, const char* name) {
  g_found.push_back({path, category, name});
  return 0;
}

class PluginScan : public ::testing::Test {
 protected:
  void SetUp() override {
    g_found.clear();
    path_ = ::testing::TempDir() + "scan_" + std::to_string(getpid()) + ".8bf";
  }
  void TearDown() override { std::remove(path_.c_str()); }
  // Through a file, as the engine scans.
  int32_t scan(const Bytes& file) {
    g_found.clear();
    EXPECT_TRUE(fixtures::write_bytes(path_, file));
    return ScanPSPlugin(path_.c_str(), collect);
  }
  // In memory, for the many damaged variants.
  int32_t scan_bytes(const Bytes& file) {
    g_found.clear();
    return ScanPSPluginBytes(file.data(), file.size(), path_.c_str(), collect);
  }
  std::string path_;
};

}  // namespace

TEST_F(PluginScan, ReportsEveryFilterInDirectoryOrderFromBothFormats) {
  const std::vector<PluginFilter> filters = {{"Artistic", "Grain"}, {"Blur", "Soft Focus"}};
  for (bool plus : {false, true}) {
    EXPECT_EQ(scan(fixtures::plugin_module(filters, plus)), 2) << plus;
    const std::vector<Found> want = {{path_, "Artistic", "Grain"}, {path_, "Blur", "Soft Focus"}};
    EXPECT_EQ(g_found, want) << plus;
  }
}

TEST_F(PluginScan, OnlyFilterListsCount) {
  // The type name is compared without case; other types and kinds are passed over.
  EXPECT_EQ(scan(fixtures::plugin_module({{"A", "One"}}, false, "pipl")), 1);
  EXPECT_EQ(scan(fixtures::plugin_module({{"A", "One"}}, false, "PIMI")), 0);  // the old way
  PluginFilter format{"A", "Reader"};
  format.kind = "8BIF";
  EXPECT_EQ(scan(fixtures::plugin_module({format, {"B", "Two"}})), 1);
  ASSERT_EQ(g_found.size(), 1u);
  EXPECT_EQ(g_found[0].name, "Two");
  EXPECT_EQ(scan(fixtures::plugin_module({{"A", ""}})), 0);  // a filter without a name
  EXPECT_EQ(ScanPSPlugin(nullptr, collect), 0);
  EXPECT_EQ(ScanPSPlugin(path_.c_str(), nullptr), 0);
  EXPECT_EQ(ScanPSPlugin("/nonexistent/dir/x.8bf", collect), 0);
}

TEST_F(PluginScan, DamagedModulesReportNothing) {
  const Bytes good = fixtures::plugin_module({{"A", "One"}, {"B", "Two"}});
  struct Damage {
    const char* what;
    size_t at;
    uint32_t value;
    int bytes;
  };
  // Offsets into the fixture: PE header at 0x40, optional header at 0x58,
  // section table at 0x138, resources at 0x200.
  const Damage cases[] = {
      {"not MZ", 0, 'X', 1},
      {"PE header past the end", 0x3C, 0x7FFFFFF0u, 4},
      {"no PE signature", 0x40, 'Q', 1},
      {"unknown optional header", 0x58, 0x0107, 2},
      {"optional header larger than the file", 0x54, 0xFFFF, 2},
      {"no resource entry", 0x58 + 92, 2, 4},
      {"resources outside every section", 0x58 + 96 + 16, 0x90000, 4},
      {"no sections", 0x46, 0, 2},
      {"section data past the end", 0x138 + 20, 0x7FFFFF00u, 4},
      {"huge directory count", 0x200 + 14, 0xFFFF, 2},
      {"type name far away", 0x200 + 16, 0x80FFFFF0u, 4},
      {"type directory far away", 0x200 + 20, 0x80FFFFF0u, 4},
  };
  for (const Damage& d : cases) {
    Bytes b = good;
    if (d.bytes == 1) b[d.at] = uint8_t(d.value);
    else if (d.bytes == 2) fixtures::put16(b, d.at, d.value);
    else fixtures::put32(b, d.at, d.value);
    EXPECT_EQ(scan_bytes(b), 0) << d.what;
    EXPECT_TRUE(g_found.empty()) << d.what;
  }
  // Cut short anywhere: never more than the complete file reports.
  for (size_t n = 0; n < good.size(); n += 7) {
    EXPECT_LE(scan_bytes(Bytes(good.begin(), good.begin() + static_cast<long>(n))), 2) << n;
  }
  EXPECT_EQ(scan(Bytes()), 0);
}

TEST_F(PluginScan, PropertyListsOutOfBoundsAreRefused) {
  Bytes b = fixtures::plugin_module({{"A", "One"}});
  // The first list's data entry: a size reaching past the section.
  const uint32_t entries = 0x200 + 24 + 16 + 8 + 24;
  Bytes big = b;
  fixtures::put32(big, entries + 4, 0x00FFFFFFu);
  EXPECT_EQ(scan(big), 0);
  // A property whose length runs past the list.
  const uint32_t list = uint32_t(b[entries]) | uint32_t(b[entries + 1]) << 8;
  Bytes longer = b;
  fixtures::put32(longer, 0x200 + (list - 0x1000) + 10 + 12, 0x7FFFFFFFu);
  EXPECT_EQ(scan(longer), 0);
  // A count far above what the list holds.
  Bytes many = b;
  fixtures::put32(many, 0x200 + (list - 0x1000) + 6, 1000000);
  EXPECT_EQ(scan(many), 0);
}

TEST_F(PluginScan, SeededMutationsNeverCrash) {
  // A bounded fuzz loop: random bytes of two fixtures rewritten, the files cut
  // or grown; the scan must end and report at most what fits in the file.
  const Bytes bases[] = {fixtures::plugin_module({{"A", "One"}, {"B", "Two"}}),
                         fixtures::plugin_module({{"Cat", "Name"}}, true)};
  std::mt19937 rng(20261215);
  for (int i = 0; i < 20000; ++i) {
    Bytes b = bases[i % 2];
    const int edits = 1 + static_cast<int>(rng() % 8);
    for (int e = 0; e < edits; ++e) {
      const size_t at = rng() % b.size();
      switch (rng() % 3) {
        case 0: b[at] = uint8_t(rng()); break;
        case 1: fixtures::put32(b, std::min(at, b.size() - 4), rng()); break;
        default: b.resize(std::max<size_t>(1, rng() % (b.size() + 64))); break;
      }
    }
    EXPECT_LE(scan_bytes(b), 4) << i;
  }
}
