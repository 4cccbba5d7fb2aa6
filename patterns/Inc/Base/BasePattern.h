// ABasePattern: the base of every per-NPC behaviour pattern. It raises the
// NPC's alert level from the AI events it is told of (by code, distance and
// a per-code reaction delay), records bursts of disturbing events and stops
// the group patterns that count the NPC as a member when it is alarmed.
#pragma once

#include "patterns/Base/EPattern.h"

#include "core/Base/DynamicArray.h"

// The event codes the filter knows by name.
enum EPatternEventCode : BYTE
{
	PEV_Suspicious = 70,
	PEV_FirstNotice = 71,
};

// Bits of FAIEvent::ExtraFlags and FAIEvent::MarkFlags the filter reads and sets.
enum EPatternEventBits : DWORD
{
	PEB_CountsForBursts = 0x1,
	PEB_Reacted = 0x2,
};

class ABasePattern : public AEPattern
{
	DECLARE_CLASS(ABasePattern, AEPattern, 0, TesseraAI)

public:
	INT ActivityCode = 0;
	INT EventBurstCount = 0;
	// Where the subjects of the current burst's events stood, oldest first, at most five.
	TArray<FVector> EventBurstLocations;

	void StaticConstructor();
	UBOOL IsAlerted() const override { return AlertLevel >= PatternAlertedLevel; }
	INT GetActorCategory() override { return 0; }
	FLOAT GetReactionDelay(const FAIEvent& Event) const;
	void FilterAIEvent(FAIEvent& Event);
	void Destroy() override;

	static constexpr INT MaxBurstLocations = 5;

private:
	UBOOL DelayRanOut(const FAIEvent& Event) const;
	void Accept(FAIEvent& Event);
	void StopGroupPatterns(const FAIEvent& Event);
};

// The package's script names the patterns raise or compare: "GetOpenDoorType" and "LookForPlayer".
void RegisterTesseraAINames();
extern FName TESSERAAI_GetOpenDoorType;
extern FName TESSERAAI_LookForPlayer;
