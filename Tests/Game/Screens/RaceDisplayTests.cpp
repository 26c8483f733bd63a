// The race screen's displays as the GUI receives them: its pictures loaded
// by name through the resource loading stand-in (the riding, the watching
// and the common set, the grade icon, the finish photo's size), the
// mini-map's window, lines, labels, markers and flames, the number bar,
// the speed and stamina bars with their easing and the pace indicator, and
// the race clock with its sectional rows. Every picture has a height of its
// own, so a draw tells which picture it showed.
#include "ScreenKitTestSupport.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <set>

#include "Game/GameEngine.h"
#include "Game/MainF.h"
#include "Game/PubF.h"
#include "Game/RunV.h"
#include "Game/TxtF.h"
#include "Runtime/Graphics/TextureBindings.h"
#include "Runtime/Scripting/InternalCallTable.h"

namespace
{
// ---- The finish photo's native side ------------------------------------------

struct PhotoRecord
{
    int32_t width = 0, height = 0, depth = 0, format = -1;
};
std::map<const void*, PhotoRecord>& Photos()
{
    static std::map<const void*, PhotoRecord> photos;
    return photos;
}
PhotoRecord& PhotoOf(const ICallRenderTexture& self) { return Photos()[self.GetScriptingObject().Get()]; }
void PhotoCreate(ScriptingObjectPtr self) { Photos()[self.Get()] = PhotoRecord(); }
void PhotoSetWidth(ICallRenderTexture self, int32_t width) { PhotoOf(self).width = width; }
void PhotoSetHeight(ICallRenderTexture self, int32_t height) { PhotoOf(self).height = height; }
int32_t PhotoWidth(ICallRenderTexture self) { return PhotoOf(self).width; }
int32_t PhotoHeight(ICallRenderTexture self) { return PhotoOf(self).height; }
void PhotoSetDepth(ICallRenderTexture self, int32_t depth) { PhotoOf(self).depth = depth; }
void PhotoSetFormat(ICallRenderTexture self, int32_t format) { PhotoOf(self).format = format; }
void PhotoSetSRGB(ICallRenderTexture, bool) {}
int32_t GammaColorSpace() { return 0; }

void InstallPhotoNatives()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    const struct
    {
        const char* name;
        const void* function;
    } natives[] = {
        {"VexelEngine.RenderTexture::Internal_CreateRenderTexture(VexelEngine.RenderTexture)",
         reinterpret_cast<const void*>(&PhotoCreate)},
        {"VexelEngine.RenderTexture::Internal_SetWidth(VexelEngine.RenderTexture,System.Int32)",
         reinterpret_cast<const void*>(&PhotoSetWidth)},
        {"VexelEngine.RenderTexture::Internal_SetHeight(VexelEngine.RenderTexture,System.Int32)",
         reinterpret_cast<const void*>(&PhotoSetHeight)},
        {"VexelEngine.RenderTexture::Internal_GetWidth(VexelEngine.RenderTexture)",
         reinterpret_cast<const void*>(&PhotoWidth)},
        {"VexelEngine.RenderTexture::Internal_GetHeight(VexelEngine.RenderTexture)",
         reinterpret_cast<const void*>(&PhotoHeight)},
        {"VexelEngine.RenderTexture::set_depth(System.Int32)", reinterpret_cast<const void*>(&PhotoSetDepth)},
        {"VexelEngine.RenderTexture::set_format(VexelEngine.RenderTextureFormat)",
         reinterpret_cast<const void*>(&PhotoSetFormat)},
        {"VexelEngine.RenderTexture::Internal_SetSRGBReadWrite(VexelEngine.RenderTexture,System.Boolean)",
         reinterpret_cast<const void*>(&PhotoSetSRGB)},
        {"VexelEngine.QualitySettings::get_activeColorSpace()", reinterpret_cast<const void*>(&GammaColorSpace)},
    };
    for (const auto& native : natives)
        mono_add_internal_call(native.name, native.function);
}

// ---- The pictures ----------------------------------------------------------------

// The widths the displays' positions depend on; every other picture is 30
// wide.
const std::map<std::string, int32_t> kWidths = {
    {"MM_BG", 960}, {"MM_CPU", 24}, {"MM_Mine", 24}, {"MM_OtherP", 24}, {"MM_Line", 2},
    {"SP_SP_bar", 280}, {"SP_ST_bar", 280}, {"SP_SP_bg", 360}, {"SP_ST_bg", 360}, {"RB_CPU", 110},
    {"RB_Me", 110}, {"RB_Other", 110},
};

std::vector<std::string> Numbered(const std::string& prefix, int first, int last)
{
    std::vector<std::string> names;
    for (int k = first; k <= last; ++k)
        names.push_back(prefix + std::to_string(k));
    return names;
}

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

const std::vector<std::string> kRidingSet = Join({
    {"RA_btn_fast", "RA_btn_slow", "RA_btn_left", "RA_btn_right", "RA_touch_ripple01_s", "RA_touch_ripple02",
     "RA_btn_whip_L", "RA_btn_whip_R", "RA_iphone_icon", "SP_good", "SP_good_light", "SP_SP_bg", "SP_SP_bar",
     "SP_ST_bar", "SP_ST_bg"},
    Numbered("SP_TooFast_Animat", 1, 5),
    Numbered("SP_TooSlow_Animat", 1, 5),
    {"GO_ReadyStartBG", "GO_ReadyStartBG2", "GO_LogoBar_Light", "GO_TragetHit_Bad", "GO_TragetHit_Good",
     "GO_TragetHit_Great", "GO_TragetHit_Perfect"},
    Numbered("GO_TragetLine_Light0", 1, 4),
    {"GO_btn_stop", "GO_btn_Stopword", "GO_Perfect", "GO_ReadyStart_up", "GO_ReadyStart_down", "CD_2", "CD_3",
     "CD_4", "CD_5", "CD_go"},
});
const std::vector<std::string> kWatchingSet =
    Join({{"GO_last_m_box", "GO_last_m_box_light", "RB_CPU", "RB_Me", "RB_Other"}, Numbered("RB_no", 1, 8)});
const std::vector<std::string> kCommonSet = [] {
    std::vector<std::string> names = {"RS_back_light", "RS_bar1", "RS_photo_cover", "RS_result_bg1",
                                      "RS_result_bg2", "RS_result_bg3", "RS_result_bar", "RS_result_bar_red",
                                      "RS_WIN_sign", "RS_new_record", "RS_new_record_light", "TR_arrow_down",
                                      "TR_arrow_up", "SH_x2", "RD_change_btn", "RD_change_btn_light", "MM_BG",
                                      "MM_CPU", "MM_Line", "MM_Mine", "MM_OtherP"};
    names = Join({names, Numbered("MM_Distance", 1, 13), Numbered("MM_No", 1, 8)});
    for (int k = 1; k <= 8; ++k)
        for (const char* level : {"MM_OnFireA0", "MM_OnFireB0", "MM_OnFireC0"})
            names.push_back(level + std::to_string(k));
    return names;
}();
const std::vector<std::string> kIcons = {"RD_icon_GIII", "RD_icon_GII", "RD_icon_GI", "RD_icon_INTER"};

using Fields = std::vector<std::pair<std::string, MainF::PictureRef*>>;
Fields Join2(Fields a, const Fields& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One draw of a picture: its name and design rectangle.
struct Shown
{
    std::string name;
    float x, y, w;
};

class RaceDisplayTest : public ScreenKitTest
{
protected:
    void SetUp() override
    {
        ScreenKitTest::SetUp();
        InstallPhotoNatives();
        RunV::ClassInit();
        TxtF::Init_Font(1);
        PubF::gControlMode = 0;
        for (int32_t c = 0; c <= 10; ++c)
        {
            (*PubF::gDATTop)[c] = (*PubF::gDATLeft)[c] = (*PubF::gDATTexNo)[c] = (*PubF::gDATUpDown)[c] = 0;
            (*PubF::gDATInterval)[c] = 0;
        }
        m_Saved = GetGameEngine();
        int32_t height = 1000;
        for (const auto* set : {&kRidingSet, &kWatchingSet, &kCommonSet, &kIcons})
            for (const std::string& name : *set)
            {
                const auto width = kWidths.find(name);
                const int32_t w = width != kWidths.end() ? width->second : 30;
                m_Pictures[name] = kit::Picture(w, height);
                m_ByHeight[height] = name;
                ++height;
            }
        GetGameEngine().resourcesLoad = [this](const vx::String& name) -> vx::Ref<vx::ScriptObject> {
            m_Requested.push_back(name.ToUTF8());
            if (m_Missing.count(name.ToUTF8()))
                return nullptr;
            const auto found = m_Pictures.find(name.ToUTF8());
            return found != m_Pictures.end() ? found->second : nullptr;
        };
        mainF = vx::New<MainF>();
    }
    void TearDown() override
    {
        mainF = nullptr;
        GetGameEngine() = m_Saved;
        RunV::ClassInit();
        PubF::gControlMode = 0;
        ScreenKitTest::TearDown();
    }

    const vx::Ref<vx::ScriptObject>& Picture(const std::string& name) { return m_Pictures.at(name); }

    // The pictures drawn since the last clear, in order.
    std::vector<Shown> Pictures() const
    {
        std::vector<Shown> shown;
        for (const guitest::FakeDraw& draw : guitest::GUIState().draws)
            if (draw.what == "texture")
            {
                const auto found = m_ByHeight.find(int32_t(draw.position.m_Height));
                shown.push_back({found != m_ByHeight.end() ? found->second : "?", draw.position.m_XMin,
                                 draw.position.m_YMin, draw.position.m_Width});
            }
        return shown;
    }
    std::vector<Shown> PicturesNamed(const std::string& prefix) const
    {
        std::vector<Shown> shown;
        for (const Shown& s : Pictures())
            if (s.name.rfind(prefix, 0) == 0)
                shown.push_back(s);
        return shown;
    }
    // Runs one GUI pass of the given drawer on a cleared record.
    template <class Body>
    void Pass(Body body)
    {
        guitest::GUIState().draws.clear();
        kit::Groups().clear();
        Repaint(body);
    }

    // A running race of the given distance in metres with every runner at
    // the start, gate order as running order; only runner 1 is the
    // player's unless said otherwise.
    static void Race(float metres, bool riding)
    {
        RunV::gRacDistance = metres;
        RunV::gRacStatus = 8;
        RunV::gRacMode = 1;
        RunV::gRacControlView = riding;
        RunV::gRacUserControlHorse = 1;
        (*RunV::gRacFirstDistance)[1] = 10000;
        (*RunV::gRacLastDistance)[1] = (metres - 100) * 100;
        RunV::gRacControlLFEnd = metres * 100 - 45000;
        for (int32_t g = 1; g <= 8; ++g)
        {
            (*RunV::gRacRunSortHor)[g] = g;
            (*RunV::gRacRunHor)[g] = 0;
            (*RunV::gRacRunVer)[g] = 0;
            (*RunV::gRacUserID)[g] = 0;
        }
        (*RunV::gRacUserID)[1] = 77;
    }
    // Runner g at hor, with the running order following from every
    // runner's distance (the leader first).
    static void Run(int32_t g, float hor, float ver = 0)
    {
        (*RunV::gRacRunHor)[g] = hor;
        (*RunV::gRacRunVer)[g] = ver;
        std::vector<int32_t> order = {1, 2, 3, 4, 5, 6, 7, 8};
        std::stable_sort(order.begin(), order.end(),
                         [](int32_t a, int32_t b) { return (*RunV::gRacRunHor)[a] > (*RunV::gRacRunHor)[b]; });
        for (int32_t k = 1; k <= 8; ++k)
            (*RunV::gRacRunSortHor)[k] = order[size_t(k - 1)];
    }

    vx::Ref<MainF> mainF;
    std::vector<std::string> m_Requested;
    std::set<std::string> m_Missing;

private:
    GameEngine m_Saved;
    std::map<std::string, vx::Ref<vx::ScriptObject>> m_Pictures;
    std::map<int32_t, std::string> m_ByHeight;
};

// ---- Loading ----------------------------------------------------------------------

// The fields of each set, by the picture each must hold.
Fields RidingFields(MainF& m)
{
    Fields fields = {
        {"RA_btn_fast", &m.TexRA_btn_fast},
        {"RA_btn_slow", &m.TexRA_btn_slow},
        {"RA_btn_left", &m.TexRA_btn_left},
        {"RA_btn_right", &m.TexRA_btn_right},
        {"RA_touch_ripple01_s", &m.TexRA_touch_ripple01_s},
        {"RA_touch_ripple02", &m.TexRA_touch_ripple02},
        {"RA_btn_whip_L", &m.TexRA_btn_whip_L},
        {"RA_btn_whip_R", &m.TexRA_btn_whip_R},
        {"RA_iphone_icon", &m.TexRA_iphone_icon},
        {"SP_good", &m.TexSP_good},
        {"SP_good_light", &m.TexSP_good_light},
        {"SP_SP_bg", &m.TexSP_SP_bg},
        {"SP_SP_bar", &m.TexSP_SP_bar},
        {"SP_ST_bar", &m.TexSP_ST_bar},
        {"SP_ST_bg", &m.TexSP_ST_bg},
        {"GO_ReadyStartBG", &m.TexGO_ReadyStartBG},
        {"GO_ReadyStartBG2", &m.TexGO_ReadyStartBG2},
        {"GO_LogoBar_Light", &m.TexGO_LogoBar_Light},
        {"GO_TragetHit_Bad", &m.TexGO_TragetHit_Bad},
        {"GO_TragetHit_Good", &m.TexGO_TragetHit_Good},
        {"GO_TragetHit_Great", &m.TexGO_TragetHit_Great},
        {"GO_TragetHit_Perfect", &m.TexGO_TragetHit_Perfect},
        {"GO_btn_stop", &m.TexGO_btn_stop},
        {"GO_btn_Stopword", &m.TexGO_btn_Stopword},
        {"GO_Perfect", &m.TexGO_Perfect},
        {"GO_ReadyStart_up", &m.TexGO_ReadyStart_up},
        {"GO_ReadyStart_down", &m.TexGO_ReadyStart_down},
        {"CD_2", &m.TexCD_2},
        {"CD_3", &m.TexCD_3},
        {"CD_4", &m.TexCD_4},
        {"CD_5", &m.TexCD_5},
        {"CD_go", &m.TexCD_go},
    };
    for (int k = 0; k < 5; ++k)
    {
        fields.push_back({"SP_TooFast_Animat" + std::to_string(k + 1), &m.TexSP_TooFast_Animat[size_t(k)]});
        fields.push_back({"SP_TooSlow_Animat" + std::to_string(k + 1), &m.TexSP_TooSlow_Animat[size_t(k)]});
    }
    for (int k = 1; k <= 4; ++k)
        fields.push_back({"GO_TragetLine_Light0" + std::to_string(k), &m.TexGO_TragetLine_Light[size_t(k)]});
    return fields;
}

Fields WatchingFields(MainF& m)
{
    Fields fields = {
        {"GO_last_m_box", &m.TexGO_last_m_box}, {"GO_last_m_box_light", &m.TexGO_last_m_box_light},
        {"RB_CPU", &m.TexRB_CPU},               {"RB_Me", &m.TexRB_Me},
        {"RB_Other", &m.TexRB_Other},
    };
    for (int g = 1; g <= 8; ++g)
        fields.push_back({"RB_no" + std::to_string(g), &m.TexRB_no[size_t(g)]});
    return fields;
}

Fields CommonFields(MainF& m)
{
    Fields fields = {
        {"RS_back_light", &m.TexRS_back_light},
        {"RS_bar1", &m.TexRS_bar1},
        {"RS_photo_cover", &m.TexRS_photo_cover},
        {"RS_result_bg1", &m.TexRS_result_bg1},
        {"RS_result_bg2", &m.TexRS_result_bg2},
        {"RS_result_bg3", &m.TexRS_result_bg3},
        {"RS_result_bar", &m.TexRS_result_bar},
        {"RS_result_bar_red", &m.TexRS_result_bar_red},
        {"RS_WIN_sign", &m.TexRS_WIN_sign},
        {"RS_new_record", &m.TexRS_new_record},
        {"RS_new_record_light", &m.TexRS_new_record_light},
        {"TR_arrow_down", &m.TexTR_arrow_down},
        {"TR_arrow_up", &m.TexTR_arrow_up},
        {"SH_x2", &m.TexSH_x2},
        {"RD_change_btn", &m.TexRD_change_btn},
        {"RD_change_btn_light", &m.TexRD_change_btn_light},
        {"MM_BG", &m.TexMM_BG},
        {"MM_CPU", &m.TexMM_CPU},
        {"MM_Line", &m.TexMM_Line},
        {"MM_Mine", &m.TexMM_Mine},
        {"MM_OtherP", &m.TexMM_OtherP},
    };
    for (int k = 1; k <= 13; ++k)
        fields.push_back({"MM_Distance" + std::to_string(k), &m.TexMM_Distance[size_t(k)]});
    for (int k = 1; k <= 8; ++k)
    {
        fields.push_back({"MM_No" + std::to_string(k), &m.TexMM_No[size_t(k)]});
        fields.push_back({"MM_OnFireA0" + std::to_string(k), &m.TexMM_OnFireA[size_t(k)]});
        fields.push_back({"MM_OnFireB0" + std::to_string(k), &m.TexMM_OnFireB[size_t(k)]});
        fields.push_back({"MM_OnFireC0" + std::to_string(k), &m.TexMM_OnFireC[size_t(k)]});
    }
    return fields;
}

TEST_F(RaceDisplayTest, ARiddenRaceLoadsTheRidingAndCommonSetsInOrder)
{
    Screen(1136, 640);
    RunV::gRacControlView = true;
    RunV::gRacClass = 8;
    RunV::gRacINT = 0;
    mainF->LoadPrivateTexture();
    EXPECT_EQ(m_Requested, Join({kRidingSet, kCommonSet, {"RD_icon_GI"}}));
    for (const auto& [name, field] : Join2(RidingFields(*mainF), CommonFields(*mainF)))
        EXPECT_EQ(field->Get(), Picture(name).Get()) << name;
    for (const auto& [name, field] : WatchingFields(*mainF))
        EXPECT_EQ(field->Get(), nullptr) << name;
    EXPECT_EQ(mainF->TexRD_icon.Get(), Picture("RD_icon_GI").Get());
    for (const auto* pictures : {&mainF->TexMM_Distance, &mainF->TexMM_No, &mainF->TexMM_OnFireA, &mainF->TexMM_OnFireB,
                                 &mainF->TexMM_OnFireC, &mainF->TexGO_TragetLine_Light, &mainF->TexRB_no})
        EXPECT_EQ((*pictures)[0].Get(), nullptr);
    EXPECT_EQ(mainF->TexMM_Distance.size(), 14u);
    EXPECT_EQ(mainF->TexMM_Distance[13].Get(), Picture("MM_Distance13").Get());
    // The finish photo: half the screen each way, depth argument 1, the
    // default colour format.
    ASSERT_NE(mainF->TexPhoto.Get(), nullptr);
    const PhotoRecord& photo = Photos().at(mainF->TexPhoto.Get());
    EXPECT_EQ(photo.width, 568);
    EXPECT_EQ(photo.height, 320);
    EXPECT_EQ(photo.depth, 1);
    EXPECT_EQ(photo.format, int32_t(VexelEngine::RenderTextureFormat_Default));
    // Closing the result lets go of the photo with the composed textures.
    mainF->ReleaseTexture();
    EXPECT_EQ(mainF->TexPhoto.Get(), nullptr);
}

TEST_F(RaceDisplayTest, AWatchedRaceLoadsTheNumberBarInsteadOfTheRidingSet)
{
    Screen(1023, 767);
    RunV::gRacControlView = false;
    RunV::gRacClass = 3;
    mainF->LoadPrivateTexture();
    EXPECT_EQ(m_Requested, Join({kWatchingSet, kCommonSet}));
    for (const auto& [name, field] : Join2(WatchingFields(*mainF), CommonFields(*mainF)))
        EXPECT_EQ(field->Get(), Picture(name).Get()) << name;
    for (const auto& [name, field] : RidingFields(*mainF))
        EXPECT_EQ(field->Get(), nullptr) << name;
    EXPECT_EQ(mainF->TexRB_no[0].Get(), nullptr);
    EXPECT_EQ(mainF->TexRD_icon.Get(), nullptr);
    const PhotoRecord& photo = Photos().at(mainF->TexPhoto.Get());
    EXPECT_EQ(photo.width, 511);
    EXPECT_EQ(photo.height, 383);
    // The view chosen at the start holds: the replay's switch to watching
    // loads nothing more.
    m_Requested.clear();
    RunV::gRacControlView = false;
    mainF->Draw_BottomNo();
    EXPECT_TRUE(m_Requested.empty());
}

TEST_F(RaceDisplayTest, TheGradeIconFollowsTheRaceClass)
{
    struct Case
    {
        int32_t raceClass, international;
        const char* icon;
    };
    const Case cases[] = {{6, 0, "RD_icon_GIII"}, {7, 1, "RD_icon_GII"}, {8, 0, "RD_icon_GI"},
                          {8, 1, "RD_icon_INTER"}, {5, 0, nullptr},        {9, 1, nullptr}};
    for (const Case& c : cases)
    {
        mainF = vx::New<MainF>();
        RunV::gRacClass = c.raceClass;
        RunV::gRacINT = c.international;
        mainF->LoadPrivateTexture();
        SCOPED_TRACE("class " + std::to_string(c.raceClass) + " international " + std::to_string(c.international));
        if (c.icon)
            EXPECT_EQ(mainF->TexRD_icon.Get(), Picture(c.icon).Get());
        else
            EXPECT_EQ(mainF->TexRD_icon.Get(), nullptr);
    }
}

TEST_F(RaceDisplayTest, MissingPicturesLeaveGapsAndNothingBreaks)
{
    // One missing among good ones: only its field stays empty, loading
    // goes on.
    m_Missing = {"RA_btn_left", "MM_No3", "MM_OnFireB05"};
    RunV::gRacControlView = true;
    mainF->LoadPrivateTexture();
    EXPECT_EQ(mainF->TexRA_btn_left.Get(), nullptr);
    EXPECT_EQ(mainF->TexMM_No[3].Get(), nullptr);
    EXPECT_EQ(mainF->TexMM_OnFireB[5].Get(), nullptr);
    EXPECT_EQ(mainF->TexRA_btn_right.Get(), Picture("RA_btn_right").Get());
    EXPECT_EQ(mainF->TexMM_OnFireC[5].Get(), Picture("MM_OnFireC05").Get());
    // No picture at all, not even a loader: every display draws nothing
    // and throws nothing, the mini-map's marker width read as 0.
    GetGameEngine().resourcesLoad = nullptr;
    mainF = vx::New<MainF>();
    mainF->LoadPrivateTexture();
    EXPECT_EQ(mainF->TexMM_CPU.Get(), nullptr);
    Race(1200, true);
    RunV::gRacRunResult->operator[](1) = 0;
    (*RunV::gRacRunWind)[2] = 3;
    RunV::gTimeElapsed = 100;
    Pass([&] {
        mainF->Draw_MiniMap();
        mainF->Draw_BottomNo();
        mainF->Draw_SpeedPowerBar(1);
        mainF->Display_RacTime();
    });
    EXPECT_TRUE(Pictures().empty());
    EXPECT_EQ(mainF->lMinimapOnFireNo[2], 2);
}

TEST_F(RaceDisplayTest, AMissingMarkerPictureIsTakenAsNoWidth)
{
    m_Missing = {"MM_CPU"};
    mainF->LoadPrivateTexture();
    Race(1200, false);
    RunV::gRacUserControlHorse = 0;
    Pass([&] { mainF->Draw_MiniMap(); });
    // Runners at the start stand at 956 - 0, drawn 20 further right; the
    // other players' markers and the numbers still show.
    const auto numbers = PicturesNamed("MM_No");
    ASSERT_EQ(numbers.size(), 8u);
    for (const Shown& s : numbers)
        EXPECT_EQ(s.x, 976);
    EXPECT_EQ(PicturesNamed("MM_OtherP").size(), 1u);
    EXPECT_TRUE(PicturesNamed("MM_CPU").empty());
}

// ---- The mini-map ---------------------------------------------------------------

TEST_F(RaceDisplayTest, MiniMapAtTheStartOfA1200MetreRace)
{
    mainF->LoadPrivateTexture();
    Race(1200, true);
    Run(3, 5000);  // a leader still inside the first 66 metres
    Pass([&] { mainF->Draw_MiniMap(); });
    const auto all = Pictures();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all[0].name, "MM_BG");
    EXPECT_EQ(all[0].x, 0);
    EXPECT_EQ(all[0].y, 0);
    std::vector<float> lines;
    for (const Shown& s : PicturesNamed("MM_Line"))
    {
        lines.push_back(s.x);
        EXPECT_EQ(s.y, 13);
    }
    // 20, 40, 60 and 80 metres from the start; the start line itself (958)
    // and the lines beyond the window are not drawn.
    EXPECT_EQ(lines, (std::vector<float>{158, 358, 558, 758}));
    EXPECT_TRUE(PicturesNamed("MM_Distance").empty());
    // A runner at the start: x = 956 - w, drawn at 20 + x; the leader 50
    // metres on, 500 units left.
    const auto numbers = PicturesNamed("MM_No");
    ASSERT_EQ(numbers.size(), 8u);
    for (const Shown& s : numbers)
        EXPECT_EQ(s.x, s.name == "MM_No3" ? 976 - 24 - 500 : 976 - 24) << s.name;
    // The player's runner is drawn last, over the others.
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ(all[all.size() - 2].name, "MM_Mine");
    EXPECT_EQ(all.back().name, "MM_No1");
}

TEST_F(RaceDisplayTest, MiniMapWindowFollowsTheLeaderThenStops)
{
    mainF->LoadPrivateTexture();
    Race(1200, false);
    RunV::gRacUserControlHorse = 5;
    Run(2, 100000);
    Run(4, 10000);  // far behind the window's right end
    Pass([&] { mainF->Draw_MiniMap(); });
    std::map<std::string, float> at;
    for (const Shown& s : Pictures())
        at[s.name] = s.x;
    // The leader at 1000 of 1200 metres: x = 296 - w, drawn at 316 - w.
    EXPECT_EQ(at["MM_No2"], 316 - 24);
    EXPECT_EQ(at["MM_No4"], 976 - 24);
    // The label 200 metres before the finish lies where the leader is;
    // the 100-metre label is still beyond the left end.
    EXPECT_EQ(at["MM_Distance2"], 944 - 660);
    EXPECT_EQ(at.count("MM_Distance1"), 0u);

    // From 20 metres before the finish the window stands: the finish line
    // at x 98 for the rest of the race.
    for (float leader : {118000.0f, 119500.0f, 121000.0f})
    {
        Run(2, leader);
        Pass([&] { mainF->Draw_MiniMap(); });
        std::vector<float> lines;
        for (const Shown& s : PicturesNamed("MM_Line"))
            lines.push_back(s.x);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), 98) << leader;
    }
    // A runner past the left end vanishes; the player's runner stays.
    Run(2, 120720);  // x = 932 - 932 = 0
    Run(5, 121000);
    Pass([&] { mainF->Draw_MiniMap(); });
    at.clear();
    for (const Shown& s : Pictures())
        at[s.name] = s.x;
    EXPECT_EQ(at.count("MM_No2"), 0u);
    EXPECT_EQ(at.at("MM_No5"), 20 - 28);
    EXPECT_EQ(at.at("MM_Mine"), 20 - 28);
    // Once the last runner has finished nothing is drawn.
    for (int32_t g = 1; g <= 8; ++g)
        Run(g, 120000 + float(g));
    Pass([&] { mainF->Draw_MiniMap(); });
    EXPECT_TRUE(Pictures().empty());
    // Nor outside the running phase.
    Race(1200, false);
    RunV::gRacStatus = 7;
    Pass([&] { mainF->Draw_MiniMap(); });
    EXPECT_TRUE(Pictures().empty());
}

TEST_F(RaceDisplayTest, ShortRacesShowOnlyTheirLabels)
{
    mainF->LoadPrivateTexture();
    Race(1000, false);
    std::set<std::string> labels;
    for (float leader = 6600; leader < 100000; leader += 500)
    {
        Run(1, leader);
        Pass([&] { mainF->Draw_MiniMap(); });
        for (const Shown& s : PicturesNamed("MM_Distance"))
        {
            labels.insert(s.name);
            EXPECT_GE(s.x, 12);
            EXPECT_LT(s.x, 944);
            EXPECT_EQ(s.y, 20);
        }
    }
    // Labels 7 to 13 lie before the start and never show; label 6 marks
    // the start itself, which stays at the window's right end, where
    // nothing is drawn.
    EXPECT_EQ(labels, (std::set<std::string>{"MM_Distance1", "MM_Distance2", "MM_Distance3", "MM_Distance4",
                                             "MM_Distance5"}));
}

TEST_F(RaceDisplayTest, MiniMapLateralPositions)
{
    mainF->LoadPrivateTexture();
    struct Case
    {
        float metres, lateral;
        float y;
    };
    const Case cases[] = {{1000, 390, 19}, {1000, 3900, 109}, {1400, 1600, 64}, {1400, 160, 19}, {1400, 0, 9},
                          {2400, 880, 64}, {2400, 879, 63}};
    for (const Case& c : cases)
    {
        Race(c.metres, false);
        Run(6, 0, c.lateral);
        Pass([&] { mainF->Draw_MiniMap(); });
        bool found = false;
        for (const Shown& s : PicturesNamed("MM_No6"))
        {
            found = true;
            EXPECT_EQ(s.y, c.y) << c.metres << " m, lateral " << c.lateral;
        }
        EXPECT_TRUE(found);
    }
}

TEST_F(RaceDisplayTest, FireLevelsChooseMarkerAndFlame)
{
    mainF->LoadPrivateTexture();
    struct Case
    {
        int32_t wind;
        std::vector<std::string> drawn;
    };
    const Case cases[] = {
        {0, {"MM_CPU", "MM_No4"}},
        {1, {"MM_CPU", "MM_No4"}},
        {2, {"MM_CPU", "MM_OnFireA01", "MM_No4"}},
        {3, {"MM_OnFireB01", "MM_No4"}},
        {4, {"MM_OnFireC01", "MM_No4"}},
    };
    for (const Case& c : cases)
    {
        mainF = vx::New<MainF>();
        mainF->LoadPrivateTexture();
        Race(1400, false);
        Run(4, 0, 320);  // y = 29
        (*RunV::gRacRunWind)[4] = c.wind;
        RunV::gTimeElapsed = 0;
        Pass([&] { mainF->Draw_MiniMap(); });
        std::vector<std::string> drawn;
        for (const Shown& s : Pictures())
            if (s.name == "MM_CPU" ? s.y == 29 : s.name == "MM_No4" || s.name.rfind("MM_OnFire", 0) == 0)
            {
                drawn.push_back(s.name);
                const bool flame = s.name.rfind("MM_OnFire", 0) == 0;
                EXPECT_EQ(s.x, 976 - 24 - (flame ? 112 : 0)) << s.name;
                EXPECT_EQ(s.y, flame ? 29 - 16 : 29) << s.name;
            }
        EXPECT_EQ(drawn, c.drawn) << "level " << c.wind;
    }
}

TEST_F(RaceDisplayTest, FlamesCycleByFrameTimeAndPauseBelowLevelTwo)
{
    mainF->LoadPrivateTexture();
    Race(1400, false);
    (*RunV::gRacRunWind)[3] = 2;
    std::vector<int32_t> images;
    const auto frame = [&](float elapsed) {
        RunV::gTimeElapsed = elapsed;
        Pass([&] { mainF->Draw_MiniMap(); });
        // The frame's later passes see no time and change nothing.
        RunV::gTimeElapsed = 0;
        Pass([&] { mainF->Draw_MiniMap(); });
        images.push_back(mainF->lMinimapOnFireNo[3]);
    };
    for (int i = 0; i < 4; ++i)
        frame(40);
    // 40, 80 (image 2, 20 left), 60, 100 (image 3, 40 left).
    EXPECT_EQ(images, (std::vector<int32_t>{1, 2, 2, 3}));
    EXPECT_FLOAT_EQ(mainF->lMinimapOnFireInterval[3], 40);
    // The last pass drew image 3 of grade A.
    EXPECT_EQ(PicturesNamed("MM_OnFireA").at(0).name, "MM_OnFireA03");
    // Past image 8 it starts again at 1.
    images.clear();
    for (int i = 0; i < 6; ++i)
        frame(61);
    EXPECT_EQ(images, (std::vector<int32_t>{4, 5, 6, 7, 8, 1}));
    // Below level 2 the image and the interval wait.
    const float interval = mainF->lMinimapOnFireInterval[3];
    (*RunV::gRacRunWind)[3] = 1;
    frame(500);
    EXPECT_EQ(mainF->lMinimapOnFireNo[3], 1);
    EXPECT_EQ(mainF->lMinimapOnFireInterval[3], interval);
    // A runner never on fire keeps image 0.
    EXPECT_EQ(mainF->lMinimapOnFireNo[5], 0);
}

// ---- The number bar ---------------------------------------------------------------

TEST_F(RaceDisplayTest, NumberBarShowsTheRunningOrderOfAWatchedRace)
{
    mainF->LoadPrivateTexture();
    Race(1600, false);
    RunV::gRacUserControlHorse = 6;
    (*RunV::gRacUserID)[1] = 0;
    (*RunV::gRacUserID)[3] = 4294967296LL + 12;  // a nonzero 32-bit value
    (*RunV::gRacUserID)[7] = 4294967296LL;       // 0 as 32 bits: a computer's plate
    for (int32_t g = 1; g <= 8; ++g)
        Run(g, 20000 - 1000 * float((g * 3) % 8));
    Pass([&] { mainF->Draw_BottomNo(); });
    const auto all = Pictures();
    ASSERT_EQ(all.size(), 16u);
    for (int32_t k = 1; k <= 8; ++k)
    {
        const int32_t g = (*RunV::gRacRunSortHor)[k];
        const Shown& plate = all[size_t(2 * (k - 1))];
        const Shown& number = all[size_t(2 * (k - 1) + 1)];
        const char* expected = g == 6 ? "RB_Me" : g == 3 ? "RB_Other" : "RB_CPU";
        EXPECT_EQ(plate.name, expected) << "place " << k;
        EXPECT_EQ(number.name, "RB_no" + std::to_string(g));
        EXPECT_EQ(plate.x, 52 + 113 * (k - 1));
        EXPECT_EQ(number.x, plate.x);
        EXPECT_EQ(plate.y, 550);
    }
    // Not in the replay, not in a ridden race, not before the start nor
    // once the leader is 100 metres from the finish.
    const auto none = [&](auto change) {
        Race(1600, false);
        Run(2, 50000);
        change();
        Pass([&] { mainF->Draw_BottomNo(); });
        return Pictures().empty();
    };
    EXPECT_FALSE(none([] {}));
    EXPECT_TRUE(none([] { RunV::gRacMode = 2; }));
    EXPECT_TRUE(none([] { RunV::gRacControlView = true; }));
    EXPECT_TRUE(none([] { RunV::gRacStatus = 9; }));
    EXPECT_TRUE(none([] { Run(2, 0); }));
    EXPECT_TRUE(none([] { Run(2, 150000); }));
    EXPECT_FALSE(none([] { Run(2, 149999); }));
}

// ---- The speed and stamina bars --------------------------------------------------

class RaceBarTest : public RaceDisplayTest
{
protected:
    void SetUp() override
    {
        RaceDisplayTest::SetUp();
        RunV::gRacControlView = true;
        mainF->LoadPrivateTexture();
        Race(1600, true);
        (*RunV::gRacHORMaxSpeed)[1] = 1000;
        (*RunV::gRacRunTopPower)[1] = 3000;
        (*RunV::gRacRunCurTopPower)[1] = 3000;
        Run(1, 50000);
    }
    // One frame of the bars with the runner at a speed.
    void Frame(float speed, float elapsed)
    {
        (*RunV::gRacRunCurSpeed)[1] = speed;
        RunV::gTimeElapsed = elapsed;
        Pass([&] { mainF->Draw_SpeedPowerBar(1); });
    }
    // The width of the fill group drawn at (68, top).
    float Fill(float top) const
    {
        for (const VexelEngine::Rect& group : kit::Groups())
            if (group.m_XMin == 68 && group.m_YMin == top)
                return group.m_Width;
        return -1;
    }
};

TEST_F(RaceBarTest, SpeedTargetCoversTheTop300Units)
{
    struct Case
    {
        float speed, target;
    };
    const Case cases[] = {{1000, 1.0f}, {700, 0.0f}, {850, 0.5f}, {0, 0.0f}, {-5, 0.0f}, {1030, 1.1f}};
    for (const Case& c : cases)
    {
        Frame(c.speed, 0);
        EXPECT_FLOAT_EQ(mainF->lSPLevel, c.target) << c.speed;
    }
}

TEST_F(RaceBarTest, FillsRiseAndFallAtTheirRates)
{
    // From empty towards full: 0.3 a second, never past the target.
    Frame(1000, 1000);
    EXPECT_FLOAT_EQ(mainF->lSPCurLevel, 0.3f);
    Frame(1000, 3000);
    EXPECT_FLOAT_EQ(mainF->lSPCurLevel, 1.0f);
    // Above the top speed the target is over 1; the shown fill stays 1.
    Frame(1100, 1000);
    EXPECT_FLOAT_EQ(mainF->lSPCurLevel, 1.0f);
    // Down towards 0.4 at 0.2 a second; a pass without frame time moves
    // nothing.
    Frame(820, 1000);
    EXPECT_FLOAT_EQ(mainF->lSPCurLevel, 0.8f);
    Frame(820, 0);
    EXPECT_FLOAT_EQ(mainF->lSPCurLevel, 0.8f);
    Frame(820, 5000);
    EXPECT_FLOAT_EQ(mainF->lSPCurLevel, 0.4f);
    // The shown fill is drawn as that part of the bar's width.
    EXPECT_FLOAT_EQ(Fill(98), float(int32_t(280 * 0.4f)));
    // Stamina: 2/3 left is a target of 0.67, eased at 0.2 a second both
    // ways.
    (*RunV::gRacRunCurTopPower)[1] = 2000;
    mainF->lAPCurLevel = 0;
    Frame(820, 1000);
    EXPECT_FLOAT_EQ(mainF->lAPLevel, 0.67f);
    EXPECT_FLOAT_EQ(mainF->lAPCurLevel, 0.2f);
    Frame(820, 10000);
    EXPECT_FLOAT_EQ(mainF->lAPCurLevel, 0.67f);
    EXPECT_FLOAT_EQ(Fill(123), float(int32_t(280 * 0.67f)));
    (*RunV::gRacRunCurTopPower)[1] = 0;
    Frame(820, 1000);
    EXPECT_FLOAT_EQ(mainF->lAPLevel, 0.0f);
    EXPECT_FLOAT_EQ(mainF->lAPCurLevel, 0.47f);
}

// The good band is the 10 below the pace line 130 under the top speed:
// above the line too fast, from 140 under the top too slow (after the
// first 100 m). The fill stands at the mark (0.47) inside the band, and
// outside it stays on the side of the mark its hint names.
TEST_F(RaceBarTest, PaceIndicatorByBand)
{
    struct Case
    {
        float below;     // units below the top speed
        float run;       // distance run
        const char* indicator;
        float eased;     // the eased fill before the pass
        float fill;      // the fill drawn
    };
    const Case cases[] = {
        {135, 50000, "SP_good_light", 0.25f, 0.47f},      {130, 50000, "SP_good_light", 0.25f, 0.25f},
        {139, 50000, "SP_good_light", 0.6f, 0.47f},       {129, 50000, "SP_TooFast_Animat1", 0.6f, 0.6f},
        {129, 50000, "SP_TooFast_Animat1", 0.25f, 0.47f}, {0, 50000, "SP_TooFast_Animat1", 0.9f, 0.9f},
        {140, 50000, "SP_TooSlow_Animat1", 0.25f, 0.25f}, {140, 50000, "SP_TooSlow_Animat1", 0.52f, 0.47f},
        {141, 10001, "SP_TooSlow_Animat1", 0.25f, 0.25f}, {160, 50000, "SP_TooSlow_Animat1", 0.25f, 0.25f},
        {140, 10000, nullptr, 0.25f, 0.25f},              {150, 10000, nullptr, 0.5f, 0.47f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.below) + " below at " + std::to_string(c.run));
        mainF->lSPCurLevel = c.eased;
        (*RunV::gRacRunHor)[1] = c.run;
        Frame(1000 - c.below, 0);
        std::vector<std::string> drawn;
        for (const Shown& s : Pictures())
            drawn.push_back(s.name);
        std::vector<std::string> expected = {"SP_SP_bg", "SP_ST_bg", "SP_SP_bar", "SP_good"};
        if (c.indicator)
            expected.push_back(c.indicator);
        expected.push_back("SP_ST_bar");
        EXPECT_EQ(drawn, expected);
        EXPECT_FLOAT_EQ(Fill(98), float(int32_t(280 * c.fill)));
        EXPECT_EQ(MainF::PaceHintOf(1), !c.indicator                                 ? MainF::PaceHint::kNone
                                        : std::string(c.indicator) == "SP_good_light" ? MainF::PaceHint::kGood
                                        : std::string(c.indicator).find("Fast") != std::string::npos
                                            ? MainF::PaceHint::kTooFast
                                            : MainF::PaceHint::kTooSlow);
        for (const Shown& s : Pictures())
        {
            const bool placed = s.name == "SP_good"       ? s.x == 208 && s.y == 98
                                : s.name == "SP_good_light" ? s.x == 201 && s.y == 89
                                : s.name.find("Animat") != std::string::npos ? s.x == 354 && s.y == 53
                                                                               : true;
            EXPECT_TRUE(placed) << s.name;
        }
    }
}

TEST_F(RaceBarTest, WarningAnimationsShareOneSlotBackAndForth)
{
    std::vector<std::string> shown;
    const auto frame = [&](float speed) {
        Frame(speed, 20);
        for (const Shown& s : Pictures())
            if (s.name.find("Animat") != std::string::npos)
                shown.push_back(s.name.substr(s.name.size() - 1));
    };
    for (int i = 0; i < 40; ++i)
        frame(950);  // too fast
    std::vector<std::string> order;
    for (const std::string& s : shown)
        if (order.empty() || order.back() != s)
            order.push_back(s);
    // Five images back and forth, each held for 50 ms of frame time.
    ASSERT_GE(order.size(), 7u);
    EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 7),
              (std::vector<std::string>{"1", "2", "3", "4", "5", "4", "3"}));
    // Switching to too slow keeps the frame counter.
    const int32_t current = (*PubF::gDATTexNo)[0];
    (*RunV::gRacRunCurSpeed)[1] = 800;
    RunV::gTimeElapsed = 0;
    Pass([&] { mainF->Draw_SpeedPowerBar(1); });
    EXPECT_EQ(PicturesNamed("SP_TooSlow").at(0).name, "SP_TooSlow_Animat" + std::to_string(current + 1));
}

TEST_F(RaceBarTest, TheFinalStretchShowsOnlyTheFills)
{
    (*RunV::gRacRunHor)[1] = 1600 * 100 - 45000;
    Frame(870, 0);
    std::vector<std::string> drawn;
    for (const Shown& s : Pictures())
        drawn.push_back(s.name);
    EXPECT_EQ(drawn, (std::vector<std::string>{"SP_SP_bg", "SP_ST_bg", "SP_SP_bar", "SP_ST_bar"}));
    // Inside the good band the fill is the eased one here.
    EXPECT_FLOAT_EQ(Fill(98), 0);
    // On dirt the stretch starts 445 metres out.
    RunV::gRacControlLFEnd = 1600 * 100 - 44500;
    (*RunV::gRacRunHor)[1] = 1600 * 100 - 44501;
    Frame(870, 0);
    EXPECT_EQ(PicturesNamed("SP_good").size(), 2u);  // the mark and its light
}

TEST_F(RaceBarTest, OnlyInTheLiveRiddenRunningRace)
{
    for (const auto& change : std::vector<std::function<void()>>{[] { RunV::gRacMode = 2; },
                                                                 [] { RunV::gRacControlView = false; },
                                                                 [] { RunV::gRacStatus = 7; }})
    {
        Race(1600, true);
        change();
        Frame(900, 1000);
        EXPECT_TRUE(Pictures().empty());
        EXPECT_EQ(mainF->lSPCurLevel, 0.0f);
    }
}

TEST_F(RaceBarTest, ASpeedThatIsNoNumberKeepsTheFillShown)
{
    Frame(1000, 1000);
    const float shown = mainF->lSPCurLevel;
    Frame(std::numeric_limits<float>::quiet_NaN(), 1000);
    EXPECT_EQ(mainF->lSPCurLevel, shown);
    EXPECT_FLOAT_EQ(Fill(98), float(int32_t(280 * shown)));
    (*RunV::gRacRunCurTopPower)[1] = std::numeric_limits<float>::quiet_NaN();
    Frame(1000, 1000);
    EXPECT_FALSE(std::isnan(mainF->lAPCurLevel));
}

// ---- The race clock ---------------------------------------------------------------

struct Label
{
    std::string text;
    float left, top;
};

class RaceClockDisplayTest : public RaceDisplayTest
{
protected:
    // The labels drawn by one pass, in design units.
    std::vector<Label> Labels()
    {
        Pass([&] { mainF->Display_RacTime(); });
        std::vector<Label> labels;
        for (const guitest::FakeDraw& draw : Draws("label"))
        {
            // Every rectangle is 100 high: its height gives the font scale.
            const float scale = 100.0f / draw.position.m_Height;
            labels.push_back({draw.text, std::round(draw.position.m_XMin * scale),
                              std::round(draw.position.m_YMin * scale)});
        }
        return labels;
    }
    // The texts of the labels (each drawn twice, shadow first) and a check
    // of every pair's places.
    std::vector<std::string> Texts(const std::vector<Label>& labels)
    {
        std::vector<std::string> texts;
        EXPECT_EQ(labels.size() % 2, 0u);
        for (size_t i = 0; i + 1 < labels.size(); i += 2)
        {
            EXPECT_EQ(labels[i].text, labels[i + 1].text);
            EXPECT_EQ(labels[i].left, labels[i + 1].left + 1);
            EXPECT_EQ(labels[i].top, labels[i + 1].top + 1);
            texts.push_back(labels[i + 1].text);
        }
        return texts;
    }
    static void Sections(std::initializer_list<int64_t> times)
    {
        int32_t k = 1;
        for (int64_t t : times)
        {
            (*RunV::gRacTime)[k] = t;
            (*RunV::gRacTimeStr)[k] = "S" + std::to_string(k);
            ++k;
        }
    }
};

TEST_F(RaceClockDisplayTest, ClockTexts)
{
    Race(1200, false);
    struct Case
    {
        int64_t ms;
        const char* text;
    };
    const Case cases[] = {{0, ""}, {7250, "7.25"}, {65500, "1:05.50"}, {59999, "59.99"}};
    for (const Case& c : cases)
    {
        RunV::gRacTotalTime = c.ms;
        const auto labels = Labels();
        ASSERT_EQ(labels.size(), 2u);
        EXPECT_EQ(Texts(labels), std::vector<std::string>{c.text});
        EXPECT_EQ(labels[1].left, 720);
        EXPECT_EQ(labels[1].top, 90);
        EXPECT_EQ(mainF->lTotalTimeStr.ToUTF8(), c.text);
    }
    // Riding: the player's own running time.
    Race(1200, true);
    RunV::gRacTotalTime = 9999;
    RunV::gRacRunUserTime = 7250;
    EXPECT_EQ(Texts(Labels()), std::vector<std::string>{"7.25"});
    // The other control layout moves everything 30 units right.
    PubF::gControlMode = 1;
    EXPECT_EQ(Labels()[1].left, 750);
    // Nothing during the countdown or the gate opening.
    for (int32_t status : {6, 7, 9})
    {
        RunV::gRacStatus = status;
        EXPECT_TRUE(Labels().empty());
    }
}

TEST_F(RaceClockDisplayTest, SectionRowsByRaceLength)
{
    struct Case
    {
        float metres;
        size_t rows;
    };
    const Case cases[] = {{1000, 3}, {1200, 3}, {1400, 4}, {1600, 4}, {1650, 5},
                          {1800, 5}, {2000, 5}, {2200, 6}, {2400, 6}};
    for (const Case& c : cases)
    {
        Race(c.metres, false);
        RunV::gRacTotalTime = 80000;
        Sections({1, 2, 3, 4, 5, 6});
        // Even a leader who has run 1200 metres shows no fourth row in a
        // 1200-metre race; he has not reached the line.
        Run(1, c.metres * 100 - 1);
        const auto labels = Labels();
        const auto texts = Texts(labels);
        ASSERT_EQ(texts.size(), c.rows + 1) << c.metres;
        for (size_t k = 1; k <= c.rows; ++k)
        {
            EXPECT_EQ(texts[k], "S" + std::to_string(k));
            EXPECT_EQ(labels[2 * k + 1].top, 125 + 22 * float(k - 1));
            EXPECT_EQ(labels[2 * k + 1].left, 720);
        }
    }
}

TEST_F(RaceClockDisplayTest, RowsFollowTheViewAndLeaveGaps)
{
    // Watching: the leader's sections; an earlier section still at 0
    // leaves its row empty, the later one keeps its place.
    Race(2400, false);
    Sections({0, 0, 3000, 0, 0, 0});
    const auto labels = Labels();
    ASSERT_EQ(Texts(labels), (std::vector<std::string>{"", "S3"}));
    EXPECT_EQ(labels[3].top, 169);
    // Riding: the player's own sections and texts.
    Race(2400, true);
    RunV::gRacUserControlHorse = 4;
    (*RunV::gRacRunTime1)[4] = 100;
    (*RunV::gRacRunTime2)[4] = 0;
    (*RunV::gRacRunTime5)[4] = 100;
    (*RunV::gRacRunTime5)[3] = 100;
    (*RunV::gRacRunTime6)[3] = 100;
    RunV::gRacRunTimeStr1 = "U1";
    RunV::gRacRunTimeStr5 = "U5";
    RunV::gRacRunTimeStr6 = "U6";
    RunV::gRacRunUserTime = 65500;
    const auto riding = Labels();
    EXPECT_EQ(Texts(riding), (std::vector<std::string>{"1:05.50", "U1", "U5"}));
    EXPECT_EQ(riding[5].top, 125 + 22 * 4);
    // Once the followed runner is at the line the rows go, though no one
    // is placed yet.
    Run(4, 240000);
    EXPECT_EQ(Texts(Labels()), (std::vector<std::string>{"1:05.50"}));
    Race(2400, false);
    Sections({1, 2, 3});
    Run(6, 240000);
    EXPECT_EQ(Texts(Labels()), (std::vector<std::string>{""}));
}

TEST_F(RaceClockDisplayTest, AWinnerStopsTheClock)
{
    Race(1600, false);
    Sections({1, 2, 3, 4});
    RunV::gRacTotalTime = 95000;
    EXPECT_EQ(Texts(Labels()).front(), "1:35.00");
    // The winner crosses: his finishing time stands, the rows go, and the
    // last running text is kept.
    (*RunV::gRacRunResult)[1] = 5;
    (*RunV::gRacRunTime)[5] = 96120;
    RunV::gRacTotalTime = 97000;
    EXPECT_EQ(Texts(Labels()), std::vector<std::string>{"1:36.12"});
    RunV::gRacTotalTime = 99000;
    EXPECT_EQ(Texts(Labels()), std::vector<std::string>{"1:36.12"});
    EXPECT_EQ(mainF->lTotalTimeStr.ToUTF8(), "1:35.00");
    // Riding, the player's own time keeps running until he is in.
    RunV::gRacControlView = true;
    RunV::gRacRunUserTime = 98000;
    EXPECT_EQ(Texts(Labels()), std::vector<std::string>{"1:38.00"});
    // The replay: watched, the whole order known, the winner's time.
    RunV::gRacMode = 2;
    RunV::gRacControlView = false;
    EXPECT_EQ(Texts(Labels()), std::vector<std::string>{"1:36.12"});
}
}  // namespace
