// Effect-script files: the parser over any text, and the render of what it
// accepts while the picture and the work stay small.
#include <string>
#include <vector>

#include "fuzz_target.h"
#include "libraries/vxl/scripts/script.h"

namespace fuzz {

namespace {

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

}  // namespace

std::vector<Bytes> seeds() {
  return {
      text("mrlfx 1\nsize 64 64\nfill #000000\nellipse 32 32 24 24 #FFFFFF 6\neffect 51 3=45 4=100\n"),
      text("mrlfx 1\n// a bar\nsize 8 6\nfill #0000FF\nrect 1 1 3 3 #FF0000\nrect 0 5 8 6 #FFFFFF80\n"),
      text("mrlfx 1\nsize 32 16\nlinear 0 0 31 15 #102030 #F0E0D0\nradial 16 8 9 #00000000 #FFFFFFFF\n"
           "noise 7 40\neffect 6 3=90 4=2 5=2\neffect 13 3=4 4=2 5=1 6=1 9=1\neffect 49 5=2 6=1\n"),
  };
}

void run_one(const uint8_t* data, size_t size) {
  vxl::Script s;
  if (!vxl::parse_script(std::string(reinterpret_cast<const char*>(data), size), s)) return;
  // Renders that cost more than about 20 ms are left out, so the target
  // tries many inputs a second.
  uint64_t work = 0;
  for (const vxl::Element& e : s.elements) work += vxl::element_work(e, s.width, s.height);
  if (uint64_t(s.width) * uint64_t(s.height) > (1u << 16) || work > 20'000'000) return;
  std::vector<uint8_t> px(size_t(s.width) * size_t(s.height) * 4);
  vxl::render_script(s, px.data());
}

}  // namespace fuzz
