// Memory archives that carry object references as places in a list and names
// as their raw indices, the way a package carries them through its tables, so
// an object's whole stored form goes round in memory.
#pragma once

#include "core/Base/CompactIndex.h"
#include "core/Base/MemoryArchives.h"
#include "core/Base/Names.h"
#include "core/Object/UnObject.h"

#include <vector>

namespace coretest
{
	// Objects a stored form refers to, by their place in the list (0 is none).
	struct FRefTable
	{
		std::vector<UObject*> Objects{ nullptr };
		INT IndexOf(UObject* O)
		{
			for (size_t i = 0; i < Objects.size(); ++i)
				if (Objects[i] == O) return static_cast<INT>(i);
			Objects.push_back(O);
			return static_cast<INT>(Objects.size() - 1);
		}
	};

	// A stored form and the objects it refers to.
	struct FRefStored
	{
		TArray<BYTE> Bytes;
		FRefTable Table;
	};

	class FRefWriter : public FMemoryWriter
	{
	public:
		FRefWriter(TArray<BYTE>& Bytes, FRefTable& InTable) : FMemoryWriter(Bytes, 1), Table(InTable) { ArIsSaving = 1; }
		FArchive& SerializeObject(UObject*& Object) override { INT I = Table.IndexOf(Object); return appSerializeCompactIndex(*this, I); }
		FArchive& SerializeName(FName& Name) override { INT I = Name.GetIndex(); return appSerializeCompactIndex(*this, I); }
		FRefTable& Table;
	};

	// A place outside the list reads as none; a name index outside the name table as None.
	class FRefReader : public FMemoryReader
	{
	public:
		FRefReader(const TArray<BYTE>& Bytes, FRefTable& InTable) : FMemoryReader(Bytes, 1), Table(InTable) { ArIsLoading = 1; }
		FArchive& SerializeObject(UObject*& Object) override
		{
			INT I = 0;
			appSerializeCompactIndex(*this, I);
			Object = I > 0 && I < static_cast<INT>(Table.Objects.size()) ? Table.Objects[I] : nullptr;
			return *this;
		}
		FArchive& SerializeName(FName& Name) override
		{
			INT I = 0;
			appSerializeCompactIndex(*this, I);
			Name = FName(static_cast<EName>(I));
			if (!Name.IsValid()) Name = FName(NAME_None);
			return *this;
		}
		FRefTable& Table;
	};

	// An object's whole stored form, with the objects it refers to.
	inline void StoreObject(UObject* Object, FRefStored& Out)
	{
		FRefWriter Writer(Out.Bytes, Out.Table);
		Object->Serialize(Writer);
	}

	// Reads a stored form into Object; true when the read met no error.
	inline UBOOL ReadObject(UObject* Object, const TArray<BYTE>& Bytes, FRefTable& Table)
	{
		FRefReader Reader(Bytes, Table);
		Object->Serialize(Reader);
		return !Reader.IsError();
	}
}
