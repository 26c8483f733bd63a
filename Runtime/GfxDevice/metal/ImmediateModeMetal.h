// The Metal device's immediate-mode vertices: records collected between
// begin and end and handed to the dynamic vertex buffer in batches that
// stay within what one draw takes, split only where a primitive ends.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

struct ImmediateVertexMetal
{
    float vertex[3];
    float normal[3];
    uint8_t color[4];  // RGBA
    float texCoords[4][3];
};
static_assert(sizeof(ImmediateVertexMetal) == 76, "the vertex layout the immediate draw declares");

class ImmediateModeMetal
{
public:
    enum
    {
        kPrimitiveTriangles = 0,
        kMaxBatchVertices = 2043,
        kTexCoordUnits = 4
    };
    // Draws one batch (the device's dynamic vertex buffer); the vertices
    // are valid during the call only.
    using DrawFunction = std::function<void(int primitive, const ImmediateVertexMetal* vertices, int count)>;

    explicit ImmediateModeMetal(DrawFunction draw) : m_Draw(std::move(draw)) {}

    void ImmediateBegin(int primitive);
    void ImmediateVertex(float x, float y, float z);
    void ImmediateNormal(float x, float y, float z);
    void ImmediateColor(float r, float g, float b, float a);
    void ImmediateTexCoordAll(float x, float y, float z);
    void ImmediateTexCoord(int unit, float x, float y, float z);
    void ImmediateEnd();
    // Drops the collected vertices and the current one (state invalidation).
    void Clear();

    bool HasColor() const { return m_HasColor; }
    const ImmediateVertexMetal& GetCurrent() const { return m_Current; }
    int GetVertexCount() const { return static_cast<int>(m_Vertices.size()); }

private:
    DrawFunction m_Draw;
    std::vector<ImmediateVertexMetal> m_Vertices;
    ImmediateVertexMetal m_Current = {};
    int m_Primitive = kPrimitiveTriangles;
    bool m_HasColor = false;
};
