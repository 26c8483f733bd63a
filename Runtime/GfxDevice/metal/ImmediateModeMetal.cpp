// Immediate-mode vertices of the Metal device (see ImmediateModeMetal.h).
#include "Runtime/GfxDevice/metal/ImmediateModeMetal.h"

#include <cmath>

#include "Runtime/Utilities/LogAssert.h"

namespace
{
uint8_t ImmediateColorByteMetal(float value)
{
    // NaN fails both comparisons and reads as 0.
    const float clamped = value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f;
    // Adding 0.5 makes the truncating cast round to nearest: 0.5 gives 127.5 + 0.5 = 128, and 1.0
    // gives 255.5, cut to 255.
    return static_cast<uint8_t>(clamped * 255.0f + 0.5f);
}
}  // namespace

// The current normal, colour and texture coordinates carry over from earlier batches; only the
// vertex list and the colour flag are reset.
void ImmediateModeMetal::ImmediateBegin(int primitive)
{
    m_Primitive = primitive;
    m_Vertices.clear();
    m_HasColor = false;
}

void ImmediateModeMetal::ImmediateVertex(float x, float y, float z)
{
    const size_t count = m_Vertices.size();
    const size_t perPrimitive = m_Primitive == kPrimitiveTriangles ? 3 : 4;
    // The test runs before the new vertex is added, so a split falls between whole primitives.
    // Triangles are flushed at 2046 vertices, the first multiple of 3 above 2043; every other
    // primitive type counts in fours and is flushed at 2044.
    if (count > kMaxBatchVertices && count % perPrimitive == 0)
    {
        // ImmediateBegin clears the flag, but a colour set before the split still applies to the
        // vertices that follow.
        const bool hadColor = m_HasColor;
        ImmediateEnd();
        ImmediateBegin(m_Primitive);
        m_HasColor = hadColor;
    }
    m_Current.vertex[0] = x;
    m_Current.vertex[1] = y;
    m_Current.vertex[2] = z;
    // The whole current record is copied, so attributes must be set before the vertex they belong
    // to.
    m_Vertices.push_back(m_Current);
}

void ImmediateModeMetal::ImmediateNormal(float x, float y, float z)
{
    m_Current.normal[0] = x;
    m_Current.normal[1] = y;
    m_Current.normal[2] = z;
}

void ImmediateModeMetal::ImmediateColor(float r, float g, float b, float a)
{
    m_Current.color[0] = ImmediateColorByteMetal(r);
    m_Current.color[1] = ImmediateColorByteMetal(g);
    m_Current.color[2] = ImmediateColorByteMetal(b);
    m_Current.color[3] = ImmediateColorByteMetal(a);
    m_HasColor = true;
}

void ImmediateModeMetal::ImmediateTexCoordAll(float x, float y, float z)
{
    for (float* uv : m_Current.texCoords)
    {
        uv[0] = x;
        uv[1] = y;
        uv[2] = z;
    }
}

void ImmediateModeMetal::ImmediateTexCoord(int unit, float x, float y, float z)
{
    if (unit < 0 || unit >= kTexCoordUnits)
    {
        printf_console("Invalid unit for GL texcoord (got %i but only 0..%i valid)", unit, kTexCoordUnits - 1);
        return;
    }
    m_Current.texCoords[unit][0] = x;
    m_Current.texCoords[unit][1] = y;
    m_Current.texCoords[unit][2] = z;
}

void ImmediateModeMetal::ImmediateEnd()
{
    if (m_Vertices.empty())
        return;
    // m_HasColor is still set as it was during the batch, so the callback can read it. With no
    // callback the vertices are just dropped.
    if (m_Draw)
        m_Draw(m_Primitive, m_Vertices.data(), static_cast<int>(m_Vertices.size()));
    m_Vertices.clear();
}

void ImmediateModeMetal::Clear()
{
    m_Vertices.clear();
    // Zeroes every attribute, colour included. The primitive type stays until the next
    // ImmediateBegin.
    m_Current = ImmediateVertexMetal();
}
