// Runs the clipboard peer (tests/platform/clipboard/clipboard_peer.cpp), a
// separate program that reads or owns the CLIPBOARD selection on the display
// DISPLAY names.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace clipboard_peer {

class Process {
 public:
  explicit Process(const std::vector<std::string>& args) {
    std::vector<std::string> all = {MORLITH_CLIPBOARD_PEER};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    if (posix_spawn(&pid_, all[0].c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    out_ = fds[0];
  }
  ~Process() {
    stop();
    if (out_ >= 0) close(out_);
  }
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  // Reads its output until `line` arrives or the wait ends.
  bool wait_for_line(const std::string& line, int ms) {
    while (text_.find(line + "\n") == std::string::npos) {
      pollfd p{out_, POLLIN, 0};
      if (out_ < 0 || poll(&p, 1, ms) != 1) return false;
      char buf[256];
      const ssize_t n = read(out_, buf, sizeof buf);
      if (n <= 0) return false;
      text_.append(buf, size_t(n));
    }
    return true;
  }

  // Its exit status once it ended by itself (killed after `ms`: -1), with
  // the rest of its output read.
  int finish(int ms) {
    for (int waited = 0; pid_ > 0; waited += 10) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        drain();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      if (waited >= ms) break;
      drain_some();
      usleep(10000);
    }
    stop();
    return -1;
  }

  void stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }

  bool started() const { return pid_ > 0; }
  const std::string& output() const { return text_; }

 private:
  void drain_some() {
    pollfd p{out_, POLLIN, 0};
    char buf[256];
    while (out_ >= 0 && poll(&p, 1, 0) == 1) {
      const ssize_t n = read(out_, buf, sizeof buf);
      if (n <= 0) break;
      text_.append(buf, size_t(n));
    }
  }
  void drain() { drain_some(); }

  pid_t pid_ = -1;
  int out_ = -1;
  std::string text_;
};

// Runs the peer to its end: its exit status and what it printed.
struct Result {
  int status = -1;
  std::string out;
};
inline Result run(const std::vector<std::string>& args, int ms = 15000) {
  Process p(args);
  Result r;
  r.status = p.finish(ms);
  r.out = p.output();
  return r;
}

}  // namespace clipboard_peer
