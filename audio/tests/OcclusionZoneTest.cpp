// The acoustic zones of a level: wall feet and chains on the floor plan, the
// precomputation written to the occlusion file and read back, and a sound
// behind a wall heard quieter than the same sound with nothing in the way.
#include "AudioTestFixture.h"
#include "audio/OcclusionFile.h"
#include "audio/OcclusionZones.h"
#include "core/System/TextFiles.h"
#include "EngineTestSupport.h"
#include "engine/Audio/ActorSound.h"
#include "engine/Level/StaticMeshActor.h"
#include "engine/Mesh/StaticMesh.h"
#include "engine/World/Model.h"
#include "../../sound/src/propagation/SndPropagationZone.h"
#include "platform/dsound/DSoundOpenAL.h"
#include "sound/SndPropagation.h"

#include <cstdio>

namespace
{
using FPolygons = std::vector<std::vector<FVector>>;

// A vertical rectangle from A to B (their Z ignored) between two heights.
std::vector<FVector> Upright(FLOAT AX, FLOAT AY, FLOAT BX, FLOAT BY, FLOAT Bottom, FLOAT Top)
{
	return {FVector(AX, AY, Bottom), FVector(BX, BY, Bottom), FVector(BX, BY, Top), FVector(AX, AY, Top)};
}

std::vector<FOcclusionSegment> Feet(const FPolygons& Polygons, UBOOL Hanging = 0, UBOOL Holes = 0)
{
	std::vector<FOcclusionSegment> Out;
	appWallSegments(Polygons, Holes, Hanging, 3, Out);
	return Out;
}

void ExpectSegment(const FOcclusionSegment& S, FLOAT AX, FLOAT AY, FLOAT BX, FLOAT BY)
{
	EXPECT_FLOAT_EQ(S.A.X, AX);
	EXPECT_FLOAT_EQ(S.A.Y, AY);
	EXPECT_FLOAT_EQ(S.B.X, BX);
	EXPECT_FLOAT_EQ(S.B.Y, BY);
	EXPECT_EQ(S.Material, 3);
}
} // namespace

TEST(OcclusionWallTest, AWallsFootFollowsItsFloorEdge)
{
	// One rectangle: one segment along its foot, ordered along the wall.
	std::vector<FOcclusionSegment> S = Feet({Upright(300.2f, 50, 0, 50, -100, 200)});
	ASSERT_EQ(S.size(), 1u);
	ExpectSegment(S[0], 0, 50, 300, 50);
	// A wall whose corners share one X runs along Y.
	S = Feet({Upright(40, 500, 40, 100, 0, 300)});
	ASSERT_EQ(S.size(), 1u);
	ExpectSegment(S[0], 40, 100, 40, 500);
	// A doorway down to the floor: two pieces and the lintel over the gap leave two segments.
	S = Feet({Upright(0, 0, 100, 0, 0, 200), Upright(150, 0, 250, 0, 0, 200), Upright(100, 0, 150, 0, 150, 200)});
	ASSERT_EQ(S.size(), 2u);
	ExpectSegment(S[0], 0, 0, 100, 0);
	ExpectSegment(S[1], 150, 0, 250, 0);
	// Two pieces side by side make one stretch of wall.
	S = Feet({Upright(0, 0, 100, 0, 0, 200), Upright(100, 0, 250, 0, 0, 200)});
	ASSERT_EQ(S.size(), 1u);
	ExpectSegment(S[0], 0, 0, 250, 0);
	// A hanging wall keeps its top edge: here the same stretch.
	S = Feet({Upright(0, 0, 100, 0, 50, 200)}, 1);
	ASSERT_EQ(S.size(), 1u);
	ExpectSegment(S[0], 0, 0, 100, 0);
	// A window: without the holes bit the foot stays one segment; with it the
	// window's two sides split the foot.
	const FPolygons Window = {Upright(0, 0, 100, 0, 0, 200), Upright(200, 0, 300, 0, 0, 200), Upright(100, 0, 200, 0, 0, 80),
		Upright(100, 0, 200, 0, 150, 200)};
	S = Feet(Window);
	ASSERT_EQ(S.size(), 1u);
	ExpectSegment(S[0], 0, 0, 300, 0);
	S = Feet(Window, 0, 1);
	ASSERT_EQ(S.size(), 2u);
	ExpectSegment(S[0], 0, 0, 100, 0);
	ExpectSegment(S[1], 200, 0, 300, 0);
	// A wall without windows is the same with the bit.
	S = Feet({Upright(0, 0, 100, 0, 0, 200), Upright(100, 0, 250, 0, 0, 200)}, 0, 1);
	ASSERT_EQ(S.size(), 1u);
	ExpectSegment(S[0], 0, 0, 250, 0);
	// Fewer than three corners make no wall.
	EXPECT_TRUE(Feet({{FVector(0, 0, 0), FVector(1, 0, 0)}}).empty());
}

TEST(OcclusionWallTest, ChainsCloseIntoPolygonsOrReachPastTheirEnds)
{
	const auto Seg = [](FLOAT AX, FLOAT AY, FLOAT BX, FLOAT BY, INT M) { return FOcclusionSegment{FVector(AX, AY, 0), FVector(BX, BY, 0), M}; };
	FOcclusionZoneDescription Zone;
	// A square given in no particular order or direction closes without its repeated corner.
	appChainSegments({Seg(0, 0, 100, 0, 1), Seg(100, 100, 0, 100, 2), Seg(100, 0, 100, 100, 3), Seg(0, 0, 0, 100.005f, 4)}, Zone);
	ASSERT_EQ(Zone.Polygons.size(), 1u);
	EXPECT_EQ(Zone.Polygons[0].Kind, 1);
	EXPECT_EQ(Zone.Polygons[0].Count, 4);
	// An L of two walls stays open, each end 5 units longer than its wall.
	appChainSegments({Seg(200, 0, 300, 0, 5), Seg(300, 0, 300, 50, 6)}, Zone);
	ASSERT_EQ(Zone.Polygons.size(), 2u);
	const FOcclusionPolygon& L = Zone.Polygons[1];
	EXPECT_EQ(L.Kind, 0);
	ASSERT_EQ(L.Count, 3);
	const FOcclusionVertex* V = &Zone.Vertices[static_cast<size_t>(L.First)];
	EXPECT_FLOAT_EQ(V[0].X, 195.f);
	EXPECT_FLOAT_EQ(V[0].Y, 0.f);
	EXPECT_FLOAT_EQ(V[1].X, 300.f);
	EXPECT_FLOAT_EQ(V[2].Y, 55.f);
	// The corner takes the material of the wall joined after it.
	EXPECT_EQ(V[1].Material, 6);
}

namespace
{
// One node on a surface of its own, between two zones of the model.
void AddModelWall(UModel* Model, const std::vector<FVector>& Corners, DWORD PolyFlags, BYTE Front, BYTE Back)
{
	FBspSurface Surface;
	Surface.PolyFlags = PolyFlags;
	FBspNode Node;
	Node.Surface = Model->Surfaces.AddItem(Surface);
	Node.FirstVertex = Model->Vertices.Num();
	Node.VertexCount = static_cast<BYTE>(Corners.size());
	Node.FrontZone = Front;
	Node.BackZone = Back;
	for (const FVector& C : Corners)
	{
		FBspVertex V;
		V.Point = Model->Points.AddItem(C);
		Model->Vertices.AddItem(V);
	}
	Model->Nodes.AddItem(Node);
}
} // namespace

// A room 10 m square split by a wall 2 m thick from its south side to 2 m
// short of its north side, in a level whose walls block sound.
class OcclusionZoneTest : public AudioTest
{
protected:
	void SetUp() override
	{
		AudioTest::SetUp();
		Model = worldtest::NewObject<UModel>();
		Level->Model = Model;
		for (const std::vector<FVector>& Wall : {Upright(0, 0, 1000, 0, 0, 300), Upright(1000, 0, 1000, 1000, 0, 300),
				 Upright(1000, 1000, 0, 1000, 0, 300), Upright(0, 1000, 0, 0, 0, 300), Upright(400, 0, 400, 800, 0, 300),
				 Upright(400, 800, 600, 800, 0, 300), Upright(600, 800, 600, 0, 0, 300)})
			AddWall(Wall, PF_SoundOccluder);
		// A wall that does not block sound, across the east half.
		AddWall(Upright(600, 500, 1000, 500, 0, 300), 0);
		Zone = AddActor<AEOcclusionZone>(FVector(500, 900, 100));
		Zone->Zones.AddItem(Info);
		// The sound engine and with it the propagation module start with the viewport.
		Start();
	}
	void TearDown() override
	{
		Level->Model = nullptr;
		delete Model;
		AudioTest::TearDown();
	}
	void AddWall(const std::vector<FVector>& Corners, DWORD PolyFlags) { AddModelWall(Model, Corners, PolyFlags, 0, 0); }
	std::string FilePath() const { return Options.Folder + "/Split_sound.occ"; }

	UModel* Model = nullptr;
	AEOcclusionZone* Zone = nullptr;
};

TEST_F(OcclusionZoneTest, ThePrecomputedZonesAreWrittenAndReadBackWhole)
{
	std::vector<FAuroZoneEntry> Made;
	FString Error;
	ASSERT_TRUE(appPrecomputeSoundOcclusion(Level, FString(Wide(FilePath()).c_str()), Made, Error));
	// The default zone first, named after the level information actor, then the actor's zone.
	ASSERT_EQ(Made.size(), 2u);
	EXPECT_EQ(Made[0].ZoneObject, Info);
	EXPECT_EQ(Made[1].ZoneObject, Zone);
	int32_t Nodes = 0, Polygons = 0, Doors = 0;
	APSP_lGetZoneCounts(Made[0].Zone, &Nodes, &Polygons, &Doors);
	EXPECT_EQ(Nodes + Polygons + Doors, 0);
	// The outer walls close into one polygon; the thick wall is an open polyline.
	APSP_lGetZoneCounts(Made[1].Zone, &Nodes, &Polygons, &Doors);
	EXPECT_EQ(Polygons, 2);
	EXPECT_EQ(Nodes, 4 + 4);

	TArray<BYTE> Bytes;
	ASSERT_TRUE(appLoadFileToArray(Bytes, Wide(FilePath()).c_str()));
	const FOcclusionFile File = appReadOcclusionFile(&Bytes(0), static_cast<size_t>(Bytes.Num()));
	EXPECT_TRUE(File.Fault.IsEmpty());
	EXPECT_TRUE(File.SawSeparator);
	ASSERT_EQ(File.Zones.size(), 2u);
	EXPECT_TRUE(File.Zones[0].Name == Info->GetName());
	EXPECT_TRUE(File.Zones[1].Name == Zone->GetName());
	// Each record holds the propagation module's binary zone as it writes it.
	for (size_t i = 0; i < 2; ++i)
	{
		std::vector<uint8_t> Expected(APSP_ulGetBinaryZoneSize(Made[i].Zone));
		APSP_bWriteBinaryZone(Made[i].Zone, Expected.data(), static_cast<uint32_t>(Expected.size()));
		EXPECT_EQ(File.Zones[i].Data, Expected) << i;
	}

	// Read back: the same objects, zones that answer as the made ones do.
	std::vector<FAuroZoneEntry> Loaded;
	FString Fault;
	appLoadOcclusionZones(Level, &Bytes(0), static_cast<size_t>(Bytes.Num()), Loaded, Fault);
	EXPECT_TRUE(Fault.IsEmpty());
	ASSERT_EQ(Loaded.size(), 2u);
	EXPECT_EQ(Loaded[0].ZoneObject, Info);
	EXPECT_EQ(Loaded[1].ZoneObject, Zone);
	float MadeLength = 0.f, MadeObstruction = 0.f, LoadedLength = 0.f, LoadedObstruction = 0.f;
	ASSERT_EQ(APSP_bQueryPath(3, 1, Made[1].Zone, 7, 1, Made[1].Zone, &MadeLength, &MadeObstruction, nullptr, 0), 1);
	ASSERT_EQ(APSP_bQueryPath(3, 1, Loaded[1].Zone, 7, 1, Loaded[1].Zone, &LoadedLength, &LoadedObstruction, nullptr, 0), 1);
	// Up the wall's west face, across its top, down its east face.
	EXPECT_NEAR(MadeLength, 2 * std::sqrt(1.f + 49.f) + 2.f, 1e-3f);
	EXPECT_GT(MadeObstruction, 0.5f);
	EXPECT_FLOAT_EQ(LoadedLength, MadeLength);
	EXPECT_FLOAT_EQ(LoadedObstruction, MadeObstruction);
	appDestroyOcclusionZones(Made);
	appDestroyOcclusionZones(Loaded);
}

// The file's door ids come from the run that wrote it, so one may be the
// identity another occluder has now: each door still ends with its own
// occluder's identity, and a door whose occluder is gone with none of theirs.
TEST_F(OcclusionZoneTest, EachDoorTakesItsOwnOccludersIdentityWhenTheStoredIdsCross)
{
	AActor* DoorA = AddActor<AActor>(FVector(100, 0, 0));
	AActor* DoorB = AddActor<AActor>(FVector(200, 0, 0));
	AActor* DoorC = AddActor<AActor>(FVector(300, 0, 0));
	const int32_t A = static_cast<int32_t>(DoorA->GetIndex()), B = static_cast<int32_t>(DoorB->GetIndex()), C = static_cast<int32_t>(DoorC->GetIndex());
	ASSERT_TRUE(A != B && B != C && A != C);
	// A square room with four doors on its sides; the last one's occluder is not in the level.
	FOcclusionZoneDescription Room;
	Room.Vertices = {{0, 0, 0}, {1000, 0, 0}, {1000, 1000, 0}, {0, 1000, 0}};
	Room.Polygons = {{1, 0, 4}};
	const int32_t Stored[] = {B, A, 777, C};
	for (int d = 0; d < 4; ++d) Room.Openings.push_back({d, (d + 1) % 4, 1.f, Stored[d], 0});
	SNDZone* Made = appCreatePropagationZone(Room);
	ASSERT_TRUE(Made != nullptr);
	FOcclusionFile File;
	FOcclusionZoneRecord Record;
	Record.Name = Zone->GetName();
	Record.Data.resize(APSP_ulGetBinaryZoneSize(Made));
	ASSERT_TRUE(APSP_bWriteBinaryZone(Made, Record.Data.data(), static_cast<uint32_t>(Record.Data.size())));
	APSP_bDestroyZone(Made);
	File.Zones.push_back(Record);
	File.Occluders = {{DoorA->GetName(), B}, {DoorB->GetName(), A}, {DoorC->GetName(), 777}, {TEXT("GoneDoor"), C}, {DoorB->GetName(), 777}};
	const std::vector<uint8_t> Bytes = appWriteOcclusionFile(File);

	std::vector<FAuroZoneEntry> Loaded;
	FString Fault;
	appLoadOcclusionZones(Level, Bytes.data(), Bytes.size(), Loaded, Fault);
	ASSERT_EQ(Loaded.size(), 1u);
	int32_t Ids[4] = {};
	for (int d = 0; d < 4; ++d)
	{
		SNDZoneDoorItem Door;
		ASSERT_TRUE(APSP_bGetZoneDoor(Loaded[0].Zone, d, &Door));
		Ids[d] = Door.OccluderId;
	}
	EXPECT_EQ(Ids[0], A);
	EXPECT_EQ(Ids[1], B);
	// An id named a second time stays with its first occluder.
	EXPECT_EQ(Ids[2], C);
	EXPECT_TRUE(Ids[3] != A && Ids[3] != B && Ids[3] != C && Ids[3] != APSP_INVALID_DYN_OCC_ID) << Ids[3];
	appDestroyOcclusionZones(Loaded);
}

TEST_F(OcclusionZoneTest, AFileNamingAMissingObjectOrDamagedLoadsWhatComesBefore)
{
	std::vector<FAuroZoneEntry> Made;
	FString Error;
	ASSERT_TRUE(appPrecomputeSoundOcclusion(Level, FString(Wide(FilePath()).c_str()), Made, Error));
	FOcclusionFile File;
	for (const FAuroZoneEntry& E : Made)
	{
		FOcclusionZoneRecord R;
		R.Name = E.ZoneObject->GetName();
		R.Data.resize(APSP_ulGetBinaryZoneSize(E.Zone));
		APSP_bWriteBinaryZone(E.Zone, R.Data.data(), static_cast<uint32_t>(R.Data.size()));
		File.Zones.push_back(R);
	}
	File.Occluders.push_back({TEXT("NoSuchDoor"), 5});
	struct FCase
	{
		const char* Name;
		FOcclusionFile File;
		size_t Zones;
	};
	std::vector<FCase> Cases = {{"whole", File, 2}, {"the first object missing", File, 0}, {"the second zone's data cut", File, 1},
		{"nothing before the separator", FOcclusionFile(), 0}};
	Cases[1].File.Zones[0].Name = TEXT("NoSuchZone");
	Cases[2].File.Zones[1].Data.pop_back();
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		const std::vector<uint8_t> Bytes = appWriteOcclusionFile(C.File);
		std::vector<FAuroZoneEntry> Loaded;
		FString Fault;
		appLoadOcclusionZones(Level, Bytes.data(), Bytes.size(), Loaded, Fault);
		EXPECT_EQ(Loaded.size(), C.Zones);
		appDestroyOcclusionZones(Loaded);
	}
	appDestroyOcclusionZones(Made);
}

// A mesh that blocks sound adds its footprint (its box's floor rectangle,
// turned by the actor, stretched by its draw scale) ahead of the walls; one
// that does not, or stands in another zone, adds nothing.
TEST_F(OcclusionZoneTest, SoundBlockingMeshesAddTheirTurnedAndStretchedFootprints)
{
	UStaticMesh* Mesh = worldtest::NewObject<UStaticMesh>();
	Mesh->BoundingBox = FBox(FVector(-50, -20, 0), FVector(50, 20, 100));
	AActor* Elsewhere = AddActor<AZoneInfo>(FVector(0, 0, 0));
	struct Case
	{
		const char* Name;
		UBOOL Occluder;
		INT Yaw;
		FVector Scale;
		AActor* Zone;
		std::vector<std::pair<FLOAT, FLOAT>> Corners;
	} Cases[] = {
		{"straight", 1, 0, FVector(1, 1, 1), nullptr, {{750, 180}, {850, 180}, {850, 220}, {750, 220}}},
		{"turned a quarter and stretched", 1, 16384, FVector(2, 3, 1), nullptr, {{840, 50}, {840, 350}, {760, 350}, {760, 50}}},
		{"not blocking sound", 0, 0, FVector(1, 1, 1), nullptr, {}},
		{"in another zone", 1, 0, FVector(1, 1, 1), Elsewhere, {}},
	};
	for (const Case& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		AStaticMeshActor* Crate = AddActor<AStaticMeshActor>(FVector(800, 200, 0));
		Crate->StaticMesh = Mesh;
		Crate->bSoundOccluder = C.Occluder;
		Crate->Rotation = FRotator(0, C.Yaw, 0);
		Crate->DrawScale3D = C.Scale;
		Crate->Region.Zone = C.Zone;
		Crate->SoundMaterial = 7;
		const FOcclusionZoneDescription D = appDescribeOcclusionZone(Level, Zone);
		// The walls: the outer polygon and the inner wall's polyline.
		ASSERT_EQ(D.Vertices.size(), C.Corners.size() + 8);
		ASSERT_EQ(D.Polygons.size(), C.Corners.empty() ? 2u : 3u);
		for (size_t i = 0; i < C.Corners.size(); ++i)
		{
			EXPECT_NEAR(D.Vertices[i].X, C.Corners[i].first, 0.01f) << i;
			EXPECT_NEAR(D.Vertices[i].Y, C.Corners[i].second, 0.01f) << i;
			EXPECT_EQ(D.Vertices[i].Material, 7);
		}
		if (!C.Corners.empty())
		{
			EXPECT_EQ(D.Polygons[0].Kind, 1);
			EXPECT_EQ(D.Polygons[0].First, 0);
			EXPECT_EQ(D.Polygons[0].Count, 4);
		}
		Level->Actors.RemoveItem(Crate);
		delete Crate;
	}
}

// A door opens between the wall ends nearest its mesh's far and near
// corners, as far as it is open now; the file names it, and reading the
// file back gives the door its stored id and the zone its live identity.
TEST_F(OcclusionZoneTest, ADoorOpensBetweenTheWallEndsNearestItsMesh)
{
	UStaticMesh* Mesh = worldtest::NewObject<UStaticMesh>();
	Mesh->BoundingBox = FBox(FVector(-100, -5, 0), FVector(100, 5, 200));
	AStaticMeshActor* Door = AddActor<AStaticMeshActor>(FVector(500, 900, 0));
	Door->StaticMesh = Mesh;
	Door->ActorFlags4 |= AF4_DynamicOccluder;
	Door->Openness = 0.5f;
	Door->SoundMaterial = 4;
	const FOcclusionZoneDescription D = appDescribeOcclusionZone(Level, Zone);
	ASSERT_EQ(D.Openings.size(), 1u);
	const FOcclusionOpening& O = D.Openings[0];
	ASSERT_GE(O.A, 0);
	ASSERT_GE(O.B, 0);
	EXPECT_FLOAT_EQ(D.Vertices[static_cast<size_t>(O.A)].X, 600.f);
	EXPECT_FLOAT_EQ(D.Vertices[static_cast<size_t>(O.A)].Y, 800.f);
	EXPECT_FLOAT_EQ(D.Vertices[static_cast<size_t>(O.B)].X, 400.f);
	EXPECT_FLOAT_EQ(D.Vertices[static_cast<size_t>(O.B)].Y, 800.f);
	EXPECT_FLOAT_EQ(O.Openness, 0.5f);
	EXPECT_EQ(O.OccluderId, static_cast<INT>(Door->GetIndex()));
	EXPECT_EQ(O.Material, 4);

	std::vector<FAuroZoneEntry> Made;
	FString Error;
	ASSERT_TRUE(appPrecomputeSoundOcclusion(Level, FString(Wide(FilePath()).c_str()), Made, Error));
	appDestroyOcclusionZones(Made);
	TArray<BYTE> Bytes;
	ASSERT_TRUE(appLoadFileToArray(Bytes, Wide(FilePath()).c_str()));
	const FOcclusionFile File = appReadOcclusionFile(&Bytes(0), static_cast<size_t>(Bytes.Num()));
	ASSERT_EQ(File.Occluders.size(), 1u);
	EXPECT_TRUE(File.Occluders[0].Name == Door->GetName());
	EXPECT_EQ(File.Occluders[0].Id, static_cast<int32_t>(Door->GetIndex()));
	std::vector<FAuroZoneEntry> Loaded;
	FString Fault;
	appLoadOcclusionZones(Level, &Bytes(0), static_cast<size_t>(Bytes.Num()), Loaded, Fault);
	ASSERT_EQ(Loaded.size(), 2u);
	EXPECT_EQ(Door->SoundOccluderId, File.Occluders[0].Id);
	SNDZoneDoorItem Item;
	ASSERT_TRUE(APSP_bGetZoneDoor(Loaded[1].Zone, 0, &Item));
	EXPECT_EQ(Item.OccluderId, static_cast<int32_t>(Door->GetIndex()));
	EXPECT_FLOAT_EQ(Item.State, 0.5f);
	appDestroyOcclusionZones(Loaded);
}

class OcclusionPlaybackTest : public OcclusionZoneTest
{
protected:
	OcclusionPlaybackTest()
	{
		Loopback = dsnd::GetOpenAlBackend().UseLoopback(44100, 2);
		if (Loopback) Chosen = &dsnd::GetOpenAlBackend();
	}
	void SetUp() override
	{
		if (!Loopback) GTEST_SKIP() << "this OpenAL cannot render on demand";
		OcclusionZoneTest::SetUp();
	}
	void TearDown() override
	{
		if (Loopback) OcclusionZoneTest::TearDown();
	}
	// A footstep from the source, as a propagated effect: the loudest 10 ms the device gives.
	// With Points, the number of points of the source's path once it plays.
	double Peak(AActor* Source, int32_t* Points = nullptr)
	{
		EXPECT_TRUE(Audio->PlaySound(Source, Footstep, 0, 0.f, 0, 0.f, 0));
		// It waits for its path: the update tells the module where the listener
		// is, and the first update after the search plays it.
		Audio->Update(0.03f);
		Search();
		double Loudest = 0;
		std::vector<int16_t> Block(441 * 2);
		for (int Pass = 0; Pass < 60; ++Pass)
		{
			if (Pass % 3 == 0) Audio->Update(0.03f);
			float Path[16];
			if (Pass == 0 && Points) *Points = APSP_lGetObjectPath(reinterpret_cast<intptr_t>(Source), Audio->SourceTypeOfKind(0), Path, 8);
			Timers.Fire();
			EXPECT_TRUE(dsnd::GetOpenAlBackend().Render(Block.data(), 441));
			double E = 0;
			for (int16_t S : Block) E += static_cast<double>(S) * S;
			Loudest = std::max(Loudest, E / Block.size());
			AudioManualNow() += AUDIO_TEST_SECOND / 100;
		}
		return Loudest;
	}
	bool Loopback = false;
};

TEST_F(OcclusionPlaybackTest, ASoundBehindAWallIsHeardQuieter)
{
	Pawn->Location = Controller->Location = FVector(300, 100, 100);
	AActor* Behind = AddActor<AActor>(FVector(700, 100, 100));
	// Only a propagated sound takes the path round the walls.
	Behind->ActorFlags4 |= AF4_PropagatedSound;
	// With no acoustic zones nothing stands in the way.
	const double Open = Peak(Behind);
	ASSERT_GT(Open, 1e4);
	Audio->PrecomputeSoundOcclusion(Wide(Options.Folder + "/Split.gh3").c_str());
	ASSERT_EQ(Audio->GetZoneMap().size(), 2u);
	ASSERT_TRUE(Audio->GetPropagationZone(Info, Behind) == Audio->GetZoneMap()[1].Zone);
	int32_t Points = 0;
	const double Walled = Peak(Behind, &Points);
	// The module's path bends twice round the wall's end: four points.
	EXPECT_EQ(Points, 4);
	// The source is heard from along that path, farther off and obstructed by its
	// bends: about 20 dB down, yet heard.
	EXPECT_LT(Walled, Open * 0.1);
	EXPECT_GT(Walled, Open * 0.001);
	// Nothing happens without a map file name.
	Audio->PrecomputeSoundOcclusion(nullptr);
	EXPECT_EQ(Audio->GetZoneMap().size(), 2u);
}

// Two rooms 5 m by 10 m side by side, each an engine zone of its own with an
// acoustic zone of its own, joined by a doorway 2 m wide in the middle of the
// wall between them.
class OcclusionTwoRoomsTest : public AudioTest
{
protected:
	void SetUp() override
	{
		AudioTest::SetUp();
		Model = worldtest::NewObject<UModel>();
		Level->Model = Model;
		Model->Zones.AddItem(FZoneProperties());
		for (AActor*& Room : Rooms)
		{
			Room = AddActor<AActor>(FVector(0, 0, 0));
			FZoneProperties Zone;
			Zone.ZoneActor = Room;
			Model->Zones.AddItem(Zone);
		}
		const struct
		{
			std::vector<FVector> Corners;
			BYTE Zone;
		} Walls[] = {
			{Upright(0, 0, 500, 0, 0, 300), 1}, {Upright(500, 0, 500, 400, 0, 300), 1}, {Upright(500, 600, 500, 1000, 0, 300), 1},
			{Upright(500, 1000, 0, 1000, 0, 300), 1}, {Upright(0, 1000, 0, 0, 0, 300), 1},
			{Upright(500, 0, 1000, 0, 0, 300), 2}, {Upright(1000, 0, 1000, 1000, 0, 300), 2}, {Upright(1000, 1000, 500, 1000, 0, 300), 2},
			{Upright(500, 1000, 500, 600, 0, 300), 2}, {Upright(500, 400, 500, 0, 0, 300), 2},
		};
		for (const auto& W : Walls) AddModelWall(Model, W.Corners, PF_SoundOccluder, W.Zone, 0);
		// The doorway, up to 2 m.
		AddModelWall(Model, Upright(500, 400, 500, 600, 0, 200), PF_SoundOccluder | PF_AcousticPortal, 1, 2);
		for (int i = 0; i < 2; ++i)
		{
			AEOcclusionZone* Z = AddActor<AEOcclusionZone>(FVector(250.f + 500.f * i, 500, 100));
			Z->Zones.AddItem(Rooms[i]);
		}
		Start();
	}
	void TearDown() override
	{
		Level->Model = nullptr;
		delete Model;
		AudioTest::TearDown();
	}
	// Works the rooms out into their file and reads it back.
	void PrecomputeAndLoad(std::vector<FAuroZoneEntry>& Loaded)
	{
		const std::string Path = Options.Folder + "/Rooms_sound.occ";
		std::vector<FAuroZoneEntry> Made;
		FString Error;
		ASSERT_TRUE(appPrecomputeSoundOcclusion(Level, FString(Wide(Path).c_str()), Made, Error));
		appDestroyOcclusionZones(Made);
		TArray<BYTE> Bytes;
		ASSERT_TRUE(appLoadFileToArray(Bytes, Wide(Path).c_str()));
		FString Fault;
		appLoadOcclusionZones(Level, &Bytes(0), static_cast<size_t>(Bytes.Num()), Loaded, Fault);
	}
	// Works the rooms out into the file the subsystem reads for the map "Rooms".
	void WriteRoomsFile()
	{
		std::vector<FAuroZoneEntry> Made;
		FString Error;
		ASSERT_TRUE(appPrecomputeSoundOcclusion(Level, FString(Wide(Options.Folder + "/Rooms_sound.occ").c_str()), Made, Error));
		appDestroyOcclusionZones(Made);
		Audio->MapFolder = FString(Wide(Options.Folder + "/").c_str());
	}
	UModel* Model = nullptr;
	AActor* Rooms[2] = {};
};

TEST_F(OcclusionTwoRoomsTest, TheDoorwayJoinsTheRoomsOnceTheFileIsRead)
{
	std::vector<FAuroZoneEntry> Made;
	FString Error;
	const std::string Path = Options.Folder + "/Rooms_sound.occ";
	ASSERT_TRUE(appPrecomputeSoundOcclusion(Level, FString(Wide(Path).c_str()), Made, Error));
	ASSERT_EQ(Made.size(), 3u);
	// Each room's own walls, open at the doorway.
	for (size_t i = 1; i < 3; ++i)
	{
		int32_t Nodes = 0, Polygons = 0;
		APSP_lGetZoneCounts(Made[i].Zone, &Nodes, &Polygons, nullptr);
		EXPECT_EQ(Polygons, 1) << i;
		EXPECT_EQ(Nodes, 6) << i;
	}
	float Length = 0.f, Obstruction = 0.f;
	// Without the opening the rooms are not joined.
	EXPECT_EQ(APSP_bQueryPath(2, 5, Made[1].Zone, 8, 1, Made[2].Zone, &Length, &Obstruction, nullptr, 0), 0);
	appDestroyOcclusionZones(Made);

	TArray<BYTE> Bytes;
	ASSERT_TRUE(appLoadFileToArray(Bytes, Wide(Path).c_str()));
	std::vector<FAuroZoneEntry> Loaded;
	FString Fault;
	appLoadOcclusionZones(Level, &Bytes(0), static_cast<size_t>(Bytes.Num()), Loaded, Fault);
	ASSERT_EQ(Loaded.size(), 3u);
	ASSERT_EQ(APSP_bQueryPath(2, 5, Loaded[1].Zone, 8, 1, Loaded[2].Zone, &Length, &Obstruction, nullptr, 0), 1);
	// Straight to the doorway's middle, then on to the point in the east room.
	EXPECT_NEAR(Length, 3.f + 5.f, 1e-3f);
	// One bend at the doorway: 1 - cos between (3, 0) and (3, -4), over 3.
	EXPECT_NEAR(Obstruction, (1.f - 0.6f) / 3.f, 1e-4f);
	appDestroyOcclusionZones(Loaded);
}

// A doorway's opening takes the door standing within a metre of its middle;
// a door farther off leaves it without one.
TEST_F(OcclusionTwoRoomsTest, TheDoorwayTakesTheDoorStandingInIt)
{
	const std::pair<FLOAT, bool> Doors[] = {{500.f, true}, {750.f, false}};
	for (const auto& [Y, InTheDoorway] : Doors)
	{
		SCOPED_TRACE(Y);
		AActor* Door = AddActor<AActor>(FVector(500, Y, 0));
		Door->ActorFlags4 |= AF4_DynamicOccluder;
		Door->Region.Zone = Rooms[0];
		std::vector<FAuroZoneEntry> Loaded;
		PrecomputeAndLoad(Loaded);
		ASSERT_EQ(SndPropagationManager()->Portals.size(), 1u);
		EXPECT_EQ(SndPropagationManager()->Portals[0]->DoorId, InTheDoorway ? static_cast<int32_t>(Door->GetIndex()) : APSP_NO_DOOR);
		appDestroyOcclusionZones(Loaded);
		APSP_DeinitSoundPropagation();
		APSP_bCreatePropagationManager(0);
		Level->Actors.RemoveItem(Door);
		delete Door;
	}
}

// The level's no-occlusion bit leaves one zone for the whole level even
// where the map's occlusion file is there and occlusion is on.
TEST_F(OcclusionTwoRoomsTest, TheLevelsNoOcclusionBitLeavesOneZone)
{
	enginetest::FEngineEnvironment Environment("[Init]\nEnableOcclusion=True\n");
	WriteRoomsFile();
	const std::pair<DWORD, size_t> Flags[] = {{0, 3}, {2, 1}, {1, 3}};
	for (const auto& [Bits, Zones] : Flags)
	{
		Info->AudioFlags = Bits;
		Audio->LoadSoundOcclusion(TEXT("Rooms.gh3"));
		EXPECT_EQ(Audio->GetZoneMap().size(), Zones) << Bits;
	}
	Info->AudioFlags = 0;
}

// A map whose occlusion file is missing or unusable (the front end's menu map
// has none) is one zone heard straight: the listener stands in it each frame
// instead of in no zone, which the propagation module would refuse every frame.
TEST_F(OcclusionTwoRoomsTest, AMapWithoutAUsableFileIsOneZoneTheListenerStandsIn)
{
	enginetest::FEngineEnvironment Environment("[Init]\nEnableOcclusion=True\n");
	WriteRoomsFile();
	const struct
	{
		const char* Name;
		const char* Map;
		std::vector<uint8_t> Bytes; // written as the map's file when not empty
	} Cases[] = {
		{"no file", "Nowhere.gh3", {}},
		{"a file whose first zone names no object", "Broken.gh3", appWriteOcclusionFile({{{FString(TEXT("NoSuchActor")), {1, 2, 3, 4}}}, {}, true, FString()})},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		if (!C.Bytes.empty())
		{
			const std::string Name(C.Map);
			std::FILE* F = std::fopen((Options.Folder + "/" + Name.substr(0, Name.size() - 4) + "_sound.occ").c_str(), "wb");
			ASSERT_TRUE(F != nullptr);
			std::fwrite(C.Bytes.data(), 1, C.Bytes.size(), F);
			std::fclose(F);
		}
		Audio->LoadSoundOcclusion(Wide(C.Map).c_str());
		ASSERT_EQ(Audio->GetZoneMap().size(), 1u);
		EXPECT_EQ(Audio->GetZoneMap()[0].ZoneObject, Info);
		Frame();
		float X = -1.f, Y = -1.f;
		SNDZone* Zone = nullptr;
		APSP_vGetMicroPosition(&X, &Y, &Zone);
		EXPECT_TRUE(Zone != nullptr && Zone == Audio->GetZoneMap()[0].Zone);
	}
	// The map's own file still gives its rooms.
	Audio->LoadSoundOcclusion(TEXT("Rooms.gh3"));
	EXPECT_EQ(Audio->GetZoneMap().size(), 3u);
}

// What plays as a level starts, before its first frame, hears the listener
// in the level's rooms, not in the zones of the level before.
TEST_F(OcclusionTwoRoomsTest, WhatPlaysBeforeTheFirstFrameHearsTheListenerInItsRoom)
{
	enginetest::FEngineEnvironment Environment("[Init]\nEnableOcclusion=True\n");
	WriteRoomsFile();
	Pawn->Location = Controller->Location = FVector(250, 300, 100);
	Pawn->Region.Zone = Rooms[0];
	AActor* Emitter = AddActor<AActor>(FVector(300, 300, 100));
	Emitter->Region.Zone = Rooms[0];
	Emitter->ActorFlags4 |= AF4_PropagatedSound;
	// Without the map's file the level's one zone; with it, the first room's.
	const std::pair<const TCHAR*, size_t> Maps[] = {{TEXT("Nowhere.gh3"), 0}, {TEXT("Rooms.gh3"), 1}};
	for (const auto& [Map, Heard] : Maps)
	{
		SCOPED_TRACE(Heard);
		Audio->LoadSoundOcclusion(Map);
		coretest::FCaptureLog Log;
		FOutputDevice* Saved = GLog;
		GLog = &Log;
		EXPECT_TRUE(Audio->PlaySound(Emitter, Ambience, 0, 0.f, 0, 0.f, 0));
		GLog = Saved;
		for (const std::string& Line : Log.Lines) EXPECT_EQ(Line.find("invalid zone"), std::string::npos) << Line;
		float X = -1.f, Y = -1.f;
		SNDZone* Zone = nullptr;
		APSP_vGetMicroPosition(&X, &Y, &Zone);
		ASSERT_GT(Audio->GetZoneMap().size(), Heard);
		EXPECT_TRUE(Zone != nullptr && Zone == Audio->GetZoneMap()[Heard].Zone);
		Audio->StopAllSoundsActor(Emitter, 1, 0, 0.f, 0);
	}
}

// Each level's reference angle is handed to the propagation module as its
// sound map loads: the same bend blocks less where the angle is larger.
TEST_F(OcclusionTwoRoomsTest, EachLevelBendsItsPathsByItsOwnReferenceAngle)
{
	std::vector<FAuroZoneEntry> Loaded;
	PrecomputeAndLoad(Loaded);
	ASSERT_EQ(Loaded.size(), 3u);
	const std::pair<FLOAT, FLOAT> Angles[] = {{540.f, (1.f - 0.6f) / 3.f}, {180.f, 1.f - 0.6f}, {1080.f, (1.f - 0.6f) / 6.f}};
	for (const auto& [Degrees, Expected] : Angles)
	{
		Info->SoundReferenceAngle = Degrees;
		Audio->LoadLevelSoundMap(TEXT(""));
		float Length = 0.f, Obstruction = 0.f;
		ASSERT_EQ(APSP_bQueryPath(2, 5, Loaded[1].Zone, 8, 1, Loaded[2].Zone, &Length, &Obstruction, nullptr, 0), 1);
		EXPECT_NEAR(Obstruction, Expected, 1e-4f) << Degrees;
	}
	Info->SoundReferenceAngle = 540.f;
	Audio->LoadLevelSoundMap(TEXT(""));
	appDestroyOcclusionZones(Loaded);
}

// In the editor the worked-out zones are joined through their portals at
// once, so paths run between the rooms; a game works them out for the file only.
TEST_F(OcclusionTwoRoomsTest, TheEditorHearsTheWorkedOutZonesThroughTheirPortals)
{
	for (const UBOOL Editor : {0, 1})
	{
		SCOPED_TRACE(Editor);
		const UBOOL SavedEditor = GIsEditor;
		GIsEditor = Editor;
		Audio->PrecomputeSoundOcclusion(Wide(Options.Folder + "/Rooms.gh3").c_str());
		GIsEditor = SavedEditor;
		ASSERT_EQ(Audio->GetZoneMap().size(), 3u);
		EXPECT_EQ(SndPropagationManager()->Portals.size(), Editor ? 1u : 0u);
		float Length = 0.f, Obstruction = 0.f;
		EXPECT_EQ(APSP_bQueryPath(2, 5, Audio->GetZoneMap()[1].Zone, 8, 1, Audio->GetZoneMap()[2].Zone, &Length, &Obstruction, nullptr, 0), Editor);
		for (SNDPortal* Portal : std::vector<SNDPortal*>(SndPropagationManager()->Portals)) APSP_bDestroyPortal(Portal);
	}
}

class OcclusionQueryTest : public AudioTest
{
protected:
	void SetUp() override
	{
		AudioTest::SetUp();
		Start();
	}
};

TEST_F(OcclusionQueryTest, FactorsAreKeptForOnePeriodAndProbesAreNumbered)
{
	AActor* A = AddActor<AActor>(FVector(0, 0, 0));
	AActor* B = AddActor<AActor>(FVector(100, 0, 0));
	// Neither stands in a zone of its own: all of the sound gets through.
	EXPECT_FLOAT_EQ(Audio->GetOcclusionFactor(FVector(0, 0, 0), B, nullptr), 1.f);
	EXPECT_FLOAT_EQ(Audio->GetCachedOcclusion(A, B), 1.f);
	EXPECT_FLOAT_EQ(Audio->GetCachedOcclusion(B, A), 1.f);
	EXPECT_EQ(Audio->AddOcclusionProbe(1, 2, 3, FVector(1, 2, 3), 4, FVector(5, 6, 7), 8), 0);
	EXPECT_EQ(Audio->AddOcclusionProbe(0, 0, 0, FVector(0, 0, 0), 0, FVector(0, 0, 0), 0), 1);
	// A new level's probes are numbered afresh.
	Audio->LoadLevelSoundMap(TEXT(""));
	EXPECT_EQ(Audio->AddOcclusionProbe(0, 0, 0, FVector(0, 0, 0), 0, FVector(0, 0, 0), 0), 0);
	Audio->SetSwitchValue(7);
	EXPECT_EQ(Audio->GetSwitchValue(), 7);
}

TEST_F(OcclusionQueryTest, AnEmitterOutOfEveryonesReachStopsWhatItPlays)
{
	AActor* Far = AddAmbienceEmitter(FVector(5000, 0, 0), 100.f);
	Far->SoundOuterRadius = 1000.f;
	AActor* Near = AddActor<AActor>(FVector(100, 0, 0));
	Near->StartSound = Ambience;
	Near->StopSound = Far->StopSound;
	Near->SoundOuterRadius = 1000.f;
	for (AActor* E : {Far, Near})
	{
		ASSERT_TRUE(Audio->PlaySound(E, Ambience, 8, 0.f, 0, 0.f, 0));
		ASSERT_TRUE(Audio->PlaySound(E, Footstep, 8, 0.f, 0, 0.f, 0));
		E->ActorFlags1 |= AF1_SoundPlaying;
	}
	Audio->VerifyOcclusion();
	// The far one is beyond 1.1 x its outer distance from the pawn: its playing bit
	// goes and its footstep stops; the near one keeps both.
	EXPECT_FALSE(Far->ActorFlags1 & AF1_SoundPlaying);
	EXPECT_FALSE(Audio->IsPlaying(Far, Footstep));
	EXPECT_TRUE(Near->ActorFlags1 & AF1_SoundPlaying);
	EXPECT_TRUE(Audio->IsPlaying(Near, Footstep));
	EXPECT_TRUE(Audio->IsPlaying(Near, Ambience));
}

// A door-like occluder hands its openness to its acoustic zone every frame,
// and a closed 0 once it was destroyed, without reading the gone actor.
TEST_F(OcclusionTwoRoomsTest, ADynamicOccludersOpennessReachesItsZoneEachFrame)
{
	UStaticMesh* Mesh = worldtest::NewObject<UStaticMesh>();
	Mesh->BoundingBox = FBox(FVector(-5, -100, 0), FVector(5, 100, 200));
	AStaticMeshActor* Door = AddActor<AStaticMeshActor>(FVector(500, 500, 0));
	Door->StaticMesh = Mesh;
	Door->ActorFlags4 |= AF4_DynamicOccluder;
	Door->Region.Zone = Rooms[0];
	const UBOOL SavedEditor = GIsEditor;
	GIsEditor = 1;
	Audio->PrecomputeSoundOcclusion(Wide(Options.Folder + "/Rooms.gh3").c_str());
	GIsEditor = SavedEditor;
	Audio->CollectSoundActors();
	ASSERT_EQ(Audio->GetDynamicOccluders().size(), 1u);
	EXPECT_EQ(Audio->GetDynamicOccluders()[0].OccluderId, static_cast<INT>(Door->GetIndex()));
	auto DoorState = [&]() {
		for (const FAuroZoneEntry& E : Audio->GetZoneMap())
			for (const SNDDoor& D : E.Zone->Doors)
				if (D.OccluderId == static_cast<int32_t>(Door->GetIndex())) return D.State;
		return -1.f;
	};
	ASSERT_GE(DoorState(), 0.f) << "the zone has the door's opening";
	for (const FLOAT Openness : {0.f, 1.f, 0.25f, 0.75f})
	{
		Door->Openness = Openness;
		Audio->UpdateDynamicOccluders();
		EXPECT_EQ(DoorState(), Openness);
	}
	// Destroyed while open: the entry stays, marked, and closes its opening.
	Audio->StopAllSoundsActor(Door, 1, 0, 0.f, 0);
	ASSERT_EQ(Audio->GetDynamicOccluders().size(), 1u);
	EXPECT_TRUE(Audio->GetDynamicOccluders()[0].Removed);
	Audio->UpdateDynamicOccluders();
	EXPECT_EQ(DoorState(), 0.f);
	for (SNDPortal* Portal : std::vector<SNDPortal*>(SndPropagationManager()->Portals)) APSP_bDestroyPortal(Portal);
}

// Each frame the propagation module hears where the listener is and in which
// room, and searches paths as often as the frame time allows.
TEST_F(OcclusionTwoRoomsTest, EachFrameTellsThePropagationModuleTheListenersRoomAndTheSearchRate)
{
	enginetest::FEngineEnvironment Environment("[Init]\nEnableOcclusion=True\n");
	WriteRoomsFile();
	Audio->LoadSoundOcclusion(TEXT("Rooms.gh3"));
	ASSERT_EQ(Audio->GetZoneMap().size(), 3u);
	for (int Room = 0; Room < 2; ++Room)
	{
		SCOPED_TRACE(Room);
		Pawn->Location = Controller->Location = FVector(250.f + 500.f * Room, 300, 100);
		Pawn->Region.Zone = Rooms[Room];
		Frame();
		float X = -1.f, Y = -1.f;
		SNDZone* Zone = nullptr;
		APSP_vGetMicroPosition(&X, &Y, &Zone);
		const FSoundListenerPlace Listener = Audio->GetSources().GetListener();
		EXPECT_FLOAT_EQ(X, Listener.Position[0]);
		EXPECT_FLOAT_EQ(Y, Listener.Position[1]);
		EXPECT_NEAR(X, 2.5f + 5.f * Room, 1.f);
		EXPECT_TRUE(Zone == Audio->GetZoneMap()[static_cast<size_t>(Room) + 1].Zone);
	}
	// Passes a second by the frame time: slower frames search less often.
	const std::pair<FLOAT, float> Rates[] = {{0.02f, 4.f}, {0.05f, 3.f}, {0.066666f, 2.f}};
	for (const auto& [Seconds, Rate] : Rates)
	{
		Frame(Seconds);
		EXPECT_NEAR(APSP_rSetUpdateRate(1.f), Rate, 1e-3f) << Seconds;
	}
}
