// Reads the pixels of a PNG file as Chromium writes its screenshots
// (8 bits per channel, RGB or RGBA, not interlaced), for tests that look at
// what a browser drew.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lxtest {

struct PngPixels {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint32_t> rgba;  // row by row, 0xRRGGBBAA
};

// nullopt with `error` set when the file is not such a PNG.
std::optional<PngPixels> decodePng(const std::string& bytes, std::string& error);

}  // namespace lxtest
