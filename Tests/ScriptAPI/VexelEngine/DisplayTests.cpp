// The display list, its update event, and the delegates scripts hand in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Host/DisplayEntryPoints.h"
#include "Runtime/Engine/InternalCallRegistry.h"
#include "ScriptAPI/VexelEngine/Display.h"

// In a namespace of its own: a using-directive at file scope would reach
// the files compiled after this one in the same batch.
namespace file_ScriptAPI_VexelEngine_DisplayTests
{
using namespace VexelEngine;

namespace
{
vx::Ref<vx::Array<intptr_t>> Handles(std::vector<void*> values)
{
    vx::Ref<vx::Array<intptr_t>> array = vx::New<vx::Array<intptr_t>>(int(values.size()));
    for (size_t i = 0; i < values.size(); ++i)
        (*array)[int(i)] = reinterpret_cast<intptr_t>(values[i]);
    return array;
}

int gDisplayScreens[3];

// Display's class-level state lives for the process: the placeholder case
// must see it first, so the cases run in one test.
TEST(DisplayTest, ListStartsAsAPlaceholderAndFollowsThePlatformsReports)
{
    ASSERT_TRUE(Display::main());
    EXPECT_EQ(nullptr, Display::main()->nativeDisplay);
    ASSERT_EQ(1, Display::displays()->Length());
    EXPECT_EQ(Display::main().Get(), (*Display::displays())[0].Get());

    Display::RecreateDisplayList(Handles({&gDisplayScreens[0], &gDisplayScreens[1], &gDisplayScreens[2]}));
    ASSERT_EQ(3, Display::displays()->Length());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(&gDisplayScreens[i], (*Display::displays())[i]->nativeDisplay);
    EXPECT_EQ(&gDisplayScreens[0], Display::main()->nativeDisplay);

    Display::RecreateDisplayList(Handles({&gDisplayScreens[2]}));
    EXPECT_EQ(&gDisplayScreens[2], Display::main()->nativeDisplay);

    // An empty report leaves no displays and raises; the main display is
    // the one from before.
    EXPECT_THROW(Display::RecreateDisplayList(Handles({})), vx::IndexOutOfRangeException);
    EXPECT_EQ(0, Display::displays()->Length());
    EXPECT_EQ(&gDisplayScreens[2], Display::main()->nativeDisplay);
    EXPECT_THROW(Display::RecreateDisplayList(nullptr), vx::NullReferenceException);
}

TEST(DisplayTest, UpdateEventRunsHandlersInOrderUntilRemoved)
{
    std::string calls;
    vx::Ref<DisplaysUpdatedDelegate> a = vx::New<DisplaysUpdatedDelegate>([&calls] { calls += 'a'; });
    vx::Ref<DisplaysUpdatedDelegate> b = vx::New<DisplaysUpdatedDelegate>([&calls] { calls += 'b'; });

    Display::FireDisplaysUpdated();  // none registered
    EXPECT_EQ("", calls);
    Display::add_onDisplaysUpdated(a);
    Display::add_onDisplaysUpdated(b);
    Display::add_onDisplaysUpdated(a);
    Display::FireDisplaysUpdated();
    EXPECT_EQ("aba", calls);

    // Removing takes out the last occurrence.
    Display::remove_onDisplaysUpdated(a);
    calls.clear();
    Display::FireDisplaysUpdated();
    EXPECT_EQ("ab", calls);

    Display::remove_onDisplaysUpdated(a);
    Display::remove_onDisplaysUpdated(b);
    EXPECT_FALSE(Display::onDisplaysUpdated());
    calls.clear();
    Display::FireDisplaysUpdated();
    EXPECT_EQ("", calls);
}

TEST(DisplayTest, RemovingACombinedDelegateTakesOutItsLastRun)
{
    std::string calls;
    auto named = [&calls](char name) { return vx::New<DisplaysUpdatedDelegate>([&calls, name] { calls += name; }); };
    vx::Ref<DisplaysUpdatedDelegate> a = named('a'), b = named('b'), c = named('c');
    using D = DisplaysUpdatedDelegate;
    vx::Ref<D> ab = D::Combine(a, b);
    vx::Ref<D> all = D::Combine(D::Combine(ab, c), ab);  // a b c a b

    struct Case
    {
        vx::Ref<D> removed;
        const char* remaining;
    };
    const Case cases[] = {{ab, "abc"}, {a, "abcb"}, {c, "abab"}, {D::Combine(c, a), "abb"},
                          {D::Combine(a, c), "abcab"}, {nullptr, "abcab"}};
    for (const Case& k : cases)
    {
        calls.clear();
        vx::Ref<D> rest = D::Remove(all, k.removed);
        ASSERT_TRUE(rest);
        rest->Invoke();
        EXPECT_EQ(k.remaining, calls);
    }
    EXPECT_FALSE(D::Remove(ab, ab));
    EXPECT_EQ(a.Get(), D::Combine(a, nullptr).Get());
    EXPECT_EQ(b.Get(), D::Combine(nullptr, b).Get());
}

int gRequested[2];

// A display manager with two displays: the first 640 x 480, the second
// 800 x 600, with buffers at fixed addresses.
const DisplayManagerEntryPoints kTwoDisplays = {
    [] { return 2; },
    [](void* handle) { return handle == &gDisplayScreens[0] || handle == &gDisplayScreens[1]; },
    [](void* handle, int* width, int* height) {
        *width = handle == &gDisplayScreens[0] ? 640 : 800;
        *height = handle == &gDisplayScreens[0] ? 480 : 600;
    },
    [](void*, void** color, void** depth) {
        *color = &gDisplayScreens[2];
        *depth = &gRequested[0];
    },
    [](void*, int width, int height) {
        gRequested[0] = width;
        gRequested[1] = height;
    },
    nullptr,
};

TEST(DisplayTest, DisplayMembersAskTheShellsDisplayManagerAndAnswerZerosWithoutOne)
{
    RegisterAllInternalCalls();
    SetDisplayManagerEntryPoints(nullptr);
    vx::Ref<Display> none = vx::New<Display>(&gDisplayScreens[0]);
    EXPECT_EQ(0, none->systemWidth());
    EXPECT_EQ(nullptr, none->colorBuffer().m_BufferPtr);
    EXPECT_EQ(0, VexelDisplayManager_DisplayCount());

    SetDisplayManagerEntryPoints(&kTwoDisplays);
    vx::Ref<Display> second = vx::New<Display>(&gDisplayScreens[1]);
    EXPECT_EQ(800, second->systemWidth());
    EXPECT_EQ(600, second->systemHeight());
    EXPECT_EQ(800, second->renderingWidth());
    EXPECT_EQ(600, second->renderingHeight());
    EXPECT_EQ(&gDisplayScreens[2], second->colorBuffer().m_BufferPtr);
    EXPECT_EQ(0, second->colorBuffer().m_RenderTextureInstanceID);
    EXPECT_EQ(&gRequested[0], second->depthBuffer().m_BufferPtr);
    second->SetRenderingResolution(320, 240);
    EXPECT_EQ(320, gRequested[0]);
    EXPECT_EQ(240, gRequested[1]);
    second->Activate();

    // A handle the manager does not list answers like no display at all.
    vx::Ref<Display> unknown = vx::New<Display>(&gRequested[1]);
    EXPECT_EQ(0, unknown->systemWidth());
    unknown->SetRenderingResolution(1, 1);
    EXPECT_EQ(320, gRequested[0]);
    SetDisplayManagerEntryPoints(nullptr);
}
}
}  // namespace file_ScriptAPI_VexelEngine_DisplayTests
