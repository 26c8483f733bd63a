// The script runtime's text encodings (see TextEncoding.h).
#include "Platform/ScriptRuntime/TextEncoding.h"

#include <cctype>
#include <string>

#include "Platform/ScriptRuntime/ScriptException.h"

namespace vx
{
// Turns script text into bytes and back in one of three encodings, and finds an encoding by its
// charset name. The encoding objects are function-local statics made on first use, so the
// references handed out stay good until the process shuts down. The conversions branch on m_Kind:
// UTF-8 goes through the string conversions, the other two kinds work unit by unit.
const Encoding& Encoding::UTF8()
{
    static const Encoding encoding(kUTF8);
    return encoding;
}

const Encoding& Encoding::ASCII()
{
    static const Encoding encoding(kASCII);
    return encoding;
}

const Encoding& Encoding::GetEncoding(const String& name)
{
    static const Encoding latin1(kLatin1);
    if (name.IsNull())
        throw ArgumentException(String("Value cannot be null.\nParameter name: name"));
    std::string key;
    // The cast is needed where char is signed: bytes above 0x7F would be negative, and tolower is
    // undefined for those.
    for (const char c : name.ToUTF8())
        key += char(std::tolower(static_cast<unsigned char>(c)));
    const size_t first = key.find_first_not_of(" \t");
    const size_t last = key.find_last_not_of(" \t");
    // For " UTF-8 " first is 1 and last is 5, which leaves "utf-8". A name of blanks alone has no
    // first position and becomes an empty key, which ends in the exception below.
    key = first == std::string::npos ? std::string() : key.substr(first, last - first + 1);
    if (key == "utf-8" || key == "utf8")
        return UTF8();
    if (key == "us-ascii" || key == "ascii" || key == "ansi_x3.4-1968")
        return ASCII();
    if (key == "iso-8859-1" || key == "iso8859-1" || key == "iso_8859-1" || key == "latin1" || key == "l1")
        return latin1;
    throw ArgumentException(String("'" + name.ToUTF8() + "' is not a supported encoding name."));
}

std::vector<uint8_t> Encoding::GetBytes(const String& text) const
{
    if (text.IsNull())
        throw ArgumentException(String("Value cannot be null.\nParameter name: s"));
    std::vector<uint8_t> bytes;
    if (m_Kind == kUTF8)
    {
        const std::string utf8 = text.ToUTF8();
        bytes.assign(utf8.begin(), utf8.end());
        return bytes;
    }
    const std::u16string_view units = text.View();
    // Up to its limit each encoding agrees with UTF-16, so a unit is its own byte: U+00E9 gives
    // 0xE9 in Latin-1 but "?" in ASCII.
    const char16_t limit = m_Kind == kASCII ? 0x7F : 0xFF;
    bytes.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i)
    {
        const char16_t unit = units[i];
        // A surrogate pair is one character: one "?".
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000)
            ++i;
        bytes.push_back(unit <= limit ? uint8_t(unit) : uint8_t('?'));
    }
    return bytes;
}

String Encoding::GetString(const uint8_t* bytes, size_t count) const
{
    if (count == 0 || bytes == nullptr)
        return String("");
    if (m_Kind == kUTF8)
        return String(UTF8ToUTF16(reinterpret_cast<const char*>(bytes), count));
    std::u16string units(count, u'\0');
    for (size_t i = 0; i < count; ++i)
        units[i] = m_Kind == kASCII && bytes[i] > 0x7F ? u'?' : char16_t(bytes[i]);
    return String(std::move(units));
}

const char* Encoding::WebName() const
{
    switch (m_Kind)
    {
    case kUTF8: return "utf-8";
    case kASCII: return "us-ascii";
    case kLatin1: return "iso-8859-1";
    }
    return "utf-8";
}
}
