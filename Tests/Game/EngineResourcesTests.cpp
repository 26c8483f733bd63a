// The engine table's Resources.Load entry at start-up: the game's picture
// loads find objects in the engine's resource table by the engine's path
// rule and come back as the objects' script objects.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Game/MsgBoxF.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/ResourceManager.h"
#include "ScriptAPI/VexelEngine/Object.h"
#include "ScriptAPI/VexelEngine/ResourceLookups.h"
#include "Tests/Game/GameTestSupport.h"
#include "Tests/Runtime/Resources/ResourcesTestSupport.h"
#include "Tests/Runtime/Serialize/RedirectRoundTripSupport.h"
#include "Tests/Support/FakeNeighbours/ObjectModelTest.h"

namespace
{
// The script bridge as these tests see it: one engine-object wrapper per
// engine object, made on first request.
std::map<int, vx::Ref<vx::ScriptObject>> gWrappers;

vx::Ref<vx::ScriptObject> WrapperFor(Object& object)
{
    vx::Ref<vx::ScriptObject>& wrapper = gWrappers[object.GetInstanceID()];
    if (!wrapper)
        wrapper = vx::New<VexelEngine::Object>();
    return wrapper;
}

class EngineResources : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override { resources_test::RegisterTestAssets(); }
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        ResetGameEngine();
        SetResourceScriptingLookups({&WrapperFor, nullptr, nullptr});
    }
    void TearDown() override
    {
        SetResourceScriptingLookups({});
        SetManagerPtrInContext(ManagerContext::kResourceManager, nullptr);
        gWrappers.clear();
        MsgBoxF::TexMB_GirlPic = nullptr;
        MsgBoxF::TexMB_TrainerPic = nullptr;
        ResetGameEngine();
        ObjectModelTest::TearDown();
    }

    // A resource table of (path, object) entries, read from its stored form.
    void InstallTable(const std::vector<std::pair<std::string, int>>& entries)
    {
        StreamBuilder stream;
        stream.Int(int32_t(entries.size()));
        for (const auto& entry : entries)
            stream.String(entry.first).Ptr(entry.second);
        stream.Int(0);
        ResourceManager& table = *NewObject<ResourceManager>();
        ASSERT_EQ(stream.bytes.size(), ReadObject(stream.bytes, table));
        SetManagerPtrInContext(ManagerContext::kResourceManager, &table);
    }
};

TEST_F(EngineResources, TheGamesLoadsAnswerFromTheEngineResourceTable)
{
    auto& girl = *NewObject<resources_test::Texture2D>();
    auto& skin = *NewObject<resources_test::Texture2D>();
    InstallTable({{"mb_girl4", girl.GetInstanceID()}, {"englishskin", skin.GetInstanceID()}});

    const struct
    {
        const char* path;
        int expected;  // 0: null
    } cases[] = {
        {"MB_Girl4", girl.GetInstanceID()},
        {"mb_girl4", girl.GetInstanceID()},
        {"EnglishSkin", skin.GetInstanceID()},
        {"MB_Girl5", 0},
        {"", 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        const vx::Ref<vx::ScriptObject> loaded = GetGameEngine().resourcesLoad(vx::String(c.path));
        if (c.expected == 0)
            EXPECT_FALSE(loaded);
        else
        {
            ASSERT_TRUE(loaded);
            EXPECT_EQ(loaded.Get(), gWrappers.at(c.expected).Get());
        }
    }

    // The message box's pictures come through the same entry.
    MsgBoxF::gMessageGirl = 4;
    MsgBoxF::gMessageTrainer = 3;
    MsgBoxF::LoadPeopleTexture();
    ASSERT_TRUE(MsgBoxF::TexMB_GirlPic);
    EXPECT_EQ(MsgBoxF::TexMB_GirlPic.Get(), gWrappers.at(girl.GetInstanceID()).Get());
    EXPECT_FALSE(MsgBoxF::TexMB_TrainerPic);
}
}

namespace
{
// Before any scene is loaded there is no resource table: a load finds
// nothing. The settings loader reaches it through the message box.
TEST_F(EngineResources, WithoutAResourceTableALoadFindsNothing)
{
    SetManagerPtrInContext(ManagerContext::kResourceManager, nullptr);
    EXPECT_FALSE(GetGameEngine().resourcesLoad(vx::String("MB_Girl2")));
    MsgBoxF::gMessageGirl = 2;
    MsgBoxF::gMessageTrainer = 3;
    MsgBoxF::TexMB_GirlPic = vx::New<VexelEngine::Object>();
    MsgBoxF::LoadPeopleTexture();
    EXPECT_FALSE(MsgBoxF::TexMB_GirlPic);
    EXPECT_FALSE(MsgBoxF::TexMB_TrainerPic);
}
}
