// Blur blocks (the in-house blurs are kernel rows of the table).
#pragma once

#include "morlith/imaging/filter_table.h"

namespace mrl {

// Meanings the blocks' controls share.
inline constexpr const char* kBlurAngleMeaning =
    "the direction of motion, (value - 50) x 3.6 degrees (0 toward the right, counter-clockwise); the "
    "trail runs the other way";
// Shared by BlockMotionBlur, BlockRadialBlur and BlockZoomBlur. Each hands the truncated slider
// value to ISE3MotionBlur through path_blur as its steps argument, so 37.9 becomes 37 samples.
inline constexpr const char* kBlurStepsMeaning =
    "the number of samples along the path, in whole numbers (up to 100); below 2 nothing";
// Both centre texts go with BlockRadialBlur2 and BlockZoomBlur2. Their page_point truncates value
// x 0.01 x the page side in single precision, so 50 on an 801-pixel-wide page gives x = 400.
inline constexpr const char* kCentreXPercentMeaning = "the centre's x in percent of the page width";
inline constexpr const char* kCentreYPercentMeaning = "the centre's y in percent of the page height";

// Passes trunc(slider) as an int strength to IS3BlurImage on all four premultiplied channels, so
// 49.9 mixes in the same as 49.
void BlockBlur(FilterRun& run);
inline constexpr ControlInfo kBlurControls[] = {
    {Control::slider1, "Strength", 0, 1000, Scaling::pct,
     "how much of the 3 x 3 blur is mixed in, in whole percent; 0 none"}};

void BlockBlurMore(FilterRun& run);
inline constexpr ControlInfo kBlurMoreControls[] = {
    {Control::slider1, "Size", 0, 1000, Scaling::pct,
     "the radius of the square whose mean is taken, trunc(value / 5) pixels (0..20); below 5 nothing"},
    {Control::slider2, "Level", 0, 1000, Scaling::pct, "how much of the mean is mixed in, in percent; 0 none"}};

// Without Proportional, pct 25 gives sigma 25 x 0.4 + 0.6 = 10.6. With it, on a 2000 x 1000 page,
// it gives 25 x 0.01 x 2000 x 0.05 = 25.
void BlockGaussianBlur(FilterRun& run);
inline constexpr ControlInfo kGaussianBlurControls[] = {
    {Control::slider1, "Strength", 0, 1000, Scaling::pct,
     "the Gaussian's sigma: value x 0.4 + 0.6 pixels (0.6..40.6), or with \"Proportional\" value percent "
     "of a twentieth of the page's longer side"},
    {Control::flag1, "Proportional", 0, 1, Scaling::raw,
     "on (any bit of the low byte): the sigma follows the page's size; off: fixed pixels"}};

// Angle is (pct1 - 50) x 3.6, so 75 gives 90 degrees; distance is pct2 x 0.2 pixels and the path
// kind is kMotion.
void BlockMotionBlur(FilterRun& run);
inline constexpr ControlInfo kMotionBlurControls[] = {
    {Control::slider1, "Angle", 0, 1000, Scaling::pct, kBlurAngleMeaning},
    {Control::slider2, "Distance", 0, 1000, Scaling::pct,
     "the trail's length, value / 5 pixels (0..20); 0 nothing"},
    {Control::slider3, "Steps", 0, 1000, Scaling::pct, kBlurStepsMeaning}};

// Turns the same degrees into radians by the factor pi / 180 before calling is5_MotionBlur; Sigma
// 50 gives a 12-pixel trail.
void BlockMotionBlur2(FilterRun& run);
inline constexpr ControlInfo kMotionBlur2Controls[] = {
    {Control::slider1, "Angle", 0, 1000, Scaling::pct, kBlurAngleMeaning},
    {Control::slider2, "Sigma", 0, 1000, Scaling::pct,
     "the trail's length, value / 5 + 2 pixels (2..22), weighted by a Gaussian of half of it"}};

// The same ISE3MotionBlur call as the motion blur, with angle 0 and kind kRadial; Distance 50
// hands amount 10 to the library.
void BlockRadialBlur(FilterRun& run);
inline constexpr ControlInfo kRadialBlurControls[] = {
    {Control::slider1, "Distance", 0, 1000, Scaling::pct,
     "the arc about the page centre each pixel is blurred along, value / 5 degrees (0..20); 0 nothing"},
    {Control::slider2, "Steps", 0, 1000, Scaling::pct, kBlurStepsMeaning}};

// The turn reaches is5_RadialBlur as pct1 / 360 (pct1 x 0.0027777778), so 90 becomes 0.25; quality
// is pct2 / 100.
void BlockRadialBlur2(FilterRun& run);
inline constexpr ControlInfo kRadialBlur2Controls[] = {
    {Control::slider1, "Angle", 0, 1000, Scaling::pct,
     "the arc about the centre each pixel is blurred along, value degrees (0..100); 0 nothing"},
    {Control::slider2, "Quality", 0, 1000, Scaling::pct,
     "how close the samples lie: at most 2 - value / 100 pixels apart (and at most 64)"},
    {Control::slider3, "X Position", 0, 1000, Scaling::pct, kCentreXPercentMeaning},
    {Control::slider4, "Y Position", 0, 1000, Scaling::pct, kCentreYPercentMeaning}};

// The kZoom variant of path_blur with angle 0; amount is pct1 x 0.2, so Distance 100 gives 20.
void BlockZoomBlur(FilterRun& run);
inline constexpr ControlInfo kZoomBlurControls[] = {
    {Control::slider1, "Distance", 0, 1000, Scaling::pct,
     "how far toward the page centre each pixel is blurred, value / 5 percent of its distance from it "
     "(0..20); 0 nothing"},
    {Control::slider2, "Steps", 0, 1000, Scaling::pct, kBlurStepsMeaning}};

void BlockZoomBlur2(FilterRun& run);
inline constexpr ControlInfo kZoomBlur2Controls[] = {
    {Control::slider1, "Amount", 0, 1000, Scaling::pct,
     "how far toward the centre each pixel is blurred, in percent of its distance from it; 0 nothing"},
    {Control::slider2, "X Position", 0, 1000, Scaling::pct, kCentreXPercentMeaning},
    {Control::slider3, "Y Position", 0, 1000, Scaling::pct, kCentreYPercentMeaning}};

// "Noise Reduction 2", whose block "Surface Blur" runs too.
void BlockNoiseReduction2(FilterRun& run);
// BlockNoiseReduction2 runs on a three-byte-per-pixel copy through rgb24_block. Size 3 without
// Extreme gives trunc(0.6) = 0, raised to radius 1. Sigma 0.2 gives 0.05, raised to 0.1.
inline constexpr ControlInfo kNoiseReduction2Controls[] = {
    {Control::slider1, "Size", 0, 1000, Scaling::pct,
     "the radius of the neighbours that are mixed, trunc(value / 5) pixels, or trunc(value) with "
     "\"Extreme\"; at least 1"},
    {Control::slider2, "Sigma", 0, 1000, Scaling::pct,
     "how different a neighbour may be and still be mixed: a Gaussian of value / 4 levels (at least 0.1)"},
    {Control::flag1, "Extreme (very slow)", 0, 1, Scaling::raw,
     "on: the radius is five times as large"}};

// Radius is pct1 held to 0..100, and sigma is (pct2 - 50) x 0.1 + pct1 held to 0..105. Radius 20
// with Sigma Adjust 30 gives sigma 18; Radius 0 with 0 gives -5, held to 0. A false result from
// adaptive_filter is reported as failure.
void BlockHazeBlur(FilterRun& run);
inline constexpr ControlInfo kHazeBlurControls[] = {
    {Control::slider1, "Radius", 0, 1000, Scaling::pct,
     "the blur's radius in pixels; the blur is widest far from edges"},
    {Control::slider2, "Sigma Adjust", 0, 1000, Scaling::pct,
     "the Gaussian's sigma: the radius moved by (value - 50) / 10 pixels, at least 0 (0 changes "
     "nothing); 50 equals the radius"}};

}  // namespace mrl
