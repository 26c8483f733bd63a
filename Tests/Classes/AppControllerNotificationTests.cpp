// What the system tells the application controller besides its life cycle:
// the notification the application was launched with goes to the engine's
// records only; a local or remote notification, a device token and a
// registration error are posted to the listeners with the controller as
// object and then handed to the engine; an opened address is posted as a
// dictionary of the arguments given; every interface orientation is
// allowed for any window. The engine's side is the real player layer,
// watched on its way.
#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "Classes/PluginBase/LifeCycleListener.h"
#include "Classes/VexelAppController.h"
#include "Platform/Host/HeadlessHost.h"
#include "Platform/Host/NotificationCenter.h"
#include "Platform/Host/PlatformValue.h"
#include "PlatformDependent/rEvudoVaveri/iPhoneNotifications.h"
#include "Tests/Classes/ForwardingPlayerLayer.h"

namespace
{
// Notes the notification entry points and stops a launch before the
// engine starts (the engine's start is not what these tests are about).
class NotificationWatcher final : public ForwardingPlayerLayer
{
public:
    using ForwardingPlayerLayer::ForwardingPlayerLayer;
    std::vector<std::string> calls;

    bool VexelInitApplicationNoGraphics(const char*) override
    {
        calls.push_back("InitNoGraphics");
        return false;
    }
    void VexelSendLocalNotification(const PlatformLocalNotification* notification) override
    {
        calls.push_back("local " + notification->alertBody);
        ForwardingPlayerLayer::VexelSendLocalNotification(notification);
    }
    void VexelSendRemoteNotification(const PlatformValue* payload) override
    {
        const PlatformValue* id = payload->Find("id");
        calls.push_back("remote " + (id != nullptr ? id->TextValue() : std::string()));
        ForwardingPlayerLayer::VexelSendRemoteNotification(payload);
    }
    void VexelSendDeviceToken(const std::vector<unsigned char>* token) override
    {
        calls.push_back("token " + std::to_string(token->size()));
        ForwardingPlayerLayer::VexelSendDeviceToken(token);
    }
    void VexelSendRemoteNotificationError(const std::string* description) override
    {
        calls.push_back("error " + (description != nullptr ? *description : std::string("(none)")));
        ForwardingPlayerLayer::VexelSendRemoteNotificationError(description);
    }
};

class AppControllerNotificationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        NotificationCenter::Default().Clear();
        iphone::ResetNotificationRecords();
        std::string error;
        m_Host = HeadlessHost::Create(64, 32, error);
        ASSERT_TRUE(m_Host) << error;
        m_Installed = GetIPlayerLayer();
        m_Watcher = std::make_unique<NotificationWatcher>(m_Installed);
        SetIPlayerLayer(m_Watcher.get());
        m_Controller = std::make_unique<VexelAppController>(*m_Host, "");
        // Every notification a listener can subscribe to, in the order
        // heard, each with what it carried.
        for (const char* name : {kVexelDidReceiveLocalNotification, kVexelDidReceiveRemoteNotification,
                                 kVexelDidRegisterForRemoteNotificationsWithDeviceToken,
                                 kVexelDidFailToRegisterForRemoteNotificationsWithError, kVexelOnOpenURL})
            NotificationCenter::Default().AddObserver(this, name, [this](const Notification& n) {
                EXPECT_EQ(static_cast<const void*>(m_Controller.get()), n.object) << n.name;
                heard.push_back(n);
                m_Watcher->calls.push_back("posted " + n.name);
            });
    }
    void TearDown() override
    {
        m_Controller.reset();
        SetIPlayerLayer(m_Installed);
        NotificationCenter::Default().Clear();
        iphone::ResetNotificationRecords();
    }

    std::vector<std::string>& Calls() { return m_Watcher->calls; }

    std::unique_ptr<HeadlessHost> m_Host;
    IPlayerLayer* m_Installed = nullptr;
    std::unique_ptr<NotificationWatcher> m_Watcher;
    std::unique_ptr<VexelAppController> m_Controller;
    std::vector<Notification> heard;
};

PlatformValue RemotePayload(const std::string& id)
{
    PlatformValue payload = PlatformValue::Dictionary();
    PlatformValue aps = PlatformValue::Dictionary();
    aps.entries.emplace_back("alert", PlatformValue::Text("Race starts"));
    payload.entries.emplace_back("aps", aps);
    payload.entries.emplace_back("id", PlatformValue::Text(id));
    return payload;
}

std::vector<std::string> Keys(const PlatformValue& dictionary)
{
    std::vector<std::string> keys;
    for (const PlatformValueEntry& entry : dictionary.entries)
        keys.push_back(entry.first);
    return keys;
}
}

TEST_F(AppControllerNotificationTest, TheLaunchNotificationsReachTheEngineBeforeItStartsAndAreNotPosted)
{
    LaunchOptions options;
    options.localNotification = PlatformLocalNotification();
    options.localNotification->alertBody = "Training done";
    options.remoteNotification = RemotePayload("7");
    EXPECT_FALSE(m_Controller->didFinishLaunchingWithOptions(options));
    EXPECT_EQ((std::vector<std::string>{"local Training done", "remote 7", "InitNoGraphics"}), Calls());
    EXPECT_TRUE(heard.empty());
    ASSERT_EQ(1u, iphone::LocalNotifications().size());
    ASSERT_EQ(1u, iphone::RemoteNotifications().size());
    EXPECT_EQ("Race starts", iphone::RemoteNotifications()[0]->alertBody);

    // A launch without options forwards nothing and posts nothing.
    Calls().clear();
    EXPECT_FALSE(m_Controller->didFinishLaunchingWithOptions(LaunchOptions()));
    EXPECT_EQ((std::vector<std::string>{"InitNoGraphics"}), Calls());
    EXPECT_TRUE(heard.empty());
}

TEST_F(AppControllerNotificationTest, EachNotificationIsPostedWithItsPayloadThenHandedToTheEngine)
{
    PlatformLocalNotification local;
    local.alertBody = "Your horse is rested";
    m_Controller->didReceiveLocalNotification(local);
    m_Controller->didReceiveRemoteNotification(RemotePayload("12"));
    m_Controller->didRegisterForRemoteNotificationsWithDeviceToken({1, 2, 3, 4});
    const std::string refused = "no network";
    m_Controller->didFailToRegisterForRemoteNotificationsWithError(&refused);
    m_Controller->didFailToRegisterForRemoteNotificationsWithError(nullptr);

    EXPECT_EQ(
        (std::vector<std::string>{"posted kVexelDidReceiveLocalNotification", "local Your horse is rested",
                                  "posted kVexelDidReceiveRemoteNotification", "remote 12",
                                  "posted kVexelDidRegisterForRemoteNotificationsWithDeviceToken", "token 4",
                                  "posted kVexelDidFailToRegisterForRemoteNotificationsWithError", "error no network",
                                  "posted kVexelDidFailToRegisterForRemoteNotificationsWithError", "error (none)"}),
        Calls());
    ASSERT_EQ(5u, heard.size());
    EXPECT_EQ("Your horse is rested", std::any_cast<PlatformLocalNotification>(heard[0].userInfo).alertBody);
    EXPECT_EQ("12", std::any_cast<PlatformValue>(heard[1].userInfo).Find("id")->text);
    EXPECT_EQ((std::vector<unsigned char>{1, 2, 3, 4}), std::any_cast<std::vector<unsigned char>>(heard[2].userInfo));
    EXPECT_EQ("no network", std::any_cast<std::string>(heard[3].userInfo));
    EXPECT_FALSE(heard[4].userInfo.has_value());

    // The engine keeps them: the token, and an error without a description
    // as "unknown error".
    EXPECT_EQ(1u, iphone::LocalNotifications().size());
    ASSERT_NE(nullptr, iPhoneRemoteNotification::GetDeviceToken());
    EXPECT_EQ(4u, iPhoneRemoteNotification::GetDeviceToken()->size());
    EXPECT_EQ("unknown error", iPhoneRemoteNotification::GetError());
}

TEST_F(AppControllerNotificationTest, AnOpenedAddressIsPostedAsADictionaryOfTheArgumentsGiven)
{
    struct Case
    {
        bool url, source, annotation;
        std::vector<std::string> keys;
    };
    const Case cases[] = {
        {true, false, false, {"url"}},
        {true, true, true, {"url", "sourceApplication", "annotation"}},
        {true, false, true, {"url", "annotation"}},
        {false, true, false, {"sourceApplication"}},
        {false, false, false, {}},
    };
    const std::string url = "vexel://race/12", source = "com.example.mail";
    const PlatformValue annotation = PlatformValue::Text("from a friend");
    for (const Case& c : cases)
    {
        heard.clear();
        EXPECT_TRUE(m_Controller->openURL(c.url ? &url : nullptr, c.source ? &source : nullptr,
                                          c.annotation ? &annotation : nullptr));
        ASSERT_EQ(1u, heard.size());
        EXPECT_EQ(kVexelOnOpenURL, heard[0].name);
        const PlatformValue arguments = std::any_cast<PlatformValue>(heard[0].userInfo);
        EXPECT_EQ(PlatformValue::kDictionary, arguments.kind);
        EXPECT_EQ(c.keys, Keys(arguments));
        if (c.url)
        {
            EXPECT_EQ(url, arguments.Find("url")->text);
        }
        if (c.annotation)
        {
            EXPECT_EQ("from a friend", arguments.Find("annotation")->text);
        }
    }
    // Nothing of it goes to the engine.
    EXPECT_TRUE(iphone::LocalNotifications().empty() && iphone::RemoteNotifications().empty());
}

// A listener of the application delegate's events that handles only the
// activation and the opened address hears exactly those two from the
// controller.
TEST_F(AppControllerNotificationTest, AnAppDelegateListenerHearsTheOpenedAddressAndNothingElseItDoesNotHandle)
{
    std::vector<std::string> listened;
    AppDelegateListener listener;
    listener.didBecomeActive = [&](const Notification&) {
        listened.push_back("active");
    };
    listener.onOpenURL = [&](const Notification& n) {
        listened.push_back("url " + std::any_cast<PlatformValue>(n.userInfo).Find("url")->text);
    };
    VexelRegisterAppDelegateListener(&listener);
    m_Controller->didReceiveLocalNotification(PlatformLocalNotification());
    m_Controller->didRegisterForRemoteNotificationsWithDeviceToken({9});
    const std::string url = "vexel://stable";
    m_Controller->openURL(&url, nullptr, nullptr);
    NotificationCenter::Default().Post(UIApplicationDidBecomeActiveNotification, nullptr);
    EXPECT_EQ((std::vector<std::string>{"url vexel://stable", "active"}), listened);
}

TEST_F(AppControllerNotificationTest, EveryInterfaceOrientationIsAllowedForAnyWindow)
{
    // The masks of portrait, upside down, landscape left and right.
    EXPECT_EQ(2 | 4 | 8 | 16, m_Controller->supportedInterfaceOrientationsForWindow());
}
