// Writes the hostile inputs the reading exports are measured on into a
// folder, one file each, and lists them with the driver exports that read
// them (one "export file" line each): the image files of the tests'
// reproducers (hostile_files.h) through every reading export, effect-script
// files whose elements cost minutes, and filter scripts that never end or
// reach past the host.
// scripts/hostile_costs.sh runs the read driver on each under
// /usr/bin/time -v.
//   morlith_hostile_files <folder>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "support/hostile_files.h"

namespace {

std::string repeated(const std::string& head, const std::string& line, int n) {
  std::string s = head;
  for (int i = 0; i < n; ++i) s += line;
  return s;
}

struct Text {
  const char* exp;
  std::string name, text;
};

std::vector<Text> scripts() {
  std::string points = "effect 43";
  for (int i = 3; i <= 19; ++i) points.append(" ").append(std::to_string(i)).append("=1000");
  points.append("\n");
  return {
      {"effect", "fx_points_1020x.fx", repeated("mrlfx 1\nsize 1024 1024\n", points, 1020)},
      {"effect", "fx_rotations_60x.fx", repeated("mrlfx 1\nsize 4096 4096\n", "effect 51 3=10\n", 60)},
      {"effect", "fx_trees_on_a_pixel.fx", repeated("mrlfx 1\nsize 1 1\n", "effect 58 4=100000\n", 10000)},
      {"effect", "fx_shipped_size.fx", repeated("mrlfx 1\nsize 128 128\n", "effect 55 10=2\n", 4)},
      {"lua", "lua_endless_loop.lua", "while true do end\n"},
      {"lua", "lua_caught_loop.lua", "while true do pcall(function() while true do end end) end\n"},
      {"lua", "lua_backtracking_gsub.lua", "local s = string.rep('a', 3000) s:gsub('.-.-.-b', '')\n"},
      {"lua", "lua_finalizer_loop.lua",
       "local p = newproxy(true) getmetatable(p).__gc = function() while true do end end p = nil "
       "collectgarbage()\n"},
      {"lua", "lua_per_pixel.lua",
       "for y = 0, height - 1 do for x = 0, width - 1 do local r, g, b = get_rgb(x, y) "
       "set_rgb(x, y, 1 - r, 1 - g, 1 - b) end end\n"},
  };
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  const std::string dir = std::string(argv[1]) + "/";
  for (const auto& f : hostile_files::reproducers()) {
    std::ofstream(dir + f.name, std::ios::binary)
        .write(reinterpret_cast<const char*>(f.bytes.data()), std::streamsize(f.bytes.size()));
    for (const char* exp :
         {"raw", "import", "read", "rgb24", "rgba32", "raw_old", "thumbnail", "webpic", "dpi", "png_size"})
      std::printf("%s %s\n", exp, f.name.c_str());
  }
  for (const Text& t : scripts()) {
    std::ofstream(dir + t.name, std::ios::binary) << t.text;
    std::printf("%s %s\n", t.exp, t.name.c_str());
  }
  return 0;
}
