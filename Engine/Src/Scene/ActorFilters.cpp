// Which actors a view shows: the first rule that applies rejects an actor,
// in a fixed order; the show flags of the viewing player hide whole kinds
// (editor-only brushes and volumes, static meshes, everything but brushes),
// hidden actors show only in the passes they ask for, and actors carried on
// a bone are left to their carrier's walk.
#include "engine/Scene/SceneNode.h"

#include "engine/Scene/DerivedSceneNodes.h"
#include "engine/Client/UnViewport.h"
#include "engine/Level/Actor.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/PlayerController.h"

namespace
{
	enum : DWORD
	{
		// Second word: shown only with the editor's show flags (unless also kept in game).
		FILTER_EditorOnly = 0x00020000,
		FILTER_KeptInGame = 0x00002000,
		// Second word: a brush hidden in game.
		FILTER_HiddenBrush = 0x00000200,
		// The player's show flags.
		SHOW_EditorKinds = 0x08000002,
	};

	DWORD ShowFlagsOf(const FLevelSceneNode& Node)
	{
		const UViewport* V = Node.Viewport ? Node.Viewport->Viewport : nullptr;
		const APlayerController* Player = V ? Cast<APlayerController>(V->Actor) : nullptr;
		// A view no player looks through (a tool's) hides no kind.
		return Player ? Player->ShowFlags : ~0u;
	}
}

UBOOL appPassesHiddenRule(const AActor* A, const FSceneNode& Node)
{
	if (!A->HasFlag3(AF3_Hidden)) return 1;
	return (A->HasFlag4(HIDDEN_SpecialPass) && Node.SpecialPass) || (A->HasFlag4(HIDDEN_VisionPass) && (Node.ViewMode10Pass || Node.ViewMode42Pass));
}

UBOOL appSceneActorFilter(const FLevelSceneNode& Node, const AActor* A, ESceneFilterKind Kind)
{
	if (!A) return 0;
	const DWORD S = ShowFlagsOf(Node);
	const UBOOL Editor = (S & SHOW_EditorKinds) != 0;
	const UBOOL Strict = Kind != FILTER_Level;
	// R1 to R4: kinds the show flags hide.
	if (A->HasFlag2(FILTER_EditorOnly) && (Strict || !A->HasFlag2(FILTER_KeptInGame)) && !Editor) return 0;
	if (A->Brush && A->DrawType == 3 && (Strict || A->HasFlag2(FILTER_HiddenBrush)) && !Editor) return 0;
	if (!(S & SHOW_Actors) && !A->IsBrush()) return 0;
	if (A->StaticMesh && (Strict || !A->HasFlag2(FILTER_KeptInGame)) && !(S & SHOW_StaticMeshes)) return 0;
	// R5: hidden actors in the passes they ask for.
	if (!appPassesHiddenRule(A, Node)) return 0;
	// R6: the light's own depth view leaves out what the light may not reach.
	if (Kind == FILTER_LightView && !A->AcceptsLight(Node.ViewActor)) return 0;
	// R7: carried on a bone, drawn by its carrier.
	if (A->HasFlag1(AF1_OnBoneChain)) return 0;
	return 1;
}

UBOOL FLevelSceneNode::ShouldDrawActor(AActor* Actor) const
{
	return appSceneActorFilter(*this, Actor, FILTER_Level);
}

UBOOL FReflectionSceneNode::ShouldDrawActor(AActor* Actor) const
{
	return appSceneActorFilter(*this, Actor, FILTER_Reflection);
}

UBOOL FLightViewSceneNode::ShouldDrawActor(AActor* Actor) const
{
	return appSceneActorFilter(*this, Actor, FILTER_LightView);
}
