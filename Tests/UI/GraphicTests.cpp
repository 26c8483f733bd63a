// Graphics, the graphic registry, images and raw images over the engine's
// rect transforms, canvases, canvas renderers and canvas groups: the dirty
// protocol and its rebuild, vertex tables against hand values read back from
// the native renderer, cross-fades, and a click through the event layer onto
// a button whose target is a real graphic.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/RectTransform.h"
#include "Tests/Support/FakeNeighbours/MemoryTransferStreams.h"
#include "Tests/UI/NativeGraphicHost.h"
#include "UI/Controls/Button.h"
#include "UI/Controls/Graphic.h"
#include "UI/Controls/GraphicRaycaster.h"
#include "UI/Controls/Image.h"
#include "UI/Controls/LayoutGroup.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Tests/Support/LogCapture.h"

namespace UIEventTests
{
namespace UIC = VexelEngine::UI;

namespace
{
// An image whose drawn sprite is given as its measures.
class MeasuredImage : public UIC::Image
{
    VX_SCRIPT_CLASS(MeasuredImage, UIC::Image)

    UIC::SpriteMeasures measures;
    // The image takes its sprite's numbers from here, so no texture or native sprite is needed.
    // While measures.present is not set the image draws as one without a sprite. Writing to
    // measures marks nothing dirty, which is why the tests call SetVerticesDirty or SetLayoutDirty
    // afterwards.
    UIC::SpriteMeasures OverrideSpriteMeasures() override { return measures; }
    // The serialized sprite's, for the hit test's mapping: the drawn one's
    // unless given apart.
    bool ownSpriteMeasures = false;
    UIC::SpriteMeasures spriteMeasures;
    // Follows measures until ownSpriteMeasures is set, so a test that doesn't care about the
    // difference fills in one set of numbers only.
    UIC::SpriteMeasures SpriteMeasuresOfSprite() override { return ownSpriteMeasures ? spriteMeasures : measures; }
};

class SizedRawImage : public UIC::RawImage
{
    VX_SCRIPT_CLASS(SizedRawImage, UIC::RawImage)

    int32_t width = 0;
    int32_t height = 0;
    // A width of zero stands for an unknown texture size, whatever the height is. Both outputs are
    // written even then.
    bool TextureSize(int32_t& w, int32_t& h) override
    {
        w = width;
        h = height;
        return width != 0;
    }
};

// Counts the vertex callbacks of a graphic; appends a marker quad when
// it modifies vertices.
class VertexFollower : public VE::MonoBehaviour, public UIC::IVertexModifier
{
    VX_SCRIPT_CLASS(VertexFollower, VE::MonoBehaviour)

    int dirtyCalls = 0;
    int modifyCalls = 0;
    size_t sizeSeen = 0;
    // Reached through a delegate that looks the method up by name, so it has to be listed in the
    // class registration below.
    void VerticesDirty() { ++dirtyCalls; }
    // Only the length of the list is recorded and the vertices stay as they came, so a table read
    // back from the renderer shows the graphic's own output.
    void ModifyVertices(std::vector<VE::UIVertex>& verts) override
    {
        ++modifyCalls;
        sizeSeen = verts.size();
    }
};

// Destroys the object's canvas renderer while the graphic rebuilds.
class RendererBreaker : public VE::MonoBehaviour, public UIC::IVertexModifier
{
    VX_SCRIPT_CLASS(RendererBreaker, VE::MonoBehaviour)

    void ModifyVertices(std::vector<VE::UIVertex>&) override
    {
        // Modifiers run after the graphic has made its vertices and before it hands them over, so
        // the renderer disappears in the middle of a rebuild that has already started.
        VE::Object::DestroyImmediate(vx::Ref<VE::Object>(GetComponent<VE::CanvasRenderer>()));
    }
};

class BlockingFilter : public VE::MonoBehaviour, public VE::ICanvasRaycastFilter
{
    VX_SCRIPT_CLASS(BlockingFilter, VE::MonoBehaviour)

    bool valid = false;
    int asked = 0;
    // Refuses the point from the moment it is added, since valid starts out false. The count of
    // questions shows whether a hit test got as far as this object.
    bool IsRaycastLocationValid(VE::Vector2, const ES::EventCameraRef&) override
    {
        ++asked;
        return valid;
    }
};

// A 200 by 100 screen; every camera sees all of it.
class ScreenStandIn final : public UIC::GraphicRaycasterScreen
{
public:
    VE::Vector2 ScreenSize() override { return VE::Vector2(200.0f, 100.0f); }
    // Divides by the same 200 by 100 as ScreenSize, so the two agree: a pointer at x = 200 gives
    // 1, the last value still on the screen, and 201 gives 1.005, which is off it.
    VE::Vector3 ScreenToViewportPoint(const ES::EventCameraRef&, VE::Vector3 p) override
    {
        return VE::Vector3(p.x / 200.0f, p.y / 100.0f, 0.0f);
    }
};

// A plain script object and not a component, so a test creates it with vx::New and binds it to a
// button's click event. What it hears goes into the shared notes, which TakeNotes reads.
class GraphicClickListener : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(GraphicClickListener, vx::ScriptObject)
    void Clicked() { Notes().push_back("clicked"); }
};
}  // namespace

VX_REGISTER_CLASS(MeasuredImage, "UIEventTests", "UILibraryTests.dll") {}
VX_REGISTER_CLASS(SizedRawImage, "UIEventTests", "UILibraryTests.dll") {}
// Methods that tests look up with FindMethod must be named in the registration body. Classes whose
// methods are reached through virtual calls alone get an empty body.
VX_REGISTER_CLASS(VertexFollower, "UIEventTests", "UILibraryTests.dll")
{
    VX_METHOD(VerticesDirty);
}
VX_REGISTER_CLASS(RendererBreaker, "UIEventTests", "UILibraryTests.dll") {}
VX_REGISTER_CLASS(BlockingFilter, "UIEventTests", "UILibraryTests.dll") {}
VX_REGISTER_CLASS(GraphicClickListener, "UIEventTests", "UILibraryTests.dll")
{
    VX_METHOD(Clicked);
}

namespace
{
class UIGraphicTest : public UINativeGraphicTest
{
protected:
    void SetUp() override
    {
        UINativeGraphicTest::SetUp();
        // The raycaster code keeps a plain pointer to this fixture's member, so TearDown has to
        // take it out again before the fixture is destroyed.
        UIC::SetGraphicRaycasterScreen(&screen);
    }
    void TearDown() override
    {
        UIC::SetGraphicRaycasterScreen(nullptr);
        // The list of selectables is static and outlives a test, so buttons made by one test would
        // otherwise still be listed in the next.
        UIC::Selectable::allSelectables().clear();
        UINativeGraphicTest::TearDown();
    }

    // A canvas group whose flags come from the stored form, as scene data
    // gives them.
    UI::CanvasGroup& Group(const vx::Ref<VE::GameObject>& go)
    {
        // The component is added to the engine object behind the script wrapper, because the group
        // is built natively. Reset comes before the add, so that the group holds its default
        // values when the object receives it.
        Vexel::GameObject& native = *static_cast<Vexel::GameObject*>(
            Scripting::GetCachedPtrFromScriptingWrapper(ScriptingObjectPtr(go)));
        UI::CanvasGroup& group = *NewObject<UI::CanvasGroup>();
        group.Reset();
        native.AddComponentInternal(&group);
        StoreGroup(group, 1.0f, true, false);
        return group;
    }
    // Writes the group to memory, overwrites the fields of interest and reads the result back into
    // the same group. This depends on the alpha and the flags being the last eight bytes of the
    // stored form: a field added after them would move the offsets and the patch would land on the
    // wrong data.
    static void StoreGroup(UI::CanvasGroup& group, float alpha, bool blocksRaycasts, bool ignoreParentGroups)
    {
        MemoryBinaryWrite writer;
        group.Transfer(writer);
        const uint8_t flags[3] = {1, uint8_t(blocksRaycasts), uint8_t(ignoreParentGroups)};
        // Counted from the end, bytes 8 to 5 take the alpha as a float and bytes 4 to 2 take the
        // three flags, the first of which is always set here. The very last byte keeps what the
        // writer put there.
        std::memcpy(writer.buffer.data() + writer.buffer.size() - 8, &alpha, sizeof alpha);
        std::memcpy(writer.buffer.data() + writer.buffer.size() - 4, flags, sizeof flags);
        MemoryBinaryRead reader(writer.buffer);
        group.Transfer(reader);
    }

    // "x,y u,v" per vertex, quads split by "|".
    static std::string Table(const std::vector<VE::UIVertex>& vertices)
    {
        std::string text;
        for (size_t i = 0; i < vertices.size(); ++i)
        {
            // A float printed with %g takes at most 12 characters, as in -1.17549e-38, so four of
            // them and their separators fit with room to spare. %g also rounds to six significant
            // digits, which makes the expected tables exact to that precision and no further.
            char item[96];
            std::snprintf(item, sizeof item, "%s%g,%g %g,%g", i == 0 ? "" : i % 4 == 0 ? " | " : " ",
                          vertices[i].position.x, vertices[i].position.y, vertices[i].uv0.x, vertices[i].uv0.y);
            text += item;
        }
        return text;
    }
    // Keeps the list's own order, since the registry test checks how removal reorders it.
    static std::string Names(const UIC::GraphicRegistry::GraphicList& list)
    {
        std::string text;
        for (int32_t i = 0; i < list.Count(); ++i)
            text += (i ? "," : "") + list[i]->get_gameObject()->get_name().ToUTF8();
        return text;
    }

    // A graphic at (x, y) whose rectangle spans half to either side; later
    // siblings draw over earlier ones.
    vx::Ref<UIC::Image> Placed(const char* name, float x, float y, float half)
    {
        GraphicHost host;
        vx::Ref<UIC::Image> image = MakeGraphic<UIC::Image>(name, &host);
        // The position is the rectangle's centre: Placed("Back", 50, 50, 20) covers x from 30 to
        // 70. Two graphics overlap where these spans do, and the hit expectations are built on
        // that.
        image->get_transform()->set_position(VE::Vector3(x, y, 0.0f));
        host.SetRect(VE::Rect(-half, -half, 2.0f * half, 2.0f * half));
        return image;
    }
    std::string Hits(const vx::Ref<UIC::GraphicRaycaster>& caster, float x, float y)
    {
        vx::Ref<ES::PointerEventData> data = vx::New<ES::PointerEventData>(vx::Ref<ES::EventSystem>());
        data->position = VE::Vector2(x, y);
        // The raycaster has to append and to number its hits from the current length of the list.
        // With one entry already present the first hit is #1; a raycaster that cleared the list or
        // counted from zero would change the text.
        std::vector<ES::RaycastResult> results(1);  // one result already there
        caster->Raycast(data, results);
        std::string text;
        for (size_t i = 1; i < results.size(); ++i)
        {
            char item[96];
            std::snprintf(item, sizeof item, "%s%s #%g d%g", i == 1 ? "" : ", ",
                          results[i].m_GameObject->get_name().ToUTF8().c_str(), results[i].index, results[i].distance);
            text += item;
        }
        return text;
    }

    // A row of two measured images, 64 by 32 and 20 by 40, spaced 5 and
    // not expanded, laid out once.
    struct ImageRow
    {
        // The hosts give access to the native rect transforms, where the layout writes its sizes.
        // The images are kept so that a test can change their measures and lay the row out again.
        GraphicHost first, second;
        vx::Ref<MeasuredImage> a, b;
        vx::Ref<UIC::HorizontalLayoutGroup> layout;
    };
    ImageRow MakeImageRow()
    {
        ImageRow made;
        vx::Ref<VE::GameObject> row = Node("Row", canvasObject);
        // With 100 reference pixels the images have 1 pixel per unit, so a sprite's pixel size is
        // also its preferred size: the row prefers 64 + 5 + 20 = 89 by the larger height, 40.
        canvas->set_referencePixelsPerUnit(100.0f);
        made.a = MakeGraphic<MeasuredImage>("A", &made.first, row);
        made.b = MakeGraphic<MeasuredImage>("B", &made.second, row);
        made.a->measures.present = made.b->measures.present = true;
        made.a->measures.rect = VE::Rect(0, 0, 64, 32);
        made.b->measures.rect = VE::Rect(0, 0, 20, 40);
        made.layout = row->AddComponent<UIC::HorizontalLayoutGroup>();
        made.layout->set_spacing(5);
        // With expansion on, spare room in the row would be shared out among the images and their
        // sizes would no longer equal their sprites'.
        made.layout->set_childForceExpandWidth(false);
        made.layout->set_childForceExpandHeight(false);
        Render();
        return made;
    }

    // Must live as long as it is installed as the raycaster's screen, which is from SetUp to
    // TearDown.
    ScreenStandIn screen;
};

// The three graphics cover x from 30 to 70, 35 to 75 and 40 to 80. At 52 all of them are hit, the
// last sibling first; at 33 only the first one is reached, and 150 lies outside them all.
TEST_F(UIGraphicTest, TheRaycasterListsHitsFrontFirst)
{
    vx::Ref<UIC::GraphicRaycaster> caster = canvasObject->AddComponent<UIC::GraphicRaycaster>();
    Placed("Back", 50.0f, 50.0f, 20.0f);
    Placed("Middle", 55.0f, 50.0f, 20.0f);
    Placed("Front", 60.0f, 50.0f, 20.0f);
    UpdateCanvas();
    // Not drawn by the canvas yet.
    vx::Ref<UIC::Image> undrawn = Placed("Undrawn", 50.0f, 50.0f, 20.0f);
    // The undrawn image covers this point as well, but it was placed after the canvas update and
    // has no place in the drawing order yet, so it must not be listed.
    EXPECT_EQ("Front #1 d0, Middle #2 d0, Back #3 d0", Hits(caster, 52.0f, 50.0f));
    EXPECT_EQ("Back #1 d0", Hits(caster, 33.0f, 50.0f));
    EXPECT_EQ("", Hits(caster, 150.0f, 50.0f));

    // Turned away: dropped unless reversed graphics are allowed.
    undrawn->set_enabled(false);
    vx::Ref<UIC::Image> edge = Placed("Edge", 195.0f, 50.0f, 10.0f);
    UpdateCanvas();
    // The graphic reaches from 185 to 205, beyond the screen's edge at 200. The miss at 201
    // therefore comes from the screen check and not from the rectangle.
    EXPECT_EQ("Edge #1 d0", Hits(caster, 200.0f, 50.0f));  // the screen's last column still hits
    EXPECT_EQ("", Hits(caster, 201.0f, 50.0f));            // beyond the screen: nothing
    // Half a turn about the vertical axis through its centre leaves the rectangle covering the
    // same points, so the direction it faces is the only thing that can drop it.
    edge->get_transform()->set_eulerAngles(VE::Vector3(0.0f, 180.0f, 0.0f));
    EXPECT_EQ("", Hits(caster, 195.0f, 50.0f));
    caster->set_ignoreReversedGraphics(false);
    EXPECT_EQ("Edge #1 d0", Hits(caster, 195.0f, 50.0f));

    // A filter on the way up refuses the point.
    edge->get_gameObject()->AddComponent<BlockingFilter>();
    EXPECT_EQ("", Hits(caster, 195.0f, 50.0f));

    // No screen to place the pointer on: nothing.
    UIC::SetGraphicRaycasterScreen(nullptr);
    // Three graphics lie under this point, so an empty answer can come only from the missing
    // screen.
    EXPECT_EQ("", Hits(caster, 52.0f, 50.0f));
}

// Distances are measured along the camera's ray, which starts at z = -10 while the graphic lies at
// 0. A collider at z = -5 is 5 away and blocks the graphic at 10, one at 0 ties with it and still
// blocks, and one at 1 is 11 away and lets the hit through.
TEST_F(UIGraphicTest, PhysicsInFrontOfAWorldCanvasBlocksItsGraphics)
{
    MakeEventSystem<ES::StandaloneInputModule>();
    vx::Ref<UIC::GraphicRaycaster> caster = canvasObject->AddComponent<UIC::GraphicRaycaster>();
    nativeCanvas->SetStoredRenderMode(UI::Canvas::kWorldSpace);
    cameras.main = camera;  // a world canvas without its own camera sees through the main one
    Placed("G", 50.0f, 50.0f, 20.0f);
    UpdateCanvas();
    EXPECT_TRUE(ES::EventCameraRef(camera) == caster->get_eventCamera());
    EXPECT_EQ("G #1 d10", Hits(caster, 50.0f, 50.0f));  // the camera's ray starts 10 in front

    vx::Ref<VE::GameObject> wall = Make("Wall");
    Place(wall, 50.0f, 50.0f, -5.0f, 5.0f);
    EXPECT_EQ("G #1 d10", Hits(caster, 50.0f, 50.0f));  // blocking off
    // Colliders are ignored until a blocking mode is chosen: the same wall in the same place made
    // no difference one line earlier.
    caster->set_blockingObjects(UIC::BlockingObjects::ThreeD);
    EXPECT_EQ("", Hits(caster, 50.0f, 50.0f));
    // The wall's collider is the last one in the list, and the later steps move it in place.
    // Placing another object between these lines would make back() refer to that one instead.
    physics.colliders.back().z = 0.0f;  // at the graphic's distance: blocked too
    EXPECT_EQ("", Hits(caster, 50.0f, 50.0f));
    physics.colliders.back().z = 1.0f;  // behind it
    EXPECT_EQ("G #1 d10", Hits(caster, 50.0f, 50.0f));

    // An overlay canvas is never blocked and measures no distance.
    physics.colliders.back().z = -5.0f;
    // The collider has just been moved in front again, so the hit shows that the render mode turns
    // blocking off, not the wall's position.
    nativeCanvas->SetStoredRenderMode(UI::Canvas::kScreenSpaceOverlay);
    EXPECT_EQ("G #1 d0", Hits(caster, 50.0f, 50.0f));
    // A camera canvas without its camera has no event camera.
    nativeCanvas->SetStoredRenderMode(UI::Canvas::kScreenSpaceCamera);
    EXPECT_TRUE(caster->get_eventCamera().IsNull());
    // Without an event camera the canvas is treated like an overlay: the distance is 0 and the
    // collider, still in front, does not block.
    EXPECT_EQ("G #1 d0", Hits(caster, 50.0f, 50.0f));
}

// The button covers x from 30 to 50 and the graphic behind it 10 to 70. A press and release at 40
// reaches the button first; at 60 only the graphic behind is hit, and that one has no click
// handler.
TEST_F(UIGraphicTest, AClickThroughTheGraphicRaycaster)
{
    MakeEventSystem<ES::StandaloneInputModule>();
    canvasObject->AddComponent<UIC::GraphicRaycaster>();
    Placed("Under", 40.0f, 30.0f, 30.0f);  // drawn first: behind the button
    vx::Ref<UIC::Image> image = Placed("Button", 40.0f, 30.0f, 10.0f);
    Render();
    UpdateCanvas();
    vx::Ref<UIC::Button> button = image->get_gameObject()->AddComponent<UIC::Button>();
    button->set_targetGraphic(image);
    vx::Ref<GraphicClickListener> listener = vx::New<GraphicClickListener>();
    vx::Ref<UIC::ButtonClickedEvent> onClick = button->get_onClick();
    onClick->AddCall(onClick->GetDelegate(vx::Ref<vx::ScriptObject>(listener),
                                          GraphicClickListener::StaticScriptClass().FindMethod("Clicked", 0)));
    // The module needs frames with a moving mouse before a press counts: the first activates it,
    // the second creates the pointer and the third puts the pointer over the button.
    for (float x : {39.0f, 39.5f, 40.0f})
    {
        input.mouse = VE::Vector2(x, 30.0f);
        Frame();
    }
    // Press and release are given a frame each, so the module sees the button go down and come up
    // on the same object, which is what makes a click.
    input.Press(0);
    Frame();
    input.Release(0);
    Frame();
    EXPECT_EQ("clicked", TakeNotes());
    // Outside the button but over the graphic behind it: no click.
    input.mouse = VE::Vector2(60.0f, 30.0f);
    Frame();
    input.Press(0);
    Frame();
    input.Release(0);
    Frame();
    // The first TakeNotes emptied the notes, so an empty answer here means that the second press
    // and release added none.
    EXPECT_EQ("", TakeNotes());
}

// A colour change only marks the graphic; vertices and material reach the renderer when the
// rebuild runs in Render. Two changes before it cost one rebuild, and the later colour, blue, is
// the one in the vertices.
TEST_F(UIGraphicTest, TheDefaultQuadInTheGraphicsColourAfterOneDeferredRebuild)
{
    GraphicHost host;
    vx::Ref<UIC::Graphic> graphic = MakeGraphic<UIC::Graphic>("G", &host);
    vx::Ref<VertexFollower> follower = graphic->get_gameObject()->AddComponent<VertexFollower>();
    graphic->set_color(VE::Color(1.0f, 0.0f, 0.0f, 1.0f));
    graphic->set_color(VE::Color(0.0f, 0.0f, 1.0f, 1.0f));
    EXPECT_EQ(0, host.renderer->GetVertexCount());  // nothing at once
    EXPECT_EQ(0, host.renderer->GetMaterialID());
    EXPECT_TRUE(graphic->vertsDirty());
    Render();
    EXPECT_EQ(1, follower->modifyCalls);  // changes coalesced
    // No material of its own: the canvas's default one, with the white texture.
    ASSERT_TRUE(UIC::Graphic::get_defaultGraphicMaterial());
    EXPECT_EQ(UIC::Graphic::get_defaultGraphicMaterial()->GetInstanceID(), host.renderer->GetMaterialID());
    EXPECT_FALSE(graphic->vertsDirty());
    // Corners go bottom left, top left, top right, bottom right. The other tables in this file
    // list each quad in the same order, so a changed winding would show up in all of them.
    EXPECT_EQ("-50,-25 0,0 -50,25 0,1 50,25 1,1 50,-25 1,0", Table(host.Vertices()));
    for (const VE::UIVertex& v : host.Vertices())
    {
        EXPECT_EQ(0, v.color.r);
        EXPECT_EQ(255, v.color.b);
        EXPECT_EQ(-1.0f, v.normal.z);
        EXPECT_EQ(-1.0f, v.tangent.w);
    }
    Render();  // a rerun without a change rebuilds nothing
    EXPECT_EQ(1, follower->modifyCalls);

    // A pixel-perfect canvas snaps the rectangle first.
    host.SetRect(VE::Rect(-10.4f, -5.6f, 20.2f, 10.0f));
    nativeCanvas->SetPixelPerfectFlag(true);
    graphic->SetVerticesDirty();
    Render();
    // The left and bottom edges, -10.4 and -5.6, go to -10 and -6. The right edge, -10.4 + 20.2 =
    // 9.8, goes to 10 and the top, -5.6 + 10 = 4.4, goes to 4. The texture coordinates still run
    // from 0 to 1.
    EXPECT_EQ("-10,-6 0,0 -10,4 0,1 10,4 1,1 10,-6 1,0", Table(host.Vertices()));
}

// A setter compares before it marks: white on a white graphic raises neither the flag nor the
// callback. An inactive graphic stores the new value but queues no rebuild, so enabling it has to
// mark everything or the stored colour would not be drawn.
TEST_F(UIGraphicTest, UnchangedValuesAndInactiveGraphicsQueueNothing)
{
    GraphicHost host;
    vx::Ref<UIC::Graphic> graphic = MakeGraphic<UIC::Graphic>("G", &host);
    Render();
    vx::Ref<VertexFollower> follower = graphic->get_gameObject()->AddComponent<VertexFollower>();
    // The dirty callback fires when the graphic is marked, while ModifyVertices runs at the
    // rebuild. The follower counts the two apart, so a test can tell a mark from the work it leads
    // to.
    graphic->RegisterDirtyVerticesCallback(vx::New<VE::Events::VexelAction<>>(
        vx::Ref<vx::ScriptObject>(follower), VertexFollower::StaticScriptClass().FindMethod("VerticesDirty", 0)));
    graphic->set_color(VE::Color(1.0f, 1.0f, 1.0f, 1.0f));  // the colour it has
    EXPECT_FALSE(graphic->vertsDirty());
    EXPECT_EQ(0, follower->dirtyCalls);
    graphic->set_color(VE::Color(0.5f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(1, follower->dirtyCalls);
    Render();

    EXPECT_EQ(4, host.renderer->GetVertexCount());
    graphic->set_enabled(false);
    // Disabling clears the native renderer at once, without waiting for a Render; otherwise the
    // last quad would stay on the screen.
    EXPECT_EQ(0, host.renderer->GetVertexCount());  // cleared
    graphic->set_color(VE::Color(0.25f, 1.0f, 1.0f, 1.0f));
    EXPECT_FALSE(graphic->vertsDirty());
    // Neither disabling nor the colour change made while disabled has called back, so the count is
    // still that of the single change to 0.5.
    EXPECT_EQ(1, follower->dirtyCalls);
    const int before = follower->modifyCalls;
    graphic->set_enabled(true);  // everything again
    Render();
    EXPECT_EQ(before + 1, follower->modifyCalls);
    // The expected byte goes through the same Color32 conversion as the vertices, so the check
    // doesn't depend on how 0.25 * 255 is rounded.
    EXPECT_EQ(VE::Color32(VE::Color(0.25f, 1.0f, 1.0f, 1.0f)).r, host.Vertices()[0].color.r);
}

TEST_F(UIGraphicTest, ANegativeOrNaNSizeHandsAnEmptyListButModifiersStillRun)
{
    GraphicHost host;
    vx::Ref<UIC::Graphic> graphic = MakeGraphic<UIC::Graphic>("G", &host);
    vx::Ref<VertexFollower> follower = graphic->get_gameObject()->AddComponent<VertexFollower>();
    Render();
    EXPECT_EQ(4u, host.Vertices().size());
    EXPECT_EQ(4u, follower->sizeSeen);
    // NaN compares false with everything, so a check written as width < 0 would let it through and
    // put NaN into the positions. Both widths have to be turned away.
    for (float width : {-1.0f, std::nanf("")})
    {
        host.SetRect(VE::Rect(0.0f, 0.0f, width, 10.0f));
        graphic->SetVerticesDirty();
        const int calls = follower->modifyCalls;
        Render();
        EXPECT_TRUE(host.Vertices().empty()) << width;
        EXPECT_EQ(calls + 1, follower->modifyCalls);
        // After the first width sizeSeen is already 0, so this line alone would not prove a second
        // run; the call count above does that.
        EXPECT_EQ(0u, follower->sizeSeen);
    }
}

// The graphic must look its renderer up again instead of using one it fetched before the modifiers
// ran. While there is none, the rebuild hands over nothing, the depth reads -1 and a cross-fade
// has no effect.
TEST_F(UIGraphicTest, ARendererDestroyedDuringTheRebuildIsLeftAloneAndFetchedAgain)
{
    GraphicHost host;
    vx::Ref<UIC::Graphic> graphic = MakeGraphic<UIC::Graphic>("G", &host);
    Render();
    ASSERT_TRUE(graphic->get_canvasRenderer());
    vx::Ref<RendererBreaker> breaker = graphic->get_gameObject()->AddComponent<RendererBreaker>();
    // Marks the vertices and the material together, so both hand-overs meet the missing renderer
    // in one rebuild.
    graphic->SetAllDirty();
    Render();  // the vertices and the material have nowhere to go: nothing raised
    EXPECT_FALSE(graphic->get_canvasRenderer());
    EXPECT_EQ(-1, graphic->get_depth());
    graphic->CrossFadeAlpha(0.5f, 0.0f, true);
    EXPECT_FALSE(graphic->vertsDirty());

    // A new renderer on the object is found at the next rebuild.
    VE::Object::DestroyImmediate(vx::Ref<VE::Object>(breaker));
    UI::CanvasRenderer* fresh = NewObject<UI::CanvasRenderer>();
    // The breaker was removed first because it would destroy this new renderer too, at the very
    // next rebuild.
    static_cast<Vexel::GameObject*>(Scripting::GetCachedPtrFromScriptingWrapper(ScriptingObjectPtr(graphic->get_gameObject())))
        ->AddComponentInternal(fresh);
    graphic->SetVerticesDirty();
    Render();
    EXPECT_EQ(4, fresh->GetVertexCount());
}

// Removing an entry moves the last one into its slot, so order is not kept: taking A out of A,B,C
// gives C,B, and taking B out of C,B,A gives C,A. Enabling appends at the end. The list must
// therefore not be read as drawing order.
TEST_F(UIGraphicTest, TheRegistryFollowsEnablingAndParents)
{
    vx::Ref<UIC::Graphic> a = MakeGraphic<UIC::Graphic>("A");
    vx::Ref<UIC::Graphic> b = MakeGraphic<UIC::Graphic>("B");
    vx::Ref<UIC::Graphic> c = MakeGraphic<UIC::Graphic>("C");
    EXPECT_EQ("A,B,C", Names(UIC::GraphicRegistry::GetGraphicsForCanvas(canvas)));
    a->set_enabled(false);
    EXPECT_EQ("C,B", Names(UIC::GraphicRegistry::GetGraphicsForCanvas(canvas)));
    a->set_enabled(true);
    a->set_enabled(false);
    a->set_enabled(true);
    EXPECT_EQ("C,B,A", Names(UIC::GraphicRegistry::GetGraphicsForCanvas(canvas)));

    // Under another canvas: out of the first before the move, into the second after.
    vx::Ref<VE::GameObject> otherObject = MakeCanvas("Other");
    vx::Ref<VE::Canvas> other = otherObject->GetComponent<VE::Canvas>();
    // The callbacks are called by hand around the move, and their order matters: the first takes
    // the graphic off the canvas it is still under, the second finds the new canvas from the new
    // parent. After the move the old canvas could no longer be found by climbing.
    b->OnBeforeTransformParentChanged();
    EXPECT_EQ("C,A", Names(UIC::GraphicRegistry::GetGraphicsForCanvas(canvas)));
    b->get_transform()->SetParent(otherObject->get_transform());
    b->OnTransformParentChanged();
    EXPECT_EQ("B", Names(UIC::GraphicRegistry::GetGraphicsForCanvas(other)));
    EXPECT_TRUE(b->vertsDirty());
    EXPECT_TRUE(b->materialDirty());

    // Canvases that never had a graphic share one empty list; null is ignored.
    vx::Ref<VE::Canvas> none1 = MakeCanvas("N1")->GetComponent<VE::Canvas>();
    vx::Ref<VE::Canvas> none2 = MakeCanvas("N2")->GetComponent<VE::Canvas>();
    // The addresses are compared, not the contents: asking about a canvas without graphics creates
    // no list for it. As the empty list is shared, a caller must not add to it.
    EXPECT_EQ(&UIC::GraphicRegistry::GetGraphicsForCanvas(none1), &UIC::GraphicRegistry::GetGraphicsForCanvas(none2));
    EXPECT_EQ(0, UIC::GraphicRegistry::GetGraphicsForCanvas(none1).Count());
    UIC::GraphicRegistry::RegisterGraphicForCanvas(nullptr, a);
    UIC::GraphicRegistry::UnregisterGraphicForCanvas(nullptr, a);
    // Disabling takes each graphic out of its canvas's list, so the static registry is left
    // without entries from this test.
    a->set_enabled(false);
    b->set_enabled(false);
    c->set_enabled(false);
}

// The chain from the top is a group, a filter, a group and then the graphic. The hit test climbs
// it from the graphic and fails at the first refusal that counts.
TEST_F(UIGraphicTest, TheHitTestClimbsFiltersAndCanvasGroups)
{
    vx::Ref<VE::GameObject> outer = Node("Outer", canvasObject);
    UI::CanvasGroup& outerGroup = Group(outer);
    vx::Ref<VE::GameObject> mask = Node("Mask", outer);
    vx::Ref<BlockingFilter> maskFilter = mask->AddComponent<BlockingFilter>();
    vx::Ref<VE::GameObject> inner = Node("Inner", mask);
    UI::CanvasGroup& innerGroup = Group(inner);
    vx::Ref<UIC::Graphic> graphic = MakeGraphic<UIC::Graphic>("G", nullptr, inner);
    const VE::Vector2 at(0.0f, 0.0f);

    EXPECT_FALSE(graphic->Raycast(at, nullptr));  // the mask says no
    EXPECT_EQ(1, maskFilter->asked);
    maskFilter->valid = true;
    EXPECT_TRUE(graphic->Raycast(at, nullptr));
    // A group that lets rays through hides what is below it.
    StoreGroup(outerGroup, 1.0f, false, false);
    EXPECT_FALSE(graphic->Raycast(at, nullptr));
    // A group ignoring its parents hides the group above it, but other
    // filters above are still asked.
    StoreGroup(innerGroup, 1.0f, true, true);
    // The outer group still refuses, but the inner one ends the influence of groups above it. The
    // mask between them is a filter of another kind, so it is asked all the same, as the next step
    // shows.
    EXPECT_TRUE(graphic->Raycast(at, nullptr));
    maskFilter->valid = false;
    EXPECT_FALSE(graphic->Raycast(at, nullptr));
    // The ignoring group itself still answers.
    maskFilter->valid = true;
    StoreGroup(innerGroup, 1.0f, false, true);
    // The mask agrees and the outer group is ignored, which leaves the inner group's own flag as
    // the only possible cause of the refusal.
    EXPECT_FALSE(graphic->Raycast(at, nullptr));
}

// A duration of 0 applies the target at once, so no frame has to pass. The last two arguments
// choose whether alpha and the colour channels take part; a channel left out keeps what the
// renderer has, as with the alpha of 0.5 after a fade whose target alpha is 0.
TEST_F(UIGraphicTest, CrossFadesChangeOnlyTheRenderersColour)
{
    GraphicHost host;
    vx::Ref<UIC::Graphic> graphic = MakeGraphic<UIC::Graphic>("G", &host);
    Render();
    graphic->CrossFadeColor(VE::Color(0.0f, 0.0f, 0.0f, 0.0f), 0.0f, true, false, false);
    EXPECT_EQ(1.0f, host.Color().r);  // neither channel set: nothing
    graphic->CrossFadeAlpha(0.5f, 0.0f, true);
    EXPECT_EQ(1.0f, host.Color().r);
    EXPECT_EQ(1.0f, host.Color().g);
    EXPECT_EQ(0.5f, host.Color().a);
    graphic->CrossFadeColor(VE::Color(0.25f, 0.5f, 0.75f, 0.0f), 0.0f, true, false);
    EXPECT_EQ(0.25f, host.Color().r);
    EXPECT_EQ(0.75f, host.Color().b);
    EXPECT_EQ(0.5f, host.Color().a);  // alpha kept
    EXPECT_EQ(1.0f, graphic->get_color().r);  // the graphic's own colour untouched
    // The fade goes straight to the renderer, so it costs no rebuild of the vertices.
    EXPECT_FALSE(graphic->vertsDirty());
}

TEST_F(UIGraphicTest, SimpleImagesWithoutASpriteWithPaddingAndWithPreservedAspect)
{
    GraphicHost host;
    vx::Ref<MeasuredImage> image = MakeGraphic<MeasuredImage>("I", &host);
    EXPECT_EQ(UIC::ImageType::Simple, image->get_type());
    EXPECT_TRUE(image->get_fillCenter());
    EXPECT_EQ(UIC::ImageFillMethod::Radial360, image->get_fillMethod());
    EXPECT_EQ(1.0f, image->get_fillAmount());
    EXPECT_EQ(1.0f, image->get_pixelsPerUnit());
    Render();
    EXPECT_EQ("-50,-25 0,0 -50,25 0,1 50,25 1,1 50,-25 1,0", Table(host.Vertices()));

    struct Case
    {
        const char* name;
        VE::Rect rect;
        VE::Vector2 pivot;
        VE::Rect spriteRect;
        VE::Vector4 padding;
        bool preserve;
        const char* table;
    };
    // Padding is scaled by rectangle over sprite: 8 of 64 pixels on a width of 64 moves the left
    // edge to 8. For the aspect, a 200 by 100 sprite on 100 by 100 keeps the width and gets height
    // 50, and the pivot shares out the spare 50: pivot 0.5 starts 25 up, at -25, and pivot 0
    // starts at the bottom edge.
    const Case cases[] = {
        {"whole", VE::Rect(0, 0, 40, 20), VE::Vector2(0.0f, 0.0f), VE::Rect(0, 0, 64, 32), VE::Vector4(0, 0, 0, 0),
         false, "0,0 0.25,0.5 0,20 0.25,1 40,20 0.75,1 40,0 0.75,0.5"},
        {"left padding an eighth", VE::Rect(0, 0, 64, 10), VE::Vector2(0.0f, 0.0f), VE::Rect(0, 0, 64, 32),
         VE::Vector4(8, 0, 0, 0), false, "8,0 0.25,0.5 8,10 0.25,1 64,10 0.75,1 64,0 0.75,0.5"},
        {"aspect centred", VE::Rect(-50, -50, 100, 100), VE::Vector2(0.5f, 0.5f), VE::Rect(0, 0, 200, 100),
         VE::Vector4(0, 0, 0, 0), true, "-50,-25 0.25,0.5 -50,25 0.25,1 50,25 0.75,1 50,-25 0.75,0.5"},
        {"aspect at the bottom", VE::Rect(-50, 0, 100, 100), VE::Vector2(0.5f, 0.0f), VE::Rect(0, 0, 200, 100),
         VE::Vector4(0, 0, 0, 0), true, "-50,0 0.25,0.5 -50,50 0.25,1 50,50 0.75,1 50,0 0.75,0.5"},
        {"aspect too wide", VE::Rect(0, -50, 100, 100), VE::Vector2(0.0f, 0.5f), VE::Rect(0, 0, 50, 100),
         VE::Vector4(0, 0, 0, 0), true, "0,-50 0.25,0.5 0,50 0.25,1 50,50 0.75,1 50,-50 0.75,0.5"},
    };
    for (const Case& c : cases)
    {
        host.SetRect(c.rect, c.pivot);
        image->measures.present = true;
        image->measures.rect = c.spriteRect;
        image->measures.padding = c.padding;
        image->measures.outerUV = VE::Vector4(0.25f, 0.5f, 0.75f, 1.0f);
        // Setting the opposite value first makes the second call a real change in every case,
        // whatever the case before it left behind.
        image->set_preserveAspect(!c.preserve);
        image->set_preserveAspect(c.preserve);
        image->SetVerticesDirty();
        Render();
        EXPECT_EQ(c.table, Table(host.Vertices())) << c.name;
    }
}

// A sliced image is cut into three columns of three quads, listed column by column from the left
// and from bottom to top within each. Border vectors are ordered left, bottom, right, top.
TEST_F(UIGraphicTest, SlicedImagesAsVertexTables)
{
    GraphicHost host;
    vx::Ref<MeasuredImage> image = MakeGraphic<MeasuredImage>("I", &host);
    image->set_type(UIC::ImageType::Sliced);
    image->measures.present = true;
    image->measures.rect = VE::Rect(0, 0, 100, 100);
    image->measures.outerUV = VE::Vector4(0.0f, 0.0f, 1.0f, 1.0f);
    image->measures.innerUV = VE::Vector4(0.25f, 0.25f, 0.75f, 0.75f);
    canvas->set_referencePixelsPerUnit(100.0f);  // pixels per unit 1

    // Without a border: one simple quad, aspect not kept.
    image->set_preserveAspect(true);
    host.SetRect(VE::Rect(0, 0, 40, 10));
    Render();
    EXPECT_EQ("0,0 0,0 0,10 0,1 40,10 1,1 40,0 1,0", Table(host.Vertices()));

    // Left and right borders 30 and 10 on a 40 wide image; top and bottom 2.
    image->measures.border = VE::Vector4(30, 2, 10, 2);
    image->SetVerticesDirty();
    Render();
    // The borders of 30 and 10 use up the width of 40 exactly, so the middle column has no width.
    // Its three quads are written all the same: nine quads of four vertices make 36.
    ASSERT_EQ(36u, host.Vertices().size());
    EXPECT_EQ("0,0 0,0 0,2 0,0.25 30,2 0.25,0.25 30,0 0.25,0 | "
              "0,2 0,0.25 0,8 0,0.75 30,8 0.25,0.75 30,2 0.25,0.25 | "
              "0,8 0,0.75 0,10 0,1 30,10 0.25,1 30,8 0.25,0.75 | "
              "30,0 0.25,0 30,2 0.25,0.25 30,2 0.75,0.25 30,0 0.75,0 | "
              "30,2 0.25,0.25 30,8 0.25,0.75 30,8 0.75,0.75 30,2 0.75,0.25 | "
              "30,8 0.25,0.75 30,10 0.25,1 30,10 0.75,1 30,8 0.75,0.75 | "
              "30,0 0.75,0 30,2 0.75,0.25 40,2 1,0.25 40,0 1,0 | "
              "30,2 0.75,0.25 30,8 0.75,0.75 40,8 1,0.75 40,2 1,0.25 | "
              "30,8 0.75,0.75 30,10 0.75,1 40,10 1,1 40,8 1,0.75",
              Table(host.Vertices()));

    // 20 wide: the borders shrink to 15 and 5; no centre: 8 quads, the
    // middle of the middle column missing.
    host.SetRect(VE::Rect(0, 0, 20, 10));
    image->set_fillCenter(false);
    Render();
    // 30 + 10 is twice the width of 20, so both are halved. Each axis is scaled on its own: 2 + 2
    // fits into the height of 10 and stays as it is. Vertices 12 to 15 are the middle column's
    // bottom quad, and without a centre the top quad follows at 16 instead of 20.
    ASSERT_EQ(32u, host.Vertices().size());
    EXPECT_EQ(15.0f, host.Vertices()[10].position.x);  // first column's right edge
    EXPECT_EQ(15.0f, host.Vertices()[12].position.x);  // middle column, bottom
    EXPECT_EQ(2.0f, host.Vertices()[13].position.y);
    EXPECT_EQ(8.0f, host.Vertices()[16].position.y);   // then straight to the top quad
    EXPECT_EQ(10.0f, host.Vertices()[17].position.y);
    EXPECT_EQ(15.0f, host.Vertices()[28].position.x);
    EXPECT_EQ(20.0f, host.Vertices()[31].position.x);

    // Borders larger than a zero-size rectangle meet at its corner, no NaN.
    const VE::Vector4 zero = UIC::Image::GetAdjustedBorders(VE::Vector4(30, 0, 10, 0), VE::Rect(0, 0, 0, 0));
    // Across, 30 + 10 exceeds a width of 0 and is scaled by 0 / 40, giving 0. Upwards, both
    // borders and the height are 0, and a plain division would be 0 / 0; the result must still be
    // 0, or NaN would reach the vertices.
    EXPECT_EQ(0.0f, zero.x);
    EXPECT_EQ(0.0f, zero.y);
    EXPECT_EQ(0.0f, zero.z);
}

TEST_F(UIGraphicTest, FilledImagesAsVertexTables)
{
    GraphicHost host;
    vx::Ref<MeasuredImage> image = MakeGraphic<MeasuredImage>("I", &host);
    image->set_type(UIC::ImageType::Filled);
    image->measures.present = true;
    image->measures.rect = VE::Rect(0, 0, 100, 100);
    image->measures.outerUV = VE::Vector4(0.0f, 0.0f, 1.0f, 1.0f);

    struct Case
    {
        const char* name;
        UIC::ImageFillMethod method;
        int32_t origin;
        bool clockwise;
        float amount;
        VE::Rect rect;
        const char* table;
    };
    const VE::Rect wide(0, 0, 100, 50), square(0, 0, 100, 100);
    // Amounts are fractions of the whole shape. A quarter fill of 0.5 turns 45 degrees and cuts
    // along the diagonal, so two corners of the quad fall together and leave a triangle. In a full
    // circle, 0.5 fills two of the four quadrants, and 0.125 is half of one quadrant, cut from the
    // centre at 50,50. An amount of 0.0005 already counts as nothing and a radial 0.9995 as full.
    const Case cases[] = {
        {"left", UIC::ImageFillMethod::Horizontal, 0, true, 0.25f, wide,
         "0,0 0,0 0,50 0,1 25,50 0.25,1 25,0 0.25,0"},
        {"right", UIC::ImageFillMethod::Horizontal, 1, true, 0.25f, wide,
         "75,0 0.75,0 75,50 0.75,1 100,50 1,1 100,0 1,0"},
        {"top", UIC::ImageFillMethod::Vertical, 1, true, 0.5f, wide, "0,25 0,0.5 0,50 0,1 100,50 1,1 100,25 1,0.5"},
        {"almost none", UIC::ImageFillMethod::Horizontal, 0, true, 0.0005f, wide, ""},
        {"quarter clockwise", UIC::ImageFillMethod::Radial90, 0, true, 0.5f, square,
         "0,0 0,0 0,100 0,1 100,100 1,1 100,100 1,1"},
        {"quarter counter-clockwise", UIC::ImageFillMethod::Radial90, 0, false, 0.5f, square,
         "0,0 0,0 100,100 1,1 100,100 1,1 100,0 1,0"},
        {"quarter nearly full, counter-clockwise", UIC::ImageFillMethod::Radial90, 0, false, 0.9995f, square,
         "0,0 0,0 0,100 0,1 100,100 1,1 100,0 1,0"},
        {"half circle", UIC::ImageFillMethod::Radial180, 0, true, 0.5f, square,
         "0,0 0,0 0,100 0,1 50,100 0.5,1 50,0 0.5,0"},
        {"full circle half", UIC::ImageFillMethod::Radial360, 0, true, 0.5f, square,
         "0,0 0,0 0,50 0,0.5 50,50 0.5,0.5 50,0 0.5,0 | 0,50 0,0.5 0,100 0,1 50,100 0.5,1 50,50 0.5,0.5"},
        {"full circle eighth", UIC::ImageFillMethod::Radial360, 0, true, 0.125f, square,
         "0,0 0,0 0,0 0,0 50,50 0.5,0.5 50,0 0.5,0"},
        {"whole", UIC::ImageFillMethod::Radial360, 2, false, 1.0f, square,
         "0,0 0,0 0,100 0,1 100,100 1,1 100,0 1,0"},
        {"top right", UIC::ImageFillMethod::Radial90, 2, true, 0.5f, square,
         "0,0 0,0 0,0 0,0 100,100 1,1 100,0 1,0"},
        // Set at run time beyond the corners: wrapped round them.
        {"origin beyond the corners", UIC::ImageFillMethod::Radial90, 6, true, 0.5f, square,
         "0,0 0,0 0,0 0,0 100,100 1,1 100,0 1,0"},
        {"origin below the corners", UIC::ImageFillMethod::Radial90, -2, true, 0.5f, square,
         "0,0 0,0 0,0 0,0 100,100 1,1 100,0 1,0"},
    };
    for (const Case& c : cases)
    {
        host.SetRect(c.rect);
        image->set_fillMethod(c.method);
        // The origin has to be set after the method, because a change of method puts the origin
        // back to 0. Origins 6 and -2 both come out as corner 2 of the four, hence the same table
        // as the top right case.
        image->set_fillOrigin(c.origin);
        image->set_fillClockwise(c.clockwise);
        image->set_fillAmount(c.amount);
        image->SetVerticesDirty();
        Render();
        // The case's name goes into the failure message, since the cases share one assertion.
        EXPECT_EQ(c.table, Table(host.Vertices())) << c.name;
    }
}

// Tiles start at the lower left, and the last one is cut together with its texture coordinates:
// 250 over tiles of 100 gives two whole tiles and a third that ends at u = 0.5.
TEST_F(UIGraphicTest, TiledImagesAsVertexTables)
{
    GraphicHost host;
    vx::Ref<MeasuredImage> image = MakeGraphic<MeasuredImage>("I", &host);
    image->set_type(UIC::ImageType::Tiled);
    image->measures.present = true;
    image->measures.rect = VE::Rect(0, 0, 100, 100);
    image->measures.outerUV = VE::Vector4(0.0f, 0.0f, 1.0f, 1.0f);
    image->measures.innerUV = VE::Vector4(0.0f, 0.0f, 1.0f, 1.0f);
    host.SetRect(VE::Rect(0, 0, 250, 100));
    Render();
    EXPECT_EQ("0,0 0,0 0,100 0,1 100,100 1,1 100,0 1,0 | 100,0 0,0 100,100 0,1 200,100 1,1 200,0 1,0 | "
              "200,0 0,0 200,100 0,1 250,100 0.5,1 250,0 0.5,0",
              Table(host.Vertices()));

    // A one-unit tile on 1000 by 50: a hundred by a hundred tiles of 10 by 0.5.
    image->measures.rect = VE::Rect(0, 0, 1, 1);
    host.SetRect(VE::Rect(0, 0, 1000, 50));
    image->SetVerticesDirty();
    Render();
    // At its own size the tile would need 1000 * 50 = 50000 quads. The count is held to 100 each
    // way, which makes 10000 quads or 40000 vertices, and the tile becomes 1000 / 100 = 10 wide
    // and 50 / 100 = 0.5 high.
    ASSERT_EQ(40000u, host.Vertices().size());
    EXPECT_EQ(10.0f, host.Vertices()[2].position.x);
    EXPECT_EQ(0.5f, host.Vertices()[1].position.y);

    // No centre and no border: nothing.
    image->set_fillCenter(false);
    // No explicit mark is needed before this rebuild, because changing the fill setting marks the
    // vertices itself.
    Render();
    EXPECT_TRUE(host.Vertices().empty());

    // A border on the left only: the right strip and corners still come,
    // zero wide.
    image->set_fillCenter(true);
    image->measures.rect = VE::Rect(0, 0, 30, 10);
    image->measures.border = VE::Vector4(10, 0, 0, 0);
    image->measures.innerUV = VE::Vector4(0.25f, 0.0f, 1.0f, 1.0f);
    host.SetRect(VE::Rect(0, 0, 50, 10));
    image->SetVerticesDirty();
    Render();
    const std::vector<VE::UIVertex> drawn = host.Vertices();
    // The inside is 40 wide and takes two tiles of 20, which gives 8 vertices. One row adds a left
    // and a right strip, 8 more; two columns each add a bottom and a top strip, 16; the four
    // corners add the last 16. The left strip thus starts at vertex 8 and the right one at 12.
    ASSERT_EQ(48u, drawn.size());
    EXPECT_EQ("0,0 0,0 0,10 0,1 10,10 0.25,1 10,0 0.25,0",
              Table(std::vector<VE::UIVertex>(drawn.begin() + 8, drawn.begin() + 12)));
    EXPECT_EQ("50,0 1,0 50,10 1,1 50,10 1,1 50,0 1,0",
              Table(std::vector<VE::UIVertex>(drawn.begin() + 12, drawn.begin() + 16)));

    // A zero-sized sprite on an empty rectangle ends at once.
    image->measures.rect = VE::Rect(0, 0, 0, 0);
    image->measures.border = VE::Vector4(0, 0, 0, 0);
    host.SetRect(VE::Rect(0, 0, 0, 0));
    image->SetVerticesDirty();
    Render();
    // Neither the sprite nor the rectangle gives a tile any size here. The point of the step is
    // that the rebuild comes back at all, and with no vertices.
    EXPECT_TRUE(host.Vertices().empty());
}

TEST_F(UIGraphicTest, ImagePropertiesAndTheRepairAfterLoading)
{
    GraphicHost host;
    vx::Ref<MeasuredImage> image = MakeGraphic<MeasuredImage>("I", &host);
    Render();
    image->set_fillAmount(-0.5f);
    EXPECT_EQ(0.0f, image->get_fillAmount());
    image->set_fillAmount(3.0f);
    EXPECT_EQ(1.0f, image->get_fillAmount());
    image->set_fillOrigin(2);
    // Assigning the method it already has must not touch the origin. Only a real change resets it,
    // because an origin such as 2 means something else, or nothing, under another method.
    image->set_fillMethod(UIC::ImageFillMethod::Radial360);  // unchanged: origin kept
    EXPECT_EQ(2, image->get_fillOrigin());
    image->set_fillMethod(UIC::ImageFillMethod::Radial90);
    EXPECT_EQ(0, image->get_fillOrigin());
    Render();
    image->set_sprite(nullptr);  // the sprite it holds
    // The image has no sprite, so null is the value it already holds. The Render just before has
    // cleared earlier marks, so a flag seen here could come only from this call.
    EXPECT_FALSE(image->vertsDirty());

    struct Load
    {
        UIC::ImageFillMethod method;
        int32_t origin;
        int32_t repaired;
    };
    // Horizontal and vertical fills have origins 0 and 1, the radial ones 0 to 3. Loading sets
    // anything else to 0 and does not wrap it: 4 and -1 both give 0. Values in range, such as 3
    // for a quarter fill, are kept.
    const Load loads[] = {
        {UIC::ImageFillMethod::Horizontal, 2, 0}, {UIC::ImageFillMethod::Vertical, 1, 1},
        {UIC::ImageFillMethod::Radial90, 3, 3},   {UIC::ImageFillMethod::Radial360, -1, 0},
        {UIC::ImageFillMethod::Radial180, 4, 0},
    };
    for (const Load& load : loads)
    {
        image->set_fillMethod(load.method);
        image->set_fillOrigin(load.origin);
        // The origin setter stores an out-of-range value as it is, so calling the loading hook by
        // hand here reproduces damaged scene data.
        image->OnAfterDeserialize();
        EXPECT_EQ(load.repaired, image->get_fillOrigin()) << int(load.method) << " " << load.origin;
    }

    // Native size: 256 by 128 sprite pixels at 2 pixels per unit.
    image->measures.present = true;
    image->measures.rect = VE::Rect(0, 0, 256, 128);
    canvas->set_referencePixelsPerUnit(50.0f);
    // 100 sprite pixels per unit over 50 reference pixels gives the 2, so the size is 256 / 2 by
    // 128 / 2. The upper anchor is brought onto the lower one, which makes the size delta the full
    // size instead of an addition to a stretched width.
    image->SetNativeSize();
    EXPECT_EQ(0.25f, host.rect->GetAnchorMax().x);
    EXPECT_EQ(128.0f, host.rect->GetSizeDelta().x);
    EXPECT_EQ(64.0f, host.rect->GetSizeDelta().y);
}

TEST_F(UIGraphicTest, AnImageAsALayoutElementPrefersItsSpritesSizeOrItsBorders)
{
    GraphicHost host;
    vx::Ref<MeasuredImage> image = MakeGraphic<MeasuredImage>("I", &host);
    // The sizes are read through the interface, which is how a layout group sees the image. A
    // flexible size of -1 means that the image has no wish of its own.
    UIC::ILayoutElement& element = *image;
    // Without a sprite: nothing preferred, nothing flexible.
    EXPECT_EQ(0.0f, element.get_minWidth());
    EXPECT_EQ(0.0f, element.get_preferredWidth());
    EXPECT_EQ(-1.0f, element.get_flexibleWidth());
    EXPECT_EQ(0.0f, element.get_minHeight());
    EXPECT_EQ(0.0f, element.get_preferredHeight());
    EXPECT_EQ(-1.0f, element.get_flexibleHeight());
    EXPECT_EQ(0, element.get_layoutPriority());

    struct Case
    {
        UIC::ImageType type;
        float referencePixelsPerUnit;
        float width, height;
    };
    // Simple and filled images prefer the sprite's size, sliced and tiled ones just enough for
    // their borders: 10 + 14 = 24 across and 12 + 16 = 28 up. Both are divided by the pixels per
    // unit, so at 50 reference pixels 64 by 32 becomes 32 by 16 and 24 by 28 becomes 12 by 14.
    const Case cases[] = {
        {UIC::ImageType::Simple, 100.0f, 64, 32},
        {UIC::ImageType::Simple, 50.0f, 32, 16},
        {UIC::ImageType::Filled, 100.0f, 64, 32},
        // Borders 10, 12, 14, 16: left plus right, bottom plus top.
        {UIC::ImageType::Sliced, 100.0f, 24, 28},
        {UIC::ImageType::Tiled, 50.0f, 12, 14},
    };
    image->measures.present = true;
    image->measures.rect = VE::Rect(0, 0, 64, 32);
    image->measures.border = VE::Vector4(10, 12, 14, 16);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.type));
        image->set_type(c.type);
        canvas->set_referencePixelsPerUnit(c.referencePixelsPerUnit);
        EXPECT_EQ(c.width, element.get_preferredWidth());
        EXPECT_EQ(c.height, element.get_preferredHeight());
        EXPECT_EQ(0.0f, element.get_minWidth());
        EXPECT_EQ(-1.0f, element.get_flexibleHeight());
    }
}

// Checks both halves of the layout: the totals that the row reports, and the sizes it writes back
// to the images' rect transforms. The row's height is the larger of 32 and 40, yet the first image
// keeps its own 32.
TEST_F(UIGraphicTest, ImagesInARowAreSizedByTheirSprites)
{
    ImageRow made = MakeImageRow();
    GraphicHost &first = made.first, &second = made.second;
    vx::Ref<MeasuredImage> a = made.a, b = made.b;
    vx::Ref<UIC::HorizontalLayoutGroup> layout = made.layout;
    EXPECT_EQ(64.0f + 5.0f + 20.0f, layout->get_preferredWidth());
    EXPECT_EQ(40.0f, layout->get_preferredHeight());
    EXPECT_EQ(64.0f, first.rect->GetSizeDelta().x);
    EXPECT_EQ(32.0f, first.rect->GetSizeDelta().y);
    EXPECT_EQ(20.0f, second.rect->GetSizeDelta().x);
    EXPECT_EQ(40.0f, second.rect->GetSizeDelta().y);
}

TEST_F(UIGraphicTest, TheRowAboveAGraphicFollowsItsSizeDisablingAndLeaving)
{
    ImageRow made = MakeImageRow();
    const GraphicHost& second = made.second;
    vx::Ref<MeasuredImage> a = made.a, b = made.b;
    vx::Ref<UIC::HorizontalLayoutGroup> layout = made.layout;
    ASSERT_EQ(89.0f, layout->get_preferredWidth());

    // A new size marked on the graphic reaches the row at the next update.
    b->measures.rect = VE::Rect(0, 0, 30, 40);
    // Writing the measures tells nobody, so without this mark the row would not be laid out again
    // and would still report 89.
    b->SetLayoutDirty();
    Render();
    EXPECT_EQ(64.0f + 5.0f + 30.0f, layout->get_preferredWidth());
    EXPECT_EQ(30.0f, second.rect->GetSizeDelta().x);

    // Disabled, its sizes no longer count; enabled again, they do.
    b->set_enabled(false);
    Render();
    // The disabled image adds no width, but its object is still a child of the row, so the spacing
    // of 5 before it remains: 69 and not 64.
    EXPECT_EQ(64.0f + 5.0f, layout->get_preferredWidth());
    b->set_enabled(true);
    Render();
    EXPECT_EQ(99.0f, layout->get_preferredWidth());

    // About to leave, it marks the row it is in (which meanwhile sees its
    // new size); once gone, the row lays out without it.
    a->measures.rect = VE::Rect(0, 0, 50, 32);
    a->OnBeforeTransformParentChanged();
    Render();
    // The image is still a child at this point, so its new width of 50 counts: 50 + 5 + 30 = 85.
    // The mark has to be made now, while the row can still be found above it.
    EXPECT_EQ(50.0f + 5.0f + 30.0f, layout->get_preferredWidth());
    a->get_transform()->SetParent(canvasObject->get_transform());
    Render();
    // With one child left there is no gap to add, so the row is as wide as that image.
    EXPECT_EQ(30.0f, layout->get_preferredWidth());
}

TEST_F(UIGraphicTest, TheNearestCanvasCountsEvenWhenDisabled)
{
    UI::Canvas* nativeInner = nullptr;
    vx::Ref<VE::GameObject> innerObject = MakeCanvas("Inner", &nativeInner);
    innerObject->get_transform()->SetParent(canvasObject->get_transform());
    // The inner canvas is switched off before the graphic is made, so the graphic's first lookup
    // already meets it disabled. Passing over it would return the outer canvas.
    nativeInner->SetEnabled(false);
    vx::Ref<UIC::Graphic> graphic = MakeGraphic<UIC::Graphic>("G", nullptr, innerObject);
    EXPECT_EQ(innerObject->GetComponent<VE::Canvas>().Get(), graphic->get_canvas().Get());
}

TEST_F(UIGraphicTest, TheHitTestMapsARectanglePointOntoTheSpriteThroughItsGeometry)
{
    GraphicHost host;
    vx::Ref<MeasuredImage> image = MakeGraphic<MeasuredImage>("I", &host);
    canvas->set_referencePixelsPerUnit(100.0f);  // pixels per unit 1
    // Without a serialized sprite the point stays as it is.
    EXPECT_EQ(7.0f, image->MapCoordinate(VE::Vector2(7, 3), VE::Rect(0, 0, 90, 90)).x);

    // Simple: proportional, 200 by 100 onto 100 by 50.
    image->measures.present = true;
    image->measures.rect = VE::Rect(0, 0, 100, 50);
    const VE::Vector2 simple = image->MapCoordinate(VE::Vector2(100, 50), VE::Rect(0, 0, 200, 100));
    EXPECT_EQ(50.0f, simple.x);
    EXPECT_EQ(25.0f, simple.y);

    // A 30 by 30 sprite with borders of 10 on a 90 by 90 rectangle.
    image->measures.rect = VE::Rect(0, 0, 30, 30);
    image->measures.border = VE::Vector4(10, 10, 10, 10);
    struct Case
    {
        UIC::ImageType type;
        float local;
        float mapped;
    };
    // Points within a border keep their distance to that edge: 5 stays 5, and 85, which is 5 from
    // the right, maps to 30 - 5 = 25. Between the borders slicing stretches: 45 is halfway from 10
    // to 80 and so maps halfway from 10 to 20, to 15. Tiling repeats every 10 instead: 25 and 45
    // are both 5 into a tile and map to 15. Filled scales the whole: 45 / 90 * 30 = 15.
    const Case cases[] = {
        {UIC::ImageType::Sliced, 5, 5},   {UIC::ImageType::Sliced, 85, 25}, {UIC::ImageType::Sliced, 45, 15},
        {UIC::ImageType::Tiled, 45, 15},  {UIC::ImageType::Tiled, 25, 15},  {UIC::ImageType::Tiled, 5, 5},
        {UIC::ImageType::Tiled, 85, 25},  {UIC::ImageType::Filled, 45, 15},
    };
    for (const Case& c : cases)
    {
        image->set_type(c.type);
        const VE::Vector2 mapped = image->MapCoordinate(VE::Vector2(c.local, c.local), VE::Rect(0, 0, 90, 90));
        EXPECT_EQ(c.mapped, mapped.x) << int(c.type) << " " << c.local;
        EXPECT_EQ(c.mapped, mapped.y) << int(c.type) << " " << c.local;
    }
    // The mapping reads the serialized sprite, not the drawn one.
    image->ownSpriteMeasures = true;
    image->spriteMeasures = image->measures;
    image->spriteMeasures.rect = VE::Rect(0, 0, 60, 60);
    image->set_type(UIC::ImageType::Simple);
    // 45 / 90 * 60 = 30, whereas the drawn sprite of 30 by 30 would give 15.
    EXPECT_EQ(30.0f, image->MapCoordinate(VE::Vector2(45, 45), VE::Rect(0, 0, 90, 90)).x);
}

TEST_F(UIGraphicTest, TheHitTestPassesOnlyWhereTheSpritesTexelIsOpaqueEnough)
{
    // An 8 by 8 texture: the left half clear, the right half opaque.
    ::Texture2D* texture = NewObject<::Texture2D>();
    ASSERT_TRUE(texture->InitTexture(8, 8, kTexFormatRGBA32, 0));
    uint8_t* texels = texture->GetRawImageData();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
        {
            // Four bytes a texel, rows without gaps. White in every texel leaves alpha, the fourth
            // byte, as the only difference between the halves.
            uint8_t* p = texels + (y * 8 + x) * 4;
            p[0] = p[1] = p[2] = 255;
            p[3] = x < 4 ? 0 : 255;
        }
    texture->SetIsReadable(true);
    ::Sprite* native = NewObject<::Sprite>();
    native->SetRect(Rectf(0, 0, 8, 8));
    native->GetRenderDataForPlayMode().texture = PPtr<::Texture2D>(texture);
    // The sprite covers the whole texture, so positions on the sprite are also positions in the
    // texture.
    native->GetRenderDataForPlayMode().textureRect = Rectf(0, 0, 8, 8);
    native->GetRenderDataForPlayMode().settingsRaw = 0;
    vx::Ref<VE::Sprite> sprite = vx::RefCast<VE::Sprite>(Scripting::ScriptingWrapperFor(native));

    // A 100 by 100 image about its centre at (200, 200).
    vx::Ref<UIC::Image> image = Placed("I", 200.0f, 200.0f, 50.0f);
    // The image spans 150 to 250. 180 is 0.3 of the way across, at 2.4 of 8 texels, in the clear
    // half; 230 is 0.8 across, at 6.4, in the opaque half.
    const VE::Vector2 clear(180.0f, 200.0f), opaque(230.0f, 200.0f);
    // Without a sprite, and at the default threshold, every point passes.
    image->set_eventAlphaThreshold(0.5f);
    EXPECT_TRUE(image->IsRaycastLocationValid(clear, nullptr));
    image->set_sprite(sprite);
    image->set_eventAlphaThreshold(1.0f);
    // A threshold of 1 switches the texel test off altogether: the point passes although its alpha
    // is 0.
    EXPECT_TRUE(image->IsRaycastLocationValid(clear, nullptr));
    image->set_eventAlphaThreshold(0.5f);
    EXPECT_FALSE(image->IsRaycastLocationValid(clear, nullptr));
    EXPECT_TRUE(image->IsRaycastLocationValid(opaque, nullptr));
    // The graphic's own ray cast asks the image as one of its filters.
    EXPECT_FALSE(image->Raycast(clear, nullptr));
    // Checked through the graphic as well, because it is this path, and not the image's own
    // method, that the raycaster uses.
    EXPECT_TRUE(image->Raycast(opaque, nullptr));

    // An unreadable texture: logged once a query, and the point passes.
    texture->SetIsReadable(false);
    ScopedLogCapture captured;
    image->set_eventAlphaThreshold(1.0f);
    EXPECT_TRUE(image->IsRaycastLocationValid(clear, nullptr));
    // With the threshold at 1 the texture isn't looked at, so an unreadable one goes unnoticed and
    // nothing is logged. Only the query at 0.5 below produces the line.
    EXPECT_EQ(0, captured.Count("Using clickAlphaThreshold lower than 1"));
    image->set_eventAlphaThreshold(0.5f);
    EXPECT_TRUE(image->IsRaycastLocationValid(clear, nullptr));
    ASSERT_EQ(1u, captured.lines.size());
    // The message must begin with this text, so find has to return 0 and not merely some position.
    EXPECT_EQ(0u, captured.lines[0].text.find("Using clickAlphaThreshold lower than 1 on Image whose sprite texture "
                                              "cannot be read. Texture '"))
        << captured.lines[0].text;
    EXPECT_EQ(1, captured.Count("is not readable"));
    EXPECT_EQ(1, captured.Count(" Also make sure to disable sprite packing for this sprite."));
}

TEST_F(UIGraphicTest, RawImageQuadsAndNativeSize)
{
    GraphicHost host;
    vx::Ref<SizedRawImage> raw = MakeGraphic<SizedRawImage>("R", &host);
    host.SetRect(VE::Rect(-100, -50, 200, 100));
    Render();
    EXPECT_TRUE(host.Vertices().empty());  // no texture size known here: nothing drawn

    struct Case
    {
        int32_t w, h;
        VE::Rect uv;
        const char* table;
    };
    // An odd texture size is rounded up to an even one, and the quad covers only the real part of
    // it: 101 of 102 on a width of 200 is 198.0392, which puts the right edge at 98.0392. A
    // narrower uv rectangle changes the texture coordinates and leaves the positions alone.
    const Case cases[] = {
        {128, 64, VE::Rect(0, 0, 1, 1), "-100,-50 0,0 -100,50 0,1 100,50 1,1 100,-50 1,0"},
        {101, 50, VE::Rect(0, 0, 1, 1), "-100,-50 0,0 -100,50 0,1 98.0392,50 1,1 98.0392,-50 1,0"},
        {128, 64, VE::Rect(0.25f, 0, 0.5f, 1), "-100,-50 0.25,0 -100,50 0.25,1 100,50 0.75,1 100,-50 0.75,0"},
    };
    for (const Case& c : cases)
    {
        raw->width = c.w;
        raw->height = c.h;
        raw->set_uvRect(c.uv);
        // The uv setter marks the graphic only when the value changes, and the second case has the
        // same uv as the first. The size fields mark nothing, so the rebuild is asked for
        // explicitly.
        raw->SetVerticesDirty();
        Render();
        EXPECT_EQ(c.table, Table(host.Vertices())) << c.w;
    }
    Render();
    raw->set_uvRect(VE::Rect(0.25f, 0, 0.5f, 1));  // equal: nothing
    EXPECT_FALSE(raw->vertsDirty());

    raw->width = 256;
    raw->height = 128;
    raw->SetNativeSize();
    // The native size is the visible part of the texture: 256 * 0.5 = 128 across and 128 * 1 up.
    EXPECT_EQ(128.0f, host.rect->GetSizeDelta().x);
    EXPECT_EQ(128.0f, host.rect->GetSizeDelta().y);
    // Not marked by the setter itself: the rect transform's size change
    // calls the graphic back.
    EXPECT_TRUE(raw->vertsDirty());
    Render();
    EXPECT_EQ("-64,-64 0.25,0 -64,64 0.25,1 64,64 0.75,1 64,-64 0.75,0", Table(host.Vertices()));
}

// No graphic raycaster is added here: Place puts a collider on the button's object, and the
// pointer finds the button through physics. The graphic serves only as the target that shows the
// button's state as a tint.
TEST_F(UIGraphicTest, AClickOntoAButtonWhoseTargetIsAGraphic)
{
    vx::Ref<ES::StandaloneInputModule> module = MakeEventSystem<ES::StandaloneInputModule>();
    GraphicHost host;
    vx::Ref<UIC::Image> image = MakeGraphic<UIC::Image>("Button", &host);
    vx::Ref<VE::GameObject> go = image->get_gameObject();
    go->get_transform()->set_position(VE::Vector3(40.0f, 30.0f, 0.0f));
    vx::Ref<UIC::Button> button = go->AddComponent<UIC::Button>();
    UIC::ColorBlock colors = UIC::ColorBlock::defaultColorBlock();
    // Without a fade time the tint changes in the same frame as the state, so each check can
    // follow its Frame directly.
    colors.m_FadeDuration = 0.0f;
    button->set_colors(colors);
    button->set_targetGraphic(image);
    vx::Ref<GraphicClickListener> listener = vx::New<GraphicClickListener>();
    vx::Ref<UIC::ButtonClickedEvent> onClick = button->get_onClick();
    onClick->AddCall(onClick->GetDelegate(vx::Ref<vx::ScriptObject>(listener),
                                          GraphicClickListener::StaticScriptClass().FindMethod("Clicked", 0)));
    Place(go, 40.0f, 30.0f);
    Render();
    EXPECT_EQ(1.0f, host.Color().r);

    input.mouse = VE::Vector2(39.0f, 30.0f);
    Frame();  // the module activates
    input.mouse = VE::Vector2(39.5f, 30.0f);
    Frame();  // the pointer is made
    input.mouse = VE::Vector2(40.0f, 30.0f);
    Frame();
    EXPECT_NEAR(245.0f / 255.0f, host.Color().r, 1e-6f);  // highlighted
    input.Press(0);
    Frame();
    EXPECT_NEAR(200.0f / 255.0f, host.Color().r, 1e-6f);  // pressed
    input.Release(0);
    Frame();
    EXPECT_EQ("clicked", TakeNotes());
    // The pointer is still over the button after the release, so the tint goes back to highlighted
    // and not to normal.
    EXPECT_NEAR(245.0f / 255.0f, host.Color().r, 1e-6f);
    // The tint lives in the renderer alone, so white vertices show that no state change was
    // written into the graphic's colour.
    EXPECT_EQ(255, host.Vertices().at(0).color.r);  // the vertices keep the graphic's colour
    (void)module;
}
}  // namespace
}
