// Fuzz entry of the BSP model's stored form: the first byte picks the
// licensee version, the rest is read as a model. A model that loads must
// answer its queries without leaving its arrays, and be lit.
#include "engine/World/Model.h"
#include "engine/Scene/StaticLighting.h"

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
	if (Size < 1) return 0;
	static const INT Versions[] = {124, 121, 120, 118, 114, 104, 88, 86, 76, 70, 56, 50, 39, 32};
	const INT Version = Versions[Data[0] % (sizeof(Versions) / sizeof(Versions[0]))];
	UModel* Model = static_cast<UModel*>(UObject::ConstructObject(UModel::StaticClass(), GTransientPackage));
	FMemoryReader Reader(Data + 1, static_cast<INT>(Size - 1));
	Reader.ArIsLoading = 1;
	Reader.LicenseeVersion = Version;
	Model->Serialize(Reader);
	if (!Reader.IsError())
	{
		Model->PostLoad();
		FCheckResult Hit;
		const FVector A(0, 0, 0), B(30, -20, -250), Extent(10, 10, 10);
		Model->PointRegion(nullptr, A);
		Model->FastLineCheck(B, A);
		Model->LineCheck(Hit, nullptr, B, A, FVector(0, 0, 0), 0x90);
		Model->LineCheck(Hit, nullptr, B, A, Extent, 0);
		Model->PointCheck(Hit, nullptr, B, Extent, 0);
		Model->PointCheck(Hit, nullptr, A, FVector(0, 0, 0), 0);
		TArray<INT> Leaves;
		Model->CollectBoxLeaves(FBox(A - Extent, A + Extent), Leaves);
		FVector Out;
		INT Index = 0;
		Model->FindNearestVertex(A, Out, 500.f, Index);
		for (INT i = 0; i < Model->Nodes.Num(); ++i) Model->FindNodeAtPoint(i, B);
		// The static lighting walks the stored tree and lays out every surface's light map.
		FStaticLightingPass(nullptr, Model, nullptr).Run();
		if (static_cast<size_t>(Model->Surfaces.Num()) != StaticLighting::GatherLights(*Model).size()) __builtin_trap();
		for (const FBspSurface& S : Model->Surfaces)
			if (S.LightMap != INDEX_NONE && (S.LightMap < 0 || S.LightMap >= Model->LightMaps.Num())) __builtin_trap();
	}
	delete Model;
	return 0;
}
