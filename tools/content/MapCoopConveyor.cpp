#include "MapCoopConveyor.h"

#include "MapStaticMeshes.h"

#include "ai/NavMesh/NavMesh.h"
#include "ai/NavMesh/NavMeshRecords.h"
#include "core/Math/Color.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/Brush.h"
#include "engine/Level/Level.h"
#include "engine/Mesh/StaticMesh.h"
#include "gameplay/Objects/Conveyor.h"

namespace
{
	struct FCell
	{
		INT X, Y;
	};
	// The loop: out along the near row, back along the far one.
	constexpr FCell BeltLoop[] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {2, 1}, {1, 1}, {0, 1}};
	constexpr INT LoopLength = static_cast<INT>(sizeof(BeltLoop) / sizeof(BeltLoop[0]));

	INT VertexAt(INT X, INT Y) { return Y * (FirstMap::BeltCellsX + 1) + X; }

	// A cell's corners counter-clockwise from above: south-west, south-east, north-east, north-west.
	void CornersOf(const FCell& C, INT Out[4])
	{
		Out[0] = VertexAt(C.X, C.Y);
		Out[1] = VertexAt(C.X + 1, C.Y);
		Out[2] = VertexAt(C.X + 1, C.Y + 1);
		Out[3] = VertexAt(C.X, C.Y + 1);
	}

	// The side of From that To lies across: 0 south, 1 east, 2 north, 3 west (corners k and k + 1).
	INT SideTowards(const FCell& From, const FCell& To)
	{
		if (To.Y < From.Y) return 0;
		if (To.X > From.X) return 1;
		if (To.Y > From.Y) return 2;
		return 3;
	}

	// Cuts a cell into the triangle the belt enters by and the one it leaves by:
	// the cut runs between the corners that keep the two sides apart.
	void CutCell(const INT Corners[4], INT SideIn, INT SideOut, INT In[3], INT Out[3])
	{
		// Cut from corner 0 to 2, sides 0 and 1 lie in one triangle and 2 and 3 in the other; from 1 to 3, sides 3 and 0, and 1 and 2.
		const bool bCutZeroTwo = (SideIn <= 1) != (SideOut <= 1);
		const INT First[3] = {Corners[0], Corners[1], bCutZeroTwo ? Corners[2] : Corners[3]};
		const INT Second[3] = {bCutZeroTwo ? Corners[0] : Corners[1], Corners[2], Corners[3]};
		const bool bInFirst = bCutZeroTwo ? SideIn <= 1 : (SideIn == 3 || SideIn == 0);
		for (INT k = 0; k < 3; ++k)
		{
			In[k] = bInFirst ? First[k] : Second[k];
			Out[k] = bInFirst ? Second[k] : First[k];
		}
	}

	UENavMesh* BuildBeltMesh(UObject* Package)
	{
		using namespace FirstMap;
		UENavMesh* Mesh = ConstructObject<UENavMesh>(UENavMesh::StaticClass(), Package, FName(TEXT("ConveyorBeltSurface")));
		if (!Mesh) return nullptr;
		const FVector Corner(ConveyorAt.X - BeltCellX * BeltCellsX * 0.5f, ConveyorAt.Y - BeltCellY * BeltCellsY * 0.5f, BeltTop);
		for (INT Y = 0; Y <= BeltCellsY; ++Y)
			for (INT X = 0; X <= BeltCellsX; ++X) Mesh->Vertices.AddItem(Corner + FVector(BeltCellX * X, BeltCellY * Y, 0.f));
		for (INT k = 0; k < LoopLength; ++k)
		{
			const FCell& Before = BeltLoop[(k + LoopLength - 1) % LoopLength];
			const FCell& Here = BeltLoop[k];
			const FCell& After = BeltLoop[(k + 1) % LoopLength];
			INT Corners[4];
			CornersOf(Here, Corners);
			FNavTriangle In, Out;
			CutCell(Corners, SideTowards(Here, Before), SideTowards(Here, After), In.V, Out.V);
			// Each triangle names only the next along the belt: the way in leads to the way out, and that to the next cell.
			In.N[0] = 2 * k + 1;
			Out.N[0] = (2 * k + 2) % (2 * LoopLength);
			for (FNavTriangle* T : {&In, &Out})
				T->Centroid = (Mesh->Vertices(T->V[0]) + Mesh->Vertices(T->V[1]) + Mesh->Vertices(T->V[2])) / 3.f;
			Mesh->Triangles.AddItem(In);
			Mesh->Triangles.AddItem(Out);
		}
		Mesh->TableSize = UENavMesh::TableBytesFor(Mesh->Triangles.Num());
		return Mesh;
	}

	AEConveyor* FindConveyor(ULevel* Level)
	{
		for (AActor* A : Level->Actors)
			if (AEConveyor* C = Cast<AEConveyor>(A)) return C;
		return nullptr;
	}
}

bool appPlaceCoopMapConveyorBelt(UObject* Package, ULevel* Level, FString& Error)
{
	using namespace FirstMap;
	AEConveyor* Conveyor = Level ? FindConveyor(Level) : nullptr;
	if (!Package || !Conveyor)
	{
		Error = TEXT("the co-operative map has no conveyor to give a belt");
		return false;
	}
	UENavMesh* Surface = BuildBeltMesh(Package);
	AVolume* Belt = Surface ? Cast<AVolume>(Level->SpawnActor(AVolume::StaticClass(), NAME_None, FVector(ConveyorAt.X, ConveyorAt.Y, BeltTop), FRotator(0, 0, 0)))
							: nullptr;
	if (!Belt)
	{
		Error = TEXT("the conveyor's belt volume could not be made");
		return false;
	}
	Belt->NavMesh = Surface;
	// The belt's volume has no brush: its cylinder, round the whole belt and a load's height above it, holds what the belt carries.
	const FLOAT HalfX = BeltCellX * BeltCellsX * 0.5f, HalfY = BeltCellY * BeltCellsY * 0.5f;
	Belt->SetCollisionSize(FVector(HalfX, HalfY, 0.f).Size(), 2.f * BeltLoadHalf + 4.f);
	Belt->ActorFlags3 &= ~AF3_CollideWorld;
	Belt->SetCollision(1);
	Conveyor->BeltVolume = Belt;

	UStaticMesh* LoadMesh = appBuildBoxMesh(Package, TEXT("ConveyorLoad"), FVector(BeltLoadHalf, BeltLoadHalf, BeltLoadHalf), FColor(170, 130, 60, 255), Error);
	AActor* Load = LoadMesh ? Level->SpawnActor(AEGameplayObject::StaticClass(), NAME_None, BeltLoadAt, FRotator(0, 0, 0)) : nullptr;
	if (!Load)
	{
		if (Error.IsEmpty()) Error = TEXT("the conveyor's load found no room");
		return false;
	}
	Load->SetStaticMesh(LoadMesh);
	Load->SetDrawType(DrawAsStaticMesh);
	Load->SetCollisionSize(BeltLoadHalf, BeltLoadHalf);
	Load->SetCollision(1);
	// The tool plays no moves, which is where touches begin: the load lies in the belt from the start, and the map keeps it so.
	if (!Belt->IsOverlapping(Load))
	{
		Error = TEXT("the conveyor's load lies outside its belt");
		return false;
	}
	AActor::BeginTouch(Belt, Load);
	return true;
}
