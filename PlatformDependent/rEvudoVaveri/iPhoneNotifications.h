// The engine's records of the notifications the application receives:
// local notifications, remote notifications parsed into their fields, the
// remote-notification device token and the last registration error. No
// script API reads them on this system; they only fill. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Platform/Host/PlatformValue.h"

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
