// Triangle lists to one strip (through the strip builder) and strips back
// to lists, dropping degenerate triangles and keeping the winding.
#pragma once

#include <cstdint>
#include <vector>

// False (output empty) unless the builder makes exactly one strip.
bool Stripify(const uint32_t* indices, int indexCount, std::vector<uint32_t>& outStrip);
int CountTrianglesInStrip(const uint16_t* strip, int indexCount);
// Appends the strip's triangles after what the output holds.
void Destripify(const uint16_t* strip, int indexCount, std::vector<uint32_t>& outTriangles);
// Writes the triangles; the caller sizes out with CountTrianglesInStrip.
template <class T>
void Destripify(const uint16_t* strip, int indexCount, T* out, int outSize)
{
    int written = 0;
    for (int i = 0; i + 2 < indexCount && written + 3 <= outSize; ++i)
    {
        const uint16_t a = strip[i], b = strip[i + 1], c = strip[i + 2];
        if (a == b || b == c || a == c)
            continue;
        out[written++] = static_cast<T>(i % 2 == 0 ? a : b);
        out[written++] = static_cast<T>(i % 2 == 0 ? b : a);
        out[written++] = static_cast<T>(c);
    }
}
