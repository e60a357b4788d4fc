// The pattern distortions: one effect-script effect each, run on the alpha
// and on the colour of the current layer alike, so the alpha moves with the
// colour.
#pragma once

#include "morlith/imaging/filter_table.h"

namespace mrl {

void BlockScratch(FilterRun& run);
void BlockWaves(FilterRun& run);
void BlockDivider(FilterRun& run);
void BlockCarpet(FilterRun& run);
void BlockGlass(FilterRun& run);
void BlockVoxel(FilterRun& run);

inline constexpr ControlInfo kScratchControls[] = {
    {Control::slider1, "Fullness"},
    {Control::slider2, "Length"},
    {Control::slider3, "Angle"},
    {Control::flag1, "Gradient Lines", 0, 1, Scaling::raw},
    {Control::flag2, "Lock Angle", 0, 1, Scaling::raw},
};
inline constexpr ControlInfo kWavesControls[] = {
    {Control::slider1, "Amplitude"},
    {Control::slider2, "Length"},
    {Control::slider3, "Angle"},
    {Control::flag1, "Wrap Around", 0, 1, Scaling::raw},
};
inline constexpr ControlInfo kDividerControls[] = {
    {Control::slider1, "Columns"},
    {Control::slider2, "Rows"},
};
inline constexpr ControlInfo kCarpetControls[] = {
    {Control::slider1, "Width"},
    {Control::slider2, "Height"},
};
inline constexpr ControlInfo kGlassControls[] = {
    {Control::slider1, "Distortion"},
    {Control::slider2, "Smoothness"},
};
inline constexpr ControlInfo kVoxelControls[] = {{Control::slider1, "Height"}};

}  // namespace mrl
