// The per-thread depth of open scopes and the work they defer.
#include "Platform/ScriptRuntime/ReleaseScope.h"

#include <vector>

namespace vx
{
namespace
{
struct Deferred
{
    void (*call)(void*);
    void* data;
};

// Plain thread-locals: no initialisation guard on every access. The list
// exists only while something is deferred.
thread_local int tDepth = 0;
thread_local std::vector<Deferred>* tDeferred = nullptr;

void ReleaseObject(void* object) { static_cast<ScriptObject*>(object)->Release(); }

void RunDeferred()
{
    // Work done now that defers more goes into the next round.
    ++tDepth;
    while (tDeferred != nullptr && !tDeferred->empty())
    {
        std::vector<Deferred> round;
        round.swap(*tDeferred);
        for (const Deferred& deferred : round)
            deferred.call(deferred.data);
    }
    delete tDeferred;
    tDeferred = nullptr;
    --tDepth;
}
}

ReleaseScope::ReleaseScope() { ++tDepth; }

ReleaseScope::~ReleaseScope()
{
    if (--tDepth == 0 && tDeferred != nullptr)
        RunDeferred();
}

bool IsReleaseDeferred() { return tDepth > 0; }

void DeferCall(void (*call)(void*), void* data)
{
    if (tDepth == 0)
    {
        call(data);
        return;
    }
    if (tDeferred == nullptr)
        tDeferred = new std::vector<Deferred>();
    tDeferred->push_back(Deferred{call, data});
}

void DeferRelease(Ref<ScriptObject> object)
{
    ScriptObject* released = object.Get();
    if (released == nullptr || tDepth == 0)
        return;  // the argument's own release is the immediate one
    // The list holds the reference the argument gives up.
    released->AddRef();
    object = nullptr;
    DeferCall(&ReleaseObject, released);
}
}
