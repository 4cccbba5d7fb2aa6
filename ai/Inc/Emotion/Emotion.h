// UEEmotion: the emotions a pawn shows. Each of the 28 emotions has its own
// intensity, delay, blend time and duration; the active ones are slots kept
// in ascending priority, and the last slot is the one shown. Every tick ages
// the slots and feeds a queue of emotions shown one after the other.
#pragma once

#include "core/Base/DynamicArray.h"
#include "core/Object/UnObject.h"
#include "game/Pawns/PawnEmotion.h"

class FEmotionAnimTable;

class APawn;

enum
{
	EMOTION_COUNT = 28,
	// The queue is emptied when it holds more than this many.
	EMOTION_QUEUE_LIMIT = 50,
};

// The emotions the AI sets by number.
enum EEmotionId : BYTE
{
	EMO_Alerted = 1,
	EMO_PawnState = 3,
	EMO_Startled = 4,
	EMO_Touched = 5,
	EMO_Dead = 12,
	// What a newly driven NPC shows until something else is set.
	EMO_Calm = 14,
};

struct FQueuedEmotion
{
	BYTE Emotion = 0;
	FLOAT Duration = 0.f;
	FLOAT TimeLeft = 0.f;
};

class UEEmotion : public UObject, public FPawnEmotion
{
	DECLARE_CLASS(UEEmotion, UObject, 0, Tessera)

public:
	TArray<BYTE> Intensity;
	TArray<FLOAT> BlendTime;
	// Seconds an emotion lasts once its delay has passed; 0 or less: until removed.
	TArray<FLOAT> Duration;
	TArray<FLOAT> Delay;
	TArray<BYTE> SlotEmotion;
	TArray<BYTE> SlotAnim;
	TArray<FLOAT> SlotTime;
	TArray<BYTE> SlotPriority;
	TArray<FName> SlotName;
	TArray<FQueuedEmotion> EmotionQueue;
	APawn* Owner = nullptr;
	// Emotion animations in place of those of the owner's mesh; none takes the mesh's.
	const FEmotionAnimTable* AnimTable = nullptr;
	// Animation picks draw from this, so a replay picks the same ones.
	DWORD PickSeed = 0x5eed;

	// Overwrites the emotion's settings and restarts its slot (a new slot keeps the priority order).
	void SetEmotion(BYTE Emotion, BYTE InIntensity, FLOAT InDelay, FLOAT InBlendTime, FLOAT InDuration, UBOOL bNewPick, FName Name);
	void QueueEmotion(BYTE Emotion, FLOAT InDuration);
	void RemoveSlot(INT Slot, UBOOL bClear);
	UBOOL IsActive(BYTE Emotion) const;
	INT FindSlot(BYTE Emotion) const;
	INT FindSlotByName(FName Name) const;
	// The emotion's duration less its slot's time; -1 without a slot or for one lasting until removed.
	FLOAT GetTimeLeft(BYTE Emotion) const;
	void ResetSettings();
	void ClearAll();
	// Ages the slots, feeds the queue and shows the highest-priority emotion.
	void Tick(FLOAT DeltaSeconds);
	// What the pawn's state shows: its speed average (clamped to 400) as
	// emotion 3 once above a tenth of that, and emotion 12 once its health is
	// gone. bRestless: the owner sets emotion 3 anew each time (at intensity 0
	// unless bStirred); otherwise it is set only while not active.
	void ShowPawnState(INT HealthPercent, FLOAT SampleAverage, UBOOL bRestless, UBOOL bStirred);
	// The owner's tick runs it every frame.
	void TickEmotion(FLOAT DeltaSeconds) override { Tick(DeltaSeconds); }
	// The weighted pick of the emotion's animations; 0 while the owner's mesh lists none.
	INT PickAnim(BYTE Emotion);
	// AnimTable, else the table of the owner's skeletal mesh; none shows no emotion.
	const FEmotionAnimTable* GetAnimTable() const;
	// The priority of the emotion's row of the owner's animation table; -1 without a row.
	INT GetPriority(BYTE Emotion) const;

	void Destroy() override;
	// Outside loading and saving the owner goes through the walk, so a collection keeps it and a cleanup clears it.
	void Serialize(FArchive& Ar) override;

private:
	// The per-emotion settings hold one entry per emotion (a reset's values) from the first use on.
	void EnsureSettings();
};
