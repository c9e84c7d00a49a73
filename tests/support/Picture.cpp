/*
 * Decodes a PNG file into tightly packed RGBA bytes with libpng's simplified API.
 */
#include "support/Picture.h"

#include <png.h>

namespace testsupport {

bool ReadPng(const std::string& path, Picture& out, std::string& error) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) {
        error = path + ": " + img.message;
        return false;
    }
    // Has to come before the resize: PNG_IMAGE_SIZE reads the format, and Picture::at counts on
    // four bytes a pixel.
    img.format = PNG_FORMAT_RGBA;
    out.width = static_cast<int>(img.width);
    out.height = static_cast<int>(img.height);
    out.rgba.resize(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, out.rgba.data(), 0, nullptr)) {
        error = path + ": " + img.message;
        png_image_free(&img);
        return false;
    }
    return true;
}

}  // namespace testsupport
