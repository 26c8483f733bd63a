// The curve records of an animation clip: a rotation, position or scale
// curve names its transform by path; a float or object-reference curve
// also names the property (attribute), the component class and, for
// script properties, the script. Each record keeps the hash of its curve
// id once computed (0 until then).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Scripting/MonoScript.h"

// A curve bound by path alone (rotation, position, scale): the stored
// forms differ only in the curve's value type.
template <class Curve>
struct PathCurveOf
{
    std::string path;
    Curve curve;
    uint32_t hash = 0;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(curve, "curve");
        transfer.Transfer(path, "path");
        transfer.Align();
    }
};

struct QuaternionCurve : PathCurveOf<AnimationCurveQuat>
{
    static const char* GetTypeString() { return "QuaternionCurve"; }
};

struct Vector3Curve : PathCurveOf<AnimationCurveVec3>
{
    static const char* GetTypeString() { return "Vector3Curve"; }
};

struct FloatCurve
{
    std::string path;
    std::string attribute;
    int classID = 0;
    PPtr<MonoScript> script;
    AnimationCurve curve;
    uint32_t hash = 0;

    static const char* GetTypeString() { return "FloatCurve"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(curve, "curve");
        transfer.Transfer(attribute, "attribute");
        transfer.Align();
        transfer.Transfer(path, "path");
        transfer.Align();
        transfer.Transfer(classID, "classID");
        transfer.Transfer(script, "script");
    }
};

struct PPtrKeyframe
{
    float time = 0.0f;
    PPtr<Object> value;

    static const char* GetTypeString() { return "PPtrKeyframe"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(time, "time");
        transfer.Transfer(value, "value");
    }
};

struct PPtrCurve
{
    std::string path;
    std::string attribute;
    int classID = 0;
    PPtr<MonoScript> script;
    std::vector<PPtrKeyframe> curve;

    static const char* GetTypeString() { return "PPtrCurve"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(curve, "curve");
        transfer.Transfer(attribute, "attribute");
        transfer.Align();
        transfer.Transfer(path, "path");
        transfer.Align();
        transfer.Transfer(classID, "classID");
        transfer.Transfer(script, "script");
    }
};
