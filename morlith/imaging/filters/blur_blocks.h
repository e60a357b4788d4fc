// Blur blocks (the in-house blurs are kernel rows of the table).
#pragma once

#include "morlith/imaging/filter_table.h"

namespace mrl {

void BlockBlur(FilterRun& run);
inline constexpr ControlInfo kBlurControls[] = {{Control::slider1, "Strength"}};

void BlockBlurMore(FilterRun& run);
inline constexpr ControlInfo kBlurMoreControls[] = {{Control::slider1, "Size"},
                                                    {Control::slider2, "Level"}};

void BlockGaussianBlur(FilterRun& run);
inline constexpr ControlInfo kGaussianBlurControls[] = {
    {Control::slider1, "Strength"}, {Control::flag1, "Proportional", 0, 1, Scaling::raw}};

void BlockMotionBlur(FilterRun& run);
inline constexpr ControlInfo kMotionBlurControls[] = {
    {Control::slider1, "Angle"}, {Control::slider2, "Distance"}, {Control::slider3, "Steps"}};

void BlockMotionBlur2(FilterRun& run);
inline constexpr ControlInfo kMotionBlur2Controls[] = {{Control::slider1, "Angle"},
                                                       {Control::slider2, "Sigma"}};

void BlockRadialBlur(FilterRun& run);
inline constexpr ControlInfo kRadialBlurControls[] = {{Control::slider1, "Distance"},
                                                      {Control::slider2, "Steps"}};

void BlockRadialBlur2(FilterRun& run);
inline constexpr ControlInfo kRadialBlur2Controls[] = {
    {Control::slider1, "Angle"},
    {Control::slider2, "Quality"},
    {Control::slider3, "X Position"},
    {Control::slider4, "Y Position"}};

void BlockZoomBlur(FilterRun& run);
inline constexpr ControlInfo kZoomBlurControls[] = {{Control::slider1, "Distance"},
                                                    {Control::slider2, "Steps"}};

void BlockZoomBlur2(FilterRun& run);
inline constexpr ControlInfo kZoomBlur2Controls[] = {
    {Control::slider1, "Amount"}, {Control::slider2, "X Position"}, {Control::slider3, "Y Position"}};

// "Noise Reduction 2", whose block "Surface Blur" runs too.
void BlockNoiseReduction2(FilterRun& run);
inline constexpr ControlInfo kNoiseReduction2Controls[] = {
    {Control::slider1, "Size"},
    {Control::slider2, "Sigma"},
    {Control::flag1, "Extreme (very slow)", 0, 1, Scaling::raw}};

void BlockHazeBlur(FilterRun& run);
inline constexpr ControlInfo kHazeBlurControls[] = {{Control::slider1, "Radius"},
                                                    {Control::slider2, "Sigma Adjust"}};

}  // namespace mrl
