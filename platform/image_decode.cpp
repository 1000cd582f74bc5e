/*
 * Turns a PNG or JPEG in memory into RGB565 pixels, choosing the decoder by the leading bytes.
 * Each decoder fills a job record inside a setjmp frame, and the function that owns the record
 * releases it on success and failure alike. PNG goes through a full RGBA buffer and is then
 * blended over black; JPEG is converted row by row straight into the final block.
 */
#include "platform/image_decode.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>
#include <png.h>

namespace platform {

namespace {

// Both decoders report errors by longjmp, so everything they touch lives in
// plain records owned by the caller of the setjmp frame and is freed there.

inline uint16_t toRgb565(unsigned r, unsigned g, unsigned b) {
  // Drops the low bits: (255, 128, 7) gives 31, 32 and 0, which pack to 0xFC00.
  return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

// Both limits are inclusive: a side of 4096 passes, 4097 and 0 do not.
bool sizeAccepted(uint32_t w, uint32_t h) {
  return w > 0 && h > 0 && w <= maxImageSide && h <= maxImageSide;
}

// ---- PNG ---------------------------------------------------------------------

struct PngJob {
  // Borrowed from the caller; pos counts the bytes already handed to libpng and stays at or below
  // size.
  const uint8_t* data = nullptr;
  std::size_t size = 0, pos = 0;
  png_structp png = nullptr;
  png_infop info = nullptr;
  uint8_t* rgba = nullptr;  // width * height * 4
  png_bytep* rows = nullptr;
  uint32_t width = 0, height = 0;
};

// libpng requires that an error handler does not return; this one lands in readPng's setjmp.
void pngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void pngWarning(png_structp, png_const_charp) {}

void pngRead(png_structp png, png_bytep dst, png_size_t n) {
  auto* job = static_cast<PngJob*>(png_get_io_ptr(png));
  // Written as a subtraction so that it cannot overflow: with size 100 and pos 90, a request for
  // 20 exceeds the 10 left. png_error does not come back.
  if (n > job->size - job->pos) png_error(png, "truncated");
  std::memcpy(dst, job->data + job->pos, n);
  job->pos += n;
}

// Decodes into job.rgba as 8-bit RGBA whatever the file's colour type, depth
// or interlacing.
bool readPng(PngJob& job) {
  // Has to come before the libpng calls that may fail. Buffers are stored in job rather than in
  // locals, so decodePng can still free them after a jump.
  if (setjmp(png_jmpbuf(job.png))) return false;
  png_set_read_fn(job.png, &job, pngRead);
  png_set_user_limits(job.png, maxImageSide, maxImageSide);
  png_read_info(job.png, job.info);
  png_uint_32 w = 0, h = 0;
  int depth = 0, colourType = 0;
  png_get_IHDR(job.png, job.info, &w, &h, &depth, &colourType, nullptr, nullptr, nullptr);
  if (!sizeAccepted(w, h)) return false;
  png_set_expand(job.png);  // palette to RGB, low-depth grey to 8 bits, tRNS to alpha
  png_set_strip_16(job.png);
  if (!(colourType & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(job.png);
  // Files with tRNS get their alpha from png_set_expand; the rest get an opaque byte, so that each
  // pixel has four.
  if (!(colourType & PNG_COLOR_MASK_ALPHA) && !png_get_valid(job.png, job.info, PNG_INFO_tRNS))
    png_set_add_alpha(job.png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(job.png);
  // Brings info up to date with the conversions chosen above, so the row size tested next is that
  // of the output.
  png_read_update_info(job.png, job.info);
  // The buffer is laid out for exactly this row size; any other would make libpng write past a row
  // or leave gaps.
  if (png_get_rowbytes(job.png, job.info) != static_cast<std::size_t>(w) * 4) return false;
  job.width = w;
  job.height = h;
  job.rgba = static_cast<uint8_t*>(std::malloc(static_cast<std::size_t>(w) * h * 4));
  job.rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * h));
  if (!job.rgba || !job.rows) return false;
  for (uint32_t y = 0; y < h; ++y) job.rows[y] = job.rgba + static_cast<std::size_t>(y) * w * 4;
  png_read_image(job.png, job.rows);
  return true;
}

bool decodePng(const uint8_t* data, std::size_t size, DecodedImage& out) {
  PngJob job;
  job.data = data;
  job.size = size;
  job.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
  if (job.png) job.info = png_create_info_struct(job.png);
  bool ok = job.png && job.info && readPng(job);
  if (ok) {
    std::size_t n = static_cast<std::size_t>(job.width) * job.height;
    out.pixels.reset(static_cast<uint16_t*>(std::malloc(n * sizeof(uint16_t))));
    out.width = static_cast<int>(job.width);
    out.height = static_cast<int>(job.height);
    ok = out.pixels != nullptr;
    if (ok) {
      // Laid over black, as the picture would be drawn into a fresh bitmap.
      for (std::size_t i = 0; i < n; ++i) {
        const uint8_t* p = job.rgba + i * 4;
        unsigned a = p[3];
        // Alpha 128 turns 200 into 25600 / 255 = 100, rounded down; alpha 255 changes nothing and
        // 0 gives black.
        unsigned r = p[0] * a / 255, g = p[1] * a / 255, b = p[2] * a / 255;
        out.pixels[i] = toRgb565(r, g, b);
      }
    }
  }
  png_destroy_read_struct(job.png ? &job.png : nullptr, job.info ? &job.info : nullptr, nullptr);
  std::free(job.rgba);
  std::free(job.rows);
  return ok;
}

// ---- JPEG --------------------------------------------------------------------

struct JpegError {
  // Must stay the first member: cinfo->err points to it, and the handlers cast that pointer back
  // to JpegError.
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  bool dataEnded;
};

// Replaces libjpeg's default handler, which would end the process.
void jpegErrorExit(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}

// Just sets a flag, since a warning does not stop libjpeg; readJpeg checks it after each row and
// again at the end.
void jpegMessage(j_common_ptr cinfo, int level) {
  // libjpeg pads a file that ends early with grey and only warns; such a
  // picture counts as undecodable.
  if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF)
    reinterpret_cast<JpegError*>(cinfo->err)->dataEnded = true;
}

void jpegOutput(j_common_ptr) {}

struct JpegJob {
  jpeg_decompress_struct cinfo;
  JpegError err;
  uint8_t* row = nullptr;
  uint16_t* pixels = nullptr;
  uint32_t width = 0, height = 0;
};

bool readJpeg(JpegJob& job, const uint8_t* data, std::size_t size) {
  if (setjmp(job.err.jump)) return false;
  jpeg_create_decompress(&job.cinfo);
  // mem is created by the call above, so this cannot move up.
  job.cinfo.mem->max_memory_to_use = 64L << 20;
  jpeg_mem_src(&job.cinfo, data, static_cast<unsigned long>(size));
  if (jpeg_read_header(&job.cinfo, TRUE) != JPEG_HEADER_OK) return false;
  if (!sizeAccepted(job.cinfo.image_width, job.cinfo.image_height)) return false;
  // Belongs between reading the header, which sets a default, and starting, which acts on it.
  job.cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&job.cinfo);
  uint32_t w = job.cinfo.output_width, h = job.cinfo.output_height;
  if (job.cinfo.output_components != 3 || !sizeAccepted(w, h)) return false;
  job.row = static_cast<uint8_t*>(std::malloc(static_cast<std::size_t>(w) * 3));
  job.pixels = static_cast<uint16_t*>(std::malloc(static_cast<std::size_t>(w) * h * sizeof(uint16_t)));
  if (!job.row || !job.pixels) return false;
  while (job.cinfo.output_scanline < h) {
    // Taken before the read, which advances output_scanline.
    uint32_t y = job.cinfo.output_scanline;
    JSAMPROW rows[1] = {job.row};
    if (jpeg_read_scanlines(&job.cinfo, rows, 1) != 1 || job.err.dataEnded) return false;
    uint16_t* o = job.pixels + static_cast<std::size_t>(y) * w;
    for (uint32_t x = 0; x < w; ++x) o[x] = toRgb565(job.row[3 * x], job.row[3 * x + 1], job.row[3 * x + 2]);
  }
  jpeg_finish_decompress(&job.cinfo);
  // The early end may first be noticed while finishing, after the last row was delivered.
  if (job.err.dataEnded) return false;
  job.width = w;
  job.height = h;
  return true;
}

bool decodeJpeg(const uint8_t* data, std::size_t size, DecodedImage& out) {
  JpegJob job;
  // Must precede setting err, which it would wipe. The zeroes also let jpeg_destroy_decompress run
  // when creation failed early.
  std::memset(&job.cinfo, 0, sizeof job.cinfo);
  job.cinfo.err = jpeg_std_error(&job.err.mgr);
  job.err.mgr.error_exit = jpegErrorExit;
  job.err.mgr.emit_message = jpegMessage;
  job.err.mgr.output_message = jpegOutput;
  job.err.dataEnded = false;
  bool ok = readJpeg(job, data, size);
  jpeg_destroy_decompress(&job.cinfo);
  std::free(job.row);
  if (!ok) {
    std::free(job.pixels);
    return false;
  }
  // Ownership passes to out, whose deleter uses free to match the malloc.
  out.pixels.reset(job.pixels);
  out.width = static_cast<int>(job.width);
  out.height = static_cast<int>(job.height);
  return true;
}

}  // namespace

DecodedImage decodeImage(const uint8_t* data, std::size_t size) {
  DecodedImage out;
  if (!data) return out;
  bool ok = false;
  if (size >= 8 && png_sig_cmp(data, 0, 8) == 0)
    ok = decodePng(data, size, out);
  else if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
    ok = decodeJpeg(data, size, out);
  // decodePng may have set the width and height before its pixel allocation failed, so clear them
  // too.
  if (!ok) out = DecodedImage{};
  return out;
}

}  // namespace platform
