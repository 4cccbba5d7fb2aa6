/*
 * Prepares a room's reflection in two stages that meet in the sample actor. Placement finds the
 * crate and the cube map, which must already exist, and stores on the sample what drawing needs:
 * the cube map, the face size and the actor to hide. Generation then gathers the level's samples,
 * sizes one off-screen device for the largest face and runs a generator for each sample through a
 * temporary viewer.
 */
#include "MapCubemapSample.h"
#include "MapOffscreenDevice.h"
#include "MapReflections.h"

#include "engine/Client/UnViewport.h"
#include "engine/Level/PlayerController.h"
#include "engine/Render/Texture.h"
#include "engine/Scene/CubemapGeneration.h"
#include "core/Object/UnObjectTable.h"

#include <algorithm>
#include <vector>

#include "core/Object/UnObject.h"
#include "engine/Level/CubemapSampleInfo.h"
#include "engine/Level/Level.h"
#include "engine/Level/StaticMeshActor.h"
#include "engine/Render/Cubemap.h"

bool appPlaceFirstMapCubemapSample(UObject* Package, ULevel* Level, FString& Error)
{
	const FVector Centre = FirstMap::Crates()[FirstMap::ReflectingCrate].Centre;
	AStaticMeshActor* Crate = nullptr;
	// The crate is known by its place, not its name: a mesh actor less than one unit from the
	// layout's centre. The loop does not stop at a match, so the last one found is kept.
	for (AActor* A : Level->Actors)
		if (AStaticMeshActor* Found = Cast<AStaticMeshActor>(A); Found && (Found->Location - Centre).Size() < 1.f) Crate = Found;
	UCubemap* Cube = Cast<UCubemap>(UObject::FindObject(UCubemap::StaticClass(), Package, TEXT("RoomReflection")));
	if (!Crate || !Cube)
	{
		Error = TEXT("room B's reflecting crate or its cube map is missing for the cube-map sample");
		return false;
	}
	ACubemapSampleInfo* Sample = Cast<ACubemapSampleInfo>(Level->SpawnActor(ACubemapSampleInfo::StaticClass(), NAME_None, Centre, FRotator(0, 0, 0)));
	if (!Sample)
	{
		Error = TEXT("the cube-map sample found no room in room B's crate");
		return false;
	}
	Sample->Cubemap = Cube;
	Sample->FaceSize = FirstMap::ReflectionFaceSize;
	// The faces keep their own format: the reflection is small and drawn as it is.
	Sample->SampleFlags = 0;
	Sample->HiddenActorNames.AddItem(Crate->GetFName());
	return true;
}

bool appGenerateMapCubemaps(ULevel* Level, FString& Error)
{
	std::vector<ACubemapSampleInfo*> Samples;
	// The back buffer holds the largest face drawn.
	INT Side = 1;
	for (AActor* A : Level ? Level->Actors : TArray<AActor*>())
	{
		ACubemapSampleInfo* Sample = Cast<ACubemapSampleInfo>(A);
		if (!Sample || !Sample->Cubemap || (Sample->SampleFlags & CSF_SkipRefresh)) continue;
		Samples.push_back(Sample);
		// Side grows to cover the asked size and the faces already present: a FaceSize of 64 with
		// a 128 by 32 face gives 128.
		Side = std::max(Side, Sample->FaceSize);
		for (UTexture* Face : Sample->Cubemap->Faces)
			if (Face) Side = std::max({Side, Face->USize, Face->VSize});
	}
	// Nothing to draw counts as success, also for a null Level, and no device is opened. Past this
	// point Level is not null.
	if (Samples.empty()) return true;
	APlayerController* Viewer = ConstructObject<APlayerController>(APlayerController::StaticClass(), GTransientPackage);
	if (!Viewer)
	{
		Error = TEXT("the cube-map faces' viewer could not be made");
		return false;
	}
	// A viewer of the tool's own, never one of the map's actors: the faces are drawn as the player sees the rooms.
	Viewer->LevelInfo = Level->GetLevelInfo();
	CubemapGeneration::PrepareViewer(*Viewer);
	bool Opened = false;
	{
		FMapOffscreenDevice Device;
		Opened = Device.Open(TEXT("CubemapFaceViewport"), Side, Error);
		if (Opened)
		{
			UViewport* Viewport = Device.GetViewport();
			Viewport->Actor = Viewer;
			FMapSceneRenderScope Render;
			for (ACubemapSampleInfo* Sample : Samples) FCubemapGenerator(Level, Viewport).Generate(Sample);
			// The viewport lets go of the viewer before the device closes at the end of this
			// scope; the viewer is deleted only after that.
			Viewport->Actor = nullptr;
		}
	}
	Viewer->LevelInfo = nullptr;
	delete Viewer;
	return Opened;
}
