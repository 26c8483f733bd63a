// MainF's race screen pictures: every picture the race screen's GUI draws,
// loaded by name once when the scene starts. Only one of the riding and the
// watching sets is loaded, chosen by the view at that moment; the mini-map
// and result pictures are loaded for every race, and the finish photo is
// made here for the camera to render into.
#include <algorithm>

#include "Game/GameEngine.h"
#include "Game/MainF.h"
#include "Game/RunV.h"
#include "ScriptAPI/VexelEngine/Application.h"

namespace
{
// A picture of the game's resources by name; empty when none bears it.
vx::Ref<vx::ScriptObject> RaceScreenPicture(const std::string& name)
{
    const auto& load = GetGameEngine().resourcesLoad;
    return load ? load(vx::String(name)) : nullptr;
}

// The pictures to load, in their loading order, each with its field.
class RaceScreenLoadList
{
public:
    using Picture = vx::Ref<vx::ScriptObject>;
    void Add(std::string name, Picture& field) { m_Entries.push_back({std::move(name), &field}); }
    void Add(std::initializer_list<std::pair<const char*, Picture*>> entries)
    {
        for (const auto& [name, field] : entries)
            Add(name, *field);
    }
    // Elements first to last of the array under prefix followed by the
    // numbers from number on; an array shorter than asked for takes only
    // what fits.
    void AddNumbered(std::vector<Picture>& pictures, size_t first, size_t last, const std::string& prefix,
                     int32_t number)
    {
        for (size_t k = first; k <= last && k < pictures.size(); ++k, ++number)
            Add(prefix + std::to_string(number), pictures[k]);
    }
    void Load() const
    {
        for (const auto& [name, field] : m_Entries)
            *field = RaceScreenPicture(name);
    }

private:
    std::vector<std::pair<std::string, Picture*>> m_Entries;
};
}  // namespace

void MainF::LoadPrivateTexture()
{
    RaceScreenLoadList list;
    if (RunV::gRacControlView)
    {
        list.Add({{"RA_btn_fast", &TexRA_btn_fast},
                  {"RA_btn_slow", &TexRA_btn_slow},
                  {"RA_btn_left", &TexRA_btn_left},
                  {"RA_btn_right", &TexRA_btn_right},
                  {"RA_touch_ripple01_s", &TexRA_touch_ripple01_s},
                  {"RA_touch_ripple02", &TexRA_touch_ripple02},
                  {"RA_btn_whip_L", &TexRA_btn_whip_L},
                  {"RA_btn_whip_R", &TexRA_btn_whip_R},
                  {"RA_iphone_icon", &TexRA_iphone_icon},
                  {"SP_good", &TexSP_good},
                  {"SP_good_light", &TexSP_good_light},
                  {"SP_SP_bg", &TexSP_SP_bg},
                  {"SP_SP_bar", &TexSP_SP_bar},
                  {"SP_ST_bar", &TexSP_ST_bar},
                  {"SP_ST_bg", &TexSP_ST_bg}});
        list.AddNumbered(TexSP_TooFast_Animat, 0, 4, "SP_TooFast_Animat", 1);
        list.AddNumbered(TexSP_TooSlow_Animat, 0, 4, "SP_TooSlow_Animat", 1);
        list.Add({{"GO_ReadyStartBG", &TexGO_ReadyStartBG},
                  {"GO_ReadyStartBG2", &TexGO_ReadyStartBG2},
                  {"GO_LogoBar_Light", &TexGO_LogoBar_Light},
                  {"GO_TragetHit_Bad", &TexGO_TragetHit_Bad},
                  {"GO_TragetHit_Good", &TexGO_TragetHit_Good},
                  {"GO_TragetHit_Great", &TexGO_TragetHit_Great},
                  {"GO_TragetHit_Perfect", &TexGO_TragetHit_Perfect}});
        list.AddNumbered(TexGO_TragetLine_Light, 1, 4, "GO_TragetLine_Light0", 1);
        list.Add({{"GO_btn_stop", &TexGO_btn_stop},
                  {"GO_btn_Stopword", &TexGO_btn_Stopword},
                  {"GO_Perfect", &TexGO_Perfect},
                  {"GO_ReadyStart_up", &TexGO_ReadyStart_up},
                  {"GO_ReadyStart_down", &TexGO_ReadyStart_down},
                  {"CD_2", &TexCD_2},
                  {"CD_3", &TexCD_3},
                  {"CD_4", &TexCD_4},
                  {"CD_5", &TexCD_5},
                  {"CD_go", &TexCD_go}});
    }
    else
    {
        list.Add({{"GO_last_m_box", &TexGO_last_m_box},
                  {"GO_last_m_box_light", &TexGO_last_m_box_light},
                  {"RB_CPU", &TexRB_CPU},
                  {"RB_Me", &TexRB_Me},
                  {"RB_Other", &TexRB_Other}});
        list.AddNumbered(TexRB_no, 1, size_t(std::max(RunV::gNoofRacingHorse, 0)), "RB_no", 1);
    }
    list.Add({{"RS_back_light", &TexRS_back_light},
              {"RS_bar1", &TexRS_bar1},
              {"RS_photo_cover", &TexRS_photo_cover},
              {"RS_result_bg1", &TexRS_result_bg1},
              {"RS_result_bg2", &TexRS_result_bg2},
              {"RS_result_bg3", &TexRS_result_bg3},
              {"RS_result_bar", &TexRS_result_bar},
              {"RS_result_bar_red", &TexRS_result_bar_red},
              {"RS_WIN_sign", &TexRS_WIN_sign},
              {"RS_new_record", &TexRS_new_record},
              {"RS_new_record_light", &TexRS_new_record_light},
              {"TR_arrow_down", &TexTR_arrow_down},
              {"TR_arrow_up", &TexTR_arrow_up},
              {"SH_x2", &TexSH_x2},
              {"RD_change_btn", &TexRD_change_btn},
              {"RD_change_btn_light", &TexRD_change_btn_light},
              {"MM_BG", &TexMM_BG},
              {"MM_CPU", &TexMM_CPU},
              {"MM_Line", &TexMM_Line},
              {"MM_Mine", &TexMM_Mine},
              {"MM_OtherP", &TexMM_OtherP}});
    list.AddNumbered(TexMM_Distance, 1, TexMM_Distance.size() - 1, "MM_Distance", 1);
    list.AddNumbered(TexMM_No, 1, TexMM_No.size() - 1, "MM_No", 1);
    // The three flame grades are loaded image by image, A, B and C in turn.
    for (size_t k = 1; k < TexMM_OnFireA.size(); ++k)
    {
        list.AddNumbered(TexMM_OnFireA, k, k, "MM_OnFireA0", int32_t(k));
        list.AddNumbered(TexMM_OnFireB, k, k, "MM_OnFireB0", int32_t(k));
        list.AddNumbered(TexMM_OnFireC, k, k, "MM_OnFireC0", int32_t(k));
    }
    switch (RunV::gRacClass)
    {
    case 6:
        list.Add("RD_icon_GIII", TexRD_icon);
        break;
    case 7:
        list.Add("RD_icon_GII", TexRD_icon);
        break;
    case 8:
        list.Add(RunV::gRacINT == 0 ? "RD_icon_GI" : "RD_icon_INTER", TexRD_icon);
        break;
    default:
        break;
    }
    list.Load();
    // A 16-bit depth buffer, which the engine makes of the depth argument 1.
    TexPhoto = VexelEngine::RenderTexture::Create(VexelEngine::Screen::width() / 2,
                                                  VexelEngine::Screen::height() / 2, 1);
}
