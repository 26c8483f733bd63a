// Blend-tree weights against hand values: 1D thresholds, 2D simple
// directional (with and without a centre child), freeform directional and
// freeform cartesian; a nested tree's clip list with weights, reversal and
// the weighted length; the largest blend counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

#include "Runtime/Kinetra/animation/animationset.h"
#include "Runtime/Kinetra/animation/blendtree.h"
#include "Runtime/Kinetra/generic/crc32.h"
#include "Runtime/Kinetra/generic/memory.h"

namespace file_Runtime_Kinetra_KinetraBlendTreeTests
{
using namespace Kinetra;
using namespace Kinetra::animation;

namespace
{
// Clip ID of an output slot that holds no leaf. Used leaves are packed at the front, so the first
// slot with this ID ends the list.
const uint32_t kInner = 0xffffffffu;

// A 2D node's data, with the pair arrays derived from the positions the way
// a tree builder does: cartesian pairs are the difference and its inverse
// squared length; directional pairs the signed angle and the magnitude
// difference.
struct Data2d
{
    // The vectors own the storage and data only points into them. A copied Data2d would not have
    // its pointers set anew, so TreeBuilder constructs these in place in a deque and never moves
    // them.
    std::vector<Vector2f> positions;
    std::vector<float> magnitudes;
    std::vector<Vector2f> pairs;
    std::vector<float> pairInv;
    std::vector<std::vector<uint32_t>> neighborIds;
    std::vector<MotionNeighborList> neighbors;
    Blend2dDataConstant data;

    // Fills all the vectors first and takes their addresses last, because a vector that still
    // grows may move its storage. With directional false the pairs suit the simple directional and
    // the cartesian blends.
    Data2d(std::vector<Vector2f> children, bool directional) : positions(std::move(children))
    {
        const uint32_t n = uint32_t(positions.size());
        pairs.resize(n * n);
        pairInv.resize(n * n);
        neighborIds.resize(n);
        neighbors.resize(n);
        for (uint32_t i = 0; i < n; ++i)
            magnitudes.push_back(std::sqrt(Dot(positions[i], positions[i])));
        for (uint32_t i = 0; i < n; ++i)
            for (uint32_t j = 0; j < n; ++j)
            {
                const Vector2f a = positions[i], b = positions[j];
                if (directional)
                {
                    // The entry at i + j * n leads from child i to child j. For children (1, 0)
                    // and (0, 1) of four, entry 0 + 1 * 4 holds an angle of atan2(1, 0), a quarter
                    // turn, and a magnitude difference of 0. Swapping i and j flips both signs, so
                    // the index order matters.
                    pairs[i + j * n] = Vector2f(std::atan2(a.x * b.y - a.y * b.x, Dot(a, b)), magnitudes[j] - magnitudes[i]);
                    pairInv[i + j * n] = 1.0f;
                }
                else
                {
                    pairs[i + j * n] = b - a;
                    const float squared = Dot(b - a, b - a);
                    // A child paired with itself, or with another at the same position, has length
                    // 0; the inverse is then 0 and not a division by zero. From (0, 0) to (1, 1)
                    // the squared length is 2 and the inverse 0.5.
                    pairInv[i + j * n] = squared > 0.0f ? 1.0f / squared : 0.0f;
                }
                // Each child neighbours all the others, so the lists leave out no pair and a
                // freeform weight is limited by the whole set.
                if (i != j)
                    neighborIds[i].push_back(j);
            }
        // A loop of its own, after the lists are complete, since push_back above may have moved
        // their storage.
        for (uint32_t i = 0; i < n; ++i)
        {
            neighbors[i].m_Count = uint32_t(neighborIds[i].size());
            neighbors[i].m_NeighborArray = neighborIds[i].data();
        }
        data.m_ChildCount = n;
        data.m_ChildPositionArray = positions.data();
        data.m_ChildMagnitudeCount = n;
        data.m_ChildMagnitudeArray = magnitudes.data();
        data.m_ChildPairVectorCount = n * n;
        data.m_ChildPairVectorArray = pairs.data();
        data.m_ChildPairAvgMagInvCount = n * n;
        data.m_ChildPairAvgMagInvArray = pairInv.data();
        data.m_ChildNeighborListCount = n;
        data.m_ChildNeighborListArray = neighbors.data();
    }
};

// Compares only as many weights as are expected. The buffer may be longer, and what lies behind
// the last expected child goes unchecked.
void ExpectWeights(const std::vector<float>& expected, const float* weights, const char* what)
{
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(weights[i], expected[i], 1e-5f) << what << " child " << i;
}

// Trees built node by node; deques keep the addresses the offsets name.
struct TreeBuilder
{
    // A node's index is its place in the order of creation, and the child lists refer to it. The
    // node made first is the root. Kids may be named before they exist, as long as they are added
    // before Build.
    std::deque<BlendTreeNodeConstant> nodes;
    std::deque<std::vector<uint32_t>> children;
    std::deque<std::vector<float>> thresholds;
    std::deque<Blend1dDataConstant> data1d;
    std::deque<Data2d> data2d;
    std::vector<OffsetPtr<BlendTreeNodeConstant>> pointers;
    BlendTreeConstant tree;

    // The reference stays valid while more nodes are added, because a deque does not move its
    // elements when it grows at the end. Callers use it to set further fields. A negative duration
    // makes the leaf play in reverse.
    BlendTreeNodeConstant& Leaf(uint32_t clip, float duration = 1.0f)
    {
        nodes.emplace_back();
        nodes.back().m_ClipID = clip;
        nodes.back().m_Duration = duration;
        return nodes.back();
    }
    // The blend data counts the thresholds and the node counts the kids, each on its own. The two
    // may differ on purpose: a test below gives two kids but one threshold.
    BlendTreeNodeConstant& Node1d(const char* parameter, std::vector<uint32_t> kids, std::vector<float> limits)
    {
        nodes.emplace_back();
        BlendTreeNodeConstant& node = nodes.back();
        node.m_BlendEventID = crc32(parameter);
        children.push_back(std::move(kids));
        thresholds.push_back(std::move(limits));
        data1d.emplace_back();
        data1d.back().m_ChildCount = uint32_t(thresholds.back().size());
        data1d.back().m_ChildThresholdArray = thresholds.back().data();
        node.m_ChildCount = uint32_t(children.back().size());
        node.m_ChildIndices = children.back().data();
        node.m_Blend1dData = &data1d.back();
        return node;
    }
    BlendTreeNodeConstant& Node2d(uint32_t type, const char* px, const char* py, std::vector<uint32_t> kids,
                                  std::vector<Vector2f> positions)
    {
        nodes.emplace_back();
        BlendTreeNodeConstant& node = nodes.back();
        node.m_BlendType = type;
        node.m_BlendEventID = crc32(px);
        node.m_BlendEventYID = crc32(py);
        children.push_back(std::move(kids));
        // Only the freeform directional type wants angle pairs; the simple directional type is
        // built with plain differences despite its name.
        data2d.emplace_back(std::move(positions), type == kFreeformDirectionnal2D);
        node.m_ChildCount = uint32_t(children.back().size());
        node.m_ChildIndices = children.back().data();
        node.m_Blend2dData = &data2d.back().data;
        return node;
    }
    // The pointer array is sized and filled in one go, when all nodes are known. The tree returned
    // is a member that points into the builder, so the builder must outlive each use of it, and
    // nodes added later are not seen until Build is called again.
    const BlendTreeConstant& Build()
    {
        pointers.resize(nodes.size());
        for (size_t i = 0; i < nodes.size(); ++i)
            pointers[i] = &nodes[i];
        tree.m_NodeCount = uint32_t(nodes.size());
        tree.m_NodeArray = pointers.data();
        return tree;
    }
};

// Float parameters by name with one animation set of clip lengths.
struct Scene
{
    memory::ChainedAllocator alloc;
    ValueArrayConstant* constant = nullptr;
    ValueArray* values = nullptr;
    std::vector<ClipMuscleConstant> clips;
    std::vector<AnimationSetClipEntry> entries;
    AnimationSet set;
    BlendTreeInput input;

    // Both vectors get their full size before the body runs, so the entries can point at clips
    // that no longer move. The input refers to values in the scene's own allocator, which ties
    // trees evaluated with it to the scene's lifetime.
    Scene(std::vector<const char*> parameters, std::vector<float> lengths) : clips(lengths.size()), entries(lengths.size())
    {
        constant = CreateValueArrayConstant(kFloatType, uint32_t(parameters.size()), alloc);
        for (size_t i = 0; i < parameters.size(); ++i)
            constant->m_ValueArray.Get()[i].m_ID = crc32(parameters[i]);
        values = CreateValueArray(constant, alloc);
        for (size_t i = 0; i < lengths.size(); ++i)
        {
            // Clips start at 0.5 and not at 0, so a length read from the stop time alone would
            // show: a length of 2 runs from 0.5 to 2.5.
            clips[i].m_StartTime = 0.5f;
            clips[i].m_StopTime = 0.5f + lengths[i];
            entries[i].m_ClipConstant = lengths[i] > 0.0f ? &clips[i] : nullptr;
        }
        set.m_ClipCount = uint32_t(entries.size());
        set.m_ClipEntries = entries.data();
        input.m_ValuesConstant = constant;
        input.m_Values = values;
    }
    // The index is the parameter's position in the list given to the constructor.
    void Set(uint32_t index, float value) { values->m_FloatValues[index] = value; }
};
}

TEST(KinetraBlendTree, OneDimensionalWeights)
{
    const float thresholds[] = {0.0f, 1.0f, 3.0f};
    Blend1dDataConstant data;
    data.m_ChildCount = 3;
    data.m_ChildThresholdArray = const_cast<float*>(thresholds);
    struct Case
    {
        float x;
        std::vector<float> expected;
    };
    // Between two thresholds the weight is linear: at 2.5, between 1 and 3, the upper child gets
    // (2.5 - 1) / 2 = 0.75 and the lower 0.25. Outside the range the end child takes all, and a
    // NaN input falls to the first child.
    const Case cases[] = {{-1.0f, {1, 0, 0}},     {0.0f, {1, 0, 0}},   {0.5f, {0.5f, 0.5f, 0}}, {1.0f, {0, 1, 0}},
                          {2.0f, {0, 0.5f, 0.5f}}, {2.5f, {0, 0.25f, 0.75f}}, {9.0f, {0, 0, 1}},
                          {NAN, {1, 0, 0}}};
    for (const Case& c : cases)
    {
        // Starts from a value no weight can have, so a child that the function fails to write
        // shows up.
        float weights[3] = {7, 7, 7};
        GetWeights1d(data, weights, c.x);
        ExpectWeights(c.expected, weights, "1d");
    }
    // Equal thresholds: the first of the pair gets the threshold itself.
    const float equal[] = {0.5f, 0.5f};
    data.m_ChildCount = 2;
    data.m_ChildThresholdArray = const_cast<float*>(equal);
    float weights[2];
    GetWeights1d(data, weights, 0.5f);
    ExpectWeights({0.5f, 1.0f}, weights, "equal");
}

TEST(KinetraBlendTree, SimpleDirectionalWeights)
{
    Data2d withCentre({{0, 0}, {1, 0}, {0, 1}, {-1, 0}, {0, -1}}, false);
    struct Case
    {
        Vector2f p;
        std::vector<float> expected;
    };
    // Weights are listed in child order with the centre first. The point is expressed by the two
    // directions around it and the centre takes the rest: (-0.25, 0.25) gives 0.25 to each of (0,
    // 1) and (-1, 0) and leaves 0.5. At (2, 0), beyond the child, the weight stops at 1; at (0.5,
    // 0.5) the two directions use up everything.
    const Case cases[] = {
        {{0.0f, 0.0f}, {1, 0, 0, 0, 0}},       {{0.5f, 0.0f}, {0.5f, 0.5f, 0, 0, 0}},
        {{2.0f, 0.0f}, {0, 1, 0, 0, 0}},       {{0.5f, 0.5f}, {0, 0.5f, 0.5f, 0, 0}},
        {{-0.25f, 0.25f}, {0.5f, 0, 0.25f, 0.25f, 0}}, {{0.0f, -0.2f}, {0.8f, 0, 0, 0, 0.2f}},
    };
    for (const Case& c : cases)
    {
        float weights[5];
        GetWeightsSimpleDirectional(withCentre.data, weights, nullptr, nullptr, c.p.x, c.p.y);
        ExpectWeights(c.expected, weights, "centre");
    }
    // Without a centre child, the centre's share spreads over all.
    Data2d ring({{1, 0}, {0, 1}, {-1, 0}, {0, -1}}, false);
    float weights[5];
    GetWeightsSimpleDirectional(ring.data, weights, nullptr, nullptr, 0.5f, 0.0f);
    // Child 0 has 0.5 of its own, and the centre's remaining 0.5 is split in four, 0.125 each. At
    // the origin the centre's share is the whole 1, hence 0.25 each in the next check.
    ExpectWeights({0.5f + 0.125f, 0.125f, 0.125f, 0.125f}, weights, "ring");
    GetWeightsSimpleDirectional(ring.data, weights, nullptr, nullptr, 0.0f, 0.0f);
    ExpectWeights({0.25f, 0.25f, 0.25f, 0.25f}, weights, "ring origin");
    // Two children at the centre: nothing to choose.
    Data2d twoCentres({{0, 0}, {1, 0}, {0, 0}}, false);
    // The buffer still holds the 0.25 weights of the ring, so the zeros expected here must really
    // be written.
    GetWeightsSimpleDirectional(twoCentres.data, weights, nullptr, nullptr, 0.5f, 0.5f);
    ExpectWeights({0, 0, 0}, weights, "two centres");
}

TEST(KinetraBlendTree, FreeformWeights)
{
    Data2d cartesian({{0, 0}, {1, 0}}, false);
    // Work space for the blend functions, one entry per child; four covers the largest set in this
    // test.
    Vector2f coordinates[4];
    float weights[4];
    // Each child loses weight with the progress from it towards a neighbour. From (0, 0) the point
    // has gone 0.25 of the way to (1, 0), leaving 0.75; from (1, 0) it has gone 0.75 of the way
    // back, leaving 0.25.
    GetWeightsFreeformCartesian(cartesian.data, weights, nullptr, coordinates, 0.25f, 0.0f);
    ExpectWeights({0.75f, 0.25f}, weights, "cartesian");
    Data2d square({{0, 0}, {1, 0}, {0, 1}, {1, 1}}, false);
    // The point sits on child 3, and seen from each other child it has gone the full way towards
    // some neighbour, so those drop to 0.
    GetWeightsFreeformCartesian(square.data, weights, nullptr, coordinates, 1.0f, 1.0f);
    ExpectWeights({0, 0, 0, 1}, weights, "cartesian corner");

    Data2d compass({{1, 0}, {0, 1}, {-1, 0}, {0, -1}}, true);
    GetWeightsFreeformDirectional(compass.data, weights, nullptr, coordinates, 1.0f, 0.0f);
    ExpectWeights({1, 0, 0, 0}, weights, "directional on a child");
    // Both coordinates sqrt(0.5) make a point of length 1 at 45 degrees, on the same circle as the
    // children. Only the angle counts then: half of the quarter turn between children 0 and 1, so
    // 0.5 each.
    const float h = std::sqrt(0.5f);
    GetWeightsFreeformDirectional(compass.data, weights, nullptr, coordinates, h, h);
    ExpectWeights({0.5f, 0.5f, 0, 0}, weights, "directional between");
    // The limiter variant names, for every child, the child that limits it.
    int32_t limiters[4];
    // Weights may be null when only the limiters are wanted. Halfway between children 0 and 1,
    // each of the two is held back by the other.
    GetWeightsFreeformDirectional(compass.data, nullptr, limiters, coordinates, h, h, true);
    EXPECT_EQ(limiters[0], 1);
    EXPECT_EQ(limiters[1], 0);
}

TEST(KinetraBlendTree, NestedTreeListsWeightedClips)
{
    TreeBuilder b;
    // Node 0 is the root, 1 the leaf of clip 10, 2 the inner node, 3 and 4 the leaves of clips 20
    // and 30.
    b.Node1d("Speed", {1, 2}, {0.0f, 1.0f});
    b.Leaf(10);
    b.Node1d("Turn", {3, 4}, {-1.0f, 1.0f});
    b.Leaf(20, 1.0f).m_CycleOffset = 0.25f;
    b.Leaf(30, -1.0f).m_Mirror = true;
    const BlendTreeConstant& tree = b.Build();
    // The root counts its plain leaf once and the inner node with its two leaves, 1 + 2. The
    // output below is made for this number, the workspace for all five nodes.
    EXPECT_EQ(GetMaxBlendCount(tree), 3u);

    // Slot 0 belongs to another tree: this one starts at 1.
    Scene scene({"Speed", "Turn"}, {9.0f, 2.0f, 4.0f, 1.0f});
    // Output and workspace come from the scene's allocator, so they are destroyed through it at
    // the end, while the scene still exists.
    memory::ChainedAllocator& alloc = scene.alloc;
    BlendTreeOutput* output = CreateBlendTreeOutput(3, alloc);
    BlendTreeWorkspace* workspace = CreateBlendTreeWorkspace(5, alloc);

    scene.Set(0, 0.5f);
    scene.Set(1, 0.0f);
    // The start slot 1 maps the leaves in tree order to lengths 2, 4 and 1; the 9 in slot 0 would
    // spoil the duration if it were read. Speed 0.5 gives the leaf and the inner node 0.5 each,
    // and Turn 0, halfway from -1 to 1, splits the latter into 0.25 and 0.25.
    EvaluateBlendTree(tree, scene.input, *output, *workspace, &scene.set, 1);
    const BlendTreeLeafOutput* leaves = output->m_Leaves;
    EXPECT_EQ(leaves[0].m_ClipID, 10u);
    EXPECT_NEAR(leaves[0].m_Weight, 0.5f, 1e-6f);
    EXPECT_EQ(leaves[1].m_ClipID, 20u);
    EXPECT_NEAR(leaves[1].m_Weight, 0.25f, 1e-6f);
    EXPECT_EQ(leaves[1].m_CycleOffset, 0.25f);
    EXPECT_FALSE(leaves[1].m_Reverse);
    EXPECT_EQ(leaves[2].m_ClipID, 30u);
    EXPECT_TRUE(leaves[2].m_Reverse);
    EXPECT_TRUE(leaves[2].m_Mirror);
    // Comes to 1 + 1 + 0.25 = 2.25. The reversed leaf adds its length with a positive sign.
    EXPECT_NEAR(output->m_Duration, 2.0f * 0.5f + 4.0f * 0.25f + 1.0f * 0.25f, 1e-5f);

    // Speed 0: only the first leaf; the ones after it are marked unused.
    scene.Set(0, 0.0f);
    EvaluateBlendTree(tree, scene.input, *output, *workspace, &scene.set, 1);
    // The pointer taken after the first evaluation still serves, since each evaluation rewrites
    // the same output.
    EXPECT_EQ(leaves[0].m_ClipID, 10u);
    EXPECT_EQ(leaves[1].m_ClipID, kInner);
    EXPECT_NEAR(output->m_Duration, 2.0f, 1e-6f);

    // Speed 1, turn fully right: the reversed leaf alone; a slot past the
    // set's clips counts as length 0.
    scene.Set(0, 1.0f);
    scene.Set(1, 1.0f);
    // Starting at slot 5 puts all three leaves past the set's four clips.
    EvaluateBlendTree(tree, scene.input, *output, *workspace, &scene.set, 5);
    EXPECT_EQ(leaves[0].m_ClipID, 30u);
    EXPECT_EQ(leaves[1].m_ClipID, kInner);
    // A listed clip without a length: the blend lasts 0 (only a tree that
    // lists nothing lasts 1).
    EXPECT_EQ(output->m_Duration, 0.0f);
    DestroyBlendTreeOutput(output, alloc);
    DestroyBlendTreeWorkspace(workspace, alloc);
}

// Children whose weights a node does not compute (its parameter is not in
// the controller, or its blend data covers fewer children than it lists)
// get none: not the weights another node left in the workspace.
TEST(KinetraBlendTree, ChildrenANodeGivesNoWeightGetNone)
{
    struct Case
    {
        const char* what;
        const char* innerParameter;
        std::vector<float> innerThresholds;
    };
    const Case cases[] = {
        {"parameter missing", "Missing", {-1.0f, 1.0f}},
        {"blend data for one child of two", "Turn", {-1.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TreeBuilder b;
        // The inner node is child 0 of the root, so it receives 1 - speed, and the leaf of clip 20
        // receives speed.
        b.Node1d("Speed", {1, 2}, {0.0f, 1.0f});
        b.Node1d(c.innerParameter, {3, 4}, c.innerThresholds);
        b.Leaf(20);
        b.Leaf(30);
        b.Leaf(40);
        const BlendTreeConstant& tree = b.Build();
        Scene scene({"Speed", "Turn"}, {1.0f, 1.0f, 1.0f});
        BlendTreeOutput* output = CreateBlendTreeOutput(3, scene.alloc);
        BlendTreeWorkspace* workspace = CreateBlendTreeWorkspace(5, scene.alloc);
        // Two speeds run on one workspace, so the second evaluation would also expose weights kept
        // from the first.
        for (const float speed : {0.25f, 0.5f})
        {
            scene.Set(0, speed);
            EvaluateBlendTree(tree, scene.input, *output, *workspace, &scene.set, 0);
            std::vector<std::pair<uint32_t, float>> listed;
            // The count is tested before the slot is read, as a full output has no unused slot to
            // end the list.
            for (uint32_t i = 0; i < output->m_MaxBlendCount && output->m_Leaves[i].m_ClipID != kInner; ++i)
                listed.emplace_back(output->m_Leaves[i].m_ClipID, output->m_Leaves[i].m_Weight);
            // Leaf 20 hangs from the root; 30 and 40 from the inner node,
            // whose one threshold (second case) weights its first child.
            std::vector<std::pair<uint32_t, float>> expected = {{20u, speed}};
            // With the parameter missing, neither inner child is listed and the weight 1 - speed
            // goes to no clip. With one threshold, clip 30 takes all of it: 0.75 at speed 0.25.
            // Clip 40 is absent in both cases.
            if (c.innerThresholds.size() == 1)
                expected.emplace_back(30u, 1.0f - speed);
            // The order of the leaves is not part of what this test claims, so both lists are
            // sorted by clip ID.
            std::sort(listed.begin(), listed.end());
            std::sort(expected.begin(), expected.end());
            // An assertion that stops the test, since the loop below indexes both lists by the
            // expected size.
            ASSERT_EQ(expected.size(), listed.size()) << speed;
            for (size_t i = 0; i < expected.size(); ++i)
            {
                EXPECT_EQ(expected[i].first, listed[i].first) << speed;
                EXPECT_NEAR(expected[i].second, listed[i].second, 1e-6f) << speed;
            }
        }
        DestroyBlendTreeOutput(output, scene.alloc);
        DestroyBlendTreeWorkspace(workspace, scene.alloc);
    }
}

TEST(KinetraBlendTree, TreesWithoutWeightedLeavesLastOneAndListNothing)
{
    TreeBuilder b;
    // Two children at the centre get no weight from the simple directional blend, which leaves a
    // tree with clips but nothing to play.
    b.Node2d(kSimpleDirectionnal2D, "X", "Y", {1, 2}, {{0, 0}, {0, 0}});
    b.Leaf(1);
    b.Leaf(2);
    const BlendTreeConstant& tree = b.Build();
    Scene scene({"X", "Y"}, {3.0f, 3.0f});
    BlendTreeOutput* output = CreateBlendTreeOutput(2, scene.alloc);
    BlendTreeWorkspace* workspace = CreateBlendTreeWorkspace(3, scene.alloc);
    scene.Set(0, 0.3f);
    EXPECT_EQ(ComputeBlends(tree, scene.input, *output, *workspace, &scene.set, 0), 0u);
    EvaluateBlendTree(tree, scene.input, *output, *workspace, &scene.set, 0);
    // Both clips have length 3, so a duration of 1 can only be the value for an empty list and not
    // one taken from a clip.
    EXPECT_EQ(output->m_Duration, 1.0f);
    EXPECT_EQ(output->m_Leaves[0].m_ClipID, kInner);

    // A workspace smaller than the tree evaluates only what it covers.
    BlendTreeWorkspace* small = CreateBlendTreeWorkspace(1, scene.alloc);
    EXPECT_EQ(ComputeBlends(tree, scene.input, *output, *small, &scene.set, 0), 0u);
    BlendTreeConstant empty;
    EvaluateBlendTree(empty, scene.input, *output, *workspace, &scene.set, 0);
    EXPECT_EQ(output->m_Duration, 1.0f);
    EXPECT_EQ(GetMaxBlendCount(empty), 0u);
}

TEST(KinetraBlendTree, MaxBlendCounts)
{
    TreeBuilder oneD;
    oneD.Node1d("S", {1, 2, 3}, {0, 1, 2});
    oneD.Leaf(1);
    oneD.Leaf(2);
    oneD.Leaf(3);
    // Three children, but a 1D input lies between at most two thresholds, so no more than two
    // clips play at once. In 2D all the children can have weight together, hence 3 below.
    EXPECT_EQ(GetMaxBlendCount(oneD.Build()), 2u);
    TreeBuilder twoD;
    twoD.Node2d(kFreeformCartesian2D, "X", "Y", {1, 2, 3}, {{0, 0}, {1, 0}, {0, 1}});
    twoD.Leaf(1);
    twoD.Leaf(2);
    twoD.Leaf(3);
    EXPECT_EQ(GetMaxBlendCount(twoD.Build()), 3u);
    // A child index that loops back to the root stays bounded.
    TreeBuilder looped;
    // Child 0 is the node itself, so a plain recursion would never return. The test asks for an
    // upper limit and not an exact count, as there is no meaningful count for such a tree.
    looped.Node1d("S", {0, 1}, {0, 1});
    looped.Leaf(1);
    EXPECT_LE(GetMaxBlendCount(looped.Build()), 4u);
}
}
