// Fuzz entry over the package reader: each input is a package file read from
// memory, every export created and preloaded, then everything dropped again.
// PackageFuzzWriteSeeds writes the seed packages with the package writer.
#include "core/Core.h"
#include "core/Object/UnObjectTable.h"
#include "core/Package/UnLinker.h"
#include "core/System/FileManagerLinux.h"
#include "core/Object/UnNativeRegistration.h"
#include "PackageFuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <string>

class UPkgFuzzThing : public UObject
{
	DECLARE_CLASS(UPkgFuzzThing, UObject, 0, PkgFuzz)
	INT Count;
	INT Trio[3];
	FName Tag;
	FString Title;
	UObject* Ref;
	TArray<INT> Numbers;
	TArray<UObject*> Links;

	void StaticConstructor()
	{
		UClass* C = GetClass();
		UArrayProperty* L = appRegisterNativeProperty<UArrayProperty>(C, TEXT("Links"), CPP_PROPERTY_OFFSET(Links), TEXT(""), 0);
		appRegisterNativeProperty<UObjectProperty>(L, TEXT("Link"), 0, TEXT(""), 0)->ObjectClass = UObject::StaticClass();
		UArrayProperty* A = appRegisterNativeProperty<UArrayProperty>(C, TEXT("Numbers"), CPP_PROPERTY_OFFSET(Numbers), TEXT(""), 0);
		appRegisterNativeProperty<UIntProperty>(A, TEXT("Number"), 0, TEXT(""), 0);
		appRegisterNativeProperty<UObjectProperty>(C, TEXT("Ref"), CPP_PROPERTY_OFFSET(Ref), TEXT(""), 0)->ObjectClass = UObject::StaticClass();
		appRegisterNativeProperty<UStrProperty>(C, TEXT("Title"), CPP_PROPERTY_OFFSET(Title), TEXT(""), 0);
		appRegisterNativeProperty<UNameProperty>(C, TEXT("Tag"), CPP_PROPERTY_OFFSET(Tag), TEXT(""), 0);
		appRegisterNativeProperty<UIntProperty>(C, TEXT("Trio"), CPP_PROPERTY_OFFSET(Trio), TEXT(""), 0)->ElementCount = 3;
		appRegisterNativeProperty<UIntProperty>(C, TEXT("Count"), CPP_PROPERTY_OFFSET(Count), TEXT(""), 0);
	}
};
IMPLEMENT_CLASS(UPkgFuzzThing)

namespace
{
	UPackage* GFuzzPackage = nullptr;

	void StartOnce()
	{
		if (GFuzzPackage) return;
		appFuzzStartObjectSystem();
		UPkgFuzzThing::StaticClass();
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
			UObject* Far = UObject::ConstructObject(UPkgFuzzThing::StaticClass(), Other, FName(TEXT("FarThing")), OF_Public | OF_Standalone);
			TArray<UObject*> Things;
			for (INT i = 0; i <= Seed * 2; ++i)
			{
				TCHAR N[32];
				appSnprintf(N, 32, TEXT("Thing%i"), i);
				auto* T = static_cast<UPkgFuzzThing*>(UObject::ConstructObject(UPkgFuzzThing::StaticClass(), Package, FName(N), OF_Public | OF_Standalone));
				T->Count = i * 1000 - 3;
				T->Trio[i % 3] = i + 1;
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
