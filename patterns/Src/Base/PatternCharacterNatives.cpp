// The pattern natives that act on one character in the scene: putting it
// somewhere, seating an actor at one of its bones, making it aware of an
// actor, changing the mesh mask it walks, and the level's alarm.
#include "patterns/Base/EPattern.h"

#include "ai/Controller/EAIController.h"
#include "ai/Manager/EAIManager.h"
#include "ai/NavMesh/NavMesh.h"
#include "ai/NavMesh/NavMeshRecords.h"
#include "ai/Perception/NpcKnowledge.h"
#include "core/Object/NativeRegistry.h"
#include "core/Script/CoreNatives.h"
#include "engine/Level/AIZone.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/Controller.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/PlayerController.h"
#include "game/Pawns/EAIPawn.h"
#include "game/Pawns/EPawn.h"

namespace
{
	// Word A of an actor: the actor can be known by an NPC.
	constexpr DWORD KnowableActorBit = 0x10;
	// Word B of an actor: a gameplay object, which hears "TakeHit" when it leaves a bone.
	constexpr DWORD GameplayObjectBit = 0x8000;
	// The event code that hands a controller its new mesh mask.
	constexpr BYTE CodeNavMaskChange = 179;
	// The upper body's animation channel.
	constexpr INT UpperBodyChannel = 18;

	// Finds the pattern a native acts on: the Self it was handed, or the frame's object when Self
	// is null. An object of another class casts to null, so each wrapper tests the result, and
	// does so after P_FINISH, when the operands have already been taken from the script's code.
	AEPattern* CharacterSelf(UObject* Self, FScriptFrame& Stack)
	{
		return Cast<AEPattern>(Self ? Self : Stack.Object);
	}
}

// Moves the pawn of character Index to the actor tagged Tag and gives it that actor's rotation.
// Nothing changes when the character, its pawn or the actor is missing, or when the character is
// culled. The cull bits are settled last, because the pawn's dormancy is derived from them.
void AEPattern::PlaceCharacter(INT Index, FName Tag, UBOOL bSetCull, UBOOL bCullBit, FName LookTag)
{
	AController* C = GetCharacter(Index);
	APawn* P = C ? C->Pawn : nullptr;
	AActor* A = P && !IsCharacterCulled(C) ? FindActorByTag(Tag) : nullptr;
	if (!A) return;
	AEAIController* Npc = Cast<AEAIController>(C);
	// The reset goes to the character's own pattern, not to the one running this call. A player,
	// or an NPC whose Pattern is of another class, has nothing to reset here and is only moved.
	if (AEPattern* Theirs = Npc ? dynamic_cast<AEPattern*>(Npc->Pattern) : nullptr)
	{
		// The character starts over where it is put.
		Theirs->StopBehavior();
		Theirs->ClearCharacterGoals(1, 1, NAME_None, 0, 1410065408);
		Theirs->GotoState(FName(TEXT("s_Default")), 0);
	}
	AEPawn* Body = Cast<AEPawn>(P);
	// The marker hears this before SetLocation, while the pawn still stands at its old place.
	if (Body && Body->LocationMarker) Body->LocationMarker->RaiseEvent(FName(TEXT("ClearLocation")));
	P->SetLocation(A->Location);
	// The controller remembers the mesh triangle under its pawn, and after the jump that index
	// belongs to the old place. The containing triangle is searched first, then the nearest one. A
	// pawn placed with bSetCull skips both searches.
	if (Npc && Npc->NavMesh && !bSetCull)
	{
		INT Triangle = -1;
		FVector Dropped;
		if (!Npc->NavMesh->FindTriangle(Npc->GetNavMeshBaseName(), P->Location, Triangle, Dropped, Npc->PawnTriangle, 1, 0, NAV_EXCLUDE_USUAL) || Triangle < 0)
			if (!Npc->NavMesh->FindNearestTriangle(Npc->GetNavMeshBaseName(), P->Location, Triangle, nullptr, NAV_EXCLUDE_USUAL, -1, 0, 0)) Triangle = -1;
		// When both searches fail, Triangle is -1 and the former index stays, so PawnTriangle is
		// not overwritten with a negative value.
		if (Triangle >= 0) Npc->PawnTriangle = Triangle;
	}
	P->SetRotation(A->Rotation);
	if (AActor* Look = LookTag != NAME_None ? FindActorByTag(LookTag) : nullptr)
		if (Body) Body->LookAtPoint(Look->Location);
	if (!Body) return;
	// Both values of bCullBit leave PCF_CullWhenUnseen set; bCullBit decides PCF_NotCountedCulled
	// alone. So (1, 1) sets both bits, while (1, 0) sets the first and clears the second.
	if (bSetCull)
		Body->CullFlags = (bCullBit ? (Body->CullFlags | PCF_NotCountedCulled) : (Body->CullFlags & ~DWORD(PCF_NotCountedCulled))) | PCF_CullWhenUnseen;
	else
	{
		Body->CullFlags &= ~DWORD(PCF_NotCountedCulled);
		if (!C) Body->CullFlags |= PCF_CullWhenUnseen;
	}
	Body->SetDormant((Body->CullFlags & PCF_CullWhenUnseen) != 0);
}

static void intAEPatternexecPlaceCharacter(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// Operands come out of the script's code in the order the script wrote them, and P_FINISH
	// steps past their end marker. Reordering these lines, or leaving before P_FINISH, would make
	// the interpreter read the rest of the script from the wrong place.
	P_GET(INT, Index)
	P_GET(FName, Tag)
	P_GET(UBOOL, bSetCull)
	P_GET(UBOOL, bCullBit)
	P_GET_OPT(FName, LookTag, NAME_None)
	P_FINISH
	if (AEPattern* P = CharacterSelf(Self, Stack)) P->PlaceCharacter(Index, Tag, bSetCull, bCullBit, LookTag);
}
// Compiled script reaches a native by this number, so it has to match the number in the script's
// declaration and stay unique among the natives.
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecPlaceCharacter, 2265)

void AEPattern::SetCharacterNavMask(INT Index, FName Tag, FName Mask, FName EventTag)
{
	AEAIController* C = GetNpcCharacter(Index);
	AEPawn* Body = C ? Cast<AEPawn>(C->Pawn) : nullptr;
	if (!Body || Body->IsCulled()) return;
	AActor* A = FindActorByTag(Tag);
	if (!A) return;
	// The actor and mask are stored even when the mask is already the controller's mesh name; the
	// test below skips only the event and the mesh change.
	Body->NavMaskActor = A;
	Body->NavMaskName = Mask;
	// With the mesh unchanged no event is sent, so NavMeshBase has to be left alone: nothing would
	// follow to replace it.
	if (Mask == C->GetNavMeshBaseName()) return;
	// The mesh the controller walked is no longer its own; the manager hands it the new one.
	C->NavMeshBase = nullptr;
	// This is the controller's own record, reused. Only Code, Tag and Other are written, and the
	// other fields keep what the last event left there.
	FAIEvent& Record = C->EventRecord;
	Record.Code = CodeNavMaskChange;
	// The mask travels as its index in the name table, because the event carries a number here.
	Record.Tag = Mask.GetIndex();
	Record.Other = EventTag != NAME_None ? FindActorByTag(EventTag) : nullptr;
	if (C->AIManager) C->AIManager->SendAIEvent(C, Record);
}

static void intAEPatternexecSetCharacterNavMask(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(INT, Index)
	P_GET(FName, Tag)
	P_GET(FName, Mask)
	P_GET_OPT(FName, EventTag, NAME_None)
	P_FINISH
	if (AEPattern* P = CharacterSelf(Self, Stack)) P->SetCharacterNavMask(Index, Tag, Mask, EventTag);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecSetCharacterNavMask, 2269)

UBOOL AEPattern::RaiseZoneAlarm(FName Tag)
{
	// Lifts the level's alarm to its maximum through one zone and returns 1 only if this call did
	// it. A level already at the maximum returns 0, so a repeated call does not activate the zone
	// again.
	ALevelInfo* Info = LevelInfo;
	if (!Info || Info->AlarmLevel >= AEAIZone::MaxAlarmLevel) return 0;
	AEAIZone* Zone = nullptr;
	// A given tag that finds no zone ends the call; the level's first zone is the choice only when
	// no tag was given.
	if (Tag != NAME_None) Zone = Cast<AEAIZone>(FindActorByTag(Tag));
	else if (Info->AIZones.Num()) Zone = Info->AIZones(0);
	// The zone is checked before AlarmLevel is written, so a failed call leaves the level as it
	// was.
	if (!Zone) return 0;
	Info->AlarmLevel = AEAIZone::MaxAlarmLevel;
	FVector PlayerAt(0.f, 0.f, 0.f);
	for (AController* C = Info->FirstController; C; C = C->NextController)
		if (Cast<APlayerController>(C))
		{
			// Only the first player controller in the list is asked. If it has no pawn, the zone
			// is activated with the origin (0, 0, 0).
			if (C->Pawn) PlayerAt = C->Pawn->Location;
			break;
		}
	Zone->Activate(0, 0, PlayerAt, 1, nullptr);
	Info->NotifyPlayers(8, nullptr);
	return 1;
}

static void intAEPatternexecRaiseZoneAlarm(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET_OPT(FName, Tag, NAME_None)
	P_FINISH
	if (AEPattern* P = CharacterSelf(Self, Stack)) P->RaiseZoneAlarm(Tag);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecRaiseZoneAlarm, 2274)

void AEPattern::AttachToCharacter(INT Index, FName Tag, FName Bone, UBOOL bDetach)
{
	AController* C = GetCharacter(Index);
	if (IsCharacterCulled(C)) return;
	APawn* P = C ? C->Pawn : nullptr;
	AActor* A = P ? FindActorByTag(Tag) : nullptr;
	// A tag that names the character itself would seat the pawn at its own bone.
	if (!A || A == P) return;
	// Detaching needs no bone name: the tagged actor is enough, and Bone is ignored on this path.
	if (bDetach)
	{
		P->DetachFromBone(A);
		if (A->HasFlag2(GameplayObjectBit)) A->RaiseEvent(FName(TEXT("TakeHit")));
		return;
	}
	A->SetPhysics(0);
	P->AttachToBone(A, Bone, INDEX_NONE, 0, 0.f, 0.f, 0.f, FVector(0, 0, 0), FVector(0, 0, 0));
	// The offsets are cleared after attaching, because they are measured from the base the actor
	// has just been given. Zero puts it exactly on the bone.
	A->SetRelativeLocation(FVector(0, 0, 0));
	A->SetRelativeRotation(FRotator(0, 0, 0));
}

static void intAEPatternexecAttachToCharacter(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(INT, Index)
	P_GET(FName, Tag)
	P_GET_OPT(FName, Bone, NAME_None)
	P_GET_OPT(UBOOL, bDetach, 0)
	P_FINISH
	if (AEPattern* P = CharacterSelf(Self, Stack)) P->AttachToCharacter(Index, Tag, Bone, bDetach);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecAttachToCharacter, 2337)

UBOOL AEPattern::MakeCharacterAware(INT Index, FName Tag)
{
	// Returns 1 only when the actor is newly learned. An actor already known is refused below, so
	// its existing record is neither refreshed nor made the enemy again.
	AEAIController* C = GetNpcCharacter(Index);
	if (!C || IsCharacterCulled(C)) return 0;
	APawn* A = Cast<APawn>(FindActorByTag(Tag));
	FNpcKnowledge* Knows = C->Knowledge();
	if (!A || A == C->Pawn || !A->HasFlag1(KnowableActorBit) || !Knows || Knows->FindKnownActor(A) != INDEX_NONE) return 0;
	// The actor is entered first; the record's refresh and the choice of enemy then deal with an
	// actor the knowledge already holds.
	Knows->AddKnownActor(A);
	Knows->RefreshActorRecord(A, 0, 1, 0, 0);
	Knows->SetEnemy(A, 1, 1);
	return 1;
}

static void intAEPatternexecMakeCharacterAware(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(INT, Index)
	P_GET(FName, Tag)
	P_FINISH
	if (AEPattern* P = CharacterSelf(Self, Stack)) P->MakeCharacterAware(Index, Tag);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecMakeCharacterAware, 2338)

static void intAEPatternexecTriggerEventSelf(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(FName, Event)
	P_GET(INT, Value)
	P_FINISH
	AEPattern* P = CharacterSelf(Self, Stack);
	if (!P) return;
	// The script event reads its parameters straight from this block, so the members must keep the
	// order and types of the event's own parameter list. The pattern passes itself as Other and
	// names no instigator.
	struct { FName Event; AActor* Other; APawn* Instigator; INT Value; } Parms{Event, P, nullptr, Value};
	P->RaiseEvent(FName(TEXT("TriggerEvent")), &Parms);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecTriggerEventSelf, 1436)

static void intAEPatternexecPlayOwnerUpperBodyAnim(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(FName, Anim)
	P_GET(FLOAT, Rate)
	P_GET_OPT(FName, Bone, FName(TEXT("B Spine1")))
	P_FINISH
	AEPattern* P = CharacterSelf(Self, Stack);
	AEPawn* Body = P ? Cast<AEPawn>(P->GetPawn()) : nullptr;
	if (!Body) return;
	// A rate of exactly zero means stop: the channel is blended out and Anim and Bone are not
	// used. Any other rate plays Anim on the channel at that rate.
	if (Rate == 0.f) Body->AnimBlendToAlpha(UpperBodyChannel, 0.f, 0.5f);
	else Body->PlayAnimOnChannel(UpperBodyChannel, Anim, Rate, 0.5f, 0, 0, 1.f, 0.1f, Bone, -1.f);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecPlayOwnerUpperBodyAnim, 1446)
