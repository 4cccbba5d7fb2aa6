// Package save and load of 5,000, 20,000 and 80,000 small objects, each beside
// the plain file work of the same bytes from the same run: a load beside reading
// the file into memory, a save beside writing its bytes through the same atomic
// writer (a new file, synced, renamed into place).
#include "core/Core.h"
#include "core/Object/UnObjectTable.h"
#include "core/Package/UnLinker.h"
#include "core/System/FileManagerLinux.h"
#include "core/Object/UnNativeRegistration.h"
#include "BenchPairs.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

class UPkgBenchThing : public UObject
{
	DECLARE_CLASS(UPkgBenchThing, UObject, 0, PkgBench)
	INT Count;
	FLOAT Scale;
	FName Tag;
	UObject* Ref;

	void StaticConstructor()
	{
		UClass* C = GetClass();
		appRegisterNativeProperty<UObjectProperty>(C, TEXT("Ref"), CPP_PROPERTY_OFFSET(Ref), TEXT(""), 0)->ObjectClass = UObject::StaticClass();
		appRegisterNativeProperty<UNameProperty>(C, TEXT("Tag"), CPP_PROPERTY_OFFSET(Tag), TEXT(""), 0);
		appRegisterNativeProperty<UFloatProperty>(C, TEXT("Scale"), CPP_PROPERTY_OFFSET(Scale), TEXT(""), 0);
		appRegisterNativeProperty<UIntProperty>(C, TEXT("Count"), CPP_PROPERTY_OFFSET(Count), TEXT(""), 0);
	}
};
IMPLEMENT_CLASS(UPkgBenchThing)

namespace
{
	FBenchTarget LoadTarget("PackageLoad", 4.0);
	FBenchTarget SaveTarget("PackageSave", 0);

	FFileManagerWindows GBenchFiles;

	struct FBenchFolder
	{
		std::string Path;
		FBenchFolder()
		{
			char Pattern[] = "/tmp/gh3benchXXXXXX";
			Path = mkdtemp(Pattern);
		}
		~FBenchFolder()
		{
			std::error_code Ignored;
			std::filesystem::remove_all(Path, Ignored);
		}
	};

	FString Wide(const std::string& S)
	{
		std::u16string Out;
		for (unsigned char C : S) Out += static_cast<char16_t>(C);
		return FString(Out.c_str());
	}

	void StartOnce()
	{
		static bool Started = false;
		if (Started) return;
		Started = true;
		// Objects come from the game's allocator, as they do in the game; blocks
		// the C library gave before are still freed through it.
		FMallocWindows* Pooled = new FMallocWindows();
		Pooled->Init();
		GMalloc = Pooled;
		appInitCRCTable();
		if (!FName::GetInitialized()) FName::StaticInit();
		if (!UObject::IsObjectSystemReady()) UObject::StaticInit();
		UPkgBenchThing::StaticClass();
		GFileManager = &GBenchFiles;
	}

	// A package of Count objects, each naming the one before and carrying a
	// name of a few hundred different ones.
	UPackage* MakePackage(INT Count)
	{
		TCHAR Name[64];
		appSnprintf(Name, 64, TEXT("PkgBench%i"), Count);
		UPackage* Package = UObject::CreatePackage(nullptr, Name);
		UObject* Last = nullptr;
		for (INT i = 0; i < Count; ++i)
		{
			TCHAR N[32];
			appSnprintf(N, 32, TEXT("Thing%i"), i);
			auto* T = static_cast<UPkgBenchThing*>(UObject::ConstructObject(UPkgBenchThing::StaticClass(), Package, FName(N), OF_Public | OF_Standalone));
			T->Count = i * 7 - 3;
			T->Scale = static_cast<FLOAT>(i) * 0.5f;
			appSnprintf(N, 32, TEXT("Tag%i"), i % 300);
			T->Tag = FName(N);
			T->Ref = Last;
			Last = T;
		}
		return Package;
	}

	// Destroys every object of Package, then frees them: no destructor reaches
	// an object already gone.
	void DropObjects(UPackage* Package)
	{
		appResetPackageLoaders(Package);
		TArray<UObject*> Made;
		for (INT i = 0; i < GObjectTable.Num(); ++i)
			if (UObject* O = GObjectTable(i))
				if (O->GetOuter() == Package) Made.AddItem(O);
		for (INT i = Made.Num() - 1; i >= 0; --i) Made(i)->DestroyOnce();
		for (INT i = Made.Num() - 1; i >= 0; --i)
		{
			Made(i)->~UObject();
			appFree(Made(i));
		}
		GLoadedObjects.Empty();
	}

	// One saved file per count, written once and kept for the run.
	struct FSavedPackage
	{
		UPackage* Package = nullptr;
		FString File;
		std::vector<BYTE> Bytes;
	};
	FBenchFolder& Folder()
	{
		static FBenchFolder F;
		return F;
	}
	FSavedPackage& Saved(INT Count)
	{
		static std::map<INT, FSavedPackage> Files;
		FSavedPackage& S = Files[Count];
		if (S.Package) return S;
		StartOnce();
		S.Package = MakePackage(Count);
		S.File = Wide(Folder().Path + "/Bench" + std::to_string(Count) + ".u");
		if (!appSavePackage(S.Package, nullptr, OF_Standalone, *S.File)) std::abort();
		DropObjects(S.Package);
		FArchive* Ar = GFileManager->CreateFileReader(*S.File);
		S.Bytes.resize(static_cast<size_t>(Ar->TotalSize()));
		Ar->Serialize(S.Bytes.data(), static_cast<INT>(S.Bytes.size()));
		delete Ar;
		return S;
	}

	void PackageLoadProject(benchmark::State& State)
	{
		const INT Count = static_cast<INT>(State.range(0));
		FSavedPackage& S = Saved(Count);
		for (auto _ : State)
		{
			ULinkerLoad* Linker = new ULinkerLoad(S.Package, *S.File, 0);
			UObject::BeginLoad();
			Linker->CreateAllExports();
			UObject::EndLoad();
			benchmark::DoNotOptimize(Linker->ExportMap(Count - 1).Object);
			State.PauseTiming();
			if (!Linker->IsReady() || Linker->ExportMap.Num() != Count || !Linker->ExportMap(Count - 1).Object)
				State.SkipWithError("the package did not load");
			delete Linker;
			DropObjects(S.Package);
			State.ResumeTiming();
		}
		State.SetBytesProcessed(State.iterations() * static_cast<int64_t>(S.Bytes.size()));
		State.SetItemsProcessed(State.iterations() * Count);
	}

	// Opens the file and reads it whole into memory.
	void PackageLoadReference(benchmark::State& State)
	{
		const INT Count = static_cast<INT>(State.range(0));
		FSavedPackage& S = Saved(Count);
		std::string Path;
		for (const TCHAR* C = *S.File; *C; ++C) Path += static_cast<char>(*C);
		std::vector<BYTE> Into;
		for (auto _ : State)
		{
			std::FILE* F = std::fopen(Path.c_str(), "rb");
			std::fseek(F, 0, SEEK_END);
			Into.resize(static_cast<size_t>(std::ftell(F)));
			std::fseek(F, 0, SEEK_SET);
			if (std::fread(Into.data(), 1, Into.size(), F) != Into.size()) State.SkipWithError("short read");
			std::fclose(F);
			benchmark::DoNotOptimize(Into.data());
		}
		State.SetBytesProcessed(State.iterations() * static_cast<int64_t>(S.Bytes.size()));
	}

	void PackageSaveProject(benchmark::State& State)
	{
		const INT Count = static_cast<INT>(State.range(0));
		FSavedPackage& S = Saved(Count);
		UPackage* Package = MakePackage(Count);
		const FString File = Wide(Folder().Path + "/Save" + std::to_string(Count) + ".u");
		for (auto _ : State)
			if (!appSavePackage(Package, nullptr, OF_Standalone, *File)) State.SkipWithError("the save failed");
		DropObjects(Package);
		State.SetBytesProcessed(State.iterations() * static_cast<int64_t>(S.Bytes.size()));
		State.SetItemsProcessed(State.iterations() * Count);
	}

	// The same bytes through the same atomic writer.
	void PackageSaveReference(benchmark::State& State)
	{
		const INT Count = static_cast<INT>(State.range(0));
		FSavedPackage& S = Saved(Count);
		const FString File = Wide(Folder().Path + "/Plain" + std::to_string(Count) + ".u");
		for (auto _ : State)
		{
			FArchive* Ar = GFileManager->CreateFileWriter(*File, FILEWRITE_Atomic);
			Ar->Serialize(S.Bytes.data(), static_cast<INT>(S.Bytes.size()));
			if (!Ar->Close()) State.SkipWithError("the write failed");
			delete Ar;
		}
		State.SetBytesProcessed(State.iterations() * static_cast<int64_t>(S.Bytes.size()));
	}

	BENCHMARK(PackageLoadProject)->Name("PackageLoad/project")->Arg(5000)->Arg(20000)->Arg(80000)->Unit(benchmark::kMillisecond);
	BENCHMARK(PackageLoadReference)->Name("PackageLoad/reference")->Arg(5000)->Arg(20000)->Arg(80000)->Unit(benchmark::kMillisecond);
	BENCHMARK(PackageSaveProject)->Name("PackageSave/project")->Arg(5000)->Arg(20000)->Arg(80000)->Unit(benchmark::kMillisecond);
	BENCHMARK(PackageSaveReference)->Name("PackageSave/reference")->Arg(5000)->Arg(20000)->Arg(80000)->Unit(benchmark::kMillisecond);
}
