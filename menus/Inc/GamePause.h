#pragma once
// How a page stops the game under it: the player's input held, the game's
// script told, the players stopped; resuming undoes the three in the other
// order. Without the game's own controller only the players stop.
class CMenusManager;

void appPauseGameForPage(CMenusManager& Manager);
// A page forced shut keeps the script's own pause: bReleaseScript false.
void appResumeGameFromPage(CMenusManager& Manager, bool bReleaseScript);
// The game over's stop: the script pauses without its pause sound and the players stop.
void appPauseGameNotSound(CMenusManager& Manager);
// The loading screen's end: the game flow's pause for the load ends, then the players go on.
void appResumeGameAfterLoading(CMenusManager& Manager);
