// A private X server for the tests that need a display: Xvfb on a display
// number it picks itself (-displayfd), DISPLAY pointing at it while it runs.
// When Xvfb is missing or does not answer, running() is false and why() says
// so, for the tests to skip with.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

extern char** environ;

namespace xvfb {

class XvfbDisplay {
 public:
  XvfbDisplay(int width, int height) {
    if (const char* d = std::getenv("DISPLAY")) saved_display_ = d;
    int fds[2];
    if (pipe(fds) != 0) {
      why_ = "no pipe for Xvfb";
      return;
    }
    const std::string fd = std::to_string(fds[1]);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
                          "-nolisten", "tcp", "-noreset", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int rc = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
      pid_ = -1;
      close(fds[0]);
      why_ = "Xvfb cannot be started (is the xvfb package installed?)";
      return;
    }
    // Xvfb writes its display number once it accepts connections.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    while (poll(&p, 1, kStartMs) == 1) {
      char buf[16];
      const ssize_t n = read(fds[0], buf, sizeof buf);
      if (n <= 0) break;
      number.append(buf, size_t(n));
      if (number.find('\n') != std::string::npos) break;
    }
    close(fds[0]);
    while (!number.empty() && (number.back() == '\n' || number.back() == '\r')) number.pop_back();
    if (number.empty()) {
      why_ = "Xvfb did not start within " + std::to_string(kStartMs / 1000) + " s";
      stop();
      return;
    }
    name_ = ":" + number;
    setenv("DISPLAY", name_.c_str(), 1);
  }

  ~XvfbDisplay() {
    stop();
    if (saved_display_)
      setenv("DISPLAY", saved_display_->c_str(), 1);
    else
      unsetenv("DISPLAY");
  }
  XvfbDisplay(const XvfbDisplay&) = delete;
  XvfbDisplay& operator=(const XvfbDisplay&) = delete;

  bool running() const { return !name_.empty(); }
  const std::string& why() const { return why_; }
  const std::string& name() const { return name_; }

 private:
  static constexpr int kStartMs = 10000;

  void stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    name_.clear();
  }

  pid_t pid_ = -1;
  std::string name_;
  std::string why_;
  std::optional<std::string> saved_display_;
};

// DISPLAY unset for one scope, as on a machine without a display.
class NoDisplay {
 public:
  NoDisplay() {
    if (const char* d = std::getenv("DISPLAY")) saved_ = d;
    unsetenv("DISPLAY");
  }
  ~NoDisplay() {
    if (saved_) setenv("DISPLAY", saved_->c_str(), 1);
  }
  NoDisplay(const NoDisplay&) = delete;
  NoDisplay& operator=(const NoDisplay&) = delete;

 private:
  std::optional<std::string> saved_;
};

}  // namespace xvfb
