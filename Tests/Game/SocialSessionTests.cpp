// The social-network session over the plug-in stand-in: starting a job
// (refused while one runs or a failure waits), log-in through the events,
// the publishing permission, each job's request and completion, the
// time-outs counted in frame time, pause notifications, the connecting
// bar's conditions, the flattening of graph responses, and late or
// replayed events and completions.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "Game/DataProcF.h"
#include "Game/FBF.h"
#include "Game/FBFEventListener.h"
#include "Game/FBFResultLogger.h"
#include "Game/GameEngine.h"
#include "Tests/Game/GameTestSupport.h"
#include "Tests/Support/LogCapture.h"

namespace
{
using SNValue = FBF::GraphValue;
using SNLog = New_ResultLogger;

class SocialSessionTest : public GameTest
{
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        FBF::ClassInit();
        SNLog::ClassInit();
        FBF::SocialPlugin() = FBF::Plugin();
        // The hook reads frameSeconds each time it is asked, so a test can change the frame length
        // between two updates. It points to this fixture.
        GetGameEngine().deltaTime = [this] { return frameSeconds; };
        session = vx::New<FBF>();
        listener = vx::New<New_FacebookEventListener>();
        listener->OnEnable();
    }
    void TearDown() override
    {
        listener->OnDisable();
        listener = nullptr;
        session = nullptr;
        FBF::SocialPlugin() = FBF::Plugin();
        FBF::ClassInit();
        SNLog::ClassInit();
        GameTest::TearDown();
    }
    // Frames of the given length in milliseconds.
    void Frames(int count, float milliseconds = 100.0f)
    {
        // The engine's frame time is in seconds, so 100 ms becomes 0.1. The value stays in force
        // for later updates until it is changed again.
        frameSeconds = milliseconds / 1000.0f;
        for (int i = 0; i < count; ++i)
            session->Update();
    }
    static std::vector<std::string> Calls() { return FBF::SocialPlugin().calls; }
    static bool Called(const std::string& call)
    {
        for (const std::string& c : Calls())
            if (c == call)
                return true;
        return false;
    }
    // A null pointer leaves the entry out, while "" adds an entry with an empty text. A missing id
    // and an empty id are separate cases in the tests.
    static SNValue Me(const char* id, const char* name)
    {
        std::vector<std::pair<std::string, SNValue>> entries;
        if (id != nullptr)
            entries.push_back({"id", SNValue::Of(std::string(id))});
        if (name != nullptr)
            entries.push_back({"name", SNValue::Of(std::string(name))});
        return SNValue::Map(entries);
    }
    // The mark is passed as a graph value instead of a bool, so a test can also send a text or,
    // with a null pointer, no mark at all.
    static SNValue Friend(const char* id, const SNValue* installed)
    {
        std::vector<std::pair<std::string, SNValue>> entries = {{"id", SNValue::Of(std::string(id))}};
        if (installed != nullptr)
            entries.push_back({"installed", *installed});
        return SNValue::Map(entries);
    }

    float frameSeconds = 0.1f;
    vx::Ref<FBF> session;
    vx::Ref<New_FacebookEventListener> listener;
};

TEST_F(SocialSessionTest, APostLogsInAsksForThePublishingPermissionAndPostsOnTheFrameAfterReady)
{
    FBF::gFBPostMsg = "Won";
    FBF::gFBPostLink = "link";
    FBF::gFBPostLinkName = "Game";
    FBF::gFBPostLinkToImage = "pic";
    ScopedLogCapture log;
    // Job 2 is the post. The last argument asks for a log-in first; when it is false, the status
    // goes straight to 4 without a call to the plug-in.
    FBF::FacebookLogin(2, true, true);
    EXPECT_EQ(SNLog::gFBLoginStatus, 1);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"login"}));
    EXPECT_EQ(log.Count("FacebookAccess.login"), 1);
    // Without pause notifications a pending log-in never times out.
    Frames(100, 1000.0f);
    EXPECT_EQ(SNLog::gFBLoginStatus, 1);

    // The session lacks publish_actions, so the next frame must ask for it and go to 3 instead of
    // 4.
    FBF::SocialPlugin().sessionPermissions = {"public_profile"};
    FBF::SocialPlugin().RaiseSessionOpened();
    EXPECT_EQ(SNLog::gFBLoginStatus, 2);
    Frames(1);
    EXPECT_EQ(SNLog::gFBLoginStatus, 3);
    EXPECT_TRUE(Called("reauthorize publish_actions 20"));
    EXPECT_EQ(log.Count("public_profile"), 1);
    EXPECT_EQ(log.Count("Second Login2"), 1);
    FBF::SocialPlugin().RaiseReauthorizationSucceeded();
    EXPECT_EQ(SNLog::gFBLoginStatus, 4);
    // Posting takes two frames after the status reaches 4: the first sets the post step to 1, and
    // the second sends the post and sets the step to 2.
    Frames(1);
    EXPECT_EQ(FBF::gFBPostStatus, 1);
    EXPECT_FALSE(Called("post"));
    Frames(1);
    EXPECT_EQ(FBF::gFBPostStatus, 2);
    // The first four entries are the texts set at the top of the test, in the order message, link,
    // link name, picture; the fifth is empty.
    EXPECT_EQ(FBF::SocialPlugin().lastPost, (std::vector<std::string>{"Won", "link", "Game", "pic", ""}));
    // The limit is in milliseconds: 20 seconds for a post against 15 for the own-id request.
    EXPECT_EQ(FBF::gFBTimeoutInterval, 20000.0f);
    // A null error means success. An empty error text would count as a failure, as the own-id
    // results further down show.
    ASSERT_TRUE(FBF::SocialPlugin().Complete(vx::String(), SNValue()));
    EXPECT_EQ(SNLog::gFBLoginStatus, 0);
    EXPECT_EQ(FBF::gFBPostStatus, 3);
    EXPECT_EQ(log.Count("Post Image Success"), 1);
    // The completion is delivered once.
    EXPECT_FALSE(FBF::SocialPlugin().Complete(vx::String(), SNValue()));
}

TEST_F(SocialSessionTest, ASessionThatMayPublishSkipsTheSecondDialogAndAFailedPostFailsTheJob)
{
    FBF::FacebookLogin(2, true, true);
    // The permission is looked for in the whole list, not just in its first entry.
    FBF::SocialPlugin().sessionPermissions = {"email", "publish_actions"};
    FBF::SocialPlugin().RaiseSessionOpened();
    Frames(1);
    EXPECT_EQ(SNLog::gFBLoginStatus, 4);
    EXPECT_FALSE(Called("reauthorize publish_actions 20"));
    // One frame prepares the post and the next sends it. Without both there would be no request
    // for Complete to answer.
    Frames(2);
    ScopedLogCapture log;
    FBF::SocialPlugin().Complete("denied", SNValue());
    EXPECT_EQ(SNLog::gFBLoginStatus, -1);
    EXPECT_EQ(FBF::gFBPostStatus, 4);
    EXPECT_EQ(log.Count("FBPostImageHandler=denied"), 1);
}

TEST_F(SocialSessionTest, AnEmptiedPermissionListStillAsksForThePublishingPermission)
{
    // A null list and a list of length 0 are both tried, since code that reads the length has to
    // handle the null one separately.
    for (auto list : {vx::Ref<vx::Array<vx::String>>(), vx::New<vx::Array<vx::String>>(0)})
    {
        // The first round leaves the status at 3, and FacebookLogin would refuse the second job.
        SNLog::gFBLoginStatus = 0;
        FBF::SocialPlugin().calls.clear();
        FBF::permissions = list;
        FBF::FacebookLogin(2, false, true);
        FBF::SocialPlugin().RaiseSessionOpened();
        Frames(1);
        EXPECT_EQ(SNLog::gFBLoginStatus, 3);
        EXPECT_TRUE(Called("reauthorize publish_actions 20"));
        // The job has put a permission into the list itself, so the null list has been replaced by
        // a real one.
        ASSERT_EQ(FBF::permissions->Length(), 1);
    }
}

TEST_F(SocialSessionTest, ANewJobIsRefusedUntilTheStatusReadsZero)
{
    // A failure blocks new jobs as much as a running job does: whoever handles the -1 must set the
    // status to 0 before starting again.
    for (int32_t status : {1, 2, 3, 4, -1})
    {
        SNLog::gFBLoginStatus = status;
        // The refused call asks for job 5. The type 3 and step 2 set here must survive it, or a
        // refused call would disturb the job already running.
        FBF::gFBType = 3;
        FBF::gFBGetIDStatus = 2;
        FBF::FacebookLogin(5, true, true);
        EXPECT_EQ(SNLog::gFBLoginStatus, status);
        EXPECT_EQ(FBF::gFBType, 3);
        EXPECT_EQ(FBF::gFBGetIDStatus, 2);
    }
    EXPECT_TRUE(Calls().empty());
}

TEST_F(SocialSessionTest, TheOwnIdJobWithoutLogInSendsItsRequestOnTheNextFrameAndStoresIdAndName)
{
    FBF::gFBMeID = "old";
    FBF::FacebookLogin(3, false, false);
    // Without a log-in the status is 4 at once, yet no call goes out until the session's next
    // Update.
    EXPECT_EQ(SNLog::gFBLoginStatus, 4);
    EXPECT_TRUE(Calls().empty());
    Frames(1);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"graph me?fields=id,name"}));
    // The old id is emptied when the request is sent, so a job that fails later cannot leave an
    // outdated id behind.
    EXPECT_EQ(FBF::gFBMeID.ToUTF8(), "");
    EXPECT_EQ(FBF::gFBTimeoutInterval, 15000.0f);
    ScopedLogCapture log;
    FBF::SocialPlugin().Complete(vx::String(), Me("1234", "Ann"));
    EXPECT_EQ(FBF::gFBMeID.ToUTF8(), "1234");
    EXPECT_EQ(FBF::gFBMeName.ToUTF8(), "Ann");
    EXPECT_EQ(SNLog::gFBLoginStatus, 0);
    EXPECT_EQ(FBF::gFBGetIDStatus, 3);
    EXPECT_EQ(log.Count("gRLStr= / 1234 / Ann"), 1);
}

TEST_F(SocialSessionTest, OwnIdResultsWithoutAnIdFailAndWithoutANameSucceed)
{
    struct Case
    {
        SNValue result;
        const char* error;
        int32_t status;
        const char* id;
        const char* name;
    };
    // The id decides: without one the job fails, while a missing name is accepted as empty. The
    // error "" is not null and so counts as a failure despite its valid result. In the last row
    // the flattened text is id~5~name~Ann~Lee~, and splitting it at "~" leaves "Ann" as the piece
    // after "name".
    const Case cases[] = {
        {Me("77", nullptr), nullptr, 0, "77", ""},
        {Me("", "Ann"), nullptr, -1, "", ""},
        {Me(nullptr, "Ann"), nullptr, -1, "", ""},
        {SNValue::List({}), nullptr, -1, "", ""},
        {Me("9", "Ann"), "", -1, "", ""},
        {Me("9", "Ann"), "broken", -1, "", ""},
        // A name holding the separator keeps its first piece.
        {Me("5", "Ann~Lee"), nullptr, 0, "5", "Ann"},
    };
    for (const Case& c : cases)
    {
        // Several rows end in -1, which would make the next FacebookLogin refuse its job.
        SNLog::gFBLoginStatus = 0;
        FBF::FacebookLogin(3, false, false);
        Frames(1);
        ScopedLogCapture log;
        FBF::SocialPlugin().Complete(c.error != nullptr ? vx::String(c.error) : vx::String(), c.result);
        EXPECT_EQ(SNLog::gFBLoginStatus, c.status) << c.id;
        EXPECT_EQ(FBF::gFBGetIDStatus, c.status == 0 ? 3 : 4);
        EXPECT_EQ(FBF::gFBMeID.ToUTF8(), c.id);
        EXPECT_EQ(FBF::gFBMeName.ToUTF8(), c.name);
        if (c.error != nullptr)
        {
            // An error without text is logged as "error=empty", which keeps it from looking like
            // no error in the log.
            EXPECT_EQ(log.Count("error=empty"), std::string(c.error).empty() ? 1 : 0);
        }
    }
}

TEST_F(SocialSessionTest, TheFriendJobKeepsOnlyInstalledFriendsInResponseOrder)
{
    const SNValue yes = SNValue::Of(true), no = SNValue::Of(false), text = SNValue::Of(std::string("True"));
    FBF::FacebookLogin(5, false, false);
    Frames(1);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"graph me/friends?fields=id,installed"}));
    // Friend 10 has the mark false and friend 20 has none, so both drop out. Friend 40 carries the
    // text "True" instead of a boolean and counts as installed. What remains is 30, 40, 50, in the
    // order of the response.
    const SNValue list = SNValue::Map({{"data", SNValue::List({Friend("30", &yes), Friend("10", &no), Friend("20", nullptr),
                                              Friend("40", &text), Friend("50", &yes)})}});
    FBF::SocialPlugin().Complete(vx::String(), list);
    EXPECT_EQ(SNLog::gFBLoginStatus, 0);
    EXPECT_EQ(FBF::gFBGetFriendStatus, 3);
    ASSERT_EQ(FBF::gFBNoofFriend, 3);
    // Three friends need four places, because the list is filled from index 1.
    ASSERT_EQ(FBF::gFBFriendID->Length(), 4);
    EXPECT_EQ((*FBF::gFBFriendID)[1].ToUTF8(), "30");
    EXPECT_EQ((*FBF::gFBFriendID)[2].ToUTF8(), "40");
    EXPECT_EQ((*FBF::gFBFriendID)[3].ToUTF8(), "50");

    // No entries: success, and the earlier list stays.
    FBF::FacebookLogin(5, false, false);
    Frames(1);
    // An empty answer is a success that brings nothing new, so the three friends found before
    // remain.
    FBF::SocialPlugin().Complete(vx::String(), SNValue::Map({{"data", SNValue::List({})}}));
    EXPECT_EQ(SNLog::gFBLoginStatus, 0);
    EXPECT_EQ(FBF::gFBNoofFriend, 3);
    // An error fails without touching the list.
    FBF::FacebookLogin(5, false, false);
    Frames(1);
    // The full list is passed along with the error to show that the result is not looked at once
    // there is an error.
    FBF::SocialPlugin().Complete("offline", list);
    EXPECT_EQ(SNLog::gFBLoginStatus, -1);
    EXPECT_EQ(FBF::gFBGetFriendStatus, 4);
    EXPECT_EQ(FBF::gFBNoofFriend, 3);
}

TEST_F(SocialSessionTest, AFriendIdHoldingTheSeparatorCannotOverrunTheCount)
{
    const SNValue yes = SNValue::Of(true);
    FBF::FacebookLogin(5, false, false);
    Frames(1);
    // The first id contains the separator and the word "id", so the flattened text seems to hold
    // ids 1, 2, 3 and 4 although the response has two entries. Sizing the list by entries and
    // filling it by pieces would write past its end.
    FBF::SocialPlugin().Complete(vx::String(),
                                 SNValue::Map({{"data", SNValue::List({Friend("1~id~2~id~3", &yes), Friend("4", &yes)})}}));
    EXPECT_EQ(SNLog::gFBLoginStatus, 0);
    EXPECT_LE(FBF::gFBNoofFriend, 2);
    // The length must follow the count that was really stored, plus the unused place 0.
    EXPECT_EQ(FBF::gFBFriendID->Length(), FBF::gFBNoofFriend + 1);
}

TEST_F(SocialSessionTest, RequestsTimeOutInFrameTimeWithoutLogOutAndALateCompletionStillCounts)
{
    FBF::FacebookLogin(3, false, false);
    Frames(1);
    // 149 frames of 100 ms are 14,900 ms, just below the limit of 15,000; the single frame below
    // reaches it. The frame that sent the request is not part of the wait.
    Frames(149);  // 14.9 s
    EXPECT_EQ(SNLog::gFBLoginStatus, 4);
    Frames(1);
    EXPECT_EQ(SNLog::gFBLoginStatus, -1);
    EXPECT_EQ(FBF::gFBGetIDStatus, 4);
    // A timed-out data request leaves the session logged in, unlike a timed-out post or log-in.
    EXPECT_FALSE(Called("logout"));
    // A frame of NaN or zero length never ends the wait by itself.
    SNLog::gFBLoginStatus = 0;
    FBF::FacebookLogin(5, false, false);
    Frames(1);
    // Any comparison with NaN is false, so a wait that has taken in such a frame cannot be judged
    // by a plain comparison with the limit. The status has to stay 4.
    frameSeconds = std::numeric_limits<float>::quiet_NaN();
    session->Update();
    EXPECT_EQ(SNLog::gFBLoginStatus, 4);
    Frames(10, 0.0f);
    EXPECT_EQ(SNLog::gFBLoginStatus, 4);
    // The late own-id completion overwrites status and results.
    FBF::SocialPlugin().Complete(vx::String(), Me("8", "Bo"));
    EXPECT_EQ(FBF::gFBMeID.ToUTF8(), "8");
    EXPECT_EQ(SNLog::gFBLoginStatus, 0);
}

TEST_F(SocialSessionTest, APostWithoutCompletionLogsOutAfterTwentySeconds)
{
    FBF::FacebookLogin(2, true, false);
    Frames(2);
    EXPECT_EQ(FBF::gFBPostStatus, 2);
    // 199 frames of 100 ms are 19.9 seconds; the next one reaches the 20 seconds after which the
    // post is given up.
    Frames(199);
    EXPECT_EQ(SNLog::gFBLoginStatus, 4);
    ScopedLogCapture log;
    Frames(1);
    EXPECT_EQ(SNLog::gFBLoginStatus, -1);
    // The post step stays at 2 after a time-out. Step 4 is set by a completion that carries an
    // error, so the step tells the two failures apart.
    EXPECT_EQ(FBF::gFBPostStatus, 2);
    EXPECT_TRUE(Called("logout"));
    EXPECT_EQ(log.Count("FBTimeoutLogout=-1"), 1);
}

TEST_F(SocialSessionTest, TheLogInWindowOpensAfterAPauseAndAResume)
{
    FBF::FacebookLogin(3, false, true);
    ScopedLogCapture log;
    session->OnApplicationPause();
    // Ten seconds after a single notification the log-in is still waiting, because the short limit
    // starts with the second one.
    Frames(100);
    EXPECT_EQ(SNLog::gFBLoginStatus, 1);
    session->OnApplicationPause();
    EXPECT_EQ(FBF::gFBLoginBox, 2);
    EXPECT_EQ(log.Count("gFBLoginBox=true=2"), 1);
    // 24 frames are 2.4 seconds and the 25th makes 2.5, which ends the log-in.
    Frames(24);
    EXPECT_EQ(SNLog::gFBLoginStatus, 1);
    Frames(1);
    EXPECT_EQ(SNLog::gFBLoginStatus, -1);
    EXPECT_TRUE(Called("logout"));
    // Notifications outside log-in and re-authorisation are not counted.
    for (int32_t status : {0, 2, 4, -1})
    {
        SNLog::gFBLoginStatus = status;
        FBF::gFBLoginBox = 0;
        session->OnApplicationPause();
        EXPECT_EQ(FBF::gFBLoginBox, 0) << status;
    }
    // Two notifications during the log-in and four in the loop: each is logged, whether it is
    // counted in gFBLoginBox or not.
    EXPECT_EQ(log.Count("OnApplicationPause"), 6);
}

TEST_F(SocialSessionTest, LateOrReplayedEventsDoNotReviveOrRepeatAJob)
{
    struct Case
    {
        int32_t before;
        int32_t opened, failed, reauthorised;
    };
    // An event acts where it is awaited and nowhere else. An opened session moves 1 to 2 and 3 to
    // 4, a failed log-in turns 1 and 3 into -1, and a granted permission moves 3 to 4. At 0, 2, 4
    // and -1 these three change nothing.
    const Case cases[] = {
        {0, 0, 0, 0}, {1, 2, -1, 1}, {2, 2, 2, 2}, {3, 4, -1, 4}, {4, 4, 4, 4}, {-1, -1, -1, -1},
    };
    for (const Case& c : cases)
    {
        SNLog::gFBLoginStatus = c.before;
        FBF::SocialPlugin().RaiseSessionOpened();
        EXPECT_EQ(SNLog::gFBLoginStatus, c.opened) << c.before;
        // The status is put back before each event, since the one before may have moved it.
        SNLog::gFBLoginStatus = c.before;
        FBF::SocialPlugin().RaiseLoginFailed("no");
        EXPECT_EQ(SNLog::gFBLoginStatus, c.failed) << c.before;
        SNLog::gFBLoginStatus = c.before;
        FBF::SocialPlugin().RaiseReauthorizationSucceeded();
        EXPECT_EQ(SNLog::gFBLoginStatus, c.reauthorised) << c.before;
        SNLog::gFBLoginStatus = c.before;
        FBF::SocialPlugin().RaiseReauthorizationFailed("no");
        // A refused permission leaves the status as it was in every row, 3 included.
        EXPECT_EQ(SNLog::gFBLoginStatus, c.before);
    }
    // An opened event delivered twice moves the status one step only.
    SNLog::gFBLoginStatus = 1;
    FBF::SocialPlugin().RaiseSessionOpened();
    FBF::SocialPlugin().RaiseSessionOpened();
    EXPECT_EQ(SNLog::gFBLoginStatus, 2);
}

TEST_F(SocialSessionTest, ADisabledOrDestroyedListenerHearsNothingEvenWhenDisabledDuringAnEvent)
{
    // Enabling twice subscribes once.
    listener->OnEnable();
    EXPECT_EQ(FBF::SocialPlugin().listeners.size(), 1u);
    auto second = vx::New<New_FacebookEventListener>();
    second->OnEnable();
    int heard = 0;
    // Raise has to check during its round whether a listener is still subscribed. If it went
    // through a copy taken at the start, the second listener would be called after it had been
    // disabled, and heard would be 2.
    FBF::SocialPlugin().Raise([&](New_FacebookEventListener& l) {
        ++heard;
        // The first one disables the other before it is reached.
        if (&l == listener.Get())
            second->OnDisable();
    });
    EXPECT_EQ(heard, 1);
    second->OnEnable();
    // Dropping the only reference destroys the listener, which takes itself off the list, so no
    // entry for a destroyed object stays behind.
    second = nullptr;  // destroyed: unsubscribed
    EXPECT_EQ(FBF::SocialPlugin().listeners.size(), 1u);
    listener->OnDisable();
    SNLog::gFBLoginStatus = 1;
    FBF::SocialPlugin().RaiseSessionOpened();
    EXPECT_EQ(SNLog::gFBLoginStatus, 1);
    // Enabled again so that TearDown finds the listener as SetUp left it.
    listener->OnEnable();
}

TEST_F(SocialSessionTest, TheConnectingBarAdvancesOncePerFrameAndOnlyWhileLoggingInOrPublishing)
{
    // The bar's arrows advance by the time handed to it: a measure of
    // whether, and by how much, the session drew it.
    auto barTime = [&](int32_t status, int32_t postStep, bool display) {
        SNLog::gFBLoginStatus = status;
        FBF::gFBPostStatus = postStep;
        FBF::gFBDisplayMsgBox = display;
        DataProcF::gShowConnectBarArrow = 0;
        // This is the time, in milliseconds, that the next drawing pass hands to the bar. OnGUI
        // must use it up even when the bar is not drawn, or it would pile up and make the arrows
        // jump later.
        session->lTimeElapsed = 40.0f;
        session->OnGUI();
        const float first = DataProcF::gShowConnectBarArrow;
        EXPECT_EQ(session->lTimeElapsed, 0.0f);
        // Drawing can happen more than once between two updates. The time is already 0 here, so
        // the arrows must not move a second time.
        session->OnGUI();
        EXPECT_EQ(DataProcF::gShowConnectBarArrow, first) << "the second pass draws with no time";
        return first;
    };
    struct Case
    {
        int32_t status, postStep;
        bool display;
        float advanced;
    };
    // Statuses 1 to 3 show the bar whatever the post step. Status 4 shows it once the post has
    // been sent, at steps 2 and 4, and not at 0 or 1. A free or failed session shows none, and
    // neither does a job with the display switched off.
    const Case cases[] = {
        {1, 0, true, 40}, {2, 0, true, 40}, {3, 0, true, 40},  {4, 0, true, 0},   {4, 1, true, 0},
        {4, 2, true, 40}, {4, 4, true, 40}, {0, 2, true, 0},   {-1, 2, true, 0},  {1, 0, false, 0},
        {4, 2, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(barTime(c.status, c.postStep, c.display), c.advanced) << c.status << "/" << c.postStep;
}

TEST_F(SocialSessionTest, FlatteningGivesTheTwoShapesAndNothingForAnythingElse)
{
    const SNValue yes = SNValue::Of(true), no = SNValue::Of(false);
    struct Case
    {
        SNValue result;
        const char* flat;
        int64_t count;
    };
    // There are two accepted shapes: an object with an id, and an object whose "data" is a list of
    // friends. A missing name still gets its empty piece, so the positions stay fixed. A friend
    // without the mark is left out, but one with false is kept as "False" and counted; the friend
    // job drops it later. Entries of a wrong type give no text and no error.
    const Case cases[] = {
        {Me("1234", "Ann"), "id~1234~name~Ann~", 1},
        {Me("1234", nullptr), "id~1234~name~~", 1},
        {Me("", "Ann"), "", 0},
        {SNValue::Map({{"data", SNValue::List({Friend("1", &yes), Friend("2", &no), Friend("3", nullptr)})}}),
         "id~1~installed~True~id~2~installed~False~", 2},
        {SNValue::Map({{"data", SNValue::List({})}}), "", 0},
        {SNValue::Map({{"data", SNValue::Of(std::string("x"))}}), "", 0},
        {SNValue::Map({{"data", SNValue::List({SNValue::Of(std::string("x")), SNValue::List({})})}}), "", 0},
        {SNValue::Of(std::string("id")), "", 0},
        {SNValue(), "", 0},
    };
    for (const Case& c : cases)
    {
        // A count of 99 left over from before must be overwritten even when the result is
        // unusable; starting from 0 would not show that.
        SNLog::gRLCount = 99;
        SNLog::logObject(c.result);
        EXPECT_EQ(SNLog::gRLStr.ToUTF8(), c.flat);
        EXPECT_EQ(SNLog::gRLCount, c.count) << c.flat;
    }
}
}  // namespace
