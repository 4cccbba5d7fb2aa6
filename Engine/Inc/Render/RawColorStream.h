// A stream of baked vertex colours (4 bytes each), owned by a static mesh or
// one of its instances, with its stored form (colours stored red first).
#pragma once

#include "engine/Render/DeviceResource.h"
#include "core/Base/DynamicArray.h"
#include "core/Math/Color.h"

class FArchive;

// Set while a colour array may be deferred to the streamers.
extern UBOOL GDeferColorArrays;
// The streamers' global switch.
extern UBOOL GStreamingEnabled;

struct FRawColorStream : FDeviceVertexStream
{
	TArray<FColor> Colors;
	INT Revision = 0;
	void* ExternalData = nullptr;
	DWORD ExternalSize = 0;

	FRawColorStream();

	INT GetRevision() override { return Revision; }
	void* GetExternalWord() override { return ExternalData; }
	QWORD SetExternalRange(QWORD Range) override;
	INT GetStride() override { return 4; }
	INT GetSize() override;
	void CopyData(void* Dest, INT First, INT Count) override;
	void GetDataPointer(void*& Out, INT First) override;

	// Deferrable: the colour array may be left to the streamers while loading.
	void Serialize(FArchive& Ar, UBOOL Deferrable);
	friend FArchive& operator<<(FArchive& Ar, FRawColorStream& S) { S.Serialize(Ar, 0); return Ar; }
};

// The colour array as stored: count, then red, green, blue, alpha per colour.
void appSerializeColorArray(FArchive& Ar, TArray<FColor>& Colors);
