// Script strings: immutable UTF-16 text in a StringObject, held through the
// value handle String, which has a null state distinct from the empty
// string. Lengths and indices count UTF-16 code units.
#pragma once

#include <string>
#include <string_view>

#include "Platform/ScriptRuntime/ScriptClass.h"

namespace vx
{
class StringObject final : public ScriptObject
{
    VX_SCRIPT_CLASS(StringObject, ScriptObject)
    explicit StringObject(std::u16string units) : m_Units(std::move(units)) {}
    // The count units from units, copied straight into the object.
    StringObject(const char16_t* units, size_t count) : m_Units(units, count) {}

    const std::u16string& Units() const { return m_Units; }

private:
    friend class String;
    std::u16string m_Units;
};

class String
{
public:
    String() = default;  // null
    String(std::nullptr_t) {}
    // UTF-8 text; a null pointer gives the null string. Malformed sequences
    // become U+FFFD.
    String(const char* utf8);
    String(const char* utf8, size_t byteCount);
    String(const std::string& utf8) : String(utf8.data(), utf8.size()) {}
    String(std::u16string units);
    String(const char16_t* units) : String(std::u16string(units)) {}
    explicit String(Ref<StringObject> object) : m_Object(std::move(object)) {}

    // count units from units (empty, not null, for none); made straight in
    // the object, without a text aside to move in.
    static String FromUTF16(const char16_t* units, size_t count) { return String(New<StringObject>(units, count)); }

    bool IsNull() const { return m_Object.IsNull(); }
    static bool IsNullOrEmpty(const String& text) { return text.Length() == 0; }
    // Code units; 0 for null.
    int Length() const { return m_Object ? int(m_Object->Units().size()) : 0; }
    // The code unit at index; IndexOutOfRangeException outside the text.
    char16_t operator[](int index) const;
    std::u16string_view View() const;

    // UTF-8 with surrogate pairs joined; empty for null.
    std::string ToUTF8() const;

    const Ref<StringObject>& Object() const { return m_Object; }
    // Exchanges the two handles' texts without a count change.
    void Swap(String& other) noexcept { m_Object.Swap(other.m_Object); }
    // The units of the text, to be changed in place, when this handle is the
    // only holder of its object: nobody else can see the text change, so to
    // everyone it is as immutable as any other. Null for a null or a shared
    // text, which is to be replaced by a new one instead. Not for a constant
    // handle, whose text is not to change at all.
    std::u16string* UnitsIfOnlyHolder()
    {
        return m_Object && m_Object->GetRefCount() == 1 ? &m_Object.Get()->m_Units : nullptr;
    }

    // Null equals only null; null and empty differ.
    bool operator==(const String& other) const;
    // Null counts as empty.
    String operator+(const String& other) const;
    String& operator+=(const String& other) { return *this = *this + other; }

private:
    Ref<StringObject> m_Object;
};

// UTF-8 of UTF-16 code units, surrogate pairs joined; a lone surrogate is
// written in its three-byte form. UTF-16 of UTF-8 text: malformed bytes
// become U+FFFD, a sequence cut off at the end is left out.
std::string UTF16ToUTF8(std::u16string_view units);
std::u16string UTF8ToUTF16(const char* utf8, size_t byteCount);
}
