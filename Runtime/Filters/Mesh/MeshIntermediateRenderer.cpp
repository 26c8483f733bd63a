// One-frame mesh renderers and their pools (see MeshIntermediateRenderer.h).
#include "Runtime/Filters/Mesh/MeshIntermediateRenderer.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryPool.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/IntermediateRenderers.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Utilities/InitializeAndCleanup.h"

namespace
{
// Chunks of the pools: thousands of draws a frame cost no heap traffic.
constexpr int kPoolBubbleSize = 65536;

// Makes short-lived mesh renderers from fixed-size pools and hands them to a camera's list or,
// without a camera, to the scene's. The adding functions find the list, take a block through the
// class's operator new, initialize the renderer and then list it. Registered startup and shutdown
// functions create and destroy the pools, and without a pool an allocation gives null. A renderer
// signs up as a user of its mesh, so that it can be told when the mesh goes away.
MemoryPool* gMeshPool = nullptr;
MemoryPool* gDistanceSortingPool = nullptr;
MemoryPool* gSpritePool = nullptr;

// The sprite kind's blocks: a sprite one-frame renderer would be a mesh
// one with the sprite in place of the mesh.
constexpr int kSpriteRendererSize = sizeof(MeshIntermediateRenderer);

// An existing pool is kept, so a repeated call neither leaks it nor loses its blocks.
void MakePool(MemoryPool*& pool, const char* name, int blockSize)
{
    if (pool == nullptr)
        pool = VX_NEW(MemoryPool, kMemPoolAlloc)(true, name, blockSize, kPoolBubbleSize, kMemPoolAlloc);
}

// The pointer is taken by reference and nulled, which is how TakeBlock and ReturnBlock learn that
// the pool is gone.
void DestroyPool(MemoryPool*& pool)
{
    VX_DELETE(pool, kMemPoolAlloc);
    pool = nullptr;
}

// Null is a valid answer here: the operators new that call this are noexcept, so the new
// expression skips the constructor and yields null.
void* TakeBlock(MemoryPool* pool, size_t size)
{
    return pool != nullptr ? pool->Allocate(size) : nullptr;
}

void ReturnBlock(MemoryPool* pool, void* block)
{
    // A pool already destroyed took its blocks with it.
    if (pool != nullptr)
        pool->Deallocate(block);
}

// These objects tie each pool's creation and destruction to the runtime's startup and cleanup, so
// a renderer can be allocated only between the two.
RegisterRuntimeInitializeAndCleanup gMeshPoolRegistration(MeshIntermediateRenderer::StaticInitialize,
                                                          MeshIntermediateRenderer::StaticDestroy, 0);
RegisterRuntimeInitializeAndCleanup gDistanceSortingPoolRegistration(
    MeshIntermediateRendererWithDistanceSortingOrder::StaticInitialize,
    MeshIntermediateRendererWithDistanceSortingOrder::StaticDestroy, 0);
RegisterRuntimeInitializeAndCleanup gSpritePoolRegistration(SpriteIntermediateRenderer::StaticInitialize,
                                                            SpriteIntermediateRenderer::StaticDestroy, 0);

// Null when there is neither a camera nor a scene; callers check this before they allocate.
IntermediateRenderers* ListFor(Camera* camera)
{
    if (camera != nullptr)
        return &camera->GetIntermediateRenderers();
    Vexel::Scene* scene = Vexel::GetScenePtr();
    return scene != nullptr ? &scene->GetIntermediateRenderers() : nullptr;
}

template <class Renderer>
Renderer* Add(Renderer* renderer, const Matrix4x4f& matrix, Mesh* mesh, const AABB& bounds,
              PPtr<Vexel::Material> material, int layer, bool castShadows, bool receiveShadows, int subMeshIndex,
              IntermediateRenderers& list)
{
    // A failed allocation ends here, with nothing added to the list.
    if (renderer == nullptr)
        return nullptr;
    // Initialize must precede the listing, because GetLayer is read from the renderer.
    renderer->Initialize(matrix, mesh, bounds, material, layer, castShadows, receiveShadows, subMeshIndex);
    list.Add(renderer, renderer->GetLayer());
    return renderer;
}
}  // namespace

// --- the renderer ---

MeshIntermediateRenderer::~MeshIntermediateRenderer()
{
    // Signing off keeps the mesh from notifying a destroyed renderer. After OnAssetDeleted the
    // pointer is null and there is nothing to leave.
    if (m_Mesh != nullptr)
        m_Mesh->RemoveTransientUser(this);
}

void MeshIntermediateRenderer::Initialize(const Matrix4x4f& matrix, Mesh* mesh, const AABB& localBounds,
                                          PPtr<Vexel::Material> material, int layer, bool castShadows,
                                          bool receiveShadows, int subMeshIndex)
{
    // A renderer initialized again leaves its former mesh first, so it isn't registered with two.
    if (m_Mesh != nullptr)
        m_Mesh->RemoveTransientUser(this);
    m_Mesh = mesh;
    if (mesh != nullptr)
    {
        mesh->AddTransientUser(this, &IntermediateRenderer::NotifyIntermediateUser);
        // An index outside the mesh falls back to the first sub-mesh: with three, both -1 and 3
        // become 0. The sign is tested first, as the cast would turn -1 into a huge number.
        if (subMeshIndex < 0 || static_cast<uint32_t>(subMeshIndex) >= mesh->GetSubMeshCount())
            subMeshIndex = 0;
    }
    m_SubMeshIndex = subMeshIndex;
    IntermediateRenderer::Initialize(matrix, localBounds, material, layer, castShadows, receiveShadows);
}

void MeshIntermediateRenderer::Render(int, const ChannelAssigns& channels)
{
    // The mesh may have been deleted between adding and drawing; such a renderer draws nothing.
    if (m_Mesh == nullptr)
        return;
    // Set before the draw call so that the properties apply to it.
    if (m_CustomProperties != nullptr)
        GetGfxDevice().SetMaterialProperties(*m_CustomProperties);
    DrawUtil::DrawMeshRaw(channels, *m_Mesh, m_SubMeshIndex);
}

void MeshIntermediateRenderer::OnAssetDeleted()
{
    // The mesh is going: its list of users goes with it.
    m_Mesh = nullptr;
}

// --- pools ---

void* MeshIntermediateRenderer::operator new(size_t size) noexcept
{
    return TakeBlock(gMeshPool, size);
}

void MeshIntermediateRenderer::operator delete(void* block)
{
    ReturnBlock(gMeshPool, block);
}

void MeshIntermediateRenderer::StaticInitialize()
{
    MakePool(gMeshPool, "MeshIntermediateRenderer", sizeof(MeshIntermediateRenderer));
}

void MeshIntermediateRenderer::StaticDestroy()
{
    DestroyPool(gMeshPool);
}

// This class has its own pool because blocks are sized for one class, and the derived one may be
// larger.
void* MeshIntermediateRendererWithDistanceSortingOrder::operator new(size_t size) noexcept
{
    return TakeBlock(gDistanceSortingPool, size);
}

void MeshIntermediateRendererWithDistanceSortingOrder::operator delete(void* block)
{
    ReturnBlock(gDistanceSortingPool, block);
}

void MeshIntermediateRendererWithDistanceSortingOrder::StaticInitialize()
{
    MakePool(gDistanceSortingPool, "MeshIntermediateRendererWithDistanceSortingOrder",
             sizeof(MeshIntermediateRendererWithDistanceSortingOrder));
}

void MeshIntermediateRendererWithDistanceSortingOrder::StaticDestroy()
{
    DestroyPool(gDistanceSortingPool);
}

void SpriteIntermediateRenderer::StaticInitialize()
{
    MakePool(gSpritePool, "SpriteIntermediateRenderer", kSpriteRendererSize);
}

void SpriteIntermediateRenderer::StaticDestroy()
{
    DestroyPool(gSpritePool);
}

// --- adding ---

MeshIntermediateRenderer* AddMeshIntermediateRenderer(const Matrix4x4f& matrix, Mesh* mesh,
                                                      PPtr<Vexel::Material> material, int layer, bool castShadows,
                                                      bool receiveShadows, int subMeshIndex, Camera* camera)
{
    // A renderer without a mesh gets an empty box at the origin, as there are no bounds to ask
    // for.
    AABB bounds(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    if (mesh != nullptr)
        bounds = mesh->GetLocalAABB();
    return AddMeshIntermediateRenderer(matrix, mesh, bounds, material, layer, castShadows, receiveShadows,
                                       subMeshIndex, camera);
}

MeshIntermediateRenderer* AddMeshIntermediateRenderer(const Matrix4x4f& matrix, Mesh* mesh, const AABB& bounds,
                                                      PPtr<Vexel::Material> material, int layer, bool castShadows,
                                                      bool receiveShadows, int subMeshIndex, Camera* camera)
{
    // Looked up before the renderer is created, so that giving up leaves no block without an
    // owner.
    IntermediateRenderers* list = ListFor(camera);
    if (list == nullptr)
        return nullptr;
    return Add(new MeshIntermediateRenderer(), matrix, mesh, bounds, material, layer, castShadows, receiveShadows,
               subMeshIndex, *list);
}

MeshIntermediateRenderer* AddMeshIntermediateRendererWithDistanceSortOrder(
    const Matrix4x4f& matrix, Mesh* mesh, uint16_t distanceSortPriority, const AABB& bounds,
    PPtr<Vexel::Material> material, int layer, bool castShadows, bool receiveShadows, int subMeshIndex,
    Camera* camera)
{
    IntermediateRenderers* list = ListFor(camera);
    if (list == nullptr)
        return nullptr;
    // The priority goes in through the constructor; the rest follows the same path as for plain
    // mesh renderers. The result is returned as the base type.
    return Add(new MeshIntermediateRendererWithDistanceSortingOrder(distanceSortPriority), matrix, mesh, bounds,
               material, layer, castShadows, receiveShadows, subMeshIndex, *list);
}
