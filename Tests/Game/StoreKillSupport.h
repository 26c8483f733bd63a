// Test helper for a save sequence killed half-way: the engine's store
// wrapped so that its N-th write (a record set, a key removed or the commit)
// ends the process, keeping what reached the disk (the store reaches it only
// at its commit) for the next start, with the random source a seeded stream
// so that every life draws, and so writes, the same sequence.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "Tests/Game/DataStoreTestSupport.h"

namespace storekill
{
// The process's end at a write. Not a std::exception: nothing on the way up
// (the save sequence, the store, a record reader) may catch it and go on.
struct ProcessKilled
{
};

struct Kill
{
    bool armed = false;
    int writes = 0;
    int at = 0;
    std::map<std::u16string, std::u16string> disk;
    std::mt19937 stream;

    // A new life from an empty store, to be killed at the write killAt
    // (0: never) once armed.
    void Begin(int killAt, uint32_t seed)
    {
        stream.seed(seed);
        armed = false;
        writes = 0;
        at = killAt;
        disk.clear();
    }
};

// Wraps the writes of the store that prefs already serves, and takes over
// the random source.
inline void Install(const std::shared_ptr<Kill>& kill, FakeEnginePrefs& prefs, GameEngine& engine)
{
    const auto write = [kill] {
        if (kill->armed && ++kill->writes == kill->at)
            throw ProcessKilled();
    };
    auto set = engine.prefsSetString;
    engine.prefsSetString = [write, set](const vx::String& key, const vx::String& value) {
        write();
        set(key, value);
    };
    auto remove = engine.prefsDeleteKey;
    engine.prefsDeleteKey = [write, remove](const vx::String& key) {
        write();
        remove(key);
    };
    auto save = engine.prefsSave;
    FakeEnginePrefs* store = &prefs;
    engine.prefsSave = [kill, write, save, store] {
        write();
        save();
        kill->disk = store->entries;
    };
    engine.randomValue = [kill] { return std::uniform_real_distribution<float>(0.0f, 1.0f)(kill->stream); };
}
}  // namespace storekill
