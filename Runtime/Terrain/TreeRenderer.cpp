// The spatial tree over a terrain's trees (build, split, adding one tree),
// the billboard quads of the batch and single-billboard meshes, and the
// per-camera drawing of mesh trees, single billboards and far batches.
#include "Runtime/Terrain/TreeRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "External/facetry/Library/CachedPropertyName.h"
#include "External/facetry/Library/Facetry.h"
#include "External/facetry/Library/PropertySheet.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/ComponentHelpers.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/ImposterRenderTexture.h"
#include "Runtime/Terrain/PerlinNoise.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainLayers.h"
#include "Runtime/Terrain/Wind.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Sort directions of the nine view classes; class 4 (camera above the
// group) keeps the leaf's own order.
const Vector3f kTreeViewSortDirections[9] = {
    Vector3f(-1.0f, 0.0f, 1.0f),  Vector3f(0.0f, 0.0f, 1.0f),  Vector3f(1.0f, 0.0f, 1.0f),
    Vector3f(-1.0f, 0.0f, 0.0f),  Vector3f(0.0f, 0.0f, 0.0f),  Vector3f(1.0f, 0.0f, 0.0f),
    Vector3f(-1.0f, 0.0f, -1.0f), Vector3f(0.0f, 0.0f, -1.0f), Vector3f(1.0f, 0.0f, -1.0f)};

// The prepared prototype of a tree, or null before the prototypes are
// prepared (the stored and prepared lists then differ in length).
const TreeDatabase::Prototype* TreePrototypeOf(const TreeDatabase& database, const TreeInstance& tree)
{
    const std::vector<TreeDatabase::Prototype>& prototypes = database.GetPrototypes();
    return tree.index >= 0 && tree.index < static_cast<int>(prototypes.size())
               ? &prototypes[static_cast<size_t>(tree.index)]
               : nullptr;
}

void EncapsulateTreeBounds(AABB& bounds, const AABB& box)
{
    bounds.Encapsulate(box.GetMin());
    bounds.Encapsulate(box.GetMax());
}

// Writes two triangles for each entry of order, so the order of the list is the order in which the
// quads are drawn. The vertices stay where they are, which lets a batch be sorted again without
// rebuilding it.
void SetQuadIndices(Mesh& mesh, const std::vector<int>& order)
{
    std::vector<uint16_t> indices;
    indices.reserve(order.size() * 6);
    for (int place : order)
    {
        // Quad place owns vertices 4 * place to 4 * place + 3. Place 2 gives the triangles 8, 9,
        // 10 and 10, 9, 11. The indices are 16-bit, so the highest place that fits is 16383, whose
        // last vertex is 65535.
        const uint16_t q = static_cast<uint16_t>(4 * place);
        const uint16_t quad[6] = {q, static_cast<uint16_t>(q + 1), static_cast<uint16_t>(q + 2),
                                  static_cast<uint16_t>(q + 2), static_cast<uint16_t>(q + 1),
                                  static_cast<uint16_t>(q + 3)};
        indices.insert(indices.end(), quad, quad + 6);
    }
    mesh.SetIndicesComplex(indices.data(), static_cast<uint32_t>(indices.size()), 0, kPrimitiveTriangles,
                           kIndexFlagShortIndices | kIndexFlagWholeVertexRange);
}
}

Vector3f TreeWorldPosition(const TreeInstance& tree, const Vector3f& position, const Vector3f& size)
{
    // The stored position is a fraction of the terrain size: 0.25 on a terrain 1000 wide and
    // starting at 100 lands at 350.
    return Vector3f(position.x + size.x * tree.position.x, position.y + size.y * tree.position.y,
                    position.z + size.z * tree.position.z);
}

AABB TreeWorldBounds(const TreeDatabase& database, const TreeInstance& tree, const Vector3f& position,
                     const Vector3f& size)
{
    const Vector3f w = TreeWorldPosition(tree, position, size);
    const TreeDatabase::Prototype* prototype = TreePrototypeOf(database, tree);
    // Without a prepared prototype the tree counts as a point at its root, so it still widens the
    // bounds of its node.
    if (prototype == nullptr)
        return AABB(w, Vector3f(0.0f, 0.0f, 0.0f));
    const Vector3f& c = prototype->bounds.m_Center;
    const Vector3f& e = prototype->bounds.m_Extent;
    const float ws = tree.widthScale, hs = tree.heightScale;
    // The mesh box is scaled about the root, not about its own centre, so the centre offset takes
    // the same scale as the extent. Centre y 4 and extent y 5 at height scale 2 give a box from 2
    // below the root to 18 above it.
    return AABB(w + Vector3f(ws * c.x, hs * c.y, ws * c.z), Vector3f(ws * e.x, hs * e.y, ws * e.z));
}

TreeBinaryTree::~TreeBinaryTree() { DestroyBatchMesh(); }

// Leaves batchState alone: a caller that keeps the node must set it to 0 itself, or RenderBatch
// would take the node for one that still has its mesh. Calling it again without a mesh does
// nothing.
void TreeBinaryTree::DestroyBatchMesh()
{
    if (batchMesh != nullptr)
        DestroySingleObject(batchMesh);
    batchMesh = nullptr;
}

// Sorts the camera into a 3 by 3 grid around the box, seen from above. Columns run from low x to
// high x and rows from high z to low z, matching the table of sort directions. A camera left of
// the box and beyond its high z is class 0; one right of it and level with it in z is class 5.
int TreeBinaryTree::GetViewDirection(const AABB& box, float x, float z)
{
    const Vector3f low = box.GetMin(), high = box.GetMax();
    const int column = x <= low.x ? 0 : (x <= high.x ? 1 : 2);
    const int row = z > high.z ? 0 : (z > low.z ? 1 : 2);
    return column + 3 * row;
}

// Rewrites just the index buffer so that the quads farthest from the given view class are drawn
// first. It relies on quad i of the batch mesh belonging to instances[i], which holds because
// RenderBatch builds the mesh from that same list.
void TreeBinaryTree::SortBatchIndices(int direction)
{
    if (batchMesh == nullptr || database == nullptr)
        return;
    struct BatchItem
    {
        int place;
        float key;
    };
    std::vector<BatchItem> items(instances.size());
    for (size_t i = 0; i < items.size(); ++i)
        items[i] = BatchItem{static_cast<int>(i), 0.0f};
    // For class 4 or a value outside the table the sort is skipped, not run on equal keys, because
    // std::sort does not promise to keep equal items in order.
    if (direction != 4 && direction >= 0 && direction < 9)
    {
        const Vector3f& d = kTreeViewSortDirections[direction];
        // The direction points from the group towards the camera, so a larger key means a nearer
        // tree and ascending order is far to near. For class 5, direction (1, 0, 0), a tree at x
        // 0.2 comes before one at 0.8, which is nearer to a camera on the high side.
        for (BatchItem& item : items)
            item.key = Dot(d, database->m_TreeInstances[static_cast<size_t>(instances[static_cast<size_t>(
                                  item.place)])]
                                  .position);
        std::sort(items.begin(), items.end(), [](const BatchItem& a, const BatchItem& b) { return a.key < b.key; });
    }
    std::vector<int> order(items.size());
    for (size_t i = 0; i < items.size(); ++i)
        order[i] = items[i].place;
    SetQuadIndices(*batchMesh, order);
}

namespace TreeBinaryTreeBuilder
{
AABB CalculateBounds(const TreeDatabase& database, const std::vector<int>& indices, const Vector3f& position,
                     const Vector3f& size)
{
    if (indices.empty())
        return AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    const std::vector<TreeInstance>& trees = database.m_TreeInstances;
    // The box starts at a real tree's root; starting from a zero box would pull the
    // terrain-independent origin into the bounds.
    AABB bounds(TreeWorldPosition(trees[static_cast<size_t>(indices[0])], position, size),
                Vector3f(0.0f, 0.0f, 0.0f));
    for (int i : indices)
        EncapsulateTreeBounds(bounds, TreeWorldBounds(database, trees[static_cast<size_t>(i)], position, size));
    return bounds;
}

// Bounds of the root positions alone. Split uses them to place its plane, since trees are assigned
// to a side by their roots and not by the size of their meshes.
AABB CalculatePosBounds(const std::vector<TreeInstance>& trees, const std::vector<int>& indices,
                        const Vector3f& position, const Vector3f& size)
{
    if (indices.empty())
        return AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    AABB bounds(TreeWorldPosition(trees[static_cast<size_t>(indices[0])], position, size),
                Vector3f(0.0f, 0.0f, 0.0f));
    for (int i : indices)
        bounds.Encapsulate(TreeWorldPosition(trees[static_cast<size_t>(i)], position, size));
    return bounds;
}

// Turns a leaf into an inner node when it holds more than leafSize trees that can be told apart,
// then does the same for both halves. Afterwards a node has either instances or two children, and
// RenderRecurse reads an empty instance list as the mark of an inner node. The bounds are set
// first, so a node that stays a leaf has them too.
void Split(TreeBinaryTree& node, const Vector3f& position, const Vector3f& size, int leafSize)
{
    const TreeDatabase& database = *node.database;
    node.bounds = CalculateBounds(database, node.instances, position, size);
    if (static_cast<int>(node.instances.size()) <= leafSize)
        return;
    const AABB spots = CalculatePosBounds(database.m_TreeInstances, node.instances, position, size);
    // Trees that share one spot in x and z cannot be separated by a vertical plane, so they stay
    // together in one leaf even above leafSize. Height differences do not count.
    if (std::fabs(spots.m_Extent.x) < 1e-6f && std::fabs(spots.m_Extent.z) < 1e-6f)
        return;
    // The plane cuts across the longer horizontal side, through the middle of the root positions;
    // equal sides cut across z. Roots from x 0 to 100 and z 0 to 40 give the plane x = 50.
    const Vector3f normal =
        spots.m_Extent.x > spots.m_Extent.z ? Vector3f(1.0f, 0.0f, 0.0f) : Vector3f(0.0f, 0.0f, 1.0f);
    node.splitPlane = Plane(normal, -Dot(normal, spots.m_Center));
    std::vector<int> sides[2];
    for (int i : node.instances)
    {
        const Vector3f w = TreeWorldPosition(database.m_TreeInstances[static_cast<size_t>(i)], position, size);
        // A root on the plane belongs to side 1. AddLastTree uses the same test, so a tree added
        // later reaches the child that a rebuild with this plane would give it.
        sides[node.splitPlane.GetDistanceToPoint(w) <= 0.0f ? 1 : 0].push_back(i);
    }
    // Rounding can put all the roots on one side. Stopping here keeps the node a complete leaf and
    // avoids splitting the same list without end.
    if (sides[0].empty() || sides[1].empty())
        return;
    // The list is emptied because the children now hold the indices, and a node with both would be
    // drawn as a leaf with its children ignored.
    node.instances.clear();
    for (int k = 0; k < 2; ++k)
    {
        node.plane[k] = std::make_unique<TreeBinaryTree>(node.database);
        node.plane[k]->instances = std::move(sides[k]);
    }
    Split(*node.plane[0], position, size, leafSize);
    Split(*node.plane[1], position, size, leafSize);
}

// Always returns a root, with no instances and no children when the database has no trees. The
// nodes store indices into m_TreeInstances, so any change that shifts those indices calls for a
// new build.
std::unique_ptr<TreeBinaryTree> Build(TreeDatabase& database, const Vector3f& position, const Vector3f& size,
                                      int leafSize)
{
    std::unique_ptr<TreeBinaryTree> root = std::make_unique<TreeBinaryTree>(&database);
    const size_t count = database.m_TreeInstances.size();
    if (count == 0)
        return root;
    root->instances.resize(count);
    for (size_t i = 0; i < count; ++i)
        root->instances[i] = static_cast<int>(i);
    Split(*root, position, size, leafSize);
    return root;
}

// Files the last tree of the database, which the caller must have appended already. It follows the
// split planes to one leaf and never splits it. False means that the tree was not stored; the
// bounds on the path have grown by then, so the caller is expected to build the tree anew.
bool AddLastTree(TreeBinaryTree& node, const Vector3f& position, const Vector3f& size, int leafSize)
{
    const TreeDatabase& database = *node.database;
    if (database.m_TreeInstances.empty())
        return false;
    const int last = static_cast<int>(database.m_TreeInstances.size()) - 1;
    const TreeInstance& tree = database.m_TreeInstances.back();
    EncapsulateTreeBounds(node.bounds, TreeWorldBounds(database, tree, position, size));
    if (node.plane[0] != nullptr || node.plane[1] != nullptr)
    {
        const bool second = node.splitPlane.GetDistanceToPoint(TreeWorldPosition(tree, position, size)) <= 0.0f;
        TreeBinaryTree* child = node.plane[second ? 1 : 0].get();
        return child != nullptr && AddLastTree(*child, position, size, leafSize);
    }
    // The leaf's batch no longer matches its trees, so the mesh and the sort order are dropped
    // here and RenderBatch builds them again the next time the leaf is drawn as a batch.
    node.sortedDirection = -1;
    if (node.batchState != 0)
    {
        node.batchState = 0;
        node.DestroyBatchMesh();
    }
    if (node.instances.empty())
    {
        node.instances.push_back(last);
        // An empty leaf had no meaningful box to grow from, so its bounds are computed afresh from
        // the one tree.
        node.bounds = CalculateBounds(database, node.instances, position, size);
        return true;
    }
    // A leaf may grow to twice the size at which a build would split it, which spares a rebuild
    // for each added tree. With a leaf size of 500 it takes up to 1000 trees, and the next one
    // makes the caller rebuild.
    if (static_cast<int>(node.instances.size()) < 2 * leafSize)
    {
        node.instances.push_back(last);
        return true;
    }
    return false;
}
}

// Writes four vertices per tree in the order of indices, so quad k belongs to indices[k]. Without
// indices the mesh cannot be drawn yet: the batch path leaves them out because SortBatchIndices
// writes them in view order straight afterwards.
void GenerateBillboardMesh(Mesh& mesh, const TreeDatabase& database, const Vector3f& position, const Vector3f& size,
                           const std::vector<Rectf>& areas, const std::vector<int>& indices, bool withIndices)
{
    const uint32_t channels = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) |
                              (1u << kShaderChannelTexCoord0) | (1u << kShaderChannelTexCoord1);
    const uint32_t n = static_cast<uint32_t>(indices.size());
    mesh.ResizeVertices(4 * n, channels, mesh.GetStreamsLayout(), mesh.GetChannelsLayout());
    VertexData& data = mesh.GetVertexData();
    StrideIterator<Vector3f> outPosition = data.MakeStrideIterator<Vector3f>(kShaderChannelVertex);
    StrideIterator<ColorRGBA32> outColor = data.MakeStrideIterator<ColorRGBA32>(kShaderChannelColor);
    StrideIterator<Vector2f> outUv = data.MakeStrideIterator<Vector2f>(kShaderChannelTexCoord0);
    StrideIterator<Vector2f> outOffset = data.MakeStrideIterator<Vector2f>(kShaderChannelTexCoord1);
    AABB bounds(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    for (uint32_t k = 0; k < n; ++k)
    {
        const TreeInstance& tree = database.m_TreeInstances[static_cast<size_t>(indices[k])];
        const TreeDatabase::Prototype* prototype = TreePrototypeOf(database, tree);
        const float H = prototype != nullptr ? prototype->treeHeight : 1.0f;
        const float T = prototype != nullptr ? prototype->treeVisibleHeight : 1.0f;
        const float D = prototype != nullptr ? prototype->treeWidth : 1.0f;
        // The billboard is as high as the larger of the tree's height and width, while its width
        // stays D.
        const float S = std::max(H, D);
        const float ws = tree.widthScale, hs = tree.heightScale;
        // A prototype without an area in the texture gets an empty strip
        // rather than a read past the list.
        const Rectf area = tree.index >= 0 && tree.index < static_cast<int>(areas.size())
                               ? areas[static_cast<size_t>(tree.index)]
                               : Rectf();
        const Vector3f w = TreeWorldPosition(tree, position, size);

        const ColorRGBA32 c = ColorRGBA32(tree.color.rgba);
        const ColorRGBA32 l = ColorRGBA32(tree.lightmapColor.rgba);
        ColorRGBA32 tint;
        // Tree colour and lightmap colour are multiplied as fractions, alpha included: 128 and 128
        // give about 0.25.
        tint.Set(ColorRGBAf(c.r / 255.0f * (l.r / 255.0f), c.g / 255.0f * (l.g / 255.0f),
                            c.b / 255.0f * (l.b / 255.0f), c.a / 255.0f * (l.a / 255.0f)));

        // The extra height of a tree that is wider than high is shared between top and bottom. For
        // H = 10, T = 9 and D = 12 at scale 1, S is 12 and the quad runs from -2 to 10; with D =
        // 6, S is 10 and it runs from -1 to 9, the tree's own span.
        const float bottom = hs * (T - H - (S - H) / 2.0f);
        const float top = hs * (T + (S - H) / 2.0f);
        const float spread = 0.5f * ws * S;
        const float half = 0.5f * D * ws;
        // Here y is not a texture coordinate but a signed half size, negative at the bottom
        // corners and positive at the top; only x comes from the prototype's area. The corner
        // order must match the quad pattern in SetQuadIndices.
        const Vector2f uvs[4] = {Vector2f(area.x, -spread), Vector2f(area.x + area.width, -spread),
                                 Vector2f(area.x, spread), Vector2f(area.x + area.width, spread)};
        const Vector2f offsets[4] = {Vector2f(-half, bottom), Vector2f(half, bottom), Vector2f(-half, top),
                                     Vector2f(half, top)};
        // All four corners get the same root position. Their offsets travel in the second texture
        // coordinate, so the mesh has no fixed facing and needs no rebuild when the camera turns.
        for (int corner = 0; corner < 4; ++corner, ++outPosition, ++outColor, ++outUv, ++outOffset)
        {
            *outPosition = w;
            *outColor = tint;
            *outUv = uvs[corner];
            *outOffset = offsets[corner];
        }
        // The stored vertices all lie at the roots, so the bounds are worked out from the tree
        // sizes. The half width counts in both x and z because the quad's heading is not known
        // here.
        const AABB box(Vector3f(w.x, w.y + hs * (T - H / 2.0f), w.z), Vector3f(half, 0.5f * H * hs, half));
        // The first box replaces the zero box, which would otherwise draw the world origin into
        // the bounds.
        if (k == 0)
            bounds = box;
        else
            EncapsulateTreeBounds(bounds, box);
    }
    mesh.SetBounds(bounds);
    mesh.SetChannelsDirty(mesh.GetAvailableChannels(), false);
    if (withIndices)
    {
        std::vector<int> order(n);
        for (uint32_t k = 0; k < n; ++k)
            order[k] = static_cast<int>(k);
        SetQuadIndices(mesh, order);
    }
}

// ---- The tree renderer ----------------------------------------------------

ForwardLinearAllocator* TreeMeshIntermediateRenderer::s_Allocator = nullptr;

// Serves memory from the allocator that is set at that moment, and null when none is set. As the
// operator is noexcept, a null result makes the new expression yield null without running the
// constructor, which CreateTreeRenderer checks for.
void* TreeMeshIntermediateRenderer::operator new(size_t size) noexcept
{
    return s_Allocator != nullptr ? s_Allocator->allocate(size, alignof(std::max_align_t)) : nullptr;
}

// Refreshes a long-lived renderer for the current frame. The property block is copied, so the
// caller may build it on the stack, and one flag switches both casting and receiving of shadows.
void TreeMeshIntermediateRenderer::Update(int layer, bool shadows, int lightmapIndex,
                                          const MaterialPropertyBlock& block)
{
    SetLayer(layer);
    m_CastShadows = shadows;
    m_ReceiveShadows = shadows;
    SetLightmapIndexIntNoDirty(lightmapIndex);
    GetPropertyBlock() = block;
    UseOwnPropertyBlock();
}

namespace
{
const char* const kBillboardTreeShader = "Hidden/TerrainEngine/BillboardTree";

struct TreeLightProperties
{
    Facetry::CachedPropertyName directions[4];
    Facetry::CachedPropertyName colors[4];
};

const TreeLightProperties& TreeLightNames()
{
    // Built on the first call and shared by all tree renderers, so the names are looked up once
    // and not in each frame.
    static const TreeLightProperties names = {
        {Facetry::CachedPropertyName("_TerrainTreeLightDirections0"),
         Facetry::CachedPropertyName("_TerrainTreeLightDirections1"),
         Facetry::CachedPropertyName("_TerrainTreeLightDirections2"),
         Facetry::CachedPropertyName("_TerrainTreeLightDirections3")},
        {Facetry::CachedPropertyName("_TerrainTreeLightColors0"), Facetry::CachedPropertyName("_TerrainTreeLightColors1"),
         Facetry::CachedPropertyName("_TerrainTreeLightColors2"),
         Facetry::CachedPropertyName("_TerrainTreeLightColors3")}};
    return names;
}

// Narrows TreePrototypeOf to prototypes whose mesh still exists, since the mesh can go away after
// the prototype was prepared.
const TreeDatabase::Prototype* TreeMeshPrototype(const TreeDatabase& database, const TreeInstance& tree)
{
    const TreeDatabase::Prototype* prototype = TreePrototypeOf(database, tree);
    return prototype != nullptr && static_cast<Mesh*>(prototype->mesh) != nullptr ? prototype : nullptr;
}

// Squared horizontal distance from p to the box; y does not count.
float TreeSqrHorizontalDistance(const Vector3f& p, const AABB& box)
{
    const Vector3f low = box.GetMin(), high = box.GetMax();
    // Inside the box's range an axis adds nothing. A point 3 beyond the box in x and 4 beyond it
    // in z gives 9 + 16 = 25, and a point above or below the box gives 0.
    const float dx = p.x < low.x ? low.x - p.x : (p.x > high.x ? p.x - high.x : 0.0f);
    const float dz = p.z < low.z ? low.z - p.z : (p.z > high.z ? p.z - high.z : 0.0f);
    return dx * dx + dz * dz;
}

void RenderMeshIdentityMatrix(Mesh* mesh, Vexel::Material* material, int layer, Camera& camera,
                              const MaterialPropertyBlock& block)
{
    if (mesh == nullptr || material == nullptr)
        return;
    // The identity matrix is right because the billboard meshes already hold world positions. A
    // null mesh or material returns earlier, which covers a failed mesh creation and a missing
    // billboard shader.
    MeshIntermediateRenderer* renderer = AddMeshIntermediateRenderer(
        Matrix4x4f::identity, mesh, PPtr<Vexel::Material>(material), layer, true, true, 0, &camera);
    if (renderer == nullptr)
        return;
    renderer->GetPropertyBlock() = block;
    renderer->UseOwnPropertyBlock();
}

float TreeLightChannel(float v, bool linear) { return linear ? GammaToLinearSpace(v) : v; }
}  // namespace

TreeRenderer::TreeRenderer(TreeDatabase& database, const Vector3f& position, int lightmapIndex)
    : m_LightmapIndex(lightmapIndex), m_RendererAllocator(8192, kMemTerrain), m_TreeSceneNodes(kMemTerrain),
      m_TreeSceneBounds(kMemTerrain), m_InstanceRenderers(kMemTerrain)
{
    const std::vector<TreeDatabase::Prototype>& prototypes = database.GetPrototypes();
    // With no usable prototype the constructor stops before m_Database is set, and the other
    // methods treat a null database as nothing to draw or rebuild.
    if (std::none_of(prototypes.begin(), prototypes.end(),
                     [](const TreeDatabase::Prototype& p) { return !p.materials.empty(); }))
        return;
    m_Database = &database;
    m_TerrainSize = database.m_TerrainData != nullptr ? database.m_TerrainData->GetHeightmap().GetSize()
                                                      : Vector3f(0.0f, 0.0f, 0.0f);
    m_Position = position;
    m_ImposterRenderTexture = std::make_unique<ImposterRenderTexture>(database);
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader(kBillboardTreeShader) : nullptr;
    if (shader == nullptr)
    {
        ErrorString("Unable to find shaders used for the terrain engine. Please include Nature/Terrain/Diffuse shader "
                    "in Graphics settings.");
        shader = mapper != nullptr ? mapper->FindShader("Diffuse") : nullptr;
    }
    // Without either shader there is no material: far trees are then not
    // drawn rather than drawn with whatever shader a null one would mean.
    if (shader != nullptr)
        m_BillboardMaterial = Vexel::Material::CreateMaterial(shader, 13);
    SetBillboardTexture();
    if (!database.m_TreeInstances.empty())
    {
        // The build needs the position and terrain size set above. The renderers are then made in
        // instance order, because CreateTreeRenderer appends its entry and the place in that list
        // is the instance index.
        m_TreeBinaryTree = TreeBinaryTreeBuilder::Build(database, m_Position, m_TerrainSize, 500);
        for (size_t i = 0; i < database.m_TreeInstances.size(); ++i)
            CreateTreeRenderer(static_cast<int>(i));
    }
}

TreeRenderer::~TreeRenderer()
{
    // Goes first because m_RenderedBatches points at nodes owned by the binary tree, which is
    // released further down.
    CleanupBillboardMeshes();
    if (m_BillboardMaterial != nullptr)
        DestroySingleObject(m_BillboardMaterial);
    m_BillboardMaterial = nullptr;
    DeleteTreeRenderers();
    m_TreeBinaryTree.reset();
    m_ImposterRenderTexture.reset();
}

void TreeRenderer::SetBillboardTexture()
{
    const Facetry::FastPropertyName mainTex("_MainTex");
    // Called again whenever the imposter object is replaced or reports an update, so that the
    // material does not keep an outdated texture. A shader without the property, such as a
    // fallback, is left alone.
    if (m_BillboardMaterial != nullptr && m_ImposterRenderTexture != nullptr &&
        m_BillboardMaterial->HasProperty(mainTex))
        m_BillboardMaterial->SetTexture(mainTex, m_ImposterRenderTexture->GetTexture());
}

// Makes one renderer per submesh for a tree and records where they lie in m_TreeSceneNodes. Call
// it once per instance and in index order: it appends to m_InstanceRenderers and does not write to
// a given slot.
void TreeRenderer::CreateTreeRenderer(int instance)
{
    // The entry is added before any early return, so a tree without a mesh still takes its place
    // and the later indices stay aligned.
    m_InstanceRenderers.push_back(TreeRendererRange{-1, 0});
    const TreeInstance& tree = m_Database->m_TreeInstances[static_cast<size_t>(instance)];
    const TreeDatabase::Prototype* prototype = TreeMeshPrototype(*m_Database, tree);
    if (prototype == nullptr)
        return;
    Mesh* mesh = prototype->mesh;
    const Vector3f w = TreeWorldPosition(tree, m_Position, m_TerrainSize);
    Matrix4x4f matrix;
    // The matrix only moves the tree. Its scale reaches the shader as _Scale in RenderMeshTrees,
    // so the bounds below have to be scaled by hand.
    matrix.SetTranslate(w);
    AABB local = prototype->bounds;
    local.m_Extent.x *= tree.widthScale;
    local.m_Extent.z *= tree.widthScale;
    local.m_Extent.y *= tree.heightScale;
    // Raising the centre keeps the bottom of the box in place: centre 4 and extent 5 at height
    // scale 2 become centre 9 and extent 10, and the bottom stays at -1.
    local.m_Center.y += prototype->bounds.m_Extent.y * (tree.heightScale - 1.0f);
    // A submesh without a material, or a material without a submesh, gets no renderer.
    const int n = std::min(static_cast<int>(mesh->GetSubMeshCount()), static_cast<int>(prototype->materials.size()));
    TreeRendererRange& entry = m_InstanceRenderers.back();
    entry = TreeRendererRange{static_cast<int>(m_TreeSceneNodes.size()), std::max(n, 0)};
    if (n <= 0)
        return;
    // The allocator is set just for this loop and reset after it, since the pointer is shared by
    // all tree renderers.
    TreeMeshIntermediateRenderer::s_Allocator = &m_RendererAllocator;
    int made = 0;
    for (int j = 0; j < n; ++j)
    {
        TreeMeshIntermediateRenderer* renderer = new TreeMeshIntermediateRenderer();
        if (renderer == nullptr)
            break;
        renderer->Initialize(matrix, mesh, local, PPtr<Vexel::Material>(prototype->materials[static_cast<size_t>(j)]),
                             0, false, false, j);
        m_TreeSceneNodes.push_back(SceneNode(renderer, 0));
        m_TreeSceneBounds.push_back(renderer->GetWorldAABB());
        ++made;
    }
    TreeMeshIntermediateRenderer::s_Allocator = nullptr;
    // If the allocator ran out, the range covers the renderers that were really made and not the
    // number planned.
    m_InstanceRenderers.back().count = made;
}

// Runs the destructors by hand, since the linear allocator frees nothing singly, then gives back
// all the memory at once. The scene nodes stay in the list with null renderers, so a caller that
// goes on using the object must clear the lists, as ReloadTrees does.
void TreeRenderer::DeleteTreeRenderers()
{
    TreeMeshIntermediateRenderer::s_Allocator = &m_RendererAllocator;
    for (SceneNode& node : m_TreeSceneNodes)
    {
        if (node.renderer != nullptr)
            node.renderer->~BaseRenderer();
        node.renderer = nullptr;
    }
    TreeMeshIntermediateRenderer::s_Allocator = nullptr;
    m_RendererAllocator.purge();
}

// Destroys the meshes that drawing made; the nodes themselves stay. State 0 makes RenderBatch
// build a mesh again if the node is drawn later.
void TreeRenderer::CleanupBillboardMeshes()
{
    for (TreeBinaryTree* node : m_RenderedBatches)
        if (node->batchState != 0)
        {
            node->DestroyBatchMesh();
            node->batchState = 0;
        }
    m_RenderedBatches.clear();
    if (m_BillboardMesh != nullptr)
        DestroySingleObject(m_BillboardMesh);
    m_BillboardMesh = nullptr;
}

// Appends the nodes and world bounds of the mesh trees chosen by the last Render, in matching
// order. Call it after Render, which fills the index list and writes each node's layer; the
// arguments are not cleared.
void TreeRenderer::CollectTreeRenderers(std::vector<SceneNode>& nodes, std::vector<AABB>& bounds) const
{
    for (int index : m_MeshTreeIndices)
    {
        if (index < 0 || static_cast<size_t>(index) >= m_InstanceRenderers.size())
            continue;
        const TreeRendererRange& entry = m_InstanceRenderers[static_cast<size_t>(index)];
        if (entry.first == -1 || entry.count <= 0)
            continue;
        for (int k = entry.first; k < entry.first + entry.count; ++k)
        {
            nodes.push_back(m_TreeSceneNodes[static_cast<size_t>(k)]);
            bounds.push_back(m_TreeSceneBounds[static_cast<size_t>(k)]);
        }
    }
}

// Takes in one tree that has already been appended to the database. The parameter is not read: the
// tree is taken from the end of the list.
void TreeRenderer::InjectTree(const TreeInstance&)
{
    if (m_Database == nullptr || m_Database->m_TreeInstances.empty())
        return;
    // The renderers are filed by instance index: a list changed behind our
    // back (more than the one new tree) is rebuilt whole.
    if (m_InstanceRenderers.size() + 1 != m_Database->m_TreeInstances.size())
    {
        ReloadTrees();
        return;
    }
    if (m_TreeBinaryTree == nullptr ||
        !TreeBinaryTreeBuilder::AddLastTree(*m_TreeBinaryTree, m_Position, m_TerrainSize, 500))
    {
        // The batch list points into the old tree, so it is emptied before the assignment destroys
        // those nodes. Their batch meshes go with them through the node destructor.
        m_RenderedBatches.clear();
        m_TreeBinaryTree = TreeBinaryTreeBuilder::Build(*m_Database, m_Position, m_TerrainSize, 500);
    }
    CreateTreeRenderer(static_cast<int>(m_Database->m_TreeInstances.size()) - 1);
}

// Ignores its arguments and rebuilds from the current list, so the database must already be
// without the removed trees. Leaves and renderers are filed by index, and a removal can shift the
// index of trees that stay.
void TreeRenderer::RemoveTrees(const Vector3f&, float, int) { ReloadTrees(500); }

void TreeRenderer::ReloadTrees(int leafSize)
{
    if (m_Database == nullptr)
        return;
    // Emptied before the tree is replaced, because its entries are raw pointers to the old nodes.
    m_RenderedBatches.clear();
    m_TreeBinaryTree = m_Database->m_TreeInstances.empty()
                           ? nullptr
                           : TreeBinaryTreeBuilder::Build(*m_Database, m_Position, m_TerrainSize, leafSize);
    // The destructors run while the node list still names the renderers; clearing the list first
    // would lose them. All index lists are then emptied, so that the loop fills them again from
    // instance 0.
    DeleteTreeRenderers();
    m_TreeSceneNodes.clear();
    m_TreeSceneBounds.clear();
    m_InstanceRenderers.clear();
    m_MeshTreeIndices.clear();
    for (size_t i = 0; i < m_Database->m_TreeInstances.size(); ++i)
        CreateTreeRenderer(static_cast<int>(i));
}

// Queues a leaf as one billboard mesh and builds the mesh only if the leaf has none. State 0 means
// no mesh, 1 drawn in this pass, and -1, set by Render, drawn in the last pass and not yet claimed
// again.
void TreeRenderer::RenderBatch(TreeBinaryTree& node)
{
    if (node.batchState == 0)
    {
        node.DestroyBatchMesh();
        node.batchMesh = CreateObjectFromCode<Mesh>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
        if (node.batchMesh != nullptr)
        {
            node.batchMesh->SetHideFlags(4);
            node.batchMesh->SetName("tree billboard");
            GenerateBillboardMesh(*node.batchMesh, *m_Database, m_Position, m_TerrainSize,
                                  m_ImposterRenderTexture->GetAreas(), node.instances, false);
        }
        // A new mesh has no indices. -1 matches none of the view classes 0 to 8, so RenderRecurse
        // sorts the batch and thereby writes them.
        node.sortedDirection = -1;
    }
    node.batchState = 1;
    m_RenderedBatches.push_back(&node);
}

// Sorts the trees below a node into three groups: mesh trees, single billboards and whole-leaf
// batches. Distances are horizontal and squared, so the camera's height has no influence, and a
// subtree beyond the billboard distance is dropped without visiting its trees.
void TreeRenderer::RenderRecurse(TreeBinaryTree* node, const Plane* planes, std::vector<int>& billboards,
                                 const Vector3f& p)
{
    if (node == nullptr)
        return;
    const float d2 = TreeSqrHorizontalDistance(p, node->bounds);
    if (d2 > m_SqrBillboardTreeDistance)
        return;
    if (node->instances.empty())
    {
        // A camera at a distance of 0 or less stands on the side of child 1, so child 0, the far
        // side, is visited first. The batches are thus queued far to near across each split plane.
        const bool near = node->splitPlane.GetDistanceToPoint(p) <= 0.0f;
        RenderRecurse(node->plane[near ? 0 : 1].get(), planes, billboards, p);
        RenderRecurse(node->plane[near ? 1 : 0].get(), planes, billboards, p);
        return;
    }
    // A leaf that reaches into the mesh range is decided tree by tree, since its trees may fall on
    // both sides of the limit. Farther leaves take the batch path below.
    if (d2 <= m_SqrMeshTreeDistance)
    {
        for (int index : node->instances)
        {
            TreeInstance& tree = m_Database->m_TreeInstances[static_cast<size_t>(index)];
            const Vector3f w = TreeWorldPosition(tree, m_Position, m_TerrainSize);
            const float t2 = (w.x - p.x) * (w.x - p.x) + (w.z - p.z) * (w.z - p.z);
            // Stored for later in the same frame: Render sorts the billboards by it and
            // RenderMeshTrees derives the fade from it. Trees in batched leaves keep an older
            // value.
            tree.temporaryDistance = t2;
            if (t2 >= m_SqrBillboardTreeDistance)
                continue;
            // Mesh trees are listed without a frustum test; only the single billboards are tested
            // against the planes.
            if (t2 < m_SqrMeshTreeDistance)
                m_MeshTreeIndices.push_back(index);
            else if (IntersectAABBFrustumFull(TreeWorldBounds(*m_Database, tree, m_Position, m_TerrainSize), planes))
                billboards.push_back(index);
        }
        return;
    }
    if (!IntersectAABBFrustumFull(node->bounds, planes))
        return;
    node->viewDirection = TreeBinaryTree::GetViewDirection(node->bounds, p.x, p.z);
    RenderBatch(*node);
    // The quads are sorted again only when the camera moves into another view class of this leaf
    // or the mesh is new, so a camera that stays in its class costs no index upload.
    if (node->viewDirection != node->sortedDirection)
    {
        node->sortedDirection = node->viewDirection;
        node->SortBatchIndices(node->viewDirection);
    }
}

void TreeRenderer::UpdateShaderProps(const Vector3f& cameraPosition)
{
    if (m_ImposterRenderTexture == nullptr || !m_ImposterRenderTexture->IsSupported())
        return;
    // The block is a member refilled for each call, so it is cleared to keep entries from piling
    // up. Two of the vectors carry a billboard parameter in w: b goes with the up axis and a with
    // the camera position.
    m_PropertyBlock.Clear();
    float a = 0.0f, b = 1.0f;
    m_ImposterRenderTexture->GetBillboardParams(a, b);
    const Vector3f right = m_ImposterRenderTexture->GetCameraAxis(0);
    const Vector3f up = m_ImposterRenderTexture->GetCameraAxis(1);
    const Vector3f front = m_ImposterRenderTexture->GetCameraAxis(2);
    m_PropertyBlock.AddPropertyVector(Facetry::FastPropertyName("_TreeBillboardCameraRight"),
                                      Vector4f(right.x, right.y, right.z, 0.0f));
    m_PropertyBlock.AddPropertyVector(Facetry::FastPropertyName("_TreeBillboardCameraUp"),
                                      Vector4f(up.x, up.y, up.z, b));
    m_PropertyBlock.AddPropertyVector(Facetry::FastPropertyName("_TreeBillboardCameraFront"),
                                      Vector4f(front.x, front.y, front.z, 0.0f));
    m_PropertyBlock.AddPropertyVector(Facetry::FastPropertyName("_TreeBillboardCameraPos"),
                                      Vector4f(cameraPosition.x, cameraPosition.y, cameraPosition.z, a));
    m_PropertyBlock.AddPropertyVector(Facetry::FastPropertyName("_TreeBillboardDistances"),
                                      Vector4f(m_SqrBillboardTreeDistance, 0.0f, 0.0f, 0.0f));
}

// Draws the trees for one camera: it settles the distances, sorts the trees into groups, sets the
// light globals, refreshes the imposters and then queues batches, single billboards and mesh
// trees. The imposter object exists whenever the binary tree does, so it is used without a test.
void TreeRenderer::Render(Camera& camera, const std::vector<Light*>& lights, float meshDistance, float treeDistance,
                          float crossFadeLength, int, int layer)
{
    if (m_TreeBinaryTree == nullptr || m_Database == nullptr)
        return;
    // Render texture support can change while the terrain lives. The imposter object is then made
    // anew, and the material must be given the new texture.
    if (m_ImposterRenderTexture->IsSupported() != RenderTexture::IsEnabled())
    {
        m_ImposterRenderTexture = std::make_unique<ImposterRenderTexture>(*m_Database);
        SetBillboardTexture();
    }
    const bool supported = m_ImposterRenderTexture->IsSupported();
    // M is where trees start to turn into billboards, F the length of that change and B the end of
    // drawing. Without imposters B equals M and F is 0, so no tree ever qualifies as a billboard
    // or batch.
    float M = meshDistance, F = 0.0f, B = meshDistance;
    if (supported)
    {
        M = std::min(meshDistance, treeDistance);
        // The fade may not run past the tree distance: mesh distance 50, tree distance 60 and a
        // fade of 20 give F = 10. With a tree distance of 200, F stays 20 and mesh trees reach to
        // 70.
        F = crossFadeLength < 0.0f ? 0.0f : std::min(crossFadeLength, treeDistance - M);
        B = treeDistance;
    }
    m_SqrBillboardTreeDistance = B * B;
    m_CrossFadeLength = F;
    m_SqrMeshTreeDistance = (M + F) * (M + F);

    // A camera whose transform did not load stands at the origin, as the
    // camera itself takes it.
    const Vector3f cameraPosition = camera.GetPosition();
    Plane planes[6];
    ExtractProjectionPlanes(camera.GetWorldToClipMatrix(), planes);

    const std::vector<TreeBinaryTree*> previous = m_RenderedBatches;
    // Marks the last pass's batches as unclaimed. RenderBatch sets those it meets again to 1 and
    // keeps their mesh; a leaf whose mesh was dropped in between has state 0 and is left out.
    for (TreeBinaryTree* node : previous)
        if (node->batchState == 1)
            node->batchState = -1;
    m_RenderedBatches.clear();
    m_MeshTreeIndices.clear();
    std::vector<int> billboards;
    RenderRecurse(m_TreeBinaryTree.get(), planes, billboards, cameraPosition);
    // What is still at -1 was not drawn this time, so its mesh is released. This has to wait until
    // the traversal is over, or meshes still in use would be rebuilt.
    for (TreeBinaryTree* node : previous)
        if (node->batchState == -1)
        {
            node->DestroyBatchMesh();
            node->batchState = 0;
        }
    const std::vector<TreeInstance>& trees = m_Database->m_TreeInstances;
    std::sort(billboards.begin(), billboards.end(), [&trees](int a, int b) {
        // Far to near; squared distances sort the same way as real ones, so no root is needed.
        return trees[static_cast<size_t>(a)].temporaryDistance > trees[static_cast<size_t>(b)].temporaryDistance;
    });

    const TreeLightProperties& names = TreeLightNames();
    const int lightCount = std::min(static_cast<int>(lights.size()), 4);
    const bool linear = GetActiveColorSpace() == 1;
    for (int i = 0; i < 4; ++i)
    {
        const Light* light = i < lightCount ? lights[static_cast<size_t>(i)] : nullptr;
        // An unused slot gets black, or the colour of a light from an earlier call would stay in
        // the global properties. Its direction is left as it was.
        if (light == nullptr)
        {
            Facetry::g_GlobalProperties->SetVector(names.colors[i], 0.0f, 0.0f, 0.0f, 0.0f);
            continue;
        }
        const Transform* lightTransform = GetTransformOf(*light);
        const Vector3f f = lightTransform != nullptr
                               ? RotateVectorByQuat(lightTransform->GetRotation(), Vector3f(0.0f, 0.0f, 1.0f))
                               : Vector3f(0.0f, 0.0f, 1.0f);
        // The light shines along its forward axis, so the negated vector points from the tree
        // towards the light.
        Facetry::g_GlobalProperties->SetVector(names.directions[i], -f.x, -f.y, -f.z, 0.0f);
        const ColorRGBAf& c = light->GetColor();
        const float k = light->GetIntensity();
        // The colour is converted before the intensity is applied, because the conversion is not
        // linear; alpha is scaled but not converted.
        Facetry::g_GlobalProperties->SetVector(names.colors[i], TreeLightChannel(c.r, linear) * k,
                                               TreeLightChannel(c.g, linear) * k, TreeLightChannel(c.b, linear) * k,
                                               c.a * k);
    }
    if (RenderSettings* settings = GetRenderSettingsPtr())
        settings->SetupAmbient();
    // Comes after the light globals and ambient are set and before UpdateShaderProps, which reads
    // the billboard axes and parameters from the same imposter object.
    if (supported && m_ImposterRenderTexture->UpdateImposters(camera))
        SetBillboardTexture();
    UpdateShaderProps(cameraPosition);

    for (TreeBinaryTree* node : m_RenderedBatches)
        RenderMeshIdentityMatrix(node->batchMesh, m_BillboardMaterial, layer, camera, m_PropertyBlock);
    if (supported && !billboards.empty())
    {
        // One mesh is kept for the single billboards and refilled at each call that has any, hence
        // the dynamic mark.
        if (m_BillboardMesh == nullptr)
        {
            m_BillboardMesh = CreateObjectFromCode<Mesh>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
            if (m_BillboardMesh != nullptr)
            {
                m_BillboardMesh->SetHideFlags(4);
                m_BillboardMesh->MarkDynamic();
            }
        }
        if (m_BillboardMesh != nullptr)
        {
            // The list is already sorted far to near, so plain ascending indices draw it in the
            // right order.
            GenerateBillboardMesh(*m_BillboardMesh, *m_Database, m_Position, m_TerrainSize,
                                  m_ImposterRenderTexture->GetAreas(), billboards, true);
            RenderMeshIdentityMatrix(m_BillboardMesh, m_BillboardMaterial, layer, camera, m_PropertyBlock);
        }
    }
    RenderMeshTrees(camera, M, F, layer);
}

// Writes wind, colour and fade into the existing renderers of the trees within mesh range. It
// creates no renderers; CollectTreeRenderers hands out the same ones.
void TreeRenderer::RenderMeshTrees(Camera& camera, float M, float F, int layer)
{
    Transform* transform = GetTransformOf(camera);
    const Vector3f forward =
        transform != nullptr ? transform->TransformDirection(Vector3f(0.0f, 0.0f, 1.0f)) : Vector3f(0.0f, 0.0f, 1.0f);
    Object* timeManager = GetManagerPtrFromContext(ManagerContext::kTimeManager);
    const float g =
        timeManager != nullptr ? static_cast<float>(static_cast<TimeManager*>(timeManager)->GetTimeSinceLevelLoad())
                               : 0.0f;
    float a = 0.0f, b = 1.0f;
    if (m_ImposterRenderTexture->IsSupported())
        m_ImposterRenderTexture->GetBillboardParams(a, b);

    std::vector<TreeInstance>& trees = m_Database->m_TreeInstances;
    m_MeshTreeIndices.erase(std::remove_if(m_MeshTreeIndices.begin(), m_MeshTreeIndices.end(),
                                           [&](int i) {
                                               return !(trees[static_cast<size_t>(i)].temporaryDistance <
                                                        m_SqrMeshTreeDistance);
                                           }),
                            m_MeshTreeIndices.end());
    const Facetry::FastPropertyName bendName("_TerrainEngineBendTree"), colorName("_Color"), cutoffName("_Cutoff"),
        scaleName("_Scale"), squashNormalName("_SquashPlaneNormal"), squashAmountName("_SquashAmount"),
        windName("_Wind");
    // A lightmapped terrain passes the fixed index 254 and not its own; -1 is passed on as it is.
    const int lightmapIndex = m_LightmapIndex != -1 ? 254 : -1;
    for (int i : m_MeshTreeIndices)
    {
        const TreeRendererRange entry = m_InstanceRenderers[static_cast<size_t>(i)];
        const TreeInstance& tree = trees[static_cast<size_t>(i)];
        const TreeDatabase::Prototype* prototype = TreeMeshPrototype(*m_Database, tree);
        if (entry.first == -1 || entry.count == 0 || prototype == nullptr)
            continue;
        float alpha = 1.0f;
        if (!(std::fabs(F) < 1e-6f))
        {
            // Fades from mesh to billboard with a smooth step. For M = 50 and F = 20 a tree at 50
            // or nearer gets 1, one at 60 gets s = 0.5 and alpha 0.5, one at 65 gets s = 0.25 and
            // alpha 0.156, and one at 70 gets 0. A fade length near 0 skips this, which avoids the
            // division and leaves alpha at 1.
            const float s = std::clamp((M + F - std::sqrt(tree.temporaryDistance)) / F, 0.0f, 1.0f);
            alpha = 3.0f * s * s - 2.0f * s * s * s;
        }
        const Vector3f w = TreeWorldPosition(tree, m_Position, m_TerrainSize);
        const Vector3f& e = prototype->bounds.m_Extent;
        const Vector4f W = WindManager::GetInstance().ComputeWindForce(
            AABB(w, Vector3f(tree.widthScale * e.x, tree.heightScale * e.y, tree.widthScale * e.z)));
        float h = std::sqrt(W.x * W.x + W.z * W.z);
        Quaternionf axisBend(0.0f, 0.0f, 0.0f, 1.0f);
        // In near calm air there is no direction to divide out, so the tree keeps the identity
        // rotation.
        if (h > 1e-5f)
        {
            // The axis is horizontal and at right angles to the wind, so the tree leans downwind:
            // wind along +x gives the axis (0, 0, -1), which tips the top towards +x.
            const Vector3f axis(W.z / h, 0.0f, -W.x / h);
            // The lean is 7 degrees per unit of wind and bend factor, turned into radians: h = 2
            // and a bend factor of 1 give 14 degrees, or 0.244. Alpha takes the lean back to 0 as
            // the tree turns into a billboard.
            const float angle = 7.0f * alpha * prototype->bendFactor * h * 0.01745329f;
            const float sine = std::sin(angle * 0.5f);
            axisBend = Quaternionf(axis.x * sine, axis.y * sine, axis.z * sine, std::cos(angle * 0.5f));
        }
        else
            h = 0.0f;
        // Time moves the sample point through the noise, and the tree's position shifts it, so
        // trees at different places do not sway in step.
        const float nx = PerlinNoise::Noise(w.x * 0.22f - g * 4.7f, w.x * 9.005f);
        const float nz = PerlinNoise::Noise(w.z * 0.22f - g * 4.3f, w.z * 9.005f);
        const float q = alpha * prototype->bendFactor * 0.01745329f * W.w;
        // The offset and divisor map noise of -0.69 to 0 and 0.793 to 1, so within that span the
        // sway goes to one side only. It scales with wind.w and is weaker about z than about x.
        const Quaternionf sway = EulerToQuaternion(
            Vector3f(0.7f * (nx + 0.69f) / 1.483f * q, 0.0f, 0.5f * (nz + 0.69f) / 1.483f * q));
        Matrix4x4f bend;
        bend.SetTRS(Vector3f(0.0f, 0.0f, 0.0f), axisBend * sway, Vector3f(1.0f, 1.0f, 1.0f));

        const ColorRGBA32 c = ColorRGBA32(tree.color.rgba);
        const ColorRGBA32 l = ColorRGBA32(tree.lightmapColor.rgba);
        auto channel = [](uint8_t colour, uint8_t light) {
            // Adding 1 to the light makes full light neutral: 255 with 255 gives 65280 >> 8 = 255.
            // Half light on 128 gives 128 * 129 >> 8 = 64, and light 0 gives 0.
            return static_cast<float>((static_cast<int>(colour) * (static_cast<int>(light) + 1)) >> 8) / 255.0f;
        };
        const ColorRGBAf tint(channel(c.r, l.r), channel(c.g, l.g), channel(c.b, l.b), channel(c.a, l.a));
        // The mesh or materials may have changed since the renderers were made. The entry's count
        // keeps the loop inside this tree's own range, so it cannot touch the next tree's
        // renderers.
        const int n = std::min({static_cast<int>(static_cast<Mesh*>(prototype->mesh)->GetSubMeshCount()),
                                static_cast<int>(prototype->materials.size()), entry.count});
        // A tree that has begun to fade neither casts nor receives shadows.
        const bool shadows = alpha >= 1.0f;
        for (int j = 0; j < n; ++j)
        {
            const size_t k = static_cast<size_t>(j);
            const ColorRGBAf& m = prototype->materialColors[k];
            MaterialPropertyBlock block;
            block.AddPropertyMatrix(bendName, bend);
            block.AddPropertyColor(colorName, ColorRGBAf(m.r * tint.r, m.g * tint.g, m.b * tint.b, m.a * tint.a));
            // Undoes the inversion made in SetMaterial: a stored 2 gives back the cutoff 0.25.
            block.AddPropertyFloat(cutoffName, 0.5f / prototype->halfOverCutoff[k]);
            block.AddPropertyVector(scaleName, Vector4f(tree.widthScale, tree.heightScale, tree.widthScale, 1.0f));
            // The plane faces along the camera's view; w is half the scaled tree width times b,
            // which is 1 when imposters are not supported.
            block.AddPropertyVector(squashNormalName, Vector4f(forward.x, forward.y, forward.z,
                                                               prototype->treeWidth * tree.widthScale * 0.5f * b));
            // Runs from 1 for a full mesh to 0.04 at the end of the fade, so the mesh is pressed
            // nearly flat but never to zero thickness; alpha 0.5 gives 0.52.
            block.AddPropertyFloat(squashAmountName, alpha + (1.0f - alpha) * 0.04f);
            block.AddPropertyVector(windName, W);
            GetSceneRenderer(entry.first + j)->Update(layer, shadows, lightmapIndex, block);
            // The scene node holds its own copy of the layer, so it is set along with the
            // renderer's to keep the two in step.
            m_TreeSceneNodes[static_cast<size_t>(entry.first + j)].layer = static_cast<uint32_t>(layer);
        }
    }
}
