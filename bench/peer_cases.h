// The kernels every image library has, ours beside OpenCV's and libvips's on
// the same pixels in the same run: each case times our named filter (or page
// call) through the engine, our kernel alone, OpenCV 4's function and, where
// it has the operation, libvips's. The pictures are 2000 x 1500 RGBA32 (the
// warp, fill and merge 4000 x 3000), shapes under noise with partial alpha.
//
// The named filters pay a round trip the peers do not (the layer read into
// the filter buffer and the load back): it is measured on its own as the
// neutral "Brightness and Contrast", and a named filter's ratio is
// (peer + round trip) / ours (the fill tool's likewise, with the round trip
// of its own page); a kernel's ratio is peer / ours. Above 1 we are
// ahead. The merge moves 16-bit pixels, twice the bytes of pixman's 8-bit
// OVER: its ratio compares bytes per second.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace peers {

struct Case {
  std::string name;
  bool named = false;              // ours pays the round trip
  double bytes_factor = 1.0;       // bytes ours moves per byte the peer moves
  std::function<void()> before;    // untimed, before every run of ours
  std::function<void()> ours;      // the named filter or page call
  std::function<void()> kernel;    // our kernel alone (may be empty)
  std::function<void()> opencv;
  std::function<void()> vips;      // may be empty
  std::string peer_note;           // what the peer runs
  // A page call that pays the round trip on a page of its own size (the
  // fill tool, by its Part, reads the layer into its buffer and loads it
  // back): that page's round trip, with its untimed set-up. Its ratio is
  // (peer + this round trip) / ours; the table gives it without as well.
  std::function<void()> trip_before;
  std::function<void()> trip;
};

// Every case, the table's rows first. Data is made on first use.
const std::vector<Case>& cases();
// The round trip of a named filter: the neutral "Brightness and Contrast".
void round_trip();

// Threads for ours (the engine's pool), OpenCV and libvips; 0 = all cores.
void set_threads(int32_t n);
int32_t all_cores();

// The fastest of at least `reps` runs of f (more while the runs have taken
// less than 250 ms, up to 1000), in milliseconds, each after an untimed `before`.
double best_ms(const std::function<void()>& f, const std::function<void()>& before, int32_t reps);

}  // namespace peers
