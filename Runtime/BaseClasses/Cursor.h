// The cursor manager: records the default cursor that the player settings
// name. Nothing on this device draws a cursor or reads these values; they are
// kept for the settings' round trip.
#pragma once

#include <map>

namespace Cursors
{
template <typename Handle>
struct VexelCursor
{
    Handle handle = 0;  // 0: none
    int textureInstanceID = 0;
    float hotspotX = 0.0f;
    float hotspotY = 0.0f;
};

template <typename Cursor>
class CursorManager
{
public:
    // The one manager, made on first use.
    static CursorManager& Instance();
    // Frees the manager; the next Instance() makes a new one.
    static void Cleanup();
    static bool Exists() { return s_Instance != nullptr; }

    Cursor currentCursor;
    Cursor defaultCursor;
    bool defaultCursorSet = false;
    // Cursors by texture id; nothing fills it on this device.
    std::map<int, Cursor> cursors;

private:
    static inline CursorManager* s_Instance = nullptr;
};

template <typename Cursor>
CursorManager<Cursor>& CursorManager<Cursor>::Instance()
{
    if (s_Instance == nullptr)
        s_Instance = new CursorManager();
    return *s_Instance;
}

template <typename Cursor>
void CursorManager<Cursor>::Cleanup()
{
    delete s_Instance;
    s_Instance = nullptr;
}

typedef CursorManager<VexelCursor<int> > DefaultCursorManager;

// Makes the manager if needed; with a texture (instance id not 0) the current
// and the default cursor both become (handle 0, texture, hotspot).
void InitializeCursors(int textureInstanceID, float hotspotX, float hotspotY);
// Frees the manager and its map; called at engine clean-up.
void CleanupCursors();
}
