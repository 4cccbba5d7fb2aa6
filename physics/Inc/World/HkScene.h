// Scene records of the level: named groups of kit bodies and constraints with
// a tag per object, kept by the level physics data and addressed by a 1-based
// index that stays valid for the data's life (records are cleared, never removed).
#pragma once

#include "core/Base/DynamicArray.h"
#include "core/Base/Strings.h"
#include "core/Math/Box.h"

class FArchive;
class KitReferenced;

struct FHkSceneObject
{
	KitReferenced* Object = nullptr; // one counted reference while set
	FString Name;
	INT Tag = 0;
};

// Min and max the zero vector, not valid.
inline FBox HkEmptyBox()
{
	FBox Box;
	Box.Min = Box.Max = FVector(0.f, 0.f, 0.f);
	Box.IsValid = 0;
	return Box;
}

struct FHkScene
{
	FString Name;
	FBox Bounds = HkEmptyBox(); // engine units; computed on the first request
	TArray<FHkSceneObject> Bodies;
	TArray<FHkSceneObject> Constraints;

	// Releases the references and empties the record; its index stays.
	void Clear();
	// Adds one entry, taking a reference to the object.
	static void Append(TArray<FHkSceneObject>& Entries, KitReferenced* Object, const FString& Name);
};

// A record's stored form: name, bounds (six floats and a valid byte), then each
// object array as a compact count and, per entry, its object by name, name and tag.
FArchive& operator<<(FArchive& Ar, FHkScene& Scene);
