// Every name of the dispatcher table timed as a user meets it: one run on a
// photo-like page at mid (all sliders 500) and full (all sliders 1000)
// settings, on one thread and on all cores, each run in a process of its own
// with a time-out; then the slowest names again on a page of four times the
// size. Prints the tables sorted by time, slowest first.
//
//   morlith_filter_timings [--timeout S] [--threads N] [--names A,B,...]
//                          [--slowest K] [--size WxH] [--big WxH] [--repeat R]
//
// A run is started as `morlith_filter_timings --run INDEX SETTING W H THREADS
// REPEAT`, which times the name's row on a fresh page and prints the seconds.
// Threads are set through MORLITH_THREADS (the engine's loops),
// OMP_NUM_THREADS and MAGICK_THREAD_LIMIT (MagickWand's OpenMP).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "morlith.h"
#include "photo_picture.h"
#include "morlith/exchange/clipboard.h"
#include "morlith/imaging/filter_table.h"
#include "platform/threads/parallel.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int32_t kSettings[2] = {500, 1000};
constexpr const char* kSettingNames[2] = {"mid", "full"};
constexpr int32_t kScratchSlot = 255;  // the layer "Distort by Scratch Layer" reads
constexpr int32_t kLayerSlot = 3;

// ---- the page ----------------------------------------------------------

using bench_photo::photo;

// The picture of a size and seed: read from the folder the driver wrote it
// to (MORLITH_TIMINGS_PICTURES), else drawn.
std::string picture_file(const std::string& dir, int32_t w, int32_t h, uint32_t seed) {
  return dir + "/photo_" + std::to_string(w) + "x" + std::to_string(h) + "_" + std::to_string(seed) + ".rgba";
}

std::vector<uint8_t> picture(int32_t w, int32_t h, uint32_t seed) {
  if (const char* dir = std::getenv("MORLITH_TIMINGS_PICTURES")) {
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    std::ifstream f(picture_file(dir, w, h, seed), std::ios::binary);
    if (f.read(reinterpret_cast<char*>(px.data()), std::streamsize(px.size()))) return px;
  }
  return photo(w, h, seed);
}

void write_pictures(const std::string& dir, int32_t w, int32_t h) {
  for (const uint32_t seed : {3u, 7u}) {
    const std::vector<uint8_t> px = photo(w, h, seed);
    std::ofstream(picture_file(dir, w, h, seed), std::ios::binary)
        .write(reinterpret_cast<const char*>(px.data()), std::streamsize(px.size()));
  }
}

// What a name needs beyond the page: a file for its `path`, or a note.
struct Needs {
  std::string path;
  std::string note;
};

std::string effects_dir() {
  if (const char* d = std::getenv("MORLITH_EFFECTS_DIR")) return d;
  return MORLITH_EFFECTS_DIR;
}

// The first effect-script file of a folder of the shipped effects.
std::string first_script(const std::string& folder) {
  std::vector<std::string> files;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(effects_dir() + "/" + folder, ec))
    if (e.path().extension() == ".fx") files.push_back(e.path().string());
  std::sort(files.begin(), files.end());
  return files.empty() ? std::string() : files.front();
}

// A filter script that inverts every pixel through the script functions.
std::string lua_script() {
  const std::string path = (fs::temp_directory_path() / ("morlith_timings_" + std::to_string(getpid()) + ".lua")).string();
  std::ofstream(path) << "for y = 0, height - 1 do\n"
                         "  for x = 0, width - 1 do\n"
                         "    local r, g, b = get_rgb(x, y)\n"
                         "    set_rgb(x, y, 1 - r, 1 - g, 1 - b)\n"
                         "  end\n"
                         "end\n";
  return path;
}

Needs needs_of(const std::string& name) {
  static const struct {
    const char* family;
    const char* folder;
  } kScriptFamilies[] = {{"Backgrounds ", "Backgrounds"},
                         {"Texturize Emboss ", "Textures"},
                         {"Texturize Bump ", "Textures"},
                         {"Displacement Bump ", "Displacement"}};
  for (const auto& f : kScriptFamilies)
    if (name.rfind(f.family, 0) == 0) {
      const std::string sub = name.substr(std::strlen(f.family));
      const std::string path = first_script(std::string(f.folder) + "/" + sub);
      return {path, "script " + fs::path(path).filename().string()};
    }
  if (name == "Pattern Explorer") {
    const std::string path = first_script("Backgrounds/Nature");
    return {path, "script " + fs::path(path).filename().string()};
  }
  if (name == "Lua Filter") return {"", "per-pixel inverting script"};
  if (name == "Adobe Compatible Plug-ins") return {"/nonexistent.8bf", "plug-ins cannot run here: set-up only"};
  if (name == "Clip Fill") return {"", "clipboard: 400 x 300"};
  if (name == "Distort by Scratch Layer") return {"", "scratch layer: a second picture"};
  return {};
}

// ---- one run (in its own process) ----------------------------------------

int32_t process(const char* name, int32_t slider, const char* path) {
  return MRL_IPLImageProcess(0, name, 5, slider, slider, slider, slider, slider, slider, 0, 0, 0, 0, 0, 0, 0,
                             0, 40, 80, 120, path);
}

// Makes the page: the picture on the current layer, a second one on the
// scratch layer, the filter buffers, the clipboard image.
void make_page(int32_t w, int32_t h, const std::vector<uint8_t>& px) {
  MRL_CreateImage(nullptr, w, h, 16, 0);
  MRL_CreateLayer(kScratchSlot, w, h);
  MRL_SetLayer(kScratchSlot);
  const std::vector<uint8_t> other = picture(w, h, 7);
  MRL_LoadRGBA32(other.data(), w * 4, 0);
  MRL_CreateLayer(kLayerSlot, w, h);
  MRL_SetLayer(kLayerSlot);
  MRL_LoadRGBA32(px.data(), w * 4, 0);
  MRL_IPLAllocSrcBuffer32();
  MRL_IPLAllocDstBuffer32();
  const int32_t cw = std::min(w, 400), ch = std::min(h, 300);
  std::vector<uint8_t> clip(size_t(cw) * ch * 4);
  for (int32_t y = 0; y < ch; ++y) std::memcpy(&clip[size_t(y) * cw * 4], &px[size_t(y) * w * 4], size_t(cw) * 4);
  mrl::put_on_clipboard(clip.data(), cw, ch);
}

void free_page() {
  MRL_IPLFreeAllWrkBuffer32();
  MRL_IPLFreeSrcBuffer32();
  MRL_IPLFreeDstBuffer32();
  MRL_DeleteImage();
}

// Processor time of the process, every thread's.
double cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Times row `index` at `slider` on a w x h page: a first run on a small page
// starts what the name starts once (libraries, the pool), then `repeat` runs
// on the picture, reloaded before each; prints the fastest in seconds, and
// the processor seconds (all threads) that run took.
int run_one(int32_t index, int32_t slider, int32_t w, int32_t h, int32_t threads, int32_t repeat) {
  par::set_max_threads(threads);
  const char* name = mrl::kFilterTable[index].name;
  Needs needs = needs_of(name);
  if (std::string(name) == "Lua Filter") needs.path = lua_script();
  {
    const std::vector<uint8_t> small = picture(64, 48, 3);
    make_page(64, 48, small);
    process(name, slider, needs.path.c_str());
    free_page();
  }
  const std::vector<uint8_t> px = picture(w, h, 3);
  make_page(w, h, px);
  double best = 1e30, best_cpu = 0;
  for (int32_t r = 0; r < std::max(repeat, 1); ++r) {
    MRL_LoadRGBA32(px.data(), w * 4, 0);
    const double c0 = cpu_seconds();
    const auto t0 = std::chrono::steady_clock::now();
    process(name, slider, needs.path.c_str());
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (wall < best) best = wall, best_cpu = cpu_seconds() - c0;
  }
  // A fingerprint of the layer the run left, to compare builds by.
  std::vector<uint8_t> result(size_t(w) * size_t(h) * 4);
  MRL_GetRGBA32(result.data(), w * 4);
  uint64_t print = 1469598103934665603ull;
  for (const uint8_t v : result) print = (print ^ v) * 1099511628211ull;
  free_page();
  if (std::string(name) == "Lua Filter") std::remove(needs.path.c_str());
  std::printf("%.6f %.6f %016llx\n", best, best_cpu, static_cast<unsigned long long>(print));
  std::fflush(stdout);
  return 0;
}

// ---- the driver ----------------------------------------------------------

constexpr double kSkipped = -1.0, kTimedOut = -2.0, kFailed = -3.0;

// A run's wall-clock seconds (or one of the marks above), processor seconds
// and the fingerprint of the layer it left.
struct Timing {
  double wall = kSkipped, cpu = 0;
  std::string print;
};

struct Options {
  double timeout = 20.0;
  int32_t threads = 0;  // all cores
  int32_t slowest = 20;
  int32_t w = 2000, h = 1500, big_w = 4000, big_h = 3000;
  int32_t repeat = 1;
  std::vector<std::string> names;
};

// Starts this program with --run for one measurement and waits for its line
// up to the time-out; a run that takes longer is killed.
Timing measure(const Options& o, int32_t index, int32_t setting, int32_t w, int32_t h, int32_t threads) {
  int fds[2];
  if (pipe(fds) != 0) return Timing{kFailed, 0, ""};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  if (!std::getenv("MORLITH_TIMINGS_VERBOSE")) posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const std::string t = std::to_string(threads);
  std::vector<std::string> env_text = {"MORLITH_THREADS=" + t, "OMP_NUM_THREADS=" + t, "MAGICK_THREAD_LIMIT=" + t};
  for (char** e = environ; *e; ++e) {
    const std::string v = *e;
    if (v.rfind("MORLITH_THREADS=", 0) && v.rfind("OMP_NUM_THREADS=", 0) && v.rfind("MAGICK_THREAD_LIMIT=", 0))
      env_text.push_back(v);
  }
  std::vector<char*> env;
  for (std::string& v : env_text) env.push_back(v.data());
  env.push_back(nullptr);
  std::vector<std::string> args_text = {"/proc/self/exe", "--run", std::to_string(index), std::to_string(setting),
                                        std::to_string(w), std::to_string(h), t, std::to_string(o.repeat)};
  std::vector<char*> args;
  for (std::string& a : args_text) args.push_back(a.data());
  args.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, args.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (spawned != 0) {
    close(fds[0]);
    return Timing{kFailed, 0, ""};
  }
  std::string out;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(o.timeout);
  bool timed_out = false;
  for (;;) {
    const double left = std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) {
      timed_out = true;
      break;
    }
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, int(std::ceil(left * 1000))) <= 0) continue;
    char buf[256];
    const ssize_t n = read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    out.append(buf, size_t(n));
  }
  close(fds[0]);
  if (timed_out) kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  if (timed_out) return Timing{kTimedOut, 0, ""};
  Timing run;
  char print[32] = {};
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
      std::sscanf(out.c_str(), "%lf %lf %31s", &run.wall, &run.cpu, print) != 3)
    return Timing{kFailed, 0, ""};
  run.print = print;
  return run;
}

std::string cell(const Timing& t, double limit) {
  char buf[48];
  if (t.wall == kTimedOut) return "timeout";
  if (t.wall == kFailed) return "failed";
  if (t.wall == kSkipped) return "-";
  std::snprintf(buf, sizeof buf, "%.3f (%.2f)%s", t.wall, t.cpu, t.wall > limit ? " *" : "");
  return buf;
}

std::string load_average() {
  std::ifstream f("/proc/loadavg");
  std::string a, b, c;
  f >> a >> b >> c;
  return a + " " + b + " " + c;
}

struct Row {
  int32_t index = 0;
  // [setting][0: one thread, 1: all cores]
  Timing t[2][2];
  std::string note;
  // Slowest of the row, a time-out counting as the longest.
  double key(int which = -1) const {
    double k = 0;
    for (int s = 0; s < 2; ++s)
      for (int c = 0; c < 2; ++c) {
        if (which >= 0 && c != which) continue;
        const double v = t[s][c].wall == kTimedOut ? 1e9 : t[s][c].wall;
        k = std::max(k, v);
      }
    return k;
  }
};

void print_table(const char* title, std::vector<Row> rows, int32_t all, double timeout) {
  std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.key(1) > b.key(1) || (a.key(1) == b.key(1) && a.key(0) > b.key(0)); });
  std::printf("\n%s\n", title);
  std::printf("| name | mid, 1 thread | mid, %d threads | full, 1 thread | full, %d threads | note |\n", all, all);
  std::printf("|---|---:|---:|---:|---:|---|\n");
  for (const Row& r : rows) {
    std::printf("| %s | %s | %s | %s | %s | %s |\n", mrl::kFilterTable[r.index].name, cell(r.t[0][0], 4.0).c_str(),
                cell(r.t[0][1], 1.0).c_str(), cell(r.t[1][0], 4.0).c_str(), cell(r.t[1][1], 1.0).c_str(),
                r.note.c_str());
  }
  int32_t over = 0, runs = 0;
  for (const Row& r : rows)
    for (int s = 0; s < 2; ++s)
      for (int c = 0; c < 2; ++c) {
        const double v = r.t[s][c].wall;
        if (v == kSkipped) continue;
        ++runs;
        if (v == kTimedOut || v == kFailed || v > (c == 0 ? 4.0 : 1.0)) ++over;
      }
  std::printf("\nSeconds a run, wall clock (processor seconds of all threads); * over the target (1 s on all "
              "cores, 4 s on one thread); timeout: over %.0f s. %d of %d runs miss the target.\n",
              timeout, over, runs);
  std::fflush(stdout);
}

int drive(const Options& o) {
  const int32_t all = o.threads > 0 ? o.threads : par::max_threads();
  std::vector<int32_t> indices;
  for (int32_t i = 0; i < mrl::kFilterNameCount; ++i) {
    const std::string name = mrl::kFilterTable[i].name;
    if (o.names.empty() || std::find(o.names.begin(), o.names.end(), name) != o.names.end()) indices.push_back(i);
  }
  std::printf("Every named filter, one run each in a process of its own; photo-like page, variant 5.\n");
  std::printf("Machine: %u processors; all cores = %d threads. Load average at the start: %s\n",
              std::thread::hardware_concurrency(), all, load_average().c_str());
  std::fflush(stdout);

  // MORLITH_TIMINGS_PRINTS names a file that gets every run's fingerprint,
  // to compare the pictures of two builds or of one thread and many.
  const char* prints_path = std::getenv("MORLITH_TIMINGS_PRINTS");
  std::ofstream prints;
  if (prints_path) prints.open(prints_path);
  auto run_rows = [&](const std::vector<int32_t>& which, int32_t w, int32_t h) {
    std::vector<Row> rows;
    for (int32_t i : which) {
      Row r;
      r.index = i;
      r.note = needs_of(mrl::kFilterTable[i].name).note;
      for (int s = 0; s < 2; ++s)
        for (int c = 0; c < 2; ++c) {
          r.t[s][c] = measure(o, i, kSettings[s], w, h, c == 0 ? 1 : all);
          if (prints.is_open())
            prints << w << "x" << h << " | " << mrl::kFilterTable[i].name << " | " << kSettingNames[s] << " | "
                   << (c == 0 ? 1 : all) << " | " << r.t[s][c].print << "\n" << std::flush;
          std::fprintf(stderr, "%dx%d %-34s %-4s %2d threads: %s\n", w, h, mrl::kFilterTable[i].name,
                       kSettingNames[s], c == 0 ? 1 : all, cell(r.t[s][c], c == 0 ? 4.0 : 1.0).c_str());
        }
      rows.push_back(r);
    }
    return rows;
  };

  // The pictures are drawn once, into a folder of this run.
  const fs::path dir = fs::temp_directory_path() / ("morlith_timings_" + std::to_string(getpid()));
  fs::create_directories(dir);
  setenv("MORLITH_TIMINGS_PICTURES", dir.c_str(), 1);
  write_pictures(dir.string(), 64, 48);
  write_pictures(dir.string(), o.w, o.h);
  std::vector<Row> rows = run_rows(indices, o.w, o.h);
  char title[160];
  std::snprintf(title, sizeof title, "## %d x %d, slowest first", o.w, o.h);
  print_table(title, rows, all, o.timeout);

  if (o.slowest > 0) {
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.key(1) > b.key(1); });
    std::vector<int32_t> slow;
    for (size_t i = 0; i < rows.size() && int32_t(i) < o.slowest; ++i) slow.push_back(rows[i].index);
    std::snprintf(title, sizeof title, "## %d x %d, the slowest %zu of %d x %d", o.big_w, o.big_h, slow.size(), o.w,
                  o.h);
    write_pictures(dir.string(), o.big_w, o.big_h);
    print_table(title, run_rows(slow, o.big_w, o.big_h), all, o.timeout);
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
  std::printf("\nLoad average at the end: %s\n", load_average().c_str());
  return 0;
}

bool parse_size(const char* text, int32_t& w, int32_t& h) {
  return std::sscanf(text, "%dx%d", &w, &h) == 2 && w > 0 && h > 0;
}

int usage() {
  std::fprintf(stderr,
               "usage: morlith_filter_timings [--timeout S] [--threads N] [--names A,B,...] [--slowest K]\n"
               "                              [--size WxH] [--big WxH] [--repeat R]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 8 && std::strcmp(argv[1], "--run") == 0)
    return run_one(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]),
                   std::atoi(argv[7]));
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
    if (!v) return usage();
    if (a == "--timeout") o.timeout = std::atof(v);
    else if (a == "--threads") o.threads = std::atoi(v);
    else if (a == "--slowest") o.slowest = std::atoi(v);
    else if (a == "--repeat") o.repeat = std::atoi(v);
    else if (a == "--size") {
      if (!parse_size(v, o.w, o.h)) return usage();
    } else if (a == "--big") {
      if (!parse_size(v, o.big_w, o.big_h)) return usage();
    } else if (a == "--names") {
      std::string list = v;
      for (size_t p = 0; p <= list.size();) {
        const size_t q = std::min(list.find(',', p), list.size());
        if (q > p) o.names.push_back(list.substr(p, q - p));
        p = q + 1;
      }
    } else {
      return usage();
    }
    ++i;
  }
  return drive(o);
}
