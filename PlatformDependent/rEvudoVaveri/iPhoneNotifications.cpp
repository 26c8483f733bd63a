// The notification records (see iPhoneNotifications.h).
#include "PlatformDependent/rEvudoVaveri/iPhoneNotifications.h"

namespace
{
// Stores the notifications, device token and last error that the shell delivers, for other code to
// read. Data enters through the extern "C" functions at the end, which drop null input except for
// errors, and goes through the iphone functions into these process-wide variables. Records pile up
// in order of arrival until ResetNotificationRecords empties everything. Nothing here locks, so
// callers must keep access to one thread at a time.
std::vector<std::unique_ptr<iPhoneLocalNotification>> gLocalNotifications;
std::vector<std::unique_ptr<iPhoneRemoteNotification>> gRemoteNotifications;
std::unique_ptr<std::vector<unsigned char>> gDeviceToken;
std::string gError;

// The position is the calendar's code, 0 to 10. Both lookups below spell out that bound, so a new
// entry goes at the end and both must change with it.
const char* const kCalendars[] = {"gregorian", "buddhist", "chinese",  "hebrew", "islamic", "islamic-civil",
                                  "japanese",  "roc",      "persian", "indian", "iso8601"};
}

// Splits the payload: known fields of "aps" go to members, every other key to userInfo. With aps
// {alert: "Hi", badge: 3} and id 7, alertBody is "Hi", the badge number 3, and userInfo holds only
// id.
iPhoneRemoteNotification::iPhoneRemoteNotification(const PlatformValue& payload)
{
    for (const auto& [key, value] : payload.entries)
    {
        if (key == "aps")
        {
            if (const PlatformValue* alert = value.Find("alert"))
            {
                // The alert comes either as a dictionary with a body or as plain text; both end in
                // alertBody.
                if (alert->kind == PlatformValue::kDictionary)
                {
                    if (const PlatformValue* body = alert->Find("body"))
                        alertBody = body->TextValue();
                    if (const PlatformValue* showView = alert->Find("show-view"))
                        hasAction = showView->BoolValue();
                }
                else
                    alertBody = alert->TextValue();
            }
            if (const PlatformValue* badge = value.Find("badge"))
                applicationIconBadgeNumber = badge->IntValue();
            if (const PlatformValue* sound = value.Find("sound"))
                soundName = sound->TextValue();
            continue;
        }
        // Made on the first custom key, so userInfo stays null for a payload of "aps" alone.
        if (!userInfo)
        {
            userInfo = std::make_unique<PlatformValue>();
            userInfo->kind = PlatformValue::kDictionary;
        }
        userInfo->entries.emplace_back(key, value);
    }
}

void iPhoneRemoteNotification::SetDeviceToken(const std::vector<unsigned char>& token)
{
    // Replaces the old token, so a pointer obtained earlier from GetDeviceToken no longer points
    // to a live object.
    gDeviceToken = std::make_unique<std::vector<unsigned char>>(token);
}

void iPhoneRemoteNotification::SetError(const std::string* description)
{
    // Null and empty both become "unknown error", so an empty gError means that none was reported.
    gError = description != nullptr && !description->empty() ? *description : "unknown error";
}

const std::vector<unsigned char>* iPhoneRemoteNotification::GetDeviceToken() { return gDeviceToken.get(); }
const std::string& iPhoneRemoteNotification::GetError() { return gError; }

namespace iphone
{
void OnProcessLocalNotification(const PlatformLocalNotification& notification)
{
    auto record = std::make_unique<iPhoneLocalNotification>();
    record->notification = notification;
    gLocalNotifications.push_back(std::move(record));
}

void OnProcessRemoteNotification(const PlatformValue& payload)
{
    gRemoteNotifications.push_back(std::make_unique<iPhoneRemoteNotification>(payload));
}

void OnProcessDeviceToken(const std::vector<unsigned char>& token) { iPhoneRemoteNotification::SetDeviceToken(token); }

void OnProcessRemoteNotificationError(const std::string* description) { iPhoneRemoteNotification::SetError(description); }

const std::vector<std::unique_ptr<iPhoneLocalNotification>>& LocalNotifications() { return gLocalNotifications; }
const std::vector<std::unique_ptr<iPhoneRemoteNotification>>& RemoteNotifications() { return gRemoteNotifications; }

// Codes outside the table give an empty string, not null.
const char* CalendarIdentifier(int code) { return code >= 0 && code <= 10 ? kCalendars[code] : ""; }

// The match is exact, case included: "islamic-civil" gives 5, "Gregorian" gives -1.
int CalendarCode(const std::string& identifier)
{
    for (int code = 0; code <= 10; ++code)
        if (identifier == kCalendars[code])
            return code;
    return -1;
}

// Destroys the records, so pointers to them or to the token must not be kept across this call.
void ResetNotificationRecords()
{
    gLocalNotifications.clear();
    gRemoteNotifications.clear();
    gDeviceToken.reset();
    gError.clear();
}
}

extern "C" void VexelSendLocalNotification(const PlatformLocalNotification* notification)
{
    if (notification != nullptr)
        iphone::OnProcessLocalNotification(*notification);
}

extern "C" void VexelSendRemoteNotification(const PlatformValue* payload)
{
    if (payload != nullptr)
        iphone::OnProcessRemoteNotification(*payload);
}

extern "C" void VexelSendDeviceToken(const std::vector<unsigned char>* token)
{
    if (token != nullptr)
        iphone::OnProcessDeviceToken(*token);
}

extern "C" void VexelSendRemoteNotificationError(const std::string* description)
{
    // Passed on even when null, because SetError turns that into its default text.
    iphone::OnProcessRemoteNotificationError(description);
}
