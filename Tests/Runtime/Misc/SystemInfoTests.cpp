// Platform identity of the player.
#include <gtest/gtest.h>

#include "Runtime/Misc/SystemInfo.h"

// Pins the running player's platform to the number 8 and checks that of the values 0 to 29 exactly
// 3, 4 and 5 count as web players.
TEST(SystemInfo, ThePlayerIsPlatformEight)
{
    EXPECT_EQ(int(systeminfo::GetRuntimePlatform()), 8);
    EXPECT_FALSE(systeminfo::IsPlatformWebPlayer(systeminfo::GetRuntimePlatform()));
}

TEST(SystemInfo, WebPlayersAreThreeToFive)
{
    for (int value = 0; value < 30; ++value)
        EXPECT_EQ(systeminfo::IsPlatformWebPlayer(RuntimePlatform(value)), value >= 3 && value <= 5) << value;
}
