/*
 * Builds the filter catalogue's Markdown page and its test picture from the dispatcher's filter
 * table and family list. markdown walks rows 1 to kFilterNameCount, opens a family heading at each
 * family's first row, and uses the helpers above it to turn each row's control descriptions and
 * needs bits into a needs line and a controls table. picture_name and middle_settings give the
 * file name and dialog values of each row's picture, so the page's image links match the files the
 * picture maker writes. Control enumerators serve as array indexes, so their order must match the
 * name list and the slider array.
 */
#include "tools/filter_catalogue.h"

#include <cstdio>
#include <string>

namespace catalogue {

namespace {

const char* control_name(mrl::Control c) {
  // Indexed by the Control enumerator's value, so this list must keep the enumerator order, and
  // every Control value has to fall within these 16 names.
  static const char* const kNames[] = {"slider1", "slider2", "slider3", "slider4", "slider5", "slider6",
                                       "style1",  "style2",  "flag1",   "flag2",   "flag3",   "flag4",
                                       "flag5",   "flag6",   "colour",  "path"};
  return kNames[static_cast<int>(c)];
}

// What the block makes of the raw value.
std::string scaling_text(const mrl::ControlInfo& c) {
  // Path and colour controls are described by their kind alone; their scaling field is not
  // consulted.
  switch (c.control) {
    case mrl::Control::path: return "the path argument";
    case mrl::Control::colour: return "red, green, blue, 0..255 each";
    default: break;
  }
  switch (c.scaling) {
    case mrl::Scaling::raw: return "as passed";
    case mrl::Scaling::pct: return "x 0.1 (percent)";
    case mrl::Scaling::fraction: return "x 0.001";
  }
  return "";
}

std::string range_text(const mrl::ControlInfo& c) {
  if (c.control == mrl::Control::path) return "a file";
  if (c.control == mrl::Control::colour) return "0..255";
  // Flags show as 0 or 1 whatever their lo and hi say; sliders and styles print their described
  // range, such as 0..1000.
  if (c.control >= mrl::Control::flag1 && c.control <= mrl::Control::flag6) return "0 or 1";
  return std::to_string(c.lo) + ".." + std::to_string(c.hi);
}

// Markdown table cells hold no bar.
std::string cell(std::string s) {
  // Each bar becomes backslash-bar, and the search resumes two bytes on, past the inserted pair,
  // so the same bar is never found again: "a|b" becomes "a\|b".
  for (size_t i = 0; (i = s.find('|', i)) != std::string::npos; i += 2) s.replace(i, 1, "\\|");
  return s;
}

std::string needs_text(const mrl::FilterRow& row) {
  std::string out;
  // Joins entries with "; ", path controls first, then one per needs bit in this fixed order.
  auto add = [&](const std::string& what) { out += (out.empty() ? "" : "; ") + what; };
  for (int32_t i = 0; i < row.about.count; ++i)
    if (row.about.controls[i].control == mrl::Control::path)
      add(std::string("a file (") + row.about.controls[i].label + ") as the path argument");
  if (row.needs & mrl::kNeedsWorkBuffer) add("work buffer style1, kept between runs");
  if (row.needs & mrl::kNeedsClipboard) add("an image on the clipboard");
  if (row.needs & mrl::kNeedsScratchLayer) add("the scratch layer, slot 255");
  if (row.needs & mrl::kWritesMask) add("writes the selection mask, not the layer");
  return out.empty() ? "the current layer and the two filter buffers only" : out;
}

const mrl::FilterFamily* family_of(int32_t row) {
  // Returns the first family whose inclusive first..last range holds the 1-based row, or null when
  // none does, which the page prints as family "none".
  for (const mrl::FilterFamily& f : mrl::filter_families())
    if (row >= f.first && row <= f.last) return &f;
  return nullptr;
}

std::string anchor(const char* family) {
  std::string a = "family-";
  // Letters and digits are kept, capitals lowered, and any run of other characters becomes one
  // hyphen; the prefix already ends in a hyphen, so a leading space adds none: "Nature & Light"
  // gives "family-nature-light".
  for (const char* p = family; *p; ++p) {
    const char c = *p;
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) a += c;
    else if (c >= 'A' && c <= 'Z') a += static_cast<char>(c - 'A' + 'a');
    else if (a.back() != '-') a += '-';
  }
  return a;
}

}  // namespace

std::string picture_name(int32_t row) {
  char name[32];
  // Three-digit zero padding keeps the names sorting in row order: row 7 gives "filter-007.png".
  std::snprintf(name, sizeof name, "filter-%03d.png", row);
  return name;
}

MiddleSettings middle_settings(const mrl::FilterRow& row) {
  MiddleSettings m;
  for (int32_t i = 0; i < row.about.count; ++i) {
    const mrl::ControlInfo& c = row.about.controls[i];
    // Half the span is added to lo, rounding toward lo: 0..1000 gives 500, -100..100 gives 0, 1..4
    // gives 2.
    const int32_t mid = c.lo + (c.hi - c.lo) / 2;
    const int32_t k = static_cast<int32_t>(c.control);
    // Sliders are the first six enumerators, so the enumerator value is the slider index; flag,
    // colour and path controls leave the defaults alone.
    if (c.control <= mrl::Control::slider6) m.slider[k] = mid;
    else if (c.control == mrl::Control::style1) m.style1 = mid;
    else if (c.control == mrl::Control::style2) m.style2 = mid;
  }
  return m;
}

std::string markdown(bool pictures) {
  std::string md;
  md += "# Filter catalogue {#filters}\n\n";
  md += "The ";
  md += std::to_string(mrl::kFilterNameCount);
  md +=
      " names MRL_IPLImageProcess runs, in the order the dispatcher compares them, by family. "
      "This page is generated from the dispatcher's table (`morlith/imaging/filter_names.cpp` and the "
      "control descriptions of its rows); a name is compared byte for byte, case-sensitive.\n\n"
      "Each control is one of MRL_IPLImageProcess's values: `slider1`..`slider6` (the dialog's sliders, "
      "0..1000), `style1`, `style2` (indexes of choice lists), `flag1`..`flag6` (check boxes; set when "
      "the low byte is 1), `colour` (red, green, blue) and `path`. The range is what the dialog offers; "
      "the scaling is what the filter makes of the value (\"x 0.1\": 500 is 50 %). Values a filter does "
      "not list are not read. A meaning speaks of the value after its scaling: where it says \"50 keeps "
      "it\" of a slider scaled x 0.1, the raw value is 500. Every filter needs the current layer and the "
      "two filter buffers (MRL_IPLAllocSrcBuffer32, MRL_IPLAllocDstBuffer32) and works through the mask "
      "and texture coverage.\n\n";
  if (pictures)
    md += std::string("Each picture shows the filter's effect on this test picture (") +
          std::to_string(kPictureSide) + " x " + std::to_string(kPictureSide) +
          " pixels, fading out at its right edge) with every slider and "
          "style at the middle of its range, the flags clear, the colour (230, 120, 30) and variant 1; "
          "a path control gets the first of the engine's own effect files of its kind, the scratch "
          "layer holds the test picture, the clipboard is empty.\n\n![The test picture](" +
          kTestPictureName + ")\n\n";
  md += "## Families\n\n";
  for (const mrl::FilterFamily& f : mrl::filter_families())
    md += "- [" + std::string(f.name) + "](@ref " + anchor(f.name) + "): " +
          std::to_string(f.last - f.first + 1) + " filters\n";
  md += "\n";
  for (int32_t n = 1; n <= mrl::kFilterNameCount; ++n) {
    const mrl::FilterRow& row = mrl::kFilterTable[n - 1];
    const mrl::FilterFamily* fam = family_of(n);
    // A family heading opens only at the family's first row, so a family's rows must be contiguous
    // for the family list's links to land on their entries.
    if (fam && fam->first == n) md += "## " + std::string(fam->name) + " {#" + anchor(fam->name) + "}\n\n";
    md += "### " + std::to_string(n) + ". " + row.name + "\n\n";
    md += "Family: " + std::string(fam ? fam->name : "none") + ". Needs: " + needs_text(row) + ".";
    // A row without a block still gets its full entry, marked as running nothing.
    if (!row.block) md += " Not built: the name runs nothing.";
    md += "\n\n";
    if (row.about.count == 0) {
      md += "No controls: the filter reads none of the dialog's values.\n\n";
    } else {
      md += "| control | label | range | scaling | meaning |\n|---|---|---|---|---|\n";
      for (int32_t i = 0; i < row.about.count; ++i) {
        const mrl::ControlInfo& c = row.about.controls[i];
        md += std::string("| `") + control_name(c.control) + "` | " + cell(c.label) + " | " + range_text(c) +
              " | " + scaling_text(c) + " | " + cell(c.meaning ? c.meaning : "") + " |\n";
      }
      md += "\n";
    }
    if (pictures) md += "![" + std::string(row.name) + "](" + picture_name(n) + ")\n\n";
  }
  return md;
}

std::vector<uint8_t> test_picture() {
  const int32_t s = kPictureSide;
  std::vector<uint8_t> px(static_cast<size_t>(s) * s * 4);
  // Pixels are RGBA in row order, four bytes each; on the 96-pixel side alpha holds 255 through
  // column 79, then falls from 255 at column 80 to 0 at column 95.
  for (int32_t y = 0; y < s; ++y)
    for (int32_t x = 0; x < s; ++x) {
      uint8_t* p = &px[(static_cast<size_t>(y) * s + x) * 4];
      // The middle third of each side is a flat square; outside it red ramps with x, green with y,
      // and blue alternates in 8-pixel stripes.
      const bool square = x >= s / 3 && x < 2 * s / 3 && y >= s / 3 && y < 2 * s / 3;
      const bool stripe = (x / 8) % 2 == 0;
      p[0] = static_cast<uint8_t>(square ? 30 : x * 255 / s);
      p[1] = static_cast<uint8_t>(square ? 40 : y * 255 / s);
      p[2] = static_cast<uint8_t>(square ? 90 : (stripe ? 230 : 40));
      // The right edge fades out, so alpha handling shows.
      p[3] = static_cast<uint8_t>(x < s - 16 ? 255 : (s - 1 - x) * 255 / 15);
    }
  return px;
}

}  // namespace catalogue
