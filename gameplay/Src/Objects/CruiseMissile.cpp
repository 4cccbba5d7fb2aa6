/*
 * Runs a missile whose two heads must each confirm a randomly drawn choice. SetupObject builds the
 * keypad, hatch and payload; PostBeginPlay draws the choices and spawns one interaction for each
 * side, whose collision is on while the missile is open. ConfirmHead judges a head: a wrong choice
 * destroys the missile, the first right one lets Tick run a countdown, and the second sends the
 * payload up. MissileState decides what Tick moves, and Progress is the one clock that hatch and
 * payload share.
 */
#include "gameplay/Objects/CruiseMissile.h"

#include "../GameplayNatives.h"
#include "core/Base/Hashes.h"
#include "core/Object/NativeMembers.h"
#include "core/Package/UnLinker.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Audio/ActorSound.h"
#include "engine/Audio/AudioSubsystem.h"
#include "engine/Audio/Sound.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Level.h"
#include "engine/Level/Pawn.h"
#include "engine/Mesh/StaticMesh.h"
#include "engine/Render/ProjectorRenderInfo.h"
#include "gameplay/Rules/TesseraLevelInfo.h"
#include "engine/Session/UnEngine.h"
#include "gameplay/Interactions/MissileInteraction.h"
#include "gameplay/Objects/CruiseMissileHead.h"
#include "gameplay/Objects/EKeyPad.h"
#include "gameplay/Objects/GameplayObjectPickup.h"

IMPLEMENT_CLASS(AECruiseMissile)

namespace
{
	const UBOOL GCruiseMissileInstalled = appInstallStaticClassAccessor(TEXT("AECruiseMissile"), &AECruiseMissile::StaticClass);

	// Where the keypad sits on the missile's side.
	const FVector KeypadOffset(19.f, -14.5f, 0.f);
	constexpr INT QuarterTurn = 16383;
	// A part's own collision is the smallest there is; the missile's is what counts.
	constexpr FLOAT PartCollisionSize = 1.f;
	constexpr DWORD PartNoCollisionBitC = 0x4000000;
	// How far from the missile its two sides are reached.
	constexpr FLOAT InteractionRadius = 100.f;
	// The payload's "ConfirmSound" plays as a pawn's own sound.
	constexpr BYTE ConfirmSoundKind = 3;
	// Handed to the RumbleShake event by address, so the order and sizes of the fields are part of
	// what that event expects.
	struct FMissileRumbleParms { FLOAT Duration; FLOAT Strength; INT Mode; };

	INT DrawChoice()
	{
		// The generator may answer 1.0: the choice wraps round to 0 instead of reaching 4.
		const FLOAT F = appFrand() * static_cast<FLOAT>(MISSILE_ChoiceCount);
		// The range is tested before the cast because turning an out-of-range float into an
		// integer is undefined; a NaN fails the test too and gives 0. An answer of 0.6 becomes 2.4
		// and so choice 2.
		const INT Whole = F >= 0.f && F < 8.f ? static_cast<INT>(F) : 0;
		return Whole % MISSILE_ChoiceCount;
	}

	// Stops the current user first, while the interaction still exists, then destroys it. Use is a
	// reference to the missile's own slot, so clearing it makes a second call do nothing.
	void StopAndDestroy(ULevel* Level, AEMissileInteraction*& Use)
	{
		if (!Use) return;
		if (Use->PopUser) Use->StopInteract(Use->PopUser);
		if (Level && !Use->IsPendingDelete()) Level->DestroyActor(Use);
		Use = nullptr;
	}
}

void AECruiseMissile::StaticConstructor()
{
	UStruct* Part = appDevicePartStruct(GetClass());
	const FNativeMember Members[] = {
		{TEXT("HatchDesc"), CPP_PROPERTY_OFFSET(HatchDesc), NMK_Struct, 1, nullptr, Part},
		{TEXT("PayloadDesc"), CPP_PROPERTY_OFFSET(PayloadDesc), NMK_Struct, 1, nullptr, Part},
		{TEXT("Hatch"), CPP_PROPERTY_OFFSET(Hatch), NMK_Object, 1, AEGameplayObject::StaticClass()},
		{TEXT("Payload"), CPP_PROPERTY_OFFSET(Payload), NMK_Object, 1, AEGameplayObject::StaticClass()},
		{TEXT("Keypad"), CPP_PROPERTY_OFFSET(Keypad), NMK_Object, 1, AEKeyPad::StaticClass()},
		{TEXT("Head1"), CPP_PROPERTY_OFFSET(Head1), NMK_Object, 1, AECruiseMissileHead::StaticClass()},
		{TEXT("Head2"), CPP_PROPERTY_OFFSET(Head2), NMK_Object, 1, AECruiseMissileHead::StaticClass()},
		{TEXT("Interaction1"), CPP_PROPERTY_OFFSET(Interaction1), NMK_Object, 1, AEMissileInteraction::StaticClass()},
		{TEXT("Interaction2"), CPP_PROPERTY_OFFSET(Interaction2), NMK_Object, 1, AEMissileInteraction::StaticClass()},
		{TEXT("RequiredChoice1"), CPP_PROPERTY_OFFSET(RequiredChoice1), NMK_Int},
		{TEXT("RequiredChoice2"), CPP_PROPERTY_OFFSET(RequiredChoice2), NMK_Int},
		{TEXT("ConfirmFlags"), CPP_PROPERTY_OFFSET(ConfirmFlags), NMK_Int},
		{TEXT("Countdown"), CPP_PROPERTY_OFFSET(Countdown), NMK_Float},
		{TEXT("DoneFlags"), CPP_PROPERTY_OFFSET(DoneFlags), NMK_Int},
		{TEXT("MissileState"), CPP_PROPERTY_OFFSET(MissileState), NMK_Byte},
		{TEXT("HatchTravel"), CPP_PROPERTY_OFFSET(HatchTravel), NMK_Float},
		{TEXT("PayloadTravel"), CPP_PROPERTY_OFFSET(PayloadTravel), NMK_Float},
		{TEXT("Progress"), CPP_PROPERTY_OFFSET(Progress), NMK_Float},
		{TEXT("StartSound"), CPP_PROPERTY_OFFSET(StartSound), NMK_Object, 1, USound::StaticClass()},
		{TEXT("ConfirmSound"), CPP_PROPERTY_OFFSET(ConfirmSound), NMK_Object, 1, USound::StaticClass()},
		{TEXT("BumpSound"), CPP_PROPERTY_OFFSET(BumpSound), NMK_Object, 1, USound::StaticClass()},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

void AECruiseMissile::SetMissileState(BYTE State)
{
	// The start sound belongs to the step from Closed to Opening; a hatch turned round while
	// closing opens without it.
	if (MissileState == MISSILE_Closed && State == MISSILE_Opening && StartSound) appActorPlaySound(this, StartSound, 0);
	MissileState = State;
	if (State == MISSILE_Open || State == MISSILE_Closing)
	{
		// The sides take collision on reaching Open and lose it as soon as closing starts. Opening
		// changes nothing here, so they stay as they were until the hatch is fully open.
		for (AEMissileInteraction* Use : {Interaction1, Interaction2})
			if (Use) Use->SetCollision(State == MISSILE_Open);
	}
	else if (State == MISSILE_PayloadRising)
	{
		// The hatch leaves Progress just above 1 when it has opened. Without this reset the
		// payload would count as fully risen on its first step.
		Progress = 0.f;
		NotifyObjectEvent(0, nullptr);
	}
}

// Whatever is not Head1, a null head included, gets the second choice.
INT AECruiseMissile::GetHeadChoice(const AECruiseMissileHead* Head) const
{
	return Head && Head == Head1 ? RequiredChoice1 : RequiredChoice2;
}

void AECruiseMissile::RemoveInteractions()
{
	StopAndDestroy(Level, Interaction1);
	StopAndDestroy(Level, Interaction2);
}

void AECruiseMissile::DestroyMissile()
{
	// The state changes before the interactions are stopped, so a confirmation that arrives
	// meanwhile is turned away by ConfirmHead.
	SetMissileState(MISSILE_Destroyed);
	RemoveInteractions();
	RaiseEvent(FName(TEXT("DestroyObject")));
}

void AECruiseMissile::ConfirmHead(AECruiseMissileHead* Head)
{
	// Only a live missile with its two sides open takes a confirmation: a
	// second one from a side already out must not raise a payload twice.
	if (!Head || IsDone() || MissileState == MISSILE_Destroyed) return;
	// A wrong choice ends the missile at once, whether or not the other side has already
	// confirmed.
	if (Head->CurrentChoice != GetHeadChoice(Head))
	{
		DestroyMissile();
		return;
	}
	if (ConfirmSound && Head->HeadUser && Head->HeadUser->Pawn) appActorPlaySound(Head->HeadUser->Pawn, ConfirmSound, ConfirmSoundKind);
	ATesseraLevelInfo* Info = Cast<ATesseraLevelInfo>(LevelInfo);
	UProjectorRenderInfo* Shared = Info ? Info->SharedProjector : nullptr;
	if (!(ConfirmFlags & MISSILECF_OneConfirmed))
	{
		// This flag is what makes Tick count down. The second right confirmation clears it again,
		// which stops the countdown before the payload rises.
		ConfirmFlags |= MISSILECF_OneConfirmed;
		appAddProjector(Head->Projectors, Shared);
		return;
	}
	ConfirmFlags &= ~MISSILECF_OneConfirmed;
	DoneFlags |= MISSILEDF_BothConfirmed;
	SetMissileState(MISSILE_PayloadRising);
	if (Hatch) appAddProjector(Hatch->Projectors, Shared);
	appAddProjector(Head->Projectors, Shared);
	RemoveInteractions();
}

UBOOL AECruiseMissile::Tick(FLOAT DeltaSeconds, INT TickType)
{
	if (!AEGameplayObject::Tick(DeltaSeconds, TickType)) return 0;
	if (ConfirmFlags & MISSILECF_OneConfirmed)
	{
		Countdown -= DeltaSeconds;
		if (Countdown < 0.f)
		{
			// Cleared so that the next tick does not count on and destroy the missile a second
			// time.
			ConfirmFlags &= ~MISSILECF_OneConfirmed;
			DestroyMissile();
			return 1;
		}
	}
	if ((MissileState == MISSILE_Opening || MissileState == MISSILE_Closing) && Hatch)
	{
		// Progress is in seconds and doubles as the fraction of the way, so a full move takes one
		// second: with a HatchTravel of 50, half a second puts the hatch 25 units along X. Turned
		// round at 0.4, it closes from there in 0.4 s.
		Progress += MissileState == MISSILE_Opening ? DeltaSeconds : -DeltaSeconds;
		Hatch->SetRelativeLocation(HatchDesc.RelativeLocation + FVector(Progress * HatchTravel, 0.f, 0.f));
		if (MissileState == MISSILE_Opening && Progress > 1.f) SetMissileState(MISSILE_Open);
		else if (MissileState == MISSILE_Closing && Progress < 0.f) SetMissileState(MISSILE_Closed);
	}
	else if (MissileState == MISSILE_PayloadRising && Payload)
	{
		Progress += DeltaSeconds;
		Payload->SetRelativeLocation(PayloadDesc.RelativeLocation + FVector(0.f, 0.f, Progress * PayloadTravel));
		if (Progress > 1.f)
		{
			// The flag is set before eventStoppedMoving, so the event already finds it on the
			// payload.
			Payload->ObjectFlags |= GOF_DropInteractionOnStage;
			Payload->eventStoppedMoving();
			// After ConfirmHead both interaction slots are null, so this return to Open switches
			// no collision back on.
			SetMissileState(MISSILE_Open);
		}
	}
	// While a head with a user rests on its required choice, that user gets a short rumble every
	// tick, so the right choice can be felt before it is confirmed.
	const struct { AECruiseMissileHead* Head; INT Required; } Heads[] = {{Head1, RequiredChoice1}, {Head2, RequiredChoice2}};
	for (const auto& H : Heads)
		if (H.Head && H.Head->HeadUser && H.Head->CurrentChoice == H.Required)
		{
			FMissileRumbleParms Parms{0.1f, 1.f, 0};
			H.Head->HeadUser->RaiseEvent(FName(TEXT("RumbleShake")), &Parms);
		}
	return 1;
}

void AECruiseMissile::SetupObject()
{
	AEGameplayObject::SetupObject();
	// Spawned just when the slot is empty, so a repeated setup places the existing keypad again
	// instead of adding another.
	if (!Keypad && Level) Keypad = Cast<AEKeyPad>(Level->SpawnActor(AEKeyPad::StaticClass(), NAME_None, Location, Rotation, nullptr, 1));
	if (Keypad)
	{
		Keypad->SetBase(nullptr);
		Keypad->SetBase(this, FVector(0.f, 0.f, 1.f));
		Keypad->SetRelativeLocation(KeypadOffset);
		Keypad->SetRelativeRotation(FRotator(0, -QuarterTurn, 0));
	}
	// The hatch goes first because the payload is based on it and rides along when it slides. If
	// there is no hatch, the payload is placed without a base.
	PlacePart(Hatch, AEGameplayObject::StaticClass(), HatchDesc, this);
	PlacePart(Payload, AEGameplayObjectPickup::StaticClass(), PayloadDesc, Hatch);
}

// Slot refers to the missile's field: a part already there is kept and merely set up again, and a
// failed spawn leaves it null. The base is set before the relative location, which is measured
// from it.
void AECruiseMissile::PlacePart(AEGameplayObject*& Slot, UClass* Class, const FDevicePart& Desc, AActor* Base)
{
	if (!Slot && Level) Slot = Cast<AEGameplayObject>(Level->SpawnActor(Class, NAME_None, Location, Rotation, nullptr, 1));
	if (!Slot) return;
	Slot->SetOwner(this);
	Slot->SetCollisionSize(PartCollisionSize, PartCollisionSize);
	Slot->ActorFlags3 &= ~PartNoCollisionBitC;
	Slot->SetStaticMesh(Desc.Mesh);
	if (Base) Slot->SetBase(Base, FVector(0.f, 0.f, 1.f));
	Slot->SetRelativeLocation(Desc.RelativeLocation);
	Slot->SetRelativeRotation(FRotator(0, 0, 0));
	Slot->DamageFlags &= ~GDF_Destructible;
}

void AECruiseMissile::PostBeginPlay()
{
	AEGameplayObject::PostBeginPlay();
	UClass* UseClass = appLoadClass(AEMissileInteraction::StaticClass(), nullptr, TEXT("TesseraGameplay.EMissileInteraction"), nullptr, LOAD_QuietMissing);
	RequiredChoice1 = DrawChoice();
	RequiredChoice2 = DrawChoice();
	// The search keeps a missile that is already a target from being entered twice.
	if (Keypad && Keypad->Targets.FindItemIndex(this) == INDEX_NONE) Keypad->Targets.AddItem(this);
	SpawnInteraction(Interaction1, 0, UseClass);
	SpawnInteraction(Interaction2, 1, UseClass);
	SetMissileState(MISSILE_Closed);
}

void AECruiseMissile::SpawnInteraction(AEMissileInteraction*& Slot, INT Side, UClass* Class)
{
	if (!Slot && Level)
		Slot = Cast<AEMissileInteraction>(Level->SpawnActor(Class ? Class : AEMissileInteraction::StaticClass(), NAME_None, Location, Rotation, nullptr, 1));
	if (!Slot) return;
	// Collision stays off until SetMissileState reaches Open.
	Slot->SetCollision(0);
	Slot->SetCollisionSize(InteractionRadius, Slot->CollisionHeight);
	Slot->Missile = this;
	Slot->SetOwner(this);
	Slot->SetBase(this, FVector(0.f, 0.f, 1.f));
	Slot->SetRelativeLocation(FVector(0.f, 0.f, 0.f));
	Slot->SetRelativeRotation(FRotator(0, Side ? QuarterTurn : -QuarterTurn, 0));
	// The old bit is cleared first, so a reused interaction cannot keep the wrong side. InitHead
	// reads this bit to learn which side its head is on.
	Slot->MissileFlags = (Slot->MissileFlags & ~MIF_MirroredSide) | (Side ? static_cast<DWORD>(MIF_MirroredSide) : 0u);
}

void AECruiseMissile::ProcessBump(AActor* Other)
{
	UAudioSubsystem* Audio = GTheEngine ? GTheEngine->Audio : nullptr;
	// Repeated bumps do not stack the sound: a new one starts after the last has ended. The base
	// class hears of every bump regardless.
	if (Audio && BumpSound && !Audio->IsPlaying(this, BumpSound)) appActorPlaySound(this, BumpSound, 0);
	AEGameplayObject::ProcessBump(Other);
}

void AECruiseMissile::OnDestroyActor()
{
	AEGameplayObject::OnDestroyActor();
	// The interactions are the level's to clear.
	AActor* Parts[] = {Keypad, Hatch, Payload};
	for (AActor* Part : Parts)
		if (Part && Level && !Part->IsPendingDelete()) Level->DestroyActor(Part);
	// The slots are cleared so that nothing here can reach a destroyed part later.
	Keypad = nullptr;
	Hatch = Payload = nullptr;
}

static void intAECruiseMissileexecSetMissileState(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// The argument is read off the script stack before Self is checked, so the stack is consumed
	// even when Self is no missile.
	P_GET(BYTE, State)
	P_FINISH
	if (AECruiseMissile* Missile = GameplayNativeSelf<AECruiseMissile>(Self, Stack)) Missile->SetMissileState(State);
}
IMPLEMENT_NATIVE_FUNCTION(intAECruiseMissileexecSetMissileState, 2010)

UBOOL AECruiseMissile::CollectVisibleMeshes(TArray<UStaticMesh*>& List, const FZoneMask& Mask)
{
	if (!AEGameplayObject::CollectVisibleMeshes(List, Mask)) return 0;
	appGatherResource(HatchDesc.Mesh, List);
	appGatherResource(PayloadDesc.Mesh, List);
	return 1;
}
