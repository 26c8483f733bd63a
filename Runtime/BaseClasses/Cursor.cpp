// The default cursor of the player settings.
#include "Runtime/BaseClasses/Cursor.h"

namespace Cursors
{
void InitializeCursors(int textureInstanceID, float hotspotX, float hotspotY)
{
    DefaultCursorManager& manager = DefaultCursorManager::Instance();
    if (textureInstanceID == 0)
        return;
    VexelCursor<int> cursor;
    cursor.textureInstanceID = textureInstanceID;
    cursor.hotspotX = hotspotX;
    cursor.hotspotY = hotspotY;
    manager.currentCursor = cursor;
    manager.defaultCursor = cursor;
    manager.defaultCursorSet = true;
}

void CleanupCursors()
{
    DefaultCursorManager::Cleanup();
}
}
