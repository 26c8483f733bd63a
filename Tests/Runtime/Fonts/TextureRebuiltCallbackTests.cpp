// The font's texture-rebuilt callback from the engine to the script side:
// a dynamic font whose atlas is re-packed for new characters calls the
// script method by name through the script manager's common classes, which
// runs the handlers set on that font's script object, once per rebuilding
// request and only at the outermost of nested rebuilds; handlers may take
// themselves or others out while they run.
#include <string>
#include <vector>

#include "Runtime/Engine/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "ScriptAPI/VexelEngine/Font.h"
#include "Tests/Runtime/Fonts/TextLayoutSupport.h"
#include "Tests/Support/LogCapture.h"

namespace
{
using Callback = VexelEngine::FontTextureRebuildCallback;

class TextureRebuiltCallbackTest : public TextLayoutTest
{
protected:
    void SetUp() override
    {
        TextLayoutTest::SetUp();
        SetFontDirs({});
        Scripting::InstallScriptingWrapperHooks();
        RegisterAllStrippedInternalCalls();
        manager = objects.New<MonoManager>();
        manager->m_AssemblyNames = {"VexelEngine.dll"};
        manager->AwakeFromLoad(kDefaultAwakeFromLoad);
        ASSERT_EQ(manager, GetMonoManagerPtr());
        ASSERT_NE(manager->GetCommonClasses().font_InvokeTextureRebuilt_Internal, nullptr);
        first = NewDynamicFont(kSansRegular, 16);
        second = NewDynamicFont(kSansRegular, 16);
    }
    void TearDown() override
    {
        s_Inner = nullptr;
        TextLayoutTest::TearDown();
        Scripting::UninstallScriptingWrapperHooks();
    }

    // The font's script object, made on first use as scripts would get it.
    static vx::Ref<VexelEngine::Font> ScriptFont(Font* font)
    {
        return vx::RefCast<VexelEngine::Font>(Scripting::ScriptingWrapperFor(font));
    }
    // Adds a handler the way scripts combine one into the font's callback.
    static vx::Ref<Callback> AddHandler(Font* font, std::function<void()> handler)
    {
        vx::Ref<Callback> callback = vx::New<Callback>(std::move(handler));
        vx::Ref<VexelEngine::Font> script = ScriptFont(font);
        script->textureRebuildCallback = Callback::Combine(script->textureRebuildCallback, callback);
        return callback;
    }
    static void RemoveHandler(Font* font, const vx::Ref<Callback>& callback)
    {
        vx::Ref<VexelEngine::Font> script = ScriptFont(font);
        script->textureRebuildCallback = Callback::Remove(script->textureRebuildCallback, callback);
    }

    // Asks for the 52 Latin letters at a size not asked for before: large
    // enough glyphs that the atlas must be re-packed (and grown) to hold
    // them.
    static bool RequestNewLetters(Font* font, int size)
    {
        std::vector<uint16_t> letters;
        for (int i = 0; i < 52; ++i)
            letters.push_back(uint16_t(i < 26 ? 'A' + i : 'a' + i - 26));
        return font->CacheFontForText(letters.data(), int(letters.size()), size, 0, TextFormatChanges());
    }

    // Re-applying the text meshes after a rebuild makes another font
    // rebuild too (a text mesh in that font asking for new letters).
    static Font* s_Inner;
    static void RebuildInnerFont()
    {
        if (Font* inner = s_Inner)
        {
            s_Inner = nullptr;
            RequestNewLetters(inner, 70);
        }
    }

    MonoManager* manager = nullptr;
    Font* first = nullptr;
    Font* second = nullptr;
};
Font* TextureRebuiltCallbackTest::s_Inner = nullptr;

TEST_F(TextureRebuiltCallbackTest, HandlersRunOncePerRebuildingRequestForTheirOwnFont)
{
    int firstCalls = 0, secondCalls = 0;
    AddHandler(first, [&] { ++firstCalls; });
    AddHandler(second, [&] { ++secondCalls; });

    const unsigned atlasBefore = first->m_AtlasWidth * first->m_AtlasHeight;
    ASSERT_TRUE(RequestNewLetters(first, 60));
    EXPECT_GT(first->m_AtlasWidth * first->m_AtlasHeight, atlasBefore);
    EXPECT_EQ(firstCalls, 1);
    EXPECT_EQ(secondCalls, 0);
    // The same letters again: all in the atlas, nothing rebuilt.
    ASSERT_TRUE(RequestNewLetters(first, 60));
    EXPECT_EQ(firstCalls, 1);
    ASSERT_TRUE(RequestNewLetters(second, 60));
    EXPECT_EQ(firstCalls, 1);
    EXPECT_EQ(secondCalls, 1);
    ASSERT_TRUE(RequestNewLetters(first, 80));
    EXPECT_EQ(firstCalls, 2);
}

TEST_F(TextureRebuiltCallbackTest, AFontWithoutAScriptObjectOrHandlerRebuildsQuietly)
{
    // No script object: the script side is not asked (none is made).
    ASSERT_TRUE(RequestNewLetters(first, 60));
    EXPECT_EQ(first->GetCachedScriptingObject(), nullptr);
    // A script object without handlers.
    ASSERT_TRUE(ScriptFont(second));
    ASSERT_TRUE(RequestNewLetters(second, 60));
    EXPECT_FALSE(ScriptFont(second)->textureRebuildCallback);
}

TEST_F(TextureRebuiltCallbackTest, HandlersTakingThemselvesOrOthersOutWhileCalled)
{
    std::vector<std::string> calls;
    vx::Ref<Callback> selfRemoving, removed, removing;
    selfRemoving = AddHandler(first, [&] {
        calls.push_back("self");
        RemoveHandler(first, selfRemoving);
    });
    removing = AddHandler(first, [&] {
        calls.push_back("removing");
        RemoveHandler(first, removed);
    });
    removed = AddHandler(first, [&] { calls.push_back("removed"); });

    // The rebuild that is running calls every handler it started with.
    ASSERT_TRUE(RequestNewLetters(first, 60));
    EXPECT_EQ(calls, (std::vector<std::string>{"self", "removing", "removed"}));
    // The next one only the handler left.
    calls.clear();
    ASSERT_TRUE(RequestNewLetters(first, 80));
    EXPECT_EQ(calls, (std::vector<std::string>{"removing"}));
    // The last handler takes itself out too: no callback remains.
    calls.clear();
    RemoveHandler(first, removing);
    EXPECT_FALSE(ScriptFont(first)->textureRebuildCallback);
    ASSERT_TRUE(RequestNewLetters(first, 90));
    EXPECT_TRUE(calls.empty());
}

// Letters too large for even the largest atlas re-pack it on the way and
// fail: the handlers run once all the same (what scripts laid out before
// lost its glyphs' cells), and a handler laying the same letters out again,
// failing again, is not called once more.
TEST_F(TextureRebuiltCallbackTest, ARequestThatNeverFitsRunsTheHandlersOnce)
{
    gGraphicsCaps.maxTextureSize = 512;
    int calls = 0;
    AddHandler(first, [&] {
        ++calls;
        EXPECT_FALSE(RequestNewLetters(first, 200));
    });
    ScopedLogCapture log;
    EXPECT_FALSE(RequestNewLetters(first, 200));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(log.Count("Failed to generate dynamic font texture"), 2);
}

TEST_F(TextureRebuiltCallbackTest, ANestedRebuildLeavesTheCallToTheOutermostFont)
{
    int firstCalls = 0, secondCalls = 0;
    AddHandler(first, [&] { ++firstCalls; });
    AddHandler(second, [&] { ++secondCalls; });
    SetFontRebuildHooks(&TextMeshGenerator2::Flush, &RebuildInnerFont);
    s_Inner = second;
    const unsigned innerBefore = second->m_AtlasWidth * second->m_AtlasHeight;
    ASSERT_TRUE(RequestNewLetters(first, 60));
    InstallTextMeshGeneratorHooks();
    // The inner font did rebuild, inside the outer rebuild.
    EXPECT_EQ(s_Inner, nullptr);
    EXPECT_GT(second->m_AtlasWidth * second->m_AtlasHeight, innerBefore);
    EXPECT_EQ(firstCalls, 1);
    EXPECT_EQ(secondCalls, 0);
}
}  // namespace
