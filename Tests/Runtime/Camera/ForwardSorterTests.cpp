// The forward loop's decisions without a device: the two step orders key
// by key (each row differs in one key, or shows which of two keys wins),
// and which shader passes suit the forward path.
#include <gtest/gtest.h>

#include <vector>

#include "External/facetry/Library/ShaderPass.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/Runtime/Camera/CameraTestSupport.h"

namespace
{
// Feeds hand-made pairs of draw steps to the forward loop's comparator and checks which one goes
// first; nothing is drawn. The fixture creates real shaders and materials because the order
// depends on their instance ids. Entry() gives the base that a table row alters through its
// callback, and ExpectOrder turns the altered pair into two steps and compares them both ways
// round. One table drives the opaque comparator, the other the transparent one, both from the same
// template. The pass suitability table at the end stands apart and needs no fixture.
class ForwardSorterTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        // Paired with Stop in TearDown, which googletest calls even when an assertion further down
        // in SetUp fails.
        m_Objects.Start();
        // Instance ids grow downwards from -12: make them in the order the
        // rows call "low" then "high".
        m_ShaderHigh = m_Objects.Make<Shader>();
        m_ShaderLow = m_Objects.Make<Shader>();
        m_MaterialHigh = m_Objects.Make<Vexel::Material>();
        m_MaterialLow = m_Objects.Make<Vexel::Material>();
        // A failed ASSERT in SetUp keeps the test body from running, so the shader id and material
        // id rows are not judged against objects in the wrong order.
        ASSERT_LT(m_ShaderLow->GetInstanceID(), m_ShaderHigh->GetInstanceID());
        ASSERT_LT(m_MaterialLow->GetInstanceID(), m_MaterialHigh->GetInstanceID());
    }
    void TearDown() override { m_Objects.Stop(); }

    // Every key at its neutral value.
    RenderObjectData Entry() const
    {
        // Rows lean on the fields not set here too: a staticBatchIndex of 0 counts as not batched,
        // which is what lets the material slot row compare slots.
        RenderObjectData e{};
        // Both copies start with the low ids, so a row need only raise b to the high one to expect
        // a first.
        e.material = m_MaterialLow;
        e.shader = m_ShaderLow;
        e.queueIndex = 2000;
        e.subShaderIndex = -1;
        e.lightmapIndex = 255;
        // Distances are negative and grow towards the camera: -1 is nearer than -10, so nearer
        // first means the larger value first.
        e.distance = -4.0f;
        return e;
    }

    CameraObjectModel m_Objects;
    // Low and high speak of instance ids alone, which is the property the id rows depend on.
    Shader* m_ShaderLow = nullptr;
    Shader* m_ShaderHigh = nullptr;
    Vexel::Material* m_MaterialLow = nullptr;
    Vexel::Material* m_MaterialHigh = nullptr;
};

// Packs the sorting layer into the low 16 bits and the sorting order into the high 16.
// Layering(-1, 0) gives 0x0000FFFF and Layering(0, -2) gives 0xFFFE0000; read as unsigned, both
// would sort after 0, so the signed rows pass only if each half is compared as a signed number.
uint32_t Layering(int16_t layer, int16_t order)
{
    // The casts to uint16_t stop sign extension. Without the first one, a layer of -1 would widen
    // to 0xFFFFFFFF and overwrite the order half.
    return static_cast<uint16_t>(layer) | (static_cast<uint32_t>(static_cast<uint16_t>(order)) << 16);
}

// Entry a (step 0) and entry b (step 1) as a row changes them; the steps'
// packed words as the row gives them.
struct SortRow
{
    // Used only in failure messages, to tell which row broke.
    const char* key;
    // A plain function pointer, so the rows' lambdas cannot capture anything; the fixture is
    // passed in for the rows that need its shaders or materials.
    void (*change)(RenderObjectData& a, RenderObjectData& b, uint32_t& da, uint32_t& db, const ForwardSorterTest&);
    bool aFirst;
};

// Builds a fresh pair from the base for each row, so no change carries over to the next one. The
// template argument picks the opaque or the transparent comparator.
template <bool opaque>
void ExpectOrder(const SortRow& row, const RenderObjectData& base, const ForwardSorterTest& fixture)
{
    RenderObjectData entries[2] = {base, base};
    uint32_t da = 0, db = 0;
    // Must run before the steps are built, since they copy da and db by value.
    row.change(entries[0], entries[1], da, db, fixture);
    const RenderPassData a{0, da}, b{1, db};
    const ForwardShaderRenderLoop::RenderObjectSorter<opaque> sorter{entries};
    // The swapped call matters as much as the first: a comparator that treats the pair as equal
    // returns false both ways and fails one of the two checks.
    EXPECT_EQ(row.aFirst, sorter(a, b)) << (opaque ? "opaque " : "transparent ") << row.key;
    EXPECT_EQ(!row.aFirst, sorter(b, a)) << (opaque ? "opaque " : "transparent ") << row.key << " (swapped)";
    // A step must not sort before itself; std::sort requires such a strict order.
    EXPECT_FALSE(sorter(a, a)) << row.key;
}
}  // namespace

namespace
{
using E = RenderObjectData;
using F = const ForwardSorterTest&;

// Keys shared by both orders, in their place among the opaque keys.
const SortRow kOpaqueRows[] = {
    {"sorting layer (signed)", [](E& a, E& b, uint32_t&, uint32_t&, F) { a.layeringData = Layering(-1, 0); b.layeringData = Layering(0, 0); }, true},
    {"sorting order (signed)", [](E& a, E& b, uint32_t&, uint32_t&, F) { a.layeringData = Layering(0, -2); b.layeringData = Layering(0, 1); }, true},
    {"layer before order", [](E& a, E& b, uint32_t&, uint32_t&, F) { a.layeringData = Layering(0, 9); b.layeringData = Layering(1, -9); }, true},
    {"render queue", [](E& a, E& b, uint32_t&, uint32_t&, F) { a.queueIndex = 1000; b.queueIndex = 2000; }, true},
    {"first pass of its entry", [](E&, E&, uint32_t& da, uint32_t&, F) { da = kPackFirstPassFlag; }, true},
    {"first pass before nearness", [](E& a, E& b, uint32_t& da, uint32_t&, F) { da = kPackFirstPassFlag; a.distance = -50; b.distance = -1; }, true},
    {"lightmap index", [](E& a, E& b, uint32_t&, uint32_t&, F) { a.lightmapIndex = 3; b.lightmapIndex = 255; }, true},
    {"static batch index, larger first", [](E& a, E& b, uint32_t&, uint32_t&, F) { a.staticBatchIndex = 5; b.staticBatchIndex = 0; }, true},
    {"material slot when not batched", [](E& a, E& b, uint32_t&, uint32_t&, F) { a.sourceMaterialIndex = 0; b.sourceMaterialIndex = 1; }, true},
    {"material slot ignored when batched", [](E& a, E& b, uint32_t&, uint32_t&, F) { a.staticBatchIndex = b.staticBatchIndex = 7; a.sourceMaterialIndex = 1; b.sourceMaterialIndex = 0; a.distance = -1; b.distance = -9; }, true},
    {"shader id", [](E&, E& b, uint32_t&, uint32_t&, F f) { b.shader = f.m_ShaderHigh; }, true},
    {"material id", [](E&, E& b, uint32_t&, uint32_t&, F f) { b.material = f.m_MaterialHigh; }, true},
    {"pass index", [](E&, E&, uint32_t& da, uint32_t& db, F) { da = 0; db = 1; }, true},
    {"nearer first", [](E& a, E& b, uint32_t&, uint32_t&, F) { a.distance = -1; b.distance = -10; }, true},
    {"pass index before nearness", [](E& a, E& b, uint32_t& da, uint32_t& db, F) { da = 0; db = 1; a.distance = -10; b.distance = -1; }, true},
    {"sort priority, larger first", [](E& a, E& b, uint32_t&, uint32_t&, F) { a.distanceSortPriority = 5; b.distanceSortPriority = 1; }, true},
    {"sort priority unsigned", [](E& a, E& b, uint32_t&, uint32_t&, F) { a.distanceSortPriority = 0xFFFF; b.distanceSortPriority = 1; }, true},
    {"entry index last", [](E&, E&, uint32_t&, uint32_t&, F) {}, true},
};

// Here distance and sort priority come ahead of the first pass flag, and their directions are
// reversed: -10 goes before -1, and priority 1 before 5. In "distance before first pass" b carries
// the flag, yet a wins by being farther away.
const SortRow kTransparentRows[] = {
    {"sorting layer (signed)", [](E& a, E& b, uint32_t&, uint32_t&, F) { a.layeringData = Layering(-1, 0); b.layeringData = Layering(0, 0); }, true},
    {"sorting order (signed)", [](E& a, E& b, uint32_t&, uint32_t&, F) { a.layeringData = Layering(0, -2); b.layeringData = Layering(0, 1); }, true},
    {"render queue", [](E& a, E& b, uint32_t&, uint32_t&, F) { a.queueIndex = 3000; b.queueIndex = 3001; }, true},
    {"queue before distance", [](E& a, E& b, uint32_t&, uint32_t&, F) { a.queueIndex = 3000; b.queueIndex = 3001; a.distance = -1; b.distance = -9; }, true},
    {"farther first", [](E& a, E& b, uint32_t&, uint32_t&, F) { a.distance = -10; b.distance = -1; }, true},
    {"distance before first pass", [](E& a, E& b, uint32_t&, uint32_t& db, F) { db = kPackFirstPassFlag; a.distance = -10; b.distance = -1; }, true},
    {"sort priority, smaller first", [](E& a, E& b, uint32_t&, uint32_t&, F) { a.distanceSortPriority = 1; b.distanceSortPriority = 5; }, true},
    {"priority before first pass", [](E& a, E& b, uint32_t&, uint32_t& db, F) { db = kPackFirstPassFlag; a.distanceSortPriority = 1; b.distanceSortPriority = 5; }, true},
    {"first pass of its entry", [](E&, E&, uint32_t& da, uint32_t&, F) { da = kPackFirstPassFlag; }, true},
    {"lightmap index", [](E& a, E& b, uint32_t&, uint32_t&, F) { a.lightmapIndex = 3; b.lightmapIndex = 255; }, true},
    {"static batch index, larger first", [](E& a, E& b, uint32_t&, uint32_t&, F) { a.staticBatchIndex = 5; b.staticBatchIndex = 0; }, true},
    {"material slot when not batched", [](E& a, E& b, uint32_t&, uint32_t&, F) { a.sourceMaterialIndex = 0; b.sourceMaterialIndex = 1; }, true},
    {"shader id", [](E&, E& b, uint32_t&, uint32_t&, F f) { b.shader = f.m_ShaderHigh; }, true},
    {"material id", [](E&, E& b, uint32_t&, uint32_t&, F f) { b.material = f.m_MaterialHigh; }, true},
    {"pass index", [](E&, E&, uint32_t& da, uint32_t& db, F) { da = 0; db = 1; }, true},
    {"entry index last", [](E&, E&, uint32_t&, uint32_t&, F) {}, true},
};
}  // namespace

TEST_F(ForwardSorterTest, TheOpaqueOrderKeysAsItsTableSays)
{
    // Rows that set two keys against each other show precedence. For "material slot ignored when
    // batched" both entries have batch index 7; slot 1 against 0 would favour b, but a at -1 is
    // nearer than b at -9 and goes first.
    for (const SortRow& row : kOpaqueRows)
        ExpectOrder<true>(row, Entry(), *this);
}

TEST_F(ForwardSorterTest, TheTransparentOrderKeysAsItsTableSays)
{
    for (const SortRow& row : kTransparentRows)
        ExpectOrder<false>(row, Entry(), *this);
}

// Exercises both modes of the check: forward sub-shaders, where additive passes depend on
// addLights, and the vertex-lit fallback, where the lightmap state picks the type.
TEST(ForwardPassSuitability, PassesSuitTheForwardPathAsTheirTypeSays)
{
    using namespace Facetry;
    // The inputs stand in the order IsPassSuitable takes them, followed by the expected answer.
    struct Row
    {
        uint32_t current, required;
        int type;
        bool lightmapped, rgbm, fallback, addLights;
        bool suitable;
    };
    // In the fallback rows the vertex types exclude one another: no lightmap takes kPassVertex, a
    // lightmap without rgbm kPassVertexLM, one with rgbm kPassVertexLMRGBM. Options in current
    // beyond the required ones do no harm, as 1 against 0 shows.
    const Row rows[] = {
        // Forward sub-shaders.
        {0, 0, kPassAlways, false, false, false, false, true},
        {0, 0, kPassForwardBase, false, false, false, false, true},
        {0, 0, kPassForwardAdd, false, false, false, false, false},
        {0, 0, kPassForwardAdd, false, false, false, true, true},
        {0, 0, kPassVertex, false, false, false, true, false},
        {0, 0, kPassPrepassBase, false, false, false, true, false},
        {0, 0, kPassShadowCaster, false, false, false, true, false},
        // Required render options must all be on.
        {0, 1, kPassForwardBase, false, false, false, false, false},
        {1, 1, kPassForwardBase, false, false, false, false, true},
        {1, 0, kPassForwardBase, false, false, false, false, true},
        // The vertex-lit fallback.
        {0, 0, kPassAlways, false, false, true, false, true},
        {0, 0, kPassVertex, false, false, true, false, true},
        {0, 0, kPassVertex, true, false, true, false, false},
        {0, 0, kPassVertexLM, true, false, true, false, true},
        {0, 0, kPassVertexLM, true, true, true, false, false},
        {0, 0, kPassVertexLM, false, false, true, false, false},
        {0, 0, kPassVertexLMRGBM, true, true, true, false, true},
        {0, 0, kPassVertexLMRGBM, true, false, true, false, false},
        {0, 0, kPassForwardBase, false, false, true, true, false},
        {0, 0, kPassForwardAdd, false, false, true, true, false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(r.suitable, IsPassSuitable(r.current, r.required, r.type, r.lightmapped, r.rgbm, r.fallback, r.addLights))
            << "type " << r.type << " options " << r.current << "/" << r.required << " lightmapped " << r.lightmapped
            << " rgbm " << r.rgbm << " fallback " << r.fallback << " add " << r.addLights;
}
