// The script text generator: sizes with the scale factor and their cap,
// the best-fit search, overflow and bounds, anchoring with the flip of y,
// per-character and per-line records; the native calls of the script API
// (font properties, list and array results, disposal, missing generator)
// and the font's texture-rebuilt callback.
#include <sys/resource.h>

#include <cstdio>
#include <cstring>

#include "Runtime/Fonts/ScriptingTextGenerator.h"
#include "Runtime/Engine/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "ScriptAPI/VexelEngine/Font.h"
#include "ScriptAPI/VexelEngine/FontBindings.h"
#include "Tests/Runtime/Fonts/TextLayoutSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/UnderSanitizer.h"

namespace
{
struct Population
{
    const char* text = "a";
    int fontSize = 20;
    float scaleFactor = 1.0f;
    bool bestFit = false;
    int minSize = 10, maxSize = 20;
    VerticalWrapMode vertical = kVerticalTruncate;
    HorizontalWrapMode horizontal = kHorizontalWrap;
    bool updateBounds = false;
    int anchor = 0;
    Vector2f extents{400.0f, 400.0f};
    Vector2f pivot{0.0f, 1.0f};
    bool outOfBounds = false;
};

class ScriptTextGeneratorTest : public TextLayoutTest
{
protected:
    void SetUp() override
    {
        TextLayoutTest::SetUp();
        SetFontDirs({});
        // Line spacing equals the size: a size fits a height limit by number.
        font = NewDynamicFont(kSansRegular, 20);
        font->m_LineSpacing = 20.0f;
        font->m_Ascent = 16.0f;
    }
    void Populate(ScriptingTextGenerator& g, const Population& p, Font* which)
    {
        ScriptingTextGenerator::GetStringRenderInfo(g, p.text, which, ColorRGBA32(255, 255, 255, 255), p.fontSize,
                                                    p.scaleFactor, 1.0f, 0, true, p.bestFit, p.minSize, p.maxSize,
                                                    p.vertical, p.horizontal, p.updateBounds, p.anchor, p.extents,
                                                    p.pivot, p.outOfBounds);
    }
    ScriptingTextGenerator Populate(const Population& p)
    {
        ScriptingTextGenerator g;
        Populate(g, p, font);
        return g;
    }

    Font* font = nullptr;
};

TEST_F(ScriptTextGeneratorTest, SizesScaleAndBestFit)
{
    struct Case
    {
        const char* name;
        Population p;
        int expectedSize;
        float lineHeight;
    };
    Population scaled, capped, fitsAt16, fitsNone, clamped;
    scaled.fontSize = 14;
    scaled.scaleFactor = 2.0f;
    capped.fontSize = 600;
    capped.scaleFactor = 2.0f;
    capped.extents = Vector2f(0.0f, 0.0f);
    capped.vertical = kVerticalOverflow;
    capped.horizontal = kHorizontalOverflow;
    // A one-line text fits where the line (= the size) is within 16.5.
    fitsAt16.bestFit = true;
    fitsAt16.fontSize = 12;
    fitsAt16.extents.y = 16.5f;
    fitsNone = fitsAt16;
    fitsNone.extents.y = 5.0f;
    clamped = fitsNone;
    clamped.fontSize = 40;
    const Case cases[] = {
        {"14 x 2", scaled, 14 * 2, 28.0f},
        {"600 x 2 is capped", capped, 1000, 1000.0f},
        {"best fit 10..20 fitting at 16", fitsAt16, 16, 16.0f},
        // Nothing fits: the final pass at the request lays out no line.
        {"best fit fitting nowhere keeps the request", fitsNone, 12, -1.0f},
        {"the request is clamped first", clamped, 20, -1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScriptingTextGenerator g = Populate(c.p);
        EXPECT_EQ(g.fontSizeUsedForBestFit, c.expectedSize);
        ASSERT_TRUE(g.valid);
        if (c.lineHeight < 0.0f)
        {
            EXPECT_TRUE(g.lines.empty());
            continue;
        }
        ASSERT_EQ(g.lines.size(), 1u);
        EXPECT_EQ(g.lines[0].height, int(c.lineHeight));
    }
}

TEST_F(ScriptTextGeneratorTest, RecordsAndTheFlipOfY)
{
    Population p;
    p.text = "ab\ncd";
    ScriptingTextGenerator g = Populate(p);
    ASSERT_TRUE(g.valid);
    // Units laid out plus one; every line counted.
    EXPECT_EQ(g.chars.size(), 6u);
    ASSERT_EQ(g.lines.size(), 2u);
    EXPECT_EQ(g.lines[1].startCharIdx, 3);
    EXPECT_EQ(g.lines[1].height, 20);
    EXPECT_EQ(g.vertexCount, 24);
    EXPECT_EQ(g.verts.size(), 24u);
    // The upper-left anchor with pivot (0, 1) puts the block at the origin;
    // the second line is 20 below, so its y is -20.
    EXPECT_EQ(g.chars[3].cursorPos, Vector2f(0.0f, -20.0f));
    EXPECT_EQ(g.chars[0].cursorPos, Vector2f(0.0f, -0.0f));
    EXPECT_GT(g.chars[0].charWidth, 0.0f);
    EXPECT_EQ(g.rectSize, Vector2f(400.0001f, 400.0001f));
    // A vertex of layout y = v comes out at -(v + offset.y): with pivot
    // (0, 0) the block moves down by the rectangle's height.
    Population lowered = p;
    lowered.pivot = Vector2f(0.0f, 0.0f);
    ScriptingTextGenerator h = Populate(lowered);
    EXPECT_FLOAT_EQ(h.verts[0].position.y, g.verts[0].position.y + 400.0001f);
    // New vertex slots hold the default vertex; laid-out ones keep its normal.
    EXPECT_EQ(g.verts[0].normal, Vector3f(0.0f, 0.0f, -1.0f));
    EXPECT_EQ(g.verts[0].tangent[3], -1.0f);
}

TEST_F(ScriptTextGeneratorTest, OverflowBoundsAndAnchors)
{
    Population overflow;
    overflow.text = "a\nb\nc";
    overflow.vertical = kVerticalOverflow;
    overflow.extents = Vector2f(100.0f, 10.0f);
    overflow.updateBounds = true;
    EXPECT_EQ(Populate(overflow).rectSize.y, 60.0f);
    overflow.updateBounds = false;
    EXPECT_FLOAT_EQ(Populate(overflow).rectSize.y, 10.0001f);
    // Truncated at the height limit.
    Population truncated = overflow;
    truncated.vertical = kVerticalTruncate;
    truncated.extents.y = 45.0f;
    EXPECT_EQ(Populate(truncated).lines.size(), 2u);

    // A lower-right anchor in a rectangle lower than one line anchors at the
    // upper right: the text stays at the top.
    Population low;
    low.anchor = 8;
    low.extents = Vector2f(100.0f, 5.0f);
    low.outOfBounds = true;
    ScriptingTextGenerator lowered = Populate(low);
    Population upper = low;
    upper.anchor = 2;
    ScriptingTextGenerator top = Populate(upper);
    ASSERT_FALSE(lowered.chars.empty());
    EXPECT_EQ(lowered.chars[0].cursorPos, top.chars[0].cursorPos);
    // In a tall rectangle the lower row moves the text down.
    low.extents.y = 100.0f;
    EXPECT_LT(Populate(low).chars[0].cursorPos.y, top.chars[0].cursorPos.y);
}

TEST_F(ScriptTextGeneratorTest, NoFontKeepsThePreviousLayout)
{
    ScriptingTextGenerator g = Populate(Population());
    ASSERT_TRUE(g.valid);
    const size_t vertices = g.verts.size();
    Populate(g, Population(), nullptr);
    EXPECT_FALSE(g.valid);
    EXPECT_EQ(g.verts.size(), vertices);
}

TEST_F(ScriptTextGeneratorTest, SizesAndTextsFromOutside)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Population nanScale, negative, nanExtents, empty, hugeMin;
    nanScale.scaleFactor = nan;
    negative.fontSize = -50;
    nanExtents.extents = Vector2f(nan, nan);
    empty.text = "";
    hugeMin.bestFit = true;
    hugeMin.minSize = 2000000000;
    hugeMin.maxSize = -5;
    for (const Population& p : {nanScale, negative, nanExtents, empty, hugeMin})
    {
        ScriptingTextGenerator g = Populate(p);
        EXPECT_TRUE(g.valid);
        EXPECT_LE(g.fontSizeUsedForBestFit, ScriptingTextGenerator::kMaxFontSize);
        for (const UI::UIVertex& v : g.verts)
            EXPECT_FALSE(std::isinf(v.position.x));
    }
    // Multi-byte UTF-8: six bytes are two units, and the vertex array holds
    // the quads of the units (and the closing one), not of the bytes.
    Population cjk;
    cjk.text = "\xE9\xA6\xAC\xE5\x90\x8D";
    ScriptingTextGenerator g = Populate(cjk);
    EXPECT_EQ(g.chars.size(), 3u);
    EXPECT_LE(g.verts.capacity(), 4u * 3u);
}

TEST_F(ScriptTextGeneratorTest, ALongTextTakesOnlyTheMemoryOfTheUnitsLaidOut)
{
    // One megabyte of text in lines of 99 letters, nothing cut: the layout
    // stops at the units 16-bit indices can address.
    std::string text;
    text.reserve(size_t(1) << 20);
    while (text.size() < (size_t(1) << 20))
        text += std::string(99, 'a') + "\n";
    Population p;
    p.text = text.c_str();
    p.vertical = kVerticalOverflow;
    p.horizontal = kHorizontalOverflow;
    ScriptingTextGenerator g = Populate(p);
    ASSERT_TRUE(g.valid);
    const size_t units = size_t(NativeTextGenerator::kMaxCharacters) + 1;
    EXPECT_EQ(g.chars.size(), units);
    EXPECT_EQ(g.verts.size(), 4 * units);
    EXPECT_LE(g.verts.capacity(), 4 * units);
    // The best-fit search reuses the same array.
    p.bestFit = true;
    p.minSize = 5;
    p.maxSize = 40;
    p.extents = Vector2f(300.0f, 300.0f);
    p.vertical = kVerticalTruncate;
    p.horizontal = kHorizontalWrap;
    g = Populate(p);
    ASSERT_TRUE(g.valid);
    EXPECT_LE(g.verts.capacity(), 4 * units);
}

// A child process under an address-space limit: memory the engine cannot
// get fails the layout with an error and keeps nothing, where it used to
// end the process. Address sanitizers reserve their shadow memory up front
// and cannot run under such a limit.
size_t AddressSpaceInUse()
{
    FILE* status = fopen("/proc/self/status", "r");
    if (status == nullptr)
        return 0;
    char line[256];
    size_t kilobytes = 0;
    while (fgets(line, sizeof(line), status) != nullptr)
        if (sscanf(line, "VmSize: %zu kB", &kilobytes) == 1)
            break;
    fclose(status);
    return kilobytes * 1024;
}

class ScriptTextGeneratorDeathTest : public ScriptTextGeneratorTest
{
protected:
    // In the child: a layout of textBytes letters with only headroom bytes of
    // address space left; 0 when it failed, kept nothing and said so.
    int PopulateUnderLimit(size_t textBytes, size_t headroom)
    {
        const std::string text(textBytes, 'a');
        ScriptingTextGenerator g;
        Population p;
        p.text = "an earlier layout";
        Populate(g, p, font);
        ScopedLogCapture log;
        const rlimit limit{rlim_t(AddressSpaceInUse() + headroom), RLIM_INFINITY};
        setrlimit(RLIMIT_AS, &limit);
        p.text = text.c_str();
        p.vertical = kVerticalOverflow;
        p.horizontal = kHorizontalOverflow;
        Populate(g, p, font);
        const bool cleared = !g.valid && g.verts.empty() && g.chars.empty() && g.lines.empty();
        const bool reported = log.Count("The text generator could not get the memory") == 1;
        fprintf(stderr, "cleared %d reported %d\n", int(cleared), int(reported));
        return cleared && reported ? 0 : 1;
    }
};

TEST_F(ScriptTextGeneratorDeathTest, MemoryThatCannotBeHadFailsTheLayoutCleanly)
{
    if (UnderAnySanitizer())
        GTEST_SKIP() << "a sanitizer's shadow memory does not fit an address-space limit";
    ASSERT_GT(AddressSpaceInUse(), 0u);
    // Each case in a fresh run of the program: a fork of this one would
    // find the buffers the tests before grew, and need no new memory.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case
    {
        const char* name;
        size_t textBytes;  // of the letter a
        size_t headroom;   // address space left free
    };
    // 64 MB of text needs 128 MB of units; 16,000 letters need 32 KB of
    // units but 3.8 MB of vertices.
    const Case cases[] = {{"the units of the text", size_t(64) << 20, size_t(32) << 20},
                          {"the vertices", 16000, size_t(1) << 20}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(exit(PopulateUnderLimit(c.textBytes, c.headroom)), ::testing::ExitedWithCode(0),
                    "cleared 1 reported 1");
    }
}

// --- the script API's native calls ---

class ScriptFontBindingsTest : public ScriptTextGeneratorTest
{
protected:
    void SetUp() override
    {
        ScriptTextGeneratorTest::SetUp();
        Scripting::InstallScriptingWrapperHooks();
        // The script classes' members (the generator's finalizer among them)
        // find their natives by name.
        RegisterAllStrippedInternalCalls();
    }
    void TearDown() override
    {
        ScriptTextGeneratorTest::TearDown();
        Scripting::UninstallScriptingWrapperHooks();
    }
    ScriptingObjectPtr Wrap(Font* which)
    {
        return Scripting::ConnectScriptingWrapperToObject(ScriptingObjectPtr(vx::New<VexelEngine::Font>()), which);
    }
    static std::string Raised(const std::function<void()>& call)
    {
        try
        {
            call();
        }
        catch (const vx::Exception& exception)
        {
            return std::string(exception.GetScriptClass().name) + ": " + exception.GetMessage().ToUTF8();
        }
        return "nothing";
    }
    vx::Ref<VexelEngine::TextGenerator> NewGenerator()
    {
        vx::Ref<VexelEngine::TextGenerator> generator = vx::New<VexelEngine::TextGenerator>();
        TextGenerator_CUSTOM_Init(generator.Get());
        return generator;
    }
    bool Populate(const vx::Ref<VexelEngine::TextGenerator>& generator, const char* text, Font* which)
    {
        return TextGenerator_CUSTOM_INTERNAL_CALL_Populate_Internal_cpp(
            ScriptingObjectPtr(generator), ICallString(vx::String(text).Object()),
            ICallFont(which != nullptr ? Wrap(which) : ScriptingObjectPtr()),
            ColorRGBAf(1.0f, 0.5f, std::numeric_limits<float>::quiet_NaN(), 2.0f), 20, 1.0f, 1.0f, 0, true, false,
            10, 20, 0, 0, false, 0, 400.0f, 400.0f, 0.0f, 1.0f, false);
    }
};

TEST_F(ScriptFontBindingsTest, FontProperties)
{
    ScriptingObjectPtr wrapper = Wrap(font);
    ASSERT_TRUE(wrapper);
    EXPECT_TRUE(Font_Get_Custom_PropDynamic(ICallFont(wrapper)));
    EXPECT_EQ(Font_Get_Custom_PropFontSize(ICallFont(wrapper)), 20);
    EXPECT_TRUE(Font_CUSTOM_HasCharacter(ICallFont(wrapper), 'A'));
    EXPECT_FALSE(Font_CUSTOM_HasCharacter(ICallFont(wrapper), 0x1F));
    EXPECT_FALSE(Font_Get_Custom_PropMaterial(ICallFont(wrapper)));
    EXPECT_NE(Raised([] { Font_Get_Custom_PropFontSize(ICallFont(ScriptingObjectPtr())); }), "nothing");
}

TEST_F(ScriptFontBindingsTest, PopulationListsAndArrays)
{
    vx::Ref<VexelEngine::TextGenerator> generator = NewGenerator();
    const ICallTextGenerator self{ScriptingObjectPtr(generator)};
    EXPECT_EQ(TextGenerator_Get_Custom_PropVertexCount(self), 0);
    EXPECT_EQ(vx::RefCast<vx::Array<VexelEngine::UIVertex>>(TextGenerator_CUSTOM_GetVerticesArray(self))->Length(), 0);
    ASSERT_TRUE(Populate(generator, "ab", font));
    EXPECT_EQ(TextGenerator_Get_Custom_PropVertexCount(self), 12);
    EXPECT_EQ(TextGenerator_Get_Custom_PropCharacterCount(self), 3);
    EXPECT_EQ(TextGenerator_Get_Custom_PropLineCount(self), 1);
    EXPECT_EQ(TextGenerator_Get_Custom_PropRectExtents(self), Rectf(0.0f, 0.0f, 400.0001f, 400.0001f));
    EXPECT_EQ(TextGenerator_Get_Custom_PropFontSizeUsedForBestFit(self), 20);

    // The colour: clamped to 0..1, NaN as 0, truncated.
    auto vertices = vx::RefCast<vx::Array<VexelEngine::UIVertex>>(TextGenerator_CUSTOM_GetVerticesArray(self));
    ASSERT_EQ(vertices->Length(), 12);
    EXPECT_EQ((*vertices)[0].color.r, 255);
    EXPECT_EQ((*vertices)[0].color.g, 127);
    EXPECT_EQ((*vertices)[0].color.b, 0);
    EXPECT_EQ((*vertices)[0].color.a, 255);

    // A list whose item array is large enough keeps it.
    vx::Ref<vx::List<VexelEngine::UIVertex>> list = vx::New<vx::List<VexelEngine::UIVertex>>();
    for (int i = 0; i < 20; ++i)
        list->Add(VexelEngine::UIVertex());
    const auto items = list->Items();
    const int version = list->Version();
    TextGenerator_CUSTOM_GetVerticesInternal(self, ScriptingObjectPtr(list));
    EXPECT_EQ(list->Items().Get(), items.Get());
    EXPECT_EQ(list->Count(), 12);
    EXPECT_EQ(list->Version(), version + 1);
    EXPECT_EQ(memcmp(&(*list)[3], &(*vertices)[3], sizeof(VexelEngine::UIVertex)), 0);
    // A short one gets a new array.
    vx::Ref<vx::List<VexelEngine::UILineInfo>> lines = vx::New<vx::List<VexelEngine::UILineInfo>>();
    TextGenerator_CUSTOM_GetLinesInternal(self, ScriptingObjectPtr(lines));
    EXPECT_EQ(lines->Count(), 1);
    EXPECT_EQ((*lines)[0].height, 20);
    vx::Ref<vx::List<VexelEngine::UICharInfo>> chars = vx::New<vx::List<VexelEngine::UICharInfo>>();
    TextGenerator_CUSTOM_GetCharactersInternal(self, ScriptingObjectPtr(chars));
    EXPECT_EQ(chars->Count(), 3);
    EXPECT_GT((*chars)[1].cursorPos.x, 0.0f);
    EXPECT_EQ(Raised([&] { TextGenerator_CUSTOM_GetLinesInternal(self, ScriptingObjectPtr()); }),
              "ArgumentException: The results list cannot be null");

    // A population without a font keeps the arrays and is not valid.
    EXPECT_FALSE(Populate(generator, "abc", nullptr));
    EXPECT_EQ(TextGenerator_Get_Custom_PropVertexCount(self), 0);
    EXPECT_EQ(TextGenerator_Get_Custom_PropCharacterCount(self), 0);
    TextGenerator_CUSTOM_GetVerticesInternal(self, ScriptingObjectPtr(list));
    EXPECT_EQ(list->Count(), 12);
}

TEST_F(ScriptFontBindingsTest, DisposalAndMissingGenerator)
{
    vx::Ref<VexelEngine::TextGenerator> generator = NewGenerator();
    EXPECT_NE(generator->m_Ptr, nullptr);
    TextGenerator_CUSTOM_Dispose_cpp(generator.Get());
    EXPECT_EQ(generator->m_Ptr, nullptr);
    TextGenerator_CUSTOM_Dispose_cpp(generator.Get());  // a second call does nothing
    TextGenerator_CUSTOM_Dispose_cpp(nullptr);
    const ICallTextGenerator self{ScriptingObjectPtr(generator)};
    const std::string expected = "NullReferenceException: GetRef";
    EXPECT_EQ(Raised([&] { TextGenerator_Get_Custom_PropVertexCount(self); }), expected);
    EXPECT_EQ(Raised([&] { TextGenerator_Get_Custom_PropRectExtents(self); }), expected);
    EXPECT_EQ(Raised([&] { Populate(generator, "a", font); }), expected);
    EXPECT_EQ(Raised([&] { TextGenerator_CUSTOM_GetLinesArray(ICallTextGenerator(ScriptingObjectPtr())); }),
              expected);
    // The list calls check the list first.
    EXPECT_EQ(Raised([&] { TextGenerator_CUSTOM_GetVerticesInternal(self, ScriptingObjectPtr()); }),
              "ArgumentException: The results list cannot be null");
}

TEST_F(ScriptFontBindingsTest, TextureRebuiltCallbackRunsOncePerRebuildingCall)
{
    int calls = 0;
    vx::Ref<VexelEngine::Font> wrapper = vx::RefCast<VexelEngine::Font>(Wrap(font));
    ASSERT_TRUE(wrapper);
    wrapper->textureRebuildCallback = vx::New<VexelEngine::FontTextureRebuildCallback>([&] { ++calls; });
    wrapper->InvokeTextureRebuilt_Internal();
    EXPECT_EQ(calls, 1);
    wrapper->textureRebuildCallback = nullptr;
    wrapper->InvokeTextureRebuilt_Internal();  // no callback: nothing
    EXPECT_EQ(calls, 1);
}
}
