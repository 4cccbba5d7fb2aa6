// Archives over memory for the mesh and animation tests: names travel as
// their table index, objects as their object-table index (-1 for none).
#pragma once

#include "core/Base/MemoryArchives.h"
#include "core/Base/Names.h"
#include "core/Object/UnObject.h"

#include <vector>

namespace meshtest
{
	struct FWriter : FMemoryWriter
	{
		FWriter(TArray<BYTE>& Bytes, INT LicenseeVer, UBOOL Persistent = 1) : FMemoryWriter(Bytes, Persistent)
		{
			LicenseeVersion = LicenseeVer;
			ArIsSaving = 1;
		}
		FArchive& SerializeName(FName& N) override
		{
			INT I = N.GetIndex();
			return *this << I;
		}
		FArchive& SerializeObject(UObject*& O) override
		{
			INT I = O ? O->GetIndex() : -1;
			return *this << I;
		}
	};

	struct FReader : FMemoryReader
	{
		FReader(const TArray<BYTE>& Bytes, INT LicenseeVer, UBOOL Persistent = 1) : FMemoryReader(Bytes, Persistent)
		{
			LicenseeVersion = LicenseeVer;
			ArIsLoading = 1;
		}
		FArchive& SerializeName(FName& N) override
		{
			INT I = 0;
			*this << I;
			N = (I >= 0 && I < FName::GetMaxNames() && FName::EntryOf(I)) ? FName(static_cast<EName>(I)) : FName(NAME_None);
			return *this;
		}
		FArchive& SerializeObject(UObject*& O) override
		{
			INT I = -1;
			*this << I;
			O = I >= 0 ? UObject::GetIndexedObject(I) : nullptr;
			return *this;
		}
	};

	inline std::vector<BYTE> Vec(const TArray<BYTE>& A) { return std::vector<BYTE>(A.GetData(), A.GetData() + A.Num()); }

	// The stored form of O at file version Ver.
	inline TArray<BYTE> Save(UObject* O, INT Ver)
	{
		TArray<BYTE> Bytes;
		FWriter W(Bytes, Ver);
		O->Serialize(W);
		return Bytes;
	}
}
