// The navigation-mesh actor in a level: it readies its mesh when loaded, the
// level information applies door switches by key to the mesh its actor
// owns, the NPCs planning on that mesh are told, and gliding actors reach
// their second pose over the level's ticks.
#include "NavBoxWorld.h"
#include "NavMeshFixture.h"

#include "ai/Controller/EAIController.h"
#include "ai/NavMesh/NavMeshActor.h"
#include "core/Object/NativeRegistry.h"
#include "core/Object/NativeTables.h"
#include "core/Base/CoreGlobals.h"
#include "engine/Level/GeometryElements.h"
#include "engine/Level/Level.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/PlayerController.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Mesh/StaticMesh.h"
#include "engine/Render/MaterialClasses.h"
#include "engine/World/Primitive.h"

namespace
{
	// A level holding its information, a mesh actor owning the 3 x 1
	// corridor, and the two switches that shut and open its middle square.
	class NavMeshActorTest : public coretest::ObjectSystemTest
	{
	protected:
		void SetUp() override
		{
			// The base fixture is set up first, since each object below is constructed through the
			// object system.
			coretest::ObjectSystemTest::SetUp();
			Level = static_cast<ULevel*>(UObject::ConstructObject(ULevel::StaticClass(), GTransientPackage));
			// The level information comes first because Add hands the current Info to each actor
			// it makes: later actors get this object, while its own LevelInfo stays null.
			Info = Add<ALevelInfo>();
			Owner = Add<ANavMeshActor>();
			Mesh = navtest::NewMesh();
			navtest::FillGrid(*Mesh, 3, 1);
			navtest::FBoxWorld Boxes;
			Mesh->LinkTriangles(Mesh->Triangles, 1, 0, 1);
			Mesh->ClassifyBorderEdges(Boxes);
			// The second set is copied once linking and classification are done, so both sets
			// start out equal; an earlier copy would lack the links and the edge records.
			Mesh->AltTriangles = Mesh->Triangles;
			Mesh->AltEdges = Mesh->Edges;
			Owner->TakeNavMesh(Mesh);
			Shut.Key = FName(TEXT("Shut"));
			Shut.NavMeshActor = Owner;
			// FillGrid lays two triangles per square: 0 and 1 in the first, 2 and 3 in the middle,
			// 4 and 5 in the last. Disabling 2 and 3 closes the corridor over its full width.
			for (INT t : {2, 3}) Shut.DisableTriangles.AddItem(t);
			// Open starts as a copy and so keeps the same mesh actor. Its disable list has to be
			// emptied below, or it would name triangles 2 and 3 for both changes.
			Open = Shut;
			Open.Key = FName(TEXT("Open"));
			Open.DisableTriangles.Empty();
			for (INT t : {2, 3}) Open.EnableTriangles.AddItem(t);
		}
		void TearDown() override
		{
			// The actors outlive the level until a later collection: none may still name it.
			for (AActor* A : Level->Actors)
			{
				// The fixture frees the mesh below, so the actor, which lives on, lets go of it
				// first.
				if (ANavMeshActor* Owning = Cast<ANavMeshActor>(A)) Owning->TakeNavMesh(nullptr);
				if (A) A->Level = nullptr;
			}
			Level->Actors.Empty();
			delete Mesh;
			delete Level;
		}
		template <class T> T* Add()
		{
			T* A = static_cast<T*>(UObject::ConstructObject(T::StaticClass(), GTransientPackage));
			A->Level = Level;
			A->LevelInfo = Info;
			Level->Actors.AddItem(A);
			return A;
		}
		// Whether the search finds a corridor from the first square to the last.
		UBOOL PathAcross()
		{
			// Triangle 0 lies in the first square and 5 in the last, so a route between them has
			// to cross the middle one. The corridor stays empty when there is no route.
			TArray<INT> Corridor;
			Mesh->FindCoverPath(NAME_None, 0, 5, Corridor, NSM_AvoidListed, 0, nullptr, nullptr);
			return Corridor.Num() > 0;
		}

		ULevel* Level = nullptr;
		ALevelInfo* Info = nullptr;
		ANavMeshActor* Owner = nullptr;
		UENavMesh* Mesh = nullptr;
		FNavDoorSwitch Shut, Open;
	};

	TEST_F(NavMeshActorTest, TheLevelAppliesASwitchByItsNameToTheMeshItsActorOwns)
	{
		ANavMeshActor* OtherOwner = Add<ANavMeshActor>();
		UENavMesh* Other = navtest::NewMesh();
		// The grid is the same as the fixture's, so index 2 exists in both meshes and a switch
		// applied to the wrong one would show. This mesh is not searched and needs no links.
		navtest::FillGrid(*Other, 3, 1);
		Other->AltTriangles = Other->Triangles;
		OtherOwner->TakeNavMesh(Other);
		FNavDoorSwitch Decoy = Shut;
		Decoy.NavMeshActor = OtherOwner;
		FNavDoorSwitch Ownerless = Open;
		Ownerless.Key = FName(TEXT("Nobody"));
		Ownerless.NavMeshActor = nullptr;
		Info->DoorSwitches.AddItem(Shut);
		Info->DoorSwitches.AddItem(Decoy); // the same name again: only the first counts
		Info->DoorSwitches.AddItem(Ownerless);
		Info->DoorSwitches.AddItem(Open);

		// The two calls that must change nothing run first, while the corridor is still open;
		// PathAcross then shows that neither of them reached the triangles.
		Info->ApplyDoorSwitch(FName(TEXT("Nowhere")), 0);
		EXPECT_EQ(Mesh->Triangles(2).bEnabled, 1) << "no switch has that name";
		Info->ApplyDoorSwitch(FName(TEXT("Nobody")), 0);
		EXPECT_EQ(Info->DoorSwitches(2).SwitchFlags & NSF_Applied, 0) << "a switch naming no mesh actor changes nothing";
		EXPECT_TRUE(PathAcross());
		Info->ApplyDoorSwitch(FName(TEXT("Shut")), 0);
		EXPECT_EQ(Mesh->Triangles(2).bEnabled, 0);
		EXPECT_FALSE(PathAcross()) << "the shut square blocks the way";
		EXPECT_EQ(Other->Triangles(2).bEnabled, 1);
		// Indices follow the order of adding: 0 is Shut and 1 is the decoy with the same key,
		// which must stay unapplied.
		EXPECT_NE(Info->DoorSwitches(0).SwitchFlags & NSF_Applied, 0);
		EXPECT_EQ(Info->DoorSwitches(1).SwitchFlags & NSF_Applied, 0);
		Info->ApplyDoorSwitch(FName(TEXT("Open")), 0);
		EXPECT_TRUE(PathAcross()) << "the opened square leads through again";
		// TearDown detaches mesh actors as well, but by then Other would already be freed, so its
		// actor lets go of it here.
		OtherOwner->TakeNavMesh(nullptr);
		delete Other;
	}

	TEST_F(NavMeshActorTest, TheNpcsPlanningOnTheChangedMeshPlanAgain)
	{
		UENavMesh* Other = navtest::NewMesh();
		// The last row plans on the changed mesh just like the first; bit 0x1 in ActorFlags2 alone
		// makes the difference.
		struct FCase
		{
			const char* What;
			UENavMesh* Plans;
			DWORD Flags2;
			UBOOL Replans;
		} const Cases[] = {
			{"an NPC on the mesh", Mesh, 0, 1},
			{"an NPC on another mesh", Other, 0, 0},
			{"an NPC on no mesh", nullptr, 0, 0},
			{"an NPC keeping its plan", Mesh, 0x1, 0},
		};
		std::vector<AEAIController*> Npcs;
		for (const auto& Case : Cases)
		{
			AEAIController* C = Add<AEAIController>();
			C->NavMesh = Case.Plans;
			C->ActorFlags2 |= Case.Flags2;
			Npcs.push_back(C);
		}
		Info->DoorSwitches.AddItem(Shut);
		Info->ApplyDoorSwitch(FName(TEXT("Shut")), 0);
		// ACS_Replan is a mask, so both sides are reduced to true or false before they are
		// compared. Npcs was filled in the order of Cases, so one index serves both.
		for (size_t i = 0; i < Npcs.size(); ++i)
			EXPECT_EQ((Npcs[i]->StatusFlags & ACS_Replan) != 0, Cases[i].Replans != 0) << Cases[i].What;
		// TearDown takes the mesh from mesh actors only. The controllers live on too, so their
		// pointers are cleared before either mesh is deleted.
		for (AEAIController* C : Npcs) C->NavMesh = nullptr;
		delete Other;
	}

	TEST_F(NavMeshActorTest, ASmoothSwitchGlidesItsActorsOverHalfASecond)
	{
		AActor* Gate = Add<AActor>();
		// All channels start at 3, which is neither the 0 of a glide nor the 4 of its end, so each
		// change shows, and so does the middle channel being left alone.
		Gate->ChannelResponse[0] = Gate->ChannelResponse[1] = Gate->ChannelResponse[2] = 3;
		FNavSwitchMove Move;
		Move.Actor = Gate;
		Move.LocationB = FVector(100.f, 0.f, 0.f);
		Move.RotationB = FRotator(0, 16384, 0);
		Shut.Moves.AddItem(Move);
		Shut.SwitchFlags = NSF_SmoothMove;
		Info->DoorSwitches.AddItem(Shut);
		Info->ApplyDoorSwitch(FName(TEXT("Shut")), 0);
		ASSERT_EQ(Info->PendingMoves.Num(), 1);
		EXPECT_EQ(Info->PendingMoves(0).Duration, 0.5f);
		EXPECT_EQ(Gate->Location, FVector(0.f, 0.f, 0.f)) << "the glide starts where the actor stands";
		EXPECT_EQ(Gate->ChannelResponse[0], 0);
		EXPECT_EQ(Gate->ChannelResponse[1], 3);
		EXPECT_EQ(Gate->ChannelResponse[2], 0) << "the gliding actor blocks nothing";

		// A quarter of a second is half of the 0.5 s glide: X goes from 0 to 50 and yaw from 0 to
		// 8192, half of 16384.
		Info->AdvancePendingMoves(0.25f);
		EXPECT_FLOAT_EQ(Gate->Location.X, 50.f);
		EXPECT_NEAR(Gate->Rotation.Yaw, 8192, 1);
		// The elapsed time is now 0.75 s. Without a limit at the glide's end the gate would stand
		// at X = 150.
		Info->AdvancePendingMoves(0.5f);
		EXPECT_EQ(Gate->Location, FVector(100.f, 0.f, 0.f)) << "a late frame ends at the pose, not past it";
		EXPECT_EQ(Gate->Rotation.Yaw, 16384);
		EXPECT_EQ(Info->PendingMoves.Num(), 0);
		// The end of a glide does not bring back the 3 from before it: channels 0 and 2 are set to
		// 4.
		EXPECT_EQ(Gate->ChannelResponse[0], 4) << "at its pose the actor blocks again";
		EXPECT_EQ(Gate->ChannelResponse[1], 3);
		EXPECT_EQ(Gate->ChannelResponse[2], 4);
	}

	TEST_F(NavMeshActorTest, ADestroyedMeshActorTakesItsSwitchesWithIt)
	{
		ANavMeshActor* Other = Add<ANavMeshActor>();
		FNavDoorSwitch Elsewhere = Open;
		Elsewhere.Key = FName(TEXT("Elsewhere"));
		Elsewhere.NavMeshActor = Other;
		Info->DoorSwitches.AddItem(Shut);
		// The switch that must survive stands between the two that go, so the removal has to keep
		// its place in the array while entries shift.
		Info->DoorSwitches.AddItem(Elsewhere);
		Info->DoorSwitches.AddItem(Open);
		// The handler is called directly, without deleting the actor: Owner stays in Level->Actors
		// and TearDown can still detach it.
		Owner->OnDestroyActor();
		ASSERT_EQ(Info->DoorSwitches.Num(), 1);
		EXPECT_EQ(Info->DoorSwitches(0).NavMeshActor, Other);
	}

	TEST_F(NavMeshActorTest, TheEditorDrawsTheMeshInTheLevelsNavigationMaterial)
	{
		UStaticMesh* Geometry = static_cast<UStaticMesh*>(UObject::ConstructObject(UStaticMesh::StaticClass(), GTransientPackage));
		UMaterial* Paint = static_cast<UMaterial*>(UObject::ConstructObject(UConstantColor::StaticClass(), GTransientPackage));
		UMaterial* Marked = static_cast<UMaterial*>(UObject::ConstructObject(UConstantColor::StaticClass(), GTransientPackage));
		FStaticMeshSection Painted, Bare;
		Painted.Material = Paint;
		Geometry->Materials.AddItem(Painted);
		Geometry->Materials.AddItem(Bare);
		Owner->StaticMesh = Geometry;
		Info->NavMeshMaterial = Marked;
		// This first load counts on GIsEditor being off, as it is when the test starts.
		Owner->PostLoad();
		EXPECT_EQ(Geometry->Materials(0).Material, Paint) << "in play the sections keep their materials";
		// GIsEditor is global and would carry over into other tests, so it is put back right after
		// the one call that needs it.
		const UBOOL WasEditor = GIsEditor;
		GIsEditor = 1;
		Owner->PostLoad();
		GIsEditor = WasEditor;
		EXPECT_EQ(Geometry->Materials(0).Material, Marked);
		EXPECT_EQ(Geometry->Materials(1).Material, nullptr) << "a section without a material gets none";
		// Owner outlives this test and must not keep pointing at geometry that is about to be
		// deleted.
		Owner->StaticMesh = nullptr;
		delete Geometry;
		delete Paint;
		delete Marked;
	}

	TEST_F(NavMeshActorTest, AGlideTurnsTheShortWayRoundAcrossTheWrap)
	{
		AActor* Gate = Add<AActor>();
		FNavPendingMove Move;
		Move.Actor = Gate;
		Move.StartRotation = FRotator(0, 60000, 0);
		Move.EndRotation = FRotator(0, 1000, 0);
		// The move is queued by hand, with no Duration set. That 0.25 s brings it half way shows
		// the default to be half a second.
		Info->PendingMoves.AddItem(Move);
		Info->AdvancePendingMoves(0.25f);
		// 6536 units of turn through 0: half of it past 60000, not 29500 the long way back.
		const INT Yaw = Gate->Rotation.Yaw & 65535;
		EXPECT_NEAR(Yaw, 63268, 2) << Gate->Rotation.Yaw;
		Info->AdvancePendingMoves(0.25f);
		// The yaw is compared unmasked: the glide must end on the given 1000, not on 66536, the
		// same heading one full turn further.
		EXPECT_EQ(Gate->Rotation.Yaw, 1000);
	}

	TEST_F(NavMeshActorTest, ASwitchTurnsItsSpecialGeometryOffAndOnByName)
	{
		const FName Ledges(TEXT("DoorwayLedges")), Ladder(TEXT("DoorwayLadder"));
		auto Element = [&](FName Tag, DWORD Flags) {
			GELedgeGrab* E = new GELedgeGrab;
			E->PointA = FVector(0.f, 0.f, 0.f);
			E->PointB = FVector(100.f, 0.f, 0.f);
			E->Tag = Tag;
			E->ElementFlags = Flags;
			Level->GeometryTree.AddElement(E);
		};
		// Two elements share one tag, so a switch that stopped at the first match would fail on
		// the second.
		Element(Ledges, 0);
		Element(Ledges, 0);
		Element(Ladder, GEF_SwitchedOff);
		Element(NAME_None, 0);
		// Names listed in GeometryOn end with IsFlagged40 true, those in GeometryOff with it
		// false. The indices checked below follow the order of the Element calls.
		Shut.GeometryOn.AddItem(Ledges);
		Shut.GeometryOff.AddItem(Ladder);
		Info->DoorSwitches.AddItem(Shut);
		Info->ApplyDoorSwitch(FName(TEXT("Shut")), 0);
		const FGeometryTree& Tree = Level->GeometryTree;
		EXPECT_TRUE(Tree.Objects(0)->IsFlagged40());
		EXPECT_TRUE(Tree.Objects(1)->IsFlagged40());
		EXPECT_FALSE(Tree.Objects(2)->IsFlagged40());
		EXPECT_FALSE(Tree.Objects(3)->IsFlagged40()) << "an untagged element is no switch's";
	}

	TEST_F(NavMeshActorTest, AGlideEndingInAPlayersPawnWaitsForHimToLeave)
	{
		// The gliding actor collides as a cylinder of its own.
		appInstallLevelWorldHooks();
		AActor* Gate = Add<AActor>();
		UPrimitive* Cylinder = static_cast<UPrimitive*>(UObject::ConstructObject(UPrimitive::StaticClass(), GTransientPackage));
		Gate->OwnPrimitive = Cylinder;
		Gate->CollisionRadius = 40.f;
		Gate->CollisionHeight = 40.f;
		Gate->ActorFlags3 |= AF3_CollideActors;
		APlayerController* Player = Add<APlayerController>();
		APawn* Pawn = Add<APawn>();
		// The controller's link is what makes this a player's pawn.
		Player->Pawn = Pawn;
		Pawn->CollisionRadius = 20.f;
		Pawn->CollisionHeight = 40.f;
		Pawn->Location = FVector(100.f, 0.f, 0.f);
		FNavPendingMove Move;
		Move.Actor = Gate;
		// The glide ends at the pawn's own position. With radii of 40 and 20 the two overlap until
		// they are 60 apart sideways; the later move to X = 300 puts 200 between them.
		Move.EndLocation = FVector(100.f, 0.f, 0.f);
		Info->PendingMoves.AddItem(Move);
		// One second is longer than the whole glide, so the gate reaches its pose at once and only
		// the pawn keeps the move in the list.
		Info->AdvancePendingMoves(1.f);
		EXPECT_EQ(Gate->Location, Move.EndLocation);
		ASSERT_EQ(Info->PendingMoves.Num(), 1) << "the pawn stands where the actor came to";
		EXPECT_EQ(Gate->ChannelResponse[0], 0);
		Info->AdvancePendingMoves(1.f);
		EXPECT_EQ(Info->PendingMoves.Num(), 1) << "however long it takes";
		Pawn->Location = FVector(300.f, 0.f, 0.f);
		// The glide's time is long used up, so the first short tick after the pawn has left
		// finishes the move.
		Info->AdvancePendingMoves(1.f / 30.f);
		EXPECT_EQ(Info->PendingMoves.Num(), 0);
		EXPECT_EQ(Gate->ChannelResponse[0], 4);
		Player->Pawn = nullptr;
		// The gate lives on after the test, so it gives up the cylinder before that is deleted.
		Gate->OwnPrimitive = nullptr;
		delete Cylinder;
	}

	TEST_F(NavMeshActorTest, LoadingTheActorReadiesItsMeshForPlay)
	{
		// Owner and areas, which the fixture's mesh may already have, are cleared so that the
		// checks below can only pass through PostLoad.
		Mesh->Owner = nullptr;
		Mesh->Areas.Empty();
		Mesh->Triangles(0).bEnabled = 0;
		UStaticMesh* Geometry = static_cast<UStaticMesh*>(UObject::ConstructObject(UStaticMesh::StaticClass(), GTransientPackage));
		Geometry->Materials.AddItem(FStaticMeshSection());
		// Nine indices make three triangles, the count the first section must get.
		for (INT i = 0; i < 9; ++i) Geometry->IndexBuffer.Indices.AddItem(static_cast<_WORD>(i));
		Owner->StaticMesh = Geometry;
		Owner->ChannelResponse[2] = 3;
		const INT Revision = Geometry->IndexBuffer.Revision;
		Owner->PostLoad();
		EXPECT_EQ(Geometry->Materials(0).NumPrimitives, 3) << "the first section draws every triangle";
		EXPECT_EQ(Geometry->IndexBuffer.Revision, Revision + 1);
		Owner->PostLoad();
		EXPECT_EQ(Geometry->IndexBuffer.Revision, Revision + 1) << "an unchanged count keeps the revision";
		EXPECT_EQ(Owner->ChannelResponse[2], 1);
		Owner->StaticMesh = nullptr;
		EXPECT_EQ(Mesh->Owner, Owner);
		ASSERT_EQ(Mesh->Areas.Num(), 1) << "a mesh stored without areas gets the one area";
		EXPECT_EQ(Mesh->Areas(0).Triangles.Num(), Mesh->Triangles.Num());
		ASSERT_NE(Mesh->World, nullptr) << "zone queries ask the actor's level";
		EXPECT_EQ(Mesh->World->ZoneOf(FVector(0.f, 0.f, 0.f)), 0) << "a level without a model has one zone";

		// Script switches triangles through the actor; an index the mesh lacks changes nothing.
		struct FCase { INT Triangle; INT Value; } const Calls[] = {{0, 1}, {4, 0}, {-1, 0}, {6, 0}, {1 << 20, 0}};
		// The mesh has six triangles, so 0 to 5 are valid: 6 is the first index past the end, -1
		// lies just before the start and 1 << 20 far outside.
		for (const FCase& C : Calls) Owner->NavMesh->SetTriangleEnabled(C.Triangle, C.Value);
		// Triangle 0 was disabled before loading, so it shows the call turning a triangle on,
		// while 4 shows one turned off in both sets.
		EXPECT_EQ(Mesh->Triangles(0).bEnabled, 1);
		EXPECT_EQ(Mesh->Triangles(4).bEnabled, 0);
		EXPECT_EQ(Mesh->AltTriangles(4).bEnabled, 0);
		EXPECT_EQ(Mesh->Triangles(5).bEnabled, 1);

		// TearDown walks Level->Actors, so the owner must leave the array before it is deleted.
		// The mesh survives its owner and is freed by TearDown.
		Level->Actors.RemoveItem(Owner);
		delete Owner;
		EXPECT_EQ(Mesh->World, nullptr) << "a destroyed owner's level is no longer asked";
	}

	TEST_F(NavMeshActorTest, TracesFlaggedToIgnoreListedActorsPassThroughThem)
	{
		AActor* Listed = Add<AActor>();
		AActor* Plain = Add<AActor>();
		// Both actors answer alike on the third channel, so a difference between them can only
		// come from the ignore list.
		Listed->ChannelResponse[2] = Plain->ChannelResponse[2] = 4;
		Owner->TraceIgnoreList.AddItem(Listed);
		EXPECT_EQ(Owner->GetTraceCollisionMode(Listed, 0x2000), 0);
		EXPECT_EQ(Owner->GetTraceCollisionMode(Listed, 0), 2) << "without the flag the list does not count";
		EXPECT_EQ(Owner->GetTraceCollisionMode(Plain, 0x2000), 2) << "the actor's traces answer on the second channel";
	}

	TEST(NavMeshActorNatives, TheTriangleSwitchNativeHasItsOwnHandler)
	{
		// The placeholders are registered first, so the slot is checked with them in place: it
		// must hold neither the bad-token handler nor a placeholder.
		appRegisterNativePlaceholders();
		EXPECT_NE(GNativeFunctions[2224], &execBadToken);
		EXPECT_EQ(appNativePlaceholderRow(GNativeFunctions[2224]), -1);
		EXPECT_NE(appFindNativeRegistration(2224), nullptr);
	}
}
