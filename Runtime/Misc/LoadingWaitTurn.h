// What the main thread does at each turn of a blocking wait for the loading
// thread (PreloadManager::WaitForAllAsyncOperationsToComplete). Apart from
// the preload manager's header, so that the shell sets it without the
// engine's object model in its sources.
#pragma once

// The function called at each turn of the wait (null: nothing). A picture
// that must keep moving while a load holds the game (the launch image's
// activity indicator) is drawn there, between the wait's integration
// steps and at least after every 20 ms of the wait's sleep.
void SetLoadingWaitTurn(void (*turn)());
