// What a character carries on its bones (tools, a briefcase, tasers, guns, a
// flashlight), the fires that burn on five regions of its body, and the
// navigation points near it.
#include "game/Pawns/EPawn.h"

#include "core/Base/CharFunctions.h"
#include "core/Math/MathFunctions.h"
#include "core/Object/ScriptMembers.h"
#include "core/Object/UnPropertyKinds.h"
#include "engine/Game/GameFlow.h"
#include "engine/Game/GameFlowEngine.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/NavigationPoint.h"

#include <algorithm>
#include <vector>

namespace
{
	// PropBitA is tested through HasFlag1 and PropBitB through HasFlag2: they belong to different
	// flag words and cannot be swapped or merged into one mask.
	constexpr DWORD PropBitA = 0x8000000;
	constexpr DWORD PropBitB = 0x8000;
	constexpr DWORD DroppedBitA = 0x80000000;
	constexpr DWORD AmbientDamageSourceBit = 0x10;
	constexpr FLOAT NavPointReach = 1600.f;
	constexpr INT NavPointCandidates = 32;

	// The tools an NPC lets go of when it is struck or stops working.
	const TCHAR* const ToolBones[] = {TEXT("TazerLBone"), TEXT("TazerRBone"), TEXT("CellBone"), TEXT("BugDetectorBone"),
		TEXT("Tag_Flashlight_NPC"), TEXT("Tag_Screwdriver_NPC"), TEXT("Tag_Drill_NPC"), TEXT("Tag_BlowTorch_NPC")};

	// The bones a fire burns at, by region and side (left, right, centre).
	const TCHAR* const AmbientBones[5][3] = {
		{TEXT("B L Forearm"), TEXT("B R Forearm"), TEXT("B Spine1")},
		{TEXT("B L Upperarm"), TEXT("B R Upperarm"), TEXT("B R Forearm")},
		{TEXT("B Spine1"), TEXT("B Spine1"), TEXT("B L Forearm")},
		{TEXT("B L Thigh"), TEXT("B R Thigh"), TEXT("B L Calf")},
		{TEXT("B L Calf"), TEXT("B R Calf"), TEXT("B R Calf")},
	};

	// The search climbs from the actor's own class to its ancestors and compares names without
	// regard to case, so an instance of a derived class counts too. A null actor gives 0.
	UBOOL IsOfScriptClass(const AActor* Actor, const TCHAR* ClassName)
	{
		for (UClass* C = Actor ? Actor->GetClass() : nullptr; C; C = C->GetSuperClass())
			if (appStricmp(C->GetName(), ClassName) == 0) return 1;
		return 0;
	}

	UBOOL IsWeapon(const AActor* Actor) { return IsOfScriptClass(Actor, TEXT("EWeapon")); }

	UBOOL IsToolBone(FName Bone, UBOOL bWithBriefcase)
	{
		// A prop with no bone name counts as a tool, so DropAttachedTools lets go of it as well.
		if (Bone == FName(NAME_None)) return 1;
		for (const TCHAR* Name : ToolBones)
			if (Bone == FName(Name)) return 1;
		return bWithBriefcase && Bone == FName(TEXT("Briefcase"));
	}

	void RaiseTakeHit(AActor* Prop) { Prop->RaiseEvent(FName(TEXT("TakeHit")), nullptr); }

	void RaiseAmbientDamage(AActor* Target, INT A, INT B)
	{
		// The event receives its parameters as one raw block, so the order and types of these
		// fields must match what the script event declares.
		struct { INT A; INT B; } Parms{A, B};
		Target->RaiseEvent(FName(TEXT("AddAmbientDamage")), &Parms);
	}

	// An effect whose run is over: destroyed, or hidden by its own end.
	UBOOL IsFinished(const AActor* Effect) { return !Effect || Effect->IsPendingDestroy() || Effect->HasFlag3(AF3_Hidden); }

	UBOOL FlashLightLockStep()
	{
		FGameFlowEngine* Engine = GEngineGameFlow ? GEngineGameFlow->GetEngine() : nullptr;
		return Engine && Engine->IsLockStepSessionRunning();
	}

	UClass* ClassMember(UObject* Owner, const TCHAR* Name)
	{
		UObject* const* Slot = appScriptMemberSlot<UObject*>(Owner, Name, UClassProperty::StaticClass());
		return Slot ? Cast<UClass>(*Slot) : nullptr;
	}
}

UBOOL AEPawn::IsProp(const AActor* Actor)
{
	return Actor && Actor->HasFlag2(PropBitB) && Actor->HasFlag1(PropBitA);
}

void AEPawn::DropAttachedTools(UBOOL bWithBriefcase)
{
	// A detach that fails to take the prop off the list must not walk it forever.
	const INT Start = Attached.Num();
	// The index moves on only past an entry that stays. After a successful detach another entry
	// may stand at the same index, so that index is looked at again; with three tools, all three
	// can be dropped while i remains 0.
	INT i = 0;
	for (INT Steps = 0; Steps < Start && i < Attached.Num(); ++Steps)
	{
		AActor* Prop = Attached(i);
		// A weapon is left in place here even when it hangs from a tool bone; DropBoneProps is the
		// method that drops weapons.
		if (!IsProp(Prop) || IsWeapon(Prop) || !IsToolBone(Prop->AttachBoneName, bWithBriefcase))
		{
			++i;
			continue;
		}
		const INT Before = Attached.Num();
		DetachFromBone(Prop);
		RaiseTakeHit(Prop);
		if (Attached.Num() >= Before) ++i;
	}
}

void AEPawn::DropProp(AActor* Prop)
{
	if (!Prop) return;
	DetachFromBone(Prop);
	// The bit is set before TakeHit is raised, so the prop's handler already finds it.
	// DropAttachedTools raises the same event without setting this bit.
	Prop->ActorFlags1 |= DroppedBitA;
	RaiseTakeHit(Prop);
}

void AEPawn::DropBoneProps()
{
	// Dropping changes the list: the bone props are gathered first.
	TArray<AActor*> Props;
	for (INT i = 0; i < Attached.Num(); ++i)
		if (IsProp(Attached(i)) && Attached(i)->AttachBoneIndex != INDEX_NONE) Props.AddItem(Attached(i));
	for (INT i = 0; i < Props.Num(); ++i)
	{
		AActor* Prop = Props(i);
		DropProp(Prop);
		// Only weapons go further: they enter their dying state, and HandItem is cleared if it
		// names this one, so the hand no longer refers to a dropped weapon.
		if (!IsWeapon(Prop)) continue;
		Prop->GotoState(FName(TEXT("s_Dying")));
		if (HandItem == Prop) HandItem = nullptr;
	}
}

AActor* AEPawn::FindPropByBone(FName Bone)
{
	for (INT i = 0; i < Attached.Num(); ++i)
		if (IsProp(Attached(i)) && Attached(i)->AttachBoneName == Bone) return Attached(i);
	return nullptr;
}

AActor* AEPawn::FindPropByAttachValue(INT Value)
{
	for (INT i = 0; i < Attached.Num(); ++i)
	{
		AActor* A = Attached(i);
		// Only PropBitB is required, unlike in IsProp, so this search can also return an actor
		// that IsProp turns down. The first match in list order wins.
		if (A && A->HasFlag2(PropBitB) && A->AttachBoneIndex != INDEX_NONE && A->AttachBoneFlag == Value) return A;
	}
	return nullptr;
}

// The flashlight is made on the first call that turns it on. Later calls reuse it and change only
// its hidden bit; turning it off before it exists does nothing.
void AEPawn::SetFlashLight(UBOOL bOn)
{
	// Lock-step peers would each make their own: none is made then.
	if (!FlashLight && bOn && Level && !FlashLightLockStep())
	{
		UClass* Class = ClassMember(this, TEXT("FlashLightClass"));
		AActor* Spawned = Class ? Level->SpawnActor(Class, NAME_None, Location, Rotation, nullptr, 1, 0, this) : nullptr;
		// The class comes from a script member, so the spawned actor is checked by name. One of
		// another kind is destroyed and FlashLight stays null, which lets the next call try again.
		if (Spawned && IsOfScriptClass(Spawned, TEXT("EFlashLight")))
		{
			FlashLight = Spawned;
			AttachToBone(Spawned, FName(TEXT("FlashLight")), INDEX_NONE, 0, 0.f, 0.f, 0.f, FVector(0, 0, 0), FVector(0, 0, 0));
		}
		else if (Spawned)
			Level->DestroyActor(Spawned);
	}
	if (!FlashLight) return;
	if (bOn) FlashLight->ActorFlags3 &= ~static_cast<DWORD>(AF3_Hidden);
	else FlashLight->ActorFlags3 |= AF3_Hidden;
}

// Switching on also creates and shows the flashlight. Switching off only puts out its light: the
// actor stays visible until SetFlashLight(0) hides it.
void AEPawn::SwitchFlashLight(UBOOL bOn)
{
	if (bOn) SetFlashLight(1);
	if (FlashLight) FlashLight->SetCarriedLightOn(bOn);
}

// Brings one region's effect in line with its State: 0 means no fire, and 1 to 3 choose the left,
// right or centre column of AmbientBones. Callers set State first.
void AEPawn::UpdateAmbientEffect(INT Region)
{
	if (Region < 0 || Region >= 5) return;
	FPawnAmbientEffect& E = AmbientEffects[Region];
	if (E.State == 0)
	{
		if (E.Effect && Level) Level->DestroyActor(E.Effect);
		E.Effect = nullptr;
		// This is the counterpart of the 4 raised below for a region without an effect.
		// ClearAmbientEffects passes over regions already at state 0, so it does not take the
		// amount back twice.
		RaiseAmbientDamage(this, 0, -4);
		return;
	}
	// A region whose effect has merely finished gets a new one without another 4, because its
	// share was raised before.
	if (!E.Effect)
		RaiseAmbientDamage(this, 0, 4);
	else if (IsFinished(E.Effect))
	{
		if (Level) Level->DestroyActor(E.Effect);
		E.Effect = nullptr;
	}
	if (!E.Effect && Level)
		if (UClass* Class = ClassMember(LevelInfo, TEXT("AmbientEffectClass")))
			E.Effect = Level->SpawnActor(Class, NAME_None, FVector(0, 0, 0), FRotator(0, 0, 0));
	// A State above 3 has no column in AmbientBones, so the method must leave before using it as
	// an index.
	if (!E.Effect || E.State > 3) return;
	const TCHAR* Bone = AmbientBones[Region][E.State - 1];
	// The chest fire of the forearms' region sits on either spine bone.
	if (Region == 0 && E.State == 3 && appFrand() < 0.5f) Bone = TEXT("B Spine");
	// The attachment is repeated for an effect that is still running, so a changed side moves the
	// fire to its new bone.
	AttachToBone(E.Effect, FName(Bone), INDEX_NONE, 0, 0.f, 0.f, 0.f, FVector(0, 0, 0), FVector(0, 0, 0));
}

void AEPawn::IgniteAmbientEffects(const FVector& Direction, BYTE Class)
{
	if (Class != 3 || (PawnFlagsB & PAFB_AmbientImmune)) return;
	const FVector D = Direction.SafeNormal();
	const FVector F = Rotation.Vector().SafeNormal();
	// S is the cross product of the two directions in the ground plane. Facing +X with a hit
	// travelling along +Y gives 0 * 0 - 1 * 1 = -1, so the left side burns; a hit along the facing
	// gives 0 and picks the centre.
	const FLOAT S = D.X * F.Y - D.Y * F.X;
	const BYTE Side = S < -0.5f ? 1 : S > 0.5f ? 2 : 3;
	for (INT Region = 0; Region < 5; ++Region)
	{
		FPawnAmbientEffect& E = AmbientEffects[Region];
		// A region not yet burning always catches fire. One already burning is changed to the new
		// side only about half the time.
		if (E.State != 0 && appFrand() <= 0.5f) continue;
		E.State = Side;
		UpdateAmbientEffect(Region);
	}
	AmbientEffectTimer = 5.f + 10.f * appFrand();
}

// The first Count burning regions go out for certain, and later ones by chance. With Count 1,
// Probability 0.3 and regions 0, 2 and 4 burning, region 0 goes out and region 2 draws; a draw of
// 0.3 or less puts it out and region 4 with it, without another draw.
void AEPawn::ClearAmbientEffects(FLOAT Probability, INT Count)
{
	const UBOOL bAll = Count == -1 || Count == 5;
	INT Left = Count == -1 ? 5 : Count;
	UBOOL bSweep = 0;
	for (INT Region = 0; Region < 5; ++Region)
	{
		FPawnAmbientEffect& E = AmbientEffects[Region];
		if (E.State == 0) continue;
		if (Left > 0)
			--Left;
		else if (!bSweep && Probability < appFrand())
			continue;
		else
			bSweep = 1;
		E.State = 0;
		UpdateAmbientEffect(Region);
	}
	if (Probability >= 1.f || bAll) AmbientEffectTimer = 0.f;
	if (HasAmbientEffect()) return;
	for (INT i = 0; i < Touching.Num(); ++i)
		if (Touching(i) && Touching(i)->HasFlag2(AmbientDamageSourceBit)) RaiseAmbientDamage(Touching(i), 0, -4);
}

// The answer rests on live effects and not on State, so a region whose effect has finished or
// never spawned does not count. OutRegion receives the lowest such region and is left untouched
// when there is none.
UBOOL AEPawn::HasAmbientEffect(INT* OutRegion)
{
	for (INT Region = 0; Region < 5; ++Region)
	{
		if (AmbientEffects[Region].Effect && !IsFinished(AmbientEffects[Region].Effect))
		{
			if (OutRegion) *OutRegion = Region;
			return 1;
		}
	}
	return 0;
}

ANavigationPoint* AEPawn::FindNavPointNear(const FVector& Point)
{
	if (!LevelInfo) return nullptr;
	struct FNear
	{
		FLOAT DistSq;
		ANavigationPoint* Nav;
	};
	std::vector<FNear> Near;
	for (ANavigationPoint* Nav = LevelInfo->FirstNavPoint; Nav; Nav = Nav->NextNavPoint)
	{
		const FLOAT DistSq = (Nav->Location - Point).SizeSquared();
		if (DistSq <= NavPointReach * NavPointReach) Near.push_back({DistSq, Nav});
	}
	// Nearest first; equal distances keep the level's own order.
	std::stable_sort(Near.begin(), Near.end(), [](const FNear& A, const FNear& B) { return A.DistSq < B.DistSq; });
	// The cut limits how many reachability tests one search can cost. A reachable point beyond the
	// nearest 32 is therefore not found.
	if (Near.size() > static_cast<size_t>(NavPointCandidates)) Near.resize(NavPointCandidates);
	for (const FNear& N : Near)
		if (!Level || ActorReachable(N.Nav)) return N.Nav;
	return nullptr;
}

ANavigationPoint* AEPawn::FindNearestNavPoint()
{
	// A known anchor is returned without checking its distance, so it must be cleared before a new
	// search can happen. A failed search leaves it null, and the next call searches again.
	if (Anchor) return Anchor;
	Anchor = FindNavPointNear(Location);
	return Anchor;
}
