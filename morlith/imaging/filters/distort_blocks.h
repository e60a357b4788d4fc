// Distortion and warp blocks of the filter dispatcher, in dispatch order.
#pragma once

#include "morlith/imaging/filter_settings.h"

namespace mrl {

void BlockElliptical(FilterRun& run);
void BlockLens(FilterRun& run);
void BlockMarbleOld(FilterRun& run);
void BlockMarble(FilterRun& run);
void BlockDistortByScratchLayer(FilterRun& run);
void BlockOffset(FilterRun& run);
void BlockPerspective(FilterRun& run);
void BlockWarp(FilterRun& run);
void BlockWarpEdge(FilterRun& run);
void BlockWarp3Point(FilterRun& run);
void BlockStretch(FilterRun& run);
void BlockStretchEdge(FilterRun& run);
void BlockVerticalPivot(FilterRun& run);
void BlockHorizontalPivot(FilterRun& run);
void BlockSkew(FilterRun& run);
void BlockPinch(FilterRun& run);
void BlockRipple(FilterRun& run);
void BlockSpin(FilterRun& run);
void BlockSpinWave(FilterRun& run);
void BlockWave(FilterRun& run);
void BlockWow(FilterRun& run);
void BlockZigZag(FilterRun& run);
void BlockTwirl(FilterRun& run);
void BlockSineDistortion(FilterRun& run);
void BlockKaleidoscope(FilterRun& run);

}  // namespace mrl
