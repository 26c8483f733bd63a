// The clip stack and GUI matrix of the running OnGUI call: nested clip
// rectangles (the screen, then one per group, scroll view or window), the
// GUI matrix with its inverse and the event's mouse position before any
// clip applied. Every change re-expresses the current event's mouse
// position and delta in the innermost clip's coordinates and, in a repaint,
// loads the projection onto the render target and the clip rectangle that
// the GUI shaders test against through the clip texture.
#pragma once

#include <vector>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

struct InputEvent;
class Texture2D;

struct GUIClip
{
    Rectf clippedRect;
    Vector2f scrollOffset{0, 0};
    Vector2f renderOffset{0, 0};
};

class GUIClipState
{
public:
    GUIClipState();

    void Push(InputEvent& event, const Rectf& screenRect, Vector2f scrollOffset, const Vector2f& renderOffset,
              bool resetOffset);
    void Pop(InputEvent& event);
    void SetMatrix(InputEvent& event, const Matrix4x4f& matrix);
    Vector2f Unclip(const Vector2f& point) const;
    Vector2f Clip(const Vector2f& point) const;
    void CalculateMouseValues(InputEvent& event);
    void Apply(InputEvent& event, const GUIClip& clip);
    void BeginOnGUI(InputEvent& event);
    void EndOnGUI(InputEvent& event);
    void EndThroughException();

    static void LoadPixelMatrix(float left, float right, float bottom, float top, const Matrix4x4f& matrix);

    const std::vector<GUIClip>& GetClipStack() const { return m_ClipStack; }
    const Matrix4x4f& GetMatrix() const { return m_GUIMatrix; }
    const Rectf& GetVisibleRect() const { return m_TopVisibleRect; }
    bool GetMouseInsideTop() const { return m_MouseInsideTop != 0; }

private:
    std::vector<GUIClip> m_ClipStack;
    Matrix4x4f m_GUIMatrix;
    Matrix4x4f m_GUIMatrixInverse;
    Vector2f m_MouseAtBegin{0, 0};
    Vector2f m_LastMouseAtBegin{0, 0};
    Rectf m_TopVisibleRect;
    int m_MouseInsideTop = 0;
};

// A point through a matrix with perspective division; a divisor of
// magnitude 1e-7 or less gives the origin.
Vector3f MultiplyPointWithDivision(const Matrix4x4f& m, const Vector3f& p);


// The clip rectangle the GUI shaders test against, (0, 0, 1, 1) at start.
const Rectf& GetGUIClipRect();
// Sets the clip rectangle and writes the matrix that maps it onto the
// opaque interior of the clip texture into the device's built-in
// _GUIClipTextureMatrix. An empty width or height maps every point onto
// the texture's transparent border (the infinite scale it would need is
// not written).
void SetGUIClipRect(const Rectf& rect);
// The matrix SetGUIClipRect writes for a rectangle.
Matrix4x4f CalculateGUIClipMatrix(const Rectf& rect);
// The 16 x 16 alpha clip texture, made and bound globally as
// "_GUIClipTexture" on first use.
void InitializeGUIClipTexture();
Texture2D* GetGUIClipTexture();
void ForgetGUIClipTexture();
// Texel generator of the clip texture: opaque inside, a transparent border.
void GUIClipTexture(Texture2D* texture, unsigned char* destination, int x, int y, int width, int height);
