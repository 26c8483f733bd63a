// The social platform over the Game Center bridge of a device without the
// service. First its natives and its leaderboard's, reached through the
// engine's native table as the script classes reach them; the platform's
// own result handlers pass what the bridge hands them to recording
// callbacks. Then the platform class driven by script calls: authentication
// refused as the service answers, every verified operation refused before
// authentication, the handlers reached by name with booleans and record
// arrays, queued results delivered on the main thread, and callbacks that
// drop the last reference to their platform object.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "External/GameKit/GameCenter.h"
#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Engine/InternalCallRegistry.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Scripting/InternalCallTable.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Threads/Thread.h"
#include "ScriptAPI/VexelEngine/GameCenterBindings.h"
#include "ScriptAPI/VexelEngine/Texture.h"
#include "Tests/ScriptAPI/VexelEngine/GameCenterPlatformTestSupport.h"
#include "Tests/ScriptAPI/VexelEngine/ServiceTestSupport.h"
#include "Tests/ScriptAPI/VexelEngine/SocialTestSupport.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// Returns the list itself, not a copy: the recording callbacks append to it, so clearing it here
// resets what the next comparison sees.
std::vector<std::string>& GcNativeCalls() { return GcPlatformTest::Recorded(); }

// The leaderboard handle as scripts hold it: its finaliser disposes the
// native leaderboard.
class GcNativeTestBoard : public vx::NativeOwnedObject
{
    VX_SCRIPT_CLASS(GcNativeTestBoard, vx::NativeOwnedObject)
    ~GcNativeTestBoard() override
    {
        // The count goes up before the dispose, so a board finalised twice would show as 2. The
        // object is already in its destructor here, so the handle comes from Borrowed and not from
        // a ScriptingObjectPtr as in the helpers below.
        ++s_Finalised;
        GcLeaderboard_CUSTOM_Dispose(ScriptGcLeaderboard::Borrowed(this));
    }
    // Static, so it lives on from test to test; SetUp sets it back to zero, otherwise an earlier
    // test's boards would count here.
    static int s_Finalised;
};
int GcNativeTestBoard::s_Finalised = 0;

VX_REGISTER_CLASS(GcNativeTestBoard, "VexelEngine.SocialPlatforms.GameCenter.Tests", vx::kEngineAssemblyName) {}

// What a board's load callback may hold: the last reference to its board.
vx::Ref<GcNativeTestBoard>& HeldBoard()
{
    // A function-local static, so a callback lambda can reach it without a capture. It outlives
    // each test, so TearDown has to empty it.
    static vx::Ref<GcNativeTestBoard> board;
    return board;
}

// Both prefixes end in "::", so a match covers the whole class name and not some longer class name
// that begins the same way.
const char kPlatform[] = "VexelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::";
const char kBoard[] = "VexelEngine.SocialPlatforms.GameCenter.GcLeaderboard::";

// After the handle and the category come the range start, the range length, the player scope and
// the time scope. The three middle ones are easy to swap, as all four have the same type.
typedef void (*GcLoadBoardFunction)(ScriptGcLeaderboard, ICallString, int32_t, int32_t, int32_t, int32_t);

void LoadBoard(vx::ScriptObject* board)
{
    // The lookup goes by the full name with its parameter types, while the function type is given
    // beside it. The two have to be changed together: a type that no longer fits the name would
    // call the native with the wrong arguments.
    VX_ICALL("VexelEngine.SocialPlatforms.GameCenter.GcLeaderboard::Internal_LoadScores(System.String,System.Int32,"
             "System.Int32,System.Int32,System.Int32)",
             GcLoadBoardFunction)(ScriptGcLeaderboard(ScriptingObjectPtr(board)), ICallString(vx::String("wins").Object()),
                                  1, 10, 0, 2);
}

void DisposeBoard(vx::ScriptObject* board)
{
    VX_ICALL("VexelEngine.SocialPlatforms.GameCenter.GcLeaderboard::Dispose()",
             decltype(&GcLeaderboard_CUSTOM_Dispose))(ScriptGcLeaderboard(ScriptingObjectPtr(board)));
}

// Runs frames until the queue is empty and returns how many it took. One frame delivers one
// result, so the return value is also the number of results that were waiting.
int DeliverQueuedResults()
{
    int frames = 0;
    // The bound of 100 frames keeps a callback that queues a new result each time from hanging the
    // test; the caller's count then fails instead.
    while (GameCenter::QueuedCallbackCount() > 0 && frames < 100)
    {
        GameCenter::ExecuteGameCenterCallbacks();
        ++frames;
    }
    return frames;
}

// The handlers fill the local user, whose picture is a script texture.
class GameCenterNativeTest : public SocialTextureTest
{
protected:
    // The base fixture comes up first. The recorders go in after the platform reset, so each test
    // starts with a recorder in the slots and an empty history.
    void SetUp() override
    {
        SocialTextureTest::SetUp();
        GcPlatformTest::ResetPlatformState();
        GcPlatformTest::RecordIntoEverySlot();
        GcNativeTestBoard::s_Finalised = 0;
    }
    void TearDown() override
    {
        // The held board goes first: its finaliser disposes a native board, which should happen
        // while the bridge state and the base fixture are still up. The rest is undone in the
        // reverse order of SetUp.
        HeldBoard() = nullptr;
        GcPlatformTest::ResetPlatformState();
        SocialTextureTest::TearDown();
    }
};
}

// Walks the engine's whole native table and picks out the two classes by name. The tests below
// call each of these 22 natives at least once, so a new native needs a higher count here and a
// call of its own.
TEST_F(GameCenterNativeTest, EveryNativeOfThePlatformAndItsLeaderboardIsBuilt)
{
    size_t count = 0;
    const EngineInternalCall* rows = GetEngineInternalCalls(count);
    int platform = 0;
    int board = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const std::string name = rows[i].name;
        // A search backwards from position 0 can match only at the start, so this is a prefix
        // test.
        const bool isPlatform = name.rfind(kPlatform, 0) == 0;
        const bool isBoard = name.rfind(kBoard, 0) == 0;
        if (!isPlatform && !isBoard)
            continue;
        SCOPED_TRACE(name);
        EXPECT_TRUE(rows[i].implemented);
        EXPECT_NE(nullptr, ResolveInternalCallOrRaise(name.c_str()));
        // Only an implemented row adds one, so a native that turns into an unimplemented row fails
        // both its own check and the total.
        platform += isPlatform && rows[i].implemented;
        board += isBoard && rows[i].implemented;
    }
    EXPECT_EQ(18, platform);
    EXPECT_EQ(4, board);
}

TEST_F(GameCenterNativeTest, TheLocalPlayerIsRefusedAtOnceAndReadsAsNobody)
{
    VX_ICALL("VexelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_Authenticate()",
             decltype(&GameCenterPlatform_CUSTOM_Internal_Authenticate))();
    // No frame has run since the call, so the answer must have come from inside it.
    EXPECT_EQ(std::vector<std::string>{"authenticate False"}, GcNativeCalls());
    EXPECT_FALSE(VX_ICALL("VexelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_Authenticated()",
                          decltype(&GameCenterPlatform_CUSTOM_Internal_Authenticated))());
    EXPECT_FALSE(VX_ICALL("VexelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_Underage()",
                          decltype(&GameCenterPlatform_CUSTOM_Internal_Underage))());
    const vx::String name(VX_ICALL("VexelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_UserName()",
                                   decltype(&GameCenterPlatform_CUSTOM_Internal_UserName))());
    const vx::String id(VX_ICALL("VexelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_UserID()",
                                 decltype(&GameCenterPlatform_CUSTOM_Internal_UserID))());
    // Empty, not null: the script side compares the id with "0".
    EXPECT_FALSE(name.IsNull());
    EXPECT_EQ(0, name.Length());
    EXPECT_FALSE(id.IsNull());
    EXPECT_EQ(0, id.Length());
    VX_ICALL("VexelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadFriends()",
             decltype(&GameCenterPlatform_CUSTOM_Internal_LoadFriends))();
    // Only the last entry is compared, because the refused authentication is still first in the
    // list.
    EXPECT_EQ("friends False", GcNativeCalls().back());
    // Together with the two recorded answers this shows that neither took the way through the
    // queue.
    EXPECT_EQ(0, GameCenter::QueuedCallbackCount());
}

// Uses the base fixture directly: the image needs no callback slot, and the test resets the bridge
// itself.
TEST_F(SocialTextureTest, TheUserImageIsABlankTextureMadeOnceAndThenCached)
{
    auto image = VX_ICALL("VexelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_UserImage()",
                          decltype(&GameCenterPlatform_CUSTOM_Internal_UserImage));
    const ScriptingObjectPtr first = image();
    vx::Ref<VexelEngine::Texture2D> texture = vx::RefCast<VexelEngine::Texture2D>(first);
    ASSERT_TRUE(texture);
    EXPECT_EQ(76, texture->get_width());
    EXPECT_EQ(76, texture->get_height());
    // ARGB32, one image, no mip maps.
    const auto* native =
        dynamic_cast<const ::Texture2D*>(static_cast<Object*>(Scripting::GetCachedPtrFromScriptingWrapper(first)));
    // The cast goes through the engine's Object to its own Texture2D, which is a different class
    // from the script one of the same name. A null result means the wrapper holds some other
    // native object, and the checks below would read through it.
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(native->GetTextureFormat(), kTexFormatARGB32);
    EXPECT_FALSE(native->HasMipMap());
    EXPECT_EQ(native->GetImageCount(), 1);
    // The same address from a second call shows the cached wrapper, not an equal copy.
    EXPECT_EQ(first.Get(), image().Get());
    // A restart of the bridge forgets the cache.
    GameCenter::ResetGameCenter();
    // The local reference still holds the old texture, so its address cannot be given out again
    // and a different address proves a new object.
    EXPECT_NE(first.Get(), image().Get());
}

TEST_F(GameCenterNativeTest, LoadsAndReportsAnswerAsFailedAtOnceOrOneQueuedResultAFrame)
{
    VX_ICALL("VexelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadAchievements()",
             decltype(&GameCenterPlatform_CUSTOM_Internal_LoadAchievements))();
    VX_ICALL("VexelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadScores(System.String)",
             decltype(&GameCenterPlatform_CUSTOM_Internal_LoadScores))(ICallString(vx::String("wins").Object()));
    EXPECT_EQ((std::vector<std::string>{"achievements 0", "scores 0"}),
              GcNativeCalls());
    // Emptied so that the check further down proves that none of the following calls answers
    // before a frame runs.
    GcNativeCalls().clear();
    // The score is 2 to the power of 40, which does not fit in 32 bits. The cast comes before the
    // shift because shifting a plain int that far is undefined. The category is null.
    VX_ICALL("VexelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ReportScore(System.Int64,System.String)",
             decltype(&GameCenterPlatform_CUSTOM_Internal_ReportScore))(int64_t(1) << 40, ICallString());
    VX_ICALL("VexelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ReportProgress(System.String,System."
             "Double)",
             decltype(&GameCenterPlatform_CUSTOM_Internal_ReportProgress))(ICallString(), 1e300);
    VX_ICALL("VexelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ResetAllAchievements()",
             decltype(&GameCenterPlatform_CUSTOM_Internal_ResetAllAchievements))();
    VX_ICALL("VexelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadAchievementDescriptions()",
             decltype(&GameCenterPlatform_CUSTOM_Internal_LoadAchievementDescriptions))();
    // A null id among the ids, and no array at all.
    vx::Ref<vx::Array<vx::String>> ids = vx::New<vx::Array<vx::String>>(2);
    (*ids)[0] = vx::String("G:1");
    auto loadUsers = VX_ICALL("VexelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadUsers(System."
                              "String[])",
                              decltype(&GameCenterPlatform_CUSTOM_Internal_LoadUsers));
    loadUsers(ids);
    loadUsers(nullptr);
    EXPECT_TRUE(GcNativeCalls().empty());
    // The progress report gets no answer: the achievements it checks against
    // cannot be loaded.
    EXPECT_EQ(6, GameCenter::QueuedCallbackCount());
    // Six results wait: one for the score, one for the reset, two for the descriptions (a clear
    // and a trigger) and one for each of the two user loads. A single frame takes only the first.
    GameCenter::ExecuteGameCenterCallbacks();
    EXPECT_EQ(std::vector<std::string>{"score False"}, GcNativeCalls());
    // Five frames add only four lines to the list: the frame that clears the descriptions uses up
    // a turn without recording anything.
    EXPECT_EQ(5, DeliverQueuedResults());
    // The descriptions' clear reaches no callback; the Boolean handlers get
    // booleans and the arrays come as record arrays.
    EXPECT_EQ((std::vector<std::string>{"score False", "reset False", "descriptions 0", "users 0", "users 0"}),
              GcNativeCalls());
}

TEST_F(GameCenterNativeTest, TheScreensAndTheBannerSettingNeedNoPlayer)
{
    VX_ICALL("VexelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ShowAchievementsUI()",
             decltype(&GameCenterPlatform_CUSTOM_Internal_ShowAchievementsUI))();
    VX_ICALL("VexelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ShowLeaderboardUI()",
             decltype(&GameCenterPlatform_CUSTOM_Internal_ShowLeaderboardUI))();
    auto specific = VX_ICALL("VexelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::"
                             "Internal_ShowSpecificLeaderboardUI(System.String,System.Int32)",
                             decltype(&GameCenterPlatform_CUSTOM_Internal_ShowSpecificLeaderboardUI));
    specific(ICallString(vx::String("wins").Object()), 0);
    // A null board name and a time scope outside the known values must pass through without
    // raising.
    specific(ICallString(), -7);
    auto banner = VX_ICALL("VexelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::"
                           "Internal_ShowDefaultAchievementBanner(System.Boolean)",
                           decltype(&GameCenterPlatform_CUSTOM_Internal_ShowDefaultAchievementBanner));
    // The setting is read through a static call and so belongs to no platform object. It is
    // checked before the first change, switched both ways and left off.
    EXPECT_FALSE(GameCenter::GcAchievement::ShowsBanner());
    banner(true);
    EXPECT_TRUE(GameCenter::GcAchievement::ShowsBanner());
    banner(false);
    EXPECT_FALSE(GameCenter::GcAchievement::ShowsBanner());
    // Neither the screens nor the setting report back: nothing was recorded during the calls and
    // nothing waits for a later frame.
    EXPECT_TRUE(GcNativeCalls().empty());
    EXPECT_EQ(0, GameCenter::QueuedCallbackCount());
}

TEST_F(GameCenterNativeTest, ALeaderboardGetsItsNativeBoardAtItsLoadAndDisposingTwiceIsHarmless)
{
    vx::Ref<GcNativeTestBoard> board = vx::New<GcNativeTestBoard>();
    auto loading = VX_ICALL("VexelEngine.SocialPlatforms.GameCenter.GcLeaderboard::Loading()",
                            decltype(&GcLeaderboard_CUSTOM_Loading));
    // No load yet: no native board to ask.
    EXPECT_THROW(loading(ScriptGcLeaderboard(ScriptingObjectPtr(board))), vx::NullReferenceException);
    // With no native board yet, the dispose has nothing to free and must leave the pointer null
    // instead of raising as the loading query does.
    DisposeBoard(board.Get());
    EXPECT_EQ(nullptr, board->m_Ptr);
    LoadBoard(board.Get());
    void* const first = board->m_Ptr;
    ASSERT_NE(nullptr, first);
    // The load's result is still in the queue, yet the board already reads as not loading: the
    // refusal was settled during the load call.
    EXPECT_FALSE(loading(ScriptGcLeaderboard(ScriptingObjectPtr(board))));
    // A second load lets go of the first native board (the address pass
    // sees a leak otherwise).
    LoadBoard(board.Get());
    // Only checked for null, not compared with the first address: the allocator may place the
    // second board where the freed one was.
    EXPECT_NE(nullptr, board->m_Ptr);
    EXPECT_EQ(2, GameCenter::QueuedCallbackCount());
    DisposeBoard(board.Get());
    EXPECT_EQ(nullptr, board->m_Ptr);
    DisposeBoard(board.Get());
    EXPECT_EQ(nullptr, board->m_Ptr);
    // Both results are still delivered although their native boards are gone: disposing a board
    // does not take its result out of the queue, and the delivery must not touch the board.
    EXPECT_EQ(2, DeliverQueuedResults());
    EXPECT_EQ((std::vector<std::string>{"leaderboard False", "leaderboard False"}), GcNativeCalls());
}

TEST_F(GameCenterNativeTest, TheLoadLimitedToPlayersAsksForTheFirstTenPlacesOfEveryoneByItsTimeScope)
{
    // Unlike the plain load this one takes only a time scope and the player ids. The range and the
    // player scope seen in the request below are filled in by the native side.
    typedef void (*LoadWithUsers)(ScriptGcLeaderboard, ICallString, int32_t, vx::Ref<vx::Array<vx::String>>);
    auto load = VX_ICALL("VexelEngine.SocialPlatforms.GameCenter.GcLeaderboard::Internal_LoadScoresWithUsers(System."
                         "String,System.Int32,System.String[])",
                         LoadWithUsers);
    vx::Ref<GcNativeTestBoard> board = vx::New<GcNativeTestBoard>();
    // A null id among the players is dropped.
    vx::Ref<vx::Array<vx::String>> ids = vx::New<vx::Array<vx::String>>(3);
    (*ids)[0] = vx::String("G:1");
    (*ids)[2] = vx::String("G:3");
    load(ScriptGcLeaderboard(ScriptingObjectPtr(board)), ICallString(vx::String("wins").Object()), 1, ids);
    const auto* native = static_cast<GameCenter::GcLeaderboard*>(board->m_Ptr);
    ASSERT_NE(nullptr, native);
    // A reference into the native board. The next load frees that board, so everything read
    // through it has to be checked before then.
    const GameCenter::GcLeaderboard::Request& request = native->GetRequest();
    EXPECT_TRUE(request.limitedToPlayers);
    // Three slots went in and two ids come out, in their order: slot 1 was never filled, and the
    // drop closes the gap instead of leaving an empty id.
    EXPECT_EQ((std::vector<std::string>{"G:1", "G:3"}), request.playerIDs);
    EXPECT_EQ("wins", request.category);
    EXPECT_EQ(1, request.rangeStart);
    EXPECT_EQ(10, request.rangeLength);
    EXPECT_EQ(0, request.playerScope);
    EXPECT_EQ(1, request.timeScope);
    // A second load replaces the first board; no list limits it to nobody,
    // and a null category is the empty one.
    load(ScriptGcLeaderboard(ScriptingObjectPtr(board)), ICallString(), 2, nullptr);
    const auto* second = static_cast<GameCenter::GcLeaderboard*>(board->m_Ptr);
    ASSERT_NE(nullptr, second);
    // Limited with an empty list is not the same as unlimited: it stands for no player at all,
    // while the plain load further down has the flag off.
    EXPECT_TRUE(second->GetRequest().limitedToPlayers);
    EXPECT_TRUE(second->GetRequest().playerIDs.empty());
    EXPECT_EQ("", second->GetRequest().category);
    EXPECT_EQ(2, second->GetRequest().timeScope);
    // The plain load is not limited to players and asks for its own range.
    LoadBoard(board.Get());
    const auto* plain = static_cast<GameCenter::GcLeaderboard*>(board->m_Ptr);
    EXPECT_FALSE(plain->GetRequest().limitedToPlayers);
    // The 2 is the last argument in LoadBoard, which shows that the time scope is the final number
    // there.
    EXPECT_EQ(2, plain->GetRequest().timeScope);
    // Each load answers as failed, one queued result a frame.
    EXPECT_EQ(3, DeliverQueuedResults());
    EXPECT_EQ((std::vector<std::string>{"leaderboard False", "leaderboard False", "leaderboard False"}),
              GcNativeCalls());
    // A null script object raises before any board is made.
    EXPECT_THROW(load(ScriptGcLeaderboard(ScriptingObjectPtr()), ICallString(), 0, nullptr), vx::NullReferenceException);
    DisposeBoard(board.Get());
}

TEST_F(GameCenterNativeTest, ALoadCallbackThatDropsTheLastReferenceToItsBoardFreesItOnce)
{
    // Takes the place of the recorder SetUp put in this slot. It writes its line before it drops
    // the board, so the line appears even if the drop goes wrong.
    GcPlatformTest::Platform::s_LeaderboardCallback = vx::New<GcPlatformTest::SP::SocialBooleanCallback>([](bool) {
        GcNativeCalls().push_back("leaderboard");
        HeldBoard() = nullptr;
    });
    // The static is the only reference to this board; LoadBoard gets a plain pointer and its
    // temporary handle is gone when it returns.
    HeldBoard() = vx::New<GcNativeTestBoard>();
    LoadBoard(HeldBoard().Get());
    ASSERT_NE(nullptr, HeldBoard()->m_Ptr);
    // The native board does not keep its script object: the callback's
    // reference is the last, and the finaliser frees the native board.
    EXPECT_EQ(1, DeliverQueuedResults());
    EXPECT_FALSE(HeldBoard());
    // Exactly one: zero would mean something still holds the board, two that it was destroyed
    // twice.
    EXPECT_EQ(1, GcNativeTestBoard::s_Finalised);
    EXPECT_EQ(0, GameCenter::QueuedCallbackCount());
    EXPECT_EQ(std::vector<std::string>{"leaderboard"}, GcNativeCalls());
}

namespace
{
using GcPlatformTest::Platform;
using GcPlatformTest::Recorded;
namespace SP = VexelEngine::SocialPlatforms;

// A method of the platform by name, count and the kind of its first
// parameter (the two LoadScores differ only there).
const vx::MethodInfo* GcPlatformMethod(const char* name, int count, int firstKind = -1)
{
    // The loop variable has to be a reference, since its address is returned and must point into
    // the class's own method table. The first parameter is looked at only when a kind is asked
    // for, so a caller that passes a kind must also pass a count of at least one.
    for (const vx::MethodInfo& method : Platform::StaticScriptClass().methods)
        if (method.name == name && method.ParameterCount() == count &&
            (firstKind < 0 || method.parameters[0].kind == firstKind))
            return &method;
    // No match gives null. A caller that reads through the result has to check it first, as the
    // table of refused operations does.
    return nullptr;
}

// Calls the method as a script does; returns what it returned and keeps
// what it raised.
vx::Ref<vx::ScriptObject> GcScriptCall(const vx::MethodInfo* method, const vx::Ref<vx::ScriptObject>& self,
                                       std::initializer_list<vx::Ref<vx::ScriptObject>> objects,
                                       ScriptingExceptionPtr* thrown)
{
    // The arguments are added in the order of the list, which has to be the parameter order. A
    // null entry is passed on as a null argument, which the authentication call uses for its user.
    ScriptingInvocation call(method);
    call.object = self;
    for (const vx::Ref<vx::ScriptObject>& object : objects)
        call.AddObject(object);
    return call.Invoke(thrown);
}

// Counts lines that contain the text, not occurrences: a line that has it twice adds one.
int GcCountLines(const ScopedLogCapture& log, const char* text)
{
    int count = 0;
    for (const CapturedLine& line : log.lines)
        count += line.text.find(text) != std::string::npos;
    return count;
}

// Unlike the fixture above, this one leaves the callback slots as the reset leaves them. A test
// that wants a recorder in each slot asks for it, and the others can check what happens without a
// stored callback.
class GameCenterPlatformTest : public SocialTextureTest
{
protected:
    void SetUp() override
    {
        SocialTextureTest::SetUp();
        GcPlatformTest::ResetPlatformState();
    }
    void TearDown() override
    {
        // Releases a platform that a failed test may have left behind, before the state it uses is
        // reset.
        HeldPlatform() = nullptr;
        GcPlatformTest::ResetPlatformState();
        SocialTextureTest::TearDown();
    }
    // Stands in for a script variable that holds the only reference to the platform. The callbacks
    // set it to null from inside a platform call.
    static vx::Ref<Platform>& HeldPlatform()
    {
        static vx::Ref<Platform> held;
        return held;
    }
};
}

TEST_F(GameCenterPlatformTest, AuthenticationThroughTheInterfaceIsRefusedDuringTheCallAndFillsTheLocalUser)
{
    vx::Ref<Platform> platform = vx::New<Platform>();
    EXPECT_TRUE(Platform::StaticScriptClass().IsSubclassOf(SP::ISocialPlatformClass()));
    ScriptingExceptionPtr thrown;
    // No script has read localUser yet: the answer still fills a record.
    GcScriptCall(SP::ISocialPlatformClass().FindMethod("Authenticate", 2), platform,
                 {nullptr, GcPlatformTest::BooleanRecorder("authenticate")}, &thrown);
    EXPECT_TRUE(thrown.IsNull());
    EXPECT_EQ(std::vector<std::string>{"authenticate False"}, Recorded());
    EXPECT_EQ(0, GameCenter::QueuedCallbackCount());

    const vx::Ref<SP::Impl::LocalUser> user =
        vx::RefCast<SP::Impl::LocalUser>(GcScriptCall(GcPlatformMethod("get_localUser", 0), platform, {}, &thrown));
    ASSERT_TRUE(user);
    // The local user is one static record, so the getter hands out the very object that the
    // handler filled.
    EXPECT_EQ(user.Get(), Platform::m_LocalUser.Get());
    EXPECT_FALSE(user->get_authenticated());
    EXPECT_FALSE(user->m_Underage);
    // An unfilled user has the id "0", as the next test shows. The empty id here is therefore
    // proof that the answer was written into the record.
    EXPECT_EQ(0, user->get_id().Length());
    EXPECT_EQ(0, user->get_userName().Length());
    ASSERT_TRUE(user->m_Image);
    EXPECT_EQ(76, user->m_Image->get_width());

    // Friends: refused at once; the local user takes the friend array itself.
    GcScriptCall(SP::ISocialPlatformClass().FindMethod("LoadFriends", 2), platform,
                 {user, GcPlatformTest::BooleanRecorder("friends")}, &thrown);
    EXPECT_TRUE(thrown.IsNull());
    EXPECT_EQ((std::vector<std::string>{"authenticate False", "friends False"}), Recorded());
    // The same array, not a copy, so a later change to an entry is visible through the local user.
    EXPECT_EQ(Platform::s_friends.Get(), user->m_Friends.Get());
}

TEST_F(GameCenterPlatformTest, ALocalUserReadBeforeAuthenticationHasItsDefaultsAndIsMadeOnce)
{
    vx::Ref<Platform> platform = vx::New<Platform>();
    vx::Ref<SP::Impl::LocalUser> user = platform->get_localUser();
    EXPECT_EQ("0 - Uninitialized - False - Offline", user->ToString().ToUTF8());
    // A second platform object returns the same user: the record belongs to the class and not to
    // one platform.
    EXPECT_EQ(user.Get(), vx::New<Platform>()->get_localUser().Get());
    // Without a stored callback the answer changes nothing.
    GameCenter::InvokeGameCenterCallback("AuthenticateCallbackWrapper", 1);
    // The handler was told of success, but a fill would have replaced the "0" with the bridge's
    // empty id. It stops before the fill when the slot is empty.
    EXPECT_EQ("0", user->get_id().ToUTF8());
}

TEST_F(GameCenterPlatformTest, EveryVerifiedOperationIsRefusedAtOnceBeforeAuthenticationAndKeepsItsSlot)
{
    vx::Ref<Platform> platform = vx::New<Platform>();
    GcPlatformTest::RecordIntoEverySlot();
    // Keeps the stored callback so that the end of the test can show that a refused report did not
    // overwrite it.
    const vx::Ref<SP::SocialBooleanCallback> earlierScore = Platform::s_ScoreCallback;
    ScopedLogCapture log;
    ScriptingExceptionPtr thrown;
    vx::Ref<vx::Array<vx::String>> ids = vx::New<vx::Array<vx::String>>(1);
    (*ids)[0] = vx::String("G:1");
    vx::Ref<SP::Impl::Leaderboard> board = platform->CreateLeaderboard();

    // One call and the line its callback must record. The arguments are held as references, so the
    // temporaries made in the table live until the call. Record arrays answer with a count,
    // Boolean callbacks with False.
    struct Case
    {
        const vx::MethodInfo* method;
        std::vector<vx::Ref<vx::ScriptObject>> arguments;
        const char* answer;
    };
    const Case cases[] = {
        {GcPlatformMethod("LoadAchievements", 1), {GcPlatformTest::AchievementsRecorder("refused")}, "refused 0"},
        {GcPlatformMethod("LoadAchievementDescriptions", 1), {GcPlatformTest::DescriptionsRecorder("refused")},
         "refused 0"},
        {GcPlatformMethod("LoadScores", 2, vx::kTypeString),
         {vx::String("wins").Object(), GcPlatformTest::ScoresRecorder("refused")},
         "refused 0"},
        {GcPlatformMethod("LoadScores", 2, vx::kTypeObject), {board, GcPlatformTest::BooleanRecorder("refused")},
         "refused False"},
        {GcPlatformMethod("LoadUsers", 2), {ids, GcPlatformTest::UsersRecorder("refused")}, "refused 0"},
    };
    for (const Case& c : cases)
    {
        // Has to come before the trace, which reads the method's name: a failed lookup would
        // otherwise be a null read instead of a clear failure.
        ASSERT_NE(nullptr, c.method);
        SCOPED_TRACE(c.method->name);
        Recorded().clear();
        ScriptingInvocation call(c.method);
        call.object = platform;
        for (const vx::Ref<vx::ScriptObject>& argument : c.arguments)
            call.AddObject(argument);
        call.Invoke(&thrown);
        EXPECT_TRUE(thrown.IsNull());
        EXPECT_EQ(std::vector<std::string>{c.answer}, Recorded());
    }
    // The two reports take a number first.
    Recorded().clear();
    // Called directly, because the loop above can pass only objects, and these two take a double
    // and a 64-bit integer.
    platform->ReportProgress(vx::String("first-win"), 100.0, GcPlatformTest::BooleanRecorder("refused"));
    platform->ReportScore(int64_t(1) << 40, vx::String("wins"), GcPlatformTest::BooleanRecorder("refused"));
    EXPECT_FALSE(platform->GetLoading(board));
    // Three calls but two lines: asking whether a board is loading has no callback and simply
    // returns false.
    EXPECT_EQ((std::vector<std::string>{"refused False", "refused False"}), Recorded());

    // One line for each refusal: five from the table, two reports and the loading query.
    EXPECT_EQ(8, GcCountLines(log, "Must authenticate first"));
    EXPECT_EQ(0, GameCenter::QueuedCallbackCount());
    // The refused board load came back before it made an entry for a native board, so nothing is
    // left to dispose.
    EXPECT_EQ(0, Platform::m_GcBoards->Count());
    EXPECT_EQ(earlierScore.Get(), Platform::s_ScoreCallback.Get());
    // A pending earlier load still reports to the earlier callback.
    Recorded().clear();
    // Goes to the bridge directly and so past the platform's check. The line reads "achievements"
    // and not "refused", which shows that the slot still holds the earlier recorder.
    GameCenter::GcAchievement::LoadAchievements();
    EXPECT_EQ(std::vector<std::string>{"achievements 0"}, Recorded());
    EXPECT_EQ(1, GcCountLines(log, "No achivevements returned"));
    // A refused operation calls its callback itself: it needs one.
    EXPECT_THROW(platform->LoadAchievements(nullptr), vx::NullReferenceException);
}

TEST_F(GameCenterPlatformTest, TheUnverifiedOperationsReachTheBridgeWithoutAPlayer)
{
    vx::Ref<Platform> platform = vx::New<Platform>();
    GcPlatformTest::RecordIntoEverySlot();
    ScopedLogCapture log;
    platform->ShowAchievementsUI();
    platform->ShowLeaderboardUI();
    Platform::ShowLeaderboardUI(vx::String("wins"), SP::TimeScope_Week);
    Platform::ShowDefaultAchievementCompletionBanner(true);
    EXPECT_TRUE(GameCenter::GcAchievement::ShowsBanner());
    // Stores its own callback over the recorder already in the slot. The new name in the recorded
    // line tells the two apart.
    Platform::ResetAllAchievements(GcPlatformTest::BooleanRecorder("reset-now"));
    EXPECT_EQ(0, GcCountLines(log, "Must authenticate first"));
    EXPECT_TRUE(Recorded().empty());
    // Of the operations above only the reset has an answer. It must be exactly one before the
    // single frame below is run.
    ASSERT_EQ(1, GameCenter::QueuedCallbackCount());
    GameCenter::ExecuteGameCenterCallbacks();
    EXPECT_EQ(std::vector<std::string>{"reset-now False"}, Recorded());
    vx::Ref<SP::Impl::Achievement> achievement = platform->CreateAchievement();
    EXPECT_EQ("unknown", achievement->get_id().ToUTF8());
    EXPECT_EQ(0.0, achievement->get_percentCompleted());
    EXPECT_EQ("Invalid", platform->CreateLeaderboard()->get_id().ToUTF8());
}

TEST_F(GameCenterPlatformTest, TheBridgeHandsTheHandlersBooleansIntegersAndRecordArrays)
{
    GcPlatformTest::RecordIntoEverySlot();
    ScopedLogCapture log;
    // Only 1 authenticates; the Boolean handlers take any non-zero as true.
    for (int value : {1, 2, 0})
        GameCenter::InvokeGameCenterCallback("AuthenticateCallbackWrapper", value);
    for (const char* name : {"ProgressCallbackWrapper", "ScoreCallbackWrapper", "LeaderboardCallbackWrapper",
                             "TriggerResetAchievementCallback"})
        for (int value : {1, 0})
            GameCenter::TriggerCallbackOnMainThread(name, value);
    // The eight queued results come after the three direct ones, and in the order they were
    // queued: each name first with 1, then with 0.
    while (GameCenter::QueuedCallbackCount() > 0)
        GameCenter::ExecuteGameCenterCallbacks();
    EXPECT_EQ((std::vector<std::string>{"authenticate True", "authenticate False", "authenticate False",
                                        "progress True", "progress False", "score True", "score False",
                                        "leaderboard True", "leaderboard False", "reset True", "reset False"}),
              Recorded());
    // The search text leaves out the first letter so that it finds the word with a capital and
    // without.
    for (const CapturedLine& line : log.lines)
        EXPECT_EQ(std::string::npos, line.text.find("xception")) << line.text;

    // Record arrays are converted element by element.
    Recorded().clear();
    vx::Ref<vx::Array<SP::GameCenter::GcScoreData>> scores = vx::New<vx::Array<SP::GameCenter::GcScoreData>>(2);
    (*scores)[1].m_ValueLow = -1;
    (*scores)[1].m_Category = vx::String("wins");
    // Replaces the recorder, which gives only a count, to read the converted values too. Element 0
    // keeps its defaults and must convert without raising. Element 1 has a low half of -1 and a
    // high half of 0: the low half counts as unsigned, so the value is 4294967295 and not -1.
    Platform::s_ScoreLoaderCallback = vx::New<SP::SocialScoresCallback>([](SP::Impl::ScoreArray converted) {
        GcPlatformTest::Record("scores", std::to_string(converted->Length()) + " " +
                                             std::to_string((*converted)[1]->get_value()) + " " +
                                             (*converted)[1]->get_leaderboardID().ToUTF8());
    });
    GameCenter::InvokeGameCenterCallback("ScoreLoaderCallbackWrapper", scores);
    vx::Ref<vx::Array<SP::GameCenter::GcAchievementData>> achievements =
        vx::New<vx::Array<SP::GameCenter::GcAchievementData>>(1);
    (*achievements)[0].m_Identifier = vx::String("first-win");
    (*achievements)[0].m_Completed = 1;
    GameCenter::InvokeGameCenterCallback("AchievementCallbackWrapper", achievements);
    EXPECT_EQ((std::vector<std::string>{"scores 2 4294967295 wins", "achievements 1"}), Recorded());
}

TEST_F(GameCenterPlatformTest, QueuedResultsReachTheirCallbacksOnTheMainThreadOnePerFrame)
{
    GcPlatformTest::RecordIntoEverySlot();
    ASSERT_TRUE(Thread::CurrentThreadIsMainThread());
    // Results come from Game Kit's threads; the queue takes them from any.
    std::thread worker([] {
        GameCenter::TriggerCallbackOnMainThread("ScoreCallbackWrapper", 1);
        GameCenter::TriggerCallbackOnMainThread("TriggerUsersCallbackWrapper");
    });
    // Joined before anything is checked, so both results are in the queue in a known order, and
    // the empty record then shows that the worker delivered nothing itself.
    worker.join();
    EXPECT_TRUE(Recorded().empty());
    GameCenter::InstallGameCenterCallbackDelivery();
    PlayerLoopServices& services = GetPlayerLoopServices();
    // The loop calls the delivery through this slot, so the installed function is compared first
    // and then called through the slot, as a frame would do it.
    ASSERT_EQ(&GameCenter::ExecuteGameCenterCallbacks, services.ExecuteGameCenterCallbacks);
    services.ExecuteGameCenterCallbacks();
    EXPECT_EQ(std::vector<std::string>{"score True"}, Recorded());
    services.ExecuteGameCenterCallbacks();
    EXPECT_EQ((std::vector<std::string>{"score True", "users 0"}), Recorded());
    // The recorders note the thread they ran on. Each must be this one, although both results were
    // queued from the worker.
    for (const std::thread::id& id : GcPlatformTest::Threads())
        EXPECT_EQ(std::this_thread::get_id(), id);
}

TEST_F(GameCenterPlatformTest, ACallbackThatDropsTheLastReferenceToItsPlatformEndsTheCallCleanly)
{
    vx::Ref<SP::Impl::Leaderboard> board = vx::New<SP::Impl::Leaderboard>();
    // Makes a new callback for each use. It records first and then drops the static reference, so
    // the platform loses its last holder while its own method is still running.
    const auto dropBoolean = [] {
        return vx::New<SP::SocialBooleanCallback>([](bool value) {
            GcPlatformTest::Record("dropped", value ? "True" : "False");
            HeldPlatform() = nullptr;
        });
    };
    // The static is the sole owner, and the refusal calls back during the call. Whatever the
    // method does after its callback must not rely on that owner.
    HeldPlatform() = vx::New<Platform>();
    HeldPlatform()->LoadAchievements(vx::New<SP::SocialAchievementsCallback>([](SP::AchievementArray) {
        GcPlatformTest::Record("dropped", "achievements");
        HeldPlatform() = nullptr;
    }));
    // The callback just emptied the holder, so each step starts with a platform of its own.
    HeldPlatform() = vx::New<Platform>();
    HeldPlatform()->LoadScores(board, dropBoolean());
    HeldPlatform() = vx::New<Platform>();
    HeldPlatform()->ReportScore(1, vx::String("wins"), dropBoolean());
    HeldPlatform() = vx::New<Platform>();
    // The null id list does not matter here: the refusal comes before the list is looked at.
    HeldPlatform()->LoadUsers(nullptr, vx::New<SP::SocialUsersCallback>([](SP::Impl::UserProfileArray) {
        GcPlatformTest::Record("dropped", "users");
        HeldPlatform() = nullptr;
    }));
    // The answer at once from the bridge, inside the interface call.
    vx::Ref<Platform> platform = vx::New<Platform>();
    // Ownership moves in steps: the holder takes the platform, the local reference lets go, and
    // the plain pointer remains to hand the object to the invocation. The holder must not let go
    // before the invocation has it, or the pointer would dangle.
    Platform* const raw = platform.Get();
    HeldPlatform() = platform;
    platform = nullptr;
    // Empties the slot first, so the line recorded below can come only from the callback passed in
    // this call.
    Platform::s_AuthenticateCallback = nullptr;
    ScriptingExceptionPtr thrown;
    ScriptingInvocation authenticate(SP::ISocialPlatformClass().FindMethod("Authenticate", 2));
    authenticate.AddObject(nullptr);
    authenticate.AddObject(dropBoolean());
    // The invocation holds the object for its call, as the runtime does.
    authenticate.object = vx::Ref<vx::ScriptObject>(raw);
    // From here on the invocation is the only owner, so the platform lives exactly as long as the
    // call needs it.
    HeldPlatform() = nullptr;
    authenticate.Invoke(&thrown);
    EXPECT_TRUE(thrown.IsNull());
    // In order: the achievements, the board's scores, the reported score, the users and last the
    // authentication. Each callback ran exactly once.
    EXPECT_EQ((std::vector<std::string>{"dropped achievements", "dropped False", "dropped False", "dropped users",
                                        "dropped False"}),
              Recorded());
    EXPECT_FALSE(HeldPlatform());
}

TEST_F(GameCenterPlatformTest, AFriendLoadOfTheSameCountFillsTheLocalUsersFriendsInPlace)
{
    vx::Ref<Platform> platform = vx::New<Platform>();
    vx::Ref<SP::Impl::LocalUser> user = platform->get_localUser();
    ScopedLogCapture log;
    // The number is the length of the new friend array. Its entries stay null until they are set
    // one by one.
    GameCenter::InvokeGameCenterCallback("ClearFriends", 2);
    Platform::s_FriendsCallback = GcPlatformTest::BooleanRecorder("friends");
    // This trigger is what hands the friend array to the local user; clearing alone does not, as
    // the change to three below shows.
    GameCenter::InvokeGameCenterCallback("TriggerFriendsCallbackWrapper", 1);
    ASSERT_EQ(2, user->m_Friends->Length());
    // Holding the first array keeps its address in use, so the comparisons below cannot be fooled
    // by a new array in the same place.
    const SP::Impl::UserProfileArray first = user->m_Friends;
    // The same count keeps the array: the local user sees the change.
    GameCenter::InvokeGameCenterCallback("ClearFriends", 2);
    EXPECT_EQ(first.Get(), Platform::s_friends.Get());
    // Another count makes a new array; the local user keeps the old one
    // until the next trigger.
    GameCenter::InvokeGameCenterCallback("ClearFriends", 3);
    EXPECT_NE(first.Get(), Platform::s_friends.Get());
    EXPECT_EQ(first.Get(), user->m_Friends.Get());
    // One line from the one trigger: the clears change arrays without calling back.
    EXPECT_EQ(std::vector<std::string>{"friends True"}, Recorded());
    for (int negative : {-1, INT32_MIN})
        GameCenter::InvokeGameCenterCallback("ClearUsers", negative);
    // A negative count is taken as zero and gives an empty array, even for the smallest integer,
    // instead of raising.
    EXPECT_EQ(0, Platform::s_users->Length());
    EXPECT_EQ(0, GcCountLines(log, "xception"));
}

TEST_F(GameCenterPlatformTest, TheHandlersStoreRecordsAndImagesOnlyAtIndicesInsideTheirArrays)
{
    GcPlatformTest::RecordIntoEverySlot();
    ScopedLogCapture log;
    // Builds an invocation by class and method name, the way the bridge reaches a handler. No
    // object is set on it, as the handlers are static.
    const auto handler = [](const char* name) {
        return ScriptingInvocation(vx::kEngineAssemblyName, "VexelEngine.SocialPlatforms.GameCenter",
                                   "GameCenterPlatform", name);
    };
    // The record goes in by address, so it has to live until the call returns. The result tells
    // whether the handler raised, because the two record handlers differ in just that.
    const auto callWithRecord = [&](const char* name, void* record, int number) {
        ScriptingInvocation call = handler(name);
        call.AddStruct(record);
        call.AddInt(number);
        ScriptingExceptionPtr thrown;
        call.Invoke(&thrown);
        return !thrown.IsNull();
    };
    // The image handlers must never raise, whatever the index or texture, so this is checked in
    // here instead of being returned.
    const auto callWithTexture = [&](const char* name, const vx::Ref<VexelEngine::Texture2D>& texture, int number) {
        ScriptingInvocation call = handler(name);
        call.AddObject(texture);
        call.AddInt(number);
        ScriptingExceptionPtr thrown;
        call.Invoke(&thrown);
        EXPECT_TRUE(thrown.IsNull()) << name;
    };
    vx::Ref<VexelEngine::Texture2D> photo = vx::New<VexelEngine::Texture2D>();
    photo->Init(8, 8);

    GameCenter::InvokeGameCenterCallback("ClearFriends", 2);
    SP::GameCenter::GcUserProfileData friendData;
    friendData.userID = vx::String("G:1");
    friendData.isFriend = 1;
    EXPECT_FALSE(callWithRecord("SetFriends", &friendData, 0));
    // Index 2 in an array of two is one past the end: the handler logs it and returns, without an
    // error.
    EXPECT_FALSE(callWithRecord("SetFriends", &friendData, 2));
    EXPECT_EQ(1, GcCountLines(log, "Index number out of bounds when setting user data"));
    callWithTexture("SetFriendImage", nullptr, 0);
    callWithTexture("SetFriendImage", photo, 2);
    callWithTexture("SetFriendImage", photo, -1);
    // An entry the bridge never set takes no image and does not fail.
    callWithTexture("SetFriendImage", photo, 1);
    EXPECT_EQ(1, GcCountLines(log, "Invalid texture when setting user image"));
    // Two lines, for the indices 2 and -1. Index 1 lies inside the array, so its empty entry logs
    // nothing.
    EXPECT_EQ(2, GcCountLines(log, "User number out of bounds when setting image"));
    ASSERT_TRUE((*Platform::s_friends)[0]);
    EXPECT_TRUE((*Platform::s_friends)[0]->get_isFriend());
    ASSERT_TRUE((*Platform::s_friends)[0]->m_Image);
    // The friend keeps the 76-wide picture it got when it was set. A width of 8 would mean that
    // one of the rejected images had reached it.
    EXPECT_EQ(76, (*Platform::s_friends)[0]->m_Image->get_width());
    EXPECT_FALSE((*Platform::s_friends)[1]);

    GameCenter::InvokeGameCenterCallback("ClearAchievementDescriptions", 1);
    SP::GameCenter::GcAchievementDescriptionData described;
    described.m_Identifier = vx::String("first-win");
    described.m_Points = 10;
    // Outside the cache the runtime's index error ends the handler.
    EXPECT_TRUE(callWithRecord("SetAchievementDescription", &described, 1));
    // The error came before the store, so the only slot is still empty.
    EXPECT_FALSE((*Platform::s_adCache)[0]);
    EXPECT_FALSE(callWithRecord("SetAchievementDescription", &described, 0));
    callWithTexture("SetAchievementDescriptionImage", photo, 5);
    callWithTexture("SetAchievementDescriptionImage", photo, 0);
    EXPECT_EQ(1, GcCountLines(log, "Achievement description number out of bounds when setting image"));
    ASSERT_TRUE((*Platform::s_adCache)[0]);
    // The very texture that was passed in, not a copy. The earlier try with index 5 was only
    // logged and left the slot usable.
    EXPECT_EQ(photo.Get(), (*Platform::s_adCache)[0]->m_Image.Get());
    GameCenter::InvokeGameCenterCallback("TriggerAchievementDescriptionCallback");
    EXPECT_EQ(std::vector<std::string>{"descriptions 1"}, Recorded());
    // The message belongs to an empty result, and one description was stored, so it must not
    // appear.
    EXPECT_EQ(0, GcCountLines(log, "No achivevement descriptions returned"));
}
