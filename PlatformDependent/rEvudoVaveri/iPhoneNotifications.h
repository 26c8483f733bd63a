// The engine's records of the notifications the application receives:
// local notifications, remote notifications parsed into their fields, the
// remote-notification device token and the last registration error. No
// script API reads them on this system; they only fill. Main thread only.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct PlatformValueEntry;

// A platform value of a notification's payload: text, number, boolean or a
// dictionary of further values (keys in the order given).
struct PlatformValue
{
    enum Kind
    {
        kNone,
        kText,
        kNumber,
        kBoolean,
        kDictionary,
    };
    Kind kind = kNone;
    std::string text;
    double number = 0;
    bool boolean = false;
    // Entries of their own type: a pair holding the value would need the
    // value's type complete here.
    std::vector<PlatformValueEntry> entries;

    const PlatformValue* Find(const std::string& key) const;
    // The value as a boolean / integer / text, as the platform converts.
    bool BoolValue() const;
    int IntValue() const;
    std::string TextValue() const;
};

// One key of a dictionary value with its value, read like a pair.
struct PlatformValueEntry
{
    PlatformValueEntry() = default;
    PlatformValueEntry(std::string key, PlatformValue value) : first(std::move(key)), second(std::move(value)) {}

    std::string first;
    PlatformValue second;
};

struct PlatformLocalNotification
{
    std::string alertBody;
    std::string alertAction;
    double fireDate = 0;
    PlatformValue userInfo;
};

struct iPhoneLocalNotification
{
    PlatformLocalNotification notification;
};

struct iPhoneRemoteNotification
{
    explicit iPhoneRemoteNotification(const PlatformValue& payload);

    std::string alertBody;
    bool hasAction = true;
    int applicationIconBadgeNumber = 0;
    std::string soundName;
    // Every top-level entry but "aps"; null when there is none.
    std::unique_ptr<PlatformValue> userInfo;

    static void SetDeviceToken(const std::vector<unsigned char>& token);
    static void SetError(const std::string* description);
    static const std::vector<unsigned char>* GetDeviceToken();
    static const std::string& GetError();
};

namespace iphone
{
void OnProcessLocalNotification(const PlatformLocalNotification& notification);
void OnProcessRemoteNotification(const PlatformValue& payload);
void OnProcessDeviceToken(const std::vector<unsigned char>& token);
void OnProcessRemoteNotificationError(const std::string* description);

const std::vector<std::unique_ptr<iPhoneLocalNotification>>& LocalNotifications();
const std::vector<std::unique_ptr<iPhoneRemoteNotification>>& RemoteNotifications();
// The calendar identifier of a notification calendar code (0 to 10), and
// back; "" and -1 for unknown ones.
const char* CalendarIdentifier(int code);
int CalendarCode(const std::string& identifier);
// Forgets every record (tests, restart).
void ResetNotificationRecords();
}

extern "C"
{
void VexelSendLocalNotification(const PlatformLocalNotification* notification);
void VexelSendRemoteNotification(const PlatformValue* payload);
void VexelSendDeviceToken(const std::vector<unsigned char>* token);
void VexelSendRemoteNotificationError(const std::string* description);
}
