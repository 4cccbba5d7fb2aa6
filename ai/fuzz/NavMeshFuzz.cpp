// Fuzz entry of the navigation mesh's stored form. A mesh that loads must
// answer its queries without leaving its arrays, and build again over an
// empty level.
#include "ai/NavMesh/NavMesh.h"
#include "ai/NavMesh/NavWorld.h"

#include "core/Base/MemoryArchives.h"
#include "core/Base/Names.h"
#include "core/Object/CoreClasses.h"
#include "core/Object/UnObjectTable.h"
#include "core/System/StartUp.h"

#include <cstddef>
#include <cstdint>

namespace
{
	// Nothing in the way anywhere, one zone everywhere, reports kept quiet.
	class FEmptyLevel : public FNavWorld
	{
	public:
		UBOOL LineBlocked(FNavLineHit&, const FVector&, const FVector&, const FVector&, DWORD, AActor*) override { return 0; }
		INT ZoneOf(const FVector&) const override { return 1; }
		void Report(const FString&) override {}
	};
}

// Each input gets a mesh of its own, read from the raw bytes. A mesh that loads is queried
// triangle by triangle, then as a whole, and built again last, so the queries see the triangles as
// they were stored.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	// Static, because one process runs many inputs and the name table and object system stay up
	// between them.
	static bool Ready = false;
	if (!Ready)
	{
		appInitCRCTable();
		if (!FName::GetInitialized()) FName::StaticInit();
		if (!UObject::IsObjectSystemReady()) UObject::StaticInit();
		Ready = true;
	}
	UENavMesh* Mesh = static_cast<UENavMesh*>(UObject::ConstructObject(UENavMesh::StaticClass(), GTransientPackage));
	FMemoryReader Reader(Data, static_cast<INT>(Size));
	Reader.ArIsLoading = 1;
	Mesh->Serialize(Reader);
	// A failed read can leave the mesh half filled, so it goes straight to the delete.
	if (!Reader.IsError())
	{
		Mesh->RebuildMaskBits();
		const INT N = Mesh->Triangles.Num();
		TArray<INT> All, Out;
		for (INT t = 0; t < N; ++t)
		{
			All.AddItem(t);
			FVector Normal(0, 0, 0), Q(0, 0, 0);
			Mesh->GetTriangleNormal(t, Normal);
			INT Found = -1;
			Mesh->FindTriangle(NAME_None, Mesh->Triangles(t).Centroid + FVector(0, 0, 50), Found, Q, t, 1, 0, NAV_EXCLUDE_USUAL);
			Mesh->ProjectToTriangle(FVector(0, 0, 0), t, Q);
			INT Area = Mesh->GetAreaOf(t, 0);
			(void)Area;
		}
		Mesh->GetMaxVisibility(All, Out);
		// Triangles 0 and N - 1 exist only in a mesh that is not empty; with N = 1 the path starts
		// and ends in triangle 0.
		if (N > 0)
		{
			TArray<INT> Corridor;
			for (INT Mode = 0; Mode < 4; ++Mode) Mesh->FindCoverPath(NAME_None, 0, N - 1, Corridor, Mode, 0, &All, nullptr);
			FVector P = Mesh->Triangles(0).Centroid;
			INT Near = -1;
			Mesh->FindNearestTriangle(NAME_None, P + FVector(30, 30, 30), Near, &P, 0, 0, 0, 0);
			// -1 stands for no edge when the mesh has no border.
			Mesh->PushOffBorder(NAME_None, P, Mesh->BorderEdges.Num() > 0 ? Mesh->BorderEdges(0) : -1);
		}
		FEmptyLevel Level;
		Mesh->bNeedsRebuild = 1;
		Mesh->Build(Level);
		// Level ends with this block while Mesh lives on to the delete, so the pointer is cleared
		// first.
		Mesh->World = nullptr;
	}
	delete Mesh;
	return 0;
}
