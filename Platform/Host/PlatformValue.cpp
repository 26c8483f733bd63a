// Platform values (see PlatformValue.h).
#include "Platform/Host/PlatformValue.h"

#include <cmath>
#include <cstdlib>

// Builds tagged values and reads them back by kind: a reader switches on the kind, looks only at
// the field that belongs to it, and falls back to false, 0 or empty text for other kinds.
PlatformValue PlatformValue::Text(std::string text)
{
    PlatformValue value;
    value.kind = kText;
    value.text = std::move(text);
    return value;
}

PlatformValue PlatformValue::Dictionary()
{
    PlatformValue value;
    value.kind = kDictionary;
    return value;
}

// The first entry with the key wins. The pointer leads into entries and is valid only until they
// change.
const PlatformValue* PlatformValue::Find(const std::string& key) const
{
    for (const auto& [name, value] : entries)
        if (name == key)
            return &value;
    return nullptr;
}

bool PlatformValue::BoolValue() const
{
    switch (kind)
    {
    case kBoolean:
        return boolean;
    case kNumber:
        return number != 0;
    case kText:
        // The match is exact: "True" and "2" are false.
        return text == "1" || text == "true" || text == "YES" || text == "yes";
    default:
        return false;
    }
}

int PlatformValue::IntValue() const
{
    switch (kind)
    {
    case kBoolean:
        return boolean ? 1 : 0;
    case kNumber:
        // Converting a double outside int's range is undefined, so such values, infinities and NaN
        // give 0; 2.9 gives 2 and -2.9 gives -2.
        return std::isfinite(number) && std::fabs(number) < 2147483648.0 ? int(number) : 0;
    case kText:
        return std::atoi(text.c_str());
    default:
        return 0;
    }
}

std::string PlatformValue::TextValue() const
{
    // Numbers and booleans are not turned into text.
    return kind == kText ? text : std::string();
}
