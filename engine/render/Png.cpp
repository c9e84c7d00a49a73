/*
 * Checks that the pixel buffer matches the image size, then encodes it row by row into a file
 * through libpng. Failures return false with a message that starts with the path. Errors inside
 * libpng jump from OnPngError back to the setjmp branch in WritePng, with PngErrors carrying the
 * text across.
 */
#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "engine/render/Renderer.h"

namespace eng {

namespace {
// libpng reports through longjmp; keep its message for the caller.
struct PngErrors {
    std::string message;
};
// libpng requires that an error handler does not return. The text is copied before the jump
// because the branch in WritePng reads it afterwards.
void OnPngError(png_structp png, png_const_charp msg) {
    if (auto* e = static_cast<PngErrors*>(png_get_error_ptr(png))) e->message = msg ? msg : "unknown error";
    png_longjmp(png, 1);
}
void OnPngWarning(png_structp, png_const_charp) {}
}  // namespace

bool WritePng(const std::string& path, int width, int height, const std::vector<unsigned char>& rgba, std::string& error) {
    if (width <= 0 || height <= 0) {
        error = path + ": cannot write a " + std::to_string(width) + "x" + std::to_string(height) + " image";
        return false;
    }
    // Widened before multiplying: 32768 x 32768 x 4 is 4294967296, which would overflow int.
    const size_t expected = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    if (rgba.size() != expected) {
        error = path + ": expected " + std::to_string(expected) + " bytes of RGBA pixels, got " + std::to_string(rgba.size());
        return false;
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    PngErrors errors;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &errors, OnPngError, OnPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, nullptr);
        std::fclose(file);
        error = path + ": out of memory";
        return false;
    }
    // Must come before the calls below, since an error in them lands here with a nonzero result.
    // The variables used in this branch are set earlier and not reassigned in between, so they are
    // still valid after the jump.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        std::remove(path.c_str());   // never leave half a file behind
        error = path + ": " + errors.message;
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const size_t stride = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(rgba.data() + static_cast<size_t>(y) * stride));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes stdio's buffer, so a full disk may show up only here. Success is reported
    // after that.
    if (std::fclose(file) != 0) {
        std::remove(path.c_str());
        error = path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace eng
