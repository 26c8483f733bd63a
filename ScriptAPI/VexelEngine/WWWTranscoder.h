// WWWTranscoder: escaping of bytes for URLs and URL-encoded form bodies
// (percent escapes, lower-case digits, "+" for a space) and for the
// quoted-printable encoded words of multipart part names ("=" escapes,
// upper-case digits, "_" for a space). One byte loop serves both.
#pragma once

#include <cstdint>
#include <vector>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptString.h"
#include "Platform/ScriptRuntime/TextEncoding.h"

namespace VexelEngine
{
class WWWTranscoder : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(WWWTranscoder, vx::ScriptObject)

    typedef std::vector<uint8_t> Bytes;
    typedef vx::Ref<vx::Array<uint8_t>> ByteArray;

    static const Bytes ucHexChars;
    static const Bytes lcHexChars;
    static const uint8_t urlEscapeChar = 0x25;
    static const uint8_t urlSpace = 0x2B;
    static const Bytes urlForbidden;
    static const uint8_t qpEscapeChar = 0x3D;
    static const uint8_t qpSpace = 0x5F;
    static const Bytes qpForbidden;

    static vx::String URLEncode(const vx::String& toEncode) { return URLEncode(toEncode, vx::Encoding::UTF8()); }
    static vx::String URLEncode(const vx::String& toEncode, const vx::Encoding& e);
    static Bytes URLEncode(const Bytes& toEncode);
    static vx::String QPEncode(const vx::String& toEncode) { return QPEncode(toEncode, vx::Encoding::UTF8()); }
    static vx::String QPEncode(const vx::String& toEncode, const vx::Encoding& e);
    static bool SevenBitClean(const vx::String& s) { return SevenBitClean(s, vx::Encoding::UTF8()); }
    static bool SevenBitClean(const vx::String& s, const vx::Encoding& e);
    static bool SevenBitClean(const Bytes& input);
    // The byte-array forms scripts call; a null array raises
    // NullReferenceException.
    static ByteArray URLEncode(const ByteArray& toEncode);
    static bool SevenBitClean(const ByteArray& input);
    static Bytes Encode(const Bytes& input, uint8_t escapeChar, uint8_t space, const Bytes& forbidden,
                        bool uppercase);
    static Bytes Byte2Hex(uint8_t b, const Bytes& hexChars);
    static bool ByteArrayContains(const Bytes& array, uint8_t b);
};
}
