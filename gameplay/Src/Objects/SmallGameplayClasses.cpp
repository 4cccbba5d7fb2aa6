/*
 * Holds the behaviour of several small level objects that share little but their registration. A
 * power box passes its state on to a list of objects, a listener frees held objects on a strong
 * enough impulse, furniture sends a pattern label, a chain of puddles spreads damage, and a
 * scaling actor grows or shrinks over time. The static constructors publish fields by name and
 * offset, and the functions at the end let script call the methods by number.
 */
#include "gameplay/Objects/SmallGameplayClasses.h"

#include "core/Object/NativeMembers.h"
#include "../GameplayNatives.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/Script/CoreNatives.h"
#include "engine/Level/Level.h"
#include "engine/Level/Pawn.h"
#include "gameplay/Rules/TesseraLevelInfo.h"
#include "game/Pawns/EPawn.h"
#include "game/Volumes/TakeDamageEvent.h"

#include <algorithm>
#include <vector>

IMPLEMENT_CLASS(AEAlarmPanelObject)
IMPLEMENT_CLASS(AEAccessory)
IMPLEMENT_CLASS(AEHat)
IMPLEMENT_CLASS(AEPowerBox)
IMPLEMENT_CLASS(AEGOListener)
IMPLEMENT_CLASS(AEVolumeTrigger)
IMPLEMENT_CLASS(AEHelpNote)
IMPLEMENT_CLASS(AEFurniture)
IMPLEMENT_CLASS(AEPuddle)
IMPLEMENT_CLASS(AEScalingActor)

namespace
{
	const UBOOL GSmallClassesInstalled = appInstallStaticClassAccessor(TEXT("AEAlarmPanelObject"), &AEAlarmPanelObject::StaticClass) &&
		appInstallStaticClassAccessor(TEXT("AEAccessory"), &AEAccessory::StaticClass) &&
		appInstallStaticClassAccessor(TEXT("AEHat"), &AEHat::StaticClass) &&
		appInstallStaticClassAccessor(TEXT("AEPowerBox"), &AEPowerBox::StaticClass) &&
		appInstallStaticClassAccessor(TEXT("AEGOListener"), &AEGOListener::StaticClass) &&
		appInstallStaticClassAccessor(TEXT("AEVolumeTrigger"), &AEVolumeTrigger::StaticClass) &&
		appInstallStaticClassAccessor(TEXT("AEHelpNote"), &AEHelpNote::StaticClass) &&
		appInstallStaticClassAccessor(TEXT("AEFurniture"), &AEFurniture::StaticClass) &&
		appInstallStaticClassAccessor(TEXT("AEPuddle"), &AEPuddle::StaticClass) &&
		appInstallStaticClassAccessor(TEXT("AEScalingActor"), &AEScalingActor::StaticClass);
}

// Gives name and offset from one identifier, so the registered name follows the field's name in
// the code.
#define SMALL_MEMBER(Member) TEXT(#Member), CPP_PROPERTY_OFFSET(Member)

void AEAccessory::AttachToPawn(APawn* Pawn, const FPawnAttachment& Info)
{
	AEGameplayObject::AttachToPawn(Pawn, Info);
	AccessoryAttachKind = Info.Kind;
}

void AEPowerBox::StaticConstructor()
{
	const FNativeMember Members[] = {
		{SMALL_MEMBER(PoweredObjects), NMK_ObjectArray, 1, AEGameplayObject::StaticClass()},
		{SMALL_MEMBER(PowerBoxFlags), NMK_Int},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

void AEHat::StaticConstructor()
{
	const FNativeMember Members[] = {
		{SMALL_MEMBER(HatState), NMK_Byte},
		{SMALL_MEMBER(HatBounce), NMK_Float},
		{SMALL_MEMBER(HatSpin), NMK_Float},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

void AEGOListener::StaticConstructor()
{
	const FNativeMember Members[] = {
		{SMALL_MEMBER(ListenedObjects), NMK_ObjectArray, 1, AActor::StaticClass()},
		{SMALL_MEMBER(ReleaseMode), NMK_Byte},
		{SMALL_MEMBER(ReleaseThreshold), NMK_Float},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

void AEFurniture::StaticConstructor()
{
	const FNativeMember Members[] = {
		{SMALL_MEMBER(PatternName), NMK_Name},
		{SMALL_MEMBER(PatternLabel), NMK_Name},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

void AEPuddle::StaticConstructor()
{
	const FNativeMember Members[] = {
		{SMALL_MEMBER(PuddleActors), NMK_ObjectArray, 1, AActor::StaticClass()},
		{SMALL_MEMBER(NextPuddle), NMK_Object, 1, AEPuddle::StaticClass()},
		{SMALL_MEMBER(RenderScale255), NMK_Byte},
		{SMALL_MEMBER(RenderScale64), NMK_Byte},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

void AEScalingActor::StaticConstructor()
{
	const FNativeMember Members[] = {
		{SMALL_MEMBER(ScaleMode), NMK_Byte},
		{SMALL_MEMBER(GrowTime), NMK_Float},
		{SMALL_MEMBER(ShrinkTime), NMK_Float},
		{SMALL_MEMBER(ScaleOptions), NMK_Int},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

void AEPowerBox::PostBeginPlay()
{
	AEGameplayObject::PostBeginPlay();
	// Each listed object learns which box feeds it. An object in the lists of two boxes keeps the
	// one that began play last, and a box listing itself is skipped.
	for (INT i = 0; i < PoweredObjects.Num(); ++i)
		if (PoweredObjects(i) && PoweredObjects(i) != this) PoweredObjects(i)->PowerSource = this;
}

void AEPowerBox::SetPower(UBOOL bOn, INT Param)
{
	// The flag is set before the loop, and the state is asked again for each object, so a change
	// made by an answering script reaches the objects after it.
	SetBit(PowerBoxFlags, PBF_PowerOn, bOn);
	// Script answering the event may edit the list: bounds are read again each step.
	for (INT i = 0; i < PoweredObjects.Num(); ++i)
		if (PoweredObjects(i)) PoweredObjects(i)->eventSetPower(IsPowered(), Param);
}

// Frees the held objects once. An impulse that is too weak leaves the list intact for a later
// call, while a successful release empties it, so further calls find nothing to free.
void AEGOListener::ReleaseObjects(const FVector& Position, const FVector& Ignored, const FVector& Impulse)
{
	(void)Ignored;
	const FLOAT Strength = Impulse.Size();
	// The strength is cut to a whole number before the comparison: 99.9 counts as 99 and misses a
	// threshold of 100.
	if (static_cast<FLOAT>(static_cast<INT>(Strength)) < ReleaseThreshold) return;
	// Stays zero for modes other than the two below; the objects are then still made solid and
	// visible, but get no push.
	FVector Applied(0, 0, 0);
	if (ReleaseMode == GLR_AsGiven) Applied = Impulse;
	else if (ReleaseMode == GLR_Facing) Applied = Rotation.Vector() * Strength;
	for (INT i = 0; i < ListenedObjects.Num(); ++i)
	{
		AActor* A = ListenedObjects(i);
		if (!A) continue;
		// Collision comes on before the impulse, so the object is already solid when it is pushed.
		A->SetCollision(1);
		A->ApplyImpulse(0, 0, Applied, Position, 0, 0);
		A->ActorFlags3 &= ~AF3_Hidden;
	}
	ListenedObjects.Empty();
}

void AEFurniture::SendPatternEvent()
{
	// Both names are needed, and a level info of another class sends nothing.
	if (PatternName == NAME_None || PatternLabel == NAME_None) return;
	if (ATesseraLevelInfo* Info = Cast<ATesseraLevelInfo>(LevelInfo)) Info->SendPatternLabel(PatternName, PatternLabel, nullptr);
}

// Applies one hit to the whole chain of linked puddles, starting with this one. Damage of another
// kind is ignored. The parameters are filled once and shared by all victims.
void AEPuddle::DamagePool(INT Damage, APawn* DamageInstigator, const FVector& HitLocation, const FVector& HitNormal,
	const FVector& Momentum, BYTE DamageKind, INT Extra)
{
	if (DamageKind != PUDDLE_DAMAGE_KIND) return;
	FTakeDamageParms Parms;
	Parms.Damage = Damage;
	Parms.Instigator = DamageInstigator;
	Parms.HitLocation = HitLocation;
	Parms.HitNormal = HitNormal;
	Parms.Momentum = Momentum;
	Parms.DamageType = DamageKind;
	Parms.ExtraFlag = Extra;
	// A link back into the middle of the pool would never reach the start again: each puddle once.
	std::vector<AEPuddle*> Visited;
	for (AEPuddle* P = this; P; P = P->NextPuddle)
	{
		if (std::find(Visited.begin(), Visited.end(), P) != Visited.end()) break;
		Visited.push_back(P);
		// The victims first: a hit may change what the puddle touches.
		TArray<AActor*> Victims;
		// Of the touching actors only pawns that are not players are taken. The entries of
		// PuddleActors are added below without that test.
		for (INT i = 0; i < P->Touching.Num(); ++i)
		{
			AActor* A = P->Touching(i);
			if (A && A->IsPawnActor() && !A->IsPlayerPawn()) Victims.AddItem(A);
		}
		for (INT i = 0; i < P->PuddleActors.Num(); ++i)
			if (P->PuddleActors(i)) Victims.AddItem(P->PuddleActors(i));
		// An earlier hit in this loop may have destroyed a later victim, so each is checked just
		// before its turn.
		for (INT i = 0; i < Victims.Num(); ++i)
			if (!Victims(i)->IsPendingDelete()) appRaiseTakeDamage(Victims(i), Parms);
	}
}

// Without a level there is nobody to remove the actor, so it is only marked as pending, which also
// stops Tick from scaling it.
void AEScalingActor::Vanish()
{
	if (Level) Level->DestroyActor(this);
	else ActorFlags1 |= AF1_PendingDestroy;
}

// Sets the starting scale for the mode: growing begins at 0, shrinking at 1. A time of zero or
// less skips the animation, going straight to the final scale and idle, or to destruction if that
// option is set. Other modes are only stored.
void AEScalingActor::SetScaleMode(BYTE Mode)
{
	ScaleMode = Mode;
	if (Mode == SM_Growing)
	{
		if (GrowTime > 0.f) SetDrawScale(0.f);
		else
		{
			SetDrawScale(1.f);
			ScaleMode = SM_Idle;
		}
	}
	else if (Mode == SM_Shrinking)
	{
		if (ShrinkTime > 0.f) SetDrawScale(1.f);
		else if (ScaleOptions & SO_DestroyWhenShrunk) Vanish();
		else
		{
			SetDrawScale(0.f);
			ScaleMode = SM_Idle;
		}
	}
}

void AEScalingActor::PostBeginPlay()
{
	AActor::PostBeginPlay();
	// Passing the stored mode through the setter gives an actor placed as growing or shrinking its
	// proper starting scale.
	SetScaleMode(ScaleMode);
}

// Changes the scale by the share of the total time that has passed: with a GrowTime of 2, a step
// of 0.5 seconds adds 0.25, so four such steps complete it. The base class's answer is returned
// whatever the scaling does.
UBOOL AEScalingActor::Tick(FLOAT DeltaSeconds, INT TickType)
{
	const UBOOL bTicked = AActor::Tick(DeltaSeconds, TickType);
	if (ScaleMode == SM_Idle || IsPendingDelete()) return bTicked;
	FLOAT S = DrawScale;
	if (ScaleMode == SM_Growing)
	{
		// The time is tested again because it may have changed since the mode was set; zero would
		// otherwise be a divisor.
		S = GrowTime > 0.f ? DrawScale + DeltaSeconds / GrowTime : 1.f;
		// Going idle only stores the mode. The final scale is still written at the end, clamped to
		// 1.
		if (S >= 1.f) SetScaleMode(SM_Idle);
	}
	else if (ScaleMode == SM_Shrinking)
	{
		S = ShrinkTime > 0.f ? DrawScale - DeltaSeconds / ShrinkTime : 0.f;
		if (S <= 0.f)
		{
			if (ScaleOptions & SO_DestroyWhenShrunk)
			{
				// Leaves at once, so no scale is set on an actor that has just been destroyed.
				Vanish();
				return bTicked;
			}
			SetScaleMode(SM_Idle);
		}
	}
	SetDrawScale(S < 0.f ? 0.f : (S > 1.f ? 1.f : S));
	return bTicked;
}

static void intAEScalingActorexecSetScaleMode(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(BYTE, Mode)
	P_FINISH
	if (AEScalingActor* A = GameplayNativeSelf<AEScalingActor>(Self, Stack)) A->SetScaleMode(Mode);
}
// Script bytecode calls natives by number, so this must stay equal to the number the scripts were
// built with.
IMPLEMENT_NATIVE_FUNCTION(intAEScalingActorexecSetScaleMode, 1077)

static void intAEGOListenerexecReleaseObjects(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(FVector, Position)
	P_GET(FVector, Ignored)
	P_GET(FVector, Impulse)
	P_FINISH
	if (AEGOListener* L = GameplayNativeSelf<AEGOListener>(Self, Stack)) L->ReleaseObjects(Position, Ignored, Impulse);
}
IMPLEMENT_NATIVE_FUNCTION(intAEGOListenerexecReleaseObjects, 1270)

static void intAEPowerBoxexecSetPower(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// Script hands the switch over as an INT, and the call below reduces any nonzero value to 1.
	P_GET(INT, bOn)
	P_GET(INT, Param)
	P_FINISH
	if (AEPowerBox* B = GameplayNativeSelf<AEPowerBox>(Self, Stack)) B->SetPower(bOn != 0, Param);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPowerBoxexecSetPower, 2070)

static void intAEPuddleexecDamagePool(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// The reads must follow the order and types of the script's parameters, since each one takes
	// the next value from the stream. The instigator arrives as a plain object, and one that is
	// not a pawn becomes null.
	P_GET(INT, Damage)
	P_GET(UObject*, DamageInstigator)
	P_GET(FVector, HitLocation)
	P_GET(FVector, HitNormal)
	P_GET(FVector, Momentum)
	P_GET(BYTE, DamageKind)
	P_GET(INT, Extra)
	P_FINISH
	if (AEPuddle* P = GameplayNativeSelf<AEPuddle>(Self, Stack))
		P->DamagePool(Damage, Cast<APawn>(DamageInstigator), HitLocation, HitNormal, Momentum, DamageKind, Extra);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPuddleexecDamagePool, 2200)

static void intAEFurnitureexecSendPatternEvent(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	if (AEFurniture* F = GameplayNativeSelf<AEFurniture>(Self, Stack)) F->SendPatternEvent();
}
IMPLEMENT_NATIVE_FUNCTION(intAEFurnitureexecSendPatternEvent, 3463)
