// What the web request tests share.
#pragma once

#include "Runtime/Export/WWW.h"

namespace wwwtest
{
// Holds the creator's reference on a request and lets go of it on every
// exit.
struct Held
{
    explicit Held(WWW* request) : request(request) {}
    ~Held() { request->Release(); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    WWW* operator->() const { return request; }
    WWW& operator*() const { return *request; }
    WWW* request;
};
}  // namespace wwwtest
