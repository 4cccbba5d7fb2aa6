// Room B's two guards as the game loads and plays the first map: each holds
// a rifle of the guards' class, both are one squad, and once the player has
// come down into room B in the light they take two different covers from
// him and fire at him from there, on the same frames on every load.
#include "FirstMapPlay.h"
#include "MapGuardClasses.h"
#include "MapNpcs.h"

#include "gameplay/Inventory/EWeapon.h"
#include "patterns/Soldier/BaseSoldier.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace guardsquadtest
{
	using namespace FirstMap;
	using firstmapplay::FindActor;
	using firstmapplay::FLoadedMap;

	const FVector Hidden(-400.f, -450.f, RoomAFloor + 84.f);
	// At the corridor's end above room B, lit, in the guards' sight.
	const FVector AtLedge(LedgeX - 40.f, 0.f, CorridorFloor + 84.f);
	// Where his walk down into room B ends, and its pace.
	const FVector DownAt(LedgeX + 300.f, 0.f, RoomBFloor + 84.f);
	constexpr FLOAT PlayerSpeed = 150.f;
	constexpr INT PatrolFrames = 300;
	constexpr INT FightFrames = 1500;

	FVector Flat(const FVector& V) { return FVector(V.X, V.Y, 0.f).SafeNormal(); }

	struct FGuard
	{
		AEAIPawn* Body = nullptr;
		AEAIController* Mind = nullptr;
		ABaseSoldier* Soldier = nullptr;
		AEWeapon* Rifle = nullptr;
	};

	struct FFight
	{
		std::string Log;
		INT EngagedAt[2] = {-1, -1};
		INT FirstShotAt = -1;
		INT ShotsFired = 0;
		// Each guard's cover, and where he stood, as he first fought from it.
		FVector Cover[2];
		FVector StoodAt[2];
	};

	class FirstMapGuardSquadTest : public firstmapplay::FirstMapPlayTest
	{
	protected:
		// Room B's guards in the level's order, set up to play as the first NPC's load sets it up.
		static std::vector<FGuard> Guards(FLoadedMap& Map)
		{
			std::vector<FGuard> Out;
			ALevelInfo* Info = Map.Level->GetLevelInfo();
			for (AActor* A : Map.Level->Actors)
			{
				AEAIPawn* Body = Cast<AEAIPawn>(A);
				if (!Body || Body->Location.X <= LedgeX) continue;
				FGuard G;
				G.Body = Body;
				G.Mind = Cast<AEAIController>(Body->Controller);
				G.Rifle = Cast<AEWeapon>(Body->ArmedItem);
				for (AActor* P : Map.Level->Actors)
					if (ABaseSoldier* S = Cast<ABaseSoldier>(P); S && G.Mind && S->Owner == G.Mind) G.Soldier = S;
				// The engine's load hands every actor its level information; the rifle hears its trigger through it.
				if (G.Rifle) G.Rifle->LevelInfo = Info;
				if (Body != Map.Npc)
				{
					Body->PhysicsVolume = Info->GetDefaultPhysicsVolume();
					Body->Region = Map.Level->Model->PointRegion(Info, Body->Location);
					Body->SetPhysics(PM_Walking);
				}
				Out.push_back(G);
			}
			return Out;
		}

		// One frame in the level's order, for both guards.
		static void Step(FLoadedMap& Map, const std::vector<FGuard>& Squad)
		{
			++Map.Frame;
			Map.Manager->FrameOverride = Map.Frame;
			Map.Level->TimeSeconds += firstmapplay::Dt;
			Map.Level->GetLevelInfo()->FrameDeltaTime = firstmapplay::Dt;
			Map.Manager->Tick(firstmapplay::Dt, 0);
			for (const FGuard& G : Squad) G.Mind->Tick(firstmapplay::Dt, 0);
			for (const FGuard& G : Squad) G.Soldier->Tick(firstmapplay::Dt, 0);
			for (const FGuard& G : Squad) G.Body->PerformPhysics(firstmapplay::Dt);
			Map.Manager->PostTickAll();
		}

		// Hidden while the patrol goes on, then lit at the corridor's end until both
		// guards hold their covers, then down into room B and toward them.
		static FFight Play(FLoadedMap& Map, const std::vector<FGuard>& Squad, AEPawn* Player)
		{
			FFight Fight;
			std::ostringstream Log;
			BYTE Last[2] = {255, 255};
			FVector Walker = AtLedge;
			for (INT Frame = 0; Frame < PatrolFrames + FightFrames; ++Frame)
			{
				const UBOOL bBothInCover = Fight.EngagedAt[0] >= 0 && Fight.EngagedAt[1] >= 0;
				if (bBothInCover && Walker.X < DownAt.X)
				{
					// Off the ledge he drops to room B's floor.
					Walker.X += PlayerSpeed * firstmapplay::Dt;
					if (Walker.X > LedgeX) Walker.Z = RoomBFloor + 84.f;
				}
				Player->Location = Frame < PatrolFrames ? Hidden : Walker;
				// Kept alive: the test is of the guards' fight, not of how long he lasts in it.
				Player->Health = 100;
				Step(Map, Squad);
				for (size_t i = 0; i < Squad.size(); ++i)
				{
					const ABaseSoldier* S = Squad[i].Soldier;
					if (S->SoldierBehaviour != Last[i])
					{
						Last[i] = S->SoldierBehaviour;
						const FVector& At = Squad[i].Body->Location;
						Log << Frame << " guard " << i << ' ' << S->GetBehaviourStateName().GetAnsiText() << ' ' << INT(S->SoldierBehaviour) << ' '
							<< std::lround(At.X) << ',' << std::lround(At.Y) << '\n';
					}
					if (Fight.EngagedAt[i] < 0 && S->SoldierBehaviour == SB_Firing && (S->PatternFlags & PTF_EngagedInCover))
					{
						Fight.EngagedAt[i] = Frame;
						Fight.Cover[i] = S->CoverSearch.CoverLocation;
						Fight.StoodAt[i] = Squad[i].Body->Location;
					}
				}
				INT Fired = 0;
				for (const FGuard& G : Squad) Fired += GuardRifleClip - G.Rifle->ClipAmmo;
				if (Fight.FirstShotAt < 0 && Fired > 0)
				{
					Fight.FirstShotAt = Frame;
					Log << Frame << " first shot, player at " << std::lround(Player->Location.X) << '\n';
				}
				Fight.ShotsFired = Fired;
				if (Fight.EngagedAt[0] >= 0 && Fight.EngagedAt[1] >= 0 && Fight.FirstShotAt >= 0) break;
			}
			Fight.Log = Log.str();
			return Fight;
		}
	};
}

using namespace guardsquadtest;

TEST_F(FirstMapGuardSquadTest, RoomBsTwoGuardsAreOneSquadEachWithARifleInHand)
{
	FLoadedMap Map = Load();
	ASSERT_NE(nullptr, Map.Mind);
	const std::vector<FGuard> Squad = Guards(Map);
	ASSERT_EQ(2u, Squad.size());
	EXPECT_EQ(Map.Npc, Squad[0].Body) << "the patrolling guard comes first";
	EXPECT_EQ(PostGuardStart, Squad[1].Body->Location);
	for (const FGuard& G : Squad)
	{
		ASSERT_NE(nullptr, G.Mind);
		ASSERT_NE(nullptr, G.Soldier);
		ASSERT_NE(nullptr, G.Rifle) << "each guard fights with a rifle";
		EXPECT_EQ(FName(GUARD_WEAPON_CLASS), G.Rifle->GetClass()->GetFName());
		EXPECT_EQ(static_cast<AActor*>(G.Rifle), G.Body->PrimaryWeapon);
		EXPECT_EQ(G.Mind, G.Rifle->HolderController);
		EXPECT_EQ(static_cast<AActor*>(G.Body), G.Rifle->Base) << "carried along as he moves";
		EXPECT_EQ(GuardRifleClip, G.Rifle->ClipAmmo);
		EXPECT_EQ(GuardRifleClip, G.Rifle->ClipCapacity);
		EXPECT_EQ(GuardRifleRange, G.Rifle->Range);
		ASSERT_GT(G.Rifle->FireModes.Num(), 0);
		EXPECT_EQ(GuardRifleDamage, G.Rifle->FireModes(0).Damage);
		EXPECT_NE(nullptr, G.Body->StartGroup);
		EXPECT_EQ(Squad[0].Body->StartGroup, G.Body->StartGroup) << "one squad";
	}
	// As play begins each pattern ties itself to its guard and joins the squad.
	FirstMapGuardSquadTest::Step(Map, Squad);
	AEPattern* Group = Cast<AEPattern>(Squad[0].Body->StartGroup);
	ASSERT_NE(nullptr, Group);
	EXPECT_TRUE(Group->IsActiveGroup());
	EXPECT_TRUE(Map.Manager->GroupPatterns.ContainsItem(Group));
	TArray<APawn*> Mates;
	Map.Manager->GetGroupMembers(Squad[0].Body, Mates, 0, 1);
	ASSERT_EQ(1, Mates.Num()) << "the other guard works with him";
	EXPECT_EQ(static_cast<APawn*>(Squad[1].Body), Mates(0));
	for (const FGuard& G : Squad) EXPECT_FALSE(G.Soldier->CanFight()) << "no enemy in mind yet";
}

TEST_F(FirstMapGuardSquadTest, OnceThePlayerIsSeenBothGuardsTakeTwoDifferentCoversAndFireAtHim)
{
	FFight Fights[2];
	for (FFight& Fight : Fights)
	{
		FLoadedMap Map = Load();
		ASSERT_NE(nullptr, Map.Mind);
		const std::vector<FGuard> Squad = Guards(Map);
		ASSERT_EQ(2u, Squad.size());
		for (const FGuard& G : Squad) ASSERT_TRUE(G.Mind && G.Soldier && G.Rifle);
		AEPawn* Player = PlacePlayer(Map, Hidden);
		ASSERT_NE(nullptr, Player);
		// The level plays: its actors hear their events (the rifles their trigger pulls).
		Map.Level->GetLevelInfo()->SetBegunPlay(1);
		Fight = Play(Map, Squad, Player);
		SCOPED_TRACE(Fight.Log);

		for (INT i = 0; i < 2; ++i)
		{
			SCOPED_TRACE(i);
			const ABaseSoldier* S = Squad[i].Soldier;
			ASSERT_GE(Fight.EngagedAt[i], PatrolFrames) << "nobody fights while the player hides";
			EXPECT_TRUE(S->PatternFlags & PTF_Combat);
			EXPECT_EQ(Player, Squad[i].Mind->Enemy);
			// He reached the cover his search gave him.
			EXPECT_LT((Fight.StoodAt[i] - Fight.Cover[i]).Size2D(), 2.f * Squad[i].Body->CollisionRadius);
			EXPECT_GT(Fight.Cover[i].X, LedgeX) << "in room B";
		}
		EXPECT_GT((Fight.Cover[0] - Fight.Cover[1]).Size2D(), 2.f * Squad[0].Body->CollisionRadius)
			<< "two covers, not one";
		ASSERT_GE(Fight.FirstShotAt, std::max(Fight.EngagedAt[0], Fight.EngagedAt[1])) << "a guard fires his rifle from his cover";
		EXPECT_GT(Fight.ShotsFired, 0);
	}
	EXPECT_EQ(Fights[0].Log, Fights[1].Log);
}
