/*
 * Holds a list of polygons as an object and stores it as a count, a capacity and then one record
 * per polygon.
 */
#include "engine/World/Polys.h"

#include "core/Base/Archive.h"
#include "core/Base/OutputDevice.h"
#include "core/Package/StaticClassRegistry.h"

IMPLEMENT_CLASS(UPolys)

namespace
{
	const UBOOL InstalledPolys = appInstallStaticClassAccessor(TEXT("UPolys"), &UPolys::StaticClass);

	// Vertex count (1), four vectors (48), flags (4), two compact indices (2).
	const SIZE_T MIN_STORED_POLY_BYTES = 55;
}

UPolys::UPolys(EInternal X) : UObject(X)
{
}

UPolys::~UPolys()
{
	DestroyOnce();
}

void UPolys::Destroy()
{
	List.Empty();
	UObject::Destroy();
}

void UPolys::Serialize(FArchive& Ar)
{
	UObject::Serialize(Ar);
	Ar.CountBytes(static_cast<SIZE_T>(List.Num()) * sizeof(FPoly), static_cast<SIZE_T>(List.Max()) * sizeof(FPoly));
	INT Count = List.Num();
	INT Capacity = Count;
	Ar << Count << Capacity;
	if (Ar.IsLoading())
	{
		List.Empty();
		// The count is checked before memory is taken for it, and a bad one leaves the list empty.
		if (!Ar.CheckLoadCount(Count, MIN_STORED_POLY_BYTES, sizeof(FPoly)))
		{
			appRecordErrorf(TEXT("Polygon list: bad polygon count %i"), Count);
			return;
		}
		List.AddZeroed(Count);
		for (INT i = 0; i < Count; ++i)
		{
			List(i).Init();
			Ar << List(i);
			if (Ar.IsError())
			{
				appRecordErrorf(TEXT("Polygon list: polygon %i is damaged"), i);
				// One damaged polygon discards the whole list, so no half-loaded one remains.
				List.Empty();
				return;
			}
		}
	}
	else
	{
		for (INT i = 0; i < List.Num(); ++i) Ar << List(i);
	}
}
