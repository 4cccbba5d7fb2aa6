#include "engine/Render/ObjectStreamIndex.h"

#include "engine/Render/RenderGlobals.h"
#include "core/Base/Archive.h"
#include "core/Base/CompactIndex.h"
#include "core/Object/UnObject.h"

UObject* FObjectStreamIndex::Unbound()
{
	// The address of a byte that no object can share.
	static char Sentinel;
	return reinterpret_cast<UObject*>(&Sentinel);
}

FStreamEntry* FObjectStreamIndex::GetStreamEntry(const UObject* Object)
{
	return Object ? Find(Object->GetFName()) : nullptr;
}

void FObjectStreamIndex::Empty()
{
	FStreamIndex::Empty();
	Objects.Empty();
	ZoneNames.Empty();
	ZoneObjects.Empty();
}

void FObjectStreamIndex::BuildZoneObjects()
{
	ZoneObjects.Empty();
	for (INT z = 0; z < ZoneNames.Num(); ++z)
	{
		TArray<UObject*>& Zone = ZoneObjects(ZoneObjects.Add());
		const TArray<FName>& Names = ZoneNames(z);
		for (INT n = 0; n < Names.Num(); ++n)
		{
			UObject* Object = Objects.FindValue(Names(n));
			if (Object && Object != Unbound()) Zone.AddItem(Object);
		}
	}
}

void FObjectStreamIndex::Serialize(FArchive& Ar)
{
	SerializeBase(Ar);
	if (Ar.IsLoading() || (Ar.IsSaving() && !GIsSaveGame))
	{
		// Every load and every plain save forgets the streamer's bindings.
		Objects.Empty();
		for (INT i = 0; i < Entries.Num(); ++i) Objects.Set(FName(*Entries(i).Name), Unbound());
	}
	else if (!Ar.IsSaving())
	{
		for (TMap<FName, UObject*>::TIterator It(Objects); It; ++It)
		{
			FName Key = It.Key();
			Ar << Key;
		}
	}
	if (Ar.IsLoading()) ZoneNames.Empty();
	if (Version > 5)
	{
		INT Zones = ZoneNames.Num();
		Ar << AR_INDEX(Zones);
		if (Ar.IsLoading())
		{
			// A zone takes at least its count's byte.
			if (!Ar.CheckLoadCount(Zones, 1, sizeof(TArray<FName>))) return;
			for (INT z = 0; z < Zones && !Ar.IsError(); ++z) ZoneNames.Add();
		}
		INT Total = 0;
		for (INT z = 0; z < ZoneNames.Num() && !Ar.IsError(); ++z)
		{
			TArray<FName>& Names = ZoneNames(z);
			INT Count = Names.Num();
			Ar << AR_INDEX(Count);
			if (Ar.IsLoading())
			{
				Names.Empty();
				// A plain file stores the counts without the names, so the
				// bytes left cannot bound them: the whole index is held to 2^20 names.
				if (Count < 0 || Count > 0x100000 - Total) { Ar.SetError(); break; }
				Total += Count;
				Names.AddZeroed(Count);
			}
			for (INT n = 0; n < Names.Num(); ++n) Ar << Names(n);
		}
		if (Ar.IsLoading() && Ar.IsError()) ZoneNames.Empty();
	}
}
