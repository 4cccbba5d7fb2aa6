// The actor's construction, object-level overrides and script events.
#include "engine/Level/Actor.h"
#include "engine/Audio/ActorSound.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/Brush.h"
#include "engine/Level/CollisionChannels.h"
#include "engine/Level/Level.h"
#include "core/Base/CoreGlobals.h"
#include "engine/World/Model.h"
#include "engine/World/Polys.h"
#include "engine/Mesh/Mesh.h"
#include "engine/Render/ProjectorRenderInfo.h"
#include "core/Object/UnFunction.h"
#include "core/Base/Archive.h"
#include "core/Object/UnPropertyKinds.h"

AActor::AActor(EInternal X) : UObject(X)
{
	// The fade divides by its duration, so a fresh actor must not read 0 there.
	WetnessFade.From = 0.f;
	WetnessFade.To = 0.f;
	WetnessFade.Duration = 1e-8f;
	WetnessFade.Time = 0.f;
}

namespace
{
	void DropStoredRefOfWrongClass(UProperty* P, BYTE* Value, INT Depth);

	// Walks a block laid out by Struct (structure members nest a few levels at most).
	void DropStoredRefsOfWrongClass(UStruct* Struct, BYTE* Data, INT Depth)
	{
		if (!Struct || Depth > 8) return;
		for (UProperty* P = Struct->PropertyLink; P; P = P->NextInLayout)
			for (INT i = 0; i < P->ElementCount; ++i) DropStoredRefOfWrongClass(P, Data + P->Offset + i * P->ValueSize, Depth);
	}

	// A stored reference may name an object of any class, but every member is
	// used as the class it declares: a controller read from a map that is really
	// a brush would be read past its end. Such a reference becomes none, and an
	// element of a reference list is dropped from the list.
	void DropStoredRefOfWrongClass(UProperty* P, BYTE* Value, INT Depth)
	{
		if (UObjectProperty* O = Cast<UObjectProperty>(P))
		{
			UObject*& Ref = *reinterpret_cast<UObject**>(Value);
			if (Ref && O->ObjectClass && !Ref->IsA(O->ObjectClass)) Ref = nullptr;
		}
		else if (UArrayProperty* A = Cast<UArrayProperty>(P))
		{
			UProperty* Element = A->ElementProperty;
			if (!Element) return;
			FArray& Array = *reinterpret_cast<FArray*>(Value);
			const INT Size = Element->ValueSize;
			UObjectProperty* ElementRef = Cast<UObjectProperty>(Element);
			for (INT i = 0; i < Array.Num();)
			{
				BYTE* At = static_cast<BYTE*>(Array.GetData()) + i * Size;
				UObject* Ref = ElementRef ? *reinterpret_cast<UObject**>(At) : nullptr;
				if (Ref && ElementRef->ObjectClass && !Ref->IsA(ElementRef->ObjectClass))
				{
					Array.Remove(i, 1, Size);
					continue;
				}
				if (!ElementRef) DropStoredRefOfWrongClass(Element, At, Depth + 1);
				++i;
			}
		}
		else if (UStructProperty* S = Cast<UStructProperty>(P))
			DropStoredRefsOfWrongClass(S->Struct, Value, Depth + 1);
	}
}

void AActor::Serialize(FArchive& Ar)
{
	UObject::Serialize(Ar);
	if (Ar.IsLoading() && GetClass()) DropStoredRefsOfWrongClass(GetClass(), reinterpret_cast<BYTE*>(this), 0);
	// The mesh instance is the actor's alone and never stored, yet it lives in
	// the mesh's package: unwalked, a collection while the level plays would
	// free it under the actor.
	if (!Ar.IsLoading() && !Ar.IsSaving() && MeshInstance)
	{
		UObject* Instance = MeshInstance;
		Ar.SerializeObject(Instance);
		MeshInstance = static_cast<UMeshInstance*>(Instance);
	}
}

void AActor::Destroy()
{
	// Its sounds play on from where it was; nothing reads the actor after this.
	appActorSoundsEnd(this);
	for (FActorRenderItem* Item : RenderItems)
	{
		if (Item && --Item->RefCount == 0) delete Item;
	}
	RenderItems.Empty();
	appReleaseProjectorList(Projectors);
	// Render blocks are owned raw memory of the renderer.
	void** Blocks[] = {&RenderBlock1, &RenderBlock2, &RenderCache, &RenderCache2};
	for (void** Block : Blocks)
	{
		if (*Block)
		{
			appFree(*Block);
			*Block = nullptr;
		}
	}
	if (!GIsEditor) RemoveFromZoneLists();
	UObject::Destroy();
}

void AActor::PostLoad()
{
	UObject::PostLoad();
	if (GetClass() && (GetClass()->ClassFlags & CLASS_Localized)) LoadLocalisedTexts();
	if (Brush)
	{
		Brush->SetFlags(OF_Transactional);
		if (Brush->Polygons) Brush->Polygons->SetFlags(OF_Transactional);
	}
	if (ActorFlags1 & AF1_LegacyFlag)
	{
		ActorFlags1 &= ~AF1_LegacyFlag;
		ActorFlags3 |= AF3_RenderBitA | AF3_RenderBitB;
	}
	// Every actor of the package has been read before any is post-loaded, so
	// the whole stored base chain is in place: one that runs in a circle would
	// never end a walk along it. The first actor of the circle to be post-loaded
	// cuts it; actors merely standing on the circle keep their base.
	for (const AActor *Slow = this, *Fast = this; Fast && Fast->Base && Fast->Base->Base;)
	{
		Slow = Slow->Base;
		Fast = Fast->Base->Base;
		if (Slow != Fast) continue;
		const AActor* A = Slow;
		do
		{
			if (A == this)
			{
				Base = nullptr;
				break;
			}
			A = A->Base;
		} while (A != Slow);
		break;
	}
}

void AActor::OnPropertyChanged(UObject* Property)
{
	UObject::OnPropertyChanged(Property);
	if (Property && Property->GetFName() == FName(TEXT("ColType"), NameFindOnly)) appApplyCollisionPreset(ColType, ChannelResponse);
}

void AActor::OnPropertiesChanged()
{
	UObject::OnPropertiesChanged();
	if (GIsEditor) ActorFlags3 |= AF3_EditedInEditor;
	ResetRenderData();
}

UBOOL AActor::HasBegunPlay() const
{
	return LevelInfo && LevelInfo->HasBegunPlay();
}

void AActor::CallScriptEvent(UFunction* Function, void* Parms)
{
	if (HasBegunPlay()) UObject::CallScriptEvent(Function, Parms);
}

// State probe masks cover the event names 300 to 363.
static constexpr INT ProbeFirst = 300;
static constexpr INT ProbeEnd = 364;

UBOOL AActor::IsProbing(FName Event) const
{
	const INT Index = Event.GetIndex();
	if (Index < ProbeFirst || Index >= ProbeEnd) return 1;
	const FStateFrame* Frame = GetStateFrame();
	if (!Frame) return 1;
	return (Frame->ProbeMask & (static_cast<QWORD>(1) << (Index - ProbeFirst))) != 0;
}

void AActor::RaiseEvent(FName Event, void* Parms)
{
	if (!IsProbing(Event) || !HasBegunPlay()) return;
	DeliverEvent(Event, Parms);
}

void AActor::DeliverEvent(FName Event, void* Parms)
{
	if (UFunction* Function = FindFunction(Event)) CallScriptEvent(Function, Parms);
}

namespace
{
	struct FActorParms { AActor* Other; };
}

void AActor::eventTouch(AActor* Other) { FActorParms P{Other}; RaiseEvent(FName(NAME_Touch), &P); }
void AActor::eventUnTouch(AActor* Other) { FActorParms P{Other}; RaiseEvent(FName(NAME_UnTouch), &P); }
void AActor::eventAttach(AActor* Other) { FActorParms P{Other}; RaiseEvent(FName(NAME_Attach), &P); }
void AActor::eventDetach(AActor* Other) { FActorParms P{Other}; RaiseEvent(FName(NAME_Detach), &P); }
void AActor::eventBaseChange() { RaiseEvent(FName(NAME_BaseChange)); }
void AActor::eventGainedChild(AActor* Other) { FActorParms P{Other}; RaiseEvent(FName(NAME_GainedChild), &P); }
void AActor::eventLostChild(AActor* Other) { FActorParms P{Other}; RaiseEvent(FName(NAME_LostChild), &P); }
void AActor::eventAnimEnd(INT Channel) { struct { INT Channel; } P{Channel}; RaiseEvent(FName(NAME_AnimEnd), &P); }
void AActor::eventTimer() { RaiseEvent(FName(NAME_Timer)); }
void AActor::eventTick(FLOAT DeltaTime) { struct { FLOAT DeltaTime; } P{DeltaTime}; RaiseEvent(FName(NAME_Tick), &P); }
void AActor::eventTrigger(AActor* Other, APawn* EventInstigator, FName Kind)
{
	struct { AActor* Other; APawn* EventInstigator; FName Kind; } P{Other, EventInstigator, Kind};
	RaiseEvent(FName(NAME_Trigger), &P);
}
void AActor::eventLanded(const FVector& HitNormal) { struct { FVector HitNormal; } P{HitNormal}; RaiseEvent(FName(TEXT("Landed")), &P); }
void AActor::eventHitWall(const FVector& HitNormal, AActor* Wall)
{
	struct { FVector HitNormal; AActor* Wall; } P{HitNormal, Wall};
	RaiseEvent(FName(TEXT("HitWall")), &P);
}
void AActor::eventFalling() { RaiseEvent(FName(TEXT("Falling"))); }
void AActor::eventFellOutOfWorld() { RaiseEvent(FName(TEXT("FellOutOfWorld"))); }
void AActor::eventEndedRotation() { RaiseEvent(FName(TEXT("EndedRotation"))); }
void AActor::eventBump(AActor* Other) { FActorParms P{Other}; RaiseEvent(FName(TEXT("Bump")), &P); }

void AActor::ProcessBump(AActor* Other)
{
	eventBump(Other);
}

void AActor::PostTickAll()
{
	ActorFlags2 &= ~AF2_TickMark;
	TickMarkValue = -1.f;
}

void AActor::NotifyAnimEnd(INT Channel)
{
	ActorFlags1 |= AF1_AnimEndReceived;
	eventAnimEnd(Channel);
}

UMaterial* AActor::GetSkin(INT Index)
{
	return SectionMaterials.IsValidIndex(Index) ? SectionMaterials[Index] : nullptr;
}

UBOOL AActor::IsBrush() const
{
	return Brush && IsA(ABrush::StaticClass());
}

UBOOL AActor::IsVolume() const
{
	return Brush && IsA(AVolume::StaticClass());
}

namespace
{
	UMeshInstance** ActorInstanceSlot(UObject* Object)
	{
		AActor* Actor = Cast<AActor>(Object);
		return Actor ? &Actor->MeshInstance : nullptr;
	}
	UBOOL ActorIsDeleted(UObject* Object)
	{
		AActor* Actor = Cast<AActor>(Object);
		return Actor && Actor->IsPendingDestroy();
	}
}

void appInstallActorLinks()
{
	FMeshActorLink Link;
	Link.InstanceSlot = &ActorInstanceSlot;
	Link.IsDeleted = &ActorIsDeleted;
	appAddActorAnimationLinks(Link);
	appSetMeshActorLink(Link);
}
