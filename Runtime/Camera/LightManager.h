// LightManager: the intrusive list of the lights that are enabled on
// active game objects; light culling walks it each frame.
#pragma once

class Light;

class LightManager
{
public:
    void AddLight(Light* light);
    void RemoveLight(Light* light);
    Light* GetFirstLight() const { return m_First; }
    int GetLightCount() const { return m_Count; }

private:
    Light* m_First = nullptr;
    Light* m_Last = nullptr;
    int m_Count = 0;
};

LightManager& GetLightManager();
