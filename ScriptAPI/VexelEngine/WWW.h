// WWW: the script handle of a web request. Constructing one starts the
// request at once; the script polls isDone or yields the handle from a
// coroutine, then reads error, bytes, text, texture or responseHeaders,
// and ends it with Dispose. Every property asks the native request again.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptString.h"
#include "Platform/ScriptRuntime/ScriptWrapper.h"
#include "Platform/ScriptRuntime/TextEncoding.h"

namespace VexelEngine
{
class Texture2D;

enum ThreadPriority : int32_t
{
    ThreadPriority_Low = 0,
    ThreadPriority_BelowNormal = 1,
    ThreadPriority_Normal = 2,
    ThreadPriority_High = 4,
};

class WWW : public vx::NativeOwnedObject
{
    VX_SCRIPT_CLASS(WWW, vx::NativeOwnedObject)

    // Request headers in the order the caller added them.
    typedef std::vector<std::pair<vx::String, vx::String>> HeaderDictionary;
    // Parsed response headers: upper-case name (UTF-8) to value.
    typedef std::map<std::string, vx::String> ResponseHeaderDictionary;
    typedef vx::Ref<vx::Array<uint8_t>> ByteArray;

    explicit WWW(const vx::String& url);
    // A null headers pointer sends no extra headers; a null value among
    // them raises NullReferenceException and starts nothing.
    WWW(const vx::String& url, const ByteArray& postData, const HeaderDictionary* headers);
    // The finalizer: lets go of the request without cancelling it.
    ~WWW() override;

    // Cancels a running download and lets go of the request.
    void Dispose();

    bool isDone();
    vx::String error();
    ByteArray bytes();
    vx::String text();
    vx::Ref<Texture2D> texture();
    vx::Ref<Texture2D> GetTexture(bool markNonReadable);
    vx::String responseHeadersString();
    ResponseHeaderDictionary responseHeaders();
    void set_threadPriority(ThreadPriority priority);

    static vx::Ref<vx::Array<vx::String>> FlattenedHeadersFrom(const HeaderDictionary* headers);
    static ResponseHeaderDictionary ParseHTTPHeaderString(const vx::String& input);
    const vx::Encoding& GetTextEncoder();
    static const vx::Encoding& DefaultEncoding() { return vx::Encoding::ASCII(); }
    static vx::String EscapeURL(const vx::String& s) { return EscapeURL(s, &vx::Encoding::UTF8()); }
    static vx::String EscapeURL(const vx::String& s, const vx::Encoding* e);

private:
    void InitWWW(const vx::String& url, const ByteArray& postData, const vx::Ref<vx::Array<vx::String>>& headers);
    void DestroyWWW(bool cancel);
};
}
