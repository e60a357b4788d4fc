#include "platform/scanner/local_devices.h"

#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sane/sane.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace scan {
namespace {

// SANE's configuration folder as Debian (and every distribution) builds it.
constexpr const char* kDefaultFolders = ".:/etc/sane.d";
// Longest configuration line SANE reads.
constexpr size_t kLineMax = 4096;

std::vector<std::string> split_folders(const std::string& list) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at <= list.size()) {
    const size_t end = std::min(list.find(':', at), list.size());
    if (end > at) out.push_back(list.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// The lines of a configuration file, each without its surrounding white space.
std::vector<std::string> read_lines(FILE* f) {
  std::vector<std::string> lines;
  char buf[kLineMax];
  while (std::fgets(buf, sizeof buf, f)) {
    std::string line = buf;
    size_t b = 0, e = line.size();
    while (b < e && is_space(line[b])) ++b;
    while (e > b && is_space(line[e - 1])) --e;
    lines.push_back(line.substr(b, e - b));
  }
  return lines;
}

// The first file of that relative name along the search path, read whole;
// nothing when there is none.
std::optional<std::vector<std::string>> read_config(const std::vector<std::string>& folders,
                                                    const std::string& name) {
  for (const std::string& dir : folders) {
    FILE* f = std::fopen((dir + "/" + name).c_str(), "r");
    if (!f) continue;
    std::vector<std::string> lines = read_lines(f);
    std::fclose(f);
    return lines;
  }
  return std::nullopt;
}

// A configuration word of a line from `at`: a quoted text (none when the
// closing quote is missing) or the characters up to white space; `at` moves
// past it.
std::optional<std::string> config_word(const std::string& line, size_t& at) {
  while (at < line.size() && is_space(line[at])) ++at;
  if (at < line.size() && line[at] == '"') {
    const size_t end = line.find('"', at + 1);
    if (end == std::string::npos) return std::nullopt;
    std::string w = line.substr(at + 1, end - at - 1);
    at = end + 1;
    return w;
  }
  const size_t b = at;
  while (at < line.size() && !is_space(line[at])) ++at;
  return line.substr(b, at - b);
}

// The characters from `at` (white space skipped) up to a blank or a tab;
// `at` moves past them.
std::string blank_word(const std::string& line, size_t& at) {
  while (at < line.size() && is_space(line[at])) ++at;
  const size_t end = std::min(line.find_first_of(" \t", at), line.size());
  std::string w = line.substr(at, end - at);
  at = end;
  return w;
}

// The backend names of a dll.conf-style file, in the file's order.
void add_backend_names(const std::vector<std::string>& lines, std::vector<std::string>& names) {
  for (const std::string& line : lines) {
    size_t at = 0;
    std::optional<std::string> name = config_word(line, at);
    if (!name || name->empty() || (*name)[0] == '#') continue;
    name->resize(std::min(name->size(), name->find('#')));
    if (!name->empty()) names.push_back(*name);
  }
}

// The backends in the order SANE reads them: the files of the first dll.d
// folder along the path (in the folder's own order, as SANE lists them),
// then dll.conf.
std::vector<std::string> names_as_read(const std::vector<std::string>& folders) {
  std::vector<std::string> names;
  for (const std::string& dir : folders) {
    DIR* d = opendir((dir + "/dll.d").c_str());
    if (!d) continue;
    while (const dirent* e = readdir(d)) {
      const std::string file = e->d_name;
      if (file.empty() || file[0] == '.' || file.back() == '~' || file.back() == '#') continue;
      struct stat st;
      if (stat((dir + "/dll.d/" + file).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
      if (auto lines = read_config(folders, "dll.d/" + file)) add_backend_names(*lines, names);
    }
    closedir(d);
    break;
  }
  if (auto lines = read_config(folders, "dll.conf")) add_backend_names(*lines, names);
  return names;
}

// SANE keeps its backends with the one read last first, a name read again
// moving to the front.
std::vector<std::string> backend_order(const std::vector<std::string>& read) {
  std::vector<std::string> order;
  for (auto it = read.rbegin(); it != read.rend(); ++it)
    if (*it != "dll" && std::find(order.begin(), order.end(), *it) == order.end()) order.push_back(*it);
  return order;
}

bool network_only(const std::string& backend) {
  for (const char* n : kNetworkBackends)
    if (backend == n) return true;
  return false;
}

// dll.aliases: "alias <new name> <device>" renames a device, "hide <device>"
// leaves it out; of two lines for one device the later counts.
struct Alias {
  std::string device;
  std::optional<std::string> new_name;  // none: hidden
};

std::vector<Alias> read_aliases(const std::vector<std::string>& folders) {
  std::vector<Alias> aliases;
  const auto lines = read_config(folders, "dll.aliases");
  if (!lines) return aliases;
  for (std::string line : *lines) {
    if (line.empty() || line[0] == '#') continue;
    line.resize(std::min(line.size(), line.find('#')));
    size_t at = 0;
    const std::string command = blank_word(line, at);
    if (at >= line.size()) continue;  // nothing after the command
    ++at;
    Alias a;
    if (command == "alias") {
      while (at < line.size() && is_space(line[at])) ++at;
      if (at >= line.size()) continue;
      const bool quoted = line[at] == '"';
      if (quoted) ++at;
      const size_t end = quoted ? line.find('"', at) : line.find_first_of(" \t", at);
      if (end == std::string::npos) continue;
      a.new_name = line.substr(at, end - at);
      at = end + 1;
    } else if (command != "hide") {
      continue;
    }
    a.device = blank_word(line, at);
    if (a.device.empty()) continue;
    aliases.push_back(std::move(a));
  }
  return aliases;
}

// The backend's library: the first readable one along LD_LIBRARY_PATH, then
// the backend folder.
std::string backend_path(const std::string& backend, const std::string& backend_folder) {
  std::vector<std::string> dirs;
  if (const char* p = secure_getenv("LD_LIBRARY_PATH")) dirs = split_folders(p);
  dirs.push_back(backend_folder);
  for (const std::string& dir : dirs) {
    const std::string path = dir + "/libsane-" + backend + ".so." + std::to_string(SANE_CURRENT_MAJOR);
    if (access(path.c_str(), R_OK) == 0) return path;
  }
  return {};
}

// One backend's local devices, the backend started and stopped around the
// question. It stays mapped after it is closed: backends leave the USB
// library's event thread running in it.
void ask_backend(const std::string& backend, const std::string& backend_folder,
                 std::vector<std::string>& devices) {
  if (backend.find('/') != std::string::npos) return;
  const std::string path = backend_path(backend, backend_folder);
  if (path.empty()) return;
  void* lib = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE);
  if (!lib) return;
  const std::string prefix = "sane_" + backend + "_";
  auto init = reinterpret_cast<decltype(&::sane_init)>(dlsym(lib, (prefix + "init").c_str()));
  auto get_devices =
      reinterpret_cast<decltype(&::sane_get_devices)>(dlsym(lib, (prefix + "get_devices").c_str()));
  auto exit = reinterpret_cast<decltype(&::sane_exit)>(dlsym(lib, (prefix + "exit").c_str()));
  SANE_Int version = 0;
  if (init && get_devices && exit && init(&version, nullptr) == SANE_STATUS_GOOD) {
    if (SANE_VERSION_MAJOR(version) == SANE_CURRENT_MAJOR) {
      const SANE_Device** list = nullptr;
      if (get_devices(&list, SANE_TRUE) == SANE_STATUS_GOOD && list)
        for (const SANE_Device** d = list; *d; ++d)
          if ((*d)->name) devices.push_back(backend + ":" + (*d)->name);
    }
    exit();
  }
  dlclose(lib);
}

}  // namespace

std::vector<std::string> sane_config_folders() {
  const char* set = secure_getenv("SANE_CONFIG_DIR");
  if (!set) return split_folders(kDefaultFolders);
  std::string list = set;
  if (!list.empty() && list.back() == ':') list += kDefaultFolders;
  return split_folders(list);
}

std::vector<std::string> local_devices(const std::string& backend_folder) {
  const std::vector<std::string> folders = sane_config_folders();
  std::vector<std::string> found;
  for (const std::string& backend : backend_order(names_as_read(folders)))
    if (!network_only(backend)) ask_backend(backend, backend_folder, found);

  const std::vector<Alias> aliases = read_aliases(folders);
  std::vector<std::string> devices;
  for (const std::string& name : found) {
    const Alias* match = nullptr;
    for (const Alias& a : aliases)
      if (a.device == name) match = &a;
    if (!match)
      devices.push_back(name);
    else if (match->new_name)
      devices.push_back(*match->new_name);
  }
  return devices;
}

}  // namespace scan
