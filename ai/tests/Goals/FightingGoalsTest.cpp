// The shoot and grenade goals as the NPC's goal loop runs them: an NPC at the
// origin facing +x, its weapon read through a test link, a target standing on
// the x axis, and a world whose ceiling (when there is one) blocks lines above it.
#include "../Events/AIEventFixture.h"
#include "CoreTestSupport.h"

#include "ai/Controller/EAIControllerHost.h"
#include "ai/Goals/Goal.h"
#include "ai/Goals/GoalList.h"
#include "ai/Goals/GrenadeThrow.h"
#include "ai/NavMesh/NavWorld.h"
#include "core/Math/MathFunctions.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/PhysicsConstants.h"

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

// An actor that records the script events it is sent: a weapon, a thrown object or a pattern.
class AFightTestActor : public AActor, public FAIEventPattern
{
	DECLARE_CLASS(AFightTestActor, AActor, 0, AITest)
public:
	std::vector<std::string> Events;
	FVector ThrownVelocity{0.f, 0.f, 0.f};
	UObject* Handed = nullptr;
	// Keeps each event's name in order and reads the parameter block of two of them. The block
	// arrives untyped, so what is read depends on the exact event name.
	void DeliverEvent(FName Event, void* Parms) override
	{
		const std::string Name = coretest::Narrow(*Event);
		Events.push_back(Name);
		if (Name == "Throw" && Parms)
		{
			// Has to match the order of the event's parameters, the thrower first and then the
			// velocity. With another order the cast would read the wrong bytes.
			struct FThrow { AActor* Thrower; FVector Velocity; };
			ThrownVelocity = static_cast<FThrow*>(Parms)->Velocity;
		}
		// The name is compared letter by letter, so the spelling has to stay as the sender has it.
		// The first parameter is the object handed over.
		if (Name == "SendThrownOject" && Parms) Handed = *static_cast<UObject**>(Parms);
	}
	INT Count(const char* Name) const
	{
		INT N = 0;
		for (const std::string& E : Events) N += E == Name;
		return N;
	}
};
IMPLEMENT_CLASS(AFightTestActor)

namespace
{
	using aitest::AIWorldTest;

	// Answers the goals' questions about weapons from a map keyed by actor. An actor missing from
	// the map is no weapon, so a test disarms the NPC by clearing the map while the hand still
	// holds the same actor.
	class FTestWeaponLink : public FNpcWeaponLink
	{
	public:
		std::map<AActor*, FNpcWeaponView> Weapons;
		std::vector<BYTE> Modes;
		INT Refills = 0;
		UBOOL Read(AActor* Item, FLOAT, FNpcWeaponView& Out) override
		{
			const auto It = Weapons.find(Item);
			if (It == Weapons.end()) return 0;
			Out = It->second;
			return 1;
		}
		void RefillClip(AActor* Item) override
		{
			++Refills;
			// Indexing the map creates an entry for an unknown item, so a refill would turn that
			// item into a readable weapon.
			Weapons[Item].ClipAmmo = 30;
		}
		void SetFireMode(AActor*, BYTE Mode) override { Modes.push_back(Mode); }
		void SetAimPoint(AActor* Item, const FVector& Point) override { Weapons[Item].AimPoint = Point; }
		// Machinery items and the animation their user plays at them.
		std::map<AActor*, FName> Machinery;
		std::vector<std::pair<APawn*, AActor*>> Aims;
		UBOOL ReadMachinery(AActor* Item, FName& UserAnim) override
		{
			const auto It = Machinery.find(Item);
			if (It == Machinery.end()) return 0;
			UserAnim = It->second;
			return 1;
		}
		void AimMachinery(AActor*, APawn* User, AActor* Target) override { Aims.emplace_back(User, Target); }
	};

	// The controller's own host, keeping the animations the goals start.
	class FRecordingHost : public FEAIControllerHost
	{
	public:
		using FEAIControllerHost::FEAIControllerHost;
		std::vector<FGoalAnimPlay> Played;
		// Records the request without calling the base class, and answers with the requested name.
		FName PlayGoalAnim(const FGoalAnimPlay& Play) override
		{
			Played.push_back(Play);
			return Play.Anim;
		}
	};

	// Nothing stands but a ceiling at CeilingZ (none when 0).
	class FCeilingWorld : public FNavWorld
	{
	public:
		FLOAT CeilingZ = 0.f;
		INT Checks = 0;
		// Only the height of the two ends matters. With a ceiling at 150, a line from 100 to 160
		// is blocked and one from 100 to 149 is not; an end exactly at the ceiling counts as
		// blocked. The hit is reported at an end that is too high, the start if both are, not
		// where the line crosses the ceiling.
		UBOOL LineBlocked(FNavLineHit& Hit, const FVector& Start, const FVector& End, const FVector&, DWORD, AActor*) override
		{
			++Checks;
			if (CeilingZ <= 0.f || std::max(Start.Z, End.Z) < CeilingZ) return 0;
			Hit.Location = Start.Z >= CeilingZ ? Start : End;
			Hit.Time = 0.f;
			return 1;
		}
		INT ZoneOf(const FVector&) const override { return 0; }
	};

	class FightingGoalsTest : public AIWorldTest
	{
	protected:
		// The base set-up comes first because AddNpc needs its manager. The shooter is added
		// without a recording pattern and gets an AFightTestActor instead, so PatternOf, which
		// casts to FRecordingPattern, must not be used on it.
		void SetUp() override
		{
			AIWorldTest::SetUp();
			appSetNpcWeaponLink(&Link);
			Info = ::ConstructObject<ALevelInfo>(ALevelInfo::StaticClass(), GTransientPackage);
			Info->SetBegunPlay(1);
			Shooter = AddNpc(0.f, 0);
			Shooter->EPawn->CollisionRadius = 20.f;
			Shooter->EPawn->CollisionHeight = 50.f;
			Recorder = new FRecordingHost(*Shooter, nullptr);
			Shooter->Host = Recorder;
			auto World = std::make_unique<FCeilingWorld>();
			// The plain pointer is taken before the move, which leaves the unique_ptr empty. Tests
			// use it to set the ceiling after the host owns the world.
			Ceiling = World.get();
			Shooter->Host->World = std::move(World);
			Pattern = NewActor(FVector(0.f, 0.f, 0.f));
			Shooter->Pattern = Pattern;
			Weapon = NewActor(FVector(0.f, 0.f, 0.f));
			Shooter->EPawn->HandItem = Weapon;
			Target = ::ConstructObject<AEPawn>(AEPawn::StaticClass(), GTransientPackage);
			Target->Health = 100;
			Target->CollisionRadius = 20.f;
			Target->CollisionHeight = 50.f;
			Target->CachedVisibility = 255.f;
		}
		void TearDown() override
		{
			// The link is a member of this fixture and ends with it, so the global pointer to it
			// is cleared first.
			appSetNpcWeaponLink(nullptr);
			// The pattern is one of the actors in Made, destroyed further down, so the controller
			// lets go of it before either of them is destroyed.
			Shooter->Pattern = nullptr;
			AIWorldTest::TearDown();
			for (AActor* A : Made) A->Destroy();
			Target->Destroy();
			Info->Destroy();
		}
		AFightTestActor* NewActor(const FVector& Where)
		{
			AFightTestActor* A = ::ConstructObject<AFightTestActor>(AFightTestActor::StaticClass(), GTransientPackage);
			A->Location = Where;
			A->LevelInfo = Info;
			Made.push_back(A);
			return A;
		}
		// A rifle in the hand at the pawn's shoulder pointing along Facing.
		void Arm(INT Clip, DWORD Flags, const FVector& Facing = FVector(1.f, 0.f, 0.f))
		{
			// Reuses the entry if there is one, so an aim point set earlier stays while the fields
			// below are overwritten.
			FNpcWeaponView& W = Link.Weapons[Weapon];
			W.ClipAmmo = Clip;
			W.Flags = Flags;
			W.Range = 5000.f;
			W.Muzzle = FVector(0.f, 0.f, 40.f);
			W.Facing = Facing;
			W.Damage = 35.f;
		}
		// The goal is listed before its target, times and animation are known. Callers fill those
		// in afterwards, before the first Frame reads them.
		UEGoal* Give(BYTE Type, DWORD Flags)
		{
			UEGoal* G = appNewGoal(GTransientPackage, Manager->Goals);
			G->GoalType = Type;
			G->Priority = 20;
			G->GoalFlags = Flags;
			Shooter->AddGoal(G, 0);
			return G;
		}
		INT Frame()
		{
			// The tenth of a second has to be given to the host before the goal runs on it.
			// Neither the manager's frame number nor a level clock moves here; a test that needs
			// level time advances it itself.
			Shooter->Host->BeginFrame(0.1f);
			return Shooter->ExecuteCurrentGoal();
		}

		FTestWeaponLink Link;
		FRecordingHost* Recorder = nullptr;
		ALevelInfo* Info = nullptr;
		AEAIController* Shooter = nullptr;
		FCeilingWorld* Ceiling = nullptr;
		AFightTestActor* Pattern = nullptr;
		AFightTestActor* Weapon = nullptr;
		AEPawn* Target = nullptr;
		std::vector<AActor*> Made;
	};

	TEST_F(FightingGoalsTest, TheFirstShotAfterTheGoalStartsIsPlannedToHitAndItsLineEndsOnTheTarget)
	{
		Arm(30, NWF_Automatic);
		Target->Location = FVector(600.f, 0.f, 0.f);
		UEGoal* G = Give(GOAL_Shoot, 0);
		G->Target = Target;
		EXPECT_EQ(Frame(), GRR_Running);
		EXPECT_EQ(Weapon->Count("Fire"), 1);
		const FNpcPreparedShot& Shot = Shooter->PreparedShot;
		ASSERT_TRUE(Shot.bReady);
		EXPECT_EQ(Shot.HitActor, Target);
		EXPECT_EQ(Shot.Start, FVector(0.f, 0.f, 40.f));
		// The target stands at 600 with a radius of 20, so a line along the x axis enters it at
		// 580.
		EXPECT_NEAR(Shot.HitLocation.X, 580.f, 1.f) << "where the line enters the target";
		EXPECT_EQ(Shot.Damage, 35.f) << "the weapon's own damage";
		EXPECT_TRUE(Shot.bTraceAgain) << "the weapon traces the line bone by bone";
		// Index 0 holds the latest shot, and 1 marks it as planned to hit; the planned miss in a
		// later test stores 0.
		EXPECT_EQ(Shooter->Host->Shoot.History.Shots[0], 1);
		EXPECT_EQ(Shooter->Host->Shoot.History.RecentHits, 6);
		// The mode the weapon was left in, then the burst it fires.
		ASSERT_GE(Link.Modes.size(), 2u);
		EXPECT_EQ(Link.Modes[0], FM_Reset);
		EXPECT_EQ(Link.Modes.back(), FM_Burst);
	}

	TEST_F(FightingGoalsTest, TheWeaponKeepsThePointItIsAimedAtUntilTheFiringStartsOver)
	{
		Arm(30, NWF_Automatic);
		Target->Location = FVector(600.f, 0.f, 0.f);
		UEGoal* G = Give(GOAL_Shoot, 0);
		G->Target = Target;
		// Giving the goal does not aim anything. The flag appears with the first frame that runs
		// it and goes again with ResetFiring.
		EXPECT_EQ(Shooter->AimFlags & AIMF_WeaponAimed, 0u);
		EXPECT_EQ(Frame(), GRR_Running);
		EXPECT_EQ(Shooter->AimFlags & AIMF_WeaponAimed, static_cast<DWORD>(AIMF_WeaponAimed));
		EXPECT_EQ(Link.Weapons[Weapon].AimPoint, Shooter->Host->Shoot.AimPoint);
		EXPECT_LT(FDist(Link.Weapons[Weapon].AimPoint, Target->Location), 100.f) << "aimed at the target";
		Shooter->Host->Shoot.ResetFiring();
		EXPECT_EQ(Shooter->AimFlags & AIMF_WeaponAimed, 0u);
	}

	TEST_F(FightingGoalsTest, AnotherNpcIsNeverPlannedAHitAndAShotIntoANpcInTheWayTellsIt)
	{
		Arm(30, NWF_Automatic);
		AEAIController* Npc = AddNpc(600.f);
		Npc->EPawn->CollisionRadius = 20.f;
		Npc->EPawn->CollisionHeight = 50.f;
		UEGoal* G = Give(GOAL_Shoot, 0);
		// This target is another NPC's pawn, while the fixture's Target is a plain AEPawn, and
		// that difference decides whether a hit may be planned.
		G->Target = Npc->EPawn;
		Frame();
		ASSERT_EQ(Weapon->Count("Fire"), 1);
		EXPECT_TRUE(Shooter->Host->Shoot.History.bForceHit) << "the forced hit waits for a target that may be hit";
		// A planned miss passes beside it.
		EXPECT_EQ(Shooter->PreparedShot.HitActor, nullptr);
		EXPECT_EQ(Shooter->Host->Shoot.History.Shots[0], 0);

		// A still NPC on the line to the target is told it stands in the way.
		Manager->DirectEvents.Empty();
		AEAIController* InWay = AddNpc(300.f);
		InWay->EPawn->CollisionRadius = 20.f;
		InWay->EPawn->CollisionHeight = 50.f;
		Target->Location = FVector(600.f, 0.f, 0.f);
		// Without this the first goal would stay in the list beside the new one, with the same
		// priority.
		Shooter->GoalList->RemoveAllButDefault();
		UEGoal* AtPlayer = Give(GOAL_Shoot, 0);
		AtPlayer->Target = Target;
		Frame();
		// The NPC at 300 stands before the target at 600 on the same line, so the prepared shot
		// names it as the actor hit.
		EXPECT_EQ(Shooter->PreparedShot.HitActor, InWay->EPawn);
		UBOOL bTold = 0;
		// Other events may be queued as well, so the results are gathered over the whole queue.
		// Receiver, code and subject have to match in one event.
		for (const FAIEvent& E : Manager->DirectEvents) bTold |= E.Receiver == InWay && E.Code == 138 && E.Subject == Shooter->EPawn;
		EXPECT_TRUE(bTold);
		EXPECT_TRUE(Shooter->Host->Shoot.FireState & FS_RetryPoints) << "the next shots walk the target's points";
	}

	TEST_F(FightingGoalsTest, TheShootGoalFailsWithoutWhatItNeedsAndEndsWhenTheTargetIsDown)
	{
		struct FCase
		{
			const char* What;
			INT Clip;
			DWORD GoalFlags;
			UBOOL bWeapon, bTarget, bDead;
			INT Expected;
		};
		// An empty clip fails both blind and aimed fire, but not a goal told to reload, which
		// fills it first, nor one told to hold its fire.
		const FCase Cases[] = {
			{"blind fire on an empty clip", 0, SGF_Blind, 1, 1, 0, GRR_Failed},
			{"aimed fire on an empty clip", 0, 0, 1, 1, 0, GRR_Failed},
			{"a reload first fills the clip", 0, SGF_Reload, 1, 1, 0, GRR_Running},
			{"no weapon in the hand", 30, 0, 0, 1, 0, GRR_Failed},
			{"nothing to shoot at", 30, 0, 1, 0, 0, GRR_Failed},
			{"the target is down", 30, 0, 1, 1, 1, GRR_Done},
			{"holding fire at a live target", 0, SGF_HoldFire, 1, 1, 0, GRR_Running},
		};
		for (const FCase& Case : Cases)
		{
			// Clearing the map is what takes the weapon away in the fourth case: HandItem still
			// names the actor, but Read answers 0 for it.
			Link.Weapons.clear();
			if (Case.bWeapon) Arm(Case.Clip, NWF_Automatic);
			Target->Location = FVector(600.f, 0.f, 0.f);
			Target->Health = Case.bDead ? 0 : 100;
			UEGoal* G = Give(GOAL_Shoot, Case.GoalFlags);
			G->Target = Case.bTarget ? Target : nullptr;
			EXPECT_EQ(Frame(), Case.Expected) << Case.What;
			// The goal that ended is gone from the list; the one still running is taken off for the next case.
			Shooter->GoalList->RemoveAllButDefault();
		}
		// The link lives through all the cases, so this one refill belongs to the reload case, and
		// the other empty clips were left empty.
		EXPECT_EQ(Link.Refills, 1);
	}

	TEST_F(FightingGoalsTest, ASeatedNpcStartsNoShootGoalUntilItIsUp)
	{
		// The two states in which the NPC is on the chair or getting onto it hold the goal back.
		// Walking to a chair does not.
		const struct { const char* What; BYTE Seat; UBOOL bStarts; } Cases[] = {
			{"seated", SST_Seated, 0},
			{"sitting down", SST_Taking, 0},
			{"walking to a chair", SST_Walking, 1},
			{"up", SST_None, 1},
		};
		for (const auto& Case : Cases)
		{
			Arm(30, NWF_Automatic);
			Weapon->Events.clear();
			Shooter->Seat.State = Case.Seat;
			Target->Location = FVector(600.f, 0.f, 0.f);
			UEGoal* G = Give(GOAL_Shoot, 0);
			G->Target = Target;
			// A seated NPC's goal is still running, not failed: it stays in the list unstarted and
			// fires nothing.
			EXPECT_EQ(Frame(), GRR_Running) << Case.What;
			EXPECT_EQ(G->HasFlag(GF_Started) != 0, Case.bStarts) << Case.What;
			EXPECT_EQ(Weapon->Count("Fire"), Case.bStarts ? 1 : 0) << Case.What;
			Shooter->GoalList->RemoveAllButDefault();
		}
		Shooter->Seat.State = SST_None;
	}

	TEST_F(FightingGoalsTest, ATimedShootGoalEndsWhenItsTimeIsUpAndAnUntimedOneGoesOn)
	{
		// Frames of a tenth of a second; the sum of tenths may fall a hair short of the duration.
		const struct { FLOAT Duration; INT DoneFrom, DoneBy; } Cases[] = {{0.5f, 5, 6}, {1.f, 10, 11}, {0.f, -1, -1}};
		for (const auto& Case : Cases)
		{
			// A thousand rounds, so that no case can end through an empty clip before its time is
			// up.
			Arm(1000, NWF_SingleShot);
			Target->Location = FVector(600.f, 0.f, 0.f);
			UEGoal* G = Give(GOAL_Shoot, 0);
			G->Target = Target;
			GoalFightDuration(*G) = Case.Duration;
			INT Done = -1;
			for (INT F = 0; F < 30 && Done < 0; ++F)
				if (Frame() == GRR_Done) Done = F + 1;
			EXPECT_GE(Done, Case.DoneFrom) << Case.Duration;
			EXPECT_LE(Done, Case.DoneBy) << Case.Duration;
			Shooter->GoalList->RemoveAllButDefault();
		}
	}

	TEST_F(FightingGoalsTest, ATargetUnder150UnitsIsFiredAtBeforeTheWeaponPointsAtIt)
	{
		// The limit itself is outside: at 149 the weapon fires although it points backwards, at
		// 150 it does not.
		const struct { FLOAT Distance; INT Fired; } Cases[] = {{149.f, 1}, {150.f, 0}, {300.f, 0}};
		for (const auto& Case : Cases)
		{
			// The barrel still points the other way.
			Arm(30, NWF_Automatic, FVector(-1.f, 0.f, 0.f));
			Weapon->Events.clear();
			Target->Location = FVector(Case.Distance, 0.f, 0.f);
			UEGoal* G = Give(GOAL_Shoot, 0);
			G->Target = Target;
			EXPECT_EQ(Frame(), GRR_Running) << Case.Distance;
			EXPECT_EQ(Weapon->Count("Fire"), Case.Fired) << Case.Distance;
			Shooter->GoalList->RemoveAllButDefault();
		}
	}

	// The pawn turns to a point only once it lies outside 85 % of its half field of view, which
	// is in degrees as its sight reads it (70 here: the cone's edge is at 59.5 degrees).
	TEST_F(FightingGoalsTest, TheShooterTurnsOnlyToPointsOutsideTheMiddleOfItsView)
	{
		struct FCase { FLOAT HalfDegrees; FLOAT OffDegrees; UBOOL bTurns; };
		// A half angle of 20 gives an edge at 17 degrees, so a point at 30 makes the pawn turn. A
		// half angle of 0 is not read as a view without width: 30 degrees still counts as inside
		// and 40 as outside.
		const FCase Cases[] = {{70.f, 50.f, 0}, {70.f, 58.f, 0}, {70.f, 61.f, 1}, {70.f, 120.f, 1}, {20.f, 30.f, 1}, {0.f, 30.f, 0}, {0.f, 40.f, 1}};
		for (const FCase& C : Cases)
		{
			Shooter->EPawn->NPCSightHalfAngleH = C.HalfDegrees;
			Shooter->EPawn->Rotation = FRotator(0, 0, 0);
			const FLOAT Off = appDegToRad(C.OffDegrees);
			const FVector Point(1000.f * std::cos(Off), 1000.f * std::sin(Off), 0.f);
			FVector TurnDir(0.f, 0.f, 0.f);
			UBOOL bTurning = 0;
			EXPECT_TRUE(Recorder->Shoot.TurnToward(Point, TurnDir, bTurning));
			// The turn may show as a request still in progress or as a yaw already changed, so
			// either counts as turning.
			EXPECT_EQ(bTurning != 0 || Shooter->EPawn->Rotation.Yaw != 0, C.bTurns != 0) << C.HalfDegrees << " / " << C.OffDegrees;
		}
	}

	// Ten frames a second for eight seconds; the frames in which the weapon fired.
	TEST_F(FightingGoalsTest, ShotsComeInBurstsOrSingleWithPausesDrawnBetweenThem)
	{
		// Gaps are counted in frames of a tenth of a second, so a pause of 0.4 s is 4 frames. The
		// upper limits leave some frames over the longest pause.
		const struct { const char* What; DWORD Flags; INT MinGap, MaxGap; UBOOL bRuns; } Cases[] = {
			// A burst fires every frame; between bursts a pause of 0.4 to 1 s.
			{"an automatic weapon", NWF_Automatic, 4, 12, 1},
			// Single shots: at least half a second apart, a pause of 0.6 to 1.8 s after each decision.
			{"a single-shot weapon", NWF_SingleShot, 5, 20, 0},
		};
		// Frame passes on a time step but no clock. The pauses run on the level's time, so the
		// test gives the shooter a level and advances it by the same tenth after each frame.
		ULevel* Clock = ::ConstructObject<ULevel>(ULevel::StaticClass(), GTransientPackage);
		Shooter->Level = Clock;
		for (const auto& Case : Cases)
		{
			Clock->TimeSeconds = 10.0;
			Arm(1000, Case.Flags);
			Weapon->Events.clear();
			Target->Location = FVector(600.f, 0.f, 0.f);
			UEGoal* G = Give(GOAL_Shoot, 0);
			G->Target = Target;
			std::vector<INT> Fired;
			for (INT F = 0; F < 80; ++F)
			{
				const size_t Before = Weapon->Events.size();
				EXPECT_EQ(Frame(), GRR_Running) << Case.What;
				// A frame counts as fired if the weapon received any event in it, whatever its
				// name.
				if (Weapon->Events.size() > Before) Fired.push_back(F);
				Clock->TimeSeconds += 0.1;
			}
			ASSERT_GE(Fired.size(), 4u) << Case.What;
			INT Pauses = 0, Runs = 0;
			for (size_t i = 1; i < Fired.size(); ++i)
			{
				const INT Gap = Fired[i] - Fired[i - 1];
				// Shots in neighbouring frames belong to one burst and are no pause. For the
				// single-shot weapon they are not skipped, so a gap of 1 would fail its minimum of
				// 5.
				if (Gap == 1 && Case.bRuns)
				{
					++Runs;
					continue;
				}
				++Pauses;
				EXPECT_GE(Gap, Case.MinGap) << Case.What << " at frame " << Fired[i];
				EXPECT_LE(Gap, Case.MaxGap) << Case.What << " at frame " << Fired[i];
			}
			EXPECT_GT(Pauses, 0) << Case.What;
			EXPECT_EQ(Runs > 0, Case.bRuns) << Case.What;
			Shooter->GoalList->RemoveAllButDefault();
		}
		// The shooter lives on until TearDown, so it lets go of the clock before the clock is
		// destroyed.
		Shooter->Level = nullptr;
		Clock->Destroy();
	}

	// A mounted gun is worked from where it stands: the user takes its stance on
	// the body and both aim channels once, follows the target every frame and
	// fires; the goal is ended only by whoever gave it, even with the target down.
	TEST_F(FightingGoalsTest, TheMachineryGoalHoldsTheUsersStanceAimsEveryFrameAndNeverEndsByItself)
	{
		// Three plays in all over twelve frames: the stance starts once on each of three channels
		// and is not started again. A weapon that ReadMachinery does not know has no stance, yet
		// it is aimed and fired in the same way.
		const struct { const char* What; UBOOL bMachinery; size_t Plays; } Cases[] = {
			{"a mounted gun", 1, 3},
			{"a rifle given as machinery", 0, 0},
		};
		for (const auto& Case : Cases)
		{
			Arm(1000, NWF_Automatic);
			Link.Machinery.clear();
			if (Case.bMachinery) Link.Machinery[Weapon] = FName(TEXT("MountedGunStand"));
			Link.Aims.clear();
			Recorder->Played.clear();
			Weapon->Events.clear();
			Target->Location = FVector(600.f, 0.f, 0.f);
			Target->Health = 100;
			// Set to a value the goal has to change, so that finding the pawn walking afterwards
			// is the goal's doing.
			Shooter->EPawn->Physics = PM_None;
			UEGoal* G = Give(GOAL_UseMachinery, 0);
			G->Target = Target;
			for (INT F = 0; F < 12; ++F)
			{
				// The target dies halfway, and the goal must still answer Running in the six
				// frames after that.
				if (F == 6) Target->Health = 0;
				EXPECT_EQ(Frame(), GRR_Running) << Case.What << " frame " << F;
			}
			EXPECT_EQ(Shooter->GoalList->Head, G) << Case.What;
			EXPECT_EQ(Shooter->EPawn->Physics, PM_Walking) << Case.What;
			ASSERT_EQ(Recorder->Played.size(), Case.Plays) << Case.What;
			const INT Channels[] = {0, 6, 7};
			for (size_t i = 0; i < Case.Plays; ++i)
			{
				EXPECT_EQ(Recorder->Played[i].Channel, Channels[i]) << Case.What;
				EXPECT_EQ(Recorder->Played[i].Anim, FName(TEXT("MountedGunStand"))) << Case.What;
				EXPECT_TRUE(Recorder->Played[i].bLoop) << Case.What;
				EXPECT_EQ(Recorder->Played[i].Rate, 1.f) << Case.What;
				EXPECT_EQ(Recorder->Played[i].Tween, 0.f) << Case.What;
			}
			// One aim for each of the twelve frames, those with the target down included.
			ASSERT_EQ(Link.Aims.size(), 12u) << Case.What;
			EXPECT_EQ(Link.Aims.front().first, Shooter->EPawn) << Case.What;
			EXPECT_EQ(Link.Aims.front().second, Target) << Case.What;
			EXPECT_GE(Weapon->Count("Fire"), 1) << Case.What;
			Shooter->GoalList->RemoveAllButDefault();
		}
	}

	TEST_F(FightingGoalsTest, AGrenadeLeavesTheHandOnItsArcAndTheGoalEndsWhenScriptSaysTheThrowIsOver)
	{
		// The throw takes two frames here: the first puts the grenade in the hand and tells the
		// pattern, the second releases it.
		AFightTestActor* Grenade = NewActor(FVector(0.f, 0.f, 0.f));
		UEGoal* G = Give(GOAL_ThrowGrenade, TGF_ThrowTarget);
		G->Target = Grenade;
		G->Anim = FName(TEXT("ThrowGrenade"));
		G->FocusLocation = FVector(800.f, 100.f, -50.f);
		EXPECT_EQ(Frame(), GRR_Running);
		EXPECT_EQ(Shooter->EPawn->HandItem, Grenade) << "the hand holds the grenade until it leaves";
		EXPECT_EQ(Pattern->Handed, Grenade);
		EXPECT_EQ(G->GoalTime, 2.f) << "no time given: two seconds of flight, nothing overhead";
		EXPECT_EQ(Frame(), GRR_Running);
		ASSERT_EQ(Grenade->Count("Throw"), 1);
		// The shooter stands at the origin facing +x, so the throw starts 50 in front of it, 20 to
		// the side and 60 up.
		const FVector From = FVector(50.f, 20.f, 60.f);
		// The expected velocity comes from the same function the goal code offers, so the
		// comparison checks the starting point, flight time and gravity used rather than the
		// formula.
		const FVector Want = appThrowVelocityFor(From, G->FocusLocation, 2.f, Shooter->EPawn->GetGravity());
		EXPECT_NEAR(Grenade->ThrownVelocity.X, Want.X, 0.01f);
		EXPECT_NEAR(Grenade->ThrownVelocity.Z, Want.Z, 0.01f);
		EXPECT_EQ(Shooter->EPawn->HandItem, Weapon) << "the weapon is back in the hand";
		EXPECT_EQ(Frame(), GRR_Running);
		EXPECT_EQ(Grenade->Count("Throw"), 1) << "thrown once";
		// Sets the flag that ends the throw. Until then the goal keeps running although the
		// grenade has left the hand, and it does not throw again.
		Shooter->bThrowDone = 1;
		EXPECT_EQ(Frame(), GRR_Done);
		EXPECT_NE(Shooter->GoalList->Head, G);
	}

	TEST_F(FightingGoalsTest, UnderALowCeilingTheThrowIsFlatterOrDoesNotHappen)
	{
		struct FCase
		{
			const char* What;
			FLOAT Ceiling;
			FLOAT Time;
			INT Expected;
			FLOAT FlightTime;
		};
		// Against a ceiling of 150 the arcs of 2 s and 1.5 s are too high, so the flight time is
		// cut to 1.25 s. A ceiling at 59 lies below the throw's starting height of 60, so no
		// shorter flight can help. Comparisons with a NaN are false, so a plain range check may
		// not notice one.
		const FCase Cases[] = {
			{"open sky", 0.f, 1.f, GRR_Running, 1.f},
			// The arc's top at 2 s is 268 high, at 1.5 s 165, at 1.25 s 125.
			{"a ceiling the slow arc reaches", 150.f, 2.f, GRR_Running, 1.25f},
			{"a ceiling under the hand", 59.f, 2.f, GRR_Failed, 0.f},
			{"a flight time that is no number", 0.f, std::numeric_limits<FLOAT>::quiet_NaN(), GRR_Failed, 0.f},
		};
		for (const FCase& Case : Cases)
		{
			Ceiling->CeilingZ = Case.Ceiling;
			AFightTestActor* Grenade = NewActor(FVector(0.f, 0.f, 0.f));
			Pattern->Handed = nullptr;
			UEGoal* G = Give(GOAL_ThrowGrenade, TGF_ThrowTarget);
			G->Target = Grenade;
			G->Anim = FName(TEXT("ThrowGrenade"));
			G->GoalTime = Case.Time;
			G->FocusLocation = FVector(800.f, 0.f, 0.f);
			ASSERT_EQ(Shooter->GoalList->Head, G) << Case.What;
			EXPECT_EQ(Frame(), Case.Expected) << Case.What;
			if (Case.Expected == GRR_Running)
			{
				EXPECT_FLOAT_EQ(G->GoalTime, Case.FlightTime) << Case.What;
				// The top of the arc stays under the ceiling.
				const FVector V = Shooter->Host->Grenade.ThrowVelocity;
				// The rise is the upward speed squared over twice the gravity. For the flight of
				// 1.25 s the speed is about 249 and the rise about 65, which puts the top at 125,
				// under the ceiling of 150.
				const FLOAT Rise = V.Z * V.Z / 950.f;
				if (Case.Ceiling > 0.f) EXPECT_LT(60.f + Rise, Case.Ceiling) << Case.What;
				Shooter->GoalList->RemoveAllButDefault();
				// The goal was taken off after one frame, before the release that would have put
				// the weapon back, so the test does it for the next case.
				Shooter->EPawn->HandItem = Weapon;
			}
			else
			{
				// The check of the arc comes before anything is handed out: a failed goal has
				// neither told the pattern nor changed the hand.
				EXPECT_EQ(Pattern->Handed, nullptr) << Case.What << ": nothing is thrown";
				EXPECT_EQ(Shooter->EPawn->HandItem, Weapon) << Case.What;
			}
		}
	}

	TEST_F(FightingGoalsTest, AThrowWithoutAnAnimationOrAThrowableClassFailsAtOnce)
	{
		struct FCase
		{
			const char* What;
			DWORD Flags;
			const TCHAR* Anim;
			const TCHAR* Tag;
		};
		// Each row lacks one thing. The first has a grenade to throw but no animation; the other
		// two have the animation but do not set TGF_ThrowTarget, so the object would have to come
		// from the class named by Tag.
		const FCase Cases[] = {
			{"no animation", TGF_ThrowTarget, nullptr, nullptr},
			{"a class that does not load", 0, TEXT("ThrowGrenade"), TEXT("NoSuchGrenadeClass")},
			{"neither a target nor a class", 0, TEXT("ThrowGrenade"), nullptr},
		};
		for (const FCase& Case : Cases)
		{
			AFightTestActor* Grenade = NewActor(FVector(0.f, 0.f, 0.f));
			Pattern->Handed = nullptr;
			UEGoal* G = Give(GOAL_ThrowGrenade, Case.Flags);
			// Set in all three cases. Without TGF_ThrowTarget it is not used, which is why the
			// third case still counts as having no target.
			G->Target = Grenade;
			G->Anim = Case.Anim ? FName(Case.Anim) : FName(NAME_None);
			G->Tag = Case.Tag ? FName(Case.Tag) : FName(NAME_None);
			G->FocusLocation = FVector(800.f, 0.f, 0.f);
			EXPECT_EQ(Frame(), GRR_Failed) << Case.What;
			EXPECT_EQ(Pattern->Handed, nullptr) << Case.What;
			EXPECT_EQ(Shooter->EPawn->HandItem, Weapon) << Case.What;
			EXPECT_NE(Shooter->GoalList->Head, G) << Case.What << ": the failed goal is reported and gone";
		}
	}
}
