// The light manager's list of lights.
#include "Runtime/Camera/LightManager.h"

#include "Runtime/Camera/Light.h"

LightManager& GetLightManager()
{
    static LightManager manager;
    return manager;
}

void LightManager::AddLight(Light* light)
{
    if (light->IsInLightList())
        return;
    light->m_ListPrev = m_Last;
    light->m_ListNext = nullptr;
    if (m_Last != nullptr)
        m_Last->m_ListNext = light;
    else
        m_First = light;
    m_Last = light;
    light->SetInLightList(true);
    ++m_Count;
}

void LightManager::RemoveLight(Light* light)
{
    if (!light->IsInLightList())
        return;
    if (light->m_ListPrev != nullptr)
        light->m_ListPrev->m_ListNext = light->m_ListNext;
    else
        m_First = light->m_ListNext;
    if (light->m_ListNext != nullptr)
        light->m_ListNext->m_ListPrev = light->m_ListPrev;
    else
        m_Last = light->m_ListPrev;
    light->m_ListPrev = light->m_ListNext = nullptr;
    light->SetInLightList(false);
    --m_Count;
}
