// Test support for awake order: a log of every AwakeFromLoad call of the
// recording test classes (instance id, class id, mode, in call order), and
// a macro that declares such a class over any base. Awake calls happen on
// the main thread; the log takes a lock anyway so that a fault that awakes
// from another thread shows up as a wrong log, not as a data race.
#pragma once

#include <mutex>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"

struct AwakeCall
{
    int instanceID;
    int classID;
    AwakeFromLoadMode mode;
};

class AwakeLog
{
public:
    static void Record(const Object& object, AwakeFromLoadMode mode)
    {
        std::lock_guard<std::mutex> lock(Mutex());
        Calls().push_back({object.GetInstanceID(), object.GetClassID(), mode});
    }
    static std::vector<AwakeCall> Get()
    {
        std::lock_guard<std::mutex> lock(Mutex());
        return Calls();
    }
    static std::vector<int> InstanceIDs()
    {
        std::vector<int> ids;
        for (const AwakeCall& call : Get())
            ids.push_back(call.instanceID);
        return ids;
    }
    static void Clear()
    {
        std::lock_guard<std::mutex> lock(Mutex());
        Calls().clear();
    }

private:
    static std::vector<AwakeCall>& Calls()
    {
        static std::vector<AwakeCall> calls;
        return calls;
    }
    static std::mutex& Mutex()
    {
        static std::mutex mutex;
        return mutex;
    }
};

#define VX_TEST_AWAKE_RECORDING_CLASS(Name, Base, classID)                                  \
    class Name : public Base                                                                \
    {                                                                                       \
        VX_DECLARE_OBJECT(Name, Base, classID, false)                                       \
    public:                                                                                 \
        Name(MemLabelId label, ObjectCreationMode mode) : Base(label, mode) {}              \
        void AwakeFromLoad(AwakeFromLoadMode mode) override                                 \
        {                                                                                   \
            Base::AwakeFromLoad(mode);                                                      \
            AwakeLog::Record(*this, mode);                                                  \
        }                                                                                   \
    };
