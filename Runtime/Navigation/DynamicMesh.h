// An editable polygon mesh in which one tile is carved: tile polygons go
// in, convex carve shapes cut their parts out, the remainders are
// triangulated and merged back into convex polygons of at most six
// vertices, and the adjacency is rebuilt. Vertices are welded on a grid.
#pragma once

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Vector3.h"

class DynamicMesh
{
public:
    static const int kMaxPolyVerts = 6;
    static const int kMaxClipVerts = 32;

    struct Poly
    {
        unsigned short m_Neighbours[kMaxPolyVerts];
        unsigned short m_VertexIDs[kMaxPolyVerts];
        unsigned char m_VertexCount;
        unsigned char m_Status;
    };
    struct Edge
    {
        unsigned short m_Vertex[2];
        unsigned short m_Poly[2];
        unsigned short m_PolyEdge[2];
    };
    // A polygon being clipped: at most 32 points in the mesh's winding.
    struct VertexList
    {
        Vector3f points[kMaxClipVerts];
        int count = 0;
        void clear() { count = 0; }
        void push_back(const Vector3f& p)
        {
            if (count < kMaxClipVerts)
                points[count++] = p;
        }
        int size() const { return count; }
        Vector3f& operator[](int i) { return points[i]; }
        const Vector3f& operator[](int i) const { return points[i]; }
    };
    // A convex carve shape: outward-facing planes, at most 12; a point is
    // inside when it lies behind every plane.
    struct Hull
    {
        static const int kMaxPlanes = 12;
        Plane planes[kMaxPlanes];
        int count = 0;
        void push_back(const Plane& p)
        {
            if (count < kMaxPlanes)
                planes[count++] = p;
        }
        size_t size() const { return static_cast<size_t>(count); }
        const Plane& operator[](size_t i) const { return planes[i]; }
    };

    explicit DynamicMesh(float quantize);

    void Reserve(int vertexCount, int polygonCount);
    void AddVertex(const Vector3f& v);
    int AddVertexChecked(const Vector3f& v);
    void AddPolygon(const unsigned short* vertexIDs, const int& data, unsigned long count);
    Poly CreatePolygon(const VertexList& points, unsigned int status);
    void AddPolygon(const VertexList& points, const int& data, unsigned int status);
    void FromPoly(VertexList& out, const Poly& poly) const;

    int SplitPoly(VertexList& out, const VertexList& in, const Plane& plane, unsigned char* labels,
                  int planeIndex) const;
    void Intersection(VertexList& poly, const Hull& planes, VertexList& scratch, unsigned char* labels) const;
    void Subtract(dynamic_array<VertexList>& result, const VertexList& outer, const VertexList& inner,
                  VertexList& triangle, const unsigned char* labels, const Hull& planes) const;
    static int MergePolygons(VertexList& out, const VertexList& a, const VertexList& b);
    static void MergePolygons(dynamic_array<VertexList>& list);
    bool ClipPolys(const dynamic_array<Hull>& shapes);
    void BuildEdgeConnections(dynamic_array<Edge>& edges) const;
    void ConnectPolygons();
    void RemoveUnusedVertices();
    void FindNeighbors();

    Vector3f Snap(const Vector3f& v) const;
    const dynamic_array<Poly>& GetPolygons() const { return m_Polygons; }
    const dynamic_array<Vector3f>& GetVertices() const { return m_Vertices; }
    const dynamic_array<int>& GetData() const { return m_Data; }

private:
    void SplitPolyInternal(int count, const float* distances, VertexList& out, const VertexList& in,
                           unsigned char* labels, int planeIndex) const;
    int Bucket(const Vector3f& snapped) const;
    bool AppendTriangle(dynamic_array<VertexList>& result, VertexList& triangle, const Vector3f& t0,
                        const Vector3f& t1, const Vector3f& t2, bool snapT1) const;

    dynamic_array<Poly> m_Polygons;
    dynamic_array<Vector3f> m_Vertices;
    dynamic_array<int> m_Data;
    dynamic_array<unsigned short> m_HashBuckets;
    dynamic_array<unsigned short> m_HashNext;
    float m_Quantize;
};
