// The one table of the static meshes whose vertex data lives in the level's
// static-mesh stream file, with the lists the streamer keeps between frames.
#pragma once

#include "engine/Render/StreamTable.h"

class UObject;

class FStaticMeshStreamTable : public FStreamTable
{
public:
	// The value of every name until the streamer binds its mesh.
	enum : DWORD { UNBOUND = 0xDEADF00Fu };

	// One key per entry name.
	TMap<FName, DWORD> StreamedNames;
	// The meshes each zone of the map needs; stored from version 6 on.
	TArray<TArray<FName>> PendingRecords;
	// The streamer's working lists; never stored.
	TArray<TArray<DWORD>> RequestLists;

	// Created on first use and kept for the life of the program.
	static FStaticMeshStreamTable& Get();
	// The entry of the mesh's name, or none.
	static FStreamEntry* Find(const UObject* Mesh);

	void Reset() override;
	void Serialize(FArchive& Ar) override;
};
