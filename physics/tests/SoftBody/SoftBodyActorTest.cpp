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
		EXPECT_EQ(appNativePlaceholderRow(GNativeFunctions[Index]), -1) << Index;
		EXPECT_NE(appFindNativeRegistration(Index), nullptr) << Index;
	}
}

TEST(SoftBodyActor, DetachRemovesOnlyTheFirstRecordOfAnActorListedTwice)
{
	FSoftBodyWorld W;
	AActor* Lamp = W.Spawn<ATestEventActor>();
	AActor* Other = W.Spawn<ATestEventActor>();
	W.Owner->AttachmentOriginals.AddItem({Lamp, 1, 0, 0});
	W.Owner->AttachmentOriginals.AddItem({Other, 2, 0, 0});
	W.Owner->AttachmentOriginals.AddItem({Lamp, 3, 0, 0});
	W.BuildHangingRope(3, 10.f);
	W.Body->Attach(Lamp, 1, 0, 0);
	W.Owner->SoftBodyDetach(Lamp);
	ASSERT_EQ(W.Owner->AttachmentOriginals.Num(), 2);
	EXPECT_EQ(W.Owner->AttachmentOriginals(0).Actor, Other);
	EXPECT_EQ(W.Owner->AttachmentOriginals(1).Particle, 3);
	EXPECT_EQ(W.Body->Attachments.Num(), 0);
}

TEST(SoftBodyActor, TearingClearsTheBlockersAndMarksTheActorFullyTornOnlyWithABodyLeftWithoutPairs)
{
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
		W.Owner->BlockingActors.AddItem(nullptr);
		W.BuildHangingRope(3, 10.f);
		for (INT i = 0; i < C.Pairs; ++i) W.Body->WeldPairs.AddItem({i, i + 1});
		if (!C.bBody) W.Owner->SoftBody = nullptr;
		W.Owner->SoftBodyTear(C.Point);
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
	EXPECT_EQ(W.Owner->GetStateIds(0), nullptr);
	EXPECT_EQ(W.Owner->GetStateIds(1), W.Owner->ThermalParams);
	W.Owner->ThermalParams[2] = 7;
	EXPECT_EQ(W.Owner->GetStateIds(0), W.Owner->ThermalParams);
	W.Owner->LightFactorA = 51;
	W.Owner->LightFactorB = 16;
	EXPECT_FLOAT_EQ(W.Owner->GetScaleA(), 0.2f);
	EXPECT_FLOAT_EQ(W.Owner->GetScaleB(), 0.25f);
}

TEST(SoftBodyActor, APawnInsideItsCylinderPushesAParticleOutTheShortestWay)
{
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
		EXPECT_EQ(W.Body->Particles(0).Force.Equals(FVector(15.f / 0.02f, 0, 0), 1e-2f), bPushed) << C.Name;
	}
}

TEST(SoftBodyActor, ALinkMeetsACylinderWhoseTopIsTwentyLower)
{
	struct FCase { FLOAT Z; bool bPushed; } const Cases[] = {{15.f, true}, {25.f, false}};
	for (const FCase& C : Cases)
	{
		FSoftBodyWorld W;
		AActor* Pawn = W.Spawn<ATestEventActor>(W.Owner->Location);
		Pawn->CollisionRadius = 20.f;
		Pawn->CollisionHeight = 40.f;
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
