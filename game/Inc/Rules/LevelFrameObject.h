// An object the game's level information brings up to date once per frame
// (the level's global interaction manager); the rules above the game
// implement it, so the level information needs no knowledge of them.
#pragma once

class FLevelFrameObject
{
public:
	virtual ~FLevelFrameObject() = default;
	virtual void LevelFrameUpdate() = 0;
};
