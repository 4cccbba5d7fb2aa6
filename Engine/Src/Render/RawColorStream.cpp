/*
 * Stores vertex colours for the device and serializes them as a compact count followed by the
 * colours. Size queries fall back to an external range while the array is empty, but copies and
 * pointers come from the array alone.
 */
#include "engine/Render/RawColorStream.h"
#include "engine/Render/RenderGlobals.h"

#include "core/Base/Archive.h"
#include "core/Base/CompactIndex.h"
#include "core/Math/MathSerialization.h"

#include <cstring>

UBOOL GDeferColorArrays = 0;
UBOOL GStreamingEnabled = 0;

void appSerializeColorArray(FArchive& Ar, TArray<FColor>& Colors)
{
	if (Ar.IsLoading())
	{
		INT Count = 0;
		Ar << AR_INDEX(Count);
		// The count is checked before memory is reserved for it; a rejected count leaves the array
		// empty.
		if (!Ar.CheckLoadCount(Count, 4))
		{
			Colors.Empty();
			return;
		}
		Colors.Empty(Count);
		Colors.Add(Count);
		for (INT i = 0; i < Count; ++i) Ar << Colors(i);
		return;
	}
	INT Count = Colors.Num();
	Ar << AR_INDEX(Count);
	for (INT i = 0; i < Colors.Num(); ++i) Ar << Colors(i);
}

FRawColorStream::FRawColorStream() : FDeviceVertexStream(appNextMeshCacheId(CACHE_ColorStream))
{
}

QWORD FRawColorStream::SetExternalRange(QWORD Range)
{
	// The low 32 bits are the address and the high 32 bits the size: 0x0000010000002000 means
	// 0x100 bytes at 0x2000.
	ExternalData = reinterpret_cast<void*>(static_cast<PTRINT>(static_cast<DWORD>(Range)));
	ExternalSize = static_cast<DWORD>(Range >> 32);
	return Range;
}

INT FRawColorStream::GetSize()
{
	return Colors.Num() ? Colors.Num() * 4 : static_cast<INT>(ExternalSize);
}

void FRawColorStream::CopyData(void* Dest, INT First, INT Count)
{
	// Only colours the stream holds are copied.
	if (First < 0 || Count <= 0 || First >= Colors.Num()) return;
	// With 10 colours held, a request for 5 from index 8 copies 2.
	if (Count > Colors.Num() - First) Count = Colors.Num() - First;
	std::memcpy(Dest, &Colors(First), static_cast<SIZE_T>(Count) * 4);
}

void FRawColorStream::GetDataPointer(void*& Out, INT First)
{
	Out = Colors.IsValidIndex(First) ? &Colors(First) : nullptr;
}

void FRawColorStream::Serialize(FArchive& Ar, UBOOL Deferrable)
{
	if (GIsSaveGame) Ar << CacheId;
	const UBOOL Saved = GDeferColorArrays;
	GDeferColorArrays = Ar.IsLoading() && Deferrable && GStreamingEnabled;
	appSerializeColorArray(Ar, Colors);
	// Restored so that the setting applies to this one array and not to later loads.
	GDeferColorArrays = Saved;
	Ar << Revision;
}
