// The render-event marker and the native plug-in table.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Misc/Plugins.h"

namespace
{
// Device hooks and plug-in callbacks append to this one string, so its final text shows which
// calls the marker made and in what order. A test fills the plug-in table, may set a device, fires
// the marker and compares the string. String, table and device pointer are shared by all tests, so
// the fixture resets them around each one.
std::string gTrace;

class RecordingDevice : public PluginRenderDevice
{
public:
    void BeforePluginRender() override { gTrace += "[";  }
    void AfterPluginRender() override { gTrace += "]"; }
};

void EventA(int id) { gTrace += "a" + std::to_string(id); }
void EventB(int id) { gTrace += "b" + std::to_string(id); }
// Adds a plug-in while the marker walks the table.
void EventGrowing(int id)
{
    gTrace += "g" + std::to_string(id);
    VexelPlugin added;
    added.renderEvent = EventB;
    // push_back may move the table's storage during the marker's walk, so that walk can't rely on
    // a reference or iterator kept across a callback.
    GetPlugins().push_back(added);
}

class PluginsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gTrace.clear();
        GetPlugins().clear();
    }
    void TearDown() override
    {
        // The device is a member of the fixture and dies after TearDown, so the global pointer to
        // it must be dropped here.
        SetPluginRenderDevice(nullptr);
        GetPlugins().clear();
    }
    static VexelPlugin WithEvent(void (*renderEvent)(int))
    {
        VexelPlugin plugin;
        plugin.renderEvent = renderEvent;
        return plugin;
    }
    RecordingDevice device;
};
}

TEST_F(PluginsTest, TheTableStartsEmptyAndAnEmptyTableDoesNothing)
{
    EXPECT_TRUE(GetPlugins().empty());
    EXPECT_EQ(GetPlugins().get_memory_label(), kMemDynamicArray);
    SetPluginRenderDevice(&device);
    PluginsRenderMarker(3);
    EXPECT_EQ(gTrace, "");
}

TEST_F(PluginsTest, WithoutADeviceNothingIsCalled)
{
    GetPlugins().push_back(WithEvent(EventA));
    PluginsRenderMarker(3);
    EXPECT_EQ(gTrace, "");
}

TEST_F(PluginsTest, EachCallbackRunsBetweenTheDeviceStateSaveAndRestore)
{
    GetPlugins().push_back(WithEvent(EventA));
    GetPlugins().push_back(VexelPlugin());  // no render-event callback: skipped
    GetPlugins().push_back(WithEvent(EventB));
    SetPluginRenderDevice(&device);
    PluginsRenderMarker(7);
    // Three entries give only two bracket pairs: the entry without a callback triggers no save or
    // restore either.
    EXPECT_EQ(gTrace, "[a7][b7]");
}

TEST_F(PluginsTest, APluginAddedByACallbackIsReachedInTheSamePass)
{
    GetPlugins().push_back(WithEvent(EventGrowing));
    SetPluginRenderDevice(&device);
    PluginsRenderMarker(1);
    EXPECT_EQ(gTrace, "[g1][b1]");
}
