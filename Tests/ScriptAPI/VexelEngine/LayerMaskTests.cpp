// LayerMask: the mask value and its conversions, and layer names and
// numbers through the registered native functions.
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/Engine/InternalCallRegistry.h"
#include "ScriptAPI/VexelEngine/LayerMask.h"
#include "Tests/Support/FakeNeighbours/ObjectModelTest.h"
#include "Tests/Support/LogCapture.h"

using VexelEngine::LayerMask;

namespace
{
// Checks how layer numbers, names and masks turn into one another through the native functions
// that LayerMask calls. Those functions are registered once for the suite, while SetUp names
// layers 0, 8 and 31 before each test, so both ends of the 32-layer table are covered. The lookups
// depend on these names; the plain mask value does not.
class LayerMaskTest : public ObjectModelTest
{
protected:
    static void SetUpTestSuite() { RegisterAllStrippedInternalCalls(); }
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        RegisterLayer(0, "Default");
        RegisterLayer(8, "Horses");
        RegisterLayer(31, "Top");
    }

    // An empty list gives an empty array, not a null one. GetMask tells them apart: empty gives 0,
    // null raises.
    static vx::Ref<vx::Array<vx::String>> Names(std::initializer_list<const char*> names)
    {
        auto array = vx::New<vx::Array<vx::String>>(int(names.size()));
        int i = 0;
        for (const char* name : names)
            (*array)[i++] = vx::String(name);
        return array;
    }
};
}

TEST_F(LayerMaskTest, NamesAndNumbers)
{
    // Layer 9 is inside the table but has no name, so it gives an empty name without logging.
    const struct
    {
        int32_t layer;
        const char* name;
    } named[] = {{0, "Default"}, {8, "Horses"}, {31, "Top"}, {9, ""}};
    ScopedLogCapture log;
    for (const auto& c : named)
        EXPECT_EQ(LayerMask::LayerToName(c.layer).ToUTF8(), c.name) << c.layer;
    EXPECT_TRUE(log.lines.empty());

    for (const auto& c : {std::make_pair("Horses", 8), std::make_pair("Top", 31), std::make_pair("horses", -1),
                          std::make_pair("Nothing", -1), std::make_pair("", -1)})
        EXPECT_EQ(LayerMask::NameToLayer(vx::String(c.first)), c.second) << c.first;
}

// Layer 32 is the first index past the end. The script still gets an empty string rather than a
// null one.
TEST_F(LayerMaskTest, LayersOutsideTheTableLogAndGiveEmptyNames)
{
    for (int32_t layer : {32, -1, 1000})
    {
        ScopedLogCapture log;
        const vx::String name = LayerMask::LayerToName(layer);
        EXPECT_FALSE(name.IsNull());
        EXPECT_EQ(name.Length(), 0);
        EXPECT_EQ(log.Count("Layer index out of bounds"), 1) << layer;
    }
}

TEST_F(LayerMaskTest, MasksOfNamedLayers)
{
    // Bits 8 and 31 give 0x100 | 0x80000000 = 0x80000100, which is negative as an int32_t.
    EXPECT_EQ(LayerMask::GetMask(Names({"Horses", "Top"})), int32_t(0x80000100u));
    // Layer 0 adds its bit; an unknown name adds nothing.
    EXPECT_EQ(LayerMask::GetMask(Names({"Default", "Nothing"})), 1);
    EXPECT_EQ(LayerMask::GetMask(Names({})), 0);
    EXPECT_THROW(LayerMask::GetMask(nullptr), vx::NullReferenceException);

    // 0x104 holds bits 2 and 8. Layer 2 was not named in SetUp, yet the value comes back
    // unchanged.
    LayerMask mask = LayerMask::FromInt(0x104);
    EXPECT_EQ(int32_t(mask), 0x104);
    mask.set_value(-1);
    EXPECT_EQ(mask.value(), -1);
}
