// Two NPCs walk a generated hall whose doorway spans x = 600, its door shut:
// the first to come near holds the doorway, opens the door and waits until it
// stands open, then walks through; the second waits for the doorway, and the
// last through shuts the door behind them both.
#include "CoreTestSupport.h"
#include "SkillHallWalk.h"
#include "SkillWalkFrame.h"

#include "ai/NavMesh/NavMesh.h"
#include "ai/Skills/NpcDoorLink.h"

#include <algorithm>
#include <vector>

namespace
{
	constexpr FLOAT Dt = 0.1f;
	constexpr INT OpeningFrames = 5;
	constexpr FLOAT DoorX = 600.f;

	// The door: shut until asked open, open OpeningFrames frames later, shut again when asked.
	class FSwingDoorLink : public FNpcDoorLink
	{
	public:
		AActor* Door = nullptr;
		UBOOL bUsable = 1;
		INT OpenIn = -1;
		UBOOL bOpen = 0;
		std::vector<APawn*> Openers, Closers;
		UBOOL IsUsable(AActor* D) override { return D == Door && bUsable; }
		UBOOL IsOpen(AActor* D) override { return D == Door && bOpen; }
		UBOOL Open(AActor* D, APawn* Pawn) override
		{
			if (D != Door) return 0;
			Openers.push_back(Pawn);
			OpenIn = OpeningFrames;
			return 1;
		}
		void Close(AActor* D, APawn* Pawn) override
		{
			if (D != Door) return;
			Closers.push_back(Pawn);
			bOpen = 0;
		}
		void Frame()
		{
			if (OpenIn > 0 && --OpenIn == 0) bOpen = 1;
		}
	};

	class DoorWalkTest : public skilltest::HallWalkTest
	{
	protected:
		void SetUp() override
		{
			HallWalkTest::SetUp();
			Door = ::ConstructObject<AActor>(AActor::StaticClass(), GTransientPackage);
			Door->Location = FVector(DoorX, 50.f, 0.f);
			FNavDoorLink Doorway;
			Doorway.Door = Door;
			Doorway.TriangleA = Locate(FVector(DoorX - 5.f, 90.f, 0.f));
			Doorway.TriangleB = Locate(FVector(DoorX + 5.f, 10.f, 0.f));
			ASSERT_GE(Doorway.TriangleA, 0);
			ASSERT_GE(Doorway.TriangleB, 0);
			Mesh->DoorLinks.AddItem(Doorway);
			// As the mesh build marks a doorway's triangles: no straight walk crosses into them.
			Mesh->Triangles(Doorway.TriangleA).Flags |= NTF_Slow;
			Mesh->Triangles(Doorway.TriangleB).Flags |= NTF_Slow;
			Mesh->BuildFlagBoundaryEdges();
			Link.Door = Door;
			Saved = appNpcDoorLink();
			appSetNpcDoorLink(&Link);
		}
		void TearDown() override
		{
			appSetNpcDoorLink(Saved);
			HallWalkTest::TearDown();
			Door->Destroy();
		}
		AEAIController* Walker(FLOAT X) { return HallWalker(X, 1100.f); }
		// One frame of the walk, with the doors-left-behind step of the NPCs' update.
		void Frame(const std::vector<AEAIController*>& Walkers)
		{
			skilltest::WalkFrame(*Manager, Walkers, Dt);
			for (AEAIController* C : Walkers) C->StepDoorsLeftBehind(Dt);
			Link.Frame();
		}

		AActor* Door = nullptr;
		FSwingDoorLink Link;
		FNpcDoorLink* Saved = nullptr;
	};

	TEST_F(DoorWalkTest, TheFirstNpcOpensTheShutDoorTheSecondWaitsForTheDoorwayAndTheLastShutsIt)
	{
		AEAIController* First = Walker(300.f);
		AEAIController* Second = Walker(180.f);
		const std::vector<AEAIController*> Walkers = {First, Second};
		INT OpenedAt = -1, FirstThrough = -1, SecondThrough = -1;
		FLOAT FirstFurthestShut = 0.f;
		for (INT F = 0; F < 200 && (SecondThrough < 0 || Link.Closers.empty()); ++F)
		{
			Frame(Walkers);
			if (OpenedAt < 0 && Link.bOpen) OpenedAt = F;
			if (OpenedAt < 0) FirstFurthestShut = std::max(FirstFurthestShut, First->Pawn->Location.X);
			if (FirstThrough < 0 && First->Pawn->Location.X > DoorX + 50.f) FirstThrough = F;
			if (SecondThrough < 0 && Second->Pawn->Location.X > DoorX + 50.f) SecondThrough = F;
		}
		ASSERT_GE(OpenedAt, 0) << "the door was opened";
		ASSERT_EQ(Link.Openers.size(), 1u) << "once, by the first NPC";
		EXPECT_EQ(Link.Openers[0], First->Pawn);
		EXPECT_LT(FirstFurthestShut, DoorX - 20.f) << "the first NPC stood before the shut door";
		ASSERT_GE(FirstThrough, OpenedAt) << "and walked through once it stood open";
		ASSERT_GE(SecondThrough, FirstThrough) << "the second followed through the doorway";
		ASSERT_EQ(Link.Closers.size(), 1u) << "the door was shut once";
		EXPECT_EQ(Link.Closers[0], Second->Pawn) << "by the last NPC through";
		EXPECT_FALSE(First->MarkedEdge.IsSet()) << "both gave the doorway back";
		EXPECT_FALSE(Second->MarkedEdge.IsSet());
	}

	TEST_F(DoorWalkTest, AnNpcThatMayNotOpenTheDoorWaitsBeforeIt)
	{
		Link.bUsable = 0;
		AEAIController* C = Walker(300.f);
		for (INT F = 0; F < 100; ++F) Frame({C});
		EXPECT_TRUE(Link.Openers.empty());
		EXPECT_LT(C->Pawn->Location.X, DoorX - 20.f) << "it stands before the shut door";
		EXPECT_GT(C->Pawn->Location.X, DoorX - 150.f) << "having walked up to it";
		EXPECT_FALSE(C->MarkedEdge.IsSet()) << "holding nothing, so an NPC that may open it is not kept waiting";
	}

	TEST_F(DoorWalkTest, TheSameStartGivesTheSameWalkThroughTheDoorFrameForFrame)
	{
		std::vector<FVector> Runs[2];
		for (INT Run = 0; Run < 2; ++Run)
		{
			// Each run in a world of its own, made as the first was.
			if (Run > 0)
			{
				TearDown();
				Link = FSwingDoorLink();
				SetUp();
			}
			AEAIController* First = Walker(300.f);
			AEAIController* Second = Walker(180.f);
			for (INT F = 0; F < 80; ++F)
			{
				Frame({First, Second});
				Runs[Run].push_back(First->Pawn->Location);
				Runs[Run].push_back(Second->Pawn->Location);
			}
		}
		EXPECT_EQ(Runs[0], Runs[1]);
		EXPECT_GT(Runs[0][Runs[0].size() - 2].X, DoorX) << "the walk went through the door";
	}
}
