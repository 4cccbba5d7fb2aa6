// The memory reader of the fuzz targets over stored animation data: names
// travel as 4-byte table indices (unknown ones read as None) and references
// read as none.
#pragma once

#include "core/Base/MemoryArchives.h"
#include "core/Base/Names.h"

struct FFuzzNameReader : FMemoryReader
{
	FFuzzNameReader(const void* Data, INT Size, INT Version, UBOOL bPersistent) : FMemoryReader(Data, Size, bPersistent)
	{
		LicenseeVersion = Version;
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
		INT I = 0;
		*this << I;
		O = nullptr;
		return *this;
	}
};
