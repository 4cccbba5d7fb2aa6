// The level tick over real actors: time, pauses, dormancy and timers.
#include "engine/Level/Level.h"
#include "engine/Level/Actor.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/LevelServices.h"
#include "engine/Level/ActiveZones.h"
#include "engine/Level/CollisionHash.h"
#include "../World/WorldTestSupport.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <vector>

using namespace worldtest;

namespace
{
	class LevelTickTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			Level = NewObject<ULevel>();
			Info = NewObject<ALevelInfo>();
			Info->Level = Level;
			Level->Actors.AddItem(Info);
			Level->FirstDynamicActor = 1;
			GActiveZonesDirty = 0;
		}
		void TearDown() override
		{
			for (INT i = 0; i < Level->Actors.Num(); ++i) delete Level->Actors(i);
			Level->Actors.Empty();
			delete Level;
		}
		AActor* AddActor()
		{
			AActor* A = NewObject<AActor>();
			A->Level = Level;
			A->LevelInfo = Info;
			// A long timer whose counter shows how much time the actor was ticked for.
			A->TimerRate = 1000.f;
			Level->Actors.AddItem(A);
			return A;
		}
		ULevel* Level = nullptr;
		ALevelInfo* Info = nullptr;
	};

	std::vector<AActor*> GTickOrder;

	// Ticks after its owner, as the game's actors that follow an owner do.
	class AOwnerFollower : public AActor
	{
		DECLARE_CLASS(AOwnerFollower, AActor, 0, EngineTest)
		UBOOL Tick(FLOAT DeltaSeconds, INT TickType) override
		{
			if (!CheckOwnerTicked()) return 0;
			GTickOrder.push_back(this);
			return AActor::Tick(DeltaSeconds, TickType);
		}
	};
	IMPLEMENT_CLASS(AOwnerFollower)
}

TEST_F(LevelTickTest, TimeAdvancesUnlessPausedAndParityFlips)
{
	AActor* A = AddActor();
	Level->Tick(2, 0.25f);
	EXPECT_DOUBLE_EQ(0.25, Level->TimeSeconds);
	EXPECT_FLOAT_EQ(0.25f, Info->LevelTime);
	EXPECT_FLOAT_EQ(0.25f, A->TimerCounter);
	EXPECT_EQ(1, Level->TickParity);

	// Time only: no actor pass.
	Level->Tick(0, 0.25f);
	EXPECT_DOUBLE_EQ(0.5, Level->TimeSeconds);
	EXPECT_FLOAT_EQ(0.25f, A->TimerCounter);

	// Paused: time stands, only actors that tick while paused tick.
	Info->Pauser = 1;
	AActor* B = AddActor();
	B->ActorFlags1 |= AF1_TickWhilePaused;
	Level->Tick(2, 0.5f);
	EXPECT_DOUBLE_EQ(0.5, Level->TimeSeconds);
	EXPECT_FLOAT_EQ(0.25f, A->TimerCounter);
	EXPECT_FLOAT_EQ(0.5f, B->TimerCounter);

	// Paused with pause ticks: the main pass runs, time still stands.
	Info->LevelFlags |= LIF_PauseTicks;
	Level->Tick(2, 0.5f);
	EXPECT_DOUBLE_EQ(0.5, Level->TimeSeconds);
	EXPECT_FLOAT_EQ(0.75f, A->TimerCounter);
}

TEST_F(LevelTickTest, OwnerCyclesAreBrokenAndEveryFollowerTicksOnceAfterItsOwner)
{
	auto Add = [&](AActor* Owner) {
		AOwnerFollower* A = NewObject<AOwnerFollower>();
		A->Level = Level;
		A->LevelInfo = Info;
		A->Owner = Owner;
		A->TimerRate = 1000.f;
		Level->Actors.AddItem(A);
		return A;
	};
	struct FCase { const char* Name; INT Cycle; UBOOL Pause; };
	// Cycle 0 is a chain whose owner comes later in the list; 2 and 3 are owner cycles.
	const FCase Cases[] = { {"chain", 0, 0}, {"two in a cycle", 2, 0}, {"three in a cycle", 3, 0}, {"a cycle while paused", 2, 1} };
	for (const FCase& C : Cases)
	{
		TearDown();
		SetUp();
		// New actors carry parity 0: on an odd frame they have not ticked yet.
		Level->TickParity = 1;
		std::vector<AActor*> Ring;
		for (INT i = 0; i < (C.Cycle ? C.Cycle : 2); ++i) Ring.push_back(Add(nullptr));
		for (size_t i = 0; i + 1 < Ring.size(); ++i) Ring[i]->Owner = Ring[i + 1];
		if (C.Cycle) Ring.back()->Owner = Ring.front();
		// Followers of the cycle, one listed before its owner.
		AActor* Follower = Add(Ring.front());
		std::swap(Level->Actors(1), Level->Actors(Level->Actors.Num() - 1));
		if (C.Pause)
		{
			Info->Pauser = 1;
			for (INT i = 1; i < Level->Actors.Num(); ++i) Level->Actors(i)->ActorFlags1 |= AF1_TickWhilePaused;
		}
		for (INT Frame = 0; Frame < 3; ++Frame)
		{
			GTickOrder.clear();
			Level->Tick(2, 0.1f);
			ASSERT_EQ(GTickOrder.size(), Ring.size() + 1) << C.Name << " frame " << Frame;
			for (AActor* A : Ring) EXPECT_EQ(std::count(GTickOrder.begin(), GTickOrder.end(), A), 1) << C.Name;
			// Whoever ticks, ticks after its owner, except the one actor that breaks a cycle.
			INT Broken = 0;
			for (size_t i = 0; i < GTickOrder.size(); ++i)
			{
				AActor* Owner = GTickOrder[i]->Owner;
				const auto At = std::find(GTickOrder.begin(), GTickOrder.end(), Owner);
				if (Owner && At - GTickOrder.begin() > static_cast<std::ptrdiff_t>(i)) ++Broken;
			}
			EXPECT_EQ(Broken, C.Cycle ? 1 : 0) << C.Name << " frame " << Frame;
			EXPECT_GT(std::find(GTickOrder.begin(), GTickOrder.end(), Follower) - std::find(GTickOrder.begin(), GTickOrder.end(), Ring.front()), 0)
				<< C.Name;
		}
		EXPECT_FLOAT_EQ(0.3f, Follower->TimerCounter) << C.Name;
	}
}

TEST_F(LevelTickTest, DormantActorsSkipAfterFiveUnseenSeconds)
{
	struct FCase { FLOAT LastRender; BYTE Physics; UBOOL Ticks; };
	// Level time is 10 when the actors tick.
	const FCase Cases[] = { {5.f, 0, 1}, {4.99f, 0, 0}, {4.99f, 4, 0}, {0.f, 2, 1} };
	Level->TimeSeconds = 9.f;
	std::vector<AActor*> Actors;
	for (const FCase& C : Cases)
	{
		AActor* A = AddActor();
		A->LastRenderTime = C.LastRender;
		A->Physics = C.Physics;
		Actors.push_back(A);
	}
	for (size_t i = 0; i < Actors.size(); ++i)
	{
		// The tick of a dormant actor is called directly (the level skips dormant actors before).
		Actors[i]->ActorFlags1 |= AF1_DormantWhenUnseen;
		Level->TimeSeconds = 10.0;
		Actors[i]->Tick(1.f, 2);
		EXPECT_FLOAT_EQ(Cases[i].Ticks ? 1.f : 0.f, Actors[i]->TimerCounter) << i;
		EXPECT_EQ(Level->TickParity != 0, Actors[i]->HasFlag1(AF1_TickParity) != 0) << i;
	}
	// The level does not call the tick of a dormant actor at all.
	Level->Tick(2, 1.f);
	EXPECT_FLOAT_EQ(1.f, Actors[0]->TimerCounter);
}

TEST_F(LevelTickTest, ForcedZonesKeepActorsAwakeAndNeverDormantStaysAwake)
{
	AActor* InZone = AddActor();
	AActor* Outside = AddActor();
	AActor* Never = AddActor();
	InZone->Region.ZoneNumber = 3;
	Outside->Region.ZoneNumber = 4;
	Never->ActorFlags3 |= AF3_NeverDormant;
	ALevelInfo* Zone = NewObject<ALevelInfo>();
	Zone->Region.ZoneNumber = 3;
	appResetForcedActiveZones();
	appAddForcedActiveZone(Zone);
	for (INT Round = 0; Round < 2; ++Round)
	{
		appMarkActiveZonesDirty();
		Level->UpdateActiveZones();
		EXPECT_FALSE(InZone->HasFlag1(AF1_DormantWhenUnseen));
		EXPECT_TRUE(Outside->HasFlag1(AF1_DormantWhenUnseen));
		EXPECT_FALSE(Never->HasFlag1(AF1_DormantWhenUnseen));
	}
	appRemoveForcedActiveZone(Zone);
	appMarkActiveZonesDirty();
	Level->UpdateActiveZones();
	EXPECT_TRUE(InZone->HasFlag1(AF1_DormantWhenUnseen));
	appResetForcedActiveZones();
	delete Zone;
}

TEST(ActorTimers, ElapsedPeriodsAreTakenOffAndTheEventFiresOnce)
{
	struct FCase { FLOAT Rate; UBOOL Loop; FLOAT Delta; FLOAT Counter; FLOAT RateAfter; };
	const FCase Cases[] = { {0.5f, 0, 1.2f, 0.2f, 0.f}, {0.5f, 1, 1.2f, 0.2f, 0.5f}, {0.5f, 0, 0.3f, 0.3f, 0.5f}, {0.f, 0, 1.f, 0.f, 0.f} };
	for (const FCase& C : Cases)
	{
		AActor* A = NewObject<AActor>();
		A->TimerRate = C.Rate;
		if (C.Loop) A->ActorFlags1 |= AF1_TimerLoop;
		A->UpdateTimers(C.Delta);
		EXPECT_NEAR(C.Counter, A->TimerCounter, 1e-5f) << C.Rate << " " << C.Delta;
		EXPECT_FLOAT_EQ(C.RateAfter, A->TimerRate);
		delete A;
	}
}

TEST_F(LevelTickTest, CollisionSwitchMakesOneHashOfCollidingDynamicActors)
{
	AActor* A = AddActor();
	A->ActorFlags3 |= AF3_CollideActors;
	A->CollisionRadius = 20.f;
	A->CollisionHeight = 20.f;
	AActor* Quiet = AddActor();
	Level->SetActorCollision(1);
	FCollisionHashBase* First = Level->CollisionHash;
	ASSERT_NE(nullptr, First);
	Level->SetActorCollision(1);
	EXPECT_EQ(First, Level->CollisionHash);
	FCollisionHash* Hash = static_cast<FCollisionHash*>(First);
	EXPECT_GT(Hash->CountLinks(A), 0);
	EXPECT_EQ(0, Hash->CountLinks(Quiet));
	EXPECT_EQ(A->Location, A->HashedLocation);
	Level->SetActorCollision(0, 1);
	EXPECT_EQ(nullptr, Level->CollisionHash);
}

namespace
{
	class FFrameServices : public FLevelServices
	{
	public:
		QWORD Frame = 0;
		UBOOL bEditor = 0;
		UBOOL IsEditor() override { return bEditor; }
		QWORD FrameCounter() override { return Frame; }
	};
}

// Caches of actors not drawn for five seconds are freed: static actors' lighting
// on every hundredth frame, every actor's render data half-way between (an
// actor never drawn keeps its render data).
TEST_F(LevelTickTest, LightingCachesOfUnseenActorsArePurgedOnTheirFrames)
{
	FFrameServices Services;
	Level->Services = &Services;
	AActor* Static = AddActor();
	Level->Actors.RemoveItem(Static);
	Level->Actors.Insert(1);
	Level->Actors(1) = Static;
	Level->FirstDynamicActor = 2;
	AActor* Dynamic = AddActor();
	Info->LevelTime = 20.f;
	struct FCase
	{
		const char* What;
		QWORD Frame;
		UBOOL bEditor;
		FLOAT LastRender;
		bool bStaticFreed;
		bool bDynamicFreed;
	};
	const FCase Cases[] = {
		{"static purge frame, long unseen", 300, 0, 10.f, true, false},
		{"dynamic purge frame, long unseen", 350, 0, 10.f, false, true},
		{"other frame", 351, 0, 10.f, false, false},
		{"seen exactly five seconds ago", 300, 0, 15.f, false, false},
		{"seen just over five seconds ago", 350, 0, 14.9f, false, true},
		{"never drawn: static freed", 300, 0, 0.f, true, false},
		{"never drawn: dynamic kept", 350, 0, 0.f, false, false},
		{"editor keeps everything", 300, 1, 10.f, false, false},
	};
	for (const FCase& C : Cases)
	{
		for (AActor* A : {Static, Dynamic})
		{
			if (!A->RenderCache) A->RenderCache = appMalloc(16, TEXT("LightingCacheTest"));
			if (!A->RenderBlock1) A->RenderBlock1 = appMalloc(16, TEXT("LightingCacheTest"));
			A->LastRenderTime = C.LastRender;
		}
		Services.Frame = C.Frame;
		Services.bEditor = C.bEditor;
		Level->PurgeStaticLightingCache();
		Level->PurgeDynamicLightingCache();
		EXPECT_EQ(C.bStaticFreed, Static->RenderCache == nullptr) << C.What;
		EXPECT_EQ(C.bDynamicFreed, Static->RenderBlock1 == nullptr) << C.What << ": render data of every actor goes";
		EXPECT_NE(nullptr, Dynamic->RenderCache) << C.What << ": the static purge looks only at static actors";
		EXPECT_EQ(C.bDynamicFreed, Dynamic->RenderBlock1 == nullptr) << C.What;
	}
	Level->Services = nullptr;
}
