// Colour-space conversions shared inside the engine: HSV, HSL (double and
// single precision), CIE XYZ (D65, 0..100 scale), CIE L*a*b* and CMY/CMYK, and
// the search for a colour an RGBA32 image does not use.
//
// Precision: the HSV, HSL, XYZ, Lab and CMY forms compute in double; the
// RGBToHSLf / HSLToRGBf / HueToChannel trio computes in float (the blend modes
// and the renderer rely on that). A byte result from a unit value v is
// trunc(v * 255) with its low 8 bits kept; only the XYZ-to-RGB path clamps to
// 0..255. Results come back through output arguments in the order of the name.
#pragma once

#include <cstdint>

namespace mrl {

// h in degrees 0..360 (-1 for grey), s and v 0..1.
void RGBToHSV(int32_t r, int32_t g, int32_t b, double& h, double& s, double& v);
void HSVToRGB(double h, double s, double v, uint8_t& r, uint8_t& g, uint8_t& b);

// h in degrees, s and l 0..1.
void RGBToHSL(int32_t r, int32_t g, int32_t b, double& h, double& s, double& l);
void HSLToRGB(double h, double s, double l, uint8_t& r, uint8_t& g, uint8_t& b);

// Single-precision pair on unit channels.
void RGBToHSLf(float r, float g, float b, float& h, float& s, float& l);
void HSLToRGBf(float h, float s, float l, float& r, float& g, float& b);
float HueToChannel(float m1, float m2, float hue);

// XYZ on the 0..100 scale, white point D65 (2 degrees).
void RGBToXYZ(int32_t r, int32_t g, int32_t b, double& x, double& y, double& z);
void XYZToRGB(double x, double y, double z, uint8_t& r, uint8_t& g, uint8_t& b);
void XYZToLab(double x, double y, double z, double& l, double& a, double& bb);
void LabToXYZ(double l, double a, double bb, double& x, double& y, double& z);
void RGBToLab(int32_t r, int32_t g, int32_t b, double& l, double& a, double& bb);
void LabToRGB(double l, double a, double bb, uint8_t& r, uint8_t& g, uint8_t& b);

// CMY and CMYK channels are unit doubles.
void CMYToRGB(double c, double m, double y, uint8_t& r, uint8_t& g, uint8_t& b);
void CMYToCMYK(double c, double m, double y, double& oc, double& om, double& oy, double& k);
void RGBToCMYK(int32_t r, int32_t g, int32_t b, double& c, double& m, double& y, double& k);
void CMYKToRGB(double c, double m, double y, double k, uint8_t& r, uint8_t& g, uint8_t& b);

// Returned by FindUnusedColor when the image holds all 16,777,216 colours.
constexpr int32_t kNoUnusedColor = -1;

// The lowest colour blue * 65536 + green * 256 + red (blue slowest, red
// fastest) that no pixel of the RGBA32 image has; kNoUnusedColor when every
// colour occurs; 0 for a null image. Alpha is not looked at.
int32_t find_unused_color(const uint8_t* rgba32, uint64_t pixels);
// Same over a page-sized image (page width x height pixels).
int32_t FindUnusedColor(const uint8_t* rgba32);

}  // namespace mrl
