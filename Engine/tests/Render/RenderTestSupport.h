// Helpers of the render tests: objects made in a private package, and memory
// archives that carry names and object references by index, so that an
// object's whole stored form (tagged properties included) goes round in memory.
#pragma once

#include "EngineTestSupport.h"

#include "core/Base/CompactIndex.h"
#include "core/Base/MemoryArchives.h"
#include "core/Object/CoreClasses.h"
#include "core/Object/UnClass.h"

#include <vector>

namespace rendertest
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

	class FRefWriter : public FMemoryWriter
	{
	public:
		FRefWriter(TArray<BYTE>& Bytes, FRefTable& InTable) : FMemoryWriter(Bytes, 1), Table(InTable) { ArIsSaving = 1; }
		FArchive& SerializeObject(UObject*& Object) override { INT I = Table.IndexOf(Object); return appSerializeCompactIndex(*this, I); }
		FArchive& SerializeName(FName& Name) override { INT I = Name.GetIndex(); return appSerializeCompactIndex(*this, I); }
		FRefTable& Table;
	};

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

	// The package every render test makes its objects in.
	UPackage* TestPackage();

	template <class T> T* Make(const TCHAR* Name = nullptr, UObject* Outer = nullptr)
	{
		enginetest::StartObjectSystem();
		return static_cast<T*>(UObject::ConstructObject(T::StaticClass(), Outer ? Outer : TestPackage(),
			Name ? FName(Name) : FName(NAME_None)));
	}

	// Writes Object's stored form.
	TArray<BYTE> Save(UObject* Object, FRefTable& Refs);
	// Reads Bytes into a new object of the class; reports whether the reader met an error.
	template <class T> T* Load(const TArray<BYTE>& Bytes, FRefTable& Refs, UBOOL& Error, const TCHAR* Name = nullptr)
	{
		T* Object = Make<T>(Name);
		FRefReader Reader(Bytes, Refs);
		Object->Serialize(Reader);
		Error = Reader.IsError();
		return Object;
	}
}
