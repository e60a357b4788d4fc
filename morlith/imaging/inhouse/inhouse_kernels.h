// The kernels of the in-house filter library, one function a filter, grouped by
// the file that holds them. Each reads its parameters from the state record
// g_inhouse and works through the frame's pixel helpers (inhouse_frame.h).
#pragma once

namespace mrl {

void FilterAntiAlias();           // anti_alias.cpp
void FilterAdaptiveBlur();        // edge_blurs.cpp
void FilterDetailBlur();
void FilterLineArtCleaner();      // thresholds.cpp
void FilterBasicThreshold();
void FilterAlphaEdgeColor();
void FilterAdjustLab();           // tones.cpp
void FilterHyperContrast();
void FilterBasRelief();
void FilterGrayscale();
void FilterInvert();
void FilterValueBlur();           // value_blur.cpp
void FilterNoiseReduction();      // noise_reduction.cpp
void FilterNoiseReductionRGB();
void FilterVignette();            // vignette.cpp
void FilterChannel();             // channel_edits.cpp
void FilterAdjustRGBA();
void FilterClamp();
void FilterReflection();          // reflection.cpp
void FilterMirror();              // mirror_tile.cpp
void FilterGalleryWrapMirrorAuto();
void FilterAutoTile();
void FilterAutoMirror();
void FilterFader();               // fader.cpp
void FilterBorderize();           // borderize.cpp
void FilterMaskDetail();          // mask_filters.cpp
void FilterMaskHighLow();
void FilterBoxBlur();             // box_blur.cpp

}  // namespace mrl
