// The trees of a terrain grouped for drawing: a binary spatial tree whose
// leaves are the groups a far billboard batch covers, and the quads of the
// billboard meshes (one camera-facing quad per tree, unfolded by the
// billboard shader from the tree's position and the corner offsets).
#pragma once

#include <memory>
#include <vector>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"

class Mesh;
class TreeDatabase;
struct TreeInstance;

struct TreeBinaryTree
{
    explicit TreeBinaryTree(TreeDatabase* treeDatabase) : database(treeDatabase) {}
    ~TreeBinaryTree();
    TreeBinaryTree(const TreeBinaryTree&) = delete;
    TreeBinaryTree& operator=(const TreeBinaryTree&) = delete;

    TreeDatabase* database;
    std::vector<int> instances;
    AABB bounds{Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f)};
    Mesh* batchMesh = nullptr;
    int sortedDirection = 0;
    int viewDirection = 0;
    int batchState = 0;
    Plane splitPlane;
    std::unique_ptr<TreeBinaryTree> plane[2];

    // The class (0 to 8) of a camera at (x, z) against the group's
    // rectangle: column by x, row by z, so a batch sorted for one class
    // stays back to front anywhere inside it.
    static int GetViewDirection(const AABB& bounds, float x, float z);
    // Rewrites the batch mesh's indices back to front for the class; the
    // vertices stay.
    void SortBatchIndices(int direction);
    void DestroyBatchMesh();
};

namespace TreeBinaryTreeBuilder
{
std::unique_ptr<TreeBinaryTree> Build(TreeDatabase& database, const Vector3f& position, const Vector3f& size,
                                      int leafSize);
void Split(TreeBinaryTree& node, const Vector3f& position, const Vector3f& size, int leafSize);
// Files the database's last tree into its leaf; false asks for a rebuild
// (the leaf would outgrow what 16-bit batch indices cover).
bool AddLastTree(TreeBinaryTree& node, const Vector3f& position, const Vector3f& size, int leafSize);
AABB CalculateBounds(const TreeDatabase& database, const std::vector<int>& indices, const Vector3f& position,
                     const Vector3f& size);
AABB CalculatePosBounds(const std::vector<TreeInstance>& trees, const std::vector<int>& indices,
                        const Vector3f& position, const Vector3f& size);
}

// World position and world box of a tree of the database.
Vector3f TreeWorldPosition(const TreeInstance& tree, const Vector3f& position, const Vector3f& size);
AABB TreeWorldBounds(const TreeDatabase& database, const TreeInstance& tree, const Vector3f& position,
                     const Vector3f& size);

// Fills the mesh with one billboard quad per listed tree, each cut from its
// prototype's area of the billboard texture (areas by prototype index).
void GenerateBillboardMesh(Mesh& mesh, const TreeDatabase& database, const Vector3f& position, const Vector3f& size,
                           const std::vector<Rectf>& areas, const std::vector<int>& indices, bool withIndices);
