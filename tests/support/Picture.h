#pragma once
// A screenshot read back for checks on the picture.
#include <string>
#include <vector>

namespace testsupport {

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
    const unsigned char* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

// Reads a PNG as RGBA; on failure returns false with the path and reason in `error`.
bool ReadPng(const std::string& path, Picture& out, std::string& error);

}  // namespace testsupport
