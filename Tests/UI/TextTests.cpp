// Text, its font data and the font update tracker, the script text
// generator's request cache, and the vertex effects, over the engine's rect
// transforms, canvases and canvas renderers and a static font whose glyphs
// are round numbers (letters 10 wide, 'i' and a space 5, 'W' 15, lines 12
// apart), so layouts are measured by hand.
#include <cmath>
#include <functional>
#include <cstdio>
#include <limits>
#include <string>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Fonts/Font.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Tests/Runtime/Fonts/FontTestSupport.h"
#include "Tests/Runtime/Shaders/RecordingGfxDevice.h"
#include "ScriptAPI/VexelEngine/TimeInput.h"
#include "Tests/UI/NativeGraphicHost.h"
#include "UI/Controls/InputField.h"
#include "UI/Controls/LayoutElement.h"
#include "UI/Controls/Text.h"
#include "UI/Controls/VertexEffects.h"

namespace UIEventTests
{
namespace UIC = VexelEngine::UI;

namespace
{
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

// Counts the geometry rebuilds of the graphic on its object (each hands
// the renderer its vertices); may run one action inside the next.
class TextRebuildCounter : public VE::MonoBehaviour, public UIC::IVertexModifier
{
    VX_SCRIPT_CLASS(TextRebuildCounter, VE::MonoBehaviour)

    int rebuilds = 0;
    std::function<void()> during;
    void ModifyVertices(std::vector<VE::UIVertex>&) override
    {
        ++rebuilds;
        if (during)
            std::exchange(during, nullptr)();
    }
};
}  // namespace

VX_REGISTER_CLASS(TextRebuildCounter, "UIEventTests", "UILibraryTests.dll") {}
VX_REGISTER_CLASS(TextDirtyFollower, "UIEventTests", "UILibraryTests.dll")
{
    VX_METHOD(VerticesDirty);
    VX_METHOD(LayoutDirty);
}

namespace
{
class UITextTest : public UINativeGraphicTest
{
protected:
    void SetUp() override
    {
        UINativeGraphicTest::SetUp();
        font = NewGridFont();
    }
    void TearDown() override
    {
        font = nullptr;
        UINativeGraphicTest::TearDown();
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

    // A text whose rectangle is (-50, -25) to (50, 25) about the canvas's
    // origin, so its local points are the canvas's.
    vx::Ref<UIC::Text> MakeText(const char* name, GraphicHost* host = nullptr, bool withFont = true)
    {
        GraphicHost made;
        vx::Ref<VE::GameObject> go = HostObject(name, made);
        go->get_transform()->set_localPosition(VE::Vector3(0.0f, 0.0f, 0.0f));
        go->AddComponent<TextRebuildCounter>();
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
    static vx::Ref<TextRebuildCounter> Counter(const vx::Ref<UIC::Text>& text)
    {
        return text->get_gameObject()->GetComponent<TextRebuildCounter>();
    }

    // "x0,y0..x1,y1" per quad (its first and third corners, to 0.01; the
    // generator's extents carry a margin of 0.0001), joined by " | ".
    static std::string Quads(const std::vector<VE::UIVertex>& v)
    {
        const auto r = [](float f) { return std::round(f * 100.0f) / 100.0f + 0.0f; };
        std::string text;
        for (size_t i = 0; i + 3 < v.size(); i += 4)
        {
            char item[96];
            std::snprintf(item, sizeof item, "%s%g,%g..%g,%g", i == 0 ? "" : " | ", r(v[i].position.x),
                          r(v[i].position.y), r(v[i + 2].position.x), r(v[i + 2].position.y));
            text += item;
        }
        return text;
    }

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
    GraphicHost host;
    vx::Ref<UIC::Text> text = MakeText("T", &host);
    host.rect->SetPivot(Vector2f(0.25f, 0.75f));
    nativeCanvas->SetScaleFactor(3.0f);  // a static font ignores it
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

TEST_F(UITextTest, GlyphQuadsAsVertexTables)
{
    struct Case
    {
        const char* name;
        const char* text;
        VE::TextAnchor anchor;
        int32_t fontSize;  // 10: one pixel per unit; 5: two
        VE::HorizontalWrapMode horizontal;
        const char* quads;
    };
    // The rectangle is (-50, -25) to (50, 25); a glyph hangs 10 high from
    // its line's top, lines are 12 apart, and the layout ends with an empty
    // quad at the pen; rich-text tags leave empty quads.
    const Case cases[] = {
        {"upper left", "ab", VE::TextAnchor_UpperLeft, 10, VE::HorizontalWrapMode_Wrap, "-50,25..-40,15 | -40,25..-30,15 | -30,25..-30,25"},
        {"lower right", "ab", VE::TextAnchor_LowerRight, 10, VE::HorizontalWrapMode_Wrap, "30,-13..40,-23 | 40,-13..50,-23 | 50,-13..50,-13"},
        {"middle center", "ab", VE::TextAnchor_MiddleCenter, 10, VE::HorizontalWrapMode_Wrap, "-10,6..0,-4 | 0,6..10,-4 | 10,6..10,6"},
        {"wrapped", "abcdef ghijk", VE::TextAnchor_UpperLeft, 10, VE::HorizontalWrapMode_Wrap, "-50,25..-40,15 | -40,25..-30,15 | -30,25..-20,15 | -20,25..-10,15 | -10,25..0,15 | 0,25..10,15 | 10,25..10,25 | -50,13..-40,3 | -40,13..-30,3 | -30,13..-25,3 | -25,13..-15,3 | -15,13..-5,3 | -5,13..-5,13"},
        {"overflow", "abcdef ghijk", VE::TextAnchor_UpperLeft, 10, VE::HorizontalWrapMode_Overflow, "-50,25..-40,15 | -40,25..-30,15 | -30,25..-20,15 | -20,25..-10,15 | -10,25..0,15 | 0,25..10,15 | 10,25..10,25 | 15,25..25,15 | 25,25..35,15 | 35,25..40,15 | 40,25..50,15 | 50,25..60,15 | 60,25..60,25"},
        {"two pixels a unit", "ab", VE::TextAnchor_UpperLeft, 5, VE::HorizontalWrapMode_Wrap, "-50,25..-45,20 | -45,25..-40,20 | -40,25..-40,25"},
        {"rich text", "a<b>b</b>", VE::TextAnchor_UpperLeft, 10, VE::HorizontalWrapMode_Wrap, "-50,25..-40,15 | -40,25..-40,25 | -40,25..-40,25 | -40,25..-40,25 | -40,25..-30,15 | -30,25..-30,25 | -30,25..-30,25 | -30,25..-30,25 | -30,25..-30,25 | -30,25..-30,25"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GraphicHost host;
        vx::Ref<UIC::Text> text = MakeText(c.name, &host);
        text->set_text(vx::String(c.text));
        text->set_alignment(c.anchor);
        text->set_fontSize(c.fontSize);
        text->set_horizontalOverflow(c.horizontal);
        Render();
        EXPECT_EQ(c.quads, Quads(host.Vertices()));
    }
}

TEST_F(UITextTest, TextsDrawWithTheCanvasTextMaterial)
{
    GraphicHost host;
    vx::Ref<UIC::Text> text = MakeText("T", &host);
    text->set_text(vx::String("a"));
    Render();
    const vx::Ref<VE::Material> textMaterial = VE::Canvas::GetDefaultCanvasTextMaterial();
    ASSERT_TRUE(VE::Object::op_Implicit(textMaterial));
    EXPECT_NE(textMaterial.Get(), UIC::Graphic::get_defaultGraphicMaterial().Get());
    EXPECT_EQ(textMaterial.Get(), text->get_defaultMaterial().Get());
    EXPECT_EQ(textMaterial.Get(), host.Material().Get());
    // A material of its own goes first.
    text->set_material(UIC::Graphic::get_defaultGraphicMaterial());
    Render();
    EXPECT_EQ(UIC::Graphic::get_defaultGraphicMaterial().Get(), host.Material().Get());
    // Both shared materials destroyed: each is made again when next asked.
    text->set_material(nullptr);
    VE::Object::DestroyImmediate(vx::Ref<VE::Object>(UIC::Graphic::get_defaultGraphicMaterial()));
    VE::Object::DestroyImmediate(vx::Ref<VE::Object>(textMaterial));
    EXPECT_TRUE(VE::Object::op_Implicit(UIC::Graphic::get_defaultGraphicMaterial()));
    ASSERT_TRUE(VE::Object::op_Implicit(text->get_defaultMaterial()));
    Render();
    EXPECT_EQ(text->get_defaultMaterial().Get(), host.Material().Get());
}

TEST_F(UITextTest, SnapsTheAlignedCornerToThePixelGrid)
{
    GraphicHost host;
    vx::Ref<UIC::Text> text = MakeText("T", &host);
    // Centred on its pivot, as a rect transform's rectangle is.
    host.SetRect(VE::Rect(-50.4f, -25.3f, 100.8f, 50.6f));
    text->set_text(vx::String("a"));
    Render();
    EXPECT_EQ("-50.4,25.3..-40.4,15.3 | -40.4,25.3..-40.4,25.3", Quads(host.Vertices()));  // not pixel-perfect
    nativeCanvas->SetPixelPerfectFlag(true);
    text->SetVerticesDirty();
    Render();
    // (xMin, yMax) = (-50.4, 25.3) rounds to (-50, 25): everything moves by (0.4, -0.3).
    EXPECT_EQ("-50,25..-40,15 | -40,25..-40,25", Quads(host.Vertices()));
    // (xMax, yMin) = (50.4, -25.3) to (50, -25), a move of (-0.4, 0.3); the
    // generator aligns by whole pixels (91 = 100.8 - 10 rounded, 39 = 50.6 -
    // 12 rounded), so the quad starts at (-50.4 + 91, 25.3 - 39) before it.
    text->set_alignment(VE::TextAnchor_LowerRight);
    Render();
    EXPECT_EQ("40.2,-13.4..50.2,-23.4 | 50.2,-13.4..50.2,-13.4", Quads(host.Vertices()));
}

TEST_F(UITextTest, PreferredSizesMeasureWithTheirOwnGenerator)
{
    GraphicHost host;
    vx::Ref<UIC::Text> text = MakeText("T", &host);
    text->set_text(vx::String("abcdef ghijk"));
    Render();
    const std::string drawn = Quads(host.Vertices());
    const int32_t drawnLayout = text->get_cachedTextGenerator()->get_verts()->Version();
    EXPECT_NEAR(110.0f, text->get_preferredWidth(), 0.01f);  // one line: 60 + 5 + 45
    EXPECT_NEAR(24.0f, text->get_preferredHeight(), 0.01f);  // wrapped at 100: two lines
    host.SetRect(VE::Rect(-100.0f, -25.0f, 200.0f, 50.0f));
    EXPECT_NEAR(12.0f, text->get_preferredHeight(), 0.01f);
    // Measuring left the drawn layout alone.
    EXPECT_EQ(drawnLayout, text->get_cachedTextGenerator()->get_verts()->Version());
    EXPECT_EQ(0.0f, text->get_minWidth());
    EXPECT_EQ(0.0f, text->get_minHeight());
    EXPECT_EQ(-1.0f, text->get_flexibleWidth());
    EXPECT_EQ(-1.0f, text->get_flexibleHeight());
    EXPECT_EQ(0, text->get_layoutPriority());
    // Two pixels a unit: the same text measures half in units.
    text->set_fontSize(5);
    EXPECT_NEAR(55.0f, text->get_preferredWidth(), 0.01f);
    EXPECT_NEAR(6.0f, text->get_preferredHeight(), 0.01f);
    EXPECT_FALSE(drawn.empty());
}

TEST_F(UITextTest, EmptyHugeAndNaNInputs)
{
    GraphicHost host;
    vx::Ref<UIC::Text> text = MakeText("T", &host);
    Render();
    EXPECT_EQ("-50,25..-50,25", Quads(host.Vertices()));  // only the pen's empty quad
    EXPECT_NEAR(0.0f, text->get_preferredWidth(), 0.01f);
    EXPECT_NEAR(12.0f, text->get_preferredHeight(), 0.01f);  // an empty line still has its height

    // A long text overflowing sideways: laid out up to what one mesh of
    // 16-bit indices holds, each quad where the characters before it end.
    text->set_horizontalOverflow(VE::HorizontalWrapMode_Overflow);
    text->set_text(vx::String(std::string(20000, 'a')));
    Render();
    const size_t count = host.Vertices().size();
    ASSERT_GT(count, size_t(4 * 10000));
    EXPECT_LE(count, size_t(65535));
    EXPECT_EQ(0u, count % 4);
    const size_t lastQuad = count / 4 - 2;  // before the pen's
    EXPECT_EQ(-50.0f + 10.0f * float(lastQuad), host.Vertices()[4 * lastQuad].position.x);
    EXPECT_FALSE(std::isnan(text->get_preferredWidth()));

    // A NaN rectangle draws nothing; its measures stay numbers.
    host.SetRect(VE::Rect(std::numeric_limits<float>::quiet_NaN(), 0.0f, std::numeric_limits<float>::quiet_NaN(), 10.0f));
    text->set_text(vx::String("ab"));
    Render();
    EXPECT_TRUE(host.Vertices().empty());
    EXPECT_FALSE(std::isnan(text->get_preferredWidth()));
    // A NaN line spacing is stored; the layout does not turn it into NaN positions.
    host.SetRect(VE::Rect(-50.0f, -25.0f, 100.0f, 50.0f));
    text->set_lineSpacing(std::numeric_limits<float>::quiet_NaN());
    text->set_text(vx::String("ab\ncd"));
    Render();
    for (const VE::UIVertex& v : host.Vertices())
        EXPECT_FALSE(std::isnan(v.position.x) || std::isnan(v.position.y));
}

TEST_F(UITextTest, WithoutAFontNothingIsDrawnOrTracked)
{
    GraphicHost host;
    vx::Ref<UIC::Text> text = MakeText("T", &host, false);
    // What the renderer had before: one marker quad.
    UI::UIVertex marker[4] = {};
    marker[0].position = Vector3f(7.0f, 7.0f, 0.0f);
    host.renderer->SetVertices(marker, 4);
    text->set_text(vx::String("ab"));
    Render();
    EXPECT_EQ(0, Counter(text)->rebuilds);  // the renderer keeps what it had
    ASSERT_EQ(4u, host.Vertices().size());
    EXPECT_EQ(7.0f, host.Vertices()[0].position.x);
    text->set_font(font);
    Render();
    EXPECT_EQ(1, Counter(text)->rebuilds);
    EXPECT_EQ("-50,25..-40,15 | -40,25..-30,15 | -30,25..-30,25", Quads(host.Vertices()));
    EXPECT_EQ(1u, UIC::FontUpdateTracker::TrackedTexts(font).size());
    text->set_font(nullptr);
    EXPECT_EQ(0u, UIC::FontUpdateTracker::TrackedTexts(font).size());
    Render();
    EXPECT_EQ(1, Counter(text)->rebuilds);
    EXPECT_EQ(12u, host.Vertices().size());
}

TEST_F(UITextTest, TheTrackerNotifiesTextsOfAFontInOrder)
{
    int earlier = 0;
    font->set_textureRebuildCallback(vx::New<VE::FontTextureRebuildCallback>([&] {
        ++earlier;
        Notes().push_back("earlier");
    }));
    GraphicHost hostA, hostB;
    vx::Ref<UIC::Text> a = MakeText("A", &hostA);
    vx::Ref<UIC::Text> b = MakeText("B", &hostB);
    UIC::FontUpdateTracker::TrackText(a);  // a second time: still one entry
    ASSERT_EQ(2u, UIC::FontUpdateTracker::TrackedTexts(font).size());
    EXPECT_EQ(a, UIC::FontUpdateTracker::TrackedTexts(font)[0]);
    Render();
    vx::Ref<TextDirtyFollower> fa = Follow(a), fb = Follow(b);
    fa->onVertices = [] { Notes().push_back("A"); };
    fb->onVertices = [] { Notes().push_back("B"); };
    font->InvokeTextureRebuilt_Internal();
    EXPECT_EQ("earlier, A, B", TakeNotes());  // the font's own handler first
    EXPECT_TRUE(a->vertsDirty());
    EXPECT_TRUE(b->vertsDirty());
    Render();

    // Disabled: untracked; the rebuild walks an empty list.
    a->set_enabled(false);
    b->set_enabled(false);
    EXPECT_TRUE(UIC::FontUpdateTracker::TrackedTexts(font).empty());
    font->InvokeTextureRebuilt_Internal();
    EXPECT_EQ("earlier", TakeNotes());
    EXPECT_EQ(0, fa->vertices + fb->vertices - 2);
    // Enabled again: no second handler on the font.
    a->set_enabled(true);
    earlier = 0;
    font->InvokeTextureRebuilt_Internal();
    EXPECT_EQ(1, earlier);
    EXPECT_EQ(1u, UIC::FontUpdateTracker::TrackedTexts(font).size());
    Notes().clear();
}

// The tracker's list and the handler it puts on a font hold the font no
// longer than the clean-up: the handler names the font it lives on, so a
// hold from it would keep the two alive for the rest of the process.
TEST_F(UITextTest, TheTrackerLetsGoOfItsFontsAtTheCleanUp)
{
    const int before = font->GetRefCount();
    GraphicHost host;
    vx::Ref<UIC::Text> text = MakeText("T", &host);
    ASSERT_EQ(1u, UIC::FontUpdateTracker::TrackedTexts(font).size());
    // The text's own settings and the list's entry.
    EXPECT_EQ(before + 2, font->GetRefCount());
    UIC::FontUpdateTracker::ResetStaticState();
    EXPECT_TRUE(UIC::FontUpdateTracker::TrackedTexts(font).empty());
    EXPECT_EQ(before + 1, font->GetRefCount());
    // A rebuild after the reset reaches no text, and nothing breaks.
    Render();
    vx::Ref<TextDirtyFollower> follower = Follow(text);
    font->InvokeTextureRebuilt_Internal();
    EXPECT_EQ(0, follower->vertices);
}

TEST_F(UITextTest, ATextDestroyedDuringTheWalkDoesNotHideTheNextOne)
{
    vx::Ref<UIC::Text> a = MakeText("A");
    vx::Ref<UIC::Text> b = MakeText("B");
    vx::Ref<UIC::Text> c = MakeText("C");
    Render();
    vx::Ref<TextDirtyFollower> fa = Follow(a), fc = Follow(c);
    // A's rebuild destroys B, which leaves the list while it is walked.
    fa->onVertices = [b] { VE::Object::DestroyImmediate(b->get_gameObject()); };
    font->InvokeTextureRebuilt_Internal();
    EXPECT_EQ(1, fc->vertices);  // C, after B, still heard of it
    EXPECT_EQ(2u, UIC::FontUpdateTracker::TrackedTexts(font).size());

    // A text tracked while disabled and destroyed so, without OnDisable,
    // stays listed until notified; it then removes itself, and the text
    // listed after it still hears of the rebuild.
    vx::Ref<UIC::Text> d = MakeText("D");
    d->set_enabled(false);
    d->set_font(nullptr);
    d->set_font(font);  // tracked again, though disabled
    vx::Ref<UIC::Text> e = MakeText("E");
    Render();
    vx::Ref<TextDirtyFollower> fe = Follow(e);
    ASSERT_EQ(4u, UIC::FontUpdateTracker::TrackedTexts(font).size());
    VE::Object::DestroyImmediate(d->get_gameObject());
    ASSERT_EQ(4u, UIC::FontUpdateTracker::TrackedTexts(font).size());
    font->InvokeTextureRebuilt_Internal();
    EXPECT_EQ(3u, UIC::FontUpdateTracker::TrackedTexts(font).size());
    EXPECT_EQ(2, fc->vertices);
    EXPECT_EQ(1, fe->vertices);
}

TEST_F(UITextTest, ATextureRebuildDuringARebuildIsHandledInPlace)
{
    GraphicHost hostX, hostY;
    vx::Ref<UIC::Text> x = MakeText("X", &hostX);
    vx::Ref<UIC::Text> y = MakeText("Y", &hostY);
    x->set_text(vx::String("ab"));
    y->set_text(vx::String("cd"));
    Render();
    vx::Ref<TextDirtyFollower> fx = Follow(x), fy = Follow(y);

    // Raised while X is rebuilt (after its fill, from a vertex modifier):
    // the registry is rebuilding graphics, so X and Y are both rebuilt at
    // once, in place, and nothing is marked for later.
    x->SetVerticesDirty();
    const int xBefore = Counter(x)->rebuilds, yBefore = Counter(y)->rebuilds;
    const int xDirty = fx->vertices;
    Counter(x)->during = [this] { font->InvokeTextureRebuilt_Internal(); };
    Render();
    EXPECT_EQ(xBefore + 2, Counter(x)->rebuilds);  // its own, and the one in place inside it
    EXPECT_EQ(xDirty, fx->vertices);  // nothing marked on X
    EXPECT_FALSE(x->vertsDirty());
    EXPECT_EQ(yBefore + 1, Counter(y)->rebuilds);  // at once, not queued
    EXPECT_EQ(0, fy->vertices);
    EXPECT_FALSE(y->vertsDirty());
    EXPECT_EQ("-50,25..-40,15 | -40,25..-30,15 | -30,25..-30,25", Quads(hostX.Vertices()));
    EXPECT_EQ("-50,25..-40,15 | -40,25..-30,15 | -30,25..-30,25", Quads(hostY.Vertices()));
    Render();
    EXPECT_EQ(yBefore + 1, Counter(y)->rebuilds);  // and not again at the next render

    // Outside any rebuild: both are marked for the next one.
    font->InvokeTextureRebuilt_Internal();
    EXPECT_TRUE(x->vertsDirty());
    EXPECT_TRUE(y->vertsDirty());
    Render();
    // Inactive: the layout is invalidated, nothing marked.
    y->get_gameObject()->SetActive(false);
    UIC::FontUpdateTracker::TrackText(y);
    const int yMarks = fy->vertices;
    font->InvokeTextureRebuilt_Internal();
    EXPECT_EQ(yMarks, fy->vertices);
    Render();
}

TEST_F(UITextTest, TheGeneratorAnswersAnUnchangedRequestFromItsLastLayout)
{
    vx::Ref<VE::TextGenerator> g = vx::New<VE::TextGenerator>();
    g->Construct();
    EXPECT_EQ(204, g->get_verts()->Capacity());
    EXPECT_EQ(51, g->get_characters()->Capacity());
    EXPECT_EQ(20, g->get_lines()->Capacity());
    vx::Ref<VE::TextGenerator> negative = vx::New<VE::TextGenerator>();
    negative->ConstructWithCapacity(-5);  // no room rather than a failed allocation
    EXPECT_EQ(4, negative->get_verts()->Capacity());
    EXPECT_EQ(1, negative->get_characters()->Capacity());

    VE::TextGenerationSettings s;
    s.font = font;
    s.color = VE::Color(1.0f, 1.0f, 1.0f, 1.0f);
    s.scaleFactor = 1.0f;
    s.lineSpacing = 1.0f;
    s.generationExtents = VE::Vector2(100.0f, 50.0f);
    s.pivot = VE::Vector2(0.0f, 1.0f);
    ASSERT_TRUE(g->Populate(vx::String("abc"), s));
    EXPECT_EQ(16, g->get_vertexCount());
    EXPECT_EQ(3, g->get_characterCountVisible());
    const int32_t filled = g->get_verts()->Version();
    EXPECT_EQ(filled, g->get_verts()->Version());  // read twice, filled once
    EXPECT_TRUE(g->Populate(vx::String("abc"), s));
    VE::TextGenerationSettings outOfBounds = s;
    outOfBounds.generateOutOfBounds = true;  // not compared
    EXPECT_TRUE(g->Populate(vx::String("abc"), outOfBounds));
    EXPECT_EQ(filled, g->get_verts()->Version());
    g->Invalidate();
    EXPECT_TRUE(g->Populate(vx::String("abc"), s));
    EXPECT_NE(filled, g->get_verts()->Version());
    EXPECT_TRUE(g->Populate(vx::String("ab"), s));
    EXPECT_EQ(2, g->get_characterCountVisible());
    EXPECT_EQ(3, g->get_characters()->Count());
    ASSERT_EQ(1, g->get_lines()->Count());
    EXPECT_EQ(12, (*g->get_lines())[0].height);

    // Size and style overrides of a static font: warned once, laid out without.
    log.lines.clear();
    s.fontSize = 14;
    EXPECT_TRUE(g->Populate(vx::String("ab"), s));
    EXPECT_EQ(1, log.Count("Font size and style overrides are only supported for dynamic fonts."));
    EXPECT_EQ(12, (*g->get_lines())[0].height);  // the font's own size
    EXPECT_TRUE(g->Populate(vx::String("ab"), s));
    EXPECT_EQ(1, log.Count("Font size and style overrides are only supported for dynamic fonts."));
    s.resizeTextForBestFit = true;
    g->Populate(vx::String("ab"), s);
    EXPECT_EQ(1, log.Count("BestFit is only suppoerted for dynamic fonts."));

    // No font: an invalid layout with no counts.
    s.font = nullptr;
    EXPECT_FALSE(g->Populate(vx::String("ab"), s));
    EXPECT_EQ(0, g->get_vertexCount());
    EXPECT_EQ(0, g->get_characterCountVisible());
    EXPECT_FALSE(g->Populate(vx::String(), s));
    EXPECT_EQ(0, g->get_characterCountVisible());

    g->Dispose();
    g->Dispose();  // once released, a second time does nothing
    EXPECT_NE("<none>", BehaviourApiTest::Raised([&] { g->get_vertexCount(); }));
}

TEST_F(UITextTest, SettingsEqualityAsATable)
{
    VE::TextGenerationSettings base;
    base.font = font;
    base.color = VE::Color(1.0f, 0.0f, 0.0f, 1.0f);
    base.scaleFactor = 1.0f;
    base.lineSpacing = 1.0f;
    base.generationExtents = VE::Vector2(100.0f, 50.0f);
    struct Case
    {
        const char* name;
        std::function<void(VE::TextGenerationSettings&)> change;
        bool equal;
    };
    const Case cases[] = {
        {"same", [](VE::TextGenerationSettings&) {}, true},
        {"scale within float precision", [](VE::TextGenerationSettings& s) { s.scaleFactor = 1.0000005f; }, true},
        {"scale", [](VE::TextGenerationSettings& s) { s.scaleFactor = 1.01f; }, false},
        {"green 0.001: the same bytes", [](VE::TextGenerationSettings& s) { s.color.g = 0.001f; }, true},
        {"green 0.004: byte 1", [](VE::TextGenerationSettings& s) { s.color.g = 0.004f; }, false},
        {"out of bounds", [](VE::TextGenerationSettings& s) { s.generateOutOfBounds = true; }, true},
        {"font size", [](VE::TextGenerationSettings& s) { s.fontSize = 1; }, false},
        {"line spacing", [](VE::TextGenerationSettings& s) { s.lineSpacing = 1.5f; }, false},
        {"NaN line spacing", [](VE::TextGenerationSettings& s) { s.lineSpacing = std::nanf(""); }, false},
        {"anchor", [](VE::TextGenerationSettings& s) { s.textAnchor = VE::TextAnchor_LowerRight; }, false},
        {"overflow", [](VE::TextGenerationSettings& s) { s.horizontalOverflow = VE::HorizontalWrapMode_Overflow; }, false},
        {"bounds", [](VE::TextGenerationSettings& s) { s.updateBounds = true; }, false},
        {"extents", [](VE::TextGenerationSettings& s) { s.generationExtents.y = 51.0f; }, false},
        {"pivot", [](VE::TextGenerationSettings& s) { s.pivot.x = 0.5f; }, false},
        {"no font", [](VE::TextGenerationSettings& s) { s.font = nullptr; }, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VE::TextGenerationSettings other = base;
        c.change(other);
        EXPECT_EQ(c.equal, other.Equals(base));
    }
}

TEST_F(UITextTest, VertexEffectsAsVertexTables)
{
    GraphicHost host;
    vx::Ref<UIC::Graphic> graphic = MakeGraphic<UIC::Graphic>("Quad", &host);
    vx::Ref<VE::GameObject> go = graphic->get_gameObject();
    host.SetRect(VE::Rect(0.0f, 0.0f, 10.0f, 10.0f));
    graphic->set_color(VE::Color(1.0f, 1.0f, 1.0f, 100.0f / 255.0f));
    Render();
    const auto table = [](const std::vector<VE::UIVertex>& v) {
        std::string text;
        for (size_t i = 0; i < v.size(); ++i)
        {
            char item[64];
            std::snprintf(item, sizeof item, "%s%g,%g a%d", i == 0 ? "" : i % 4 == 0 ? " | " : " ", v[i].position.x,
                          v[i].position.y, int(v[i].color.a));
            text += item;
        }
        return text;
    };
    // The quad's vertex alpha is 100: the shadow's is 127 * 100 / 255 = 49.
    ASSERT_EQ("0,0 a100 0,10 a100 10,10 a100 10,0 a100", table(host.Vertices()));
    vx::Ref<UIC::Shadow> shadow = go->AddComponent<UIC::Shadow>();
    Render();
    EXPECT_EQ("1,-1 a49 1,9 a49 11,9 a49 11,-1 a49 | 0,0 a100 0,10 a100 10,10 a100 10,0 a100", table(host.Vertices()));
    EXPECT_EQ(0, host.Vertices()[0].color.r);
    shadow->set_useGraphicAlpha(false);
    Render();
    EXPECT_EQ("1,-1 a127 1,9 a127 11,9 a127 11,-1 a127 | 0,0 a100 0,10 a100 10,10 a100 10,0 a100", table(host.Vertices()));

    // Held to 600 each way; NaN counts as 600.
    shadow->set_effectDistance(VE::Vector2(1000.0f, -1000.0f));
    EXPECT_EQ(VE::Vector2(600.0f, -600.0f), shadow->get_effectDistance());
    shadow->set_effectDistance(VE::Vector2(std::nanf(""), 2.0f));
    EXPECT_EQ(VE::Vector2(600.0f, 2.0f), shadow->get_effectDistance());
    Render();
    // The same distance marks nothing; the same colour does.
    shadow->set_effectDistance(VE::Vector2(600.0f, 2.0f));
    EXPECT_FALSE(graphic->vertsDirty());
    shadow->set_effectColor(shadow->get_effectColor());
    EXPECT_TRUE(graphic->vertsDirty());
    shadow->set_enabled(false);  // an inactive effect leaves the list alone
    Render();
    EXPECT_EQ(4u, host.Vertices().size());

    vx::Ref<UIC::Outline> outline = go->AddComponent<UIC::Outline>();
    outline->set_effectDistance(VE::Vector2(2.0f, 3.0f));
    outline->set_useGraphicAlpha(false);
    Render();
    ASSERT_EQ(20u, host.Vertices().size());
    EXPECT_EQ("2,3 a127 2,13 a127 12,13 a127 12,3 a127 | 2,-3 a127 2,7 a127 12,7 a127 12,-3 a127 | "
              "-2,3 a127 -2,13 a127 8,13 a127 8,3 a127 | -2,-3 a127 -2,7 a127 8,7 a127 8,-3 a127 | "
              "0,0 a100 0,10 a100 10,10 a100 10,0 a100",
              table(host.Vertices()));
    outline->set_enabled(false);

    vx::Ref<UIC::PositionAsUV1> uv1 = go->AddComponent<UIC::PositionAsUV1>();
    host.SetRect(VE::Rect(-3.0f, 4.0f, 10.0f, 10.0f));
    graphic->SetVerticesDirty();
    Render();
    ASSERT_EQ(4u, host.Vertices().size());
    EXPECT_EQ(VE::Vector2(-3.0f, 4.0f), host.Vertices()[0].uv1);
    EXPECT_EQ(VE::Vector2(7.0f, 14.0f), host.Vertices()[2].uv1);
}

// A dynamic font whose line spacing equals its size, so a size fits a
// height by number.
class UITextDynamicFontTest : public UITextTest
{
protected:
    void SetUp() override
    {
        UITextTest::SetUp();
        ::Font::InitializeClass();
        ::Font::s_FrameCount = 1;
        savedDirs = GetFontDirs();
        SetFontDirs({});
        ::Font* native = NewObject<::Font>();
        native->m_ConvertCase = ::Font::kDynamicFont;
        native->m_FontSize = 20;
        native->m_FontData = ReadFileBytes(kSansRegular);
        native->m_FontNames = {"Arial"};
        native->m_Texture = NewObject<Texture2D>();
        native->AwakeFromLoad(kDefaultAwakeFromLoad);
        native->m_LineSpacing = 20.0f;
        native->m_Ascent = 16.0f;
        dynamicFont = vx::RefCast<VE::Font>(
            Scripting::ConnectScriptingWrapperToObject(ScriptingObjectPtr(vx::New<VE::Font>()), native));
    }
    void TearDown() override
    {
        dynamicFont = nullptr;
        UITextTest::TearDown();
        ::Font::CleanupClass();
        ::Font::s_FrameCount = 0;
        SetFontDirs(savedDirs);
    }
    RecordingGfxDevice device;
    std::vector<std::string> savedDirs;
    vx::Ref<VE::Font> dynamicFont;
};

TEST_F(UITextDynamicFontTest, AnAtlasRebuiltByATextsOwnFillLeavesThatTextAlone)
{
    ASSERT_NE(nullptr, GetMonoManagerPtr());
    // Room for the atlas to grow into, as a device reports it.
    struct CapsScope
    {
        GraphicsCaps saved = gGraphicsCaps;
        CapsScope() { gGraphicsCaps.maxTextureSize = 8192; }
        ~CapsScope() { gGraphicsCaps = saved; }
    } caps;
    // The font's own handler, set before the texts add theirs.
    int rebuilt = 0;
    dynamicFont->set_textureRebuildCallback(vx::New<VE::FontTextureRebuildCallback>([&] { ++rebuilt; }));
    GraphicHost hostX, hostY;
    vx::Ref<UIC::Text> x = MakeText("X", &hostX);
    vx::Ref<UIC::Text> y = MakeText("Y", &hostY);
    for (const vx::Ref<UIC::Text>& t : {x, y})
    {
        t->set_font(dynamicFont);
        t->set_horizontalOverflow(VE::HorizontalWrapMode_Overflow);
        t->set_verticalOverflow(VE::VerticalWrapMode_Overflow);
    }
    y->set_text(vx::String("ab"));
    Render();
    const size_t yQuads = hostY.Vertices().size();
    ASSERT_GT(yQuads, 0u);
    rebuilt = 0;

    // X asks for many large glyphs: the atlas is packed again inside X's
    // own layout. X ignores the news (its layout is the one being made), Y
    // is laid out again at once, in the same rebuild.
    x->set_fontSize(150);
    x->set_text(vx::String("ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
    vx::Ref<TextDirtyFollower> fx = Follow(x), fy = Follow(y);
    const int xBefore = Counter(x)->rebuilds, yBefore = Counter(y)->rebuilds;
    Render();
    ASSERT_GE(rebuilt, 1);
    EXPECT_EQ(xBefore + 1, Counter(x)->rebuilds);
    EXPECT_EQ(0, fx->vertices);
    EXPECT_FALSE(x->vertsDirty());
    EXPECT_EQ(yBefore + 1, Counter(y)->rebuilds);  // at once, not queued
    EXPECT_EQ(0, fy->vertices);
    EXPECT_FALSE(y->vertsDirty());
    EXPECT_EQ(yQuads, hostY.Vertices().size());
    EXPECT_EQ(4u * 27u, hostX.Vertices().size());  // 26 glyphs and the pen's quad
}

TEST_F(UITextDynamicFontTest, BestFitChoosesTheLargestSizeThatFits)
{
    GraphicHost host;
    vx::Ref<UIC::Text> text = MakeText("T", &host);
    text->set_font(dynamicFont);
    text->set_text(vx::String("a"));
    text->set_horizontalOverflow(VE::HorizontalWrapMode_Overflow);
    text->set_resizeTextForBestFit(true);
    nativeCanvas->SetScaleFactor(2.0f);
    EXPECT_EQ(2.0f, text->get_pixelsPerUnit());  // a dynamic font follows the canvas
    const VE::TextGenerationSettings s = text->GetGenerationSettings(VE::Vector2(100.0f, 30.0f));
    EXPECT_EQ(10, s.fontSize);
    EXPECT_EQ(10, s.resizeTextMinSize);
    EXPECT_EQ(40, s.resizeTextMaxSize);
    struct Case
    {
        float height;
        int32_t minSize, maxSize;
        int32_t used;  // in pixels: twice the units
        bool drawn;
    };
    const Case cases[] = {
        {30.0f, 10, 40, 60, true},  // 60 pixels high
        {50.0f, 10, 40, 80, true},  // held at the largest size
        {3.0f, 10, 40, 20, false},  // nothing fits: the smallest, and its line is cut
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.height);
        host.SetRect(VE::Rect(-50.0f, -c.height / 2.0f, 100.0f, c.height));
        text->set_resizeTextMinSize(c.minSize);
        text->set_resizeTextMaxSize(c.maxSize);
        text->SetVerticesDirty();
        Render();
        EXPECT_EQ(c.used, text->get_cachedTextGenerator()->get_fontSizeUsedForBestFit());
        EXPECT_EQ(c.drawn, !host.Vertices().empty());
    }
}
}  // namespace

namespace
{
// A desktop: no on-screen keyboard, no input method, a platform whose
// fields always draw their caret.
class DesktopFieldPlatform final : public UIC::InputFieldPlatform
{
public:
    bool keyboardSupported() override { return false; }
    bool touchSupported() override { return false; }
    void set_hideInput(bool) override {}
    vx::String compositionString() override { return vx::String(u""); }
    void set_imeCompositionMode(int32_t) override {}
    void set_compositionCursorPos(VE::Vector2) override {}
    int32_t screenHeight() override { return 480; }
    vx::String clipboard() override { return vx::String(u""); }
    void set_clipboard(const vx::String&) override {}
    int32_t platform() override { return 7; }
};

class TextFieldProbe : public UIC::InputField
{
    VX_SCRIPT_CLASS(TextFieldProbe, UIC::InputField)
    using InputField::caretRect;
    using InputField::caretRenderer;
    using InputField::drawStart;
};
}  // namespace
VX_REGISTER_CLASS(TextFieldProbe, "UIEventTests", "UILibraryTests.dll") {}

namespace
{
// An input field beside its text "Label" (the grid font, the rectangle
// -50 to 50 by -25 to 25), both under the canvas.
class UITextFieldTest : public UITextTest
{
protected:
    void SetUp() override
    {
        UITextTest::SetUp();
        UIC::SetInputFieldPlatform(&platform);
        label = MakeText("Label", &labelHost);
        GraphicHost fieldHost;
        fieldObject = HostObject("Name", fieldHost);
        fieldObject->set_layer(5);
        field = fieldObject->AddComponent<TextFieldProbe>();
        field->set_textComponent(label);
        // Enabled again with its text component, as a loaded scene enables
        // it after its fields are set.
        field->set_enabled(false);
        field->set_enabled(true);
    }
    void TearDown() override
    {
        Render();
        UIC::Selectable::allSelectables().clear();
        field = nullptr;
        label = nullptr;
        fieldObject = nullptr;
        UIC::SetInputFieldPlatform(nullptr);
        UITextTest::TearDown();
    }
    // Focused as a click would, a late update later: everything selected.
    void Focus()
    {
        field->ActivateInputField();
        field->LateUpdate();
        ASSERT_TRUE(field->get_isFocused());
    }
    // What the caret object's renderer was handed.
    std::vector<VE::UIVertex> CaretVertices() const
    {
        GraphicHost caret;
        caret.renderer = static_cast<UI::CanvasRenderer*>(
            Scripting::GetCachedPtrFromScriptingWrapper(ScriptingObjectPtr(field->caretRenderer())));
        return caret.renderer ? caret.Vertices() : std::vector<VE::UIVertex>{};
    }
    template <class T>
    T& Stored(const char* name)
    {
        const vx::FieldInfo* info = UIC::InputField::StaticScriptClass().FindField(name);
        EXPECT_NE(nullptr, info) << name;
        static T none{};
        return info ? *static_cast<T*>(info->address(static_cast<UIC::InputField*>(field.Get()))) : none;
    }

    DesktopFieldPlatform platform;
    GraphicHost labelHost;
    vx::Ref<UIC::Text> label;
    vx::Ref<VE::GameObject> fieldObject;
    vx::Ref<TextFieldProbe> field;
};

TEST_F(UITextFieldTest, CaretAndSelectionFollowTheTextsOwnGlyphs)
{
    field->set_text(vx::String("Hello"));
    EXPECT_EQ("Hello", label->get_text().ToUTF8());
    Focus();
    Render();
    struct Case
    {
        const char* step;
        std::function<void()> act;
        std::string quads;
    };
    const Case cases[] = {
        {"all selected", [] {}, "-50,13..0,25"},
        {"caret at the end", [&] { field->MoveTextEnd(false); }, "0,15..1,25"},
        {"caret at the start", [&] { field->MoveTextStart(false); }, "-50,15..-49,25"},
        {"two selected", [&] { field->set_selectionFocusPosition(2); }, "-50,13..-30,25"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.step);
        c.act();
        label->SetVerticesDirty();
        Render();
        EXPECT_EQ(c.quads, Quads(CaretVertices())) ;
    }
}

TEST_F(UITextFieldTest, ALongStringShowsTheWindowThatHoldsTheCaret)
{
    field->set_text(vx::String("abcdefghijklmno"));
    // Unfocused, what fits from the start.
    EXPECT_EQ("abcdefghij", label->get_text().ToUTF8());
    Focus();
    field->MoveTextEnd(false);
    field->LateUpdate();
    label->SetVerticesDirty();
    Render();
    EXPECT_EQ("fghijklmno", label->get_text().ToUTF8());
    EXPECT_EQ(5, field->drawStart());
    // After the narrow 'i' of the window.
    EXPECT_EQ("45,15..46,25", Quads(CaretVertices()));
}

TEST_F(UITextFieldTest, TheCaretObjectSitsBeforeTheTextOverItsRectangle)
{
    field->set_text(vx::String("Hi"));
    EXPECT_TRUE(field->caretRenderer().IsNull());
    Focus();
    Render();
    ASSERT_FALSE(field->caretRenderer().IsNull());
    vx::Ref<VE::GameObject> caret = field->caretRenderer()->get_gameObject();
    EXPECT_EQ("Name Input Caret", caret->get_name().ToUTF8());
    EXPECT_EQ(4, static_cast<Object*>(Scripting::GetCachedPtrFromScriptingWrapper(ScriptingObjectPtr(caret)))
                     ->GetHideFlags());
    EXPECT_EQ(5, caret->get_layer());
    EXPECT_EQ(canvasObject->get_transform().Get(), caret->get_transform()->get_parent().Get());
    EXPECT_EQ(caret->get_transform().Get(), canvasObject->get_transform()->GetChild(0).Get());
    vx::Ref<UIC::LayoutElement> element = caret->GetComponent<UIC::LayoutElement>();
    ASSERT_FALSE(element.IsNull());
    EXPECT_TRUE(element->get_ignoreLayout());
    const VE::Rect r = field->caretRect()->get_rect();
    EXPECT_EQ(VE::Rect(-50.0f, -25.0f, 100.0f, 50.0f), r);
    EXPECT_EQ(label->get_rectTransform()->get_anchorMin(), field->caretRect()->get_anchorMin());
    EXPECT_EQ(label->get_rectTransform()->get_localPosition(), field->caretRect()->get_localPosition());
    // Only one caret object, however often the field draws.
    label->SetVerticesDirty();
    Render();
    EXPECT_EQ(caret.Get(), field->caretRenderer()->get_gameObject().Get());
    // Disabled: the caret's renderer is emptied.
    EXPECT_FALSE(CaretVertices().empty());
    field->set_enabled(false);
    EXPECT_TRUE(CaretVertices().empty());
}

TEST_F(UITextFieldTest, TheTextsDirtyVerticesRedrawTheCaretUntilTheFieldIsGone)
{
    field->set_text(vx::String("Hi"));
    Focus();
    field->MoveTextEnd(false);
    Render();
    const auto caretHeight = [&] {
        const std::vector<VE::UIVertex> v = CaretVertices();
        return v.size() == 4 ? v[2].position.y - v[0].position.y : -1.0f;
    };
    EXPECT_FLOAT_EQ(10.0f, caretHeight());
    // Only the text is touched: the field hears of it through its callbacks.
    label->set_fontSize(20);
    Render();
    EXPECT_FLOAT_EQ(20.0f, caretHeight());
    // Disabled: the caret is emptied and stays so.
    field->set_enabled(false);
    label->set_fontSize(14);
    Render();
    EXPECT_EQ(-1.0f, caretHeight());
    // A destroyed field has taken its callbacks away.
    field->set_enabled(true);
    VE::Object::DestroyImmediate(fieldObject);
    label->set_fontSize(12);
    label->set_text(vx::String("Bye"));
    Render();
    EXPECT_EQ("Bye", label->get_text().ToUTF8());
}

TEST_F(UITextFieldTest, StoredFieldsAreWhatThePropertiesReadAndWrite)
{
    struct Case
    {
        const char* field;
        std::function<void()> store;
        std::function<bool()> read;
    };
    const Case loads[] = {
        {"m_ContentType", [&] { Stored<UIC::ContentType>("m_ContentType") = UIC::ContentType::IntegerNumber; },
         [&] { return field->get_contentType() == UIC::ContentType::IntegerNumber; }},
        {"m_InputType", [&] { Stored<UIC::InputType>("m_InputType") = UIC::InputType::Password; },
         [&] { return field->get_inputType() == UIC::InputType::Password; }},
        {"m_KeyboardType",
         [&] { Stored<VE::TouchScreenKeyboardType>("m_KeyboardType") = VE::TouchScreenKeyboardType_EmailAddress; },
         [&] { return field->get_keyboardType() == VE::TouchScreenKeyboardType_EmailAddress; }},
        {"m_LineType", [&] { Stored<UIC::LineType>("m_LineType") = UIC::LineType::MultiLineNewline; },
         [&] { return field->get_lineType() == UIC::LineType::MultiLineNewline && field->get_multiLine(); }},
        {"m_CharacterValidation",
         [&] { Stored<UIC::CharacterValidation>("m_CharacterValidation") = UIC::CharacterValidation::Alphanumeric; },
         [&] { return field->get_characterValidation() == UIC::CharacterValidation::Alphanumeric; }},
        {"m_CharacterLimit", [&] { Stored<int32_t>("m_CharacterLimit") = 12; },
         [&] { return field->get_characterLimit() == 12; }},
        {"m_AsteriskChar", [&] { Stored<uint16_t>("m_AsteriskChar") = u'#'; },
         [&] { return field->get_asteriskChar() == u'#'; }},
        // The stored string is taken when the field is enabled, as a
        // loaded scene enables it after its fields are set.
        {"m_Text",
         [&] {
             Stored<vx::String>("m_Text") = vx::String("stored");
             field->set_enabled(false);
             field->set_enabled(true);
         },
         // Masked with the stored mask character of the rows above.
         [&] { return field->get_text().ToUTF8() == "stored" && label->get_text().ToUTF8() == "######"; }},
    };
    for (const Case& c : loads)
    {
        SCOPED_TRACE(c.field);
        c.store();
        EXPECT_TRUE(c.read());
    }
    // And the properties write what is stored, the string too.
    field->set_characterLimit(3);
    EXPECT_EQ(3, Stored<int32_t>("m_CharacterLimit"));
    field->set_lineType(UIC::LineType::SingleLine);
    EXPECT_EQ(UIC::LineType::SingleLine, Stored<UIC::LineType>("m_LineType"));
    field->set_contentType(UIC::ContentType::EmailAddress);
    EXPECT_EQ(UIC::ContentType::EmailAddress, Stored<UIC::ContentType>("m_ContentType"));
    EXPECT_EQ(VE::TouchScreenKeyboardType_EmailAddress, Stored<VE::TouchScreenKeyboardType>("m_KeyboardType"));
    field->set_text(vx::String("xy"));
    EXPECT_EQ("xy", Stored<vx::String>("m_Text").ToUTF8());
    field->set_asteriskChar(u'%');
    EXPECT_EQ(uint16_t(u'%'), Stored<uint16_t>("m_AsteriskChar"));
}

TEST(UISelectableFields, TheSpriteStateIsStoredWithItsThreeSprites)
{
    const vx::FieldInfo* info = UIC::Selectable::StaticScriptClass().FindField("m_SpriteState");
    ASSERT_NE(nullptr, info);
    const vx::ScriptClass& state = info->type.getClass();
    for (const char* name : {"m_HighlightedSprite", "m_PressedSprite", "m_DisabledSprite"})
        EXPECT_NE(nullptr, state.FindField(name)) << name;
}
}  // namespace

namespace
{
// Where no input manager runs (the data builder writing a scene), a field
// over the engine's own platform is enabled, shows its stored text, and
// reads no keys: nothing is typed and nothing reaches for the manager.
TEST_F(UITextTest, AFieldOnTheEnginePlatformWithoutAnInputManagerTypesNothing)
{
    ASSERT_EQ(nullptr, GetManagerPtrFromContext(ManagerContext::kInputManager));
    UIC::SetInputFieldPlatform(nullptr);
    const vx::Ref<UIC::Text> label = MakeText("Label");
    GraphicHost fieldHost;
    const vx::Ref<VE::GameObject> go = HostObject("Name", fieldHost);
    const vx::Ref<UIC::InputField> field = go->AddComponent<UIC::InputField>();
    field->set_textComponent(label);
    field->set_text(vx::String("Ann"));
    field->set_enabled(false);
    field->set_enabled(true);
    EXPECT_EQ("Ann", label->get_text().ToUTF8());
    field->ActivateInputField();
    field->LateUpdate();
    EXPECT_EQ("Ann", field->get_text().ToUTF8());
    EXPECT_TRUE(VE::Input::compositionString().ToUTF8().empty());
    EXPECT_FALSE(VE::Input::GetMouseButtonDown(0));
    EXPECT_EQ(0.0f, VE::Input::mousePosition().x);
    EXPECT_EQ(0.0f, VE::Input::GetAxisRaw(vx::String("Horizontal")));
    Render();
    field->set_enabled(false);
}
}  // namespace
}  // namespace UIEventTests
