// The font dialog: none on this platform unless the host sets one.
#include "platform/fonts/fonts.h"

namespace {

// The host's dialog and its context, kept for sf_choose_font, with the failure code that
// sf_dialog_error reports.
struct Dialog {
  SfFontDialog run = nullptr;
  void* context = nullptr;
  uint32_t last_error = 0;
};
Dialog g_dialog;

}  // namespace

extern "C" {

void sf_set_font_dialog(SfFontDialog dialog, void* context) {
  g_dialog.run = dialog;
  g_dialog.context = context;
  g_dialog.last_error = 0;
}

int32_t sf_choose_font(SfChooseFont* request) {
  g_dialog.last_error = 0;
  // A request is checked before any dialog runs, so a bad one fails even when no dialog is set.
  if (!request || request->struct_size != sizeof(SfChooseFont) || !request->font) {
    g_dialog.last_error = SF_CDERR_STRUCTSIZE;
    return 0;
  }
  // Without a dialog this reads as a cancel, with error 0.
  if (!g_dialog.run) return 0;
  uint32_t error = 0;
  const int32_t chosen = g_dialog.run(request, &error, g_dialog.context);
  // The dialog's code is kept only when nothing was chosen; a cancel leaves it 0.
  if (!chosen) g_dialog.last_error = error;
  return chosen;
}

uint32_t sf_dialog_error(void) { return g_dialog.last_error; }

}  // extern "C"
