// The profile screen's test bench: a fresh screen object on the recorded
// GUI stand-ins, its pictures made at their own sizes and the names asked
// for recorded, a press or a release at a design point run through the
// screen's GUI frame, and frames of a chosen length.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ScreenKitTestSupport.h"

#include "Game/DataProcF.h"
#include "Game/GameEngine.h"
#include "Game/HorseInfoF.h"
#include "Game/LangF.h"
#include "Game/MsgBoxF.h"
#include "Game/PubF.h"
#include "Game/RunV.h"
#include "Game/TxtF.h"
#include "Game/UserInfoF.h"

class ProfileScreenTest : public ScreenKitTest
{
protected:
    void SetUp() override
    {
        ScreenKitTest::SetUp();
        m_Load = GetGameEngine().resourcesLoad;
        GetGameEngine().resourcesLoad = [this](const vx::String& name) {
            loaded.push_back(name.ToUTF8());
            return kit::Picture(40, 30);
        };
        TxtF::Init_Text();
        TxtF::Init_Font(1);
        UserInfoF::ClassInit();
        HorseInfoF::gUserRegInfoCoin = 0;
        HorseInfoF::gUserRegFBCoin = 0;
        HorseInfoF::gPostStatus = 0;
        HorseInfoF::gPostFacebook = false;
        HorseInfoF::gGetVersion = false;
        HorseInfoF::gUserID = 0;
        HorseInfoF::gUserFacebookID = "";
        HorseInfoF::gUserName = "1Owner";
        DataProcF::gShowConnectBar = false;
        DataProcF::gConnectType = "";
        DataProcF::gConnectBarInterval = 5;
        LangF::gOpenJockey = true;
        PubF::gDeviceType = 1;
        screen = vx::New<UserInfoF>();
        screen->Init_Button();
    }
    void TearDown() override
    {
        GetGameEngine().resourcesLoad = m_Load;
        LangF::gOpenJockey = true;
        DataProcF::gShowConnectBar = false;
        PubF::gDeviceType = 0;
        UserInfoF::ClassInit();
        ScreenKitTest::TearDown();
    }

    // The centre of a design rectangle, in pixels of the screen of the moment.
    static VexelEngine::Vector2 At(float x, float y) { return VexelEngine::Vector2(PubF::ALeft(x), PubF::ATop(y)); }
    // One GUI call of the screen's frame.
    void Gui(VexelEngine::EventType type, VexelEngine::Vector2 where)
    {
        Event(type, where, [&] { screen->OnGUI(); });
    }
    // A frame's time joins the clock, as the screen's Update adds it.
    static void Frame(float ms) { RunV::gTimeElapsed += ms; }
    // The pointer held down at a point in one frame, lifted there in the
    // next; the input hold has run out.
    void Tap(VexelEngine::Vector2 where)
    {
        screen->lPressHold = 0;
        kit::ScriptedPointer().held = true;
        Frame(16);
        Gui(VexelEngine::EventType_MouseDown, where);
        kit::ScriptedPointer().held = false;
        kit::ScriptedPointer().releasedThisFrame = true;
        Frame(16);
        Gui(VexelEngine::EventType_MouseUp, where);
        kit::ScriptedPointer().releasedThisFrame = false;
    }
    // A release alone, straight through the release pass.
    void Release(VexelEngine::Vector2 where)
    {
        kit::ScriptedPointer().releasedThisFrame = true;
        Event(VexelEngine::EventType_MouseUp, where, [&] { screen->MouseUp(); });
        kit::ScriptedPointer().releasedThisFrame = false;
        // The frame without a release lets the next release answer.
        Event(VexelEngine::EventType_Repaint, where, [&] { screen->MouseUp(); });
    }
    static VexelEngine::Vector2 Centre(const VexelEngine::Rect& r)
    {
        return VexelEngine::Vector2(r.m_XMin + r.m_Width / 2, r.m_YMin + r.m_Height / 2);
    }
    // Frames of 50 ms through the screen's frame until ms have passed:
    // layout, repaint and a pointer event each.
    void Run(float ms, bool held = false, bool released = false,
             VexelEngine::Vector2 at = VexelEngine::Vector2(-100, -100))
    {
        for (float spent = 0; spent < ms; spent += 50)
        {
            kit::ScriptedPointer().held = held;
            kit::ScriptedPointer().releasedThisFrame = released;
            Frame(50);
            for (VexelEngine::EventType type :
                 {VexelEngine::EventType_Layout, VexelEngine::EventType_Repaint,
                  released ? VexelEngine::EventType_MouseUp : VexelEngine::EventType_MouseDown})
            {
                // A request started: the connect bar would now reach for
                // a server; the test looks at the request instead.
                if (DataProcF::gShowConnectBar)
                    break;
                Gui(type, at);
            }
        }
        kit::ScriptedPointer() = kit::Pointer();
    }
    // The open question answered with its yes or no button, and the box
    // slid out, all through the screen's frame.
    void Answer(bool yes)
    {
        MsgBoxF::TexMB_box = kit::Picture(830, 170);
        MsgBoxF::TexMB_YesNo_box = kit::Picture(287, 53);
        const VexelEngine::Vector2 button = yes ? VexelEngine::Vector2(600, 514) : VexelEngine::Vector2(744, 514);
        Run(600);
        Run(50, false, true, button);
        Run(300);
    }
    static std::string Request() { return DataProcF::gShowConnectBar ? DataProcF::gConnectType.ToUTF8() : ""; }

    vx::Ref<UserInfoF> screen;
    std::vector<std::string> loaded;

private:
    std::function<vx::Ref<vx::ScriptObject>(const vx::String&)> m_Load;
};
