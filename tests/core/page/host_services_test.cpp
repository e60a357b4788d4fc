// Memory services, the allocators' undo reduction, host utilities and the
// hidden window that notes display changes.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "morlith.h"
#include "morlith/core/page/alloc.h"
#include "morlith/core/page/frame.h"
#include "morlith/core/page/random.h"
#include "morlith/core/history/undo.h"
#include "platform/window/window_services.h"

using namespace mrl;

namespace {

// Fail-hook context: the hook returns true, refusing the allocation, for every request of at least
// min_bytes, and counts only those refusals. So calls tells how many tries reached the hook and
// were failed; with min_bytes 0 every try is refused.
struct CountingFail {
  int calls = 0;
  uint64_t min_bytes = 0;  // fails every allocation of at least this size
  static bool hook(uint64_t b, void* ctx) {
    auto* f = static_cast<CountingFail*>(ctx);
    if (b < f->min_bytes) return false;
    ++f->calls;
    return true;
  }
};

// -2.5 and -0.25 go down to -3 and -1, where truncation toward zero would give -2 and 0; whole
// values and -1e9 stay as they are.
TEST(Floor, IsATrueFloor) {
  const struct {
    float x, want;
  } cases[] = {{-2.0f, -2.0f}, {-2.5f, -3.0f}, {2.9f, 2.0f}, {0.0f, 0.0f},
               {-0.25f, -1.0f}, {7.0f, 7.0f}, {-1e9f, -1e9f}};
  for (const auto& c : cases) EXPECT_EQ(MRL_Floor(c.x), c.want) << c.x;
}

TEST(MemoryServices, AllocFreeCopyAndBankAddress) {
  auto* p = static_cast<uint8_t*>(MRL_Alloc(64));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(BankAdrs(p), p);
  const uint8_t src[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  std::memset(p, 0xAA, 64);
  MRL_Memcpy(p, src, 8);
  EXPECT_EQ(std::memcmp(p, src, 8), 0);
  // A count of zero or below copies nothing, and neither does a null source or destination, so
  // byte 8 keeps its 0xAA fill.
  for (int32_t n : {0, -1, -1000}) MRL_Memcpy(p + 8, src, n);  // nothing copied
  MRL_Memcpy(nullptr, src, 8);
  MRL_Memcpy(p + 8, nullptr, 8);
  EXPECT_EQ(p[8], 0xAA);
  // Copying onto p+1 from p overlaps by seven bytes; the check needs the eight source bytes read
  // before any is overwritten.
  MRL_Memcpy(p + 1, p, 8);  // overlapping blocks are copied as a whole
  EXPECT_EQ(std::memcmp(p + 1, src, 8), 0);
  MRL_Free(p);
  MRL_Free(nullptr);
  // A zero-byte request still returns a pointer that must be freed.
  void* empty = MRL_Alloc(0);
  EXPECT_NE(empty, nullptr);
  MRL_Free(empty);
}

// Requests that cannot be met are refused at once: the allocation is never
// tried and no undo step is dropped.
TEST(Allocators, ImpossibleRequestsAreRefusedWithoutTrying) {
  CountingFail fail;
  set_alloc_fail_hook(&CountingFail::hook, &fail);
  EXPECT_EQ(MRL_Alloc(-1), nullptr);
  EXPECT_EQ(MRL_Alloc(INT32_MIN), nullptr);
  EXPECT_EQ(x_NewCharUndoReduce(-5), nullptr);
  // 1<<32 elements cannot be expressed in 32 bits, so the request is refused before any try.
  EXPECT_EQ(x_NewCharUndoReduce(int64_t{1} << 32), nullptr);
  EXPECT_EQ(x_NewShortUndoReduce(int64_t{1} << 31), nullptr);  // 2n bytes do not fit in 32 bits
  EXPECT_EQ(x_NewShortUndoReduce(-1), nullptr);
  set_alloc_fail_hook(nullptr, nullptr);
  // Zero calls proves the hook was never consulted, so none of these requests reached an
  // allocation.
  EXPECT_EQ(fail.calls, 0);
}

// With nothing to undo or redo a failed allocation is not retried.
TEST(Allocators, FailWithoutUndoDataAfterOneTry) {
  // With the history cleared there is nothing to drop, so a failure cannot lead to a retry.
  MRL_ClearUndo();
  ASSERT_EQ(MRL_CanUndo(), 0);
  ASSERT_EQ(MRL_GetRedoCount(), 0);
  struct Call {
    const char* what;
    bool (*alloc)();
  } calls[] = {
      {"MRL_Alloc", [] { return MRL_Alloc(4096) == nullptr; }},
      {"x_NewCharUndoReduce", [] { return x_NewCharUndoReduce(4096) == nullptr; }},
      {"x_NewShortUndoReduce", [] { return x_NewShortUndoReduce(2048) == nullptr; }},
  };
  for (const auto& c : calls) {
    SCOPED_TRACE(c.what);
    // A min_bytes of 4096 refuses all three requests: the short variant's 2048 elements are 4096
    // bytes.
    CountingFail fail{0, 4096};
    set_alloc_fail_hook(&CountingFail::hook, &fail);
    EXPECT_TRUE(c.alloc());
    set_alloc_fail_hook(nullptr, nullptr);
    EXPECT_EQ(fail.calls, 1);
  }
}

// With undo data left, a failed allocation drops undo memory and tries again;
// the loop ends with null once the history is used up or a reduction frees nothing.
TEST(Allocators, UndoReductionLoopEnds) {
  MRL_ClearUndo();
  // Fakes one undo level by giving record 0 a heap block, so MRL_CanUndo reports 1 and the
  // reduction has something to free.
  g_undo.levels = 1;
  g_undo.records[0].layer_copy = static_cast<uint16_t*>(heap_alloc(64));
  ASSERT_EQ(MRL_CanUndo(), 1);
  // Only requests of 1 MiB or more fail, so the 1024-byte request below passes at its first try.
  CountingFail fail{0, 1 << 20};
  set_alloc_fail_hook(&CountingFail::hook, &fail);
  EXPECT_EQ(MRL_Alloc(1 << 20), nullptr);
  set_alloc_fail_hook(nullptr, nullptr);
  // One try, then at most one more after the only step was dropped.
  EXPECT_GE(fail.calls, 1);
  EXPECT_LE(fail.calls, 2);
  // A request that fits is served at the first try and keeps the history.
  void* p = MRL_Alloc(1024);
  EXPECT_NE(p, nullptr);
  MRL_Free(p);
  // Clears the faked history and its level count so later tests see no undo data.
  MRL_ClearUndo();
  g_undo.levels = 0;
}

// Together with the 600-character case in the frame tests, this shows 511 is the longest text kept
// whole.
TEST(LastError, ATextOf511CharactersIsKeptWhole) {
  MRL_SetLastError("None");
  EXPECT_STREQ(MRL_GetLastError(), "None");
  const std::string exact(511, 'y');
  MRL_SetLastError(exact.c_str());
  EXPECT_EQ(std::strlen(MRL_GetLastError()), 511u);
  MRL_SetLastError("");
}

// 1023 characters fit; a 1024-character path is refused outright, leaving the previous one, not
// cut short, and null empties it.
TEST(StartDir, KeepsPathsShorterThan1024) {
  MRL_SetStartDir("/opt/ardelle");
  EXPECT_STREQ(g_frame.start_dir, "/opt/ardelle");
  const std::string fits(1023, 'd');
  MRL_SetStartDir(fits.c_str());
  EXPECT_EQ(std::string(g_frame.start_dir), fits);
  const std::string too_long(1024, 'e');
  MRL_SetStartDir(too_long.c_str());
  EXPECT_EQ(std::string(g_frame.start_dir), fits);
  MRL_SetStartDir(nullptr);
  EXPECT_STREQ(g_frame.start_dir, "");
}

TEST(RandomSeed, StoresAndSeedsOnlyTheCallingThread) {
  MRL_SetRandomSeed(1);
  EXPECT_EQ(g_frame.random_seed, 1);
  EXPECT_EQ(engine_rand(), 41);
  MRL_SetRandomSeed(-7);
  EXPECT_EQ(g_frame.random_seed, -7);
  // -7 read as unsigned is 0xFFFFFFF9; one step gives 1032920 modulo 2^32, and bits 16 to 30 of
  // that make 15.
  const uint32_t state = 0xFFFFFFF9u * 214013u + 2531011u;
  EXPECT_EQ(engine_rand(), static_cast<int32_t>((state >> 16) & 0x7FFF));
  // Another thread starts at state 1 whatever this one was seeded with.
  int32_t other = -1;
  // The generator's state is per thread, so a new thread starts at state 1 and returns 41 whatever
  // seed the caller set.
  std::thread([&] { other = engine_rand(); }).join();
  EXPECT_EQ(other, 41);
  // Reseeding from the stored value restarts the sequence.
  engine_reseed();
  EXPECT_EQ(engine_rand(), static_cast<int32_t>((state >> 16) & 0x7FFF));
  // Puts the stored seed back to 0 for later tests.
  MRL_SetRandomSeed(0);
}

// Each test gets its own directory from mkdtemp; TearDown removes only a, b and c, since rmdir
// succeeds only on an empty directory.
class RenameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/morlith_rename_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    for (const char* n : {"/a", "/b", "/c"}) std::remove((dir_ + n).c_str());
    rmdir(dir_.c_str());
  }
  std::string path(const char* name) const { return dir_ + "/" + name; }
  void write(const char* name, const std::string& text) const { std::ofstream(path(name)) << text; }
  std::string read(const char* name) const {
    std::ifstream in(path(name));
    // An unopenable file reads as "<missing>" so the tests can tell a moved file from an empty
    // one.
    if (!in) return "<missing>";
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string dir_;
};

TEST_F(RenameTest, RenamesButNeverReplacesATarget) {
  write("a", "alpha");
  EXPECT_EQ(MRL_RenameFile(path("a").c_str(), path("b").c_str()), 1);
  EXPECT_EQ(read("a"), "<missing>");
  EXPECT_EQ(read("b"), "alpha");

  write("c", "gamma");
  // Renaming onto an existing b returns 0 and leaves both files as they were.
  EXPECT_EQ(MRL_RenameFile(path("c").c_str(), path("b").c_str()), 0);
  EXPECT_EQ(read("b"), "alpha");
  EXPECT_EQ(read("c"), "gamma");

  // A missing source or a null path also returns 0 and touches no file.
  EXPECT_EQ(MRL_RenameFile(path("missing").c_str(), path("a").c_str()), 0);
  EXPECT_EQ(MRL_RenameFile(nullptr, path("a").c_str()), 0);
  EXPECT_EQ(MRL_RenameFile(path("c").c_str(), nullptr), 0);
  EXPECT_EQ(read("c"), "gamma");
}

// Records each observer call in order so the test can check what reached the window and with which
// value.
struct RedrawLog {
  struct Entry {
    SwWindow* w;
    int32_t kind;
    uint32_t value;
  };
  std::vector<Entry> entries;
  static void observe(SwWindow* w, int32_t kind, uint32_t value, void* ctx) {
    static_cast<RedrawLog*>(ctx)->entries.push_back({w, kind, value});
  }
};

TEST(WindowRedraw, SendsSetRedrawAndRedrawsTheWholeWindow) {
  RedrawLog log;
  sw_set_redraw_observer(&RedrawLog::observe, &log);
  SwWindow* main = sw_create_plain_window(0, 0, 640, 480);
  EXPECT_EQ(MRL_SetWindowRedraw(main, 0), 0);
  EXPECT_EQ(MRL_SetWindowRedraw(main, 0x101), 0);  // the flag's low byte counts
  EXPECT_EQ(MRL_RedrawWindow(main), 1);
  // Calls on a null window return 0 and send nothing, which is why only three entries are logged.
  EXPECT_EQ(MRL_RedrawWindow(nullptr), 0);
  EXPECT_EQ(MRL_SetWindowRedraw(nullptr, 1), 0);
  sw_set_redraw_observer(nullptr, nullptr);
  sw_destroy_window(main);
  ASSERT_EQ(log.entries.size(), 3u);
  EXPECT_EQ(log.entries[0].kind, SW_REDRAW_SETREDRAW);
  EXPECT_EQ(log.entries[0].value, 0u);
  EXPECT_EQ(log.entries[1].value, 1u);
  EXPECT_EQ(log.entries[2].kind, SW_REDRAW_REDRAWWINDOW);
  EXPECT_EQ(log.entries[2].value, static_cast<uint32_t>(SW_RDW_INVALIDATE | SW_RDW_ERASE |
                                                        SW_RDW_ALLCHILDREN | SW_RDW_FRAME));
  EXPECT_EQ(log.entries[2].w, main);
}

TEST(HiddenWindow, ExistsFromLoad) {
  auto* w = static_cast<SwWindow*>(g_frame.hidden_window);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(sw_is_window(w), 1);
  EXPECT_STREQ(sw_window_class(w), "Ardelle DLL window");
  EXPECT_STREQ(sw_window_title(w), "QV Internal WND");
  EXPECT_NE(g_frame.module_instance, nullptr);
}

TEST(HiddenWindow, DisplayChangesAreReportedOnce) {
  auto* w = static_cast<SwWindow*>(g_frame.hidden_window);
  ASSERT_NE(w, nullptr);
  // sets tells whether the message should raise the display-changed flag: deactivation, other
  // power events and set-redraw leave it down.
  const struct {
    uint32_t msg;
    uintptr_t wparam;
    bool sets;
  } cases[] = {
      {SW_WM_SETTINGCHANGE, 0, true},      {SW_WM_USERCHANGED, 0, true},
      {SW_WM_DISPLAYCHANGE, 32, true},     {SW_WM_ACTIVATEAPP, 1, true},
      {SW_WM_ACTIVATEAPP, 0, false},       {SW_WM_POWERBROADCAST, SW_PBT_APMRESUMESUSPEND, true},
      {SW_WM_POWERBROADCAST, 4, false},    {SW_WM_SETREDRAW, 1, false},
  };
  // The first read clears any flag an earlier test left up, and every later read takes the flag
  // down again, so the second read in each case must be 0.
  MRL_IsDisplayChanged();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.msg);
    sw_send_message(w, c.msg, c.wparam, 0);
    EXPECT_EQ(MRL_IsDisplayChanged(), c.sets ? 1 : 0);
    EXPECT_EQ(MRL_IsDisplayChanged(), 0);
  }
}

TEST(HiddenWindow, CloseDestroysAndDestroyPostsQuit) {
  // A second window of the class, so the engine's own one stays.
  SwWindow* w = sw_create_window("Ardelle DLL window", "probe", 0, 0, SW_CW_USEDEFAULT,
                                 SW_CW_USEDEFAULT, SW_CW_USEDEFAULT, SW_CW_USEDEFAULT, nullptr,
                                 nullptr);
  // Closing the probe window destroys it, and its destruction posts a quit with code 0, while the
  // engine's hidden window of the same class stays alive.
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(sw_send_message(w, SW_WM_CLOSE, 0, 0), 0);
  EXPECT_EQ(sw_is_window(w), 0);
  int32_t code = -1;
  EXPECT_EQ(sw_quit_posted(&code), 1);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(sw_is_window(static_cast<SwWindow*>(g_frame.hidden_window)), 1);
}

}  // namespace
