// Mesh: lifetime, ids, users and notifications, and the checks on data
// read from files.
#include "Runtime/Filters/Mesh/Mesh.h"

#include <algorithm>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/UniqueIDGenerator.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Ids are taken and given back on the main thread only.
UniqueIDGenerator& GetMeshIDGenerator()
{
    static UniqueIDGenerator generator;
    return generator;
}
}

const SubMesh* GetSubMesh(const Mesh& mesh, int index)
{
    const uint32_t count = mesh.GetSubMeshCount();
    // Without this test count - 1 would wrap to 4294967295 and let the index through unclamped.
    if (count == 0)
        return nullptr;
    return &mesh.GetSubMesh(std::min(static_cast<uint32_t>(index), count - 1));
}

Mesh* CreateMeshFromCode()
{
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->SetHideFlags(13);
    mesh->Reset();
    // This awake gives the mesh its runtime id, which is 0 before.
    mesh->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return mesh;
}

Mesh::Mesh(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode)
{
    m_SubMeshes.push_back(SubMesh());
}

Mesh::~Mesh()
{
    MainThreadCleanup();
}

// May run twice, as the destructor calls it again: the users, buffer and id are reset by the first
// run, so the second passes over them.
bool Mesh::MainThreadCleanup()
{
    // Comes first because the device may still be reading the CPU arrays. Users are told next,
    // while the collision meshes, the shared buffer and the id are still there for them.
    WaitOnRenderThreadUse();
    NotifyObjectUsers(kDidDeleteMesh);
    NotifyTransientUsers(0);
    m_HasFirstTransientUser = false;
    m_TransientUsers.clear();
    m_CollisionData.Cleanup();
    if (m_SharedBuffer != nullptr)
    {
        if (GfxDevice* device = GetUncheckedGfxDevice())
            device->DeleteVBO(m_SharedBuffer);
        m_SharedBuffer = nullptr;
    }
    if (m_RuntimeId != 0)
    {
        GetMeshIDGenerator().RemoveID(m_RuntimeId);
        m_RuntimeId = 0;
    }
    // Users are unlinked, never destroyed.
    m_Users.clear();
    return true;
}

void Mesh::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    m_CollisionData.AwakeFromLoad(mode);
    UploadMeshData(!m_IsReadable);
    if (m_RuntimeId == 0)
        m_RuntimeId = GetMeshIDGenerator().AllocateID();
}

void Mesh::AwakeFromLoadThreaded()
{
    Super::AwakeFromLoadThreaded();
    m_CollisionData.AwakeFromLoadThreaded(*this);
}

void Mesh::AddUser(UserNode& node)
{
    m_Users.push_back(node);
}

void Mesh::RemoveUser(UserNode& node)
{
    // If the leaving node is the walk's next stop, the walk is moved on before the unlink, while
    // its link can still be read. With users A, B and C, B leaving while A is told makes C next.
    if (&node == m_UsersWalkNext)
        m_UsersWalkNext = node.GetNext();
    node.RemoveFromList();
}

void Mesh::NotifyObjectUsers(const MessageIdentifier& message)
{
    // A cache's mesh has no users and is told of every change it makes.
    if (m_Users.empty())
        return;
    // The walk's next node lives in the mesh, so a user may leave (itself
    // or another) through RemoveUser while it is being told.
    UserNode* const end = &*m_Users.end();
    UserNode* saved = m_UsersWalkNext;
    for (UserNode* node = end->GetNext(); node != nullptr && node != end; node = m_UsersWalkNext)
    {
        m_UsersWalkNext = node->GetNext();
        if (Object* user = node->GetData())
        {
            MessageData data;
            data.SetPointer(this, kClassID);
            Vexel::SendMessageDirect(*user, message, data);
        }
    }
    // The outermost walk puts null back here, so RemoveUser outside a walk has no position to
    // move.
    m_UsersWalkNext = saved;
}

void Mesh::AddTransientUser(void* user, TransientUserCallback* callback)
{
    if (!m_HasFirstTransientUser)
    {
        m_FirstTransientUser = {user, callback};
        m_HasFirstTransientUser = true;
        return;
    }
    m_TransientUsers.push_back({user, callback});
}

void Mesh::RemoveTransientUser(void* user)
{
    if (!m_HasFirstTransientUser)
        return;
    // Nearly always the one user there is.
    if (m_TransientUsers.empty())
    {
        if (m_FirstTransientUser.user == user)
            m_HasFirstTransientUser = false;
        return;
    }
    // The tail is cleaned before the first slot is refilled, so the user promoted is not the one
    // leaving. With A first and B, A, C behind it, removing A leaves B first and C behind.
    m_TransientUsers.erase(std::remove_if(m_TransientUsers.begin(), m_TransientUsers.end(),
                                          [user](const TransientUser& entry) { return entry.user == user; }),
                           m_TransientUsers.end());
    // The first gone, the next in line takes its place.
    if (m_FirstTransientUser.user == user)
    {
        if (m_TransientUsers.empty())
        {
            m_HasFirstTransientUser = false;
            return;
        }
        m_FirstTransientUser = m_TransientUsers.front();
        m_TransientUsers.erase(m_TransientUsers.begin());
    }
}

void Mesh::NotifyTransientUsers(int kind)
{
    if (!m_HasFirstTransientUser)
        return;
    // Copies: a one-frame renderer may leave the list from its callback.
    const TransientUser first = m_FirstTransientUser;
    if (m_TransientUsers.empty())
    {
        if (first.callback != nullptr)
            first.callback(first.user, kind);
        return;
    }
    // The list is copied before the first callback, which may already change it.
    const std::vector<TransientUser> users = m_TransientUsers;
    if (first.callback != nullptr)
        first.callback(first.user, kind);
    for (const TransientUser& entry : users)
        if (entry.callback != nullptr)
            entry.callback(entry.user, kind);
}

void Mesh::NotifyBoundsChanged()
{
    NotifyObjectUsers(kDidModifyBounds);
    NotifyTransientUsers(1);
}

void Mesh::ClearSkinCaches()
{
    m_Skin2Cache.clear();
    m_Skin1Cache.clear();
    m_CachedBonesBounds.clear();
    m_CachedMaxBoneIndex = -1;
}

// Also drops what belongs to the skeleton, so that a damaged mesh keeps no bind poses or bone
// hashes that its emptied vertices no longer match.
void Mesh::ClearGeometry()
{
    Clear(false);
    m_BindPose.clear();
    m_BoneNameHashes.clear();
    m_LocalAABB = AABB::zero;
}

bool Mesh::CheckLoadedData()
{
    const uint32_t vertexCount = GetVertexCount();
    const uint64_t indexCount = m_IndexBuffer.size() / 2;
    // Serves as both the message and the stop sign: each later check runs only while it is empty.
    // The first mismatch is therefore the one reported, and later checks may rely on the earlier
    // ones.
    std::string fault;
    if (m_IndexBuffer.size() % 2 != 0)
        fault = "the index buffer has an odd byte count";
    for (size_t s = 0; s < m_SubMeshes.size() && fault.empty(); ++s)
    {
        const SubMesh& sub = m_SubMeshes[s];
        // Widened to 64 bits so the sum cannot wrap. A sub-mesh at byte 12 with 6 indices needs 6
        // + 6 = 12 indices in the buffer, and the one after it must start at byte 12 + 2 * 6 = 24.
        if (sub.firstByte % 2 != 0 || sub.firstByte / 2 + static_cast<uint64_t>(sub.indexCount) > indexCount)
            fault = Format("sub-mesh %d lies outside the index buffer", static_cast<int>(s));
        else if (sub.topology < 0 || sub.topology >= kPrimitiveTypeCount)
            fault = Format("sub-mesh %d has an unknown topology", static_cast<int>(s));
        else if (s > 0 && sub.firstByte != m_SubMeshes[s - 1].firstByte + 2 * m_SubMeshes[s - 1].indexCount)
            fault = Format("sub-mesh %d does not follow the one before it", static_cast<int>(s));
        // Dynamic batching copies the sub-mesh's vertex range itself.
        else if (static_cast<uint64_t>(sub.firstVertex) + sub.vertexCount > vertexCount)
            fault = Format("sub-mesh %d lies outside the vertices", static_cast<int>(s));
    }
    if (fault.empty() && vertexCount > 0)
    {
        // Finding the largest index first allows one comparison for the whole buffer: with 4
        // vertices a largest index of 3 passes and 4 does not. memcpy reads each pair of bytes
        // without asking for alignment.
        uint16_t largest = 0;
        for (uint64_t i = 0; i < indexCount; ++i)
        {
            uint16_t index;
            std::memcpy(&index, &m_IndexBuffer[i * 2], 2);
            largest = std::max(largest, index);
        }
        if (indexCount > 0 && largest >= vertexCount)
            fault = Format("index %u refers past the %u vertices", largest, vertexCount);
    }
    else if (fault.empty() && indexCount > 0)
        fault = "indices without vertices";
    if (fault.empty() && !m_Skin.empty())
    {
        if (m_Skin.size() != vertexCount)
            fault = Format("%d bone influences for %u vertices", static_cast<int>(m_Skin.size()), vertexCount);
        // All four bone indices must name a bind pose, even those with zero weight, so a skin
        // without bind poses is refused.
        for (size_t v = 0; v < m_Skin.size() && fault.empty(); ++v)
            for (int i = 0; i < 4; ++i)
                if (m_Skin[v].boneIndex[i] < 0 || static_cast<size_t>(m_Skin[v].boneIndex[i]) >= m_BindPose.size())
                {
                    fault = Format("vertex %d refers to bone %d of %d", static_cast<int>(v), m_Skin[v].boneIndex[i],
                                   static_cast<int>(m_BindPose.size()));
                    break;
                }
    }
    // vertexCount may be 0 here, and then any blend-shape vertex is refused.
    for (size_t i = 0; i < m_Shapes.vertices.size() && fault.empty(); ++i)
        if (m_Shapes.vertices[i].index >= vertexCount)
            fault = "a blend-shape vertex refers past the vertices";
    for (size_t i = 0; i < m_Shapes.shapes.size() && fault.empty(); ++i)
        if (static_cast<uint64_t>(m_Shapes.shapes[i].firstVertex) + m_Shapes.shapes[i].vertexCount >
            m_Shapes.vertices.size())
            fault = "a blend-shape frame lies outside its vertices";
    for (size_t i = 0; i < m_Shapes.channels.size() && fault.empty(); ++i)
    {
        const BlendShapeChannel& channel = m_Shapes.channels[i];
        // The sign is tested before the cast: a frameIndex of -1 would become 2^64 - 1, and adding
        // a frameCount of 1 would wrap to 0 and pass. Each frame also needs a full weight of its
        // own.
        if (channel.frameIndex < 0 || channel.frameCount < 1 ||
            static_cast<uint64_t>(channel.frameIndex) + channel.frameCount > m_Shapes.shapes.size() ||
            m_Shapes.fullWeights.size() != m_Shapes.shapes.size())
            fault = "a blend-shape channel lies outside its frames";
    }
    if (fault.empty())
        return true;
    // A damaged mesh ends as an empty one and not as a failed load: Transfer ignores the result,
    // and the error names the fault.
    ErrorString(Format("Mesh '%s' is damaged (%s); it is left empty", GetName(), fault.c_str()));
    ClearGeometry();
    return false;
}
