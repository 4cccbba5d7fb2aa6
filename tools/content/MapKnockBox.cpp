// The first map's knocking box and the sound its contacts ring.
#include "MapKnockBox.h"
#include "MapContactSynth.h"
#include "MapPhysics.h"
#include "MapStaticMeshes.h"

#include "engine/Audio/Sound.h"
#include "engine/Level/Level.h"
#include "gameplay/Objects/EGameplayObject.h"

bool appPlaceFirstMapKnockBox(UObject* Package, ULevel* Level, FString& Error)
{
	using namespace FirstMap;
	// The mesh comes first, so a failure here leaves no actor in the level.
	UStaticMesh* Mesh = appBuildCrateMesh(Package, TEXT("KnockBox"), KnockBoxHalfSize, Error);
	if (!Mesh) return false;
	USound* Knock = static_cast<USound*>(UObject::ConstructObject(USound::StaticClass(), Package, FName(KnockSoundName)));
	// Without a sound nothing is spawned, so the one check below covers both failures. The box
	// starts at Z 60, 160 above the floor at -100.
	AEGameplayObject* Box = Knock ? Cast<AEGameplayObject>(Level->SpawnActor(AEGameplayObject::StaticClass(), NAME_None, KnockBoxDrop, FRotator(0, 0, 0)))
								  : nullptr;
	if (!Box)
	{
		Error = TEXT("the knocking box found no room");
		return false;
	}
	Knock->EditorId = static_cast<INT>(FirstSounds::ContactRing);
	Box->StaticMesh = Mesh;
	Box->SetDrawType(DrawAsStaticMesh);
	Box->ImpactSound = Knock;
	// The body takes the same half size as the mesh, so what collides matches what is drawn.
	if (!appGiveBoxBody(Package, Box, {KnockBoxHalfSize, KnockBoxRadius, KnockBoxMass, KnockBoxRestitution}))
	{
		Error = TEXT("the knocking box's body could not be made");
		return false;
	}
	return true;
}
