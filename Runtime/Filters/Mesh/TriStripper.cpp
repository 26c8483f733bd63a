// Strips: building one from a list, and reading lists back out of them.
#include "Runtime/Filters/Mesh/TriStripper.h"

#include "External/Tristripper/Striper.h"

bool Stripify(const uint32_t* indices, int indexCount, std::vector<uint32_t>& outStrip)
{
    // Cleared before any test, so every failing return leaves the output empty.
    outStrip.clear();
    if (indexCount <= 0)
        return false;
    STRIPERCREATE create;
    // Indices beyond the last whole triangle are ignored: 8 indices make 2 faces.
    create.numFaces = static_cast<uint32_t>(indexCount / 3);
    create.faces32 = indices;
    Striper striper;
    STRIPERRESULT result;
    // The order matters: Compute runs only after Init succeeds, and the result is read only after
    // Compute does.
    if (!striper.Init(create) || !striper.Compute(result) || result.numStrips != 1)
        return false;
    std::vector<uint32_t> strip;
    strip.reserve(result.stripLengths[0]);
    strip.assign(result.stripIndices, result.stripIndices + result.stripLengths[0]);
    outStrip.swap(strip);
    return true;
}

int CountTrianglesInStrip(const uint16_t* strip, int indexCount)
{
    int count = 0;
    // Each window of three is a triangle unless two indices match; 0 1 2 2 3 holds one triangle,
    // and fewer than three indices hold none.
    for (int i = 0; i + 2 < indexCount; ++i)
        if (strip[i] != strip[i + 1] && strip[i + 1] != strip[i + 2] && strip[i] != strip[i + 2])
            ++count;
    return count;
}

void Destripify(const uint16_t* strip, int indexCount, std::vector<uint32_t>& out)
{
    const size_t start = out.size();
    const int triangles = CountTrianglesInStrip(strip, indexCount);
    out.resize(start + 3 * static_cast<size_t>(triangles));
    // The pointer is taken after the resize, which may move the storage.
    Destripify(strip, indexCount, out.data() + start, triangles * 3);
}
