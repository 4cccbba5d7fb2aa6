// A stream index whose names stand for loaded objects: the texture index and
// the static-mesh index bind each entry name to its object when a streamer
// opens its files, and keep per zone of the map the objects that zone needs.
#pragma once

#include "engine/Render/StreamIndex.h"

class UObject;

class FObjectStreamIndex : public FStreamIndex
{
public:
	// One key per entry name; a name maps to Unbound() until a streamer binds its object.
	TMap<FName, UObject*> Objects;
	// The objects each zone of the map needs; stored from version 6 on.
	TArray<TArray<FName>> ZoneNames;
	// Built from ZoneNames and Objects; never stored.
	TArray<TArray<UObject*>> ZoneObjects;

	// Never an object's address.
	static UObject* Unbound();

	void Empty() override;
	void Serialize(FArchive& Ar) override;
	// The bound objects of every zone, skipping names not bound yet.
	void BuildZoneObjects();
	// The entry of the object's own name, or none.
	FStreamEntry* GetStreamEntry(const UObject* Object);
};
