// The Game Center social platform's script side (see GameCenterPlatform.h).
#include "ScriptAPI/VexelEngine/GameCenterPlatform.h"

#include "Platform/ScriptRuntime/ScriptException.h"
#include "Runtime/Scripting/InternalCallTable.h"
#include "ScriptAPI/VexelEngine/Debug.h"
#include "ScriptAPI/VexelEngine/GameCenterBindings.h"

namespace VexelEngine
{
namespace SocialPlatforms
{
namespace
{
// The interface's two members take (ILocalUser, callback): a call through
// the interface finds the platform's method of that name and count.
vx::ScriptClass& MakeSocialPlatformInterface(vx::ScriptClass& definition)
{
    definition.name = "ISocialPlatform";
    definition.nameSpace = "VexelEngine.SocialPlatforms";
    definition.flags = vx::kClassInterface | vx::kClassAbstract;
    // Stores the function's address, not its result. Calling ISocialPlatformClass here would
    // re-enter the initialiser of its own static while that is still running.
    definition.type = vx::TypeInfo{vx::kTypeClass, false, &ISocialPlatformClass};
    for (const char* member : {"Authenticate", "LoadFriends"})
    {
        // The reference is used only within this pass of the loop, before the next emplace_back
        // can move the elements.
        vx::MethodInfo& method = definition.methods.emplace_back();
        method.name = member;
        // The methods point back at the definition, so it must stay at one address;
        // ISocialPlatformClass passes a static for this reason.
        method.owner = &definition;
        method.parameters = {vx::TypeInfo{vx::kTypeClass, false, &ILocalUserClass},
                             vx::TypeOf<vx::Ref<SocialBooleanCallback>>()};
    }
    // Registered last, once the name, flags and both methods are filled in, so a lookup cannot
    // meet a half-built class.
    vx::AddClassToRegistry(definition, vx::kEngineAssemblyName);
    return definition;
}

void PlatformLog(const char* text) { Debug::Log(vx::String(text)); }

// Calls the slot's callback when it holds one. The callback is copied
// first: one that stores another callback in its own slot must not free
// itself while it runs.
template <class Callback, class Value>
void CallSlot(const vx::Ref<Callback>& slot, const Value& value)
{
    // An empty slot is skipped silently. The slot is not cleared after the call, so the callback
    // stays until the next request of the same kind replaces it.
    if (vx::Ref<Callback> callback = slot)
        callback->Invoke(value);
}

vx::Ref<Texture2D> BlankUserImage()
{
    vx::Ref<Texture2D> image = vx::New<Texture2D>();
    // The same 76 by 76 size as the blank that the native Internal_UserImage makes for the local
    // player.
    image->Init(76, 76);
    return image;
}
}

const vx::ScriptClass& ISocialPlatformClass()
{
    // Two statics split storage from setup: the first gives the definition a fixed address, and
    // the initialiser of the second fills and registers it exactly once, on the first call.
    static vx::ScriptClass definition;
    static const vx::ScriptClass& klass = MakeSocialPlatformInterface(definition);
    return klass;
}

namespace GameCenter
{
vx::Ref<Impl::LocalUser> GameCenterPlatform::get_localUser()
{
    // The record is made on first read and then reused, so scripts keep seeing the same object.
    if (!m_LocalUser)
        m_LocalUser = vx::New<Impl::LocalUser>();
    // The native function is looked up by its full name, while decltype takes the pointer type
    // from the declaration in GameCenterBindings.h. A changed parameter there then shows up when
    // this call is compiled.
    const bool authenticated =
        VX_ICALL("VexelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_Authenticated()",
                 decltype(&GameCenterPlatform_CUSTOM_Internal_Authenticated))();
    // The id "0" marks a record not yet filled. Once the player is signed in, the first read
    // copies the native values; later reads find another id and skip the copying.
    if (authenticated && m_LocalUser->get_id() == vx::String("0"))
        PopulateLocalUser();
    return m_LocalUser;
}

bool GameCenterPlatform::VerifyAuthentication()
{
    // Reading through get_localUser matters: a player who has signed in but whose record is still
    // unfilled is copied over first, and then passes this check.
    if (get_localUser()->get_authenticated())
        return true;
    PlatformLog("Must authenticate first");
    return false;
}

void GameCenterPlatform::PopulateLocalUser()
{
    // The handlers may run before any script read localUser: the record is
    // made then rather than lost with the result.
    if (!m_LocalUser)
        m_LocalUser = vx::New<Impl::LocalUser>();
    // The member is used directly because get_localUser calls this method while the id is still
    // "0"; going through it here would recurse.
    vx::Ref<Impl::LocalUser> user = m_LocalUser;
    user->SetAuthenticated(VX_ICALL("VexelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_Authenticated()",
                                    decltype(&GameCenterPlatform_CUSTOM_Internal_Authenticated))());
    user->SetUserName(vx::String(VX_ICALL("VexelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_UserName()",
                                          decltype(&GameCenterPlatform_CUSTOM_Internal_UserName))()));
    user->SetUserID(vx::String(VX_ICALL("VexelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_UserID()",
                                        decltype(&GameCenterPlatform_CUSTOM_Internal_UserID))()));
    user->SetUnderage(VX_ICALL("VexelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_Underage()",
                               decltype(&GameCenterPlatform_CUSTOM_Internal_Underage))());
    // The native side makes a blank texture when it has no picture cached, so the record gets an
    // image even before a real one has arrived.
    user->SetImage(vx::RefCast<Texture2D>(
        VX_ICALL("VexelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_UserImage()",
                 decltype(&GameCenterPlatform_CUSTOM_Internal_UserImage))()));
}

// Shows the pattern of the requests with a callback: store it in the static slot for that kind of
// request, then make the native call, whose answer comes back through a result handler below. The
// slot is set first because the answer may arrive before the call returns. The unnamed first
// parameter is there to match the interface member's two arguments.
void GameCenterPlatform::Authenticate(const vx::Ref<vx::ScriptObject>&, const vx::Ref<SocialBooleanCallback>& callback)
{
    s_AuthenticateCallback = callback;
    VX_ICALL("VexelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_Authenticate()",
             decltype(&GameCenterPlatform_CUSTOM_Internal_Authenticate))();
}

void GameCenterPlatform::LoadFriends(const vx::Ref<vx::ScriptObject>&, const vx::Ref<SocialBooleanCallback>& callback)
{
    // No sign-in check is made here, so the callback may be null; CallSlot skips an empty slot.
    // The answer comes in pieces: ClearFriends sizes the array, SetFriends and SetFriendImage fill
    // it, and TriggerFriendsCallbackWrapper reports.
    s_FriendsCallback = callback;
    VX_ICALL("VexelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadFriends()",
             decltype(&GameCenterPlatform_CUSTOM_Internal_LoadFriends))();
}

// A refused operation calls its callback itself, so each verified operation
// requires one (a missing one raises the null-reference exception, as
// calling it would).
void GameCenterPlatform::LoadAchievementDescriptions(const vx::Ref<SocialAchievementDescriptionsCallback>& callback)
{
    // A refused request answers at once with an empty array and returns before the slot is
    // written, so an earlier request still waiting keeps its callback.
    if (!VerifyAuthentication())
    {
        callback->Invoke(vx::New<vx::Array<vx::Ref<Impl::AchievementDescription>>>(0));
        return;
    }
    s_AchievementDescriptionLoaderCallback = callback;
    VX_ICALL("VexelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadAchievementDescriptions()",
             decltype(&GameCenterPlatform_CUSTOM_Internal_LoadAchievementDescriptions))();
}

void GameCenterPlatform::ReportProgress(const vx::String& id, double progress,
                                        const vx::Ref<SocialBooleanCallback>& callback)
{
    if (!VerifyAuthentication())
    {
        callback->Invoke(false);
        return;
    }
    s_ProgressCallback = callback;
    // The adjacent literals join into one name with no space after the comma; the lookup needs the
    // whole signature exactly like that.
    VX_ICALL("VexelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ReportProgress(System.String,"
             "System.Double)",
             decltype(&GameCenterPlatform_CUSTOM_Internal_ReportProgress))(ICallString(id.Object()), progress);
}

void GameCenterPlatform::LoadAchievements(const vx::Ref<SocialAchievementsCallback>& callback)
{
    if (!VerifyAuthentication())
    {
        callback->Invoke(vx::New<vx::Array<vx::Ref<Impl::Achievement>>>(0));
        return;
    }
    s_AchievementLoaderCallback = callback;
    VX_ICALL("VexelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadAchievements()",
             decltype(&GameCenterPlatform_CUSTOM_Internal_LoadAchievements))();
}

void GameCenterPlatform::ReportScore(int64_t score, const vx::String& board,
                                     const vx::Ref<SocialBooleanCallback>& callback)
{
    if (!VerifyAuthentication())
    {
        callback->Invoke(false);
        return;
    }
    s_ScoreCallback = callback;
    VX_ICALL("VexelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ReportScore(System.Int64,"
             "System.String)",
             decltype(&GameCenterPlatform_CUSTOM_Internal_ReportScore))(score, ICallString(board.Object()));
}

// This overload asks by category and delivers the scores themselves; the overload taking a board
// delivers only success or failure.
void GameCenterPlatform::LoadScores(const vx::String& category, const vx::Ref<SocialScoresCallback>& callback)
{
    if (!VerifyAuthentication())
    {
        callback->Invoke(vx::New<vx::Array<vx::Ref<Impl::Score>>>(0));
        return;
    }
    s_ScoreLoaderCallback = callback;
    VX_ICALL("VexelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadScores(System.String)",
             decltype(&GameCenterPlatform_CUSTOM_Internal_LoadScores))(ICallString(category.Object()));
}

namespace
{
// The board as the platform's own record; null stays null.
vx::Ref<Impl::Leaderboard> AsPlatformBoard(const vx::Ref<vx::ScriptObject>& board)
{
    // The cast gives null both for a null board and for an object of another type. Only the second
    // case has a non-null input, and that one throws.
    vx::Ref<Impl::Leaderboard> platformBoard = vx::RefCast<Impl::Leaderboard>(board);
    if (board && !platformBoard)
        throw vx::InvalidCastException(vx::String("Specified cast is not valid."));
    return platformBoard;
}
}

void GameCenterPlatform::LoadScores(const vx::Ref<vx::ScriptObject>& board,
                                    const vx::Ref<SocialBooleanCallback>& callback)
{
    if (!VerifyAuthentication())
    {
        callback->Invoke(false);
        return;
    }
    s_LeaderboardCallback = callback;
    // Converted before the wrapper is made, so a board of a foreign type throws without adding
    // anything to m_GcBoards.
    vx::Ref<Impl::Leaderboard> leaderboard = AsPlatformBoard(board);
    vx::Ref<GcLeaderboard> wrapper = vx::New<GcLeaderboard>(leaderboard);
    // Listed before the load starts, so that GetLoading can already find the wrapper if a script
    // asks while the answer is being delivered.
    m_GcBoards->Add(wrapper);
    // The user filter is always empty here: every load goes by range and
    // scopes.
    const Range range = leaderboard->get_range();
    wrapper->Internal_LoadScores(leaderboard->get_id(), range.from, range.count, int32_t(leaderboard->get_userScope()),
                                 int32_t(leaderboard->get_timeScope()));
}

bool GameCenterPlatform::GetLoading(const vx::Ref<vx::ScriptObject>& board)
{
    // Without a signed-in player the answer is false, and VerifyAuthentication logs the reason.
    if (!VerifyAuthentication())
        return false;
    // The oldest load of the board answers, also while a newer one runs.
    vx::Ref<vx::List<vx::Ref<GcLeaderboard>>> boards = m_GcBoards;
    for (int i = 0; i < boards->Count(); ++i)
    {
        // The local reference keeps the wrapper alive through the calls below. The board's type is
        // checked inside the loop, so with no loads listed the result is false for a board of any
        // type.
        vx::Ref<GcLeaderboard> wrapper = (*boards)[i];
        if (wrapper->Contains(AsPlatformBoard(board)))
            return wrapper->Loading();
    }
    return false;
}

void GameCenterPlatform::ShowAchievementsUI()
{
    VX_ICALL("VexelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ShowAchievementsUI()",
             decltype(&GameCenterPlatform_CUSTOM_Internal_ShowAchievementsUI))();
}

void GameCenterPlatform::ShowLeaderboardUI()
{
    VX_ICALL("VexelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ShowLeaderboardUI()",
             decltype(&GameCenterPlatform_CUSTOM_Internal_ShowLeaderboardUI))();
}

void GameCenterPlatform::LoadUsers(const vx::Ref<vx::Array<vx::String>>& userIds,
                                   const vx::Ref<SocialUsersCallback>& callback)
{
    if (!VerifyAuthentication())
    {
        callback->Invoke(vx::New<vx::Array<vx::Ref<Impl::UserProfile>>>(0));
        return;
    }
    // The profiles come back through ClearUsers, SetUser and SetUserImage into s_users, and
    // TriggerUsersCallbackWrapper then passes that array to this callback.
    s_UsersCallback = callback;
    VX_ICALL("VexelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadUsers(System.String[])",
             decltype(&GameCenterPlatform_CUSTOM_Internal_LoadUsers))(userIds);
}

vx::Ref<Impl::Leaderboard> GameCenterPlatform::CreateLeaderboard() { return vx::New<Impl::Leaderboard>(); }

vx::Ref<Impl::Achievement> GameCenterPlatform::CreateAchievement() { return vx::New<Impl::Achievement>(); }

void GameCenterPlatform::ResetAllAchievements(const vx::Ref<SocialBooleanCallback>& callback)
{
    // No sign-in check precedes this request, so a null callback is accepted: the result handler
    // then has nothing to call.
    s_ResetAchievements = callback;
    VX_ICALL("VexelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ResetAllAchievements()",
             decltype(&GameCenterPlatform_CUSTOM_Internal_ResetAllAchievements))();
}

void GameCenterPlatform::ShowDefaultAchievementCompletionBanner(bool value)
{
    VX_ICALL("VexelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ShowDefaultAchievementBanner("
             "System.Boolean)",
             decltype(&GameCenterPlatform_CUSTOM_Internal_ShowDefaultAchievementBanner))(value);
}

void GameCenterPlatform::ShowLeaderboardUI(const vx::String& leaderboardID, TimeScope timeScope)
{
    VX_ICALL("VexelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ShowSpecificLeaderboardUI("
             "System.String,System.Int32)",
             decltype(&GameCenterPlatform_CUSTOM_Internal_ShowSpecificLeaderboardUI))(
        ICallString(leaderboardID.Object()), int32_t(timeScope));
}

// ---- Result handlers ---------------------------------------------------------

void GameCenterPlatform::AuthenticateCallbackWrapper(int32_t result)
{
    // Without a callback the record is not filled here; get_localUser does it on the next read,
    // since the id is still "0".
    if (!s_AuthenticateCallback)
        return;
    // Filled before the callback runs, so a script reading localUser inside it sees the signed-in
    // player. Only a result of 1 is reported as success; 0 or 2, for example, gives false.
    PopulateLocalUser();
    CallSlot(s_AuthenticateCallback, result == 1);
}

void GameCenterPlatform::SafeClearArray(Impl::UserProfileArray& array, int32_t size)
{
    // An array of the right length is kept together with its old entries, which the setters then
    // overwrite. With three entries held, a size of 3 keeps the array and a size of 5 makes a new
    // one with five empty entries. The parameter is a reference, so the assignment replaces
    // s_friends or s_users itself.
    if (array && array->Length() == size)
        return;
    // A negative count from the bridge makes an empty array, as the
    // runtime's array constructor does.
    array = vx::New<vx::Array<vx::Ref<Impl::UserProfile>>>(size);
}

void GameCenterPlatform::SafeSetUserImage(Impl::UserProfileArray& array, const vx::Ref<Texture2D>& texture,
                                          int32_t number)
{
    vx::Ref<Texture2D> image = texture;
    // A missing texture is replaced by a blank one, so a profile is never given a null image here.
    // The index is checked afterwards, so a call with both faults logs both messages and stores
    // nothing.
    if (!image)
    {
        PlatformLog("Invalid texture when setting user image");
        image = BlankUserImage();
    }
    // The null test comes first because Length needs an array. For three entries the accepted
    // numbers are 0 to 2.
    if (!array || number < 0 || number >= array->Length())
    {
        PlatformLog("User number out of bounds when setting image");
        return;
    }
    // An entry the bridge never set has no profile to take the image.
    if (vx::Ref<Impl::UserProfile> profile = (*array)[number])
        profile->SetImage(image);
}

void GameCenterPlatform::ClearFriends(int32_t size) { SafeClearArray(s_friends, size); }

void GameCenterPlatform::SetFriends(GcUserProfileData data, int32_t number) { data.AddToArray(s_friends, number); }

void GameCenterPlatform::SetFriendImage(const vx::Ref<Texture2D>& texture, int32_t number)
{
    SafeSetUserImage(s_friends, texture, number);
}

void GameCenterPlatform::TriggerFriendsCallbackWrapper(int32_t result)
{
    // The array is null until ClearFriends has run once; in that case the record's friends are
    // left alone.
    if (s_friends)
    {
        if (!m_LocalUser)
            m_LocalUser = vx::New<Impl::LocalUser>();
        // Stored before the callback, whatever the result, so a script can read the friends from
        // localUser inside it.
        m_LocalUser->SetFriends(s_friends);
    }
    CallSlot(s_FriendsCallback, result == 1);
}

void GameCenterPlatform::ClearUsers(int32_t size) { SafeClearArray(s_users, size); }

void GameCenterPlatform::SetUser(GcUserProfileData data, int32_t number) { data.AddToArray(s_users, number); }

void GameCenterPlatform::SetUserImage(const vx::Ref<Texture2D>& texture, int32_t number)
{
    SafeSetUserImage(s_users, texture, number);
}

// No success flag comes with this answer: the callback gets whatever s_users holds, which is null
// if ClearUsers has never run.
void GameCenterPlatform::TriggerUsersCallbackWrapper() { CallSlot(s_UsersCallback, s_users); }

void GameCenterPlatform::ClearAchievementDescriptions(int32_t size)
{
    // The same reuse rule as in SafeClearArray, written out because the element type differs: a
    // matching length keeps the array and its entries.
    if (s_adCache && s_adCache->Length() == size)
        return;
    s_adCache = vx::New<vx::Array<vx::Ref<Impl::AchievementDescription>>>(size);
}

void GameCenterPlatform::SetAchievementDescription(GcAchievementDescriptionData data, int32_t number)
{
    // Outside the array the runtime's index error is raised, before
    // anything is stored.
    vx::Ref<Impl::AchievementDescription> description = data.ToAchievementDescription();
    (*s_adCache)[number] = description;
}

void GameCenterPlatform::SetAchievementDescriptionImage(const vx::Ref<Texture2D>& texture, int32_t number)
{
    if (!s_adCache || number < 0 || number >= s_adCache->Length())
    {
        PlatformLog("Achievement description number out of bounds when setting image");
        return;
    }
    // An entry not yet described is skipped. Unlike the user pictures, a null texture is passed on
    // as it is, with no blank in its place.
    if (vx::Ref<Impl::AchievementDescription> description = (*s_adCache)[number])
        description->SetImage(texture);
}

void GameCenterPlatform::TriggerAchievementDescriptionCallback()
{
    // Both the callback and the array are needed. An array of length 0 is still delivered, after
    // the log line, but with no array at all the callback is not called.
    if (!s_AchievementDescriptionLoaderCallback || !s_adCache)
        return;
    if (s_adCache->Length() == 0)
        PlatformLog("No achivevement descriptions returned");
    CallSlot(s_AchievementDescriptionLoaderCallback, s_adCache);
}

void GameCenterPlatform::AchievementCallbackWrapper(const vx::Ref<vx::Array<GcAchievementData>>& result)
{
    if (!s_AchievementLoaderCallback)
        return;
    // A null result counts as an empty one, so the callback gets an array of length 0 and never
    // null.
    const int length = result ? result->Length() : 0;
    if (length == 0)
        PlatformLog("No achivevements returned");
    AchievementArray achievements = vx::New<vx::Array<vx::Ref<Impl::Achievement>>>(length);
    // Order is kept: entry i of the native data becomes entry i of the script array.
    for (int i = 0; i < length; ++i)
        (*achievements)[i] = (*result)[i].ToAchievement();
    CallSlot(s_AchievementLoaderCallback, achievements);
}

void GameCenterPlatform::ProgressCallbackWrapper(bool success) { CallSlot(s_ProgressCallback, success); }

void GameCenterPlatform::ScoreCallbackWrapper(bool success) { CallSlot(s_ScoreCallback, success); }

void GameCenterPlatform::ScoreLoaderCallbackWrapper(const vx::Ref<vx::Array<GcScoreData>>& result)
{
    if (!s_ScoreLoaderCallback)
        return;
    // As for achievements, a null result becomes an empty array; here an empty result is not
    // logged.
    const int length = result ? result->Length() : 0;
    Impl::ScoreArray scores = vx::New<vx::Array<vx::Ref<Impl::Score>>>(length);
    for (int i = 0; i < length; ++i)
        (*scores)[i] = (*result)[i].ToScore();
    CallSlot(s_ScoreLoaderCallback, scores);
}

// One slot serves the loads of all boards, and the answer carries only success, not which board it
// belongs to.
void GameCenterPlatform::LeaderboardCallbackWrapper(bool success) { CallSlot(s_LeaderboardCallback, success); }

void GameCenterPlatform::TriggerResetAchievementCallback(bool result) { CallSlot(s_ResetAchievements, result); }

VX_REGISTER_CLASS(GameCenterPlatform, "VexelEngine.SocialPlatforms.GameCenter", vx::kEngineAssemblyName)
{
    // Calling the function builds the interface definition on demand, so this registration works
    // whichever static initialiser runs first.
    VX_IMPLEMENTS(ISocialPlatformClass());
    VX_FIELD(s_AuthenticateCallback, vx::kFieldPrivate);
    VX_FIELD(s_FriendsCallback, vx::kFieldPrivate);
    VX_FIELD(s_AchievementDescriptionLoaderCallback, vx::kFieldPrivate);
    VX_FIELD(s_AchievementLoaderCallback, vx::kFieldPrivate);
    VX_FIELD(s_ProgressCallback, vx::kFieldPrivate);
    VX_FIELD(s_ScoreCallback, vx::kFieldPrivate);
    VX_FIELD(s_ScoreLoaderCallback, vx::kFieldPrivate);
    VX_FIELD(s_LeaderboardCallback, vx::kFieldPrivate);
    VX_FIELD(s_UsersCallback, vx::kFieldPrivate);
    VX_FIELD(s_adCache, vx::kFieldPrivate);
    VX_FIELD(s_friends, vx::kFieldPrivate);
    VX_FIELD(s_users, vx::kFieldPrivate);
    VX_FIELD(s_ResetAchievements, vx::kFieldPrivate);
    VX_FIELD(m_LocalUser, vx::kFieldPrivate);
    VX_FIELD(m_GcBoards, vx::kFieldPrivate);
    VX_METHOD(Authenticate);
    VX_METHOD(LoadFriends);
    VX_METHOD(get_localUser);
    VX_METHOD(LoadAchievementDescriptions);
    VX_METHOD(ReportProgress);
    VX_METHOD(LoadAchievements);
    VX_METHOD(ReportScore);
    // An overloaded name alone is ambiguous, so the pointer type picks the method; both versions
    // are registered under the same script name.
    VX_OVERLOAD(LoadScores, void (GameCenterPlatform::*)(const vx::String&, const vx::Ref<SocialScoresCallback>&));
    VX_OVERLOAD(LoadScores,
                void (GameCenterPlatform::*)(const vx::Ref<vx::ScriptObject>&, const vx::Ref<SocialBooleanCallback>&));
    VX_METHOD(GetLoading);
    VX_METHOD(ShowAchievementsUI);
    VX_OVERLOAD(ShowLeaderboardUI, void (GameCenterPlatform::*)());
    VX_METHOD(LoadUsers);
    VX_METHOD(CreateLeaderboard);
    VX_METHOD(CreateAchievement);
    VX_METHOD(ResetAllAchievements);
    VX_METHOD(ShowDefaultAchievementCompletionBanner);
    // A plain function pointer, not a member pointer, because this overload is static while the
    // one without arguments is called on an instance.
    VX_OVERLOAD(ShowLeaderboardUI, void (*)(const vx::String&, TimeScope));
    VX_METHOD(VerifyAuthentication);
    VX_METHOD(PopulateLocalUser);
    VX_METHOD(AuthenticateCallbackWrapper);
    VX_METHOD(ClearFriends);
    VX_METHOD(SetFriends);
    VX_METHOD(SetFriendImage);
    VX_METHOD(TriggerFriendsCallbackWrapper);
    VX_METHOD(ClearUsers);
    VX_METHOD(SetUser);
    VX_METHOD(SetUserImage);
    VX_METHOD(TriggerUsersCallbackWrapper);
    VX_METHOD(ClearAchievementDescriptions);
    VX_METHOD(SetAchievementDescription);
    VX_METHOD(SetAchievementDescriptionImage);
    VX_METHOD(TriggerAchievementDescriptionCallback);
    VX_METHOD(AchievementCallbackWrapper);
    VX_METHOD(ProgressCallbackWrapper);
    VX_METHOD(ScoreCallbackWrapper);
    VX_METHOD(ScoreLoaderCallbackWrapper);
    VX_METHOD(LeaderboardCallbackWrapper);
    VX_METHOD(TriggerResetAchievementCallback);
}
}  // namespace GameCenter

VX_REGISTER_CLASS(SocialBooleanCallback, "VexelEngine.SocialPlatforms", vx::kEngineAssemblyName) {}
VX_REGISTER_CLASS(SocialAchievementDescriptionsCallback, "VexelEngine.SocialPlatforms", vx::kEngineAssemblyName) {}
VX_REGISTER_CLASS(SocialAchievementsCallback, "VexelEngine.SocialPlatforms", vx::kEngineAssemblyName) {}
VX_REGISTER_CLASS(SocialScoresCallback, "VexelEngine.SocialPlatforms", vx::kEngineAssemblyName) {}
VX_REGISTER_CLASS(SocialUsersCallback, "VexelEngine.SocialPlatforms", vx::kEngineAssemblyName) {}

// Exists only for its initialiser, which registers the interface at start-up even if nothing else
// has asked for it. Nothing reads the variable, hence maybe_unused.
[[maybe_unused]] static const vx::ScriptClass& vxRegisteredSocialPlatformInterface = ISocialPlatformClass();
}  // namespace SocialPlatforms
}  // namespace VexelEngine
