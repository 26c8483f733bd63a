// The race scene's runners once it has started: every horse and rider plays
// each clip of the race's tables once, the shadows lie flat. Compiled on
// its own: the engine's animation headers must be read before the script
// API's classes of the same names are declared.
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationState.h"
#include "Tests/Player/Screens/GameScreenFixture.h"

#include <tuple>

// Once the race scene has started, every runner's horse and rider play each
// clip of their tables once (the race fades to the next clip itself), the
// tables naming the clips from action 1 on; the shadows lie flat under
// their horses.
TEST_F(GameScreenTest, EveryRunnersClipsPlayOnceFromTheTablesTheRaceFills)
{
    const std::string log = m_Files.Path() + "/clips.txt";
    InChild([&] {
        m_ScreenWidth = 240;
        m_ScreenHeight = 160;
        int raceScene = 0;
        std::ofstream out(log);
        gScenario = [&](int frame) {
            if (frame == 1)
                CardForAWatchedRace(0, 1200.0f, '3');
            if (raceScene == 0 && FirstFrameWith("MainF") > 0 && RunV::gRacStatus == 6)
                raceScene = frame;
            if (raceScene == 0 || frame != raceScene + 2)
                return;
            const auto& horseTable = *RunV::gRunHorseAction;
            const auto& riderTable = *RunV::gRunJockeyAction;
            out << horseTable[11].ToUTF8() << " " << riderTable[17].ToUTF8() << "\n";
            int once = 0, other = 0, missing = 0;
            for (int32_t g = 1; g <= RunV::gNoofRacingHorse; ++g)
            {
                for (const auto& [stem, table, count] :
                     {std::tuple{"Horse_Model", &horseTable, 11}, std::tuple{"Ridder_Model", &riderTable, 17}})
                {
                    Vexel::GameObject* go = FindGameObject(stem + std::to_string(g));
                    ::Animation* animation = go != nullptr ? go->QueryComponent<::Animation>() : nullptr;
                    for (int32_t i = 1; i <= count; ++i)
                    {
                        AnimationState* state = animation ? animation->GetState((*table)[i].ToUTF8()) : nullptr;
                        if (state == nullptr)
                            ++missing;
                        else
                            (state->GetWrapMode() == 1 ? once : other) += 1;
                    }
                }
                if (Vexel::GameObject* shadow = FindGameObject("HorseShadow" + std::to_string(g)))
                {
                    const Vector3f scale = shadow->QueryComponent<Transform>()->GetLocalScale();
                    out << "shadow " << scale.x << " " << scale.y << " " << scale.z << "\n";
                }
            }
            out << once << " " << other << " " << missing << "\n";
            out.flush();
            RequestApplicationExit(0);
        };
        ASSERT_NO_FATAL_FAILURE(Run(400, Tap(5, 182, 134)));
        ASSERT_GT(raceScene, 0) << "the race scene did not start";
    });
    std::ifstream in(log);
    std::string horseLast, riderLast;
    in >> horseLast >> riderLast;
    EXPECT_EQ(horseLast, "HRStandE");
    EXPECT_EQ(riderLast, "RdStandE");
    std::string word;
    int shadows = 0;
    float x = 0, y = 0, z = 0;
    while (in >> word && word == "shadow" && in >> x >> y >> z)
    {
        ++shadows;
        EXPECT_FLOAT_EQ(0.13f, x);
        EXPECT_FLOAT_EQ(1.0f, y);
        EXPECT_FLOAT_EQ(0.6f, z);
    }
    EXPECT_EQ(shadows, 8);
    // The last word read is the count of clips played once.
    const int once = std::stoi(word);
    int other = -1, missing = -1;
    in >> other >> missing;
    EXPECT_EQ(once, 8 * (11 + 17));
    EXPECT_EQ(other, 0);
    EXPECT_EQ(missing, 0);
}
