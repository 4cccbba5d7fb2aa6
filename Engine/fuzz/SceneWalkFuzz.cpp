// Fuzz entry of the scene walk over models from packages: the first byte
// picks the licensee version, the rest is read as a model (the model fuzz's
// inputs serve as seeds). Whatever loads is
// flooded and walked from two eyes; a model the level would take (whose
// records are consistent) is walked from the zone its eye lies in, any other
// from a zone the last byte names, so that the walk's own checks meet damaged
// indices as well. Every section group the walk found is then drawn, light
// map and all, onto a recording interface.
#include "engine/Client/RecordingRenderInterface.h"
#include "engine/Scene/BspSurfaceDraw.h"
#include "engine/Scene/SceneNode.h"
#include "engine/Scene/SceneVisit.h"
#include "engine/Scene/DrawPasses.h"
#include "engine/World/Model.h"

#include "core/Base/ChunkStack.h"
#include "core/Base/MemoryArchives.h"
#include "core/Base/Names.h"
#include "core/Object/CoreClasses.h"
#include "core/Object/UnObjectTable.h"
#include "core/System/StartUp.h"

#include <cstddef>
#include <cstdint>

namespace
{
	void Walk(UModel* Model, const FVector& Eye, INT Yaw, UBOOL Consistent, INT Zone)
	{
		FSceneViewport View;
		View.SizeX = 64;
		View.SizeY = 48;
		View.SuppressZoneLookup = !Consistent;
		FChunkStack Stack;
		Stack.Init(65536);
		FChunkMark Mark(Stack);
		{
			FCameraSceneNode Camera(&View, nullptr, Eye, FRotator(0, Yaw, 0), 90.f);
			Camera.Model = Model;
			if (Consistent) Camera.ViewZone = Camera.ZoneAt(Eye);
			else Camera.ViewZone = Zone;
			FSceneVisit Visit(&Camera, Stack);
			Visit.GatherZoneActors();
			Visit.PlaceActors();
			Visit.StartView();
			Visit.WalkBsp();
			// The walk's lists sorted and lit as a frame does.
			Visit.ClassifyUnplacedActors();
			Visit.SortDrawLists();
			Visit.LightActorsAndSections();
			FBspSectionDrawer Drawer;
			FRecordingRenderInterface RI;
			FScenePasses Passes(Visit, &RI, Drawer, 0);
			Passes.DrawOpaquePass();
			Passes.DrawTranslucentPhase();
		}
		Mark.Pop();
	}
}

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
	const INT Zone = Data[Size - 1];
	UModel* Model = static_cast<UModel*>(UObject::ConstructObject(UModel::StaticClass(), GTransientPackage));
	FMemoryReader Reader(Data + 1, static_cast<INT>(Size - 1));
	Reader.ArIsLoading = 1;
	Reader.LicenseeVersion = Version;
	Model->Serialize(Reader);
	if (!Reader.IsError())
	{
		Model->PostLoad();
		const UBOOL Consistent = Model->IsConsistent();
		Walk(Model, FVector(0, 0, 0), 0, Consistent, Zone);
		Walk(Model, FVector(30, -20, -250), 40000, Consistent, Zone);
	}
	delete Model;
	// The section drawers' light maps and materials are collected with the model gone.
	UObject::CollectGarbage(OF_Native);
	return 0;
}
