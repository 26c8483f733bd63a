// Helpers for the race tests: a fixture with a fresh race record, the
// computer tables loaded, English texts and a random source that counts its
// draws (and can play back given values), plus small builders of runners
// placed on the course.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Game/ComHorseF.h"
#include "Game/HorseInfoF.h"
#include "Game/PubF.h"
#include "Game/RunF.h"
#include "Game/RunV.h"
#include "Tests/Game/GameTestSupport.h"

class RaceTest : public GameTest
{
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        RunV::ClassInit();
        ComHorseF::ClassInit();
        ComHorseF::LoadAll();
        PubF::gLang = 1;
        HorseInfoF::ChangeLang();
        CountDraws(0.5f);
    }
    void TearDown() override
    {
        RunV::ClassInit();
        PubF::gLang = 0;
        GameTest::TearDown();
    }

    // Eight computer runners alike, fit for 1200 metres, each in its own
    // stand.
    static void ComputerFieldOfEight()
    {
        for (int32_t g = 1; g <= 8; ++g)
        {
            (*RunV::gRacRunStandNo)[g] = g;
            (*RunV::gRacComputerControl)[g] = true;
            (*RunV::gRacHORMaxSpeed)[g] = 980;
            (*RunV::gRacHORDistance)[g] = 1200;
            (*RunV::gRacRunTopPower)[g] = 350;
            (*RunV::gRacHORMaxPower)[g] = 135000;
            (*RunV::gRacHORRunningMethod)[g] = 2;
            (*RunV::gRacHORBRunningMethod)[g] = "2";
            (*RunV::gRacHORRMPos)[g] = 3;
        }
    }

    // Every draw returns value and is counted in draws().
    void CountDraws(float value)
    {
        auto counter = m_Draws;
        *counter = 0;
        GetGameEngine().randomValue = [counter, value] {
            ++*counter;
            return value;
        };
    }
    // Draws return the given values in order (then 0.5), counted.
    void PlayDraws(std::deque<float> values)
    {
        auto counter = m_Draws;
        *counter = 0;
        auto queue = std::make_shared<std::deque<float>>(std::move(values));
        GetGameEngine().randomValue = [counter, queue] {
            ++*counter;
            if (queue->empty())
                return 0.5f;
            const float value = queue->front();
            queue->pop_front();
            return value;
        };
    }
    int draws() const { return *m_Draws; }

    // A race of distance metres on surface land with its course marks.
    static void Course(float distance, int32_t land)
    {
        RunV::gRacDistance = distance;
        RunV::gRacLand = land;
        RunF::PrepareDistance();
    }
    // Puts runner n at (hor, ver) with a speed.
    static void Place(int32_t n, float hor, float ver, float speed = 900.0f)
    {
        (*RunV::gRacRunHor)[n] = hor;
        (*RunV::gRacRunVer)[n] = ver;
        (*RunV::gRacRunCurSpeed)[n] = speed;
    }
    // Moves every runner far away from the course area under test.
    static void ClearField()
    {
        for (int32_t n = 1; n <= 8; ++n)
            Place(n, -100000.0f * float(n), 2000.0f, 0.0f);
    }

private:
    std::shared_ptr<int> m_Draws = std::make_shared<int>(0);
};

inline std::string U8Text(const vx::String& text) { return text.ToUTF8(); }

// The running order of a field of n by plain bubbles from gate order, a
// swap only for a strictly smaller key ahead: what the race's sort of the
// running order must give.
inline std::vector<int32_t> BubbledOrder(const std::vector<float>& key, int32_t n = 8)
{
    std::vector<int32_t> order(size_t(n) + 1);
    for (int32_t k = 0; k <= n; ++k)
        order[size_t(k)] = k;
    for (int32_t pass = 1; pass <= n; ++pass)
        for (int32_t j = 1; j <= n - pass; ++j)
            if (key[size_t(order[size_t(j)])] < key[size_t(order[size_t(j + 1)])])
                std::swap(order[size_t(j)], order[size_t(j + 1)]);
    return order;
}
