// The memory reader of the fuzz targets over stored level data: object
// references and names travel as compact indices and all read as none.
#pragma once

#include "core/Base/CompactIndex.h"
#include "core/Base/MemoryArchives.h"
#include "core/Base/Names.h"

#include <cstdint>

class FNullRefReader : public FMemoryReader
{
public:
	FNullRefReader(const void* Data, INT Size) : FMemoryReader(Data, Size) { ArIsLoading = 1; }
	FArchive& SerializeObject(UObject*& Object) override
	{
		INT Index = 0;
		appSerializeCompactIndex(*this, Index);
		Object = nullptr;
		return *this;
	}
	FArchive& SerializeName(FName& Name) override
	{
		INT Index = 0;
		appSerializeCompactIndex(*this, Index);
		Name = FName(NAME_None);
		return *this;
	}
};
