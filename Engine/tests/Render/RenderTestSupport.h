// Helpers of the render tests: objects made in a private package, and the
// core tests' reference archives, so that an object's whole stored form
// (tagged properties included) goes round in memory.
#pragma once

#include "EngineTestSupport.h"
#include "ReferenceArchives.h"

#include "core/Base/CompactIndex.h"
#include "core/Base/MemoryArchives.h"
#include "core/Object/CoreClasses.h"
#include "core/Object/UnClass.h"

#include <string>
#include <vector>

class FOutputDevice;

namespace rendertest
{
	using coretest::FRefTable;
	using coretest::FRefWriter;
	using coretest::FRefReader;

	// The package every render test makes its objects in.
	UPackage* TestPackage();

	template <class T> T* Make(const TCHAR* Name = nullptr, UObject* Outer = nullptr)
	{
		enginetest::StartObjectSystem();
		return static_cast<T*>(UObject::ConstructObject(T::StaticClass(), Outer ? Outer : TestPackage(),
			Name ? FName(Name) : FName(NAME_None)));
	}

	// Saves Package to a file, deletes Objects (the package's objects) and
	// loads every export of the file again, so that what the package then
	// holds is what the loader made of the stored forms. False when the save
	// or the file's header fails.
	UBOOL ReloadPackage(UPackage* Package, const TArray<UObject*>& Objects);

	// The warnings logged while it lives.
	class FWarningCapture
	{
	public:
		FWarningCapture();
		~FWarningCapture();
		std::vector<std::string> Lines;
		// The number of lines holding Text.
		INT Count(const char* Text) const;

	private:
		FOutputDevice* Saved;
		struct FDevice;
		FDevice* Device;
	};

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
