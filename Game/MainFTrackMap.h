// MainF's track position mapping, in line where every runner is mapped on
// every frame (the frame step) and out of line for the other callers
// (Game/MainFTrack.cpp): a runner's distance and lane become a point and
// heading on the oval of the turf or dirt course (two straights along z
// joined by two semicircular bends), on the straight course of the 1000 m
// turf race and on the pull-up path beyond the finish; every mapping also
// moves the gate's lane-change yaw.
#pragma once

#include <cmath>

#include "Game/MainF.h"
#include "Game/MainFSupport.h"
#include "Game/RunF.h"
#include "Game/RunV.h"

namespace mainf
{

// 1,200 to 2,400 m in steps of 200 m, the turf distances the oval maps:
// the runners of every race are mapped on every frame, and the seven
// comparisons with each distance were a good part of it. The answer is
// kept with the distance it is for (a NaN distance matches nothing kept,
// and is not a known one).
inline bool KnownTurfDistance(float raceDistance)
{
    static float asked = 0.0f;
    static bool known = false;
    if (raceDistance == asked)
        return known;
    const int32_t whole = raceDistance >= 1200.0f && raceDistance <= 2400.0f ? int32_t(raceDistance) : 0;
    known = whole != 0 && float(whole) == raceDistance && whole % 200 == 0;
    asked = raceDistance;
    return known;
}
}

// In line: every runner on a bend comes here on every frame, from the one
// mapping below.
[[gnu::always_inline]] inline void MainF::Bend(float d, float start, VexelEngine::Vector3 centre, float radiusX,
                                               float radiusZ, bool far, float w, float halfRound, float& x, float& z,
                                               float& heading) const
{
    const float pi = RunV::gPI;
    float arc = (d - start) * (halfRound + w * pi) / halfRound;
    // The distance from the centre to the lane's point, worked here as the
    // vector's length is (every runner on a bend comes here every frame).
    const float dx = radiusX - centre.x, dz = radiusZ - centre.z;
    const float radius = std::sqrt(dx * dx + dz * dz);
    float a = arc / (2.0f * pi * radius) * 360.0f;
    const float whole = std::floor(a);
    // Below a full turn the remainder is the number itself, exactly: the
    // library's remainder is only asked for more.
    const float turns = std::fabs(whole) < 360.0f ? whole : std::fmod(whole, 360.0f);
    a = turns + (a - whole);
    const float turn = far ? a + 90.0f : a - 90.0f;
    const float angle = turn / 180.0f * pi;
    x = centre.x - radius * std::sin(angle);
    z = centre.z - radius * std::cos(angle);
    heading = far ? a + 180.0f : a;
}

template <bool lCalPosOnly>
[[gnu::always_inline]] inline void MainF::MapOnTrack(int32_t g, float lPosHor, float lPosVer)
{
    const float raceDistance = RunV::gRacDistance;
    float d, w;
    // The runner's distance and lane, read once: the mapping writes neither.
    // A runner's distance is the caller's read of its element (lPosHor).
    float hor = 0.0f, ver = 0.0f;
    if (lCalPosOnly)
        d = lPosHor, w = lPosVer;
    else
    {
        hor = lPosHor;
        d = hor < (raceDistance - 10.0f) * 100.0f ? hor - 215.0f : mainf::At(RunV::gRacRunActualHor, g);
        ver = mainf::At(RunV::gRacRunVer, g);
        w = ver + RunV::gRunHorseActualHeight / 2.0f;
    }

    float x = 0, z = 0, heading = 0;
    const auto& round = *RunV::gRacRoundDistance;
    if (RunV::gRacLand == 1 || RunV::gRacLand == 3)
    {
        const bool turf = RunV::gRacLand == 1;
        const float halfRound = turf ? RunV::gRunGrassHalfRoundLenght : RunV::gRunDirtHalfRoundLenght;
        const float home = turf ? 2980.0f - w : 7137.0f - w;
        const float backLine = turf ? 31782.4f + w : 27625.0f + w;
        const float farZ = turf ? 105000.0f : 104500.0f;
        const float nearZ = turf ? 55000.0f : 55500.0f;
        const VexelEngine::Vector3& farCentre = turf ? lOrigin2 : lOrigin4;
        const VexelEngine::Vector3& nearCentre = turf ? lOrigin1 : lOrigin3;
        const float pullUp = raceDistance * 100.0f + (turf ? 5000.0f : 4500.0f);
        const float backAfter = turf ? 50000.0f : 49000.0f;
        const bool farBendUsed = !turf || raceDistance >= 2000.0f;
        if (d > pullUp)
            lGateHide = true;
        if (d > pullUp && d <= pullUp + halfRound)
            Bend(d, pullUp, farCentre, backLine, farZ, true, w, halfRound, x, z, heading);
        else if (d > pullUp)
            x = backLine, z = nearZ + (pullUp + halfRound + backAfter - d), heading = 0;
        else if (turf && raceDistance == 1000.0f)
            x = home, z = d, heading = 180;
        else if (turf && !mainf::KnownTurfDistance(raceDistance))
        {
        }
        else if (d > round[4])
            x = home, z = nearZ + (d - round[4]), heading = 180;
        else if (d < round[3] && farBendUsed && d < round[1])
            x = home, z = farZ - (round[1] - d), heading = 180;
        else if (d < round[3] && farBendUsed && d <= round[2])
            Bend(d, round[1], farCentre, backLine, farZ, true, w, halfRound, x, z, heading);
        else if (d < round[3])
            x = backLine, z = nearZ + (round[3] - d), heading = 0;
        else
            Bend(d, round[3], nearCentre, backLine, nearZ, false, w, halfRound, x, z, heading);
    }

    // The lane-change yaw: builds up while the runner changes lane, dies
    // away while it runs on in its lane.
    const float r = 20.0f * RunV::gTimeElapsed * 0.001f;
    float& yaw = lHorseLRRotY[size_t(g)];
    float& lastVer = mainf::At(RunV::gRacRunTempVer, g);
    float& lastHor = mainf::At(RunV::gRacRunTempHor, g);
    if (lCalPosOnly)
    {
        ver = mainf::At(RunV::gRacRunVer, g);
        hor = mainf::At(RunV::gRacRunHor, g);
    }
    if (lastVer > ver)
    {
        yaw = yaw + r > 2.0f ? 2.0f : yaw + r;
        lastVer = ver;
    }
    else if (lastVer < ver)
    {
        yaw = yaw - r < -2.0f ? -2.0f : yaw - r;
        lastVer = ver;
    }
    else if (lastHor != hor)
    {
        if (yaw > 0.0f)
            yaw = yaw - r < 0.0f ? 0.0f : yaw - r;
        else if (yaw < 0.0f)
            yaw = yaw + r > 0.0f ? 0.0f : yaw + r;
        lastHor = hor;
    }

    if (lCalPosOnly)
        lCCNewLookAt = VexelEngine::Vector3(x, 0.0f, z);
    else
    {
        lHorsePos[size_t(g)] = VexelEngine::Vector3(x, 0.0f, z);
        lHorseRot[size_t(g)].y = heading + yaw;
        // The chase camera follows the course, not the lane-change sway.
        lHorseCamRot[size_t(g)].y = heading;
    }
}

// Every runner on every frame: the shown distance and the mapping in one
// body, which reads the runner's distance once.
[[gnu::always_inline]] inline void MainF::MapRunner(int32_t g)
{
    const float& element = mainf::At(RunV::gRacRunHor, g);
    const float hor = element;
    mainf::At(RunV::gRacRunActualHor, g) =
        hor >= RunV::gRacDistance * 100.0f - 5000.0f ? hor - RunF::CalDispHor(g) : hor;
    // The mapping reads the element again (the shown distance just written
    // could be it), without a second check: nothing between replaces the
    // array (the display offset only reads the runner's image).
    MapOnTrack<false>(g, element, 0);
}
