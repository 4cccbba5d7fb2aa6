#include "MapCubemapSample.h"
#include "MapReflections.h"

#include "core/Object/UnObject.h"
#include "engine/Level/CubemapSampleInfo.h"
#include "engine/Level/Level.h"
#include "engine/Level/StaticMeshActor.h"
#include "engine/Render/Cubemap.h"

bool appPlaceFirstMapCubemapSample(UObject* Package, ULevel* Level, FString& Error)
{
	const FVector Centre = FirstMap::Crates()[FirstMap::ReflectingCrate].Centre;
	AStaticMeshActor* Crate = nullptr;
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
