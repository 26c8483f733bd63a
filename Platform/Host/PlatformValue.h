// The values the system hands the application with a notification or an
// opened URL: a platform value (text, number, boolean or a dictionary of
// further values, keys in the order given) and a local notification. The
// application controller posts them to its listeners and forwards them to
// the engine, which keeps records of them.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct PlatformValueEntry;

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

    static PlatformValue Text(std::string text);
    static PlatformValue Dictionary();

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
