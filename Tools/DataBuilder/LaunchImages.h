// The bundle's launch images: the game's logo on its navy, under each name
// the launch image rules give on this host's screens (a screen of any
// other size than the phones' named ones, on systems before and after 7.0,
// at one or two pixels per point). The launch image stretches a picture
// over the screen: one size serves every name.
#pragma once

#include <string>

// Writes the picture as a PNG file; an error, or "".
std::string WriteLaunchImageFile(const std::string& path);
