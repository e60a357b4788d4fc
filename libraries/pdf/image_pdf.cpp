// The PDF list over libharu: the pending image files and the settings, and
// the document made of them in one call.
#include <hpdf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "libraries/isl/isl.h"
#include "libraries/pdf/image_pdf.h"
#include "platform/system/file_beside.h"

namespace {

// Upper bounds the setters accept, checked before a setting is stored, so a refused value leaves
// the current one unchanged.
constexpr int32_t kMaxDpi = 9600;
constexpr int32_t kMaxBorder = 1000;
constexpr int32_t kMaxSeconds = 3600;
// libharu's page sides, in points.
constexpr double kMinSide = 3.0, kMaxSide = 14400.0;

// The member defaults are the reset state, since I2PDF_Reset assigns a default-constructed
// PdfList.
struct Settings {
  int32_t dpi = 72;
  int32_t border[4] = {0, 0, 0, 0};  // left, top, right, bottom
  uint8_t colour[3] = {255, 255, 255};
  bool slide_show = false;
  int32_t style = 0, transition_s = 0, display_s = 0;
  bool delete_images = false;
  bool silent = false;
};

struct PdfList {
  std::vector<std::string> images;
  Settings settings;
};

// One list shared by every call, created on first use and kept until the program ends.
PdfList& list() {
  static PdfList l;
  return l;
}

// The first libharu error of a document.
struct Errors {
  HPDF_STATUS first = HPDF_OK;
};

// Keeps only the first error code; later errors, including those after HPDF_ResetError, leave it
// as it is.
void on_error(HPDF_STATUS error, HPDF_STATUS, void* user) {
  Errors* e = static_cast<Errors*>(user);
  if (e->first == HPDF_OK) e->first = error;
}

// Frees the document when the Doc goes out of scope, on early returns and on exceptions as well.
struct DocDeleter {
  void operator()(HPDF_Doc d) const { HPDF_Free(d); }
};
using Doc = std::unique_ptr<std::remove_pointer_t<HPDF_Doc>, DocDeleter>;

struct GlobalBlock {
  void operator()(void* p) const { GlobalFree(p); }
};

// The message of a call; a failure also goes to standard error unless the
// list runs silently.
void say(const Settings& s, char* message, int32_t size, const std::string& text,
         bool failure = true) {
  // A message of size 1 gets only the terminator; with size 8, "no images listed" is cut to "no
  // imag".
  if (message && size > 0) {
    const size_t n = std::min(text.size(), size_t(size - 1));
    std::memcpy(message, text.data(), n);
    message[n] = '\0';
  }
  if (failure && !s.silent) std::fprintf(stderr, "PDF: %s\n", text.c_str());
}

// The picture of one file as a document image; null when it cannot be read.
HPDF_Image load_picture(HPDF_Doc pdf, const std::string& path) {
  ISSource* src = IS3OpenFileSource(path.c_str());
  if (!src) return nullptr;
  const int32_t type = IS3GuessFileType(src);
  // JPEG data is handed to libharu whole; the source is closed first, so a JPEG libharu refuses
  // needs a fresh source for decoding.
  if (type == IS_TYPE_JPEG) {
    IS3CloseSource(src);
    if (HPDF_Image img = HPDF_LoadJpegImageFromFile(pdf, path.c_str())) return img;
    HPDF_ResetError(pdf);
    src = IS3OpenFileSource(path.c_str());  // a JPEG libharu does not take: decoded
    if (!src) return nullptr;
  }
  uint32_t w = 0, h = 0;
  std::unique_ptr<void, GlobalBlock> rgba(IS3ReadImageToRGBA(src, &w, &h));
  IS3CloseSource(src);
  if (!rgba || w == 0 || h == 0) return nullptr;
  const uint8_t* p = static_cast<const uint8_t*>(rgba.get());
  // Bytes 0..2 of each pixel are composited over white by alpha (byte 3), rounded: a channel of 0
  // at alpha 128 gives (0 + 255 x 127 + 127) / 255 = 127.
  std::vector<uint8_t> rgb(size_t(w) * h * 3);
  for (size_t i = 0; i < size_t(w) * h; ++i) {
    const uint32_t a = p[i * 4 + 3];
    for (int c = 0; c < 3; ++c)
      rgb[i * 3 + size_t(c)] = uint8_t((p[i * 4 + size_t(c)] * a + 255 * (255 - a) + 127) / 255);
  }
  return HPDF_LoadRawImageFromMem(pdf, rgb.data(), w, h, HPDF_CS_DEVICE_RGB, 8);
}

// One page of the picture with its border; false when the page cannot be made.
bool add_page(HPDF_Doc pdf, HPDF_Image img, const Settings& s) {
  // Points per pixel: at 300 dpi a 600-pixel-wide picture is 144 points, and with 10-point left
  // and right borders the page is 164 points wide.
  const double scale = 72.0 / s.dpi;
  const double iw = HPDF_Image_GetWidth(img) * scale, ih = HPDF_Image_GetHeight(img) * scale;
  const double pw = iw + s.border[0] + s.border[2], ph = ih + s.border[1] + s.border[3];
  // The negated test also refuses NaN sizes; each page side must lie within libharu's 3..14400
  // points.
  if (!(iw > 0 && ih > 0) || pw < kMinSide || ph < kMinSide || pw > kMaxSide || ph > kMaxSide)
    return false;
  HPDF_Page page = HPDF_AddPage(pdf);
  if (!page) return false;
  bool ok = HPDF_Page_SetWidth(page, HPDF_REAL(pw)) == HPDF_OK &&
            HPDF_Page_SetHeight(page, HPDF_REAL(ph)) == HPDF_OK &&
            HPDF_Page_SetRGBFill(page, s.colour[0] / 255.0f, s.colour[1] / 255.0f,
                                 s.colour[2] / 255.0f) == HPDF_OK &&
            HPDF_Page_Rectangle(page, 0, 0, HPDF_REAL(pw), HPDF_REAL(ph)) == HPDF_OK &&
            HPDF_Page_Fill(page) == HPDF_OK &&
            HPDF_Page_DrawImage(page, img, HPDF_REAL(s.border[0]), HPDF_REAL(s.border[3]),
                                HPDF_REAL(iw), HPDF_REAL(ih)) == HPDF_OK;
  // Each page carries its own transition and display time.
  if (ok && s.slide_show)
    ok = HPDF_Page_SetSlideShow(page, HPDF_TransitionStyle(s.style), HPDF_REAL(s.display_s),
                                HPDF_REAL(s.transition_s)) == HPDF_OK;
  return ok;
}

// Saves through a temporary file beside the path, put in its place once
// complete.
bool save(HPDF_Doc pdf, const std::string& path) {
  const sysfile::TempBeside temp = sysfile::create_beside(path.c_str());
  if (temp.fd < 0) return false;
  // libharu writes by path, so the descriptor from create_beside is closed first.
  close(temp.fd);
  // On a failed save the temporary file is removed and the file at the path is not touched.
  if (HPDF_SaveToFile(pdf, temp.path.c_str()) != HPDF_OK) {
    sysfile::discard(temp.path);
    return false;
  }
  return sysfile::put_in_place(temp.path, path.c_str());
}

// Device and inode equality detects a listed image that is the output file itself, under another
// path or through a link.
bool same_file(const struct stat& a, const std::string& path) {
  struct stat b;
  return stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

extern "C" {

int32_t I2PDF_Reset(void) {
  list() = PdfList{};
  return 1;
}

int32_t I2PDF_AddImage(const char* path) {
  if (!path || !*path) return 0;
  // Allocation failure is turned into 0, since no exception may cross the C interface.
  try {
    list().images.emplace_back(path);
  } catch (...) {
    return 0;
  }
  return 1;
}

int32_t I2PDF_ImageCount(void) { return int32_t(list().images.size()); }

int32_t I2PDF_SilentRunning(void) {
  list().settings.silent = true;
  return 1;
}

int32_t I2PDF_SetDPI(int32_t dpi) {
  if (dpi < 1 || dpi > kMaxDpi) return 0;
  list().settings.dpi = dpi;
  return 1;
}

int32_t I2PDF_DeleteImagesOnConvert(void) {
  list().settings.delete_images = true;
  return 1;
}

int32_t I2PDF_SetBorder_Int(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  // All four widths are checked before any is stored, so one bad value changes nothing.
  for (int32_t v : {left, top, right, bottom})
    if (v < 0 || v > kMaxBorder) return 0;
  Settings& s = list().settings;
  s.border[0] = left;
  s.border[1] = top;
  s.border[2] = right;
  s.border[3] = bottom;
  return 1;
}

int32_t I2PDF_SetBorderColor_Int(int32_t red, int32_t green, int32_t blue) {
  Settings& s = list().settings;
  // Out-of-range channels are clamped, not refused: 300 becomes 255 and -5 becomes 0.
  s.colour[0] = uint8_t(std::clamp(red, 0, 255));
  s.colour[1] = uint8_t(std::clamp(green, 0, 255));
  s.colour[2] = uint8_t(std::clamp(blue, 0, 255));
  return 1;
}

int32_t I2PDF_SlideShow_Int(int32_t style, int32_t transition_s, int32_t display_s) {
  if (style < I2PDF_WIPE_RIGHT || style > I2PDF_REPLACE || transition_s < 0 ||
      transition_s > kMaxSeconds || display_s < 0 || display_s > kMaxSeconds)
    return 0;
  Settings& s = list().settings;
  s.slide_show = true;
  s.style = style;
  s.transition_s = transition_s;
  s.display_s = display_s;
  return 1;
}

// The options argument is ignored. Errors are checked in a fixed order: the path, then the list,
// then the document, the pages and the save.
int32_t I2PDF_MakePDF(const char* path, int32_t, char* message, int32_t message_size) {
  const PdfList& l = list();
  const Settings& s = l.settings;
  if (!path || !*path) {
    say(s, message, message_size, "no output path");
    return 4;
  }
  if (l.images.empty()) {
    say(s, message, message_size, "no images listed");
    return 1;
  }
  try {
    Errors errors;
    Doc pdf(HPDF_New(on_error, &errors));
    if (!pdf) {
      say(s, message, message_size, "the document could not be made");
      return 3;
    }
    HPDF_SetCompressionMode(pdf.get(), HPDF_COMP_ALL);
    if (s.slide_show) HPDF_SetPageMode(pdf.get(), HPDF_PAGE_MODE_FULL_SCREEN);
    // Pointers into l.images, which stay valid because the list is not changed during the call.
    std::vector<const std::string*> placed;
    for (const std::string& image : l.images) {
      HPDF_Image img = load_picture(pdf.get(), image);
      if (img && add_page(pdf.get(), img, s)) placed.push_back(&image);
      // Clears libharu's error state after each image, so a failed image does not affect the next
      // one.
      HPDF_ResetError(pdf.get());
    }
    if (placed.empty()) {
      say(s, message, message_size, "no image could be read");
      return 2;
    }
    if (!save(pdf.get(), path)) {
      say(s, message, message_size, "the document could not be written");
      return 4;
    }
    struct stat out;
    // Images are deleted only when the output can be stat-ed, so a listed file that is the output
    // is never unlinked; only images that became pages are deleted.
    const bool have_out = stat(path, &out) == 0;
    if (s.delete_images)
      for (const std::string* image : placed)
        if (have_out && !same_file(out, *image)) unlink(image->c_str());
    // A success message is written to the buffer but never to standard error, for example "2 of 3
    // images written".
    say(s, message, message_size,
        std::to_string(placed.size()) + " of " + std::to_string(l.images.size()) + " images written",
        false);
    return 0;
  } catch (...) {
    say(s, message, message_size, "the document could not be made");
    return 3;
  }
}

}  // extern "C"
