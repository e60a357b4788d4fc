// Prints the reference of the filter names as Markdown: every name in
// dispatch order, whether it runs, and what the dialog's controls mean to its
// block, read from the dispatcher table's control descriptions.
//   morlith_filter_reference > filters.md
#include <cstdio>

#include "morlith/imaging/filter_table.h"

namespace {

const char* control_name(mrl::Control c) {
  static const char* const kNames[] = {"slider1", "slider2", "slider3", "slider4", "slider5", "slider6",
                                       "style1",  "style2",  "flag1",   "flag2",   "flag3",   "flag4",
                                       "flag5",   "flag6",   "colour",  "path"};
  return kNames[static_cast<int>(c)];
}

const char* scaling_name(mrl::Scaling s) {
  switch (s) {
    case mrl::Scaling::raw: return "as passed";
    case mrl::Scaling::pct: return "x 0.1";
    case mrl::Scaling::fraction: return "x 0.001";
  }
  return "";
}

}  // namespace

int main() {
  std::printf("# Filter names\n\n| # | name | runs | controls |\n|---|---|---|---|\n");
  int n = 0;
  for (const mrl::FilterRow& row : mrl::filter_rows()) {
    std::printf("| %d | %s | %s | ", ++n, row.name, row.block ? "yes" : "no");
    for (int32_t i = 0; i < row.about.count; ++i) {
      const mrl::ControlInfo& c = row.about.controls[i];
      std::printf("%s`%s` \"%s\" %d..%d %s", i ? "; " : "", control_name(c.control), c.label, c.lo,
                  c.hi, scaling_name(c.scaling));
    }
    std::printf(" |\n");
  }
  return 0;
}
