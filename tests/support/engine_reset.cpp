// Every test starts from the engine as it is when the library is loaded: a
// listener frees the page and restores each module-wide state record before
// each test, so no test depends on what an earlier one left behind.
#include <gtest/gtest.h>

#include "morlith.h"
#include "morlith/core/page/alloc.h"
#include "morlith/core/brush/blend_buffers.h"
#include "morlith/core/compositing/blend_modes.h"
#include "morlith/core/brush/brush.h"
#include "morlith/core/page/frame.h"
#include "morlith/core/brush/image_brush.h"
#include "morlith/core/brush/lane_kernels.h"
#include "morlith/core/page/layers.h"
#include "morlith/core/mask/mask.h"
#include "morlith/core/probes/probes.h"
#include "morlith/core/page/random.h"
#include "morlith/core/history/undo.h"
#include "morlith/core/compositing/view.h"
#include "morlith/exchange/clipboard.h"
#include "morlith/exchange/import_buffer.h"
#include "morlith/exchange/sequence_writers.h"
#include "morlith/core/page/page_buffers.h"
#include "morlith/imaging/filters/fill_blocks.h"
#include "morlith/imaging/filters/plugin_blocks.h"
#include "morlith/imaging/inhouse/inhouse_frame.h"
#include "morlith/imaging/script/script_host.h"
#include "morlith/imaging/tools/text_tools.h"
#include "standins/fonts/fonts.h"
#include "standins/clipboard/clipboard.h"
#include "standins/imaging/imaging.h"
#include "standins/movie/movie.h"
#include "standins/pdf/image_pdf.h"
#include "standins/scanner/scanner.h"
#include "standins/scripthost/script_services.h"
#include "standins/system/memory_status.h"
#include "support/threads.h"
#include "standins/window/system_parameters.h"

namespace {

void reset_engine_state() {
  ipltest::use_threads(0);
  mrl::set_alloc_fail_hook(nullptr, nullptr);
  sys_set_memory_status_override(nullptr);
  sw_reset_system_parameters();
  shost_reset();
  scanner_reset();
  sf_set_font_dialog(nullptr, nullptr);
  mrl::reset_script_host();
  IS40_Initialize(nullptr);  // the imaging layer's JPEG coder settings

  // Frees every page plane, the undo steps, the blend buffers and the layer planes.
  MRL_DeleteImage();
  MRL_DeletePaintLayer();
  mrl::free_image_brush();
  mrl::free_rand_array_byte(mrl::g_brush_planes.rand_a);
  mrl::free_rand_array_byte(mrl::g_brush_planes.rand_b);
  mrl::free_rand_array_byte(mrl::g_brush.pix_color_table);
  mrl::free_rand_array_byte(mrl::g_brush.pix_lum_table);
  for (auto& slot : mrl::g_imaging.wrk32) mrl::free_buffer_slot(slot);
  mrl::free_buffer_slot(mrl::g_imaging.tool_src32);
  mrl::free_buffer_slot(mrl::g_imaging.tool_dst32);
  mrl::free_filter_buffers();
  mrl::free_new_rgba();
  mrl::clear_clip_ex2_cache();
  clip_reset();  // the clipboard's content, its failure seams and the X11 back end
  mrl::close_avi();
  mrl::close_gif();
  mrl::g_gif_writer = mrl::GIFWriter{};
  mrl::g_avi_page_width = mrl::g_avi_page_height = 0;
  movie_set_options_chooser(nullptr);
  movie_set_size_limit(0);
  I2PDF_Reset();
  mrl::free_plugin_queue();
  mrl::free_pattern_explorer_cache();

  mrl::g_page = mrl::PageGeometry{};
  {
    // The hidden window is made once, when the library loads.
    const mrl::EngineFrame loaded = mrl::g_frame;
    mrl::g_frame = mrl::EngineFrame{};
    mrl::g_frame.hidden_window = loaded.hidden_window;
    mrl::g_frame.module_instance = loaded.module_instance;
  }
  mrl::g_layers = mrl::LayerTable{};
  mrl::g_mask = mrl::MaskState{};
  mrl::g_undo = mrl::UndoHistory{};
  mrl::g_undo_back = mrl::UndoBackBuffer{};
  mrl::g_dirty = mrl::DirtyRect{};
  mrl::g_view = mrl::ViewState{};
  mrl::g_checker = mrl::TransCheckerColor{};
  mrl::g_brush = mrl::BrushState{};
  mrl::g_tool = mrl::ToolState{};
  mrl::g_blend = mrl::BlendBuffers{};
  mrl::g_blend_modes = mrl::BlendModeParams{};
  mrl::g_imaging = mrl::ImagingBuffers{};
  mrl::g_inhouse = mrl::InHouseFilterState{};
  mrl::g_new_rgba = mrl::NewRGBA{};
  mrl::g_spline = mrl::SplinePoints{};
  mrl::g_text_fonts = mrl::TextFonts{};
  mrl::engine_srand(1);
  mrl::share_engine_random();
  mrl::set_lane_isa(mrl::best_lane_isa());
}

class EngineResetListener : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { reset_engine_state(); }
};

const bool registered = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new EngineResetListener);
  return true;
}();

}  // namespace
