#include "SoftBodyTestSupport.h"

#include "engine/Level/CollisionHash.h"
#include "engine/Level/WindEmitter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using softbodytest::FSoftBodyWorld;

namespace
{
	const FVector Gravity(0.f, 0.f, -980.f);
}

TEST(SoftBodyStep, ARopeBetweenTwoPinsHangsStillAtTheSagItsLengthGives)
{
	struct FCase { const char* Name; FLOAT HalfSpan, LinkLength; } const Cases[] = {
		{"slack", 60.f, 100.f},
		{"nearly taut", 95.f, 100.f},
		{"deep", 20.f, 150.f},
	};
	for (const FCase& C : Cases)
	{
		FSoftBodyWorld W;
		UESoftBody* B = W.Body;
		B->Gravity = Gravity;
		B->Iterations = 6;
		// The middle starts where it comes to rest: below the centre by the other side of the triangle.
		const FLOAT Sag = std::sqrt(C.LinkLength * C.LinkLength - C.HalfSpan * C.HalfSpan);
		B->AddParticle(SBP_Fixed, FVector(-C.HalfSpan, 0.f, 0.f), 0.f, 0.f, 1);
		B->AddParticle(0, FVector(0.f, 0.f, -Sag), 0.f, 0.f, 1);
		B->AddParticle(SBP_Fixed, FVector(C.HalfSpan, 0.f, 0.f), 0.f, 0.f, 1);
		B->AddLink(0, 1, C.LinkLength);
		B->AddLink(1, 2, C.LinkLength);
		W.RunFrames(600);
		const FSBParticle& Mid = B->Particles(1);
		EXPECT_NEAR(Mid.Position.Z, -Sag, 0.5f) << C.Name;
		// The links are relaxed one after the other, which leaves the middle a little to the first side.
		EXPECT_NEAR(Mid.Position.X, 0.f, 0.1f) << C.Name;
		EXPECT_EQ(Mid.Position.Y, 0.f) << C.Name;
		// Still: the last step moved it by almost nothing.
		EXPECT_LT((Mid.Position - Mid.OldPosition).Size(), 0.05f) << C.Name;
	}
}

TEST(SoftBodyStep, AHangingRopeStaysOnItsPlumbLineAndStretchesOnlyByWhatTheRelaxationLeaves)
{
	FSoftBodyWorld W;
	UESoftBody* B = W.Body;
	B->Gravity = Gravity;
	B->Passes = 3;
	B->Iterations = 6;
	W.BuildHangingRope(8, 20.f);
	W.RunFrames(300);
	for (INT i = 0; i < B->Particles.Num(); ++i)
	{
		EXPECT_EQ(B->Particles(i).Position.X, 0.f) << i;
		EXPECT_EQ(B->Particles(i).Position.Y, 0.f) << i;
	}
	EXPECT_EQ(B->Particles(0).Position, FVector(0.f, 0.f, 0.f));
	EXPECT_NEAR(B->Particles(8).Position.Z, -160.f, 8.f);
	EXPECT_LT(B->Particles(8).Position.Z, -159.f);
}

TEST(SoftBodyStep, AClothPatchKeepsItsLinkLengthsWithinTolerance)
{
	FSoftBodyWorld W;
	UESoftBody* B = W.Body;
	B->Gravity = Gravity;
	B->Passes = 3;
	B->Iterations = 6;
	W.BuildCloth(6, 6, 10.f);
	// A blow across the patch, so that the links are tested out of their plane too.
	B->Burst(W.Owner->Location + FVector(30.f, -50.f, -30.f));
	W.RunFrames(240);
	FLOAT Worst = 0.f;
	for (INT i = 0; i < B->Links.Num(); ++i)
	{
		const FSBLink& L = B->Links(i);
		const FLOAT Length = (B->Particles(L.ParticleB).Position - B->Particles(L.ParticleA).Position).Size();
		Worst = std::max(Worst, std::fabs(Length - L.RestLength) / L.RestLength);
	}
	EXPECT_LT(Worst, 0.1f);
	EXPECT_GT(Worst, 0.f);  // gravity and the blow did move it
}

TEST(SoftBodyStep, TwoRunsOfTheSameBodyAreBitIdentical)
{
	auto Run = []()
	{
		FSoftBodyWorld W;
		UESoftBody* B = W.Body;
		B->Gravity = Gravity;
		B->Passes = 2;
		B->Iterations = 4;
		B->CollisionSpheres.AddItem(FSphere(FVector(15.f, 5.f, -40.f), 12.f));
		B->ContactFriction = 0.3f;
		W.BuildCloth(5, 5, 8.f);
		B->Burst(W.Owner->Location + FVector(20.f, -40.f, -20.f));
		W.RunFrames(120);
		return softbodytest::Positions(B);
	};
	const std::vector<FVector> A = Run(), C = Run();
	ASSERT_EQ(A.size(), C.size());
	EXPECT_EQ(std::memcmp(A.data(), C.data(), A.size() * sizeof(FVector)), 0);
}

TEST(SoftBodyStep, TheStepIsClampedAndMovesFivePercentTowardTheFrameEachStep)
{
	struct FCase { FLOAT Frame, Clamped; } const Cases[] = {{0.001f, 0.015f}, {0.5f, 0.05f}, {0.02f, 0.02f}};
	for (const FCase& C : Cases)
	{
		FSoftBodyWorld W;
		const FLOAT Before = W.Body->StepTime;
		W.RunFrames(1, C.Frame);
		EXPECT_FLOAT_EQ(W.Body->StepTime, 0.95f * Before + 0.05f * C.Clamped) << C.Frame;
	}
}

TEST(SoftBodyStep, ABodyNeverDrawnOrNotDrawnForFiveSecondsDoesNotMove)
{
	FSoftBodyWorld W;
	W.Body->Gravity = Gravity;
	W.BuildHangingRope(2, 10.f);
	W.Info->FrameDeltaTime = 1.f / 60.f;
	W.Level->TimeSeconds = 100.0;
	W.Body->ConditionalStep();
	EXPECT_EQ(W.Body->Particles(2).Position, FVector(0.f, 0.f, -20.f)) << "never drawn";
	W.Body->NoteDrawn(94.9f, 2);
	W.Body->ConditionalStep();
	EXPECT_EQ(W.Body->Particles(2).Position, FVector(0.f, 0.f, -20.f)) << "drawn over five seconds ago";
	W.Body->NoteDrawn(95.5f, 2);
	W.Body->ConditionalStep();
	EXPECT_NE(W.Body->Particles(2).Position, FVector(0.f, 0.f, -20.f)) << "drawn within five seconds";
	// The first two frames of the program do not count as a draw.
	FSoftBodyWorld Early;
	Early.Body->NoteDrawn(3.f, 1);
	EXPECT_EQ(Early.Body->LastRenderTime, -10.f);
}

TEST(SoftBodyStep, LinksCorrectTheFreeEndsAndPartCoincidentOnesUnlessWelded)
{
	struct FCase
	{
		const char* Name;
		DWORD FlagsA, FlagsB;
		FVector A, B;
		FVector WantA, WantB;
	} const Cases[] = {
		{"both free share the correction", 0, 0, {0, 0, 0}, {12, 0, 0}, {1, 0, 0}, {11, 0, 0}},
		{"a pinned first end moves only the second", SBP_Fixed, 0, {0, 0, 0}, {12, 0, 0}, {0, 0, 0}, {10, 0, 0}},
		{"a pinned second end moves only the first", 0, SBP_Fixed, {0, 0, 0}, {12, 0, 0}, {2, 0, 0}, {12, 0, 0}},
		{"coincident free ends: the first moves along X", 0, 0, {5, 5, 5}, {5, 5, 5}, {5.1f, 5, 5}, {5, 5, 5}},
		{"coincident with the first pinned: the second moves", SBP_Fixed, 0, {5, 5, 5}, {5, 5, 5}, {5, 5, 5}, {5.1f, 5, 5}},
		{"coincident welded ends stay", SBP_Welded, SBP_Welded, {5, 5, 5}, {5, 5, 5}, {5, 5, 5}, {5, 5, 5}},
	};
	for (const FCase& C : Cases)
	{
		FSoftBodyWorld W;
		W.Body->AddParticle(C.FlagsA, C.A, 0.f, 0.f, 1);
		W.Body->AddParticle(C.FlagsB, C.B, 0.f, 0.f, 1);
		W.Body->AddLink(0, 1, 10.f);
		W.Body->SatisfyLinks();
		EXPECT_TRUE(W.Body->Particles(0).Position.Equals(C.WantA, 1e-4f)) << C.Name;
		EXPECT_TRUE(W.Body->Particles(1).Position.Equals(C.WantB, 1e-4f)) << C.Name;
	}
}

TEST(SoftBodyStep, AddLinkRefusesPinnedPairsIndicesOutsideAndRepeats)
{
	FSoftBodyWorld W;
	UESoftBody* B = W.Body;
	B->AddParticle(SBP_Fixed, FVector(0, 0, 0), 0.f, 0.f, 1);
	B->AddParticle(SBP_Fixed, FVector(1, 0, 0), 0.f, 0.f, 1);
	B->AddParticle(0, FVector(2, 0, 0), 0.f, 0.f, 1);
	B->AddLink(0, 1, 1.f);
	B->AddLink(0, 3, 1.f);
	B->AddLink(-1, 2, 1.f);
	EXPECT_EQ(B->Links.Num(), 0);
	B->AddLink(1, 2, 1.f);
	B->AddLink(1, 2, 5.f);
	EXPECT_EQ(B->Links.Num(), 1);
	B->AddLink(2, 1, 1.f);  // the other order is another link
	EXPECT_EQ(B->Links.Num(), 2);
	// An equal particle is found again unless duplicates are asked for.
	EXPECT_EQ(B->AddParticle(0, FVector(2, 0, 0), 0.f, 0.f, 0), 2);
	EXPECT_EQ(B->AddParticle(0, FVector(2, 0, 0), 0.f, 0.f, 1), 3);
}

TEST(SoftBodyStep, WeldsHoldBothParticlesAtOnePlaceAndTearingOpensThem)
{
	FSoftBodyWorld W;
	UESoftBody* B = W.Body;
	B->AddParticle(0, FVector(0, 0, 0), 0.f, 0.f, 1);
	B->AddParticle(0, FVector(4, 0, 0), 0.f, 0.f, 1);
	B->AddParticle(SBP_Fixed, FVector(100, 0, 0), 0.f, 0.f, 1);
	B->AddParticle(0, FVector(90, 0, 0), 0.f, 0.f, 1);
	B->WeldPairs.AddItem({0, 1});
	B->SeamPairs.AddItem({2, 3});
	B->PostLoad();
	EXPECT_EQ(B->Particles(0).Flags & SBP_Welded, (DWORD)SBP_Welded);
	EXPECT_EQ(B->Particles(3).Flags & SBP_Welded, (DWORD)SBP_Welded);
	B->EnforceWelds();
	EXPECT_EQ(B->Particles(0).Position, FVector(2, 0, 0));
	EXPECT_EQ(B->Particles(1).Position, FVector(2, 0, 0));
	EXPECT_EQ(B->Particles(3).Position, FVector(100, 0, 0));
	EXPECT_EQ(B->Particles(2).Position, FVector(100, 0, 0));
	// Only pairs whose first particle lies within the tear radius of the point open.
	W.Owner->TearRadius = 10.f;
	B->Tear(W.Owner->Location + FVector(3, 0, 0));
	EXPECT_EQ(B->WeldPairs.Num(), 0);
	EXPECT_EQ(B->SeamPairs.Num(), 1);
	EXPECT_EQ(B->Particles(0).Flags & SBP_Welded, 0u);
	EXPECT_EQ(B->Particles(2).Flags & SBP_Welded, (DWORD)SBP_Welded);
	// The zero point opens everything.
	B->Tear(FVector(0, 0, 0));
	EXPECT_EQ(B->SeamPairs.Num(), 0);
	EXPECT_EQ(B->Particles(2).Flags & SBP_Welded, 0u);
}

TEST(SoftBodyStep, StaticPrimitivesPushOnlyParticlesStrictlyInside)
{
	struct FCase
	{
		const char* Name;
		INT Kind; // 1 plane, 2 box, 3 sphere
		FVector Start, Want;
	} const Cases[] = {
		{"below the plane: up to it", 1, {3, 4, -2}, {3, 4, 0}},
		{"on the plane: stays", 1, {3, 4, 0}, {3, 4, 0}},
		{"inside the box: out by the nearest face", 2, {-8, 1, 2}, {-10, 1, 2}},
		{"inside the box nearer the top: out of the top", 2, {2, 1, 9}, {2, 1, 10}},
		{"on a box face: stays", 2, {10, 0, 0}, {10, 0, 0}},
		{"tie between the faces of one axis: toward the maximum", 2, {0, 0, 0.5f}, {0, 0, 10}},
		{"inside the sphere: out to its surface", 3, {50, 0, 3}, {50, 0, 5}},
		{"at the sphere's centre: stays", 3, {50, 0, 0}, {50, 0, 0}},
	};
	for (const FCase& C : Cases)
	{
		FSoftBodyWorld W;
		UESoftBody* B = W.Body;
		if (C.Kind == 1) B->CollisionPlanes.AddItem(FPlane(0.f, 0.f, 1.f, 0.f));
		if (C.Kind == 2) B->CollisionBoxes.AddItem(FBox(FVector(-10, -10, -9), FVector(10, 10, 10)));
		if (C.Kind == 3) B->CollisionSpheres.AddItem(FSphere(FVector(50, 0, 0), 5.f));
		B->AddParticle(0, C.Start, 0.f, 0.f, 1);
		B->Collide();
		EXPECT_TRUE(B->Particles(0).Position.Equals(C.Want, 1e-4f)) << C.Name << ": " << B->Particles(0).Position.X << ", "
			<< B->Particles(0).Position.Y << ", " << B->Particles(0).Position.Z;
	}
}

TEST(SoftBodyStep, FrictionOnAPushTakesTheNamedShareOfTheParticlesMotion)
{
	FSoftBodyWorld W;
	UESoftBody* B = W.Body;
	B->CollisionPlanes.AddItem(FPlane(0.f, 0.f, 1.f, 0.f));
	B->ContactFriction = 0.25f;
	const INT I = B->AddParticle(0, FVector(0, 0, -1), 0.f, 0.f, 1);
	B->Particles(I).OldPosition = FVector(-8, 0, 3);
	B->Collide();
	// Old += (new - old) * f, with new = (0, 0, 0).
	EXPECT_TRUE(B->Particles(I).OldPosition.Equals(FVector(-6, 0, 2.25f), 1e-5f));
}

TEST(SoftBodyStep, AHitOnAnAttachedActorIsClampedAndReachesItsParticle)
{
	FSoftBodyWorld W;
	UESoftBody* B = W.Body;
	W.BuildHangingRope(2, 10.f);
	AActor* Lamp = W.Spawn<ATestEventActor>(W.Owner->Location + FVector(0, 0, -20));
	B->Attach(Lamp, 2, 0, 0);
	EXPECT_EQ(Lamp->Base, W.Owner);
	B->StepTime = 0.02f;
	B->ApplyAttachedHit(Lamp, FVector(0, 9000, 0));
	EXPECT_TRUE(B->Particles(2).Force.Equals(FVector(0, 5000.f / 0.02f, 0), 1.f));
	B->ApplyAttachedHit(nullptr, FVector(0, 9000, 0));
	B->ApplyAttachedHit(W.Owner, FVector(0, 9000, 0));
	EXPECT_TRUE(B->Particles(2).Force.Equals(FVector(0, 5000.f / 0.02f, 0), 1.f));
	EXPECT_EQ(B->Particles(1).Force, FVector(0, 0, 0));
}

TEST(SoftBodyStep, AnAttachedActorFollowsItsParticleAndABlockedOneHoldsItBack)
{
	FSoftBodyWorld W(FVector(0.f, 0.f, 300.f));
	UESoftBody* B = W.Body;
	B->Gravity = Gravity;
	B->Iterations = 4;
	W.BuildHangingRope(4, 50.f);
	AActor* Weight = W.Spawn<ATestEventActor>(FVector(0.f, 0.f, 100.f));
	Weight->CollisionRadius = Weight->CollisionHeight = 10.f;
	Weight->ActorFlags3 |= AF3_CollideWorld;
	B->Attach(Weight, 4, 0, 0);
	W.RunFrames(30);
	// The rope's end would hang at Z 100; the floor at Z 0 lets the weight's centre go no lower than 10.
	EXPECT_NEAR(Weight->Location.Z, 100.f, 2.f);
	EXPECT_NEAR(W.Owner->LocalToWorld(B->Particles(4).Position).Z, Weight->Location.Z, 0.01f);
	// Lowered so far that the rope's end would lie 50 below the floor: the floor stops the weight.
	W.Owner->Location.Z = 150.f;
	W.RunFrames(1);
	EXPECT_GE(Weight->Location.Z, 9.8f);
	EXPECT_LT(Weight->Location.Z, 10.5f);
	// Held back where its actor stopped.
	EXPECT_NEAR(W.Owner->LocalToWorld(B->Particles(4).Position).Z, Weight->Location.Z, 0.01f);
}

namespace
{
	// A rope of three segments in the wind: what its particles feel after one step.
	struct FWindCase
	{
		const char* What;
		FVector Wind, GustFactor, GustMin, GustMax;
	};
}

TEST(SoftBodyStep, TheWindBlowsEachFreeParticleWithinItsGustRangeFromTheLevelsNoise)
{
	const FWindCase Cases[] = {
		{"a steady wind", FVector(30, -10, 0), FVector(0, 0, 0), FVector(0, 0, 0), FVector(0, 0, 0)},
		{"gusts along X", FVector(30, -10, 0), FVector(0.5f, 0, 0), FVector(0, 0, 0), FVector(0, 0, 0)},
		{"a gust range along Z", FVector(0, 0, 0), FVector(0, 0, 0), FVector(0, 0, -4), FVector(0, 0, 12)},
	};
	for (const FWindCase& C : Cases)
	{
		FSoftBodyWorld W;
		W.BuildHangingRope(3, 20.f);
		UWindMaker* Wind = static_cast<UWindMaker*>(UObject::ConstructObject(UWindMaker::StaticClass(), W.Level));
		Wind->Wind = C.Wind;
		Wind->GustFactor = C.GustFactor;
		Wind->GustMin = C.GustMin;
		Wind->GustMax = C.GustMax;
		Wind->NoiseSpeedU = 2.f;
		Wind->NoiseSpeedV = 0.5f;
		W.Owner->WindObject = Wind;
		W.Body->NoiseOffsetU = 255.99f;
		W.Body->NoiseOffsetV = 10.f;
		W.Body->ApplyWind();
		// The pinned top feels nothing; the noise field scrolls by its speeds over the step, within 256.
		EXPECT_EQ(W.Body->Particles(0).Wind, FVector(0, 0, 0)) << C.What;
		EXPECT_NEAR(W.Body->NoiseOffsetU, std::fmod(255.99f + 2.f * W.Body->StepTime, 256.f), 1e-4f) << C.What;
		EXPECT_NEAR(W.Body->NoiseOffsetV, 10.f + 0.5f * W.Body->StepTime, 1e-4f) << C.What;
		const FLOAT M = std::fabs(C.GustFactor.X * C.Wind.X);
		FVector Lo = C.GustMin, Hi = C.GustMax;
		if (M != 0.f) Lo.X = -M, Hi.X = M;
		std::vector<FLOAT> Felt;
		for (INT i = 1; i <= 3; ++i)
		{
			const FVector F = W.Body->Particles(i).Wind - C.Wind;
			for (INT Axis = 0; Axis < 3; ++Axis)
			{
				EXPECT_GE(F[Axis], Lo[Axis] - 1e-4f) << C.What << " " << i;
				EXPECT_LE(F[Axis], Hi[Axis] + 1e-4f) << C.What << " " << i;
			}
			Felt.push_back(F.X + F.Y + F.Z);
		}
		// Where there is a range, particles at other places of the noise feel other gusts.
		const bool bRange = Lo != Hi;
		EXPECT_EQ(bRange, Felt[0] != Felt[1] || Felt[1] != Felt[2]) << C.What;
	}
}

// Who the body gathers as contacts from the level's hash: actors that touch soft bodies, not the
// owner, not those based on it (attached ones), nor those whose flag is clear (a climber).
TEST(SoftBodyStep, OnlyActorsThatTouchSoftBodiesAndAreNotBasedOnTheOwnerBecomeContacts)
{
	FSoftBodyWorld W;
	W.BuildHangingRope(4, 20.f);
	W.Body->bCollidePawns = 1;
	W.Body->RefreshTransforms();
	W.Body->UpdateBounds();
	struct FCase
	{
		const char* What;
		bool bFlag, bBasedOnOwner, bContact;
	} const Cases[] = {
		{"a pawn that touches soft bodies", true, false, true},
		{"one whose flag is clear", false, false, false},
		{"one based on the owner", true, true, false},
	};
	std::vector<AActor*> Actors;
	// The cylinder every actor collides as.
	UPrimitive* Cylinder = static_cast<UPrimitive*>(UObject::ConstructObject(UPrimitive::StaticClass(), W.Level));
	for (const FCase& C : Cases)
	{
		AActor* A = W.Spawn<AActor>(FVector(0.f, 0.f, 460.f));
		A->OwnPrimitive = Cylinder;
		A->CollisionRadius = 20.f;
		A->CollisionHeight = 40.f;
		A->Velocity = FVector(100.f, 0.f, 0.f);
		A->ActorFlags3 |= AF3_CollideActors;
		if (C.bFlag) A->ActorFlags2 |= AF2_CollideSoftBodies;
		if (C.bBasedOnOwner) A->Base = W.Owner;
		Actors.push_back(A);
	}
	W.Owner->ActorFlags2 |= AF2_CollideSoftBodies;
	W.Owner->ActorFlags3 |= AF3_CollideActors;
	W.Level->SetActorCollision(1, 0);
	ASSERT_TRUE(W.Level->CollisionHash != nullptr);
	// The fake level lists no actors of its own: they join its hash here.
	W.Level->CollisionHash->AddActor(W.Owner);
	for (AActor* A : Actors) W.Level->CollisionHash->AddActor(A);
	W.Body->GatherContacts();
	std::vector<AActor*> Gathered;
	for (INT i = 0; i < W.Body->Contacts.Num(); ++i) Gathered.push_back(W.Body->Contacts(i).Actor);
	for (size_t i = 0; i < Actors.size(); ++i)
		EXPECT_EQ(std::count(Gathered.begin(), Gathered.end(), Actors[i]), Cases[i].bContact ? 1 : 0) << Cases[i].What;
	EXPECT_EQ(std::count(Gathered.begin(), Gathered.end(), W.Owner), 0);
	// The contact carries where the actor will be 0.08 s on, in the owner's frame, and its velocity turned into it.
	ASSERT_EQ(W.Body->Contacts.Num(), 1);
	EXPECT_TRUE(W.Body->Contacts(0).PredictedLocation.Equals(FVector(8.f, 0.f, -40.f), 1e-3f));
	EXPECT_TRUE(W.Body->Contacts(0).Velocity.Equals(FVector(100.f, 0.f, 0.f), 1e-3f));
	W.Level->SetActorCollision(0, 0);
}
