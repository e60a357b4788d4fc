// JPEG encoder (libjpeg-turbo): baseline, R, G, B rows, the JFIF density as
// the resolution, and the coder settings the version-4 family can change.
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

#include "libraries/isl/codecs/encoder.h"

namespace isl {
namespace {

// pub must be the first member so that cinfo->err, which points at pub, can be cast back to
// ErrorMgr.
struct ErrorMgr {
  jpeg_error_mgr pub;
  jmp_buf jump;
};

// Replaces libjpeg's exit on error with a jump to the setjmp of the encoder call in progress,
// which then returns false. It must not return.
[[noreturn]] void on_error(j_common_ptr cinfo) { longjmp(reinterpret_cast<ErrorMgr*>(cinfo->err)->jump, 1); }
// Warnings and messages are dropped.
void silent(j_common_ptr) {}

constexpr size_t kBufferBytes = 1 << 16;

// Compressed bytes go to the destination a buffer at a time.
struct DestMgr {
  // pub comes first so that cinfo->dest can be cast back to DestMgr.
  jpeg_destination_mgr pub;
  ISDest* dest;
  std::vector<JOCTET> buf;
};

// Called from jpeg_start_compress; the whole buffer starts free.
void dest_init(j_compress_ptr cinfo) {
  auto* m = reinterpret_cast<DestMgr*>(cinfo->dest);
  m->pub.next_output_byte = m->buf.data();
  m->pub.free_in_buffer = m->buf.size();
}

// Called when the buffer is full, so all of it is written. A failed write raises JERR_FILE_WRITE,
// which jumps out through on_error.
boolean dest_empty(j_compress_ptr cinfo) {
  auto* m = reinterpret_cast<DestMgr*>(cinfo->dest);
  if (!dest_put(*m->dest, m->buf.data(), m->buf.size())) ERREXIT(cinfo, JERR_FILE_WRITE);
  m->pub.next_output_byte = m->buf.data();
  m->pub.free_in_buffer = m->buf.size();
  return TRUE;
}

// Called from jpeg_finish_compress; only the used part, size minus free_in_buffer, is written.
void dest_term(j_compress_ptr cinfo) {
  auto* m = reinterpret_cast<DestMgr*>(cinfo->dest);
  if (!dest_put(*m->dest, m->buf.data(), m->buf.size() - m->pub.free_in_buffer))
    ERREXIT(cinfo, JERR_FILE_WRITE);
}

// Codes 1 and 3 choose the fast integer or float DCT; any other code gives the default integer
// DCT.
J_DCT_METHOD dct_of(int32_t code) {
  switch (code) {
    case 1: return JDCT_IFAST;
    case 3: return JDCT_FLOAT;
    default: return JDCT_ISLOW;
  }
}

class JpegEncoder final : public Encoder {
 public:
  // err must be installed before jpeg_create_compress, which uses it.
  JpegEncoder() {
    std::memset(&cinfo_, 0, sizeof cinfo_);
    cinfo_.err = jpeg_std_error(&err_.pub);
    err_.pub.error_exit = on_error;
    err_.pub.output_message = silent;
  }
  // jpeg_destroy_compress runs only after a create has happened.
  ~JpegEncoder() override {
    if (created_) jpeg_destroy_compress(&cinfo_);
  }

  bool start(ISDest& d, const WriteSettings& s) {
    // Each entry point sets its own jump target, because the target must be a frame still active
    // when libjpeg fails.
    if (setjmp(err_.jump)) return false;
    jpeg_create_compress(&cinfo_);
    created_ = true;
    mgr_.buf.resize(kBufferBytes);
    mgr_.dest = &d;
    mgr_.pub.init_destination = dest_init;
    mgr_.pub.empty_output_buffer = dest_empty;
    mgr_.pub.term_destination = dest_term;
    cinfo_.dest = &mgr_.pub;
    cinfo_.image_width = uint32_t(s.w);
    cinfo_.image_height = uint32_t(s.h);
    cinfo_.input_components = 3;
    cinfo_.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo_);
    // Quality is clamped to 1..100, and baseline is forced so that quantization tables stay 8-bit.
    jpeg_set_quality(&cinfo_, s.quality < 1 ? 1 : s.quality > 100 ? 100 : s.quality, TRUE);
    cinfo_.dct_method = dct_of(s.jpeg.dct_method);
    cinfo_.smoothing_factor = s.jpeg.smoothing;
    // A nonzero factor overrides the default set by jpeg_set_defaults, while zero keeps it. At
    // most the first ten entries are read.
    for (int i = 0; i < cinfo_.num_components && i < 10; ++i) {
      if (s.jpeg.h_factors[i]) cinfo_.comp_info[i].h_samp_factor = s.jpeg.h_factors[i];
      if (s.jpeg.v_factors[i]) cinfo_.comp_info[i].v_samp_factor = s.jpeg.v_factors[i];
    }
    cinfo_.write_JFIF_header = TRUE;
    const uint32_t x = res_field(s.res_x, 65535), y = res_field(s.res_y, 65535);
    // JFIF density is written only with a resolution, both values nonzero and a unit of 0 (aspect
    // ratio only), 1 (per inch) or 2 (per centimetre).
    if (s.has_res && x && y && s.res_unit >= 0 && s.res_unit <= 2) {
      cinfo_.density_unit = uint8_t(s.res_unit);
      cinfo_.X_density = uint16_t(x);
      cinfo_.Y_density = uint16_t(y);
    }
    jpeg_start_compress(&cinfo_, TRUE);
    return true;
  }

  bool row(const uint8_t* px) override {
    if (setjmp(err_.jump)) return false;
    JSAMPROW r = const_cast<JSAMPROW>(px);
    // Succeeds only if the one row was accepted.
    return jpeg_write_scanlines(&cinfo_, &r, 1) == 1;
  }

  bool finish() override {
    if (setjmp(err_.jump)) return false;
    // Writes the last bytes through dest_term, whose failure also jumps out.
    jpeg_finish_compress(&cinfo_);
    return true;
  }

 private:
  jpeg_compress_struct cinfo_;
  ErrorMgr err_;
  DestMgr mgr_{};
  bool created_ = false;
};

}  // namespace

// 24 bits; libjpeg refuses sides above 65500.
std::unique_ptr<Encoder> encode_jpeg(ISDest& d, const WriteSettings& s) {
  // Only 24-bit RGB input within libjpeg's side limit is encoded.
  if (s.bits != 24 || s.w > JPEG_MAX_DIMENSION || s.h > JPEG_MAX_DIMENSION) return nullptr;
  auto enc = std::make_unique<JpegEncoder>();
  if (!enc->start(d, s)) return nullptr;
  return enc;
}

}  // namespace isl
