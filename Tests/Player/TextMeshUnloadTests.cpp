// The text mesh cache on the engine's unload paths: a scene replaced, every
// object destroyed and the engine shut down each empty the cache before the
// objects go, so no cached mesh outlives its object (checked for memory
// faults by the sanitizer build) and a later start finds an empty cache.
#include "Tests/Player/PlayerTestSupport.h"

#include <functional>

#include "Runtime/Fonts/Font.h"

#include "Runtime/Fonts/TextMeshGenerator2.h"
#include "Runtime/Misc/EngineSetup.h"

namespace
{
class TextMeshUnloadTest : public PlayerTest
{
protected:
    // Lays out a few strings in a font made here (its glyphs are of no
    // matter); each gets a mesh.
    static void CacheText()
    {
        Font* font = static_cast<Font*>(Object::Produce(Font::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        font->Reset();
        font->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        for (const char* text : {"one", "two", "three"})
        {
            TextMeshGenerator2* entry = TextMeshGenerator2::Get(UTF16String(text), font, 0, 0, 0.0f, 4.0f, 1.0f,
                                                                true, false, ColorRGBA32(255, 255, 255, 255));
            ASSERT_NE(nullptr, entry);
            ASSERT_NE(nullptr, entry->GetMesh());
        }
        ASSERT_EQ(3u, TextMeshGenerator2::GetCacheSize());
    }
};

TEST_F(TextMeshUnloadTest, EveryUnloadPathEmptiesTheCacheBeforeItsMeshesGo)
{
    WriteFullDataFolder();
    struct Case
    {
        const char* name;
        std::function<void()> unload;
    };
    const Case cases[] = {
        {"a scene replaced", [] { CleanupAfterLoad(); }},
        {"every object destroyed", [] { CleanupAllObjects(false); }},
        {"the engine shut down", [] { PlayerCleanup(true, true); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        StartPlayer();
        ASSERT_NO_FATAL_FAILURE(CacheText());
        c.unload();
        EXPECT_EQ(0u, TextMeshGenerator2::GetCacheSize());
        if (GetPersistentManagerPtr() != nullptr)
            PlayerCleanup(true, true);
        RuntimeCleanup();
        RuntimeInitialize();
    }
}
}  // namespace
