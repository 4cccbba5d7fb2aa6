/*
 * Keeps the lists of bodies and joints that make up one scene record, and stores them in an
 * archive. Each entry owns one reference to its object: Append takes it and Clear gives it back.
 * The objects themselves are stored by name and found again through the pending registry.
 */
#include "physics/World/HkScene.h"

#include "physics/World/HkPhysicsFile.h"

#include "core/Base/Archive.h"
#include "core/Base/CompactIndex.h"
#include "platform/physicskit/KitRigidBody.h"

void FHkScene::Clear()
{
	for (TArray<FHkSceneObject>* Entries : {&Bodies, &Constraints})
	{
		for (INT i = 0; i < Entries->Num(); ++i)
			if ((*Entries)(i).Object) (*Entries)(i).Object->RemoveReference();
		Entries->Empty();
	}
	Name = FString();
	Bounds = HkEmptyBox();
}

void FHkScene::Append(TArray<FHkSceneObject>& Entries, KitReferenced* Object, const FString& Name)
{
	// The entry takes a reference of its own, so the caller still has to release the one it holds.
	if (Object) Object->AddReference();
	FHkSceneObject Entry;
	Entry.Object = Object;
	Entry.Name = Name;
	Entries.AddItem(Entry);
}

namespace
{
	// The smallest stored entry: an empty name by reference, an empty name and a tag.
	constexpr INT MinEntryBytes = 1 + 1 + 4;

	void SerializeEntries(FArchive& Ar, TArray<FHkSceneObject>& Entries, bool bBodies)
	{
		INT Count = Entries.Num();
		Ar << AR_INDEX(Count);
		if (Ar.IsLoading())
		{
			if (!Ar.CheckLoadCount(Count, MinEntryBytes)) return;
			// The old entries go without their objects being released, so a scene must be cleared
			// before it is loaded, as UHkLevelData::Serialize does.
			Entries.Empty();
			for (INT i = 0; i < Count; ++i) Entries.AddItem(FHkSceneObject());
		}
		for (INT i = 0; i < Count && !Ar.IsError(); ++i)
		{
			FHkSceneObject& E = Entries(i);
			if (bBodies && Ar.IsLoading())
			{
				// Callers take a body entry for a body: a name that finds another kind of object finds none.
				KitRigidBody* Body = nullptr;
				appSerializeHkObjectRef(Ar, Body);
				E.Object = Body;
			}
			else
				appSerializeHkObjectRef(Ar, E.Object);
			Ar << E.Name << E.Tag;
		}
	}
}

// The order of the fields is the stored format, so it must stay the same for saving and loading.
FArchive& operator<<(FArchive& Ar, FHkScene& Scene)
{
	Ar << Scene.Name;
	Ar << Scene.Bounds.Min.X << Scene.Bounds.Min.Y << Scene.Bounds.Min.Z << Scene.Bounds.Max.X << Scene.Bounds.Max.Y << Scene.Bounds.Max.Z;
	Ar << Scene.Bounds.IsValid;
	SerializeEntries(Ar, Scene.Bodies, true);
	SerializeEntries(Ar, Scene.Constraints, false);
	return Ar;
}
