// The cursor manager: made on first use, set only with a texture, freed at
// clean-up.
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/Cursor.h"

TEST(Cursors, WithoutATextureOnlyTheManagerIsMade)
{
    // The manager is shared state that outlasts a test, so one left by earlier code must go before
    // Exists() can be expected to be false.
    Cursors::CleanupCursors();
    EXPECT_FALSE(Cursors::DefaultCursorManager::Exists());
    // Texture id 0 means no texture: the manager is made, but the default cursor stays unset.
    Cursors::InitializeCursors(0, 3.0f, 4.0f);
    ASSERT_TRUE(Cursors::DefaultCursorManager::Exists());
    EXPECT_FALSE(Cursors::DefaultCursorManager::Instance().defaultCursorSet);
    EXPECT_EQ(Cursors::DefaultCursorManager::Instance().defaultCursor.textureInstanceID, 0);
    Cursors::CleanupCursors();
}

TEST(Cursors, ATextureSetsTheCurrentAndTheDefaultCursor)
{
    // A negative id counts as a texture; both cursors take -12 and the hotspot.
    Cursors::InitializeCursors(-12, 3.0f, 4.5f);
    const Cursors::DefaultCursorManager& manager = Cursors::DefaultCursorManager::Instance();
    EXPECT_TRUE(manager.defaultCursorSet);
    for (const Cursors::VexelCursor<int>& cursor : {manager.currentCursor, manager.defaultCursor})
    {
        EXPECT_EQ(cursor.handle, 0);
        EXPECT_EQ(cursor.textureInstanceID, -12);
        EXPECT_EQ(cursor.hotspotX, 3.0f);
        EXPECT_EQ(cursor.hotspotY, 4.5f);
    }
    EXPECT_TRUE(manager.cursors.empty());
    Cursors::CleanupCursors();
    // Checked before the next Instance() call, which makes a new manager with the flag unset.
    EXPECT_FALSE(Cursors::DefaultCursorManager::Exists());
    EXPECT_FALSE(Cursors::DefaultCursorManager::Instance().defaultCursorSet);
    // Frees the manager that Instance() has just made again.
    Cursors::CleanupCursors();
}
