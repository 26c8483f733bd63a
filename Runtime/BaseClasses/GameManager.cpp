// Managers leave their context slots when they are destroyed.
#include "Runtime/BaseClasses/GameManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"

GameManager::~GameManager()
{
    ManagerContext& context = GetManagerContext();
    for (Object*& manager : context.m_Managers)
        if (manager == this)
            manager = nullptr;
}
