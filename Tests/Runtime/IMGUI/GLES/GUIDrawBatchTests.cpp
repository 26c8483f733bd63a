// The GUI's draws held back and sent in runs, on an OpenGL ES 3 device: a
// mixed screen (backgrounds, texts, a texture drawn by another path, draws
// that overlap in both orders, a scroll view's clip group, a window) gives
// the same pixels batched as drawn one by one, with fewer device draws; a
// texture changed or destroyed in the middle of the pass is drawn as it was
// when the draw was made.
#include <gtest/gtest.h>

#include <limits>

#include "Runtime/Fonts/Font.h"
#include "Runtime/Fonts/TextMeshGenerator2.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/opengles/GLESRecorder.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUIDrawBatch.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "ScriptAPI/VexelEngine/Event.h"
#include "ScriptAPI/VexelEngine/GUI.h"
#include "ScriptAPI/VexelEngine/GUIContent.h"
#include "ScriptAPI/VexelEngine/GUIStyle.h"
#include "Tests/Runtime/IMGUI/GLES/GUIScreenFixture.h"
#include "Tools/DataBuilder/FontAssets.h"

// In a namespace of its own: a using-directive at file scope would reach
// the files compiled after this one in the same batch.
namespace file_Runtime_IMGUI_GLES_GUIDrawBatchTests
{
using namespace BehaviourApiTest;
namespace VE = VexelEngine;

namespace GUIDrawBatchTests
{
VE::Rect R(float x, float y, float w, float h) { return VE::Rect(x, y, w, h); }
vx::Ref<VE::GUIContent> Text(const char* text) { return VE::GUIContent::Temp(vx::String(text)); }

// A style drawing the texture behind its text.
vx::Ref<VE::GUIStyle> StyleOver(Texture2D* texture)
{
    vx::Ref<VE::GUIStyle> style = vx::New<VE::GUIStyle>();
    style->normal()->set_background(vx::RefCast<VE::Object>(Scripting::ScriptingWrapperFor(texture)));
    return style;
}

void Fill(Texture2D& texture, uint8_t r, uint8_t g, uint8_t b)
{
    uint8_t* data = texture.GetRawImageData();
    for (int i = 0; i < texture.GetDataWidth() * texture.GetDataHeight(); ++i)
    {
        data[4 * i + 0] = r;
        data[4 * i + 1] = g;
        data[4 * i + 2] = b;
        data[4 * i + 3] = 255;
    }
}

class MixedScreen : public VE::MonoBehaviour
{
    VX_SCRIPT_CLASS(MixedScreen, VE::MonoBehaviour)
    void OnGUI()
    {
        VE::GUI::set_skin(ScreenSkin());
        const vx::Ref<VE::GUISkin>& skin = VE::GUI::skin();
        if (otherFont != nullptr)
        {
            // A text held, then one drawn at once (a world matrix that does
            // more than move, though not on the screen's plane, keeps it
            // from being held) in another font, then one held again.
            VE::GUI::Label(R(10, 10, 200, 30), vx::String("Held first"));
            const vx::Ref<VE::GUIStyle> other = vx::New<VE::GUIStyle>();
            reinterpret_cast<GUIStyle*>(other->Ptr())->m_Font = PPtr<Font>(otherFont);
            Matrix4x4f deep;
            deep.SetIdentity();
            deep.Get(2, 2) = 2.0f;
            GetGfxDevice().SetWorldMatrix(deep.GetPtr());
            VE::GUI::Label(R(10, 50, 200, 30), Text("Drawn at once"), other);
            GetGfxDevice().SetWorldMatrix(Matrix4x4f::identity.GetPtr());
            VE::GUI::Label(R(10, 90, 200, 30), vx::String("Held again"));
            return;
        }
        if (matrixChange >= 0)
        {
            // Two backgrounds that would share a run, the device's matrices
            // changed between them by one path (and put back after).
            const vx::Ref<VE::GUIStyle>& box = skin->box();
            VE::GUI::Box(R(10, 10, 60, 30), Text(""), box);
            if (VE::Event::current()->type() == VE::EventType_Repaint)
                ChangeMatrices(matrixChange);
            VE::GUI::Box(R(100, 10, 60, 30), Text(""), box);
            if (VE::Event::current()->type() == VE::EventType_Repaint)
                RestoreMatrices(matrixChange);
            return;
        }
        if (scaledRows)
        {
            // As a screen that scales its texts does: each label drawn
            // under a GUI matrix that scales it (one of them also turned,
            // which no scale and offset can stand for), images and buttons
            // under none; the last four rows inside a group.
            for (int i = 0; i < 8; ++i)
            {
                if (i == 4)
                    VE::GUI::BeginGroup(R(0, 150, 300, 170));
                const float y = i < 4 ? float(10 + 36 * i) : float(36 * (i - 4));
                VE::GUI::DrawTexture(R(10, y, 32, 32), picture);
                VE::GUI::set_matrix(i == 6 ? VE::Matrix4x4::TRS(VE::Vector3(0, 0, 0), VE::Quaternion::Euler(0, 0, 3),
                                                                 VE::Vector3(1.5f, 1.25f, 1))
                                           : VE::Matrix4x4::Scale(VE::Vector3(1.5f, 1.25f, 1)));
                VE::GUI::Label(R(50 / 1.5f, y / 1.25f, 60, 26), vx::String(("Row " + std::to_string(i)).c_str()));
                VE::GUI::set_matrix(VE::Matrix4x4::identity());
                VE::GUI::Button(R(150, y, 90, 32), vx::String(("Go " + std::to_string(i)).c_str()));
            }
            VE::GUI::EndGroup();
            return;
        }
        if (iconRows)
        {
            // Rows of an image (through the script's texture drawing, in
            // the blend and the blit material by turns), a label and a
            // button, the images apart from the controls.
            for (int i = 0; i < 8; ++i)
            {
                VE::GUI::DrawTexture(R(10, float(10 + 36 * i), 32, 32), picture, VE::ScaleMode_StretchToFill, i % 2 == 0,
                                     0.0f);
                VE::GUI::Label(R(50, float(10 + 36 * i), 90, 32), vx::String(("Row " + std::to_string(i)).c_str()));
                VE::GUI::Button(R(150, float(10 + 36 * i), 90, 32), vx::String(("Go " + std::to_string(i)).c_str()));
            }
            return;
        }
        if (rowsOnly)
        {
            // A list of labels and buttons in the skin's texture and font,
            // every text inside its control (a text cut at its control's
            // edge has a clip of its own, and a run of its own).
            for (int i = 0; i < 8; ++i)
            {
                if (i == emptyTextCacheAt && VE::Event::current()->type() == VE::EventType_Repaint)
                    TextMeshGenerator2::Flush();
                VE::GUI::Label(R(10, float(10 + 36 * i), 90, 32), vx::String(("Row " + std::to_string(i)).c_str()));
                VE::GUI::Button(R(110, float(10 + 36 * i), 90, 32), vx::String(("Go " + std::to_string(i)).c_str()));
            }
            return;
        }
        if (!window)
            window = vx::New<VE::GUIWindowFunction>([](int32_t) {
                VE::GUI::Button(R(10, 40, 100, 32), vx::String("Enter"));
            });
        VE::GUI::Label(R(10, 10, 120, 24), vx::String("Stable"));
        VE::GUI::Button(R(10, 40, 100, 32), vx::String("Race"));
        // Over the first button's right half, then text over both: the box
        // must come after that button and before the text.
        VE::GUI::Box(R(60, 50, 100, 32), Text("Over"), skin->box());
        VE::GUI::Label(R(20, 46, 140, 24), vx::String("Across both"));
        // A texture through the script texture drawing, between held draws
        // and under a later button.
        VE::GUI::DrawTexture(R(150, 8, 40, 40), picture);
        VE::GUI::Button(R(170, 20, 100, 32), vx::String("Train"));
        // The same texture before and after its pixels change, and one
        // destroyed once it was drawn.
        if (VE::Event::current()->type() == VE::EventType_Repaint)
        {
            VE::GUI::Box(R(300, 10, 60, 30), Text("Was"), StyleOver(changing));
            Fill(*changing, 30, 200, 60);
            changing->UpdateImageData();
            VE::GUI::Box(R(300, 50, 60, 30), Text("Now"), StyleOver(changing));
            VE::GUI::Box(R(380, 10, 60, 30), Text("Gone"), StyleOver(doomed));
            DestroySingleObject(doomed);
            doomed = nullptr;
            VE::GUI::Box(R(380, 50, 60, 30), Text("After"), skin->box());
        }
        scroll = VE::GUI::BeginScrollView(R(10, 130, 200, 120), scroll, R(0, 0, 180, 300), false, true,
                                          skin->horizontalScrollbar(), skin->verticalScrollbar(), skin->scrollView());
        for (int i = 0; i < 10; ++i)
            VE::GUI::Box(R(0, float(i * 30), 180, 26), Text(("Horse " + std::to_string(i + 1)).c_str()), skin->box());
        VE::GUI::EndScrollView(true);
        VE::GUI::Window(3, R(260, 120, 200, 110), window, vx::String("Entry"));
        VE::GUI::Button(R(240, 200, 120, 32), vx::String("Over the window"));
    }

    // Every way a device's matrices change as it hands them back.
    static void ChangeMatrices(int path)
    {
        GfxDevice& device = GetGfxDevice();
        // The matrix moved down a little (its translation's y changed).
        const auto moved = [](Matrix4x4f m) {
            m[13] += 0.25f;
            return m;
        };
        saved.world = Matrix4x4f(device.GetWorldMatrix());
        saved.view = Matrix4x4f(device.GetViewMatrix());
        saved.projection = Matrix4x4f(device.GetProjectionMatrix());
        BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
        switch (path)
        {
        case kWorld: device.SetWorldMatrix(moved(saved.world).GetPtr()); break;
        case kWorldAndType: device.SetWorldMatrixAndType(moved(saved.world).GetPtr(), kNoScaleTransform); break;
        case kView: device.SetViewMatrix(moved(saved.view).GetPtr()); break;
        case kProjection: device.SetProjectionMatrix(moved(saved.projection)); break;
        case kBuiltinView: values.SetMatrixParam(kShaderMatView, moved(saved.view)); break;
        case kWritableBuiltinView: values.GetWritableMatrixParam(kShaderMatView) = moved(saved.view); break;
        case kOtherStore:
            // Filled before the change, so only the swap can say it.
            saved.store = &values;
            otherStore->SetMatrixParam(kShaderMatView, moved(saved.view));
            otherStore->SetMatrixParam(kShaderMatProj, values.GetMatrixParam(kShaderMatProj));
            device.SetBuiltinParamValuesStore(*otherStore);
            break;
        default: break;
        }
    }
    static void RestoreMatrices(int path)
    {
        GfxDevice& device = GetGfxDevice();
        if (path == kOtherStore)
            device.SetBuiltinParamValuesStore(*saved.store);
        if (path != kNone)
        {
            device.SetProjectionMatrix(saved.projection);
            device.SetViewMatrix(saved.view.GetPtr());
            device.SetWorldMatrix(saved.world.GetPtr());
        }
    }

public:
    enum MatrixPath
    {
        kNone,
        kWorld,
        kWorldAndType,
        kView,
        kProjection,
        kBuiltinView,
        kWritableBuiltinView,
        kOtherStore,
        kMatrixPathCount
    };
    struct Saved
    {
        Matrix4x4f world, view, projection;
        BuiltinShaderParamValues* store;
    };
    static inline Saved saved;
    static inline int matrixChange = -1;
    static inline BuiltinShaderParamValues* otherStore = nullptr;
    static inline vx::Ref<VE::GUIWindowFunction> window;
    static inline vx::Ref<VE::Object> picture;
    static inline Texture2D* changing = nullptr;
    static inline Texture2D* doomed = nullptr;
    static inline VE::Vector2 scroll{0, 45};
    static inline bool rowsOnly = false;
    static inline bool iconRows = false;
    static inline bool scaledRows = false;
    // The row before which the repaint empties the text cache (-1: none).
    static inline int emptyTextCacheAt = -1;
    static inline Font* otherFont = nullptr;
};

VX_REGISTER_CLASS(MixedScreen, "GUIDrawBatchTests", "ScriptAPITests.dll") { VX_METHOD(OnGUI); }
}

namespace
{
using GUIDrawBatchTests::MixedScreen;

class GUIDrawBatchTest : public GUIScreenTest
{
protected:
    void SetUp() override
    {
        GUIScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        StartScreen(480, 320);
        MixedScreen::picture = vx::RefCast<VE::Object>(Scripting::ScriptingWrapperFor(SolidTexture(24, 230, 40, 40)));
        host->AddScript<MixedScreen>();
    }
    void TearDown() override
    {
        GUIDrawBatch::SetEnabled(true);
        MixedScreen::window = nullptr;
        MixedScreen::picture = nullptr;
        MixedScreen::changing = MixedScreen::doomed = nullptr;
        MixedScreen::rowsOnly = false;
        MixedScreen::iconRows = false;
        MixedScreen::scaledRows = false;
        MixedScreen::emptyTextCacheAt = -1;
        MixedScreen::otherFont = nullptr;
        MixedScreen::matrixChange = -1;
        GUIScreenTest::TearDown();
    }

    struct Drawn
    {
        ScreenImage image;
        int draws = 0;
    };
    // One frame of the screen, held draws on or off: its pixels and the
    // device draws it took. The changing texture starts red, the doomed
    // one blue.
    Drawn Draw(bool batched)
    {
        // A first frame makes the texts and the skin's device textures.
        if (!warm)
        {
            warm = true;
            Draw(batched);
        }
        GUIDrawBatch::SetEnabled(batched);
        MixedScreen::changing = SolidTexture(8, 220, 30, 30);
        MixedScreen::doomed = SolidTexture(8, 30, 30, 220);
        Drawn drawn;
        {
            GLESRecorder recorder;
            Frame();
            drawn.draws = int(recorder.Calls("glDrawElements").size() + recorder.Calls("glDrawArrays").size());
        }
        ExpectNothingLogged();
        EXPECT_TRUE(CheckNoGLErrors());
        drawn.image = ReadScreen();
        return drawn;
    }

    static void ExpectSamePixels(const ScreenImage& alone, const ScreenImage& batched)
    {
        ASSERT_EQ(alone.rgba.size(), batched.rgba.size());
        int differing = 0;
        for (int y = 0; y < alone.height; ++y)
            for (int x = 0; x < alone.width; ++x)
                if (alone.At(x, y) != batched.At(x, y) && differing++ < 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << ": " << alone.At(x, y) << " one by one, "
                                  << batched.At(x, y) << " batched";
        EXPECT_EQ(0, differing);
    }

    bool warm = false;
};

TEST_F(GUIDrawBatchTest, AMixedScreenGivesTheSamePixelsBatchedAsDrawnOneByOne)
{
    const Drawn alone = Draw(false);
    const Drawn batched = Draw(true);
    ExpectSamePixels(alone.image, batched.image);
    // The runs break at the texture drawn by the other path, at the
    // textures changed and destroyed, at the scroll view's clip and at the
    // window; what lies between still draws in fewer runs.
    EXPECT_LT(batched.draws, alone.draws);
    // The texture is drawn as it was at each draw: red before its change,
    // green after, and the destroyed one blue (probed away from the texts).
    EXPECT_TRUE(batched.image.At(355, 36).Near(Pixel(220, 30, 30, 255), 2)) << batched.image.At(355, 36);
    EXPECT_TRUE(batched.image.At(355, 76).Near(Pixel(30, 200, 60, 255), 2)) << batched.image.At(355, 76);
    EXPECT_TRUE(batched.image.At(435, 36).Near(Pixel(30, 30, 220, 255), 2)) << batched.image.At(435, 36);
}

TEST_F(GUIDrawBatchTest, AListOfLabelsAndButtonsTakesAFewDrawsInsteadOfOneAPiece)
{
    MixedScreen::rowsOnly = true;
    const Drawn alone = Draw(false);
    const Drawn batched = Draw(true);
    ExpectSamePixels(alone.image, batched.image);
    // 8 labels and 8 buttons: a draw per text and per background one by
    // one; batched, the first label, the backgrounds and the other texts.
    EXPECT_EQ(24, alone.draws);
    EXPECT_EQ(3, batched.draws);
}

TEST_F(GUIDrawBatchTest, ImagesOfTheScriptsTextureDrawingJoinTheRunsOfTheGUIsDraws)
{
    MixedScreen::iconRows = true;
    const Drawn alone = Draw(false);
    const Drawn batched = Draw(true);
    ExpectSamePixels(alone.image, batched.image);
    // One by one a draw per image, text and background; batched, the first
    // label, the backgrounds, the other texts and the images of each of
    // the two materials.
    EXPECT_EQ(32, alone.draws);
    EXPECT_EQ(5, batched.draws);
    EXPECT_TRUE(batched.image.At(26, 26).Near(Pixel(230, 40, 40, 255), 2)) << batched.image.At(26, 26);
}

TEST_F(GUIDrawBatchTest, DrawsUnderAnotherGUIMatrixOrInAGroupJoinRunsOfTheirOwnWithoutSendingTheHeldOnes)
{
    MixedScreen::scaledRows = true;
    const Drawn alone = Draw(false);
    const Drawn batched = Draw(true);
    ExpectSamePixels(alone.image, batched.image);
    // One by one a draw per image, text and background. Batched, the four
    // rows above the group share the runs of their kinds, the scaled texts
    // one of their own; the group's rows runs of their own clip; the turned
    // text sends what is held, and the rows after it start again.
    EXPECT_EQ(32, alone.draws);
    EXPECT_EQ(13, batched.draws);
}

// The text cache emptied in the middle of the pass (as a font atlas rebuilt
// for a glyph entered there empties it): the texts held before go out
// first, from the entries they were made from, and the texts after are
// laid out again into the memory those entries leave; the screen is the one
// drawn one by one.
TEST_F(GUIDrawBatchTest, TextsHeldWhenTheTextCacheEmptiesInThePassDrawAsTheyWereMade)
{
    MixedScreen::rowsOnly = true;
    MixedScreen::emptyTextCacheAt = 4;
    const Drawn alone = Draw(false);
    const Drawn batched = Draw(true);
    ExpectSamePixels(alone.image, batched.image);
    EXPECT_EQ(24, alone.draws);
    EXPECT_GT(batched.draws, 3);
    EXPECT_LT(batched.draws, alone.draws);
}

// A text that cannot be held goes out after what is held, in its own font:
// the held texts, which share its material, are not sent from inside its
// pass (that left their font's texture on the material it drew with).
TEST_F(GUIDrawBatchTest, ATextDrawnAtOnceAfterHeldTextsKeepsItsOwnFont)
{
    Font* other = host->NewObject<Font>();
    ASSERT_EQ("", MakeBuiltinFont(*other));
    Texture2D* atlas = host->NewObject<Texture2D>();
    MakeFontAtlasTexture(*atlas);
    other->m_Texture = atlas;
    other->AwakeFromLoad(kDefaultAwakeFromLoad);
    MixedScreen::otherFont = other;
    const Drawn alone = Draw(false);
    const Drawn batched = Draw(true);
    // Every text shows (the one drawn at once too).
    for (const int top : {10, 50, 90})
        EXPECT_GT(alone.image.CountLit(10, top, 210, top + 30), 40) << top;
    ExpectSamePixels(alone.image, batched.image);
}

// The held draws know the device's matrices unchanged by a stamp, not by
// asking: every path that changes a matrix the device hands back must
// show, or a draw made under other matrices would join the held ones (and
// go out under theirs).
TEST_F(GUIDrawBatchTest, EveryWayOfChangingTheDevicesMatricesSendsTheHeldDrawsFirst)
{
    BuiltinShaderParamValues other;
    MixedScreen::otherStore = &other;
    for (int path = MixedScreen::kNone; path < MixedScreen::kMatrixPathCount; ++path)
    {
        MixedScreen::matrixChange = path;
        const Drawn drawn = Draw(true);
        // Unchanged, both backgrounds go out in one draw; changed, each in
        // its own.
        EXPECT_EQ(path == MixedScreen::kNone ? 1 : 2, drawn.draws) << "path " << path;
    }
    MixedScreen::otherStore = nullptr;
}
}
}

namespace file_Runtime_IMGUI_GLES_GUIDrawBatchTests
{
namespace
{
// A nine-sliced background's rows and columns each come from their own
// border: four different borders, a source rectangle inside the texture.
// (The screen rectangle's top edge receives the source's bottom, as the
// drawing takes it.)
TEST_F(GUIDrawBatchTest, EachBorderOfANineSlicedBackgroundPlacesItsOwnRowOrColumn)
{
    Texture2D* texture = SolidTexture(16, 200, 40, 40);
    ASSERT_EQ(16, texture->GetDataWidth());
    GUITextureGridLines lines;
    MakeGUITextureGridLines(Rectf(10, 20, 40, 30), *texture, Rectf(0.25f, 0.5f, 0.5f, 0.25f), 1, 2, 3, 4,
                            ColorRGBA32(1, 2, 3, 4), lines);
    const float dh = float(texture->GetDataHeight());
    const float expected[4][4] = {{10, 11, 48, 50},
                                  {0.25f, 0.25f + 1.0f / 16, 0.75f - 2.0f / 16, 0.75f},
                                  {50, 46, 23, 20},
                                  {0.5f, 0.5f + 4.0f / dh, 0.75f - 3.0f / dh, 0.75f}};
    const float* made[4] = {lines.xs, lines.us, lines.ys, lines.vs};
    const char* names[4] = {"columns", "column u", "rows", "row v"};
    for (int line = 0; line < 4; ++line)
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(expected[line][i], made[line][i]) << names[line] << " " << i;
    EXPECT_TRUE(lines.bordered);
    EXPECT_EQ(ColorRGBA32(1, 2, 3, 4), lines.color);
}

// A background or text whose corners are not all finite numbers could
// cover anything: it is not held (its caller draws it at once). A plain
// quad's inner lines are no corners of it and are not asked.
TEST_F(GUIDrawBatchTest, ADrawWithACornerNotFiniteIsNotHeld)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    Texture2D* texture = SolidTexture(8, 200, 40, 40);
    Vexel::Material* material = GetGUIBlendMaterial();
    ASSERT_NE(nullptr, material);
    struct Case
    {
        const char* title;
        bool bordered;
        bool row;
        int index;
        float value;
        bool held;
    };
    const Case cases[] = {
        {"bordered, finite", true, false, 0, 10.0f, true},
        {"bordered, inner column not a number", true, false, 1, nan, false},
        {"bordered, inner row infinite", true, true, 2, inf, false},
        {"bordered, left edge minus infinity", true, false, 0, -inf, false},
        {"plain, inner column not a number", false, false, 1, nan, true},
        {"plain, inner row infinite", false, true, 2, inf, true},
        {"plain, right edge infinite", false, false, 3, inf, false},
        {"plain, bottom edge not a number", false, true, 0, nan, false},
    };
    for (const Case& test : cases)
    {
        const int border = test.bordered ? 2 : 0;
        GUITextureGridLines lines;
        MakeGUITextureGridLines(Rectf(10, 10, 40, 20), *texture, Rectf(0, 0, 1, 1), border, border, border, border,
                                ColorRGBA32(255, 255, 255, 255), lines);
        ASSERT_EQ(test.bordered, lines.bordered) << test.title;
        (test.row ? lines.ys : lines.xs)[test.index] = test.value;
        GUIDrawBatch::BeginOnGUI();
        EXPECT_EQ(test.held, GUIDrawBatch::AddRectangle(lines, MakeGUITextureBinding(*texture), *material))
            << test.title;
        EXPECT_EQ(test.held, GUIDrawBatch::HasHeldDraws()) << test.title;
        GUIDrawBatch::EndOnGUI();
    }
    // A text's extent, moved by its offset, the same way.
    Vexel::Material* textMaterial = GetGUIClipTextMaterial();
    ASSERT_NE(nullptr, textMaterial);
    const GUITextureVertex corners[4] = {{0, 0, 0, ColorRGBA32(255, 255, 255, 255), 0, 0},
                                         {8, 0, 0, ColorRGBA32(255, 255, 255, 255), 1, 0},
                                         {0, 8, 0, ColorRGBA32(255, 255, 255, 255), 0, 1},
                                         {8, 8, 0, ColorRGBA32(255, 255, 255, 255), 1, 1}};
    const uint16_t triangles[6] = {0, 1, 2, 1, 3, 2};
    struct TextCase
    {
        const char* title;
        Rectf extent;
        Vector2f offset;
        bool held;
    };
    const TextCase texts[] = {
        {"finite", Rectf(0, 0, 8, 8), Vector2f(20, 30), true},
        {"width not a number", Rectf(0, 0, nan, 8), Vector2f(20, 30), false},
        {"corner infinite", Rectf(0, inf, 8, 8), Vector2f(20, 30), false},
        {"offset minus infinity", Rectf(0, 0, 8, 8), Vector2f(-inf, 30), false},
        {"height so large the bottom edge overflows", Rectf(0, 0, 8, 3e38f), Vector2f(0, 3e38f), false},
    };
    GetGfxDevice().SetViewMatrix(Matrix4x4f::identity.GetPtr());
    GetGfxDevice().SetWorldMatrix(Matrix4x4f::identity.GetPtr());
    for (const TextCase& test : texts)
    {
        GUIDrawBatch::BeginOnGUI();
        EXPECT_EQ(test.held, GUIDrawBatch::AddText(corners, 4, triangles, 6, test.extent, test.offset, nullptr,
                                                   *textMaterial))
            << test.title;
        EXPECT_EQ(test.held, GUIDrawBatch::HasHeldDraws()) << test.title;
        GUIDrawBatch::EndOnGUI();
    }
    EXPECT_TRUE(CheckNoGLErrors());
}
}
}
