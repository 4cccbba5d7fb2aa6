// Fuzz entry of the navigation mesh's stored form. A mesh that loads must
// answer its queries without leaving its arrays.
#include "ai/NavMesh/NavMesh.h"

#include "core/Base/MemoryArchives.h"
#include "core/Base/Names.h"
#include "core/Object/CoreClasses.h"
#include "core/Object/UnObjectTable.h"
#include "core/System/StartUp.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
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
	}
	delete Mesh;
	return 0;
}
