// WWW over its native functions (see WWW.h).
#include "ScriptAPI/VexelEngine/WWW.h"

#include "Platform/ScriptRuntime/ScriptException.h"
#include "Runtime/Scripting/InternalCallTable.h"
#include "ScriptAPI/VexelEngine/Debug.h"
#include "ScriptAPI/VexelEngine/NativeRecordSelf.h"
#include "ScriptAPI/VexelEngine/Texture.h"
#include "ScriptAPI/VexelEngine/WWWBindings.h"
#include "ScriptAPI/VexelEngine/WWWTranscoder.h"

namespace VexelEngine
{
namespace
{
typedef NativeRecordSelf Self;

std::u16string_view TrimUnits(std::u16string_view text, std::u16string_view what)
{
    const size_t first = text.find_first_not_of(what);
    if (first == std::u16string_view::npos)
        return std::u16string_view();
    const size_t last = text.find_last_not_of(what);
    return text.substr(first, last - first + 1);
}

const char16_t kWWWWhiteSpace[] = u" \t\r\n\v\f";

char16_t UpperASCII(char16_t unit) { return unit >= u'a' && unit <= u'z' ? char16_t(unit - 32) : unit; }

// The first occurrence of an ASCII word, letters compared without case.
size_t FindIgnoringCase(std::u16string_view text, std::u16string_view word)
{
    if (word.size() > text.size())
        return std::u16string_view::npos;
    for (size_t i = 0; i + word.size() <= text.size(); ++i)
    {
        size_t k = 0;
        while (k < word.size() && UpperASCII(text[i + k]) == UpperASCII(word[k]))
            ++k;
        if (k == word.size())
            return i;
    }
    return std::u16string_view::npos;
}
}

WWW::WWW(const vx::String& url) { InitWWW(url, ByteArray(), nullptr); }

WWW::WWW(const vx::String& url, const ByteArray& postData, const HeaderDictionary* headers)
{
    InitWWW(url, postData, FlattenedHeadersFrom(headers));
}

WWW::~WWW() { DestroyWWW(false); }

void WWW::InitWWW(const vx::String& url, const ByteArray& postData, const vx::Ref<vx::Array<vx::String>>& headers)
{
    // Started on a stand-in: a reference to this handle, still being built,
    // would free it when dropped.
    vx::Ref<vx::NativeOwnedObject> standIn = vx::New<vx::NativeOwnedObject>();
    VX_ICALL("VexelEngine.WWW::InitWWW(System.String,System.Byte[],System.String[])",
             decltype(&WWW_CUSTOM_InitWWW))(ScriptWWW(ScriptingObjectPtr(standIn)), ICallString(url.Object()),
                                            postData, headers);
    m_Ptr = standIn->m_Ptr;
}

void WWW::DestroyWWW(bool cancel)
{
    if (m_Ptr == nullptr)
        return;
    vx::NativeOwnedObject standIn;
    standIn.AddRef();
    standIn.m_Ptr = m_Ptr;
    m_Ptr = nullptr;
    VX_ICALL("VexelEngine.WWW::DestroyWWW(System.Boolean)", decltype(&WWW_CUSTOM_DestroyWWW))(
        ScriptWWW(ScriptingObjectPtr(&standIn)), cancel);
}

void WWW::Dispose() { DestroyWWW(true); }

bool WWW::isDone()
{
    return VX_ICALL("VexelEngine.WWW::get_isDone()", decltype(&WWW_Get_Custom_PropIsDone))(ScriptWWW::Borrowed(this));
}

vx::String WWW::error()
{
    return vx::String(
        VX_ICALL("VexelEngine.WWW::get_error()", decltype(&WWW_Get_Custom_PropError))(ScriptWWW::Borrowed(this)));
}

WWW::ByteArray WWW::bytes()
{
    return VX_ICALL("VexelEngine.WWW::get_bytes()", decltype(&WWW_Get_Custom_PropBytes))(ScriptWWW::Borrowed(this));
}

vx::String WWW::text()
{
    if (!isDone())
        throw vx::VexelException(vx::String("WWW is not ready downloading yet"));
    const ByteArray data = bytes();
    return GetTextEncoder().GetString(data->begin(), size_t(data->Length()));
}

vx::Ref<Texture2D> WWW::texture() { return GetTexture(false); }

vx::Ref<Texture2D> WWW::GetTexture(bool markNonReadable)
{
    return vx::RefCast<Texture2D>(VX_ICALL("VexelEngine.WWW::GetTexture(System.Boolean)",
                                           decltype(&WWW_CUSTOM_GetTexture))(ScriptWWW::Borrowed(this),
                                                                             markNonReadable));
}

vx::String WWW::responseHeadersString()
{
    return vx::String(VX_ICALL("VexelEngine.WWW::get_responseHeadersString()",
                               decltype(&WWW_Get_Custom_PropResponseHeadersString))(ScriptWWW::Borrowed(this)));
}

WWW::ResponseHeaderDictionary WWW::responseHeaders()
{
    if (!isDone())
        throw vx::VexelException(vx::String("WWW is not finished downloading yet"));
    return ParseHTTPHeaderString(responseHeadersString());
}

void WWW::set_threadPriority(ThreadPriority priority)
{
    VX_ICALL("VexelEngine.WWW::set_threadPriority(VexelEngine.ThreadPriority)",
             decltype(&WWW_Set_Custom_PropThreadPriority))(ScriptWWW::Borrowed(this), int32_t(priority));
}

vx::Ref<vx::Array<vx::String>> WWW::FlattenedHeadersFrom(const HeaderDictionary* headers)
{
    if (headers == nullptr)
        return nullptr;
    vx::Ref<vx::Array<vx::String>> flat = vx::New<vx::Array<vx::String>>(int(headers->size() * 2));
    int index = 0;
    for (const auto& [name, value] : *headers)
    {
        if (value.IsNull())
            throw vx::NullReferenceException(vx::String("Object reference not set to an instance of an object"));
        (*flat)[index++] = name;
        (*flat)[index++] = value;
    }
    return flat;
}

WWW::ResponseHeaderDictionary WWW::ParseHTTPHeaderString(const vx::String& input)
{
    if (input.IsNull())
        throw vx::ArgumentException(vx::String("input was null to ParseHTTPHeaderString"));
    ResponseHeaderDictionary result;
    const std::u16string_view text = input.View();
    size_t start = 0;
    for (int line = 0; start < text.size(); ++line)
    {
        size_t end = text.find_first_of(u"\r\n", start);
        if (end == std::u16string_view::npos)
            end = text.size();
        const std::u16string_view current = text.substr(start, end - start);
        start = end;
        if (start < text.size() && text[start] == u'\r' && start + 1 < text.size() && text[start + 1] == u'\n')
            start += 2;
        else if (start < text.size())
            start += 1;
        if (line == 0 && current.substr(0, 4) == u"HTTP")
        {
            result["STATUS"] = vx::String(std::u16string(current));
            continue;
        }
        const size_t separator = current.find(u": ");
        if (separator == std::u16string_view::npos)
            continue;
        std::u16string key(current.substr(0, separator));
        for (char16_t& unit : key)
            unit = UpperASCII(unit);
        result[vx::String(key).ToUTF8()] = vx::String(std::u16string(current.substr(separator + 2)));
    }
    return result;
}

const vx::Encoding& WWW::GetTextEncoder()
{
    const ResponseHeaderDictionary headers = responseHeaders();
    const auto contentType = headers.find("CONTENT-TYPE");
    if (contentType == headers.end())
        return vx::Encoding::UTF8();
    const std::u16string_view value = contentType->second.View();
    const size_t charset = FindIgnoringCase(value, u"charset");
    if (charset == std::u16string_view::npos)
        return vx::Encoding::UTF8();
    const size_t equals = value.find(u'=', charset);
    if (equals == std::u16string_view::npos)
        return vx::Encoding::UTF8();
    std::u16string_view name = TrimUnits(value.substr(equals + 1), kWWWWhiteSpace);
    name = TrimUnits(name, u"'\"");
    name = TrimUnits(name, kWWWWhiteSpace);
    const size_t semicolon = name.find(u';');
    if (semicolon != std::u16string_view::npos)
        name = name.substr(0, semicolon);
    const vx::String encodingName{std::u16string(name)};
    try
    {
        return vx::Encoding::GetEncoding(encodingName);
    }
    catch (const vx::Exception&)
    {
        Debug::Log(vx::String("Unsupported encoding: '" + encodingName.ToUTF8() + "'").Object());
        return vx::Encoding::UTF8();
    }
}

vx::String WWW::EscapeURL(const vx::String& s, const vx::Encoding* e)
{
    if (s.IsNull())
        return vx::String();
    if (s.Length() == 0)
        return vx::String("");
    if (e == nullptr)
        return vx::String();
    return WWWTranscoder::URLEncode(s, *e);
}

VX_REGISTER_ENUM(ThreadPriority, "VexelEngine", vx::kEngineAssemblyName)

VX_REGISTER_CLASS(WWW, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_METHOD(Dispose);
    VX_METHOD_NAMED(isDone, "get_isDone");
    VX_METHOD_NAMED(error, "get_error");
    VX_METHOD_NAMED(bytes, "get_bytes");
    VX_METHOD_NAMED(text, "get_text");
    VX_METHOD_NAMED(texture, "get_texture");
    VX_METHOD(GetTexture);
    VX_METHOD_NAMED(responseHeadersString, "get_responseHeadersString");
    VX_METHOD(set_threadPriority);
    VX_OVERLOAD(EscapeURL, vx::String (*)(const vx::String&));
}
}
