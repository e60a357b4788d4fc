// Measures what each element of an effect script costs at the values that
// make it dearest, single-threaded, and prints the table: the cost the
// script budget charges now (element_costs.cpp), the cost measured, and the
// values that gave it. With --rows it prints the measured costs as rows for
// element_costs.cpp.
//
// Every value index (3..19) is tried from 0 to +-1 000 000: all values at
// one magnitude, each value alone at the largest, and seeded mixtures. The
// candidates are timed on a 128 x 128 picture; the three dearest are timed
// again on 32 x 32 and 512 x 512 pictures, which give the cost a pixel and
// the fixed part of an element.
//   morlith_effect_costs [--rows]
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "libraries/vxl/vxl.h"
#include "libraries/vxl/scripts/script.h"
#include "platform/threads/parallel.h"

namespace {

using vxl::Element;
using vxl::kValueCount;

double cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

std::vector<uint8_t> seeded_picture(int32_t w, int32_t h) {
  std::vector<uint8_t> px(size_t(w) * h * 4);
  std::mt19937 gen(1234);
  for (uint8_t& b : px) b = uint8_t(gen());
  return px;
}

// Seconds of CPU the element takes on a w x h picture: the least of `reps` runs.
double seconds_of(const Element& e, int32_t w, int32_t h, int reps) {
  const std::vector<uint8_t> start = seeded_picture(w, h);
  double best = 1e30;
  for (int r = 0; r < reps; ++r) {
    std::vector<uint8_t> px = start;
    const double t0 = cpu_seconds();
    if (e.op == vxl::Op::Effect) {
      vxl::apply_effect(e.effect, e.values, px.data(), w, h);
    } else {
      vxl::Script s;
      s.width = w;
      s.height = h;
      s.elements = {e};
      vxl::render_script(s, px.data());
    }
    best = std::min(best, cpu_seconds() - t0);
  }
  return best;
}

// A drawing element covering the whole picture at its dearest.
Element drawing(vxl::Op op, int32_t w, int32_t h) {
  Element e{};
  e.op = op;
  e.c0 = {10, 200, 90, 128};
  e.c1 = {250, 20, 40, 200};
  const int32_t n[6] = {w / 2, h / 2, w, h, 1000000, 0};
  switch (op) {
    case vxl::Op::Rect:
      e.n[0] = -1;
      e.n[1] = -1;
      e.n[2] = w + 1;
      e.n[3] = h + 1;
      break;
    case vxl::Op::Noise:
      e.n[0] = 7;
      e.n[1] = 255;
      break;
    default:
      std::memcpy(e.n, n, sizeof n);
      break;
  }
  return e;
}

std::vector<std::vector<int32_t>> value_candidates(int32_t effect) {
  std::vector<std::vector<int32_t>> out;
  std::vector<int32_t> defaults(kValueCount);
  vxl::effect_defaults(effect, defaults.data());
  out.push_back(defaults);
  for (int32_t v : {10, 100, 1000, 10000, 100000, 1000000, -1000, -1000000}) {
    std::vector<int32_t> all = defaults;
    for (int i = VXL_FIRST_VALUE; i <= VXL_LAST_VALUE; ++i) all[size_t(i)] = v;
    out.push_back(all);
  }
  for (int i = VXL_FIRST_VALUE; i <= VXL_LAST_VALUE; ++i)
    for (int32_t base : {0, 1000}) {
      std::vector<int32_t> one = defaults;
      if (base)
        for (int k = VXL_FIRST_VALUE; k <= VXL_LAST_VALUE; ++k) one[size_t(k)] = base;
      one[size_t(i)] = 1000000;
      out.push_back(one);
    }
  const int32_t picks[] = {0, 1, 2, 10, 100, 255, 1000, 10000, 100000, 1000000, -1, -1000, -1000000};
  std::mt19937 gen(uint32_t(effect) * 7919u + 17u);
  for (int r = 0; r < 24; ++r) {
    std::vector<int32_t> mix = defaults;
    for (int i = VXL_FIRST_VALUE; i <= VXL_LAST_VALUE; ++i) mix[size_t(i)] = picks[gen() % std::size(picks)];
    out.push_back(mix);
  }
  return out;
}

std::string values_text(const Element& e) {
  if (e.op != vxl::Op::Effect) return "";
  std::string s;
  for (int i = VXL_FIRST_VALUE; i <= VXL_LAST_VALUE; ++i)
    if (e.values[i]) s += std::to_string(i) + "=" + std::to_string(e.values[i]) + " ";
  return s;
}

struct Measured {
  vxl::ElementCost cost;
  std::string values;
};

// The element's dearest cost over its candidates.
Measured measure(const vxl::CostRow& row) {
  std::vector<Element> candidates;
  if (row.op != vxl::Op::Effect) {
    candidates.push_back(drawing(row.op, 0, 0));
  } else {
    for (const auto& v : value_candidates(row.effect)) {
      Element e{};
      e.op = vxl::Op::Effect;
      e.effect = row.effect;
      std::copy(v.begin(), v.end(), e.values);
      candidates.push_back(e);
    }
  }
  std::vector<std::pair<double, size_t>> screened;
  for (size_t i = 0; i < candidates.size(); ++i) {
    Element e = candidates[i];
    if (e.op != vxl::Op::Effect) e = drawing(e.op, 128, 128);
    screened.push_back({seconds_of(e, 128, 128, 1), i});
  }
  std::sort(screened.rbegin(), screened.rend());
  Measured m;
  const double small_px = 32.0 * 32, large_px = 512.0 * 512;
  for (size_t k = 0; k < std::min<size_t>(3, screened.size()); ++k) {
    Element small = candidates[screened[k].second], large = small;
    if (small.op != vxl::Op::Effect) {
      small = drawing(small.op, 32, 32);
      large = drawing(large.op, 512, 512);
    }
    const double cs = seconds_of(small, 32, 32, 5), cl = seconds_of(large, 512, 512, 3);
    const double per_pixel = std::max((cl - cs) / (large_px - small_px), cl / large_px);
    const double fixed = std::max(0.0, cs - per_pixel * small_px);
    const auto ps = uint32_t(per_pixel * 1e12 + 0.5), ns = uint32_t(fixed * 1e9 + 0.5);
    if (ps > m.cost.ps_per_pixel) {
      m.cost.ps_per_pixel = ps;
      m.values = values_text(large);
    }
    m.cost.fixed_ns = std::max(m.cost.fixed_ns, ns);
  }
  return m;
}

const char* op_name(vxl::Op op) {
  switch (op) {
    case vxl::Op::Fill:
      return "Fill";
    case vxl::Op::Rect:
      return "Rect";
    case vxl::Op::Ellipse:
      return "Ellipse";
    case vxl::Op::Linear:
      return "Linear";
    case vxl::Op::Radial:
      return "Radial";
    case vxl::Op::Noise:
      return "Noise";
    case vxl::Op::Effect:
      return "Effect";
  }
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  const bool rows = argc > 1 && std::strcmp(argv[1], "--rows") == 0;
  par::set_max_threads(1);
  if (!rows)
    std::printf(
        "| element | number | charged ps/pixel | charged fixed ns | measured ps/pixel | measured fixed ns "
        "| 4096 x 4096 s | dearest values |\n|---|---|---|---|---|---|---|---|\n");
  for (const vxl::CostRow& row : vxl::cost_table()) {
    const Measured m = measure(row);
    if (rows) {
      std::printf("    {\"%s\", Op::%s, %d, {%u, %u}},\n", row.name, op_name(row.op), row.effect,
                  m.cost.ps_per_pixel, m.cost.fixed_ns);
    } else {
      std::printf("| %s | %d | %u | %u | %u | %u | %.2f | %s |\n", row.name, row.effect,
                  row.cost.ps_per_pixel, row.cost.fixed_ns, m.cost.ps_per_pixel, m.cost.fixed_ns,
                  double(m.cost.ps_per_pixel) * 4096.0 * 4096.0 * 1e-12, m.values.c_str());
    }
    std::fflush(stdout);
  }
  return 0;
}
