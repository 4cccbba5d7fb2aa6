// The first map's navigation mesh is laid as grids of quads, one per floor,
// whose lines fall on the crates' edges so that the crates' cells can be left
// out, and on the corridor's sides so that the floors share vertices where
// they meet. The build derives the rest, as an editor would.
#include "MapNavMesh.h"
#include "MapLayout.h"

#include "ai/NavMesh/NavLevelWorld.h"
#include "ai/NavMesh/NavMesh.h"
#include "engine/Level/Level.h"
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

	// Grid lines of a floor along one axis: its ends, the corridor's sides
	// and the crates' cells.
	std::vector<FLOAT> Lines(std::vector<FLOAT> Values)
	{
		std::sort(Values.begin(), Values.end());
		Values.erase(std::unique(Values.begin(), Values.end()), Values.end());
		return Values;
	}
}

UENavMesh* appBuildFirstMapNavMesh(UObject* Package, ULevel* Level, FString& Error)
{
	UENavMesh* Mesh = static_cast<UENavMesh*>(UObject::ConstructObject(UENavMesh::StaticClass(), Package, FName(NavMeshName),
		OF_Public | OF_Standalone));
	if (!Mesh)
	{
		Error = TEXT("the navigation mesh object could not be made");
		return nullptr;
	}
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
	Maker.Grid(Lines(RoomBXs), CrossLines,
		[&](FLOAT X, FLOAT, FLOAT, FLOAT) { return X <= LedgeX ? Floor[1] : Floor[2]; },
		[&](FLOAT X, FLOAT Y) { return InCrateCell(X, Y) || (X < RampEnd && (Y < -W || Y > W)); });
	Mesh->TableSize = UENavMesh::TableBytesFor(Mesh->Triangles.Num());
	Mesh->bNeedsRebuild = 1;

	FNavLevelWorld World(*Level);
	if (!Mesh->Build(World))
	{
		Error = TEXT("the navigation mesh could not be built");
		return nullptr;
	}
	Mesh->World = nullptr;
	return Mesh;
}
