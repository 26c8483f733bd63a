// SpriteMeshGenerator: closed outline polygons from the alpha of a block of
// 32-bit pixels. The pixels are thresholded into a mask of pixel corners
// (optionally grown by an extrusion distance), the mask's boundary is
// traced, each contour is smoothed into a polygon pushed outwards by a
// bias and simplified to a level of detail (or one chosen from the
// outline's size). The result is read per path, as one bounding rectangle,
// or as triangles from the polygon tessellator.
//
// Coordinates are in pixel-corner units, x to the right and y up the rows
// (row 0 first); outer outlines run counter-clockwise, holes clockwise. One
// generator serves one MakeShape call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"

class SpriteMeshGenerator
{
public:
    struct vertex
    {
        Vector2f p = Vector2f(0.0f, 0.0f);
        Vector2f n = Vector2f(0.0f, 0.0f);
        int s = 0;           // +1 reflex, -1 convex
        float c = 0.0f;      // accumulated cost
        float cost = -1.0f;  // removal cost; -1 not removable
        float dist = 0.0f;   // move distance of a convex removal
    };

    // A bit per pixel corner (or pixel), row-major; reads outside the grid
    // are false and writes there do nothing.
    class mask
    {
    public:
        mask() = default;
        mask(int width, int height);
        // The corner mask of the pixels whose alpha is above alphaTolerance,
        // the solid grown by extrude pixels (city-block distance) first.
        mask(const ColorRGBA32* pixels, int width, int height, uint8_t alphaTolerance, unsigned extrude);
        bool tst(int x, int y) const;
        void set(int x, int y);
        void inv(int x, int y);
        void rst(int x, int y);
        int GetWidth() const { return m_Width; }
        int GetHeight() const { return m_Height; }

    private:
        int m_Width = 0;
        int m_Height = 0;
        std::vector<uint32_t> m_Bits;
    };

    class path
    {
    public:
        path(const std::vector<vertex>& vertices, int width, int height, int sign, float area, float bias);

        const std::vector<vertex>& GetVertices() const { return m_Path; }
        std::vector<vertex>& GetVertices() { return m_Path; }
        int GetSign() const { return m_Sign; }
        float GetArea() const { return m_Area; }
        // min x, min y, max x, max y as computed at construction.
        const float* GetBounds() const { return m_Bounds; }
        void simplify(float detail, int mode);

    private:
        void opt(float bias);
        void bbox();
        void dec(int index);
        void inf(int index);
        void cve_cost(int index);
        void cvx_cost(int index);
        int min_cost() const;
        bool select();
        bool self_intersect(const Vector2f& a, const Vector2f& b) const;
        void clip();
        void split_simplify(int target);
        int wrap(int index) const;

        std::vector<vertex> m_Path;
        int m_Width;
        int m_Height;
        int m_Sign;
        float m_Area;
        float m_Bounds[4] = {0, 0, 0, 0};
        std::vector<vertex> m_Base;
        std::vector<int> m_Invalid;
    };

    struct Rect
    {
        float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
    };

    // hullTolerance in [0, 1] is the fraction of vertices to remove; a
    // negative one picks the level from the outline. Mode 1 simplifies by
    // area and clips outer outlines to their bounds; others by splitting.
    void MakeShape(const ColorRGBA32* pixels, int width, int height, float hullTolerance, uint8_t alphaTolerance,
                   bool holeDetection, unsigned extrude, float bias, int mode);

    size_t GetPathCount() const { return m_Paths.size(); }
    const path& GetPath(size_t index) const { return m_Paths[index]; }
    // Path index without collinear vertices.
    std::vector<Vector2f> GetOptimizedPath(size_t index) const;
    // Triangles of all paths (three indices each); with no path the
    // outputs keep what they held.
    void Decompose(std::vector<Vector2f>& outVertices, std::vector<int>& outIndices) const;
    // The union of the paths' bounds; false, out untouched, without paths.
    bool FindBounds(Rect& out) const;

    // Removes vertices within 1e-4 of the segment between their neighbours.
    static void ProcessVertices(std::vector<vertex>& vertices);

private:
    // The next contour of the tracing mask; false when there is none.
    bool contour(mask& tracing, const mask& reference, std::vector<vertex>& out, int& sign, float& area);
    static void invmask(mask& tracing, const std::vector<vertex>& contour);

    std::vector<path> m_Paths;
};
