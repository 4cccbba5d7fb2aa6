// The first map's navigation mesh is laid as grids of quads, one per floor,
// whose lines fall on the crates' edges so that the crates' cells can be left
// out, and on the corridor's sides so that the floors share vertices where
// they meet. The build derives the rest, as an editor would.
#include "MapNavMesh.h"
#include "MapLayout.h"
#include "MapCoop.h"
#include "MapDoor.h"

#include "ai/NavMesh/NavLevelWorld.h"
#include "ai/NavMesh/NavMesh.h"
#include "ai/NavMesh/NavMeshActor.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Mesh/StaticMesh.h"
#include "core/Object/UnObject.h"

#include <algorithm>
#include <functional>
#include <map>
#include <tuple>
#include <vector>

namespace
{
	using namespace FirstMap;

	// The crates stand in these cells (their boxes, turned or not, fit inside).
	constexpr FLOAT CrateCellHalf = 80.f;

	struct FNavMeshMaker
	{
		UENavMesh& Mesh;
		std::map<std::tuple<FLOAT, FLOAT, FLOAT>, INT> Known;

		INT Vertex(FLOAT X, FLOAT Y, FLOAT Z)
		{
			const auto Key = std::make_tuple(X, Y, Z);
			const auto It = Known.find(Key);
			if (It != Known.end()) return It->second;
			const INT Index = Mesh.Vertices.AddItem(FVector(X, Y, Z));
			Known.emplace(Key, Index);
			return Index;
		}
		// Each cell of the grid becomes two triangles, unless Skip says it holds
		// a crate. Height gives a corner's height in the cell centred on (CX, CY).
		using FHeight = std::function<FLOAT(FLOAT X, FLOAT Y, FLOAT CX, FLOAT CY)>;
		void Grid(const std::vector<FLOAT>& Xs, const std::vector<FLOAT>& Ys, const FHeight& Height,
			const std::function<bool(FLOAT, FLOAT)>& Skip)
		{
			for (size_t j = 0; j + 1 < Ys.size(); ++j)
				for (size_t i = 0; i + 1 < Xs.size(); ++i)
				{
					const FLOAT X0 = Xs[i], X1 = Xs[i + 1], Y0 = Ys[j], Y1 = Ys[j + 1];
					const FLOAT CX = (X0 + X1) * 0.5f, CY = (Y0 + Y1) * 0.5f;
					if (Skip(CX, CY)) continue;
					const INT A = Vertex(X0, Y0, Height(X0, Y0, CX, CY)), B = Vertex(X1, Y0, Height(X1, Y0, CX, CY));
					const INT C = Vertex(X1, Y1, Height(X1, Y1, CX, CY)), D = Vertex(X0, Y1, Height(X0, Y1, CX, CY));
					Triangle(A, B, C);
					Triangle(A, C, D);
				}
		}
		void Triangle(INT A, INT B, INT C)
		{
			FNavTriangle T;
			T.V[0] = A;
			T.V[1] = B;
			T.V[2] = C;
			T.Version = NAVMESH_VERSION;
			Mesh.Triangles.AddItem(T);
		}
	};

	bool InCrateCell(FLOAT X, FLOAT Y)
	{
		for (const FCrate& Crate : Crates())
			if (X > Crate.Centre.X - CrateCellHalf && X < Crate.Centre.X + CrateCellHalf && Y > Crate.Centre.Y - CrateCellHalf &&
				Y < Crate.Centre.Y + CrateCellHalf)
				return true;
		return false;
	}

	ANavMeshActor* FindMeshActor(ULevel* Level)
	{
		for (AActor* A : Level->Actors)
			if (ANavMeshActor* Found = Cast<ANavMeshActor>(A)) return Found;
		return nullptr;
	}

	// The triangles as the level designer edits them: the owner's static
	// mesh, with the navigation mesh's own vertex indices (the owner stands
	// at the origin unturned, so local is level space) and every triangle
	// edge drawn once. It has no sections: nothing of it is drawn in play.
	UStaticMesh* BuildOwnerGeometry(UObject* Package, const UENavMesh& Mesh)
	{
		UStaticMesh* Geometry = ::ConstructObject<UStaticMesh>(UStaticMesh::StaticClass(), Package, FName(TEXT("NavMeshGeometry")));
		if (!Geometry) return nullptr;
		for (INT v = 0; v < Mesh.Vertices.Num(); ++v)
		{
			FStaticMeshVertex Vertex;
			Vertex.Position = Mesh.Vertices(v);
			Geometry->VertexStream.Vertices.AddItem(Vertex);
		}
		std::map<std::pair<INT, INT>, bool> Drawn;
		for (INT t = 0; t < Mesh.Triangles.Num(); ++t)
			for (INT k = 0; k < 3; ++k)
			{
				const INT A = Mesh.Triangles(t).V[k], B = Mesh.Triangles(t).V[(k + 1) % 3];
				Geometry->IndexBuffer.Indices.AddItem(static_cast<_WORD>(A));
				if (!Drawn.emplace(std::make_pair(std::min(A, B), std::max(A, B)), true).second) continue;
				Geometry->LineIndexBuffer.Indices.AddItem(static_cast<_WORD>(A));
				Geometry->LineIndexBuffer.Indices.AddItem(static_cast<_WORD>(B));
			}
		Geometry->LineCount = Geometry->LineIndexBuffer.Indices.Num() / 2;
		return Geometry;
	}

	// The corridor's door stands between the step's ramp and the ledge: its
	// switches take the corridor's floor out of the mesh and put it back.
	void AddCorridorDoorSwitches(ALevelInfo& Info, ANavMeshActor* Owner, const UENavMesh& Mesh)
	{
		FNavDoorSwitch Shut;
		Shut.Key = FName(CorridorShutSwitch);
		Shut.NavMeshActor = Owner;
		FNavDoorSwitch Open = Shut;
		Open.Key = FName(CorridorOpenSwitch);
		for (INT t = 0; t < Mesh.Triangles.Num(); ++t)
		{
			FLOAT X = 0.f;
			for (INT V : Mesh.Triangles(t).V) X += Mesh.Vertices(V).X / 3.f;
			if (X <= StepX || X >= LedgeX) continue;
			Shut.DisableTriangles.AddItem(t);
			Open.EnableTriangles.AddItem(t);
		}
		Info.DoorSwitches.AddItem(Shut);
		Info.DoorSwitches.AddItem(Open);
	}

	// Grid lines of a floor along one axis: its ends, the corridor's sides
	// and the crates' cells.
	std::vector<FLOAT> Lines(std::vector<FLOAT> Values)
	{
		std::sort(Values.begin(), Values.end());
		Values.erase(std::unique(Values.begin(), Values.end()), Values.end());
		return Values;
	}
}

bool appPlaceFirstMapNavMeshActor(ULevel* Level, FString& Error)
{
	AActor* Actor = Level->SpawnActor(ANavMeshActor::StaticClass(), NAME_None, FVector(0.f, 0.f, 0.f), FRotator(0, 0, 0));
	if (!Actor)
	{
		Error = TEXT("the navigation mesh's actor could not be placed");
		return false;
	}
	Actor->ActorFlags1 |= AF1_Static;
	Actor->ActorFlags3 |= AF3_Hidden;
	Actor->ActorFlags3 &= ~(AF3_CollideActors | AF3_CollideWorld);
	return true;
}

namespace
{
	// The mesh object, made for the level's mesh actor; none with Error when either is missing.
	UENavMesh* NewMesh(UObject* Package, ULevel* Level, ANavMeshActor*& Owner, FString& Error)
	{
		Owner = FindMeshActor(Level);
		if (!Owner || !Level->GetLevelInfo())
		{
			Error = TEXT("the level has no navigation mesh actor to own its mesh");
			return nullptr;
		}
		UENavMesh* Mesh = static_cast<UENavMesh*>(UObject::ConstructObject(UENavMesh::StaticClass(), Package, FName(NavMeshName),
			OF_Public | OF_Standalone));
		if (!Mesh) Error = TEXT("the navigation mesh object could not be made");
		return Mesh;
	}

	// The laid triangles become the owner's geometry and the mesh is built
	// against the level, as an editor builds it (with the doors posed by PoseDoors).
	UENavMesh* FinishMesh(UObject* Package, ULevel* Level, ANavMeshActor* Owner, UENavMesh* Mesh, void (*PoseDoors)(ULevel*, bool),
		FString& Error)
	{
		Mesh->TableSize = UENavMesh::TableBytesFor(Mesh->Triangles.Num());
		Mesh->bNeedsRebuild = 1;
		UStaticMesh* Geometry = BuildOwnerGeometry(Package, *Mesh);
		if (!Geometry)
		{
			Error = TEXT("the navigation mesh's geometry could not be made");
			return nullptr;
		}
		Owner->SetStaticMesh(Geometry);
		Owner->TakeNavMesh(Mesh);
		if (PoseDoors) AddCorridorDoorSwitches(*Level->GetLevelInfo(), Owner, *Mesh);

		FNavLevelWorld World(*Level);
		// The build finds a shut door between its doorway's triangles with a trace against
		// the level's actors, which therefore collide from the start of the build.
		if (appHasShutNpcDoor(Level)) Level->SetActorCollision(1);
		if (PoseDoors) PoseDoors(Level, true);
		const bool bBuilt = Mesh->Build(World);
		if (PoseDoors) PoseDoors(Level, false);
		if (!bBuilt)
		{
			Error = TEXT("the navigation mesh could not be built");
			return nullptr;
		}
		Mesh->World = nullptr;
		// The build's outline lines left the geometry; what stays must still read back.
		if (!Geometry->ValidateData())
		{
			Error = TEXT("the navigation mesh's geometry does not hold together");
			return nullptr;
		}
		return Mesh;
	}
}

UENavMesh* appBuildFirstMapNavMesh(UObject* Package, ULevel* Level, FString& Error)
{
	ANavMeshActor* Owner = nullptr;
	UENavMesh* Mesh = NewMesh(Package, Level, Owner, Error);
	if (!Mesh) return nullptr;
	FNavMeshMaker Maker{*Mesh, {}};
	// A walker's centre keeps its radius from the walls, and the mesh lies
	// just above the floor, inside the room's zone rather than on its face.
	constexpr FLOAT Radius = 32.f, Lift = 2.f;
	// The step is a ramp up to the corridor's start; the ledge a steeper one
	// down into room B (a walker drops down it). Both stay above the floor.
	constexpr FLOAT DropRun = 64.f;
	const FLOAT A = StepX - Radius, W = CorridorHalfWidth - Radius, B = RoomBEndX - Radius;
	const FLOAT Floor[3] = {RoomAFloor + Lift, CorridorFloor + Lift, RoomBFloor + Lift};
	const std::vector<FLOAT> CrossLines{-A, -400.f, -240.f, -W, 0.f, W, 240.f, 400.f, A};
	std::vector<FLOAT> RoomAXs{-A, 0.f, A}, RoomBXs{LedgeX, LedgeX + DropRun, B};
	for (const FCrate& Crate : Crates())
	{
		std::vector<FLOAT>& Xs = Crate.Centre.X < StepX ? RoomAXs : RoomBXs;
		Xs.push_back(Crate.Centre.X - CrateCellHalf);
		Xs.push_back(Crate.Centre.X + CrateCellHalf);
	}
	auto Never = [](FLOAT, FLOAT) { return false; };
	Maker.Grid(Lines(RoomAXs), CrossLines, [&](FLOAT, FLOAT, FLOAT, FLOAT) { return Floor[0]; }, InCrateCell);
	Maker.Grid({A, StepX, (StepX + LedgeX) * 0.5f, LedgeX}, {-W, 0.f, W},
		[&](FLOAT X, FLOAT, FLOAT, FLOAT) { return X <= A ? Floor[0] : Floor[1]; }, Never);
	// Room B's first column holds only the ramp off the ledge, in line with
	// the corridor: beside it the wall under the ledge is too near.
	const FLOAT RampEnd = LedgeX + DropRun;
	// The co-operative map's partition takes a column of room B out but for its doorway.
	const bool bPartition = Level->GetLevelInfo()->IsCoopMap();
	if (bPartition)
	{
		RoomBXs.push_back(PartitionX - PartitionClearance);
		RoomBXs.push_back(PartitionX + PartitionClearance);
	}
	Maker.Grid(Lines(RoomBXs), CrossLines,
		[&](FLOAT X, FLOAT, FLOAT, FLOAT) { return X <= LedgeX ? Floor[1] : Floor[2]; },
		[&](FLOAT X, FLOAT Y) { return InCrateCell(X, Y) || (X < RampEnd && (Y < -W || Y > W)) || (bPartition && InPartitionWall(X, Y)); });
	// The doorway's two triangles carry the door mark, which the build links to the door between them.
	if (bPartition)
		for (INT t = 0; t < Mesh->Triangles.Num(); ++t)
		{
			FVector Centre(0.f, 0.f, 0.f);
			for (INT V : Mesh->Triangles(t).V) Centre += Mesh->Vertices(V) / 3.f;
			if (InPartitionDoorway(Centre.X, Centre.Y)) Mesh->Triangles(t).Flags |= NTF_Slow;
		}
	return FinishMesh(Package, Level, Owner, Mesh, &appPoseFirstMapDoorsForBuild, Error);
}

UENavMesh* appBuildFloorNavMesh(UObject* Package, ULevel* Level, const std::vector<FLOAT>& Xs, const std::vector<FLOAT>& Ys, FLOAT Z, FString& Error)
{
	ANavMeshActor* Owner = nullptr;
	UENavMesh* Mesh = NewMesh(Package, Level, Owner, Error);
	if (!Mesh) return nullptr;
	FNavMeshMaker Maker{*Mesh, {}};
	Maker.Grid(Lines(Xs), Lines(Ys), [Z](FLOAT, FLOAT, FLOAT, FLOAT) { return Z; }, [](FLOAT, FLOAT) { return false; });
	return FinishMesh(Package, Level, Owner, Mesh, nullptr, Error);
}
