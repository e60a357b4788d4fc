// Brush state: the planes made with the page (grain patterns, brush shape),
// the shape cache, the random byte tables and the brush and tool values.
#pragma once

#include <cstdint>
#include <string>

namespace mrl {

constexpr int32_t kGrainPatterns = 20;
constexpr int32_t kGrainMargin = 25;    // extra rows and columns for the dab's 0..24 offsets
constexpr int32_t kScaleMapSize = 999;  // entries of the scale map
constexpr int32_t kRandArrayLength = 1000000;

// A random byte table with the parameters it was built from.
struct RandArrayByte {
  uint8_t* data = nullptr;
  int32_t modulus = 0;
  int32_t seed = 0;
  int32_t length = 0;
};

// Byte i of a table, wrapping around its length so that no read leaves it;
// 0 for a table without data.
inline uint8_t rand_byte_at(const RandArrayByte& t, int64_t i) {
  if (!t.data || t.length <= 0) return 0;
  i %= t.length;
  if (i < 0) i += t.length;
  return t.data[i];
}

// Picture behind the current brush shape; the picture is freed with the page,
// its recorded size, path and rotation stay.
struct BrushShapeCache {
  uint8_t* picture = nullptr;  // RGBA32, width x height
  int32_t width = 0;
  int32_t height = 0;
  std::string path;      // the file the picture came from, any length
  int32_t rotation = 0;  // degrees already applied to the picture
  uint64_t generation = 0;  // bumped whenever the picture changes or goes
};

struct BrushPlanes {
  uint8_t* grain[kGrainPatterns] = {};  // (N + 25)^2 bytes each, row stride N
  uint16_t* shape = nullptr;            // N x N, row stride N
  BrushShapeCache shape_cache;
  RandArrayByte rand_a;  // 1,000,000 bytes, modulus 255
  RandArrayByte rand_b;  // 1,000,000 bytes, modulus 254
};

// The dab mix code with its amount; shift is the bit-reduction count of code 295.
struct MixMode {
  int32_t code = 0;
  int32_t amount = 0;
  int32_t inverse = 0;  // 256 - amount
  int32_t shift = 0;      // trunc((amount - 127) / 127 x 16)
};

// The four bank colours, stored channel by channel.
struct ColorBanks {
  uint16_t red[4] = {};
  uint16_t green[4] = {};
  uint16_t blue[4] = {};
  uint16_t alpha[4] = {};
};

// Where the dab's top-left pixel reads its grain: a pattern and a byte offset
// into it. Kept as an index so it cannot dangle when the patterns are made
// anew with the page; pattern -1 means no pattern has been picked since.
struct GrainPosition {
  int32_t pattern = -1;
  int64_t offset = 0;
};

struct BrushState {
  uint16_t color[4] = {};  // red, green, blue, alpha
  ColorBanks banks;
  int32_t size = 0;
  int32_t scaled_size = 0;
  int32_t scale_map[kScaleMapSize] = {};
  int32_t density_threshold = 0;  // density - 1
  int32_t opacity = 0;            // percent
  int32_t opacity_factor = 0;     // trunc(percent x 1.28)
  int32_t color_vary = 0;
  int32_t color_lock = 0, blob_lock = 0;  // the alpha lock is alpha_locked below
  int32_t alpha_level = 0;  // 0 or less = off
  int32_t solid_brush_mode = 0, image_brush_mode = 0;
  int32_t rotate_mode = 0;
  int32_t rotate_angle = 0;
  float rotate_radians = 0.0f, rotate_sin = 0.0f, rotate_cos = 0.0f;
  int32_t blend_strength = 0, blend_complement = 0;
  int32_t primary_strength = 0, primary_complement = 0;
  uint8_t remix = 0;
  MixMode mix;
  int32_t pix_color_vary = 0;
  RandArrayByte pix_color_table;  // 3 x N bytes, modulus 1000
  int32_t pix_lum_vary = 0;
  RandArrayByte pix_lum_table;  // 3 x N bytes, modulus 256
  uint8_t tracing = 0;
  uint8_t alpha_locked = 0;  // global alpha lock (MRL_SetAlphaLocked); read by the paint-layer merge
  // One-shot flags for the next dab; the mask-maker flag lives with the mask.
  uint8_t blend_disabled = 0;
  uint8_t erase = 0;
  int32_t grain_countdown = 0;
  GrainPosition grain_pos;
  int32_t shape_blur = 0;  // 0 = none; 1..100 blurs loaded shapes
};

// The 16 values of MRL_SetTool in argument order. Values 6, 8, 9 and 10 live
// in BrushState; the two paths are used only during the call and not kept.
struct ToolState {
  float shape_factor = 0.0f;
  int32_t grain_cell_size = 0;
  int32_t grain_cell_threshold = 0;
  int32_t grain_pixel_threshold = 0;
  uint8_t edge_softness = 0;
  int32_t grain_interval = 0;
  uint8_t primary_priming = 0;  // accepted, unused
  uint8_t alpha_invert = 0;
  uint8_t square_draw = 0;  // accepted, unused
  int32_t shape_rotation = 0;
};

extern BrushPlanes g_brush_planes;
extern BrushState g_brush;
extern ToolState g_tool;

// Rebuilds a table unless its length, modulus and seed already match.
void make_rand_array_byte(RandArrayByte& table, int32_t modulus, int32_t length);
void free_rand_array_byte(RandArrayByte& table);

// Frees the grain patterns, the brush shape and the shape cache's picture.
void free_brush_page_planes();
// The bytes of the dab planes made with a page of dab size n: the grain
// patterns, the brush shape and one blend buffer.
uint64_t dab_plane_bytes(int32_t n);
// Allocates the grain patterns (undo-reducing) and the brush shape (direct);
// false when the brush shape could not be allocated, or (with nothing asked
// for) when the dab planes together pass the allocation limit.
bool alloc_brush_page_planes(int32_t n);

// ---- brush state (brush_state.cpp; the one-value settings are in brush_settings.h) ----
void set_color(int32_t r, int32_t g, int32_t b);
void set_color16(int32_t r, int32_t g, int32_t b);
void set_color_banks(const int32_t rgb[12]);
// Size and scaled size; clamped to 0..min(N, 999); identity scale map.
void set_size(int32_t size);
void set_scale_size(int32_t n);
void set_rotate_brush_mode(int32_t flag, int32_t degrees);
void set_mix_mode(int32_t code, int32_t amount);
// Largest size the shape plane and the scale map can hold.
int32_t max_brush_size();

// ---- grain (grain.cpp) ----
// First byte of the current grain position, or null when there is none.
const uint8_t* grain_position_pointer();
// True when the grain position is the first byte of pattern k.
bool grain_at_pattern_start(int32_t k);
// Builds the 20 random grain patterns from arrays A and B (cell size c > 0).
void build_grain_patterns();
// Replaces the patterns with windows of a grey picture or effect script.
void build_grain_texture(const char* path);
// Fills the patterns from a W x H grey plane.
void fill_grain_from_grey(const uint8_t* grey, int32_t w, int32_t h);

// ---- brush shape (brush_shape.cpp) ----
void set_brush_shape(const char* path, int32_t rotation);
void set_brush_shape_original(const char* path, int32_t rotation);
void unload_brush_shape();
// Forgets which shape the plane holds, so the next build runs in full.
void invalidate_brush_shape();

// ---- tool (tool.cpp) ----
void set_tool(float shape_factor, int32_t cell_size, int32_t cell_threshold,
              int32_t pixel_threshold, int32_t edge_softness, int32_t color_vary,
              int32_t grain_interval, int32_t blend_strength, int32_t primary_strength,
              int32_t remix, int32_t primary_priming, int32_t alpha_invert, int32_t square_draw,
              const char* texture_path, const char* shape_path, int32_t shape_rotation);

}  // namespace mrl
