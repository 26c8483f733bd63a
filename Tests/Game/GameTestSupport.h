// Test helpers for the game's common services: a fixture that restores the
// engine table and the shared random seed, and a random source that plays
// back given values. The engine's native functions are registered once per
// test program, as at start-up, since the table's defaults call them.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>

#include "Game/GameEngine.h"
#include "Game/PubF.h"
#include "Tests/ScriptAPI/VexelEngine/ServiceTestSupport.h"

// UTF-8 of a script string, for readable assertions.
inline std::string U8(const vx::String& text) { return text.ToUTF8(); }

class GameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetGameEngine();
        PubF::gRndSeed = "";
    }
    void TearDown() override
    {
        ResetGameEngine();
        PubF::gRndSeed = "";
    }

    // Makes Random.value return these values in order (then fail the test).
    void PlayRandomValues(std::deque<float> values)
    {
        auto queue = std::make_shared<std::deque<float>>(std::move(values));
        GetGameEngine().randomValue = [queue] {
            if (queue->empty())
            {
                ADD_FAILURE() << "more random draws than planned";
                return 0.0f;
            }
            const float value = queue->front();
            queue->pop_front();
            return value;
        };
    }

    // A digit seed of the given length whose digits repeat pattern.
    static vx::String DigitSeed(size_t length, const std::string& pattern = "1234567890")
    {
        std::string seed;
        while (seed.size() < length)
            seed += pattern[seed.size() % pattern.size()];
        return seed;
    }
};
