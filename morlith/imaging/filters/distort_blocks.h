// Distortion and warp blocks of the filter dispatcher, in dispatch order.
#pragma once

#include "morlith/imaging/filter_table.h"

namespace mrl {

// BlockElliptical and the other transforms up to BlockZigZag hand their computed arguments through
// transform_block, whose lambda receives w and h.
void BlockElliptical(FilterRun& run);
void BlockLens(FilterRun& run);
void BlockMarbleOld(FilterRun& run);
void BlockMarble(FilterRun& run);
// Needs a layer with pixels in slot 255; otherwise it changes nothing.
void BlockDistortByScratchLayer(FilterRun& run);
void BlockOffset(FilterRun& run);
// BlockPerspective through BlockSkew build a target quad from the extent rectangle and warp it
// with is5_PolygonWarpImage.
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
// BlockTwirl, BlockSineDistortion and BlockKaleidoscope go through alpha_separated_vxl_block with
// Premultiply::yes.
void BlockTwirl(FilterRun& run);
void BlockSineDistortion(FilterRun& run);
void BlockKaleidoscope(FilterRun& run);

// Meanings the blocks' controls share. The warps move the corners of the page,
// or of the layer's data box with "Isolate Object"; the transforms work about
// the page centre, inside a radius in percent of the page's longer side.
inline constexpr const char* kIsolateObjectMeaning =
    "on: the warp's box is the rectangle around the layer's non-transparent pixels; off: the whole page";
// Used with Insets at f 0.01. Value 25 on a box with dx 1000 insets each end by 250, halving the
// edge; 0 insets each end by 500, leaving a point.
inline constexpr const char* kEdgeLengthMeaning =
    "that edge's length about its middle: 0 shrinks it to a point, 50 keeps it, 100 doubles it";
// Radius 25 on a 1200 x 800 page reaches the transform as 300 pixels.
inline constexpr const char* kRadiusMeaning =
    "the radius of the changed disc in percent of the page's longer side; 0 changes nothing";
// From centre_x: value 75 on an 800-pixel-wide page gives 0.75 x 1600 - 800 = 400, half the width
// right.
inline constexpr const char* kCentreXMeaning =
    "moves the centre right (above 50) or left of the page centre by (value - 50) / 50 of the page width";
inline constexpr const char* kCentreYMeaning =
    "moves the centre down (above 50) or up from the page centre by (value - 50) / 50 of the page height";
// Passed as whole degrees, whole(value x 3.6 - 180).
inline constexpr const char* kSpinAngleMeaning =
    "the turn at the centre, (value - 50) x 3.6 degrees (-180..180, counter-clockwise above 50), "
    "easing to none at the rim; 50 changes nothing";
// The period is the truncated slider value, so 12.7 gives 12 pixels.
inline constexpr const char* kPeriodPixelsMeaning = "the wavelength in pixels; 0 changes nothing";
// Comes from Insets::h at f 0.04 and is subtracted from the corner. Value 75 gives -(25 x 0.04 x
// dx) = -dx, so the corner moves a full box width right.
inline constexpr const char* kCornerMoveXMeaning =
    "moves the corner it is given right (above 50) or left by (value - 50) x 4 % of the box width; 50 keeps it";
inline constexpr const char* kCornerMoveYMeaning =
    "moves the corner it is given down (above 50) or up by (value - 50) x 4 % of the box height; 50 keeps it";
// Matches BlockWarp3Point's loop. Corners in the order bl, tl, tr, br take pairs 1, 2, 3 as they
// come, so the pair a corner gets depends on which earlier flags are on.
inline constexpr const char* kCornerChoiceMeaning =
    "on: this corner moves by the next adjust point's pair (corners taken bottom left, top left, "
    "top right, bottom right; points 1, 2, 3 in that order)";

// The dialog's controls of each block.
inline constexpr ControlInfo kEllipticalControls[] = {
    {Control::slider1, "Radius X", 0, 1000, Scaling::pct,
     "the ellipse's horizontal radius in percent of the page width; 0 changes nothing"},
    {Control::slider2, "Radius Y", 0, 1000, Scaling::pct,
     "the ellipse's vertical radius in percent of the page height; 0 changes nothing"},
    {Control::style1, "Compress Type", 0, 2, Scaling::raw,
     "how the inside of the ellipse about the page centre is spherized (its middle enlarged, its rim "
     "compressed): 0 \"Horizontal\", 1 \"Vertical\", 2 \"Horizontal and Vertical\"; other values change "
     "nothing"},
};
// BlockLens passes only this radius, as whole(value x 0.01 x page_d()).
inline constexpr ControlInfo kLensControls[] = {
    {Control::slider1, "Radius", 0, 1000, Scaling::pct,
     "the radius of a glass half-sphere on the page centre, in percent of the page's longer side, "
     "enlarging its middle one and a half times; 0 changes nothing"}};
// BlockMarbleOld passes amount value x 0.05 + 0.5 and scales value x 0.8 + 3, all in single
// precision.
inline constexpr ControlInfo kMarbleOldControls[] = {
    {Control::slider1, "Amount", 0, 1000, Scaling::pct,
     "how far the veins move the picture: every point by 2 + value x 0.2 pixels (2..22)"},
    {Control::slider2, "Scale Noise x", 0, 1000, Scaling::pct,
     "the width of the noise's features, 3 + value x 0.8 pixels"},
    {Control::slider3, "Scale Noise y", 0, 1000, Scaling::pct,
     "the height of the noise's features, 3 + value x 0.8 pixels"},
};
// BlockMarble passes value x 5 + 10 for Amount and value + 1 for each scale, in double.
inline constexpr ControlInfo kMarbleControls[] = {
    {Control::slider1, "Amount", 0, 1000, Scaling::pct,
     "how far the veins move the picture: up to 1 + value / 2 pixels (1..51)"},
    {Control::slider2, "Scale Noise x", 0, 1000, Scaling::pct,
     "the width of the noise's features, 1 + value pixels"},
    {Control::slider3, "Scale Noise y", 0, 1000, Scaling::pct,
     "the height of the noise's features, 1 + value pixels"},
};
// BlockDistortByScratchLayer passes the Amount percentage as it is, together with the run's
// colour.
inline constexpr ControlInfo kScratchLayerControls[] = {
    {Control::slider1, "Amount", 0, 1000, Scaling::pct,
     "how far the scratch layer's grey slopes push the picture: value x 5 / 255 pixels per grey level "
     "of slope per pixel; 0 or a flat scratch layer changes nothing"}};
// centre_x and centre_y give the shift: 0 moves the picture a full page left or up, 100 a full
// page right or down.
inline constexpr ControlInfo kOffsetControls[] = {
    {Control::slider1, "Offset x", 0, 1000, Scaling::pct,
     "moves the picture right (above 50) or left by (value - 50) / 50 of the page width; 50 keeps it"},
    {Control::slider2, "Offset y", 0, 1000, Scaling::pct,
     "moves the picture down (above 50) or up by (value - 50) / 50 of the page height; 50 keeps it"},
    {Control::style1, "Mode", 0, 3, Scaling::raw,
     "0 \"Don't wrap\" (uncovered parts become transparent), 1 \"Wrap both\", 2 \"Wrap x\", 3 \"Wrap y\"; "
     "only the low byte counts, other values wrap both"},
};
// Left and Right change the vertical edges through v(1) and v(3); Top and Bottom change the
// horizontal edges through h(2) and h(4).
inline constexpr ControlInfo kPerspectiveControls[] = {
    {Control::slider1, "Left", 0, 1000, Scaling::pct, kEdgeLengthMeaning},
    {Control::slider2, "Top", 0, 1000, Scaling::pct, kEdgeLengthMeaning},
    {Control::slider3, "Right", 0, 1000, Scaling::pct, kEdgeLengthMeaning},
    {Control::slider4, "Bottom", 0, 1000, Scaling::pct, kEdgeLengthMeaning},
    {Control::flag1, "Isolate Object", 0, 1, Scaling::raw, kIsolateObjectMeaning},
};
// Value 0 gives h = 0.5 x dx and v = 0.5 x dy, putting every corner at the box's middle.
inline constexpr const char* kWarpCornerMeaning =
    "moves that corner along the diagonal: 0 to the middle of the box, 50 keeps it, 100 out by half "
    "the box's width and height";
// The slider order is bottom left, top left, top right, bottom right; BlockWarp reads the sliders
// by those numbers, not in Quad's order.
inline constexpr ControlInfo kWarpControls[] = {
    {Control::slider1, "Bottom Left", 0, 1000, Scaling::pct, kWarpCornerMeaning},
    {Control::slider2, "Top Left", 0, 1000, Scaling::pct, kWarpCornerMeaning},
    {Control::slider3, "Top Right", 0, 1000, Scaling::pct, kWarpCornerMeaning},
    {Control::slider4, "Bottom Right", 0, 1000, Scaling::pct, kWarpCornerMeaning},
    {Control::flag1, "Isolate Object", 0, 1, Scaling::raw, kIsolateObjectMeaning},
};
// Perspective at 37.5 gives va = dy / 2 on the left edge, closing it to a point. At 100 it gives
// va = -2 dy, an edge five box heights long.
inline constexpr ControlInfo kWarpEdgeControls[] = {
    {Control::slider1, "Perspective", 0, 1000, Scaling::pct,
     "the edge's length about its middle, (value x 8 - 300) % of it: 50 keeps it, 37.5 shrinks it to a "
     "point (below, it turns over), 100 makes it five times as long"},
    {Control::slider2, "Inset", 0, 1000, Scaling::pct,
     "moves the edge across by (50 - value) x 4 % of the box: below 50 the top, right and bottom edges "
     "move in, the left edge out; 50 keeps it"},
    {Control::slider3, "Skew", 0, 1000, Scaling::pct,
     "slides the edge along itself by (50 - value) x 4 % of the box: below 50 side edges move up, top "
     "and bottom edges left; 50 keeps it"},
    {Control::flag1, "Isolate Object", 0, 1, Scaling::raw, kIsolateObjectMeaning},
    {Control::style1, "Edge", 0, 3, Scaling::raw,
     "the edge that moves: 0 \"Left\", 1 \"Top\", 2 \"Right\", 3 \"Bottom\"; other values move none"},
};
// Flags 2..5 choose corners in the order used by BlockWarp3Point; with all four on, flag5 has no
// effect.
inline constexpr ControlInfo kWarp3PointControls[] = {
    {Control::slider1, "X Adjust Point 1", 0, 1000, Scaling::pct, kCornerMoveXMeaning},
    {Control::slider2, "Y Adjust Point 1", 0, 1000, Scaling::pct, kCornerMoveYMeaning},
    {Control::slider3, "X Adjust Point 2", 0, 1000, Scaling::pct, kCornerMoveXMeaning},
    {Control::slider4, "Y Adjust Point 2", 0, 1000, Scaling::pct, kCornerMoveYMeaning},
    {Control::slider5, "X Adjust Point 3", 0, 1000, Scaling::pct, kCornerMoveXMeaning},
    {Control::slider6, "Y Adjust Point 3", 0, 1000, Scaling::pct, kCornerMoveYMeaning},
    {Control::flag1, "Isolate Object", 0, 1, Scaling::raw, kIsolateObjectMeaning},
    {Control::flag2, "Bottom Left", 0, 1, Scaling::raw, kCornerChoiceMeaning},
    {Control::flag3, "Top Left", 0, 1, Scaling::raw, kCornerChoiceMeaning},
    {Control::flag4, "Top Right", 0, 1, Scaling::raw, kCornerChoiceMeaning},
    {Control::flag5, "Bottom Right", 0, 1, Scaling::raw,
     "on: the bottom-right corner moves by the next adjust point's pair, unless the three other corners "
     "took all three"},
};
// A value of 0 insets both sides by half of dx or dy, collapsing the box onto its middle line.
inline constexpr ControlInfo kStretchControls[] = {
    {Control::slider1, "Horizontal", 0, 1000, Scaling::pct,
     "the picture's width about the middle: 0 squeezes it to a line, 50 keeps it, 100 doubles it"},
    {Control::slider2, "Vertical", 0, 1000, Scaling::pct,
     "the picture's height about the middle: 0 squeezes it to a line, 50 keeps it, 100 doubles it"},
    {Control::flag1, "Isolate Object", 0, 1, Scaling::raw, kIsolateObjectMeaning},
};
// Each edge moves alone; value 0 insets it by 0.5 x the box's size across it.
inline constexpr const char* kEdgeMoveMeaning =
    "moves that edge in (below 50) or out by (50 - value) % of the box across it: 0 in by half, 50 "
    "keeps it, 100 out by half";
inline constexpr ControlInfo kStretchEdgeControls[] = {
    {Control::slider1, "Top Adjust", 0, 1000, Scaling::pct, kEdgeMoveMeaning},
    {Control::slider2, "Bottom Adjust", 0, 1000, Scaling::pct, kEdgeMoveMeaning},
    {Control::slider3, "Left Adjust", 0, 1000, Scaling::pct, kEdgeMoveMeaning},
    {Control::slider4, "Right Adjust", 0, 1000, Scaling::pct, kEdgeMoveMeaning},
    {Control::flag1, "Isolate Object", 0, 1, Scaling::raw, kIsolateObjectMeaning},
};
// Left Inset moves the left edge right by value % of dx; Right Inset moves the right edge left by
// (100 - value) %. So 0 and 100 keep the box.
inline constexpr ControlInfo kVerticalPivotControls[] = {
    {Control::slider1, "Left Adjustment", 0, 1000, Scaling::pct, kEdgeLengthMeaning},
    {Control::slider2, "Left Inset", 0, 1000, Scaling::pct,
     "moves the left edge right by this percent of the box width; 0 keeps it"},
    {Control::slider3, "Right Adjustment", 0, 1000, Scaling::pct, kEdgeLengthMeaning},
    {Control::slider4, "Right Inset", 0, 1000, Scaling::pct,
     "moves the right edge left by (100 - value) % of the box width; 100 keeps it"},
    {Control::flag1, "Isolate Object", 0, 1, Scaling::raw, kIsolateObjectMeaning},
};
// The vertical counterpart: Top Inset moves the top edge down by value % of dy and Bottom Inset
// moves the bottom edge up by (100 - value) %. Top and Bottom Adjustment set those edges' lengths
// through h(1) and h(3).
inline constexpr ControlInfo kHorizontalPivotControls[] = {
    {Control::slider1, "Top Adjustment", 0, 1000, Scaling::pct, kEdgeLengthMeaning},
    {Control::slider2, "Top Inset", 0, 1000, Scaling::pct,
     "moves the top edge down by this percent of the box height; 0 keeps it"},
    {Control::slider3, "Bottom Adjustment", 0, 1000, Scaling::pct, kEdgeLengthMeaning},
    {Control::slider4, "Bottom Inset", 0, 1000, Scaling::pct,
     "moves the bottom edge up by (100 - value) % of the box height; 100 keeps it"},
    {Control::flag1, "Isolate Object", 0, 1, Scaling::raw, kIsolateObjectMeaning},
};
// BlockSkew uses f 0.02: Left 0 slides the left edge down a full box height and Left 100 slides it
// up by one.
inline constexpr ControlInfo kSkewControls[] = {
    {Control::slider1, "Left", 0, 1000, Scaling::pct,
     "slides the left edge down (below 50) or up by (50 - value) x 2 % of the box height; 50 keeps it"},
    {Control::slider2, "Top", 0, 1000, Scaling::pct,
     "slides the top edge left (below 50) or right by (50 - value) x 2 % of the box width; 50 keeps it"},
    {Control::slider3, "Right", 0, 1000, Scaling::pct,
     "slides the right edge down (below 50) or up by (50 - value) x 2 % of the box height; 50 keeps it"},
    {Control::slider4, "Bottom", 0, 1000, Scaling::pct,
     "slides the bottom edge left (below 50) or right by (50 - value) x 2 % of the box width; 50 keeps "
     "it"},
    {Control::flag1, "Isolate Object", 0, 1, Scaling::raw, kIsolateObjectMeaning},
};
// Amount is passed as whole(value); the offsets are centre_x and centre_y of sliders 3 and 4.
inline constexpr ControlInfo kPinchControls[] = {
    {Control::slider1, "Radius", 0, 1000, Scaling::pct, kRadiusMeaning},
    {Control::slider2, "Amount", 0, 1000, Scaling::pct,
     "how strongly the disc is pulled toward its centre, in percent; 0 changes nothing"},
    {Control::slider3, "Offset x", 0, 1000, Scaling::pct, kCentreXMeaning},
    {Control::slider4, "Offset y", 0, 1000, Scaling::pct, kCentreYMeaning},
};
// Amount and Period are truncated slider values; style1 goes through as the fade mode.
inline constexpr ControlInfo kRippleControls[] = {
    {Control::slider1, "Radius", 0, 1000, Scaling::pct, kRadiusMeaning},
    {Control::slider2, "Amount", 0, 1000, Scaling::pct,
     "the ripples' height in whole pixels (0..100); 0 changes nothing"},
    {Control::slider3, "Period", 0, 1000, Scaling::pct, kPeriodPixelsMeaning},
    {Control::slider4, "Offset x", 0, 1000, Scaling::pct, kCentreXMeaning},
    {Control::slider5, "Offset y", 0, 1000, Scaling::pct, kCentreYMeaning},
    {Control::style1, "Mode", 0, 4, Scaling::raw,
     "how the ripples fade toward the rim: 0 \"Full Intensity\", 1 \"Diminish Linearly\", 2 \"Diminish "
     "Sqr Distance\", 3 \"Diminish Sin Distance\", 4 \"Diminish Cos Distance\"; other values change "
     "nothing"},
};
// Angle 75 gives whole(75 x 3.6 - 180) = 90 degrees.
inline constexpr ControlInfo kSpinControls[] = {
    {Control::slider1, "Radius", 0, 1000, Scaling::pct, kRadiusMeaning},
    {Control::slider2, "Angle", 0, 1000, Scaling::pct, kSpinAngleMeaning},
    {Control::slider3, "Offset x", 0, 1000, Scaling::pct, kCentreXMeaning},
    {Control::slider4, "Offset y", 0, 1000, Scaling::pct, kCentreYMeaning},
};
// The same angle mapping as Spin, plus a truncated period from slider 3.
inline constexpr ControlInfo kSpinWaveControls[] = {
    {Control::slider1, "Radius", 0, 1000, Scaling::pct, kRadiusMeaning},
    {Control::slider2, "Angle", 0, 1000, Scaling::pct,
     "the largest turn, (value - 50) x 3.6 degrees (-180..180), waving with the distance from the "
     "centre; 50 changes nothing"},
    {Control::slider3, "Period", 0, 1000, Scaling::pct, kPeriodPixelsMeaning},
    {Control::slider4, "Offset x", 0, 1000, Scaling::pct, kCentreXMeaning},
    {Control::slider5, "Offset y", 0, 1000, Scaling::pct, kCentreYMeaning},
};
// Distance 100 gives 20 pixels in single precision; Period is whole(value).
inline constexpr ControlInfo kWaveControls[] = {
    {Control::slider1, "Distance", 0, 1000, Scaling::pct,
     "the waves' height, value x 0.2 pixels (0..20); 0 changes nothing"},
    {Control::slider2, "Period", 0, 1000, Scaling::pct, kPeriodPixelsMeaning},
    {Control::style1, "Style", 0, 3, Scaling::raw,
     "0 \"Left to Right (sin)\" and 2 \"Left to Right (cos)\" shift columns up and down, 1 \"Top to Bottom "
     "(sin)\" and 3 \"Top to Bottom (cos)\" shift rows sideways; other values change nothing"},
};
// The radius is whole(value x 0.01 x page_d()); style1 goes through as the mode.
inline constexpr ControlInfo kWowControls[] = {
    {Control::slider1, "Radius", 0, 1000, Scaling::pct,
     "the radius of the bulge on the page centre (twice enlarged in its middle), in percent of the "
     "page's longer side; 0 changes nothing"},
    {Control::style1, "Mode", 0, 1, Scaling::raw,
     "0 \"Wow\": a round bulge; 1 \"Stretch\": each axis bulged on its own; other values change nothing"},
};
// Distance is value x 0.2 in double and Period is trunc(value).
inline constexpr ControlInfo kZigZagControls[] = {
    {Control::slider1, "Distance", 0, 1000, Scaling::pct,
     "the zig zags' height, value x 0.2 pixels (0..20); 0 changes nothing"},
    {Control::slider2, "Period", 0, 1000, Scaling::pct, kPeriodPixelsMeaning},
    {Control::style1, "Style", 0, 1, Scaling::raw,
     "0 \"Left to Right\": columns shift up and down; 1 \"Top to Bottom\": rows shift sideways; other "
     "values change nothing"},
};
// Angle 75 gives 75 x 7.2 - 360 = 180. X and Y Amount are held to at least 1 before truncation, so
// 0.5 gives 1. Lock Angle goes through flag_low(1).
inline constexpr ControlInfo kTwirlControls[] = {
    {Control::slider1, "Angle", 0, 1000, Scaling::pct,
     "the turn at each twirl's middle, (value - 50) x 7.2 degrees (-360..360), easing to none at its "
     "rim; 50 changes nothing"},
    {Control::slider2, "X Amount", 0, 1000, Scaling::pct,
     "the number of twirls across the page, in whole numbers, at least 1"},
    {Control::slider3, "Y Amount", 0, 1000, Scaling::pct,
     "the number of twirls down the page, in whole numbers, at least 1"},
    {Control::flag1, "Lock Angle", 0, 1, Scaling::raw,
     "on: every twirl turns the same way; off: neighbours turn opposite ways"},
};
// Amplitudes are value % of the page side in pixels, and Width 10 gives third(10) = 3 waves.
// Phases are value % of the side minus 1, so Phase 0 gives -1.
inline constexpr ControlInfo kSineDistortionControls[] = {
    {Control::slider1, "X Amplitude", 0, 1000, Scaling::pct,
     "how far rows shift sideways, in percent of the page width; 0 keeps them"},
    {Control::slider2, "Y Amplitude", 0, 1000, Scaling::pct,
     "how far columns shift up and down, in percent of the page height; 0 keeps them"},
    {Control::slider3, "Width", 0, 1000, Scaling::pct,
     "the number of waves of the columns' shift across the width, value / 3 in whole numbers; 0 keeps them"},
    {Control::slider4, "Height", 0, 1000, Scaling::pct,
     "the number of waves of the rows' shift down the height, value / 3 in whole numbers; 0 keeps them"},
    {Control::slider5, "X Phase", 0, 1000, Scaling::pct,
     "moves the columns' waves along the width by this percent of it"},
    {Control::slider6, "Y Phase", 0, 1000, Scaling::pct,
     "moves the rows' waves along the height by this percent of it"},
    {Control::flag1, "Wrap Around", 0, 1, Scaling::raw,
     "on: what leaves one edge comes in at the other; off: what comes in is transparent"},
};
// Offsets are value % of the page side in pixels. Zoom 5 gives third(5) = 1 and 6 gives 2; style1
// goes through as the face count.
inline constexpr ControlInfo kKaleidoscopeControls[] = {
    {Control::slider1, "X Offset", 0, 1000, Scaling::pct,
     "moves the point the first face shows from right of the page centre by this percent of the "
     "width"},
    {Control::slider2, "Y Offset", 0, 1000, Scaling::pct,
     "moves the point the first face shows from down from the page centre by this percent of the "
     "height"},
    {Control::slider3, "Zoom", 0, 1000, Scaling::pct,
     "how many times the picture is scaled down: value / 3 in whole numbers, at least 1 (below 6 it is "
     "not scaled)"},
    {Control::style1, "Face Count", 0, 1, Scaling::raw,
     "0 \"8 Faces\", 1 \"12 Faces\"; other values give eight"},
};

}  // namespace mrl
