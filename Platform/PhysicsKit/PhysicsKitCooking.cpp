// Mesh cooking of the physics kit: a cooked mesh is a small record in the
// stream (kind, version, points, triangles), read back into a kit mesh. The
// rigid-body library needs no cooking of its own; the record keeps the
// stream's round trip that loading relies on (cook on the loading thread,
// make the mesh on the main thread). Continuous collision skeletons are
// made from the same kind of description, without a stream.
#include "Platform/PhysicsKit/PhysicsKit.h"

#include <cmath>
#include <cstring>
#include <string>

namespace PhysicsKit
{
void KitCookingError(const std::string& message);

namespace
{
constexpr uint32_t kCookedConvexTag = 0x4D435856;    // "VXCM"
constexpr uint32_t kCookedTriangleTag = 0x4D545856;  // "VXTM"
// The readers accept this exact value only, so any change to the layout of a record needs a new
// number here, or old streams would be read with the wrong fields.
constexpr uint32_t kCookedVersion = 1;
// A cooked mesh from a damaged stream must not ask for unbounded memory.
constexpr uint32_t kMaxCookedVertices = 1u << 22;
// The cooking functions refuse counts above the same limits as the readers, so a record they
// finish is not turned away for its size when it is read back.
constexpr uint32_t kMaxCookedTriangles = 1u << 23;

// NaN fails this as well as the infinities; one bad coordinate is enough to refuse the point.
bool CookFinite(const Vec3& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// Reads count points into points; false, with the error said, at the first
// point that is not finite (what follows it is left unread).
bool ReadCookedPoints(const Stream& stream, uint32_t count, std::vector<Vec3>& points, const char* notFinite)
{
    // The count is taken on trust here, so callers must hold it against their limit first; both
    // readers do so before they call.
    points.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        Vec3 p;
        // Three separate statements fix the order of the reads to x, y, z, the order in which the
        // points were stored.
        p.x = stream.readFloat();
        p.y = stream.readFloat();
        p.z = stream.readFloat();
        if (!CookFinite(p))
        {
            KitCookingError(notFinite);
            return false;
        }
        points.push_back(p);
    }
    return true;
}

// Answers a reference into the caller's own array, so it holds only as long as that array does.
// The index is not checked: i must be below numVertices and points must not be null.
const Vec3& CookPoint(const CookMeshDesc& desc, uint32_t i)
{
    return *reinterpret_cast<const Vec3*>(reinterpret_cast<const unsigned char*>(desc.points) +
                                          static_cast<size_t>(i) * desc.pointStrideBytes);
}

// Answers corner 0, 1 or 2 of a triangle, widened to 32 bits whatever the width in the source.
// With 16-bit indices and a stride of 6, corner 1 of triangle 2 is read at byte 2 * 6 + 1 * 2 =
// 14.
uint32_t CookIndex(const CookMeshDesc& desc, uint32_t triangle, int corner)
{
    const unsigned char* base = reinterpret_cast<const unsigned char*>(desc.triangles) +
                                static_cast<size_t>(triangle) * desc.triangleStrideBytes;
    if (desc.flags & kCook16BitIndices)
    {
        // Copied bytewise, because a caller's stride may put an index at an address not aligned
        // for its type.
        uint16_t v;
        std::memcpy(&v, base + corner * 2, 2);
        return v;
    }
    uint32_t v;
    std::memcpy(&v, base + corner * 4, 4);
    return v;
}

// Stores the count and then the bare coordinates, so the source's stride and any data between its
// points are dropped. The points are walked twice: every one is checked before the count goes out,
// and a refusal here adds nothing to the stream.
bool CookPoints(const CookMeshDesc& desc, Stream& stream)
{
    if (desc.numVertices == 0 || !desc.points || desc.numVertices > kMaxCookedVertices)
    {
        KitCookingError("Physics: a mesh to cook has no points or too many");
        return false;
    }
    for (uint32_t i = 0; i < desc.numVertices; ++i)
    {
        if (!CookFinite(CookPoint(desc, i)))
        {
            KitCookingError("Physics: a mesh to cook has a point that is not finite");
            return false;
        }
    }
    stream.storeDword(desc.numVertices);
    for (uint32_t i = 0; i < desc.numVertices; ++i)
    {
        const Vec3& p = CookPoint(desc, i);
        stream.storeFloat(p.x).storeFloat(p.y).storeFloat(p.z);
    }
    return true;
}
}  // namespace

// Only the points of the description are used. Its triangles and the flip flag are not looked at,
// and the record ends after the last point, which is where CreateMeshFromStream stops for a convex
// mesh.
bool CookConvexMesh(const CookMeshDesc& desc, Stream& stream)
{
    if (desc.numVertices == 0 || !desc.points)
    {
        KitCookingError("Physics: a convex mesh to cook has no points");
        return false;
    }
    stream.storeDword(kCookedConvexTag).storeDword(kCookedVersion);
    return CookPoints(desc, stream);
}

bool CookTriangleMesh(const CookMeshDesc& desc, Stream& stream)
{
    const uint32_t indexSize = (desc.flags & kCook16BitIndices) ? 2 : 4;
    // The stride may be larger than three indices, and the extra bytes are skipped, but not
    // smaller: at least 6 bytes for 16-bit indices and 12 for 32-bit ones. Otherwise the last
    // corner would be read from the next triangle or past the end.
    if (desc.numTriangles == 0 || !desc.triangles || desc.numTriangles > kMaxCookedTriangles ||
        desc.triangleStrideBytes < 3 * indexSize)
    {
        KitCookingError("Physics: a triangle mesh to cook has no triangles, too many, or a short stride");
        return false;
    }
    for (uint32_t t = 0; t < desc.numTriangles; ++t)
    {
        for (int c = 0; c < 3; ++c)
        {
            // Only the range is tested; a triangle that names a vertex twice passes here, unlike
            // in a cloth mesh. With no vertices at all every index is out of range, so such a mesh
            // is refused at its first triangle.
            if (CookIndex(desc, t, c) >= desc.numVertices)
            {
                KitCookingError("Physics: a triangle mesh to cook has a vertex index out of range");
                return false;
            }
        }
    }
    // The whole record is checked before anything is written, so a refused
    // mesh leaves the stream as it was.
    for (uint32_t i = 0; i < desc.numVertices && desc.points; ++i)
    {
        if (!CookFinite(CookPoint(desc, i)))
        {
            KitCookingError("Physics: a mesh to cook has a point that is not finite");
            return false;
        }
    }
    // The loop above passes over null points without a word, so this is where they are refused.
    if (desc.numVertices == 0 || !desc.points || desc.numVertices > kMaxCookedVertices)
    {
        KitCookingError("Physics: a mesh to cook has no points or too many");
        return false;
    }
    stream.storeDword(kCookedTriangleTag).storeDword(kCookedVersion);
    // The result is not needed: everything CookPoints could refuse has been checked above.
    CookPoints(desc, stream);
    stream.storeDword(desc.numTriangles);
    // Flipping swaps the second and third corner, which turns the winding round: 4, 7, 9 is stored
    // as 4, 9, 7. The record keeps no flag for it, so the reader gets the final order and must not
    // flip again.
    const bool flip = (desc.flags & kCookFlipNormals) != 0;
    for (uint32_t t = 0; t < desc.numTriangles; ++t)
    {
        stream.storeDword(CookIndex(desc, t, 0));
        stream.storeDword(CookIndex(desc, t, flip ? 2 : 1));
        stream.storeDword(CookIndex(desc, t, flip ? 1 : 2));
    }
    return true;
}

// The caller says which kind it expects, and a record of the other kind is refused by its tag. The
// fields must be read in the order they were stored, since nothing in the stream marks them. On
// any failure the half-filled mesh is dropped and null returned, with the stream left partly read.
std::shared_ptr<const CookedMesh> CreateMeshFromStream(const Stream& stream, bool convex)
{
    const uint32_t tag = stream.readDword();
    const uint32_t version = stream.readDword();
    if (tag != (convex ? kCookedConvexTag : kCookedTriangleTag) || version != kCookedVersion)
    {
        KitCookingError(convex ? "Physics: the stream holds no cooked convex mesh"
                               : "Physics: the stream holds no cooked triangle mesh");
        return nullptr;
    }
    auto mesh = std::make_shared<CookedMesh>();
    mesh->convex = convex;
    const uint32_t vertices = stream.readDword();
    // Tested before the points are read, because the count sets how much memory is reserved.
    if (vertices == 0 || vertices > kMaxCookedVertices)
    {
        KitCookingError("Physics: a cooked mesh has no points or too many; the stream is damaged");
        return nullptr;
    }
    if (!ReadCookedPoints(stream, vertices, mesh->points, "Physics: a cooked mesh has a point that is not finite; the stream is damaged"))
        return nullptr;
    // A convex record has no triangle count; reading on would take whatever follows it in the
    // stream for one.
    if (convex)
        return mesh;
    const uint32_t triangles = stream.readDword();
    if (triangles == 0 || triangles > kMaxCookedTriangles)
    {
        KitCookingError("Physics: a cooked mesh has no triangles or too many; the stream is damaged");
        return nullptr;
    }
    mesh->triangles.reserve(static_cast<size_t>(triangles) * 3);
    // The product fits in 32 bits because of the limit just checked: at most 8388608 * 3 =
    // 25165824.
    for (uint32_t i = 0; i < triangles * 3; ++i)
    {
        const uint32_t index = stream.readDword();
        // Checked again although cooking did so, since the stream may have changed since. A mesh
        // that gets out of here has only indices that fall within its points.
        if (index >= vertices)
        {
            KitCookingError("Physics: a cooked mesh has a vertex index out of range; the stream is damaged");
            return nullptr;
        }
        mesh->triangles.push_back(index);
    }
    return mesh;
}

// Copies points and indices out of the description, so the caller's arrays may go once this
// returns. The answer is a whole skeleton or null.
std::shared_ptr<const CCDSkeleton> CreateCCDSkeleton(const CookMeshDesc& desc)
{
    const uint32_t indexSize = (desc.flags & kCook16BitIndices) ? 2 : 4;
    if (desc.numVertices == 0 || !desc.points || desc.numVertices > kMaxCookedVertices ||
        desc.pointStrideBytes < sizeof(Vec3) || desc.numTriangles == 0 || !desc.triangles ||
        desc.numTriangles > kMaxCookedTriangles || desc.triangleStrideBytes < 3 * indexSize)
    {
        KitCookingError("Physics: a skeleton needs points and triangles within the limits; it is refused");
        return nullptr;
    }
    auto skeleton = std::make_shared<CCDSkeleton>();
    skeleton->points.reserve(desc.numVertices);
    for (uint32_t i = 0; i < desc.numVertices; ++i)
    {
        if (!CookFinite(CookPoint(desc, i)))
        {
            KitCookingError("Physics: a skeleton has a point that is not finite; it is refused");
            return nullptr;
        }
        skeleton->points.push_back(CookPoint(desc, i));
    }
    const bool flip = (desc.flags & kCookFlipNormals) != 0;
    skeleton->triangles.reserve(static_cast<size_t>(desc.numTriangles) * 3);
    for (uint32_t t = 0; t < desc.numTriangles; ++t)
    {
        // Corners in storing order: 0, 1, 2, or 0, 2, 1 when flipped. Checking and storing share
        // one pass here, because a refused skeleton is simply dropped, while what has gone into a
        // stream stays there.
        for (int c : {0, flip ? 2 : 1, flip ? 1 : 2})
        {
            const uint32_t index = CookIndex(desc, t, c);
            if (index >= desc.numVertices)
            {
                KitCookingError("Physics: a skeleton has a vertex index out of range; it is refused");
                return nullptr;
            }
            skeleton->triangles.push_back(index);
        }
    }
    return skeleton;
}

// Takes three indices to a triangle and leaves out an incomplete one at the end: 7 indices give 2
// triangles. Empty lists give a count of zero, which the other overload refuses.
std::shared_ptr<const CCDSkeleton> CreateCCDSkeleton(const std::vector<Vec3>& points,
                                                     const std::vector<uint32_t>& triangles)
{
    CookMeshDesc desc;
    desc.numVertices = static_cast<uint32_t>(points.size());
    desc.points = points.data();
    desc.numTriangles = static_cast<uint32_t>(triangles.size() / 3);
    desc.triangles = triangles.data();
    desc.triangleStrideBytes = 3 * sizeof(uint32_t);
    return CreateCCDSkeleton(desc);
}

// A convex mesh read from a stream has no triangles, so its shape ends up with an empty triangle
// list, whatever the description held before.
void SetShapeMesh(ShapeDesc& shape, const CookedMesh& mesh)
{
    shape.type = mesh.convex ? kShapeConvex : kShapeMesh;
    shape.points = mesh.points;
    shape.triangles = mesh.triangles;
}

// --- cloth meshes ------------------------------------------------------------

namespace
{
constexpr uint32_t kCookedClothTag = 0x4D435658;  // "XVCM"

// Lets CookPoint and CookIndex serve cloth too. The result borrows the caller's pointers and is
// checked no further. Only the index width is carried over from the flags, as the two descriptions
// have flags of their own; the tearable flag is stored by CookClothMesh itself.
CookMeshDesc CookClothAsMesh(const ClothMeshDesc& desc)
{
    CookMeshDesc mesh;
    mesh.numVertices = desc.numVertices;
    mesh.points = desc.points;
    mesh.pointStrideBytes = desc.pointStrideBytes;
    mesh.numTriangles = desc.numTriangles;
    mesh.triangles = desc.triangles;
    mesh.triangleStrideBytes = desc.triangleStrideBytes;
    mesh.flags = (desc.flags & kClothMesh16BitIndices) ? uint32_t{kCook16BitIndices} : 0u;
    return mesh;
}

// Used both in cooking and in loading, so the two agree on what is refused: an index out of range,
// or a triangle such as 3, 3, 5 that has collapsed to a line.
bool ClothTriangleUsable(uint32_t a, uint32_t b, uint32_t c, uint32_t vertices)
{
    return a < vertices && b < vertices && c < vertices && a != b && b != c && a != c;
}
}  // namespace

// All checks come before the first store, so a refused cloth leaves the stream untouched. The
// corners keep the order they were given in.
bool CookClothMesh(const ClothMeshDesc& desc, Stream& stream)
{
    const CookMeshDesc mesh = CookClothAsMesh(desc);
    const uint32_t indexSize = (mesh.flags & kCook16BitIndices) ? 2 : 4;
    if (desc.numVertices == 0 || !desc.points || desc.numVertices > kMaxClothVertices ||
        desc.pointStrideBytes < sizeof(Vec3))
    {
        KitCookingError("Physics: a cloth mesh to cook has no points, too many, or a short stride");
        return false;
    }
    if (desc.numTriangles == 0 || !desc.triangles || desc.numTriangles > kMaxCookedTriangles ||
        desc.triangleStrideBytes < 3 * indexSize)
    {
        KitCookingError("Physics: a cloth mesh to cook has no triangles, too many, or a short stride");
        return false;
    }
    for (uint32_t i = 0; i < desc.numVertices; ++i)
    {
        if (!CookFinite(CookPoint(mesh, i)))
        {
            KitCookingError("Physics: a cloth mesh to cook has a point that is not finite");
            return false;
        }
    }
    for (uint32_t t = 0; t < desc.numTriangles; ++t)
    {
        if (!ClothTriangleUsable(CookIndex(mesh, t, 0), CookIndex(mesh, t, 1), CookIndex(mesh, t, 2),
                                 desc.numVertices))
        {
            KitCookingError("Physics: a cloth mesh to cook has a triangle with an index out of range or a "
                            "vertex used twice");
            return false;
        }
    }
    stream.storeDword(kCookedClothTag).storeDword(kCookedVersion);
    // Stored as exactly 0 or 1, whatever bit the flag is, because the reader takes a larger value
    // as a sign of damage.
    stream.storeDword((desc.flags & kClothMeshTearable) ? 1u : 0u);
    stream.storeDword(desc.numVertices);
    for (uint32_t i = 0; i < desc.numVertices; ++i)
    {
        const Vec3& p = CookPoint(mesh, i);
        stream.storeFloat(p.x).storeFloat(p.y).storeFloat(p.z);
    }
    stream.storeDword(desc.numTriangles);
    for (uint32_t t = 0; t < desc.numTriangles; ++t)
    {
        for (int c = 0; c < 3; ++c)
            stream.storeDword(CookIndex(mesh, t, c));
    }
    return true;
}

std::shared_ptr<const ClothMesh> CreateClothMeshFromStream(const Stream& stream)
{
    // When the tag does not match, the version is not read, so only one value has been taken from
    // the stream.
    if (stream.readDword() != kCookedClothTag || stream.readDword() != kCookedVersion)
    {
        KitCookingError("Physics: the stream holds no cooked cloth mesh");
        return nullptr;
    }
    auto mesh = std::make_shared<ClothMesh>();
    const uint32_t tearable = stream.readDword();
    const uint32_t vertices = stream.readDword();
    if (tearable > 1 || vertices == 0 || vertices > kMaxClothVertices)
    {
        KitCookingError("Physics: a cooked cloth mesh has no points or too many; the stream is damaged");
        return nullptr;
    }
    mesh->tearable = tearable == 1;
    if (!ReadCookedPoints(stream, vertices, mesh->points, "Physics: a cooked cloth mesh has a point that is not finite; the stream is damaged"))
        return nullptr;
    const uint32_t triangles = stream.readDword();
    if (triangles == 0 || triangles > kMaxCookedTriangles)
    {
        KitCookingError("Physics: a cooked cloth mesh has no triangles or too many; the stream is damaged");
        return nullptr;
    }
    mesh->triangles.reserve(static_cast<size_t>(triangles) * 3);
    for (uint32_t t = 0; t < triangles; ++t)
    {
        // The declarators of one declaration are evaluated from left to right, so a, b and c come
        // in stream order. Reads placed directly among a call's arguments would have no such
        // order.
        const uint32_t a = stream.readDword(), b = stream.readDword(), c = stream.readDword();
        if (!ClothTriangleUsable(a, b, c, vertices))
        {
            KitCookingError("Physics: a cooked cloth mesh has a bad triangle; the stream is damaged");
            return nullptr;
        }
        mesh->triangles.insert(mesh->triangles.end(), {a, b, c});
    }
    return mesh;
}
}  // namespace PhysicsKit
