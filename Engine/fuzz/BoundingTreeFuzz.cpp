// Fuzz entry of the level's two bounding trees: the first byte picks the
// tree (special geometry or static actors) and the licensee version, the rest
// is read as the tree's stored form. A tree that loads answers box and line
// queries over its bounds with indices inside its list, and writes back a
// form that loads again with the same objects.
#include "engine/Level/ActorTree.h"
#include "engine/Level/GeometryElements.h"
#include "engine/Level/GeometryTree.h"

#include "core/Base/CompactIndex.h"
#include "FuzzNullRefReader.h"
#include "core/Base/MemoryArchives.h"
#include "core/Base/Names.h"
#include "core/Object/CoreClasses.h"
#include "core/Object/UnObjectTable.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{
	class FNullRefWriter : public FMemoryWriter
	{
	public:
		explicit FNullRefWriter(TArray<BYTE>& Bytes) : FMemoryWriter(Bytes) {}
		FArchive& SerializeObject(UObject*& Object) override
		{
			INT Index = 0;
			appSerializeCompactIndex(*this, Index);
			(void)Object;
			return *this;
		}
		FArchive& SerializeName(FName& Name) override
		{
			INT Index = 0;
			appSerializeCompactIndex(*this, Index);
			(void)Name;
			return *this;
		}
	};

	template <class FTree> void Exercise(const uint8_t* Data, INT Size, INT Version, DWORD& Sum)
	{
		FTree Tree;
		{
			FNullRefReader Reader(Data, Size);
			Reader.LicenseeVersion = Version;
			Reader << Tree;
			if (Reader.IsError())
			{
				if (Tree.Num() != 0) std::abort();
				return;
			}
		}
		AABT& Index = const_cast<AABT&>(Tree.Nodes());
		const FVector Mid = (Tree.BoundsMin + Tree.BoundsMax) * 0.5f;
		const FVector Boxes[][2] = {{Tree.BoundsMin, Tree.BoundsMax}, {Tree.BoundsMin, Mid}, {Mid, Tree.BoundsMax}};
		for (const auto& Box : Boxes)
		{
			Index.BoxQuery(Box[0], Box[1]);
			for (INT i = 0; i < Index.Results().Num(); ++i)
			{
				const INT Found = Index.Results()(i);
				if (Found < 0 || Found >= Tree.Num() || (i > 0 && Index.Results()(i - 1) >= Found)) std::abort();
				Sum += static_cast<DWORD>(Found);
			}
			Index.LineQuery(Box[0], Box[1]);
			for (INT i = 0; i < Index.Results().Num(); ++i)
				if (Index.Results()(i) < 0 || Index.Results()(i) >= Tree.Num()) std::abort();
		}
		TArray<BYTE> Again;
		{
			FNullRefWriter Writer(Again);
			Writer.LicenseeVersion = Version;
			Writer << Tree;
		}
		FTree Back;
		FNullRefReader Reader(Again.GetData(), Again.Num());
		Reader.LicenseeVersion = Version;
		Reader << Back;
		if (Reader.IsError() || Back.Num() != Tree.Num()) std::abort();
	}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	static bool Ready = false;
	if (!Ready)
	{
		if (!FName::GetInitialized()) FName::StaticInit();
		Ready = true;
	}
	if (Size < 1 || Size > (1u << 20)) return 0;
	const INT Version = (Data[0] & 0x40) ? 124 : 61;
	DWORD Sum = 0;
	if (Data[0] & 0x80) Exercise<FActorTree>(Data + 1, static_cast<INT>(Size - 1), Version, Sum);
	else Exercise<FGeometryTree>(Data + 1, static_cast<INT>(Size - 1), Version, Sum);
	volatile DWORD Keep = Sum;
	(void)Keep;
	return 0;
}
