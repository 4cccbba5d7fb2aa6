// Damage to a gameplay object: hit points, damage percentage, destruction,
// the effect walk, the damage stage, priority, and the radius damage of an explosion.
#include "GameplayTestSupport.h"
#include "RecordingLevelPhysics.h"

#include "engine/Audio/Sound.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/CollisionHash.h"
#include "engine/Level/LevelPhysics.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/PhysicsConstants.h"
#include "engine/Mesh/StaticMesh.h"
#include "game/Volumes/EVolume.h"
#include "game/Volumes/ExplosionComponent.h"
#include "ai/Controller/EAIController.h"
#include "gameplay/Inventory/ESecondaryAmmo.h"
#include "gameplay/Objects/BlastScale.h"
#include "platform/physicskit/KitListener.h"
#include "platform/physicskit/KitRigidBody.h"
#include "platform/physicskit/KitShape.h"

#include <climits>

using gameplaytest::GameplayRoomTest;

// Sends one hit per row through ProcessDamage and checks hit points, percentage and the number of
// "Destructed" events. The percentage is the share of the initial hit points that is gone: 100
// less 30 leaves 70, so 30 %. Hit points stop at 0, where the percentage is 100 even without
// initial hit points to divide by. Negative damage does not heal; INT_MIN is there because
// subtracting it from 100 would overflow.
TEST_F(GameplayRoomTest, AHitTakesHitPointsAndDestroysOnceAtZero)
{
	const struct
	{
		const char* What;
		DWORD Flags;
		INT HitPoints, Initial, Damage;
		INT HitPointsAfter;
		FLOAT PercentAfter;
		INT Destructed;
	} Cases[] = {
		{"a plain hit", GDF_Destructible, 100, 100, 30, 70, 30.f, 0},
		{"exactly the hit points", GDF_Destructible, 100, 100, 100, 0, 100.f, 1},
		{"more than the hit points", GDF_Destructible, 40, 100, 90, 0, 100.f, 1},
		{"the largest hit", GDF_Destructible, 40, 100, INT_MAX, 0, 100.f, 1},
		{"a hit leaving less than one point", GDF_Destructible, 2, 100, 1, 1, 99.f, 0},
		{"an object already destroyed", GDF_Destructible, 0, 100, 10, 0, -1.f, 0},
		{"an indestructible object", 0, 100, 100, 50, 100, 0.f, 0},
		{"a negative hit", GDF_Destructible, 100, 100, -50, 100, 0.f, 0},
		{"the smallest hit", GDF_Destructible, 100, 100, INT_MIN, 100, 0.f, 0},
		{"no initial hit points, alive", GDF_Destructible, 50, 0, 10, 40, 0.f, 0},
		{"no initial hit points, destroyed", GDF_Destructible, 50, 0, 50, 0, 100.f, 1},
	};
	for (const auto& C : Cases)
	{
		AGameplayTestObject* O = Object();
		O->DamageFlags = C.Flags;
		O->HitPoints = C.HitPoints;
		O->InitialHitPoints = C.Initial;
		// No hit produces -1, so finding it afterwards shows that ProcessDamage returned before
		// working out a percentage. That separates an object already destroyed, which keeps -1,
		// from an indestructible one, which gets 0.
		O->DamagePercent = -1.f;
		O->ProcessDamage(C.Damage, 0, FVector(0, 0, 0), FVector(1, 0, 0));
		EXPECT_EQ(O->HitPoints, C.HitPointsAfter) << C.What;
		EXPECT_NEAR(O->DamagePercent, C.PercentAfter, 1e-4f) << C.What;
		EXPECT_EQ(O->Count("Destructed"), C.Destructed) << C.What;
		// Only rows that end at zero go on to the second hit, including the one that began there.
		// Its "Destructed" count must stay at 0, since the object was never destroyed by a hit in
		// this test.
		if (C.HitPointsAfter > 0) continue;
		// A further hit on a destroyed object does nothing.
		O->DamagePercent = -1.f;
		O->ProcessDamage(10, 0, FVector(0, 0, 0), FVector(1, 0, 0));
		EXPECT_EQ(O->Count("Destructed"), C.Destructed) << C.What;
		EXPECT_EQ(O->DamagePercent, -1.f) << C.What;
	}
}

TEST_F(GameplayRoomTest, DamageEffectsFireFromTheirPercentageAndOnlyTheKeptOnesStay)
{
	// All the effects with a target share this one, so its "Trigger" count is the total fired over
	// both hits.
	AGameplayTestObject* O = Object();
	AGameplayTestObject* Triggered = Object();
	O->DamageFlags = GDF_Destructible;
	O->HitPoints = O->InitialHitPoints = 100;
	// Deliberately out of order, so the walk cannot stop at the first percentage not yet reached:
	// the 50 % entry comes before the 20 % one. The 0 % entry has no actor to trigger and must
	// still be removed.
	const struct { FLOAT Percent; DWORD Flags; AActor* Trigger; } Effects[] = {
		{10.f, 0, Triggered}, {50.f, 0, Triggered}, {20.f, DEF_KeepAfterFiring, Triggered}, {0.f, 0, nullptr},
	};
	for (const auto& E : Effects)
	{
		FDamageEffect D;
		D.Percent = E.Percent;
		D.Flags = E.Flags;
		D.TriggerActor = E.Trigger;
		O->DamageEffects.AddItem(D);
	}
	O->ProcessDamage(30, 0, FVector(0, 0, 0), FVector(1, 0, 0));
	// 10 % and 20 % triggered; the 10 % and 0 % entries went, the kept and the 50 % ones stay.
	EXPECT_EQ(Triggered->Count("Trigger"), 2);
	ASSERT_EQ(O->DamageEffects.Num(), 2);
	EXPECT_FLOAT_EQ(O->DamageEffects(0).Percent, 50.f);
	EXPECT_FLOAT_EQ(O->DamageEffects(1).Percent, 20.f);
	// Now 60 % is gone. The 50 % effect fires and leaves, and the kept 20 % effect fires a second
	// time, which takes the count from 2 to 4 and leaves one entry.
	O->ProcessDamage(30, 0, FVector(0, 0, 0), FVector(1, 0, 0));
	EXPECT_EQ(Triggered->Count("Trigger"), 4);
	EXPECT_EQ(O->DamageEffects.Num(), 1);

	// Indestructible: the percentage stays 0 and nothing fires.
	AGameplayTestObject* Solid = Object();
	Solid->HitPoints = Solid->InitialHitPoints = 100;
	// At 0 % and without the keep flag, this entry would fire and vanish on a destructible
	// object's first hit. That it remains shows the walk is skipped altogether, not merely that
	// its percentage was not reached.
	Solid->DamageEffects.AddItem(FDamageEffect{0, nullptr, 0, FVector(0, 0, 0), 0.f, Triggered, 0});
	Solid->ProcessDamage(30, 0, FVector(0, 0, 0), FVector(1, 0, 0));
	EXPECT_EQ(Triggered->Count("Trigger"), 4);
	EXPECT_EQ(Solid->DamageEffects.Num(), 1);
}

TEST_F(GameplayRoomTest, AnEffectThatDestroysTheObjectEndsTheHit)
{
	AGameplayTestObject* O = Object();
	AGameplayTestObject* Trigger = Object();
	O->DamageFlags = GDF_Destructible;
	O->HitPoints = O->InitialHitPoints = 100;
	O->ObjectFlags2 = GOF2_DamagePriority;
	// Three effects that are all due at 0 % and all kept, so the list does not shrink under the
	// walk. A count of one can then only mean that the walk stopped early.
	for (INT i = 0; i < 3; ++i) O->DamageEffects.AddItem(FDamageEffect{DEF_KeepAfterFiring, nullptr, 0, FVector(0, 0, 0), 0.f, Trigger, 0});
	// Runs inside ProcessDamage, in the middle of the effect walk, and marks the damaged object
	// itself as going away.
	Trigger->OnEvent = [O](const std::string& E) {
		if (E == "Trigger") O->ActorFlags1 |= AF1_PendingDestroy;
	};
	// The hit equals the hit points, so without the callback it would go on to "Destructed", and
	// the priority flag would enter the object in the list. Both must be left out once the object
	// is pending destruction.
	O->ProcessDamage(100, 0, FVector(0, 0, 0), FVector(1, 0, 0));
	EXPECT_EQ(Trigger->Count("Trigger"), 1);
	EXPECT_EQ(O->Count("Destructed"), 0);
	EXPECT_EQ(O->PriorityByte, 0);
}

TEST_F(GameplayRoomTest, TheDamageStageIsTheNearestBelowAndTheEarliestOfEquals)
{
	UStaticMesh* Meshes[4];
	for (UStaticMesh*& M : Meshes) M = ::ConstructObject<UStaticMesh>(UStaticMesh::StaticClass(), GTransientPackage);
	AGameplayTestObject* O = Object();
	O->DamageFlags = GDF_Destructible;
	O->HitPoints = O->InitialHitPoints = 100;
	// The two stages at 40 % are the tie. The second of them, mesh 2, must never be chosen.
	const FLOAT Percents[] = {0.f, 40.f, 40.f, 80.f};
	for (INT i = 0; i < 4; ++i) O->DamageMeshes.AddItem(FDamageMesh{Meshes[i], nullptr, Percents[i]});
	// The hits add up to 10, 45, 65 and 95 %. The highest stage not above each is 0, 40, 40 and 80
	// %, giving meshes 0, 1, 1 and 3. The object keeps 5 hit points, so destruction plays no part.
	const struct { INT Damage; INT Mesh; } Hits[] = {{10, 0}, {35, 1}, {20, 1}, {30, 3}};
	for (const auto& H : Hits)
	{
		O->ProcessDamage(H.Damage, 0, FVector(0, 0, 0), FVector(1, 0, 0));
		EXPECT_EQ(O->StaticMesh, Meshes[H.Mesh]) << O->DamagePercent;
	}
}

TEST_F(GameplayRoomTest, DamageEntersThePriorityListAndTheExplosionEffectWaitsWhenAsked)
{
	// The first two rows differ only in GDF_QuietDamage, which keeps the object off the priority
	// list. The last two differ only in the damage: with bExplodeAtTheEnd the pending effect
	// outlasts a hit of 10 and is used up by the hit of 100 that destroys. Without it, the first
	// hit already clears the pending flag.
	const struct { BYTE Flags2; DWORD DamageFlags; UBOOL bAtTheEnd; INT Damage; BYTE Priority; UBOOL bPendingAfter; } Cases[] = {
		{GOF2_DamagePriority, GDF_Destructible, 0, 10, GPR_Damaged, 0},
		{GOF2_DamagePriority, GDF_Destructible | GDF_QuietDamage, 0, 10, 0, 0},
		{0, GDF_Destructible, 1, 10, 0, 1},
		{0, GDF_Destructible, 1, 100, 0, 0},
	};
	for (const auto& C : Cases)
	{
		AGameplayTestObject* O = Object();
		O->ObjectFlags2 = C.Flags2;
		O->DamageFlags = C.DamageFlags;
		O->HitPoints = O->InitialHitPoints = 100;
		O->EffectFlags = GEF_ExplosionEffectPending;
		O->bExplodeAtTheEnd = C.bAtTheEnd;
		O->ProcessDamage(C.Damage, 0, FVector(0, 0, 0), FVector(1, 0, 0));
		EXPECT_EQ(O->PriorityByte, C.Priority);
		EXPECT_EQ((O->EffectFlags & GEF_ExplosionEffectPending) != 0, C.bPendingAfter != 0);
	}
}

// Between the radii the share is (outer - distance) / (outer - inner): at 150 between 100 and 200
// that is 50 / 100 = 0.5. At distance 0 with no inner radius the distance is raised to 1, giving
// 199 / 200 = 0.995. At 199.99 the quotient is 0.0001, so the floor of 0.01 takes over. An outer
// radius no larger than the inner one gives the full share, even beyond both.
TEST(BlastScale, TheShareFallsFromTheInnerToTheOuterRadiusAndNeverBelowOnePercent)
{
	const struct { FLOAT D, Inner, Outer, Scale; } Cases[] = {
		{0.f, 0.f, 200.f, 0.995f}, // closer than 1 counts as 1
		{0.5f, 100.f, 200.f, 1.f},
		{100.f, 100.f, 200.f, 1.f},
		{150.f, 100.f, 200.f, 0.5f},
		{199.99f, 100.f, 200.f, 0.01f},
		{200.f, 100.f, 200.f, 0.01f},
		{150.f, 100.f, 100.f, 1.f}, // radii that meet divide by nothing
		{150.f, 200.f, 100.f, 1.f},
	};
	for (const auto& C : Cases) EXPECT_NEAR(appBlastScale(C.D, C.Inner, C.Outer), C.Scale, 1e-5f) << C.D << " " << C.Inner << " " << C.Outer;
	// The product is cut down to a whole number, so 9.99 becomes 9. 0.01 of 1e12 is 1e10, too
	// large for an INT, and is held at INT_MAX. Negative and NaN damage give 0; converting NaN to
	// an integer directly would be undefined.
	const struct { FLOAT Scale, Damage; INT Amount; } Amounts[] = {
		{0.5f, 100.f, 50}, {0.01f, 1e12f, INT_MAX}, {1.f, -5.f, 0}, {1.f, std::nanf(""), 0}, {0.999f, 10.f, 9},
	};
	for (const auto& A : Amounts) EXPECT_EQ(appBlastDamage(A.Scale, A.Damage), A.Amount) << A.Scale << " " << A.Damage;
}

TEST_F(GameplayRoomTest, AnExplosionHurtsWhatIsInsideItsOuterRadiusByDistance)
{
	AGameplayTestObject* Bomb = Object();
	UExplosionComponent* E = ::ConstructObject<UExplosionComponent>(UExplosionComponent::StaticClass(), GTransientPackage);
	E->DamageKind = EDK_Blind;
	E->Damage = 40.f;
	E->InnerRadius = 100.f;
	E->OuterRadius = 200.f;
	E->Momentum = 1000;
	Bomb->Explosion = E;
	// Size, primitive and collision flag are set before AddActor, so the victim enters the
	// collision hash in its final form.
	auto Victim = [&](const FVector& At) {
		AGameplayTestObject* V = Object(At);
		V->CollisionRadius = 10.f;
		V->CollisionHeight = 10.f;
		V->OwnPrimitive = Cylinder;
		V->ActorFlags3 |= AF3_CollideActors;
		Level->CollisionHash->AddActor(V);
		return V;
	};
	AGameplayTestObject* Near = Victim(FVector(50, 0, 0));
	// The distance runs to the victim's centre. At 150 the share is 0.5 and the damage 0.5 * 40 =
	// 20; measured to the edge of its 10-unit cylinder it would come to about 24.
	AGameplayTestObject* Half = Victim(FVector(0, 150, 0));
	AGameplayTestObject* Corner = Victim(FVector(150, 150, 0));
	Bomb->Explode();
	ASSERT_EQ(Near->Damage.size(), 1u);
	EXPECT_EQ(Near->Damage[0].Damage, 40);
	// The momentum points from the bomb to the victim. Near lies within the inner radius, so it
	// receives all 1000.
	EXPECT_EQ(Near->Damage[0].Momentum, FVector(1000, 0, 0));
	EXPECT_EQ(Near->Damage[0].DamageType, EDK_Blind);
	ASSERT_EQ(Half->Damage.size(), 1u);
	EXPECT_EQ(Half->Damage[0].Damage, 20);
	// Inside the box around the blast but beyond its radius.
	EXPECT_TRUE(Corner->Damage.empty());
	EXPECT_EQ(Bomb->Explosion, nullptr);
	EXPECT_TRUE(Bomb->Damage.empty());
	// Exploded once: a second call finds no component.
	Bomb->Explode();
	EXPECT_EQ(Near->Damage.size(), 1u);
	// Explode clears the object's pointer but does not free the component, so the test still owns
	// it.
	delete E;
}

TEST_F(GameplayRoomTest, AThrownObjectBouncesNoFasterThanTheCapAndRestsOnASlowFloorHit)
{
	const struct
	{
		const char* What;
		FVector Velocity, Normal;
		UBOOL bBounces, bPawnWall;
		FVector After;
		UBOOL bRests;
	} Cases[] = {
		{"a fast wall hit leaves at the cap", FVector(3000, 0, 0), FVector(-1, 0, 0), 1, 0, FVector(-2000, 0, 0), 0},
		{"a floor hit bounces back up", FVector(0, 0, -100), FVector(0, 0, 1), 1, 0, FVector(0, 0, 100), 0},
		{"a slow floor hit rests", FVector(0, 0, -25), FVector(0, 0, 1), 1, 0, FVector(0, 0, 0), 1},
		{"a slow hit on a steep slope goes on", FVector(0, 0, -25), FVector(0.8f, 0, 0.6f), 1, 0, FVector(24, 0, -7), 0},
		{"an object that does not bounce rests at once", FVector(500, 0, 0), FVector(-1, 0, 0), 0, 0, FVector(0, 0, 0), 1},
		{"a pawn takes most of it and never lets it rest", FVector(0, 0, -25), FVector(0, 0, 1), 1, 1, FVector(0, 0, 2.5f), 0},
	};
	for (const auto& C : Cases)
	{
		AGameplayTestObject* O = Object();
		O->Physics = PM_Falling;
		// A factor of 1 loses nothing in the bounce, so any speed missing from the result comes
		// from the cap, the pawn or coming to rest.
		O->BounceFactor = 1.f;
		if (C.bBounces) O->ActorFlags4 |= AF4_Bounce;
		O->Velocity = C.Velocity;
		AActor* Wall = Place(AActor::StaticClass(), FVector(0, 0, 0));
		// The wall remains a plain AActor with the pawn flag set, so the bounce must go by the
		// flag and not by the class.
		if (C.bPawnWall) Wall->ActorFlags2 |= AF2_IsPawn;
		O->ProcessHitWall(C.Normal, Wall);
		EXPECT_NEAR(O->Velocity.X, C.After.X, 1e-3f) << C.What;
		EXPECT_NEAR(O->Velocity.Y, C.After.Y, 1e-3f) << C.What;
		EXPECT_NEAR(O->Velocity.Z, C.After.Z, 1e-3f) << C.What;
		// Rest shows in three ways that must agree: physics goes to PM_None, and "StoppedMoving"
		// and "GetStillRotation" are each sent once. A bouncing object sends neither.
		EXPECT_EQ(O->Physics == PM_None, C.bRests != 0) << C.What;
		EXPECT_EQ(O->Count("StoppedMoving"), C.bRests ? 1 : 0) << C.What;
		EXPECT_EQ(O->Count("GetStillRotation"), C.bRests ? 1 : 0) << C.What;
	}
}

TEST_F(GameplayRoomTest, AHitAndABlastAreHeardAsFarAsTheirLoudnessCarries)
{
	// Each case hurts or blows up an object at the origin; two NPCs stand off
	// it, one just inside the reach the loudness gives, one just outside.
	const struct
	{
		const char* What;
		UBOOL bPlayerHit, bLoud, bSound;
		FLOAT Blast;
		FLOAT Reach;
		BYTE Kind;
	} Cases[] = {
		{"a player's hit", 1, 0, 1, 0.f, 550.f, 'b'},
		{"a player's hit on a loud object", 1, 1, 1, 0.f, 800.f, 's'},
		{"an NPC's hit is not heard", 0, 0, 1, 0.f, 0.f, 0},
		{"a hit without a damage sound is silent", 1, 0, 0, 0.f, 0.f, 0},
		{"a quiet blast", 0, 0, 0, 30.f, 150.f, 'r'},
		{"a loud blast", 1, 0, 0, 100.f, 2000.f, 'r'},
	};
	USound* Sound = ::ConstructObject<USound>(USound::StaticClass(), GTransientPackage);
	for (const auto& C : Cases)
	{
		AGameplayTestObject* O = Object();
		O->DamageFlags = GDF_Destructible | (C.bLoud ? DWORD(GDF_LoudDamage) : 0u);
		O->HitPoints = O->InitialHitPoints = 100;
		O->DamageSound = C.bSound ? Sound : nullptr;
		// Standing 50 units off the object lets the quiet blast tell where the noise starts. The
		// nearer NPC is 145 from the object but about 153 from the shooter, so with a reach of 150
		// it hears only a noise centred on the object.
		APawn* Shooter = static_cast<APawn*>(Place(APawn::StaticClass(), FVector(0, -50, 0)));
		if (C.bPlayerHit) Shooter->ActorFlags2 |= AF2_IsPlayerPawn;
		O->Instigator = Shooter;
		// Rows that expect silence still need a distance. At 100 the NPCs stand 95 and 105 away,
		// close enough that a noise made by mistake would probably be caught.
		const FLOAT Side = C.Reach > 0.f ? C.Reach : 100.f;
		// Both controllers sit at the origin and only their pawns stand apart. Hearing must
		// therefore be measured to the pawn, or the outer one would hear everything too.
		AGameplayTestListener* In = static_cast<AGameplayTestListener*>(Place(AGameplayTestListener::StaticClass(), FVector(0, 0, 0)));
		AGameplayTestListener* Out = static_cast<AGameplayTestListener*>(Place(AGameplayTestListener::StaticClass(), FVector(0, 0, 0)));
		In->Pawn = static_cast<APawn*>(Place(APawn::StaticClass(), FVector(Side - 5.f, 0, 0)));
		Out->Pawn = static_cast<APawn*>(Place(APawn::StaticClass(), FVector(-(Side + 5.f), 0, 0)));
		UExplosionComponent* E = nullptr;
		if (C.Blast > 0.f)
		{
			E = ::ConstructObject<UExplosionComponent>(UExplosionComponent::StaticClass(), GTransientPackage);
			E->DamageKind = EDK_Blind;
			E->Loudness = C.Blast;
			O->Explosion = E;
			O->Explode();
		}
		else
			O->ProcessDamage(10, 0, FVector(0, 0, 0), FVector(1, 0, 0));
		if (C.Reach > 0.f)
		{
			// Comparing whole vectors checks the count as well as the value: the noise must arrive
			// exactly once, with exactly this reach.
			EXPECT_EQ((std::vector<FLOAT>{C.Reach}), In->Heard) << C.What;
			EXPECT_EQ((std::vector<BYTE>{C.Kind}), In->Kinds) << C.What;
		}
		else
			EXPECT_TRUE(In->Heard.empty()) << C.What;
		EXPECT_TRUE(Out->Heard.empty()) << C.What;
		// Nothing here takes a row's actors out of the level, so the listeners are parted from
		// their pawns before the next row makes its noise.
		In->Pawn = Out->Pawn = nullptr;
		// Null in the rows without a blast, where delete does nothing.
		delete E;
	}
}

// Thrown ammunition, whose impacts are heard less far.
class AGameplayTestThrownRound : public AESecondaryAmmo
{
	// Adds nothing of its own, so whatever sets these rounds apart on impact comes from
	// AESecondaryAmmo.
	DECLARE_CLASS(AGameplayTestThrownRound, AESecondaryAmmo, 0, GameplayTest)
};
IMPLEMENT_CLASS(AGameplayTestThrownRound)

TEST_F(GameplayRoomTest, AThrownObjectsImpactIsHeardByTheSurfaceItMeets)
{
	// A post of one surface beside the path; each case throws the object at it
	// and two NPCs stand off the impact, one just inside the reach, one just outside.
	const struct
	{
		const char* What;
		UBOOL bThrownAmmo;
		BYTE Surface;
		FLOAT Speed;
		UBOOL bHardSound;
		FLOAT Reach;
	} Cases[] = {
		{"a plain surface carries 60 times the loudness", 0, 0, 400.f, 1, 600.f},
		{"a hard surface carries 10 times", 0, 3, 400.f, 1, 50.f},
		{"water carries 10 times", 0, 16, 400.f, 1, 50.f},
		{"thrown ammunition on a plain surface 20 times", 1, 0, 400.f, 1, 100.f},
		{"thrown ammunition on a hard surface is not heard", 1, 3, 400.f, 1, 0.f},
		{"flesh is not heard", 0, 25, 400.f, 1, 0.f},
		{"surfaces from 30 on are not heard", 0, 30, 400.f, 1, 0.f},
		{"a slow impact is not heard", 0, 0, 150.f, 1, 0.f},
		{"a hard surface without its sound is silent", 0, 3, 400.f, 0, 0.f},
	};
	USound* Sound = ::ConstructObject<USound>(USound::StaticClass(), GTransientPackage);
	// One post serves every row and is hashed once; only its surface type changes. With a radius
	// of 20 around x = 60 its near side is at x = 40, 10 units ahead of the thrown object.
	AActor* Post = Place(AActor::StaticClass(), FVector(60, 0, 0));
	Post->CollisionRadius = 20.f;
	Post->CollisionHeight = 50.f;
	Post->OwnPrimitive = Cylinder;
	Post->ActorFlags3 |= AF3_CollideActors;
	Post->ChannelResponse[3] = 3;
	Level->CollisionHash->AddActor(Post);
	for (const auto& C : Cases)
	{
		Post->SurfaceType = C.Surface;
		AEGameplayObject* O = C.bThrownAmmo ? static_cast<AEGameplayObject*>(Place(AGameplayTestThrownRound::StaticClass(), FVector(0, 0, 0)))
											 : Object(FVector(30, 0, 0));
		// The thrown round was placed at the origin, and this brings it to the spot where the
		// plain object already is, so both kinds meet the post from the same distance.
		O->SetLocation(FVector(30, 0, 0));
		O->Physics = PM_Falling;
		O->ActorFlags4 |= AF4_Bounce;
		O->BounceFactor = 1.f;
		O->ImpactLoudness = 1.f;
		// The plain and water sounds are set in every row and only the hard one varies. The
		// silence of the last row can then be laid to the missing hard sound alone.
		O->ImpactSound = O->WaterImpactSound = Sound;
		O->HardImpactSound = C.bHardSound ? Sound : nullptr;
		O->Velocity = FVector(C.Speed, 0, 0);
		const FLOAT Side = C.Reach > 0.f ? C.Reach : 100.f;
		AGameplayTestListener* In = static_cast<AGameplayTestListener*>(Place(AGameplayTestListener::StaticClass(), FVector(0, 0, 0)));
		AGameplayTestListener* Out = static_cast<AGameplayTestListener*>(Place(AGameplayTestListener::StaticClass(), FVector(0, 0, 0)));
		// The pawns stand to either side of the flight path, measured from the object at the
		// moment of impact. For a reach of 600 they are 598 and 602 away.
		In->Pawn = static_cast<APawn*>(Place(APawn::StaticClass(), O->Location + FVector(0, Side - 2.f, 0)));
		Out->Pawn = static_cast<APawn*>(Place(APawn::StaticClass(), O->Location + FVector(0, -(Side + 2.f), 0)));
		// The hit is handed over directly, without simulating the fall. The normal faces back
		// along the path, so the object leaves the way it came.
		O->ProcessHitWall(FVector(-1, 0, 0), Post);
		if (C.Reach > 0.f)
		{
			EXPECT_EQ((std::vector<FLOAT>{C.Reach}), In->Heard) << C.What;
			EXPECT_EQ((std::vector<BYTE>{'N'}), In->Kinds) << C.What;
		}
		else
			EXPECT_TRUE(In->Heard.empty()) << C.What;
		EXPECT_TRUE(Out->Heard.empty()) << C.What;
		EXPECT_EQ(O->Physics, PM_Falling) << C.What << ": it bounces on";
		In->Pawn = Out->Pawn = nullptr;
	}
}

TEST_F(GameplayRoomTest, AnNpcHitByAnObjectThatHurtsInFlightIsTold)
{
	for (const UBOOL bHurts : {0, 1})
	{
		AGameplayTestObject* O = Object(FVector(0, 0, 0));
		O->ObjectFlags = bHurts ? DWORD(GOF_HurtOnImpact) : 0u;
		// The object flag is set first, so that anything PostBeginPlay derives from it is in place
		// when the hit comes.
		O->PostBeginPlay();
		AEAIController* Npc = static_cast<AEAIController*>(Place(AEAIController::StaticClass(), FVector(40, 0, 0)));
		APawn* Body = static_cast<APawn*>(Place(APawn::StaticClass(), FVector(40, 0, 0)));
		Body->ActorFlags2 |= AF2_IsPawn;
		// The object strikes the body, but the event is recorded on the controller. This link is
		// the way from one to the other.
		Body->Controller = Npc;
		Npc->Pawn = Body;
		O->ProcessHitWall(FVector(-1, 0, 0), Body);
		// Without the flag the record keeps code 0 and no subject. With it, the subject is the
		// object that struck, not the body that was struck.
		EXPECT_EQ(Npc->EventRecord.Code, bHurts ? 104 : 0) << bHurts;
		EXPECT_EQ(Npc->EventRecord.Subject, bHurts ? O : nullptr) << bHurts;
	}
}

TEST_F(GameplayRoomTest, SomeBlastsAlsoHurtWhatTouchesTheGameVolumeTheObjectIsIn)
{
	AEVolume* Volume = static_cast<AEVolume*>(Place(AEVolume::StaticClass(), FVector(0, 0, 0)));
	Volume->bDamageEnabled = 1;
	for (const BYTE Kind : {BYTE(0), BYTE(1), BYTE(3), BYTE(7), BYTE(8), BYTE(9)})
	{
		// Only kinds 3, 7 and 8 reach the volume. The others tested include 9, just past the last
		// that does, so a simple "7 and above" would fail.
		const UBOOL bReaches = Kind == 3 || Kind == 7 || Kind == 8;
		// Each bomb has its own place, such as (30, 5, 0) for kind 3, so the recorded location
		// also tells which blast wrote it.
		AGameplayTestObject* Bomb = Object(FVector(10.f * Kind, 5, 0));
		Bomb->PhysicsVolume = Volume;
		UExplosionComponent* E = ::ConstructObject<UExplosionComponent>(UExplosionComponent::StaticClass(), GTransientPackage);
		E->DamageKind = Kind;
		Bomb->Explosion = E;
		// Reset for every row to a point where no bomb stands; otherwise a location left by an
		// earlier kind could be taken for this one's.
		Volume->LastExplosionLocation = FVector(-1, -1, -1);
		Bomb->Explode();
		EXPECT_EQ(Volume->LastExplosionLocation, bReaches ? Bomb->Location : FVector(-1, -1, -1)) << INT(Kind);
		delete E;
	}
}

TEST_F(GameplayRoomTest, OnlyAPhysicsKitObjectTakesAnImpulseAndTheKitsPhysicsMode)
{
	// Never handed to the objects: constructing it is enough for it to receive their pushes. It
	// outlives the rows, which is why each of them clears the list first.
	FRecordingLevelPhysics Recorder;
	const struct
	{
		const char* What;
		UBOOL bKitObject;
		FVector Impulse, Point;
		UBOOL bPushed;
	} Cases[] = {
		{"a kit object pushed at a point", 1, FVector(0, 50, 0), FVector(10, 20, 30), 1},
		{"a kit object pushed through its centre", 1, FVector(0, 0, 80), FVector(0, 0, 0), 1},
		{"a zero impulse", 1, FVector(0, 0, 0), FVector(10, 20, 30), 0},
		{"an object the kit does not simulate", 0, FVector(0, 50, 0), FVector(10, 20, 30), 0},
	};
	for (const auto& C : Cases)
	{
		Recorder.Pushes.clear();
		AGameplayTestObject* O = Object();
		O->Physics = PM_None;
		if (C.bKitObject) O->ActorFlags4 |= GAF4_PhysicsKitObject;
		O->ApplyImpulse(0, 0, C.Impulse, C.Point, 0, 0);
		EXPECT_EQ(O->Physics, C.bPushed ? PM_RigidBody : PM_None) << C.What;
		ASSERT_EQ(Recorder.Pushes.size(), C.bPushed ? 1u : 0u) << C.What;
		if (C.bPushed)
		{
			EXPECT_EQ(Recorder.Pushes[0].first, C.Impulse) << C.What;
			// The point arrives unchanged, even when it is the zero vector, so a zero point counts
			// as a real position and not as a missing one. Only a zero impulse stops the push, and
			// then the physics mode is left alone too.
			EXPECT_EQ(Recorder.Pushes[0].second, C.Point) << C.What;
		}
	}
}

namespace
{
	// Keeps the "PhyskitBump" reports apart from the object's other events.
	class AGameplayTestBumped : public AGameplayTestObject
	{
		DECLARE_CLASS(AGameplayTestBumped, AGameplayTestObject, 0, GameplayTest)
		struct FBump { AActor* Other; FLOAT Speed; FVector Position; };
		std::vector<FBump> Bumps;
		void DeliverEvent(FName Event, void* Parms) override
		{
			if (Event == TESSERA_PhyskitBump && Parms)
			{
				// Must match the parameter block of the event in the order and types of its
				// fields, because the untyped pointer is simply read through it.
				struct FParms { AActor* Other; FLOAT Speed; FVector Position; };
				const FParms& P = *static_cast<FParms*>(Parms);
				Bumps.push_back({P.Other, P.Speed, P.Position});
			}
			// Passing the event on keeps the base class's own record going, which the
			// "StoppedMoving" count relies on.
			AGameplayTestObject::DeliverEvent(Event, Parms);
		}
	};

	// A kit body whose shape carries its actor, as the physics world's bodies do.
	KitRigidBody* BodyCarrying(AActor* Actor)
	{
		KitShape* Shape = KitShape::CreateSphere(0.5f);
		// A contact names only bodies. The actor on the other side is found through this pointer
		// on the shape.
		Shape->SetUserData(Actor);
		KitBodyRecord R;
		R.Shape = Shape;
		KitRigidBody* Body = KitRigidBody::Create(R);
		// Gives up the creator's reference; the body holds its own and keeps the shape alive. The
		// caller in turn owns the returned body and must release it.
		Shape->RemoveReference();
		return Body;
	}
}
IMPLEMENT_CLASS(AGameplayTestBumped)

TEST_F(GameplayRoomTest, APhysicsContactTellsEachSideOfTheOtherAndSoundsTheImpactOnce)
{
	UGameplayTestAudio* Audio = ListenIn();
	AGameplayTestBumped* A = static_cast<AGameplayTestBumped*>(Place(AGameplayTestBumped::StaticClass(), FVector(0, 0, 0)));
	AGameplayTestBumped* B = static_cast<AGameplayTestBumped*>(Place(AGameplayTestBumped::StaticClass(), FVector(0, 0, 50)));
	A->ImpactSound = static_cast<USound*>(UObject::ConstructObject(USound::StaticClass(), GTransientPackage));
	// Kept apart because the object drops its own pointer once the sound has played, and the test
	// still has to compare it and delete it.
	USound* const Sound = A->ImpactSound;
	KitRigidBody* BodyA = BodyCarrying(A);
	KitRigidBody* BodyB = BodyCarrying(B);
	KitContactEvent E;
	E.BodyA = BodyA;
	E.BodyB = BodyB;
	E.Position = KitVector(1.f, 2.f, 0.25f);
	E.RelativeSpeed = -2.f; // approaching, but too slowly to sound

	// Both objects are handed the same event, and each must find out which of the two bodies is
	// its own. The other body supplies the actor reported, and the second body sees the speed with
	// its sign turned.
	A->HkContactPointAdded(E);
	B->HkContactPointAdded(E);
	ASSERT_EQ(A->Bumps.size(), 1u) << "each side hears of a contact once, from its own body";
	ASSERT_EQ(B->Bumps.size(), 1u);
	EXPECT_EQ(A->Bumps[0].Other, B);
	EXPECT_EQ(B->Bumps[0].Other, A);
	EXPECT_FLOAT_EQ(A->Bumps[0].Speed, -200.f) << "engine units a second";
	EXPECT_FLOAT_EQ(B->Bumps[0].Speed, 200.f) << "seen from the second body";
	EXPECT_EQ(A->Bumps[0].Position, FVector(100.f, 200.f, 25.f));
	EXPECT_TRUE(Audio->Played.empty());
	EXPECT_EQ(A->ImpactSound, Sound);

	// Above the speed at which a contact sounds, where 2 was not. The bump report is in engine
	// units, a hundred to the metre, but the sound receives the plain 3.5, without its sign.
	E.RelativeSpeed = -3.5f;
	A->HkContactPointAdded(E);
	ASSERT_EQ(Audio->Played.size(), 1u) << "a hard contact sounds";
	EXPECT_EQ(Audio->Played[0].Sound, Sound);
	EXPECT_EQ(Audio->Played[0].Actor, A);
	EXPECT_EQ(Audio->Played[0].Kind, 8);
	EXPECT_FLOAT_EQ(Audio->Played[0].Speed, 3.5f) << "a synthesised impact rings by the contact's speed, in metres a second";
	// Clearing the pointer is what limits the sound to one: the next contact, just as hard, finds
	// nothing to play.
	EXPECT_EQ(A->ImpactSound, nullptr);
	A->HkContactPointAdded(E);
	EXPECT_EQ(Audio->Played.size(), 1u) << "the impact sounds once per object";

	A->HkBodyDeactivated();
	EXPECT_EQ(A->Count("StoppedMoving"), 1) << "a body at rest stops the object";
	BodyA->RemoveReference();
	BodyB->RemoveReference();
	delete Sound;
}

TEST_F(GameplayRoomTest, AFallingObjectHurtsWhatItBumpsByItsMassAndSpeed)
{
	// The masses below are multiples of the class default, so the expected damage holds whatever
	// that default is. A default of 0 would make those rows meaningless, hence the check that
	// follows.
	const FLOAT DefaultMass = static_cast<AEGameplayObject*>(AEGameplayObject::StaticClass()->GetDefaultObject())->Mass;
	ASSERT_GT(DefaultMass, 0.f);
	const struct
	{
		const char* What;
		BYTE Physics;
		FLOAT Mass, Speed;
		UBOOL bHurtsInFlight, bPawn, bBumpVictim;
		INT Damage; // -1: none
		UBOOL bBumped, bInFlight;
	} Cases[] = {
		{"too slow to hurt, and not even a bump", PM_Falling, 500.f, 15.f, 1, 1, 0, -1, 0, 0},
		{"a heavy thrown object hurts a pawn a fixed amount", PM_Falling, 50.f, 300.f, 1, 1, 0, 10, 1, 1},
		{"a light thrown object only marks itself in flight", PM_Falling, 30.f, 300.f, 1, 1, 0, -1, 1, 1},
		{"a heavy object hurts another by mass and capped speed", PM_Falling, 2.f * DefaultMass, 300.f, 0, 0, 0, 200, 1, 0},
		{"below the cap the speed counts as it is", PM_Falling, 2.f * DefaultMass, 60.f, 0, 0, 0, 120, 1, 0},
		{"a light object spares a plain object", PM_Falling, 10.f, 50.f, 0, 0, 0, -1, 1, 0},
		{"but not one that takes every bump", PM_Falling, 0.1f * DefaultMass, 50.f, 0, 0, 1, 5, 1, 0},
		{"an object at rest only bumps", PM_None, 500.f, 300.f, 1, 1, 0, -1, 1, 0},
	};
	for (const auto& C : Cases)
	{
		AGameplayTestObject* O = Object(FVector(0, 0, 100));
		AGameplayTestObject* Other = Object(FVector(0, 0, 0));
		O->Physics = C.Physics;
		O->Mass = C.Mass;
		O->Velocity = FVector(0.f, 0.f, -C.Speed);
		if (C.bHurtsInFlight) O->ActorFlags2 |= GAF2_HurtsInFlight;
		if (C.bPawn) Other->ActorFlags2 |= AF2_IsPawn;
		if (C.bBumpVictim) Other->ActorFlags2 |= GAF2_BumpVictim;
		O->ProcessBump(Other);
		// -1 stands for no damage call at all, which is stricter than a call with an amount of 0.
		if (C.Damage < 0)
			EXPECT_TRUE(Other->Damage.empty()) << C.What;
		else
		{
			ASSERT_EQ(Other->Damage.size(), 1u) << C.What;
			EXPECT_EQ(Other->Damage[0].Damage, C.Damage) << C.What;
			EXPECT_EQ(Other->Damage[0].DamageType, 5) << C.What;
			// The momentum is the falling object's plain velocity, not multiplied by its mass, and
			// the hit location is that object's own position, not the victim's.
			EXPECT_EQ(Other->Damage[0].Momentum, O->Velocity) << C.What;
			EXPECT_EQ(Other->Damage[0].HitLocation, O->Location) << C.What;
		}
		EXPECT_EQ(O->Count("Bump"), C.bBumped ? 1 : 0) << C.What;
		// The flag does not depend on damage: the light thrown object sets it without hurting. The
		// slow one returns before it, and before the bump.
		EXPECT_EQ((O->ActorFlags1 & GAF1_InFlight) != 0, C.bInFlight != 0) << C.What;
	}
}

// A base that records the pushes it is handed.
class AGameplayTestShoveable : public AActor
{
	DECLARE_CLASS(AGameplayTestShoveable, AActor, 0, GameplayTest)
	std::vector<std::pair<AActor*, FVector>> Pushes;
	// Only notes the push and does not pass it on to AActor, so the base stays put and the list is
	// the whole effect.
	void ReceivePush(AActor* Pusher, const FVector& Force) override { Pushes.emplace_back(Pusher, Force); }
};
IMPLEMENT_CLASS(AGameplayTestShoveable)

TEST_F(GameplayRoomTest, APawnBumpingAnObjectShovesItsBaseAwayFromHimWhenTheBaseTakesEveryBump)
{
	const struct
	{
		const char* What;
		UBOOL bBaseTakesBumps, bOtherIsPawn;
		FVector OtherAt, OtherVelocity;
		FLOAT Mass;
		UBOOL bPushed;
		FVector Force;
	} Cases[] = {
		{"a pawn from the side pushes at 100 plus his velocity over the mass", 1, 1, FVector(-50, 0, 0), FVector(200, 0, 40), 50.f, 1,
			FVector(104, 0, 0.8f)},
		{"a base that does not take every bump stays", 0, 1, FVector(-50, 0, 0), FVector(200, 0, 0), 50.f, 0, FVector(0, 0, 0)},
		{"an object bumping it does not push", 1, 0, FVector(-50, 0, 0), FVector(200, 0, 0), 50.f, 0, FVector(0, 0, 0)},
		{"a massless object takes only the direction", 1, 1, FVector(0, -30, 0), FVector(0, 500, 0), 0.f, 1, FVector(0, 100, 0)},
		{"a pawn standing in the object at rest pushes nothing", 1, 1, FVector(0, 0, 0), FVector(0, 0, 0), 50.f, 0, FVector(0, 0, 0)},
	};
	for (const auto& C : Cases)
	{
		AGameplayTestShoveable* Base = static_cast<AGameplayTestShoveable*>(Place(AGameplayTestShoveable::StaticClass(), FVector(0, 0, -50)));
		if (C.bBaseTakesBumps) Base->ActorFlags2 |= GAF2_BumpVictim;
		AGameplayTestObject* O = Object(FVector(0, 0, 0));
		O->Base = Base;
		O->Mass = C.Mass;
		AGameplayTestObject* Other = Object(C.OtherAt);
		if (C.bOtherIsPawn) Other->ActorFlags2 |= AF2_IsPawn;
		Other->Velocity = C.OtherVelocity;
		O->ProcessBump(Other);
		if (!C.bPushed)
		{
			EXPECT_TRUE(Base->Pushes.empty()) << C.What;
			continue;
		}
		ASSERT_EQ(Base->Pushes.size(), 1u) << C.What;
		// The pusher named to the base is the object standing on it, not the pawn who walked into
		// it.
		EXPECT_EQ(Base->Pushes[0].first, O) << C.What;
		EXPECT_NEAR(Base->Pushes[0].second.X, C.Force.X, 1e-3f) << C.What;
		EXPECT_NEAR(Base->Pushes[0].second.Y, C.Force.Y, 1e-3f) << C.What;
		EXPECT_NEAR(Base->Pushes[0].second.Z, C.Force.Z, 1e-3f) << C.What;
		EXPECT_EQ(O->Count("Bump"), 1) << C.What << ": the object still hears its bump";
	}

	// Script's push goes the same road: a zero force or a plain base moves nothing.
	AGameplayTestShoveable* Base = static_cast<AGameplayTestShoveable*>(Place(AGameplayTestShoveable::StaticClass(), FVector(0, 0, -50)));
	AGameplayTestObject* O = Object(FVector(0, 0, 0));
	O->Base = Base;
	O->PushBase(FVector(1, 2, 3));
	EXPECT_TRUE(Base->Pushes.empty());
	// The three calls change one condition at a time: first the flag is missing, then the force is
	// zero, then both are right. Only the last arrives, and with its force unscaled, since the 100
	// and the mass belong to the bump and not to PushBase.
	Base->ActorFlags2 |= GAF2_BumpVictim;
	O->PushBase(FVector(0, 0, 0));
	EXPECT_TRUE(Base->Pushes.empty());
	O->PushBase(FVector(1, 2, 3));
	ASSERT_EQ(Base->Pushes.size(), 1u);
	EXPECT_EQ(Base->Pushes[0].second, FVector(1, 2, 3));
}
