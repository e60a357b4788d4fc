// A directory of a test's own below the test temporary folder, so that what a
// test leaves behind (a stray temporary file of a writer) can be listed; it
// is emptied and removed when the holder goes.
#pragma once

#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

namespace test_dirs {

class TempDir {
 public:
  explicit TempDir(const std::string& stem) {
    std::string t = ::testing::TempDir() + "mrl_" + std::to_string(getpid()) + "_" + stem + "_XXXXXX";
    if (mkdtemp(t.data())) dir_ = t + "/";
    EXPECT_FALSE(dir_.empty()) << "no temporary directory";
  }
  ~TempDir() {
    if (dir_.empty()) return;
    for (const std::string& f : files()) std::remove((dir_ + f).c_str());
    rmdir(dir_.c_str());
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::string path(const std::string& name) const { return dir_ + name; }
  const std::string& dir() const { return dir_; }
  // The names in the directory, hidden ones (a writer's temporary file) too.
  std::set<std::string> files() const {
    std::set<std::string> names;
    DIR* d = opendir(dir_.c_str());
    while (dirent* e = d ? readdir(d) : nullptr)
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.insert(e->d_name);
    if (d) closedir(d);
    return names;
  }

 private:
  std::string dir_;
};

}  // namespace test_dirs
