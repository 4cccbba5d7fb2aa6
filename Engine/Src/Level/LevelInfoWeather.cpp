// The level's weather in play: attached to the level information when play
// begins or when the level is given one, then ticked with every tick of the level information, so its presets
// cycle and their fades run with the game's own clock.
#include "engine/Level/LevelInfo.h"
#include "engine/Level/Weather.h"

void ALevelInfo::PostBeginPlay()
{
	AZoneInfo::PostBeginPlay();
	if (Weather) Weather->Attach(this, 1);
}

void ALevelInfo::OnPropertiesChanged()
{
	AZoneInfo::OnPropertiesChanged();
	// A weather given to the level while it stands is attached at once, its preset applied again.
	if (Weather) Weather->Attach(this, 1);
}

void ALevelInfo::TickWeather(FLOAT DeltaSeconds)
{
	if (Weather) Weather->Tick(DeltaSeconds, 1);
}
