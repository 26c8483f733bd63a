// The script side of canvases: settings through the natives, read from and
// written to the top canvas, and the will-render event that the engine's
// frame hook raises by name.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/RectTransform.h"
#include "ScriptAPI/VexelEngine/Canvas.h"
#include "Tests/Runtime/Scripting/ScriptBridgeTestSupport.h"

namespace
{
namespace VE = VexelEngine;

class CanvasApiTest : public ScriptBridgeTest
{
protected:
    void TearDown() override
    {
        VE::Canvas::remove_willRenderCanvases(handler);
        ScriptBridgeTest::TearDown();
    }
    vx::Ref<VE::Canvas> MakeCanvas(const char* name, UI::RectTransform* parent)
    {
        Vexel::GameObject& go = *NewObject<Vexel::GameObject>();
        go.SetName(name);
        UI::RectTransform& rect = *NewObject<UI::RectTransform>();
        rect.Reset();
        go.AddComponentInternal(&rect);
        UI::Canvas& canvas = *NewObject<UI::Canvas>();
        canvas.Reset();
        go.AddComponentInternal(&canvas);
        canvas.SetEnabled(true);
        go.Activate();
        if (parent != nullptr)
            rect.SetParent(parent, 0);
        return vx::RefCast<VE::Canvas>(Scripting::ScriptingWrapperFor(&canvas));
    }
    static UI::RectTransform* RectOf(const vx::Ref<VE::Canvas>& canvas)
    {
        Object* native = static_cast<Object*>(Scripting::GetCachedPtrFromScriptingWrapper(ScriptingObjectPtr(canvas)));
        return static_cast<UI::RectTransform*>(static_cast<UI::Canvas*>(native)->GetGameObject()
                                                   .QueryComponentExactTypeImplementation(UI::RectTransform::kClassID));
    }

    vx::Ref<VE::CanvasWillRenderCanvases> handler;
};

TEST_F(CanvasApiTest, SettingsGoThroughTheTopCanvas)
{
    vx::Ref<VE::Canvas> root = MakeCanvas("Root", nullptr);
    vx::Ref<VE::Canvas> nested = MakeCanvas("Nested", RectOf(root));
    ASSERT_TRUE(root && nested);
    EXPECT_TRUE(root->get_isRootCanvas());
    EXPECT_FALSE(nested->get_isRootCanvas());
    nested->set_scaleFactor(0);
    EXPECT_EQ(0.0001f, root->get_scaleFactor());
    nested->set_referencePixelsPerUnit(50);
    EXPECT_EQ(50.0f, root->get_referencePixelsPerUnit());
    EXPECT_EQ(VE::Canvas::WorldSpace, nested->get_renderMode());
    EXPECT_EQ(1, nested->get_renderOrder());
    EXPECT_EQ(0, root->get_renderOrder());
    EXPECT_FALSE(nested->get_worldCamera());
    EXPECT_FALSE(nested->get_pixelPerfect());
    EXPECT_EQ(0, nested->get_sortingOrder());
}

TEST_F(CanvasApiTest, TheFrameHookRaisesTheWillRenderEventOncePerCall)
{
    static int raised = 0;
    raised = 0;
    // Nothing subscribed: nothing happens.
    UI::CanvasManager::WillRenderCanvases();
    handler = vx::New<VE::CanvasWillRenderCanvases>([]() { ++raised; });
    VE::Canvas::add_willRenderCanvases(handler);
    ASSERT_NE(nullptr, gPlayerLoopCallbacks.WillRenderCanvases);
    gPlayerLoopCallbacks.WillRenderCanvases();
    EXPECT_EQ(1, raised);
    VE::Canvas::ForceUpdateCanvases();
    EXPECT_EQ(2, raised);
    VE::Canvas::remove_willRenderCanvases(handler);
    gPlayerLoopCallbacks.WillRenderCanvases();
    EXPECT_EQ(2, raised);
}
}  // namespace
