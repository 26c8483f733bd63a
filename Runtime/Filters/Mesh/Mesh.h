// Mesh: the geometry asset (class 43). One VertexData, the 16-bit indices
// of all sub-meshes back to back in one index buffer, local bounds, skin
// (bind poses, four influences per vertex, bone name hashes), blend shapes,
// compression settings and the flags that decide whether CPU copies
// survive the upload. It is drawn from one shared device buffer, edited
// through the operations below, and tells its users about every change.
//
// Index:
//   stored records: SubMesh, blend shapes
//   Mesh: lifetime and users; device buffers; editing; skinning data;
//     stored form
//
// Data read from files is checked when it is read (CheckLoadedData): a
// mesh whose layout, index ranges, sub-meshes or bone indices do not fit
// together is emptied with one error rather than drawn.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Filters/Mesh/CollisionMeshData.h"
#include "Runtime/Filters/Mesh/CompressedMesh.h"
#include "Runtime/Filters/Mesh/VertexData.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/GfxDevice/GPUSkinningInfo.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/LinkedList.h"

class VBO;
class Mesh;

struct SubMesh
{
    uint32_t firstByte = 0;
    uint32_t indexCount = 0;
    int32_t topology = kPrimitiveTriangles;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    AABB localAABB;

    static const char* GetTypeString() { return "SubMesh"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(firstByte, "firstByte");
        transfer.Transfer(indexCount, "indexCount");
        transfer.Transfer(topology, "topology");
        transfer.Transfer(firstVertex, "firstVertex");
        transfer.Transfer(vertexCount, "vertexCount");
        transfer.Transfer(localAABB, "localAABB");
    }
};

struct BlendShapeVertex
{
    Vector3f vertex = Vector3f::zero;
    Vector3f normal = Vector3f::zero;
    Vector3f tangent = Vector3f::zero;
    uint32_t index = 0;

    static constexpr bool kTransferAsPlainData = true;
    static const char* GetTypeString() { return "BlendShapeVertex"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        SerializedVector3f v{vertex}, n{normal}, t{tangent};
        transfer.Transfer(v, "vertex");
        transfer.Transfer(n, "normal");
        transfer.Transfer(t, "tangent");
        transfer.Transfer(index, "index");
    }
};
static_assert(sizeof(BlendShapeVertex) == 40, "blend-shape vertices are stored as their bytes");

struct BlendShape
{
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    bool hasNormals = false;
    bool hasTangents = false;

    static const char* GetTypeString() { return "MeshBlendShape"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(firstVertex, "firstVertex");
        transfer.Transfer(vertexCount, "vertexCount");
        transfer.Transfer(hasNormals, "hasNormals");
        transfer.Transfer(hasTangents, "hasTangents");
        transfer.Align();
    }
};

struct BlendShapeChannel
{
    std::string name;
    uint32_t nameHash = 0;
    int32_t frameIndex = 0;
    int32_t frameCount = 0;

    static const char* GetTypeString() { return "MeshBlendShapeChannel"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name");
        transfer.Align();
        transfer.Transfer(nameHash, "nameHash");
        transfer.Transfer(frameIndex, "frameIndex");
        transfer.Transfer(frameCount, "frameCount");
    }
};

struct BlendShapeData
{
    std::vector<BlendShapeVertex> vertices;
    std::vector<BlendShape> shapes;
    std::vector<BlendShapeChannel> channels;
    std::vector<float> fullWeights;

    static const char* GetTypeString() { return "BlendShapeData"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(vertices, "vertices");
        transfer.Transfer(shapes, "shapes");
        transfer.Transfer(channels, "channels");
        transfer.Transfer(fullWeights, "fullWeights");
    }
};

// A bind pose as stored: rows one after the other (e00 e01 ... e33).
struct SerializedMatrix4x4f
{
    Matrix4x4f value;
    static const char* GetTypeString() { return "Matrix4x4f"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kNames[16] = {"e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13",
                                               "e20", "e21", "e22", "e23", "e30", "e31", "e32", "e33"};
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                transfer.Transfer(value.Get(row, column), kNames[row * 4 + column]);
    }
};

// Index flags of SetIndicesComplex.
enum
{
    kIndexFlagShortIndices = 1,
    kIndexFlagReserveOnly = 8,
    kIndexFlagWholeVertexRange = 16,
    kIndexFlagKeepBounds = 32,
};

// What a writer of a refilled mesh's vertices gives back (see
// Mesh::RefillWithTriangleList16): one list of 16-bit triangles, its vertex
// range and the box of the positions it indexes (as
// SetTriangleList16WithBounds takes them), and the mesh's bounds.
struct TriangleList16Fill
{
    const uint16_t* list = nullptr;
    uint32_t count = 0;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    MinMaxAABB box;
    AABB bounds;
};

class Mesh : public NamedObject
{
    VX_DECLARE_OBJECT(Mesh, NamedObject, 43, false)
    VX_DECLARE_TRANSFER_REDIRECTS(Mesh)
public:
    typedef ListNode<Object> UserNode;
    typedef std::vector<uint8_t> IndexContainer;

    Mesh(MemLabelId label, ObjectCreationMode mode);
    ~Mesh() override;

    bool MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AwakeFromLoadThreaded() override;
    bool ShouldIgnoreInGarbageDependencyTracking() override { return true; }

    // --- users and notifications ---
    // A user links its own node (data = the user object) and unlinks it
    // through RemoveUser, which keeps a notification walk in step.
    void AddUser(UserNode& node);
    void RemoveUser(UserNode& node);
    void NotifyObjectUsers(const MessageIdentifier& message);
    // One-frame draw renderers of this mesh, told about changed bounds
    // (kind 1) and deletion (kind 0).
    typedef void TransientUserCallback(void* user, int kind);
    void AddTransientUser(void* user, TransientUserCallback* callback);
    void RemoveTransientUser(void* user);
    // Whether an object or a one-frame renderer uses the mesh: a cache
    // keeps for reuse only meshes no one else holds.
    bool HasUsers() const { return !m_Users.empty() || m_HasFirstTransientUser; }
    // The id renderers sort by; 0 until the mesh is awoken.
    uint32_t GetRuntimeId() const { return m_RuntimeId; }

    // --- device buffers ---
    VBO* GetSharedVBO(uint32_t wantedChannels);
    void CreateSharedVBO(uint32_t wantedChannels);
    bool CopyToVBO(uint32_t wantedChannels, VBO& buffer);
    void GetVertexBufferData(VertexBufferData& data, uint32_t wantedChannels);
    void GetIndexBufferData(IndexBufferData& data);
    void InitVertexBufferData(uint32_t wantedChannels);
    void UploadMeshData(bool markNonReadable);
    void MarkDynamic() { m_DynamicBuffer = true; }
    void SetChannelsDirty(uint32_t changedChannels, bool indicesChanged);
    void WaitOnRenderThreadUse();
    // A renderer that left the device reading the CPU arrays records the
    // device fence here.
    void SetRenderFence(uint32_t fence)
    {
        m_RenderFence = fence;
        m_RenderFencePending = true;
    }

    // --- editing ---
    // One of the fixed layouts, by reference: a layout made up byte by
    // byte and returned by value was stored and read back wider, which
    // stalled every resize.
    const VertexStreamsLayout& GetStreamsLayout() const;
    const VertexChannelsLayout& GetChannelsLayout() const;
    uint32_t ResizeVertices(uint32_t count, uint32_t channels, const VertexStreamsLayout& streams,
                            const VertexChannelsLayout& channelsLayout);
    uint32_t ResizeVertices(uint32_t count, uint32_t channels);
    void InitChannelsToDefault(uint32_t first, uint32_t count, uint32_t channels);
    bool SetIndicesComplex(const void* indices, uint32_t count, uint32_t subMesh, GfxPrimitiveType topology,
                           int flags);
    void SetIndexData(uint32_t subMesh, uint32_t count, const void* indices, GfxPrimitiveType topology, int flags);
    // The sub-meshes made anew, one of 16-bit triangles per list: the same
    // mesh, notifications and all, as SetSubMeshCount(count) on a mesh of
    // one empty sub-mesh and SetIndicesComplex for each list that is not
    // empty, with the index buffer sized once and each list's vertex range
    // and bounds found in one pass. Lists with an index past the vertices
    // take SetIndicesComplex's way (refused, with its error).
    void SetTriangleLists16(const uint16_t* const* lists, const uint32_t* counts, uint32_t count);
    // SetTriangleLists16 of one list for a caller that found, as it does,
    // the list's vertex range (firstVertex, vertexCount) and the box of the
    // positions it indexes, in one pass of its own over the vertices. False,
    // with nothing done, where SetTriangleLists16 would not take the list
    // in one step (a mesh of other sub-meshes, a range past the vertices).
    bool SetTriangleList16WithBounds(const uint16_t* list, uint32_t count, uint32_t firstVertex,
                                     uint32_t vertexCount, const MinMaxAABB& box);
    // SetTriangleList16WithBounds, SetBounds(bounds) and
    // SetChannelsDirty(changedChannels, false) in one step: the same mesh,
    // with its users told once that the bounds changed and once that the
    // mesh did, after all of it is in place (a text mesh made anew told
    // them four times). False, with nothing done, where
    // SetTriangleList16WithBounds refuses the list.
    bool SetTriangleList16AndBounds(const uint16_t* list, uint32_t count, uint32_t firstVertex,
                                    uint32_t vertexCount, const MinMaxAABB& box, const AABB& bounds,
                                    uint32_t changedChannels);
    void SetSubMeshCount(uint32_t count, bool recalculateBounds);
    void UpdateSubMeshVertexRange(uint32_t subMesh);
    // For a writer that found a sub-mesh's box while it wrote the vertices.
    void SetSubMeshBounds(uint32_t subMesh, const AABB& bounds) { m_SubMeshes[subMesh].localAABB = bounds; }
    uint16_t* GetSubMeshBuffer16(uint32_t subMesh);
    uint32_t GetTotalndexCount() const { return static_cast<uint32_t>(m_IndexBuffer.size() / 2); }
    void GetTriangles(std::vector<uint32_t>& out) const;
    void AppendTriangles(std::vector<uint32_t>& out, uint32_t subMesh) const;
    int GetPrimitiveCount() const;
    void RecalculateBounds();
    void SetBounds(const AABB& bounds);
    void RecalculateBoundsInternal();
    void RecalculateSubmeshBoundsInternal(uint32_t subMesh);
    void Clear(bool keepVertexLayout);
    // Clear(true) and ResizeVertices(count, channels) in one step, for a
    // mesh filled again at once through SetTriangleLists16 (or its one-list
    // forms): the same mesh, its users told as Clear tells them, with the
    // vertices and the index buffer keeping their room and the vertices
    // their contents where count and channels stay, so that a mesh a cache
    // fills again with a layout of the same size allocates nothing (and
    // pays one wait, one layout check and no skin or shape clearing it does
    // not need). What ResizeVertices returns.
    uint32_t RefillKeepingRoom(uint32_t count, uint32_t channels);
    // Writes the vertices of the mesh it is given (nothing else of it) and
    // fills the list in; false when it writes none.
    typedef bool TriangleList16Writer(void* context, Mesh& mesh, TriangleList16Fill& fill);
    // RefillKeepingRoom(count, channels), the writer, then, where it wrote,
    // SetTriangleList16AndBounds of what it gave with every channel changed
    // (or, where that refuses the list, SetTriangleLists16, SetBounds and
    // SetChannelsDirty) in one step: the same mesh, its users told what and
    // when the steps tell them, with one wait, no repeated checks of what
    // the refill just set and no calls to tell a mesh without users. For a
    // cache that lays a text out straight into a kept mesh. False, the mesh
    // as RefillKeepingRoom leaves it, where the writer wrote nothing.
    bool RefillWithTriangleList16(uint32_t count, uint32_t channels, TriangleList16Writer* write, void* context);
    void CopyTransformed(const Mesh& source, const Matrix4x4f& matrix);
    void ExtractVertexArray(Vector3f* out) const;
    void ExtractUvArray(int uvSet, Vector2f* out) const;

    // --- skinning data ---
    // The influences for 1, 2 or 4 bones per vertex; null otherwise or
    // without skin.
    const void* GetSkinInfluence(int bonesPerVertex);
    int GetMaxBoneIndex();
    const std::vector<MinMaxAABB>& GetCachedBonesBounds();

    // --- fields ---
    VertexData& GetVertexData() { return m_VertexData; }
    const VertexData& GetVertexData() const { return m_VertexData; }
    uint32_t GetVertexCount() const { return m_VertexData.GetVertexCount(); }
    uint32_t GetAvailableChannels() const { return m_VertexData.GetChannelMask(); }
    uint32_t GetSubMeshCount() const { return static_cast<uint32_t>(m_SubMeshes.size()); }
    const SubMesh& GetSubMesh(uint32_t index) const { return m_SubMeshes[index]; }
    const std::vector<SubMesh>& GetSubMeshes() const { return m_SubMeshes; }
    const IndexContainer& GetIndexBuffer() const { return m_IndexBuffer; }
    const AABB& GetLocalAABB() const { return m_LocalAABB; }
    std::vector<BoneInfluence>& GetSkin() { return m_Skin; }
    const std::vector<BoneInfluence>& GetSkin() const { return m_Skin; }
    std::vector<Matrix4x4f>& GetBindPose() { return m_BindPose; }
    const std::vector<Matrix4x4f>& GetBindPose() const { return m_BindPose; }
    std::vector<uint32_t>& GetBoneNameHashes() { return m_BoneNameHashes; }
    uint32_t GetRootBoneNameHash() const { return m_RootBoneNameHash; }
    void SetRootBoneNameHash(uint32_t hash) { m_RootBoneNameHash = hash; }
    BlendShapeData& GetBlendShapeData() { return m_Shapes; }
    const BlendShapeData& GetBlendShapeData() const { return m_Shapes; }
    uint8_t GetMeshCompression() const { return m_MeshCompression; }
    void SetMeshCompression(uint8_t level) { m_MeshCompression = level; }
    uint8_t GetStreamCompression() const { return m_StreamCompression; }
    void SetStreamCompression(uint8_t level) { m_StreamCompression = level; }
    bool IsReadable() const { return m_IsReadable; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    void SetKeepVertices(bool keep) { m_KeepVertices = keep; }
    void SetKeepIndices(bool keep) { m_KeepIndices = keep; }
    int32_t GetMeshUsageFlags() const { return m_MeshUsageFlags; }
    void SetMeshUsageFlags(int32_t flags) { m_MeshUsageFlags = flags; }
    uint32_t GetBufferChannels() const { return m_BufferChannels; }
    bool IsVertexBufferDirty() const { return m_VertexBufferDirty; }
    bool IsIndexBufferDirty() const { return m_IndexBufferDirty; }
    VBO* GetSharedBufferIfAny() const { return m_SharedBuffer; }
    CollisionMeshData& GetCollisionData() { return m_CollisionData; }
    void* GetSharedNxMesh() { return m_CollisionData.GetSharedNxMesh(*this); }
    void* GetSharedNxConvexMesh() { return m_CollisionData.GetSharedNxConvexMesh(*this); }

    // Checks what a file gave this mesh against itself; on any mismatch
    // logs one error naming the mesh and the fault, empties the geometry
    // and returns false.
    bool CheckLoadedData();

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Swaps in the decompressed form of a compressed mesh after reading.
    void SwapIndexBuffer(IndexContainer& indices) { m_IndexBuffer.swap(indices); }

private:
    friend class CompressedMesh;

    void ClearSkinCaches();
    // A refill's clearing of what a kept mesh held: one empty sub-mesh, no
    // indices, shapes or skin (their memory given back where there is any).
    void ClearForRefill();
    void NotifyBoundsChanged();
    void NotifyTransientUsers(int kind);
    void ClearGeometry();
    // The list of SetTriangleList16WithBounds in place, nobody told yet.
    bool PlaceTriangleList16(const uint16_t* list, uint32_t count, uint32_t firstVertex, uint32_t vertexCount,
                             const MinMaxAABB& box);

    VertexData m_VertexData;
    uint8_t m_MeshCompression = 0;
    uint8_t m_StreamCompression = 0;
    bool m_IsReadable = true;
    bool m_KeepVertices = false;
    bool m_KeepIndices = false;
    uint32_t m_RuntimeId = 0;
    int32_t m_MeshUsageFlags = 0;
    IndexContainer m_IndexBuffer;
    std::vector<SubMesh> m_SubMeshes;
    std::vector<Matrix4x4f> m_BindPose;
    BlendShapeData m_Shapes;
    std::vector<uint32_t> m_BoneNameHashes;
    uint32_t m_RootBoneNameHash = 0;
    std::vector<MinMaxAABB> m_CachedBonesBounds;
    std::vector<BoneInfluence> m_Skin;
    std::vector<BoneInfluence2> m_Skin2Cache;
    std::vector<int32_t> m_Skin1Cache;
    int32_t m_CachedMaxBoneIndex = -1;
    AABB m_LocalAABB;
    CollisionMeshData m_CollisionData;
    List<UserNode> m_Users;
    UserNode* m_UsersWalkNext = nullptr;
    struct TransientUser
    {
        void* user;
        TransientUserCallback* callback;
    };
    // The first one-frame user, held in the mesh itself: a cache's kept
    // mesh has just it, and a list's own block was one more line to load
    // for every mesh kept and taken back. The users after it, in the
    // order they came, are in m_TransientUsers, which holds none while
    // the first is free.
    TransientUser m_FirstTransientUser = {nullptr, nullptr};
    bool m_HasFirstTransientUser = false;
    std::vector<TransientUser> m_TransientUsers;
    uint32_t m_RenderFence = 0;
    bool m_RenderFencePending = false;
    VBO* m_SharedBuffer = nullptr;
    uint32_t m_BufferChannels = 0;
    bool m_VertexBufferDirty = true;
    bool m_IndexBufferDirty = true;
    bool m_DynamicBuffer = false;
};

// The sub-mesh a draw of index uses: min(index, count - 1), the index read
// unsigned so a negative one selects the last; null without sub-meshes.
const SubMesh* GetSubMesh(const Mesh& mesh, int index);

// A mesh the engine makes for itself at run time (scaled copies, text):
// a new id, reset, awoken as made from code, hidden (hide flags 13).
Mesh* CreateMeshFromCode();

template <class TransferFunction>
void Mesh::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(8);
    transfer.Transfer(m_SubMeshes, "m_SubMeshes", 1);
    transfer.Transfer(m_Shapes, "m_Shapes", 1);
    {
        std::vector<SerializedMatrix4x4f> bindPose;
        if (transfer.IsWriting())
            for (const Matrix4x4f& m : m_BindPose)
                bindPose.push_back(SerializedMatrix4x4f{m});
        transfer.Transfer(bindPose, "m_BindPose", 1);
        if (transfer.IsReading())
        {
            m_BindPose.clear();
            for (const SerializedMatrix4x4f& m : bindPose)
                m_BindPose.push_back(m.value);
        }
    }
    transfer.Transfer(m_BoneNameHashes, "m_BoneNameHashes", 1);
    transfer.Transfer(m_RootBoneNameHash, "m_RootBoneNameHash", 1);
    transfer.Transfer(m_MeshCompression, "m_MeshCompression", 1);
    transfer.Transfer(m_StreamCompression, "m_StreamCompression", 1);
    transfer.Transfer(m_IsReadable, "m_IsReadable", 1);
    transfer.Transfer(m_KeepVertices, "m_KeepVertices", 1);
    transfer.Transfer(m_KeepIndices, "m_KeepIndices", 1);
    transfer.Align();

    // Cloning always copies the mesh uncompressed.
    const bool compressed = m_MeshCompression != 0 && (transfer.GetFlags() & kCloneTransfer) == 0;
    if (!compressed)
    {
        transfer.Transfer(m_IndexBuffer, "m_IndexBuffer", 1);
        transfer.Transfer(m_Skin, "m_Skin", 1);
        transfer.Transfer(m_VertexData, "m_VertexData", 1);
        transfer.Align();
        CompressedMesh empty;
        transfer.Transfer(empty, "m_CompressedMesh", 1);
    }
    else
    {
        IndexContainer emptyIndices;
        std::vector<BoneInfluence> emptySkin;
        VertexData emptyVertices;
        transfer.Transfer(emptyIndices, "m_IndexBuffer", 1);
        transfer.Transfer(emptySkin, "m_Skin", 1);
        transfer.Transfer(emptyVertices, "m_VertexData", 1);
        transfer.Align();
        CompressedMesh packed;
        if (transfer.IsWriting())
            packed.Compress(*this, m_MeshCompression);
        transfer.Transfer(packed, "m_CompressedMesh", 1);
        if (transfer.IsReading())
            packed.Decompress(*this);
    }
    transfer.Transfer(m_LocalAABB, "m_LocalAABB", 1);
    transfer.Transfer(m_MeshUsageFlags, "m_MeshUsageFlags", 1);
    if (transfer.IsReading())
        CheckLoadedData();
}
