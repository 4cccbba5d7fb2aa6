// Package save and load of 5,000 to 100,000 small objects of ten properties of
// mixed kinds, each beside the plain file work of the same bytes: a save beside
// writing its bytes through the same atomic writer (a new file, synced, renamed
// into place); a load beside streaming the file through a 64 KB buffer. Each
// load runs in a fresh process (this program started again as a child), so
// that no name or object of the package exists before it, as in a game that
// starts, over a prefaulted heap; the child streams the file in the same
// process, in turn with the load, every value of every object is checked, and
// the rounds are paired:
// the ratio printed last is the median of the per-round ratios.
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

// Four of the ten properties, and the rest below.

class UPkgBenchThing : public UObject
{
	DECLARE_CLASS(UPkgBenchThing, UObject, 0, PkgBench)
	INT Count;
	FLOAT Scale;
	FName Tag;
	UObject* Ref;
	BYTE Kind;
	DWORD bLit;
	FString Label;
	INT Weight;
	FLOAT Speed;
	FName Group;

	void StaticConstructor()
	{
		UClass* C = GetClass();
		appRegisterNativeProperty<UNameProperty>(C, TEXT("Group"), CPP_PROPERTY_OFFSET(Group), TEXT(""), 0);
		appRegisterNativeProperty<UFloatProperty>(C, TEXT("Speed"), CPP_PROPERTY_OFFSET(Speed), TEXT(""), 0);
		appRegisterNativeProperty<UIntProperty>(C, TEXT("Weight"), CPP_PROPERTY_OFFSET(Weight), TEXT(""), 0);
		appRegisterNativeProperty<UStrProperty>(C, TEXT("Label"), CPP_PROPERTY_OFFSET(Label), TEXT(""), 0);
		appRegisterNativeProperty<UBoolProperty>(C, TEXT("bLit"), CPP_PROPERTY_OFFSET(bLit), TEXT(""), 0);
		appRegisterNativeProperty<UByteProperty>(C, TEXT("Kind"), CPP_PROPERTY_OFFSET(Kind), TEXT(""), 0);
		appRegisterNativeProperty<UObjectProperty>(C, TEXT("Ref"), CPP_PROPERTY_OFFSET(Ref), TEXT(""), 0)->ObjectClass = UObject::StaticClass();
		appRegisterNativeProperty<UNameProperty>(C, TEXT("Tag"), CPP_PROPERTY_OFFSET(Tag), TEXT(""), 0);
		appRegisterNativeProperty<UFloatProperty>(C, TEXT("Scale"), CPP_PROPERTY_OFFSET(Scale), TEXT(""), 0);
		appRegisterNativeProperty<UIntProperty>(C, TEXT("Count"), CPP_PROPERTY_OFFSET(Count), TEXT(""), 0);
	}
};
IMPLEMENT_CLASS(UPkgBenchThing)

namespace
{
	FBenchTarget LoadTarget("PackageLoad", 8.0);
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

	// Starts the object system once; with PrefaultBytes, over a heap of
	// that many bytes faulted in first, before anything is made in it.
	void StartOnce(SIZE_T PrefaultBytes = 0)
	{
		static bool Started = false;
		if (Started) return;
		Started = true;
		// Objects come from the game's allocator, as they do in the game; blocks
		// the C library gave before are still freed through it.
		FMallocWindows* Pooled = new FMallocWindows();
		Pooled->Init();
		if (PrefaultBytes) Pooled->Prefault(PrefaultBytes);
		GMalloc = Pooled;
		appInitCRCTable();
		if (!FName::GetInitialized()) FName::StaticInit();
		if (!UObject::IsObjectSystemReady()) UObject::StaticInit();
		UPkgBenchThing::StaticClass();
		GFileManager = &GBenchFiles;
	}

	// Object i's values: each names the one before, and carries names of a few
	// hundred different ones and a short text of its own.
	struct FThingValues
	{
		INT Count, Weight;
		FLOAT Scale, Speed;
		TCHAR Tag[32], Group[32], Label[32];
		BYTE Kind;
		DWORD bLit;
		explicit FThingValues(INT i)
		{
			Count = i * 7 - 3;
			Weight = i ^ 0x5A5A;
			Scale = static_cast<FLOAT>(i) * 0.5f + 0.25f;
			Speed = 1.0f / static_cast<FLOAT>(i + 1);
			appSnprintf(Tag, 32, TEXT("Tag%i"), i % 300);
			appSnprintf(Group, 32, TEXT("Group%i"), i % 37);
			appSnprintf(Label, 32, TEXT("Label %i"), i);
			Kind = static_cast<BYTE>(1 + i % 250);
			bLit = 1;
		}
	};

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
			const FThingValues V(i);
			T->Count = V.Count;
			T->Scale = V.Scale;
			T->Tag = FName(V.Tag);
			T->Ref = Last;
			T->Kind = V.Kind;
			T->bLit = V.bLit;
			T->Label = V.Label;
			T->Weight = V.Weight;
			T->Speed = V.Speed;
			T->Group = FName(V.Group);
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

	// Whether every object of a loaded package holds the values it was saved with.
	bool CheckLoaded(ULinkerLoad* Linker, INT Count)
	{
		if (!Linker->IsReady() || Linker->ExportMap.Num() != Count) return false;
		UObject* Last = nullptr;
		for (INT i = 0; i < Count; ++i)
		{
			UPkgBenchThing* T = Cast<UPkgBenchThing>(Linker->ExportMap(i).Object);
			if (!T) return false;
			const FThingValues V(i);
			if (T->Count != V.Count || T->Weight != V.Weight || T->Scale != V.Scale || T->Speed != V.Speed || T->Kind != V.Kind ||
				(T->bLit & 1) != V.bLit || T->Ref != Last || T->Tag != FName(V.Tag) || T->Group != FName(V.Group) ||
				appStrcmp(*T->Label, V.Label) != 0)
				return false;
			Last = T;
		}
		return true;
	}

	// The child's side of a load round: a fresh object system, then the file
	// streamed through a 64 KB buffer and the package loaded, in the given
	// order; prints both thread CPU times in nanoseconds, then the load's
	// share of the kernel (the pages a fresh heap is given, mostly).
	int PackageLoadChild(int argc, char** argv)
	{
		if (argc < 4) return 2;
		const std::string Path = argv[1];
		const INT Count = std::atoi(argv[2]);
		const bool LoadFirst = argv[3][0] == '1';
		// The child works in the package's folder, as a game works in the
		// folder of its packages: the look-ups of the package's imports list
		// that folder, not whichever the benchmark was started in.
		const size_t Cut = Path.rfind('/');
		if (Cut != std::string::npos && Cut > 0 && chdir(Path.substr(0, Cut).c_str()) != 0) return 5;
		// The heap is prefaulted, as a game can have it: what is measured is the
		// load, not the system giving a fresh process its pages. A load takes
		// about 300 bytes of heap an object; a 0 after the order leaves the
		// heap cold (for profiling the first touches).
		StartOnce(argc < 5 || argv[4][0] != '0' ? SIZE_T(Count) * 512 + (SIZE_T(8) << 20) : 0);
		std::vector<BYTE> Chunk(65536, 1);
		// The file's size, taken before either side runs: the stream must
		// read every byte the load reads from, or it would be the lighter work.
		std::error_code SizeError;
		const std::uintmax_t FileBytes = std::filesystem::file_size(Path, SizeError);
		if (SizeError) return 3;
		size_t Streamed = 0;
		auto Stream = [&] {
			std::FILE* F = std::fopen(Path.c_str(), "rb");
			if (!F) return false;
			size_t Got;
			QWORD Sum = 0;
			while ((Got = std::fread(Chunk.data(), 1, Chunk.size(), F)) > 0)
			{
				Sum += Chunk[Got - 1];
				Streamed += Got;
			}
			std::fclose(F);
			benchmark::DoNotOptimize(Sum);
			return true;
		};
		ULinkerLoad* Linker = nullptr;
		auto Load = [&] {
			UPackage* Package = UObject::CreatePackage(nullptr, *Wide("PkgBench" + std::to_string(Count)));
			Linker = new ULinkerLoad(Package, *Wide(Path), 0);
			UObject::BeginLoad();
			Linker->CreateAllExports();
			UObject::EndLoad();
		};
		double StreamNs = 0, LoadNs = 0, LoadKernelNs = 0;
		for (int Side = 0; Side < 2; ++Side)
		{
			const bool Loading = (Side == 0) == LoadFirst;
			const double Start = BenchThreadNs(), KernelStart = BenchThreadKernelNs();
			if (Loading) Load();
			else if (!Stream()) return 3;
			(Loading ? LoadNs : StreamNs) = BenchThreadNs() - Start;
			if (Loading) LoadKernelNs = BenchThreadKernelNs() - KernelStart;
		}
		if (!CheckLoaded(Linker, Count)) return 4;
		if (Streamed != FileBytes)
		{
			std::fprintf(stderr, "the stream read %zu of the file's %ju bytes: the reference did less work than the load\n", Streamed, FileBytes);
			return 6;
		}
		std::printf("%.0f %.0f %.0f\n", LoadNs, StreamNs, LoadKernelNs);
		std::fflush(stdout);
		// The process ends here: nothing of it needs tearing down.
		std::_Exit(0);
	}
	FBenchChild LoadChild("PackageLoad", &PackageLoadChild);

	// Writes the package of argv[2] objects to the file argv[1], for loading it
	// under a profiler as the child "PackageLoad" would.
	int PackageWriteChild(int argc, char** argv)
	{
		if (argc < 3) return 2;
		StartOnce();
		const INT Count = std::atoi(argv[2]);
		UPackage* Package = MakePackage(Count);
		if (!appSavePackage(Package, nullptr, OF_Standalone, *Wide(argv[1]))) return 3;
		std::printf("0 0\n");
		std::fflush(stdout);
		std::_Exit(0);
	}
	FBenchChild WriteChild("PackageWrite", &PackageWriteChild);

	// Rounds of fresh-process loads of the package of range(0) objects.
	void PackageLoadPaired(benchmark::State& State)
	{
		const INT Count = static_cast<INT>(State.range(0));
		const INT Rounds = static_cast<INT>(State.range(1));
		FSavedPackage& S = Saved(Count);
		std::string Path;
		for (const TCHAR* C = *S.File; *C; ++C) Path += static_cast<char>(*C);
		std::vector<double> Load, Stream, Kernel;
		for (auto _ : State)
			for (INT Round = 0; Round < Rounds; ++Round)
			{
				double L = 0, R = 0, K = 0;
				const char* Args[] = { Path.c_str(), nullptr, Round % 2 ? "0" : "1" };
				const std::string CountText = std::to_string(Count);
				Args[1] = CountText.c_str();
				if (!RunBenchChild("PackageLoad", 3, Args, L, R, &K))
				{
					State.SkipWithError("the child's load failed, a value differed or its stream read less than the whole file (see its message)");
					return;
				}
				Load.push_back(L / Count);
				Stream.push_back(R / Count);
				Kernel.push_back(K / Count);
			}
		const FPairedResult Result = SummarisePairs(Load, Stream);
		// The kernel's share of the load. The system splits a thread's time
		// between it and the program by the timer's ticks, which a load of a
		// few milliseconds spans a few times or not at all: one round's
		// split is all or nothing, the sum over the rounds is the estimate.
		double KernelSum = 0, LoadSum = 0;
		for (size_t i = 0; i < Kernel.size(); ++i)
		{
			KernelSum += Kernel[i];
			LoadSum += Load[i];
		}
		char Extra[160];
		std::snprintf(Extra, sizeof(Extra), "(ns per object; the kernel's share of the load, tick-sampled over all rounds, %.0f%%; the stream's ns per byte %.2f)",
			LoadSum > 0 ? 100.0 * KernelSum / LoadSum : 0.0, Result.ReferenceNs * Count / static_cast<double>(S.Bytes.size()));
		RecordPaired("PackageLoad/" + std::to_string(Count), Result, Extra);
		State.counters["ratio"] = Result.Ratio;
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

	// Finding exports by class and name in a large package's reader, as an
	// import from another package is found (every export once, in a spread
	// order); the time per look-up.
	void PackageFindExport(benchmark::State& State)
	{
		const INT Count = static_cast<INT>(State.range(0));
		FSavedPackage& S = Saved(Count);
		UPackage* Package = UObject::CreatePackage(nullptr, *Wide("PkgFind" + std::to_string(Count)));
		ULinkerLoad* Linker = new ULinkerLoad(Package, *S.File, LOAD_NoVerify);
		if (!Linker->IsReady())
		{
			State.SkipWithError("the package was refused");
			return;
		}
		const FName ClassName = UPkgBenchThing::StaticClass()->GetFName();
		const FName ClassPackage = UPkgBenchThing::StaticClass()->GetOuter()->GetFName();
		std::vector<FName> Names;
		for (INT i = 0; i < Count; ++i) Names.push_back(Linker->ExportMap((i * 7919) % Count).ObjectName);
		INT Found = 0;
		for (auto _ : State)
			for (const FName N : Names) Found += Linker->FindExport(ClassName, ClassPackage, N) != INDEX_NONE;
		if (Found != static_cast<INT>(State.iterations()) * Count) State.SkipWithError("an export was not found");
		State.SetItemsProcessed(State.iterations() * Count);
		delete Linker;
	}

	BENCHMARK(PackageFindExport)->Arg(5000)->Arg(80000)->Unit(benchmark::kMicrosecond);
	BENCHMARK(PackageLoadPaired)->Name("PackageLoadFresh")->Args({ 5000, 11 })->Args({ 20000, 9 })->Args({ 80000, 9 })->Args({ 100000, 7 })->Iterations(1)->Unit(benchmark::kMillisecond);
	BENCHMARK(PackageSaveProject)->Name("PackageSave/project")->Arg(5000)->Arg(20000)->Arg(80000)->Unit(benchmark::kMillisecond);
	BENCHMARK(PackageSaveReference)->Name("PackageSave/reference")->Arg(5000)->Arg(20000)->Arg(80000)->Unit(benchmark::kMillisecond);
}
