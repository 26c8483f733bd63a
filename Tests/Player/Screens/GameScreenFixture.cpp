// The screen tests' fixture: the driver behaviour and its scenario, the
// scenery helpers, and the contact sheet and stable-horse pictures that
// tests of several screens take.
#include "Tests/Player/Screens/GameScreenFixture.h"

namespace GameScreenScripts
{
std::function<void(int frame)> gScenario;
std::vector<std::string> gSeen;
const char* const kMarkers[] = {"LogoScrF",  "RaceListF",       "RaceCardF",   "SettingF",   "SysInfoF", "BuyHorseF",
                                "WinHorseF", "StableHorseBody", "MainF",       "HorseInfoF", "UserInfoF"};

// Stays across scene changes and runs the scenario.
class ScreenDriver : public VexelEngine::MonoBehaviour
{
    VX_SCRIPT_CLASS(ScreenDriver, VexelEngine::MonoBehaviour)
    void Start() { VexelEngine::Object::DontDestroyOnLoad(vx::RefCast<VexelEngine::Object>(get_gameObject())); }
    void Update()
    {
        ++m_Frame;
        std::string seen;
        for (const char* marker : kMarkers)
            if (VexelEngine::GameObject::Find(vx::String(marker)))
                seen += std::string(seen.empty() ? "" : ",") + marker;
        gSeen.push_back(seen);
        if (gScenario)
            gScenario(m_Frame);
    }
    int m_Frame = 0;
};
VX_REGISTER_CLASS(ScreenDriver, "Tests", "PlayerTests.dll")
{
    VX_METHOD(Start);
    VX_METHOD(Update);
}
}  // namespace GameScreenScripts

// The first frame whose markers include name, else 0.
int FirstFrameWith(const std::string& name)
{
    for (size_t i = 0; i < gSeen.size(); ++i)
        if (("," + gSeen[i] + ",").find("," + name + ",") != std::string::npos)
            return int(i) + 1;
    return 0;
}

// Whether the segment from a to b passes through the box (slab test).
bool SegmentCrossesBox(const Vector3f& a, const Vector3f& b, const AABB& box)
{
    float enter = 0.0f, leave = 1.0f;
    const Vector3f lo = box.GetMin(), hi = box.GetMax();
    for (int axis = 0; axis < 3; ++axis)
    {
        const float d = b[axis] - a[axis];
        if (std::fabs(d) < 1e-6f)
        {
            if (a[axis] < lo[axis] || a[axis] > hi[axis])
                return false;
            continue;
        }
        float t0 = (lo[axis] - a[axis]) / d, t1 = (hi[axis] - a[axis]) / d;
        if (t0 > t1)
            std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        if (enter > leave)
            return false;
    }
    return true;
}

void CollectSceneryBetween(Transform& node, const Vector3f& a, const Vector3f& b, std::vector<std::string>& out)
{
    Vexel::GameObject& go = node.GetGameObject();
    if (go.IsActive())
        if (Renderer* renderer = go.QueryComponent<Renderer>())
        {
            // Posts and poles thinner than a metre hide the runners for a
            // frame as the camera passes them, as at any course.
            const AABB& box = renderer->GetWorldAABB();
            const bool thin = box.m_Extent.x < 0.5f && box.m_Extent.z < 0.5f;
            if (renderer->GetEnabled() && !thin && SegmentCrossesBox(a, b, box))
                out.push_back(go.GetName());
        }
    for (int i = 0; i < node.GetChildrenCount(); ++i)
        CollectSceneryBetween(*node.GetChild(i), a, b, out);
}

// The racecourse's buildings and trees whose boxes the sight line from a
// to b crosses, by name.
std::vector<std::string> SceneryBetween(const Vector3f& a, const Vector3f& b)
{
    std::vector<std::string> names;
    for (const char* root : {"PlayGround_HK_SaiTin_Building", "PlayGround_HK_SaiTin_Tree"})
        if (Vexel::GameObject* go = FindGameObject(root))
            if (Transform* transform = go->QueryComponent<Transform>())
                CollectSceneryBetween(*transform, a, b, names);
    return names;
}

void ShowRenderers(Vexel::GameObject* go, bool shown)
{
    if (go == nullptr)
        return;
    if (Renderer* renderer = go->QueryComponent<Renderer>())
        renderer->SetEnabled(shown);
    if (Transform* transform = go->QueryComponent<Transform>())
        for (int i = 0; i < transform->GetChildrenCount(); ++i)
            ShowRenderers(&transform->GetChild(i)->GetGameObject(), shown);
}

// Every screen once (the scenario below, on the screen size and host the
// test has set), laid out on one sheet, sheetName in the test's folder, to
// look over: the logo, the stable with its training and equipment windows
// (opened by touches, which the caller gives for its screen size), the race
// list, the race card, the profile, the tournament list, the settings,
// system and purchase screens and a message box. The data is what the
// replies would have left (no server here).
void GameScreenTest::MakeContactSheet(const std::string& sheetName, const std::string& touches,
                                      const std::vector<int32_t>& languages, const std::function<void(int)>& onFrame)
{
    // Each picture beside the sheet: "contact-sheet-stable-1.png" and so on.
    const std::string tilePrefix = sheetName.substr(0, sheetName.rfind('.')) + "-";
    struct Shot
    {
        int frame;
        const char* name;
    };
    // Loads at the frame before each picture's stretch; the stable's
    // windows through its buttons.
    static const Shot kShots[] = {{3, "logo"},       {45, "stable"},      {80, "stable-train"}, {115, "stable-equip"},
                                  {150, "racelist"}, {190, "racecard"},   {230, "profile"},     {270, "tournaments"},
                                  {310, "settings"}, {350, "system"},     {390, "purchase"},    {430, "message"}};
    constexpr int kFrames = 432;
    const auto scenario = [&tilePrefix, &onFrame](int32_t language) {
        return [language, tilePrefix, onFrame](int frame) {
            using H = HorseInfoF;
            if (onFrame)
                onFrame(frame);
            if (frame == 1)
            {
                GiveRacingHorse();
                H::gUserNoofHorse = 1;
                H::gUserLOCID = 1;
                H::gDrawAdvFirst = false;
                // The owner has taken the free diamonds: no offer box.
                H::gUserRegInfoCoin = 0;
                H::gUserRegFBCoin = 0;
                PubF::gLang = language;
                H::ChangeLang();
                ComHorseF::LoadAll();
                Load("Logo");
            }
            // No server: every request ends as a reply would.
            DataProcF::gShowConnectBar = false;
            // A screen's start reads the saved language: the pass's wins.
            if (PubF::gLang != language)
            {
                PubF::gLang = language;
                H::ChangeLang();
            }
            if (frame == 10)
                Load("HorseInfo");
            if (frame == 120)
                Load("RaceList");
            if (frame == 160)
            {
                RunV::gRacNo = 1;
                RaceListF::gRaceNoListValue = 1;
                RunV::gRaceListSelectJockeyAI = 2;
                MainF::StartSinglePlayRun();
                Load("RaceCard");
            }
            if (frame == 200)
                Load("UserInfo");
            if (frame == 240)
            {
                WinHorseF::NewSchedule(1);
                (*WinHorseF::gWHSDesc)[1] = "Tour Cup";
                (*WinHorseF::gWHSDistance)[1] = 1600;
                (*WinHorseF::gWHSRegisterDate)[1] = "2999/01/01 00:00:00";
                WinHorseF::gWinHorseScreen = 1;
                Load("WinHorse");
            }
            if (frame == 280)
                Load("Setting");
            if (frame == 320)
                Load("SysInfo");
            if (frame == 360)
                Load("BuyHorse");
            if (frame == 400)
            {
                Load("RaceList");
            }
            if (frame == 410)
                MsgBoxF::ShowInfo(TxtF::MSG_NoCredit);
            for (const Shot& shot : kShots)
                if (frame == shot.frame)
                    QueueScreenshotPath(tilePrefix + shot.name + "-" + std::to_string(language) + ".png", 1);
        };
    };
    for (int32_t language : languages)
    {
        gScenario = scenario(language);
        InChild([&] { ASSERT_NO_FATAL_FAILURE(Run(kFrames, touches)); });
    }

    // The sheet: a band of four pictures a row for each language, in the
    // order given.
    constexpr int kColumns = 4, kRows = int(std::size(kShots) + kColumns - 1) / kColumns;
    const int bands = int(languages.size());
    const int tileW = m_ScreenWidth, tileH = m_ScreenHeight, sheetW = tileW * kColumns, sheetH = tileH * kRows * bands;
    std::vector<uint8_t> sheet(size_t(sheetW) * size_t(sheetH) * 4, 0);
    std::map<std::string, std::vector<uint8_t>> tiles;
    for (int pass = 0; pass < bands; ++pass)
        for (size_t k = 0; k < std::size(kShots); ++k)
        {
            const std::string name = std::string(kShots[k].name) + "-" + std::to_string(languages[size_t(pass)]);
            std::vector<uint8_t> rgba;
            int w = 0, h = 0;
            ASSERT_TRUE(ReadPNGFileAsRGBA(tilePrefix + name + ".png", rgba, w, h)) << name;
            ASSERT_EQ(w, tileW) << name;
            ASSERT_EQ(h, tileH) << name;
            // Something drawn: more than a few colours' worth of change.
            std::set<uint32_t> colours;
            for (size_t i = 0; i + 3 < rgba.size() && colours.size() < 64; i += 4 * 97)
                colours.insert(uint32_t(rgba[i]) << 16 | uint32_t(rgba[i + 1]) << 8 | rgba[i + 2]);
            EXPECT_GE(colours.size(), 16u) << name << " looks blank";
            const int column = int(k) % kColumns, row = pass * kRows + int(k) / kColumns;
            // The pictures' rows are bottom first, as the sheet's are.
            for (int y = 0; y < tileH; ++y)
                std::copy_n(&rgba[size_t(y) * size_t(tileW) * 4], size_t(tileW) * 4,
                            &sheet[(size_t(sheetH - (row + 1) * tileH + y) * size_t(sheetW) + size_t(column * tileW)) * 4]);
            tiles[name] = std::move(rgba);
        }
    ASSERT_TRUE(WriteRGBAImageAsPNGFile(sheetName, sheet.data(), sheetW, sheetH));
    // TRAIN and EQUIP opened their windows over the stable's left side.
    for (int32_t language : languages)
    {
        const std::string suffix = "-" + std::to_string(language);
        const std::vector<uint8_t>& stable = tiles["stable" + suffix];
        for (const char* name : {"stable-train", "stable-equip"})
        {
            const std::vector<uint8_t>& opened = tiles[name + suffix];
            int differ = 0;
            for (int y = 0; y < tileH; ++y)
                for (int x = 0; x < tileW / 3; ++x)
                {
                    const size_t at = (size_t(y) * size_t(tileW) + size_t(x)) * 4;
                    differ += std::abs(int(stable[at]) - int(opened[at])) + std::abs(int(stable[at + 1]) - int(opened[at + 1])) > 60
                                  ? 1
                                  : 0;
                }
            EXPECT_GT(differ, tileW / 3 * tileH / 4) << name << suffix << ": no window over the stable";
        }
    }
    // The screens that write words show them in the other language once
    // it is chosen.
    if (languages.size() != 2)
        return;
    for (const char* name : {"racelist", "racecard", "profile", "tournaments", "settings", "message"})
    {
        const std::vector<uint8_t>&first = tiles[std::string(name) + "-" + std::to_string(languages[0])],
                                 &second = tiles[std::string(name) + "-" + std::to_string(languages[1])];
        int differ = 0;
        for (size_t i = 0; i < first.size(); i += 4)
            differ += first[i] != second[i] || first[i + 1] != second[i + 1] ? 1 : 0;
        EXPECT_GT(differ, 300) << name << ": the same picture in both languages";
    }
}

// Two pictures of the stable with one horse, two seconds of the game's
// thirty frames a second apart, on the host the test has set (onFrame runs
// first in every frame): how many pixels of the horse's part of the view
// differ. The action column's buttons blink and are left out.
int GameScreenTest::StableHorseChangedPixels(const std::function<void(int)>& onFrame)
{
    const std::string first = m_Files.Path() + "/stable-1.png", second = m_Files.Path() + "/stable-2.png";
    InChild([&] {
        gScenario = [&](int frame) {
            if (onFrame)
                onFrame(frame);
            if (frame == 1)
            {
                GiveRacingHorse();
                HorseInfoF::gUserNoofHorse = 1;
                Load("HorseInfo");
            }
            DataProcF::gShowConnectBar = false;
            if (frame == 60)
                QueueScreenshotPath(first, 1);
            if (frame == 120)
                QueueScreenshotPath(second, 1);
        };
        ASSERT_NO_FATAL_FAILURE(Run(124));
        EXPECT_EQ(m_Host, m_BatchMode ? "headless" : "window");
    });
    std::vector<uint8_t> a, b;
    int width = 0, height = 0, width2 = 0, height2 = 0;
    if (!ReadPNGFileAsRGBA(first, a, width, height) || !ReadPNGFileAsRGBA(second, b, width2, height2) ||
        width != width2 || height != height2)
    {
        ADD_FAILURE() << "the stable's two pictures";
        return 0;
    }
    int changed = 0;
    for (int y = height / 8; y < height * 7 / 8; ++y)
        for (int x = width / 5; x < width * 7 / 10; ++x)
        {
            const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 4;
            changed += std::abs(int(a[i]) - int(b[i])) + std::abs(int(a[i + 1]) - int(b[i + 1])) +
                               std::abs(int(a[i + 2]) - int(b[i + 2])) > 24
                           ? 1
                           : 0;
        }
    return changed;
}
