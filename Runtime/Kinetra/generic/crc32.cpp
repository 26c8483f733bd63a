// The CRC-32 table and the reserved keyword table.
#include "Runtime/Kinetra/generic/crc32.h"

#include <cstring>
#include <mutex>

#include "Runtime/Kinetra/generic/stringtable.h"

namespace Kinetra
{
crc32_table& GetCrc32Table()
{
    static crc32_table table;
    return table;
}

void InitializeCrc32Table() { GetCrc32Table().init_table(); }

uint32_t crc32(const char* bytes, size_t length)
{
    if (bytes == nullptr || length == 0)
        return 0;
    crc32_table& t = GetCrc32Table();
    // An id asked for before start-up filled the table still comes out right.
    if (!t.isInitialized)
    {
        static std::once_flag once;
        std::call_once(once, [&t] {
            if (!t.isInitialized)
                t.init_table();
        });
    }
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < length; ++i)
        c = t.table[(c ^ static_cast<uint8_t>(bytes[i])) & 0xFF] ^ (c >> 8);
    return ~c;
}

uint32_t crc32(const char* name) { return name != nullptr ? crc32(name, std::strlen(name)) : 0; }

namespace
{
const char* const kKeywords[eLastString] = {
    "T", "Q", "S", "A", "B", "C", "D", "E", "X", "Y", "Z", "W", "Result", "Min", "Max", "Value", "MinMin",
    "MinMax", "MaxMin", "MaxMax", "In", "Out", "RangeA", "RangeB", "RangeC", "RangeD", "RangeE", "WeightA",
    "WeightB", "WeightC", "WeightD", "WeightE", "OutA", "OutB", "OutC", "OutD", "OutE", "Num", "Den", "Rem",
    "DampTime", "DeltaTime", "PreviousValue", "GravityWeight", "SrcRefX", "DstRefX", "SrcPivotX", "DstPivotX",
    "RefWeight", "PivotWeight", "XI", "XO", "Condition", "StateTime", "StateSpeed", "StateExitTime",
    "DoTransition", "NextStateStartTime", "TransitionDuration", "TransitionOffset", "TransitionStartTime",
    "StateMachineWeight", "TransitionTime", "BlendWeight", "StateWeight", "StabilizeFeet", "RootX",
    "LeftFoot.WeightT", "LeftFoot.WeightR", "RightFoot.WeightT", "RightFoot.WeightR", "ComputeSource", "LookAt",
    "LeftFootX", "RightFootX", "LeftFootSpeedT", "LeftFootSpeedQ", "RightFootSpeedT", "RightFootSpeedQ",
    "LeftFootStableT", "LeftFootStableQ", "RightFootStableT", "RightFootStableQ", "RootSpeedT", "RootSpeedQ",
    "RootStableT", "RootStableQ", "LeftFootProjX", "RightFootProjX", "PlantFeet", "LeftFootSafeX",
    "RightFootSafeX", "PositionX", "PositionY", "PositionZ", "QuaternionX", "QuaternionY", "QuaternionZ",
    "QuaternionW", "ScaleX", "ScaleY", "ScaleZ", "DynamicCurve",
};
}

const KeywordEntry* ReserveKeywordTable()
{
    static KeywordEntry table[eLastString];
    static std::once_flag once;
    std::call_once(once, [] {
        for (KeywordEntry& entry : table)
            entry = {0, nullptr};
        for (int i = 0; i < eLastString; ++i)
            table[i] = {crc32(kKeywords[i]), kKeywords[i]};
    });
    return table;
}

uint32_t CRCKey(eString key) { return ReserveKeywordTable()[key].id; }
}
