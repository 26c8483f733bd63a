// The player in a window against the headless player: the same runners,
// screens that follow the window's size, and the window's contact sheet.
#include "Tests/Player/Screens/GameScreenFixture.h"

// ---- The player in a window, against the headless player ----------------

// The window host and the headless host draw the same game: a race watched
// from the card, started by a tap on the card's START at the default
// 1136 x 640, at both display levels, on the game's clock of a thirtieth
// of a second a frame. At a frame at the gate and one in the running,
// each picture is taken twice: as it is, and on the next frame with the
// clock held and the runners hidden. What differs between the two is what
// each runner covers; in the window every runner covers what it covers
// headless, and the two hosts' pictures agree over the runners' boxes.
double gWindowClock = 0;
double WindowClock() { return gWindowClock; }

class WindowPlayTest : public GameScreenTest
{
protected:
    struct Box
    {
        int left = 0, top = 0, right = 0, bottom = 0;
        bool Empty() const { return right <= left || bottom <= top; }
    };
    struct Shot
    {
        std::string path, hiddenPath;
        std::vector<Box> runners;  // gates 1 to 8
    };

    // The screen box of the horse and rider of gate g (y from the top).
    static Box RunnerBox(int32_t g, int width, int height)
    {
        Box box{width, height, 0, 0};
        Vexel::GameObject* cameraObject = FindGameObject("Main Camera");
        Camera* camera = cameraObject != nullptr ? cameraObject->QueryComponent<Camera>() : nullptr;
        if (camera == nullptr)
            return Box();
        for (const std::string& name : {"Horse" + std::to_string(g), "Ridder" + std::to_string(g)})
        {
            Vexel::GameObject* go = FindGameObject(name);
            Renderer* renderer = go != nullptr ? go->QueryComponent<Renderer>() : nullptr;
            if (renderer == nullptr)
                continue;
            Vector3f corners[8];
            renderer->GetWorldAABB().GetVertices(corners);
            for (const Vector3f& corner : corners)
            {
                bool ok = false;
                const Vector3f p = camera->WorldToScreenPoint(corner, &ok);
                if (!ok || p.z <= 0)
                    return Box();
                box.left = std::min(box.left, int(p.x));
                box.right = std::max(box.right, int(p.x) + 1);
                box.top = std::min(box.top, height - 1 - int(p.y));
                box.bottom = std::max(box.bottom, height - int(p.y));
            }
        }
        box.left = std::max(box.left, 0);
        box.top = std::max(box.top, 0);
        box.right = std::min(box.right, width);
        box.bottom = std::min(box.bottom, height);
        return box;
    }

    static void ShowRunners(bool shown)
    {
        for (int32_t g = 1; g <= 8; ++g)
            for (const std::string& name : {"Horse" + std::to_string(g), "Ridder" + std::to_string(g)})
                if (Vexel::GameObject* go = FindGameObject(name))
                    if (Renderer* renderer = go->QueryComponent<Renderer>())
                        renderer->SetEnabled(shown);
    }

    // One watched race in a child process on the given host; its pictures
    // in folder, the runners' boxes in the file boxes.
    void WatchOnce(bool window, int displayLevel, const std::string& folder, const std::string& boxes)
    {
        InChild([&] {
            m_BatchMode = !window;
            m_ScreenWidth = 1136;
            m_ScreenHeight = 640;
            SetTimeSinceStartupFunction(&WindowClock);
            int raceScene = 0, held = 0;
            std::ofstream out(boxes);
            gScenario = [&](int frame) {
                if (held == 0)
                    gWindowClock = frame / 30.0;
                if (frame == 1)
                    CardForAWatchedRace(3, 0, '5');
                if (raceScene == 0 && FirstFrameWith("MainF") > 0 && RunV::gRacStatus == 6)
                    raceScene = frame;
                // The run's first screen sets the device's level up; the
                // level given stands for the player's choice from then on.
                if (raceScene == 0)
                {
                    PubF::gDisplayLevel = displayLevel;
                    return;
                }
                for (int at : {raceScene + 40, raceScene + 200})
                {
                    if (frame == at)
                    {
                        const std::string name = folder + "/shot-" + std::to_string(at - raceScene);
                        QueueScreenshotPath(name + ".png", 1);
                        out << name;
                        for (int32_t g = 1; g <= 8; ++g)
                        {
                            const Box b = RunnerBox(g, m_ScreenWidth, m_ScreenHeight);
                            out << " " << b.left << " " << b.top << " " << b.right << " " << b.bottom;
                        }
                        out << "\n";
                        // The next frame: the clock held, the runners hidden.
                        held = frame;
                    }
                    else if (frame == at + 1)
                    {
                        ShowRunners(false);
                        QueueScreenshotPath(folder + "/shot-" + std::to_string(at - raceScene) + "-hidden.png", 1);
                    }
                    else if (frame == at + 2)
                    {
                        ShowRunners(true);
                        held = 0;
                    }
                }
            };
            // The card's START in the 1136 x 640 layout.
            ASSERT_NO_FATAL_FAILURE(Run(300, Tap(5, 862, 537)));
            EXPECT_GT(raceScene, 0) << "the card's start did not load the race";
            EXPECT_EQ(m_Host, window ? "window" : "headless");
        });
    }

    static std::vector<Shot> ReadShots(const std::string& boxes)
    {
        std::vector<Shot> shots;
        std::istringstream in(ReadWholeFile(boxes));
        for (std::string line; std::getline(in, line);)
        {
            std::istringstream fields(line);
            Shot shot;
            fields >> shot.path;
            shot.hiddenPath = shot.path + "-hidden.png";
            shot.path += ".png";
            for (int g = 0; g < 8; ++g)
            {
                Box b;
                fields >> b.left >> b.top >> b.right >> b.bottom;
                shot.runners.push_back(b);
            }
            shots.push_back(shot);
        }
        return shots;
    }

    struct Picture
    {
        std::vector<uint8_t> pixels;
        int width = 0, height = 0;
        bool Read(const std::string& path) { return ReadPNGFileAsRGBA(path, pixels, width, height); }
        const uint8_t* At(int x, int y) const { return &pixels[(size_t(height - 1 - y) * size_t(width) + size_t(x)) * 4]; }
    };

    static int Difference(const uint8_t* a, const uint8_t* b)
    {
        return std::abs(int(a[0]) - int(b[0])) + std::abs(int(a[1]) - int(b[1])) + std::abs(int(a[2]) - int(b[2]));
    }

    // The pixels of the box that the runners make: those that differ from
    // the picture without them.
    static int Covered(const Picture& shown, const Picture& hidden, const Box& box)
    {
        int covered = 0;
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x)
                covered += Difference(shown.At(x, y), hidden.At(x, y)) > 30 ? 1 : 0;
        return covered;
    }

    void CompareHosts(int displayLevel)
    {
        ScopedTempFolder headlessFolder, windowFolder;
        const std::string headlessBoxes = m_Files.Path() + "/headless.txt", windowBoxes = m_Files.Path() + "/window.txt";
        WatchOnce(false, displayLevel, headlessFolder.Path(), headlessBoxes);
        WatchOnce(true, displayLevel, windowFolder.Path(), windowBoxes);
        const std::vector<Shot> headless = ReadShots(headlessBoxes), window = ReadShots(windowBoxes);
        ASSERT_EQ(headless.size(), 2u);
        ASSERT_EQ(window.size(), 2u);
        int runnersSeen = 0;
        for (size_t k = 0; k < headless.size(); ++k)
        {
            SCOPED_TRACE(headless[k].path);
            Picture hShown, hHidden, wShown, wHidden;
            ASSERT_TRUE(hShown.Read(headless[k].path) && hHidden.Read(headless[k].hiddenPath));
            ASSERT_TRUE(wShown.Read(window[k].path) && wHidden.Read(window[k].hiddenPath));
            ASSERT_EQ(hShown.width, 1136);
            ASSERT_EQ(wShown.width, 1136);
            // The window's pictures stay beside the other screens' pictures.
            std::filesystem::copy_file(window[k].path,
                                       "screen-window-level" + std::to_string(displayLevel) + "-" + std::to_string(k) + ".png",
                                       std::filesystem::copy_options::overwrite_existing);
            long differenceSum = 0, boxPixels = 0;
            for (int g = 0; g < 8; ++g)
            {
                const Box& box = headless[k].runners[size_t(g)];
                const Box& windowBox = window[k].runners[size_t(g)];
                EXPECT_EQ(box.left, windowBox.left) << "gate " << g + 1 << ": the hosts ran another race";
                if (box.Empty())
                    continue;
                const int headlessCover = Covered(hShown, hHidden, box);
                const int windowCover = Covered(wShown, wHidden, box);
                if (headlessCover < 100)
                    continue;  // hidden behind another runner, or far away
                ++runnersSeen;
                EXPECT_GE(windowCover, headlessCover * 9 / 10) << "gate " << g + 1 << " is missing in the window";
                for (int y = box.top; y < box.bottom; ++y)
                    for (int x = box.left; x < box.right; ++x, ++boxPixels)
                        differenceSum += Difference(hShown.At(x, y), wShown.At(x, y));
            }
            if (boxPixels > 0)
            {
                EXPECT_LT(double(differenceSum) / double(boxPixels), 6.0) << "the hosts' pictures differ over the runners";
            }
        }
        EXPECT_GE(runnersSeen, 6) << "the runners were not in the pictures";
    }
};

// In the window: the stable's horse moves between two pictures two
// seconds apart, and a watched race skipped to its last 400 m ends on the
// result board, whose close button is drawn and leads to the stable.
TEST_F(WindowPlayTest, WindowTheStableHorseMovesAndTheResultBoardClosesOnItsButton)
{
    m_BatchMode = false;
    m_ScreenWidth = 1136;
    m_ScreenHeight = 640;
    SetTimeSinceStartupFunction(&WindowClock);
    EXPECT_GT(StableHorseChangedPixels([](int frame) { gWindowClock = frame / 30.0; }), 200)
        << "the stable horse stood still in the window";

    const std::string board = m_Files.Path() + "/board.png", log = m_Files.Path() + "/board.txt";
    InChild([&] {
        m_BatchMode = false;
        m_ScreenWidth = 1136;
        m_ScreenHeight = 640;
        SetTimeSinceStartupFunction(&WindowClock);
        int raceScene = 0, running = 0, result = 0, stable = 0;
        float skippedTo = 0, lastStretch = 0;
        gScenario = [&](int frame) {
            gWindowClock = frame / 30.0;
            if (frame == 1)
            {
                CardForAWatchedRace(1, 0, '5');
            }
            if (raceScene == 0 && FirstFrameWith("MainF") > 0 && RunV::gRacStatus == 6)
                raceScene = frame;
            // LAST 400M once the field runs (the button shows from the
            // leader's first metre), in the 1136 x 640 layout.
            const float leader = raceScene > 0 ? (*RunV::gRacRunHor)[(*RunV::gRacRunSortHor)[1]] : 0.0f;
            if (raceScene > 0 && running == 0 && RunV::gRacStatus == 8 && leader > 0)
                running = frame;
            if (running > 0 && frame == running + 10)
                HostInput::PointerPress(0, Vector2f(1035, 41));
            if (running > 0 && frame == running + 11)
                HostInput::PointerRelease(0, Vector2f(1035, 41));
            if (running > 0 && frame == running + 13)
            {
                skippedTo = leader;
                lastStretch = (*RunV::gRacLastDistance)[4];
            }
            // No server here: the result's request ends as a lost reply would.
            if (DataProcF::gShowConnectBar && DataProcF::gConnectType == vx::String("D02") && result == 0)
                result = frame;
            DataProcF::gShowConnectBar = false;
            if (result > 0 && frame == result + 30)
                QueueScreenshotPath(board, 1);
            // The board's close button, in the 1136 x 640 layout.
            if (result > 0 && frame == result + 40)
                HostInput::PointerPress(0, Vector2f(1050, 51));
            if (result > 0 && frame == result + 41)
                HostInput::PointerRelease(0, Vector2f(1050, 51));
            if (result > 0 && stable == 0 && frame > result + 41 && VexelEngine::GameObject::Find(vx::String("HorseInfoF")))
                stable = frame;
            if (stable > 0 && frame == stable + 1)
                RequestApplicationExit(0);
        };
        // The card's START in the 1136 x 640 layout.
        ASSERT_NO_FATAL_FAILURE(Run(2400, Tap(5, 862, 537)));
        std::ofstream(log) << raceScene << " " << result << " " << stable << " " << skippedTo << " " << lastStretch
                           << "\n";
    });
    int raceScene = 0, result = 0, stable = 0;
    float skippedTo = 0, lastStretch = 0;
    std::istringstream(ReadWholeFile(log)) >> raceScene >> result >> stable >> skippedTo >> lastStretch;
    ASSERT_GT(raceScene, 0) << "the card's start did not load the race";
    EXPECT_GT(lastStretch, 0.0f);
    EXPECT_GE(skippedTo, lastStretch) << "LAST 400M did not skip the field to the last 400 m";
    ASSERT_GT(result, raceScene) << "the race did not reach its result board";
    EXPECT_GT(stable, result + 41) << "the close button did not lead to the stable";
    Picture shot;
    ASSERT_TRUE(shot.Read(board));
    std::filesystem::copy_file(board, "screen-window-result.png", std::filesystem::copy_options::overwrite_existing);
    int red = 0;
    for (int y = 10; y < 90; ++y)
        for (int x = 985; x < 1120; ++x)
        {
            const uint8_t* p = shot.At(x, y);
            red += p[0] > 150 && p[1] < 110 && p[2] < 110 ? 1 : 0;
        }
    EXPECT_GT(red, 135 * 80 / 4) << "no close button on the result board";
}

// A window made narrower while a screen shows: its buttons are laid out
// again for the new size, so BACK is taken where it is now drawn (the game
// lays its buttons out once per screen start, for a phone's screen).
TEST_F(WindowPlayTest, WindowAScreensButtonsFollowTheWindowsNewSize)
{
    const std::string log = m_Files.Path() + "/resized.txt";
    InChild([&] {
        m_BatchMode = false;
        m_ScreenWidth = 1136;
        m_ScreenHeight = 640;
        SetTimeSinceStartupFunction(&WindowClock);
        int width = 0, stable = 0;
        gScenario = [&](int frame) {
            gWindowClock = frame / 30.0;
            if (frame == 1)
                Load("RaceList");
            if (frame == 20)
                SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), 1000, 640);
            if (frame == 35)
                width = VexelEngine::Screen::width();
            if (stable == 0 && frame > 40 && VexelEngine::GameObject::Find(vx::String("HorseInfoF")))
                stable = frame;
        };
        // BACK, (860, 20, 96, 60) in the layout, where a 1000 point wide
        // screen draws it; the 1136 point wide layout had it further right.
        ASSERT_NO_FATAL_FAILURE(Run(80, Tap(40, 946, 50)));
        std::ofstream(log) << width << " " << stable << "\n";
    });
    int width = 0, stable = 0;
    std::istringstream(ReadWholeFile(log)) >> width >> stable;
    ASSERT_EQ(width, 1000) << "the window did not take its new size";
    EXPECT_GT(stable, 40) << "BACK was not taken where the narrower window draws it";
}

// Every screen in a window at the default 1136 x 640, on one sheet
// (contact-sheet-window.png) to look over.
TEST_F(WindowPlayTest, WindowAContactSheetOfEveryScreenAtTheDefaultSize)
{
    m_BatchMode = false;
    m_ScreenWidth = 1136;
    m_ScreenHeight = 640;
    // The game's clock runs at thirty frames a second, as the headless
    // player's does: the taps come when the stable takes them.
    SetTimeSinceStartupFunction(&WindowClock);
    // TRAIN and EQUIP in the 1136 x 640 layout.
    MakeContactSheet("contact-sheet-window.png", Tap(55, 938, 231) + Tap(90, 938, 323), {1},
                     [](int frame) { gWindowClock = frame / 30.0; });
}

TEST_F(WindowPlayTest, WindowRunnersAreDrawnAsTheHeadlessPlayerDrawsThemAtTheHighDisplayLevel) { CompareHosts(1); }
TEST_F(WindowPlayTest, WindowRunnersAreDrawnAsTheHeadlessPlayerDrawsThemAtTheLowDisplayLevel) { CompareHosts(0); }
