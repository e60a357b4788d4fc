// Loads the shared library with dlopen and checks that every name the public
// header declares resolves, and that the library exports nothing else.
#include <dlfcn.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

int main() {
  std::ifstream in(MORLITH_HEADER);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", MORLITH_HEADER);
    return 1;
  }
  // Declarations only: preprocessor lines (the MRL_API definition) are skipped.
  std::string text, line_in;
  while (std::getline(in, line_in))
    if (line_in.find_first_not_of(" \t") == std::string::npos || line_in[line_in.find_first_not_of(" \t")] != '#')
      text += line_in + "\n";
  // A declaration's name is the word before the first parenthesis after
  // MRL_API, within the declaration.
  std::set<std::string> declared;
  const auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  for (size_t at = text.find("MRL_API"); at != std::string::npos; at = text.find("MRL_API", at + 1)) {
    const size_t body = at + 7;
    if (body >= text.size() || !std::isspace(static_cast<unsigned char>(text[body]))) continue;
    const size_t paren = text.find_first_of("(;", body);
    if (paren == std::string::npos || text[paren] != '(') continue;
    size_t end = paren;
    while (end > body && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    size_t begin = end;
    while (begin > body && word(text[begin - 1])) --begin;
    if (begin < end) declared.insert(text.substr(begin, end - begin));
  }

  void* lib = dlopen(MORLITH_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    std::fprintf(stderr, "dlopen failed: %s\n", dlerror());
    return 1;
  }
  int failures = 0;
  for (const auto& name : declared) {
    if (!dlsym(lib, name.c_str())) {
      std::fprintf(stderr, "declared but not exported: %s\n", name.c_str());
      ++failures;
    }
  }

  const std::string cmd = std::string("nm -D --defined-only ") + MORLITH_LIBRARY;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return 1;
  char line[1024];
  size_t exported = 0;
  while (std::fgets(line, sizeof line, p)) {
    std::istringstream ls(line);
    std::string addr, kind, name;
    if (!(ls >> addr >> kind >> name)) continue;
    if (kind != "T" && kind != "W" && kind != "D" && kind != "B" && kind != "R") continue;
    ++exported;
    if (!declared.count(name)) {
      std::fprintf(stderr, "exported but not declared: %s\n", name.c_str());
      ++failures;
    }
  }
  pclose(p);
  std::printf("%zu names declared, %zu exported, %d mismatches\n", declared.size(), exported, failures);
  return failures == 0 ? 0 : 1;
}
