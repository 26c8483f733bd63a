// The race scene from the card: the display level's far scenery, a
// watched race following the field to the finish, the watching camera
// seeing the leader past the racecourse's buildings and trees, the runners
// in their stalls of the gate in the opening shots, and the finish camera's
// view clear of the course's loose scenery.
#include "Tests/Player/Screens/GameScreenFixture.h"

#include "Runtime/GfxDevice/opengles/GLESDispatch.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Scripting/ScriptingArgumentWrappers.h"
#include "ScriptAPI/VexelEngine/Camera.h"
#include "ScriptAPI/VexelEngine/Texture.h"

namespace
{
// Every runner's horse, rider and shadow drawn or not.
void RaceSceneShowRunners(bool shown)
{
    for (int32_t g = 1; g <= RunV::gNoofRacingHorse; ++g)
        for (const char* stem : {"Horse_Model", "Ridder_Model", "HorseShadow"})
            ShowRenderers(FindGameObject(stem + std::to_string(g)), shown);
}

// The pixels in which two pictures of one size differ (rows bottom first),
// from the row top down: true where they do.
std::vector<bool> RaceScenePixelsThatDiffer(const std::string& a, const std::string& b, int& width, int& height,
                                            int top = 0)
{
    std::vector<uint8_t> first, second;
    int w2 = 0, h2 = 0;
    if (!ReadPNGFileAsRGBA(a, first, width, height) || !ReadPNGFileAsRGBA(b, second, w2, h2) || width != w2 ||
        height != h2)
    {
        ADD_FAILURE() << "the pictures " << a << " and " << b;
        width = height = 0;
        return {};
    }
    std::vector<bool> differ(size_t(width) * size_t(height), false);
    for (int y = top; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const size_t i = (size_t(height - 1 - y) * size_t(width) + size_t(x)) * 4;
            differ[size_t(y) * size_t(width) + size_t(x)] =
                std::abs(int(first[i]) - int(second[i])) + std::abs(int(first[i + 1]) - int(second[i + 1])) +
                    std::abs(int(first[i + 2]) - int(second[i + 2])) > 40;
        }
    return differ;
}

TEST_F(GameScreenTest, TheLowDisplayLevelHidesTheFarSceneryAndTheHighLevelShowsIt)
{
    static const char* const kFar[] = {"BGTree",        "SPBuilding",       "OutsideBdg_Brown", "OutsideBgd_White",
                                       "OutsideBoardA", "RotateHighLugger", "SHighLugger"};
    for (const int32_t level : {0, 1})
    {
        SCOPED_TRACE(testing::Message() << "display level " << level);
        InChild([&] {
            m_ScreenWidth = 480;
            m_ScreenHeight = 320;
            int raceScene = 0, far = 0, hidden = 0, wrong = 0;
            gScenario = [&](int frame) {
                if (frame == 1)
                    CardForTheFirstRace();
                if (raceScene == 0 && FirstFrameWith("MainF") > 0 && RunV::gRacStatus == 6)
                    raceScene = frame;
                // The run's first screen (the card) sets the device's level
                // up; the level given stands for the player's choice.
                if (raceScene == 0)
                    PubF::gDisplayLevel = level;
                if (raceScene == 0 || frame != raceScene + 3)
                    return;
                Vexel::GameObject* building = FindGameObject("PlayGround_HK_SaiTin_Building");
                ASSERT_NE(building, nullptr);
                const Transform& group = *building->QueryComponent<Transform>();
                const Vector3f camera(RunV::gMainCamPos.x, RunV::gMainCamPos.y, RunV::gMainCamPos.z);
                for (int i = 0; i < group.GetChildrenCount(); ++i)
                {
                    Vexel::GameObject& go = group.GetChild(i)->GetGameObject();
                    const std::string name = go.GetName();
                    bool isFar = false;
                    for (const char* stem : kFar)
                        isFar = isFar || name.rfind(stem, 0) == 0;
                    Renderer* renderer = go.QueryComponent<Renderer>();
                    if (!isFar || renderer == nullptr)
                        continue;
                    ++far;
                    hidden += renderer->GetEnabled() ? 0 : 1;
                    // The camera moves in the frame: at about 250 m either
                    // state is the rule's.
                    const float d = Magnitude(group.GetChild(i)->GetPosition() - camera);
                    const bool shown = level != 0 || d < 245;
                    if (std::fabs(d - 250) > 5 && renderer->GetEnabled() != shown)
                    {
                        ++wrong;
                        ADD_FAILURE() << name << " at " << d << " m is " << (renderer->GetEnabled() ? "shown" : "hidden");
                    }
                }
            };
            // The card's start, on a screen of half the layout's size.
            ASSERT_NO_FATAL_FAILURE(Run(24, Tap(5, 365, 269)));
            ASSERT_GT(raceScene, 0) << "the race scene did not start";
            EXPECT_GT(far, 60);
            EXPECT_EQ(wrong, 0);
            if (level == 0)
                EXPECT_GT(hidden, far / 2);
            else
                EXPECT_EQ(hidden, 0);
        });
    }
}
}  // namespace


// A race watched with a hired jockey: the gate, the field round the first
// bend, down the straight and at the finish, each frame kept as a picture;
// the runners placed on the course in lanes of their own, galloping, and
// the camera with the field.
TEST_F(GameScreenTest, AWatchedRaceFollowsTheFieldRoundTheBendToTheFinish)
{
    struct Seen
    {
        std::string shot;
        float leaderX = 0, spreadZ = 0, cameraToLeader = 0;
        bool galloping = false;
    };
    const std::string log = m_Files.Path() + "/watched.txt";
    InChild([&] {
        m_ScreenWidth = 480;
        m_ScreenHeight = 320;
        int raceScene = 0, finished = 0;
        std::vector<Seen> seen;
        std::set<std::string> taken;
        gScenario = [&](int frame) {
            if (frame == 1)
            {
                // The first turf race of 1200 m: from the back straight round
                // the near bend.
                CardForAWatchedRace(0, 1200.0f, '3');
            }
            if (raceScene == 0 && FirstFrameWith("MainF") > 0 && RunV::gRacStatus == 6)
                raceScene = frame;
            if (raceScene == 0)
                return;
            // The finish's picture is written by the frame after it is
            // asked for: the rest of the race has nothing more to show.
            if (finished > 0 && frame == finished + 3)
                RequestApplicationExit(0);
            const float leader = (*RunV::gRacRunHor)[(*RunV::gRacRunSortHor)[1]];
            const char* shot = nullptr;
            if (frame == raceScene + 40)
                shot = "gate";
            else if (RunV::gRacMode == 1 && RunV::gRacStatus == 8 && leader > 45000 && !taken.count("bend"))
                shot = "bend";
            else if (RunV::gRacMode == 1 && RunV::gRacStatus == 8 && leader > 95000 && !taken.count("straight"))
                shot = "straight";
            else if (RunV::gRacMode == 1 && RunV::gRacStatus == 8 && leader > 119500 && !taken.count("finish"))
                shot = "finish";
            if (shot == nullptr || taken.count(shot))
                return;
            taken.insert(shot);
            if (std::string(shot) == "finish")
                finished = frame;
            QueueScreenshotPath(std::string("screen-watched-") + shot + ".png", 1);
            Seen s;
            s.shot = shot;
            float minZ = 1e9f, maxZ = -1e9f;
            VexelEngine::Vector3 front;
            for (int32_t g = 1; g <= RunV::gNoofRacingHorse; ++g)
                if (auto horse = VexelEngine::GameObject::Find(vx::String("Horse_Model" + std::to_string(g))))
                {
                    const VexelEngine::Vector3 p = horse->get_transform()->get_position();
                    minZ = std::min(minZ, p.z);
                    maxZ = std::max(maxZ, p.z);
                    // The leader (before the field is sorted, gate 1).
                    const int32_t first = std::max((*RunV::gRacRunSortHor)[1], 1);
                    if (g == first)
                    {
                        front = p;
                        // One of the running clips (the pace picks which).
                        auto animation = vx::RefCast<VexelEngine::AnimationComponent>(horse->get_animation());
                        for (const char* clip : {"HRRunSp01", "HRAddSp02", "HRBigAddSp03", "HRTurnLASp01", "HRTurnLBSp01",
                                                 "HRTurnRASp01", "HRTurnRBSp01"})
                            s.galloping = s.galloping || (animation && animation->IsPlaying(vx::String(clip)));
                    }
                }
            s.leaderX = front.x;
            s.spreadZ = maxZ - minZ;
            if (auto camera = VexelEngine::GameObject::Find(vx::String("Main Camera")))
                s.cameraToLeader = VexelEngine::Vector3::Distance(camera->get_transform()->get_position(), front);
            seen.push_back(s);
        };
        // The card's start, on a screen of half the layout's size.
        ASSERT_NO_FATAL_FAILURE(Run(2600, Tap(5, 365, 269)));
        std::ofstream out(log);
        for (const Seen& s : seen)
            out << s.shot << " " << s.leaderX << " " << s.spreadZ << " " << s.cameraToLeader << " " << s.galloping << "\n";
    });
    std::ifstream in(log);
    std::map<std::string, Seen> shots;
    Seen s;
    while (in >> s.shot >> s.leaderX >> s.spreadZ >> s.cameraToLeader >> s.galloping)
        shots[s.shot] = s;
    ASSERT_EQ(shots.size(), 4u) << "the race did not reach every shot";
    // The 1200 m start is on the back straight, the bend round x = 550, the
    // straight towards the line at x = 1000.
    EXPECT_GT(shots["gate"].leaderX, 800);
    EXPECT_LT(shots["bend"].leaderX, 560);
    EXPECT_GT(shots["straight"].leaderX, 600);
    for (const char* name : {"bend", "straight", "finish"})
    {
        EXPECT_TRUE(shots[name].galloping) << name;
        EXPECT_GT(shots[name].spreadZ, 0.5f) << name << ": the runners in one lane";
        EXPECT_LT(shots[name].cameraToLeader, 150) << name << ": the camera lost the field";
    }
}

// The watching camera keeps the leader in sight: in every frame of the
// race and of its replay (where the finish photo is taken) the line from
// the camera to the leading horse passes no building and no tree of the
// course: the straight 1000 m down the chute and past the stands, and
// 2000 m round the whole course.
TEST_F(GameScreenTest, TheWatchingCameraSeesTheLeaderPastEveryBuildingAndTree)
{
    const std::string log = m_Files.Path() + "/sight.txt";
    for (const float distance : {1000.0f, 2000.0f})
    {
        SCOPED_TRACE(testing::Message() << distance << " m");
        InChild([&] {
            m_ScreenWidth = 240;
            m_ScreenHeight = 160;
            int raceScene = 0, checked = 0, replayed = 0;
            std::map<std::string, int> blocked;
            gScenario = [&](int frame) {
                if (frame == 1)
                {
                    CardForAWatchedRace(0, distance, '3');
                }
                if (raceScene == 0 && FirstFrameWith("MainF") > 0 && RunV::gRacStatus == 6)
                    raceScene = frame;
                if (raceScene == 0 || RunV::gRacStatus != 8 || RunV::gRacControlView)
                    return;
                const int32_t leader = std::max((*RunV::gRacRunSortHor)[1], 1);
                auto horse = VexelEngine::GameObject::Find(vx::String("Horse_Model" + std::to_string(leader)));
                if (!horse)
                    return;
                const VexelEngine::Vector3 h = horse->get_transform()->get_position();
                const VexelEngine::Vector3 c = RunV::gMainCamPos;
                for (const std::string& name : SceneryBetween(Vector3f(c.x, c.y, c.z), Vector3f(h.x, h.y + 1.2f, h.z)))
                    ++blocked[name + (RunV::gRacMode == 2 ? " (replay)" : "")];
                ++checked;
                replayed += RunV::gRacMode == 2 ? 1 : 0;
            };
            // The card's start, on a screen of a quarter of the layout.
            ASSERT_NO_FATAL_FAILURE(Run(distance > 1500 ? 4800 : 3400, Tap(5, 182, 134)));
            std::ofstream out(log);
            out << checked << " " << replayed << "\n";
            for (const auto& [name, frames] : blocked)
                out << name << ": " << frames << " frames\n";
        });
        std::ifstream in(log);
        int checked = 0, replayed = 0;
        in >> checked >> replayed;
        std::string rest((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_GT(checked, 600) << "the race was not watched";
        EXPECT_GT(replayed, 30) << "no replay was watched";
        EXPECT_EQ(rest, "\n") << "scenery in the way of the watching camera:" << rest;
    }
}

// In the opening shot of each course (the straight sprint's chute, the back
// straight, its chute beyond the far bend, the home straight) every runner
// stands in the stall of its draw, between that stall's partitions and
// behind its doors; and in the picture the runners are where the gate is:
// what hiding the runners changes lies within the columns that hiding the
// gate changes.
TEST_F(GameScreenTest, EveryRunnerStandsInTheStallOfItsDrawInTheOpeningShot)
{
    for (const float distance : {1000.0f, 1400.0f, 1800.0f, 2400.0f})
    {
        SCOPED_TRACE(testing::Message() << distance << " m");
        const std::string all = m_Files.Path() + "/opening-all.png", noRunners = m_Files.Path() + "/opening-no-runners.png",
                          noGate = m_Files.Path() + "/opening-no-runners-no-gate.png";
        InChild([&] {
            m_ScreenWidth = 480;
            m_ScreenHeight = 320;
            int raceScene = 0, checked = 0;
            gScenario = [&](int frame) {
                if (frame == 1)
                    CardForAWatchedRace(0, distance, '3');
                if (raceScene == 0 && FirstFrameWith("MainF") > 0 && RunV::gRacStatus == 6)
                    raceScene = frame;
                if (raceScene == 0)
                    return;
                // The countdown: the camera holds the opening shot and the
                // runners stand in the gate.
                const int at = frame - raceScene;
                if (at == 20)
                {
                    Vexel::GameObject* gate = FindGameObject("PlayGround_HK_StartPointGate");
                    ASSERT_NE(gate, nullptr);
                    const Transform& gateAxes = *gate->QueryComponent<Transform>();
                    for (int32_t g = 1; g <= RunV::gNoofRacingHorse; ++g)
                    {
                        const int32_t stall = (*RunV::gRacRunStandNo)[g];
                        Vexel::GameObject* door = FindGameObject("GateDoor" + std::to_string(stall));
                        Vexel::GameObject* horse = FindGameObject("Horse_Model" + std::to_string(g));
                        ASSERT_NE(door, nullptr) << "stall " << stall;
                        ASSERT_NE(horse, nullptr) << "gate " << g;
                        // In the gate's own axes: +x its front, z across it.
                        const Vector3f doors = gateAxes.InverseTransformPoint(door->QueryComponent<Transform>()->GetPosition());
                        const Vector3f runner =
                            gateAxes.InverseTransformPoint(horse->QueryComponent<Transform>()->GetPosition());
                        EXPECT_NEAR(runner.z, doors.z, 0.2f) << "the runner of gate " << g << " beside stall " << stall;
                        EXPECT_GT(doors.x - runner.x, 1.0f) << "the runner of gate " << g << " out of its stall";
                        EXPECT_LT(doors.x - runner.x, 3.0f) << "the runner of gate " << g << " behind its stall";
                        ++checked;
                    }
                }
                // The runners' idle moves them from frame to frame: the
                // gate's pictures are both taken without them.
                if (at == 22)
                    QueueScreenshotPath(all, 1);
                if (at == 24)
                    RaceSceneShowRunners(false);
                if (at == 26)
                    QueueScreenshotPath(noRunners, 1);
                if (at == 28)
                    ShowRenderers(FindGameObject("PlayGround_HK_StartPointGate"), false);
                if (at == 30)
                    QueueScreenshotPath(noGate, 1);
                if (at == 32)
                    RequestApplicationExit(0);
            };
            // The card's start, on a screen of half the layout's size.
            ASSERT_NO_FATAL_FAILURE(Run(600, Tap(5, 365, 269)));
            EXPECT_EQ(checked, RunV::gNoofRacingHorse);
        });
        int width = 0, height = 0;
        const std::vector<bool> gate = RaceScenePixelsThatDiffer(noRunners, noGate, width, height);
        const std::vector<bool> runners = RaceScenePixelsThatDiffer(all, noRunners, width, height);
        int gateLeft = width, gateRight = -1, gatePixels = 0, runnerPixels = 0, inside = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (gate[size_t(y) * size_t(width) + size_t(x)])
                {
                    gateLeft = std::min(gateLeft, x);
                    gateRight = std::max(gateRight, x);
                    ++gatePixels;
                }
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (runners[size_t(y) * size_t(width) + size_t(x)])
                {
                    ++runnerPixels;
                    inside += x >= gateLeft - 2 && x <= gateRight + 2 ? 1 : 0;
                }
        EXPECT_GT(gatePixels, 300) << "the gate is not in the opening shot";
        EXPECT_GT(runnerPixels, 100) << "the runners are not in the opening shot";
        EXPECT_GE(inside, runnerPixels * 95 / 100) << "runners beside the gate: " << runnerPixels - inside << " of "
                                                    << runnerPixels << " pixels outside its columns " << gateLeft
                                                    << " to " << gateRight;
    }
}

// With the high display level's scenery the camera that stands still at
// the winning post once the leader is past it (and takes the finish photo
// from the same place in the replay) sees nothing of the course's loose
// ground decoration: in its picture, with the runners hidden so that only
// the scenery stays, hiding the hoof-marked turf changes no pixel.
TEST_F(GameScreenTest, TheFinishCameraSeesNoHoofMarkedTurfAtTheHighDisplayLevel)
{
    const std::string with = m_Files.Path() + "/finish-with.png", without = m_Files.Path() + "/finish-without.png";
    InChild([&] {
        m_ScreenWidth = 480;
        m_ScreenHeight = 320;
        int raceScene = 0, past = 0;
        bool hoofMarks = false;
        gScenario = [&](int frame) {
            if (frame == 1)
                CardForAWatchedRace(0, 1200.0f, '3');
            if (raceScene == 0 && FirstFrameWith("MainF") > 0 && RunV::gRacStatus == 6)
                raceScene = frame;
            if (raceScene == 0)
            {
                PubF::gDisplayLevel = 1;
                return;
            }
            if (past == 0 && RunV::gRacMode == 1 && RunV::gNoofRacingHorse > 0 &&
                (*RunV::gRacRunHor)[std::max((*RunV::gRacRunSortHor)[1], 1)] > RunV::gRacDistance * 100.0f + 100.0f)
            {
                past = frame;
                hoofMarks = FindGameObject("FootHole") != nullptr;
                RaceSceneShowRunners(false);
            }
            if (past == 0)
                return;
            // The runners run on (and are placed again each frame): they
            // stay hidden.
            RaceSceneShowRunners(false);
            if (frame == past + 2)
                QueueScreenshotPath(with, 1);
            if (frame == past + 4)
                ShowRenderers(FindGameObject("FootHole"), false);
            if (frame == past + 6)
                QueueScreenshotPath(without, 1);
            if (frame == past + 8)
                RequestApplicationExit(0);
        };
        ASSERT_NO_FATAL_FAILURE(Run(2600, Tap(5, 365, 269)));
        ASSERT_GT(past, 0) << "the leader did not pass the winning post";
        EXPECT_TRUE(hoofMarks) << "the high display level keeps the hoof-marked turf";
    });
    int width = 0, height = 0;
    // Below the race's displays at the top.
    const std::vector<bool> differ = RaceScenePixelsThatDiffer(with, without, width, height, 320 / 5);
    EXPECT_GT(width, 0);
    EXPECT_EQ(std::count(differ.begin(), differ.end(), true), 0) << "the hoof-marked turf is in the finish camera's view";
}

namespace
{
// The pixels of a render texture (RGBA, rows from the bottom), read back
// from the device as it holds them.
std::vector<uint8_t> RenderTexturePixels(const vx::Ref<VexelEngine::RenderTexture>& texture, int& width, int& height)
{
    auto* native = dynamic_cast<::RenderTexture*>(
        static_cast<Object*>(Scripting::InstanceIDToEngineObject(texture->GetInstanceID())));
    if (native == nullptr)
    {
        ADD_FAILURE() << "no render texture to read";
        return {};
    }
    width = native->GetWidth();
    height = native->GetHeight();
    ::RenderTexture* previous = ::RenderTexture::GetActive();
    ::RenderTexture::SetActive(native);
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    gGL.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gGL.glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    ::RenderTexture::SetActive(previous);
    EXPECT_EQ(GLenum(GL_NO_ERROR), gGL.glGetError());
    return pixels;
}

// The child of that name of an object, at any depth; null when there is
// none.
Vexel::GameObject* ChildNamed(Vexel::GameObject* go, const std::string& name)
{
    Transform* transform = go != nullptr ? go->QueryComponent<Transform>() : nullptr;
    for (int i = 0; transform != nullptr && i < transform->GetChildrenCount(); ++i)
    {
        Vexel::GameObject& child = transform->GetChild(i)->GetGameObject();
        if (name == child.GetName())
            return &child;
        if (Vexel::GameObject* found = ChildNamed(&child, name))
            return found;
    }
    return nullptr;
}

// The main camera as it stands, rendered once into a texture of the size.
std::vector<uint8_t> RenderMainCamera(int width, int height)
{
    vx::Ref<VexelEngine::RenderTexture> target = VexelEngine::RenderTexture::Create(width, height, 1);
    vx::Ref<VexelEngine::Camera> camera = VexelEngine::Camera::get_main();
    camera->set_targetTexture(target);
    camera->Render();
    camera->set_targetTexture(nullptr);
    int w = 0, h = 0;
    return RenderTexturePixels(target, w, h);
}

// The columns (left to right) in which two pictures of one size differ.
std::pair<int, int> ColumnsThatDiffer(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int width,
                                      int height, int& count)
{
    int left = width, right = -1;
    count = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 4;
            if (ColourDistance(&a[i], &b[i]) > 40)
            {
                left = std::min(left, x);
                right = std::max(right, x);
                ++count;
            }
        }
    return {left, right};
}
}  // namespace

// The finish photo of a watched race's replay, read back as the result
// board shows it: taken in the frame in which the field reaches the line,
// from that frame's camera on the line's plane; the winning post is in it,
// and the winner stands at the post, its nose past it and its body short
// of it, on the turf's straight sprint, on the turf round the course and
// on the dirt. What the winner covers and where the post stands are told
// by pictures of the same frame from the same camera, with the other
// runners, then every runner, then also the post hidden.
TEST_F(GameScreenTest, TheFinishPhotoShowsTheWinnerAtThePost)
{
    const struct
    {
        float distance;
        int32_t land;
        char seed;
    } races[] = {{1000.0f, 1, '3'}, {1400.0f, 1, '5'}, {1200.0f, 3, '7'}};
    for (const auto& race : races)
    {
        SCOPED_TRACE(testing::Message() << race.distance << " m on surface " << race.land);
        const std::string log = m_Files.Path() + "/photo.txt";
        InChild([&] {
            m_ScreenWidth = 480;
            m_ScreenHeight = 320;
            int raceScene = 0;
            bool taken = false;
            std::ofstream out(log);
            gScenario = [&](int frame) {
                if (frame == 1)
                    CardForAWatchedRace(0, race.distance, race.seed, race.land);
                if (raceScene == 0 && FirstFrameWith("MainF") > 0 && RunV::gRacStatus == 6)
                    raceScene = frame;
                const auto object = VexelEngine::GameObject::Find(vx::String("MainF"));
                MainF* main = object ? object->GetComponent<MainF>().Get() : nullptr;
                if (raceScene == 0 || main == nullptr || taken || !main->lTakePhoto)
                    return;
                // The frame of the photo, after the race screen's update.
                taken = true;
                int width = 0, height = 0;
                const std::vector<uint8_t> photo = RenderTexturePixels(main->TexPhoto, width, height);
                const std::vector<uint8_t> all = RenderMainCamera(width, height);
                const int32_t winner = (*RunV::gRacRunResult)[1];
                RaceSceneShowRunners(false);
                const std::vector<uint8_t> none = RenderMainCamera(width, height);
                for (const char* stem : {"Horse_Model", "Ridder_Model"})
                    ShowRenderers(FindGameObject(stem + std::to_string(winner)), true);
                const std::vector<uint8_t> alone = RenderMainCamera(width, height);
                RaceSceneShowRunners(false);
                const int32_t second = (*RunV::gRacRunResult)[2];
                for (const char* stem : {"Horse_Model", "Ridder_Model"})
                    ShowRenderers(FindGameObject(stem + std::to_string(second)), true);
                const std::vector<uint8_t> secondAlone = RenderMainCamera(width, height);
                RaceSceneShowRunners(false);
                Vexel::GameObject* post = ChildNamed(
                    FindGameObject(race.land == 1 ? "WinPointOBJ_share" : "WinPointOBJ_share_Dirt"), "WinPointObj_A");
                EXPECT_NE(post, nullptr) << "no winning post";
                ShowRenderers(post, false);
                const std::vector<uint8_t> noPost = RenderMainCamera(width, height);
                ShowRenderers(post, true);
                RaceSceneShowRunners(true);
                int differ = 0, postPixels = 0, winnerPixels = 0, secondPixels = 0;
                // The runners' poses go on after the photo: what differs is
                // counted only where no runner stands.
                for (size_t i = 0; i + 3 < photo.size(); i += 4)
                {
                    const auto apart = [i](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
                        return ColourDistance(&a[i], &b[i]) > 40;
                    };
                    differ += !apart(all, none) && apart(photo, all) ? 1 : 0;
                }
                const auto [postLeft, postRight] = ColumnsThatDiffer(none, noPost, width, height, postPixels);
                const auto [winnerLeft, winnerRight] = ColumnsThatDiffer(alone, none, width, height, winnerPixels);
                const auto [secondLeft, secondRight] =
                    ColumnsThatDiffer(secondAlone, none, width, height, secondPixels);
                out << width << " " << height << " " << differ << " " << postPixels << " " << postLeft << " "
                    << postRight << " " << winnerPixels << " " << winnerLeft << " " << winnerRight << " "
                    << secondPixels << " " << secondLeft + secondRight << "\n";
                out.flush();
                RequestApplicationExit(0);
            };
            ASSERT_NO_FATAL_FAILURE(Run(race.distance > 1200 ? 4600 : 4000, Tap(5, 365, 269)));
            EXPECT_TRUE(taken) << "no finish photo was taken";
        });
        int width = 0, height = 0, differ = -1, postPixels = 0, postLeft = 0, postRight = 0, winnerPixels = 0,
            winnerLeft = 0, winnerRight = 0, secondPixels = 0, secondMiddleTwice = 0;
        std::ifstream(log) >> width >> height >> differ >> postPixels >> postLeft >> postRight >> winnerPixels >>
            winnerLeft >> winnerRight >> secondPixels >> secondMiddleTwice;
        ASSERT_EQ(240, width);
        ASSERT_EQ(160, height);
        // The photo is the picture of the frame's own camera.
        EXPECT_LT(differ, width * height / 200) << "the photo is not of the frame's camera";
        EXPECT_GT(postPixels, 20) << "the winning post is not in the photo";
        EXPECT_GT(winnerPixels, 100) << "the winner is not in the photo";
        // The post stands in the winner's columns.
        const int post = (postLeft + postRight) / 2;
        EXPECT_LE(winnerLeft, post) << "the winner's columns " << winnerLeft << " to " << winnerRight << ", the post's "
                                    << postLeft << " to " << postRight;
        EXPECT_GE(winnerRight, post) << "the winner's columns " << winnerLeft << " to " << winnerRight
                                     << ", the post's " << postLeft << " to " << postRight;
        // Its nose just past the post: the post in the front half of the
        // winner, the half away from the runner-up behind it.
        if (secondPixels > 100)
        {
            const bool frontLeft = secondMiddleTwice > winnerLeft + winnerRight;
            const int front = frontLeft ? winnerLeft : winnerRight;
            EXPECT_LE(2 * std::abs(post - front), winnerRight - winnerLeft)
                << "the post at " << post << ", the winner's front at " << front << " of " << winnerLeft << " to "
                << winnerRight;
        }
    }
}
