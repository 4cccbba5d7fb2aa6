/*
 * Runs a lightning emitter that restarts its particles at random intervals, flashes a set of
 * lights and plays thunder. Tick counts down to Strike, which sets the flash times and starts a
 * sound through script; UpdateFlash and AdjustThunderVolume then carry the flash and the volume
 * forward on the following ticks. The timings come from the current entry of States, chosen by key
 * in RequestState. Between flashes the lights are held off, and the InitialState of each light is
 * what a flash brings back, so it must be filled in before the first strike.
 */
#include "gameplay/Objects/Lightning.h"

#include "../ScriptMembers.h"
#include "core/Base/Archive.h"
#include "core/Base/CoreGlobals.h"
#include "core/Base/Hashes.h"
#include "core/Base/OutputDevice.h"
#include "core/Object/NativeMembers.h"
#include "core/Object/UnPropertyKinds.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Audio/AudioSubsystem.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/PlayerController.h"
#include "engine/Level/ZoneInfo.h"
#include "engine/Session/UnEngine.h"
#include "engine/World/WorldHooks.h"
#include "gameplay/Names/TesseraNames.h"
#include "gameplay/Objects/GameLights.h"
#include "gameplay/Rules/TesseraLevelInfo.h"

IMPLEMENT_CLASS(AELightning)

namespace
{
	const UBOOL GLightningInstalled = appInstallStaticClassAccessor(TEXT("AELightning"), &AELightning::StaticClass);

	// Under shelter the thunder is this many points quieter.
	constexpr FLOAT ShelteredVolumeDrop = 20.f;
	// Long enough to end any flash at once.
	constexpr FLOAT EndFlashSeconds = 99999.f;

	UAudioSubsystem* Audio() { return GTheEngine ? GTheEngine->Audio : nullptr; }

	// A missing pawn, or a zone of another class, counts as unsheltered.
	UBOOL IsSheltered(const APawn* Pawn)
	{
		const AZoneInfo* Zone = Pawn ? Cast<AZoneInfo>(Pawn->Region.Zone) : nullptr;
		return Zone && (Zone->ZoneFlags & ZF_Sheltered) != 0;
	}

	void PlayersOf(const AActor* Actor, TArray<APlayerController*>& Out)
	{
		// With any other kind of level info the list is left as it was, and callers then loop over
		// nobody.
		if (const ATesseraLevelInfo* Info = Cast<ATesseraLevelInfo>(Actor->LevelInfo)) Info->GetPlayerControllers(Out);
	}

	// The first band that holds the play position; none past every band.
	const FThunderBand* BandAt(const TArray<FThunderBand>& Bands, FLOAT Position)
	{
		// Each band includes its start and excludes its end, so with bands 0..1 and 1..3 position
		// 1 belongs to the second. Where bands overlap the earlier one wins.
		for (INT i = 0; i < Bands.Num(); ++i)
			if (Bands(i).From <= Position && Position < Bands(i).To) return &Bands(i);
		return nullptr;
	}
}

FArchive& operator<<(FArchive& Ar, FThunderBand& Band)
{
	return Ar << Band.From << Band.To << Band.Level;
}

FArchive& operator<<(FArchive& Ar, FLightningState& State)
{
	// This order is the stored layout for reading and writing alike; moving a field makes existing
	// data unreadable.
	Ar << State.Key << State.MaxInterval << State.MinInterval << State.InitialDelay << State.MaxFlash << State.MinFlash << State.OnDelay;
	Ar << State.SoundSet << State.SoundParam << State.VolumeBands << State.SoundIndex;
	return Ar;
}

FArchive& operator<<(FArchive& Ar, FLightningLightState& Entry)
{
	// The reference passes through a plain UObject pointer, so on loading its class can be checked
	// before it is kept as a light.
	UObject* Light = Entry.Light;
	Ar << Light << Entry.State;
	// A reference that is no game light (a damaged or edited package) is dropped, not trusted.
	if (Ar.IsLoading()) Entry.Light = Cast<AELight>(Light);
	return Ar;
}

#define LIGHTNING_MEMBER(Member) TEXT(#Member), CPP_PROPERTY_OFFSET(Member)

void AELightning::StaticConstructor()
{
	// States and LightStates are absent from this list because SerializeStates stores them itself.
	const FNativeMember Members[] = {
		{LIGHTNING_MEMBER(Lights), NMK_ObjectArray, 1, AELight::StaticClass()},
		{LIGHTNING_MEMBER(LightningFlags), NMK_Int},
		{LIGHTNING_MEMBER(StrikeTimer), NMK_Float},
		{LIGHTNING_MEMBER(FlashTime), NMK_Float},
		{LIGHTNING_MEMBER(OnDelay), NMK_Float},
		{LIGHTNING_MEMBER(ListenerController), NMK_Object, 1, APlayerController::StaticClass()},
		{LIGHTNING_MEMBER(Listener), NMK_Object, 1, AActor::StaticClass()},
		{LIGHTNING_MEMBER(ListenerFlags), NMK_Int},
		{LIGHTNING_MEMBER(CurrentState), NMK_Int},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

void AELightning::Serialize(FArchive& Ar)
{
	AEmitter::Serialize(Ar);
	if (!Ar.IsError()) SerializeStates(Ar);
}

void AELightning::SerializeStates(FArchive& Ar)
{
	Ar << States;
	if (!Ar.IsError()) Ar << LightStates;
	if (Ar.IsLoading() && Ar.IsError())
	{
		// Half-read states would strike with made-up timings: the lightning stays still instead.
		GLog->Logf(TEXT("Lightning %s: its stored states are damaged and were dropped"), GetName());
		States.Empty();
		LightStates.Empty();
		// With no current state Tick stops short of the strike countdown, though the emitter
		// itself still ticks.
		CurrentState = INDEX_NONE;
	}
}

const TArray<USound*>* AELightning::ThunderSounds(UObject* SoundSet)
{
	if (!SoundSet) return nullptr;
	// The array is found by name at run time. Its elements are checked to be object references
	// before the memory is read as an array of sounds; anything else yields null.
	UArrayProperty* P = Cast<UArrayProperty>(SoundSet->GetClass()->FindProperty(TEXT("Sounds")));
	if (!P || !Cast<UObjectProperty>(P->ElementProperty)) return nullptr;
	return appScriptMemberSlot<TArray<USound*>>(SoundSet, TEXT("Sounds"), UArrayProperty::StaticClass());
}

void AELightning::RestoreLights()
{
	for (INT i = 0; i < Lights.Num(); ++i)
		if (AELight* L = Lights(i)) L->SetLightState(L->InitialState);
}

void AELightning::SwitchLightsOff()
{
	for (INT i = 0; i < Lights.Num(); ++i)
		if (AELight* L = Lights(i)) L->SetLightState(GLS_Off);
}

void AELightning::RestoreLightEffects()
{
	if (FlashesLights()) RestoreLights();
}

void AELightning::SuspendLightEffects()
{
	if (FlashesLights()) SwitchLightsOff();
}

void AELightning::OnDestroyActor()
{
	AEmitter::OnDestroyActor();
	// Done whether or not the lights are set to flash, so that lights which outlive the emitter
	// are not left dark between two flashes.
	RestoreLights();
}

void AELightning::PostBeginPlay()
{
	AEmitter::PostBeginPlay();
	const UBOOL bLightsOff = LevelInfo && LevelInfo->IsCoopMap();
	for (INT i = 0; i < Lights.Num(); ++i)
	{
		AELight* L = Lights(i);
		if (!L) continue;
		if (bLightsOff)
		{
			// Setting InitialState too is what keeps the lights dark: a flash calls RestoreLights,
			// which would then only switch them to off again.
			L->InitialState = GLS_Off;
			L->SetLightState(GLS_Off);
			continue;
		}
		// The fallback for a light without an entry in LightStates; otherwise the first matching
		// entry replaces it.
		L->InitialState = UnlistedLightState;
		for (INT j = 0; j < LightStates.Num(); ++j)
			if (LightStates(j).Light == L)
			{
				L->InitialState = LightStates(j).State;
				break;
			}
	}
}

void AELightning::OnPropertiesChanged()
{
	AEmitter::OnPropertiesChanged();
	for (INT i = 0; i < LightStates.Num(); ++i)
	{
		AELight* L = LightStates(i).Light;
		// Lights taken out of the list get their stored state back, which must happen before
		// LightStates is emptied below.
		if (L && !Lights.ContainsItem(L)) L->SetLightState(LightStates(i).State);
	}
	LightStates.Empty();
	for (INT i = 0; i < Lights.Num(); ++i)
	{
		AELight* L = Lights(i);
		if (!L) continue;
		// Off may merely be the dark between flashes, so it does not overwrite the state
		// remembered earlier.
		if (L->GetLightState() != GLS_Off) L->InitialState = L->GetLightState();
		FLightningLightState Entry;
		Entry.Light = L;
		Entry.State = L->InitialState;
		LightStates.AddItem(Entry);
	}
	// The huge step drives both OnDelay and FlashTime below zero in one call, leaving the lights
	// dark until the next strike.
	if (FlashesLights()) UpdateFlash(EndFlashSeconds);
	else RestoreLights();
}

// An unknown key changes nothing. A known one restarts the countdown from its InitialDelay, even
// if that state was already current.
void AELightning::RequestState(const FStateRequest* Request)
{
	if (!Request) return;
	for (INT i = 0; i < States.Num(); ++i)
		if (States(i).Key == Request->Key)
		{
			CurrentState = i;
			StrikeTimer = States(i).InitialDelay;
			return;
		}
}

// With OnDelay 1, FlashTime 1.25 and ticks of 0.5, the first tick only waits, the second and third
// leave 0.75 and 0.25 and light the lamps, and the fourth reaches -0.25 and switches them off. The
// tick that ends the delay already counts against the flash.
UBOOL AELightning::UpdateFlash(FLOAT DeltaSeconds)
{
	if (!FlashesLights()) return 1;
	OnDelay -= DeltaSeconds;
	if (OnDelay > 0.f) return 0;
	FlashTime -= DeltaSeconds;
	if (FlashTime > 0.f) RestoreLights();
	else SwitchLightsOff();
	return 0;
}

void AELightning::AdjustThunderVolume(const FLightningState& State)
{
	UAudioSubsystem* A = Audio();
	const TArray<USound*>* Sounds = ThunderSounds(State.SoundSet);
	// The index came back from script: it names a sound and a band list only when both hold it.
	if (!A || !Sounds || !Sounds->IsValidIndex(State.SoundIndex) || !State.VolumeBands.IsValidIndex(State.SoundIndex)) return;
	USound* Sound = (*Sounds)(State.SoundIndex);
	TArray<APlayerController*> Players;
	PlayersOf(this, Players);
	for (APlayerController* C : Players)
	{
		// Follows the same flag that Strike set when it chose between pawn and controller as the
		// listener. The play position is read from that one listener, but the volume is set per
		// player.
		AActor* Target = (ListenerFlags & LTL_ListenerIsPawn) ? static_cast<AActor*>(C->Pawn) : static_cast<AActor*>(C);
		if (!A->IsPlaying(Listener, Sound)) continue;
		const FThunderBand* Band = BandAt(State.VolumeBands(State.SoundIndex), A->GetSoundPosition(Listener, Sound));
		// Past the last band, or in a gap between bands, the volume stays as it was last set.
		if (!Band) continue;
		FLOAT Volume = UAudioSubsystem::GetVolumeOfLevel(Band->Level);
		if (IsSheltered(C->Pawn)) Volume -= ShelteredVolumeDrop;
		A->SetRequestVolume(Target, Volume, Sound, 1);
	}
}

// The choice is remembered, so successive strikes stay with one player for as long as that
// controller exists.
APlayerController* AELightning::ChooseListenerController()
{
	// A player that has left hands the thunder to the next one.
	if (ListenerController && !ListenerController->IsPendingDelete()) return ListenerController;
	ListenerController = nullptr;
	TArray<APlayerController*> Players;
	PlayersOf(this, Players);
	for (APlayerController* C : Players)
		if (!C->HasFlag1(AF1_NoForceFeedback)) return ListenerController = C;
	return nullptr;
}

void AELightning::Strike()
{
	// The emitter's own trigger: the bolt's particles start over.
	ResetEmitters();
	FLightningState* State = ActiveState();
	if (!State) return;
	OnDelay = State->OnDelay;
	// A random length between the limits: 0.1 and 0.5 with a draw of 0.5 give 0.3 seconds. It is
	// set before the sound checks, so lightning without thunder still flashes.
	FlashTime = State->MinFlash + appFrand() * (State->MaxFlash - State->MinFlash);
	const TArray<USound*>* Sounds = ThunderSounds(State->SoundSet);
	if (!Sounds || Sounds->Num() < 1 || !Audio()) return;
	APlayerController* C = ChooseListenerController();
	if (!C) return;
	// 0x4000 of the 0x8000 possible values pass, an even chance between the pawn and the
	// controller as listener.
	if ((appRand() & 0x7FFF) < 0x4000)
	{
		ListenerFlags |= LTL_ListenerIsPawn;
		Listener = C->Pawn;
	}
	else
	{
		ListenerFlags &= ~static_cast<DWORD>(LTL_ListenerIsPawn);
		Listener = C;
	}
	// Script reads its parameters from this block by position, so the fields must keep the order
	// of the function's parameters with the return value last.
	struct { AActor* Listener; INT Param; INT ReturnValue; } Parms{Listener, State->SoundParam, 0};
	UObject* SoundSet = State->SoundSet;
	// If the function is not found, ReturnValue stays 0 and the first sound is recorded.
	if (UFunction* F = SoundSet->FindFunction(TESSERA_PlayRandom)) SoundSet->CallScriptEvent(F, &Parms);
	// Script may have changed the states while it played: the index goes to the state that is current now.
	if (FLightningState* Now = ActiveState()) Now->SoundIndex = Parms.ReturnValue;
}

UBOOL AELightning::Tick(FLOAT DeltaSeconds, INT TickType)
{
	AEmitter::Tick(DeltaSeconds, TickType);
	// The emitter's own tick can end its life, in which case nothing more is touched.
	if (IsPendingDelete()) return 0;
	if (!ActiveState())
	{
		// A flash already under way still runs out when no state is active.
		UpdateFlash(DeltaSeconds);
		return 0;
	}
	if (GIsEditor || TickType == 0) return 1;
	// Comes before Strike, so it handles the thunder of an earlier strike, whose index is already
	// stored.
	AdjustThunderVolume(*ActiveState());
	UpdateFlash(DeltaSeconds);
	StrikeTimer -= DeltaSeconds;
	if (StrikeTimer <= 0.f)
	{
		Strike();
		// The state is fetched again because Strike runs script that may have changed it.
		if (const FLightningState* State = ActiveState()) StrikeTimer = State->MinInterval + appFrand() * (State->MaxInterval - State->MinInterval);
	}
	return 1;
}
