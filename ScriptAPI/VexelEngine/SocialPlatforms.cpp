// The social platform's records (see SocialPlatforms.h).
#include "ScriptAPI/VexelEngine/SocialPlatforms.h"

#include <initializer_list>
#include <string>

#include "Platform/ScriptRuntime/NumberFormat.h"
#include "Runtime/Scripting/InternalCallTable.h"
#include "ScriptAPI/VexelEngine/Debug.h"
#include "ScriptAPI/VexelEngine/GameCenterBindings.h"

namespace VexelEngine
{
namespace SocialPlatforms
{
namespace
{
// An interface's script class: its name and its members, which have no
// body of their own (a call runs the object's method).
vx::ScriptClass& MakeSocialInterface(vx::ScriptClass& definition, const char* name, vx::ScriptClassGetter self,
                                     std::initializer_list<const char*> members)
{
    definition.name = name;
    definition.nameSpace = "VexelEngine.SocialPlatforms";
    definition.flags = vx::kClassInterface | vx::kClassAbstract;
    definition.type = vx::TypeInfo{vx::kTypeClass, false, self};
    for (const char* member : members)
    {
        vx::MethodInfo& method = definition.methods.emplace_back();
        method.name = member;
        // Stores the address of the definition, so the definition must stay where it is for as
        // long as its methods are used; the macro below passes a function-local static for that
        // reason.
        method.owner = &definition;
    }
    // Registered last, once the name, flags, type and methods are filled in, so the registry is
    // not handed a half-built class.
    vx::AddClassToRegistry(definition, vx::kEngineAssemblyName);
    return definition;
}

// Defines one getter per interface. The first call builds and registers the class through the
// initialiser of klass; later calls return the same object, since a local static is initialised
// once. definition must come before klass, which is built from it. The getter also passes its own
// address, which becomes the class's type getter. With no member names the list is empty and the
// interface gets no methods.
#define VX_SOCIAL_INTERFACE(Name, ...)                                                         \
    const vx::ScriptClass& Name##Class()                                                       \
    {                                                                                          \
        static vx::ScriptClass definition;                                                     \
        static const vx::ScriptClass& klass =                                                  \
            MakeSocialInterface(definition, #Name, &Name##Class, {__VA_ARGS__});               \
        return klass;                                                                          \
    }

// A null string prints as empty text, so the ToString methods below can join their fields without
// testing each one.
std::string SocialText(const vx::String& text) { return text.IsNull() ? std::string() : text.ToUTF8(); }
std::string SocialFlag(bool value) { return value ? "True" : "False"; }
std::string SocialNumber(double value) { return vx::FormatNumber(value, u""); }

// An object that is not a texture stands for none.
vx::Ref<Texture2D> NewSocialImage(int32_t size)
{
    // Creating the texture and sizing it are separate steps; size serves as both width and height,
    // so 32 gives a 32 by 32 image.
    vx::Ref<Texture2D> image = vx::New<Texture2D>();
    image->Init(size, size);
    return image;
}
}

// These stand outside the unnamed namespace because the header declares the getters for other
// files to use. The names listed must stay in step with the methods registered further down:
// get_authenticated on LocalUser, and the four getters on Leaderboard.
VX_SOCIAL_INTERFACE(ILocalUser, "get_authenticated")
VX_SOCIAL_INTERFACE(ILeaderboard, "get_id", "get_userScope", "get_range", "get_timeScope")
VX_SOCIAL_INTERFACE(IUserProfile)
VX_SOCIAL_INTERFACE(IAchievement)
VX_SOCIAL_INTERFACE(IAchievementDescription)
VX_SOCIAL_INTERFACE(IScore)
#undef VX_SOCIAL_INTERFACE

const char* UserStateName(UserState state)
{
    // Indexed by the enum's number, so the order must follow UserState: 3 gives "Offline". The
    // enum can hold any int32_t, hence the range test before the lookup; 5 or -1 gives empty text.
    static const char* const kNames[] = {"Online", "OnlineAndAway", "OnlineAndBusy", "Offline", "Playing"};
    return state >= 0 && state <= 4 ? kNames[state] : "";
}

const char* UserScopeName(UserScope scope)
{
    // A scope that is neither member gives empty text, so ToString still prints its label with
    // nothing between the quotes.
    return scope == UserScope_Global ? "Global" : (scope == UserScope_FriendsOnly ? "FriendsOnly" : "");
}

const char* TimeScopeName(TimeScope scope)
{
    // The order must follow TimeScope: 2 gives "AllTime", and 3 is turned away before it can read
    // past the table.
    static const char* const kNames[] = {"Today", "Week", "AllTime"};
    return scope >= 0 && scope <= 2 ? kNames[scope] : "";
}

namespace Impl
{
// Each call creates a texture of its own, so two default profiles do not share an image.
UserProfile::UserProfile()
    : UserProfile(vx::String("Uninitialized"), vx::String("0"), false, UserState_Offline, NewSocialImage(32))
{
}

UserProfile::UserProfile(const vx::String& name, const vx::String& id, bool isFriend, UserState state,
                         const vx::Ref<Texture2D>& image)
    : m_UserName(name), m_ID(id), m_IsFriend(isFriend), m_State(state), m_Image(image)
{
}

vx::String UserProfile::ToString()
{
    // Id "7", name "Ann", a friend who is online, prints as "7 - Ann - True - Online". The image
    // is left out.
    return vx::String(SocialText(m_ID) + " - " + SocialText(m_UserName) + " - " + SocialFlag(m_IsFriend) + " - " +
                      UserStateName(m_State));
}

// The default UserProfile constructor runs first, so a new local user also starts with the
// "Uninitialized" name, id "0" and a fresh image. The friends start as an empty array rather than
// null.
LocalUser::LocalUser() : m_Friends(vx::New<vx::Array<vx::Ref<UserProfile>>>(0)) {}

// Delegates to the two-argument constructor, which delegates to the full one, so a default changed
// there reaches this constructor too.
Achievement::Achievement() : Achievement(vx::String("unknown"), 0.0) {}

// The percentage does not decide completion: an achievement built here with 100.0 still has
// m_Completed false.
Achievement::Achievement(const vx::String& id, double percent)
    : Achievement(id, percent, false, false, vx::DateTime::MinValue())
{
}

Achievement::Achievement(const vx::String& id, double percentCompleted, bool completed, bool hidden,
                         const vx::DateTime& lastReportedDate)
    : m_Completed(completed), m_Hidden(hidden), m_LastReportedDate(lastReportedDate), id(id),
      percentCompleted(percentCompleted)
{
}

vx::String Achievement::ToString()
{
    return vx::String(SocialText(id) + " - " + SocialNumber(percentCompleted) + " - " + SocialFlag(m_Completed) +
                      " - " + SocialFlag(m_Hidden) + " - " + m_LastReportedDate.ToString());
}

AchievementDescription::AchievementDescription(const vx::String& id, const vx::String& title,
                                               const vx::Ref<Texture2D>& image, const vx::String& achievedDescription,
                                               const vx::String& unachievedDescription, bool hidden, int32_t points)
    : m_Title(title), m_Image(image), m_AchievedDescription(achievedDescription),
      m_UnachievedDescription(unachievedDescription), m_Hidden(hidden), m_Points(points), id(id)
{
}

vx::String AchievementDescription::ToString()
{
    return vx::String(SocialText(id) + " - " + SocialText(m_Title) + " - " + SocialText(m_AchievedDescription) +
                      " - " + SocialText(m_UnachievedDescription) + " - " + std::to_string(m_Points) + " - " +
                      SocialFlag(m_Hidden));
}

// The clock is read at each construction, so the date is when this record was made, not when a
// score was earned.
Score::Score(const vx::String& leaderboardID, int64_t value)
    : Score(leaderboardID, value, vx::String("0"), vx::DateTime::Now(), vx::String(""), -1)
{
}

Score::Score(const vx::String& leaderboardID, int64_t value, const vx::String& userID, const vx::DateTime& date,
             const vx::String& formattedValue, int32_t rank)
    : m_Date(date), m_FormattedValue(formattedValue), m_UserID(userID), m_Rank(rank), leaderboardID(leaderboardID),
      value(value)
{
}

vx::String Score::ToString()
{
    // Labels and fields differ in name: leaderboardID prints as Category and m_UserID as PlayerID,
    // as in GcScoreData. Value is the raw integer; m_FormattedValue is not printed.
    return vx::String("Rank: '" + std::to_string(m_Rank) + "' Value: '" + std::to_string(value) + "' Category: '" +
                      SocialText(leaderboardID) + "' PlayerID: '" + SocialText(m_UserID) + "' Date: '" +
                      m_Date.ToString());
}

// The score and both arrays start as real objects, not null. The placeholder local score has value
// 0 and, through the short Score constructor, rank -1. Both scopes come from the initialisers in
// the header.
Leaderboard::Leaderboard()
    : m_LocalUserScore(vx::New<Score>(vx::String("Invalid"), int64_t(0))),
      m_Scores(vx::New<vx::Array<vx::Ref<Score>>>(0)), m_Title(vx::String("Invalid")),
      m_UserIDs(vx::New<vx::Array<vx::String>>(0)), id(vx::String("Invalid")), range(1, 10)
{
}

vx::String Leaderboard::ToString()
{
    // SetScores stores whatever it is given, null included, so a missing array counts as 0 entries
    // here instead of being dereferenced.
    const int scores = m_Scores ? m_Scores->Length() : 0;
    const int filter = m_UserIDs ? m_UserIDs->Length() : 0;
    // Range shows the first rank and the number of ranks, not the last rank: [11,10] covers ranks
    // 11 to 20. For scores and user filter only the array lengths are printed.
    return vx::String("ID: '" + SocialText(id) + "' Title: '" + SocialText(m_Title) + "' Loading: '" +
                      SocialFlag(m_Loading) + "' Range: [" + std::to_string(range.from) + "," +
                      std::to_string(range.count) + "] MaxRange: '" + std::to_string(m_MaxRange) + "' Scores: '" +
                      std::to_string(scores) + "' UserScope: '" + UserScopeName(userScope) + "' TimeScope: '" +
                      TimeScopeName(timeScope) + "' UserFilter: '" + std::to_string(filter));
}
}  // namespace Impl

namespace GameCenter
{
// 86400 gives 1970-01-02 00:00:00 and -1 gives 1969-12-31 23:59:59. The largest int32_t reaches
// 2038-01-19 03:14:07, the last date these records can carry.
vx::DateTime EpochDatePlusSeconds(int32_t seconds) { return vx::DateTime::FromParts(1970, 1, 1)->AddSeconds(seconds); }

vx::Ref<Impl::UserProfile> GcUserProfileData::ToUserProfile() const
{
    // The transfer record has no state field, so every profile made here is offline, whatever the
    // user is doing.
    return vx::New<Impl::UserProfile>(userName, userID, isFriend == 1, UserState_Offline, image);
}

void GcUserProfileData::AddToArray(Impl::UserProfileArray& array, int32_t number) const
{
    // The null test must come first, as Length() is called on the array afterwards. With 3
    // entries, numbers 0 to 2 are stored and 3 is logged. The profile is only built once the slot
    // is known to exist.
    if (array && number >= 0 && number < array->Length())
        (*array)[number] = ToUserProfile();
    else
        Debug::Log(vx::String("Index number out of bounds when setting user data"));
}

vx::Ref<Impl::AchievementDescription> GcAchievementDescriptionData::ToAchievementDescription() const
{
    // Any nonzero m_Hidden hides the achievement, unlike isFriend above, where only 1 counts.
    return vx::New<Impl::AchievementDescription>(m_Identifier, m_Title, m_Image, m_AchievedDescription,
                                                 m_UnachievedDescription, m_Hidden != 0, m_Points);
}

vx::Ref<Impl::Achievement> GcAchievementData::ToAchievement() const
{
    // A date field left at 0 becomes 1970-01-01, not the minimum date that the short Achievement
    // constructor uses.
    return vx::New<Impl::Achievement>(m_Identifier, m_PercentCompleted, m_Completed != 0, m_Hidden != 0,
                                      EpochDatePlusSeconds(m_LastReportedDate));
}

vx::Ref<Impl::Score> GcScoreData::ToScore() const
{
    // The halves' bits unchanged: the low half is not sign-extended.
    const int64_t value = int64_t(uint64_t(uint32_t(m_ValueHigh)) << 32 | uint64_t(uint32_t(m_ValueLow)));
    // High 1 and low -1 give 8589934591; with the low half sign-extended, its upper bits would
    // swamp the high half and the result would be -1. High -1 and low -1 do give -1, so negative
    // scores survive the split. The category becomes the score's leaderboardID.
    return vx::New<Impl::Score>(m_Category, value, m_PlayerID, EpochDatePlusSeconds(m_Date), m_FormattedValue,
                                m_Rank);
}

// Dispose returns early when m_Ptr is null, so an object that holds no native leaderboard passes
// through here without a native call.
GcLeaderboard::~GcLeaderboard() { Dispose(); }

void GcLeaderboard::SetScores(const vx::Ref<vx::Array<GcScoreData>>& scoreDatas)
{
    // With either side null the call does nothing and the leaderboard keeps its earlier scores. An
    // empty array is different: it replaces them with no scores.
    if (!m_GenericLeaderboard || !scoreDatas)
        return;
    // A new array is made on every call, so one that somebody took from the leaderboard earlier
    // keeps its contents.
    Impl::ScoreArray scores = vx::New<vx::Array<vx::Ref<Impl::Score>>>(scoreDatas->Length());
    for (int i = 0; i < scoreDatas->Length(); ++i)
        (*scores)[i] = (*scoreDatas)[i].ToScore();
    // Handed over only after every slot is converted, because the leaderboard keeps this very
    // array and would otherwise show null entries.
    m_GenericLeaderboard->SetScores(scores);
}

void GcLeaderboard::SetLocalScore(GcScoreData scoreData)
{
    // The score is converted only if there is a leaderboard to receive it; otherwise it is dropped
    // silently.
    if (m_GenericLeaderboard)
        m_GenericLeaderboard->SetLocalUserScore(scoreData.ToScore());
}

void GcLeaderboard::SetMaxRange(uint32_t maxRange)
{
    // Sets only m_MaxRange; the requested range of the leaderboard is a separate field and stays
    // as it was.
    if (m_GenericLeaderboard)
        m_GenericLeaderboard->SetMaxRange(maxRange);
}

void GcLeaderboard::SetTitle(const vx::String& title)
{
    if (m_GenericLeaderboard)
        m_GenericLeaderboard->SetTitle(title);
}

void GcLeaderboard::Internal_LoadScores(const vx::String& category, int32_t from, int32_t count, int32_t playerScope,
                                        int32_t timeScope)
{
    // The text names the native function with its parameter types, and the decltype gives the
    // pointer type it is called through. The two must describe the same function, so a changed
    // parameter has to be changed in both. The adjacent literals join into one string, without a
    // space after the comma. Both scopes travel as plain integers.
    VX_ICALL("VexelEngine.SocialPlatforms.GameCenter.GcLeaderboard::Internal_LoadScores(System.String,System.Int32,"
             "System.Int32,System.Int32,System.Int32)",
             decltype(&GcLeaderboard_CUSTOM_Internal_LoadScores))(ScriptGcLeaderboard::Borrowed(this),
                                                                  ICallString(category.Object()), from, count,
                                                                  playerScope, timeScope);
}

bool GcLeaderboard::Loading()
{
    // Asks the native leaderboard each time; the m_Loading field of the script leaderboard is
    // neither read nor updated here.
    return VX_ICALL("VexelEngine.SocialPlatforms.GameCenter.GcLeaderboard::Loading()",
                    decltype(&GcLeaderboard_CUSTOM_Loading))(ScriptGcLeaderboard::Borrowed(this));
}

void GcLeaderboard::Dispose()
{
    // Run from the finaliser too, where no reference to this object may be
    // made: the handle is borrowed.
    if (m_Ptr == nullptr)
        return;
    VX_ICALL("VexelEngine.SocialPlatforms.GameCenter.GcLeaderboard::Dispose()",
             decltype(&GcLeaderboard_CUSTOM_Dispose))(ScriptGcLeaderboard::Borrowed(this));
}
}  // namespace GameCenter

VX_REGISTER_ENUM(UserState, "VexelEngine.SocialPlatforms", vx::kEngineAssemblyName)
VX_REGISTER_ENUM(UserScope, "VexelEngine.SocialPlatforms", vx::kEngineAssemblyName)
VX_REGISTER_ENUM(TimeScope, "VexelEngine.SocialPlatforms", vx::kEngineAssemblyName)

VX_REGISTER_CLASS(Range, "VexelEngine.SocialPlatforms", vx::kEngineAssemblyName)
{
    VX_FIELD(from);
    VX_FIELD(count);
}

namespace Impl
{
VX_REGISTER_CLASS(UserProfile, "VexelEngine.SocialPlatforms.Impl", vx::kEngineAssemblyName)
{
    // Calling the getter builds the interface class if this is its first use, so the interface
    // needs no earlier registration step of its own.
    VX_IMPLEMENTS(IUserProfileClass());
    // The C++ members are public so that engine code can reach them; the private flag applies to
    // the registered field.
    VX_FIELD(m_UserName, vx::kFieldPrivate);
    VX_FIELD(m_ID, vx::kFieldPrivate);
    VX_FIELD(m_IsFriend, vx::kFieldPrivate);
    VX_FIELD(m_State, vx::kFieldPrivate);
    VX_FIELD(m_Image, vx::kFieldPrivate);
    VX_METHOD(get_userName);
    VX_METHOD(get_id);
    VX_METHOD(get_isFriend);
    VX_METHOD(get_state);
    VX_METHOD(SetUserName);
    VX_METHOD(SetUserID);
    VX_METHOD(SetImage);
    VX_METHOD(ToString);
}

VX_REGISTER_CLASS(LocalUser, "VexelEngine.SocialPlatforms.Impl", vx::kEngineAssemblyName)
{
    // Only what LocalUser adds is listed. The name, id, friend flag, state and image belong to the
    // UserProfile registration above.
    VX_IMPLEMENTS(ILocalUserClass());
    VX_FIELD(m_Friends, vx::kFieldPrivate);
    VX_FIELD(m_Authenticated, vx::kFieldPrivate);
    VX_FIELD(m_Underage, vx::kFieldPrivate);
    VX_METHOD(get_authenticated);
    VX_METHOD(SetFriends);
    VX_METHOD(SetAuthenticated);
    VX_METHOD(SetUnderage);
}

VX_REGISTER_CLASS(Achievement, "VexelEngine.SocialPlatforms.Impl", vx::kEngineAssemblyName)
{
    VX_IMPLEMENTS(IAchievementClass());
    VX_FIELD(m_Completed, vx::kFieldPrivate);
    VX_FIELD(m_Hidden, vx::kFieldPrivate);
    VX_FIELD(m_LastReportedDate, vx::kFieldPrivate);
    // Registered without the private flag, unlike the m_ fields, so id and percentCompleted are
    // exposed both as fields and through their accessors.
    VX_FIELD(id);
    VX_FIELD(percentCompleted);
    VX_METHOD(get_id);
    VX_METHOD(set_id);
    VX_METHOD(get_percentCompleted);
    VX_METHOD(set_percentCompleted);
    VX_METHOD(get_completed);
    VX_METHOD(get_hidden);
    VX_METHOD(get_lastReportedDate);
    VX_METHOD(ToString);
}

VX_REGISTER_CLASS(AchievementDescription, "VexelEngine.SocialPlatforms.Impl", vx::kEngineAssemblyName)
{
    VX_IMPLEMENTS(IAchievementDescriptionClass());
    VX_FIELD(m_Title, vx::kFieldPrivate);
    VX_FIELD(m_Image, vx::kFieldPrivate);
    VX_FIELD(m_AchievedDescription, vx::kFieldPrivate);
    VX_FIELD(m_UnachievedDescription, vx::kFieldPrivate);
    VX_FIELD(m_Hidden, vx::kFieldPrivate);
    VX_FIELD(m_Points, vx::kFieldPrivate);
    VX_FIELD(id);
    VX_METHOD(get_id);
    VX_METHOD(set_id);
    VX_METHOD(get_title);
    VX_METHOD(get_achievedDescription);
    VX_METHOD(get_unachievedDescription);
    VX_METHOD(get_hidden);
    VX_METHOD(get_points);
    VX_METHOD(SetImage);
    VX_METHOD(ToString);
}

VX_REGISTER_CLASS(Score, "VexelEngine.SocialPlatforms.Impl", vx::kEngineAssemblyName)
{
    // IScore lists no members, so this link gives the class its interface type without asking for
    // particular methods.
    VX_IMPLEMENTS(IScoreClass());
    VX_FIELD(m_Date, vx::kFieldPrivate);
    VX_FIELD(m_FormattedValue, vx::kFieldPrivate);
    VX_FIELD(m_UserID, vx::kFieldPrivate);
    VX_FIELD(m_Rank, vx::kFieldPrivate);
    VX_FIELD(leaderboardID);
    VX_FIELD(value);
    VX_METHOD(get_leaderboardID);
    VX_METHOD(set_leaderboardID);
    VX_METHOD(get_value);
    VX_METHOD(set_value);
    VX_METHOD(ToString);
}

VX_REGISTER_CLASS(Leaderboard, "VexelEngine.SocialPlatforms.Impl", vx::kEngineAssemblyName)
{
    VX_IMPLEMENTS(ILeaderboardClass());
    VX_FIELD(m_Loading, vx::kFieldPrivate);
    VX_FIELD(m_LocalUserScore, vx::kFieldPrivate);
    VX_FIELD(m_MaxRange, vx::kFieldPrivate);
    VX_FIELD(m_Scores, vx::kFieldPrivate);
    VX_FIELD(m_Title, vx::kFieldPrivate);
    VX_FIELD(m_UserIDs, vx::kFieldPrivate);
    VX_FIELD(id);
    VX_FIELD(userScope);
    VX_FIELD(range);
    VX_FIELD(timeScope);
    // The first four getters carry the names listed for ILeaderboard; renaming one here without
    // the other would break calls made through the interface.
    VX_METHOD(get_id);
    VX_METHOD(get_userScope);
    VX_METHOD(get_range);
    VX_METHOD(get_timeScope);
    VX_METHOD(set_id);
    VX_METHOD(set_userScope);
    VX_METHOD(set_range);
    VX_METHOD(set_timeScope);
    VX_METHOD(SetLocalUserScore);
    VX_METHOD(SetScores);
    VX_METHOD(SetTitle);
    VX_METHOD(GetUserFilter);
    VX_METHOD(ToString);
}
}  // namespace Impl

namespace GameCenter
{
VX_REGISTER_CLASS(GcUserProfileData, "VexelEngine.SocialPlatforms.GameCenter", vx::kEngineAssemblyName)
{
    VX_FIELD(userName);
    VX_FIELD(userID);
    VX_FIELD(isFriend);
    VX_FIELD(image);
    VX_METHOD(ToUserProfile);
}

VX_REGISTER_CLASS(GcAchievementDescriptionData, "VexelEngine.SocialPlatforms.GameCenter", vx::kEngineAssemblyName)
{
    VX_FIELD(m_Identifier);
    VX_FIELD(m_Title);
    VX_FIELD(m_Image);
    VX_FIELD(m_AchievedDescription);
    VX_FIELD(m_UnachievedDescription);
    VX_FIELD(m_Hidden);
    VX_FIELD(m_Points);
    VX_METHOD(ToAchievementDescription);
}

VX_REGISTER_CLASS(GcAchievementData, "VexelEngine.SocialPlatforms.GameCenter", vx::kEngineAssemblyName)
{
    VX_FIELD(m_Identifier);
    VX_FIELD(m_PercentCompleted);
    VX_FIELD(m_Completed);
    VX_FIELD(m_Hidden);
    VX_FIELD(m_LastReportedDate);
    VX_METHOD(ToAchievement);
}

VX_REGISTER_CLASS(GcScoreData, "VexelEngine.SocialPlatforms.GameCenter", vx::kEngineAssemblyName)
{
    VX_FIELD(m_Category);
    // The halves are registered as two separate 32-bit fields and become one 64-bit value only in
    // ToScore.
    VX_FIELD(m_ValueLow);
    VX_FIELD(m_ValueHigh);
    VX_FIELD(m_Date);
    VX_FIELD(m_FormattedValue);
    VX_FIELD(m_PlayerID);
    VX_FIELD(m_Rank);
    VX_METHOD(ToScore);
}

VX_REGISTER_CLASS(GcLeaderboard, "VexelEngine.SocialPlatforms.GameCenter", vx::kEngineAssemblyName)
{
    // The native handle m_Ptr, which Dispose tests, is inherited and has no entry here; this lists
    // only the script leaderboard that the setters forward to.
    VX_FIELD(m_GenericLeaderboard, vx::kFieldPrivate);
    VX_METHOD(Contains);
    VX_METHOD(SetScores);
    VX_METHOD(SetLocalScore);
    VX_METHOD(SetMaxRange);
    VX_METHOD(SetTitle);
    VX_METHOD(Internal_LoadScores);
    VX_METHOD(Loading);
    VX_METHOD(Dispose);
}
}  // namespace GameCenter
}  // namespace SocialPlatforms
}  // namespace VexelEngine
