// Builds the bytes of a packed file archive for tests of readers that serve
// files out of one: data, directory (compact count, entries), 20-byte trailer.
#pragma once

#include "core/Base/CompactIndex.h"
#include "core/Base/MemoryArchives.h"
#include "CoreTestSupport.h"

#include <string>
#include <vector>

namespace coretest
{
	struct FPacked { const char* Name; std::string Data; };

	inline std::string BuildArchive(const std::vector<FPacked>& Files, DWORD Tag = 0x2EA4F7B7)
	{
		FBufferArchive Ar;
		std::vector<INT> Offsets;
		for (const FPacked& F : Files)
		{
			Offsets.push_back(Ar.Tell());
			Ar.Serialize(const_cast<char*>(F.Data.data()), static_cast<INT>(F.Data.size()));
		}
		DWORD DirOffset = static_cast<DWORD>(Ar.Tell());
		INT Count = static_cast<INT>(Files.size());
		Ar << AR_INDEX(Count);
		for (size_t i = 0; i < Files.size(); ++i)
		{
			FString Name(Wide(Files[i].Name).c_str());
			INT Offset = Offsets[i], Size = static_cast<INT>(Files[i].Data.size()), Reserved = 0;
			Ar << Name << Offset << Size << Reserved;
		}
		DWORD Zero = 0;
		Ar << Tag << DirOffset << Zero << Zero << Zero;
		return std::string(reinterpret_cast<const char*>(Ar.Buffer.GetData()), static_cast<size_t>(Ar.Buffer.Num()));
	}
}
