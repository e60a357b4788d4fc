// A test-only SANE configuration folder. SANE reads the folder list that
// SANE_CONFIG_DIR names once per process, so one folder, made on first use
// (before any SANE call), serves every test; each test rewrites its files:
// dll.conf enables SANE's own test backend or no backend at all, test.conf
// sets the test devices up.
#pragma once

#include "platform/scanner/scanner.h"

#include <dlfcn.h>
#include <stdlib.h>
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

 private:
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
    std::remove((dir_ + "/dll.conf").c_str());
    std::remove((dir_ + "/test.conf").c_str());
    rmdir(dir_.c_str());
  }

  void write(const char* name, const std::string& text) {
    std::ofstream(dir_ + "/" + name, std::ios::trunc) << text;
  }

  std::string dir_;
};

// SANE_DEFAULT_DEVICE set (or unset with null) for one scope.
class DefaultDevice {
 public:
  explicit DefaultDevice(const char* name) {
    if (const char* v = getenv("SANE_DEFAULT_DEVICE")) saved_ = v, had_ = true;
    if (name)
      setenv("SANE_DEFAULT_DEVICE", name, 1);
    else
      unsetenv("SANE_DEFAULT_DEVICE");
  }
  ~DefaultDevice() {
    if (had_)
      setenv("SANE_DEFAULT_DEVICE", saved_.c_str(), 1);
    else
      unsetenv("SANE_DEFAULT_DEVICE");
  }
  DefaultDevice(const DefaultDevice&) = delete;
  DefaultDevice& operator=(const DefaultDevice&) = delete;

 private:
  std::string saved_;
  bool had_ = false;
};

}  // namespace sanetest
