// NavMeshLayers: the default table and the cost look-up.
#include "Runtime/Navigation/NavMeshLayers.h"

#include <cstdio>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Utilities/LogAssert.h"

// Resets the layer table to its defaults and answers cost look-ups from it. The field names come
// from a separate table, filled on the first LayerFieldName call and only read after that.
void NavMeshLayers::Reset()
{
    Super::Reset();
    // Layers past the built-in ones keep their names: a reset only makes
    // every cost and edit right the default one.
    for (int i = 0; i < kLayerCount; ++i)
    {
        m_Layers[i].cost = 1.0f;
        // 3 sets both edit bits. Below, layers 0 and 2 drop to 2 (cost only) and layer 1 to 0
        // (neither).
        m_Layers[i].editType = 3;
    }
    m_Layers[0].name = "Default";
    m_Layers[0].editType = 2;
    m_Layers[1].name = "Not Walkable";
    m_Layers[1].editType = 0;
    m_Layers[2].name = "Jump";
    m_Layers[2].cost = 2.0f;
    m_Layers[2].editType = 2;
}

float NavMeshLayers::GetLayerCost(unsigned int index) const
{
    // A negative int converted to unsigned becomes huge, so this one test rejects it too.
    if (index >= static_cast<unsigned int>(kLayerCount))
    {
        ErrorString("Index out of bounds");
        return 0.0f;
    }
    return m_Layers[index].cost;
}

const char* NavMeshLayers::LayerFieldName(int index)
{
    static const std::string* names = []
    {
        // Static, so the strings stay put and the c_str() pointers handed out remain valid.
        static std::string table[kLayerCount];
        for (int i = 0; i < kLayerCount; ++i)
        {
            char name[32];
            if (i < kBuiltinLayerCount)
                std::snprintf(name, sizeof(name), "Built-in Layer %d", i);
            else
                std::snprintf(name, sizeof(name), "User Layer %d", i - kBuiltinLayerCount);
            table[i] = name;
        }
        return table;
    }();
    return index >= 0 && index < kLayerCount ? names[index].c_str() : "";
}

NavMeshLayers* GetNavMeshLayersPtr()
{
    return static_cast<NavMeshLayers*>(GetManagerPtrFromContext(ManagerContext::kNavMeshLayers));
}
