// A procedural-material kit for tests: records every call with its
// arguments, fails the calls it is told to, reports identifier collisions
// while packages are pushed, links a small binary, describes a list of
// inputs and renders outputs of one fixed size. Handles are counted, so a
// test can tell that everything made was released.
#pragma once

#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Platform/SubstanceKit/SubstanceKit.h"

// Each override passes through Record, directly or by way of Make or Free, so one place keeps the
// log and decides on failures. The opaque kit types are never looked into here: a handle is the
// address of a one-byte allocation cast to the wanted type.
class RecordingSubstanceKit : public SubstanceKit
{
public:
    struct Call
    {
        std::string name;
        // Integers and addresses only, in the order each override lists them. Float input values
        // go to inputsSet instead.
        std::vector<long long> args;
    };
    struct Collision
    {
        int type;
        uint32_t previous, next;
    };

    // Deletes what the code under test left unreleased, so a forgotten handle shows up in
    // LiveHandles rather than as leaked memory. The cast back to char matches the allocation in
    // Make.
    ~RecordingSubstanceKit() override
    {
        for (void* handle : m_Live)
            delete static_cast<char*>(handle);
    }

    // --- what the test sets ---
    // The nth call (1-based) of a name fails with the code; 0 every call.
    void Fail(const std::string& name, int nth = 0, int code = 9) { m_Failures[name] = {nth, code}; }
    // Collisions reported during the nth push (1-based).
    std::map<int, std::vector<Collision>> collisionsOnPush;
    // The engine handle's inputs, by index.
    std::vector<uint32_t> inputIdentifiers;
    // What a render produces.
    uint16_t renderWidth = 4, renderHeight = 4;
    uint8_t renderMips = 1;
    // Called inside every render (a test may block there).
    std::function<void()> onRender;

    // --- what the test reads ---
    std::vector<Call> calls;
    // Holds successful calls only. Entry i belongs to identifier 1000 + i, because both advance
    // together.
    std::vector<SubstanceLinkerOutputDesc> createdOutputs;
    // Five floats for each call: the input index, then its four values. Calls told to fail are
    // included, since the entry is added before the result is known.
    std::vector<std::vector<float>> inputsSet;
    // Failed calls count too. Record depends on this to recognise the nth call.
    int Count(const std::string& name) const
    {
        int count = 0;
        for (const Call& call : calls)
            count += call.name == name;
        return count;
    }
    // Returns copies, so the result stays valid while later calls grow the log.
    std::vector<Call> CallsOf(const std::string& name) const
    {
        std::vector<Call> out;
        for (const Call& call : calls)
            if (call.name == name)
                out.push_back(call);
        return out;
    }
    // One number for all four handle kinds: linker contexts, linker handles, contexts and handles.
    size_t LiveHandles() const { return m_Live.size(); }
    const std::vector<uint8_t>& LinkedBinary() const { return m_Binary; }

    // --- the kit ---
    int substanceLinkerContextInit(SubstanceLinkerContext** context, uint32_t version, uint32_t platform) override
    {
        return Make("substanceLinkerContextInit", {version, platform}, context);
    }
    int substanceLinkerContextSetCallback(SubstanceLinkerContext* context, int kind,
                                          SubstanceLinkerUIDCollision callback) override
    {
        // One callback serves the whole kit, whatever the context or kind. It is stored even when
        // the call is told to fail.
        m_Callback = callback;
        return Record("substanceLinkerContextSetCallback", {Id(context), kind});
    }
    int substanceLinkerHandleInit(SubstanceLinkerHandle** handle, SubstanceLinkerContext* context) override
    {
        return Make("substanceLinkerHandleInit", {Id(context)}, handle);
    }
    int substanceLinkerHandlePushAssemblyMemory(SubstanceLinkerHandle* handle, const void*, size_t size) override
    {
        const int result = Record("substanceLinkerHandlePushAssemblyMemory", {Id(handle), static_cast<long long>(size)});
        if (result != 0)
            return result;
        // Failed pushes return before this, so the keys of collisionsOnPush count successful
        // pushes: if the first push fails, the second one reports the collisions under key 1.
        ++m_Pushes;
        // The callback runs before the push returns. Indexing the map adds an empty list for a
        // push without an entry, and the loop then does nothing.
        if (m_Callback != nullptr)
            for (const Collision& collision : collisionsOnPush[m_Pushes])
                m_Callback(handle, collision.type, collision.previous, collision.next);
        return 0;
    }
    int substanceLinkerHandleCreateOutput(SubstanceLinkerHandle* handle, uint32_t* identifier, int format, int mips,
                                          int kind, const SubstanceLinkerOutputDesc& output) override
    {
        const int result = Record("substanceLinkerHandleCreateOutput", {Id(handle), format, mips, kind});
        if (result != 0)
            return result;
        createdOutputs.push_back(output);
        *identifier = m_NextOutput++;
        return 0;
    }
    int substanceLinkerConstifyInput(SubstanceLinkerHandle* handle, uint32_t input, const int values[4]) override
    {
        return Record("substanceLinkerConstifyInput", {Id(handle), input, values[0], values[1], values[2], values[3]});
    }
    int substanceLinkerHandleSelectOutputs(SubstanceLinkerHandle* handle, int mode, uint32_t output) override
    {
        return Record("substanceLinkerHandleSelectOutputs", {Id(handle), mode, output});
    }
    int substanceLinkerHandleLink(SubstanceLinkerHandle* handle, const void** bytes, size_t* size) override
    {
        const int result = Record("substanceLinkerHandleLink", {Id(handle)});
        if (result != 0)
            return result;
        // The last byte tells how many pushes went into the link: after two pushes the binary is
        // L, I, N, K, 2. The kit keeps ownership, and the next successful link overwrites the
        // bytes.
        m_Binary.assign({'L', 'I', 'N', 'K', static_cast<uint8_t>(m_Pushes)});
        *bytes = m_Binary.data();
        *size = m_Binary.size();
        return 0;
    }
    int substanceLinkerHandleRelease(SubstanceLinkerHandle* handle) override
    {
        return Free("substanceLinkerHandleRelease", handle);
    }
    int substanceLinkerContextRelease(SubstanceLinkerContext* context) override
    {
        return Free("substanceLinkerContextRelease", context);
    }
    int substanceContextInit(SubstanceContext** context) override
    {
        return Make("substanceContextInit", {}, context);
    }
    int substanceContextRelease(SubstanceContext* context) override
    {
        return Free("substanceContextRelease", context);
    }
    int substanceHandleInit(SubstanceHandle** handle, SubstanceContext* context, const void* binary, size_t size,
                            int reserved) override
    {
        // The binary is logged by address, so a test can compare it with LinkedBinary().data().
        return Make("substanceHandleInit",
                    {Id(context), reinterpret_cast<long long>(binary), static_cast<long long>(size), reserved}, handle);
    }
    int substanceHandleGetInputDesc(SubstanceHandle* handle, uint32_t index, SubstanceInputDesc* out) override
    {
        const int result = Record("substanceHandleGetInputDesc", {Id(handle), index});
        if (result != 0)
            return result;
        // An index past the end is still logged but returns 1 and leaves the description
        // untouched. With three inputs, index 3 is the first to do so.
        if (index >= inputIdentifiers.size())
            return 1;
        out->identifier = inputIdentifiers[index];
        return 0;
    }
    int substanceHandleRelease(SubstanceHandle* handle) override { return Free("substanceHandleRelease", handle); }
    int substanceHandleSetInput(SubstanceHandle* handle, uint32_t index, int type, const float values[4]) override
    {
        inputsSet.push_back({static_cast<float>(index), values[0], values[1], values[2], values[3]});
        return Record("substanceHandleSetInput", {Id(handle), index, type});
    }
    int substanceHandleRender(SubstanceHandle* handle, uint32_t output, SubstanceTexture_* out,
                              SubstanceKitAllocate allocate) override
    {
        // Runs before the call is logged, so while a test blocks here the render is not yet in
        // calls. The check matters because calling an empty std::function throws.
        if (onRender)
            onRender();
        const int result = Record("substanceHandleRender", {Id(handle), output});
        if (result != 0)
            return result;
        // Sums the whole mip chain at four bytes a pixel, halving each side but never below 1. A 4
        // by 4 texture with three levels takes 64 + 16 + 4 = 84 bytes.
        size_t bytes = 0;
        for (int level = 0, w = renderWidth, h = renderHeight; level < renderMips; ++level)
        {
            bytes += static_cast<size_t>(w) * h * 4;
            w = w > 1 ? w / 2 : 1;
            h = h > 1 ? h / 2 : 1;
        }
        out->buffer = allocate(bytes);
        // Filling with the low byte of the identifier lets a test tell outputs apart: output 1000
        // gives bytes of 232, output 1001 gives 233.
        std::memset(out->buffer, static_cast<int>(output & 0xFF), bytes);
        out->level0Width = renderWidth;
        out->level0Height = renderHeight;
        out->mipmapCount = renderMips;
        return 0;
    }

private:
    static long long Id(const void* handle) { return reinterpret_cast<long long>(handle); }

    int Record(const std::string& name, std::vector<long long> args)
    {
        // Must come before the failure check: Count then includes the current call, so the first
        // call compares as 1.
        calls.push_back({name, std::move(args)});
        const auto failure = m_Failures.find(name);
        if (failure == m_Failures.end())
            return 0;
        // With nth 2 and code 9, three calls return 0, 9 and 0. With nth 0 all of them return 9.
        if (failure->second.first == 0 || failure->second.first == Count(name))
            return failure->second.second;
        return 0;
    }
    // On failure nothing is allocated and the caller's pointer is left as it was.
    template <class Handle>
    int Make(const std::string& name, std::vector<long long> args, Handle** out)
    {
        const int result = Record(name, std::move(args));
        if (result != 0)
            return result;
        char* handle = new char(0);
        m_Live.insert(handle);
        *out = reinterpret_cast<Handle*>(handle);
        return 0;
    }
    int Free(const std::string& name, void* handle)
    {
        const int result = Record(name, {Id(handle)});
        // The handle goes away even when the release is told to report failure. Erasing first
        // means that null, or a handle already released, is logged but not deleted.
        if (m_Live.erase(handle) != 0)
            delete static_cast<char*>(handle);
        return result;
    }

    // By call name: which call fails (0 for every one), then the code. A second Fail for a name
    // replaces the first.
    std::map<std::string, std::pair<int, int>> m_Failures;
    std::set<void*> m_Live;
    SubstanceLinkerUIDCollision m_Callback = nullptr;
    std::vector<uint8_t> m_Binary;
    uint32_t m_NextOutput = 1000;
    int m_Pushes = 0;
};
