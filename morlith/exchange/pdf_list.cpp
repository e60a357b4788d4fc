// The PDF document of a list of image files: 96 dots per inch, a grey border
// of 20 points on each side, the images deleted once the document is written;
// optionally as a slide show.
#include "morlith.h"
#include "morlith/core/page/common.h"
#include "morlith/core/page/engine_state.h"
#include "libraries/pdf/image_pdf.h"

namespace mrl {
namespace {

constexpr int32_t kDpi = 96;
constexpr int32_t kBorder = 20;
constexpr int32_t kBorderGrey = 196;
// The slide show: every page opens with a box closing in over 1 s and stays 4 s.
constexpr int32_t kSlideStyle = I2PDF_BOX_IN, kSlideTransition = 1, kSlideDisplay = 4;

// The pending image files and the document settings (the PDF library's own state).
void reset_pdf_list() { I2PDF_Reset(); }

const bool g_pdf_list_registered = own_state("PDF list", StateLayer::exchange, 41, reset_pdf_list, {});

void make_pdf(const char* path) {
  I2PDF_SilentRunning();
  I2PDF_SetDPI(kDpi);
  I2PDF_DeleteImagesOnConvert();
  I2PDF_SetBorder_Int(kBorder, kBorder, kBorder, kBorder);
  I2PDF_SetBorderColor_Int(kBorderGrey, kBorderGrey, kBorderGrey);
  char message[1024];
  I2PDF_MakePDF(path, 0, message, sizeof message);
  I2PDF_Reset();
}

}  // namespace
}  // namespace mrl

using namespace mrl;

extern "C" {

void MRL_I2PDF_Reset(void) { guarded_void("I2PDF_Reset Excpt", [] { I2PDF_Reset(); }); }

void MRL_I2PDF_AddImage(const char* path) {
  guarded_void("I2PDF_AddImage Excpt", [&] { I2PDF_AddImage(path); });
}

void MRL_I2PDF_MakePDF(const char* path) {
  guarded_void("I2PDF_MakePDF Excpt", [&] { make_pdf(path); });
}

void MRL_I2PDF_MakePDFSlideshow(const char* path) {
  guarded_void("I2PDF_MakePDFSlideshow Excpt", [&] {
    I2PDF_SlideShow_Int(kSlideStyle, kSlideTransition, kSlideDisplay);
    make_pdf(path);
  });
}

}  // extern "C"
