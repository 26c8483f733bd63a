// Drives the engine's touch table as the game view does: a 200 x 100
// screen shown in a view of the same size in points (so view points are
// GUI pixels), and touch events with every live touch listed.
#pragma once

#include <map>
#include <vector>

#include "Platform/Host/HostView.h"
#include "Platform/Host/ScreenManagerIPhone.h"
#include "Platform/Host/TouchInput.h"

struct TouchChange
{
    uintptr_t id;
    int phase;
    float x, y;
    int taps = 1;
};

class TouchDriver
{
public:
    void Start()
    {
        ResetViewInfo();
        InitScreenManager();
        ViewInfo_OnViewResized(200, 100, 3);
        VexelGetGLView()->SetFrame(0, 0, 200, 100);
        VexelGetGLView()->SetMultipleTouchEnabled(true);
        InputInit();
        m_Last.clear();
    }
    void Stop()
    {
        InputShutdown();
        ReleaseScreenManager();
        ResetViewInfo();
        VexelGetGLView()->SetFrame(0, 0, 0, 0);
    }
    void Send(const std::vector<TouchChange>& changed)
    {
        std::vector<PlatformTouch> touches;
        for (const TouchChange& change : changed)
        {
            PlatformTouch touch;
            touch.identity = change.id;
            touch.view = VexelGetGLView();
            touch.phase = change.phase;
            touch.location = Vector2f(change.x, change.y);
            auto last = m_Last.find(change.id);
            touch.previousLocation = last != m_Last.end() ? last->second : touch.location;
            touch.tapCount = change.taps;
            m_Last[change.id] = touch.location;
            touches.push_back(touch);
        }
        std::vector<PlatformTouch> all;
        for (const auto& entry : m_Last)
        {
            PlatformTouch touch;
            touch.identity = entry.first;
            all.push_back(touch);
        }
        iphone::OnProcessTouchEvents(touches, all);
        for (const TouchChange& change : changed)
            if (change.phase == kTouchEnded || change.phase == kTouchCanceled)
                m_Last.erase(change.id);
    }

private:
    std::map<uintptr_t, Vector2f> m_Last;
};
