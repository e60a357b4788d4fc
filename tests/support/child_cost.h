// What one run of a program costs: it is started with the arguments and
// extra environment given, stopped when it runs past a time limit, and its
// peak resident size and CPU time are read from the kernel when it ends.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace child_cost {

struct Cost {
  bool finished = false;  // exited normally with status 0 within the limit
  int64_t peak_bytes = 0;
  double cpu_seconds = 0;
};

struct Job {
  std::vector<std::string> args;  // after the program
  Cost cost;
  std::string output;  // what it wrote to its standard output
};

namespace detail {

inline bool overridden(const char* entry, const std::vector<std::string>& env) {
  for (const std::string& e : env) {
    const size_t eq = e.find('=');
    if (eq != std::string::npos && std::strncmp(entry, e.c_str(), eq + 1) == 0) return true;
  }
  return false;
}

inline pid_t spawn(const std::string& program, const std::vector<std::string>& args,
                   const std::vector<std::string>& env, const std::string& output) {
  std::vector<std::string> argv_s{program};
  argv_s.insert(argv_s.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argv_s) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_s(env);
  for (char** e = environ; *e; ++e)
    if (!overridden(*e, env)) env_s.emplace_back(*e);
  std::vector<char*> envp;
  for (std::string& e : env_s) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return spawned == 0 ? pid : -1;
}

inline double now_seconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

}  // namespace detail

// Runs `program job.args...` for every job, `parallel` at a time, with `env`
// (NAME=value) in place of those names in this process's environment; each
// run is killed after `limit_seconds` of wall time. What a job writes to its
// standard output is kept in job.output.
inline void run_all(const std::string& program, std::vector<Job>& jobs, const std::vector<std::string>& env,
                    double limit_seconds, size_t parallel = 4) {
  struct Running {
    pid_t pid;
    size_t job;
    double started;
    bool killed;
  };
  std::vector<Running> running;
  size_t next = 0;
  const std::string stem = "/tmp/mrl_child_" + std::to_string(getpid()) + "_";
  auto output_path = [&](size_t job) { return stem + std::to_string(job); };
  while (next < jobs.size() || !running.empty()) {
    while (next < jobs.size() && running.size() < parallel) {
      const pid_t pid = detail::spawn(program, jobs[next].args, env, output_path(next));
      if (pid > 0) running.push_back({pid, next, detail::now_seconds(), false});
      ++next;
    }
    for (size_t i = 0; i < running.size();) {
      Running& r = running[i];
      int status = 0;
      rusage use{};
      if (wait4(r.pid, &status, WNOHANG, &use) == r.pid) {
        Cost& c = jobs[r.job].cost;
        c.finished = !r.killed && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        c.peak_bytes = int64_t(use.ru_maxrss) * 1024;
        c.cpu_seconds = double(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
                        double(use.ru_utime.tv_usec + use.ru_stime.tv_usec) * 1e-6;
        if (std::FILE* f = std::fopen(output_path(r.job).c_str(), "r")) {
          char buf[512];
          for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) jobs[r.job].output.append(buf, n);
          std::fclose(f);
        }
        std::remove(output_path(r.job).c_str());
        running.erase(running.begin() + std::ptrdiff_t(i));
        continue;
      }
      if (!r.killed && detail::now_seconds() - r.started > limit_seconds) {
        kill(r.pid, SIGKILL);
        r.killed = true;
      }
      ++i;
    }
    usleep(2000);
  }
}

}  // namespace child_cost
