/*
 * Starts play in a level once: it resets the clock, touch lists and volumes, then raises the
 * begin-play events in separate passes over the whole actor list rather than actor by actor. If
 * play has already begun, only the saved time is copied back to the level. Mission options are
 * also read from text here, each leaving its setting alone when its text is null or empty.
 */
#include "engine/Session/LevelBeginPlay.h"

#include "engine/Level/Level.h"
#include "engine/Level/Actor.h"
#include "engine/Level/Brush.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/PhysicsConstants.h"
#include "engine/Session/EngineEvents.h"

#include "core/Base/CharFunctions.h"
#include "core/Base/Parse.h"

namespace
{
	// The physics volume's bit that marks it as the level's default one in play.
	constexpr DWORD BeginPlayVolumeInPlayBit = 0x100;
	// The level information's bit set while play begins.
	constexpr DWORD BeginPlayStartingUp = 0x20;

	// Only actors that are still alive take part in a pass.
	template <typename F> void BeginPlayForLiving(ULevel* Level, INT From, F&& Body)
	{
		// The count is read again at each step, so an actor appended to the list while Body runs
		// is visited in the same pass.
		for (INT i = From; i < Level->Actors.Num(); ++i)
			if (AActor* A = Level->Actors(i); A && !A->IsPendingDestroy()) Body(A);
	}

	APhysicsVolume* BeginPlayDefaultVolume(ULevel* Level)
	{
		for (INT i = 0; i < Level->Actors.Num(); ++i)
			if (AActor* A = Level->Actors(i); A && A->IsA(ADefaultPhysicsVolume::StaticClass())) return static_cast<APhysicsVolume*>(A);
		return nullptr;
	}

	// The first living actor other than A whose tag is Tag.
	AActor* BeginPlayTagged(ULevel* Level, AActor* A, FName Tag)
	{
		for (INT i = 0; i < Level->Actors.Num(); ++i)
			if (AActor* Other = Level->Actors(i); Other && Other != A && !Other->IsPendingDestroy() && Other->Tag == Tag) return Other;
		return nullptr;
	}

	// A level designer attaches an actor by naming its base's tag; an actor
	// asked to rest on whatever lies below it looks for that instead.
	void BeginPlayAttach(ULevel* Level, AActor* A)
	{
		// The tag takes precedence: even when no living actor carries it, the search for a base
		// below is not tried.
		if (A->AttachTag != NAME_None)
		{
			if (AActor* NewBase = BeginPlayTagged(Level, A, A->AttachTag)) A->SetBase(NewBase);
			return;
		}
		if (!A->Base && A->bShouldBaseAtStartup && A->HasFlag3(AF3_CollideWorld) && (A->Physics == PM_None || A->Physics == PM_Mode4))
			A->FindBase();
	}

	BYTE MissionInRange(const TCHAR* Text, BYTE Current)
	{
		if (!Text || !*Text) return Current;
		const INT V = appAtoi(Text);
		// "2" gives 2, while "0" or "7" leaves Current as it was.
		return V >= 1 && V <= 3 ? static_cast<BYTE>(V) : Current;
	}
}

void appReadMissionOptions(const TCHAR* ModeText, const TCHAR* DifficultyText, const TCHAR* FriendlyFireText, FMissionSettings& Settings)
{
	Settings.Mode = MissionInRange(ModeText, Settings.Mode);
	Settings.Difficulty = MissionInRange(DifficultyText, Settings.Difficulty);
	// Only the lowest bit counts: "1" and "3" turn friendly fire on, "0" and "2" turn it off.
	if (FriendlyFireText && *FriendlyFireText) Settings.FriendlyFire = (appAtoi(FriendlyFireText) & 1) != 0;
}

UBOOL appBeginLevelPlay(ULevel* Level)
{
	ALevelInfo* Info = Level ? Level->GetLevelInfo() : nullptr;
	if (!Info) return 0;
	if (Info->HasBegunPlay())
	{
		Level->TimeSeconds = Info->LevelTime;
		return 0;
	}
	Level->TimeSeconds = 0.0;
	Info->LevelTime = 0.0f;
	APhysicsVolume* DefaultVolume = BeginPlayDefaultVolume(Level);
	if (DefaultVolume) DefaultVolume->ActorFlags3 |= BeginPlayVolumeInPlayBit;

	// DefaultVolume may be null, and the actors then start without a volume. Unlike the passes
	// below, this loop also covers actors that are pending destroy.
	for (INT i = 0; i < Level->Actors.Num(); ++i)
		if (AActor* A = Level->Actors(i))
		{
			A->Touching.Empty();
			A->PhysicsVolume = DefaultVolume;
		}
	// State frames are made before any event is raised, and an actor that already has one keeps
	// it.
	for (INT i = 0; i < Level->Actors.Num(); ++i)
		if (AActor* A = Level->Actors(i); A && !A->GetStateFrame()) A->CreateStateFrame();

	// Set before the events, so a nested call made by one of them takes the early return above
	// instead of starting play a second time.
	Info->SetBegunPlay(1);
	Info->LevelFlags |= BeginPlayStartingUp;
	BeginPlayForLiving(Level, 0, [](AActor* A) { A->RaiseEvent(ENGINE_PreBeginPlay); A->BeginPlayHook(); });
	BeginPlayForLiving(Level, 0, [](AActor* A) { A->RaiseEvent(ENGINE_BeginPlay); });

	TArray<AActor*> Volumes;
	// Volumes has to be complete before the next pass tests touches against it, because a volume
	// may stand later in the list than an actor inside it.
	BeginPlayForLiving(Level, 0, [&Volumes](AActor* A) { A->SetZone(1, 1); if (A->IsVolume()) Volumes.AddItem(A); });
	// Starting at 1 leaves the actor in slot 0 out of the touch test.
	BeginPlayForLiving(Level, 1, [&Volumes](AActor* A) { A->UpdateVolumeTouches(Volumes); });
	BeginPlayForLiving(Level, 0, [](AActor* A) { A->RaiseEvent(ENGINE_PostBeginPlay); A->PostBeginPlay(); });
	BeginPlayForLiving(Level, 0, [](AActor* A) { A->RaiseEvent(ENGINE_SetInitialState); });
	BeginPlayForLiving(Level, 0, [Level](AActor* A) { BeginPlayAttach(Level, A); });
	Info->LevelFlags &= ~BeginPlayStartingUp;
	return 1;
}
