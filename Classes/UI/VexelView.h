// The game view the engine draws into and that receives the touches: it
// reports its size to the engine whenever it is laid out, recreates the
// drawing surface when its size, format or sample count changed, follows
// the orientation its content is drawn for, and forwards every touch event
// to the engine unchanged. The view itself is the host's game view
// (VexelGetGLView); this class adds the game's behaviour to it.
#pragma once

class HostView;

// Posted by the game view before and after its content rotates; the
// object is the view.
extern const char* const kVexelViewWillRotate;
extern const char* const kVexelViewDidRotate;

class VexelView
{
public:
    // Frame: the main screen's bounds; scale: pixels per point.
    VexelView(HostView& view, float width, float height, float scaleFactor);
    ~VexelView();
    VexelView(const VexelView&) = delete;
    VexelView& operator=(const VexelView&) = delete;

    HostView& view() const { return m_View; }
    float contentScaleFactor() const { return m_Scale; }

    // The size in points: reported to the engine in pixels.
    void onUpdateSurfaceSize(float width, float height);
    // A new frame (window resized): marks the surface for recreation when
    // the size changed, then reports it.
    void layoutSubviews(float width, float height);
    void willRotateTo(int orientation);
    void didRotate();
    int contentOrientation() const;
    // Every repaint: recreates the surface unless the main display's
    // record matches the engine's wishes and no layout asked for it.
    void recreateGLESSurfaceIfNeeded();
    void recreateGLESSurface();
    bool recreateViewPending() const { return m_RecreateView; }

private:
    HostView& m_View;
    float m_Scale;
    float m_SurfaceWidth = 0;
    float m_SurfaceHeight = 0;
    bool m_RecreateView = false;
};
