// The spatial tree over a terrain's trees (build, split, adding one tree)
// and the billboard quads of the batch and single-billboard meshes.
#include "Runtime/Terrain/TreeRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Terrain/TerrainLayers.h"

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

void SetQuadIndices(Mesh& mesh, const std::vector<int>& order)
{
    std::vector<uint16_t> indices;
    indices.reserve(order.size() * 6);
    for (int place : order)
    {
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
    return Vector3f(position.x + size.x * tree.position.x, position.y + size.y * tree.position.y,
                    position.z + size.z * tree.position.z);
}

AABB TreeWorldBounds(const TreeDatabase& database, const TreeInstance& tree, const Vector3f& position,
                     const Vector3f& size)
{
    const Vector3f w = TreeWorldPosition(tree, position, size);
    const TreeDatabase::Prototype* prototype = TreePrototypeOf(database, tree);
    if (prototype == nullptr)
        return AABB(w, Vector3f(0.0f, 0.0f, 0.0f));
    const Vector3f& c = prototype->bounds.m_Center;
    const Vector3f& e = prototype->bounds.m_Extent;
    const float ws = tree.widthScale, hs = tree.heightScale;
    return AABB(w + Vector3f(ws * c.x, hs * c.y, ws * c.z), Vector3f(ws * e.x, hs * e.y, ws * e.z));
}

TreeBinaryTree::~TreeBinaryTree() { DestroyBatchMesh(); }

void TreeBinaryTree::DestroyBatchMesh()
{
    if (batchMesh != nullptr)
        DestroySingleObject(batchMesh);
    batchMesh = nullptr;
}

int TreeBinaryTree::GetViewDirection(const AABB& box, float x, float z)
{
    const Vector3f low = box.GetMin(), high = box.GetMax();
    const int column = x <= low.x ? 0 : (x <= high.x ? 1 : 2);
    const int row = z > high.z ? 0 : (z > low.z ? 1 : 2);
    return column + 3 * row;
}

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
    if (direction != 4 && direction >= 0 && direction < 9)
    {
        const Vector3f& d = kTreeViewSortDirections[direction];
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
    AABB bounds(TreeWorldPosition(trees[static_cast<size_t>(indices[0])], position, size),
                Vector3f(0.0f, 0.0f, 0.0f));
    for (int i : indices)
        EncapsulateTreeBounds(bounds, TreeWorldBounds(database, trees[static_cast<size_t>(i)], position, size));
    return bounds;
}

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

void Split(TreeBinaryTree& node, const Vector3f& position, const Vector3f& size, int leafSize)
{
    const TreeDatabase& database = *node.database;
    node.bounds = CalculateBounds(database, node.instances, position, size);
    if (static_cast<int>(node.instances.size()) <= leafSize)
        return;
    const AABB spots = CalculatePosBounds(database.m_TreeInstances, node.instances, position, size);
    if (std::fabs(spots.m_Extent.x) < 1e-6f && std::fabs(spots.m_Extent.z) < 1e-6f)
        return;
    const Vector3f normal =
        spots.m_Extent.x > spots.m_Extent.z ? Vector3f(1.0f, 0.0f, 0.0f) : Vector3f(0.0f, 0.0f, 1.0f);
    node.splitPlane = Plane(normal, -Dot(normal, spots.m_Center));
    std::vector<int> sides[2];
    for (int i : node.instances)
    {
        const Vector3f w = TreeWorldPosition(database.m_TreeInstances[static_cast<size_t>(i)], position, size);
        sides[node.splitPlane.GetDistanceToPoint(w) <= 0.0f ? 1 : 0].push_back(i);
    }
    if (sides[0].empty() || sides[1].empty())
        return;
    node.instances.clear();
    for (int k = 0; k < 2; ++k)
    {
        node.plane[k] = std::make_unique<TreeBinaryTree>(node.database);
        node.plane[k]->instances = std::move(sides[k]);
    }
    Split(*node.plane[0], position, size, leafSize);
    Split(*node.plane[1], position, size, leafSize);
}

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
    node.sortedDirection = -1;
    if (node.batchState != 0)
    {
        node.batchState = 0;
        node.DestroyBatchMesh();
    }
    if (node.instances.empty())
    {
        node.instances.push_back(last);
        node.bounds = CalculateBounds(database, node.instances, position, size);
        return true;
    }
    if (static_cast<int>(node.instances.size()) < 2 * leafSize)
    {
        node.instances.push_back(last);
        return true;
    }
    return false;
}
}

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
        tint.Set(ColorRGBAf(c.r / 255.0f * (l.r / 255.0f), c.g / 255.0f * (l.g / 255.0f),
                            c.b / 255.0f * (l.b / 255.0f), c.a / 255.0f * (l.a / 255.0f)));

        const float bottom = hs * (T - H - (S - H) / 2.0f);
        const float top = hs * (T + (S - H) / 2.0f);
        const float spread = 0.5f * ws * S;
        const float half = 0.5f * D * ws;
        const Vector2f uvs[4] = {Vector2f(area.x, -spread), Vector2f(area.x + area.width, -spread),
                                 Vector2f(area.x, spread), Vector2f(area.x + area.width, spread)};
        const Vector2f offsets[4] = {Vector2f(-half, bottom), Vector2f(half, bottom), Vector2f(-half, top),
                                     Vector2f(half, top)};
        for (int corner = 0; corner < 4; ++corner, ++outPosition, ++outColor, ++outUv, ++outOffset)
        {
            *outPosition = w;
            *outColor = tint;
            *outUv = uvs[corner];
            *outOffset = offsets[corner];
        }
        const AABB box(Vector3f(w.x, w.y + hs * (T - H / 2.0f), w.z), Vector3f(half, 0.5f * H * hs, half));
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
