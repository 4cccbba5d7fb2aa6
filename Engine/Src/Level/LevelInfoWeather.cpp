// The level's weather in play: attached to the level information when play
// begins or when the level is given one (its property hook), then ticked with every tick of the level information, so its presets
// cycle and their fades run with the game's own clock.
#include "engine/Level/LevelInfo.h"
#include "engine/Level/Weather.h"

void ALevelInfo::PostBeginPlay()
{
	AZoneInfo::PostBeginPlay();
	if (Weather) Weather->Attach(this, 1);
}

void ALevelInfo::TickWeather(FLOAT DeltaSeconds)
{
	if (Weather) Weather->Tick(DeltaSeconds, 1);
}
