/*
 * Computes smooth noise at a point by hashing the four corners of its lattice cell and blending
 * their gradients. Noise folds the coordinates to positive and splits them into cell and fraction.
 * The cell picks a gradient for each corner through the permutation table, and the fraction gives
 * both the offsets from the corners and the blend weights. The blend runs along x first, then
 * along y.
 */
#include "Runtime/Terrain/PerlinNoise.h"

#include <algorithm>
#include <cmath>

namespace
{
// The reference permutation of improved gradient noise, twice in a row so
// that the corner hashes never wrap.
constexpr int kPerlinBase[256] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,  69,  142,
    8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,  94,  252, 219, 203,
    117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,  175, 74,  165,
    71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,
    55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,
    18,  169, 200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250,
    124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189,
    28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,
    129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,
    242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
    181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114,
    67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};

// The mask makes any index valid, including sums such as 255 + 255 + 1.
inline int PerlinP(int i) { return kPerlinBase[i & 255]; }

// Maps 0, 0.5 and 1 to themselves with zero slope at both ends, so neighbouring cells join without
// a crease.
inline float PerlinFade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

inline float PerlinGrad(int hash, float x, float y)
{
    // The low four bits choose the gradient: 0 gives x + y, 1 gives -x + y, and 5 gives -x alone.
    const int h = hash & 15;
    const float first = h < 8 ? x : y;
    const float second = h < 4 ? y : (h == 12 || h == 14 ? x : 0.0f);
    return ((h & 1) != 0 ? -first : first) + ((h & 2) != 0 ? -second : second);
}
}

float PerlinNoise::Noise(float x, float y)
{
    x = std::fabs(x);
    y = std::fabs(y);
    // NaN or coordinates past int range would index outside the table;
    // they give the lattice value.
    if (!(x < 2147483520.0f) || !(y < 2147483520.0f))
        return 0.0f;
    // Truncation equals floor here because both values are non-negative.
    const int X = static_cast<int>(x);
    const int Y = static_cast<int>(y);
    const float xf = x - static_cast<float>(X);
    const float yf = y - static_cast<float>(Y);
    const float u = PerlinFade(std::min(xf, 1.0f));
    const float v = PerlinFade(std::min(yf, 1.0f));
    // p[i] for i up to 511 is the base table at i & 255.
    const int A = PerlinP(X & 255) + (Y & 255);
    // The cell is masked to 8 bits, so the pattern repeats: 256.5 reads the same corners as 0.5.
    const int B = PerlinP((X & 255) + 1) + (Y & 255);
    const int AA = PerlinP(A), AB = PerlinP(A + 1), BA = PerlinP(B), BB = PerlinP(B + 1);
    const float g00 = PerlinGrad(PerlinP(AA), xf, yf);
    const float g10 = PerlinGrad(PerlinP(BA), xf - 1.0f, yf);
    const float g01 = PerlinGrad(PerlinP(AB), xf, yf - 1.0f);
    const float g11 = PerlinGrad(PerlinP(BB), xf - 1.0f, yf - 1.0f);
    // At a lattice point u, v and g00 are all 0, which makes the result 0 there.
    const float row0 = g00 + u * (g10 - g00);
    const float row1 = g01 + u * (g11 - g01);
    return row0 + v * (row1 - row0);
}
