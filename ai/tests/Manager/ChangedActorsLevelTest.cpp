// A light switched off in a level reaches the NPC that watches for it and
// sees it: the level's controllers, the sight test and the AI manager's delivery.
#include "Events/AIEventFixture.h"

#include "ai/Manager/AISubManagers.h"
#include "ai/Manager/DummyActor.h"
#include "ai/Events/AIEventPattern.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Light.h"
#include "engine/Level/Pawn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

// An observer that is an object of the level, not a pawn: it sees ahead of it
// (+X) and keeps what the manager tells it.
class AChangedTestWatcher : public AActor
{
	DECLARE_CLASS(AChangedTestWatcher, AActor, 0, AITest)
public:
	INT CanSeePoint(const FVector& Point) override { return (Point.X - Location.X) * (bFacesPlusX ? 1.f : -1.f) > 0.f; }
	UBOOL bFacesPlusX = 1;
	std::vector<BYTE> Told;
	std::vector<AActor*> Subjects;
};
IMPLEMENT_CLASS(AChangedTestWatcher)

// A pawn that keeps who bumped into it.
class AChangedTestBumpedPawn : public APawn
{
	DECLARE_CLASS(AChangedTestBumpedPawn, APawn, 0, AITest)
public:
	void ProcessBump(AActor* Other) override { Bumped.push_back(Other); }
	std::vector<AActor*> Bumped;
};
IMPLEMENT_CLASS(AChangedTestBumpedPawn)

namespace
{
	class ChangedActorsLevelTest : public aitest::AIWorldTest
	{
	protected:
		void SetUp() override
		{
			aitest::AIWorldTest::SetUp();
			Level = ::ConstructObject<ULevel>(ULevel::StaticClass(), GTransientPackage);
			Info = ::ConstructObject<ALevelInfo>(ALevelInfo::StaticClass(), GTransientPackage);
			Info->Level = Level;
			Level->Actors.AddItem(Info);
			Manager->Level = Level;
			Manager->EnsureSubManagers();
			Changes = Manager->ChangedActorManager;
		}
		AEAIController* Npc(FLOAT X, INT Yaw)
		{
			AEAIController* C = AddNpc(X);
			C->Pawn->Level = Level;
			C->Pawn->Rotation = FRotator(0, Yaw, 0);
			C->NextController = Info->FirstController;
			Info->FirstController = C;
			return C;
		}
		ALight* Lamp(const FVector& Where)
		{
			ALight* L = ::ConstructObject<ALight>(ALight::StaticClass(), GTransientPackage);
			L->Location = Where;
			L->Level = Level;
			return L;
		}
		ULevel* Level = nullptr;
		ALevelInfo* Info = nullptr;
		UEChangedActorManager* Changes = nullptr;
	};

	TEST_F(ChangedActorsLevelTest, TheGuardFacingTheLampIsToldItWentOff)
	{
		// Facing the lamp (+X) the guard sees it; turned away (yaw half a turn) it does not.
		const struct { INT Yaw; bool bTold; } Cases[] = {{0, true}, {32768, false}};
		for (const auto& C : Cases)
		{
			Log.clear();
			AEAIController* Guard = Npc(0.f, C.Yaw);
			ALight* L = Lamp(FVector(400.f, 0.f, 0.f));
			Changes->Changes.AddObserver(Guard->Pawn, 1, false);
			Changes->Changes.MarkChanged(L, AIEVENT_LightSwitched, nullptr);
			for (INT i = 0; i < 4; ++i)
			{
				Changes->Update(0.1f);
				EndFrame();
			}
			const std::vector<BYTE> Got = Codes();
			EXPECT_EQ(std::count(Got.begin(), Got.end(), AIEVENT_LightSwitched), C.bTold ? 1 : 0) << C.Yaw;
			Changes->Changes.ActorDestroyed(L);
			Changes->Changes.RemoveObserver(Guard->Pawn);
			Info->FirstController = nullptr;
		}
	}

	// A pattern that keeps what it is asked to queue and end.
	class FRecordingPattern : public FAIEventPattern
	{
	public:
		struct FQueued
		{
			FName State, Label;
			BYTE Code;
			AActor* Subject;
			DWORD MarkFlags;
		};
		UBOOL QueueBehaviourAfterCurrent(FName State, FName Label, const FAIEvent& Event) override
		{
			Queued.push_back({State, Label, Event.Code, Event.Subject, Event.MarkFlags});
			return 1;
		}
		void EndCurrentBehaviour() override { ++Ended; }
		std::vector<FQueued> Queued;
		INT Ended = 0;
	};

	// Coming back to its senses, a guard takes up what it knew had changed: a
	// downed mate to revive and a light to switch on again, queued behind what
	// it does, which then ends. A guard without a pattern queues nothing.
	TEST_F(ChangedActorsLevelTest, RecoveryReactionsReachTheGuardsPattern)
	{
		AEAIController* Guard = Npc(0.f, 0);
		AEAIController* Mate = Npc(200.f, 0);
		ALight* L = Lamp(FVector(400.f, 0.f, 0.f));
		ALight* Other = Lamp(FVector(-400.f, 0.f, 0.f));
		Changes->Changes.MarkChanged(L, AIEVENT_LightSwitched, nullptr);
		// Known, but raising another code: nothing to put right.
		Changes->Changes.MarkChanged(Other, 70, nullptr);
		FChangedActorWorld* World = Changes->GetWorld();
		ASSERT_NE(World, nullptr);
		for (AActor* Known : {static_cast<AActor*>(Mate->Pawn), static_cast<AActor*>(L), static_cast<AActor*>(Other)})
			Changes->Changes.AddKnown(*World, Guard->Pawn, Known);
		EXPECT_EQ(Changes->Changes.QueueRecoveryReactions(*World, Guard->Pawn), 0) << "no pattern, nothing queued";

		FRecordingPattern Pattern;
		Guard->Pattern = &Pattern;
		EXPECT_EQ(Changes->Changes.QueueRecoveryReactions(*World, Guard->Pawn), 2);
		ASSERT_EQ(Pattern.Queued.size(), 2u);
		EXPECT_EQ(Pattern.Queued[0].State, FName(TEXT("s_Revive")));
		EXPECT_EQ(Pattern.Queued[0].Label, FName(TEXT("Begin")));
		EXPECT_EQ(Pattern.Queued[0].Code, AIEVENT_Revive);
		EXPECT_EQ(Pattern.Queued[0].Subject, static_cast<AActor*>(Mate->Pawn));
		EXPECT_EQ(Pattern.Queued[1].State, FName(TEXT("s_LightSwitched")));
		EXPECT_EQ(Pattern.Queued[1].Code, AIEVENT_LightSwitched);
		EXPECT_EQ(Pattern.Queued[1].Subject, static_cast<AActor*>(L));
		for (const auto& Q : Pattern.Queued) EXPECT_TRUE(Q.MarkFlags & 1u);
		EXPECT_EQ(Pattern.Ended, 1);
		Guard->Pattern = nullptr;
		Info->FirstController = nullptr;
	}

	// The player walking by reaches an object observer through the link: told
	// "noticed" when it sees him, "not noticed" when not, never when it watches
	// no objects, and nothing at all without the link.
	class ChangedObjectObserverTest : public ChangedActorsLevelTest
	{
	protected:
		void SetUp() override
		{
			ChangedActorsLevelTest::SetUp();
			Saved = appChangedObjectObserverLink();
			Link.IsObjectObserver = [](AActor* A) -> UBOOL { return Cast<AChangedTestWatcher>(A) != nullptr; };
			Link.ReceiveAIEvent = [](AActor* Observer, const FAIEvent& Event)
			{
				AChangedTestWatcher* W = static_cast<AChangedTestWatcher*>(Observer);
				W->Told.push_back(Event.Code);
				W->Subjects.push_back(Event.Subject);
			};
		}
		void TearDown() override
		{
			appInstallChangedObjectObserverLink(Saved);
			ChangedActorsLevelTest::TearDown();
		}
		APawn* Player(const FVector& Where)
		{
			APawn* P = ::ConstructObject<APawn>(APawn::StaticClass(), GTransientPackage);
			P->Location = Where;
			P->Level = Level;
			P->Health = 100;
			P->ActorFlags2 |= AF2_IsPawn | AF2_IsPlayerPawn;
			AController* C = ::ConstructObject<AController>(AController::StaticClass(), GTransientPackage);
			C->Pawn = P;
			P->Controller = C;
			C->NextController = Info->FirstController;
			Info->FirstController = C;
			return P;
		}
		FChangedObjectObserverLink Link;
		const FChangedObjectObserverLink* Saved = nullptr;
	};

	TEST_F(ChangedObjectObserverTest, ThePlayerWalkingByReachesTheObserverThatWatchesObjects)
	{
		const struct
		{
			const char* What;
			INT Type;
			UBOOL bOption;
			UBOOL bFaces;
			UBOOL bLinked;
			std::vector<BYTE> Told;
		} Cases[] = {
			{"sees him", 0, 0, 1, 1, {AIEVENT_ChangeNoticed}},
			{"looks away", 0, 0, 0, 1, {AIEVENT_ChangeNotNoticed}},
			{"needs light and he stands in the dark", 0, 1, 1, 1, {AIEVENT_ChangeNotNoticed}},
			{"watches only changed pawns and devices", 1, 0, 1, 1, {}},
			{"no link: a plain actor is told nothing", 0, 0, 1, 0, {}},
		};
		for (const auto& C : Cases)
		{
			SCOPED_TRACE(C.What);
			appInstallChangedObjectObserverLink(C.bLinked ? &Link : nullptr);
			APawn* P = Player(FVector(300.f, 0.f, 0.f));
			AChangedTestWatcher* W = ::ConstructObject<AChangedTestWatcher>(AChangedTestWatcher::StaticClass(), GTransientPackage);
			W->Level = Level;
			W->bFacesPlusX = C.bFaces;
			Changes->Changes.AddObserver(W, C.Type, C.bOption);
			// One pass examines the player; the next finds him again, known to nobody.
			Changes->Update(0.1f);
			EXPECT_EQ(W->Told, C.Told);
			for (AActor* Subject : W->Subjects) EXPECT_EQ(Subject, P);
			Changes->Changes.ActorDestroyed(W);
			Changes->Changes.ActorDestroyed(P);
			Info->FirstController = nullptr;
		}
	}
}

namespace
{
	// The stand-in body passes on to its pawn the bumps of a player's pawn,
	// and no others; a stand-in without a pawn keeps them.
	TEST_F(ChangedActorsLevelTest, TheDummyActorPassesAPlayersBumpToItsPawn)
	{
		AChangedTestBumpedPawn* Body = ::ConstructObject<AChangedTestBumpedPawn>(AChangedTestBumpedPawn::StaticClass(), GTransientPackage);
		AEDummyActor* Dummy = ::ConstructObject<AEDummyActor>(AEDummyActor::StaticClass(), GTransientPackage);
		APawn* Player = ::ConstructObject<APawn>(APawn::StaticClass(), GTransientPackage);
		Player->ActorFlags2 |= AF2_IsPawn | AF2_IsPlayerPawn;
		APawn* Npc = ::ConstructObject<APawn>(APawn::StaticClass(), GTransientPackage);
		Npc->ActorFlags2 |= AF2_IsPawn;
		Dummy->ProcessBump(Player);
		EXPECT_TRUE(Body->Bumped.empty()) << "no owner yet";
		Dummy->Owner = Body;
		for (AActor* Bumper : {static_cast<AActor*>(Npc), static_cast<AActor*>(Player), static_cast<AActor*>(nullptr)})
			Dummy->ProcessBump(Bumper);
		EXPECT_EQ(Body->Bumped, std::vector<AActor*>{Player});
	}
}
