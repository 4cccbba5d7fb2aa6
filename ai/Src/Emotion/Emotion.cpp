// The emotion object's settings, slots, queue and tick.
#include "ai/Emotion/Emotion.h"
#include "engine/Mesh/EmotionAnimTable.h"
#include "engine/Mesh/SkeletalMesh.h"
#include "ai/Perception/ReferenceWalk.h"

#include "core/Base/OutputDevice.h"
#include "core/Script/ScriptFrame.h"
#include "engine/Session/EngineEvents.h"
#include "game/Pawns/EPawn.h"
#include "core/Object/UnClass.h"
#include "core/Package/StaticClassRegistry.h"

IMPLEMENT_CLASS(UEEmotion)

namespace
{
	const UBOOL GEEmotionInstalled = appInstallStaticClassAccessor(TEXT("UEEmotion"), &UEEmotion::StaticClass);

	constexpr FLOAT ResetBlendTime = 0.3f;
	constexpr FLOAT QueuedBlendTime = 0.1f;
}

// The four settings arrays are indexed by emotion, not by slot. One wrong length rebuilds all four
// and discards their values, so code that has called this may index them with any emotion below
// EMOTION_COUNT.
void UEEmotion::EnsureSettings()
{
	if (Intensity.Num() == EMOTION_COUNT && BlendTime.Num() == EMOTION_COUNT && Duration.Num() == EMOTION_COUNT && Delay.Num() == EMOTION_COUNT)
		return;
	Intensity.Empty();
	BlendTime.Empty();
	Duration.Empty();
	Delay.Empty();
	for (INT i = 0; i < EMOTION_COUNT; ++i)
	{
		Intensity.AddItem(0);
		BlendTime.AddItem(ResetBlendTime);
		Duration.AddItem(0.f);
		Delay.AddItem(0.f);
	}
}

// A table set on the object wins over the one of the owner's mesh; null when there is neither.
const FEmotionAnimTable* UEEmotion::GetAnimTable() const
{
	if (AnimTable) return AnimTable;
	const USkeletalMesh* Mesh = Owner ? Cast<USkeletalMesh>(Owner->Mesh) : nullptr;
	return Mesh ? &Mesh->EmotionAnims : nullptr;
}

// The -1 for a missing table or an emotion out of range ranks below every priority from zero up.
// Slots store it as the byte 255, which is why SetEmotion reads priorities back as signed.
INT UEEmotion::GetPriority(BYTE Emotion) const
{
	const FEmotionAnimTable* Table = GetAnimTable();
	return Table && Emotion < EMOTION_COUNT ? Table->Priority(Emotion) : -1;
}

INT UEEmotion::PickAnim(BYTE Emotion)
{
	const FEmotionAnimTable* Table = GetAnimTable();
	if (!Table || Emotion >= EMOTION_COUNT) return 0;
	// Each pick advances the seed. Dropping its low 8 bits leaves 24 of a 32-bit seed, and
	// dividing by 2^24 gives a fraction from 0 up to but not including 1.
	PickSeed = PickSeed * 1664525u + 1013904223u;
	return Table->Pick(Emotion, static_cast<FLOAT>(PickSeed >> 8) / 16777216.f);
}

INT UEEmotion::FindSlot(BYTE Emotion) const
{
	return SlotEmotion.FindItemIndex(Emotion);
}

UBOOL UEEmotion::IsActive(BYTE Emotion) const
{
	return FindSlot(Emotion) != INDEX_NONE;
}

INT UEEmotion::FindSlotByName(FName Name) const
{
	return SlotName.FindItemIndex(Name);
}

// A result of -1 means either that the emotion is not active or that its negative duration gives
// it no end.
FLOAT UEEmotion::GetTimeLeft(BYTE Emotion) const
{
	const INT Slot = FindSlot(Emotion);
	if (Slot == INDEX_NONE || Emotion >= Duration.Num() || Duration(Emotion) < 0.f) return -1.f;
	return Duration(Emotion) - SlotTime(Slot);
}

// An emotion holds at most one slot. Setting an active one again overwrites its settings and
// restarts its clock, but keeps its place, its name and, without bNewPick, its animation.
void UEEmotion::SetEmotion(BYTE Emotion, BYTE InIntensity, FLOAT InDelay, FLOAT InBlendTime, FLOAT InDuration, UBOOL bNewPick, FName Name)
{
	if (Emotion >= EMOTION_COUNT) return;
	EnsureSettings();
	INT Slot = FindSlot(Emotion);
	if (Slot == INDEX_NONE)
	{
		const INT Priority = GetPriority(Emotion);
		// After the last slot whose priority is not above the emotion's: equal priorities keep their order.
		Slot = 0;
		// With slot priorities 1, 3, 3, 5 and a new 3, Slot goes to 1, 2, then 3: behind its
		// equals and before the 5.
		for (INT i = 0; i < SlotPriority.Num(); ++i)
			if (static_cast<signed char>(SlotPriority(i)) <= Priority) Slot = i + 1;
		// The five slot arrays run in parallel, so each insertion must use the same index.
		SlotEmotion.InsertItem(Emotion, Slot);
		SlotAnim.InsertItem(static_cast<BYTE>(PickAnim(Emotion)), Slot);
		SlotTime.InsertItem(0.f, Slot);
		SlotPriority.InsertItem(static_cast<BYTE>(Priority), Slot);
		SlotName.InsertItem(Name, Slot);
	}
	else if (bNewPick)
		SlotAnim(Slot) = static_cast<BYTE>(PickAnim(Emotion));
	Intensity(Emotion) = InIntensity;
	Delay(Emotion) = InDelay;
	BlendTime(Emotion) = InBlendTime;
	Duration(Emotion) = InDuration;
	SlotTime(Slot) = 0.f;
}

void UEEmotion::QueueEmotion(BYTE Emotion, FLOAT InDuration)
{
	if (Emotion >= EMOTION_COUNT) return;
	const UBOOL bWasEmpty = EmotionQueue.Num() == 0;
	FQueuedEmotion Q;
	Q.Emotion = Emotion;
	Q.Duration = InDuration;
	Q.TimeLeft = InDuration;
	EmotionQueue.AddItem(Q);
	// Only the first entry starts at once; later ones wait until Tick has counted down those
	// before them.
	if (bWasEmpty) SetEmotion(Emotion, 255, 0.f, QueuedBlendTime, InDuration, 0, NAME_None);
}

void UEEmotion::RemoveSlot(INT Slot, UBOOL bClear)
{
	if (Slot < 0 || Slot >= SlotEmotion.Num()) return;
	// Read before the removal, since afterwards this index names the next slot or none.
	const BYTE Emotion = SlotEmotion(Slot);
	SlotEmotion.Remove(Slot);
	SlotAnim.Remove(Slot);
	SlotTime.Remove(Slot);
	SlotPriority.Remove(Slot);
	SlotName.Remove(Slot);
	if (!bClear || Emotion >= EMOTION_COUNT) return;
	EnsureSettings();
	Intensity(Emotion) = 0;
	Delay(Emotion) = 0.f;
	BlendTime(Emotion) = 0.f;
	Duration(Emotion) = 0.f;
}

void UEEmotion::ResetSettings()
{
	// Emptying one array is enough: the length no longer matches, so EnsureSettings rebuilds all
	// four. Active slots stay, now with zero intensity and no timed end.
	Intensity.Empty();
	EnsureSettings();
}

void UEEmotion::ClearAll()
{
	ResetSettings();
	SlotEmotion.Empty();
	SlotAnim.Empty();
	SlotTime.Empty();
	SlotPriority.Empty();
	SlotName.Empty();
	EmotionQueue.Empty();
	if (AEPawn* Body = Cast<AEPawn>(Owner))
	{
		Body->StopEmotionAnim(0);
		Body->StopEmotionAnim(1);
	}
}

void UEEmotion::ShowPawnState(INT HealthPercent, FLOAT SampleAverage, UBOOL bRestless, UBOOL bStirred)
{
	// Clamps to 0..400 and scales to 0..1. An average of 200 gives 0.5 and a strength of 127;
	// averages up to about 40 show nothing.
	const FLOAT X = (SampleAverage < 0.f ? 0.f : SampleAverage > 400.f ? 400.f : SampleAverage) * 0.0025f;
	if (X > 0.1f)
	{
		// The restless case restarts the half-second clock on each call, so the emotion lasts as
		// long as the cause. The other case waits for the slot to be gone before starting again.
		const BYTE Strength = static_cast<BYTE>(X * 255.f);
		if (bRestless)
			SetEmotion(EMO_PawnState, bStirred ? Strength : 0, 0.f, QueuedBlendTime, 0.5f, 1, NAME_None);
		else if (!IsActive(EMO_PawnState) && HealthPercent > 0)
			SetEmotion(EMO_PawnState, Strength, 0.5f, QueuedBlendTime, 0.5f, 1, NAME_None);
	}
	// The negative duration never runs out in Tick, and the check for an active slot keeps the
	// animation from being picked anew every frame.
	if (HealthPercent <= 0 && !IsActive(EMO_Dead)) SetEmotion(EMO_Dead, 255, 0.f, QueuedBlendTime, -1.f, 1, NAME_None);
}

namespace
{
	// The owner's script answers its health share; a pawn without that event
	// counts as whole while alive.
	INT HealthPercentOf(APawn* Owner)
	{
		struct { INT ReturnValue = 0; } Parms;
		if (appSendScriptEvent(Owner, ENGINE_GetHealthPCT, &Parms)) return Parms.ReturnValue;
		return Owner->Health > 0 ? 100 : 0;
	}

	FLOAT SampleAverageOf(const APawn* Owner)
	{
		const AEPawn* P = Cast<AEPawn>(Owner);
		if (!P) return 0.f;
		FLOAT Sum = 0.f;
		for (FLOAT S : P->SpeedSamples) Sum += S;
		return Sum / static_cast<FLOAT>(PAWN_SPEED_SAMPLES);
	}
}

// The order matters: pawn state first, then slot ageing, then the queue, so an emotion started
// from the queue is not aged until the next tick. Without an owner the clocks still run but
// nothing is shown.
void UEEmotion::Tick(FLOAT DeltaSeconds)
{
	EnsureSettings();
	if (Owner)
	{
		const AEPawn* Body = Cast<AEPawn>(Owner);
		ShowPawnState(HealthPercentOf(Owner), SampleAverageOf(Owner), Body && (Body->ActorExtraFlags & PXF_Restless),
			Body && (Body->PawnStatus & PST_Stirred));
	}
	// The index moves on only when the slot stays, because a removal shifts the next slot into
	// this place. Only a duration above zero can expire.
	for (INT Slot = 0; Slot < SlotEmotion.Num();)
	{
		const BYTE E = SlotEmotion(Slot);
		SlotTime(Slot) += DeltaSeconds;
		if (Delay(E) > 0.f)
		{
			if (SlotTime(Slot) >= Delay(E))
			{
				// The overshoot counts toward the duration: a 0.5 delay passed at 0.52 leaves 0.02
				// on the clock. The zeroed delay marks the slot as started.
				SlotTime(Slot) -= Delay(E);
				Delay(E) = 0.f;
			}
		}
		else if (Duration(E) > 0.f && SlotTime(Slot) >= Duration(E))
		{
			RemoveSlot(Slot, 1);
			continue;
		}
		++Slot;
	}

	// A queue over the limit is dropped whole, not trimmed; an emotion already in a slot still
	// runs out its own duration.
	if (EmotionQueue.Num() > EMOTION_QUEUE_LIMIT) EmotionQueue.Empty();
	if (EmotionQueue.Num())
	{
		EmotionQueue(0).TimeLeft -= DeltaSeconds;
		if (EmotionQueue(0).TimeLeft <= 0.f)
		{
			EmotionQueue.Remove(0);
			if (EmotionQueue.Num()) SetEmotion(EmotionQueue(0).Emotion, 255, 0.f, QueuedBlendTime, EmotionQueue(0).Duration, 0, NAME_None);
		}
	}

	// Shown: the last slot once its delay has passed. Its animation comes from
	// the owner's table; a slot whose animation is not there goes.
	if (!Owner) return;
	AEPawn* Body = Cast<AEPawn>(Owner);
	if (SlotEmotion.Num() == 0)
	{
		if (Body) Body->StopEmotionAnim(0);
		return;
	}
	// SetEmotion keeps the slots sorted, so the last has the highest priority and, among equals,
	// is the newest. Those below it keep ageing unseen.
	const INT Last = SlotEmotion.Num() - 1;
	const BYTE Shown = SlotEmotion(Last);
	// While the top slot waits, no lower slot is shown in its stead and the pawn's current
	// animation is left alone.
	if (Delay(Shown) > 0.f) return;
	const FEmotionAnimTable* Table = GetAnimTable();
	const FEmotionAnimEntry* Entry = Table ? Table->Find(Shown, SlotAnim(Last)) : nullptr;
	if (!Entry)
	{
		RemoveSlot(Last, 1);
		return;
	}
	if (Body) Body->PlayEmotionAnim(Entry->Anim, static_cast<FLOAT>(Intensity(Shown)) / 255.f, BlendTime(Shown), 0);
}

void UEEmotion::Destroy()
{
	// Must come before Owner is cleared, since it stops the animations through the owner. It also
	// refills the settings, which is why they are emptied after it.
	ClearAll();
	Intensity.Empty();
	BlendTime.Empty();
	Duration.Empty();
	Delay.Empty();
	Owner = nullptr;
	AnimTable = nullptr;
	UObject::Destroy();
}

void UEEmotion::Serialize(FArchive& Ar)
{
	UObject::Serialize(Ar);
	// Loading and saving stop at the base class; other archives are given the owner reference to
	// walk.
	if (Ar.IsLoading() || Ar.IsSaving()) return;
	appWalkReference(Ar, Owner);
}
