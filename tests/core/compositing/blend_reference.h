// A plain double-precision composite written straight from the formulas, for
// comparing against the engine's kernels. Slow and obvious on purpose.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace ref {

// Channels are held in 64-bit integers so the sums and products in composite cannot overflow.
// Callers store them back as 16-bit values.
struct Px {
  int64_t r = 0, g = 0, b = 0, a = 0;
};

// ao is the alpha that many alpha-mode rules substitute for the source alpha. The four 22-entry
// tables are indexed by preset, which is code minus 48 for codes 48..69.
struct Settings {
  int64_t ao = 0xFFFF;        // alpha-layer opacity
  double hl_strength = 1.0;   // highlight strength
  double hl_transp = 1.0;     // highlight transparency
  double slope[22] = {}, boost[22] = {};
  int64_t low[22] = {}, knee[22] = {};
};

// float_path is set only when composite reaches the double-precision blend, not when it returns
// early or copies the source.
struct Result {
  Px px;
  bool float_path = false;
};

// Wraps h into 0..360 once, then evaluates a piecewise-linear ramp: it rises from m1 to m2 over
// 0..60, stays at m2 until 180, falls back by 240, and is m1 after that. Example: m1 = 0, m2 = 1,
// h = 30 gives 0.5.
inline double hue_channel(double m1, double m2, double h) {
  if (h > 360) h -= 360;
  else if (h < 0) h += 360;
  if (h < 60) return m1 + (m2 - m1) * h / 60;
  if (h < 180) return m2;
  if (h < 240) return m1 + (m2 - m1) * (240 - h) / 60;
  return m1;
}

// Inputs are in 0..1. The outputs are h in degrees (0..360) and s and l in 0..1. A grey input (d
// == 0) returns h = s = 0.
inline void to_hsl(double r, double g, double b, double& h, double& s, double& l) {
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b}), d = mx - mn;
  l = (mx + mn) / 2;
  h = s = 0;
  if (d == 0) return;
  s = l < 0.5 ? d / (mx + mn) : d / (2 - mx - mn);
  const double dr = ((mx - r) / 6 + d / 2) / d, dg = ((mx - g) / 6 + d / 2) / d, db = ((mx - b) / 6 + d / 2) / d;
  // The hue fraction comes from the channel that holds the maximum. The next two lines wrap it
  // into 0..1 before it is scaled to degrees.
  double f = (r == mx) ? db - dg : (g == mx) ? 1.0 / 3 + dr - db : 2.0 / 3 + dg - dr;
  if (f < 0) f += 1;
  if (f > 1) f -= 1;
  h = f * 360;
}

// The red channel is evaluated at h + 120 and the blue channel at h - 120; hue_channel wraps both
// offsets.
inline void from_hsl(double h, double s, double l, double c[3]) {
  if (s == 0) {
    c[0] = c[1] = c[2] = l;
    return;
  }
  // m2 is the upper channel bound and m1 mirrors it about l. Example: l = 0.25, s = 1 gives m2 =
  // 0.5 and m1 = 0.
  const double m2 = l < 0.5 ? l * (1 + s) : l + s - l * s, m1 = 2 * l - m2;
  c[0] = hue_channel(m1, m2, h + 120);
  c[1] = hue_channel(m1, m2, h);
  c[2] = hue_channel(m1, m2, h - 120);
}

// mode: code as given (48..69 allowed). pixel_form: MRL_MergePixel's variant.
inline Result composite(Px s, Px d, int mode, int64_t op, int64_t st, const Px* mask, bool same, bool lock,
                        bool pixel_form, const Settings& set) {
  Result out;
  out.px = d;
  int preset = 0;
  // Codes 48..69 share the code-48 rule and differ only by table entry. For example, code 52
  // becomes preset 4 and mode 48.
  if (mode >= 48 && mode <= 69) {
    preset = mode - 48;
    mode = 48;
  }
  // A transparent source in a colour mode (<= 31) leaves the destination as it is. Alpha modes go
  // on, because codes 33 and 73..75 act even at alpha 0.
  if (s.a == 0 && mode <= 31) return out;
  int64_t sa = s.a;
  // The mask's grey mean scales alpha as a 16-bit fraction, and only where the mask alpha is
  // nonzero. Example: grey 0x8000 with alpha 0xFFFF gives 0x7FFF.
  if (mask && mask->a > 0) sa = (((mask->r + mask->g + mask->b) / 3) * sa) >> 16;
  // In the pixel form the alpha is taken as given. Otherwise strength st (0..255) scales it, and
  // st = 255 leaves it unchanged.
  int64_t a = pixel_form ? sa : ((st + 1) * sa) >> 8;
  int64_t c[3] = {s.r, s.g, s.b};
  int eff = mode;
  bool replace = false;
  auto all = [&](int64_t v) { c[0] = c[1] = c[2] = v; };
  // Moves each channel toward 65535 by fraction k; darken below moves it toward 0 by the same kind
  // of fraction.
  auto brighten = [&](double k) {
    for (auto& v : c) v = std::min<int64_t>(static_cast<int64_t>(std::trunc(v + (65535 - v) * k)), 65535);
  };
  auto darken = [&](double k) {
    for (auto& v : c) v = std::max<int64_t>(static_cast<int64_t>(std::trunc(v - v * k)), 0);
  };
  // cut and ramp only touch positive alpha.
  auto cut = [&] {
    if (a > 0) a = a >= 0x1FFF ? set.ao : 0;
  };
  // Alpha below 0x1FFF is dropped and alpha from 0x23FF up becomes ao. In between it rises with
  // slope 64: a = 0x2000 gives 65535 - 1023 * 64 = 63.
  auto ramp = [&] {
    if (a > 0) {
      if (a < 0x1FFF) a = 0;
      else if (a >= 0x23FF) a = set.ao;
      else a = 0xFFFF - std::min<int64_t>((0x23FF - a) * 64, 0xFFFF);
    }
  };
  // Alpha above the midpoint 0x7FFF brightens by its excess fraction; alpha below it darkens by
  // its deficit.
  auto lum_shade = [&] {
    if (a > 0x7FFF) brighten((a - 0x7FFF) / 32767.0);
    else darken((0x7FFF - a) / 32767.0);
  };
  // Shifts each channel by twice alpha's distance from the midpoint, clamped to 0..0xFFFF.
  auto shader_color = [&] {
    for (auto& v : c) v = a < 0x7FFF ? std::max<int64_t>(v - 2 * (0x7FFF - a), 0) : std::min<int64_t>(v + 2 * a - 0xFFFE, 0xFFFF);
  };
  // Same-mode handling: low alpha is dropped, alpha in the ramp band switches the blend to code 1,
  // and higher alpha replaces the destination.
  auto smooth2_same = [&] {
    if (a < 0x1FFF) a = 0;
    else if (a < 0x23FF) eff = 1;
    else replace = true;
  };
  auto lum_same = [&] {
    if (a >= 0x1FFF) replace = true;
    else a = 0;
  };
  const bool alpha_mode = mode >= 32 && mode <= 75;
  // For the same-code form, most alpha modes replace the destination wherever alpha is positive.
  // The excluded codes handle the same-code case inside the switch.
  if (alpha_mode && same && !(mode == 40 || mode == 44 || (mode >= 45 && mode <= 48) || mode == 70 || mode >= 72)) {
    if (a > 0) replace = true;
  } else if (alpha_mode) {
    switch (mode) {
      case 32: break;
      case 33: a = 0xFFFF - a; all(0xFFFF); break;
      case 34: case 71: if (a >= 1 && a <= 0xFEFF) { all(0); a = set.ao; } break;
      case 35: case 36: if (a > 0) a = a >= 0x2FFF ? set.ao : 0xFFFF - a; break;
      case 37: if (a > 0) a = 0xFFFF - a; break;
      case 38: if (a > 0) { all(a); a = set.ao; } break;
      case 39: if (a > 0) { shader_color(); a = set.ao; } break;
      case 40:
        if (same) {
          if (a > 0) eff = 1;
        } else if (a > 0) {
          // Brightening applies only for alpha at or above the midpoint and a source mean above
          // 8000. The transparency scale is applied afterwards either way.
          if (a >= 0x7FFF && (c[0] + c[1] + c[2]) / 3 > 8000) brighten((a - 0x7FFF) / 32767.0 * set.hl_strength);
          a = std::min<int64_t>(static_cast<int64_t>(std::trunc(a * set.hl_transp)), 0xFFFF);
        }
        break;
      case 41: if (a > 0) { shader_color(); a = set.ao; } eff = 28; break;
      case 42:
        if (a > 0) {
          if (a >= 0x7FFF) {
            for (auto& v : c) v = std::min<int64_t>(v + 2 * a - 0xFFFE, 0xFFFF);
            a = set.ao;
          } else {
            a = std::max<int64_t>(a - 2 * (0x7FFF - a), 0);
          }
          eff = 28;
        }
        break;
      case 43: if (a > 0) a = a >= 0x7FFF ? set.ao : std::max<int64_t>(a - 4 * (0x7FFF - a), 0); break;
      case 44: if (same) smooth2_same(); else ramp(); break;
      case 45: if (same) lum_same(); else { lum_shade(); cut(); } break;
      case 46:
        if (same) lum_same();
        else {
          if (a > 0x7FFF) brighten((a - 0x7FFF) / 32767.0);
          else darken((0x7FFF - a) / 65535.0);
          cut();
        }
        break;
      case 47:
        if (same) lum_same();
        else {
          if (a > 0x8FFE) brighten((a - 0x8FFE) / 28672.0);
          else darken((0x8FFE - a) / 30000.0);
          cut();
        }
        break;
      case 48:
        if (same) smooth2_same();
        else if (a < 0x1FFF) a = 0;
        else {
          // Above the knee, alpha gains extra boost. The mapped level x is clamped to 0..1: below
          // 0.5 it darkens, above 0.5 it brightens, each at up to full strength.
          const double e = a > set.knee[preset] ? (a - set.knee[preset]) * set.boost[preset] : 0.0;
          double x = ((a - 0x1FFF) * set.slope[preset] + set.low[preset] + e) / 65535;
          x = std::clamp(x, 0.0, 1.0);
          if (x <= 0.5) darken((0.5 - x) * 2);
          else brighten((x - 0.5) * 2);
          ramp();
        }
        break;
      case 70: if (same) smooth2_same(); else { lum_shade(); ramp(); } break;
      case 72:
        if (same) { if (a > 0x7F00) replace = true; else a = 0; }
        else if (a > 0x7F00) a = 0;
        break;
      case 73: a = 0; break;
      case 74: a = (c[0] + c[1] + c[2]) / 3; all(0xFFFF); break;
      case 75: a = 0xFFFF - (c[0] + c[1] + c[2]) / 3; all(0); break;
    }
  }
  // Layer opacity scales alpha the same way strength does; 255 or above leaves it unchanged.
  if (op < 255) a = ((op + 1) * a) >> 8;
  // replace treats the destination as transparent, so the source is copied as-is.
  const int64_t da = replace ? 0 : d.a;
  auto put = [&](int64_t r, int64_t g, int64_t b, int64_t al) {
    out.px.r = r;
    out.px.g = g;
    out.px.b = b;
    if (!lock) out.px.a = al;
  };
  // Over a transparent destination, codes 20, 21 and 27..29 (and alpha 0) give a fully cleared
  // pixel; everything else copies the source. Only the pixel form tests the rule-adjusted code
  // eff.
  if (da == 0) {
    const int t = pixel_form ? eff : mode;
    if (t == 20 || t == 21 || t == 27 || t == 28 || t == 29 || a == 0) put(0, 0, 0, 0);
    else put(c[0], c[1], c[2], a);
    return out;
  }
  if (a == 0) return out;
  // A near-opaque code-0 source is copied exactly, without the float blend.
  if (a >= 0xFF00 && eff == 0) {
    put(c[0], c[1], c[2], a);
    return out;
  }
  out.float_path = true;
  // Colours are normalised by 65280 and alphas by 65535. Sc and Dc are premultiplied by their
  // alphas.
  const double Sa = a / 65535.0, Da = da / 65535.0;
  const double Sc[3] = {c[0] * Sa / 65280, c[1] * Sa / 65280, c[2] * Sa / 65280};
  const double Dc[3] = {d.r * Da / 65280, d.g * Da / 65280, d.b * Da / 65280};
  double R[3];
  double Ra = Sa + Da - Sa * Da;
  // Codes outside 0..30 use the default source-over formula.
  const int m = (eff >= 0 && eff <= 30) ? eff : 0;
  const double T = (c[0] + c[1] + c[2]) / (3.0 * 65280);
  const double Ld = (Dc[0] + Dc[1] + Dc[2]) / 3;
  double sh, ss, sl, dh, dsat, dl;
  to_hsl(c[0] / 65280.0, c[1] / 65280.0, c[2] / 65280.0, sh, ss, sl);
  to_hsl(Dc[0], Dc[1], Dc[2], dh, dsat, dl);
  double u[3];
  // u is the unpremultiplied destination shifted by source alpha times the distance of the source
  // mean T from 0.5. Its mean L1 is used by code 27.
  for (int i = 0; i < 3; ++i) u[i] = Dc[i] / Da + Sa * (T - 0.5);
  const double L1 = (u[0] + u[1] + u[2]) / 3;
  double C[3];
  switch (m) {
    // The HSL codes mix source and destination hue, saturation and lightness. Code 22 takes
    // lightness as the weighted destination mean (3R + 4G + B) / 8.
    case 22: from_hsl(sh, ss, (3 * Dc[0] + 4 * Dc[1] + Dc[2]) / 8, C); break;
    case 23: from_hsl(sh, dsat, dl, C); break;
    case 24: from_hsl(dh, ss, dl, C); break;
    case 25: from_hsl(dh, dsat, sl, C); break;
    case 26: from_hsl(sh, ss, dl, C); break;
    default: break;
  }
  for (int i = 0; i < 3; ++i) {
    // X is the coverage where only one of the two layers is present.
    const double S = Sc[i], D = Dc[i], X = S * (1 - Da) + D * (1 - Sa);
    switch (m) {
      case 1: R[i] = S * D + X; break;
      case 2: R[i] = S + D - S * D; break;
      case 3: R[i] = std::min(S * Da, D * Sa) + X; break;
      case 4: R[i] = std::max(S * Da, D * Sa) + X; break;
      case 5: R[i] = S + D - 2 * std::min(S * Da, D * Sa); break;
      case 6: case 7: R[i] = S * Da + D * Sa - 2 * S * D + X; break;
      case 8: case 9: case 10: {
        // Codes 8..10 apply bitwise AND, OR and XOR to integer scalings of the premultiplied
        // source and of the destination.
        const int64_t si = static_cast<int64_t>(65535 * S * Sa), di = static_cast<int64_t>(65535 * D);
        R[i] = (m == 8 ? (si & di) : m == 9 ? (si | di) : (si ^ di)) / 65535.0;
        break;
      }
      case 11: R[i] = 2 * D < Da ? 2 * S * D + X : Sa * Da - 2 * (Da - D) * (Sa - S) + X; break;
      case 12: R[i] = 2 * S < Sa ? 2 * S * D + X : Sa * Da - 2 * (Da - D) * (Sa - S) + X; break;
      case 13: {
        const double mm = D / Da;
        if (2 * S < Sa) R[i] = D * (Sa + (2 * S - Sa) * (1 - mm)) + X;
        else if (8 * D <= Da) R[i] = D * (Sa + (2 * S - Sa) * (1 - mm) * (3 - 8 * mm)) + X;
        else R[i] = D * Sa + (std::sqrt(mm) * Da - D) * (2 * S - Sa) + X;
        break;
      }
      case 14: R[i] = (S * Da + D * Sa >= Sa * Da) ? Sa * Da + X : D * Sa / (1 - S / Sa) + X; break;
      case 15: R[i] = (S * Da + D * Sa <= Sa * Da) ? X : Sa * (S * Da + D * Sa - Sa * Da) / S + X; break;
      // Codes 18..29 overwrite Ra. For 18 and 19 it can exceed 1 and is clamped below.
      case 18: R[i] = S + D; Ra = Sa + Da; break;
      case 19: R[i] = S + D - Sa * Da; Ra = Sa + Da; break;
      case 20: R[i] = S + Sa * (Ld - 0.5) + D * (1 - Sa); Ra = Da; break;
      case 21: R[i] = S + 1.75 * Sa * (Ld - 0.5) + D * (1 - Sa); Ra = Da; break;
      case 22: case 23: case 24: case 25: case 26: R[i] = C[i] * Sa + D * (1 - Sa); Ra = Da; break;
      case 27: R[i] = D / Da + 1.75 * Sa * (L1 - 0.5); Ra = Da; break;
      case 28: R[i] = D / Da + 1.75 * Sa * (T - 0.5); Ra = Da; break;
      case 29: R[i] = D; Ra = Da; break;
      default: R[i] = S + D * (1 - Sa); break;
    }
  }
  const double A = std::clamp(Ra, 0.0, 1.0);
  // chan un-premultiplies by A and scales back to 0..65280. NaN, for example 0/0 when A is 0,
  // gives 0.
  auto chan = [&](double v) {
    const double q = v / A;
    return std::isnan(q) ? int64_t{0} : static_cast<int64_t>(std::clamp(q, 0.0, 1.0) * 65280);
  };
  put(chan(R[0]), chan(R[1]), chan(R[2]), static_cast<int64_t>(A * 65535));
  return out;
}

}  // namespace ref
