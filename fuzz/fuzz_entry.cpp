// libFuzzer's entry points over the target's two functions. With
// MORLITH_FUZZ_SEEDS set to a folder, the target writes its starting corpus
// there (one file per seed) and exits.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_target.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* dir = std::getenv("MORLITH_FUZZ_SEEDS");
  if (!dir || !*dir) return 0;
  int n = 0;
  for (const fuzz::Bytes& seed : fuzz::seeds()) {
    const std::string path = std::string(dir) + "/seed_" + std::to_string(n++);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(seed.data(), 1, seed.size(), f) != seed.size()) std::exit(1);
    std::fclose(f);
  }
  std::printf("%d seeds written to %s\n", n, dir);
  std::exit(0);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::run_one(data, size);
  return 0;
}
