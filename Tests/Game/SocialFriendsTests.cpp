// The friends' social-network link as the friends page drives it: the
// chain from the own id over the friends who play to the registration
// request, its failures and the session left free after them; the profile
// picture loader's reset and loading passes over the picture stand-in;
// and the member id's form before a friend is added, and the delete
// question.
#include <string>
#include <vector>

#include "Game/DataProcF.h"
#include "Game/FBF.h"
#include "Game/FBFEventListener.h"
#include "Game/FBFResultLogger.h"
#include "Game/MsgBoxF.h"
#include "Game/TxtF.h"
#include "Game/UserInfoF.h"
#include "ScriptAPI/VexelEngine/Object.h"
#include "Tests/Game/GameTestSupport.h"
#include "Tests/Support/LogCapture.h"

namespace
{
using FL = New_ResultLogger;
using FV = FBF::GraphValue;

class SocialFriendsTest : public GameTest
{
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        FBF::ClassInit();
        FL::ClassInit();
        UserInfoF::ClassInit();
        DataProcF::gShowConnectBar = false;
        MsgBoxF::ClassInit();
        PubF::gLang = 1;
        TxtF::Init_Text();
        FBF::SocialPlugin() = FBF::Plugin();
        // Notes the address and returns a new object for each one, so a row that got its picture
        // can be told from a row without one.
        FBF::SocialPlugin().picture = [this](const std::string& url) {
            pictured.push_back(url);
            return vx::Ref<vx::ScriptObject>(vx::New<VexelEngine::Object>());
        };
        GetGameEngine().deltaTime = [] { return 0.1f; };
        session = vx::New<FBF>();
        listener = vx::New<New_FacebookEventListener>();
        listener->OnEnable();
        screen = vx::New<UserInfoF>();
    }
    void TearDown() override
    {
        listener->OnDisable();
        FBF::SocialPlugin() = FBF::Plugin();
        FBF::ClassInit();
        FL::ClassInit();
        UserInfoF::ClassInit();
        MsgBoxF::ClassInit();
        DataProcF::gShowConnectBar = false;
        GameTest::TearDown();
    }
    static std::string Shown() { return (*MsgBoxF::gMessage)[1].ToUTF8(); }
    // The whole text of a call must match, arguments included; part of it is not enough.
    static bool Called(const std::string& call)
    {
        for (const std::string& c : FBF::SocialPlugin().calls)
            if (c == call)
                return true;
        return false;
    }
    // One frame of the session and one GUI pass of the friends page.
    void Frame()
    {
        // The session goes first, so that the page sees a status changed in the same frame.
        session->Update();
        screen->getFacebookFriendList();
    }

    std::vector<std::string> pictured;
    vx::Ref<FBF> session;
    vx::Ref<New_FacebookEventListener> listener;
    vx::Ref<UserInfoF> screen;
};

TEST_F(SocialFriendsTest, TheLinkRunsOwnIdThenFriendsThenTheRegistrationRequestAndReloadsPictures)
{
    (*UserInfoF::gFBCupWinDataGet)[0] = (*UserInfoF::gFBCupWinDataGet)[1] = true;
    // Data left by an earlier link: both win-data marks and the id list must be cleared when a new
    // link starts.
    UserInfoF::gFBIDList = "old";
    screen->FacebookLogin();
    EXPECT_FALSE((*UserInfoF::gFBCupWinDataGet)[0]);
    EXPECT_FALSE((*UserInfoF::gFBCupWinDataGet)[1]);
    EXPECT_EQ(UserInfoF::gFBIDList.ToUTF8(), "");
    EXPECT_EQ(UserInfoF::gFBStatus, 1);
    EXPECT_TRUE(Called("login"));
    EXPECT_FALSE(FBF::gFBDisplayMsgBox);

    // Logging in: the chain waits.
    Frame();
    EXPECT_EQ(UserInfoF::gFBStatus, 1);
    // With the publishing permission already granted, the session becomes ready without a second
    // dialog.
    FBF::SocialPlugin().sessionPermissions = {"publish_actions"};
    FBF::SocialPlugin().RaiseSessionOpened();
    Frame();  // permissions: ready
    Frame();  // the own-id request
    // Complete returns false when no request is open, so this also proves that the own-id request
    // has gone out; without it the rest of the chain could not run.
    ASSERT_TRUE(FBF::SocialPlugin().Complete(vx::String(), FV::Map({{"id", FV::Of(std::string("555"))}})));
    // The page is called without a session frame, so the step from 1 to 2 is the page's own. It
    // starts job 5, the friend list, whose request follows in the next session frame.
    screen->getFacebookFriendList();
    EXPECT_EQ(UserInfoF::gFBStatus, 2);
    EXPECT_EQ(FBF::gFBType, 5);
    Frame();  // the friend request
    const FV yes = FV::Of(true);
    ASSERT_TRUE(FBF::SocialPlugin().Complete(
        vx::String(), FV::Map({{"data", FV::List({FV::Map({{"id", FV::Of(std::string("9"))}, {"installed", yes}})})}})));
    screen->getFacebookFriendList();
    EXPECT_EQ(UserInfoF::gFBStatus, 3);
    // Set to true so that the step from 3 to 4 can be seen clearing it. A false value makes
    // getFacebookPic begin with a reset, which is how the pictures come to be reloaded.
    UserInfoF::lFBGetAllPic = true;
    screen->getFacebookFriendList();
    EXPECT_EQ(UserInfoF::gFBStatus, 4);
    EXPECT_EQ(UserInfoF::gFBIDList.ToUTF8(), "555");
    EXPECT_FALSE(UserInfoF::lFBGetAllPic);
    // Step 4 sends the registration "G05" and goes on to 5. The connecting bar is the sign used
    // here that a request went out.
    screen->getFacebookFriendList();
    EXPECT_EQ(UserInfoF::gFBStatus, 5);
    EXPECT_TRUE(DataProcF::gShowConnectBar);
    EXPECT_EQ(DataProcF::gConnectType.ToUTF8(), "G05");
    // The registration waits for its reply however often the page draws.
    DataProcF::gShowConnectBar = false;
    for (int i = 0; i < 3; ++i)
        screen->getFacebookFriendList();
    EXPECT_EQ(UserInfoF::gFBStatus, 5);
    EXPECT_FALSE(DataProcF::gShowConnectBar);
    UserInfoF::gFBStatus = 6;  // as the reply leaves it
    UserInfoF::lFBGetAllPic = true;
    // The step from 6 to 0 ends the chain and asks for the pictures again, now that the reply is
    // in. At 0 a further pass changes nothing.
    screen->getFacebookFriendList();
    EXPECT_EQ(UserInfoF::gFBStatus, 0);
    EXPECT_FALSE(UserInfoF::lFBGetAllPic);
    screen->getFacebookFriendList();
    EXPECT_EQ(UserInfoF::gFBStatus, 0);
}

TEST_F(SocialFriendsTest, AFailedStepLogsOutShowsTheMessageAndFreesTheSession)
{
    struct Case
    {
        int32_t step;
        int32_t session;
        const char* meID;
    };
    // Steps 1 and 2 fail because the session reports -1. Step 4 fails although the session is
    // free, because registration needs the own id, and an empty id and a null one are refused
    // alike.
    const Case cases[] = {{1, -1, "5"}, {2, -1, "5"}, {4, 0, ""}, {4, 0, nullptr}};
    for (const Case& c : cases)
    {
        // The calls are cleared for each case, or the "logout" of the case before would satisfy
        // the check.
        FBF::SocialPlugin().calls.clear();
        MsgBoxF::gMessageMode = 0;
        UserInfoF::gFBStatus = c.step;
        FL::gFBLoginStatus = c.session;
        FBF::gFBMeID = c.meID != nullptr ? vx::String(c.meID) : vx::String();
        screen->getFacebookFriendList();
        EXPECT_EQ(UserInfoF::gFBStatus, 0) << c.step;
        // A status of -1 makes FacebookLogin refuse every new job, so the page has to set it back
        // to 0 when it shows the failure. The log-in after the loop depends on that.
        EXPECT_EQ(FL::gFBLoginStatus, 0) << c.step;
        EXPECT_TRUE(Called("logout")) << c.step;
        EXPECT_EQ(MsgBoxF::gMessageMode, 1);
        EXPECT_EQ(Shown(), "Fail to connect Facebook, please try again");
        EXPECT_FALSE(DataProcF::gShowConnectBar);
    }
    // A new job can start afterwards.
    screen->FacebookLogin();
    EXPECT_EQ(FL::gFBLoginStatus, 1);
}

TEST_F(SocialFriendsTest, PicturesResetFirstThenLoadOncePerRowWithAnIdAndAFailureLeavesNoPicture)
{
    // The list is not ready yet, so the call returns before its reset pass and leaves lFBGetAllPic
    // false.
    screen->getFacebookPic();
    EXPECT_FALSE(UserInfoF::lFBGetAllPic) << "nothing before the list is ready";
    // Rows 1 and 3 have ids, row 2 has none but holds an old picture, and row 4 has an empty id.
    // This covers both ways in which a row can lack an id.
    UserInfoF::gFDListReady = true;
    (*UserInfoF::gFBRecordFacebookID)[1] = "100";
    (*UserInfoF::gFBRecordFacebookID)[3] = "300";
    (*UserInfoF::gFBRecordFacebookID)[4] = "";
    (*UserInfoF::gFBRecordTex)[2] = vx::New<VexelEngine::Object>();
    (*UserInfoF::lFBGetPic)[2] = 2;
    // This first call is the reset pass: it empties the pictures, sets the row states to 0 and
    // marks the reset as done. Loading begins with the next call.
    screen->getFacebookPic();
    EXPECT_TRUE(UserInfoF::lFBGetAllPic);
    EXPECT_TRUE(FBF::SocialPlugin().downloads.empty()) << "the reset pass downloads nothing";
    EXPECT_FALSE((*UserInfoF::gFBRecordTex)[2]);
    EXPECT_EQ((*UserInfoF::lFBGetPic)[2], 0);

    // Held downloads stay unfinished, which makes the state between start and end visible.
    FBF::SocialPlugin().holdDownloads = true;
    screen->getFacebookPic();
    EXPECT_EQ(FBF::SocialPlugin().downloads,
              (std::vector<std::string>{"https://graph.social.invalid/100/picture",
                                        "https://graph.social.invalid/300/picture"}));
    // The row states are 0 for not started, 1 for downloading and 2 for finished. Rows without an
    // id go straight to 2, so later passes do not look at them again.
    EXPECT_EQ((*UserInfoF::lFBGetPic)[1], 1);
    EXPECT_EQ((*UserInfoF::lFBGetPic)[2], 2);
    EXPECT_EQ((*UserInfoF::lFBGetPic)[4], 2);
    EXPECT_EQ(vx::RefCast<FBFPictureDownload>((*screen->lFBWWW)[1])->threadPriority, 0);
    // Still downloading: asked again, nothing new starts.
    screen->getFacebookPic();
    EXPECT_EQ(FBF::SocialPlugin().downloads.size(), 2u);
    FBF::SocialPlugin().holdDownloads = false;
    // A pass also collects downloads that have ended: rows 1 and 3 get their pictures and go from
    // 1 to 2.
    screen->getFacebookPic();
    EXPECT_EQ((*UserInfoF::lFBGetPic)[1], 2);
    EXPECT_TRUE((*UserInfoF::gFBRecordTex)[1]);
    EXPECT_TRUE((*UserInfoF::gFBRecordTex)[3]);
    EXPECT_EQ(pictured.size(), 2u);
    screen->getFacebookPic();
    EXPECT_EQ(FBF::SocialPlugin().downloads.size(), 2u) << "each row once per reset";

    // After the next reset a failing download leaves the row without one.
    UserInfoF::lFBGetAllPic = false;
    FBF::SocialPlugin().downloadError = "404";
    // Two calls are needed after the mark is cleared, one to reset and one to load. The download
    // is not held, so the second call both starts it and sees it fail.
    screen->getFacebookPic();
    screen->getFacebookPic();
    EXPECT_EQ((*UserInfoF::lFBGetPic)[1], 2);
    EXPECT_FALSE((*UserInfoF::gFBRecordTex)[1]);
    EXPECT_FALSE((*UserInfoF::gFBRecordTex)[3]);
    // A download slot emptied from outside finishes its row without a picture.
    UserInfoF::lFBGetAllPic = false;
    FBF::SocialPlugin().downloadError.clear();
    FBF::SocialPlugin().holdDownloads = true;
    screen->getFacebookPic();
    screen->getFacebookPic();
    (*screen->lFBWWW)[1] = nullptr;
    // The emptied slot must not leave row 1 waiting at 1 for ever, so it ends at 2 without a
    // picture. Row 3 still has its held download and stays at 1.
    screen->getFacebookPic();
    EXPECT_EQ((*UserInfoF::lFBGetPic)[1], 2);
    EXPECT_EQ((*UserInfoF::lFBGetPic)[3], 1);
}

// The social-network ids come from the game server: each goes into its
// picture's address as one path segment, so an id that holds a slash, a
// dot segment, a query, a fragment, a host or a space reaches nothing
// beside its own picture; an id of digits is kept as it is.
TEST_F(SocialFriendsTest, AFriendsIdBecomesOneSegmentOfItsPicturesAddress)
{
    UserInfoF::gFDListReady = true;
    // Letters, digits, "-" and "_" stay as they are and the other characters used here become a
    // percent sign and two hex digits: "/" gives %2F and a space %20. The dot is encoded too, and
    // "%" becomes %25, so an id cannot bring in an escape of its own.
    const struct
    {
        const char* id;
        const char* address;
    } cases[] = {
        {"1000042", "https://graph.social.invalid/1000042/picture"},
        {"..", "https://graph.social.invalid/%2E%2E/picture"},
        {"../../admin?x=1#y", "https://graph.social.invalid/%2E%2E%2F%2E%2E%2Fadmin%3Fx%3D1%23y/picture"},
        {"@evil.example:80/", "https://graph.social.invalid/%40evil%2Eexample%3A80%2F/picture"},
        {"a b%", "https://graph.social.invalid/a%20b%25/picture"},
        {"Ab-9_", "https://graph.social.invalid/Ab-9_/picture"},
    };
    // Friend rows are counted from 1.
    int32_t row = 1;
    for (const auto& c : cases)
        (*UserInfoF::gFBRecordFacebookID)[row++] = c.id;
    FBF::SocialPlugin().holdDownloads = true;
    // The first call resets the rows and the second starts the downloads, which are held because
    // the addresses alone matter here.
    screen->getFacebookPic();
    screen->getFacebookPic();
    std::vector<std::string> expected;
    for (const auto& c : cases)
        expected.push_back(c.address);
    // The complete list is compared, so an additional request would fail the test as well as a
    // wrong address.
    EXPECT_EQ(FBF::SocialPlugin().downloads, expected);
}

TEST_F(SocialFriendsTest, AMemberIdNeedsItsFormBeforeTheAddRequestGoesOut)
{
    struct Case
    {
        const char* id;
        bool sent;
    };
    // Five letters, a dot and a number above 0 are needed, 20 characters at most: 14 digits after
    // the dot give 20 and pass, 15 give 21 and fail. The number is read from its start, so "12X"
    // passes as 12 and "X12" fails. Fractions count too: ".5" and "0.5" are above 0, while "0" and
    // "00" are not.
    const Case cases[] = {
        {"ABCDE.12", true},         {"abcde.12", true},        {"ABCDE.12X", true},
        {"ABCDE.0", false},         {"ABCDE.", false},         {"ABCDE.X12", false},
        {"ABCD.123", false},        {"AB-DE.12", false},       {"", false},
        {"ABCDE.123456789012345", false}, {"ABCDE.12345678901234", true}, {"ABCDE.1 2", false},
        {"ABCDE..5", true},        {"ABCDE.NaN", false},
        {"ABCDE.0.5", true},        {"ABCDE.00", false},
    };
    for (const Case& c : cases)
    {
        // The bar tells whether a request went out, and the box whether a message was shown. Both
        // are cleared so that each id is judged by itself.
        DataProcF::gShowConnectBar = false;
        MsgBoxF::gMessageMode = 0;
        UserInfoF::gInputMemberID = c.id;
        screen->ConfirmInputMember();
        EXPECT_EQ(DataProcF::gShowConnectBar, c.sent) << c.id;
        if (c.sent)
        {
            EXPECT_EQ(DataProcF::gConnectType.ToUTF8(), "G03");
            EXPECT_EQ(MsgBoxF::gMessageMode, 0);
        }
        else
        {
            EXPECT_EQ(MsgBoxF::gMessageMode, 1) << c.id;
            EXPECT_EQ(Shown(), "Friends' member ID not found");
        }
    }
    UserInfoF::gInputMemberID = vx::String();
    screen->ConfirmInputMember();
    EXPECT_EQ(MsgBoxF::gMessageMode, 1);
}

TEST_F(SocialFriendsTest, DeletingAsksFirstAndSendsNothingByItself)
{
    UserInfoF::gDeleteRankNo = 4;
    screen->DeleteMember();
    EXPECT_TRUE(screen->lSelectDeleteMember);
    // Mode 2 is the question; the plain messages in the tests above use mode 1.
    EXPECT_EQ(MsgBoxF::gMessageMode, 2);
    EXPECT_EQ(MsgBoxF::gMessagePeople, 1);
    EXPECT_EQ(Shown(), "Delete friend ?");
    EXPECT_FALSE(DataProcF::gShowConnectBar);
    // The row number has to outlast the question, because it says which friend the question is
    // about.
    EXPECT_EQ(UserInfoF::gDeleteRankNo, 4);
}
}  // namespace
