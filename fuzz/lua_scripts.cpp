// Filter scripts under the run's budget: any text run as "Lua Filter" on a
// small page, with a small budget so that every input ends in milliseconds.
// The libraries that reach the machine (files, programs, modules, the debug
// library) are taken away first, so that no mutated script can touch the
// machine the fuzzer runs on; everything the host adds (the pixel, mask and
// painting functions, flush and merge, the loaders, the pattern functions,
// the budget) stays.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "fuzz_target.h"
#include "morlith.h"
#include "morlith/imaging/script/script_budget.h"
#include "morlith/imaging/script/script_host.h"
#include "platform/scripthost/script_services.h"

namespace fuzz {

namespace {

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

const char kPrologue[] =
    "os = nil io = nil package = nil debug = nil require = nil dofile = nil loadfile = nil module = nil "
    "print = function() end\n";

struct Page {
  std::string dir, script;
  Page() {
    dir = "/tmp/mrl_fuzz_lua_" + std::to_string(getpid()) + "/";
    std::filesystem::create_directories(dir + "scripts");
    script = dir + "filter.lua";
    MRL_SetStartDir(dir.c_str());
    MRL_CreateImage(nullptr, 8, 6, 16, 0);
    MRL_CreateLayer(1, 8, 6);
    MRL_SetLayer(1);
    MRL_Clear(120, 60, 30, 200);
    MRL_IPLAllocSrcBuffer32();
    MRL_IPLAllocDstBuffer32();
    shost_set_message_box_handler([](const char*, const char*, void*) {}, nullptr);
    shost_set_debug_output_handler([](const char*, void*) {}, nullptr);
    mrl::set_script_limits({200000, 2000, uint64_t(32) << 20});
  }
};

}  // namespace

std::vector<Bytes> seeds() {
  return {
      text("for y = 0, height - 1 do for x = 0, width - 1 do local r, g, b = get_rgb(x, y) "
           "set_rgb(x, y, 1 - r, g * sliderVal1, b) end end"),
      text("single_buffer(true) set_hsv(1, 1, 200, 0.5, 0.5) local h, s, v = get_hsv(1, 1) flush() "
           "merge(MERGE_MULTIPLY, 0.5) set_mask(2, 2, 1.5) print(get_mask(2, 2))"),
      text("paint_open(7) paint_stroke_start(1, 2) paint_stroke_pos(3, 4, 5) paint_stroke_stop() "
           "paint_brush_color(1, 0.5, 0) paint_filter('Box Blur', 1, 2) paint_close()"),
      text("local t = {} for w in ('a b  c,d'):gmatch('%a+') do t[#t + 1] = w end "
           "local s = ('x = 1, y = 2'):gsub('(%w+) = (%w+)', '%2 = %1') "
           "print(s:find('%d'), s:match('^(%w+)'), ('f(a(b))'):find('%b()'))"),
      text("local co = coroutine.wrap(function() for i = 1, 10 do coroutine.yield(i) end end) "
           "local ok = pcall(function() while true do co() end end) "
           "local f = loadstring('return 1 + ' .. bit_and(6, 3)) print(f(), select('#', pcall(error)))"),
      text("while true do end"),
      text("local t = {} for i = 1, 1e9 do t[i] = string.rep('x', i) end"),
  };
}

void run_one(const uint8_t* data, size_t size) {
  static Page page;
  {
    std::FILE* f = std::fopen(page.script.c_str(), "wb");
    if (!f) return;
    std::fputs(kPrologue, f);
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  mrl::ScriptFilterArgs args;
  args.path = page.script.c_str();
  args.variant = 3;
  for (int32_t& s : args.slider) s = 500;
  mrl::run_script_filter(args);
}

}  // namespace fuzz
