// The clip stack, the GUI matrix, the repaint-time projection and the clip
// texture the GUI shaders test against.
#include "Runtime/IMGUI/GUIClipState.h"

#include <cmath>
#include <cstring>

#include "External/facetry/Library/CachedPropertyName.h"
#include "External/facetry/Library/Facetry.h"
#include "External/facetry/Library/PropertySheet.h"
#include "External/facetry/Library/TexEnv.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/IMGUI/GUIDrawBatch.h"
#include "Runtime/IMGUI/GUIReachedObject.h"
#include "Runtime/Misc/InputEvent.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Keeps a stack of nested clip rectangles and a GUI matrix, and derives the event's mouse values,
// the projection and the shader clip from them. BeginOnGUI must come first: it saves the raw
// mouse, resets the matrix and pushes the root entry that Push and Pop rely on. Push, Pop and
// SetMatrix change the state and then go through Apply, which touches the device only in a
// repaint. EndOnGUI restores the raw mouse. The shader clip rectangle and the clip texture are
// file-wide, shared by all GUIClipState objects.
Rectf sCurrentClipRect(0, 0, 1, 1);
PPtr<Texture2D> sGUIClipTexture;
// Every drawn control's material asks for the clip texture (see
// GUIReachedObject.h).
GUIReachedObject<Texture2D> sReachedGUIClipTexture;

void LogError(const char* message) { DebugStringToFile(message, 0, "", 0, kLogModeError); }

// Halves go up on both sides of zero: 2.5 gives 3 and -2.5 gives -2, where std::round would give
// -3.
float RoundHalfUp(float v) { return std::floor(v + 0.5f); }

// Spans -10000 to 30000 on both axes. BeginOnGUI pairs it with a scroll offset of 10000 that
// cancels the origin, so the two must change together.
const Rectf kRootRect(-10000, -10000, 40000, 40000);
}

Vector3f MultiplyPointWithDivision(const Matrix4x4f& m, const Vector3f& p)
{
    // These four elements are the matrix's bottom row; for an affine matrix w is 1 and the
    // division changes nothing.
    const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    if (std::fabs(w) <= 1e-7f)
        return Vector3f(0, 0, 0);
    const Vector3f v = m.MultiplyPoint3(p);
    const float inverse = 1.0f / w;
    return Vector3f(v.x * inverse, v.y * inverse, v.z * inverse);
}

namespace
{
Vector2f Transform2D(const Matrix4x4f& m, const Vector2f& p)
{
    const Vector3f v = MultiplyPointWithDivision(m, Vector3f(p.x, p.y, 0));
    return Vector2f(v.x, v.y);
}
}

GUIClipState::GUIClipState()
{
    m_GUIMatrix.SetIdentity();
    m_GUIMatrixInverse.SetIdentity();
}

void GUIClipState::Push(InputEvent& event, const Rectf& r, Vector2f s, const Vector2f& o, bool resetOffset)
{
    if (m_ClipStack.empty())
    {
        LogError("GUIClip pushing empty stack not allowed.");
        return;
    }
    // parent and pr refer into the vector, so they may be used only before push_back, which can
    // move the elements.
    const GUIClip& parent = m_ClipStack.back();
    const Rectf& pr = parent.clippedRect;
    // r is in the parent's local coordinates. Directly under the root, an r.x of 50 gives -10000 +
    // 10000 + 50 = 50.
    const Vector2f u(pr.x + parent.scrollOffset.x + r.x, pr.y + parent.scrollOffset.y + r.y);
    float x = u.x;
    float y = u.y;
    Vector2f stored = s;
    // What the parent cuts off at the left goes into the scroll offset, so local coordinates do
    // not shift. With pr.x 0, u.x -30 and s.x 0, the clip starts at 0 with offset -30, and Clip
    // maps absolute 0 to local 30.
    if (u.x < pr.x)
    {
        stored.x = s.x + (u.x - pr.x);
        x = pr.x;
    }
    if (u.y < pr.y)
    {
        stored.y = s.y + (u.y - pr.y);
        y = pr.y;
    }
    // Measured from the uncut u.x, not from x: with u.x -30, width 100 and a wide enough parent at
    // 0, the right edge is 70 and the clip is 70 wide.
    const float right = std::min(u.x + r.width, pr.x + pr.width);
    const float bottom = std::min(u.y + r.height, pr.y + pr.height);
    // Written as "not greater" so that a NaN size gives an empty clip.
    const float width = right > x ? right - x : 0.0f;
    const float height = bottom > y ? bottom - y : 0.0f;
    GUIClip clip;
    clip.clippedRect = Rectf(x, y, width, height);
    clip.scrollOffset = stored;
    // A reset makes drawing independent of where the clip lies: Apply subtracts this from the
    // clip's corner, leaving only -stored - o. Without it the parent's offset carries on, so a
    // clip at 50 with no offsets is drawn at 50.
    if (resetOffset)
        clip.renderOffset = Vector2f(x + stored.x + o.x, y + stored.y + o.y);
    else
        clip.renderOffset = Vector2f(parent.renderOffset.x + o.x, parent.renderOffset.y + o.y);
    m_ClipStack.push_back(clip);
    Apply(event, m_ClipStack.back());
}

void GUIClipState::Pop(InputEvent& event)
{
    // The root entry must survive until EndOnGUI, because Push needs a parent and Apply a top.
    if (m_ClipStack.size() <= 1)
    {
        LogError("Invalid GUIClip stack popping");
        return;
    }
    m_ClipStack.pop_back();
    Apply(event, m_ClipStack.back());
}

void GUIClipState::SetMatrix(InputEvent& event, const Matrix4x4f& matrix)
{
    Matrix4x4f inverse;
    // A matrix with values that are not numbers (or an inverse that
    // overflows) would make every later mouse position not a number.
    bool finite = InvertMatrix4x4_Full(matrix.GetPtr(), inverse.GetPtr());
    for (int i = 0; i < 16 && finite; ++i)
        finite = std::isfinite(matrix[i]) && std::isfinite(inverse[i]);
    if (!finite)
    {
        LogError("Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be invertible. Did you scale "
                 "by 0 on Z-axis?");
        return;
    }
    // Replaced together and only after the check, so the stored inverse belongs to the stored
    // matrix.
    m_GUIMatrix = matrix;
    m_GUIMatrixInverse = inverse;
    if (!m_ClipStack.empty())
        Apply(event, m_ClipStack.back());
}

Vector2f GUIClipState::Clip(const Vector2f& p) const
{
    if (m_ClipStack.empty())
        return Vector2f(0, 0);
    const GUIClip& c = m_ClipStack.back();
    // Clip rectangles lie in the space before the GUI matrix, so the inverse comes first. With a
    // scale of 2 and a clip at 50 without scroll, 200 becomes 100 and then 50.
    const Vector2f m = Transform2D(m_GUIMatrixInverse, p);
    return Vector2f(m.x - c.scrollOffset.x - c.clippedRect.x, m.y - c.scrollOffset.y - c.clippedRect.y);
}

Vector2f GUIClipState::Unclip(const Vector2f& p) const
{
    if (m_ClipStack.empty())
        return Vector2f(0, 0);
    const GUIClip& c = m_ClipStack.back();
    const Vector2f m = Transform2D(m_GUIMatrix, p);
    return Vector2f(m.x + c.scrollOffset.x + c.clippedRect.x, m.y + c.scrollOffset.y + c.clippedRect.y);
}

void GUIClipState::CalculateMouseValues(InputEvent& event)
{
    if (m_ClipStack.empty())
        return;
    // Starts from the saved raw position, not from the event's present one, so repeated pushes and
    // pops never add up.
    event.mousePosition = Clip(m_MouseAtBegin);
    const Vector2f m = Transform2D(m_GUIMatrixInverse, m_MouseAtBegin);
    const Rectf& c = m_ClipStack.back().clippedRect;
    m_MouseInsideTop = (c.x <= m.x && m.x < c.x + c.width && c.y <= m.y && m.y < c.y + c.height) ? ~0 : 0;
    // A wheel event's delta is wheel movement, not the difference of two mouse positions, so it is
    // left as it is.
    if (event.type != InputEvent::kScrollWheel)
    {
        // Clipping both points cancels the offsets but keeps the matrix: under a scale of 2, a
        // move of 10 gives a delta of 5.
        const Vector2f last = Clip(m_LastMouseAtBegin);
        event.delta = Vector2f(event.mousePosition.x - last.x, event.mousePosition.y - last.y);
    }
}

void GUIClipState::Apply(InputEvent& event, const GUIClip& clip)
{
    // Done for every event type, hence before the early return. It reads the top of the stack, so
    // clip must be that same entry, as it is in each caller here.
    CalculateMouseValues(event);
    // The visible part in the clip's own coordinates: a scroll offset of -30 makes it start at 30.
    m_TopVisibleRect =
        Rectf(-clip.scrollOffset.x, -clip.scrollOffset.y, clip.clippedRect.width, clip.clippedRect.height);
    if (event.type != InputEvent::kRepaint || !IsGfxDevice())
        return;
    const float X = RoundHalfUp(clip.clippedRect.x - clip.renderOffset.x);
    const float Y = RoundHalfUp(clip.clippedRect.y - clip.renderOffset.y);
    const float W = clip.clippedRect.width < 0 ? 0.0f : RoundHalfUp(clip.clippedRect.width);
    const float H = clip.clippedRect.height < 0 ? 0.0f : RoundHalfUp(clip.clippedRect.height);
    float tw = 0, th = 0;
    if (RenderTexture* active = RenderTexture::GetActive())
    {
        tw = float(active->GetWidth());
        th = float(active->GetHeight());
    }
    else if (ScreenManager* screen = GetScreenManagerPtr())
    {
        tw = float(screen->GetWidth());
        th = float(screen->GetHeight());
    }
    // A target without a size draws nothing; the scale would not be finite.
    if (tw <= 0 || th <= 0)
        return;
    // The viewport covers the whole target while the projection spans only W units, so this ratio
    // brings a unit back to one pixel. With W 200 on a target 800 wide, a unit would cover 4
    // pixels, and 0.25 undoes that.
    const float sx = W / tw;
    const float sy = H / th;
    const Vector3f p = MultiplyPointWithDivision(m_GUIMatrix, Vector3f(X, Y, 0));
    Matrix4x4f T;
    T.SetTranslate(Vector3f(p.x * sx, p.y * sy, 0));
    T.Scale(Vector3f(sx, sy, 1));
    // The held draws keep the projection each was made under (a clip or a
    // GUI matrix replaces it here), but are drawn under the viewport the
    // device holds when they go out: a new one sends them first.
    GfxDevice& device = GetGfxDevice();
    int before[4];
    device.GetViewport(before);
    SetGLViewport(Rectf(0, 0, tw, th));
    if (GUIDrawBatch::HasHeldDraws())
    {
        // Both viewports are read back from the device and compared as it holds them, so setting
        // an equal one causes no flush.
        int after[4];
        device.GetViewport(after);
        if (std::memcmp(before, after, sizeof(before)) != 0)
        {
            device.SetViewport(before[0], before[1], before[2], before[3]);
            GUIDrawBatch::Flush();
            device.SetViewport(after[0], after[1], after[2], after[3]);
        }
    }
    // q is the first visible local point after the GUI matrix. Starting the projection's window at
    // q makes that point land on p, the clip's corner on the target.
    const Vector3f q = MultiplyPointWithDivision(m_GUIMatrix, Vector3f(-clip.scrollOffset.x, -clip.scrollOffset.y, 0));
    Matrix4x4f full = T;
    full *= m_GUIMatrix;
    LoadPixelMatrix(q.x * sx, q.x * sx + RoundHalfUp(clip.clippedRect.width), q.y * sy + RoundHalfUp(clip.clippedRect.height),
                    q.y * sy, full);
    SetGUIClipRect(m_TopVisibleRect);
}

void GUIClipState::LoadPixelMatrix(float left, float right, float bottom, float top, const Matrix4x4f& matrix)
{
    Matrix4x4f projection;
    // bottom is passed as the rectangle's origin, with a negative height when it exceeds top: for
    // top 0 and bottom 100 it is y 100, height -100, so y grows downwards.
    CalcPixelMatrix(Rectf(left, bottom, right - left, top - bottom), projection);
    projection *= matrix;
    ApplyTexelOffsetsToPixelMatrix(true, projection);
    GfxDevice& device = GetGfxDevice();
    device.SetProjectionMatrix(projection);
    // The GUI matrix is already in the projection; a view matrix as well would also move the eye
    // positions that the clip texture's coordinates are generated from.
    device.SetViewMatrix(Matrix4x4f::identity.GetPtr());
}

void GUIClipState::BeginOnGUI(InputEvent& event)
{
    GUIDrawBatch::BeginOnGUI();
    m_MouseAtBegin = event.mousePosition;
    // The event carries only a position and a delta, so the previous position is worked out: 100
    // with a delta of 4 gives 96.
    m_LastMouseAtBegin = Vector2f(event.mousePosition.x - event.delta.x, event.mousePosition.y - event.delta.y);
    m_GUIMatrix.SetIdentity();
    m_GUIMatrixInverse.SetIdentity();
    // Also drops clips that an unbalanced earlier call may have left behind.
    m_ClipStack.clear();
    GUIClip root;
    root.clippedRect = kRootRect;
    root.scrollOffset = Vector2f(10000, 10000);
    m_ClipStack.push_back(root);
    Apply(event, m_ClipStack.back());
}

void GUIClipState::EndThroughException()
{
    // What the call drew before it threw goes out as drawn.
    GUIDrawBatch::EndOnGUI();
    // The whole stack goes, since the exception may have skipped any number of pops. No event is
    // passed in, so mouse values are not restored here.
    m_ClipStack.clear();
}

void GUIClipState::EndOnGUI(InputEvent& event)
{
    GUIDrawBatch::EndOnGUI();
    // One entry, the root, should be left. An ignored or used event is not reported when the count
    // differs.
    if (m_ClipStack.size() != 1 && event.type != InputEvent::kIgnore && event.type != InputEvent::kUsed)
    {
        if (m_ClipStack.empty())
        {
            LogError("GUI Error: You are popping more GUIClips than you are pushing. Make sure they are balanced)");
            return;
        }
        LogError("GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced)");
    }
    if (!m_ClipStack.empty())
        m_ClipStack.pop_back();
    // Gives the event back its unclipped values, so that whatever handles it next does not see the
    // last clip's coordinates.
    event.mousePosition = m_MouseAtBegin;
    event.delta = Vector2f(m_MouseAtBegin.x - m_LastMouseAtBegin.x, m_MouseAtBegin.y - m_LastMouseAtBegin.y);
}

// ---------------------------------------------------------------- shader clip

const Rectf& GetGUIClipRect() { return sCurrentClipRect; }

Matrix4x4f CalculateGUIClipMatrix(const Rectf& r)
{
    Matrix4x4f g;
    g.SetIdentity();
    // An empty rectangle would need an infinite scale (and infinity times a
    // zero coordinate is not a number in a shader); a zero scale with a zero
    // offset puts every point on the texture's transparent first texel.
    const bool hasWidth = r.width > 0;
    const bool hasHeight = r.height > 0;
    // The texture is 16 texels wide with a border of one, so its opaque part starts at 1/16 =
    // 0.0625 and covers 14/16 = 0.875. For x 100 and width 200, the scale is 0.004375 and the
    // offset -0.375: 100 maps to 0.0625 and 300 to 0.9375.
    g.Get(0, 0) = hasWidth ? 0.875f / r.width : 0.0f;
    g.Get(1, 1) = hasHeight ? 0.875f / r.height : 0.0f;
    g.Get(0, 3) = hasWidth ? 0.0625f - g.Get(0, 0) * r.x : 0.0f;
    g.Get(1, 3) = hasHeight ? 0.0625f - g.Get(1, 1) * r.y : 0.0f;
    // The third coordinate becomes 1 whatever the point's z is.
    g.Get(2, 2) = 0;
    g.Get(2, 3) = 1;
    g.Get(3, 3) = 1;
    return g;
}

namespace
{
// The rectangle and matrix the last SetGUIClipRect gave the device.
bool sHaveLastClip = false;
Rectf sLastClipRect;
Matrix4x4f sLastClipMatrix;
}

void SetGUIClipRect(const Rectf& rect)
{
    // Stored before the device check, so GetGUIClipRect is right without a device too.
    sCurrentClipRect = rect;
    if (!IsGfxDevice())
        return;
    // Set about three times per drawn control, mostly to what it is: when
    // the rectangle is the last one given (bit for bit) and the device
    // still holds its matrix (compared, whoever set it since), nothing is
    // made again.
    BuiltinShaderParamValues& builtins = GetGfxDevice().GetBuiltinParamValues();
    // Comparing bits lets a NaN rectangle match itself; 0 and -0 differ, which costs only a
    // repeated write.
    if (sHaveLastClip && std::memcmp(&rect, &sLastClipRect, sizeof(Rectf)) == 0 &&
        std::memcmp(builtins.GetMatrixParam(kShaderMatGUIClipTexture).GetPtr(), sLastClipMatrix.GetPtr(),
                    sizeof(float) * 16) == 0)
        return;
    sHaveLastClip = true;
    sLastClipRect = rect;
    sLastClipMatrix = CalculateGUIClipMatrix(rect);
    builtins.SetMatrixParam(kShaderMatGUIClipTexture, sLastClipMatrix);
}

// Only the outermost texels are transparent: at size 16, indices 1 to 14 are opaque.
// CalculateGUIClipMatrix counts on this one-texel border.
void GUIClipTexture(Texture2D*, unsigned char* destination, int x, int y, int width, int height)
{
    *destination = (x != 0 && y != 0 && x != width - 1 && y != height - 1) ? 255 : 0;
}

Texture2D* GetGUIClipTexture() { return ReachGUIObject(sGUIClipTexture, sReachedGUIClipTexture); }
// Drops the reference only; the texture itself is not destroyed here.
void ForgetGUIClipTexture() { sGUIClipTexture = PPtr<Texture2D>(); }

void InitializeGUIClipTexture()
{
    if (GetGUIClipTexture() != nullptr)
        return;
    const int size = 16;
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    if (texture == nullptr)
        return;
    texture->SetHideFlags(13);
    texture->InitTexture(size, size, kTexFormatAlpha8, 0);
    // The index y * size + x relies on the one-byte Alpha8 format; a wider format would need a
    // stride.
    uint8_t* texels = texture->GetRawImageData();
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            GUIClipTexture(texture, texels + y * size + x, x, y, size, size);
    texture->SetFilterMode(0);
    texture->SetWrapMode(1);
    texture->UpdateImageData();
    sGUIClipTexture = PPtr<Texture2D>(texture);
    static const Facetry::CachedPropertyName clipName("_GUIClipTexture");
    static const Facetry::CachedPropertyName matrixName("_GUIClipTextureMatrix");
    Facetry::TexEnv* env = Facetry::g_GlobalProperties->SetRectTextureID(
        clipName, texture->GetTextureID(), size, size, 1.0f / size, 1.0f / size, 1.0f, 1.0f);
    if (env != nullptr)
    {
        env->SetMatrixName(matrixName);
        // Texture coordinates are generated from eye positions through the named matrix, so GUI
        // shaders can test the clip without coordinates of their own in the vertices.
        env->SetTexGen(kTexGenEyeLinear);
    }
}
