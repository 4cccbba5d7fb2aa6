// The places of the sound sources and of the listener as the game thread last
// saw them. The sound engine asks for them from its own threads while the game
// moves and destroys actors, so its callbacks read these copies, never the
// actors: the game thread writes them under the lock, the callbacks read them
// under it.
#pragma once

#include "core/Base/CoreTypes.h"

#include <cstdint>
#include <map>
#include <mutex>

struct SNDZone;

struct FSoundSourcePlace
{
	// Metres: engine units x 0.01.
	float Position[3] = {};
	float Velocity[3] = {};
	// Saturation, background, transition to linear, inaudible (metres; -1 none).
	float RollOff[4] = {-1.f, -1.f, -1.f, -1.f};
	bool HasRollOff = false;
	// The answers to the sound engine's switch queries, by query kind.
	static constexpr int SwitchKinds = 10;
	int32_t Switches[SwitchKinds] = {};
	// The answers to the value queries, by query kind.
	static constexpr int ValueKinds = 4;
	int32_t Values[ValueKinds] = {};
	// A voice that plays while something covers the speaker's mouth.
	bool VoiceObstructed = false;
	// The acoustic zone a propagated source stands in.
	SNDZone* Zone = nullptr;
};

struct FSoundListenerPlace
{
	float Position[3] = {};
	float Front[3] = {1.f, 0.f, 0.f};
	float Top[3] = {0.f, 1.f, 0.f};
	// Where the propagation module hears paths arrive: a floor point in metres
	// and its acoustic zone (none in split screen).
	float Floor[2] = {};
	SNDZone* Zone = nullptr;
};

class FSoundSources
{
public:
	void Set(intptr_t Object, const FSoundSourcePlace& Place);
	void Remove(intptr_t Object);
	void Clear();
	// False (and the origin) for a source never placed.
	bool Get(intptr_t Object, FSoundSourcePlace& Out) const;
	void SetListener(const FSoundListenerPlace& Place);
	FSoundListenerPlace GetListener() const;
	size_t Num() const;

private:
	mutable std::mutex Lock;
	std::map<intptr_t, FSoundSourcePlace> Places;
	FSoundListenerPlace Listener;
};
