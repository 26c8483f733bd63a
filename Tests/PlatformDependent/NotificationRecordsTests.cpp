// The engine's notification records and the pending platform events
// delivered once per frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Host/PlatformEvents.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "PlatformDependent/rEvudoVaveri/LibEntryPoint.h"
#include "PlatformDependent/rEvudoVaveri/iPhoneNotifications.h"

namespace
{
// Each of these builders sets the kind and just the one member that belongs to it, so nested calls
// can spell out a payload as the platform would hand it over.
PlatformValue Text(const std::string& text)
{
    PlatformValue value;
    value.kind = PlatformValue::kText;
    value.text = text;
    return value;
}

// Takes the entries by value and moves them in, keeping their order; a nested dictionary is simply
// an entry whose value was built by another call.
PlatformValue Dictionary(std::vector<PlatformValueEntry> entries)
{
    PlatformValue value;
    value.kind = PlatformValue::kDictionary;
    value.entries = std::move(entries);
    return value;
}

PlatformValue Number(double number)
{
    PlatformValue value;
    value.kind = PlatformValue::kNumber;
    value.number = number;
    return value;
}

PlatformValue Boolean(bool flag)
{
    PlatformValue value;
    value.kind = PlatformValue::kBoolean;
    value.boolean = flag;
    return value;
}
}

TEST(NotificationRecordsTest, RemotePayloadsAreParsedIntoTheirFields)
{
    // The records outlive a single test, so the count of 3 checked below holds only when the list
    // starts empty.
    iphone::ResetNotificationRecords();
    // Three shapes of payload: an alert given as plain text, an alert given as a dictionary with
    // its own body, and one with no "aps" entry at all.
    const PlatformValue plain = Dictionary({{"aps", Dictionary({{"alert", Text("Race starts")}, {"badge", Number(3)},
                                                                {"sound", Text("bell.caf")}})},
                                            {"id", Text("42")}});
    const PlatformValue rich = Dictionary(
        {{"aps", Dictionary({{"alert", Dictionary({{"body", Text("New horse")}, {"show-view", Boolean(false)}})}})}});
    const PlatformValue bare = Dictionary({{"id", Text("7")}, {"from", Text("server")}});
    VexelSendRemoteNotification(&plain);
    VexelSendRemoteNotification(&rich);
    VexelSendRemoteNotification(&bare);
    // A null payload adds no record: four sends leave three records.
    VexelSendRemoteNotification(nullptr);
    const auto& records = iphone::RemoteNotifications();
    ASSERT_EQ(3u, records.size());
    EXPECT_EQ("Race starts", records[0]->alertBody);
    // The action is on by default: a text alert and a payload without "aps" both keep it, and
    // "show-view" set to false turns it off.
    EXPECT_TRUE(records[0]->hasAction);
    EXPECT_EQ(3, records[0]->applicationIconBadgeNumber);
    EXPECT_EQ("bell.caf", records[0]->soundName);
    ASSERT_TRUE(records[0]->userInfo);
    // The user info holds what stands beside "aps": of the two top-level entries, "id" alone is
    // left.
    ASSERT_EQ(1u, records[0]->userInfo->entries.size());
    EXPECT_EQ("id", records[0]->userInfo->entries[0].first);
    EXPECT_EQ("New horse", records[1]->alertBody);
    EXPECT_FALSE(records[1]->hasAction);
    // With "aps" as the sole entry nothing remains, and the user info is then null, not an empty
    // dictionary.
    EXPECT_FALSE(records[1]->userInfo);
    EXPECT_EQ("", records[2]->alertBody);
    EXPECT_TRUE(records[2]->hasAction);
    ASSERT_TRUE(records[2]->userInfo);
    EXPECT_EQ(2u, records[2]->userInfo->entries.size());
}

TEST(NotificationRecordsTest, TokensErrorsLocalNotificationsAndCalendars)
{
    iphone::ResetNotificationRecords();
    // Two tokens of different length and content: the getter must give {9}, so a later token
    // replaces the earlier one whole.
    const std::vector<unsigned char> first = {1, 2, 3}, second = {9};
    VexelSendDeviceToken(&first);
    VexelSendDeviceToken(&second);
    ASSERT_NE(nullptr, iPhoneRemoteNotification::GetDeviceToken());
    EXPECT_EQ(second, *iPhoneRemoteNotification::GetDeviceToken());
    // A null reason still leaves a readable error text, which the next reported error replaces.
    VexelSendRemoteNotificationError(nullptr);
    EXPECT_EQ("unknown error", iPhoneRemoteNotification::GetError());
    const std::string reason = "no network";
    VexelSendRemoteNotificationError(&reason);
    EXPECT_EQ("no network", iPhoneRemoteNotification::GetError());
    PlatformLocalNotification atLaunch, later;
    atLaunch.alertBody = "first";
    later.alertBody = "second";
    VexelSendLocalNotification(&atLaunch);
    VexelSendLocalNotification(&later);
    ASSERT_EQ(2u, iphone::LocalNotifications().size());
    EXPECT_EQ("second", iphone::LocalNotifications()[1]->notification.alertBody);
    // Codes 0 to 10 must survive the trip to an identifier and back. Outside that range 11 gives
    // an empty string, not null, and an unknown identifier gives -1.
    for (int code = 0; code <= 10; ++code)
        EXPECT_EQ(code, iphone::CalendarCode(iphone::CalendarIdentifier(code))) << code;
    EXPECT_STREQ("", iphone::CalendarIdentifier(11));
    EXPECT_EQ(-1, iphone::CalendarCode("lunar"));
    iphone::ResetNotificationRecords();
}

namespace
{
// A function-local static, since the Fire methods are static and have no instance to record into;
// it keeps its contents between tests until cleared.
std::vector<std::string>& Fired()
{
    static std::vector<std::string> fired;
    return fired;
}

// Stand-ins for the script API's ad classes, as the delivery finds them
// by name.
class ADBannerView : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(ADBannerView, vx::ScriptObject)
    static void FireBannerWasClicked() { Fired().push_back("clicked"); }
    static void FireBannerWasLoaded() { Fired().push_back("loaded"); }
};
class ADInterstitialAd : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(ADInterstitialAd, vx::ScriptObject)
    static void FireInterstitialWasLoaded() { Fired().push_back("interstitial"); }
};
VX_REGISTER_CLASS(ADBannerView, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_METHOD(FireBannerWasClicked);
    VX_METHOD(FireBannerWasLoaded);
}
VX_REGISTER_CLASS(ADInterstitialAd, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_METHOD(FireInterstitialWasLoaded);
}
}

TEST(PlatformEventsTest, EachRaisedEventIsDeliveredOnceInTheNextDeliveryInTableOrder)
{
    // Clearing comes first, then a delivery with nothing raised, which must call no Fire method.
    Fired().clear();
    iphone::DeliverPlatformEvents();
    EXPECT_TRUE(Fired().empty());
    // Raised as interstitial, loaded, loaded, clicked, but delivered as clicked, loaded,
    // interstitial: the order of raising plays no part.
    VexelADInterstitialADWasLoaded();
    VexelADBannerViewWasLoaded();
    VexelADBannerViewWasLoaded();  // twice between two frames: once
    VexelADBannerViewWasClicked();
    iphone::DeliverPlatformEvents();
    EXPECT_EQ((std::vector<std::string>{"clicked", "loaded", "interstitial"}), Fired());
    // The first delivery used up the raised events, so this one adds nothing and the count stays
    // at 3.
    iphone::DeliverPlatformEvents();
    EXPECT_EQ(3u, Fired().size());
}
