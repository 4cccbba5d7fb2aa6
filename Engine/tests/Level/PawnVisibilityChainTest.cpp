// The pawn visibility rotation: a few entries of the level's chain a tick,
// from a kept cursor, passing over excluded entries and negative answers.
#include "engine/Level/Actor.h"
#include "engine/Level/PawnVisibilityChain.h"
#include "../Render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
	// Stands in for a pawn in the chain: it returns a preset visibility and counts how often it
	// was asked.
	class AVisibilityProbe : public AActor
	{
		DECLARE_CLASS(AVisibilityProbe, AActor, CLASS_Transient, EngineTest)
	public:
		FLOAT Answer = 1.0f;
		INT Asked = 0;
		FLOAT GetVisibility() override
		{
			++Asked;
			return Answer;
		}
	};
	IMPLEMENT_CLASS(AVisibilityProbe)

	struct FChain
	{
		// Next and the tests' cursors point into this vector, so it gets its full size in the
		// constructor and must not grow or be copied afterwards.
		std::vector<FPawnVisibilityEntry> Entries;
		std::vector<AVisibilityProbe*> Probes;
		explicit FChain(INT Count) : Entries(static_cast<size_t>(Count))
		{
			for (INT i = 0; i < Count; ++i)
			{
				Probes.push_back(rendertest::Make<AVisibilityProbe>());
				Entries[i].Actor = Probes.back();
				Entries[i].Next = i + 1 < Count ? &Entries[i + 1] : nullptr;
			}
		}
		FPawnVisibilityEntry* Head() { return &Entries[0]; }
		std::vector<INT> Asked() const
		{
			std::vector<INT> Out;
			for (const AVisibilityProbe* P : Probes) Out.push_back(P->Asked);
			return Out;
		}
	};
}

TEST(PawnVisibilityRotation, EachCallRefreshesTheNextEntryAndStartsAgainAtTheHead)
{
	FChain Chain(3);
	FPawnVisibilityEntry* Cursor = nullptr;
	// Ask counts after each call. The null cursor starts at the head, and the fourth call wraps
	// round to it.
	const std::vector<std::vector<INT>> After = {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {2, 1, 1}};
	for (const auto& Want : After)
	{
		appUpdateNextPawnVisibility(Cursor, Chain.Head());
		EXPECT_EQ(Chain.Asked(), Want);
	}
}

TEST(PawnVisibilityRotation, NegativeAnswersExclusionsAndEmptyEntries)
{
	FChain Chain(4);
	FPawnVisibilityEntry* Cursor = nullptr;
	Chain.Probes[0]->Answer = -1.0f;
	Chain.Entries[1].Flags = PAWNVIS_Excluded;
	appUpdateNextPawnVisibility(Cursor, Chain.Head());
	EXPECT_EQ(Chain.Asked(), (std::vector<INT>{1, 0, 1, 0})) << "a negative answer does not use up the call; an excluded entry is not asked";
	// Entry 2 gave the answer that ended the call, so the cursor waits on the one after it.
	EXPECT_EQ(Cursor, &Chain.Entries[3]);

	// An excluded entry at the cursor is passed over without moving it.
	Chain.Entries[3].Flags = PAWNVIS_Excluded;
	appUpdateNextPawnVisibility(Cursor, Chain.Head());
	EXPECT_EQ(Cursor, &Chain.Entries[3]);
	EXPECT_EQ(Chain.Asked(), (std::vector<INT>{1, 0, 1, 0}));

	// An entry without an actor stops the walk.
	Chain.Entries[3].Flags = 0;
	Chain.Entries[3].Actor = nullptr;
	// Sets the cursor itself, so this step does not depend on where the last call left it.
	Cursor = &Chain.Entries[3];
	appUpdateNextPawnVisibility(Cursor, Chain.Head());
	EXPECT_EQ(Cursor, &Chain.Entries[3]);
}

TEST(PawnVisibilityRotation, ALoopOfNegativeAnswersEnds)
{
	FChain Chain(2);
	// Closes the chain into a ring, so no null Next ends the walk.
	Chain.Entries[1].Next = Chain.Head();
	for (AVisibilityProbe* P : Chain.Probes) P->Answer = -5.0f;
	FPawnVisibilityEntry* Cursor = nullptr;
	// Negative answers do not end a call either, which leaves the limit of 10 as the one thing
	// that stops it.
	appUpdateNextPawnVisibility(Cursor, Chain.Head(), 10);
	EXPECT_EQ(Chain.Probes[0]->Asked + Chain.Probes[1]->Asked, 10);
}
