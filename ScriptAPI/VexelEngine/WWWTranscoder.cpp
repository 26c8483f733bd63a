// WWWTranscoder's byte loop and its two uses (see WWWTranscoder.h).
#include "ScriptAPI/VexelEngine/WWWTranscoder.h"

#include <algorithm>
#include <string>

#include "Platform/ScriptRuntime/ScriptException.h"

namespace VexelEngine
{
namespace
{
WWWTranscoder::Bytes AsciiBytesOf(const char* text)
{
    const std::string ascii(text);
    return WWWTranscoder::Bytes(ascii.begin(), ascii.end());
}
}

const WWWTranscoder::Bytes WWWTranscoder::ucHexChars = AsciiBytesOf("0123456789ABCDEF");
const WWWTranscoder::Bytes WWWTranscoder::lcHexChars = AsciiBytesOf("0123456789abcdef");
const WWWTranscoder::Bytes WWWTranscoder::urlForbidden = AsciiBytesOf("@&;:<>=?\"'/\\!#%+$,{}|^[]`");
const WWWTranscoder::Bytes WWWTranscoder::qpForbidden = AsciiBytesOf("&;=?\"'%+_");

vx::String WWWTranscoder::URLEncode(const vx::String& toEncode, const vx::Encoding& e)
{
    return vx::Encoding::ASCII().GetString(URLEncode(e.GetBytes(toEncode)));
}

WWWTranscoder::Bytes WWWTranscoder::URLEncode(const Bytes& toEncode)
{
    return Encode(toEncode, urlEscapeChar, urlSpace, urlForbidden, false);
}

vx::String WWWTranscoder::QPEncode(const vx::String& toEncode, const vx::Encoding& e)
{
    return vx::Encoding::ASCII().GetString(Encode(e.GetBytes(toEncode), qpEscapeChar, qpSpace, qpForbidden, true));
}

bool WWWTranscoder::SevenBitClean(const vx::String& s, const vx::Encoding& e) { return SevenBitClean(e.GetBytes(s)); }

bool WWWTranscoder::SevenBitClean(const Bytes& input)
{
    for (const uint8_t b : input)
        if (b < 0x20 || b > 0x7E)
            return false;
    return true;
}

WWWTranscoder::Bytes WWWTranscoder::Encode(const Bytes& input, uint8_t escapeChar, uint8_t space,
                                           const Bytes& forbidden, bool uppercase)
{
    Bytes output;
    output.reserve(input.size() * 2);
    for (const uint8_t b : input)
    {
        if (b == 0x20)
            output.push_back(space);
        else if (b < 0x20 || b > 0x7E || ByteArrayContains(forbidden, b))
        {
            output.push_back(escapeChar);
            const Bytes hex = Byte2Hex(b, uppercase ? ucHexChars : lcHexChars);
            output.insert(output.end(), hex.begin(), hex.end());
        }
        else
            output.push_back(b);
    }
    return output;
}

WWWTranscoder::Bytes WWWTranscoder::Byte2Hex(uint8_t b, const Bytes& hexChars)
{
    return Bytes{hexChars[b >> 4], hexChars[b & 15]};
}

bool WWWTranscoder::ByteArrayContains(const Bytes& array, uint8_t b)
{
    for (const uint8_t entry : array)
        if (entry == b)
            return true;
    return false;
}

namespace
{
WWWTranscoder::Bytes TranscoderBytesOf(const WWWTranscoder::ByteArray& array)
{
    if (!array)
        throw vx::NullReferenceException(vx::String("Object reference not set to an instance of an object"));
    return WWWTranscoder::Bytes(array->begin(), array->end());
}
}

WWWTranscoder::ByteArray WWWTranscoder::URLEncode(const ByteArray& toEncode)
{
    const Bytes encoded = URLEncode(TranscoderBytesOf(toEncode));
    ByteArray result = vx::New<vx::Array<uint8_t>>(int(encoded.size()));
    std::copy(encoded.begin(), encoded.end(), result->begin());
    return result;
}

bool WWWTranscoder::SevenBitClean(const ByteArray& input) { return SevenBitClean(TranscoderBytesOf(input)); }

// The members whose parameters scripts can pass: the encoding-taking forms
// need a script class for text encodings and the byte-taking ones a script
// byte parameter, which the script runtime has neither of.
VX_REGISTER_CLASS(WWWTranscoder, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_OVERLOAD(URLEncode, vx::String (*)(const vx::String&));
    VX_OVERLOAD(URLEncode, WWWTranscoder::ByteArray (*)(const WWWTranscoder::ByteArray&));
    VX_OVERLOAD(QPEncode, vx::String (*)(const vx::String&));
    VX_OVERLOAD(SevenBitClean, bool (*)(const vx::String&));
    VX_OVERLOAD(SevenBitClean, bool (*)(const WWWTranscoder::ByteArray&));
}
}
