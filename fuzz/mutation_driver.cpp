// The bounded mutation loop that stands in for libFuzzer where the compiler
// has none (it takes the same arguments: -max_total_time=N and corpus
// folders). Every corpus file is run, then seeded random mutations of them
// (byte changes, insertions, cuts, splices, interesting values) until the
// time is up. No coverage guides it; the sanitizers catch the faults.
#include <dirent.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_target.h"

// Runs fuzz inputs where there is no libFuzzer. main reads the named corpus files and folders,
// falls back to the target's seeds or one empty input, and runs each input once. It then passes
// mutated copies of random corpus entries through LLVMFuzzerTestOneInput until the time is up.
// Random starts from a fixed seed, so the order of mutations repeats from run to run. mutate makes
// one to four edits, and a splice can copy bytes from another corpus entry.
extern "C" int LLVMFuzzerInitialize(int*, char***);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

fuzz::Bytes read_whole(const std::string& path) {
  fuzz::Bytes b;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    uint8_t buf[65536];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) b.insert(b.end(), buf, buf + n);
    std::fclose(f);
  }
  return b;
}

// Xorshift generator. Its state must not be zero, or every value after it stays zero.
struct Random {
  uint64_t s;
  uint32_t next() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return uint32_t(s >> 16);
  }
  // Returns 0 when n is 0, so callers that pass an empty size never divide by zero.
  size_t below(size_t n) { return n ? next() % n : 0; }
};

void mutate(fuzz::Bytes& b, const std::vector<fuzz::Bytes>& corpus, Random& r) {
  static const uint32_t interesting[] = {0, 1, 0x7F, 0x80, 0xFF, 0x7FFF, 0x8000, 0xFFFF,
                                         0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu};
  const int steps = 1 + int(r.below(4));
  for (int k = 0; k < steps; ++k) {
    switch (r.below(6)) {
      case 0:
        if (!b.empty()) b[r.below(b.size())] = uint8_t(r.next());
        break;
      case 1:
        if (!b.empty()) b[r.below(b.size())] ^= uint8_t(1u << r.below(8));
        break;
      case 2:
        // Inserts a byte only while the input is under 1 MiB (1 << 20 bytes).
        if (b.size() < (1u << 20)) b.insert(b.begin() + std::ptrdiff_t(r.below(b.size() + 1)), uint8_t(r.next()));
        break;
      case 3:
        // Cuts the input to a random shorter length, which can be zero.
        if (!b.empty()) b.resize(r.below(b.size()));
        break;
      case 4: {
        const fuzz::Bytes& o = corpus[r.below(corpus.size())];
        if (o.empty()) break;
        // Keeps the splice inside o. For example, with o of 10 bytes and from 7, n is 1..3.
        const size_t from = r.below(o.size()), n = 1 + r.below(o.size() - from);
        const size_t at = r.below(b.size() + 1);
        b.insert(b.begin() + std::ptrdiff_t(at), o.begin() + std::ptrdiff_t(from),
                 o.begin() + std::ptrdiff_t(from + n));
        break;
      }
      default:
        if (b.size() >= 4) {
          const uint32_t v = interesting[r.below(sizeof interesting / sizeof *interesting)];
          // Keeps at at most size - 4, so even a 4-byte write fits.
          const size_t at = r.below(b.size() - 3);
          const int width = 1 << r.below(3);  // 1, 2 or 4 bytes, either order
          const bool big = r.below(2);
          // Big order writes the high byte first: 0x8000 at width 2 becomes 0x80, 0x00.
          for (int i = 0; i < width; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * (big ? width - 1 - i : i)));
        }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Comes first, so with MORLITH_FUZZ_SEEDS set the seeds are written and the program exits before
  // any run.
  LLVMFuzzerInitialize(&argc, &argv);
  double seconds = 10;
  std::vector<fuzz::Bytes> corpus;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "-max_total_time=", 16) == 0) {
      // Text that atof cannot read gives 0, and then only the corpus pass runs.
      seconds = std::atof(argv[i] + 16);
      continue;
    }
    if (argv[i][0] == '-') continue;  // other libFuzzer options mean nothing here
    if (DIR* d = opendir(argv[i])) {
      while (dirent* e = readdir(d))
        if (e->d_name[0] != '.') corpus.push_back(read_whole(std::string(argv[i]) + "/" + e->d_name));
      closedir(d);
    } else {
      corpus.push_back(read_whole(argv[i]));
    }
  }
  if (corpus.empty()) corpus = fuzz::seeds();
  // Gives the loop below at least one entry to index.
  if (corpus.empty()) corpus.push_back({});
  for (const fuzz::Bytes& b : corpus) LLVMFuzzerTestOneInput(b.data(), b.size());
  Random r{0x9E3779B97F4A7C15ull};
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  uint64_t runs = corpus.size();
  while (std::chrono::steady_clock::now() < end) {
    // The clock is checked only after each batch of 64, so the loop can run past the end time by
    // one batch.
    for (int i = 0; i < 64; ++i, ++runs) {
      fuzz::Bytes b = corpus[r.below(corpus.size())];
      mutate(b, corpus, r);
      LLVMFuzzerTestOneInput(b.data(), b.size());
    }
  }
  // Prints the asked time, not the measured time.
  std::printf("Done %llu runs in %.0f second(s)\n", static_cast<unsigned long long>(runs), seconds);
  return 0;
}
