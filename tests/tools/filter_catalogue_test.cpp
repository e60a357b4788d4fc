// The generated filter catalogue names every filter of the dispatcher table
// under its family, with every control the row describes.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "morlith/imaging/filter_table.h"
#include "tools/filter_catalogue.h"

namespace filter_catalogue_test {

// Finds filter n's section by its heading "### n. <name>" (n counts from 1, so row n-1 of the
// table) and returns it up to the next "### " heading or the end of the text. For example, n = 3
// looks for "### 3. " followed by the third row's name. An empty result means no heading was
// found.
std::string entry_of(const std::string& md, int32_t n) {
  const std::string head = "### " + std::to_string(n) + ". " + mrl::kFilterTable[n - 1].name + "\n";
  const size_t at = md.find(head);
  if (at == std::string::npos) return "";
  const size_t end = md.find("\n### ", at + head.size());
  return md.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

TEST(FilterCatalogue, NamesEveryFilterWithItsFamilyAndEveryControl) {
  const std::string md = catalogue::markdown(true);
  int32_t covered = 0;
  // Each family must start one past where the previous one ended, starting at 1. So 1..4 then 5..9
  // passes, while 1..4 then 6..9 fails on the second family.
  for (const mrl::FilterFamily& f : mrl::filter_families()) {
    EXPECT_EQ(f.first, covered + 1) << f.name << ": the families tile the table in order";
    covered = f.last;
  }
  // With the tiling checked, the last family's end must be the table's size, so no filter is left
  // without a family.
  EXPECT_EQ(covered, mrl::kFilterNameCount);
  for (int32_t n = 1; n <= mrl::kFilterNameCount; ++n) {
    const mrl::FilterRow& row = mrl::kFilterTable[n - 1];
    const std::string entry = entry_of(md, n);
    // Stops at the first missing entry, since the checks below would only search an empty string.
    ASSERT_FALSE(entry.empty()) << row.name << " has no entry";
    EXPECT_NE(entry.find("Family: "), std::string::npos) << row.name;
    EXPECT_NE(entry.find(catalogue::picture_name(n)), std::string::npos) << row.name;
    for (int32_t i = 0; i < row.about.count; ++i) {
      const mrl::ControlInfo& c = row.about.controls[i];
      // Labels are looked for as a table cell between pipes.
      EXPECT_NE(entry.find(std::string(" | ") + c.label + " | "), std::string::npos)
          << row.name << ": " << c.label;
      // Here a meaning is checked only when the row gives one; EveryControlHasAMeaning requires
      // it.
      if (c.meaning) {
        EXPECT_NE(entry.find(c.meaning), std::string::npos) << row.name << ": " << c.label;
      }
    }
    if (row.about.count == 0) {
      EXPECT_NE(entry.find("No controls"), std::string::npos) << row.name;
    }
  }
}

// Whether `text` says what index n picks: it names the whole number n
// followed by a space (so "1 " is not found in "11 "), gives a span "a..b"
// that holds n, or speaks of "any other value" after naming a smaller index.
bool names_index(const std::string& text, int32_t n) {
  const std::string token = std::to_string(n) + " ";
  // Keeps searching from one past each hit. For n = 1, the "1 " inside "11 " is preceded by a
  // digit and skipped.
  for (size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + 1))
    if (at == 0 || text[at - 1] < '0' || text[at - 1] > '9') return true;
  for (size_t at = text.find(".."); at != std::string::npos; at = text.find("..", at + 2)) {
    // Walks back over the digits before "..", so "3..7" with n = 5 reads lo = 3 and hi = 7 and
    // matches.
    size_t from = at;
    while (from > 0 && text[from - 1] >= '0' && text[from - 1] <= '9') --from;
    // Skips a ".." without a digit on both sides, so stoi always starts at a digit.
    if (from == at || at + 2 >= text.size() || text[at + 2] < '0' || text[at + 2] > '9') continue;
    const int32_t lo = std::stoi(text.substr(from, at - from)), hi = std::stoi(text.substr(at + 2));
    if (lo <= n && n <= hi) return true;
  }
  // Any index above 0 passes when the phrase appears anywhere, so index 0 must be named by number
  // or span.
  return n > 0 && text.find("any other value") != std::string::npos;
}

// Every control of every row says what it does to the picture, and a choice
// list says what each index of its range picks.
TEST(FilterCatalogue, EveryControlHasAMeaning) {
  // Rows are indexed from 0 here, unlike entry_of's numbers.
  for (int32_t n = 0; n < mrl::kFilterNameCount; ++n) {
    const mrl::FilterRow& row = mrl::kFilterTable[n];
    for (int32_t i = 0; i < row.about.count; ++i) {
      const mrl::ControlInfo& c = row.about.controls[i];
      ASSERT_NE(c.meaning, nullptr) << row.name << ": " << c.label;
      const std::string meaning = c.meaning;
      EXPECT_FALSE(meaning.empty()) << row.name << ": " << c.label;
      // Only choice lists have each index from lo to hi checked; other controls only need a
      // non-empty meaning.
      if (c.control != mrl::Control::style1 && c.control != mrl::Control::style2) continue;
      for (int32_t v = c.lo; v <= c.hi; ++v) {
        EXPECT_TRUE(names_index(meaning, v)) << row.name << ": " << c.label << ": " << v;
      }
    }
  }
}

TEST(FilterCatalogue, SaysWhatAFilterNeeds) {
  // false asks for no pictures, which the last check confirms by finding no ".png".
  const std::string md = catalogue::markdown(false);
  struct Case {
    const char* name;
    const char* need;
  };
  const Case cases[] = {
      {"Clip Fill", "an image on the clipboard"},
      {"Distort by Scratch Layer", "the scratch layer, slot 255"},
      {"Copy to Buffer", "work buffer style1"},
      {"Mask Detail", "writes the selection mask"},
      {"Lua Filter", "a file (Script)"},
      {"Backgrounds Nature", "a file (Background)"},
      {"Box Blur", "the current layer and the two filter buffers only"},
  };
  for (const Case& c : cases) {
    int32_t n = 0;
    while (n < mrl::kFilterNameCount && std::string(mrl::kFilterTable[n].name) != c.name) ++n;
    // Reaching the count means the name is not in the table, so entry_of is never asked for a
    // filter past the end.
    ASSERT_LT(n, mrl::kFilterNameCount) << c.name;
    EXPECT_NE(entry_of(md, n + 1).find(c.need), std::string::npos) << c.name;
  }
  EXPECT_EQ(md.find(".png"), std::string::npos) << "no pictures asked for";
}

TEST(FilterCatalogue, MiddleSettingsAreTheMiddleOfEachDescribedRange) {
  const mrl::ControlInfo controls[] = {{mrl::Control::slider2, "a", 0, 1000},
                                       {mrl::Control::style1, "b", 0, 17, mrl::Scaling::raw},
                                       {mrl::Control::style2, "c", 2, 5, mrl::Scaling::raw}};
  const mrl::FilterRow row{"x", nullptr, mrl::about(controls)};
  const catalogue::MiddleSettings m = catalogue::middle_settings(row);
  // The expectations are each range's midpoint rounded down: (0+1000)/2 = 500, (0+17)/2 = 8 and
  // (2+5)/2 = 3.
  EXPECT_EQ(m.slider[0], 500);
  EXPECT_EQ(m.slider[1], 500);
  EXPECT_EQ(m.style1, 8);
  EXPECT_EQ(m.style2, 3);
  EXPECT_EQ(m.flag[0], 0);
}

}  // namespace filter_catalogue_test
