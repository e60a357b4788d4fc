// The engine's state has owners: every writable object the engine's object
// files define lies in a record an area registered (or is a machine cache or
// per-thread scratch named below), and reset_engine() puts every record back
// as the library loaded it.
#include <gtest/gtest.h>
#include <cxxabi.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "morlith.h"
#include "morlith/core/brush/lane_kernels.h"
#include "morlith/core/page/alloc.h"
#include "morlith/core/page/engine_state.h"
#include "morlith/core/page/frame.h"
#include "morlith/core/page/random.h"
#include "platform/system/memory_status.h"
#include "support/filter_call.h"
#include "support/seeded_images.h"
#include "support/temp_dir.h"
#include "support/threads.h"

namespace engine_state_test {

namespace {

// Writable objects that are no state of the engine, with the reason.
struct NotState {
  const char* name;
  const char* why;
};
constexpr NotState kNotState[] = {
    {"mrl::(anonymous namespace)::alpha_tables()::tables", "computed once from nothing"},
    {"mrl::dab::division_magic()::table", "computed once from nothing"},
    {"mrl::(anonymous namespace)::plain_kernels()::table", "the dab kernels' table, put together once"},
    {"mrl::lane_kernels_sse41()::table", "the dab kernels' table, put together once"},
    {"mrl::lane_kernels_avx2()::table", "the dab kernels' table, put together once"},
    {"mrl::best_lane_isa()::best", "what the processor has"},
    {"mrl::(anonymous namespace)::kHaveAvx2", "what the processor has"},
    {"mrl::(anonymous namespace)::t_rows", "per-thread scratch, written before it is read on every call"},
    {"mrl::run_dab_rows(mrl::DabParams const&)::draws",
     "per-thread scratch, written before it is read on every call"},
    {"mrl::(anonymous namespace)::t_current", "set and restored by one VariantRandom's life"},
    {"mrl::(anonymous namespace)::g_outside", "set and restored by one VariantRandom's life"},
    {"mrl::(anonymous namespace)::owners()::list", "the registry of the owners"},
    {"mrl::(anonymous namespace)::g_limits_set", "ImageMagick's limits, set once when it starts"},
    {"mrl::(anonymous namespace)::g_deadline_scale", "a seam below core, reset by the \"ImageMagick deadline\" owner"},
};

// Objects the compiler and the sanitizers make (under clang also the fuzzing
// coverage's counters and the unnamed source locations the sanitizers mark
// once reported), and the load-time registration flags (const, written once
// when the library loads).
bool made_by_the_build(const std::string& name) {
  for (const char* prefix :
       {"guard variable for ", "DW.ref.", "__odr_asan", "__tls_guard", "__sancov_", "__unnamed_"})
    if (name.rfind(prefix, 0) == 0) return true;
  const std::string flag = "_registered";
  return name.size() > flag.size() && name.compare(name.size() - flag.size(), flag.size(), flag) == 0;
}

struct Symbol {
  std::string file;  // the source file it came from (as its file symbol names it)
  std::string name;  // demangled
  uint64_t value = 0, size = 0;
  bool local = false, tls = false;
};

bool writable(const std::string& section) {
  if (section.rfind(".data.rel.ro", 0) == 0) return false;
  for (const char* s : {".bss", ".data", ".tbss", ".tdata"}) {
    const size_t n = std::strlen(s);
    if (section.compare(0, n, s) == 0 && (section.size() == n || section[n] == '.')) return true;
  }
  return false;
}

// An optimiser's copy of an object keeps its name with a suffix (".0": clang
// shrinks a flag to a byte that way), which objdump does not demangle.
std::string without_clone_suffix(const std::string& name) {
  if (name.rfind("_Z", 0) != 0) return name;
  const size_t dot = name.find('.');
  if (dot == std::string::npos) return name;
  int status = 0;
  char* plain = abi::__cxa_demangle(name.substr(0, dot).c_str(), nullptr, nullptr, &status);
  if (status != 0 || !plain) return name;
  std::string out(plain);
  std::free(plain);
  return out;
}

// The writable objects of `objdump -t -C -w` over the given files, each with
// the file symbol that precedes it; `files` counts the files read.
std::vector<Symbol> writable_objects(const std::vector<std::string>& paths, int32_t* files = nullptr) {
  std::vector<Symbol> out;
  std::string cmd = MORLITH_OBJDUMP;
  cmd.append(" -t -C -w");
  for (const std::string& path : paths) cmd.append(" '").append(path).append("'");
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  std::string file;
  int32_t count = 0;
  char buf[8192];
  while (std::fgets(buf, sizeof buf, p)) {
    std::string line(buf);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    if (line.find(":     file format ") != std::string::npos) {
      ++count;
      file.clear();
      continue;
    }
    // "<value> <7 flags> <section>\t<size> [.hidden ]<name>"
    if (line.size() < 26 || line[16] != ' ' || line.find_first_not_of("0123456789abcdef") != 16) continue;
    const std::string flags = line.substr(17, 7);
    const size_t tab = line.find('\t', 25);
    if (tab == std::string::npos) continue;
    const std::string section = line.substr(25, tab - 25);
    size_t at = line.find_first_not_of(' ', tab + 1 + 16);
    std::string name = at == std::string::npos ? "" : line.substr(at);
    for (const char* vis : {".hidden ", ".protected ", ".internal "})
      if (name.rfind(vis, 0) == 0) name = name.substr(std::strlen(vis));
    name = without_clone_suffix(name);
    if (flags[6] == 'f' && section == "*ABS*") {
      file = name;
      continue;
    }
    if (flags[5] == 'd' || flags[6] == 'F' || flags[6] == 'f' || !writable(section)) continue;
    Symbol s;
    s.file = file;
    s.name = name;
    s.value = std::stoull(line.substr(0, 16), nullptr, 16);
    s.size = std::stoull(line.substr(tab + 1, 16), nullptr, 16);
    s.local = flags[0] == 'l';
    s.tls = section.rfind(".tbss", 0) == 0 || section.rfind(".tdata", 0) == 0;
    out.push_back(s);
  }
  pclose(p);
  if (files) *files = count;
  return out;
}

std::vector<std::string> engine_object_paths() {
  std::ifstream list(MORLITH_ENGINE_OBJECTS);
  std::vector<std::string> paths;
  for (std::string line; std::getline(list, line);)
    if (!line.empty()) paths.push_back(line);
  return paths;
}

// This program's file (/proc/self/exe names objdump's own in objdump).
std::string program_path() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}

// The test program's own writable objects, where they lie in this process.
class ProgramObjects {
 public:
  ProgramObjects() {
    for (const Symbol& s : writable_objects({program_path()})) {
      (s.local ? locals_[s.file + "\n" + s.name] : globals_[s.name]).push_back(s);
      if (!s.local && s.name == "mrl::g_page") {
        base_ = reinterpret_cast<uintptr_t>(&mrl::g_page) - s.value;
        found_base_ = true;
      }
      if (!s.local && s.name == "mrl::t_random") {
        tls_base_ = reinterpret_cast<uintptr_t>(&mrl::t_random) - s.value;
        found_tls_base_ = true;
      }
    }
  }

  // The program's copies of an object of the engine's object files.
  std::vector<Symbol> find(const Symbol& s) const {
    const auto& map = s.local ? locals_ : globals_;
    const auto it = map.find(s.local ? s.file + "\n" + s.name : s.name);
    return it == map.end() ? std::vector<Symbol>{} : it->second;
  }

  // Where it lies on this thread.
  uintptr_t address(const Symbol& s) const { return (s.tls ? tls_base_ : base_) + s.value; }

  // (A program linked at a fixed address has a base of 0.)
  bool ready() const { return found_base_ && found_tls_base_; }

 private:
  std::map<std::string, std::vector<Symbol>> locals_, globals_;
  uintptr_t base_ = 0, tls_base_ = 0;
  bool found_base_ = false, found_tls_base_ = false;
};

const mrl::StateOwner* owner_holding(uintptr_t at, uint64_t size) {
  for (const mrl::StateOwner& o : mrl::state_owners())
    for (const mrl::StateRecord& r : o.records) {
      const auto begin = reinterpret_cast<uintptr_t>(r.at);
      if (at >= begin && at + (size ? size : 1) <= begin + r.bytes) return &o;
    }
  return nullptr;
}

// Clang's AddressSanitizer counts a global's trailing red zone in its
// symbol's size: there only the object's start is checked.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSymbolSizeIsTheObjects = false;
#else
constexpr bool kSymbolSizeIsTheObjects = true;
#endif
#else
constexpr bool kSymbolSizeIsTheObjects = true;
#endif

TEST(EngineState, EveryWritableObjectOfTheEngineHasAnOwner) {
  const std::vector<std::string> paths = engine_object_paths();
  // Some thirty objects when the layers compile in batches, over 150 without.
  ASSERT_GT(paths.size(), 20u) << MORLITH_ENGINE_OBJECTS;
  int32_t read = 0;
  const std::vector<Symbol> defined = writable_objects(paths, &read);
  ASSERT_EQ(static_cast<size_t>(read), paths.size()) << "objdump did not read every object file";
  const ProgramObjects program;
  ASSERT_TRUE(program.ready());

  std::set<std::string> excused;
  int32_t owned = 0;
  for (const Symbol& s : defined) {
    if (made_by_the_build(s.name)) continue;
    bool listed = false;
    for (const NotState& n : kNotState)
      if (s.name == n.name) listed = true;
    if (listed) {
      excused.insert(s.name);
      continue;
    }
    const std::vector<Symbol> copies = program.find(s);
    EXPECT_FALSE(copies.empty()) << s.name << " (" << s.file << ") is not in the test program";
    for (const Symbol& c : copies) {
      EXPECT_NE(owner_holding(program.address(c), kSymbolSizeIsTheObjects ? c.size : 0), nullptr)
          << s.name << " (" << s.file << ", " << s.size
          << " bytes) lies in no registered record: register it with own_state beside its definition";
      ++owned;
    }
  }
  EXPECT_GT(owned, 30);  // the scan found the records
  for (const NotState& n : kNotState) EXPECT_TRUE(excused.count(n.name)) << n.name << " is listed but gone";
}

TEST(EngineState, EveryAreaIsRegisteredOnceAndNoRecordTwice) {
  std::set<std::string> areas;
  std::vector<std::pair<uintptr_t, uintptr_t>> ranges;
  for (const mrl::StateOwner& o : mrl::state_owners()) {
    EXPECT_TRUE(areas.insert(o.area).second) << o.area;
    for (const mrl::StateRecord& r : o.records) {
      const auto b = reinterpret_cast<uintptr_t>(r.at);
      for (const auto& [ob, oe] : ranges) EXPECT_TRUE(b + r.bytes <= ob || b >= oe) << o.area;
      ranges.emplace_back(b, b + r.bytes);
    }
  }
}

// ---- the records as the library loaded them ----

using Bytes = std::vector<uint8_t>;

std::vector<Bytes> plain_records() {
  std::vector<Bytes> out;
  for (const mrl::StateOwner& o : mrl::state_owners())
    for (const mrl::StateRecord& r : o.records) {
      const auto* p = static_cast<const uint8_t*>(r.at);
      out.push_back(r.plain ? Bytes(p, p + r.bytes) : Bytes{});
    }
  return out;
}

std::vector<Bytes>& loaded() {
  static std::vector<Bytes> bytes;
  return bytes;
}

// Before the first test, before any reset.
class LoadedState : public ::testing::EmptyTestEventListener {
  void OnTestProgramStart(const ::testing::UnitTest&) override { loaded() = plain_records(); }
};

const bool g_loaded_state_listener = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new LoadedState);
  return true;
}();

// Names every plain record that differs from `expected`, with its area.
void expect_records(const std::vector<Bytes>& expected, const char* when) {
  const std::vector<Bytes> now = plain_records();
  ASSERT_EQ(now.size(), expected.size());
  size_t i = 0;
  for (const mrl::StateOwner& o : mrl::state_owners())
    for (size_t r = 0; r < o.records.size(); ++r, ++i) {
      if (now[i] == expected[i]) continue;
      size_t at = 0;
      while (at < now[i].size() && now[i][at] == expected[i][at]) ++at;
      ADD_FAILURE() << when << ": \"" << o.area << "\" record " << r << " differs from byte " << at << " of "
                    << now[i].size();
    }
}

bool refuse_nothing(uint64_t, void*) { return false; }

// Uses every area: a painted page with layers, mask, texture, undo, pick-up,
// a paint layer and an image brush; a kernel, a library and a script filter;
// the clipboard and the import buffer; an open movie and GIF; the text tool;
// the spline; the view; and the seams tests set.
void workout(const test_dirs::TempDir& dir) {
  constexpr int32_t W = 40, H = 32;
  ipltest::use_threads(3);
  mrl::set_alloc_fail_hook(refuse_nothing, nullptr);
  const SysMemoryStatus status{10, 1u << 30, 1u << 29, 1u << 30, 1u << 29, 1u << 30, 1u << 29};
  sys_set_memory_status_override(&status);
  mrl::set_lane_isa(mrl::LaneIsa::kPlain);
  MRL_SetStartDir(dir.dir().c_str());
  mkdir(dir.path("scripts").c_str(), 0700);
  MRL_SetRandomSeed(77);

  MRL_CreateImage(nullptr, W, H, 24, 0);
  ASSERT_EQ(MRL_CreateLayer(1, W, H), 1);
  ASSERT_EQ(MRL_CreateLayer(2, W, H), 1);
  MRL_SetLayer(1);
  const fixtures::Pixels image = fixtures::seeded_rgba(W, H, 11, true);
  MRL_LoadRGBA32(image.data(), W * 4, 0);
  MRL_SetTransCheckerColor(90, 200);
  MRL_SetViewSize(W, H);
  MRL_SetUndoLevels(5);

  MRL_SetColor(200, 40, 10);
  MRL_SetColorBanks(20, 30, 90, 240, 200, 60, 250, 250, 240, 120, 20, 40);
  MRL_SetSize(12);
  MRL_SetDensity(140);
  MRL_SetAlpha(80);
  MRL_SetPixColorVary(300);
  MRL_SetRotateBrushMode(1, 30);
  MRL_SetBlendRemix(1);
  MRL_SetTool(1.0f, 6, 110, 190, 40, 10, 40, 60, 10, 50, 0, 0, 0, "", "", 0);
  MRL_SetBlendBufferCount(2);
  MRL_SelectBlendBuffer(1);
  MRL_FillBlendBuffer(255, 0, 255, 255);
  MRL_CopyBlendBufferSurface(10, 10, 0, 0);
  MRL_CreatePaintLayer(100, 100, "Normal");
  for (int32_t i = 0; i < 6; ++i) {
    MRL_SetSize(8 + i);
    MRL_SetBrushShape("", 0);
    MRL_MixBlendBufferSurface(8 + 3 * i, 12, 200);
    MRL_SetMixMode(32, 255);
    MRL_DrawDabGrit(8 + 3 * i, 12, 200 * 256, 40 * 256, 10 * 256);
  }
  MRL_MergePaintLayer(1);
  MRL_SaveUndoBuffer(1, 0);
  MRL_LoadImageBrushFromRGBA32(image.data(), 8, 8);
  MRL_SetImageBrushMode(1);
  MRL_DrawDabGrit(20, 20, 0, 0, 0);
  MRL_SaveUndoBuffer(1, 0);
  MRL_Undo();
  MRL_EnableMask(1);
  MRL_InvertMask();
  MRL_CreateTexture(2);
  MRL_CalcSpline3(0, 0, 10, 30, 40, 5, 0);

  MRL_IPLAllocSrcBuffer32();
  MRL_IPLAllocDstBuffer32();
  MRL_IPLAllocWrkBuffer(0);
  namespace fc = ipltest::filter_call;
  fc::run(fc::with("Box Blur", {{1, 300}}));
  fc::run(fc::with("Gaussian Blur", {{1, 300}}));
  const std::string script = dir.path("filter.lua");
  std::ofstream(script) << "paint_open(5) set_rgba(0, 0, 1, 2, 3, 4)\n";
  MRL_IPLImageProcess(0, "Lua Filter", 1, 500, 500, 500, 500, 500, 500, 0, 0, 0, 0, 0, 0, 0, 0, 9, 9, 9,
                      script.c_str());
  MRL_SetTextToolFont("", 12, 700, 1, 0, 0);
  MRL_IPLText(10, 20, 30, 2, 2, 0, 0, 0, 0, "Ab", 1);

  MRL_ToClipboard(0);
  MRL_FromClipboard();
  MRL_FromClipboardIntoEX2(4, 4, 20, 15, 0, 1, 255, 0, 0);
  MRL_FromClipboard();  // the import buffer stays full

  fixtures::Pixels rgb(static_cast<size_t>(W) * H * 3, 77);
  MRL_CreateGIF(dir.path("open.gif").c_str(), 100, nullptr);
  MRL_WriteGIF_RGB24(rgb.data(), W, H);
  MRL_CreateAVI(dir.path("open.avi").c_str(), 100);
  MRL_WriteAVI_RGB24(rgb.data(), W, H);
}

// The records are compared byte for byte, padding included. GCC leaves a
// record's padding as the load left it when a reset assigns a fresh value;
// clang copies the fresh value's padding from the stack. Padding holds no
// value, so these two run in the GCC builds (the Release build of CI) only.
#if defined(__clang__)
#define SKIP_UNDER_CLANG() GTEST_SKIP() << "clang assigns padding bytes from the stack; the GCC build checks this"
#else
#define SKIP_UNDER_CLANG() (void)0
#endif

TEST(EngineState, ResetLeavesEveryRecordAsTheLibraryLoadedIt) {
  SKIP_UNDER_CLANG();
  ASSERT_FALSE(loaded().empty());
  test_dirs::TempDir dir("engine_state");
  workout(dir);
  const std::vector<Bytes> used = plain_records();
  EXPECT_NE(used, loaded()) << "the workout changed nothing";
  mrl::reset_engine();
  expect_records(loaded(), "after one reset");
  // The recorded script was closed with the rest.
  EXPECT_EQ(std::remove(dir.path("scripts/luapaint.srp").c_str()), 0);
  std::remove(dir.path("scripts").c_str());
}

TEST(EngineState, ResetTwiceChangesNothing) {
  SKIP_UNDER_CLANG();
  test_dirs::TempDir dir("engine_state_twice");
  workout(dir);
  mrl::reset_engine();
  const std::vector<Bytes> once = plain_records();
  mrl::reset_engine();
  expect_records(once, "after a second reset");
  std::remove(dir.path("scripts/luapaint.srp").c_str());
  std::remove(dir.path("scripts").c_str());
}

}  // namespace

}  // namespace engine_state_test
