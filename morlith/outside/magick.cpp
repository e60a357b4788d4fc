#include "morlith/outside/magick.h"

#include <ctime>

#include <algorithm>
#include <cstring>
#include <string>

#include "morlith/outside/wand.h"
#include "libraries/isl/size_rule.h"

namespace mrl {

namespace {

// Frames a list may hold: a read takes one, and a coder that appends a few
// before it sees that is still let through.
constexpr MagickSizeType kMaxFrames = 16;

bool g_limits_set = false;
double g_deadline_scale = 1.0;

bool usable(const MagickWand* wand, const void* pixels, int32_t width, int32_t height) {
  return wand != nullptr && pixels != nullptr && width > 0 && height > 0;
}

void lower_limit(ResourceType type, MagickSizeType limit) {
  SetMagickResourceLimit(type, std::min(GetMagickResourceLimit(type), limit));
}

double thread_cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The coder's progress reports: each one past the deadline stops it.
struct Deadline {
  double until;
  bool expired = false;
};

MagickBooleanType within_deadline(const char*, const MagickOffsetType, const MagickSizeType, void* client) {
  Deadline& d = *static_cast<Deadline*>(client);
  if (thread_cpu_seconds() > d.until) d.expired = true;
  return d.expired ? MagickFalse : MagickTrue;
}

// A coder that ran into a cut or corrupted file may still hand back an
// image, filled where the data ended, and note the fault only on the image
// (a premature end of JPEG data is a corrupt-image warning). Such a read
// does not count.
bool corrupt(ExceptionType severity) { return severity >= ErrorException || severity == CorruptImageWarning; }

bool clean(const Image* images, const ExceptionInfo* e) {
  if (corrupt(e->severity)) return false;
  for (const Image* p = images ? GetFirstImageInList(images) : nullptr; p; p = GetNextImageInList(p))
    if (corrupt(p->exception.severity)) return false;
  return true;
}

// ImageMagick's Netpbm reader loses its comment buffer whenever a header is
// refused (a size past the limits, a list past its length) or a header-only
// read stops early, so the header of these files is read here instead of
// pinged: "P1" .. "P6" with the width and height as the next two numbers
// ('#' starts a comment to the end of the line), "P7" with WIDTH and HEIGHT
// lines before ENDHDR.
bool netpbm(const char* coder) {
  for (const char* c : {"PAM", "PBM", "PGM", "PPM"})
    if (std::strcmp(coder, c) == 0) return true;
  return false;
}

bool netpbm_size(std::span<const uint8_t> b, size_t& width, size_t& height) {
  if (b.size() < 3 || b[0] != 'P' || b[1] < '1' || b[1] > '7') return false;
  size_t at = 2;
  auto space = [](uint8_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
  };
  // The next word, skipping white space and comments.
  auto word = [&]() {
    std::string w;
    for (;;) {
      while (at < b.size() && space(b[at])) ++at;
      if (at < b.size() && b[at] == '#') {
        while (at < b.size() && b[at] != '\n') ++at;
        continue;
      }
      break;
    }
    while (at < b.size() && !space(b[at]) && w.size() < 32) w += char(b[at++]);
    return w;
  };
  auto number = [](const std::string& w, size_t& out) {
    if (w.empty() || w.size() > 9 || w.find_first_not_of("0123456789") != std::string::npos) return false;
    out = size_t(std::stoul(w));
    return out > 0;
  };
  if (b[1] != '7') return number(word(), width) && number(word(), height);
  bool have_w = false, have_h = false;
  for (std::string w = word(); !w.empty() && w != "ENDHDR"; w = word()) {
    if (w == "WIDTH")
      have_w = number(word(), width);
    else if (w == "HEIGHT")
      have_h = number(word(), height);
  }
  return have_w && have_h;
}

// Every chunk of a PNG file must lie within the file. ImageMagick has libpng
// allocate a chunk as long as its header says before reading it, so a few
// bytes can ask for 2 GB, and the bound it offers for that ("png:chunk-
// malloc-max") cannot be set below the whole address space. A chunk longer
// than the rest of the file could only end the read at the file's end.
bool png_chunks_within(std::span<const uint8_t> b) {
  for (size_t at = 8; at + 8 <= b.size();) {
    const uint64_t length =
        uint64_t(b[at]) << 24 | uint64_t(b[at + 1]) << 16 | uint64_t(b[at + 2]) << 8 | b[at + 3];
    if (length + 12 > b.size() - at) return false;
    if (std::memcmp(&b[at + 4], "IEND", 4) == 0) return true;
    at += size_t(length) + 12;
  }
  return true;
}

// The first frame of the bytes through the coder, as a header alone (ping)
// or whole; null when it fails, is corrupt or ran past its deadline.
Image* bounded_read(std::span<const uint8_t> bytes, const char* coder, double cpu_seconds, bool ping) {
  if (bytes.empty() || !coder) return nullptr;
  if (!g_limits_set) magick_set_limits();
  Deadline deadline{thread_cpu_seconds() + cpu_seconds * g_deadline_scale};
  ImageInfo* info = AcquireImageInfo();
  ExceptionInfo* e = AcquireExceptionInfo();
  CopyMagickString(info->magick, coder, MaxTextExtent);
  info->scene = 0;
  info->number_scenes = 1;
  SetImageInfoProgressMonitor(info, within_deadline, &deadline);
  Image* images =
      ping ? PingBlob(info, bytes.data(), bytes.size(), e) : BlobToImage(info, bytes.data(), bytes.size(), e);
  if (images && (deadline.expired || !clean(images, e))) images = DestroyImageList(images);
  DestroyExceptionInfo(e);
  DestroyImageInfo(info);
  return images;
}

}  // namespace

void magick_start() {
  MagickWandGenesis();
  magick_set_limits();
}

void magick_stop() {
  MagickWandTerminus();
  // A later start reads the system's policy afresh.
  g_limits_set = false;
}

void magick_set_limits() {
  if (IsMagickWandInstantiated() == MagickFalse) MagickWandGenesis();
  // The largest picture of the size rule, in pixels and in ImageMagick's
  // pixel cache (its pixel and colour-index packets).
  const MagickSizeType pixels = isl::kMaxImageBytes / 4;
  const MagickSizeType cache = pixels * (sizeof(PixelPacket) + sizeof(IndexPacket));
  lower_limit(WidthResource, MagickSizeType(isl::kMaxSide));
  lower_limit(HeightResource, MagickSizeType(isl::kMaxSide));
  lower_limit(AreaResource, pixels);
  lower_limit(MemoryResource, cache);
  lower_limit(MapResource, cache);
  lower_limit(DiskResource, cache);
  lower_limit(ListLengthResource, kMaxFrames);
  // Not the time limit: this ImageMagick counts it from its first pixel in
  // the process and ends the process when it runs out. The reads keep a
  // deadline of their own instead.
  // ImageMagick runs the rows of its operators on OpenMP threads, which spin
  // after every region (for good under OMP_WAIT_POLICY=active) and stall when
  // the machine is busy: the engine has them run on the calling thread.
  MagickSetResourceLimit(ThreadResource, 1);
  g_limits_set = true;
}

bool MagickConstituteRGBA32(MagickWand* wand, const uint8_t* pixels, int32_t width, int32_t height) {
  if (!usable(wand, pixels, width, height)) return false;
  return MagickConstituteImage(wand, static_cast<size_t>(width), static_cast<size_t>(height),
                               "RGBA", CharPixel, pixels) != MagickFalse;
}

bool MagickExportRGBA32(MagickWand* wand, uint8_t* pixels, int32_t width, int32_t height) {
  if (!usable(wand, pixels, width, height)) return false;
  return MagickExportImagePixels(wand, 0, 0, static_cast<size_t>(width),
                                 static_cast<size_t>(height), "RGBA", CharPixel, pixels) != MagickFalse;
}

bool magick_gaussian_blur_rgba64(uint16_t* pixels, int32_t width, int32_t height, double radius,
                                 double sigma) {
  WandHolder holder;
  if (!usable(holder.wand, pixels, width, height)) return false;
  const auto w = static_cast<size_t>(width), h = static_cast<size_t>(height);
  if (MagickConstituteImage(holder.wand, w, h, "RGBA", ShortPixel, pixels) == MagickFalse) return false;
  if (MagickGaussianBlurImage(holder.wand, radius, sigma) == MagickFalse) return false;
  return MagickExportImagePixels(holder.wand, 0, 0, w, h, "RGBA", ShortPixel, pixels) != MagickFalse;
}

const char* magick_coder_of(std::span<const uint8_t> bytes) {
  if (bytes.empty()) return nullptr;
  if (IsMagickWandInstantiated() == MagickFalse) MagickWandGenesis();
  ExceptionInfo* e = AcquireExceptionInfo();
  const MagicInfo* magic = GetMagicInfo(bytes.data(), bytes.size(), e);
  const char* name = magic ? GetMagicName(magic) : nullptr;
  DestroyExceptionInfo(e);
  return name;
}

bool magick_ping_blob(std::span<const uint8_t> bytes, const char* coder, double cpu_seconds, size_t& width,
                      size_t& height) {
  if (coder && netpbm(coder)) return netpbm_size(bytes, width, height);
  if (coder && std::strcmp(coder, "PNG") == 0 && !png_chunks_within(bytes)) return false;
  Image* image = bounded_read(bytes, coder, cpu_seconds, true);
  if (!image) return false;
  width = image->columns;
  height = image->rows;
  DestroyImageList(image);
  return true;
}

bool magick_read_rgba32(std::span<const uint8_t> bytes, const char* coder, double cpu_seconds,
                        size_t expect_w, size_t expect_h, uint8_t* (*target)(int32_t width, int32_t height),
                        void (*drop)()) {
  Image* image = bounded_read(bytes, coder, cpu_seconds, false);
  if (!image) return false;
  // The wand takes the first frame (a coder may have read on past it).
  Image* rest = SplitImageList(image);
  if (rest) DestroyImageList(rest);
  WandHolder holder(NewMagickWandFromImage(image));
  DestroyImage(image);
  MagickWand* wand = holder.wand;
  if (!wand) return false;
  if (MagickGetImageWidth(wand) != expect_w || MagickGetImageHeight(wand) != expect_h) return false;
  const int32_t w = int32_t(expect_w), h = int32_t(expect_h);
  uint8_t* px = target(w, h);
  if (!px) return false;
  if (!MagickExportRGBA32(wand, px, w, h)) {
    drop();
    return false;
  }
  return true;
}

bool magick_resize_rgba32(const uint8_t* src, int32_t w, int32_t h, uint8_t* dst, int32_t nw, int32_t nh,
                          WandResize how) {
  WandHolder m;
  if (!m.wand || !MagickConstituteRGBA32(m.wand, src, w, h)) return false;
  const auto cols = static_cast<size_t>(nw), rows = static_cast<size_t>(nh);
  const MagickBooleanType done = how == WandResize::adaptive
                                     ? MagickAdaptiveResizeImage(m.wand, cols, rows)
                                     : MagickResizeImage(m.wand, cols, rows, MitchellFilter, 1.0);
  return done != MagickFalse && MagickExportRGBA32(m.wand, dst, nw, nh);
}

void magick_set_deadline_scale(double scale) { g_deadline_scale = scale > 0 ? scale : 1.0; }

}  // namespace mrl
