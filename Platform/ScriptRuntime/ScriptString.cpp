// Script strings and their UTF-8 conversion.
#include "Platform/ScriptRuntime/ScriptString.h"

#include <cstring>
#include <vector>

#include "Platform/ScriptRuntime/ScriptException.h"
#include "Runtime/Misc/UTF8.h"

namespace vx
{
std::string UTF16ToUTF8(std::u16string_view units)
{
    if (units.empty())
        return std::string();
    // Four bytes per code unit is the most a unit can take.
    std::string text(units.size() * 4, '\0');
    int byteCount = 0;
    ConvertUTF16toUTF8(reinterpret_cast<const UTF16*>(units.data()), int(units.size()), text.data(), byteCount);
    text.resize(size_t(byteCount));
    return text;
}

std::u16string UTF8ToUTF16(const char* utf8, size_t byteCount)
{
    // One unit per byte is the most the text can take.
    std::vector<UTF16> units(byteCount);
    const UTF8* source = reinterpret_cast<const UTF8*>(utf8);
    const UTF8* end = source + byteCount;
    UTF16* target = units.data();
    while (source < end)
    {
        // A malformed byte becomes U+FFFD and conversion goes on after it;
        // a sequence cut off at the end is left out.
        if (ConvertUTF8toUTF16(&source, end, &target, units.data() + units.size(), lenientConversion) != sourceIllegal)
            break;
        *target++ = 0xFFFD;
        ++source;
    }
    return std::u16string(reinterpret_cast<const char16_t*>(units.data()), size_t(target - units.data()));
}

String::String(const char* utf8)
{
    if (utf8 != nullptr)
        m_Object = New<StringObject>(UTF8ToUTF16(utf8, std::strlen(utf8)));
}

String::String(const char* utf8, size_t byteCount)
{
    if (utf8 != nullptr)
        m_Object = New<StringObject>(UTF8ToUTF16(utf8, byteCount));
}

String::String(std::u16string units) : m_Object(New<StringObject>(std::move(units))) {}

char16_t String::operator[](int index) const
{
    if (index < 0 || index >= Length())
        throw IndexOutOfRangeException();
    return m_Object->Units()[size_t(index)];
}

std::u16string_view String::View() const
{
    return m_Object ? std::u16string_view(m_Object->Units()) : std::u16string_view();
}

std::string String::ToUTF8() const { return UTF16ToUTF8(View()); }

bool String::operator==(const String& other) const
{
    if (IsNull() || other.IsNull())
        return IsNull() && other.IsNull();
    return View() == other.View();
}

String String::operator+(const String& other) const
{
    std::u16string units(View());
    units.append(other.View());
    return String(std::move(units));
}
}
