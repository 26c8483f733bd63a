// The race screen of a ridden race as the player draws it, on a screen of
// half the layout's size: the gate start's hint under its bar in full
// white, below the rating of the stop; the mini-map's markers whole at the
// map's right end, where the runners wait at the start; and the speed
// buttons on screen in every frame of their blink before the home
// straight (dimmed in its dark phase), where a pace hint may ask for one.
#include "Tests/Player/Screens/GameScreenFixture.h"

namespace
{
// A rectangle of the 960 x 640 layout on the half-size screen.
struct HalfRect
{
    int left, top, right, bottom;
};
HalfRect Half(int x, int y, int w, int h)
{
    return {x / 2, y / 2, (x + w) / 2, (y + h) / 2};
}

bool NotBlack(const Rgb& c)
{
    return c.r + c.g + c.b > 45;
}
}  // namespace

TEST_F(GameScreenTest, TheRiddenRacesHintButtonsAndMarkersShowWholeAndClearOfEachOther)
{
    const std::string log = m_Files.Path() + "/ridden.txt";
    const std::string gate = m_Files.Path() + "/gate.png", start = m_Files.Path() + "/start.png",
                      later = m_Files.Path() + "/later.png";
    constexpr int kBlinkShots = 10;
    InChild([&] {
        m_ScreenWidth = 480;
        m_ScreenHeight = 320;
        int raceScene = 0, gateShot = 0, startShot = 0, laterShot = 0, blinkShot = 0;
        std::ofstream out(log);
        gScenario = [&](int frame) {
            // The racing horse ridden in the programme's first race.
            if (frame == 1)
                CardForTheFirstRace('3');
            if (raceScene == 0 && FirstFrameWith("MainF") > 0 && RunV::gRacStatus == 6)
                raceScene = frame;
            const auto object = VexelEngine::GameObject::Find(vx::String("MainF"));
            MainF* main = object ? object->GetComponent<MainF>().Get() : nullptr;
            if (raceScene == 0 || main == nullptr || RunV::gRacMode != 1)
                return;
            const int32_t mine = RunV::gRacUserControlHorse;
            // The stop taken, its rating in the visible part of its blink.
            if (gateShot == 0 && RunV::gRacStatus == 6 && main->lGateHitPosX > 0 && main->lHitTragetInterval > 150)
            {
                gateShot = frame;
                QueueScreenshotPath(gate, 1);
            }
            // The runners still in the gate, then all out of it but the
            // leader short of 66 m, where the map's window still stands.
            const float leader = (*RunV::gRacRunHor)[std::max((*RunV::gRacRunSortHor)[1], 1)];
            if (startShot == 0 && RunV::gRacStatus == 8 && leader <= 0)
            {
                startShot = frame;
                QueueScreenshotPath(start, 1);
            }
            if (startShot > 0 && laterShot == 0 && leader > 4000 && leader < 6000)
            {
                laterShot = frame;
                QueueScreenshotPath(later, 1);
            }
            // Frame after frame in the speed buttons' blink, the scene
            // drawn black: only the race screen's pictures show.
            const float d = (*RunV::gRacRunHor)[mine];
            const float E = RunV::gRacControlLFEnd;
            if (RunV::gRacStatus == 8 && d > E - 2500 && d < E - 500 && blinkShot < kBlinkShots)
            {
                if (Vexel::GameObject* go = FindGameObject("Main Camera"))
                    if (Camera* camera = go->QueryComponent<Camera>())
                    {
                        camera->SetCullingMask(0);
                        camera->SetClearFlags(kCameraClearSolidColor);
                        camera->SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
                    }
                QueueScreenshotPath(m_Files.Path() + "/blink" + std::to_string(blinkShot++) + ".png", 1);
                if (blinkShot == kBlinkShots)
                    out << main->lLRClickButtonChangeInterval << "\n";
            }
            if (blinkShot == kBlinkShots && frame > raceScene + 10)
            {
                out << gateShot << " " << startShot << " " << laterShot << "\n";
                out.flush();
                RequestApplicationExit(0);
            }
        };
        // The card's start; the stop pressed during the countdown.
        ASSERT_NO_FATAL_FAILURE(Run(3000, Tap(5, 365, 269) + Tap(150, 400, 225)));
        EXPECT_GT(gateShot, 0) << "the stop was not taken";
        EXPECT_GT(startShot, 0);
        EXPECT_GT(laterShot, 0);
        EXPECT_EQ(blinkShot, kBlinkShots) << "the runner never reached the blink";
    });

    // The hint under the bar, in white, below the rows of the rating.
    ASSERT_TRUE(ReadPNGFileAsRGBA(gate, m_Pixels, m_Width, m_Height));
    const HalfRect hint = Half(272, 262, 250, 30);
    EXPECT_GT(Count(hint.left, hint.top, hint.right, hint.bottom, Bright), 120) << "the hint is not in white";

    // The markers at the map's right end are whole: what differs between
    // the map with the field in the gate and with it 40 m on lies inside
    // the map, over the mark's full width.
    std::vector<uint8_t> first, second;
    int width = 0, height = 0, w2 = 0, h2 = 0;
    ASSERT_TRUE(ReadPNGFileAsRGBA(start, first, width, height));
    ASSERT_TRUE(ReadPNGFileAsRGBA(later, second, w2, h2));
    ASSERT_EQ(width, w2);
    int left = width, right = -1;
    for (int y = 9 / 2; y < 90 / 2; ++y)
        for (int x = 880 / 2; x < width; ++x)
        {
            const size_t i = (size_t(height - 1 - y) * size_t(width) + size_t(x)) * 4;
            if (ColourDistance(&first[i], &second[i]) > 60)
            {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    ASSERT_GE(right, 0) << "no marker at the map's right end";
    EXPECT_LE(right, 957 / 2) << "the markers run past the map's right end";
    EXPECT_LE(left, 938 / 2) << "the markers are cut: " << left << " to " << right;

    // The slow button in every frame of the blink.
    const HalfRect slow = Half(70, 350, 195, 195);
    for (int k = 0; k < kBlinkShots; ++k)
    {
        ASSERT_TRUE(
            ReadPNGFileAsRGBA(m_Files.Path() + "/blink" + std::to_string(k) + ".png", m_Pixels, m_Width, m_Height));
        EXPECT_GT(Count(slow.left, slow.top, slow.right, slow.bottom, NotBlack), 2000) << "frame " << k;
    }
}
