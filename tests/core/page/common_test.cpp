// The export guard and its quiet form: what a raise inside leaves (the text,
// the neutral result), and that the body runs as one engine call.
#include "morlith/core/page/common.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>

#include "morlith.h"
#include "support/threads.h"

namespace common_test {

// Polls for up to two seconds until the count of lingering workers is n.
bool lingering_becomes(int32_t n) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (par::lingering_workers() != n && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  return par::lingering_workers() == n;
}

// One form of the guard, run over a body that returns 7 or raises.
struct Form {
  const char* name;
  const char* text;  // what a raise leaves as the last error; null: the text before
  std::function<int32_t(const std::function<int32_t()>&)> run;  // -1 where the form returns nothing
};

const Form kForms[] = {
    {"guarded", "Op Excpt",
     [](const std::function<int32_t()>& body) { return mrl::guarded("Op Excpt", int32_t{-5}, body); }},
    {"guarded_void", "Op Excpt",
     [](const std::function<int32_t()>& body) {
       mrl::guarded_void("Op Excpt", [&] { body(); });
       return int32_t{-1};
     }},
    {"guarded_quiet", nullptr,
     [](const std::function<int32_t()>& body) { return mrl::guarded_quiet(int32_t{-5}, body); }},
    {"guarded_quiet_void", nullptr,
     [](const std::function<int32_t()>& body) {
       mrl::guarded_quiet_void([&] { body(); });
       return int32_t{-1};
     }},
};

bool returns_value(const Form& f) { return std::string(f.name).find("void") == std::string::npos; }

TEST(Guard, ARaiseGivesTheNeutralResultAndOnlyTheLoudFormsSetTheirText) {
  for (const Form& f : kForms) {
    for (int kind = 0; kind < 3; ++kind) {
      MRL_SetLastError("earlier");
      const int32_t got = f.run([kind]() -> int32_t {
        if (kind == 1) throw std::runtime_error("inside");
        if (kind == 2) throw std::bad_alloc();
        return 7;
      });
      if (kind == 0) {
        EXPECT_EQ(got, returns_value(f) ? 7 : -1) << f.name;
        EXPECT_STREQ(MRL_GetLastError(), "earlier") << f.name << ": nothing raised";
      } else {
        EXPECT_EQ(got, returns_value(f) ? -5 : -1) << f.name << " kind " << kind;
        EXPECT_STREQ(MRL_GetLastError(), f.text ? f.text : "earlier") << f.name << " kind " << kind;
      }
    }
  }
  MRL_SetLastError(nullptr);
}

// The body is one engine call: a loop's workers wait awake for the call's next
// loop (here for up to ten seconds, so that only the call's end can put them
// to sleep within the test's two), and sleep when the guard returns, also
// after a raise.
TEST(Guard, EveryFormRunsItsBodyAsOneCall) {
  ipltest::use_threads(2);
  par::set_linger_ns(10'000'000'000);
  for (const Form& f : kForms) {
    for (bool raise : {false, true}) {
      bool lingered = false;
      f.run([&]() -> int32_t {
        std::atomic<int32_t> arrived{0};
        par::for_ranges(2, 2, [&](int64_t, int64_t, int32_t) {
          arrived.fetch_add(1);
          const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
          while (arrived.load() < 2 && std::chrono::steady_clock::now() < until) std::this_thread::yield();
        });
        lingered = arrived.load() == 2 && lingering_becomes(1);
        if (raise) throw std::runtime_error("after the loop");
        return 0;
      });
      EXPECT_TRUE(lingered) << f.name << ": the worker waits for the call's next loop";
      EXPECT_TRUE(lingering_becomes(0)) << f.name << (raise ? " after a raise" : "") << ": the call closed";
    }
  }
  par::set_linger_ns(-1);
  ipltest::use_threads(0);
  MRL_SetLastError(nullptr);
}

}  // namespace common_test
