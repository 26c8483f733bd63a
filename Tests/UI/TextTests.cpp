// Text, its font data and the font update tracker, the script text
// generator's request cache, and the vertex effects, over stand-in rect
// transforms, canvases and canvas renderers and a static font whose glyphs
// are round numbers (letters 10 wide, 'i' and a space 5, 'W' 15, lines 12
// apart), so layouts are measured by hand.
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "Runtime/Fonts/Font.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Tests/UI/UIEventTestSupport.h"
#include "UI/Controls/Text.h"
#include "UI/Controls/VertexEffects.h"

namespace UIEventTests
{
namespace UIC = VexelEngine::UI;

namespace
{
class TextHostStandIn : public VE::MonoBehaviour, public UIC::IGraphicRectangle, public UIC::IGraphicCanvasRenderer
{
    VX_SCRIPT_CLASS(TextHostStandIn, VE::MonoBehaviour)

    VE::Rect rect = VE::Rect(-50.0f, -25.0f, 100.0f, 50.0f);
    VE::Vector2 pivot = VE::Vector2(0.5f, 0.5f);
    std::vector<VE::UIVertex> vertices;
    int setVerticesCount = 0;

    VE::Rect get_rect() override { return rect; }
    VE::Vector2 get_pivot() override { return pivot; }
    VE::Rect PixelAdjustRect() override { return rect; }
    VE::Vector2 PixelAdjustPoint(VE::Vector2 p) override { return VE::Vector2(std::round(p.x), std::round(p.y)); }
    bool ContainsScreenPoint(VE::Vector2, const ES::EventCameraRef&) override { return false; }
    VE::Vector2 get_anchorMin() override { return VE::Vector2(); }
    void set_anchorMax(VE::Vector2) override {}
    void set_sizeDelta(VE::Vector2) override {}
    void SetVertices(const std::vector<VE::UIVertex>& v) override
    {
        vertices = v;
        ++setVerticesCount;
    }
    void SetMaterial(const vx::Ref<VE::Material>&, const vx::Ref<VE::Texture>&) override {}
    void SetColor(VE::Color) override {}
    VE::Color GetColor() override { return VE::Color(1.0f, 1.0f, 1.0f, 1.0f); }
    void Clear() override {}
    int32_t get_absoluteDepth() override { return 0; }
};

class TextCanvasStandIn : public VE::MonoBehaviour, public UIC::IGraphicCanvas
{
    VX_SCRIPT_CLASS(TextCanvasStandIn, VE::MonoBehaviour)

    bool pixelPerfect = false;
    float scaleFactor = 1.0f;
    bool get_pixelPerfect() override { return pixelPerfect; }
    float get_referencePixelsPerUnit() override { return 100.0f; }
    int32_t get_renderMode() override { return 0; }
    ES::EventCameraRef get_worldCamera() override { return nullptr; }
    int32_t get_sortingOrder() override { return 0; }
    int32_t get_renderOrder() override { return 0; }
    int32_t get_cachedSortingLayerValue() override { return 0; }
    float get_scaleFactor() override { return scaleFactor; }
};

// Counts a graphic's dirty callbacks; may run one action on the next
// vertices callback.
class TextDirtyFollower : public VE::MonoBehaviour
{
    VX_SCRIPT_CLASS(TextDirtyFollower, VE::MonoBehaviour)

    int vertices = 0;
    int layout = 0;
    std::function<void()> onVertices;
    void VerticesDirty()
    {
        ++vertices;
        if (onVertices)
            std::exchange(onVertices, nullptr)();
    }
    void LayoutDirty() { ++layout; }
};
}  // namespace

VX_REGISTER_CLASS(TextHostStandIn, "UIEventTests", "UILibraryTests.dll") {}
VX_REGISTER_CLASS(TextCanvasStandIn, "UIEventTests", "UILibraryTests.dll") {}
VX_REGISTER_CLASS(TextDirtyFollower, "UIEventTests", "UILibraryTests.dll")
{
    VX_METHOD(VerticesDirty);
    VX_METHOD(LayoutDirty);
}

namespace
{
class UITextTest : public UIEventTest
{
protected:
    void SetUp() override
    {
        UIEventTest::SetUp();
        UIC::CanvasUpdateRegistry::get_instance()->PerformUpdate();
        canvasObject = Make("Canvas");
        canvas = canvasObject->AddComponent<TextCanvasStandIn>();
        font = NewGridFont();
    }
    void TearDown() override
    {
        canvas = nullptr;
        canvasObject = nullptr;
        font = nullptr;
        UIEventTest::TearDown();
    }

    // A static font of size 10 and its script object.
    vx::Ref<VE::Font> NewGridFont()
    {
        ::Font* native = NewObject<::Font>();
        native->m_FontSize = 10;
        native->m_LineSpacing = 12.0f;
        native->m_Ascent = 8.0f;
        native->m_Kerning = 1.0f;
        for (unsigned c = 32; c < 128; ++c)
        {
            ::Font::CharacterInfo entry;
            entry.index = c;
            const float width = c == ' ' ? 5.0f : c == 'i' ? 5.0f : c == 'W' ? 15.0f : 10.0f;
            entry.width = width;
            entry.vert = Rectf(0.0f, 0.0f, width, -10.0f);
            entry.uv = Rectf(float(c) / 128.0f, 0.0f, 1.0f / 128.0f, 1.0f);
            native->m_CharacterRects.push_back(entry);
        }
        native->CacheRects();
        return vx::RefCast<VE::Font>(
            Scripting::ConnectScriptingWrapperToObject(ScriptingObjectPtr(vx::New<VE::Font>()), native));
    }

    vx::Ref<UIC::Text> MakeText(const char* name, vx::Ref<TextHostStandIn>* host = nullptr, bool withFont = true)
    {
        vx::Ref<VE::GameObject> go = Make(name, canvasObject);
        vx::Ref<TextHostStandIn> made = go->AddComponent<TextHostStandIn>();
        if (host)
            *host = made;
        vx::Ref<UIC::Text> text = go->AddComponent<UIC::Text>();
        if (withFont)
            text->set_font(font);
        // The grid font's own size: one pixel per unit.
        text->set_fontSize(10);
        return text;
    }
    vx::Ref<TextDirtyFollower> Follow(const vx::Ref<UIC::Text>& text)
    {
        vx::Ref<TextDirtyFollower> follower = text->get_gameObject()->AddComponent<TextDirtyFollower>();
        const vx::ScriptClass& klass = TextDirtyFollower::StaticScriptClass();
        text->RegisterDirtyVerticesCallback(
            vx::New<VE::Events::VexelAction<>>(vx::Ref<vx::ScriptObject>(follower), klass.FindMethod("VerticesDirty", 0)));
        text->RegisterDirtyLayoutCallback(
            vx::New<VE::Events::VexelAction<>>(vx::Ref<vx::ScriptObject>(follower), klass.FindMethod("LayoutDirty", 0)));
        return follower;
    }
    static void Render() { UIC::CanvasUpdateRegistry::get_instance()->PerformUpdate(); }

    // "x0,y0..x1,y1" per quad (its first and third corners), joined by " | ".
    static std::string Quads(const std::vector<VE::UIVertex>& v)
    {
        std::string text;
        for (size_t i = 0; i + 3 < v.size(); i += 4)
        {
            char item[96];
            std::snprintf(item, sizeof item, "%s%g,%g..%g,%g", i == 0 ? "" : " | ", v[i].position.x, v[i].position.y,
                          v[i + 2].position.x, v[i + 2].position.y);
            text += item;
        }
        return text;
    }

    vx::Ref<VE::GameObject> canvasObject;
    vx::Ref<TextCanvasStandIn> canvas;
    vx::Ref<VE::Font> font;
};

TEST_F(UITextTest, FontDataDefaultsAndLoadRepair)
{
    const UIC::FontData d = UIC::FontData::get_defaultFontData();
    EXPECT_EQ(14, d.m_FontSize);
    EXPECT_EQ(VE::FontStyle_Normal, d.m_FontStyle);
    EXPECT_FALSE(d.m_BestFit);
    EXPECT_EQ(10, d.m_MinSize);
    EXPECT_EQ(40, d.m_MaxSize);
    EXPECT_EQ(VE::TextAnchor_UpperLeft, d.m_Alignment);
    EXPECT_TRUE(d.m_RichText);
    EXPECT_EQ(VE::HorizontalWrapMode_Wrap, d.m_HorizontalOverflow);
    EXPECT_EQ(VE::VerticalWrapMode_Truncate, d.m_VerticalOverflow);
    EXPECT_EQ(1.0f, d.m_LineSpacing);
    const UIC::FontData plain;
    EXPECT_EQ(0, plain.m_FontSize);
    EXPECT_FALSE(plain.m_RichText);

    struct Case
    {
        int32_t size, min, max;
        int32_t expectedSize, expectedMin, expectedMax;
    };
    const Case cases[] = {
        {500, -3, 301, 300, 0, 300},
        {14, 40, 10, 14, 40, 10},  // min above max stays
        {std::numeric_limits<int32_t>::min(), 300, std::numeric_limits<int32_t>::max(), 0, 300, 300},
    };
    for (const Case& c : cases)
    {
        UIC::FontData loaded;
        loaded.m_FontSize = c.size;
        loaded.m_MinSize = c.min;
        loaded.m_MaxSize = c.max;
        loaded.m_LineSpacing = std::numeric_limits<float>::quiet_NaN();
        loaded.OnAfterDeserialize();
        EXPECT_EQ(c.expectedSize, loaded.m_FontSize);
        EXPECT_EQ(c.expectedMin, loaded.m_MinSize);
        EXPECT_EQ(c.expectedMax, loaded.m_MaxSize);
        EXPECT_TRUE(std::isnan(loaded.m_LineSpacing));  // nothing else is repaired
    }
}

TEST_F(UITextTest, SettersMarkDirtyOnlyOnChange)
{
    vx::Ref<UIC::Text> text = MakeText("T");
    Render();
    vx::Ref<TextDirtyFollower> f = Follow(text);

    text->set_text(vx::String());  // already empty
    text->set_text(vx::String(u""));
    EXPECT_EQ(0, f->vertices);
    text->set_text(vx::String("ab"));
    EXPECT_EQ(1, f->vertices);
    EXPECT_EQ(1, f->layout);
    text->set_text(vx::String("ab"));
    EXPECT_EQ(1, f->vertices);
    text->set_text(vx::String());  // to empty: vertices only
    EXPECT_EQ(2, f->vertices);
    EXPECT_EQ(1, f->layout);
    EXPECT_EQ("", text->get_text().ToUTF8());
    EXPECT_FALSE(text->get_text().IsNull());

    // Each font-data property: its own value marks nothing, a new one both.
    struct Setter
    {
        const char* name;
        std::function<void(UIC::Text&)> same, changed;
    };
    const Setter setters[] = {
        {"richText", [](UIC::Text& t) { t.set_supportRichText(true); }, [](UIC::Text& t) { t.set_supportRichText(false); }},
        {"bestFit", [](UIC::Text& t) { t.set_resizeTextForBestFit(false); }, [](UIC::Text& t) { t.set_resizeTextForBestFit(true); }},
        {"minSize", [](UIC::Text& t) { t.set_resizeTextMinSize(10); }, [](UIC::Text& t) { t.set_resizeTextMinSize(-4); }},
        {"maxSize", [](UIC::Text& t) { t.set_resizeTextMaxSize(40); }, [](UIC::Text& t) { t.set_resizeTextMaxSize(900); }},
        {"alignment", [](UIC::Text& t) { t.set_alignment(VE::TextAnchor_UpperLeft); }, [](UIC::Text& t) { t.set_alignment(VE::TextAnchor_LowerRight); }},
        {"fontSize", [](UIC::Text& t) { t.set_fontSize(10); }, [](UIC::Text& t) { t.set_fontSize(0); }},
        {"horizontal", [](UIC::Text& t) { t.set_horizontalOverflow(VE::HorizontalWrapMode_Wrap); }, [](UIC::Text& t) { t.set_horizontalOverflow(VE::HorizontalWrapMode_Overflow); }},
        {"vertical", [](UIC::Text& t) { t.set_verticalOverflow(VE::VerticalWrapMode_Truncate); }, [](UIC::Text& t) { t.set_verticalOverflow(VE::VerticalWrapMode_Overflow); }},
        {"lineSpacing", [](UIC::Text& t) { t.set_lineSpacing(1.0f); }, [](UIC::Text& t) { t.set_lineSpacing(1.5f); }},
        {"fontStyle", [](UIC::Text& t) { t.set_fontStyle(VE::FontStyle_Normal); }, [](UIC::Text& t) { t.set_fontStyle(VE::FontStyle_Bold); }},
    };
    for (const Setter& s : setters)
    {
        SCOPED_TRACE(s.name);
        Render();
        const int vertices = f->vertices, layout = f->layout;
        s.same(*text);
        EXPECT_EQ(vertices, f->vertices);
        EXPECT_EQ(layout, f->layout);
        s.changed(*text);
        EXPECT_EQ(vertices + 1, f->vertices);
        EXPECT_EQ(layout + 1, f->layout);
    }
    // Stored as given, no clamp before the next load.
    EXPECT_EQ(0, text->get_fontSize());
    EXPECT_EQ(-4, text->get_resizeTextMinSize());
    EXPECT_EQ(900, text->get_resizeTextMaxSize());
}

TEST_F(UITextTest, PixelsPerUnitAndGenerationSettings)
{
    vx::Ref<TextHostStandIn> host;
    vx::Ref<UIC::Text> text = MakeText("T", &host);
    host->pivot = VE::Vector2(0.25f, 0.75f);
    canvas->scaleFactor = 3.0f;  // a static font ignores it
    text->set_fontSize(5);
    EXPECT_EQ(2.0f, text->get_pixelsPerUnit());
    text->set_color(VE::Color(0.5f, 0.25f, 1.0f, 1.0f));
    text->set_alignment(VE::TextAnchor_MiddleRight);
    text->set_resizeTextForBestFit(true);
    const VE::TextGenerationSettings s = text->GetGenerationSettings(VE::Vector2(120.0f, 30.0f));
    EXPECT_EQ(0, s.fontSize);  // sizes travel only for a dynamic font
    EXPECT_EQ(0, s.resizeTextMinSize);
    EXPECT_EQ(0, s.resizeTextMaxSize);
    EXPECT_EQ(2.0f, s.scaleFactor);
    EXPECT_EQ(120.0f, s.generationExtents.x);
    EXPECT_EQ(30.0f, s.generationExtents.y);
    EXPECT_EQ(0.25f, s.pivot.x);
    EXPECT_EQ(0.75f, s.pivot.y);
    EXPECT_EQ(VE::TextAnchor_MiddleRight, s.textAnchor);
    EXPECT_EQ(0.25f, s.color.g);
    EXPECT_TRUE(s.resizeTextForBestFit);
    EXPECT_TRUE(s.richText);
    EXPECT_FALSE(s.updateBounds);
    EXPECT_FALSE(s.generateOutOfBounds);
    EXPECT_TRUE(VE::Object::op_Equality(font, s.font));

    text->set_fontSize(0);
    EXPECT_EQ(1.0f, text->get_pixelsPerUnit());
    text->set_fontSize(-3);
    EXPECT_EQ(1.0f, text->get_pixelsPerUnit());
    text->set_font(nullptr);  // no font: the canvas's scale
    EXPECT_EQ(3.0f, text->get_pixelsPerUnit());
    canvas->set_enabled(false);
    vx::Ref<UIC::Text> orphan = MakeText("Orphan");
    EXPECT_EQ(1.0f, orphan->get_pixelsPerUnit());  // no canvas

    EXPECT_EQ(VE::Vector2(0.5f, 1.0f), UIC::Text::GetTextAnchorPivot(VE::TextAnchor_UpperCenter));
    EXPECT_EQ(VE::Vector2(1.0f, 0.0f), UIC::Text::GetTextAnchorPivot(VE::TextAnchor_LowerRight));
    EXPECT_EQ(VE::Vector2(0.0f, 0.0f), UIC::Text::GetTextAnchorPivot(VE::TextAnchor(42)));
}
}  // namespace
}  // namespace UIEventTests
