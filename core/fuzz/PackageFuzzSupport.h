// What the fuzz entries over whole package files share: starting the object
// system once, reading one input from memory as a package (no other file is
// opened for its imports, the reader's complaints about damaged files kept
// quiet), and dropping everything the input made again.
#pragma once

#include "core/Core.h"
#include "core/Base/MemoryArchives.h"
#include "core/Base/OutputDevice.h"
#include "core/Object/UnObjectTable.h"
#include "core/Package/UnLinker.h"
#include "core/System/FileManagerLinux.h"

#include <cstddef>
#include <cstdint>

// Names and objects up, once per process; a harness may run after a test
// program already started them.
inline void appFuzzStartObjectSystem()
{
	static bool Started = false;
	if (Started) return;
	Started = true;
	appInitCRCTable();
	if (!FName::GetInitialized()) FName::StaticInit();
	if (!UObject::IsObjectSystemReady()) UObject::StaticInit();
}

// Reads Data as the package file FileName into Outer and creates every export.
// When the file reads, Use is called with the loader and the objects made,
// while the loader still stands. Afterwards every object made is destroyed and freed.
// Answers whether the input read as a package at all.
template <class FUse>
bool appReadPackageInMemory(UPackage* Outer, const TCHAR* FileName, const uint8_t* Data, size_t Size, FUse&& Use)
{
	if (Size > (1u << 20)) return false;
	FUserFeedbackNull Quiet;
	FUserFeedback* SavedWarn = GWarn;
	GWarn = &Quiet;
	TArray<BYTE> Bytes;
	Bytes.AddZeroed(static_cast<INT>(Size));
	for (size_t i = 0; i < Size; ++i) Bytes(static_cast<INT>(i)) = Data[i];
	FMemoryReader* Reader = new FMemoryReader(Bytes, 1);
	Reader->ArIsLoading = 1;
	// The loader owns its reader.
	ULinkerLoad* Linker = new ULinkerLoad(Outer, FileName, LOAD_NoOpenFiles | LOAD_Forgiving, Reader);
	TArray<UObject*> Made;
	const bool Readable = Linker->IsReady() != 0;
	if (Readable)
	{
		UObject::BeginLoad();
		Linker->CreateAllExports();
		UObject::EndLoad();
		for (INT i = 0; i < Linker->ExportMap.Num(); ++i)
			if (UObject* Object = Linker->ExportMap(i).Object) Made.AddItem(Object);
		Use(*Linker, Made);
	}
	delete Linker;
	// Two passes, as the garbage collector does: every object is destroyed
	// before any is freed, so that no destructor reaches a class, level,
	// model or outer that is already gone.
	for (INT i = Made.Num() - 1; i >= 0; --i) Made(i)->DestroyOnce();
	for (INT i = Made.Num() - 1; i >= 0; --i)
	{
		Made(i)->~UObject();
		appFree(Made(i));
	}
	GLoadedObjects.Empty();
	GWarn = SavedWarn;
	return Readable;
}

// Runs Write with the real file system in place, whatever the program had set
// up, and answers what Write answers (the number of seeds written).
template <class FWrite>
int appWriteSeedFiles(FWrite&& Write)
{
	static FFileManagerWindows Files;
	FFileManager* SavedFiles = GFileManager;
	GFileManager = &Files;
	const int Written = Write();
	GFileManager = SavedFiles;
	return Written;
}
