#include "engine/Render/StaticMeshStreamTable.h"

#include "engine/Render/RenderGlobals.h"
#include "core/Base/Archive.h"
#include "core/Base/CompactIndex.h"
#include "core/Object/UnObject.h"

FStaticMeshStreamTable& FStaticMeshStreamTable::Get()
{
	// Kept for the life of the program: the level and the streamer hold on to its entries.
	static FStaticMeshStreamTable* Table = new FStaticMeshStreamTable;
	return *Table;
}

FStreamEntry* FStaticMeshStreamTable::Find(const UObject* Mesh)
{
	FStaticMeshStreamTable& Table = Get();
	return Mesh ? Table.FStreamTable::Find(Mesh->GetFName()) : nullptr;
}

void FStaticMeshStreamTable::Reset()
{
	FStreamTable::Reset();
	StreamedNames.Empty();
	PendingRecords.Empty();
	for (INT i = 0; i < RequestLists.Num(); ++i) RequestLists(i).Empty();
	RequestLists.Empty();
}

void FStaticMeshStreamTable::Serialize(FArchive& Ar)
{
	SerializeBase(Ar);
	if (Ar.IsLoading() || (Ar.IsSaving() && !GIsSaveGame))
	{
		// Every load and every plain save forgets the streamer's bindings.
		StreamedNames.Empty();
		for (INT i = 0; i < Entries.Num(); ++i)
		{
			const FName Name(*Entries(i).Name);
			if (DWORD* Existing = StreamedNames.Find(Name)) *Existing = UNBOUND;
			else StreamedNames.Add(Name, UNBOUND);
		}
	}
	else if (!Ar.IsSaving())
	{
		for (TMap<FName, DWORD>::TIterator It(StreamedNames); It; ++It)
		{
			FName Key = It.Key();
			Ar << Key;
		}
	}
	if (Ar.IsLoading()) PendingRecords.Empty();
	if (Version > 5)
	{
		INT Zones = PendingRecords.Num();
		Ar << AR_INDEX(Zones);
		if (Ar.IsLoading())
		{
			// A zone takes at least its count's byte.
			if (!Ar.CheckLoadCount(Zones, 1, sizeof(TArray<FName>))) return;
			for (INT z = 0; z < Zones && !Ar.IsError(); ++z) PendingRecords.Add();
		}
		INT Total = 0;
		for (INT z = 0; z < PendingRecords.Num() && !Ar.IsError(); ++z)
		{
			TArray<FName>& Names = PendingRecords(z);
			INT Count = Names.Num();
			Ar << AR_INDEX(Count);
			if (Ar.IsLoading())
			{
				Names.Empty();
				// A plain file stores the counts without the names, so the
				// bytes left cannot bound them: the whole table is held to 2^20 names.
				if (Count < 0 || Count > 0x100000 - Total) { Ar.SetError(); break; }
				Total += Count;
				Names.AddZeroed(Count);
			}
			for (INT n = 0; n < Names.Num(); ++n) Ar << Names(n);
		}
		if (Ar.IsLoading() && Ar.IsError()) PendingRecords.Empty();
	}
}
