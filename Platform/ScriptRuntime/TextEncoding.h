// Text encodings of the script runtime: UTF-8, ASCII and Latin-1, each
// turning script text into bytes and back, and the lookup of one by the
// charset name a web server or a form gives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Platform/ScriptRuntime/ScriptString.h"

namespace vx
{
class Encoding
{
public:
    enum Kind
    {
        kUTF8,
        kASCII,
        kLatin1,
    };

    static const Encoding& UTF8();
    static const Encoding& ASCII();
    // The encoding a charset name stands for (case and surrounding blanks
    // ignored); ArgumentException for a name this runtime does not know.
    static const Encoding& GetEncoding(const String& name);

    // A null text raises ArgumentException. Characters the encoding cannot
    // carry become "?".
    std::vector<uint8_t> GetBytes(const String& text) const;
    // Bytes the encoding does not define become U+FFFD (UTF-8) or "?"
    // (ASCII).
    String GetString(const uint8_t* bytes, size_t count) const;
    String GetString(const std::vector<uint8_t>& bytes) const { return GetString(bytes.data(), bytes.size()); }

    Kind GetKind() const { return m_Kind; }
    // The name the encoding gives in web contexts and in mail headers.
    const char* WebName() const;
    const char* HeaderName() const { return WebName(); }

private:
    explicit Encoding(Kind kind) : m_Kind(kind) {}
    Kind m_Kind;
};
}
