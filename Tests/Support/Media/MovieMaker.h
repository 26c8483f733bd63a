// Movies the tests make for themselves with the system's media libraries:
// a few seconds of generated pictures and a tone. Picture n is one flat
// colour that encodes n (readable back through lossy coding), with an
// optional white band over its top rows so that a reader can tell which
// way up it came; the sound is a sine tone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace moviemaker
{
struct MovieRecipe
{
    int width = 64;
    int height = 48;
    int framesPerSecond = 10;
    int frames = 30;
    // The sine tone of the sound track, at half of full scale; 0: no track.
    double toneHz = 440;
    int audioRate = 44100;
    int audioChannels = 1;
    // Seconds of sound; 0: as long as the pictures.
    double audioSeconds = 0;
    // Library names of the container and the coders.
    std::string container = "matroska";
    std::string videoCodec = "mjpeg";
    std::string audioCodec = "pcm_s16le";
    // The picture coder's own options ("key=value:key=value") and pixel
    // layout (empty: the coder's usual one).
    std::string videoOptions;
    std::string pixelFormat;
    // The top eighth of every picture white.
    bool topBand = false;
};

// Pictures and sound coded without loss, every packet with a checksum
// its decoder checks: colours read back exactly, and any change to a
// packet's bytes is seen.
MovieRecipe LosslessMovie();

struct Colour
{
    uint8_t r = 0, g = 0, b = 0;
};

// The colour of picture n (0 to 255): red and green carry its two
// nibbles, blue is fixed.
Colour FrameColour(int n);
// The picture number a colour read back encodes, or -1 when it is no
// picture colour (tolerance: 6 per channel).
int FrameFromColour(int r, int g, int b);

// Writes the movie; an empty text, else what went wrong.
std::string MakeMovie(const std::string& path, const MovieRecipe& recipe);

// Where each packet's own bytes (what its coder made, without the
// container's framing) lie in a movie file, in file order; empty when the
// file cannot be read.
struct ByteRange
{
    int64_t begin = 0;
    int64_t end = 0;
};
std::vector<ByteRange> PacketPayloads(const std::string& path);
}  // namespace moviemaker
