// The level physics data's scene records and its stored form.
#include "physics/World/HkLevelData.h"

#include "physics/World/HkTransforms.h"

#include "core/Base/Archive.h"
#include "core/Base/CharFunctions.h"
#include "core/Base/CompactIndex.h"
#include "engine/Level/Actor.h"
#include "platform/physicskit/KitRigidBody.h"
#include "platform/physicskit/KitShape.h"

namespace
{
	// Files from this package version on also hold the KeyframedActors list and the
	// StepAccumulator. Serialize neither reads nor writes them for a lower version.
	constexpr INT VER_HK_KEYFRAMED_AND_ACCUMULATOR = 70;

	// The records a search covers: one, or all of them when the index is below 1.
	template <class Fn> void ForScenes(const TArray<FHkScene>& Scenes, INT SceneIndex, Fn&& Visit)
	{
		// Indexes from callers start at 1. With three records, index 3 visits Scenes(2), index 4
		// visits nothing, and 0 visits records 0, 1 and 2 until Visit returns true.
		if (SceneIndex < 1)
		{
			for (INT i = 0; i < Scenes.Num(); ++i)
				if (Visit(Scenes(i))) return;
		}
		else if (SceneIndex <= Scenes.Num())
			Visit(Scenes(SceneIndex - 1));
	}

	KitReferenced* FindByName(const TArray<FHkScene>& Scenes, INT SceneIndex, const FString& Name, bool bBodies)
	{
		KitReferenced* Found = nullptr;
		ForScenes(Scenes, SceneIndex, [&](const FHkScene& S) {
			const TArray<FHkSceneObject>& E = bBodies ? S.Bodies : S.Constraints;
			// Names match without regard to case. The first match ends the search of this record
			// even when its object is null; the false returned then lets ForScenes go on to the
			// next record.
			for (INT i = 0; i < E.Num(); ++i)
				if (appStricmp(*E(i).Name, *Name) == 0) return (Found = E(i).Object) != nullptr;
			return false;
		});
		return Found;
	}

	void SetTag(TArray<FHkScene>& Scenes, INT SceneIndex, const KitReferenced* Object, INT Tag, bool bBodies)
	{
		ForScenes(Scenes, SceneIndex, [&](const FHkScene& S) {
			// ForScenes hands out const records, but the array is not const here, so the cast is
			// sound. The member pointer picks which list to change.
			TArray<FHkSceneObject>& E = const_cast<FHkScene&>(S).*(bBodies ? &FHkScene::Bodies : &FHkScene::Constraints);
			for (INT i = 0; i < E.Num(); ++i)
				if (E(i).Object == Object)
				{
					// Only the first entry holding the object is tagged, since returning true
					// stops the walk over further records too.
					E(i).Tag = Tag;
					return true;
				}
			return false;
		});
	}

	void SerializeActors(FArchive& Ar, TArray<AActor*>& Actors)
	{
		INT Count = Actors.Num();
		Ar << AR_INDEX(Count);
		if (Ar.IsLoading())
		{
			// A refused count returns before Empty, so the list keeps what it had.
			if (!Ar.CheckLoadCount(Count, 1)) return;
			Actors.Empty();
		}
		for (INT i = 0; i < Count && !Ar.IsError(); ++i)
		{
			UObject* Object = Ar.IsLoading() ? nullptr : Actors(i);
			Ar << Object;
			// An object that is no actor is added as null, so the positions in the list still
			// follow the file.
			if (Ar.IsLoading()) Actors.AddItem(Cast<AActor>(Object));
		}
	}
}

INT UHkLevelData::AddScene(const FString& Name)
{
	FHkScene& Scene = Scenes(Scenes.AddItem(FHkScene()));
	Scene.Name = Name;
	// The count after adding is also the new record's index counted from 1, the form the
	// SceneIndex parameters take.
	return Scenes.Num();
}

KitRigidBody* UHkLevelData::FindSceneBody(const FString& Name, INT SceneIndex) const
{
	return static_cast<KitRigidBody*>(FindByName(Scenes, SceneIndex, Name, true));
}

KitReferenced* UHkLevelData::FindSceneConstraint(const FString& Name, INT SceneIndex) const
{
	return FindByName(Scenes, SceneIndex, Name, false);
}

void UHkLevelData::SetSceneBodyTag(const KitRigidBody* Body, INT Tag, INT SceneIndex) { SetTag(Scenes, SceneIndex, Body, Tag, true); }
void UHkLevelData::SetSceneConstraintTag(const KitReferenced* Constraint, INT Tag, INT SceneIndex) { SetTag(Scenes, SceneIndex, Constraint, Tag, false); }

KitRigidBody* UHkLevelData::FindSceneBodyByTag(INT Tag, INT SceneIndex) const
{
	KitRigidBody* Found = nullptr;
	ForScenes(Scenes, SceneIndex, [&](const FHkScene& S) {
		for (INT i = 0; i < S.Bodies.Num(); ++i)
			if (S.Bodies(i).Tag == Tag) return (Found = static_cast<KitRigidBody*>(S.Bodies(i).Object)) != nullptr;
		return false;
	});
	return Found;
}

FBox UHkLevelData::GetSceneBounds(INT SceneIndex)
{
	// Zero does not mean all records here, unlike in the searches: whatever is out of range gets
	// the empty box.
	if (SceneIndex < 1 || SceneIndex > Scenes.Num()) return HkEmptyBox();
	FHkScene& Scene = Scenes(SceneIndex - 1);
	// The bounds are worked out on the first request and then kept, so bodies that move or are
	// appended later do not change them until Clear resets the box.
	if (!Scene.Bounds.IsValid)
	{
		FBox Box = HkEmptyBox();
		for (INT i = 0; i < Scene.Bodies.Num(); ++i)
		{
			const KitRigidBody* Body = static_cast<const KitRigidBody*>(Scene.Bodies(i).Object);
			if (!Body) continue;
			const KitBox B = Body->GetShape()->GetBounds(Body->GetTransform());
			Box += HkToEngine(B.Min);
			Box += HkToEngine(B.Max);
		}
		// Set even when no body added to the box, so that an empty scene is not walked again on
		// each call.
		Box.IsValid = 1;
		Scene.Bounds = Box;
	}
	return Scene.Bounds;
}

void UHkLevelData::ClearScene(INT SceneIndex)
{
	// The record is emptied but stays in the array, so the indexes callers hold for later scenes
	// remain right.
	if (SceneIndex >= 1 && SceneIndex <= Scenes.Num()) Scenes(SceneIndex - 1).Clear();
}

void UHkLevelData::Serialize(FArchive& Ar)
{
	Super::Serialize(Ar);
	// The package version gates them, not the licensee version (which is 124 for every file this program writes).
	const UBOOL bVersion70 = Ar.Ver() >= VER_HK_KEYFRAMED_AND_ACCUMULATOR;
	Ar << NextSystemGroup;
	SerializeActors(Ar, RigidBodyActors);
	SerializeActors(Ar, RagdollActors);
	if (bVersion70) SerializeActors(Ar, KeyframedActors);
	INT Count = Scenes.Num();
	Ar << AR_INDEX(Count);
	if (Ar.IsLoading())
	{
		// The smallest record: an empty name, the bounds and two empty arrays.
		if (!Ar.CheckLoadCount(Count, 1 + 25 + 2)) return;
		// The records hold counted references, so each one gives its objects back before the array
		// is dropped.
		for (INT i = 0; i < Scenes.Num(); ++i) Scenes(i).Clear();
		Scenes.Empty();
		// All records exist before the loop below, which fills them in place when loading and
		// reads them when saving.
		for (INT i = 0; i < Count; ++i) Scenes.AddItem(FHkScene());
	}
	for (INT i = 0; i < Count && !Ar.IsError(); ++i) Ar << Scenes(i);
	Ar << SimulatedTime;
	if (bVersion70) Ar << StepAccumulator;
	// What a step leaves is less than one step: anything else in a file would run
	// the world for ever (a huge value) or never again (not a number).
	if (Ar.IsLoading() && !(StepAccumulator >= 0.f && StepAccumulator < HK_STEP_SECONDS)) StepAccumulator = 0.f;
}
