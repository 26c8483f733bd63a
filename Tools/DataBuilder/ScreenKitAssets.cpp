// The screen kit's pictures and the screens' 2D scenes (see
// ScreenKitAssets.h).
#include "Tools/DataBuilder/ScreenKitAssets.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Tools/DataBuilder/DataFileBuilder.h"
#include "Tools/DataBuilder/DataFolder.h"
#include "Tools/DataBuilder/GUISkinAssets.h"
#include "Tools/DataBuilder/GameTexturePainters.h"
#include "Tools/DataBuilder/SceneObjects.h"

using namespace Art;
namespace P = GamePainters;

namespace
{
// Shared by the painters and the table below, so a change recolours every picture that names the
// constant: kNavy the large boards, kGold the row edges and the lit mark.
const Color kNavy = Hex(0x1B2F57), kGold = Hex(0xF2C14E), kGreen = Hex(0x3DB54A), kBlue = Hex(0x3A8EE6);
const Color kRed = Hex(0xE0453A), kGrey = Hex(0x8A94A6), kWhite = Hex(0xFFFFFF), kInk = Hex(0x101522);

// The evening sky over a racecourse: the screens' boards stand on it.
Canvas Backdrop(int w, int h)
{
    Canvas c(w, h);
    // The gradient runs to 0.7 of the height while the turf starts at 0.6, so the sky has not
    // reached its darkest colour where it meets the horizon. At 640 high that is 448 against 384.
    c.Fill(RoundBox(w, h, 0, 0, float(w), float(h), 0), Vertical(Hex(0x2B5C9E), Hex(0x0E1E3C), 0, float(h) * 0.7f));
    // Floodlights along the horizon, the turf and the white rail.
    for (int k = 0; k < 6; ++k)
    {
        // Lamp centres fall at 80, 240, 400, 560, 720 and 880, symmetric on a 960 wide canvas. The
        // spacing is in pixels and does not follow w, so another width needs other numbers.
        const float x = 80.0f + float(k) * 160.0f;
        c.Glow(Circle(w, h, x, float(h) * 0.52f, 5), 18, Hex(0xFFF3C0));
        c.Fill(Circle(w, h, x, float(h) * 0.52f, 4), kWhite);
    }
    c.Fill(RoundBox(w, h, 0, float(h) * 0.6f, float(w), float(h) * 0.4f, 0),
           Vertical(Hex(0x2F8A3A), Hex(0x174D22), float(h) * 0.6f, float(h)));
    // Each band is half of the 0.07 step, leaving equal stripes of plain turf between them. The
    // last starts at 0.94 and ends at 0.975 of the height, 624 of 640, so it stays on the canvas.
    for (int k = 0; k < 5; ++k)
        c.Fill(RoundBox(w, h, 0, float(h) * (0.66f + 0.07f * float(k)), float(w), float(h) * 0.035f, 0),
               WithAlpha(Hex(0x3FA04C), 0.5f));
    // Drawn after the turf because it covers the turf's top four pixels; painted earlier it would
    // be hidden.
    c.Fill(RoundBox(w, h, 0, float(h) * 0.6f, float(w), 4, 0), kWhite);
    c.Grain(0.04f, 3, 47);
    return c;
}

// A list row: a rounded strip with a thin gold edge.
Canvas Row(int w, int h, const Color& top, const Color& bottom)
{
    Canvas c(w, h);
    // The one pixel inset leaves room for the edge inside the canvas. The outline below repeats
    // this rectangle and radius, so the two must change together or the edge leaves the strip.
    const Mask row = RoundBox(w, h, 1, 1, float(w) - 2, float(h) - 2, 8);
    c.Fill(row, Vertical(top, bottom, 0, float(h)));
    c.Fill(
        Outline(
            w, h, [=](float x, float y) { return RoundBoxDistance(x, y, 1, 1, float(w) - 2, float(h) - 2, 8); }, 0.8f),
        kGold);
    c.Gloss(row, 0.18f);
    return c;
}

Canvas Mark(bool on)
{
    // The star's radius of 12 around x = 14 spans 2 to 26, within the 28 pixels. Both states share
    // the shape and differ only in colour, so swapping one for the other does not shift the mark.
    Canvas c(28, 28);
    P::Star(c, 14, 14.5f, 12, on ? kGold : WithAlpha(kGrey, 0.6f));
    return c;
}

Canvas AdStrip(int w, int h)
{
    Canvas c(w, h);
    c.Fill(RoundBox(w, h, 0, 0, float(w), float(h), 4), Vertical(Hex(0xEDEFF3), Hex(0xC9CED8), 0, float(h)));
    c.Fill(Outline(
               w, h,
               [=](float x, float y) { return RoundBoxDistance(x, y, 0.5f, 0.5f, float(w) - 1, float(h) - 1, 4); },
               0.7f),
           kGrey);
    // The text box is inset 4 pixels at top and bottom and the letter size follows the height: at
    // 50 high the box is 42 tall and the size 22.5.
    P::Words(c, "ADVERTISEMENT", 0, 4, float(w), float(h) - 8, float(h) * 0.45f, kGrey);
    return c;
}

// One line of the picture table. The size is given twice, here and inside the paint function, and
// nothing compares them, so both must be edited together.
struct Entry
{
    const char* name;
    int w, h;
    std::function<Canvas()> paint;
};
}  // namespace

// Nothing is painted here: each texture carries its paint function, to be called later. The
// functions capture nothing, so they stay valid after the table is gone.
std::vector<GameTexture> ScreenKitTextures()
{
    // A table, a picture a line (the formatter would break every line).
    // clang-format off
    const std::vector<Entry> entries = {
        {"SC_backdrop", 960, 640, [] { return Backdrop(960, 640); }},
        {"SC_btn_light_wide", 220, 56, [] { return P::Light(220, 56); }},
        {"RL_board", 820, 556, [] { return P::Board(820, 556, "RACE PROGRAMME", 0, kNavy); }},
        {"RL_row", 780, 56, [] { return Row(780, 56, Hex(0x3A5A9A), Hex(0x223A6A)); }},
        {"RL_row_light", 780, 56, [] { return Row(780, 56, Hex(0xF6C45A), Hex(0xB8731A)); }},
        // A race the horse may not enter: its row dimmed.
        {"RL_row_closed", 780, 56, [] { return Row(780, 56, Hex(0x2A3550), Hex(0x1A2238)); }},
        // The race groups' tabs and the distance bands' buttons, each with
        // the face of the one chosen.
        {"RL_tab_GIII", 100, 38, [] { return P::Button(100, 38, "G III", kBlue); }},
        {"RL_tab_GII", 100, 38, [] { return P::Button(100, 38, "G II", kBlue); }},
        {"RL_tab_GI", 100, 38, [] { return P::Button(100, 38, "G I", kBlue); }},
        {"RL_tab_INTER", 100, 38, [] { return P::Button(100, 38, "INTL", Hex(0x8A55D6)); }},
        {"RL_tab_GIII_on", 100, 38, [] { return P::Button(100, 38, "G III", Hex(0xF59E24)); }},
        {"RL_tab_GII_on", 100, 38, [] { return P::Button(100, 38, "G II", Hex(0xF59E24)); }},
        {"RL_tab_GI_on", 100, 38, [] { return P::Button(100, 38, "G I", Hex(0xF59E24)); }},
        {"RL_tab_INTER_on", 100, 38, [] { return P::Button(100, 38, "INTL", Hex(0xF59E24)); }},
        {"RL_band", 112, 38, [] { return P::Button(112, 38, "", Hex(0x3A4A6A)); }},
        {"RL_band_on", 112, 38, [] { return P::Button(112, 38, "", Hex(0xF59E24)); }},
        {"RL_band_light", 112, 38, [] { return P::Light(112, 38); }},
        {"RL_tab_light", 100, 38, [] { return P::Light(100, 38); }},
        // Page buttons (the buy-horse screen's gift list pages with them).
        {"RL_btn_prev", 80, 44, [] { return P::Button(80, 44, "PREV", kBlue); }},
        {"RL_btn_next", 80, 44, [] { return P::Button(80, 44, "NEXT", kBlue); }},
        {"RL_btn_register", 100, 40, [] { return P::Button(100, 40, "", kGreen); }},
        {"RL_btn_register_light", 100, 40, [] { return P::Light(100, 40); }},
        // The choice of how the horse is ridden, the words drawn over it in
        // the player's language.
        {"RL_choice_board", 480, 220, [] { return P::Board(480, 220, "", 0, kNavy); }},
        {"RL_btn_ride", 180, 52, [] { return P::Button(180, 52, "", kGreen); }},
        {"RL_btn_jockey", 180, 52, [] { return P::Button(180, 52, "", kBlue); }},
        {"RL_btn_choice_light", 180, 52, [] { return P::Light(180, 52); }},
        {"RL_jockey_board", 680, 330, [] { return P::Board(680, 330, "", 0, kNavy); }},
        {"RL_jockey_row", 640, 76, [] { return Row(640, 76, Hex(0x3A5A9A), Hex(0x223A6A)); }},
        {"RC_board", 820, 494, [] { return P::Board(820, 494, "", 0, kNavy); }},
        {"RC_row", 780, 48, [] { return Row(780, 48, Hex(0x3A5A9A), Hex(0x223A6A)); }},
        {"RC_row_mine", 780, 48, [] { return Row(780, 48, Hex(0x2FA84A), Hex(0x176A2A)); }},
        {"RC_btn_run", 220, 56, [] { return P::Button(220, 56, "START", kGreen); }},
        {"RC_mark_on", 28, 28, [] { return Mark(true); }},
        {"RC_mark_off", 28, 28, [] { return Mark(false); }},
        {"ST_board", 820, 540, [] { return P::Board(820, 540, "SETTINGS", 0, kNavy); }},
        {"ST_option", 180, 60, [] { return P::Button(180, 60, "", Hex(0x3A4A6A)); }},
        {"ST_option_on", 180, 60, [] { return P::Button(180, 60, "", kGreen); }},
        {"AD_banner_strip", 640, 50, [] { return AdStrip(640, 50); }},
        {"BH_board", 820, 556, [] { return P::Board(820, 556, "BUY A HORSE", 0, kNavy); }},
        {"BH_btn_buy", 320, 100, [] { return P::Button(320, 100, "BUY HORSE", kGreen); }},
        {"BH_btn_buy_light", 320, 100, [] { return P::Light(320, 100); }},
        {"BH_btn_gift", 320, 100, [] { return P::Button(320, 100, "GIFTS", Hex(0xF59E24)); }},
        {"BH_btn_give", 180, 52, [] { return P::Button(180, 52, "TRANSFER", kBlue); }},
        {"BH_btn_card", 320, 70, [] { return P::Button(320, 70, "CARD CODE", Hex(0x8A55D6)); }},
        {"BH_panel", 560, 220, [] { return P::Board(560, 220, "", 0, Hex(0x22385F)); }},
        {"BH_btn_send", 160, 52, [] { return P::Button(160, 52, "SEND", kGreen); }},
        {"BH_btn_close", 160, 52, [] { return P::Button(160, 52, "CLOSE", kRed); }},
        {"BH_btn_ok", 160, 60, [] { return P::Button(160, 60, "OK", kGreen); }},
        {"BH_btn_take", 180, 52, [] { return P::Button(180, 52, "TAKE", kGreen); }},
        {"BH_gift_row", 780, 38, [] { return Row(780, 38, Hex(0x3A5A9A), Hex(0x223A6A)); }},
        {"BH_gift_row_light", 780, 38, [] { return Row(780, 38, Hex(0xF6C45A), Hex(0xB8731A)); }},
    };
    // clang-format on
    std::vector<GameTexture> textures;
    // Textures keep the table's order.
    for (const Entry& entry : entries)
        textures.push_back({entry.name, entry.w, entry.h, false, entry.paint});
    (void)kInk;
    return textures;
}

// A scene is chosen by its position here, so inserting or reordering lines changes what an index
// means: index 1 is RaceList with RaceListF.
const ScreenScene kScreenScenes[] = {
    {"Logo", "LogoScrF"},       {"RaceList", "RaceListF"}, {"RaceCard", "RaceCardF"},
    {"Setting", "SettingF"},    {"SysInfo", "SysInfoF"},   {"BuyHorse", "BuyHorseF"},
    {"WinHorse", "WinHorseF"}, {"UserInfo", "UserInfoF"},
};
// Derived from the table, so it follows added lines; an index passed to ScreenSceneObjects or
// WriteScreenSceneFile must be below it.
const size_t kScreenSceneCount = sizeof(kScreenScenes) / sizeof(kScreenScenes[0]);

namespace
{
// The caller casts the result, so classID must belong to the type it casts to.
Object& Produce(int classID)
{
    Object& object = *Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault);
    object.Reset();
    return object;
}

constexpr uint16_t kMainCameraTag = 5;
}  // namespace

// Builds the whole scene in memory as four separate roots and keeps two lists: the roots, which
// own their components, and the script assets, which no hierarchy holds. A script manager must
// already be in the context, since the behaviours are bound here. The index is used unchecked.
ScreenSceneObjects::ScreenSceneObjects(size_t index)
{
    const ScreenScene& scene = kScreenScenes[index];
    using Vexel::GameObject;
    // The screen is all GUI: the camera only clears to the backdrop's
    // night blue under it.
    GameObject& cameraNode = CreateSceneNode("Main Camera", nullptr, {Vector3f(0, 1, -10)});
    cameraNode.m_Tag = kMainCameraTag;
    Camera& camera = static_cast<Camera&>(Produce(Camera::kClassID));
    cameraNode.AddComponentInternal(&camera);
    camera.SetClearFlags(kCameraClearSolidColor);
    camera.SetBackgroundColor(ColorRGBAf(0.05f, 0.1f, 0.2f, 1));
    GameObject& audio = CreateSceneNode("AudioChannel", nullptr);
    GameObject& holder = CreateSceneNode(std::string(scene.behaviour), nullptr);
    // The screen's own script goes in first and the three service scripts follow, so m_Scripts
    // ends with four entries.
    m_Scripts.push_back(&AttachGameScript(holder, scene.behaviour));
    GameObject& services = CreateSceneNode(kGameServicesObject, nullptr);
    for (MonoScript* script : AttachGameServices(services))
        m_Scripts.push_back(script);
    // This order is the one in which AddTo writes the hierarchies. A new root must be listed here,
    // or it is neither written nor destroyed.
    m_Roots = {&cameraNode, &audio, &holder, &services};
}

// Hierarchies go first because their behaviours point to the scripts; the scripts are then deleted
// separately, as DestroyHierarchy reaches only game objects and components.
ScreenSceneObjects::~ScreenSceneObjects()
{
    for (Vexel::GameObject* root : m_Roots)
        DestroyHierarchy(*root);
    // Taken only after the loop above, since DestroyHierarchy locks and unlocks for itself on each
    // root.
    LockObjectCreation();
    for (MonoScript* script : m_Scripts)
        delete_object_internal(script);
    UnlockObjectCreation();
}

// Script assets are added ahead of the behaviours that refer to them. For index 1 that is
// RaceListF, the three services' scripts, then Main Camera with its components and the other
// roots. The builder is given references to objects this class still owns, so they must live until
// the file is written.
void ScreenSceneObjects::AddTo(DataFileBuilder& builder) const
{
    for (MonoScript* script : m_Scripts)
        builder.AddObject(*script);
    for (Vexel::GameObject* root : m_Roots)
        AddHierarchy(builder, *root);
}

std::string WriteScreenSceneFile(const std::string& path, size_t index)
{
    // Binds the screen's script, so the behaviour is written with its class.
    ScopedScriptManager scriptManager;
    // The order of these locals matters, as they are destroyed in reverse: the builder goes first,
    // then the scene objects it was given, and the script manager last, so it is present both when
    // the behaviours are bound and when they are deleted.
    const ScreenSceneObjects objects(index);
    DataFileBuilder builder;
    objects.AddTo(builder);
    // The file is written while the objects are still alive, and WriteFile's result is passed on
    // unchanged.
    return builder.WriteFile(path);
}
