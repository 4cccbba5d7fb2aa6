/*
 * Decides which clock drives an area: its own saved time or the time of the page. GetTimeMode
 * hands out one shared object per mode, and the caller passes in the area with its saved state.
 */
#include "ui/TimeMode.h"

#include "ui/Area.h"

namespace tarsk {

// The saved state goes into the area before the tick and is taken back after it, so the area's
// earlier time and playing flag are overwritten.
void IndependentTimeMode::Advance(uint32_t& savedTime, uint8_t& savedPlaying, Area& area, uint32_t, uint32_t step) const
{
	area.SetPlaying(savedPlaying != 0);
	area.SetTime(savedTime, false);
	area.Tick(step);
	savedTime = area.GetTime();
	savedPlaying = area.IsPlaying() ? 1 : 0;
}

void IndependentTimeMode::Tick(Area& area, uint32_t, uint32_t step) const { area.Tick(step); }

void PageSyncTimeMode::SetPlaying(Area& area, bool playing) const { area.SetPlaying(playing); }

// The area takes the page time as it is; the playing flag is applied but not written back.
void PageSyncTimeMode::Advance(uint32_t& savedTime, uint8_t& savedPlaying, Area& area, uint32_t pageTime, uint32_t) const
{
	area.SetPlaying(savedPlaying != 0);
	area.SetTime(pageTime, true);
	savedTime = pageTime;
}

void PageSyncTimeMode::Tick(Area& area, uint32_t time, uint32_t) const { area.SetTime(time, true); }

void PageSyncTimeMode::SetTime(Area& area, uint32_t time) const { area.SetTime(time, true); }

const TimeMode* GetTimeMode(int index)
{
	static const NoTimeChangeMode none;
	static const IndependentTimeMode independent;
	static const PageSyncTimeMode synchronised;
	// The order of this table fixes the mode numbers; an index outside it gives null.
	static const TimeMode* const modes[kTimeModeCount] = {&none, &independent, &synchronised};
	return (index >= 0 && index < kTimeModeCount) ? modes[index] : nullptr;
}

} // namespace tarsk
