/*
 * Writes small scene files into a temporary folder, loads them into a fresh physics level and
 * checks what the load left behind. WriteScene turns ball specs into a file and gives back its
 * path, LoadSceneFile reads that path, and BodyAt fetches the resulting kit bodies through the
 * recorded scenes. The checks cover filter groups, repeated loads, loads that record nothing, the
 * fallback folder and mirroring across the XZ plane. The last test needs no file and drives the
 * mirror directly, managing the reference counts by hand.
 */
#include "PhysicsTestLevel.h"

#include "../Scene/SceneImportFixture.h"

#include "core/System/FileManager.h"
#include "core/System/TextFiles.h"
#include "physics/World/HkSceneMirror.h"
#include "platform/physicskit/KitConstraint.h"
#include "platform/physicskit/KitShape.h"
#include "platform/physicskit/KitRigidBody.h"
#include "platform/physicskit/KitWorld.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
	enginetest::FEngineEnvironment& Files()
	{
		// Built at the first call and held by a pointer that is not deleted, so the folder stays
		// usable for the tests that share it and no destructor runs at program exit.
		static enginetest::FEngineEnvironment* Env = new enginetest::FEngineEnvironment("");
		return *Env;
	}

	FBodySpec Ball(const std::string& Name, KitVector At, KitVector Velocity = {}, KitVector Displacement = {})
	{
		FBodySpec B;
		B.Name = Name;
		B.Translation = At;
		B.LinearVelocity = Velocity;
		B.Displacement = Displacement;
		FPrimitiveSpec P;
		P.Radius = 0.25f;
		B.Primitives.push_back(P);
		return B;
	}

	// Two balls joined by a point-to-point constraint, or the given bodies alone.
	FString WriteScene(const char* Leaf, const std::vector<FBodySpec>& Bodies, bool bJoin = true, const std::string& Folder = "")
	{
		// A joined scene needs at least two bodies, because the constraint refers to Bodies[0] and
		// Bodies[1] by name. The local points match balls two units apart in Y: for balls at Y 0
		// and 2, both 0 + 1 and 2 - 1 give Y 1, so the link starts without strain.
		SceneFileWriter W = World(false, 2000, [&](SceneFileWriter& Out) {
			Subspace(Out, -9.8f, [&](SceneFileWriter& S) {
				Collection(S, 2000, Bodies);
				if (!bJoin) return;
				S.Key("BEGIN_ACTION").Key("FastConstraintSolver").Str("solver");
				S.Key("BEGIN_CONSTRAINT").Key("PointToPoint").Str("link").Key("TWO_BODIED").Bool(true);
				S.Key("RIGID_BODY_A").Str(Bodies[0].Name).Key("LOCAL_POINT_A").Vec(0.f, 1.f, 0.f);
				S.Key("RIGID_BODY_B").Str(Bodies[1].Name).Key("LOCAL_POINT_B").Vec(0.f, -1.f, 0.f);
				S.Key("IS_BREAKABLE").Bool(false).Key("STRENGTH").Float(1.f).Key("TAU").Float(1.f).Key("END_CONSTRAINT");
				S.Key("RB_COLLECTION").Str("bodies").Key("DEACTIVATION_THRESHOLD").Float(0.1f).Key("END_ACTION", true);
			});
		});
		std::filesystem::path Dir = Files().Dir.Path;
		if (!Folder.empty()) std::filesystem::create_directories(Dir / Folder);
		const std::filesystem::path Path = Folder.empty() ? Dir / Leaf : Dir / Folder / Leaf;
		TArray<BYTE> Bytes;
		for (uint8_t B : W.Get()) Bytes.AddItem(B);
		// EXPECT rather than ASSERT, since a fatal assertion returns without a value and does not
		// compile in a function that returns a string.
		EXPECT_TRUE(appSaveArrayToFile(Bytes, *FString(Path.string().c_str())));
		return FString(Path.string().c_str());
	}

	// Scene counts from 1, as LoadSceneFile returns it, while Index counts from 0 within that
	// scene's body list.
	const KitRigidBody* BodyAt(const UHkLevelData* D, INT Scene, INT Index)
	{
		return static_cast<const KitRigidBody*>(D->Scenes(Scene - 1).Bodies(Index).Object);
	}
}

TEST(HkSceneLoad, RecordsGroupsAndCopies)
{
	FPhysicsLevel L;
	UHkLevelData* D = L.Data;
	const FString Pair = WriteScene("pair.hke", {Ball("one", {0.f, 0.f, 1.f}), Ball("two", {0.f, 2.f, 1.f})});
	const FString Other = WriteScene("other.hke", {Ball("a", {5.f, 0.f, 1.f}), Ball("b", {5.f, 2.f, 1.f})});
	const size_t Before = D->World->GetBodies().size();

	ASSERT_EQ(1, D->LoadSceneFile(Pair, 0));
	// This reference is read only before the next load, because a growing scene array may move its
	// records. Later checks go through D->Scenes again.
	const FHkScene& First = D->Scenes(0);
	ASSERT_EQ(2, First.Bodies.Num());
	EXPECT_EQ(FString(TEXT("one")), First.Bodies(0).Name);
	ASSERT_EQ(1, First.Constraints.Num());
	EXPECT_EQ(FString(TEXT("link")), First.Constraints(0).Name);
	EXPECT_EQ(Before + 2, D->World->GetBodies().size());
	EXPECT_EQ(D->World, BodyAt(D, 1, 0)->GetWorld());
	// The first scene takes group 0: layer 2 alone.
	EXPECT_EQ(2u, BodyAt(D, 1, 1)->GetFilterWord());
	const KitConstraint* Link = static_cast<const KitConstraint*>(First.Constraints(0).Object);
	EXPECT_EQ(D->World, Link->GetWorld());
	EXPECT_EQ(BodyAt(D, 1, 0), Link->GetBodyA());

	// The same name again: new bodies in the same group, no new group.
	ASSERT_EQ(2, D->LoadSceneFile(Pair, 0));
	EXPECT_EQ(FString(*Pair), D->Scenes(1).Name);
	EXPECT_NE(BodyAt(D, 1, 0), BodyAt(D, 2, 0));
	EXPECT_EQ(BodyAt(D, 1, 0)->GetFilterWord(), BodyAt(D, 2, 0)->GetFilterWord());
	ASSERT_EQ(1, D->Scenes(1).Constraints.Num());
	EXPECT_EQ(BodyAt(D, 2, 1), static_cast<const KitConstraint*>(D->Scenes(1).Constraints(0).Object)->GetBodyB());
	EXPECT_EQ(Before + 4, D->World->GetBodies().size());

	ASSERT_EQ(3, D->LoadSceneFile(Other, 0));
	// The group sits above bit 16 of the filter word and the layer below it, so group 1 with layer
	// 2 gives 131072 + 2 = 131074. Groups 0 and 1 are now taken, and the repeated load took none,
	// which leaves 2 as the next.
	EXPECT_EQ((1u << 17) + 2u, BodyAt(D, 3, 0)->GetFilterWord());
	EXPECT_EQ(2, D->NextSystemGroup);

	// The last group is kept by every scene after it.
	D->NextSystemGroup = 32767;
	const FString Third = WriteScene("third.hke", {Ball("x", {9.f, 0.f, 1.f}), Ball("y", {9.f, 2.f, 1.f})});
	ASSERT_EQ(4, D->LoadSceneFile(Third, 0));
	EXPECT_EQ((32767u << 17) + 2u, BodyAt(D, 4, 0)->GetFilterWord());
	EXPECT_EQ(32767, D->NextSystemGroup);
}

TEST(HkSceneLoad, FilesThatAddNothing)
{
	FPhysicsLevel L;
	UHkLevelData* D = L.Data;
	// One body without a constraint gives 0 and no record, while a file that cannot be found gives
	// -1. Neither may use up a system group. Two unjoined bodies do make a scene, as the
	// displaced-body test relies on.
	const FString Single = WriteScene("single.hke", {Ball("only", {0.f, 0.f, 1.f})}, false);
	EXPECT_EQ(0, D->LoadSceneFile(Single, 0));
	EXPECT_EQ(0, D->Scenes.Num());
	EXPECT_EQ(-1, D->LoadSceneFile(TEXT("no-such-scene.hke"), 0));
	EXPECT_EQ(0, D->NextSystemGroup);
}

TEST(HkSceneLoad, TheFallbackFolderKeepsTheNameGiven)
{
	FPhysicsLevel L;
	WriteScene("kept.hke", {Ball("one", {0.f, 0.f, 1.f}), Ball("two", {0.f, 2.f, 1.f})}, true, "PhyskitData");
	const std::filesystem::path System = std::filesystem::path(Files().Dir.Path) / "System";
	std::filesystem::create_directories(System);
	const FString Saved = Files().Files.GetDefaultDirectory();
	// The file lies in PhyskitData beside System, so the bare name does not resolve in the default
	// directory and the load has to fall back. The directory is put back before the first
	// assertion, since a failed ASSERT leaves the test at once and would pass the change on to
	// later tests.
	Files().Files.SetDefaultDirectory(*FString(System.string().c_str()));
	const INT Index = L.Data->LoadSceneFile(TEXT("kept.hke"), 0);
	Files().Files.SetDefaultDirectory(*Saved);
	ASSERT_EQ(1, Index);
	EXPECT_EQ(FString(TEXT("kept.hke")), L.Data->Scenes(0).Name);
}

TEST(HkSceneLoad, MirroredAcrossTheXZPlane)
{
	FPhysicsLevel L;
	UHkLevelData* D = L.Data;
	const FString File = WriteScene("mirror.hke", {Ball("one", {1.f, 2.f, 3.f}, {0.5f, 1.f, 0.f}), Ball("two", {1.f, 4.f, 3.f})});
	// The second argument 1 asks for the mirrored load. Y changes sign in positions, velocities
	// and constraint pivots while X stays: position Y 2 becomes -2 and pivot A's Y 1 becomes -1.
	ASSERT_EQ(1, D->LoadSceneFile(File, 1));
	const KitRigidBody* One = BodyAt(D, 1, 0);
	EXPECT_FLOAT_EQ(-2.f, One->GetPosition().Y);
	EXPECT_FLOAT_EQ(1.f, One->GetPosition().X);
	EXPECT_FLOAT_EQ(-1.f, One->GetLinearVelocity().Y);
	EXPECT_FLOAT_EQ(0.5f, One->GetLinearVelocity().X);
	ASSERT_EQ(1, D->Scenes(0).Constraints.Num());
	const KitConstraint* Link = static_cast<const KitConstraint*>(D->Scenes(0).Constraints(0).Object);
	EXPECT_EQ(One, Link->GetBodyA());
	EXPECT_FLOAT_EQ(-1.f, Link->GetInfo().PivotA.Y);
	EXPECT_FLOAT_EQ(1.f, Link->GetInfo().PivotB.Y);
}

// A displaced body's shape stays where the file put it.
TEST(HkSceneLoad, DisplacedBodiesKeepTheirShapeInPlace)
{
	FPhysicsLevel L;
	UHkLevelData* D = L.Data;
	const FString File = WriteScene("displaced.hke", {Ball("one", {0.f, 0.f, 3.f}, {}, {0.f, 0.f, 1.f}), Ball("two", {0.f, 2.f, 3.f})}, false);
	ASSERT_EQ(1, D->LoadSceneFile(File, 0));
	const KitRigidBody* One = BodyAt(D, 1, 0);
	// The middle of the bounds is compared, so the ball's radius and any even margin around it
	// cancel out. A displacement of 1 in Z must leave the centre at 3, not at 2 or 4.
	const KitBox Bounds = One->GetShape()->GetBounds(One->GetTransform());
	EXPECT_NEAR(3.f, 0.5f * (Bounds.Min.Z + Bounds.Max.Z), 1e-4f);
}

// A mirror image spins the other way about a vertical axis; shared shapes stay shared.
TEST(HkSceneLoad, MirroredSpinsAndSharedShapes)
{
	// The first point is the one off the XZ plane, so its Y turning from 1 to -1 shows that the
	// hull itself was mirrored.
	KitShape* Hull = KitShape::CreateConvexVertices({{0.f, 1.f, 0.f}, {1.f, 0.f, 0.f}, {0.f, 0.f, 1.f}, {0.f, 0.f, 0.f}}, 0.f);
	KitBodyRecord R;
	R.Shape = Hull;
	R.Mass = 1.f;
	R.Inertia = KitMatrix3::Diagonal(1.f, 1.f, 1.f);
	R.AngularVelocity = {0.5f, 1.f, 2.f};
	KitRigidBody* A = KitRigidBody::Create(R);
	KitRigidBody* B = KitRigidBody::Create(R);
	{
		HkSceneMirror Mirror;
		KitRigidBody* MA = Mirror.MirrorBody(A);
		KitRigidBody* MB = Mirror.MirrorBody(B);
		ASSERT_TRUE(MA && MB);
		// Angular velocity is an axial vector: under a mirror across XZ the part along the plane's
		// normal, Y, stays and the other two flip, the reverse of what a position does. So (0.5,
		// 1, 2) becomes (-0.5, 1, -2).
		const KitVector W = MA->GetRecord().AngularVelocity;
		EXPECT_FLOAT_EQ(-0.5f, W.X);
		EXPECT_FLOAT_EQ(1.f, W.Y);
		EXPECT_FLOAT_EQ(-2.f, W.Z);
		// Both bodies used one hull, so the same mirror object must hand back one mirrored hull
		// for the two of them. A separate HkSceneMirror for each body would not test this.
		EXPECT_EQ(MA->GetShape(), MB->GetShape());
		EXPECT_FLOAT_EQ(-1.f, MA->GetShape()->GetPoints()[0].Y);
		MA->RemoveReference();
		MB->RemoveReference();
	}
	A->RemoveReference();
	B->RemoveReference();
	Hull->RemoveReference();
}
