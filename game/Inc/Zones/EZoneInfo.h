// AEZoneInfo: the game's zone information. A zone can switch between states,
// each replacing the zone's four switchable values after a delay and sending
// a pattern event; zones an acoustic grouping holds answer one zone number.
// Its script side owns the zone's switchable looks; natives reach it through its events.
#pragma once

#include "engine/Level/ZoneInfo.h"

#include "core/Base/UnNames.h"

class USound;

// The block of the zone's "SetDistanceFog" event: the four fog values, in order.
struct FSetDistanceFogParms
{
	FLOAT Values[4] = {0.f, 0.f, 0.f, 0.f};
};

struct FZoneState
{
	INT Key = 0;
	// 0 keeps the zone's value.
	INT Values[4] = {0, 0, 0, 0};
	FLOAT Delay = 0.f;
	INT ScriptValue = 0;
	FName EventName;
	FName EventLabel;
	INT ScriptWords[2] = {0, 0};
};

enum : DWORD
{
	ZIF_StartZone = 0x1,
	ZIF_StopZone = 0x2,
};

class AEZoneInfo : public AZoneInfo
{
	DECLARE_CLASS(AEZoneInfo, AZoneInfo, 0, Tessera)
	void StaticConstructor();

	TArray<FZoneState> ZoneStates;
	INT CurrentState = 0;
	// Whole seconds of the frame clock at which the pending switch applies; MAXINT for none.
	INT SwitchTime = MAXINT;
	DWORD IconFlags = 0;
	// The zone's ambience as the surround rig plays it: a sound for each of its
	// four speakers (split screen uses the first two) at this level in dB.
	USound* AmbientSounds[4] = {};
	FLOAT AmbienceVolume = 0.f;

	// Hands the four fog values to the zone's script.
	void eventSetDistanceFog(const FSetDistanceFogParms& Parms);

	void OnPropertiesChanged() override;
	void RequestState(const FStateRequest* Request) override;
	void UpdateWetness(FLOAT DeltaSeconds) override;
	// The engine updates wetness only for what rain can wet: the zone's tick applies its switch too.
	UBOOL Tick(FLOAT DeltaSeconds, INT TickType) override;
	INT GetOcclusionZoneNumber() override;

	// The editor icon that tells the zone's role.
	const TCHAR* IconName() const;

private:
	void ApplyPendingSwitch();
	const FZoneState* StateAt(INT Index) const { return Index >= 0 && Index < ZoneStates.Num() ? &ZoneStates(Index) : nullptr; }
};
