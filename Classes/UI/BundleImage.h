// The pictures the shell shows from the application's bundle (the launch
// image, the web-page view's controls): PNG files the data builder writes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// RGBA, rows bottom first (as the PNG reader gives them).
struct BundleImage
{
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

// The bundle's PNG file of the name (without its extension): in the bundle
// folder, else in the data folder; a missing or unreadable file gives an
// empty picture. A file that is there and cannot be shown (damaged, or
// claiming a picture larger than it can hold) is reported.
BundleImage LoadBundleImage(const std::string& name);
