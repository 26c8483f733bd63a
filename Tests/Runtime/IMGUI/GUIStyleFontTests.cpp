// The font a native style reaches through its stored reference, which it
// keeps between calls: a font destroyed, a reference set to another font,
// a reference leading to an object of another class and the default font
// replaced are all seen on the next call.
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ObjectTableEpoch.h"
#include "Runtime/Fonts/Font.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Tests/Support/FakeNeighbours/ObjectModelTest.h"
#include "Tests/Support/LogCapture.h"

namespace
{
class GUIStyleFontTest : public ObjectModelTest
{
protected:
    void TearDown() override
    {
        GUIStyle::SetDefaultFont(nullptr);
        ObjectModelTest::TearDown();
    }
};

TEST_F(GUIStyleFontTest, ADestroyedFontIsNotReachedAgain)
{
    Font* own = NewObject<Font>();
    Font* fallback = NewObject<Font>();
    GUIStyle::SetDefaultFont(fallback);
    GUIStyle style;
    style.m_Font = PPtr<Font>(own);
    EXPECT_EQ(own, style.GetCurrentFont());
    EXPECT_EQ(own, style.GetCurrentFont());
    DestroySingleObject(own);
    EXPECT_EQ(fallback, style.GetCurrentFont());
    // And the default font, kept the same way, once it goes too: no
    // built-in resources here, so no font at all (which is logged).
    ScopedLogCapture log;
    DestroySingleObject(fallback);
    EXPECT_EQ(nullptr, style.GetCurrentFont());
}

TEST_F(GUIStyleFontTest, AReferenceSetToAnotherFontReachesThatFont)
{
    Font* first = NewObject<Font>();
    Font* second = NewObject<Font>();
    GUIStyle style;
    style.m_Font = PPtr<Font>(first);
    EXPECT_EQ(first, style.GetCurrentFont());
    style.m_Font = PPtr<Font>(second);
    EXPECT_EQ(second, style.GetCurrentFont());
    // A copy of the style reaches the copy's own reference.
    GUIStyle copy = style;
    copy.m_Font = PPtr<Font>(first);
    EXPECT_EQ(first, copy.GetCurrentFont());
    EXPECT_EQ(second, style.GetCurrentFont());
    // The default font too.
    style.m_Font = PPtr<Font>();
    GUIStyle::SetDefaultFont(first);
    EXPECT_EQ(first, style.GetCurrentFont());
    GUIStyle::SetDefaultFont(second);
    EXPECT_EQ(second, style.GetCurrentFont());
}

TEST_F(GUIStyleFontTest, AReferenceToAnotherClassReadsAsNull)
{
    Font* fallback = NewObject<Font>();
    Texture2D* texture = NewObject<Texture2D>();
    GUIStyle::SetDefaultFont(fallback);
    GUIStyle style;
    style.m_Font = PPtr<Font>(texture->GetInstanceID());
    ScopedLogCapture log;
    EXPECT_EQ(fallback, style.GetCurrentFont());
    EXPECT_EQ(fallback, style.GetCurrentFont());
    // Said once, as any stored reference does (it forgets the object).
    EXPECT_EQ(1, log.Count("where a Font is expected"));
    EXPECT_TRUE(style.m_Font.IsNull());
}

TEST_F(GUIStyleFontTest, TheEpochMovesWhenAnObjectLeavesTheTable)
{
    const uint64_t before = GetObjectTableEpoch();
    Font* font = NewObject<Font>();
    EXPECT_EQ(font, Object::IDToPointerNoThreadCheck(font->GetInstanceID()));
    // Making and finding objects leave it: only a leaving object moves it.
    EXPECT_EQ(before, GetObjectTableEpoch());
    DestroySingleObject(font);
    EXPECT_NE(before, GetObjectTableEpoch());
}
}
