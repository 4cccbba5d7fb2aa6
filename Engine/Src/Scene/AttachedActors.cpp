#include "engine/Scene/AttachedActors.h"

#include "engine/Anim/SkeletalMeshInstance.h"
#include "engine/Client/UnViewport.h"
#include "engine/Level/Actor.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Level.h"
#include "engine/Level/Light.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/PlayerController.h"
#include "engine/Scene/SceneNode.h"
#include "engine/Scene/SceneVisit.h"

namespace
{
	enum : DWORD
	{
		// Second word: a character whose own view hides what it carries; a carried part drawn with it.
		ATTACH_Character = AF2_IsPlayerPawn,
		ATTACH_CharacterPart = 0x00000040,
		// Third word: recorded on the always-drawn lists.
		ATTACH_Always = 0x00000001,
		// Fourth word: glows; not drawn in a light's depth view.
		ATTACH_Glows = 0x00000002,
		ATTACH_NoLightView = 0x00400000,
	};


	// A character's own view: its controller or its pawn is the one looking.
	UBOOL ViewedByOwnController(const AActor* A, const AActor* ViewActor)
	{
		const APawn* P = Cast<APawn>(const_cast<AActor*>(A));
		return !P || !P->Controller || ViewActor == P->Controller || ViewActor == P;
	}

	void Record(FLevelSceneNode* N, AActor* Child, FDynamicActorList* Out)
	{
		FSceneVisit* Visit = N->VisitData;
		if (!Visit) return;
		Child->RefreshMaterialFlags();
		FDynamicActor* R = Visit->NewRecord(Child);
		if (!R) return;
		if (Out)
		{
			Out->push_back(R);
			return;
		}
		const UBOOL Opaque = Child->HasFlag1(AF1_HasOpaqueMaterial), Translucent = Child->HasFlag1(AF1_HasTranslucentMaterial);
		const UBOOL Glow = Child->HasFlag1(AF1_HasUnlitMaterial) && Child->HasFlag4(ATTACH_Glows);
		auto Push = [&](FRecordList& List) {
			List.Push(R);
			R->AmbientExtra = 1;
		};
		const INT Mode = FSceneVisit::ViewModeOf(N);
		if (Child->HasFlag3(ATTACH_Always))
		{
			if (Opaque) Push(Visit->AlwaysActors);
			if (Translucent) Push(Visit->AlwaysSortedActors);
			if (Glow) Push(Visit->AlwaysGlowActors);
			if (Opaque || Translucent || Glow) R->ActorFlags |= DAF_Queued;
		}
		else if (Mode == 10 || Mode == 42)
		{
			if (Child->IsTransparent())
			{
				R->Depth = (Child->Location - N->ViewOrigin) | N->ViewDirection;
				Push(Mode == 10 ? Visit->ThermalActors : Visit->RvdActors);
				if (Mode == 10) ++Visit->ThermalCount;
			}
			else
				Push(Visit->OpaqueActors);
		}
		else
		{
			if (Opaque) Push(Visit->OpaqueActors);
			if (Translucent) Push(Visit->TranslucentActors);
			if (Glow) Push(Visit->GlowActors);
		}
		R->Visible = 1;
	}

	void WalkAttached(FLevelSceneNode* N, AActor* Actor, FDynamicActorList* Out, UBOOL Drawing, INT Depth)
	{
		if (Depth >= MAX_ATTACH_DEPTH) return;
		if (Actor->HasFlag2(ATTACH_Character) && !ViewedByOwnController(Actor, N->ViewActor)) Drawing = N->IsMirrored();
		const UBOOL MeshDrawn = appDrawsMeshInstance(Actor);
		// The walk works on a copy: a placement may change the list it walks.
		const TArray<AActor*> Children = Actor->Attached;
		for (INT i = 0; i < Children.Num(); ++i)
		{
			AActor* Child = Children(i);
			if (!Child || Child == Actor || Child->IsPendingDestroy()) continue;
			UBOOL Candidate = 0;
			if (MeshDrawn)
			{
				if (Child->IsOnBone())
				{
					// Clear while the node judges it; set after, so that the
					// leaves pass it over: its carrier's walk records it.
					Child->ActorFlags1 &= ~AF1_OnBoneChain;
					Candidate = N->ShouldDrawActor(Child) && appPlaceAtBone(Actor, Child);
					Child->ActorFlags1 |= AF1_OnBoneChain;
				}
			}
			else
				Candidate = !(Child->HasFlag4(ATTACH_NoLightView) && FSceneVisit::ViewModeOf(N) == 9);
			if (Candidate && Drawing) Record(N, Child, Out);
			if (Actor->HasFlag2(ATTACH_Character) && Child->HasFlag2(ATTACH_CharacterPart) && !Candidate) continue;
			WalkAttached(N, Child, Out, Drawing, Depth + 1);
		}
	}
}

UBOOL appPlaceAtBone(AActor* Carrier, AActor* Child)
{
	return Carrier && Carrier->PlaceOnBone(Child);
}

INT appCarriedLights(AActor* Actor, ALight* (&Out)[MAX_CARRIED_LIGHTS])
{
	INT Count = 0;
	for (INT i = 0; Actor && i < Actor->Attached.Num() && Count < MAX_CARRIED_LIGHTS; ++i)
		if (ALight* L = Cast<ALight>(Actor->Attached(i)); L && !L->IsPendingDestroy()) Out[Count++] = L;
	return Count;
}

void appRenderAttached(FLevelSceneNode* Node, AActor* Owner, FDynamicActorList* Out)
{
	if (!Node || !Owner) return;
	// The owner's frame build builds every attached actor's frame too.
	if (Owner->MeshInstance)
	{
		FOwnerLoan Lent(Cast<USkeletalMeshInstance>(Owner->MeshInstance), Owner->AnimPlacement());
		Owner->MeshInstance->BuildFrame(Owner, Node, 0);
	}
	WalkAttached(Node, Owner, Out, 1, 0);
}
