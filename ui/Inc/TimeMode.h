#pragma once
// How a user of a shared area drives the area's clock: not at all, with a
// clock of its own, or in step with the page.
#include <cstdint>

namespace tarsk {

class Area;

class TimeMode {
public:
	virtual ~TimeMode() = default;
	virtual void SetPlaying(Area& area, bool playing) const = 0;
	// Runs the area from the user's saved clock for one tick and hands the result back.
	virtual void Advance(uint32_t& savedTime, uint8_t& savedPlaying, Area& area, uint32_t pageTime, uint32_t step) const = 0;
	virtual void Tick(Area& area, uint32_t time, uint32_t step) const = 0;
	virtual void SetTime(Area& area, uint32_t time) const = 0;
	virtual bool KeepsOwnClock() const = 0;
	virtual int GetIndex() const = 0;
};

class NoTimeChangeMode final : public TimeMode {
public:
	void SetPlaying(Area&, bool) const override {}
	void Advance(uint32_t&, uint8_t&, Area&, uint32_t, uint32_t) const override {}
	void Tick(Area&, uint32_t, uint32_t) const override {}
	void SetTime(Area&, uint32_t) const override {}
	bool KeepsOwnClock() const override { return false; }
	int GetIndex() const override { return 0; }
};

class IndependentTimeMode final : public TimeMode {
public:
	void SetPlaying(Area&, bool) const override {}
	void Advance(uint32_t& savedTime, uint8_t& savedPlaying, Area& area, uint32_t pageTime, uint32_t step) const override;
	void Tick(Area& area, uint32_t time, uint32_t step) const override;
	void SetTime(Area&, uint32_t) const override {}
	bool KeepsOwnClock() const override { return true; }
	int GetIndex() const override { return 1; }
};

class PageSyncTimeMode final : public TimeMode {
public:
	void SetPlaying(Area& area, bool playing) const override;
	void Advance(uint32_t& savedTime, uint8_t& savedPlaying, Area& area, uint32_t pageTime, uint32_t step) const override;
	void Tick(Area& area, uint32_t time, uint32_t step) const override;
	void SetTime(Area& area, uint32_t time) const override;
	bool KeepsOwnClock() const override { return false; }
	int GetIndex() const override { return 2; }
};

constexpr int kTimeModeCount = 3;
// The shared mode of an index 0..2; null for any other index. The modes hold
// no state, so they exist for the whole run and a link never outlives its mode.
const TimeMode* GetTimeMode(int index);

} // namespace tarsk
