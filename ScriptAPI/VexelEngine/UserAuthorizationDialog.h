// UserAuthorizationDialog: the modal window in which the user denies or
// allows content the camera or the microphone. The engine's authorization
// manager puts it on a hidden game object while a request is pending; the
// user's choice goes back through Application.ReplyToUserAuthorizationRequest.
#pragma once

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptAPI/VexelEngine/Behaviour.h"
#include "ScriptAPI/VexelEngine/GUI.h"
#include "ScriptAPI/VexelEngine/GUISkin.h"
#include "ScriptAPI/VexelEngine/Rect.h"
#include "ScriptAPI/VexelEngine/Texture.h"

namespace VexelEngine
{
class UserAuthorizationDialog : public MonoBehaviour
{
    VX_SCRIPT_CLASS(UserAuthorizationDialog, MonoBehaviour)

    static constexpr int32_t width = 385;
    static constexpr int32_t height = 155;

    void Start();
    void OnGUI();
    void DoUserAuthorizationDialog(int32_t windowID);

    // The message of a request mode (1 camera, 2 microphone, 3 both); null
    // for any other mode.
    static const char* MessageForMode(int32_t mode);
    // The dialog's skin, made anew on every GUI event.
    static vx::Ref<GUISkin> MakeSkin();

    Rect windowRect;
    vx::Ref<Texture> warningIcon;

private:
    vx::Ref<GUI::WindowFunction> m_WindowFunction;
};
}
