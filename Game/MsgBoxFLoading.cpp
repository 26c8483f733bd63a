// MsgBoxF loading bar and scene change. The screens ask for the next scene
// on every GUI event until it replaces theirs: the request goes to the
// engine once and later ones for the same scene wait for it. A scene the
// game does not have ends the loading bar with an error box, so the screen
// takes input again instead of staying grey.
#include "Game/MsgBoxF.h"

#include "Game/PubF.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "ScriptAPI/VexelEngine/Application.h"
#include "ScriptAPI/VexelEngine/GUI.h"
#include "ScriptAPI/VexelEngine/YieldInstructions.h"

namespace
{
// The load on its way and the scene it brings.
vx::Ref<vx::ScriptObject> gPendingLoad;
vx::String gPendingScene;

bool LoadPending(const vx::String& scene)
{
    if (!gPendingLoad || !(gPendingScene == scene))
        return false;
    const vx::Ref<VexelEngine::AsyncOperation> operation = vx::RefCast<VexelEngine::AsyncOperation>(gPendingLoad);
    if (operation && operation->m_Ptr != nullptr && !operation->m_Ptr->IsDone())
        return true;
    gPendingLoad = nullptr;
    return false;
}

// "The screen could not be opened", in the player's language.
vx::String SceneErrorText(const vx::String& scene)
{
    static const char* const kTexts[] = {"The screen \"%\" could not be opened.", "無法開啟畫面「%」。",
                                         "画面「%」を開けませんでした。", "无法打开画面「%」。"};
    const int32_t language = PubF::gLang >= 1 && PubF::gLang <= 4 ? PubF::gLang : 1;
    const std::string text = kTexts[language - 1];
    const size_t mark = text.find('%');
    return vx::String(text.substr(0, mark)) + scene + vx::String(text.substr(mark + 1));
}
}  // namespace

void MsgBoxF::ForgetSceneRequest()
{
    gPendingLoad = nullptr;
    gPendingScene = "";
}

bool MsgBoxF::RequestScene(const vx::String& lScene)
{
    if (LoadPending(lScene))
        return true;
    vx::Ref<vx::ScriptObject> operation = VexelEngine::Application::LoadLevelAsync(lScene, -1, false, true);
    if (!operation)
        return false;
    gPendingLoad = operation;
    gPendingScene = lScene;
    return true;
}

void MsgBoxF::Draw_LoadingBar()
{
    VexelEngine::GUI::set_color(VexelEngine::Color(1, 1, 1, 1));
    int32_t w = 0, h = 0;
    PubF::TextureSize(TexLB_loading, w, h);
    PubF::DrawSimpleTexture(TexLB_loading, (960 - w) / 2, (540 - h) / 2);
    VexelEngine::GUI::set_color(PubF::gDefaultColor);
    if (!RequestScene(gLoadingScene))
    {
        // The engine has logged the unknown name; the player gets the
        // screen back with a box that says so.
        gShowLoadingBar = false;
        ShowInfo(SceneErrorText(gLoadingScene));
    }
}
