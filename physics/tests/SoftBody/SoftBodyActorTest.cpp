/*
 * Checks how a soft body actor and its body change together: attachments, tearing, collision with
 * pawns, and editing or deleting the picked collision shape. FSoftBodyWorld supplies the owner and
 * the body, and the tests set fields on both directly before the call they examine. The owner
 * keeps the originals of attachments and shapes while the body holds its own copies, so the
 * detach, edit and delete tests look at both sides. The contact tests call RefreshTransforms
 * before colliding, because contacts are given at the owner's world location and particles
 * relative to the owner.
 */
#include "SoftBodyTestSupport.h"

#include "core/Object/NativeRegistry.h"
#include "core/Object/NativeTables.h"

#include <gtest/gtest.h>

using softbodytest::FSoftBodyWorld;

TEST(SoftBodyActor, EveryNativeOfTheSoftBodyActorsHasItsOwnHandler)
{
	appRegisterNativePlaceholders();
	for (INT Index : {1137, 1138, 1164, 1181, 1185, 1186})
	{
		EXPECT_NE(GNativeFunctions[Index], &execBadToken) << Index;
		// A row of -1 means the handler is not one of the placeholders registered above.
		EXPECT_EQ(appNativePlaceholderRow(GNativeFunctions[Index]), -1) << Index;
		EXPECT_NE(appFindNativeRegistration(Index), nullptr) << Index;
	}
}

TEST(SoftBodyActor, DetachRemovesOnlyTheFirstRecordOfAnActorListedTwice)
{
	FSoftBodyWorld W;
	AActor* Lamp = W.Spawn<ATestEventActor>();
	AActor* Other = W.Spawn<ATestEventActor>();
	// The second value is the particle, and it tells the two records of Lamp apart: 1 must go and
	// 3 must stay.
	W.Owner->AttachmentOriginals.AddItem({Lamp, 1, 0, 0});
	W.Owner->AttachmentOriginals.AddItem({Other, 2, 0, 0});
	W.Owner->AttachmentOriginals.AddItem({Lamp, 3, 0, 0});
	W.BuildHangingRope(3, 10.f);
	W.Body->Attach(Lamp, 1, 0, 0);
	W.Owner->SoftBodyDetach(Lamp);
	ASSERT_EQ(W.Owner->AttachmentOriginals.Num(), 2);
	// The order is kept as well. Filling the gap with the last record would put Lamp first.
	EXPECT_EQ(W.Owner->AttachmentOriginals(0).Actor, Other);
	EXPECT_EQ(W.Owner->AttachmentOriginals(1).Particle, 3);
	EXPECT_EQ(W.Body->Attachments.Num(), 0);
}

TEST(SoftBodyActor, TearingClearsTheBlockersAndMarksTheActorFullyTornOnlyWithABodyLeftWithoutPairs)
{
	// Having no pairs is not enough to count as torn: without a body the flag stays clear, though
	// the blockers are still released. With a body, the flag needs the last pair to open, which
	// the point at 5000 prevents.
	struct FCase { const char* Name; bool bBody; INT Pairs; FVector Point; bool bWantTorn; } const Cases[] = {
		{"no body", false, 0, {0, 0, 0}, false},
		{"a body whose pairs all open", true, 2, {0, 0, 0}, true},
		{"a body keeping a pair out of reach", true, 2, {5000, 0, 0}, false},
	};
	for (const FCase& C : Cases)
	{
		FSoftBodyWorld W;
		AActor* Blocker = W.Spawn<ATestEventActor>();
		for (BYTE& R : Blocker->ChannelResponse) R = 3;
		W.Owner->BlockingActors.AddItem(Blocker);
		// An empty entry in the list has to be passed over, in the case without a body too.
		W.Owner->BlockingActors.AddItem(nullptr);
		W.BuildHangingRope(3, 10.f);
		// Welds neighbours along the rope: two pairs give {0, 1} and {1, 2}, within the particles
		// of three segments.
		for (INT i = 0; i < C.Pairs; ++i) W.Body->WeldPairs.AddItem({i, i + 1});
		if (!C.bBody) W.Owner->SoftBody = nullptr;
		W.Owner->SoftBodyTear(C.Point);
		// Tearing clears channels 0 and 2 and must leave 1 and 3 at the value set above.
		EXPECT_EQ(Blocker->ChannelResponse[0], 0) << C.Name;
		EXPECT_EQ(Blocker->ChannelResponse[1], 3) << C.Name;
		EXPECT_EQ(Blocker->ChannelResponse[2], 0) << C.Name;
		EXPECT_EQ(Blocker->ChannelResponse[3], 3) << C.Name;
		EXPECT_EQ((W.Owner->SoftBodyFlags & SBAF_FullyTorn) != 0, C.bWantTorn) << C.Name;
	}
}

TEST(SoftBodyActor, ALoadedActorStopsItsBlockersInThePhysicsChannelOnly)
{
	FSoftBodyWorld W;
	AActor* Blocker = W.Spawn<ATestEventActor>();
	for (BYTE& R : Blocker->ChannelResponse) R = 1;
	W.Owner->BlockingActors.AddItem(Blocker);
	W.Owner->PostLoad();
	// Loading is narrower than tearing: of the eight channels just the physics one drops to 0.
	for (INT i = 0; i < 8; ++i) EXPECT_EQ(Blocker->ChannelResponse[i], i == SB_PhysicsChannel ? 0 : 1) << i;
}

TEST(SoftBodyActor, TheActorAnswersItsBodyOrTheDefaultPrimitiveAndItsRenderQueries)
{
	FSoftBodyWorld W;
	EXPECT_EQ(W.Owner->GetPrimitive(), W.Body);
	UBOOL Flag = 0;
	EXPECT_EQ(W.Owner->GetCollisionPrimitiveFor(nullptr, 0x20000, Flag), nullptr);
	W.Owner->SoftBody = nullptr;
	EXPECT_EQ(W.Owner->GetPrimitive(), W.Level->FakeServices.GetDefaultPrimitive());
	EXPECT_EQ(W.Owner->GetActorCategory(), 2);
	// With argument 0 the answer is null until an entry is set, as the 7 below shows; with 1 the
	// array comes back regardless.
	EXPECT_EQ(W.Owner->GetStateIds(0), nullptr);
	EXPECT_EQ(W.Owner->GetStateIds(1), W.Owner->ThermalParams);
	W.Owner->ThermalParams[2] = 7;
	EXPECT_EQ(W.Owner->GetStateIds(0), W.Owner->ThermalParams);
	W.Owner->LightFactorA = 51;
	W.Owner->LightFactorB = 16;
	// The two factors have different full scales: 51 / 255 is 0.2, and 16 / 64 is 0.25.
	EXPECT_FLOAT_EQ(W.Owner->GetScaleA(), 0.2f);
	EXPECT_FLOAT_EQ(W.Owner->GetScaleB(), 0.25f);
}

TEST(SoftBodyActor, APawnInsideItsCylinderPushesAParticleOutTheShortestWay)
{
	// The nearest face wins. At (5, 0, 35) the top is 5 away and the side 15, so the particle goes
	// up to 40; at (17, 0, 0) the side is 3 away, so it goes out to 20. A particle exactly on a
	// face counts as outside.
	struct FCase { const char* Name; FVector Particle; FVector Want; } const Cases[] = {
		// The pawn stands at the owner's origin: radius 20, half height 40.
		{"near the top: up", {5, 0, 35}, {5, 0, 40}},
		{"near the bottom: down", {0, 5, -38}, {0, 5, -40}},
		{"near the side: out sideways", {17, 0, 0}, {20, 0, 0}},
		{"outside: stays", {25, 0, 0}, {25, 0, 0}},
		{"on the top face: stays", {0, 0, 40}, {0, 0, 40}},
	};
	for (const FCase& C : Cases)
	{
		FSoftBodyWorld W;
		AActor* Pawn = W.Spawn<ATestEventActor>(W.Owner->Location);
		Pawn->CollisionRadius = 20.f;
		Pawn->CollisionHeight = 40.f;
		Pawn->Velocity = FVector(30, 0, 0);
		W.Body->PawnPushScale = 0.5f;
		W.Body->StepTime = 0.02f;
		W.Body->AddParticle(0, C.Particle, 0.f, 0.f, 1);
		W.Body->Contacts.AddItem({Pawn, Pawn->Location, Pawn->Velocity});
		W.Body->RefreshTransforms();
		W.Body->Collide();
		const bool bPushed = C.Particle != C.Want;
		EXPECT_TRUE(W.Body->Particles(0).Position.Equals(C.Want, 1e-3f)) << C.Name;
		// A pushed particle also takes on the pawn's motion: 30 times the push scale 0.5 is 15,
		// divided by the step time 0.02 gives a force of 750 along X. One that was not moved must
		// not get that force.
		EXPECT_EQ(W.Body->Particles(0).Force.Equals(FVector(15.f / 0.02f, 0, 0), 1e-2f), bPushed) << C.Name;
	}
}

TEST(SoftBodyActor, ALinkMeetsACylinderWhoseTopIsTwentyLower)
{
	// The link test uses a top of 40 - 20 = 20. Z 15 is below it and is lifted by 5, while Z 25 is
	// left alone although the pawn itself reaches 40.
	struct FCase { FLOAT Z; bool bPushed; } const Cases[] = {{15.f, true}, {25.f, false}};
	for (const FCase& C : Cases)
	{
		FSoftBodyWorld W;
		AActor* Pawn = W.Spawn<ATestEventActor>(W.Owner->Location);
		Pawn->CollisionRadius = 20.f;
		Pawn->CollisionHeight = 40.f;
		// Both ends lie 30 from the axis, outside the radius of 20, so it is the link between them
		// that meets the pawn and not a particle.
		W.Body->AddParticle(0, FVector(-30, 0, C.Z), 0.f, 0.f, 1);
		W.Body->AddParticle(0, FVector(30, 0, C.Z), 0.f, 0.f, 1);
		W.Body->Contacts.AddItem({Pawn, Pawn->Location, FVector(0, 0, 0)});
		W.Body->RefreshTransforms();
		EXPECT_EQ(W.Body->CollideLinkWithPawn(0, 1, 0, 40.f, 20.f) != 0, C.bPushed) << C.Z;
		if (C.bPushed)
		{
			// Up to the lowered top: both ends by the same amount.
			EXPECT_NEAR(W.Body->Particles(0).Position.Z, 20.f, 1e-3f);
			EXPECT_NEAR(W.Body->Particles(1).Position.Z, 20.f, 1e-3f);
		}
	}
}

TEST(SoftBodyActor, EditingThePickedPrimitiveChangesTheOriginalAndTheBodysCopyAlike)
{
	// Kind 2 picks a box and 3 a sphere; the expected value of the other shape is left empty and
	// not looked at.
	struct FCase
	{
		const char* Name;
		INT Kind;
		FVector Delta;
		UBOOL bScale;
		FSBBoxOriginal WantBox;
		FSphere WantSphere;
	} const Cases[] = {
		{"a box grows on both sides", 2, {2, 0, 0}, 1, {{-12, 12, -7, 7, -3, 3}}, {}},
		{"a box scaled by its Y when X is 0", 2, {0, -1, 0}, 1, {{-9, 9, -4, 4, -1, 1}}, {}},
		// Shrunk by more than the Z half size: that axis keeps its extent, the others shrink.
		{"a box shrunk past one axis keeps that axis", 2, {-3, 0, 0}, 1, {{-7, 7, -2, 2, -1, 1}}, {}},
		{"a box moved", 2, {1, 2, 3}, 0, {{-9, 11, -3, 7, 2, 4}}, {}},
		{"a sphere grows", 3, {4, 0, 0}, 1, {}, {FVector(5, 5, 5), 7.f}},
		{"a sphere shrunk below nothing", 3, {-10, 0, 0}, 1, {}, {FVector(5, 5, 5), 0.1f}},
		{"a sphere moved", 3, {1, 0, -1}, 0, {}, {FVector(6, 5, 4), 3.f}},
	};
	for (const FCase& C : Cases)
	{
		FSoftBodyWorld W;
		// The values run as minimum and maximum per axis: X, Y, Z. Scaling moves both ends, so a
		// delta of 2 turns -10 and 10 into -12 and 12. An axis that would shrink to nothing keeps
		// its size, as Z does here even at -1, where its half size is exactly 1. A sphere instead
		// stops at radius 0.1.
		FSBBoxOriginal Box{{-10, 10, -5, 5, -1, 1}};
		W.Owner->BoxOriginals.AddItem(Box);
		W.Body->CollisionBoxes.AddItem(appSoftBodyBoxFromOriginal(Box.Values));
		W.Owner->SphereOriginals.AddItem(FSphere(FVector(5, 5, 5), 3.f));
		W.Body->CollisionSpheres.AddItem(FSphere(FVector(5, 5, 5), 3.f));
		W.Body->SelectProxy(0, C.Kind);
		W.Body->EditSelectedProxy(C.Delta, FRotator(0, 0, 0), C.bScale);
		if (C.Kind == 2)
		{
			for (INT i = 0; i < 6; ++i) EXPECT_EQ(W.Owner->BoxOriginals(0).Values[i], C.WantBox.Values[i]) << C.Name << " " << i;
			const FBox Copy = W.Body->CollisionBoxes(0);
			// Both sides are compared with the same expected numbers, so an edit that reached just
			// the original or just the copy fails.
			EXPECT_EQ(Copy.Min, FVector(C.WantBox.Values[0], C.WantBox.Values[2], C.WantBox.Values[4])) << C.Name;
			EXPECT_EQ(Copy.Max, FVector(C.WantBox.Values[1], C.WantBox.Values[3], C.WantBox.Values[5])) << C.Name;
		}
		else
		{
			EXPECT_EQ(W.Owner->SphereOriginals(0).Center, C.WantSphere.Center) << C.Name;
			EXPECT_FLOAT_EQ(W.Owner->SphereOriginals(0).W, C.WantSphere.W) << C.Name;
			EXPECT_FLOAT_EQ(W.Body->CollisionSpheres(0).W, C.WantSphere.W) << C.Name;
		}
	}
}

TEST(SoftBodyActor, DeletingThePickedPrimitiveRemovesBothCopiesAndAnOutOfRangePickOnlyClearsThePick)
{
	// Kind 1 is a plane and 3 a sphere. Index 5, index -1 and kind 0 name nothing, so both lists
	// stay at two.
	struct FCase { INT Index, Kind; INT WantPlanes, WantSpheres; } const Cases[] = {
		{1, 1, 1, 2}, {0, 3, 2, 1}, {5, 1, 2, 2}, {0, 0, 2, 2}, {-1, 3, 2, 2},
	};
	for (const FCase& C : Cases)
	{
		FSoftBodyWorld W;
		for (INT i = 0; i < 2; ++i)
		{
			// W, and the radius below, differ per index, so the entry that is left can be
			// recognised.
			W.Owner->PlaneOriginals.AddItem(FPlane(0, 0, 1, static_cast<FLOAT>(i)));
			W.Body->CollisionPlanes.AddItem(FPlane(0, 0, 1, static_cast<FLOAT>(i)));
			W.Owner->SphereOriginals.AddItem(FSphere(FVector(0, 0, 0), 1.f + i));
			W.Body->CollisionSpheres.AddItem(FSphere(FVector(0, 0, 0), 1.f + i));
		}
		W.Body->SelectProxy(C.Index, C.Kind);
		W.Body->DeleteSelectedProxy();
		EXPECT_EQ(W.Owner->PlaneOriginals.Num(), C.WantPlanes) << C.Index << " " << C.Kind;
		EXPECT_EQ(W.Body->CollisionPlanes.Num(), C.WantPlanes) << C.Index << " " << C.Kind;
		EXPECT_EQ(W.Body->CollisionSpheres.Num(), C.WantSpheres) << C.Index << " " << C.Kind;
		// The pick is dropped in every case, even if nothing was deleted, so a second delete
		// cannot act on a stale index.
		EXPECT_EQ(W.Body->SelectedProxy, -1);
		EXPECT_EQ(W.Body->SelectedProxyKind, 0);
		// Plane 1 was the one picked, so the plane with W 0 must be the one that remains.
		if (C.WantPlanes == 1) EXPECT_EQ(W.Body->CollisionPlanes(0).W, 0.f);
	}
}
