// The game's content in the generated data folder, looked up the way the
// screens look it up: every picture and sound by resource name (with the
// sizes the runners' composition needs), the racecourse and the stable
// loaded by scene name, every object the race and stable set-ups find by
// name or path, and every clip their animations play by name. The names are written out here from what the screens ask for,
// not taken from the generator, so that a picture or object the generator
// forgets fails with its name.
#include "Tests/Player/PlayerTestSupport.h"

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Animation/Animation.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/Scripting.h"
#include "ScriptAPI/VexelEngine/Application.h"
#include "ScriptAPI/VexelEngine/GameObject.h"
#include "ScriptAPI/VexelEngine/Resources.h"
#include "Tools/DataBuilder/DataFolder.h"
#include "Tools/DataBuilder/GameTextures.h"
#include "Tools/DataBuilder/ScreenKitAssets.h"

namespace
{
namespace VE = VexelEngine;

std::string Two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// Names made of a stem and the numbers a to b.
void AddRange(std::vector<std::string>& names, const std::string& stem, int a, int b, bool twoDigits = false,
              const std::string& suffix = "")
{
    for (int n = a; n <= b; ++n)
        names.push_back(stem + (twoDigits ? Two(n) : std::to_string(n)) + suffix);
}

// Every picture the race, stable, training, profile, tournament, system
// information and message-box screens load.
std::vector<std::string> ScreenPictureNames()
{
    std::vector<std::string> names = {
        // Race screen: riding set.
        "RA_btn_fast", "RA_btn_slow", "RA_btn_left", "RA_btn_right", "RA_touch_ripple01_s", "RA_touch_ripple02",
        "RA_btn_whip_L", "RA_btn_whip_R", "RA_iphone_icon", "SP_good", "SP_good_light", "SP_SP_bg", "SP_SP_bar",
        "SP_ST_bar", "SP_ST_bg", "GO_ReadyStartBG", "GO_ReadyStartBG2", "GO_LogoBar_Light", "GO_TragetHit_Bad",
        "GO_TragetHit_Good", "GO_TragetHit_Great", "GO_TragetHit_Perfect", "GO_btn_stop", "GO_btn_Stopword",
        "GO_Perfect", "GO_ReadyStart_up", "GO_ReadyStart_down", "CD_2", "CD_3", "CD_4", "CD_5", "CD_go",
        // Watching set and the common set.
        "GO_last_m_box", "GO_last_m_box_light", "RB_CPU", "RB_Me", "RB_Other", "RS_back_light", "RS_bar1",
        "RS_photo_cover", "RS_result_bg1", "RS_result_bg2", "RS_result_bg3", "RS_result_bar", "RS_result_bar_red",
        "RS_WIN_sign", "RS_new_record", "RS_new_record_light", "TR_arrow_down", "TR_arrow_up", "SH_x2",
        "RD_change_btn", "RD_change_btn_light", "MM_BG", "MM_CPU", "MM_Line", "MM_Mine", "MM_OtherP", "RD_icon_GIII",
        "RD_icon_GII", "RD_icon_GI", "RD_icon_INTER", "TB_transfer", "TB_transfer_arrow", "LB_loading",
        // Message box.
        "MB_box", "MB_Back_box", "MB_Back_Next_Prev_box_light", "MB_Next_box", "MB_Prev_box", "MB_YesNo_box",
        "MB_YesNo_No_light", "MB_YesNo_Yes_light", "Logo2", "icon_512x512",
        // Stable: public and private pictures.
        "PU_list_bar", "PU_list_bar2", "PU_logo_bar", "HI_bg02", "SI_btn_QUESTION", "HI_btn_selecting_light",
        "HI_btn_NOTICE_frame_light", "HI_tag", "HI_tag_arrow", "ingame_ad", "HI_bottom_button_light", "HI_button_light",
        "HI_button_name_light", "HI_diamond_refresh_bth", "HI_diamond_refresh_bth_light", "HI_diamond_refresh_frame",
        "HL_open_board_light", "HL_left_btn_light", "HL_right_btn_light", "HL_L_btn_light", "HL_R_btn_light",
        "HL_select_UP_btn_light", "HL_select_DOWN_btn_light", "LO_flag_arrow_L_light", "LO_flag_arrow_R_light",
        "LO_flag_confirm_btn_light", "TR_train_button_light", "EQ_train_button_light", "HL_board", "HL_board_light",
        "HL_horse_box", "HL_horse_box_arrow", "HL_horse_box_arrow2", "HL_L_btn", "HL_R_btn", "HL_left_btn",
        "HL_right_btn", "HL_select_UP_btn", "HL_select_DOWN_btn", "HI_info1_bg", "HI_info1_bar1", "HI_info1_bar2",
        "HI_info1_bar3_5", "HI_info1_bar4", "HI_info1_style_sign", "HI_info1_style_sign_half", "HI_info2_bg",
        "HI_info2_left_btn", "HI_info2_right_btn", "HI_info2_NOT_GI", "HI_info2_NOT_GII", "HI_info2_NOT_GIII",
        "HI_info2_NOT_INT", "HI_info3_bg", "HI_info3_btn", "HI_info3_NOT_AI", "HI_info3_NOT_self", "HI_info2_btn_info3",
        "HI_info3_btn_info2", "HI_page2_btn_light", "HI_info_star", "HI_button_name", "TR_train_bg_P1",
        "TR_train_bg_P2", "TR_train_bar", "TR_train_bar2", "TR_train_bar3", "TR_eating_bar", "TR_eating_bar_bg",
        "EQ_item_bg", "LO_flag_arrow_L", "LO_flag_arrow_R", "LO_flag_box", "LO_flag_confirm_btn", "LO_flag_frame",
        "LO_flag_selected_light", "HI_icon_hand", "HI_icon_love", "Horse_Shadow1", "trainer", "Cloth_02",
        // Profile, rankings, friends.
        "SH_back_button_light", "UD_bg", "UD_add_fds_box", "UD_add_fds_box_OK_light", "UD_button_name",
        "UD_button_name_light_frame", "UD_ranking2_bar", "UD_btn_REFRESH", "UD_btn_FB", "UD_btn_FB_logout",
        "UD_btn_light_frame", "UD_btn_Exchange", "UD_btn_Table", "UD_btn_Time", "UD_btn_add_fds", "UD_btn_add_fds2",
        "UD_btn_AI", "UD_btn_Jockey", "UD_btn_Delete_Fds", "UD_btn_Delete_Fds_light", "UD_btn_HISTORY",
        "UD_btn_jockey_AI_CUP", "UD_btn_jockey_myself_CUP", "UD_btn_organization", "UD_btn_jockey_AIxMyself",
        "UD_btn_jockey_AIxMyself_box", "UD_btn_jockey_AI_HORSE", "UD_btn_jockey_myself_HORSE", "UD_ranking2_btn",
        "UD_ranking2_btn_L_dark", "UD_ranking2_btn_R_dark", "UD_ranking_page_L", "UD_ranking_page_L_light",
        "UD_ranking_page_R", "UD_ranking_page_R_light", "UD_ranking_palyer_bar", "UD_season_palyer_bar",
        "UD_list_season_box", "UD_TP_PIC", "UD_season_data_btn_light_frame", "UD_ranking2_box",
        "UD_btn_jockey_AI_TIME", "UD_btn_jockey_myself_TIME", "UD_btn_6star_select", "UD_btn_6star_select_light",
        "UD_btn_6star_select_2", "UD_btn_6star_select_2_light", "UD_total_title", "UD_btn_6star_select_box",
        // Tournament and system information.
        "HI_bottom_button_light", "WH_page1_btn", "WH_page1_btn_light", "WH_page2_btn_dark", "WH_page2_btn_light",
        "WH_page2_box", "WH_page3_btn_frame", "WH_page3_btn_light", "WH_page4_btn_frame", "WH_page4_btn_light",
        "WH_btn_gift", "SI_event_bg_light_G", "SI_event_bg_light_R", "UD_btn_NOTICE",
    };
    AddRange(names, "SP_TooFast_Animat", 1, 5);
    AddRange(names, "SP_TooSlow_Animat", 1, 5);
    AddRange(names, "GO_TragetLine_Light", 1, 4, true);
    AddRange(names, "RB_no", 1, 8);
    AddRange(names, "MM_Distance", 1, 13);
    AddRange(names, "MM_No", 1, 8);
    for (const char* fire : {"MM_OnFireA", "MM_OnFireB", "MM_OnFireC"})
        AddRange(names, fire, 1, 8, true);
    AddRange(names, "MB_Girl", 1, 6);
    AddRange(names, "MB_Trainer", 1, 5);
    AddRange(names, "HI_btn_dark", 2, 6, true);
    AddRange(names, "TR_icon_food", 1, 8);
    AddRange(names, "TR_icon_food", 1, 8, false, "_dark");
    AddRange(names, "TR_icon_train", 1, 6);
    AddRange(names, "TR_icon_train", 1, 6, false, "_dark");
    AddRange(names, "TR_train_food", 3, 8);
    AddRange(names, "HI_number_tag", 1, 4);
    AddRange(names, "flag_", 1, 24);
    for (int k = 1; k <= 4; ++k)
        names.push_back("UD_ranking2_btn" + std::to_string(k) + "_dark");
    for (const char* stem : {"UD_Friend_bg", "UD_ranking_bg", "UD_ranking2_bg", "UD_season6STAR_bg", "UD_season_data_bg_cut",
                             "UD_6STAR_data_bg_cut_", "UD_history", "UD_history_total_cut", "SI_event_bg"})
        AddRange(names, stem, 1, 3);
    for (int page = 1; page <= 4; ++page)
        AddRange(names, "WH_page" + std::to_string(page) + "_bg_cut_", 1, 3);
    return names;
}

// A picture of the runners' composition and its fixed size; 0 for a
// bound: the picture must be at most that big.
struct Sized
{
    std::string name;
    int width, height;
    bool atMost;
};

std::vector<Sized> CompositionPictures()
{
    std::vector<Sized> pictures = {{"Rd_Layer0", 128, 128, false}, {"Cap0", 64, 128, false}, {"Body0", 128, 64, false},
                                   {"Sleeve0", 64, 64, false},     {"Cloth_02", 128, 64, true}};
    for (int k = 1; k <= 12; ++k)
        pictures.push_back({"Horse0" + Two(k), 128, 128, false});
    for (int k = 1; k <= 8; ++k)
        pictures.push_back({"Cloth_No" + std::to_string(k), 128, 64, true});
    for (int k = 1; k <= 9; ++k)
        pictures.push_back({"Object_0" + Two(k), 128, 128, true});
    for (int k = 1; k <= 6; ++k)
    {
        pictures.push_back({"HorseHair" + std::to_string(k), 1024, 1024, true});
        pictures.push_back({"IR_HorseHair" + std::to_string(k), 1024, 1024, true});
    }
    for (int k = 1; k <= 12; ++k)
        pictures.push_back({"IR_HPHorseBody" + std::to_string(k), 1024, 1024, true});
    return pictures;
}

// Object paths the race's set-up finds ("a/b" is the child b of a).
std::vector<std::string> RacePaths()
{
    const std::string b = "PlayGround_HK_SaiTin_Building/", t = "PlayGround_HK_SaiTin_Track/",
                      o = "PlayGround_HK_SaiTin_OutsideGround/";
    std::vector<std::string> paths = {
        "Main Camera", "AudioChannel", "Horse_Model", "Horse_Model/Horse", "HorseShadow", "Ridder_Model_LowPoly",
        "Ridder_Model_LowPoly/Ridder_LowPoly", "PlayGround_HK_StartPointGate", "StartPointGate_model", "StartPointGateLight",
        "FootHole", b + "Box3583", b + "WindowsHouse01", b + "OutsideBdg_whiteplant1", b + "OutsideBdg_whiteplant2",
        b + "BleachersStartPoint01", b + "Box09", b + "Box10", b + "Box13", b + "Box3585", b + "Object05", b + "Object06",
        b + "TV07", o + "OutSideGround02", t + "Lugger_W_Race1000", t + "Lugger_W_Race1800",
        t + "WinPointOBJ_share/WinPointObj_A", t + "WinPointOBJ_share/WinPointOBJ_BFlower",
        t + "WinPointOBJ_share_Dirt/WinPointObj_A", t + "WinPointOBJ_share_Dirt/WinPointOBJ_BFlower",
        b + "BackBoard600", b + "BackBoard800", b + "BackBoard1000", b + "BackBoard1200", b + "BackBoard1600",
        b + "BackBoard1800", b + "BackBoard1801", "PlayGround_HK_SaiTin_Tree/BillboardTreeA01", b + "BGTreeA001",
        b + "Box07", b + "Box08", b + "GrassBar_00", b + "GreenViewCounter01", b + "GreenViewCounter06",
        b + "GreenViewCounter07", b + "GSLowLugger_01", b + "LightTower00", b + "OutsideBdg_Brown", b + "OutsideBgd_White",
        b + "OutsideBoardA01", b + "SPBuilding01", b + "SPBuilding14", b + "Spectators_00", b + "Spectators_53",
        b + "Tower01", b + "Tower03", b + "TV05", o + "OutSideGround01", o + "OutSideGround03", t + "Lugger_W_RA01",
        t + "Track_Grass01", t + "Track_Grass_Rotat01", t + "Track_Grass_Cross01", t + "Track_Land01",
        t + "Track_Land_Rotat01",
    };
    for (int k = 0; k <= 47; ++k)
        paths.push_back(b + "Spectators_" + Two(k));
    return paths;
}

std::vector<std::string> StablePaths()
{
    std::vector<std::string> paths = {
        "Main Camera", "AudioChannel", "StableHorseBody", "Horse02", "Cylinder01", "Horse_Model", "Horse_Model/Horse",
        "HorseShadow", "Ridder_Model_LowPoly", "Ridder_Model_LowPoly/Ridder_LowPoly",
        "PlayGround_HK_SaiTin_Building/TV07", "PlayGround_HK_SaiTin_Building/no_point200MS",
        "PlayGround_HK_SaiTin_OutsideGround/OutSideGround02", "PlayGround_HK_SaiTin_OutsideGround/OutSideGround03",
        "PlayGround_HK_SaiTin_OutsideGround/OutSideGround09", "PlayGround_HK_SaiTin_Track/Lugger_WinPoint_Grass",
        "PlayGround_HK_SaiTin_Track/Track_Grass11", "PlayGround_HK_SaiTin_Track/Track_Land08", "Rest_BG/Barrier03",
        "Rest_BG/farmhouse", "Rest_BG/Plane01", "Particle System", "Rest_BG/Fences", "Rest_BG/HVBGTreeA_28",
        "StablesBuilding001/HorseEatsetWood", "StablesGround", "StablesBuilding001/Barrier03",
        "StablesBuilding001/Door01", "StablesBuilding001/RoomBuilding01",
    };
    return paths;
}

// The clips the race's tables name, in their order (horse, then rider).
const std::vector<std::string> kHorseClips = {"HRRunSp01",    "HRAddSp02",    "HRStopSp00",   "HRTurnLASp01",
                                              "HRTurnLBSp01", "HRTurnRASp01", "HRTurnRBSp01", "HRBigAddSp03",
                                              "HRStandA",     "HRStandB",     "HRStandE"};
const std::vector<std::string> kRiderClips = {"RdRunSp01",    "RdAddSp02",    "RdStopSp00",   "RdTurnLASp01", "RdTurnLBSp01",
                                              "RdTurnRASp01", "RdTurnRBSp01", "RdBigAddSp03", "RdLFGASp03",   "RdLFGBSp03",
                                              "RdRFGASp03",   "RdRFGBSp03",   "RdStandA",     "RdStandB",     "RdStandC",
                                              "RdStandD",     "RdStandE"};
// The stable horse's clips by clip number.
const std::vector<std::string> kStableClips = {
    "idleA01",          "idleA02",          "idleA03",          "idleA04",
    "idleA05",          "idleA06",          "tire_idle",        "tire_clubup",
    "idleA_to_B",       "idleB_to_eat_ground", "idle_eatting_ground", "eatting_round_walk",
    "eatting_ground_to_idleB", "idleB_to_A", "idleA_to_LookLa", "looking_La_idle",
    "lookLa_to_idleA",  "idleA_to_lookRa",  "looking_Ra_idle",  "lookRa_to_idleA",
    "goto_eat_food",    "eatting_food01",   "eatting_food02",   "eatting_food03",
    "goto_idleA",       "idleB",            "idleB_to_look_Lb", "looking_Lb_idle",
    "look_Lb_to_idleB", "idleB_go_look_Rb", "looking_Rb_idle",  "look_Rb_to_idleB",
    "walkA",            "walkA_L",          "walkA_R",          "walkB",
    "walkB_L",          "walkB_R",          "walkC",            "walkC_L",
    "walkC_R"};
// The sounds the race, the stable and the shared sounds load.
const std::vector<std::string> kSounds = {"Horse1",     "RacingStart", "StandOpen",  "PeopleBG",   "Ding",      "whip1",
                                          "RunningBG1", "RunningBG2",  "RunningBG3", "RunningBG4", "RunningBG5", "BETSelect",
                                          "BETCoin",    "BETCancel",   "HorseSound1", "HorseSound2"};

// Renderer material slots the set-ups change by index.
struct Slots
{
    std::string path;
    int count;
};

class GameContentTest : public PlayerTest
{
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        WriteFullDataFolder();
        StartPlayer();
    }

    static Texture2D* LoadPicture(const std::string& name)
    {
        const vx::Ref<vx::ScriptObject> loaded = VE::Resources::Load(vx::String(name.c_str()));
        if (loaded.IsNull())
            return nullptr;
        return dynamic_cast<Texture2D*>(Object::IDToPointerNoThreadCheck(Scripting::GetInstanceIDFromScriptingWrapper(loaded)));
    }

    static Vexel::GameObject* Find(const std::string& path)
    {
        const vx::Ref<VE::GameObject> found = VE::GameObject::Find(vx::String(path.c_str()));
        if (found.IsNull())
            return nullptr;
        return dynamic_cast<Vexel::GameObject*>(Object::IDToPointerNoThreadCheck(Scripting::GetInstanceIDFromScriptingWrapper(found)));
    }

    // The scene as its file has it: loaded (the loader's step of a frame),
    // and looked at before the frame's start-up calls let its behaviours
    // start, which rename and clone what they set up.
    static void LoadScene(const char* name)
    {
        VE::Application::LoadLevel(vx::String(name));
        GetPlayerLoopServices().UpdatePreloading();
    }

    static Renderer* RendererOf(Vexel::GameObject& go)
    {
        for (int i = 0; i < go.GetComponentCount(); ++i)
            if (auto* renderer = dynamic_cast<Renderer*>(go.GetComponentPtrAtIndex(i)))
                return renderer;
        return nullptr;
    }

    // Every path must be found; the first one missing ends the test with
    // its name.
    static void ExpectPaths(const std::vector<std::string>& paths)
    {
        for (const std::string& path : paths)
            ASSERT_NE(nullptr, Find(path)) << "no object \"" << path << "\"";
    }

    // Every clip by name on the animation of the object at path, each with
    // curves for transforms that exist below the object; the first missing
    // one ends the test with its name.
    static Animation* ExpectClips(const std::string& path, const std::vector<std::string>& names)
    {
        Vexel::GameObject* go = Find(path);
        EXPECT_NE(nullptr, go) << "no object \"" << path << "\"";
        Animation* animation = go != nullptr ? go->QueryComponent<Animation>() : nullptr;
        EXPECT_NE(nullptr, animation) << path << " has no animation";
        if (animation == nullptr)
            return nullptr;
        EXPECT_EQ(int(names.size()), animation->GetStateCount()) << path;
        Transform& root = *go->QueryComponent<Transform>();
        for (const std::string& name : names)
        {
            AnimationState* state = animation->GetState(name);
            EXPECT_NE(nullptr, state) << "no clip \"" << name << "\" on " << path;
            if (state == nullptr || state->GetClip() == nullptr)
                return nullptr;
            AnimationClip& clip = *state->GetClip();
            const std::pair<float, float> range = clip.GetRange();
            EXPECT_EQ(0.0f, range.first) << name;
            // Long enough to be seen, short enough to keep the pace.
            EXPECT_GE(range.second, 0.4f) << name;
            EXPECT_LE(range.second, 3.0f) << name;
            EXPECT_FALSE(clip.GetRotationCurves().empty()) << name;
            for (const QuaternionCurve& curve : clip.GetRotationCurves())
                EXPECT_NE(nullptr, FindRelativeTransformWithPath(root, curve.path.c_str())) << name << ": " << curve.path;
            for (const Vector3Curve& curve : clip.GetPositionCurves())
                EXPECT_NE(nullptr, FindRelativeTransformWithPath(root, curve.path.c_str())) << name << ": " << curve.path;
        }
        return animation;
    }

    static float Length(Animation& animation, const std::string& name)
    {
        AnimationState* state = animation.GetState(name);
        return state != nullptr && state->GetClip() != nullptr ? state->GetClip()->GetRange().second : -1.0f;
    }

    // The transform at path below the animation's object after the clip was
    // sampled at t.
    static Transform* Sampled(Animation& animation, const std::string& clip, float t, const char* path)
    {
        animation.Play(clip, Animation::kStopAll);
        AnimationState* state = animation.GetState(clip);
        if (state == nullptr)
            return nullptr;
        state->SetTime(t);
        animation.SampleInternal();
        return FindRelativeTransformWithPath(*animation.GetGameObject().QueryComponent<Transform>(), path);
    }

    static void ExpectSlots(const std::vector<Slots>& slots)
    {
        for (const Slots& s : slots)
        {
            Vexel::GameObject* go = Find(s.path);
            ASSERT_NE(nullptr, go) << s.path;
            Renderer* renderer = RendererOf(*go);
            ASSERT_NE(nullptr, renderer) << s.path;
            EXPECT_GE(renderer->GetMaterialCount(), s.count) << s.path;
        }
    }
};

TEST_F(GameContentTest, EveryScreenPictureLoadsByItsName)
{
    for (const std::string& name : ScreenPictureNames())
    {
        Texture2D* picture = LoadPicture(name);
        ASSERT_NE(nullptr, picture) << "no picture \"" << name << "\"";
        EXPECT_GT(picture->GetDataWidth(), 1) << name;
        EXPECT_GT(picture->GetDataHeight(), 1) << name;
    }
    // The names are looked up without regard to case.
    ASSERT_NE(nullptr, LoadPicture("mm_cpu"));
    EXPECT_EQ(nullptr, LoadPicture("MM_CPU_missing"));
}

TEST_F(GameContentTest, CompositionPicturesHaveTheirSizesAndKeepTheirPixels)
{
    for (const Sized& sized : CompositionPictures())
    {
        Texture2D* picture = LoadPicture(sized.name);
        ASSERT_NE(nullptr, picture) << "no picture \"" << sized.name << "\"";
        if (sized.atMost)
        {
            EXPECT_LE(picture->GetDataWidth(), sized.width) << sized.name;
            EXPECT_LE(picture->GetDataHeight(), sized.height) << sized.name;
        }
        else
        {
            EXPECT_EQ(sized.width, picture->GetDataWidth()) << sized.name;
            EXPECT_EQ(sized.height, picture->GetDataHeight()) << sized.name;
        }
        // Read and written pixel by pixel when the runners are composed.
        EXPECT_TRUE(picture->GetIsReadable()) << sized.name;
        EXPECT_EQ(kTexFormatRGBA32, picture->GetTextureFormat()) << sized.name;
    }
    // Every silk pattern of the silks table has its layers at the part's size.
    const SilkPatterns& patterns = SilkPatternStyles();
    ASSERT_FALSE(patterns.withFirst.empty());
    const struct
    {
        const char* word;
        int width, height;
    } parts[] = {{"Cap", 64, 128}, {"Body", 128, 64}, {"Sleeve", 64, 64}};
    for (const auto& part : parts)
        for (int layer = 1; layer <= 2; ++layer)
            for (int style : layer == 1 ? patterns.withFirst : patterns.withSecond)
            {
                const std::string name = part.word + std::to_string(style) + "-" + std::to_string(layer);
                Texture2D* picture = LoadPicture(name);
                ASSERT_NE(nullptr, picture) << "no picture \"" << name << "\"";
                EXPECT_EQ(part.width, picture->GetDataWidth()) << name;
                EXPECT_EQ(part.height, picture->GetDataHeight()) << name;
            }
}

TEST_F(GameContentTest, TheRacecourseHoldsEveryObjectTheRaceFinds)
{
    LoadScene("PlayGround_HK_SaiTin");
    ExpectPaths(RacePaths());
    ExpectSlots({{"PlayGround_HK_SaiTin_Building/BleachersStartPoint01", 5}, {"PlayGround_HK_SaiTin_Building/Box10", 2},
                 {"PlayGround_HK_SaiTin_Building/Box07", 2}, {"PlayGround_HK_SaiTin_Building/Tower01", 3},
                 {"PlayGround_HK_SaiTin_OutsideGround/OutSideGround02", 2}, {"PlayGround_HK_SaiTin_Track/Track_Grass_Cross01", 3},
                 {"PlayGround_HK_SaiTin_Track/Track_Land01", 2}, {"StartPointGate_model", 3}, {"Horse_Model/Horse", 2},
                 {"Ridder_Model_LowPoly/Ridder_LowPoly", 1}, {"HorseShadow", 1}});
    // The runners are skinned to their bones.
    auto* horse = dynamic_cast<SkinnedMeshRenderer*>(RendererOf(*Find("Horse_Model/Horse")));
    ASSERT_NE(nullptr, horse);
    ASSERT_NE(nullptr, horse->GetMesh());
    EXPECT_EQ(2u, horse->GetMesh()->GetSubMeshCount());
    EXPECT_GE(horse->GetBones().size(), 10u);
    EXPECT_EQ(horse->GetBones().size(), horse->GetMesh()->GetBindPose().size());
    EXPECT_EQ(horse->GetMesh()->GetVertexCount(), horse->GetMesh()->GetSkin().size());
    // A group member the sharing looks for by its plain name.
    EXPECT_NE(nullptr, Find("BillboardTreeG37"));
    EXPECT_NE(nullptr, Find("Track_Land_Rotat20"));
}

// The infield screen's post, under the picture (which starts 4 m up), is
// drawn with the screen's material: it shows the picture's dark frame, not
// the picture turned on its side.
TEST_F(GameContentTest, TheInfieldScreensPostShowsThePicturesFrame)
{
    LoadScene("PlayGround_HK_SaiTin");
    Vexel::GameObject* screen = Find("PlayGround_HK_SaiTin_Building/TV07");
    ASSERT_NE(nullptr, screen);
    MeshFilter* filter = screen->QueryComponent<MeshFilter>();
    ASSERT_NE(nullptr, filter);
    Mesh* mesh = filter->GetSharedMesh();
    ASSERT_NE(nullptr, mesh);
    const uint32_t count = mesh->GetVertexCount();
    std::vector<Vector3f> positions(count);
    std::vector<Vector2f> uvs(count);
    mesh->ExtractVertexArray(positions.data());
    mesh->ExtractUvArray(0, uvs.data());
    int post = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        if (positions[i].y >= 4.0f - 1e-3f && positions[i].z < 0.5f)
            continue;
        ++post;
        // Inside the picture's 6-texel frame of its 128 x 96 texels.
        EXPECT_LT(uvs[i].x, 6.0f / 128) << i;
        EXPECT_LT(uvs[i].y, 6.0f / 96) << i;
    }
    EXPECT_GE(post, 8) << "no post under the screen";
}

TEST_F(GameContentTest, TheStableHoldsEveryObjectTheStableFinds)
{
    LoadScene("HorseInfo");
    ExpectPaths(StablePaths());
    ExpectSlots({{"Horse02", 2}, {"Horse_Model/Horse", 2}, {"StablesBuilding001/RoomBuilding01", 1}});
    for (int k = 28; k <= 74; ++k)
    {
        if (k != 55 && k != 60 && k != 73)
        {
            EXPECT_NE(nullptr, Find("HVBGTreeA_" + Two(k))) << k;
        }
    }
    EXPECT_EQ(nullptr, Find("HVBGTreeA_55"));
}

// The stable's camera and horse stand where the stable view puts them when
// it is entered (after a training): a scene placed otherwise shows one
// picture at start and jumps to another after the first training.
TEST_F(GameContentTest, TheStableSceneShowsTheStableViewFromTheStart)
{
    LoadScene("HorseInfo");
    Vexel::GameObject* cameraObject = Find("Main Camera");
    Vexel::GameObject* horse = Find("StableHorseBody");
    ASSERT_NE(nullptr, cameraObject);
    ASSERT_NE(nullptr, horse);
    const Transform& eye = *cameraObject->QueryComponent<Transform>();
    const Vector3f position = eye.GetPosition();
    EXPECT_NEAR(2104.908f, position.x, 1e-3f);
    EXPECT_NEAR(1.14325f, position.y, 1e-4f);
    EXPECT_NEAR(6.65399f, position.z, 1e-4f);
    const float degrees = 3.14159265f / 180.0f;
    const Quaternionf view = EulerToQuaternion(Vector3f(357.3875f, 154.2761f, 0) * degrees);
    EXPECT_NEAR(1.0f, std::fabs(Dot(view, eye.GetRotation())), 1e-6f);
    const Camera* camera = cameraObject->QueryComponent<Camera>();
    ASSERT_NE(nullptr, camera);
    EXPECT_FLOAT_EQ(22.0f, camera->GetFov());
    const Vector3f at = horse->QueryComponent<Transform>()->GetPosition();
    EXPECT_NEAR(2107.819f, at.x, 1e-3f);
    EXPECT_NEAR(0.0f, at.y, 1e-4f);
    EXPECT_NEAR(0.0f, at.z, 1e-4f);
}
// The class name of every behaviour on the object at path.
std::vector<std::string> BehaviourClassesAt(Vexel::GameObject* go)
{
    std::vector<std::string> classes;
    for (int i = 0; go != nullptr && i < go->GetComponentCount(); ++i)
        if (auto* behaviour = dynamic_cast<MonoBehaviour*>(go->GetComponentPtrAtIndex(i)))
            classes.push_back(behaviour->GetScriptClassName());
    return classes;
}

const std::vector<std::string> kServices = {"NetF", "FBF", "New_FacebookEventListener"};

// Every scene whose screens send requests runs the server transport's and
// the social-network session's per-frame steps, once: without them no
// request is ever written, nor times out, and the connect bar stays for
// good.
TEST_F(GameContentTest, EverySceneThatSendsRequestsRunsTheGameServices)
{
    std::vector<std::string> scenes = {"PlayGround_HK_SaiTin", "HorseInfo"};
    for (size_t i = 0; i < kScreenSceneCount; ++i)
        scenes.push_back(kScreenScenes[i].sceneName);
    for (const std::string& scene : scenes)
    {
        LoadScene(scene.c_str());
        EXPECT_EQ(kServices, BehaviourClassesAt(Find("GameServices"))) << scene;
    }
}

// The game's own folder (what the player is given to run) starts at the
// logo, with the transport, and not at the engine's test scene.
TEST_F(PlayerTest, TheGamesDataFolderStartsAtTheLogoScreen)
{
    WriteData([](const std::string& folder) { ASSERT_EQ("", WriteGameDataFolder(folder)); });
    StartPlayer();
    EXPECT_EQ(nullptr, FindGameObject("GameRoot"));
    EXPECT_EQ(std::vector<std::string>{"LogoScrF"}, BehaviourClassesAt(FindGameObject("LogoScrF")));
    EXPECT_EQ(kServices, BehaviourClassesAt(FindGameObject("GameServices")));
    EXPECT_NE(nullptr, FindGameObject("Main Camera"));
}

TEST_F(GameContentTest, TheRaceRunnersAndGatePlayEveryClipTheRaceNames)
{
    LoadScene("PlayGround_HK_SaiTin");
    Animation* horse = ExpectClips("Horse_Model", kHorseClips);
    Animation* rider = ExpectClips("Ridder_Model_LowPoly", kRiderClips);
    Animation* gate = ExpectClips("PlayGround_HK_StartPointGate", {"idle", "OpenGate"});
    ASSERT_TRUE(horse != nullptr && rider != nullptr && gate != nullptr);
    // Horse and rider clips of one place are played together, the whip
    // strokes over the strong drive: each pair lasts as long.
    for (size_t k = 0; k < 8; ++k)
        EXPECT_FLOAT_EQ(Length(*horse, kHorseClips[k]), Length(*rider, kRiderClips[k])) << kRiderClips[k];
    for (size_t k = 8; k < 12; ++k)
        EXPECT_FLOAT_EQ(Length(*horse, "HRBigAddSp03"), Length(*rider, kRiderClips[k])) << kRiderClips[k];
    // The gaits and the gate's rest repeat; the gate opens once.
    for (const char* name : {"HRRunSp01", "HRBigAddSp03", "HRStandA"})
        EXPECT_EQ(AnimationState::kWrapLoop, horse->GetState(name)->GetClip()->GetWrapMode()) << name;
    EXPECT_EQ(AnimationState::kWrapLoop, gate->GetState("idle")->GetClip()->GetWrapMode());
    EXPECT_EQ(AnimationState::kWrapOnce, gate->GetState("OpenGate")->GetClip()->GetWrapMode());

    // Sampled by the engine, the clips move what they name: the gate's
    // leaves stand open at the end of "OpenGate", and the galloping
    // horse's body and legs leave their rest.
    Transform* leaf = Sampled(*gate, "OpenGate", Length(*gate, "OpenGate"), "GateDoor3/DoorLeft");
    ASSERT_NE(nullptr, leaf);
    EXPECT_GT(RotateVectorByQuat(leaf->GetLocalRotation(), Vector3f(0, 0, -1)).x, 0.9f);
    leaf = Sampled(*gate, "idle", 0.5f, "GateDoor3/DoorLeft");
    EXPECT_NEAR(0.0f, RotateVectorByQuat(leaf->GetLocalRotation(), Vector3f(0, 0, -1)).x, 1e-4f);
    Transform* hips = Sampled(*horse, "HRRunSp01", 0.0f, "Hips");
    ASSERT_NE(nullptr, hips);
    const float low = hips->GetLocalPosition().y;
    // The fore reaches out to land and sweeps back under the body.
    Transform* leg = Sampled(*horse, "HRRunSp01", 0.2f, "Hips/Spine/Chest/FrontLeg_L");
    ASSERT_NE(nullptr, leg);
    const Quaternionf landing = leg->GetLocalRotation();
    leg = Sampled(*horse, "HRRunSp01", 0.34f, "Hips/Spine/Chest/FrontLeg_L");
    EXPECT_GT(AngularDistance(leg->GetLocalRotation(), landing), 0.5f);
    EXPECT_GT(std::fabs(hips->GetLocalPosition().y - low), 0.01f) << "the body rises and falls with the stride";
}

TEST_F(GameContentTest, TheStableHorsesPlayEveryClipTheStableNames)
{
    LoadScene("HorseInfo");
    Animation* stable = ExpectClips("StableHorseBody", kStableClips);
    ASSERT_NE(nullptr, stable);
    ExpectClips("Horse_Model", kHorseClips);
    ExpectClips("Ridder_Model_LowPoly", kRiderClips);
    // Grazing brings the head down to the grass.
    Transform* head = Sampled(*stable, "idle_eatting_ground", 0.0f, "Hips/Spine/Chest/Neck/Head");
    ASSERT_NE(nullptr, head);
    const float grazing = head->GetPosition().y;
    head = Sampled(*stable, "idleA01", 0.0f, "Hips/Spine/Chest/Neck/Head");
    EXPECT_LT(grazing, head->GetPosition().y - 0.6f);
}

TEST_F(GameContentTest, EverySoundLoadsByItsNameAndDecodes)
{
    ASSERT_NE(nullptr, GetAudioManagerPtr()) << "the data folder carries no audio manager";
    for (const std::string& name : kSounds)
    {
        const vx::Ref<vx::ScriptObject> loaded = VE::Resources::Load(vx::String(name.c_str()));
        ASSERT_FALSE(loaded.IsNull()) << "no sound \"" << name << "\"";
        auto* clip = dynamic_cast<AudioClip*>(Object::IDToPointerNoThreadCheck(Scripting::GetInstanceIDFromScriptingWrapper(loaded)));
        ASSERT_NE(nullptr, clip) << name << " is not a sound";
        EXPECT_TRUE(clip->IsLoaded()) << name;
        EXPECT_GT(clip->GetLengthSec(), 0.03f) << name;
        EXPECT_EQ(1, clip->GetChannelCount()) << name;
        EXPECT_FALSE(clip->Is3D()) << name;
    }
}
}  // namespace
