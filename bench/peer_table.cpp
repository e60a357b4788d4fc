// Prints the table of our named filters and kernels against OpenCV (and
// libvips) on one thread and on all cores, all in one run:
//   build/bench/morlith_peer_table [repetitions] [filter text]
// Every time is the fastest of at least that many runs (default 7; short
// ones are repeated for a quarter of a second, up to 1000 runs); a named filter's
// ratio is (OpenCV + round trip) / ours, a kernel's OpenCV / ours. A second
// table gives our kernels alone and libvips.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "peer_cases.h"

namespace {

struct Times {
  double ours = 0, kernel = 0, opencv = 0, vips = 0, trip = 0;
};

Times measure(const peers::Case& c, int32_t reps) {
  Times t;
  // One untimed run of each first: the pictures and buffers are made on first use.
  for (const auto* f : {&c.ours, &c.kernel, &c.opencv, &c.vips})
    if (*f) {
      if (f == &c.ours && c.before) c.before();
      (*f)();
    }
  t.ours = peers::best_ms(c.ours, c.before, reps);
  if (c.trip) t.trip = peers::best_ms(c.trip, c.trip_before, reps);
  if (c.kernel) t.kernel = peers::best_ms(c.kernel, nullptr, reps);
  t.opencv = peers::best_ms(c.opencv, nullptr, reps);
  if (c.vips) t.vips = peers::best_ms(c.vips, nullptr, reps);
  return t;
}

double ratio(const peers::Case& c, const Times& t, double trip) {
  return (t.opencv * c.bytes_factor + (c.named ? trip : 0.0) + t.trip) / t.ours;
}

std::string ms(double v) {
  char b[32];
  std::snprintf(b, sizeof b, v >= 100 ? "%.0f" : v >= 10 ? "%.1f" : "%.2f", v);
  return v > 0 ? b : "-";
}

}  // namespace

int main(int argc, char** argv) {
  const int32_t reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  const char* only = argc > 2 ? argv[2] : nullptr;
  const auto& all = peers::cases();
  const int32_t cores = peers::all_cores();
  std::vector<Times> one, many;
  double trip1 = 0, tripn = 0;
  for (int pass = 0; pass < 2; ++pass) {
    peers::set_threads(pass == 0 ? 1 : 0);
    const peers::Case* first = nullptr;
    for (const auto& c : all)
      if (c.named) first = first ? first : &c;
    const double trip = peers::best_ms(peers::round_trip, first ? first->before : nullptr, reps);
    (pass == 0 ? trip1 : tripn) = trip;
    for (const auto& c : all) {
      if (only && c.name.find(only) == std::string::npos) {
        (pass == 0 ? one : many).push_back({});
        continue;
      }
      (pass == 0 ? one : many).push_back(measure(c, reps));
    }
  }
  peers::set_threads(0);
  std::printf("Round trip (\"Brightness and Contrast\", neutral): %s ms on 1 thread, %s ms on %d threads\n\n",
              ms(trip1).c_str(), ms(tripn).c_str(), cores);
  std::printf("| filter | 1 thread: ours ms | OpenCV ms | ratio | %d threads: ours | OpenCV | ratio |\n", cores);
  std::printf("|---|---|---|---|---|---|---|\n");
  for (size_t i = 0; i < all.size(); ++i) {
    const auto& c = all[i];
    if (one[i].ours == 0) continue;
    std::printf("| %s | %s | %s | %.2f | %s | %s | %.2f |\n", c.name.c_str(), ms(one[i].ours).c_str(),
                ms(one[i].opencv).c_str(), ratio(c, one[i], trip1), ms(many[i].ours).c_str(),
                ms(many[i].opencv).c_str(), ratio(c, many[i], tripn));
  }
  for (size_t i = 0; i < all.size(); ++i) {
    const auto& c = all[i];
    if (one[i].ours == 0 || !c.trip) continue;
    std::printf(
        "\n%s pays the round trip of its own page: %s ms on 1 thread, %s ms on %d; without it the ratios are "
        "%.2f and %.2f\n",
        c.name.c_str(), ms(one[i].trip).c_str(), ms(many[i].trip).c_str(), cores,
        one[i].opencv * c.bytes_factor / one[i].ours, many[i].opencv * c.bytes_factor / many[i].ours);
  }
  std::printf("\n| filter | 1 thread: our kernel ms | libvips ms | %d threads: our kernel | libvips | peer |\n", cores);
  std::printf("|---|---|---|---|---|---|\n");
  for (size_t i = 0; i < all.size(); ++i) {
    const auto& c = all[i];
    if (one[i].ours == 0) continue;
    std::printf("| %s | %s | %s | %s | %s | %s |\n", c.name.c_str(), ms(one[i].kernel).c_str(), ms(one[i].vips).c_str(),
                ms(many[i].kernel).c_str(), ms(many[i].vips).c_str(), c.peer_note.c_str());
  }
  return 0;
}
