// The noise of PerlinNoise.h: the lattice cell's four corner gradients
// blended with the quintic fade.
#include "Runtime/Terrain/PerlinNoise.h"

#include <algorithm>
#include <cmath>

namespace
{
float Fade(float t)
{
    return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}

// The gradient set of the three-dimensional noise with z = 0: twelve edge
// directions of a cube picked by the low four bits of the hash.
float Grad(int32_t hash, float x, float y)
{
    const int h = hash & 15;
    float a = h < 8 ? x : y;
    float b = h < 4 ? y : (h == 12 || h == 14 ? x : 0.0f);
    if (h & 1)
        a = -a;
    if (h & 2)
        b = -b;
    return a + b;
}
}  // namespace

const int32_t PerlinNoise::p[512] = {
    151, 160, 137, 91, 90, 15, 131, 13, 201, 95, 96, 53, 194, 233, 7, 225,
    140, 36, 103, 30, 69, 142, 8, 99, 37, 240, 21, 10, 23, 190, 6, 148,
    247, 120, 234, 75, 0, 26, 197, 62, 94, 252, 219, 203, 117, 35, 11, 32,
    57, 177, 33, 88, 237, 149, 56, 87, 174, 20, 125, 136, 171, 168, 68, 175,
    74, 165, 71, 134, 139, 48, 27, 166, 77, 146, 158, 231, 83, 111, 229, 122,
    60, 211, 133, 230, 220, 105, 92, 41, 55, 46, 245, 40, 244, 102, 143, 54,
    65, 25, 63, 161, 1, 216, 80, 73, 209, 76, 132, 187, 208, 89, 18, 169,
    200, 196, 135, 130, 116, 188, 159, 86, 164, 100, 109, 198, 173, 186, 3, 64,
    52, 217, 226, 250, 124, 123, 5, 202, 38, 147, 118, 126, 255, 82, 85, 212,
    207, 206, 59, 227, 47, 16, 58, 17, 182, 189, 28, 42, 223, 183, 170, 213,
    119, 248, 152, 2, 44, 154, 163, 70, 221, 153, 101, 155, 167, 43, 172, 9,
    129, 22, 39, 253, 19, 98, 108, 110, 79, 113, 224, 232, 178, 185, 112, 104,
    218, 246, 97, 228, 251, 34, 242, 193, 238, 210, 144, 12, 191, 179, 162, 241,
    81, 51, 145, 235, 249, 14, 239, 107, 49, 192, 214, 31, 181, 199, 106, 157,
    184, 84, 204, 176, 115, 121, 50, 45, 127, 4, 150, 254, 138, 236, 205, 93,
    222, 114, 67, 29, 24, 72, 243, 141, 128, 195, 78, 66, 215, 61, 156, 180,
    151, 160, 137, 91, 90, 15, 131, 13, 201, 95, 96, 53, 194, 233, 7, 225,
    140, 36, 103, 30, 69, 142, 8, 99, 37, 240, 21, 10, 23, 190, 6, 148,
    247, 120, 234, 75, 0, 26, 197, 62, 94, 252, 219, 203, 117, 35, 11, 32,
    57, 177, 33, 88, 237, 149, 56, 87, 174, 20, 125, 136, 171, 168, 68, 175,
    74, 165, 71, 134, 139, 48, 27, 166, 77, 146, 158, 231, 83, 111, 229, 122,
    60, 211, 133, 230, 220, 105, 92, 41, 55, 46, 245, 40, 244, 102, 143, 54,
    65, 25, 63, 161, 1, 216, 80, 73, 209, 76, 132, 187, 208, 89, 18, 169,
    200, 196, 135, 130, 116, 188, 159, 86, 164, 100, 109, 198, 173, 186, 3, 64,
    52, 217, 226, 250, 124, 123, 5, 202, 38, 147, 118, 126, 255, 82, 85, 212,
    207, 206, 59, 227, 47, 16, 58, 17, 182, 189, 28, 42, 223, 183, 170, 213,
    119, 248, 152, 2, 44, 154, 163, 70, 221, 153, 101, 155, 167, 43, 172, 9,
    129, 22, 39, 253, 19, 98, 108, 110, 79, 113, 224, 232, 178, 185, 112, 104,
    218, 246, 97, 228, 251, 34, 242, 193, 238, 210, 144, 12, 191, 179, 162, 241,
    81, 51, 145, 235, 249, 14, 239, 107, 49, 192, 214, 31, 181, 199, 106, 157,
    184, 84, 204, 176, 115, 121, 50, 45, 127, 4, 150, 254, 138, 236, 205, 93,
    222, 114, 67, 29, 24, 72, 243, 141, 128, 195, 78, 66, 215, 61, 156, 180,
};

float PerlinNoise::Noise(float x, float y)
{
    // The lattice repeats every 256 cells, so the value depends on x only
    // modulo 256 (fmod is exact); this keeps the integer part in range for
    // any float. Undefined inputs have no cell at all.
    if (!std::isfinite(x) || !std::isfinite(y))
        return 0.0f;
    x = std::fmod(std::fabs(x), 256.0f);
    y = std::fmod(std::fabs(y), 256.0f);
    const int ix = static_cast<int>(x);
    const int iy = static_cast<int>(y);
    const float xf = x - static_cast<float>(ix);
    const float yf = y - static_cast<float>(iy);
    const float u = Fade(std::min(xf, 1.0f));
    const float v = Fade(std::min(yf, 1.0f));
    const int X = ix & 255;
    const int Y = iy & 255;
    const int A = p[X] + Y;
    const int B = p[X + 1] + Y;
    const int AA = p[A], AB = p[A + 1], BA = p[B], BB = p[B + 1];
    const float g00 = Grad(p[AA], xf, yf);
    const float g10 = Grad(p[BA], xf - 1.0f, yf);
    const float g01 = Grad(p[AB], xf, yf - 1.0f);
    const float g11 = Grad(p[BB], xf - 1.0f, yf - 1.0f);
    const float row0 = g00 + u * (g10 - g00);
    const float row1 = g01 + u * (g11 - g01);
    return row0 + v * (row1 - row0);
}
