// Graphics, the graphic registry, images and raw images over stand-in
// rect transforms, canvases and canvas renderers: the dirty protocol and
// its rebuild, vertex tables against hand values, cross-fades, and a click
// through the event layer onto a button whose target is a real graphic.
#include <cmath>
#include <cstdio>
#include <string>

#include "Tests/UI/UIEventTestSupport.h"
#include "UI/Controls/Button.h"
#include "UI/Controls/Graphic.h"
#include "UI/Controls/GraphicRaycaster.h"
#include "UI/Controls/Image.h"

namespace UIEventTests
{
namespace UIC = VexelEngine::UI;

namespace
{
// The rect transform and the canvas renderer of one game object.
class GraphicHostStandIn : public VE::MonoBehaviour,
                           public UIC::IGraphicRectangle,
                           public UIC::IGraphicCanvasRenderer
{
    VX_SCRIPT_CLASS(GraphicHostStandIn, VE::MonoBehaviour)

    VE::Rect rect = VE::Rect(-50.0f, -25.0f, 100.0f, 50.0f);
    VE::Vector2 pivot = VE::Vector2(0.5f, 0.5f);
    VE::Vector2 anchorMin = VE::Vector2(0.25f, 0.25f);
    VE::Vector2 anchorMax = VE::Vector2(0.75f, 0.75f);
    VE::Vector2 sizeDelta;
    std::vector<VE::UIVertex> vertices;
    int setVerticesCount = 0;
    int setMaterialCount = 0;
    int clearCount = 0;
    VE::Color color = VE::Color(1.0f, 1.0f, 1.0f, 1.0f);
    int32_t depth = 0;

    VE::Rect get_rect() override { return rect; }
    VE::Vector2 get_pivot() override { return pivot; }
    VE::Rect PixelAdjustRect() override
    {
        return VE::Rect(std::round(rect.x()), std::round(rect.y()), std::round(rect.width()),
                        std::round(rect.height()));
    }
    bool ContainsScreenPoint(VE::Vector2 p, const ES::EventCameraRef&) override
    {
        const VE::Vector3 at = get_transform()->get_position();
        return p.x >= at.x + rect.x() && p.x <= at.x + rect.xMax() && p.y >= at.y + rect.y() &&
               p.y <= at.y + rect.yMax();
    }
    VE::Vector2 get_anchorMin() override { return anchorMin; }
    void set_anchorMax(VE::Vector2 value) override { anchorMax = value; }
    void set_sizeDelta(VE::Vector2 value) override { sizeDelta = value; }

    void SetVertices(const std::vector<VE::UIVertex>& v) override
    {
        vertices = v;
        ++setVerticesCount;
    }
    void SetMaterial(const vx::Ref<VE::Material>&, const vx::Ref<VE::Texture>&) override { ++setMaterialCount; }
    void SetColor(VE::Color c) override { color = c; }
    VE::Color GetColor() override { return color; }
    void Clear() override { ++clearCount; }
    int32_t get_absoluteDepth() override { return depth; }
};

class CanvasStandIn : public VE::MonoBehaviour, public UIC::IGraphicCanvas
{
    VX_SCRIPT_CLASS(CanvasStandIn, VE::MonoBehaviour)

    bool pixelPerfect = false;
    float referencePixelsPerUnit = 100.0f;
    int32_t renderMode = 0;
    ES::EventCameraRef worldCamera;
    int32_t sortingOrder = 0;

    bool get_pixelPerfect() override { return pixelPerfect; }
    float get_referencePixelsPerUnit() override { return referencePixelsPerUnit; }
    int32_t get_renderMode() override { return renderMode; }
    ES::EventCameraRef get_worldCamera() override { return worldCamera; }
    int32_t get_sortingOrder() override { return sortingOrder; }
    int32_t get_renderOrder() override { return 0; }
    int32_t get_cachedSortingLayerValue() override { return 0; }
};

// An image whose drawn sprite is given as its measures.
class MeasuredImage : public UIC::Image
{
    VX_SCRIPT_CLASS(MeasuredImage, UIC::Image)

    UIC::SpriteMeasures measures;
    UIC::SpriteMeasures OverrideSpriteMeasures() override { return measures; }
};

class SizedRawImage : public UIC::RawImage
{
    VX_SCRIPT_CLASS(SizedRawImage, UIC::RawImage)

    int32_t width = 0;
    int32_t height = 0;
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
    void VerticesDirty() { ++dirtyCalls; }
    void ModifyVertices(std::vector<VE::UIVertex>& verts) override
    {
        ++modifyCalls;
        sizeSeen = verts.size();
    }
};

class BlockingFilter : public VE::MonoBehaviour, public UIC::ICanvasRaycastFilter
{
    VX_SCRIPT_CLASS(BlockingFilter, VE::MonoBehaviour)

    bool valid = false;
    int asked = 0;
    bool IsRaycastLocationValid(VE::Vector2, const ES::EventCameraRef&) override
    {
        ++asked;
        return valid;
    }
};

class GroupFilter : public VE::MonoBehaviour, public UIC::ICanvasGroupFilter
{
    VX_SCRIPT_CLASS(GroupFilter, VE::MonoBehaviour)

    bool blocks = false;
    bool ignoreParents = false;
    bool IsRaycastLocationValid(VE::Vector2, const ES::EventCameraRef&) override { return !blocks; }
    bool get_ignoreParentGroups() override { return ignoreParents; }
};

// A 200 by 100 screen; every camera sees all of it.
class ScreenStandIn final : public UIC::GraphicRaycasterScreen
{
public:
    VE::Vector2 ScreenSize() override { return VE::Vector2(200.0f, 100.0f); }
    VE::Vector3 ScreenToViewportPoint(const ES::EventCameraRef&, VE::Vector3 p) override
    {
        return VE::Vector3(p.x / 200.0f, p.y / 100.0f, 0.0f);
    }
};

class GraphicClickListener : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(GraphicClickListener, vx::ScriptObject)
    void Clicked() { Notes().push_back("clicked"); }
};
}  // namespace

VX_REGISTER_CLASS(GraphicHostStandIn, "UIEventTests", "UILibraryTests.dll") {}
VX_REGISTER_CLASS(CanvasStandIn, "UIEventTests", "UILibraryTests.dll") {}
VX_REGISTER_CLASS(MeasuredImage, "UIEventTests", "UILibraryTests.dll") {}
VX_REGISTER_CLASS(SizedRawImage, "UIEventTests", "UILibraryTests.dll") {}
VX_REGISTER_CLASS(VertexFollower, "UIEventTests", "UILibraryTests.dll")
{
    VX_METHOD(VerticesDirty);
}
VX_REGISTER_CLASS(BlockingFilter, "UIEventTests", "UILibraryTests.dll") {}
VX_REGISTER_CLASS(GroupFilter, "UIEventTests", "UILibraryTests.dll") {}
VX_REGISTER_CLASS(GraphicClickListener, "UIEventTests", "UILibraryTests.dll")
{
    VX_METHOD(Clicked);
}

namespace
{
class UIGraphicTest : public UIEventTest
{
protected:
    void SetUp() override
    {
        UIEventTest::SetUp();
        // The rebuild registry lives for the process: what other tests left
        // queued goes first.
        UIC::CanvasUpdateRegistry::get_instance()->PerformUpdate();
        canvasObject = Make("Canvas");
        canvas = canvasObject->AddComponent<CanvasStandIn>();
        UIC::SetGraphicRaycasterScreen(&screen);
    }
    void TearDown() override
    {
        UIC::SetGraphicRaycasterScreen(nullptr);
        UIC::Selectable::allSelectables().clear();
        canvas = nullptr;
        canvasObject = nullptr;
        UIEventTest::TearDown();
    }

    // A graphic of class G under the canvas, its host added first.
    template <class G>
    vx::Ref<G> MakeGraphic(const char* name, vx::Ref<GraphicHostStandIn>* host = nullptr,
                           const vx::Ref<VE::GameObject>& parent = nullptr)
    {
        vx::Ref<VE::GameObject> go = Make(name, parent ? parent : canvasObject);
        vx::Ref<GraphicHostStandIn> made = go->AddComponent<GraphicHostStandIn>();
        if (host)
            *host = made;
        return go->AddComponent<G>();
    }
    static void Render() { UIC::CanvasUpdateRegistry::get_instance()->PerformUpdate(); }

    // "x,y u,v" per vertex, quads split by "|".
    static std::string Table(const std::vector<VE::UIVertex>& vertices)
    {
        std::string text;
        for (size_t i = 0; i < vertices.size(); ++i)
        {
            char item[96];
            std::snprintf(item, sizeof item, "%s%g,%g %g,%g", i == 0 ? "" : i % 4 == 0 ? " | " : " ",
                          vertices[i].position.x, vertices[i].position.y, vertices[i].uv0.x, vertices[i].uv0.y);
            text += item;
        }
        return text;
    }
    static std::string Names(const UIC::GraphicRegistry::GraphicList& list)
    {
        std::string text;
        for (int32_t i = 0; i < list.Count(); ++i)
            text += (i ? "," : "") + list[i]->get_gameObject()->get_name().ToUTF8();
        return text;
    }

    // A graphic at (x, y) whose rectangle spans half to either side.
    vx::Ref<UIC::Image> Placed(const char* name, float x, float y, float half, int32_t depth)
    {
        vx::Ref<GraphicHostStandIn> host;
        vx::Ref<UIC::Image> image = MakeGraphic<UIC::Image>(name, &host);
        image->get_transform()->set_position(VE::Vector3(x, y, 0.0f));
        host->rect = VE::Rect(-half, -half, 2.0f * half, 2.0f * half);
        host->depth = depth;
        return image;
    }
    std::string Hits(const vx::Ref<UIC::GraphicRaycaster>& caster, float x, float y)
    {
        vx::Ref<ES::PointerEventData> data = vx::New<ES::PointerEventData>(vx::Ref<ES::EventSystem>());
        data->position = VE::Vector2(x, y);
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

    ScreenStandIn screen;
    vx::Ref<VE::GameObject> canvasObject;
    vx::Ref<CanvasStandIn> canvas;
};

TEST_F(UIGraphicTest, TheRaycasterListsHitsFrontFirst)
{
    vx::Ref<UIC::GraphicRaycaster> caster = canvasObject->AddComponent<UIC::GraphicRaycaster>();
    Placed("Back", 50.0f, 50.0f, 20.0f, 1);
    Placed("Front", 60.0f, 50.0f, 20.0f, 3);
    Placed("Middle", 55.0f, 50.0f, 20.0f, 2);
    vx::Ref<UIC::Image> undrawn = Placed("Undrawn", 50.0f, 50.0f, 20.0f, -1);
    EXPECT_EQ("Front #1 d0, Middle #2 d0, Back #3 d0", Hits(caster, 52.0f, 50.0f));
    EXPECT_EQ("Back #1 d0", Hits(caster, 33.0f, 50.0f));
    EXPECT_EQ("", Hits(caster, 150.0f, 50.0f));

    // Turned away: dropped unless reversed graphics are allowed.
    undrawn->set_enabled(false);
    vx::Ref<UIC::Image> edge = Placed("Edge", 195.0f, 50.0f, 10.0f, 4);
    EXPECT_EQ("Edge #1 d0", Hits(caster, 200.0f, 50.0f));  // the screen's last column still hits
    EXPECT_EQ("", Hits(caster, 201.0f, 50.0f));            // beyond the screen: nothing
    edge->get_transform()->set_eulerAngles(VE::Vector3(0.0f, 180.0f, 0.0f));
    EXPECT_EQ("", Hits(caster, 195.0f, 50.0f));
    caster->set_ignoreReversedGraphics(false);
    EXPECT_EQ("Edge #1 d0", Hits(caster, 195.0f, 50.0f));

    // A filter on the way up refuses the point.
    edge->get_gameObject()->AddComponent<BlockingFilter>();
    EXPECT_EQ("", Hits(caster, 195.0f, 50.0f));

    // No screen to place the pointer on: nothing.
    UIC::SetGraphicRaycasterScreen(nullptr);
    EXPECT_EQ("", Hits(caster, 52.0f, 50.0f));
}

TEST_F(UIGraphicTest, PhysicsInFrontOfAWorldCanvasBlocksItsGraphics)
{
    MakeEventSystem<ES::StandaloneInputModule>();
    vx::Ref<UIC::GraphicRaycaster> caster = canvasObject->AddComponent<UIC::GraphicRaycaster>();
    canvas->renderMode = 2;
    canvas->worldCamera = camera;
    Placed("G", 50.0f, 50.0f, 20.0f, 1);
    EXPECT_TRUE(ES::EventCameraRef(camera) == caster->get_eventCamera());
    EXPECT_EQ("G #1 d10", Hits(caster, 50.0f, 50.0f));  // the camera's ray starts 10 in front

    vx::Ref<VE::GameObject> wall = Make("Wall");
    Place(wall, 50.0f, 50.0f, -5.0f, 5.0f);
    EXPECT_EQ("G #1 d10", Hits(caster, 50.0f, 50.0f));  // blocking off
    caster->set_blockingObjects(UIC::BlockingObjects::ThreeD);
    EXPECT_EQ("", Hits(caster, 50.0f, 50.0f));
    physics.colliders.back().z = 0.0f;  // at the graphic's distance: blocked too
    EXPECT_EQ("", Hits(caster, 50.0f, 50.0f));
    physics.colliders.back().z = 1.0f;  // behind it
    EXPECT_EQ("G #1 d10", Hits(caster, 50.0f, 50.0f));

    // An overlay canvas is never blocked and measures no distance.
    physics.colliders.back().z = -5.0f;
    canvas->renderMode = 0;
    EXPECT_EQ("G #1 d0", Hits(caster, 50.0f, 50.0f));
    // A camera canvas without its camera has no event camera.
    canvas->renderMode = 1;
    canvas->worldCamera = nullptr;
    EXPECT_TRUE(caster->get_eventCamera().IsNull());
    EXPECT_EQ("G #1 d0", Hits(caster, 50.0f, 50.0f));
}

TEST_F(UIGraphicTest, AClickThroughTheGraphicRaycaster)
{
    MakeEventSystem<ES::StandaloneInputModule>();
    canvasObject->AddComponent<UIC::GraphicRaycaster>();
    vx::Ref<UIC::Image> image = Placed("Button", 40.0f, 30.0f, 10.0f, 1);
    Placed("Under", 40.0f, 30.0f, 30.0f, 0);  // drawn first: behind the button
    vx::Ref<UIC::Button> button = image->get_gameObject()->AddComponent<UIC::Button>();
    button->set_targetGraphic(image);
    vx::Ref<GraphicClickListener> listener = vx::New<GraphicClickListener>();
    vx::Ref<UIC::ButtonClickedEvent> onClick = button->get_onClick();
    onClick->AddCall(onClick->GetDelegate(vx::Ref<vx::ScriptObject>(listener),
                                          GraphicClickListener::StaticScriptClass().FindMethod("Clicked", 0)));
    for (float x : {39.0f, 39.5f, 40.0f})
    {
        input.mouse = VE::Vector2(x, 30.0f);
        Frame();
    }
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
    EXPECT_EQ("", TakeNotes());
}

TEST_F(UIGraphicTest, TheDefaultQuadInTheGraphicsColourAfterOneDeferredRebuild)
{
    vx::Ref<GraphicHostStandIn> host;
    vx::Ref<UIC::Graphic> graphic = MakeGraphic<UIC::Graphic>("G", &host);
    graphic->set_color(VE::Color(1.0f, 0.0f, 0.0f, 1.0f));
    graphic->set_color(VE::Color(0.0f, 0.0f, 1.0f, 1.0f));
    EXPECT_EQ(0, host->setVerticesCount);  // nothing at once
    EXPECT_TRUE(graphic->vertsDirty());
    Render();
    EXPECT_EQ(1, host->setVerticesCount);  // changes coalesced
    EXPECT_EQ(1, host->setMaterialCount);
    EXPECT_FALSE(graphic->vertsDirty());
    EXPECT_EQ("-50,-25 0,0 -50,25 0,1 50,25 1,1 50,-25 1,0", Table(host->vertices));
    for (const VE::UIVertex& v : host->vertices)
    {
        EXPECT_EQ(0, v.color.r);
        EXPECT_EQ(255, v.color.b);
        EXPECT_EQ(-1.0f, v.normal.z);
        EXPECT_EQ(-1.0f, v.tangent.w);
    }
    Render();  // a rerun without a change rebuilds nothing
    EXPECT_EQ(1, host->setVerticesCount);

    // A pixel-perfect canvas snaps the rectangle first.
    host->rect = VE::Rect(-10.4f, -5.6f, 20.2f, 10.0f);
    canvas->pixelPerfect = true;
    graphic->SetVerticesDirty();
    Render();
    EXPECT_EQ("-10,-6 0,0 -10,4 0,1 10,4 1,1 10,-6 1,0", Table(host->vertices));
}

TEST_F(UIGraphicTest, UnchangedValuesAndInactiveGraphicsQueueNothing)
{
    vx::Ref<GraphicHostStandIn> host;
    vx::Ref<UIC::Graphic> graphic = MakeGraphic<UIC::Graphic>("G", &host);
    Render();
    vx::Ref<VertexFollower> follower = graphic->get_gameObject()->AddComponent<VertexFollower>();
    graphic->RegisterDirtyVerticesCallback(vx::New<VE::Events::VexelAction<>>(
        vx::Ref<vx::ScriptObject>(follower), VertexFollower::StaticScriptClass().FindMethod("VerticesDirty", 0)));
    graphic->set_color(VE::Color(1.0f, 1.0f, 1.0f, 1.0f));  // the colour it has
    EXPECT_FALSE(graphic->vertsDirty());
    EXPECT_EQ(0, follower->dirtyCalls);
    graphic->set_color(VE::Color(0.5f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(1, follower->dirtyCalls);
    Render();

    graphic->set_enabled(false);
    EXPECT_EQ(1, host->clearCount);
    graphic->set_color(VE::Color(0.25f, 1.0f, 1.0f, 1.0f));
    EXPECT_FALSE(graphic->vertsDirty());
    EXPECT_EQ(1, follower->dirtyCalls);
    const int before = host->setVerticesCount;
    graphic->set_enabled(true);  // everything again
    Render();
    EXPECT_EQ(before + 1, host->setVerticesCount);
    EXPECT_EQ(VE::Color32(VE::Color(0.25f, 1.0f, 1.0f, 1.0f)).r, host->vertices[0].color.r);
}

TEST_F(UIGraphicTest, ANegativeOrNaNSizeHandsAnEmptyListButModifiersStillRun)
{
    vx::Ref<GraphicHostStandIn> host;
    vx::Ref<UIC::Graphic> graphic = MakeGraphic<UIC::Graphic>("G", &host);
    vx::Ref<VertexFollower> follower = graphic->get_gameObject()->AddComponent<VertexFollower>();
    Render();
    EXPECT_EQ(4u, host->vertices.size());
    EXPECT_EQ(4u, follower->sizeSeen);
    for (float width : {-1.0f, std::nanf("")})
    {
        host->rect = VE::Rect(0.0f, 0.0f, width, 10.0f);
        graphic->SetVerticesDirty();
        const int calls = follower->modifyCalls;
        Render();
        EXPECT_TRUE(host->vertices.empty()) << width;
        EXPECT_EQ(calls + 1, follower->modifyCalls);
        EXPECT_EQ(0u, follower->sizeSeen);
    }
}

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
    vx::Ref<VE::GameObject> otherObject = Make("Other");
    vx::Ref<CanvasStandIn> other = otherObject->AddComponent<CanvasStandIn>();
    b->OnBeforeTransformParentChanged();
    EXPECT_EQ("C,A", Names(UIC::GraphicRegistry::GetGraphicsForCanvas(canvas)));
    b->get_transform()->SetParent(otherObject->get_transform());
    b->OnTransformParentChanged();
    EXPECT_EQ("B", Names(UIC::GraphicRegistry::GetGraphicsForCanvas(other)));
    EXPECT_TRUE(b->vertsDirty());
    EXPECT_TRUE(b->materialDirty());

    // Canvases that never had a graphic share one empty list; null is ignored.
    vx::Ref<CanvasStandIn> none1 = Make("N1")->AddComponent<CanvasStandIn>();
    vx::Ref<CanvasStandIn> none2 = Make("N2")->AddComponent<CanvasStandIn>();
    EXPECT_EQ(&UIC::GraphicRegistry::GetGraphicsForCanvas(none1), &UIC::GraphicRegistry::GetGraphicsForCanvas(none2));
    EXPECT_EQ(0, UIC::GraphicRegistry::GetGraphicsForCanvas(none1).Count());
    UIC::GraphicRegistry::RegisterGraphicForCanvas(nullptr, a);
    UIC::GraphicRegistry::UnregisterGraphicForCanvas(nullptr, a);
    a->set_enabled(false);
    b->set_enabled(false);
    c->set_enabled(false);
}

TEST_F(UIGraphicTest, TheHitTestClimbsFiltersAndCanvasGroups)
{
    vx::Ref<VE::GameObject> outer = Make("Outer", canvasObject);
    vx::Ref<GroupFilter> outerGroup = outer->AddComponent<GroupFilter>();
    vx::Ref<VE::GameObject> mask = Make("Mask", outer);
    vx::Ref<BlockingFilter> maskFilter = mask->AddComponent<BlockingFilter>();
    vx::Ref<VE::GameObject> inner = Make("Inner", mask);
    vx::Ref<GroupFilter> innerGroup = inner->AddComponent<GroupFilter>();
    vx::Ref<UIC::Graphic> graphic = MakeGraphic<UIC::Graphic>("G", nullptr, inner);
    const VE::Vector2 at(0.0f, 0.0f);

    EXPECT_FALSE(graphic->Raycast(at, nullptr));  // the mask says no
    EXPECT_EQ(1, maskFilter->asked);
    maskFilter->valid = true;
    EXPECT_TRUE(graphic->Raycast(at, nullptr));
    outerGroup->blocks = true;
    EXPECT_FALSE(graphic->Raycast(at, nullptr));
    // A group ignoring its parents hides the blocking group above it, but
    // other filters above are still asked.
    innerGroup->ignoreParents = true;
    EXPECT_TRUE(graphic->Raycast(at, nullptr));
    maskFilter->valid = false;
    EXPECT_FALSE(graphic->Raycast(at, nullptr));
}

TEST_F(UIGraphicTest, CrossFadesChangeOnlyTheRenderersColour)
{
    vx::Ref<GraphicHostStandIn> host;
    vx::Ref<UIC::Graphic> graphic = MakeGraphic<UIC::Graphic>("G", &host);
    Render();
    graphic->CrossFadeColor(VE::Color(0.0f, 0.0f, 0.0f, 0.0f), 0.0f, true, false, false);
    EXPECT_EQ(1.0f, host->color.r);  // neither channel set: nothing
    graphic->CrossFadeAlpha(0.5f, 0.0f, true);
    EXPECT_EQ(1.0f, host->color.r);
    EXPECT_EQ(1.0f, host->color.g);
    EXPECT_EQ(0.5f, host->color.a);
    graphic->CrossFadeColor(VE::Color(0.25f, 0.5f, 0.75f, 0.0f), 0.0f, true, false);
    EXPECT_EQ(0.25f, host->color.r);
    EXPECT_EQ(0.75f, host->color.b);
    EXPECT_EQ(0.5f, host->color.a);  // alpha kept
    EXPECT_EQ(1.0f, graphic->get_color().r);  // the graphic's own colour untouched
    EXPECT_FALSE(graphic->vertsDirty());
}

TEST_F(UIGraphicTest, SimpleImagesWithoutASpriteWithPaddingAndWithPreservedAspect)
{
    vx::Ref<GraphicHostStandIn> host;
    vx::Ref<MeasuredImage> image = MakeGraphic<MeasuredImage>("I", &host);
    EXPECT_EQ(UIC::ImageType::Simple, image->get_type());
    EXPECT_TRUE(image->get_fillCenter());
    EXPECT_EQ(UIC::ImageFillMethod::Radial360, image->get_fillMethod());
    EXPECT_EQ(1.0f, image->get_fillAmount());
    EXPECT_EQ(1.0f, image->get_pixelsPerUnit());
    Render();
    EXPECT_EQ("-50,-25 0,0 -50,25 0,1 50,25 1,1 50,-25 1,0", Table(host->vertices));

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
    const Case cases[] = {
        {"whole", VE::Rect(0, 0, 40, 20), VE::Vector2(0.5f, 0.5f), VE::Rect(0, 0, 64, 32), VE::Vector4(0, 0, 0, 0),
         false, "0,0 0.25,0.5 0,20 0.25,1 40,20 0.75,1 40,0 0.75,0.5"},
        {"left padding an eighth", VE::Rect(0, 0, 64, 10), VE::Vector2(0.5f, 0.5f), VE::Rect(0, 0, 64, 32),
         VE::Vector4(8, 0, 0, 0), false, "8,0 0.25,0.5 8,10 0.25,1 64,10 0.75,1 64,0 0.75,0.5"},
        {"aspect centred", VE::Rect(-50, -50, 100, 100), VE::Vector2(0.5f, 0.5f), VE::Rect(0, 0, 200, 100),
         VE::Vector4(0, 0, 0, 0), true, "-50,-25 0.25,0.5 -50,25 0.25,1 50,25 0.75,1 50,-25 0.75,0.5"},
        {"aspect at the bottom", VE::Rect(-50, -50, 100, 100), VE::Vector2(0.5f, 0.0f), VE::Rect(0, 0, 200, 100),
         VE::Vector4(0, 0, 0, 0), true, "-50,-50 0.25,0.5 -50,0 0.25,1 50,0 0.75,1 50,-50 0.75,0.5"},
        {"aspect too wide", VE::Rect(0, 0, 100, 100), VE::Vector2(0.0f, 0.5f), VE::Rect(0, 0, 50, 100),
         VE::Vector4(0, 0, 0, 0), true, "0,0 0.25,0.5 0,100 0.25,1 50,100 0.75,1 50,0 0.75,0.5"},
    };
    for (const Case& c : cases)
    {
        host->rect = c.rect;
        host->pivot = c.pivot;
        image->measures.present = true;
        image->measures.rect = c.spriteRect;
        image->measures.padding = c.padding;
        image->measures.outerUV = VE::Vector4(0.25f, 0.5f, 0.75f, 1.0f);
        image->set_preserveAspect(!c.preserve);
        image->set_preserveAspect(c.preserve);
        image->SetVerticesDirty();
        Render();
        EXPECT_EQ(c.table, Table(host->vertices)) << c.name;
    }
}

TEST_F(UIGraphicTest, SlicedImagesAsVertexTables)
{
    vx::Ref<GraphicHostStandIn> host;
    vx::Ref<MeasuredImage> image = MakeGraphic<MeasuredImage>("I", &host);
    image->set_type(UIC::ImageType::Sliced);
    image->measures.present = true;
    image->measures.rect = VE::Rect(0, 0, 100, 100);
    image->measures.outerUV = VE::Vector4(0.0f, 0.0f, 1.0f, 1.0f);
    image->measures.innerUV = VE::Vector4(0.25f, 0.25f, 0.75f, 0.75f);
    canvas->referencePixelsPerUnit = 100.0f;  // pixels per unit 1

    // Without a border: one simple quad, aspect not kept.
    image->set_preserveAspect(true);
    host->rect = VE::Rect(0, 0, 40, 10);
    Render();
    EXPECT_EQ("0,0 0,0 0,10 0,1 40,10 1,1 40,0 1,0", Table(host->vertices));

    // Left and right borders 30 and 10 on a 40 wide image; top and bottom 2.
    image->measures.border = VE::Vector4(30, 2, 10, 2);
    image->SetVerticesDirty();
    Render();
    ASSERT_EQ(36u, host->vertices.size());
    EXPECT_EQ("0,0 0,0 0,2 0,0.25 30,2 0.25,0.25 30,0 0.25,0 | "
              "0,2 0,0.25 0,8 0,0.75 30,8 0.25,0.75 30,2 0.25,0.25 | "
              "0,8 0,0.75 0,10 0,1 30,10 0.25,1 30,8 0.25,0.75 | "
              "30,0 0.25,0 30,2 0.25,0.25 30,2 0.75,0.25 30,0 0.75,0 | "
              "30,2 0.25,0.25 30,8 0.25,0.75 30,8 0.75,0.75 30,2 0.75,0.25 | "
              "30,8 0.25,0.75 30,10 0.25,1 30,10 0.75,1 30,8 0.75,0.75 | "
              "30,0 0.75,0 30,2 0.75,0.25 40,2 1,0.25 40,0 1,0 | "
              "30,2 0.75,0.25 30,8 0.75,0.75 40,8 1,0.75 40,2 1,0.25 | "
              "30,8 0.75,0.75 30,10 0.75,1 40,10 1,1 40,8 1,0.75",
              Table(host->vertices));

    // 20 wide: the borders shrink to 15 and 5; no centre: 8 quads, the
    // middle of the middle column missing.
    host->rect = VE::Rect(0, 0, 20, 10);
    image->set_fillCenter(false);
    Render();
    ASSERT_EQ(32u, host->vertices.size());
    EXPECT_EQ(15.0f, host->vertices[10].position.x);  // first column's right edge
    EXPECT_EQ(15.0f, host->vertices[12].position.x);  // middle column, bottom
    EXPECT_EQ(2.0f, host->vertices[13].position.y);
    EXPECT_EQ(8.0f, host->vertices[16].position.y);   // then straight to the top quad
    EXPECT_EQ(10.0f, host->vertices[17].position.y);
    EXPECT_EQ(15.0f, host->vertices[28].position.x);
    EXPECT_EQ(20.0f, host->vertices[31].position.x);

    // Borders larger than a zero-size rectangle meet at its corner, no NaN.
    const VE::Vector4 zero = UIC::Image::GetAdjustedBorders(VE::Vector4(30, 0, 10, 0), VE::Rect(0, 0, 0, 0));
    EXPECT_EQ(0.0f, zero.x);
    EXPECT_EQ(0.0f, zero.y);
    EXPECT_EQ(0.0f, zero.z);
}

TEST_F(UIGraphicTest, FilledImagesAsVertexTables)
{
    vx::Ref<GraphicHostStandIn> host;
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
        host->rect = c.rect;
        image->set_fillMethod(c.method);
        image->set_fillOrigin(c.origin);
        image->set_fillClockwise(c.clockwise);
        image->set_fillAmount(c.amount);
        image->SetVerticesDirty();
        Render();
        EXPECT_EQ(c.table, Table(host->vertices)) << c.name;
    }
}

TEST_F(UIGraphicTest, TiledImagesAsVertexTables)
{
    vx::Ref<GraphicHostStandIn> host;
    vx::Ref<MeasuredImage> image = MakeGraphic<MeasuredImage>("I", &host);
    image->set_type(UIC::ImageType::Tiled);
    image->measures.present = true;
    image->measures.rect = VE::Rect(0, 0, 100, 100);
    image->measures.outerUV = VE::Vector4(0.0f, 0.0f, 1.0f, 1.0f);
    image->measures.innerUV = VE::Vector4(0.0f, 0.0f, 1.0f, 1.0f);
    host->rect = VE::Rect(0, 0, 250, 100);
    Render();
    EXPECT_EQ("0,0 0,0 0,100 0,1 100,100 1,1 100,0 1,0 | 100,0 0,0 100,100 0,1 200,100 1,1 200,0 1,0 | "
              "200,0 0,0 200,100 0,1 250,100 0.5,1 250,0 0.5,0",
              Table(host->vertices));

    // A one-unit tile on 1000 by 50: a hundred by a hundred tiles of 10 by 0.5.
    image->measures.rect = VE::Rect(0, 0, 1, 1);
    host->rect = VE::Rect(0, 0, 1000, 50);
    image->SetVerticesDirty();
    Render();
    ASSERT_EQ(40000u, host->vertices.size());
    EXPECT_EQ(10.0f, host->vertices[2].position.x);
    EXPECT_EQ(0.5f, host->vertices[1].position.y);

    // No centre and no border: nothing.
    image->set_fillCenter(false);
    Render();
    EXPECT_TRUE(host->vertices.empty());

    // A border on the left only: the right strip and corners still come,
    // zero wide.
    image->set_fillCenter(true);
    image->measures.rect = VE::Rect(0, 0, 30, 10);
    image->measures.border = VE::Vector4(10, 0, 0, 0);
    image->measures.innerUV = VE::Vector4(0.25f, 0.0f, 1.0f, 1.0f);
    host->rect = VE::Rect(0, 0, 50, 10);
    image->SetVerticesDirty();
    Render();
    ASSERT_EQ(48u, host->vertices.size());
    EXPECT_EQ("0,0 0,0 0,10 0,1 10,10 0.25,1 10,0 0.25,0",
              Table(std::vector<VE::UIVertex>(host->vertices.begin() + 8, host->vertices.begin() + 12)));
    EXPECT_EQ("50,0 1,0 50,10 1,1 50,10 1,1 50,0 1,0",
              Table(std::vector<VE::UIVertex>(host->vertices.begin() + 12, host->vertices.begin() + 16)));

    // A zero-sized sprite on an empty rectangle ends at once.
    image->measures.rect = VE::Rect(0, 0, 0, 0);
    image->measures.border = VE::Vector4(0, 0, 0, 0);
    host->rect = VE::Rect(0, 0, 0, 0);
    image->SetVerticesDirty();
    Render();
    EXPECT_TRUE(host->vertices.empty());
}

TEST_F(UIGraphicTest, ImagePropertiesAndTheRepairAfterLoading)
{
    vx::Ref<GraphicHostStandIn> host;
    vx::Ref<MeasuredImage> image = MakeGraphic<MeasuredImage>("I", &host);
    Render();
    image->set_fillAmount(-0.5f);
    EXPECT_EQ(0.0f, image->get_fillAmount());
    image->set_fillAmount(3.0f);
    EXPECT_EQ(1.0f, image->get_fillAmount());
    image->set_fillOrigin(2);
    image->set_fillMethod(UIC::ImageFillMethod::Radial360);  // unchanged: origin kept
    EXPECT_EQ(2, image->get_fillOrigin());
    image->set_fillMethod(UIC::ImageFillMethod::Radial90);
    EXPECT_EQ(0, image->get_fillOrigin());
    Render();
    image->set_sprite(nullptr);  // the sprite it holds
    EXPECT_FALSE(image->vertsDirty());

    struct Load
    {
        UIC::ImageFillMethod method;
        int32_t origin;
        int32_t repaired;
    };
    const Load loads[] = {
        {UIC::ImageFillMethod::Horizontal, 2, 0}, {UIC::ImageFillMethod::Vertical, 1, 1},
        {UIC::ImageFillMethod::Radial90, 3, 3},   {UIC::ImageFillMethod::Radial360, -1, 0},
        {UIC::ImageFillMethod::Radial180, 4, 0},
    };
    for (const Load& load : loads)
    {
        image->set_fillMethod(load.method);
        image->set_fillOrigin(load.origin);
        image->OnAfterDeserialize();
        EXPECT_EQ(load.repaired, image->get_fillOrigin()) << int(load.method) << " " << load.origin;
    }

    // Native size: 256 by 128 sprite pixels at 2 pixels per unit.
    image->measures.present = true;
    image->measures.rect = VE::Rect(0, 0, 256, 128);
    canvas->referencePixelsPerUnit = 50.0f;
    image->SetNativeSize();
    EXPECT_EQ(0.25f, host->anchorMax.x);
    EXPECT_EQ(128.0f, host->sizeDelta.x);
    EXPECT_EQ(64.0f, host->sizeDelta.y);
}

TEST_F(UIGraphicTest, RawImageQuadsAndNativeSize)
{
    vx::Ref<GraphicHostStandIn> host;
    vx::Ref<SizedRawImage> raw = MakeGraphic<SizedRawImage>("R", &host);
    host->rect = VE::Rect(-100, -50, 200, 100);
    Render();
    EXPECT_TRUE(host->vertices.empty());  // no texture size known here: nothing drawn

    struct Case
    {
        int32_t w, h;
        VE::Rect uv;
        const char* table;
    };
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
        raw->SetVerticesDirty();
        Render();
        EXPECT_EQ(c.table, Table(host->vertices)) << c.w;
    }
    Render();
    raw->set_uvRect(VE::Rect(0.25f, 0, 0.5f, 1));  // equal: nothing
    EXPECT_FALSE(raw->vertsDirty());

    raw->width = 256;
    raw->height = 128;
    raw->SetNativeSize();
    EXPECT_EQ(128.0f, host->sizeDelta.x);
    EXPECT_EQ(128.0f, host->sizeDelta.y);
    EXPECT_FALSE(raw->vertsDirty());  // left to the size-change callback
}

TEST_F(UIGraphicTest, AClickOntoAButtonWhoseTargetIsAGraphic)
{
    vx::Ref<ES::StandaloneInputModule> module = MakeEventSystem<ES::StandaloneInputModule>();
    vx::Ref<GraphicHostStandIn> host;
    vx::Ref<UIC::Image> image = MakeGraphic<UIC::Image>("Button", &host);
    vx::Ref<VE::GameObject> go = image->get_gameObject();
    go->get_transform()->set_position(VE::Vector3(40.0f, 30.0f, 0.0f));
    vx::Ref<UIC::Button> button = go->AddComponent<UIC::Button>();
    UIC::ColorBlock colors = UIC::ColorBlock::defaultColorBlock();
    colors.m_FadeDuration = 0.0f;
    button->set_colors(colors);
    button->set_targetGraphic(image);
    vx::Ref<GraphicClickListener> listener = vx::New<GraphicClickListener>();
    vx::Ref<UIC::ButtonClickedEvent> onClick = button->get_onClick();
    onClick->AddCall(onClick->GetDelegate(vx::Ref<vx::ScriptObject>(listener),
                                          GraphicClickListener::StaticScriptClass().FindMethod("Clicked", 0)));
    Place(go, 40.0f, 30.0f);
    Render();
    EXPECT_EQ(1.0f, host->color.r);

    input.mouse = VE::Vector2(39.0f, 30.0f);
    Frame();  // the module activates
    input.mouse = VE::Vector2(39.5f, 30.0f);
    Frame();  // the pointer is made
    input.mouse = VE::Vector2(40.0f, 30.0f);
    Frame();
    EXPECT_NEAR(245.0f / 255.0f, host->color.r, 1e-6f);  // highlighted
    input.Press(0);
    Frame();
    EXPECT_NEAR(200.0f / 255.0f, host->color.r, 1e-6f);  // pressed
    input.Release(0);
    Frame();
    EXPECT_EQ("clicked", TakeNotes());
    EXPECT_NEAR(245.0f / 255.0f, host->color.r, 1e-6f);
    EXPECT_EQ(255, host->vertices.at(0).color.r);  // the vertices keep the graphic's colour
    (void)module;
}
}  // namespace
}
