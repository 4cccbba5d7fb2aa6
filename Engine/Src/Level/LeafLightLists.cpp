// Only static lights are listed: a light that moves or switches kind at run
// time is the frame's concern, never the stored table's.
#include "engine/Level/LeafLightLists.h"

#include "engine/Level/Actor.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/Level.h"
#include "engine/Level/Light.h"
#include "engine/World/Model.h"

#include <vector>

int appBuildLeafLightLists(ULevel& Level)
{
	UModel* Model = Level.Model;
	if (!Model) return 0;
	Model->Lights.Empty();
	for (FBspLeaf& Leaf : Model->Leaves) Leaf.LeafIndex1 = INDEX_NONE;
	const INT LeafCount = Model->Leaves.Num();
	if (!LeafCount) return 0;

	std::vector<std::vector<AActor*>> PerLeaf(static_cast<size_t>(LeafCount));
	TArray<INT> Touched;
	for (AActor* A : Level.Actors)
	{
		ALight* Light = A && A->HasFlag1(AF1_IsLight) && A->HasFlag1(AF1_Static) && !A->IsPendingDestroy() ? Cast<ALight>(A) : nullptr;
		if (!Light) continue;
		const FLOAT Reach = Light->GetEffectiveRadius();
		// A light without reach lights nothing; one without a finite reach has no box.
		if (!(Reach > 0.f) || !(Reach < 1e30f)) continue;
		const FVector Extent(Reach, Reach, Reach);
		Model->CollectBoxLeaves(FBox(Light->Location - Extent, Light->Location + Extent), Touched);
		for (INT Leaf : Touched)
		{
			if (Leaf < 0 || Leaf >= LeafCount) continue;
			std::vector<AActor*>& Run = PerLeaf[static_cast<size_t>(Leaf)];
			// A leaf met twice by the same box still lists the light once.
			if (Run.empty() || Run.back() != Light) Run.push_back(Light);
		}
	}

	INT Lit = 0;
	for (INT Leaf = 0; Leaf < LeafCount; ++Leaf)
	{
		const std::vector<AActor*>& Run = PerLeaf[static_cast<size_t>(Leaf)];
		if (Run.empty()) continue;
		Model->Leaves(Leaf).LeafIndex1 = Model->Lights.Num();
		for (AActor* Light : Run) Model->Lights.AddItem(Light);
		Model->Lights.AddItem(nullptr);
		++Lit;
	}
	return Lit;
}
