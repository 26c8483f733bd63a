// The text mesh cache: lookup by every input, collection of idle entries,
// the flush on an atlas rebuild, placement and cursor queries, the mesh it
// writes, drawing through the dynamic vertex buffer, and text meshes
// drawing from it.
#include <array>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Misc/TextMesh.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Shaders/VBO.h"
#include "Tests/Runtime/Fonts/TextLayoutSupport.h"
#include "Tests/Support/LogCapture.h"

namespace
{
class ChunkRecordingDevice : public AtlasRecordingDevice
{
public:
    class Chunks : public DynamicVBO
    {
    public:
        bool GetChunk(uint32_t mask, uint32_t vertices, uint32_t indices, RenderMode, void** outVertices,
                      void** outIndices) override
        {
            if (refuse)
                return false;
            channelMask = mask;
            vertexBytes.assign(size_t(vertices) * 24, 0);
            indexData.assign(indices, 0);
            *outVertices = vertexBytes.data();
            *outIndices = indexData.data();
            return true;
        }
        void ReleaseChunk(uint32_t vertices, uint32_t indices) override
        {
            releasedVertices = vertices;
            releasedIndices = indices;
        }
        void DrawChunk(const ChannelAssigns&) override { ++draws; }

        bool refuse = false;
        uint32_t channelMask = 0;
        std::vector<uint8_t> vertexBytes;
        std::vector<uint16_t> indexData;
        uint32_t releasedVertices = 0, releasedIndices = 0;
        int draws = 0;
    };
    DynamicVBO& GetDynamicVBO() override { return chunks; }
    Chunks chunks;
};

class TextMeshCacheTest : public TextLayoutTest
{
protected:
    void SetUp() override
    {
        TextLayoutTest::SetUp();
        time = objects.New<TimeManager>();
        SetManagerPtrInContext(ManagerContext::kTimeManager, time);
        font = NewGridFont();
    }
    void TearDown() override
    {
        TextMeshGenerator2::Flush();
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        TextLayoutTest::TearDown();
    }
    void AdvanceTo(int frame)
    {
        while (time->GetFrameCount() < frame)
            time->Update();
    }
    TextMeshGenerator2* Get(const char* text, ColorRGBA32 color = ColorRGBA32(255, 255, 255, 255), int anchor = 0,
                            int alignment = 0, Font* which = nullptr, int size = 0, int style = 0)
    {
        return TextMeshGenerator2::Get(UTF16String(text), which != nullptr ? which : font, anchor, alignment, 0.0f,
                                       4.0f, 1.0f, true, false, color, size, style);
    }

    TimeManager* time = nullptr;
    Font* font = nullptr;
};

TEST_F(TextMeshCacheTest, LookupMatchesEveryInput)
{
    TextMeshGenerator2* first = Get("hello");
    EXPECT_EQ(Get("hello"), first);
    EXPECT_EQ(TextMeshGenerator2::GetCacheSize(), 1u);
    // Only the alpha differs: another entry.
    TextMeshGenerator2* faded = Get("hello", ColorRGBA32(255, 255, 255, 254));
    EXPECT_NE(faded, first);
    EXPECT_NE(Get("hellO"), first);
    EXPECT_NE(Get("hello", ColorRGBA32(255, 255, 255, 255), 4), first);
    struct Case
    {
        float wrap, tab, spacing;
        bool rich, pixel;
    };
    const Case others[] = {{10.0f, 4.0f, 1.0f, true, false}, {0.0f, 8.0f, 1.0f, true, false},
                           {0.0f, 4.0f, 2.0f, true, false},  {0.0f, 4.0f, 1.0f, false, false},
                           {0.0f, 4.0f, 1.0f, true, true}};
    for (const Case& c : others)
        EXPECT_NE(TextMeshGenerator2::Get(UTF16String("hello"), font, 0, 0, c.wrap, c.tab, c.spacing, c.rich,
                                          c.pixel, ColorRGBA32(255, 255, 255, 255), 0, 0),
                  first);
    const size_t size = TextMeshGenerator2::GetCacheSize();
    EXPECT_EQ(size, 9u);
    // Anchor 9 takes any entry that matches in everything else.
    EXPECT_EQ(Get("hello", ColorRGBA32(255, 255, 255, 255), 9, 2), first);
    // Alignment 3 takes the anchor's column.
    TextMeshGenerator2* right = Get("hello", ColorRGBA32(255, 255, 255, 255), 5, 3);
    EXPECT_EQ(Get("hello", ColorRGBA32(255, 255, 255, 255), 5, 2), right);
}

TEST_F(TextMeshCacheTest, NotANumberInputsFindTheirEntryAgain)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        float wrap, tab, spacing;
    };
    const Case cases[] = {{"wrap width", nan, 4.0f, 1.0f},
                          {"tab size", 0.0f, nan, 1.0f},
                          {"line spacing", 0.0f, 4.0f, nan},
                          {"all three", nan, nan, nan}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TextMeshGenerator2::Flush();
        const auto get = [&](float wrap, float tab, float spacing) {
            return TextMeshGenerator2::Get(UTF16String("hello"), font, 0, 0, wrap, tab, spacing, true, false,
                                           ColorRGBA32(255, 255, 255, 255), 0, 0);
        };
        TextMeshGenerator2* first = get(c.wrap, c.tab, c.spacing);
        EXPECT_EQ(get(c.wrap, c.tab, c.spacing), first);
        EXPECT_EQ(get(c.wrap, c.tab, c.spacing), first);
        EXPECT_EQ(TextMeshGenerator2::GetCacheSize(), 1u);
        // A NaN is still another key than a number.
        EXPECT_NE(get(0.0f, 4.0f, 1.0f), first);
        EXPECT_EQ(TextMeshGenerator2::GetCacheSize(), 2u);
    }
}

TEST_F(TextMeshCacheTest, StaticFontsRefuseSizeAndStyle)
{
    ScopedLogCapture log;
    TextMeshGenerator2* sized = Get("a", ColorRGBA32(255, 255, 255, 255), 0, 0, nullptr, 30, 1);
    EXPECT_EQ(log.Count("Font size and style overrides are only supported for dynamic fonts."), 1);
    // Stored as the font's own size and normal style: the plain request finds it.
    EXPECT_EQ(Get("a"), sized);
    EXPECT_EQ(Get("a", ColorRGBA32(255, 255, 255, 255), 0, 0, nullptr, 30, 1), sized);
    EXPECT_EQ(log.Count("Font size and style overrides are only supported for dynamic fonts."), 1);
}

TEST_F(TextMeshCacheTest, CollectionKeepsEntriesUsedInTheLastFiveFrames)
{
    AdvanceTo(10);
    TextMeshGenerator2* fresh = Get("never again");
    EXPECT_EQ(fresh->GetLastUsedFrame(), 0);
    TextMeshGenerator2* used = Get("used");
    Get("used");  // looked up again in frame 10
    EXPECT_EQ(used->GetLastUsedFrame(), 10);
    TextMeshGenerator2::GarbageCollect();
    // The new entry that was not asked for again goes at once (10 - 0 > 5).
    EXPECT_EQ(TextMeshGenerator2::GetCacheSize(), 1u);
    AdvanceTo(15);
    TextMeshGenerator2::GarbageCollect();
    EXPECT_EQ(TextMeshGenerator2::GetCacheSize(), 1u);
    AdvanceTo(16);
    TextMeshGenerator2::GarbageCollect();
    EXPECT_EQ(TextMeshGenerator2::GetCacheSize(), 0u);
    TextMeshGenerator2::GarbageCollect();  // empty: nothing happens
}

TEST_F(TextMeshCacheTest, CollectionKeepsTheOrderOfSurvivors)
{
    AdvanceTo(3);
    std::vector<TextMeshGenerator2*> entries;
    for (const char* text : {"a", "b", "c", "d"})
    {
        entries.push_back(Get(text));
        Get(text);
    }
    AdvanceTo(8);
    Get("b");
    Get("d");
    AdvanceTo(9);
    TextMeshGenerator2::GarbageCollect();
    ASSERT_EQ(TextMeshGenerator2::GetCacheSize(), 2u);
    EXPECT_EQ(Get("b"), entries[1]);
    EXPECT_EQ(Get("d"), entries[3]);
}

// The GUI asks for its texts in the same order every event, and the cache
// tries first the entry that followed the last one given the time before.
// That entry is given only for its own request: a request differing in any
// input, or in its text's units or length, gets its own entry (found again
// in its turn), and inputs that mean the same (-0 and 0, a NaN of other
// bits, alignment 3 for the anchor's column, size and style on a static
// font) still find the same entry.
TEST_F(TextMeshCacheTest, TheEntryThatFollowedLastTimeIsGivenOnlyForItsOwnRequest)
{
    struct Request
    {
        std::string text;
        Font* font;
        int anchor, alignment;
        float wrap, tab, spacing;
        bool rich, pixel;
        ColorRGBA32 color;
        int size, style;
    };
    const ColorRGBA32 white(255, 255, 255, 255);
    const std::string longText(40, 'x');
    std::string longOther = longText;
    longOther.back() = 'y';
    std::string shortOther = "second";
    shortOther[0] = 'S';
    Font* other = NewGridFont();
    float otherNaN;
    const uint32_t otherNaNBits = 0x7FC00123u;
    std::memcpy(&otherNaN, &otherNaNBits, sizeof(otherNaN));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        Request base;
        Request variant;
        bool same;
    };
    const Request second{"second", font, 0, 0, 0.0f, 4.0f, 1.0f, true, false, white, 0, 0};
    const auto with = [&](auto change) {
        Request r = second;
        change(r);
        return r;
    };
    const Case cases[] = {
        {"another text of the same length", second, with([&](Request& r) { r.text = shortOther; }), false},
        {"a longer text", second, with([](Request& r) { r.text = "seconds"; }), false},
        {"a shorter text", second, with([](Request& r) { r.text = "secon"; }), false},
        {"the empty text", second, with([](Request& r) { r.text = ""; }), false},
        {"a long text differing in its last unit", with([&](Request& r) { r.text = longText; }),
         with([&](Request& r) { r.text = longOther; }), false},
        {"another font", second, with([&](Request& r) { r.font = other; }), false},
        {"another anchor", second, with([](Request& r) { r.anchor = 4; }), false},
        {"another alignment", second, with([](Request& r) { r.alignment = 2; }), false},
        {"another wrap width", second, with([](Request& r) { r.wrap = 10.0f; }), false},
        {"another tab size", second, with([](Request& r) { r.tab = 8.0f; }), false},
        {"another line spacing", second, with([](Request& r) { r.spacing = 2.0f; }), false},
        {"no rich text", second, with([](Request& r) { r.rich = false; }), false},
        {"pixel correct", second, with([](Request& r) { r.pixel = true; }), false},
        {"another colour", second, with([](Request& r) { r.color = ColorRGBA32(255, 255, 255, 254); }), false},
        {"a NaN wrap width", second, with([&](Request& r) { r.wrap = nan; }), false},
        {"a wrap width of -0", second, with([](Request& r) { r.wrap = -0.0f; }), true},
        {"a NaN of other bits", with([&](Request& r) { r.tab = nan; }), with([&](Request& r) { r.tab = otherNaN; }),
         true},
        {"alignment 3 for the anchor's column", with([](Request& r) { r.anchor = 5; r.alignment = 2; }),
         with([](Request& r) { r.anchor = 5; r.alignment = 3; }), true},
        {"size and style on a static font", second, with([](Request& r) { r.size = 30; r.style = 1; }), true},
    };
    const auto get = [](const Request& r) {
        return TextMeshGenerator2::Get(UTF16String(r.text.c_str()), r.font, r.anchor, r.alignment, r.wrap, r.tab,
                                       r.spacing, r.rich, r.pixel, r.color, r.size, r.style);
    };
    const Request first{"first", font, 0, 0, 0.0f, 4.0f, 1.0f, true, false, white, 0, 0};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TextMeshGenerator2::Flush();
        AdvanceTo(1);
        TextMeshGenerator2* one = get(first);
        TextMeshGenerator2* two = get(c.base);
        ASSERT_NE(two, nullptr);
        // The order is learnt: the base follows the first text.
        EXPECT_EQ(get(first), one);
        EXPECT_EQ(get(c.base), two);
        EXPECT_EQ(get(first), one);
        TextMeshGenerator2* got = get(c.variant);
        if (c.same)
        {
            EXPECT_EQ(got, two);
            EXPECT_EQ(TextMeshGenerator2::GetCacheSize(), 2u);
            continue;
        }
        EXPECT_NE(got, two);
        ASSERT_EQ(TextMeshGenerator2::GetCacheSize(), 3u);
        // Now the variant follows the first text; the base is still its own.
        EXPECT_EQ(get(first), one);
        EXPECT_EQ(get(c.variant), got);
        EXPECT_EQ(get(first), one);
        EXPECT_EQ(get(c.base), two);
        EXPECT_EQ(get(c.base), two);
        EXPECT_EQ(TextMeshGenerator2::GetCacheSize(), 3u);
    }
}

// An entry collected while it was the follower of a live one (the last one
// or the one before it), or while it was the last one given, is never
// reached again: its text is laid out anew.
TEST_F(TextMeshCacheTest, ACollectedFollowerIsNeverGivenAgain)
{
    ChunkRecordingDevice chunkDevice;
    ChannelAssigns channels;
    struct Case
    {
        const char* name;
        bool collectedLast;  // the collected entry was the last one given
        bool followedSince;  // another entry followed the live one since
    };
    for (const Case& c : {Case{"follower of a live entry", false, false}, Case{"the last entry given", true, false},
                          Case{"follower before the last of a live entry", false, true}})
    {
        SCOPED_TRACE(c.name);
        TextMeshGenerator2::Flush();
        AdvanceTo(1);
        TextMeshGenerator2* kept = Get("kept");
        TextMeshGenerator2* dropped = Get("dropped");
        Get("kept");
        Get("dropped");
        if (!c.collectedLast)
            Get("kept");  // "dropped" follows the last entry given
        TextMeshGenerator2* since = nullptr;
        if (c.followedSince)
        {
            since = Get("since");  // now "since" follows "kept", "dropped" before it
            Get("kept");
        }
        // Only drawing keeps "kept" (and "since") alive: no look-up moves the
        // order on.
        for (int frame = 2; frame <= 8; ++frame)
        {
            AdvanceTo(time->GetFrameCount() + 1);
            kept->RenderRaw(channels);
            if (since != nullptr)
                since->RenderRaw(channels);
            TextMeshGenerator2::GarbageCollect();
        }
        ASSERT_EQ(TextMeshGenerator2::GetCacheSize(), since != nullptr ? 2u : 1u);
        if (c.collectedLast)
        {
            EXPECT_EQ(Get("kept"), kept);
        }
        TextMeshGenerator2* again = Get("dropped");
        ASSERT_NE(again, nullptr);
        const size_t live = since != nullptr ? 3u : 2u;
        EXPECT_EQ(TextMeshGenerator2::GetCacheSize(), live);
        EXPECT_EQ(again->GetLastUsedFrame(), 0);  // a new entry, not the collected one
        EXPECT_EQ(Get("kept"), kept);
        EXPECT_EQ(Get("dropped"), again);
        EXPECT_EQ(TextMeshGenerator2::GetCacheSize(), live);
        (void)dropped;
    }
}

// A request that takes any anchor finds the oldest entry that answers it;
// once that one is collected, the next one, never the collected entry.
// Enough texts to grow the index several times; every third stays in use
// while the others age out, so entries leave from between survivors that
// share their probe runs.
TEST_F(TextMeshCacheTest, ManyEntriesAreFoundAgainAcrossGrowthAndCollection)
{
    std::vector<std::string> texts;
    std::vector<TextMeshGenerator2*> made;
    for (int i = 0; i < 300; ++i)
    {
        texts.push_back("label " + std::to_string(i));
        made.push_back(Get(texts.back().c_str()));
    }
    ASSERT_EQ(TextMeshGenerator2::GetCacheSize(), 300u);
    for (size_t i = 0; i < texts.size(); ++i)
        ASSERT_EQ(Get(texts[i].c_str()), made[i]) << texts[i];
    AdvanceTo(10);
    for (size_t i = 0; i < texts.size(); i += 3)
        Get(texts[i].c_str());
    TextMeshGenerator2::GarbageCollect();
    EXPECT_EQ(TextMeshGenerator2::GetCacheSize(), 100u);
    for (size_t i = 0; i < texts.size(); i += 3)
        EXPECT_EQ(Get(texts[i].c_str()), made[i]) << texts[i];
    EXPECT_EQ(TextMeshGenerator2::GetCacheSize(), 100u);
    // The collected texts are laid out anew, once each.
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 1; i < texts.size(); i += 3)
            Get(texts[i].c_str());
    EXPECT_EQ(TextMeshGenerator2::GetCacheSize(), 200u);
    for (size_t i = 0; i < texts.size(); i += 3)
        EXPECT_EQ(Get(texts[i].c_str()), made[i]) << texts[i];
    EXPECT_EQ(TextMeshGenerator2::GetCacheSize(), 200u);
}

// Texts that differ in one unit anywhere (in a whole word of four units or
// in the tail after it) or only in length each get their own entry, which
// the same text finds again.
TEST_F(TextMeshCacheTest, TextsDifferingInOneUnitOrInLengthAreKeptApart)
{
    // Lengths on both sides of what an entry keeps a copy of beside its
    // key (32 units), and texts that differ in any one unit, of an even
    // and an odd number of units.
    std::vector<std::string> texts;
    for (size_t length = 1; length <= 34; ++length)
        texts.push_back(std::string(length, 'a'));
    for (size_t size : {9, 30})
        for (size_t at = 0; at < size; ++at)
        {
            std::string text(size, 'a');
            text[at] = 'b';
            texts.push_back(text);
        }
    std::vector<TextMeshGenerator2*> made;
    for (const std::string& text : texts)
        made.push_back(Get(text.c_str()));
    ASSERT_EQ(TextMeshGenerator2::GetCacheSize(), texts.size());
    for (size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(Get(texts[i].c_str()), made[i]) << texts[i];
    EXPECT_EQ(TextMeshGenerator2::GetCacheSize(), texts.size());
}

// One text buffer asked for again (as the GUI asks for a control's string
// in every event) finds the entry of what it holds now: rewritten with
// another text of the same length, asked with other inputs, or given again
// after its entry was collected or flushed.
TEST_F(TextMeshCacheTest, ABufferRewrittenOrOutlivingItsEntryFindsWhatItHoldsNow)
{
    uint16_t units[] = {'a', 'b', 'c', 'd'};
    UTF16String view;  // borrows the units
    view.text = units;
    view.length = 4;
    const ColorRGBA32 white(255, 255, 255, 255);
    const auto get = [&](ColorRGBA32 color, int anchor) {
        return TextMeshGenerator2::Get(view, font, anchor, 0, 0.0f, 4.0f, 1.0f, true, false, color, 0, 0);
    };
    AdvanceTo(1);
    TextMeshGenerator2* abcd = get(white, 0);
    EXPECT_EQ(get(white, 0), abcd);
    units[3] = 'e';
    TextMeshGenerator2* abce = get(white, 0);
    EXPECT_NE(abce, abcd);
    EXPECT_EQ(Get("abce"), abce);
    EXPECT_EQ(Get("abcd"), abcd);
    units[3] = 'd';
    EXPECT_EQ(get(white, 0), abcd);
    TextMeshGenerator2* red = get(ColorRGBA32(255, 0, 0, 255), 0);
    TextMeshGenerator2* centred = get(white, 4);
    EXPECT_NE(red, abcd);
    EXPECT_NE(centred, abcd);
    EXPECT_NE(centred, red);
    EXPECT_EQ(get(white, 0), abcd);
    EXPECT_EQ(get(white, 9), abcd);  // any anchor: the oldest
    ASSERT_EQ(TextMeshGenerator2::GetCacheSize(), 4u);

    // All but "abce" age out.
    AdvanceTo(10);
    units[3] = 'e';
    EXPECT_EQ(get(white, 0), abce);
    TextMeshGenerator2::GarbageCollect();
    ASSERT_EQ(TextMeshGenerator2::GetCacheSize(), 1u);
    units[3] = 'd';
    TextMeshGenerator2* again = get(white, 0);
    EXPECT_EQ(TextMeshGenerator2::GetCacheSize(), 2u);  // laid out anew
    EXPECT_EQ(get(white, 0), again);
    EXPECT_EQ(Get("abcd"), again);

    TextMeshGenerator2::Flush();
    ASSERT_EQ(TextMeshGenerator2::GetCacheSize(), 0u);
    get(white, 0);
    EXPECT_EQ(TextMeshGenerator2::GetCacheSize(), 1u);
}

// One buffer rewritten in a single unit, at each place of a text of two
// whole words of four units and a tail unit, is a text of its own: found
// again by the buffer, the old text's entry is not taken for it.
TEST_F(TextMeshCacheTest, ABufferRewrittenInAnyOneUnitFindsTheEntryOfItsNewText)
{
    uint16_t units[9];
    for (uint16_t& unit : units)
        unit = 'a';
    UTF16String view;  // borrows the units
    view.text = units;
    view.length = 9;
    const auto get = [&] {
        return TextMeshGenerator2::Get(view, font, 0, 0, 0.0f, 4.0f, 1.0f, true, false,
                                       ColorRGBA32(255, 255, 255, 255), 0, 0);
    };
    AdvanceTo(1);
    TextMeshGenerator2* plain = get();
    ASSERT_NE(plain, nullptr);
    std::vector<TextMeshGenerator2*> made;
    for (size_t at = 0; at < 9; ++at)
    {
        units[at] = 'b';
        TextMeshGenerator2* changed = get();
        EXPECT_NE(changed, plain) << "unit " << at;
        for (TextMeshGenerator2* earlier : made)
            EXPECT_NE(changed, earlier) << "unit " << at;
        EXPECT_EQ(get(), changed) << "unit " << at;
        made.push_back(changed);
        units[at] = 'a';
        EXPECT_EQ(get(), plain) << "unit " << at;
    }
    EXPECT_EQ(TextMeshGenerator2::GetCacheSize(), 10u);
}

TEST_F(TextMeshCacheTest, AnyAnchorFindsTheOldestLiveEntry)
{
    const ColorRGBA32 white(255, 255, 255, 255);
    AdvanceTo(3);
    TextMeshGenerator2* left = Get("same", white, 0, 0);
    TextMeshGenerator2* right = Get("same", white, 2, 2);
    ASSERT_NE(left, right);
    EXPECT_EQ(Get("same", white, 9, 0), left);
    AdvanceTo(9);
    EXPECT_EQ(Get("same", white, 2, 2), right);
    TextMeshGenerator2::GarbageCollect();
    ASSERT_EQ(TextMeshGenerator2::GetCacheSize(), 1u);
    EXPECT_EQ(Get("same", white, 9, 0), right);
    // Many texts: each finds its own entry, and a flush forgets them all.
    std::vector<TextMeshGenerator2*> entries;
    for (int i = 0; i < 300; ++i)
        entries.push_back(Get(std::to_string(i).c_str()));
    for (int i = 0; i < 300; ++i)
        EXPECT_EQ(Get(std::to_string(i).c_str()), entries[size_t(i)]);
    EXPECT_EQ(TextMeshGenerator2::GetCacheSize(), 301u);
    TextMeshGenerator2::Flush();
    EXPECT_EQ(TextMeshGenerator2::GetCacheSize(), 0u);
    Get("7");
    EXPECT_EQ(TextMeshGenerator2::GetCacheSize(), 1u);
}

// The cursor arrays of entries that went are handed from layout to layout
// with their values: a shorter text made after longer ones holds its own
// positions, each one as a layout with arrays of its own finds it.
TEST_F(TextMeshCacheTest, CursorPositionsAreATextsOwnAfterLongerTextsWent)
{
    const char* const longer[] = {"abcdefghij klmnop", "ab cd\tef gh", "abcdefghijklmnopqrstu"};
    const char* const shorter[] = {"xy", "a b", "ab\tc", "", "q\nr"};
    SetFontDirs({});
    Font* dynamicFont = NewDynamicFont(kSansRegular, 16);
    const auto get = [&](const char* text) { return Get(text, ColorRGBA32(255, 255, 255, 255), 0, 0, dynamicFont); };
    // Every glyph in the atlas first: the plain pass of one line is taken.
    for (const char* text : longer)
        get(text);
    for (const char* text : shorter)
        get(text);
    TextMeshGenerator2::Flush();
    for (int round = 0; round < 2; ++round)
    {
        for (const char* text : longer)
            get(text);
        TextMeshGenerator2::Flush();
        for (const char* text : shorter)
        {
            SCOPED_TRACE(text);
            const TextMeshGenerator2* entry = get(text);
            const Layout own = Run(dynamicFont, text);
            EXPECT_EQ(entry->GetCursorPositions(), own.generator->GetCursorPositions());
        }
        TextMeshGenerator2::Flush();
    }
}

TEST_F(TextMeshCacheTest, CursorPositionsClampAndFollowTheAnchor)
{
    TextMeshGenerator2* entry = Get("abc");
    const Rectf rect(100.0f, 50.0f, 200.0f, 40.0f);
    EXPECT_EQ(entry->GetCursorPosition(rect, -1), Vector2f(100.0f, 50.0f));
    EXPECT_EQ(entry->GetCursorPosition(rect, 1), Vector2f(110.0f, 50.0f));
    EXPECT_EQ(entry->GetCursorPosition(rect, 99), Vector2f(130.0f, 50.0f));
    struct Case
    {
        int anchor;
        Vector2f offset;
    };
    // Block height one line (12).
    const Case cases[] = {{0, {100, 50}}, {1, {200, 50}}, {2, {300, 50}}, {3, {100, 64}}, {4, {200, 64}},
                          {5, {300, 64}}, {6, {100, 78}}, {7, {200, 78}}, {8, {300, 78}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.anchor);
        TextMeshGenerator2* anchored = Get("abc", ColorRGBA32(255, 255, 255, 255), c.anchor, 0);
        EXPECT_EQ(anchored->GetTextOffset(rect), c.offset);
    }
}

TEST_F(TextMeshCacheTest, MeshHoldsTheLayout)
{
    TextMeshGenerator2* empty = Get("");
    ASSERT_NE(empty->GetMesh(), nullptr);
    EXPECT_EQ(empty->GetMesh()->GetVertexCount(), 4u);
    EXPECT_EQ(empty->GetMesh()->GetTotalndexCount(), 0u);
    EXPECT_EQ(empty->GetBounds().height, 12.0f);

    TextMeshGenerator2* entry = Get("a<quad material=2>b", ColorRGBA32(10, 20, 30, 40));
    Mesh& mesh = *entry->GetMesh();
    EXPECT_EQ(mesh.GetVertexCount(), 4u * 20u);
    EXPECT_EQ(mesh.GetSubMeshCount(), 3u);
    EXPECT_EQ(mesh.GetAvailableChannels(), 13u);
    EXPECT_EQ(mesh.GetHideFlags(), 13u);
    std::vector<uint32_t> triangles;
    mesh.AppendTriangles(triangles, 2);
    EXPECT_EQ(triangles.size(), 6u);
    Vector3f positions[80];
    mesh.ExtractVertexArray(positions);
    EXPECT_EQ(positions[4 * 18].x, 10.0f + 8.0f);  // 'b' after the 8-wide image
    const AABB& box = mesh.GetLocalAABB();
    EXPECT_EQ(box.GetMin(), Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(box.GetMax(), Vector3f(entry->GetBounds().width, entry->GetBounds().height, 0.0f));
    EXPECT_EQ(entry->GetCursorPositions().size(), 20u);
}

// The corners of the triangles a text entry hands the GUI as its mesh's
// vertices, each as its 24 bytes, in the order drawn.
typedef std::array<uint8_t, 24> CornerBytes;
std::vector<CornerBytes> TrianglesOfVertices(TextMeshGenerator2& entry, Rectf& extent)
{
    const void* vertices = nullptr;
    const uint16_t* indices = nullptr;
    uint32_t vertexCount = 0, indexCount = 0;
    std::vector<CornerBytes> corners;
    if (!entry.UseVertices(vertices, vertexCount, indices, indexCount, extent))
        return corners;
    for (uint32_t i = 0; i < indexCount; ++i)
    {
        CornerBytes& corner = corners.emplace_back();
        std::memcpy(corner.data(), static_cast<const uint8_t*>(vertices) + size_t(indices[i]) * 24, 24);
    }
    return corners;
}

// The same from its glyph rectangles: corners 0 (left, top), 1 (right,
// top), 2 (right, bottom), 3 (left, bottom), each with its own texture
// coordinate and the shared depth and colour, drawn as (1, 2, 0), (2, 3, 0).
std::vector<CornerBytes> TrianglesOfGlyphQuads(const TextGlyphQuads& quads)
{
    std::vector<CornerBytes> corners;
    for (uint32_t q = 0; q < quads.count; ++q)
    {
        const TextGlyphQuad& g = quads.quads[q];
        const float xy[4][2] = {{g.left, g.top}, {g.right, g.top}, {g.right, g.bottom}, {g.left, g.bottom}};
        float uv[4][2];
        for (int c = 0; c < 4; ++c)
            g.CornerUV(c, uv[c][0], uv[c][1]);
        for (int c : {1, 2, 0, 2, 3, 0})
        {
            CornerBytes& corner = corners.emplace_back();
            std::memcpy(corner.data(), xy[c], 8);
            std::memcpy(corner.data() + 8, &quads.depthAndColor, 8);
            std::memcpy(corner.data() + 16, uv[c], 8);
        }
    }
    return corners;
}

// A text whose drawn quads are rectangles of one depth and colour is handed
// over as glyph rectangles that draw exactly its mesh's triangles (bit for
// bit: a -0, a corner that is not a number, a glyph stored turned in the
// atlas, pixel-correct placement, tabs, line feeds, an image quad of
// another material); one whose corners differ in colour (rich text's
// colours) is not, and hands over its vertices still.
TEST_F(TextMeshCacheTest, GlyphRectanglesDrawExactlyTheMeshsTriangles)
{
    MakeOddGlyphs(*font);
    struct Case
    {
        const char* text;
        bool pixelCorrect;
        float wrap;
        int alignment;
    };
    const Case cases[] = {{"Label 12", false, 0.0f, 0},   {"Button 3", true, 0.0f, 1},
                          {"", false, 0.0f, 0},           {"   ", false, 0.0f, 0},
                          {"anz zan", false, 0.0f, 2},    {"tab\tstop\nnext line", true, 0.0f, 0},
                          {"wrapped words here", false, 25.0f, 1}, {"a<quad material=2>b c", false, 0.0f, 0},
                          {"W i W", true, 0.0f, 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        TextMeshGenerator2::Flush();
        TextMeshGenerator2* entry =
            TextMeshGenerator2::Get(UTF16String(c.text), font, 0, c.alignment, c.wrap, 4.0f, 1.0f, true,
                                    c.pixelCorrect, ColorRGBA32(10, 20, 30, 40), 0, 0);
        ASSERT_NE(entry, nullptr);
        Rectf cornerExtent, quadExtent;
        const std::vector<CornerBytes> expected = TrianglesOfVertices(*entry, cornerExtent);
        TextGlyphQuads quads;
        ASSERT_TRUE(entry->UseGlyphQuads(quads, quadExtent));
        EXPECT_EQ(quads.count * 6u, expected.size());
        EXPECT_TRUE(TrianglesOfGlyphQuads(quads) == expected);
        EXPECT_EQ(std::memcmp(&quadExtent, &cornerExtent, sizeof(Rectf)), 0);
        // Asked again, the same rectangles.
        TextGlyphQuads again;
        ASSERT_TRUE(entry->UseGlyphQuads(again, quadExtent));
        EXPECT_EQ(again.quads, quads.quads);
    }
    // Two colours in one text: its vertices, not rectangles.
    TextMeshGenerator2::Flush();
    TextMeshGenerator2* colored = Get("plain <color=#ff0000ff>red</color>");
    TextGlyphQuads quads;
    Rectf extent;
    EXPECT_FALSE(colored->UseGlyphQuads(quads, extent));
    EXPECT_FALSE(TrianglesOfVertices(*colored, extent).empty());
    // A glyph at a negative atlas coordinate (a damaged font) leaves no
    // room for the turned glyph's mark: its text hands over its vertices.
    for (Font::CharacterInfo& glyph : font->m_CharacterRects)
        if (glyph.index == 'q')
            glyph.uv.x = -0.25f;
    TextMeshGenerator2::Flush();
    EXPECT_FALSE(Get("q")->UseGlyphQuads(quads, extent));
    EXPECT_FALSE(TrianglesOfVertices(*Get("q"), extent).empty());
    // A drawn glyph: the rectangles hold it.
    EXPECT_TRUE(Get("x")->UseGlyphQuads(quads, extent));
    EXPECT_EQ(quads.count, 1u);
}

// Everything a text mesh holds, for comparing a reused mesh with a new one.
struct MeshContents
{
    std::vector<uint8_t> vertices;
    std::vector<uint8_t> indices;
    std::vector<SubMesh> subMeshes;
    AABB bounds;
    uint32_t channels = 0;
    uint32_t hideFlags = 0;

    explicit MeshContents(const Mesh& mesh)
        : indices(mesh.GetIndexBuffer()),
          subMeshes(mesh.GetSubMeshes()),
          bounds(mesh.GetLocalAABB()),
          channels(mesh.GetAvailableChannels()),
          hideFlags(mesh.GetHideFlags())
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(mesh.GetVertexData().GetDataPtr());
        vertices.assign(bytes, bytes + size_t(mesh.GetVertexCount()) * 24);
    }
    bool operator==(const MeshContents& other) const
    {
        if (subMeshes.size() != other.subMeshes.size())
            return false;
        for (size_t s = 0; s < subMeshes.size(); ++s)
            if (std::memcmp(&subMeshes[s], &other.subMeshes[s], sizeof(SubMesh)) != 0)
                return false;
        return vertices == other.vertices && indices == other.indices &&
               std::memcmp(&bounds, &other.bounds, sizeof(AABB)) == 0 && channels == other.channels &&
               hideFlags == other.hideFlags;
    }
};

// The meshes of entries that go are kept for the entries made next: a text
// laid out after a flush or a collection fills a kept mesh, and holds in it
// exactly what a new mesh would hold, for a layout of another size, of more
// sub-meshes or of the same size alike.
TEST_F(TextMeshCacheTest, AMeshKeptFromAnEntryGoneHoldsWhatANewMeshWould)
{
    const char* const texts[] = {"ab", "a<quad material=2>b c", "a<quad material=2>b c", "", "xyz"};
    for (const char* text : texts)
    {
        SCOPED_TRACE(text);
        TextMeshGenerator2::Release();
        const MeshContents fresh(*Get(text)->GetMesh());
        TextMeshGenerator2::Flush();
        ASSERT_EQ(TextMeshGenerator2::GetSpareMeshCount(), 1u);
        Get("a longer text<quad material=1> than most");
        TextMeshGenerator2::Flush();
        TextMeshGenerator2* entry = Get(text);
        EXPECT_EQ(TextMeshGenerator2::GetSpareMeshCount(), 0u);
        EXPECT_TRUE(MeshContents(*entry->GetMesh()) == fresh);
    }
    // Collected entries give their meshes too, once they are no longer
    // kept whole.
    AdvanceTo(1);
    TextMeshGenerator2::Release();
    Mesh* collected = Get("old")->GetMesh();
    AdvanceTo(10);
    TextMeshGenerator2::GarbageCollect();
    EXPECT_EQ(TextMeshGenerator2::GetCacheSize(), 0u);
    EXPECT_EQ(TextMeshGenerator2::GetSpareMeshCount(), 0u);
    AdvanceTo(10 + TextMeshGenerator2::kRevivableFrames + 1);
    TextMeshGenerator2::GarbageCollect();
    EXPECT_EQ(TextMeshGenerator2::GetSpareMeshCount(), 1u);
    EXPECT_EQ(Get("new")->GetMesh(), collected);
}

// An entry the collection took is kept whole for five frames: the same
// request in that time (a text measured once a frame is a new entry every
// frame) makes it again as a new entry, without a layout, holding what a
// layout would. A later request, one after a flush, one of other inputs, or
// one whose kept mesh was destroyed from outside gets a layout.
TEST_F(TextMeshCacheTest, AnEntryCollectedIsMadeAgainWithoutALayoutForFiveFrames)
{
    struct Case
    {
        const char* name;
        int framesLater;
        bool flush;
        bool destroyMesh;
        ColorRGBA32 color;
        bool laidOut;
    };
    const ColorRGBA32 white(255, 255, 255, 255), red(255, 0, 0, 255);
    const Case cases[] = {
        {"the next frame", 1, false, false, white, false},
        {"five frames on", 5, false, false, white, false},
        {"six frames on", 6, false, false, white, true},
        {"after a flush", 1, true, false, white, true},
        {"its mesh destroyed", 1, false, true, white, true},
        {"another colour", 1, false, false, red, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TextMeshGenerator2::Release();
        const int start = time->GetFrameCount() + 10;
        AdvanceTo(start);
        const MeshContents fresh(*Get("measured", c.color)->GetMesh());
        TextMeshGenerator2::Release();
        Mesh* mesh = Get("measured")->GetMesh();
        AdvanceTo(start + 1);
        TextMeshGenerator2::GarbageCollect();
        ASSERT_EQ(TextMeshGenerator2::GetCacheSize(), 0u);
        if (c.flush)
            TextMeshGenerator2::Flush();
        if (c.destroyMesh)
            DestroySingleObject(mesh);
        for (int frame = start + 2; frame <= start + 1 + c.framesLater; ++frame)
        {
            AdvanceTo(frame);
            TextMeshGenerator2::GarbageCollect();
        }
        const size_t layouts = TextMeshGenerator2::GetLayoutCount();
        TextMeshGenerator2* again = Get("measured", c.color);
        EXPECT_EQ(TextMeshGenerator2::GetLayoutCount() - layouts, c.laidOut ? 1u : 0u);
        EXPECT_EQ(again->GetLastUsedFrame(), 0);
        EXPECT_EQ(TextMeshGenerator2::GetCacheSize(), 1u);
        ASSERT_NE(again->GetMesh(), nullptr);
        EXPECT_TRUE(MeshContents(*again->GetMesh()) == fresh);
        EXPECT_EQ(Get("measured", c.color), again);
        EXPECT_EQ(TextMeshGenerator2::GetLayoutCount() - layouts, c.laidOut ? 1u : 0u);
    }
    // Texts asked for every frame (or every other one) and never again
    // within it are laid out once each.
    TextMeshGenerator2::Release();
    const size_t layouts = TextMeshGenerator2::GetLayoutCount();
    const int start = time->GetFrameCount() + 10;
    for (int frame = start; frame < start + 60; ++frame)
    {
        AdvanceTo(frame);
        ASSERT_NE(Get("width of a wrapped label"), nullptr);
        if (frame % 2 == 0)
        {
            ASSERT_NE(Get("every other frame"), nullptr);
        }
        ASSERT_NE(Get("width of another label"), nullptr);
        TextMeshGenerator2::GarbageCollect();
        ASSERT_EQ(TextMeshGenerator2::GetCacheSize(), 0u);
    }
    EXPECT_EQ(TextMeshGenerator2::GetLayoutCount() - layouts, 3u);
}

// A kept mesh is no one else's: one with a user goes as before (its users
// told), one destroyed from outside leaves the kept ones, at most
// kSpareMeshes are kept, and Release destroys them all.
TEST_F(TextMeshCacheTest, KeptMeshesAreOnlyTheCachesOwnAndReleaseDestroysThem)
{
    struct Watcher
    {
        int deleted = 0;
        static void Told(void* user, int kind) { static_cast<Watcher*>(user)->deleted += kind == 0; }
    } watcher;
    Mesh* used = Get("used")->GetMesh();
    const int usedID = used->GetInstanceID();
    used->AddTransientUser(&watcher, &Watcher::Told);
    TextMeshGenerator2::Flush();
    EXPECT_EQ(watcher.deleted, 1);
    EXPECT_EQ(Object::IDToPointerNoThreadCheck(usedID), nullptr);
    EXPECT_EQ(TextMeshGenerator2::GetSpareMeshCount(), 0u);

    Mesh* kept = Get("kept")->GetMesh();
    TextMeshGenerator2::Flush();
    ASSERT_EQ(TextMeshGenerator2::GetSpareMeshCount(), 1u);
    DestroySingleObject(kept);
    EXPECT_EQ(TextMeshGenerator2::GetSpareMeshCount(), 0u);
    TextMeshGenerator2* again = Get("kept");
    ASSERT_NE(again->GetMesh(), nullptr);
    EXPECT_EQ(again->GetMesh()->GetVertexCount(), 20u);

    for (size_t i = 0; i < TextMeshGenerator2::kSpareMeshes + 5; ++i)
        Get(std::to_string(i).c_str());
    TextMeshGenerator2::Flush();
    EXPECT_EQ(TextMeshGenerator2::GetSpareMeshCount(), TextMeshGenerator2::kSpareMeshes);
    Mesh* last = Get("last")->GetMesh();
    const int lastID = last->GetInstanceID();
    TextMeshGenerator2::Release();
    EXPECT_EQ(TextMeshGenerator2::GetCacheSize(), 0u);
    EXPECT_EQ(TextMeshGenerator2::GetSpareMeshCount(), 0u);
    EXPECT_EQ(Object::IDToPointerNoThreadCheck(lastID), nullptr);
}

TEST_F(TextMeshCacheTest, RenderRawCopiesTheMeshIntoAChunk)
{
    ChunkRecordingDevice chunkDevice;
    AdvanceTo(4);
    TextMeshGenerator2* entry = Get("ab");
    ChannelAssigns channels;
    entry->RenderRaw(channels);
    EXPECT_EQ(chunkDevice.chunks.draws, 1);
    EXPECT_EQ(chunkDevice.chunks.channelMask, 13u);
    EXPECT_EQ(chunkDevice.chunks.releasedVertices, 12u);
    EXPECT_EQ(chunkDevice.chunks.releasedIndices, 12u);
    EXPECT_EQ(memcmp(chunkDevice.chunks.vertexBytes.data(), entry->GetMesh()->GetVertexData().GetDataPtr(), 12 * 24),
              0);
    EXPECT_EQ(chunkDevice.chunks.indexData[0], 1);
    EXPECT_EQ(entry->GetLastUsedFrame(), 4);
    chunkDevice.chunks.refuse = true;
    AdvanceTo(5);
    entry->RenderRaw(channels);
    EXPECT_EQ(chunkDevice.chunks.draws, 1);
    EXPECT_EQ(entry->GetLastUsedFrame(), 5);
}

// A font destroyed while text laid out in it is still cached: its entries
// hold it by id only, so drawing other text and collecting the stale
// entries never reach the destroyed font.
TEST_F(TextMeshCacheTest, AFontDestroyedWhileItsTextIsCachedIsNeverReachedAgain)
{
    ChunkRecordingDevice chunkDevice;
    AdvanceTo(1);
    TextMeshGenerator2* stale = Get("gone");
    ASSERT_EQ(stale->GetFont(), font);
    DestroySingleObject(font);
    EXPECT_EQ(stale->GetFont(), nullptr);

    Font* other = NewGridFont();
    ChannelAssigns channels;
    TextMeshGenerator2* fresh = Get("gone", ColorRGBA32(255, 255, 255, 255), 0, 0, other);
    EXPECT_NE(fresh, stale);
    EXPECT_EQ(fresh->GetFont(), other);
    fresh->RenderRaw(channels);
    EXPECT_EQ(chunkDevice.chunks.draws, 1);
    EXPECT_EQ(TextMeshGenerator2::GetCacheSize(), 2u);
    // The fresh entry drawn every frame stays; the stale one goes.
    for (int frame = 2; frame <= 8; ++frame)
    {
        AdvanceTo(frame);
        fresh->RenderRaw(channels);
        TextMeshGenerator2::GarbageCollect();
    }
    EXPECT_EQ(TextMeshGenerator2::GetCacheSize(), 1u);
    EXPECT_EQ(Get("gone", ColorRGBA32(255, 255, 255, 255), 0, 0, other), fresh);
}

// The loader gives an object it reads again the id the unloaded one had:
// a font read again is another font under the same id, and text laid out
// in the one that went is never given for it (a dynamic font read again
// starts with an empty atlas, which the old layouts sampled as blank).
TEST_F(TextMeshCacheTest, AFontReadAgainUnderItsIdGetsLayoutsOfItsOwn)
{
    const int fileID = 40001;
    const auto read = [&](float kerning) {
        Font* read = static_cast<Font*>(Object::Produce(Font::kClassID, fileID, kMemBaseObject, kCreateObjectDefault));
        MakeGridFont(*read);
        read->m_Kerning = kerning;
        return read;
    };
    Font* first = read(1.0f);
    TextMeshGenerator2* old = Get("ab", ColorRGBA32(255, 255, 255, 255), 0, 0, first);
    ASSERT_EQ(old->GetBounds().width, 20.0f);
    DestroySingleObject(first);
    Font* again = read(2.0f);
    ASSERT_EQ(again->GetInstanceID(), fileID);
    TextMeshGenerator2* entry = Get("ab", ColorRGBA32(255, 255, 255, 255), 0, 0, again);
    EXPECT_EQ(entry->GetBounds().width, 40.0f);
    EXPECT_EQ(entry->GetFont(), again);
    EXPECT_EQ(old->GetFont(), nullptr);
    EXPECT_EQ(Get("ab", ColorRGBA32(255, 255, 255, 255), 0, 0, again), entry);
}

TEST_F(TextMeshCacheTest, NoFontAndNoBuiltinFontGivesNoMesh)
{
    TextMeshGenerator2* entry =
        TextMeshGenerator2::Get(UTF16String("abc"), nullptr, 0, 0, 0.0f, 4.0f, 1.0f, true, false,
                                ColorRGBA32(255, 255, 255, 255), 0, 0);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetMesh(), nullptr);
    EXPECT_EQ(entry->GetCursorPosition(Rectf(5.0f, 6.0f, 1.0f, 1.0f), 2), Vector2f(5.0f, 6.0f));
}

TEST_F(TextMeshCacheTest, TextMeshDrawsFromTheCache)
{
    TextMesh text(nullptr);
    text.text = "ab";
    text.font = font;
    text.characterSize = 2.0f;
    font->m_PixelScale = 0.5f;
    text.ApplyToMesh();
    Mesh& mesh = text.GetMesh();
    ASSERT_EQ(mesh.GetVertexCount(), 12u);
    Vector3f positions[12];
    mesh.ExtractVertexArray(positions);
    // Scale 2 x 0.5; y flipped upright; 'b' 10 to the right of 'a'.
    EXPECT_EQ(positions[4].x - positions[0].x, 10.0f);
    EXPECT_EQ(positions[3].y - positions[0].y, -10.0f);
}

class DynamicTextMeshCacheTest : public TextMeshCacheTest
{
protected:
    // count CJK letters, three codes apart from first.
    static std::u16string CJKRun(int count, char16_t first)
    {
        std::u16string text;
        for (int i = 0; i < count; ++i)
            text.push_back(char16_t(first + i * 3));
        return text;
    }
    static std::string UTF8Of(const std::u16string& text)
    {
        std::string bytes;
        for (char16_t c : text)
        {
            bytes += char(0xE0 | (c >> 12));
            bytes += char(0x80 | ((c >> 6) & 0x3F));
            bytes += char(0x80 | (c & 0x3F));
        }
        return bytes;
    }
    // Whether every quad of the text samples the cell its glyph has in the
    // font's atlas now (corners 1 and 3 keep their place in a flipped quad).
    static bool DrawsTheAtlasCells(const Mesh& mesh, Font& font, const std::u16string& text)
    {
        std::vector<Vector2f> uv(mesh.GetVertexCount());
        if (uv.size() < 4 * text.size())
            return false;
        mesh.ExtractUvArray(0, uv.data());
        for (size_t k = 0; k < text.size(); ++k)
        {
            Rectf vert, cell;
            bool flipped = false;
            if (!font.HasCharacterInTexture(text[k], 0, 0))
                return false;
            font.GetCharacterRenderInfo(text[k], 0, 0, vert, cell, flipped);
            if (uv[4 * k + 3] != Vector2f(cell.x, cell.y) ||
                uv[4 * k + 1] != Vector2f(cell.x + cell.width, cell.y + cell.height))
                return false;
        }
        return true;
    }
};

// What the GUI measures with: a change of face, size, style or text is a
// new layout with its own metrics, never the entry another request made.
TEST_F(DynamicTextMeshCacheTest, FaceSizeStyleAndTextEachGetTheirOwnMetrics)
{
    SetFontDirs({});
    Font* regular = NewDynamicFont(kSansRegular, 16);
    Font* bold = NewDynamicFont(kSansBold, 16);
    const ColorRGBA32 white(255, 255, 255, 255);
    TextMeshGenerator2* base = Get("Button 12", white, 0, 0, regular);
    ASSERT_NE(base, nullptr);
    const Rectf baseBounds = base->GetBounds();
    ASSERT_GT(baseBounds.width, 0.0f);
    struct Case
    {
        const char* name;
        const char* text;
        Font* font;
        int size, style;
        bool wider;  // whether the layout must come out wider than the base
    };
    const Case cases[] = {
        {"larger size", "Button 12", regular, 32, 0, true},
        // Without a bold face in the font folders the style draws the same
        // glyphs: its own entry all the same.
        {"bold style", "Button 12", regular, 0, 1, false},
        {"bold face", "Button 12", bold, 0, 0, true},
        {"longer text", "Button 12345", regular, 0, 0, true},
        {"same length, other text", "Button 11", regular, 0, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TextMeshGenerator2* entry = Get(c.text, white, 0, 0, c.font, c.size, c.style);
        ASSERT_NE(entry, nullptr);
        EXPECT_NE(entry, base);
        if (c.wider)
        {
            EXPECT_GT(entry->GetBounds().width, baseBounds.width);
        }
        // Asked again, the request finds its own entry, and the base its own.
        EXPECT_EQ(Get(c.text, white, 0, 0, c.font, c.size, c.style), entry);
        EXPECT_EQ(Get("Button 12", white, 0, 0, regular), base);
        EXPECT_EQ(base->GetBounds().width, baseBounds.width);
    }
    EXPECT_EQ(TextMeshGenerator2::GetCacheSize(), 6u);
}

TEST_F(DynamicTextMeshCacheTest, AtlasRebuildFlushesTheCacheAndReappliesTextMeshes)
{
    SetFontDirs({});
    Font* dynamicFont = NewDynamicFont(kSansRegular, 16);
    dynamicFont->m_LineSpacing = 18.0f;
    dynamicFont->m_Ascent = 14.0f;
    TextMesh text(nullptr);
    text.text = "abc";
    text.font = dynamicFont;
    text.ApplyToMesh();
    const uint32_t before = text.GetMesh().GetVertexCount();
    EXPECT_EQ(before, 16u);
    Get("first", ColorRGBA32(255, 255, 255, 255), 0, 0, dynamicFont);
    EXPECT_GE(TextMeshGenerator2::GetCacheSize(), 2u);
    // Large glyphs fill the 256 atlas: it is re-packed, the cache flushed
    // and the text mesh re-applied (its glyph rectangles moved).
    std::string big;
    for (int i = 0; i < 52; ++i)
        big += char(i < 26 ? 'A' + i : 'a' + i - 26);
    TextMeshGenerator2* entry = Get(big.c_str(), ColorRGBA32(255, 255, 255, 255), 0, 0, dynamicFont, 60);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(TextMeshGenerator2::GetCacheSize(), 2u);  // the text mesh's, made again, and this one
    EXPECT_GT(dynamicFont->m_AtlasWidth * dynamicFont->m_AtlasHeight, 256u * 256u);
    EXPECT_EQ(text.GetMesh().GetVertexCount(), 16u);
}

// A text too large for the largest atlas fails, but on the way the atlas
// was cleared and packed again: the cache and the text meshes are told as
// after any rebuild, so what was laid out before draws the cells its
// glyphs have now, not cells other glyphs took.
TEST_F(DynamicTextMeshCacheTest, ATextThatNeverFitsStillTellsOfTheAtlasItCleared)
{
    SetFontDirs({});
    gGraphicsCaps.maxTextureSize = 512;
    Font* cjk = NewDynamicFont(kCJKCollection, 40);
    const ColorRGBA32 white(255, 255, 255, 255);
    const auto get = [&](const std::u16string& text) { return Get(UTF8Of(text).c_str(), white, 0, 0, cjk); };
    const std::u16string shown = CJKRun(8, 0x6000), meshText = CJKRun(4, 0x7000);
    ASSERT_TRUE(DrawsTheAtlasCells(*get(shown)->GetMesh(), *cjk, shown));
    TextMesh text(nullptr);
    text.text = UTF8Of(meshText);
    text.font = cjk;
    text.ApplyToMesh();
    ASSERT_TRUE(DrawsTheAtlasCells(text.GetMesh(), *cjk, meshText));
    {
        ScopedLogCapture log;
        get(CJKRun(200, 0x4E00));
        EXPECT_EQ(log.Count("Failed to generate dynamic font texture"), 1);
    }
    EXPECT_TRUE(DrawsTheAtlasCells(text.GetMesh(), *cjk, meshText));
    EXPECT_TRUE(DrawsTheAtlasCells(*get(shown)->GetMesh(), *cjk, shown));
}

// A text mesh whose own text never fits, laid out with another text mesh
// of its font: its failure is told once and lays it out once more, and the
// other text mesh, asking for new glyphs, no longer re-packs the atlas
// without end (each re-pack re-applied the text meshes, whose text that
// never fits dropped the glyphs again, until the stack ran out).
TEST_F(DynamicTextMeshCacheTest, ATextMeshThatNeverFitsLeavesTheOthersTheirGlyphs)
{
    SetFontDirs({});
    gGraphicsCaps.maxTextureSize = 512;
    Font* cjk = NewDynamicFont(kCJKCollection, 40);
    TextMesh never(nullptr), other(nullptr);
    never.text = UTF8Of(CJKRun(200, 0x4E00));
    never.font = cjk;
    const std::u16string otherText = CJKRun(4, 0x7000);
    other.text = UTF8Of(otherText);
    other.font = cjk;
    ScopedLogCapture log;
    never.ApplyToMesh();
    EXPECT_EQ(log.Count("Failed to generate dynamic font texture"), 2);
    other.ApplyToMesh();
    EXPECT_TRUE(DrawsTheAtlasCells(other.GetMesh(), *cjk, otherText));
}
}

namespace
{
TEST_F(TextMeshCacheTest, PlayerLoopAdvancesTheFontFrameAndCollectsTextMeshes)
{
    const PlayerLoopServices& services = GetPlayerLoopServices();
    ASSERT_NE(services.AdvanceFontFrameCount, nullptr);
    ASSERT_NE(services.GarbageCollectTextMeshes, nullptr);
    const int frame = Font::s_FrameCount;
    services.AdvanceFontFrameCount();
    EXPECT_EQ(Font::s_FrameCount, frame + 1);
    AdvanceTo(10);
    Get("idle");
    services.GarbageCollectTextMeshes();
    EXPECT_EQ(TextMeshGenerator2::GetCacheSize(), 0u);
}
}

namespace
{
TEST_F(TextMeshCacheTest, TextLongerThanSixteenBitIndicesAllow)
{
    const std::string huge(20000, 'a');
    TextMeshGenerator2* entry = Get(huge.c_str());
    ASSERT_NE(entry->GetMesh(), nullptr);
    const int laidOut = NativeTextGenerator::kMaxCharacters;
    EXPECT_EQ(entry->GetMesh()->GetVertexCount(), uint32_t(4 * (laidOut + 1)));
    EXPECT_EQ(entry->GetCursorPositions().size(), size_t(laidOut + 1));
    // Cursor queries past the laid-out units clamp to the last position.
    const Rectf rect(0.0f, 0.0f, 10.0f, 10.0f);
    EXPECT_EQ(entry->GetCursorPosition(rect, 19999), Vector2f(10.0f * laidOut, 0.0f));
    EXPECT_EQ(entry->GetCursorPosition(rect, 1 << 30), entry->GetCursorPosition(rect, laidOut));
}
}
