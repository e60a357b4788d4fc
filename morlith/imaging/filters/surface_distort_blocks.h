// The pattern distortions: one effect-script effect each, run on the alpha
// and on the colour of the current layer alike, so the alpha moves with the
// colour.
#pragma once

#include "morlith/imaging/filter_table.h"

namespace mrl {

// Each of the six blocks is one alpha_separated_vxl_block call that maps its sliders and flags
// onto named effect parameters.
void BlockScratch(FilterRun& run);
void BlockWaves(FilterRun& run);
void BlockDivider(FilterRun& run);
void BlockCarpet(FilterRun& run);
void BlockGlass(FilterRun& run);
void BlockVoxel(FilterRun& run);

// The slots must match the block: BlockScratch reads slider1..3 through pct(s, 1..3), and flag1
// and flag2 through flag_low(1) and flag_low(2). Moving a Control slot here without changing the
// block leaves the label on the wrong value.
inline constexpr ControlInfo kScratchControls[] = {
    {Control::slider1, "Fullness", 0, 1000, Scaling::pct,
     "how many pixels are scratched, about value / 400 of them (a quarter at 100); 0 none; the variant "
     "picks the scratches"},
    {Control::slider2, "Length", 0, 1000, Scaling::pct,
     "the longest scratch, trunc(value x 4) pixels (0..400); 0 none"},
    {Control::slider3, "Angle", 0, 1000, Scaling::pct,
     "the scratches' angle, trunc(value x 3.6) degrees counter-clockwise from the right"},
    {Control::flag1, "Gradient Lines", 0, 1, Scaling::raw,
     "on: each scratch blends from the pixel at its start to the one at its end; off: drags the start "
     "pixel along"},
    {Control::flag2, "Lock Angle", 0, 1, Scaling::raw,
     "on: every scratch at the angle; off: each within 30 degrees of it"},
};
// BlockWaves passes Length as trunc(pct x 5), so 0 passes 0; the block itself applies no lower
// bound.
inline constexpr ControlInfo kWavesControls[] = {
    {Control::slider1, "Amplitude", 0, 1000, Scaling::pct,
     "how far the picture moves across the waves, in pixels (0..100); 0 changes nothing"},
    {Control::slider2, "Length", 0, 1000, Scaling::pct,
     "from crest to crest, trunc(value x 5) pixels (at least 4)"},
    {Control::slider3, "Angle", 0, 1000, Scaling::pct,
     "the direction the waves travel, trunc(value x 3.6) degrees counter-clockwise from the right"},
    {Control::flag1, "Wrap Around", 0, 1, Scaling::raw,
     "on: what leaves one edge comes in at the other; off: what comes in is transparent"},
};
// Both rows are read as trunc(pct), so 2.5 and 2.9 both give 2 cells.
inline constexpr ControlInfo kDividerControls[] = {
    {Control::slider1, "Columns", 0, 1000, Scaling::pct,
     "the number of columns of cells, trunc(value), each showing the whole picture scaled into it; "
     "below 2 one"},
    {Control::slider2, "Rows", 0, 1000, Scaling::pct, "the number of rows of cells, trunc(value); below 2 one"},
};
// Width 20 gives cells 100 pixels wide. Width 0.3 gives trunc(1.5) = 1, which is below the 2
// pixels that mirroring needs.
inline constexpr ControlInfo kCarpetControls[] = {
    {Control::slider1, "Width", 0, 1000, Scaling::pct,
     "the cells' width, trunc(value x 5) pixels (0..500), each cell mirrored about its middle lines; "
     "below 2 pixels nothing is mirrored left to right"},
    {Control::slider2, "Height", 0, 1000, Scaling::pct,
     "the cells' height, trunc(value x 5) pixels; below 2 pixels nothing is mirrored top to bottom"},
};
// Distortion passes trunc(pct x 10). The seed is the run's variant, which has no control row here.
inline constexpr ControlInfo kGlassControls[] = {
    {Control::slider1, "Distortion", 0, 1000, Scaling::pct,
     "how far pixels move, in pixels (0..100); 0 changes nothing; the variant picks the moves"},
    {Control::slider2, "Smoothness", 0, 1000, Scaling::pct,
     "the grid the random moves are blended between, trunc(value / 4) + 1 pixels (1..26)"},
};
// Height 0 still gives 4-pixel cubes, because the block adds 4 before it truncates.
inline constexpr ControlInfo kVoxelControls[] = {
    {Control::slider1, "Height", 0, 1000, Scaling::pct,
     "the side of the cubes, trunc(value) + 4 pixels (4..104), seen from the upper right"}};

}  // namespace mrl
