// A test-only SANE configuration folder. SANE's libraries read the folder
// list that SANE_CONFIG_DIR names once per process, so one folder, made on
// first use (before any SANE call), serves every test; each test rewrites its
// files: dll.conf enables SANE's own test backend or no backend at all,
// test.conf sets the test devices up, and a test may add files of dll.d/ and
// dll.aliases (removed again with no_backends).
#pragma once

#include "platform/scanner/sane_library.h"
#include "platform/scanner/scanner.h"

#include <dirent.h>
#include <dlfcn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>

namespace sanetest {

// The test device's settings: two devices, a 10 x 20 picture (1 x 2 mm at
// 254 dpi), solid white, 8-bit grey unless a test asks otherwise (the scanner
// layer asks for colour itself).
inline std::map<std::string, std::string> default_test_conf() {
  return {{"number_of_devices", "2"}, {"mode", "Gray"},          {"depth", "8"},
          {"hand-scanner", "false"},  {"three-pass", "false"},   {"three-pass-order", "RGB"},
          {"resolution_min", "1.0"},  {"resolution_max", "1200.0"}, {"resolution_quant", "1.0"},
          {"resolution", "254.0"},    {"test-picture", "\"Solid white\""},
          {"read-limit", "false"},    {"read-limit-size", "1"},  {"read-delay", "false"},
          {"read-status-code", "\"Default\""}, {"fuzzy-parameters", "false"}, {"ppl-loss", "0"},
          {"non-blocking", "false"},  {"select-fd", "false"},    {"enable-test-options", "false"},
          {"geometry_min", "0.0"},    {"geometry_max", "200.0"}, {"geometry_quant", "0.0"},
          {"tl_x", "0.0"},            {"tl_y", "0.0"},           {"br_x", "1.0"},
          {"br_y", "2.0"}};
}
constexpr int kTestWidth = 10, kTestHeight = 20;

class Config {
 public:
  static Config& get() {
    static Config c;
    return c;
  }

  // No backend: SANE lists no device.
  void no_backends() {
    write("dll.conf", "");
    write("test.conf", "");
    std::remove((dir_ + "/dll.aliases").c_str());
    clear_dll_d();
  }

  // The test backend with the default settings, each of `changes` replacing one.
  void test_backend(const std::map<std::string, std::string>& changes = {}) {
    write("dll.conf", "test\n");
    auto conf = default_test_conf();
    for (const auto& [k, v] : changes) conf[k] = v;
    std::string text;
    for (const auto& [k, v] : conf) text += k + " " + v + "\n";
    write("test.conf", text);
  }

  const std::string& dir() const { return dir_; }

  // A file of the folder (dll.conf, dll.aliases, dll.d/<name>), made anew.
  void write(const std::string& name, const std::string& text) {
    if (name.rfind("dll.d/", 0) == 0) mkdir((dir_ + "/dll.d").c_str(), 0700);
    std::ofstream(dir_ + "/" + name, std::ios::trunc) << text;
  }

 private:
  void clear_dll_d() {
    const std::string d = dir_ + "/dll.d";
    if (DIR* dir = opendir(d.c_str())) {
      while (const dirent* e = readdir(dir))
        if (e->d_name[0] != '.') std::remove((d + "/" + e->d_name).c_str());
      closedir(dir);
    }
    rmdir(d.c_str());
  }

  // SANE's test backend cancels its reader thread asynchronously; cancelled
  // inside the allocator (as it starts or ends), the thread never finishes and
  // the cancel waits for it for ever. Its reader needs well under a
  // millisecond for the test picture, so a scan is cancelled after a pause.
  static void let_the_reader_settle() { usleep(20000); }

  Config() {
    scanner_set_cancel_hook(let_the_reader_settle);
    // SANE unloads its test backend at sane_exit; held loaded, what the
    // backend itself leaves allocated keeps its name in leak reports (and is
    // matched by the sanitizer run's suppressions).
    dlopen("/usr/lib/x86_64-linux-gnu/sane/libsane-test.so.1", RTLD_NOW | RTLD_NODELETE);
    char tmpl[] = "/tmp/morlith-sane-XXXXXX";
    if (mkdtemp(tmpl)) dir_ = tmpl;
    setenv("SANE_CONFIG_DIR", dir_.c_str(), 1);
    no_backends();
  }
  ~Config() {
    no_backends();
    std::remove((dir_ + "/dll.conf").c_str());
    std::remove((dir_ + "/test.conf").c_str());
    rmdir(dir_.c_str());
  }

  std::string dir_;
};

// An environment variable set (or unset with null) for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* v = getenv(name)) saved_ = v, had_ = true;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (had_)
      setenv(name_.c_str(), saved_.c_str(), 1);
    else
      unsetenv(name_.c_str());
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_, saved_;
  bool had_ = false;
};

// SANE_DEFAULT_DEVICE for one scope.
struct DefaultDevice : ScopedEnv {
  explicit DefaultDevice(const char* name) : ScopedEnv("SANE_DEFAULT_DEVICE", name) {}
};

// The scanner layer without SANE for one scope: the loader asks for a
// library that is not installed anywhere. The layer lets go of SANE at the
// start and at the end, so the calls before and after find it again.
class WithoutSane {
 public:
  WithoutSane() : env_(scan::kSaneLibrarySetting, "libsane-not-installed.so.1") { scanner_reset(); }
  ~WithoutSane() { scanner_reset(); }
  WithoutSane(const WithoutSane&) = delete;
  WithoutSane& operator=(const WithoutSane&) = delete;

 private:
  ScopedEnv env_;
};

}  // namespace sanetest
