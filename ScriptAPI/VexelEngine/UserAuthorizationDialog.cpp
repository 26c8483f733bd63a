// The authorization window's set-up, skin and layout (see
// UserAuthorizationDialog.h).
#include "ScriptAPI/VexelEngine/UserAuthorizationDialog.h"

#include "Platform/ScriptRuntime/SystemType.h"
#include "ScriptAPI/VexelEngine/Application.h"
#include "ScriptAPI/VexelEngine/Color.h"
#include "ScriptAPI/VexelEngine/Debug.h"
#include "ScriptAPI/VexelEngine/GUILayout.h"
#include "ScriptAPI/VexelEngine/GUISkin.h"
#include "ScriptAPI/VexelEngine/GUIStyle.h"
#include "ScriptAPI/VexelEngine/Resources.h"
#include "ScriptAPI/VexelEngine/ScriptableObject.h"
#include "ScriptAPI/VexelEngine/Texture.h"

namespace VexelEngine
{
namespace
{
// Builds and draws the window that asks the user for camera or microphone use, then passes the
// answer to Application. Start loads the icon and centres the rectangle, so it has to run before
// OnGUI uses either. On each GUI event OnGUI swaps in a freshly built skin, submits the window and
// puts the previous skin back. The window callback lays out the icon, the message and three
// buttons, and a mode without a message cuts that layout short. The reply comes from a button, or
// straight from Start when the screen is smaller than the window.
vx::Ref<Texture2D> BuiltinDialogTexture(const char* path)
{
    return vx::RefCast<Texture2D>(Resources::GetBuiltinResource(vx::TypeObjectOf<Texture2D>(), vx::String(path)));
}

// The order is left, right, top, bottom, so 8, 8, 18, 8 gives the larger value to the top. The
// RectOffset behind the reference is changed in place; nothing has to be assigned back to the
// style.
void SetDialogOffset(const vx::Ref<RectOffset>& offset, int32_t left, int32_t right, int32_t top, int32_t bottom)
{
    offset->set_left(left);
    offset->set_right(right);
    offset->set_top(top);
    offset->set_bottom(bottom);
}

const Color kDialogTextColor(0.9f, 0.9f, 0.9f, 1.0f);
}

// The line breaks inside the literals fix where the text wraps. The pointer refers to static
// storage and needs no release; null tells DoUserAuthorizationDialog to stop after the icon.
const char* UserAuthorizationDialog::MessageForMode(int32_t mode)
{
    switch (mode)
    {
    case 3:
        return "The content on this site would like to use your\ncomputer's web camera and microphone.\nThese images "
               "and sounds may be recorded.";
    case 1:
        return "The content on this site would like to use\nyour computer's web camera. The images\nfrom your web "
               "camera may be recorded.";
    case 2:
        return "The content on this site would like to use\nyour computer's microphone. The sounds\nfrom your "
               "microphone may be recorded.";
    default:
        return nullptr;
    }
}

void UserAuthorizationDialog::Start()
{
    warningIcon = BuiltinDialogTexture("WarningSign.psd");
    // Either dimension being too small is enough to deny; a screen of exactly 385 by 155 still
    // passes.
    if (Screen::width() < width || Screen::height() < height)
    {
        Debug::LogError(vx::String("Screen is to small to display authorization dialog. Authorization denied."));
        Application::ReplyToUserAuthorizationRequest(false);
    }
    // The halves are integer divisions, which keeps the corner on whole pixels: on an 800 by 600
    // screen it is 400 - 192 = 208 and 300 - 77 = 223.
    windowRect = Rect(float(Screen::width() / 2 - width / 2), float(Screen::height() / 2 - height / 2), float(width),
                      float(height));
}

vx::Ref<GUISkin> UserAuthorizationDialog::MakeSkin()
{
    vx::Ref<GUISkin> skin = vx::RefCast<GUISkin>(ScriptableObject::CreateInstance(vx::String("GUISkin")));
    // A null skin goes back to OnGUI, which then leaves the current skin in force.
    if (!skin)
        return skin;

    const vx::Ref<GUIStyle>& box = skin->box();
    box->normal()->set_background(BuiltinDialogTexture("GameSkin/box.png"));
    box->normal()->set_textColor(kDialogTextColor);
    SetDialogOffset(box->padding(), 6, 6, 4, 4);
    SetDialogOffset(box->border(), 6, 6, 6, 6);
    SetDialogOffset(box->margin(), 4, 4, 4, 4);

    const vx::Ref<GUIStyle>& button = skin->button();
    button->normal()->set_background(BuiltinDialogTexture("GameSkin/button.png"));
    button->normal()->set_textColor(kDialogTextColor);
    button->hover()->set_background(BuiltinDialogTexture("GameSkin/button hover.png"));
    button->hover()->set_textColor(Color::white());
    button->active()->set_background(BuiltinDialogTexture("GameSkin/button active.png"));
    button->active()->set_textColor(kDialogTextColor);
    SetDialogOffset(button->border(), 6, 6, 6, 6);
    SetDialogOffset(button->padding(), 8, 8, 4, 4);
    SetDialogOffset(button->margin(), 4, 4, 4, 4);

    const vx::Ref<GUIStyle>& label = skin->label();
    label->normal()->set_textColor(kDialogTextColor);
    SetDialogOffset(label->padding(), 6, 6, 4, 4);
    SetDialogOffset(label->margin(), 4, 4, 4, 4);
    label->set_alignment(TextAnchor_UpperLeft);

    const vx::Ref<GUIStyle>& window = skin->window();
    window->normal()->set_background(BuiltinDialogTexture("GameSkin/window.png"));
    window->normal()->set_textColor(Color::white());
    SetDialogOffset(window->border(), 8, 8, 18, 8);
    SetDialogOffset(window->padding(), 8, 8, 20, 5);
    window->set_alignment(TextAnchor_UpperCenter);
    // Works against the top padding of 20: lifting the content by 18 leaves the title about 2
    // below the window's upper edge, inside the 18 high top border.
    window->set_contentOffset(Vector2(0.0f, -18.0f));
    return skin;
}

void UserAuthorizationDialog::OnGUI()
{
    // Held so that the skin in force before this event can be put back once the window has been
    // submitted.
    const vx::Ref<GUISkin> previous = GUI::skin();
    const vx::Ref<GUISkin> skin = MakeSkin();
    if (skin)
        GUI::set_skin(skin);
    // Created on the first event and reused afterwards. The lambda holds a plain pointer to this
    // dialog, so it must not be called once the dialog is gone.
    if (!m_WindowFunction)
    {
        m_WindowFunction = vx::New<GUI::WindowFunction>([this](int32_t id) { DoUserAuthorizationDialog(id); });
    }
    // The returned rectangle is stored and becomes the input of the next event, so a changed
    // position carries over.
    windowRect = GUI::Window(0, windowRect, m_WindowFunction, vx::String("Vexel Web Player Authorization Request"));
    GUI::set_skin(previous);
}

void UserAuthorizationDialog::DoUserAuthorizationDialog(int32_t)
{
    const int32_t mode = Application::GetUserAuthorizationRequestMode();
    GUILayout::FlexibleSpace();
    // Tints the icon and message box slightly grey and translucent; white is set again before the
    // buttons so that they are drawn without the tint.
    GUI::set_backgroundColor(Color(0.9f, 0.9f, 0.9f, 0.7f));
    const vx::Ref<GUISkin> skin = GUI::skin();
    GUILayout::BeginHorizontal(skin ? skin->box() : GUIStyle::none(), GUILayoutOptions());
    GUILayout::FlexibleSpace();
    GUILayout::BeginVertical(GUILayoutOptions());
    GUILayout::FlexibleSpace();
    GUILayout::Label(warningIcon, GUILayoutOptions());
    GUILayout::FlexibleSpace();
    GUILayout::EndVertical();
    GUILayout::FlexibleSpace();
    const char* message = MessageForMode(mode);
    // No other mode occurs while the dialog exists; the window then ends
    // after the icon instead of showing an empty message.
    if (message == nullptr)
    {
        // Closes the group opened before the icon, since each Begin needs its End on this path
        // too.
        GUILayout::EndHorizontal();
        return;
    }
    GUILayout::BeginVertical(GUILayoutOptions());
    GUILayout::FlexibleSpace();
    GUILayout::Label(vx::String(message), GUILayoutOptions());
    GUILayout::FlexibleSpace();
    GUILayout::EndVertical();
    GUILayout::FlexibleSpace();
    GUILayout::EndHorizontal();
    GUILayout::FlexibleSpace();
    GUI::set_backgroundColor(Color::white());
    GUILayout::BeginHorizontal(GUILayoutOptions());
    if (GUILayout::Button(vx::String("Deny"), GUILayoutOptions()))
        Application::ReplyToUserAuthorizationRequest(false);
    GUILayout::FlexibleSpace();
    // Differs from Allow only in the second argument; both grant the request.
    if (GUILayout::Button(vx::String("Always Allow for this Site"), GUILayoutOptions()))
        Application::ReplyToUserAuthorizationRequest(true, true);
    GUILayout::Space(5.0f);
    if (GUILayout::Button(vx::String("Allow"), GUILayoutOptions()))
        Application::ReplyToUserAuthorizationRequest(true);
    GUILayout::EndHorizontal();
    GUILayout::FlexibleSpace();
}

VX_REGISTER_CLASS(UserAuthorizationDialog, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_METHOD(Start);
    VX_METHOD(OnGUI);
    VX_METHOD(DoUserAuthorizationDialog);
}
}
