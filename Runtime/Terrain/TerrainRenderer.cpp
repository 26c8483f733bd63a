// TerrainRenderer: the quad tree, its lookups across terrains, the
// level-of-detail choice and the one-level transitions.
#include "Runtime/Terrain/TerrainRenderer.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Terrain/QuadTreeNodeRenderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Terrain/TerrainData.h"

// Keeps a quad tree over one height map and decides for a camera which nodes are drawn and how
// finely. RenderStep1 marks nodes drawn, split or hidden by distance and height error, RenderStep2
// splits nodes until bordering ones differ by at most one level, and RenderStep3 compares the
// result with the previous draw, recycles vertex buffers and emits the node renderers. The steps
// run in that order, with SetNeighbors before the second, since lookups past an edge continue in
// the neighbouring renderer. Level 0 is the finest and m_Levels the root.
TerrainRenderer::TerrainRenderer(int, PPtr<TerrainData> terrainData, const Vector3f& position, int lightmapIndex)
    : m_Position(position), m_TerrainData(terrainData), m_LightmapIndex(lightmapIndex), m_Materials(terrainData)
{
    RebuildNodes();
}

TerrainRenderer::~TerrainRenderer()
{
    // RemoveMesh only moves buffers to the free list, so the loop below deletes those in use
    // together with the spare ones. The device is not asked for when there are none.
    for (QuadTreeNode& node : m_Nodes)
        RemoveMesh(node);
    if (!m_FreeVBOs.empty())
    {
        GfxDevice& device = GetGfxDevice();
        for (VBO* vbo : m_FreeVBOs)
            device.DeleteVBO(vbo);
    }
}

TerrainData* TerrainRenderer::GetTerrainData() const { return m_TerrainData; }

void TerrainRenderer::SetNeighbors(TerrainRenderer* left, TerrainRenderer* top, TerrainRenderer* right,
                                   TerrainRenderer* bottom)
{
    m_Neighbors[kLeft] = left;
    m_Neighbors[kTop] = top;
    m_Neighbors[kRight] = right;
    m_Neighbors[kBottom] = bottom;
}

int TerrainRenderer::NodeIndex(int x, int y, int level) const { return Heightmap::PatchIndex(m_Levels, x, y, level); }

// Clearing the nodes drops their buffer pointers without freeing anything, so buffers have to go
// back through RemoveMesh first, as ReloadAll does. Node addresses taken before the call are
// invalid after it.
void TerrainRenderer::RebuildNodes()
{
    m_Nodes.clear();
    TerrainData* terrainData = m_TerrainData;
    // A terrain without heights (none stored, or dropped as damaged) has no
    // tree and draws nothing.
    if (terrainData == nullptr || terrainData->GetHeightmap().GetWidth() == 0 ||
        !terrainData->GetHeightmap().FindDamage().empty())
    {
        m_Levels = 0;
        return;
    }
    Heightmap& heightmap = terrainData->GetHeightmap();
    m_Levels = heightmap.GetLevels();
    m_Nodes.resize(static_cast<size_t>(heightmap.GetTotalPatchCount()));
    for (int l = 0; l <= m_Levels; ++l)
    {
        // Nodes per side at this level: with m_Levels = 3, level 0 has 8 x 8 nodes and level 3 the
        // single root, 85 in all.
        const int side = 1 << (m_Levels - l);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
            {
                QuadTreeNode& node = m_Nodes[NodeIndex(x, y, l)];
                node.x = x;
                node.y = y;
                node.level = l;
                node.precomputedError = heightmap.GetMaximumHeightError(x, y, l);
                node.worldBounds = heightmap.GetBounds(x, y, l);
                node.worldBounds.m_Center += m_Position;
            }
    }
}

// Updates the errors in place and keeps meshes and visibility. The nodes' coordinates have to fit
// the height map still, so a change of its size needs ReloadAll instead.
void TerrainRenderer::ReloadPrecomputedError()
{
    TerrainData* terrainData = m_TerrainData;
    if (terrainData == nullptr || m_Nodes.empty())
        return;
    for (QuadTreeNode& node : m_Nodes)
        node.precomputedError = terrainData->GetHeightmap().GetMaximumHeightError(node.x, node.y, node.level);
}

void TerrainRenderer::ReloadBounds()
{
    TerrainData* terrainData = m_TerrainData;
    if (terrainData == nullptr || m_Nodes.empty())
        return;
    for (QuadTreeNode& node : m_Nodes)
    {
        // Read afresh from the height map, which gives bounds relative to the terrain; adding the
        // position to the old value would shift the box twice.
        node.worldBounds = terrainData->GetHeightmap().GetBounds(node.x, node.y, node.level);
        node.worldBounds.m_Center += m_Position;
    }
}

QuadTreeNode* TerrainRenderer::GetNode(int x, int y, int level)
{
    TerrainRenderer* renderer = nullptr;
    return GetNodeAndRenderer(x, y, level, renderer);
}

// Finds a node by grid position, following the links for a position one step outside, and sets
// renderer to the terrain that owns the result, or to null together with a null return. The caller
// needs the owner because level counts and parents belong to that terrain's tree.
QuadTreeNode* TerrainRenderer::GetNodeAndRenderer(int x, int y, int level, TerrainRenderer*& renderer)
{
    renderer = nullptr;
    if (level < 0 || level > m_Levels || m_Nodes.empty())
        return nullptr;
    const int size = 1 << (m_Levels - level);
    if (x >= 0 && y >= 0 && x < size && y < size)
    {
        renderer = this;
        return &m_Nodes[NodeIndex(x, y, level)];
    }
    // One step into a neighbour, which goes on with its own level count.
    TerrainRenderer* next = nullptr;
    // With size 4, (-1, 2) becomes (3, 2) in the left neighbour. One axis is handled per call:
    // (-1, -1) goes left first, and that terrain then steps to its own bottom neighbour. A
    // position two steps outside, such as x = -2, matches no case and gives null.
    if (x == -1)
    {
        next = m_Neighbors[kLeft];
        x = size - 1;
    }
    else if (x == size)
    {
        next = m_Neighbors[kRight];
        x = 0;
    }
    else if (y == size)
    {
        next = m_Neighbors[kTop];
        y = 0;
    }
    else if (y == -1)
    {
        next = m_Neighbors[kBottom];
        y = size - 1;
    }
    if (next == nullptr || next->GetTerrainData() == nullptr)
        return nullptr;
    return next->GetNodeAndRenderer(x, y, level, renderer);
}

QuadTreeNode* TerrainRenderer::FindNeighborAndRenderer(const QuadTreeNode& node, int direction,
                                                       TerrainRenderer*& renderer)
{
    // Left, right, top, bottom, where top is the side of growing y. CalculateEdgeMask numbers its
    // bits in the same order.
    static const int kStep[4][2] = {{-1, 0}, {1, 0}, {0, 1}, {0, -1}};
    return GetNodeAndRenderer(node.x + kStep[direction][0], node.y + kStep[direction][1], node.level, renderer);
}

QuadTreeNode* TerrainRenderer::FindNeighbor(const QuadTreeNode& node, int direction)
{
    TerrainRenderer* renderer = nullptr;
    return FindNeighborAndRenderer(node, direction, renderer);
}

// Bit 0 of child selects the x half and bit 1 the y half: child 3 of node (1, 2) at level 2 is (3,
// 5) at level 1. A level 0 node asks for level -1 and gets null.
QuadTreeNode* TerrainRenderer::FindChild(const QuadTreeNode& node, int child)
{
    return GetNode(2 * node.x + (child & 1), 2 * node.y + (child >> 1), node.level - 1);
}

// A bit is set where the neighbour of the same level is drawn, split or absent, and clear where it
// is hidden, as under a coarser drawn node. With only the right neighbour hidden the mask is 1 + 4
// + 8 = 13.
int TerrainRenderer::CalculateEdgeMask(const QuadTreeNode& node)
{
    int mask = 0;
    for (int direction = 0; direction < 4; ++direction)
    {
        const QuadTreeNode* neighbor = FindNeighbor(node, direction);
        if (neighbor == nullptr || neighbor->visibility != QuadTreeNode::kHidden)
            mask |= 1 << direction;
    }
    return mask;
}

// Squared distance from a point to the nearest point of a box, 0 inside it. With the centre at the
// origin and extents (10, 5, 10), the point (13, 0, 14) lies 3 and 4 beyond, which gives 25.
float TerrainRenderer::CalculateSqrDistance(const Vector3f& point, const AABB& bounds)
{
    float sum = 0.0f;
    const float p[3] = {point.x, point.y, point.z};
    const float c[3] = {bounds.m_Center.x, bounds.m_Center.y, bounds.m_Center.z};
    const float e[3] = {bounds.m_Extent.x, bounds.m_Extent.y, bounds.m_Extent.z};
    for (int i = 0; i < 3; ++i)
    {
        const float beyond = std::fabs(p[i] - c[i]) - e[i];
        if (beyond > 0.0f)
            sum += beyond * beyond;
    }
    return sum;
}

// Turns a height error into the distance at which it covers pixelError pixels. A positive near
// clip cancels out: for a 90 degree view, 1000 pixels high, with an error of 5 pixels, the result
// is 1 / (10 / 1000) = 100, so a height error of 2 is acceptable from 200 units on.
float TerrainRenderer::CalculateLodScale(float fieldOfView, float pixelRectHeight, float nearClip, float pixelError)
{
    const float t = std::tan(fieldOfView * 0.5f / 360.0f * 2.0f * 3.1415927f);
    return (nearClip / std::fabs(nearClip * t)) / (2.0f * pixelError / pixelRectHeight);
}

void TerrainRenderer::RenderStep1(Camera& camera, int maximumLOD, float pixelError, float basemapDistance)
{
    // The finest level that may be drawn: a negative maximum means 0, and one above the tree's
    // height stops at the root.
    const int finest = maximumLOD < 0 ? 0 : std::min(m_Levels, maximumLOD);
    const float scale = CalculateLodScale(camera.GetFov(), camera.GetCameraRect(true).height, camera.GetNear(),
                                          pixelError);
    // A camera whose transform did not load stands where the camera itself
    // takes it to be: at the origin.
    CalculateLod(camera.GetPosition(), finest, scale, basemapDistance * basemapDistance);
}

// The arguments are kept in members because RenderStep2 needs them again: a split forced later,
// even from a neighbouring terrain, calls MarkDrawn, which measures against this camera position.
void TerrainRenderer::CalculateLod(const Vector3f& cameraPosition, int finestLevel, float lodScale,
                                   float basemapDistanceSqr)
{
    m_CameraPosition = cameraPosition;
    m_FinestLevel = finestLevel;
    m_LodScale = lodScale;
    m_BasemapDistanceSqr = basemapDistanceSqr;
    if (!m_Nodes.empty())
        RecursiveCalculateLod(Root());
}

// Makes the node the one drawn for its whole area. kNear selects the splat materials in
// RenderNode, its absence the basemap.
void TerrainRenderer::MarkDrawn(QuadTreeNode& node)
{
    node.visibility = QuadTreeNode::kDrawn;
    const float d = CalculateSqrDistance(m_CameraPosition, node.worldBounds);
    if (d < m_BasemapDistanceSqr)
        node.flags |= QuadTreeNode::kNear;
    else
        node.flags &= ~QuadTreeNode::kNear;
    MarkChildVisibilityRecurse(node, QuadTreeNode::kHidden);
}

void TerrainRenderer::RecursiveCalculateLod(QuadTreeNode& node)
{
    const float d = CalculateSqrDistance(m_CameraPosition, node.worldBounds);
    const float e = node.precomputedError * m_LodScale;
    // An error of 2 at scale 100 gives e = 200: at distance 250 the node is drawn (62500 > 40000),
    // at 150 it splits. An infinite error never passes the distance test, so such a node splits
    // down to the finest level allowed.
    if (d > e * e || node.level <= m_FinestLevel)
    {
        MarkDrawn(node);
        return;
    }
    node.visibility = QuadTreeNode::kSplit;
    for (int child = 0; child < 4; ++child)
        if (QuadTreeNode* c = FindChild(node, child))
            RecursiveCalculateLod(*c);
}

void TerrainRenderer::MarkChildVisibilityRecurse(QuadTreeNode& node, int visibility)
{
    if (node.level == 0)
        return;
    for (int child = 0; child < 4; ++child)
    {
        QuadTreeNode* c = FindChild(node, child);
        // Stops at a child that already has the value, relying on everything below a hidden node
        // being hidden too.
        if (c == nullptr || c->visibility == visibility)
            continue;
        c->visibility = visibility;
        MarkChildVisibilityRecurse(*c, visibility);
    }
}

void TerrainRenderer::RenderStep2()
{
    if (!m_Nodes.empty())
        EnforceLodTransitions(Root());
}

// Looks for borders where a drawn node meets one more than a level coarser. If the neighbour of
// the same level and that neighbour's parent are both hidden, the coarse side is split: a level 0
// node beside a drawn level 2 node leaves level 1 hidden there, so the level 2 node is replaced by
// its four level 1 children.
void TerrainRenderer::EnforceLodTransitions(QuadTreeNode& node)
{
    if (node.visibility == QuadTreeNode::kHidden)
        return;
    if (node.visibility == QuadTreeNode::kSplit)
    {
        for (int child = 0; child < 4; ++child)
            if (QuadTreeNode* c = FindChild(node, child))
                EnforceLodTransitions(*c);
        return;
    }
    for (int direction = 0; direction < 4; ++direction)
    {
        TerrainRenderer* renderer = nullptr;
        QuadTreeNode* neighbor = FindNeighborAndRenderer(node, direction, renderer);
        // A neighbour that is its own tree's root has no parent to look at; the level count
        // compared is that of the owning terrain, which may differ from this one's.
        if (neighbor == nullptr || neighbor->visibility != QuadTreeNode::kHidden || neighbor->level >= renderer->m_Levels)
            continue;
        QuadTreeNode* parent = renderer->GetNode(neighbor->x / 2, neighbor->y / 2, neighbor->level + 1);
        if (parent != nullptr && parent->visibility == QuadTreeNode::kHidden)
            renderer->ForceSplitParent(*parent);
    }
}

// Makes a hidden node drawn by splitting the ancestor drawn in its place, one level at a time from
// the top down. If no ancestor is drawn, the climb ends at the root and nothing changes.
void TerrainRenderer::ForceSplitParent(QuadTreeNode& node)
{
    QuadTreeNode* parent = GetNode(node.x / 2, node.y / 2, node.level + 1);
    if (parent == nullptr)
        return;
    // After this the parent is itself drawn, if anything above it was, and can be split in turn.
    if (parent->visibility == QuadTreeNode::kHidden)
        ForceSplitParent(*parent);
    if (parent->visibility != QuadTreeNode::kDrawn)
        return;
    // All four are marked before any is checked, so that siblings do not see each other as hidden.
    for (int child = 0; child < 4; ++child)
        if (QuadTreeNode* c = FindChild(*parent, child))
            MarkDrawn(*c);
    // The new, finer nodes may now border nodes two levels coarser, so the splitting spreads
    // outward from here, across terrain borders too.
    for (int child = 0; child < 4; ++child)
        if (QuadTreeNode* c = FindChild(*parent, child))
            EnforceLodTransitions(*c);
    parent->visibility = QuadTreeNode::kSplit;
}

// Takes a spare buffer before asking the device for a new one. A spare one still holds another
// node's mesh, so it has to be filled before use.
VBO* TerrainRenderer::CreateVBO()
{
    if (!m_FreeVBOs.empty())
    {
        VBO* vbo = m_FreeVBOs.back();
        m_FreeVBOs.pop_back();
        return vbo;
    }
    return GetGfxDevice().CreateVBO();
}

void TerrainRenderer::RemoveMesh(QuadTreeNode& node)
{
    if (node.vbo == nullptr)
        return;
    m_FreeVBOs.push_back(node.vbo);
    node.vbo = nullptr;
    // Callers that want the node refilled set these flags after this call, not before it.
    node.flags &= ~(QuadTreeNode::kVerticesStale | QuadTreeNode::kIndicesStale);
}

void TerrainRenderer::CleanupMeshes()
{
    for (QuadTreeNode& node : m_Nodes)
    {
        if (node.visibility == QuadTreeNode::kDrawn)
            RemoveMesh(node);
        node.visibility = QuadTreeNode::kHidden;
        // With the previous state hidden, the next draw sends each node it draws through
        // BuildRenderer.
        node.previousVisibility = QuadTreeNode::kHidden;
    }
}

void TerrainRenderer::ReloadAll()
{
    // The height map may have a new size: every node, with its buffer, goes.
    for (QuadTreeNode& node : m_Nodes)
        RemoveMesh(node);
    m_Materials.Cleanup();
    RebuildNodes();
}

void TerrainRenderer::RenderStep3(Camera& camera, int layer, bool castShadows, Vexel::Material* templateMaterial)
{
    int count = 0;
    Vexel::Material* const* materials = m_Materials.GetMaterials(templateMaterial, count);
    Vexel::Material* basemap = m_Materials.GetSplatBaseMaterial(templateMaterial);
    RenderMeshes(&camera, layer, castShadows, materials, count, basemap);
}

// Gives all buffers back to the device, the spare ones included. Visibility is kept, so a node
// that stays drawn will not pass through BuildRenderer again; the stale flags alone record that
// its mesh has to be made anew.
void TerrainRenderer::UnloadVBOFromGfxDevice()
{
    for (QuadTreeNode& node : m_Nodes)
    {
        RemoveMesh(node);
        node.flags |= QuadTreeNode::kVerticesStale | QuadTreeNode::kIndicesStale;
    }
    if (!m_FreeVBOs.empty())
    {
        GfxDevice& device = GetGfxDevice();
        for (VBO* vbo : m_FreeVBOs)
            device.DeleteVBO(vbo);
    }
    m_FreeVBOs.clear();
}

void TerrainRenderer::RenderMeshes(Camera* camera, int layer, bool castShadows, Vexel::Material* const* splatMaterials,
                                   int splatMaterialCount, Vexel::Material* basemapMaterial)
{
    // Held in members for the recursion and RenderNode. The materials are borrowed from the
    // caller.
    m_Camera = camera;
    m_Layer = layer;
    m_CastShadows = castShadows;
    m_SplatMaterials = splatMaterials;
    m_SplatMaterialCount = splatMaterialCount;
    m_BasemapMaterial = basemapMaterial;
    if (!m_Nodes.empty() && GetTerrainData() != nullptr)
        RecursiveRenderMeshes(Root());
}

void TerrainRenderer::BuildRenderer(QuadTreeNode& node, int edgeMask)
{
    RemoveMesh(node);
    node.localBounds = GetTerrainData()->GetHeightmap().GetBounds(node.x, node.y, node.level);
    node.flags |= QuadTreeNode::kVerticesStale | QuadTreeNode::kIndicesStale;
    node.edgeMask = edgeMask;
}

// Compares this draw's visibility with the previous one, so that buffers are given back exactly
// where a node stopped being drawn and rebuilt where one started.
void TerrainRenderer::RecursiveRenderMeshes(QuadTreeNode& node)
{
    if (node.visibility == QuadTreeNode::kDrawn)
    {
        const int mask = CalculateEdgeMask(node);
        if (node.previousVisibility != QuadTreeNode::kDrawn)
            BuildRenderer(node, mask);
        else if (std::isinf(node.precomputedError))
        {
            // Heights under edit: the mesh follows them every frame.
            node.flags |= QuadTreeNode::kVerticesStale;
            if (mask != node.edgeMask)
            {
                node.flags |= QuadTreeNode::kVerticesStale | QuadTreeNode::kIndicesStale;
                node.edgeMask = mask;
            }
        }
        else if (mask != node.edgeMask)
        {
            // The heights are unchanged and only a neighbour's level differs, so the vertices stay
            // and the indices alone are redone.
            node.flags |= QuadTreeNode::kIndicesStale;
            node.edgeMask = mask;
        }
        RenderNode(node);
        // The node takes over the area its descendants covered, so their buffers go back to the
        // free list.
        if (node.previousVisibility == QuadTreeNode::kSplit)
            for (int child = 0; child < 4; ++child)
                if (QuadTreeNode* c = FindChild(node, child))
                    RecursiveRemoveMeshes(*c);
    }
    else if (node.visibility == QuadTreeNode::kSplit)
    {
        if (node.previousVisibility == QuadTreeNode::kDrawn)
            RemoveMesh(node);
        for (int child = 0; child < 4; ++child)
            if (QuadTreeNode* c = FindChild(node, child))
                RecursiveRenderMeshes(*c);
    }
    else
    {
        if (node.previousVisibility == QuadTreeNode::kDrawn)
            RemoveMesh(node);
        else if (node.previousVisibility == QuadTreeNode::kSplit)
            for (int child = 0; child < 4; ++child)
                if (QuadTreeNode* c = FindChild(node, child))
                    RecursiveRemoveMeshes(*c);
    }
    // Written last, as the branches above still need the old value.
    node.previousVisibility = node.visibility;
}

// Follows previousVisibility, since MarkDrawn has already set visibility to hidden here; the
// earlier state is what still tells where the buffers are.
void TerrainRenderer::RecursiveRemoveMeshes(QuadTreeNode& node)
{
    if (node.previousVisibility == QuadTreeNode::kSplit)
    {
        for (int child = 0; child < 4; ++child)
            if (QuadTreeNode* c = FindChild(node, child))
                RecursiveRemoveMeshes(*c);
    }
    else if (node.previousVisibility == QuadTreeNode::kDrawn)
        RemoveMesh(node);
    node.previousVisibility = QuadTreeNode::kHidden;
}

// Emits one renderer per splat material for a near node, so three materials give three renderers
// over the same node, and a single basemap renderer for a far one.
void TerrainRenderer::RenderNode(QuadTreeNode& node)
{
    Matrix4x4f matrix;
    matrix.SetTranslate(m_Position);
    auto emit = [&](Vexel::Material* material) {
        // The bounds are relative to the terrain, and the matrix carries its position.
        QuadTreeNodeRenderer* renderer = AddQuadTreeNodeRenderer(matrix, node.localBounds, PPtr<Vexel::Material>(material),
                                                                 m_Layer, m_CastShadows, true, m_Camera);
        if (renderer == nullptr)
            return;
        // Receives the node's address, which holds only until RebuildNodes clears the list.
        renderer->Setup(this, &node);
        renderer->SetLightmapIndexIntNoDirty(m_LightmapIndex);
    };
    if (node.flags & QuadTreeNode::kNear)
    {
        for (int i = 0; i < m_SplatMaterialCount; ++i)
            emit(m_SplatMaterials[i]);
    }
    else
        emit(m_BasemapMaterial);
}
