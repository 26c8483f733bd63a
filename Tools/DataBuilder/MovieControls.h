// The bundle's picture of the full-screen movie controls' labels: "Done",
// the play and pause signs, and the digits, colon and minus of the times,
// white on black in the cells Classes/Vexel/MovieControlsSheet.h lays out.
#pragma once

#include <string>

// Writes the picture as a PNG file; an error, or "".
std::string WriteMovieControlsFile(const std::string& path);
