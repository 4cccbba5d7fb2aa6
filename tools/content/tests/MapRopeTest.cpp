// The first map's hanging rope: one soft-body rope tied under room B's
// ceiling, its particles hanging straight down from a pinned top, linked at
// their own spacing; it comes back from the saved map with its body, its
// material and its tube, hangs still under gravity where it was made, and
// the player's pawn standing in it pushes it aside.
#include "MapLayout.h"
#include "MapRope.h"
#include "MapWriter.h"

#include "core/Object/CoreClasses.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/Package/UnLinker.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/CollisionHash.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Render/Materials/BasicShaderMaterial.h"
#include "engine/World/Model.h"
#include "physics/SoftBody/SoftBodyKindActors.h"
#include "physics/SoftBody/SoftBodyKinds.h"
#include "game/Pawns/EPawn.h"
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
	class FirstMapRopeTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			static const INT Classes = appRegisterStaticClasses();
			ASSERT_GT(Classes, 0);
			Package = UObject::CreatePackage(nullptr, FirstMap::PackageName);
			FString Error;
			Level = appBuildFirstMapLevel(Package, Error);
			ASSERT_NE(nullptr, Level) << enginetest::Narrow(Error);
		}

		// The rope's layout, as the game needs it: a pinned top, free particles straight below, links in order.
		static void ExpectHangingLayout(const AESBRopeActor* Actor, const char* Where)
		{
			using namespace FirstMap;
			ASSERT_NE(nullptr, Actor) << Where;
			const UESBRope* Rope = Cast<UESBRope>(Actor->SoftBody);
			ASSERT_NE(nullptr, Rope) << Where;
			EXPECT_EQ(Rope->SoftBodyActor, Actor) << Where;
			EXPECT_EQ(Actor->NumSegments, RopeSegments) << Where;
			EXPECT_EQ(Rope->Sides, RopeSides) << Where;
			ASSERT_EQ(Rope->Particles.Num(), RopeSegments + 1) << Where;
			ASSERT_EQ(Rope->Links.Num(), RopeSegments) << Where;
			EXPECT_TRUE(Rope->Particles(0).IsFixed()) << Where;
			for (INT i = 1; i <= RopeSegments; ++i)
			{
				EXPECT_FALSE(Rope->Particles(i).IsFixed()) << Where << " " << i;
				EXPECT_TRUE(Rope->Particles(i).Position.Equals(FVector(0.f, 0.f, -RopeSegmentLength * i), 1e-3f)) << Where << " " << i;
			}
			for (INT i = 0; i < RopeSegments; ++i)
			{
				EXPECT_EQ(Rope->Links(i).ParticleA, i) << Where;
				EXPECT_EQ(Rope->Links(i).ParticleB, i + 1) << Where;
				EXPECT_FLOAT_EQ(Rope->Links(i).RestLength, RopeSegmentLength) << Where;
			}
			EXPECT_TRUE(Rope->bWorldGravity) << Where;
			EXPECT_FLOAT_EQ(Rope->Gravity.Z, RopeGravity) << Where;
			EXPECT_TRUE(Rope->bCollidePawns) << Where;
			EXPECT_NE(nullptr, Cast<UGHX_basic_material>(Actor->ActorMaterial)) << Where;
		}

		enginetest::FEngineEnvironment Env{""};
		UObject* Package = nullptr;
		ULevel* Level = nullptr;
	};
}

TEST_F(FirstMapRopeTest, OneRopeHangsFromRoomBsCeilingAboveItsFloor)
{
	using namespace FirstMap;
	INT Count = 0;
	for (AActor* A : Level->Actors) Count += Cast<AESBRopeActor>(A) != nullptr;
	EXPECT_EQ(1, Count);
	AESBRopeActor* Actor = appFindFirstMapRope(Level);
	ExpectHangingLayout(Actor, "as made");
	// Room B is zone 2, for the anchor and for the rope's foot, which hangs clear of the floor.
	const FVector Foot = RopeAnchor + FVector(0.f, 0.f, -RopeSegmentLength * RopeSegments);
	EXPECT_EQ(2, Level->Model->PointRegion(Level->GetLevelInfo(), RopeAnchor).ZoneNumber);
	EXPECT_EQ(2, Level->Model->PointRegion(Level->GetLevelInfo(), Foot).ZoneNumber);
	EXPECT_GT(Foot.Z, RoomBFloor + 100.f);
	EXPECT_LT(RopeAnchor.Z, Ceiling);
	// Its tube is ready to draw: two rings of seven per segment and the two caps.
	const UESBRope* Rope = Cast<UESBRope>(Actor->SoftBody);
	EXPECT_EQ(Rope->Vertices.Vertices.Num(), (RopeSides + 1) * (2 * RopeSegments + 2));
	EXPECT_EQ(Rope->Indices.Indices.Num(), RopeSides * 6 * (RopeSegments + 1));
}

TEST_F(FirstMapRopeTest, TheRopeAndItsBodyComeBackFromTheSavedMapAndHangStill)
{
	const std::string File = Env.Dir / "RopeCheck.gh3";
	FString Error;
	ASSERT_TRUE(appSaveMapPackage(Package, Level, FString(enginetest::Wide(File).c_str()), Error)) << enginetest::Narrow(Error);

	UObject* Fresh = UObject::CreatePackage(nullptr, TEXT("RopeCheck"));
	ULevel* Loaded = Cast<ULevel>(appLoadObjectByPath(ULevel::StaticClass(), Fresh, TEXT("MyLevel"), enginetest::Wide(File).c_str(), LOAD_None));
	ASSERT_NE(nullptr, Loaded);
	ASSERT_NE(Level, Loaded);
	AESBRopeActor* Actor = appFindFirstMapRope(Loaded);
	ExpectHangingLayout(Actor, "loaded");

	// Straight down under gravity from a pinned top is where a rope rests: it stays on its plumb line,
	// each link stretched only by what the relaxation leaves (it bounces on that stretch: nothing damps it).
	UESoftBody* Body = Actor->SoftBody;
	ALevelInfo* Info = Loaded->GetLevelInfo();
	ASSERT_NE(nullptr, Info);
	Info->FrameDeltaTime = 1.f / 30.f;
	for (INT i = 0; i < 60; ++i) Body->Step();
	std::vector<FVector> Settled;
	for (INT i = 0; i < Body->Particles.Num(); ++i) Settled.push_back(Body->Particles(i).Position);
	for (INT i = 0; i < 30; ++i) Body->Step();
	for (INT i = 1; i <= FirstMap::RopeSegments; ++i)
	{
		const FVector P = Body->Particles(i).Position;
		EXPECT_NEAR(P.X, 0.f, 1e-3f) << i;
		EXPECT_NEAR(P.Y, 0.f, 1e-3f) << i;
		for (const FLOAT Link : {Settled[i - 1].Z - Settled[i].Z, Body->Particles(i - 1).Position.Z - P.Z})
		{
			EXPECT_GE(Link, FirstMap::RopeSegmentLength - 0.01f) << i;
			EXPECT_LT(Link, FirstMap::RopeSegmentLength + 0.6f) << i;
		}
	}
}

TEST_F(FirstMapRopeTest, ThePlayersPawnTouchesTheRopeAndStandingInItPushesItAside)
{
	using namespace FirstMap;
	AESBRopeActor* Actor = appFindFirstMapRope(Level);
	ASSERT_NE(nullptr, Actor);
	UESoftBody* Body = Actor->SoftBody;
	ASSERT_NE(nullptr, Body);
	// As when play begins: the level's actors go into its collision hash.
	Level->SetActorCollision(1, 0);
	ASSERT_TRUE(Level->CollisionHash != nullptr);
	// Beside the rope's line, 20 to +X of it, overlapping the rope's middle with his cylinder.
	const FVector At = RopeAnchor + FVector(20.f, 0.f, -140.f);
	AEPawn* Pawn = Cast<AEPawn>(Level->SpawnActor(AEPawn::StaticClass(), NAME_None, At, FRotator(0, 0, 0)));
	ASSERT_NE(nullptr, Pawn);
	EXPECT_TRUE(Pawn->HasFlag2(AF2_CollideSoftBodies)) << "a pawn touches soft bodies";
	EXPECT_FALSE(Pawn->HasFlag1(AF1_OnBoneChain)) << "and is drawn as any pawn";
	// The tool's level has no engine to lend the pawn its default cylinder: he is given one of his own.
	Level->CollisionHash->RemoveActor(Pawn);
	Pawn->OwnPrimitive = ConstructObject<UPrimitive>(UPrimitive::StaticClass(), Package);
	Level->CollisionHash->AddActor(Pawn);
	Level->GetLevelInfo()->FrameDeltaTime = 1.f / 30.f;
	Body->Step();
	// The particles inside his cylinder are pushed out of it on the side away from him, the others hang on.
	const FLOAT Bottom = At.Z - Pawn->CollisionHeight, Top = At.Z + Pawn->CollisionHeight;
	INT Pushed = 0;
	for (INT i = 1; i <= RopeSegments; ++i)
	{
		const FVector World = Actor->LocalToWorld(Body->Particles(i).Position);
		if (World.Z > Bottom + 25.f && World.Z < Top - 25.f)
		{
			EXPECT_LT(World.X, RopeAnchor.X - 5.f) << i;
			++Pushed;
		}
	}
	EXPECT_GE(Pushed, 4);
	// Cleared, as the climbable rope does for its climber, the pawn is no contact of the rope's any more.
	Body->GatherContacts();
	EXPECT_EQ(Body->Contacts.Num(), 1);
	Body->Contacts.Reset();
	Pawn->ActorFlags2 &= ~AF2_CollideSoftBodies;
	Body->GatherContacts();
	EXPECT_EQ(Body->Contacts.Num(), 0);
}
