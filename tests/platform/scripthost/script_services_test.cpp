// The script services layer: standard error by default, the application's
// handlers when set, and the Escape press remembered until one poll.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scripthost/script_services.h"

namespace {

TEST(ScriptServices, DefaultsWriteToStandardError) {
  testing::internal::CaptureStderr();
  shost_message_box("Something failed", "Lua Script Error");
  shost_message_box(nullptr, nullptr);
  shost_output_debug_string("trace");
  shost_output_debug_string(nullptr);
  // A message box prints its title in brackets, a space, the text and a newline, with null title
  // and text printed as empty. Debug strings go out as given with no newline, and null adds
  // nothing.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[Lua Script Error] Something failed\n[] \ntrace");
}

TEST(ScriptServices, HandlersReceiveTheTextsUntilReset) {
  std::vector<std::string> seen;
  shost_set_message_box_handler(
      [](const char* text, const char* title, void* ctx) {
        // ctx is the &seen passed below. A null title reaches the handler as an empty string,
        // hence the expected "|a".
        static_cast<std::vector<std::string>*>(ctx)->push_back(std::string(title) + "|" + text);
      },
      &seen);
  shost_set_debug_output_handler(
      [](const char* text, void* ctx) { static_cast<std::vector<std::string>*>(ctx)->push_back(text); },
      &seen);
  shost_message_box("a", nullptr);
  shost_output_debug_string("b");
  EXPECT_EQ(seen, (std::vector<std::string>{"|a", "b"}));
  // The reset drops both handlers, so "c" goes back to standard error and seen keeps its two
  // entries.
  shost_reset();
  testing::internal::CaptureStderr();
  shost_output_debug_string("c");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "c");
  EXPECT_EQ(seen.size(), 2u);
}

TEST(ScriptServices, AnEscapePressIsReportedByOnePoll) {
  EXPECT_EQ(shost_escape_pressed(), 0);
  shost_note_escape_pressed();
  // A second press before a poll does not add up: one poll reports it and the next sees nothing.
  shost_note_escape_pressed();
  EXPECT_EQ(shost_escape_pressed(), 1);
  EXPECT_EQ(shost_escape_pressed(), 0);
  shost_note_escape_pressed();
  // The reset also clears a press that no poll has read yet.
  shost_reset();
  EXPECT_EQ(shost_escape_pressed(), 0);
}

}  // namespace
