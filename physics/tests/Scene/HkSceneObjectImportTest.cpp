/*
 * Writes small text scene files with a crate, a barrel, four joints and a motor, imports them into
 * a level and checks the actors that come out. WriteObjects builds the scene from Thing and Joint
 * and saves it in the directory shared through ImportFiles. The tests pass the returned path to
 * appImportHkSceneObjects, or to appExecPhyskit inside a console command. MembersOf then picks the
 * system's members by class. The expected values rest on the numbers in WriteObjects, with lengths
 * multiplied by 100 on import, so a change to that scene affects all three tests.
 */
#include "PhysicsTestLevel.h"

#include "CoreTestSupport.h"
#include "SceneImportFixture.h"

#include "physics/Bodies/EHkConstraint.h"
#include "physics/Bodies/EHkRigidBody.h"
#include "physics/Scene/HkSceneObjectImport.h"

#include "core/Object/UnObjectTable.h"
#include "core/System/TextFiles.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Mesh/StaticMesh.h"

#include <gtest/gtest.h>

namespace
{
	enginetest::FEngineEnvironment& ImportFiles()
	{
		// Built on the first call and never deleted, so one environment and its Dir serve every
		// test here. The tests keep their files apart by using different leaf names.
		static enginetest::FEngineEnvironment* Env = new enginetest::FEngineEnvironment("");
		return *Env;
	}

	FBodySpec Thing(const std::string& Name, KitVector At, float Mass)
	{
		FBodySpec B;
		B.Name = Name;
		B.Translation = At;
		FPrimitiveSpec P;
		// Mass decides the body flags checked below: 5 leaves the crate without the keyframed
		// flag, 0 sets it on the barrel.
		P.Mass = Mass;
		B.Primitives.push_back(P);
		return B;
	}

	// Writes one constraint block that ties crate to barrel by name, so the scene needs bodies
	// with those names. bLimited matters for the Hinge type alone; the other types ignore it.
	void Joint(SceneFileWriter& S, const char* Type, const char* Name, bool bLimited = false)
	{
		S.Key("BEGIN_CONSTRAINT").Key(Type).Str(Name).Key("TWO_BODIED").Bool(true).Key("RIGID_BODY_A").Str("crate");
		const std::string T = Type;
		if (T == "Hinge")
		{
			S.Key("RIGID_BODY_B").Str("barrel");
			S.Key("HINGE_POS_IN_A").Vec(1.f, 0.f, 0.f).Key("HINGE_POS_IN_B").Vec(-1.f, 0.f, 0.f);
			S.Key("HINGE_DIR_IN_A").Vec(0.f, 0.f, 1.f).Key("HINGE_DIR_IN_B").Vec(0.f, 0.f, 1.f);
			S.Key("HINGE_DIR_PERP_IN_A").Vec(1.f, 0.f, 0.f).Key("HINGE_DIR_PERP_IN_B").Vec(1.f, 0.f, 0.f);
			// The linear strength is 4 and the other two are 1, so the door's BreakStrength of 4
			// can be told apart from the angular and the plain strength.
			S.Key("IS_BREAKABLE").Bool(true).Key("LINEAR_STRENGTH").Float(4.f).Key("ANGULAR_STRENGTH").Float(1.f);
			S.Key("STRENGTH").Float(1.f).Key("TAU").Float(1.f).Key("IS_LIMITED").Bool(bLimited);
			if (bLimited) S.Key("LIMIT_MIN_ANGLE").Float(-1.f).Key("LIMIT_MAX_ANGLE").Float(1.f).Key("LIMIT_FRICTION").Float(0.f);
		}
		else
		{
			S.Key("LOCAL_POINT_A").Vec(1.f, 0.f, 0.f).Key("RIGID_BODY_B").Str("barrel").Key("LOCAL_POINT_B").Vec(-1.f, 0.f, 0.f);
			if (T == "StiffSpring") S.Key("SPRING_LENGTH").Float(0.f);
			S.Key("IS_BREAKABLE").Bool(false).Key("STRENGTH").Float(1.f).Key("TAU").Float(1.f);
		}
		S.Key("END_CONSTRAINT");
	}

	FString WriteObjects(const char* Leaf)
	{
		SceneFileWriter W = World(false, 2000, [&](SceneFileWriter& Out) {
			Subspace(Out, -9.8f, [&](SceneFileWriter& S) {
				// The joint points meet in the world: crate x 1 + 1 = 2 and barrel x 3 - 1 = 2.
				// That is where the door's expected Location.X of 200 comes from, so moving either
				// body changes it.
				Collection(S, 2000, {Thing("crate", {1.f, 2.f, 3.f}, 5.f), Thing("barrel", {3.f, 2.f, 3.f}, 0.f)});
				S.Key("BEGIN_ACTION").Key("FastConstraintSolver").Str("solver");
				Joint(S, "PointToPoint", "ball");
				Joint(S, "Hinge", "door");
				Joint(S, "Hinge", "limited", true);
				Joint(S, "StiffSpring", "rope");
				S.Key("RB_COLLECTION").Str("bodies").Key("DEACTIVATION_THRESHOLD").Float(0.1f).Key("END_ACTION", true);
				S.Key("BEGIN_ACTION").Key("Motor").Str("spinner").Key("RIGID_BODY").Str("crate").Key("AXIS").Vec(0.f, 0.f, 1.f);
				S.Key("ANGULAR_SPEED").Float(3.f).Key("GAIN").Float(0.5f).Key("END_ACTION", true);
			});
		});
		const std::string Path = ImportFiles().Dir / Leaf;
		TArray<BYTE> Bytes;
		for (uint8_t B : W.Get()) Bytes.AddItem(B);
		// A failed save marks the test as failed but does not stop it; the path is returned either
		// way.
		EXPECT_TRUE(appSaveArrayToFile(Bytes, *FString(Path.c_str())));
		return FString(Path.c_str());
	}

	template <class T> std::vector<T*> MembersOf(const AEHkSystem* System)
	{
		std::vector<T*> Out;
		// Cast also accepts derived classes, so the class is compared as well. Without that, an
		// actor of a subclass would be counted under its parent too.
		for (INT i = 0; i < System->Members.Num(); ++i)
			if (T* A = Cast<T>(System->Members(i)); A && A->GetClass() == T::StaticClass()) Out.push_back(A);
		return Out;
	}
}

TEST(HkSceneObjectImport, BodiesConstraintsAndMotorsBecomeActors)
{
	FPhysicsLevel L;
	const FString File = WriteObjects("objects.hke");
	// The mesh has to exist before the import, under the same name as the body, because the crate
	// actor is expected to pick it up by that name.
	UStaticMesh* CrateMesh = ConstructObject<UStaticMesh>(UStaticMesh::StaticClass(), L.Level, FName(TEXT("crate")));
	AEHkSystem* System = appImportHkSceneObjects(L.Level, *File, 0, AHkTestCrate::StaticClass());
	ASSERT_NE(nullptr, System);
	EXPECT_EQ(File, System->SceneFile);

	const std::vector<AHkTestCrate*> Objects = MembersOf<AHkTestCrate>(System);
	ASSERT_EQ(2u, Objects.size());
	AHkTestCrate* Crate = Objects[0];
	EXPECT_NEAR(100.f, Crate->Location.X, 1e-3f);
	EXPECT_NEAR(200.f, Crate->Location.Y, 1e-3f);
	EXPECT_NEAR(300.f, Crate->Location.Z, 1e-3f);
	EXPECT_EQ(CrateMesh, Crate->StaticMesh);
	const UEHkRigidBody* CrateBody = Cast<UEHkRigidBody>(Crate->PhysicsObject);
	ASSERT_NE(nullptr, CrateBody);
	EXPECT_FLOAT_EQ(5.f, CrateBody->Mass);
	EXPECT_FLOAT_EQ(0.7f, CrateBody->Friction);
	// The mask keeps just the two flags of interest, so other bits in BodyFlags cannot break the
	// comparison.
	EXPECT_EQ(DWORD(HKBF_Imported), CrateBody->BodyFlags & (HKBF_Imported | HKBF_Keyframed));
	const UEHkRigidBody* BarrelBody = Cast<UEHkRigidBody>(Objects[1]->PhysicsObject);
	ASSERT_NE(nullptr, BarrelBody);
	// No mass: the body follows its actor.
	EXPECT_EQ(DWORD(HKBF_Imported | HKBF_Keyframed), BarrelBody->BodyFlags & (HKBF_Imported | HKBF_Keyframed));

	// The ball, the plain hinge and the stiff spring; the limited hinge makes none.
	EXPECT_EQ(1u, MembersOf<AEHkBallAndSocketConstraint>(System).size());
	EXPECT_EQ(1u, MembersOf<AEHkStiffSpringConstraint>(System).size());
	const std::vector<AEHkHingeConstraint*> Hinges = MembersOf<AEHkHingeConstraint>(System);
	ASSERT_EQ(1u, Hinges.size());
	AEHkHingeConstraint* Door = Hinges[0];
	EXPECT_EQ(Crate, Door->BodyActorA);
	EXPECT_EQ(Objects[1], Door->BodyActorB);
	EXPECT_NEAR(100.f, Door->PivotA.X, 1e-3f);
	// The axis is scaled like a position: the unit Z direction in the file arrives with length
	// 100.
	EXPECT_NEAR(100.f, Door->AxisA.Z, 1e-3f);
	EXPECT_FLOAT_EQ(4.f, Door->BreakStrength);
	// Spawned halfway between the two pivots in the world.
	EXPECT_NEAR(200.f, Door->Location.X, 1e-3f);
	const AEHkBallAndSocketConstraint* Ball = MembersOf<AEHkBallAndSocketConstraint>(System)[0];
	// The file gives this joint no axis and sets IS_BREAKABLE to false, so both values are zero
	// even though STRENGTH is 1.
	EXPECT_EQ(FVector(0.f, 0.f, 0.f), Ball->AxisA);
	EXPECT_FLOAT_EQ(0.f, Ball->BreakStrength);

	const std::vector<AEHkMotor*> Motors = MembersOf<AEHkMotor>(System);
	ASSERT_EQ(1u, Motors.size());
	// AXIS (0, 0, 1) turns into the index 2, counting X as 0.
	EXPECT_EQ(2, Motors[0]->MotorAxis);
	EXPECT_EQ(Crate, Motors[0]->MotorBodyActor);
	EXPECT_FLOAT_EQ(3.f, Motors[0]->SpinRate);
	EXPECT_FLOAT_EQ(0.5f, Motors[0]->Gain);
	EXPECT_TRUE(Motors[0]->MotorFlags & HKMF_MotorActive);
	// Two objects, three joints and one motor make six. An actor made for the limited hinge would
	// raise the count.
	EXPECT_EQ(6, System->Members.Num());
}

TEST(HkSceneObjectImport, MirroredImportAndUnreadableFiles)
{
	FPhysicsLevel L;
	const FString File = WriteObjects("mirrored.hke");
	// With 1 instead of 0 as the third argument, Y changes sign: the crate's 2 becomes -200.
	AEHkSystem* System = appImportHkSceneObjects(L.Level, *File, 1, AHkTestCrate::StaticClass());
	ASSERT_NE(nullptr, System);
	const std::vector<AHkTestCrate*> Objects = MembersOf<AHkTestCrate>(System);
	ASSERT_EQ(2u, Objects.size());
	EXPECT_NEAR(-200.f, Objects[0]->Location.Y, 1e-3f);
	ASSERT_EQ(1u, MembersOf<AEHkHingeConstraint>(System).size());
	EXPECT_EQ(Objects[0], MembersOf<AEHkHingeConstraint>(System)[0]->BodyActorA);

	// A file that cannot be read still yields a system actor, so a non-null result does not prove
	// that anything was imported. The member count does.
	AEHkSystem* Empty = appImportHkSceneObjects(L.Level, TEXT("no-such-file.hke"), 1, AHkTestCrate::StaticClass());
	ASSERT_NE(nullptr, Empty);
	EXPECT_EQ(0, Empty->Members.Num());
}

TEST(HkSceneObjectImport, ThePhyskitCommand)
{
	FPhysicsLevel L;
	AEHkHingeConstraint* Hinge = L.Spawn<AEHkHingeConstraint>();
	const FString File = WriteObjects("command.hke");
	struct FCase { FString Cmd; UBOOL bHandled; bool bReply; };
	// The command word matches in either case but has to come first: with STAT in front, the text
	// stays unhandled and spawns nothing. An import is handled without a reply line, unlike the
	// other handled forms.
	const FCase Cases[] = {
		{TEXT("PHYSKIT MEM"), 1, true},
		{TEXT("physkit"), 1, true},
		{TEXT("PHYSKIT SOMETHING"), 1, true},
		{FString(TEXT("PHYSKIT IMPORTFILE=")) + File, 1, false},
		{FString(TEXT("STAT PHYSKIT IMPORTFILE=")) + File, 0, false},
	};
	for (const FCase& C : Cases)
	{
		coretest::FCaptureLog Out;
		// Counted afresh for each case, so the hinge spawned above and any actors from an earlier
		// case stay out of the difference.
		const INT ActorsBefore = L.Level->Actors.Num();
		EXPECT_EQ(C.bHandled, appExecPhyskit(L.Level, *C.Cmd, Out)) << coretest::Narrow(*C.Cmd);
		EXPECT_EQ(C.bReply ? 1u : 0u, Out.Lines.size()) << coretest::Narrow(*C.Cmd);
		if (C.bReply) EXPECT_EQ("Physkit command parsed.", Out.Lines[0]);
		// Only the import spawns. No gameplay object class is loaded here, so the
		// bodies make no actors and the motor has none to drive: the system and three joints.
		EXPECT_EQ(C.bReply || !C.bHandled ? 0 : 4, L.Level->Actors.Num() - ActorsBefore) << coretest::Narrow(*C.Cmd);
	}
	coretest::FCaptureLog Out;
	const DWORD Before = Hinge->ActorFlags4 & AF4_HkCommandToggle;
	// The command flips the flag on a hinge already in the level, so running it twice restores the
	// starting value, whatever that was. Both calls share Out, which gathers one line from each.
	ASSERT_TRUE(appExecPhyskit(L.Level, TEXT("PHYSKIT CONSTRAINT"), Out));
	EXPECT_NE(Before, Hinge->ActorFlags4 & AF4_HkCommandToggle);
	ASSERT_TRUE(appExecPhyskit(L.Level, TEXT("PHYSKIT CONSTRAINT"), Out));
	EXPECT_EQ(Before, Hinge->ActorFlags4 & AF4_HkCommandToggle);
	EXPECT_EQ(2u, Out.Lines.size());
}
