// The character pawn: the speed ring, the ragdoll's knocks against what it
// falls on (a table of health and damage cases), culling with mesh recycling,
// the eye wander draws, the move speeds of the locomotion types and the body's
// lean.
#include "GameLoginFixture.h"
#include "PawnAnimFixture.h"

#include "core/Base/Hashes.h"
#include "engine/Level/CollisionHash.h"
#include "engine/Mesh/Mesh.h"
#include "game/Pawns/EPawn.h"
#include "game/Pawns/PawnEmotion.h"
#include "game/Volumes/TakeDamageEvent.h"

#include <vector>

// A pawn that keeps the damage it is told of.
class AGameTestDamagePawn : public APawn
{
	DECLARE_CLASS(AGameTestDamagePawn, APawn, 0, GameTest)
	std::vector<FTakeDamageParms> Damage;
	// Keeps only TakeDamage calls that carry parameters and drops other events without passing
	// them to the parent class. The parameters are copied by value, so a test can still read them
	// after the call that sent them has returned.
	void DeliverEvent(FName Event, void* Parms) override
	{
		if (Event == FName(TEXT("TakeDamage")) && Parms) Damage.push_back(*static_cast<FTakeDamageParms*>(Parms));
	}
};
IMPLEMENT_CLASS(AGameTestDamagePawn)

// An emotion that keeps the frame times it is ticked with.
class UGameTestEmotion : public UObject, public FPawnEmotion
{
	DECLARE_CLASS(UGameTestEmotion, UObject, 0, GameTest)
public:
	std::vector<FLOAT> Ticks;
	void TickEmotion(FLOAT DeltaSeconds) override { Ticks.push_back(DeltaSeconds); }
};
IMPLEMENT_CLASS(UGameTestEmotion)

// A display object that keeps the render frames passed to it.
class AGameTestFrameDisplay : public AActor
{
	DECLARE_CLASS(AGameTestFrameDisplay, AActor, 0, GameTest)
	std::vector<UObject*> Frames;
	void NotifyAttachedList(UObject* Frame) override { Frames.push_back(Frame); }
};
IMPLEMENT_CLASS(AGameTestFrameDisplay)

// After its start-up the character's skeleton stands in its first pose.
TEST(EPawnStartUp, PostBeginPlayBuildsTheSkeletonOnce)
{
	pawntest::FPawnRig Rig;
	Rig.Build(AEPawn::StaticClass());
	// Emptied so that the frames counted below can only come from PostBeginPlay and not from the
	// rig's own build.
	Rig.Inst->BoneFrames.Empty();
	Rig.Pawn->PostBeginPlay();
	USkeletalMeshInstance* Instance = Cast<USkeletalMeshInstance>(Rig.Pawn->MeshInstance);
	ASSERT_NE(Instance, nullptr);
	EXPECT_EQ(Instance->BoneFrames.Num(), static_cast<INT>(pawntest::BoneNames().size()));
	EXPECT_GE(Instance->Channels.Num(), PAWN_MIN_ANIM_CHANNELS);
}

// A visible pawn hands the render frame to the display object of each
// attachment that has one; an unseen pawn hands it to none.
TEST(EPawnZones, AVisiblePawnPassesTheFrameToItsDisplayObjects)
{
	pawntest::FPawnRig Rig;
	Rig.Build(AEPawn::StaticClass());
	AEPawn* P = Rig.Pawn;
	AGameTestFrameDisplay* Display = static_cast<AGameTestFrameDisplay*>(
		UObject::ConstructObject(AGameTestFrameDisplay::StaticClass(), GTransientPackage));
	// Two zeroed attachments, of which only the second gets a display object. The first keeps a
	// null one, so the pawn has to step over it to reach the other.
	P->Attachments.AddZeroed(2);
	P->Attachments(1).DisplayObject = Display;
	// Any object can stand for the render frame here, because the test compares only the pointer
	// that arrives.
	UObject* Frame = UObject::ConstructObject(UGameTestEmotion::StaticClass(), GTransientPackage);
	P->Leaves.Empty();
	// Leaf 3 is bit 3 of the mask's first byte: 1 << 3 = 0x08 is the seen mask, while 0x04 holds
	// only leaf 2.
	P->Leaves.AddItem(3);
	const BYTE Seen[1] = {0x08}, Unseen[1] = {0x04};
	const struct
	{
		const char* What;
		const BYTE* Mask;
		UBOOL bSkip, bVisible;
	} Cases[] = {
		{"no mask", nullptr, 0, 1},
		{"a leaf of the pawn in the mask", Seen, 0, 1},
		{"no leaf of the pawn in the mask", Unseen, 0, 0},
		{"skipped once", nullptr, 1, 0},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.What);
		Display->Frames.clear();
		// The flag is set or cleared afresh for each case. The skipped case uses the null mask,
		// which the first row shows as visible, so the flag alone accounts for its 0.
		P->ActorFlags4 = C.bSkip ? (P->ActorFlags4 | AF4_SkipNextVisibility) : (P->ActorFlags4 & ~AF4_SkipNextVisibility);
		EXPECT_EQ(P->IsInVisibleZones(C.Mask, 1, Frame), C.bVisible);
		EXPECT_EQ(Display->Frames, C.bVisible ? std::vector<UObject*>{Frame} : std::vector<UObject*>{});
		EXPECT_FALSE(P->HasFlag4(AF4_SkipNextVisibility)) << "a skip lasts one test";
	}
}

TEST(EPawnSpeedRing, SamplesEveryThreeQuartersOfASecondMovingAndTwoSecondsAtRest)
{
	gametest::GameScriptPackage();
	AEPawn* Pawn = ::ConstructObject<AEPawn>(AEPawn::StaticClass(), GTransientPackage);
	// The steps build on one another, as one pawn goes through them all. Index and Slot0 are the
	// values after the call. Time counts from the last sample taken, not the last call: 1.6 is 0.8
	// s after the sample at 0.8, and 3.7 is 2.1 s after the one at 1.6. Slot0 stays at 100 because
	// later samples go into later slots.
	const struct { FLOAT Now; FLOAT Speed; INT Index; FLOAT Slot0; } Steps[] = {
		{0.5f, 100.f, 0, 0.f},   // not yet 0.75 s since the start
		{0.8f, 100.f, 1, 100.f}, // moving: taken
		{1.5f, 200.f, 1, 100.f}, // only 0.7 s later
		{1.6f, 200.f, 2, 100.f},
		{3.5f, 0.f, 2, 100.f},   // at rest: 1.9 s is not enough
		{3.7f, 0.f, 3, 100.f},
	};
	for (const auto& S : Steps)
	{
		Pawn->Velocity = FVector(S.Speed, 0.f, 0.f);
		Pawn->SampleSpeed(S.Now);
		EXPECT_EQ(Pawn->SpeedSampleIndex, S.Index) << S.Now;
		EXPECT_EQ(Pawn->SpeedSamples[0], S.Slot0) << S.Now;
	}
	// Ten more samples wrap the ring and overwrite the oldest.
	Pawn->Velocity = FVector(50.f, 0.f, 0.f);
	FLOAT Now = 4.f;
	// Now runs from 5 to 14 in steps of one second, more than the 0.75 s a moving pawn needs, so
	// each call takes a sample. Ten samples bring the index from 3 back to 3, having passed
	// through every slot.
	for (INT i = 0; i < 10; ++i) Pawn->SampleSpeed(Now += 1.f);
	EXPECT_EQ(Pawn->SpeedSampleIndex, 3);
	for (FLOAT S : Pawn->SpeedSamples) EXPECT_EQ(S, 50.f);
	EXPECT_EQ(Pawn->RecentSpeed(), 50.f);
}

TEST(EPawnSpeedRing, MoveSpeedsOfTheLocomotionTypes)
{
	gametest::GameScriptPackage();
	AEPawn* Pawn = ::ConstructObject<AEPawn>(AEPawn::StaticClass(), GTransientPackage);
	// A value that no type has for its own, so types 0, 2 and 255 show that they fall back to
	// GroundSpeed.
	Pawn->GroundSpeed = 333.f;
	const struct { INT Type; FLOAT Speed; } Cases[] = {{1, 150}, {7, 500}, {9, 100}, {10, 400}, {0, 333}, {2, 333}, {255, 333}};
	for (const auto& C : Cases) EXPECT_EQ(Pawn->GetMoveSpeedForType(C.Type), C.Speed) << C.Type;
}

class EPawnRoomTest : public gametest::LoginRoomTest
{
protected:
	void SetUp() override
	{
		gametest::LoginRoomTest::SetUp();
		Info->SetBegunPlay(1);
	}
	AEPawn* Ragdoll()
	{
		AEPawn* P = static_cast<AEPawn*>(Place(AEPawn::StaticClass(), FVector(0, 0, 0)));
		P->CollisionRadius = 20.f;
		P->CollisionHeight = 30.f;
		P->StandHeight = 40.f;
		P->Physics = PHYS_PawnRagdoll;
		P->OwnPrimitive = Cylinder;
		return P;
	}
	// The health is odd to show the rounding of a halved value: 51 / 2 gives 25. With neither flag
	// set the body is a plain actor that collides but is neither NPC nor prop. If both were set,
	// the prop's channel response would replace the NPC's.
	AGameTestDamagePawn* Body(const FVector& At, UBOOL bAI, UBOOL bProp)
	{
		AGameTestDamagePawn* B = static_cast<AGameTestDamagePawn*>(Place(AGameTestDamagePawn::StaticClass(), At));
		B->CollisionRadius = 20.f;
		B->CollisionHeight = 20.f;
		B->Health = 51;
		B->OwnPrimitive = Cylinder;
		B->ActorFlags3 |= AF3_CollideActors;
		if (bAI)
		{
			B->ActorFlags2 |= AEPawn::PawnAIActorBit;
			B->ChannelResponse[2] = 3;
		}
		if (bProp)
		{
			B->ActorFlags2 |= 0x8000;
			B->ColType |= 0x2;
			// Its primitive answers the ragdoll's channel.
			B->ChannelResponse[2] = 1;
		}
		// Added last, once the body's size, flags and responses are set. The caller has to take it
		// out of the hash again before deleting it.
		Level->CollisionHash->AddActor(B);
		return B;
	}
};

TEST_F(EPawnRoomTest, ARagdollKnocksWhatItFallsOnByItsSpeed)
{
	// Each row gives the speed of fall and the body's offset from a ragdoll at the origin. With
	// half-heights of 30 and 20 the two cylinders meet while their centres are less than 50 apart,
	// so the prop at -45 is touched and the one at -58 is not.
	const struct
	{
		const char* What;
		FLOAT Speed;
		UBOOL bAI, bProp;
		FVector At;
		INT Damage; // -1: none
		INT DamageType;
		FLOAT Momentum;
	} Cases[] = {
		{"at 100 nothing happens", 100.f, 1, 0, FVector(0, 0, -30), -1, 0, 0},
		{"at 120 an NPC below is left alone", 120.f, 1, 0, FVector(0, 0, -30), -1, 0, 0},
		{"above 150 an NPC below loses half its health", 160.f, 1, 0, FVector(0, 0, -30), 25, 5, 2000},
		{"an NPC level with the ragdoll is not below it", 160.f, 1, 0, FVector(0, 0, 10), -1, 0, 0},
		{"a prop it touches takes 2000 at 120", 120.f, 0, 1, FVector(0, 0, -45), 2000, 8, 200},
		{"a prop in the query's margin but not touched is spared", 120.f, 0, 1, FVector(0, 0, -58), -1, 0, 0},
		{"a plain actor is never knocked", 200.f, 0, 0, FVector(0, 0, -30), -1, 0, 0},
	};
	for (const auto& C : Cases)
	{
		AEPawn* P = Ragdoll();
		P->Velocity = FVector(0.f, 0.f, -C.Speed);
		AGameTestDamagePawn* B = Body(C.At, C.bAI, C.bProp);
		P->RagdollKnock();
		if (C.Damage < 0)
			EXPECT_TRUE(B->Damage.empty()) << C.What;
		else
		{
			// Stops the test when nothing was recorded, since the next line would otherwise read
			// the first element of an empty vector.
			ASSERT_EQ(B->Damage.size(), 1u) << C.What;
			const FTakeDamageParms& D = B->Damage[0];
			EXPECT_EQ(D.Damage, C.Damage) << C.What;
			EXPECT_EQ(D.DamageType, C.DamageType) << C.What;
			EXPECT_EQ(D.Instigator, P) << C.What;
			EXPECT_EQ(D.HitNormal, FVector(0, 0, 1)) << C.What;
			// The push goes along the fall, so its Z is negative, while the hit normal points up.
			EXPECT_NEAR(D.Momentum.Z, -C.Momentum, 1e-3f) << C.What;
		}
		// Both actors leave the hash and the level's list before they are deleted. Otherwise those
		// would hold dangling pointers, and the next case could knock against this one's body.
		Level->CollisionHash->RemoveActor(B);
		Level->Actors.RemoveItem(B);
		Level->Actors.RemoveItem(P);
		delete B;
		delete P;
	}
}

TEST_F(EPawnRoomTest, ACulledPawnRunsNothingAndGivesUpItsMeshOnlyWhenEveryConditionHolds)
{
	// The first row meets every condition and each later row breaks exactly one, so a mesh that is
	// kept can be traced to that condition.
	const struct { const char* What; UBOOL bRecycling, bAI; DWORD FlagsA; UBOOL bOnPlayer; UBOOL bReleased; } Cases[] = {
		{"every condition holds", 1, 1, 0, 0, 1},
		{"recycling is off", 0, 1, 0, 0, 0},
		{"not an NPC", 1, 0, 0, 0, 0},
		{"its flags forbid it", 1, 1, PAFA_NoRecyclingA, 0, 0},
		{"its other flag forbids it", 1, 1, PAFA_NoRecyclingB, 0, 0},
		{"carried by the player", 1, 1, 0, 1, 0},
	};
	AActor* Carrier = Place(AActor::StaticClass(), FVector(0, 0, 0));
	Carrier->ActorFlags2 |= AF2_IsPlayerPawn;
	for (const auto& C : Cases)
	{
		appSetSkelMeshRecycling(C.bRecycling);
		AEPawn* P = static_cast<AEPawn*>(Place(AEPawn::StaticClass(), FVector(0, 0, 0)));
		UMesh* Mesh = ::ConstructObject<UMesh>(UMesh::StaticClass(), GTransientPackage);
		P->Mesh = Mesh;
		P->RecyclingMesh = Mesh;
		P->MeshInstance = ::ConstructObject<UMeshInstance>(UMeshInstance::StaticClass(), GTransientPackage);
		P->CullFlags = PCF_CullWhenUnseen;
		P->PawnFlagsA = C.FlagsA;
		P->Physics = 1;
		P->Velocity = FVector(500.f, 0.f, 0.f);
		// Makes a speed sample overdue for a pawn moving at 500. A tick that got past the culling
		// would take it and move the index off 0, which is what the last check of the loop looks
		// for.
		P->LastSpeedSampleTime = -10.f;
		if (C.bAI) P->ActorFlags2 |= AEPawn::PawnAIActorBit;
		if (C.bOnPlayer) P->Base = Carrier;
		// The tick returns 1 for a culled pawn too, whether or not it gives up its mesh.
		EXPECT_EQ(P->Tick(0.1f, 0), 1) << C.What;
		EXPECT_EQ(P->Mesh == nullptr, C.bReleased != 0) << C.What;
		EXPECT_EQ(P->MeshInstance == nullptr, C.bReleased != 0) << C.What;
		if (C.bReleased)
		{
			EXPECT_EQ(P->SavedPhysics, 1) << C.What;
		}
		// Nothing else of the tick ran: no speed sample was taken.
		EXPECT_EQ(P->SpeedSampleIndex, 0) << C.What;
		P->Base = nullptr;
	}
	// The switch is global and the last case leaves it on, so it is turned off for the tests that
	// follow.
	appSetSkelMeshRecycling(0);
}

TEST(EPawnEyes, EyeWanderDrawsItsOffsetsAndItsNextTime)
{
	gametest::GameScriptPackage();
	AEPawn* Pawn = ::ConstructObject<AEPawn>(AEPawn::StaticClass(), GTransientPackage);
	Pawn->PawnFlagsA = PAFA_EyeWander;
	for (INT i = 0; i < 50; ++i)
	{
		// Steps of 3 s are longer than the longest wait of 2.5 s, so a new draw is due on each
		// pass.
		const FLOAT Now = 10.f + 3.f * i;
		Pawn->TickEyes(Now);
		// The pitch is one of ten steps of 600, from -5 x 600 = -3000 to 4 x 600 = 2400. The yaw
		// has the same ten steps at 200 each, from -1000 to 800.
		EXPECT_EQ(Pawn->EyeWanderPitch % 600, 0);
		EXPECT_GE(Pawn->EyeWanderPitch, -3000);
		EXPECT_LE(Pawn->EyeWanderPitch, 2400);
		EXPECT_EQ(Pawn->EyeWanderYaw % 200, 0);
		EXPECT_GE(Pawn->EyeWanderYaw, -1000);
		EXPECT_LE(Pawn->EyeWanderYaw, 800);
		EXPECT_GE(Pawn->NextEyeWanderTime, Now + 0.5f);
		EXPECT_LT(Pawn->NextEyeWanderTime, Now + 2.5f);
	}
	// Before its time nothing is drawn again.
	const FLOAT Next = Pawn->NextEyeWanderTime;
	// A draw would set the next time to at least 0.5 s after this call, which is later than Next,
	// so an unchanged time shows that none was made.
	Pawn->TickEyes(Next - 0.1f);
	EXPECT_EQ(Pawn->NextEyeWanderTime, Next);
}

// The face changes with the body's tick, every frame it ticks; a culled body's face waits.
TEST_F(EPawnRoomTest, TheEmotionTicksWithThePawn)
{
	AEPawn* P = static_cast<AEPawn*>(Place(AEPawn::StaticClass(), FVector(0, 0, 0)));
	UGameTestEmotion* Face = ::ConstructObject<UGameTestEmotion>(UGameTestEmotion::StaticClass(), GTransientPackage);
	P->Emotion = Face;
	ASSERT_EQ(P->Tick(0.1f, 0), 1);
	ASSERT_EQ(P->Tick(0.05f, 0), 1);
	EXPECT_EQ(Face->Ticks, (std::vector<FLOAT>{0.1f, 0.05f}));
	P->CullFlags = PCF_CullWhenUnseen;
	P->Tick(0.1f, 0);
	EXPECT_EQ(Face->Ticks.size(), 2u) << "culled, nothing of the pawn ticks";
	// An object that is no emotion is left alone.
	P->CullFlags = 0;
	// Emotion accepts any UObject, and this one does not implement FPawnEmotion. The tick
	// therefore has to check for the interface before calling it.
	P->Emotion = ::ConstructObject<UObject>(UObject::StaticClass(), GTransientPackage);
	EXPECT_EQ(P->Tick(0.1f, 0), 1);
}

namespace
{
	TEST(PawnBodyLean, TheRollEasesTowardItsTargetAndThePitchRelaxesMoreWhenCarried)
	{
		gametest::GameScriptPackage();
		// The wrapped roll 63536 is read as -2000, steps to -1000 and goes halfway back to -1500.
		// When carried, the step is 500: 2000 goes to 1500, then halfway back to 1750. The pitch
		// keeps 950 of its 1000 when standing and 800 when carried, and the yaw is left as it was.
		const struct
		{
			const char* What;
			FRotator Start;
			INT Target;
			UBOOL bCarried;
			FRotator Lean;
		} Cases[] = {
			// A step of 10000 x 0.1 = 1000 toward the target, then halfway back to the old roll.
			{"standing", FRotator(1000, 500, 2000), 0, 0, FRotator(950, 500, 1500)},
			{"a roll past half a turn counts as negative", FRotator(0, 0, 65536 - 2000), 0, 0, FRotator(0, 0, -1500)},
			{"near its target the roll reaches it", FRotator(0, 0, 400), 0, 0, FRotator(0, 0, 200)},
			{"carried: the pitch relaxes more at half the rate", FRotator(1000, 0, 2000), 0, 1, FRotator(800, 0, 1750)},
		};
		for (const auto& C : Cases)
		{
			SCOPED_TRACE(C.What);
			AEPawn* P = ::ConstructObject<AEPawn>(AEPawn::StaticClass(), GTransientPackage);
			P->LevelInfo = ::ConstructObject<ALevelInfo>(ALevelInfo::StaticClass(), GTransientPackage);
			// The lean takes its time step from the level info, as neither lean call is given one.
			P->LevelInfo->FrameDeltaTime = 0.1f;
			P->LeanRate = 10000.f;
			P->Rotation = C.Start;
			if (C.bCarried)
			{
				// The state frame has to exist before its node can be set. The state is a blank
				// object, so its name is all that marks the pawn as carried.
				P->CreateStateFrame();
				P->GetStateFrame()->StateNode =
					static_cast<UState*>(UObject::ConstructObject(UState::StaticClass(), GTransientPackage, FName(TEXT("s_Carried"))));
			}
			EXPECT_EQ(P->ComputeBodyLean(C.Target), C.Lean);
			EXPECT_EQ(P->PawnFlagsB & PAFB_RotatedByCarrier, 0u) << "computing applies nothing";
			// Starts from the same rotation as the call above, so equal results also show that
			// computing left Rotation alone. Had it been applied, the standing roll would ease a
			// second time, from 1500 to 1000.
			P->UpdateBodyLean(C.Target);
			EXPECT_EQ(P->Rotation, C.Lean);
			EXPECT_NE(P->PawnFlagsB & PAFB_RotatedByCarrier, 0u);
		}
	}
}
