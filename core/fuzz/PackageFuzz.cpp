// Fuzz entry over the package reader: each input is a package file read from
// memory, every export created and preloaded, then everything dropped again.
// PackageFuzzWriteSeeds writes the seed packages with the package writer.
#include "core/Core.h"
#include "core/Object/UnObjectTable.h"
#include "core/Package/UnLinker.h"
#include "core/System/FileManagerLinux.h"
#include "PackageFuzzSupport.h"
#include "../tests/Package/PackageFixture.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace
{
	UPackage* GFuzzPackage = nullptr;

	void StartOnce()
	{
		if (GFuzzPackage) return;
		appFuzzStartObjectSystem();
		UPkgTestThing::StaticClass();
		UTextBuffer::StaticClass();
		GFuzzPackage = UObject::CreatePackage(nullptr, TEXT("PkgFuzzTarget"));
		GFuzzPackage->AddToRootSet();
	}
}

// Inputs that read as packages and exports created from them, for the replay driver.
long GPackageFuzzReadable = 0;
long GPackageFuzzExports = 0;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	StartOnce();
	if (appReadPackageInMemory(GFuzzPackage, TEXT("Fuzz.u"), Data, Size, [](ULinkerLoad&, TArray<UObject*>& Made) { GPackageFuzzExports += Made.Num(); }))
		++GPackageFuzzReadable;
	return 0;
}

// Writes a few packages made by the package writer into Folder (ends in '/').
int PackageFuzzWriteSeeds(const char* Folder)
{
	StartOnce();
	return appWriteSeedFiles([Folder]
	{
		int Written = 0;
		for (INT Seed = 0; Seed < 3; ++Seed)
		{
			TCHAR Name[64];
			appSnprintf(Name, 64, TEXT("PkgFuzzSeed%i"), Seed);
			UPackage* Package = UObject::CreatePackage(nullptr, Name);
			UPackage* Other = UObject::CreatePackage(nullptr, TEXT("PkgFuzzOther"));
			UObject* Far = coretest::MakeThing(Other, TEXT("FarThing"));
			TArray<UObject*> Things;
			for (INT i = 0; i <= Seed * 2; ++i)
			{
				TCHAR N[32];
				appSnprintf(N, 32, TEXT("Thing%i"), i);
				UPkgTestThing* T = coretest::MakeThing(Package, N);
				T->Count = i * 1000 - 3;
				T->Trio[i % 3] = i + 1;
				T->Scale = static_cast<FLOAT>(i) - 0.5f;
				T->Mode = static_cast<BYTE>(i * 40);
				T->Bits = i % 2;
				T->Far = Far;
				T->Where.X = i - 7;
				T->Where.Label = TEXT("in a struct");
				T->Tag = FName(N);
				T->Title = TEXT("seed text");
				T->Ref = Things.Num() ? Things.Last() : Far;
				for (INT k = 0; k < 5 + i; ++k) T->Numbers.AddItem(k * k);
				T->Links.AddItem(Far);
				T->Links.AddItem(T);
				Things.AddItem(T);
			}
			if (Seed == 2)
			{
				auto* Text = static_cast<UTextBuffer*>(UObject::ConstructObject(UTextBuffer::StaticClass(), Package, FName(TEXT("Notes")), OF_Public | OF_Standalone));
				Text->SetText(TEXT("Some notes in a text buffer"));
				Things.AddItem(Text);
			}
			const std::string Path = std::string(Folder) + "seed" + std::to_string(Seed) + ".u";
			FString WidePath;
			for (char C : Path) WidePath += static_cast<TCHAR>(static_cast<unsigned char>(C));
			if (appSavePackage(Package, nullptr, OF_Standalone, *WidePath)) ++Written;
			for (INT i = Things.Num() - 1; i >= 0; --i) delete Things(i);
			delete Far;
		}
		return Written;
	});
}
