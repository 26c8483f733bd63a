// The authorization dialog's set-up: the window centred on the screen, a
// request denied at once on a screen too small for the window, the message
// of each request mode, and the offsets of its skin's styles.
#include "Tests/ScriptAPI/VexelEngine/BehaviourTestSupport.h"

#include "Platform/Host/ScreenManagerIPhone.h"
#include "Runtime/Engine/InternalCallRegistry.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Utilities/UserAuthorizationManager.h"
#include "ScriptAPI/VexelEngine/GUIStyle.h"
#include "ScriptAPI/VexelEngine/UserAuthorizationDialog.h"
#include "Tests/Support/LogCapture.h"

namespace
{
namespace VE = VexelEngine;

// Each test here runs against a fresh screen: the view record is reset before the screen manager
// is created, and script calls are registered once for the whole suite. A test gives the screen a
// size, puts a request in the authorization manager and starts a dialog, then reads the outcome
// from the dialog's rectangle, the pending request and the log. The request lives in a manager
// shared by the process, so the teardown answers whatever is still waiting before it releases the
// screen manager.
class UserAuthorizationDialogTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { RegisterAllInternalCalls(); }
    void SetUp() override
    {
        ResetViewInfo();
        InitScreenManager();
    }
    void TearDown() override
    {
        GetUserAuthorizationManager().ReplyToUserAuthorizationRequest(false);
        ReleaseScreenManager();
    }
};

// The skin is a scriptable object: it needs the script manager.
class UserAuthorizationSkinTest : public BehaviourApiTest::BehaviourFixture
{
};
}

TEST_F(UserAuthorizationDialogTest, StartCentresTheWindowAndDeniesOnlyOnAScreenTooSmall)
{
    struct Case
    {
        int width, height;
        VE::Rect expected;
        bool denied;
    };
    // The expected corners fit halves taken separately in whole numbers: 1024/2 - 385/2 is 512 -
    // 192 = 320, where (1024 - 385)/2 would give 319. Likewise 384 - 77 = 307. A screen of exactly
    // 385 by 155 still fits; one pixel less in either direction is enough for a denial, and the
    // rectangle is set even then.
    const Case cases[] = {
        {1024, 768, VE::Rect(320, 307, 385, 155), false},
        {385, 155, VE::Rect(0, 0, 385, 155), false},
        {384, 768, VE::Rect(0, 307, 385, 155), true},
        {1024, 154, VE::Rect(320, 0, 385, 155), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        ViewInfo_OnViewResized(c.width, c.height, 1);
        UserAuthorizationManager& manager = GetUserAuthorizationManager();
        // The request has to be pending before Start runs, since Start either leaves it waiting or
        // denies it.
        manager.SetPendingRequest(kUserAuthorizationMicrophone, nullptr);
        vx::Ref<VE::UserAuthorizationDialog> dialog = vx::New<VE::UserAuthorizationDialog>();
        // The capture is made anew for each case, so a denial logged by an earlier screen size is
        // not counted again.
        ScopedLogCapture log;
        dialog->Start();
        EXPECT_EQ(c.expected.x(), dialog->windowRect.x());
        EXPECT_EQ(c.expected.y(), dialog->windowRect.y());
        EXPECT_EQ(385.0f, dialog->windowRect.width());
        EXPECT_EQ(155.0f, dialog->windowRect.height());
        // 2 is the microphone request still waiting for the user's answer; 0 means that Start has
        // already replied.
        EXPECT_EQ(c.denied ? 0 : 2, manager.GetPendingRequest());
        EXPECT_EQ(c.denied ? 1 : 0,
                  log.Count("Screen is to small to display authorization dialog. Authorization denied."));
        // Where the window fits, the request is still open here; answering it keeps it from
        // reaching the next case.
        manager.ReplyToUserAuthorizationRequest(false);
    }
}

// The mode is a set of bits: 1 for the camera, 2 for the microphone, so 3 asks for both and has a
// text of its own instead of the two joined. The line breaks are part of each message. Mode 0 asks
// for nothing and gives a null pointer, which a caller must expect.
TEST_F(UserAuthorizationDialogTest, EachRequestModeHasItsMessage)
{
    EXPECT_STREQ("The content on this site would like to use your\ncomputer's web camera and microphone.\nThese "
                 "images and sounds may be recorded.",
                 VE::UserAuthorizationDialog::MessageForMode(3));
    EXPECT_STREQ("The content on this site would like to use\nyour computer's web camera. The images\nfrom your web "
                 "camera may be recorded.",
                 VE::UserAuthorizationDialog::MessageForMode(1));
    EXPECT_STREQ("The content on this site would like to use\nyour computer's microphone. The sounds\nfrom your "
                 "microphone may be recorded.",
                 VE::UserAuthorizationDialog::MessageForMode(2));
    EXPECT_EQ(nullptr, VE::UserAuthorizationDialog::MessageForMode(0));
}

TEST_F(UserAuthorizationSkinTest, TheSkinSetsItsStylesOffsets)
{
    // No built-in resource file here: the skin goes without its pictures,
    // and its script is made as that file would hold it.
    BuiltinResourceManager::StaticInitialize();
    MonoScript* skinScript = NewObject<MonoScript>();
    skinScript->Init("", "GUISkin", "VexelEngine", "VexelEngine.dll", false);
    skinScript->AwakeFromLoad(kDefaultAwakeFromLoad);
    const vx::Ref<VE::GUISkin> skin = VE::UserAuthorizationDialog::MakeSkin();
    // This comes before the assertion on the skin, because a failed ASSERT leaves the test at once
    // and would skip the clean-up.
    BuiltinResourceManager::StaticDestroy();
    ASSERT_TRUE(skin);
    // The order is left, right, top, bottom, so {8, 8, 18, 8} below means a border that is thicker
    // at the top only.
    auto offsets = [](const vx::Ref<VE::RectOffset>& offset) {
        return std::vector<int32_t>{offset->left(), offset->right(), offset->top(), offset->bottom()};
    };
    // The short name allows the form with parentheses, which keeps the commas of the list inside
    // one macro argument.
    typedef std::vector<int32_t> Offsets;
    EXPECT_EQ(Offsets({6, 6, 4, 4}), offsets(skin->box()->padding()));
    EXPECT_EQ(Offsets({6, 6, 6, 6}), offsets(skin->box()->border()));
    EXPECT_EQ(Offsets({4, 4, 4, 4}), offsets(skin->box()->margin()));
    EXPECT_EQ(Offsets({8, 8, 4, 4}), offsets(skin->button()->padding()));
    EXPECT_EQ(Offsets({6, 6, 6, 6}), offsets(skin->button()->border()));
    EXPECT_EQ(Offsets({4, 4, 4, 4}), offsets(skin->button()->margin()));
    EXPECT_EQ(Offsets({6, 6, 4, 4}), offsets(skin->label()->padding()));
    EXPECT_EQ(Offsets({4, 4, 4, 4}), offsets(skin->label()->margin()));
    EXPECT_EQ(Offsets({8, 8, 18, 8}), offsets(skin->window()->border()));
    EXPECT_EQ(Offsets({8, 8, 20, 5}), offsets(skin->window()->padding()));
}
