// The MagickWand filter operations: one row per operation, its failure note
// and the call.
#include "morlith/outside/magick.h"
#include "morlith/outside/wand.h"

namespace mrl {

namespace {

MagickBooleanType as_magick(bool b) { return b ? MagickTrue : MagickFalse; }

struct WandRow {
  WandOp op;
  const char* failure;
  MagickBooleanType (*call)(MagickWand* w, const WandCall& c);
};

// Each WandOp appears in exactly one row, so row_of's first match is the only one; the lambdas
// capture nothing, which lets them convert to the plain function pointers a constexpr table needs.
constexpr WandRow kWandRows[] = {
    {WandOp::shade, "MagickShadeImage failed",
     [](MagickWand* w, const WandCall& c) { return MagickShadeImage(w, MagickTrue, c.a, c.b); }},
    {WandOp::normalize, "MagickNormalizeImage failed",
     [](MagickWand* w, const WandCall&) { return MagickNormalizeImage(w); }},
    {WandOp::sigmoidal_contrast, "MagickSigmoidalContrastImage failed",
     [](MagickWand* w, const WandCall& c) {
       // c.flag chooses sharpen or soften and c.a is the contrast; the midpoint is fixed here.
       return MagickSigmoidalContrastImage(w, as_magick(c.flag), c.a, 10.0);
     }},
    {WandOp::blue_shift, "MagickBlueShiftImage failed",
     [](MagickWand* w, const WandCall& c) { return MagickBlueShiftImage(w, c.a); }},
    {WandOp::quantize, "MagickQuantizeImage failed",
     [](MagickWand* w, const WandCall& c) {
       // c.count is the number of colours and c.flag turns dithering on.
       return MagickQuantizeImage(w, c.count, RGBColorspace, 0, as_magick(c.flag), MagickFalse);
     }},
};

// Null for an op without a row; run then fails, and wand_call_failure falls back to its general
// note.
const WandRow* row_of(WandOp op) {
  for (const WandRow& r : kWandRows)
    if (r.op == op) return &r;
  return nullptr;
}

}  // namespace

struct WandImage::Held {
  WandHolder holder;
};

// When no wand could be made, held_ is dropped to null, so ready() is false and run returns false.
WandImage::WandImage() : held_(new Held) {
  if (!held_->holder.wand) {
    delete held_;
    held_ = nullptr;
  }
}

WandImage::~WandImage() { delete held_; }

const char* wand_call_failure(const WandCall& call) {
  const WandRow* r = row_of(call.op);
  return r ? r->failure : "MagickWand call failed";
}

// The && chain stops at the first failed step, and dst is written only by the export, the last
// step.
bool WandImage::run(const WandCall& call, const uint8_t* src, uint8_t* dst, int32_t w, int32_t h) {
  const WandRow* r = row_of(call.op);
  if (!held_ || !r) return false;
  MagickWand* wand = held_->holder.wand;
  return MagickConstituteRGBA32(wand, src, w, h) && r->call(wand, call) != MagickFalse &&
         MagickExportRGBA32(wand, dst, w, h);
}

}  // namespace mrl
