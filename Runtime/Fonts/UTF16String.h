// UTF16String: the small UTF-16 text holder that text layout, the text mesh
// cache and the script text API pass around. It owns a copy of its units or
// borrows a script string's buffer; the empty string has no buffer at all.
#pragma once

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptString.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class UTF16String
{
public:
    UTF16String() = default;
    explicit UTF16String(const char* utf8) { InitFromCharPointer(utf8); }
    UTF16String(const UTF16String& other);
    UTF16String& operator=(const UTF16String& other);
    ~UTF16String();

    void InitFromCharPointer(const char* utf8);
    void CopyString(const UTF16String& other);
    // The script string must outlive every use of this string.
    void BorrowString(const ScriptingStringPtr& text) { BorrowString(text.Get()); }
    // In line: the GUI borrows every control's text and tooltip in every
    // event; only a string that owns its units goes out to free them.
    void BorrowString(const vx::StringObject* script)
    {
        if (owns)
            Release();
        text = nullptr;
        length = 0;
        if (script == nullptr || script->Units().empty())
            return;
        const std::u16string& units = script->Units();
        text = reinterpret_cast<uint16_t*>(const_cast<char16_t*>(units.data()));
        length = int32_t(units.size());
    }

    // Units the caller keeps, and does not change, for as long as this
    // string is used (an owner of a short text keeping it beside the
    // string).
    void BorrowUnits(uint16_t* units, int32_t count)
    {
        if (owns)
            Release();
        text = count > 0 ? units : nullptr;
        length = count > 0 ? count : 0;
    }

    bool operator==(const UTF16String& other) const;
    bool operator!=(const UTF16String& other) const { return !(*this == other); }

    uint16_t* text = nullptr;
    int32_t length = 0;
    bool owns = false;

private:
    void Release();
    void CopyUnits(const uint16_t* units, int32_t count);
};
