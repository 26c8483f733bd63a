// The script side of canvases: settings through the natives, read from and
// written to the top canvas, the will-render event that the engine's frame
// hook raises by name, the built-in UI materials, the canvas renderer's
// colour and vertex setters with their vertex limit, and the canvas group.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasManager.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Runtime/Scripting/InternalCallTable.h"
#include "Runtime/UI/CanvasBindings.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/RectTransform.h"
#include "ScriptAPI/VexelEngine/Canvas.h"
#include "ScriptAPI/VexelEngine/CanvasGroup.h"
#include "ScriptAPI/VexelEngine/CanvasRenderer.h"
#include "Tests/Runtime/Scripting/ScriptBridgeTestSupport.h"
#include "Tests/Support/FakeNeighbours/MemoryTransferStreams.h"
#include "Tests/Support/LogCapture.h"

namespace
{
namespace VE = VexelEngine;

// Builds native canvases by hand and gives the tests their script wrappers. The event handler is a
// member so that TearDown can unsubscribe it even when a fatal assertion ends a test early.
class CanvasApiTest : public ScriptBridgeTest
{
protected:
    void TearDown() override
    {
        // The event is static and outlives the fixture, so a handler left behind would also run in
        // later tests. It is removed before the base class tears down; a test that subscribed
        // nothing passes an empty reference here.
        VE::Canvas::remove_willRenderCanvases(handler);
        ScriptBridgeTest::TearDown();
    }
    // Makes an active game object with a RectTransform and an enabled canvas, and returns the
    // wrapper of the canvas. A null parent leaves it as a root.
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
        // Activation comes after both components are attached but before the parent is set. A
        // nested canvas therefore starts without a parent and has to notice the later move, which
        // SettingsGoThroughTheTopCanvas depends on.
        go.Activate();
        if (parent != nullptr)
            rect.SetParent(parent, 0);
        return vx::RefCast<VE::Canvas>(Scripting::ScriptingWrapperFor(&canvas));
    }
    // Goes from the wrapper to the native canvas through the cached pointer, then to the
    // RectTransform on the same game object. The wrapper must still have a live native canvas.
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
    // Written through the nested canvas and read from the root, to show that the setting lands on
    // the top canvas. A scale factor of 0 is raised to 0.0001.
    nested->set_scaleFactor(0);
    EXPECT_EQ(0.0001f, root->get_scaleFactor());
    nested->set_referencePixelsPerUnit(50);
    EXPECT_EQ(50.0f, root->get_referencePixelsPerUnit());
    EXPECT_EQ(VE::Canvas::WorldSpace, nested->get_renderMode());
    // The nested canvas comes directly after its root in the render order: 1 after 0.
    EXPECT_EQ(1, nested->get_renderOrder());
    EXPECT_EQ(0, root->get_renderOrder());
    EXPECT_FALSE(nested->get_worldCamera());
    EXPECT_FALSE(nested->get_pixelPerfect());
    EXPECT_EQ(0, nested->get_sortingOrder());
}

TEST_F(CanvasApiTest, TheFrameHookRaisesTheWillRenderEventOncePerCall)
{
    // The lambda below captures nothing, so the counter needs static storage. It is set to 0 again
    // on the next line because a static keeps its value if the test is repeated in one process.
    static int raised = 0;
    raised = 0;
    // Nothing subscribed: nothing happens.
    UI::CanvasManager::WillRenderCanvases();
    handler = vx::New<VE::CanvasWillRenderCanvases>([]() { ++raised; });
    VE::Canvas::add_willRenderCanvases(handler);
    // The engine's frame reaches the event through this table of callbacks, so the entry has to be
    // filled in before the test calls through it.
    ASSERT_NE(nullptr, gPlayerLoopCallbacks.WillRenderCanvases);
    gPlayerLoopCallbacks.WillRenderCanvases();
    EXPECT_EQ(1, raised);
    // A forced update raises the same event as the frame hook, taking the count from 1 to 2.
    VE::Canvas::ForceUpdateCanvases();
    EXPECT_EQ(2, raised);
    // After this the hook still runs but the count stays at 2. TearDown removes the same handler
    // once more, so removing one that is no longer subscribed has to be tolerated.
    VE::Canvas::remove_willRenderCanvases(handler);
    gPlayerLoopCallbacks.WillRenderCanvases();
    EXPECT_EQ(2, raised);
}

TEST_F(CanvasApiTest, TheDefaultMaterialsAreMadeOnceEachAndNamed)
{
    // No data folder here: the shaders are missing, which is logged, and the
    // materials still come.
    ScopedLogCapture log;
    vx::Ref<VE::Material> ui = VE::Canvas::GetDefaultCanvasMaterial();
    vx::Ref<VE::Material> text = VE::Canvas::GetDefaultCanvasTextMaterial();
    ASSERT_TRUE(ui && text);
    // Compares addresses, not contents: a second call must return the same wrapper and not make a
    // new material.
    EXPECT_EQ(ui.Get(), VE::Canvas::GetDefaultCanvasMaterial().Get());
    EXPECT_EQ(text.Get(), VE::Canvas::GetDefaultCanvasTextMaterial().Get());
    EXPECT_NE(ui.Get(), text.Get());
    EXPECT_EQ("Default UI Material", ui->get_name().ToUTF8());
    EXPECT_EQ("Default Text Material", text->get_name().ToUTF8());
}

// Keeps the native renderer beside its script wrapper, so a test can write through one side and
// check the other.
class CanvasRendererApiTest : public ScriptBridgeTest
{
protected:
    // Also stores the new renderer in native, replacing the one from an earlier call.
    vx::Ref<VE::CanvasRenderer> MakeRenderer()
    {
        Vexel::GameObject& go = *NewObject<Vexel::GameObject>();
        go.SetName("Graphic");
        UI::RectTransform& rect = *NewObject<UI::RectTransform>();
        rect.Reset();
        go.AddComponentInternal(&rect);
        native = NewObject<UI::CanvasRenderer>();
        go.AddComponentInternal(native);
        go.Activate();
        return vx::RefCast<VE::CanvasRenderer>(Scripting::ScriptingWrapperFor(native));
    }
    // Makes a vertex that tells which number it was built from: x = i, y = 2i and red = i. Red is
    // one byte, so i has to stay below 256 to be readable from it; the callers here go up to 199.
    static VE::UIVertex Numbered(int i)
    {
        VE::UIVertex v;
        v.position = VE::Vector3(float(i), float(i) * 2.0f, 0.0f);
        v.color = VE::Color32(uint8_t(i), 2, 3, 4);
        return v;
    }

    UI::CanvasRenderer* native = nullptr;
};

TEST_F(CanvasRendererApiTest, ColourDepthAndClearReachTheNativeRenderer)
{
    vx::Ref<VE::CanvasRenderer> renderer = MakeRenderer();
    ASSERT_TRUE(renderer);
    // The renderer has no canvas above it, and its depth reads as -1.
    EXPECT_EQ(-1, renderer->get_absoluteDepth());
    // 0.25 and 0.5 are exact in a float, so exact comparison works. Colours kept as bytes would
    // fail it, since neither 63/255 nor 64/255 is 0.25.
    renderer->SetColor(VE::Color(0.25f, 0.5f, 0.75f, 0.5f));
    const VE::Color c = renderer->GetColor();
    EXPECT_EQ(0.25f, c.r);
    EXPECT_EQ(0.5f, c.a);
    EXPECT_EQ(0.25f, native->GetColor().r);
    // Two null references have to be accepted without raising.
    renderer->SetMaterial(nullptr, nullptr);
    renderer->Clear();
    // Clear also resets the colour: red was 0.25 and is 1 again.
    EXPECT_EQ(1.0f, renderer->GetColor().r);
    EXPECT_EQ(0, native->GetVertexCount());
}

TEST_F(CanvasRendererApiTest, ListsUpToTheLimitAreCopiedAndLongerOnesRefused)
{
    vx::Ref<VE::CanvasRenderer> renderer = MakeRenderer();
    ASSERT_TRUE(renderer);
    vx::Ref<vx::List<VE::UIVertex>> list = vx::New<vx::List<VE::UIVertex>>();
    // Fills the list to exactly the limit, which must still be accepted without a warning. The
    // numbers repeat every 200 vertices to fit the colour byte.
    for (int i = 0; i < VE::CanvasRenderer::kMaxVertices; ++i)
        list->Add(Numbered(i % 200));
    {
        ScopedLogCapture log;
        renderer->SetVertices(list);
        EXPECT_TRUE(log.lines.empty());
    }
    ASSERT_EQ(65535, native->GetVertexCount());
    // Vertex 199 carries x = 199 and y = 398. Vertex 65500 carries red 65500 % 200 = 100, which
    // shows that the far end was copied too.
    EXPECT_EQ(199.0f, native->GetVertexBuffer()[199].position.x);
    EXPECT_EQ(398.0f, native->GetVertexBuffer()[199].position.y);
    EXPECT_EQ(100, native->GetVertexBuffer()[65500].color.r);
    EXPECT_EQ(65535, list->Count());

    // One more vertex makes 65536, the first count over the limit.
    list->Add(Numbered(1));
    ScopedLogCapture log;
    renderer->SetVertices(list);
    ASSERT_EQ(1u, log.lines.size());
    EXPECT_EQ(LogType_Warning, log.lines[0].type);
    EXPECT_NE(std::string::npos,
              log.lines[0].text.find("Number of vertices set exceeds 65535, rendering of this element will be skipped"));
    // A refused list is emptied on the script side as well, and the 65535 vertices set before are
    // dropped from the native renderer. An accepted list keeps its items.
    EXPECT_EQ(0, list->Count());
    EXPECT_EQ(0, native->GetVertexCount());

    // A list of a few, then none.
    list->Add(Numbered(7));
    list->Add(Numbered(8));
    renderer->SetVertices(list);
    ASSERT_EQ(2, native->GetVertexCount());
    EXPECT_EQ(8.0f, native->GetVertexBuffer()[1].position.x);
    // A null list counts as no vertices and clears the two set before.
    renderer->SetVertices(vx::Ref<vx::List<VE::UIVertex>>());
    EXPECT_EQ(0, native->GetVertexCount());

    // A damaged list whose count runs past its item array: cut to the array.
    vx::Ref<vx::Array<VE::UIVertex>> items = vx::New<vx::Array<VE::UIVertex>>(3);
    (*items)[2] = Numbered(9);
    // The count claims 50 items over an array of 3, so the copy has to be bounded by the array.
    // The last slot holds number 9, which shows that all three places are reached.
    list->SetStorage(items, 50);
    renderer->SetVertices(list);
    ASSERT_EQ(3, native->GetVertexCount());
    EXPECT_EQ(9.0f, native->GetVertexBuffer()[2].position.x);
    // With no array at all, the count of 4 must not lead to a read; the result is no vertices.
    list->SetStorage(nullptr, 4);
    renderer->SetVertices(list);
    EXPECT_EQ(0, native->GetVertexCount());
}

TEST_F(CanvasRendererApiTest, ArraysAreCutToTheirLengthAndAnOversizeIsRefused)
{
    vx::Ref<VE::CanvasRenderer> renderer = MakeRenderer();
    ASSERT_TRUE(renderer);
    // Element i holds number i + 1, so the x of the last vertex copied equals the number of
    // vertices copied.
    vx::Ref<vx::Array<VE::UIVertex>> array = vx::New<vx::Array<VE::UIVertex>>(10);
    for (int i = 0; i < 10; ++i)
        (*array)[i] = Numbered(i + 1);
    struct Case
    {
        int32_t size;
        int copied;
        size_t warnings;
    };
    // The copy takes the smaller of the size and the 10 elements, and a negative size counts as 0.
    // The limit applies to the size asked for, not to the array: 70000 is refused with a warning
    // although just 10 elements exist, while 65535 is allowed and cut to 10.
    const Case cases[] = {{20, 10, 0}, {4, 4, 0}, {0, 0, 0}, {-3, 0, 0}, {70000, 0, 1}, {65535, 10, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.size);
        ScopedLogCapture log;
        renderer->SetVertices(array, c.size);
        EXPECT_EQ(c.warnings, log.lines.size());
        // A fatal check, because the index into the vertex buffer below is only valid when the
        // count is right.
        ASSERT_EQ(c.copied, native->GetVertexCount());
        if (c.copied > 0)
        {
            EXPECT_EQ(float(c.copied), native->GetVertexBuffer()[c.copied - 1].position.x);
        }
        // The array keeps its length and contents in each case, even when refused, unlike a
        // refused list.
        EXPECT_EQ(10, array->Length());
        EXPECT_EQ(10.0f, (*array)[9].position.x);
    }
    // The last case left 10 vertices behind, so this shows that a null array clears them whatever
    // size comes with it.
    renderer->SetVertices(vx::Ref<vx::Array<VE::UIVertex>>(), 5);
    EXPECT_EQ(0, native->GetVertexCount());
}

TEST_F(CanvasRendererApiTest, ListsOfAnotherRecordAndDestroyedRenderersRaise)
{
    vx::Ref<VE::CanvasRenderer> renderer = MakeRenderer();
    ASSERT_TRUE(renderer);
    vx::Ref<vx::List<int32_t>> numbers = vx::New<vx::List<int32_t>>();
    numbers->Add(1);
    // The typed SetVertices would not compile with a list of integers, so the internal call is
    // made directly with a plain object. The binding has to check the element type itself, or it
    // would read 4-byte integers as vertices.
    EXPECT_THROW(VX_ICALL("VexelEngine.CanvasRenderer::SetVerticesInternal(System.Object)",
                          decltype(&CanvasRenderer_CUSTOM_SetVerticesInternal))(ScriptingObjectPtr(renderer),
                                                                                ScriptingObjectPtr(numbers)),
                 vx::Exception);
    // The wrapper outlives its native renderer, and a call through it must raise instead of
    // touching the destroyed object. The native member must not be used after this.
    DestroyObjectHighLevel(native);
    EXPECT_THROW(renderer->GetColor(), vx::Exception);
}

class CanvasGroupApiTest : public ScriptBridgeTest
{
protected:
    // Makes a group with the given flags by writing out its stored form, patching the flag bytes
    // and reading the result back.
    vx::Ref<VE::CanvasGroup> MakeGroup(bool interactable, bool blocks, bool ignoreParents)
    {
        Vexel::GameObject& go = *NewObject<Vexel::GameObject>();
        UI::CanvasGroup& group = *NewObject<UI::CanvasGroup>();
        group.Reset();
        go.AddComponentInternal(&group);
        // The flags come from the stored form, as scene data gives them.
        MemoryBinaryWrite writer;
        group.Transfer(writer);
        const uint8_t flags[3] = {uint8_t(interactable), uint8_t(blocks), uint8_t(ignoreParents)};
        // The stored form ends with the three flag bytes and one byte of padding, so the flags
        // start 4 bytes before the end. This holds while they are the last fields transferred; a
        // field stored after them would move the offset.
        std::memcpy(writer.buffer.data() + writer.buffer.size() - 4, flags, sizeof flags);
        MemoryBinaryRead reader(writer.buffer);
        group.Transfer(reader);
        return vx::RefCast<VE::CanvasGroup>(Scripting::ScriptingWrapperFor(&group));
    }
};

TEST_F(CanvasGroupApiTest, FlagsReadThroughAndTheFilterAnswersBlocksRaycastsEverywhere)
{
    struct Case
    {
        bool interactable, blocks, ignoreParents;
    };
    // The combinations differ enough that a getter returning the wrong flag fails in at least one
    // case.
    const Case cases[] = {{true, true, false}, {false, false, true}, {true, false, false}, {false, true, true}};
    // A point far outside and a NaN point would fail any test against a rectangle, so they show
    // that the answer depends on the flag and not on the position.
    const VE::Vector2 points[] = {VE::Vector2(0, 0), VE::Vector2(-1e9f, 5), VE::Vector2(NAN, NAN)};
    for (const Case& c : cases)
    {
        vx::Ref<VE::CanvasGroup> group = MakeGroup(c.interactable, c.blocks, c.ignoreParents);
        ASSERT_TRUE(group);
        EXPECT_EQ(c.interactable, group->get_interactable());
        EXPECT_EQ(c.blocks, group->get_blocksRaycasts());
        EXPECT_EQ(c.ignoreParents, group->get_ignoreParentGroups());
        for (const VE::Vector2& p : points)
        {
            EXPECT_EQ(c.blocks, group->IsRaycastLocationValid(p, nullptr));
            // The second argument makes no difference either: the answer is the same for null and
            // for a component.
            EXPECT_EQ(c.blocks, group->IsRaycastLocationValid(p, vx::Ref<VE::Component>(group)));
        }
    }
}
}  // namespace
