// The native functions of WWW (see WWWBindings.h).
#include "ScriptAPI/VexelEngine/WWWBindings.h"

#include <algorithm>

#include "Runtime/Export/WWW.h"
#include "Runtime/Graphics/ImageConversion.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
WWW& RequestOrRaise(const ScriptWWW& self)
{
    WWW* request = self.GetPtr();
    if (request == nullptr)
        Scripting::RaiseNullException("WWW class has already been disposed.");
    return *request;
}

// The byte and texture readers' access rules; false when there is
// nothing to give.
bool MayReadData(WWW& request)
{
    if (request.GetSecurityPolicy() != 1)
        Scripting::RaiseSecurityException("No valid crossdomain policy available to allow access");
    if (request.GetType() == 2)
    {
        ErrorString("WWWCached data can only be accessed using the assetBundle property!");
        return false;
    }
    return true;
}
}

void WWW_CUSTOM_InitWWW(ScriptWWW self, ICallString url, vx::Ref<vx::Array<uint8_t>> postData,
                        vx::Ref<vx::Array<vx::String>> headers)
{
    WWW::HeaderMap headerMap;
    if (headers)
        for (int i = 0; i + 1 < headers->Length(); i += 2)
            headerMap[(*headers)[i].ToUTF8()] = (*headers)[i + 1].ToUTF8();
    const std::string urlText = url.AsUTF8();
    const char* body = postData ? reinterpret_cast<const char*>(postData->begin()) : nullptr;
    const int length = postData ? postData->Length() : -1;
    WWW* request = WWW::Create(urlText.c_str(), body, length, headerMap, true, false, 0, 0);
    // A second start on one object would lose the first request's reference.
    if (WWW* previous = self.GetPtr())
        previous->Release();
    self.SetPtr(request);
}

void WWW_CUSTOM_DestroyWWW(ScriptWWW self, bool cancel)
{
    WWW* request = self.GetPtr();
    self.SetPtr(nullptr);
    if (request == nullptr)
        return;
    if (cancel)
        request->Cancel();
    request->Release();
}

bool WWW_Get_Custom_PropIsDone(ScriptWWW self) { return RequestOrRaise(self).IsDone(); }

ScriptingStringPtr WWW_Get_Custom_PropError(ScriptWWW self)
{
    const char* error = RequestOrRaise(self).GetError();
    return error != nullptr ? vx::String(error).Object() : ScriptingStringPtr();
}

ScriptingStringPtr WWW_Get_Custom_PropResponseHeadersString(ScriptWWW self)
{
    return vx::String(RequestOrRaise(self).GetResponseHeaders()).Object();
}

vx::Ref<vx::Array<uint8_t>> WWW_Get_Custom_PropBytes(ScriptWWW self)
{
    WWW& request = RequestOrRaise(self);
    if (!MayReadData(request) || !request.HasDownloadedOrMayBlock())
        return vx::New<vx::Array<uint8_t>>(0);
    const uint8_t* data = request.GetData();
    const int size = data != nullptr ? std::max(request.GetSize(), 0) : 0;
    vx::Ref<vx::Array<uint8_t>> bytes = vx::New<vx::Array<uint8_t>>(size);
    if (size > 0)
        std::copy(data, data + size, bytes->begin());
    return bytes;
}

ScriptingObjectPtr WWW_CUSTOM_GetTexture(ScriptWWW self, bool markNonReadable)
{
    WWW& request = RequestOrRaise(self);
    if (!MayReadData(request))
        return ScriptingObjectPtr();
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    const uint8_t* data = nullptr;
    int size = 0;
    if (request.HasDownloadedOrMayBlock())
    {
        data = request.GetData();
        size = data != nullptr ? std::max(request.GetSize(), 0) : 0;
    }
    LoadMemoryBufferIntoTexture(*texture, data, size_t(size), 0, markNonReadable);
    return Scripting::ScriptingWrapperFor(texture);
}

void WWW_Set_Custom_PropThreadPriority(ScriptWWW self, int32_t priority)
{
    RequestOrRaise(self).SetThreadPriority(priority);
}
