// The zone gathers of the stream-file writers, against a brute-force walk of a
// seeded model and actor list: which surfaces and actors a set of zones sees,
// the modes, node 0, and the editor's merge that keeps refused resources out.
#include "LevelRoomFixture.h"

#include "engine/Mesh/StaticMesh.h"
#include "engine/Render/Material.h"
#include "engine/Render/Texture.h"
#include "engine/Render/ObjectStreamIndex.h"
#include "engine/Render/TextureStreamer.h"
#include "core/Base/CoreGlobals.h"
#include "core/Object/UnNativeRegistration.h"
#include "core/Object/UnPropertyKinds.h"

#include <algorithm>
#include <set>
#include <vector>

// A material whose streamed textures are one texture of its own.
class UGatherTestMaterial : public UMaterial
{
	DECLARE_CLASS(UGatherTestMaterial, UMaterial, 0, EngineTest)
public:
	UTexture* Own = nullptr;
	void CollectFlaggedTextures(TArray<UTexture*>& Textures) override { Textures.AddUniqueItem(Own); }
};
IMPLEMENT_CLASS(UGatherTestMaterial)

// An actor whose meshes are properties of its own: one it only collides with.
class AMeshPropertyActor : public AActor
{
	DECLARE_CLASS(AMeshPropertyActor, AActor, 0, EngineTest)
public:
	UStaticMesh* CollisionPrimitive = nullptr;
	UStaticMesh* ShownMesh = nullptr;
	void StaticConstructor()
	{
		appRegisterNativeProperty<UObjectProperty>(GetClass(), TEXT("CollisionPrimitive"), CPP_PROPERTY_OFFSET(CollisionPrimitive), TEXT(""), 0)->ObjectClass = UStaticMesh::StaticClass();
		appRegisterNativeProperty<UObjectProperty>(GetClass(), TEXT("ShownMesh"), CPP_PROPERTY_OFFSET(ShownMesh), TEXT(""), 0)->ObjectClass = UStaticMesh::StaticClass();
	}
};
IMPLEMENT_CLASS(AMeshPropertyActor)

namespace
{
	using namespace worldtest;

	constexpr INT NumZones = 8;

	// A small seeded generator, so the walk is the same on every run.
	struct FSeeded
	{
		DWORD State;
		INT Next(INT Range)
		{
			State = State * 1664525u + 1013904223u;
			return static_cast<INT>((State >> 8) % static_cast<DWORD>(Range));
		}
	};

	std::set<UObject*> AsSet(const TArray<UTexture*>& L) { return std::set<UObject*>(L.begin(), L.end()); }
	std::set<UObject*> AsSet(const TArray<UStaticMesh*>& L) { return std::set<UObject*>(L.begin(), L.end()); }

	class LevelZoneGathersTest : public roomtest::LevelRoomTest
	{
	protected:
		void SetUp() override
		{
			LevelRoomTest::SetUp();
			Model = Level->Model;
			Model->ZoneCount = NumZones;
			Model->Zones.Empty();
			Model->Zones.Add(NumZones);
			for (INT z = 0; z < NumZones; ++z) Model->Zones(z).Connectivity.Add(z);
		}
		void TearDown() override
		{
			LevelRoomTest::TearDown();
			for (UObject* O : Owned) DeleteObject(O);
		}
		UGatherTestMaterial* NewMaterial()
		{
			UGatherTestMaterial* M = NewObject<UGatherTestMaterial>();
			M->Own = NewObject<UTexture>();
			Owned.push_back(M->Own);
			Owned.push_back(M);
			return M;
		}
		// An actor standing in zone 2 alone, in the zones' care or not.
		void PlaceInZoneTwo(AActor* A, UBOOL ZoneBound, UStaticMesh* Shown = nullptr)
		{
			A->Level = Level;
			A->ActorFlags3 |= AF3_SingleZone;
			if (ZoneBound) A->ActorFlags4 |= AF4_ZoneResources;
			A->Region.ZoneNumber = 2;
			A->StaticMesh = Shown;
			Level->Actors.AddItem(A);
		}
		// What Streamer's file of this level would hold, collected as the
		// editor does; its index keeps the zone lists until the next call.
		template <class TStreamer, class T>
		void CollectForFile(TArray<T*>& List, void (TStreamer::*Collect)(TArray<T*>&))
		{
			const UBOOL SavedEditor = GIsEditor;
			GIsEditor = 1;
			TStreamer* Streamer = NewObject<TStreamer>();
			Owned.push_back(Streamer);
			Streamer->Core.Level = Level;
			TStreamer::Index().Empty();
			(Streamer->*Collect)(List);
			Streamer->Core.Level = nullptr;
			GIsEditor = SavedEditor;
		}
		UStaticMesh* NewMesh(UMaterial* Section)
		{
			UStaticMesh* Mesh = NewObject<UStaticMesh>();
			FStaticMeshSection S;
			S.Material = Section;
			Mesh->Materials.AddItem(S);
			Owned.push_back(Mesh);
			return Mesh;
		}
		// Seeded surfaces (some hidden) and nodes in random zones; then seeded
		// actors, static before dynamic, some flagged, in one zone or by leaves.
		void Seed(DWORD SeedValue)
		{
			FSeeded R{SeedValue};
			Model->Nodes.Empty();
			Model->Surfaces.Empty();
			Model->Leaves.Empty();
			for (INT z = 0; z < NumZones; ++z)
			{
				FBspLeaf Leaf;
				Leaf.Zone = z;
				Model->Leaves.AddItem(Leaf);
			}
			static const DWORD PolyFlags[] = {0, 0, 0, 0x1, 0x8, 0x80, 0x4000000, 0x2};
			for (INT s = 0; s < 12; ++s)
			{
				FBspSurface Surf;
				Surf.Material = R.Next(6) ? NewMaterial() : nullptr;
				Surf.PolyFlags = PolyFlags[R.Next(8)];
				Surf.SurfaceMask = R.Next(5) == 0 ? 0x8 : 0x1;
				Model->Surfaces.AddItem(Surf);
			}
			for (INT n = 0; n < 40; ++n)
			{
				FBspNode Node;
				// Some nodes name surfaces and zones the model lacks.
				Node.Surface = R.Next(14) - 1;
				Node.FrontZone = static_cast<BYTE>(R.Next(NumZones + 2));
				Node.BackZone = static_cast<BYTE>(R.Next(NumZones));
				Model->Nodes.AddItem(Node);
			}
			std::vector<UStaticMesh*> Meshes;
			for (INT m = 0; m < 5; ++m) Meshes.push_back(NewMesh(NewMaterial()));
			for (INT a = 0; a < 24; ++a)
			{
				AActor* A = AddActor(FVector(0, 0, 0), 10.f, 10.f, 0);
				if (a < 10) A->ActorFlags1 |= AF1_Static;
				if (R.Next(3)) A->ActorFlags4 |= AF4_ZoneResources;
				A->StaticMesh = R.Next(4) ? Meshes[R.Next(5)] : nullptr;
				A->Region.ZoneNumber = static_cast<BYTE>(R.Next(NumZones));
				if (R.Next(2)) A->ActorFlags3 |= AF3_SingleZone;
				else
					for (INT l = R.Next(3); l > 0; --l) A->Leaves.AddItem(R.Next(NumZones + 1));
				if (R.Next(3) == 0) A->SectionMaterials.AddItem(NewMaterial());
			}
			Level->FirstDynamicActor = 11;
		}
		// The brute force: every zone the actor touches, tested one by one.
		UBOOL ActorSees(AActor* A, const FZoneMask& Mask)
		{
			std::vector<INT> Zones;
			if (A->HasFlag3(AF3_SingleZone) || A->Leaves.Num() == 0) Zones.push_back(A->Region.ZoneNumber);
			else
				for (INT Leaf : A->Leaves)
					if (Leaf >= 0 && Leaf < Model->Leaves.Num()) Zones.push_back(Model->Leaves(Leaf).Zone);
			for (INT z : Zones)
				if (Mask.Contains(z)) return 1;
			return 0;
		}
		UBOOL ActorAsked(INT i, AActor* A, INT Mode)
		{
			if (!A || !A->HasFlag4(AF4_ZoneResources)) return 0;
			if (Mode == 1) return A->HasFlag1(AF1_Static);
			if (Mode == 2) return i >= Level->FirstDynamicActor;
			return 1;
		}
		std::set<UObject*> ExpectedMeshes(const FZoneMask& Mask, INT Mode)
		{
			std::set<UObject*> Out;
			for (INT i = 0; i < Level->Actors.Num(); ++i)
			{
				AActor* A = Level->Actors(i);
				if (ActorAsked(i, A, Mode) && A->StaticMesh && ActorSees(A, Mask)) Out.insert(A->StaticMesh);
			}
			return Out;
		}
		std::set<UObject*> ExpectedTextures(const FZoneMask& Mask, INT Mode)
		{
			std::set<UObject*> Out;
			if (Mode != 2)
				for (INT s = 0; s < Model->Surfaces.Num(); ++s)
				{
					const FBspSurface& Surf = Model->Surfaces(s);
					if (!Surf.Material || (Surf.PolyFlags & 0x4000089) || (Surf.SurfaceMask & 0x8)) continue;
					for (INT n = 1; n < Model->Nodes.Num(); ++n)
					{
						const FBspNode& Node = Model->Nodes(n);
						if (Node.Surface == s && (Mask.Contains(Node.FrontZone) || Mask.Contains(Node.BackZone)))
						{
							Out.insert(static_cast<UGatherTestMaterial*>(Surf.Material)->Own);
							break;
						}
					}
				}
			for (INT i = 0; i < Level->Actors.Num(); ++i)
			{
				AActor* A = Level->Actors(i);
				if (!ActorAsked(i, A, Mode) || !ActorSees(A, Mask)) continue;
				for (UMaterial* M : A->SectionMaterials) Out.insert(static_cast<UGatherTestMaterial*>(M)->Own);
				if (A->StaticMesh) Out.insert(static_cast<UGatherTestMaterial*>(A->StaticMesh->Materials(0).Material)->Own);
			}
			return Out;
		}
		UModel* Model = nullptr;
		std::vector<UObject*> Owned;
	};

	TEST_F(LevelZoneGathersTest, GathersMatchABruteForceWalkForEveryModeAndZoneSet)
	{
		for (DWORD SeedValue : {1u, 7u, 42u, 1234u})
		{
			Seed(SeedValue);
			FSeeded R{SeedValue * 31u};
			for (INT Trial = 0; Trial < 12; ++Trial)
			{
				FZoneMask Mask;
				for (INT z = 0; z < NumZones; ++z)
					if (R.Next(3) == 0) Mask.Add(z);
				FZoneMask Scan;
				Scan.Add(R.Next(NumZones));
				for (INT Mode = 0; Mode <= 2; ++Mode)
				{
					TArray<UStaticMesh*> Meshes;
					TArray<UTexture*> Textures;
					Level->GatherZoneStaticMeshes(Meshes, Mask, Scan, Mode);
					Level->GatherZoneTextures(Textures, Mask, Scan, Mode);
					EXPECT_EQ(AsSet(Meshes), ExpectedMeshes(Mask, Mode)) << SeedValue << " " << Trial << " mode " << Mode;
					EXPECT_EQ(AsSet(Textures), ExpectedTextures(Mask, Mode)) << SeedValue << " " << Trial << " mode " << Mode;
					EXPECT_TRUE(Level->ZoneScanMask == FZoneMask()) << "the scan mask is clear once a gather ends";
				}
			}
			for (INT i = Level->Actors.Num() - 1; i >= 1; --i) delete Level->Actors(i);
			Level->Actors.Remove(1, Level->Actors.Num() - 1);
		}
	}

	// Actors that report what the scan mask held while they were asked.
	class AScanWatchActor : public AActor
	{
		DECLARE_CLASS(AScanWatchActor, AActor, 0, EngineTest)
		FZoneMask Seen;
		INT Asked = 0;
		UBOOL CollectVisibleMeshes(TArray<UStaticMesh*>& List, const FZoneMask& Mask) override
		{
			++Asked;
			Seen = Level->ZoneScanMask;
			return AActor::CollectVisibleMeshes(List, Mask);
		}
	};
	IMPLEMENT_CLASS(AScanWatchActor)

	TEST_F(LevelZoneGathersTest, OneZoneWrappersAndModesAskTheRightActors)
	{
		Model->Zones(3).ActivationMask.Add(3);
		Model->Zones(3).ActivationMask.Add(5);
		AZoneInfo* Sky = NewObject<AZoneInfo>();
		Sky->bSeesSky = 1;
		Model->Zones(6).ZoneActor = Sky;
		Owned.push_back(Sky);
		UStaticMesh* Meshes[NumZones];
		std::vector<AScanWatchActor*> Actors;
		for (INT z = 0; z < NumZones; ++z)
		{
			Meshes[z] = NewMesh(nullptr);
			AScanWatchActor* A = NewObject<AScanWatchActor>();
			A->Level = Level;
			A->ActorFlags3 |= AF3_SingleZone;
			A->ActorFlags4 |= AF4_ZoneResources;
			A->Region.ZoneNumber = static_cast<BYTE>(z);
			A->StaticMesh = Meshes[z];
			Level->Actors.AddItem(A);
			Actors.push_back(A);
		}
		Level->FirstDynamicActor = 5;
		struct FCase { UBOOL bAlone; INT Mode; std::set<UObject*> Expected; INT FirstAsked; };
		const FCase Cases[] = {
			{1, 0, {Meshes[3]}, 0},
			{0, 0, {Meshes[3], Meshes[5], Meshes[6]}, 0},
			// Mode 2 never asks the actors before the first dynamic one (index 5 is zone 4's).
			{0, 2, {Meshes[5], Meshes[6]}, 4},
		};
		for (const FCase& C : Cases)
		{
			for (AScanWatchActor* A : Actors) A->Asked = 0;
			TArray<UStaticMesh*> List;
			Level->GatherZoneStaticMeshesFor(List, 3, C.Mode, C.bAlone);
			EXPECT_EQ(AsSet(List), C.Expected) << C.bAlone << " " << C.Mode;
			for (INT z = 0; z < NumZones; ++z) EXPECT_EQ(Actors[z]->Asked, z >= C.FirstAsked ? 1 : 0) << z;
			FZoneMask Three;
			Three.Add(3);
			EXPECT_TRUE(Actors[NumZones - 1]->Seen == Three) << "the scan mask is the zone alone while the gather runs";
		}
	}

	TEST_F(LevelZoneGathersTest, NodeZeroAndHiddenSurfacesGiveNoTextures)
	{
		UGatherTestMaterial* RootMaterial = NewMaterial();
		UGatherTestMaterial* Portal = NewMaterial();
		UGatherTestMaterial* Wall = NewMaterial();
		Model->Nodes.Empty();
		Model->Surfaces.Empty();
		FBspSurface Surf;
		Surf.Material = RootMaterial;
		Model->Surfaces.AddItem(Surf);
		Surf.Material = Portal;
		Surf.PolyFlags = 0x4000000;
		Model->Surfaces.AddItem(Surf);
		Surf.Material = Wall;
		Surf.PolyFlags = 0;
		Model->Surfaces.AddItem(Surf);
		for (INT s : {0, 1, 2, 2, 99})
		{
			FBspNode Node;
			Node.Surface = s;
			Node.FrontZone = 2;
			Model->Nodes.AddItem(Node);
		}
		FZoneMask Two;
		Two.Add(2);
		TArray<UTexture*> List;
		Level->GatherZoneTextures(List, Two, Two, 0);
		ASSERT_EQ(List.Num(), 1);
		EXPECT_EQ(List(0), Wall->Own) << "node 0 is never examined and portals draw nothing";
		List.Empty();
		Level->GatherZoneTextures(List, Two, Two, 2);
		EXPECT_EQ(List.Num(), 0) << "mode 2 leaves the model out";
	}

	TEST_F(LevelZoneGathersTest, TheEditorKeepsAResourceOutOnceAnUnflaggedActorRefusesIt)
	{
		UStaticMesh* Shared = NewMesh(nullptr);
		UStaticMesh* Own = NewMesh(nullptr);
		const struct { UStaticMesh* Mesh; UBOOL bFlagged; } Placed[] = {{Shared, 1}, {Own, 1}, {Shared, 0}, {Shared, 1}, {Own, 1}};
		for (const auto& P : Placed)
		{
			AActor* A = AddActor(FVector(0, 0, 0), 1.f, 1.f, 0);
			A->ActorFlags3 |= AF3_SingleZone;
			A->Region.ZoneNumber = 1;
			A->StaticMesh = P.Mesh;
			if (P.bFlagged) A->ActorFlags4 |= AF4_ZoneResources;
		}
		FZoneMask One;
		One.Add(1);
		const UBOOL SavedEditor = GIsEditor;
		GIsEditor = 1;
		TArray<UStaticMesh*> List;
		Level->GatherZoneStaticMeshes(List, One, One, 0);
		GIsEditor = SavedEditor;
		ASSERT_EQ(List.Num(), 1);
		EXPECT_EQ(List(0), Own) << "merged without duplicates, the refused mesh stays out";
		List.Empty();
		Level->GatherZoneStaticMeshes(List, One, One, 0);
		EXPECT_EQ(List.Num(), 2) << "in play the flagged actors alone decide";
	}

	// The texture file holds what the zones need, but never what an actor
	// outside the zones' care draws, through its own textures or through a
	// material it refers to: a zone giving it back would take it from that actor.
	TEST_F(LevelZoneGathersTest, TheTextureFileLeavesOutWhatZonelessActorsDraw)
	{
		Model->Nodes.Empty();
		Model->Surfaces.Empty();
		Model->Zones(2).ActivationMask.Add(2);
		UGatherTestMaterial* Walls[3] = {NewMaterial(), NewMaterial(), NewMaterial()};
		FBspNode Root;
		Model->Nodes.AddItem(Root);
		for (UGatherTestMaterial* Wall : Walls)
		{
			Wall->Own->TextureFlags |= TF_Streamable;
			FBspSurface Surf;
			Surf.Material = Wall;
			FBspNode Node;
			Node.Surface = Model->Surfaces.AddItem(Surf);
			Node.FrontZone = 2;
			Model->Nodes.AddItem(Node);
		}
		AActor* ByProperty = NewObject<AActor>();
		ByProperty->ActorMaterial = Walls[1];
		AActor* ByOwnTextures = NewObject<AActor>();
		ByOwnTextures->SectionMaterials.AddItem(Walls[2]);
		PlaceInZoneTwo(ByProperty, 0);
		PlaceInZoneTwo(ByOwnTextures, 0);
		TArray<UTexture*> List;
		CollectForFile(List, &UTextureStreamer::CollectStreamTextures);
		EXPECT_EQ(AsSet(List), std::set<UObject*>{Walls[0]->Own});
		FObjectStreamIndex& Index = UTextureStreamer::Index();
		ASSERT_GT(Index.ZoneNames.Num(), 2);
		ASSERT_EQ(Index.ZoneNames(2).Num(), 1);
		EXPECT_EQ(Index.ZoneNames(2)(0), Walls[0]->Own->GetFName());
		Index.Empty();
	}

	// The static-mesh file likewise leaves out what a zoneless actor shows,
	// through its own mesh or a property, but keeps a mesh such an actor only
	// collides with.
	TEST_F(LevelZoneGathersTest, TheStaticMeshFileLeavesOutWhatZonelessActorsShowButNotWhatTheyCollideWith)
	{
		Model->Zones(2).ActivationMask.Add(2);
		UStaticMesh* Meshes[4] = {NewMesh(nullptr), NewMesh(nullptr), NewMesh(nullptr), NewMesh(nullptr)};
		// Every mesh is shown in zone 2 by an actor of the zones.
		for (UStaticMesh* Mesh : Meshes) PlaceInZoneTwo(NewObject<AActor>(), 1, Mesh);
		AMeshPropertyActor* Zoneless = NewObject<AMeshPropertyActor>();
		PlaceInZoneTwo(Zoneless, 0, Meshes[1]);
		Zoneless->CollisionPrimitive = Meshes[2];
		Zoneless->ShownMesh = Meshes[3];
		TArray<UStaticMesh*> List;
		CollectForFile(List, &USMStreamer::CollectStreamMeshes);
		EXPECT_EQ(AsSet(List), (std::set<UObject*>{Meshes[0], Meshes[2]}));
		USMStreamer::Index().Empty();
	}
	// The actor's own answer: seen from the mask or not, with or without a
	// mesh, and a mesh another actor already listed is listed once.
	TEST_F(LevelZoneGathersTest, AnActorSaysWhetherTheMaskSeesItAndListsItsMeshOnce)
	{
		UStaticMesh* Mesh = NewMesh(nullptr);
		const struct { INT Zone; UBOOL bMesh; UBOOL bListedBefore; UBOOL bSeen; INT Listed; } Cases[] = {
			{2, 1, 0, 1, 1},
			{2, 1, 1, 1, 1},
			{2, 0, 0, 1, 0},
			{3, 1, 0, 0, 0},
			{3, 0, 0, 0, 0},
		};
		FZoneMask Two;
		Two.Add(2);
		for (const auto& C : Cases)
		{
			AActor* A = AddActor(FVector(0, 0, 0), 1.f, 1.f, 0);
			A->ActorFlags3 |= AF3_SingleZone;
			A->Region.ZoneNumber = C.Zone;
			A->StaticMesh = C.bMesh ? Mesh : nullptr;
			TArray<UStaticMesh*> List;
			if (C.bListedBefore) List.AddItem(Mesh);
			EXPECT_EQ(A->CollectVisibleMeshes(List, Two), C.bSeen) << C.Zone << C.bMesh;
			EXPECT_EQ(List.Num(), C.Listed) << C.Zone << C.bMesh;
		}
	}
}
