// Reads the layers' manifest (layers.txt: each layer's objects and its own
// dependencies, each outside library's files) and checks the objects'
// symbols against it:
//  1. a symbol a layer leaves undefined and another layer defines (strongly)
//     comes from a layer it depends on, directly or through its dependencies;
//  2. a symbol a layer leaves undefined and an outside library defines comes
//     from a library the layer itself names.
// Prints what it checked; exits 1 on any finding.
#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Layer {
  std::vector<std::string> deps;  // as the layer names them: layers and libraries
  std::vector<std::string> objects;
  std::set<std::string> defined, undefined;
};

std::string demangled(const std::string& name) {
  int status = 0;
  char* d = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status);
  std::string out = status == 0 && d ? d : name;
  std::free(d);
  return out;
}

// Runs nm with `args` on `files` and hands each (name, type) it prints to `take`.
template <class Take>
bool run_nm(const std::string& args, const std::vector<std::string>& files, Take take) {
  for (size_t at = 0; at < files.size(); at += 200) {
    std::string cmd = std::string(MORLITH_NM) + " " + args;
    for (size_t i = at; i < files.size() && i < at + 200; ++i) cmd += " '" + files[i] + "'";
    cmd += " 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return false;
    char line[8192];
    while (std::fgets(line, sizeof line, p)) {
      std::istringstream ls(line);
      std::string name, type;
      if (!(ls >> name >> type) || type.size() != 1) continue;
      take(name, type[0]);
    }
    if (pclose(p) != 0 && at == 0 && files.size() == 1) return false;
  }
  return true;
}

bool strong(char type) { return type == 'T' || type == 'D' || type == 'B' || type == 'R'; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s layers.txt\n", argv[0]);
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 2;
  }
  std::map<std::string, Layer> layers;
  std::map<std::string, std::vector<std::string>> library_files;
  for (std::string line; std::getline(in, line);) {
    std::istringstream ls(line);
    std::string kind, name, word;
    if (!(ls >> kind >> name)) continue;
    std::vector<std::string> rest;
    while (ls >> word) rest.push_back(word);
    if (kind == "layer")
      layers[name].deps = rest;
    else if (kind == "objects")
      layers[name].objects = rest;
    else if (kind == "library")
      library_files[name] = rest;
  }

  // The layers' own symbols: who defines what, and what each leaves open.
  std::map<std::string, std::string> defined_by;
  size_t undefined_count = 0;
  for (auto& entry : layers) {
    const std::string& name = entry.first;
    auto& layer = entry.second;  // a plain reference: clang 14 does not capture structured bindings
    if (!run_nm("-P -g", layer.objects, [&](const std::string& sym, char type) {
          if (type == 'U')
            layer.undefined.insert(sym);
          else if (strong(type))
            layer.defined.insert(sym);
        })) {
      std::fprintf(stderr, "nm failed on the objects of %s\n", name.c_str());
      return 2;
    }
    for (const std::string& s : layer.defined) defined_by.emplace(s, name);
    undefined_count += layer.undefined.size();
  }
  for (auto& [name, layer] : layers)
    for (const std::string& s : layer.defined) layer.undefined.erase(s);

  // What each outside library defines.
  std::map<std::string, std::set<std::string>> library_of;  // symbol -> libraries
  for (const auto& entry : library_files) {
    const std::string& lib = entry.first;
    run_nm("-D -P --defined-only", entry.second, [&](const std::string& sym, char type) {
      if (strong(type)) library_of[sym].insert(lib);
    });
  }

  // Each layer's dependency closure over the layers.
  auto closure = [&](const std::string& start) {
    std::set<std::string> seen;
    std::vector<std::string> todo{start};
    while (!todo.empty()) {
      const std::string l = todo.back();
      todo.pop_back();
      const auto it = layers.find(l);
      if (it == layers.end()) continue;
      for (const std::string& d : it->second.deps)
        if (layers.count(d) && seen.insert(d).second) todo.push_back(d);
    }
    return seen;
  };

  int findings = 0;
  for (const auto& [name, layer] : layers) {
    const std::set<std::string> below = closure(name);
    const std::set<std::string> own(layer.deps.begin(), layer.deps.end());
    for (const std::string& s : layer.undefined) {
      const auto d = defined_by.find(s);
      if (d != defined_by.end()) {
        if (d->second != name && !below.count(d->second)) {
          std::fprintf(stderr, "%s uses %s: %s\n", name.c_str(), d->second.c_str(), demangled(s).c_str());
          ++findings;
        }
        continue;
      }
      const auto l = library_of.find(s);
      if (l == library_of.end()) continue;
      bool named = false;
      for (const std::string& lib : l->second) named = named || own.count(lib);
      if (!named) {
        std::fprintf(stderr, "%s calls %s directly: %s\n", name.c_str(), l->second.begin()->c_str(),
                     demangled(s).c_str());
        ++findings;
      }
    }
  }
  std::printf("%zu layers, %zu undefined symbols, %zu libraries (%zu symbols): %d findings\n", layers.size(),
              undefined_count, library_files.size(), library_of.size(), findings);
  return findings == 0 && !layers.empty() ? 0 : 1;
}
