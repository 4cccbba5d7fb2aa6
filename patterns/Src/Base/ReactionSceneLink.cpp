// The reaction actors' reach into the scene patterns: a scene's members are
// the pattern's member slots, and it starts at the pattern's label.
#include "ai/Manager/ReactionActors.h"
#include "patterns/Base/EPattern.h"

#include "ai/Controller/EAIController.h"

namespace
{
	AEPattern* SceneOf(AActor* Pattern) { return Cast<AEPattern>(Pattern); }

	const FReactionPatternLink GReactionSceneLink = {
		[](AActor* Pattern, INT Slot) -> AActor*
		{
			AEPattern* P = SceneOf(Pattern);
			return P && Slot >= 0 && Slot < PatternMemberSlots ? P->Members[Slot] : nullptr;
		},
		[](AActor* Pattern, INT Slot, AActor* Controller)
		{
			AEPattern* P = SceneOf(Pattern);
			if (P && Slot >= 0 && Slot < PatternMemberSlots) P->Members[Slot] = Cast<AEAIController>(Controller);
		},
		[](AActor* Pattern, FName Label)
		{
			if (AEPattern* P = SceneOf(Pattern)) P->JumpToLabel(Label, 0);
		},
	};
	const UBOOL GReactionSceneLinkInstalled = (appInstallReactionPatternLink(&GReactionSceneLink), 1);
}
