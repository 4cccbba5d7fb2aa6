// What differs between placed copies of one static mesh: chiefly a colour per
// vertex, which the mesh draw prefers to the mesh's own colours when the
// counts match. Owned by its actor and stored with it.
#pragma once

#include "engine/Render/RawColorStream.h"
#include "core/Object/UnObject.h"
#include "core/Object/UnClass.h"

// A colour stream whose size falls back on the count saved with it while its
// colours are streamed out.
struct FStaticMeshInstanceColorStream : FRawColorStream
{
	INT SavedColorCount = 0;

	INT GetSize() override { return Colors.Num() ? Colors.Num() * 4 : SavedColorCount * 4; }
	// The colours the stream stands for, held or not.
	INT ColorCount() const { return Colors.Num() ? Colors.Num() : SavedColorCount; }
};

struct FStaticMeshLightEntry
{
	DWORD Word = 0;
	TArray<BYTE> Bytes;
};

class UStaticMeshInstance : public UObject
{
	DECLARE_CLASS(UStaticMeshInstance, UObject, CLASS_NoLookup, Engine)

	TArray<TArray<FStaticMeshLightEntry>> LightEntries;
	FStaticMeshInstanceColorStream ColorStream;
	// Stored only in save games.
	DWORD SaveGameWord = 0;

	// Files (by their licensee version) from this one on store the saved colour count; files before the other dropped their colours.
	enum { VER_SavedColorCount = 119, VER_KeptColors = 73 };
	// One colour per vertex a 16-bit index can name.
	enum { MAX_COLORS = 65536 };

	void Serialize(FArchive& Ar) override;
};

// What a static-mesh setter does to its actor's instance data: made in Outer
// when the actor has none, its colours dropped (they were the old mesh's).
// Instance stays none when it cannot be made.
void appResetStaticMeshInstance(UObject* Outer, UStaticMeshInstance*& Instance);
