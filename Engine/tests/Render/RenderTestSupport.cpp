/*
 * Takes objects through their stored form, in memory or by way of a package file, and records the
 * warnings logged meanwhile. Save fills a reference table that the matching load must be given as
 * well. ReloadPackage replaces GFileManager and FWarningCapture replaces GLog, each putting the
 * old value back when done, so nested captures must end in the reverse order of their start.
 */
#include "RenderTestSupport.h"

#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"
#include "core/Object/UnObjectTable.h"
#include "core/Package/UnLinker.h"
#include "core/System/FileManagerLinux.h"

namespace rendertest
{
	UPackage* TestPackage()
	{
		enginetest::StartObjectSystem();
		// Looked up each time: a collection run by another test frees it.
		return UObject::CreatePackage(nullptr, TEXT("RenderTests"));
	}

	UBOOL ReloadPackage(UPackage* Package, const TArray<UObject*>& Objects)
	{
		coretest::TempDir Dir;
		FFileManagerWindows Files;
		FFileManager* SavedFiles = GFileManager;
		GFileManager = &Files;
		const FString File(coretest::Wide(Dir / "Reload.pkg").c_str());
		UBOOL Ready = appSavePackage(Package, nullptr, OF_Standalone, *File);
		if (Ready)
		{
			// Deleted before loading, so that the exports are built from the file. The caller's
			// pointers to these objects dangle from here on.
			for (UObject* Object : Objects) delete Object;
			ULinkerLoad* Linker = new ULinkerLoad(Package, *File, 0);
			Ready = Linker->IsReady();
			if (Ready)
			{
				UObject::BeginLoad();
				Linker->CreateAllExports();
				UObject::EndLoad();
			}
			appResetPackageLoaders(Package);
			GLoadedObjects.Empty();
		}
		GFileManager = SavedFiles;
		return Ready;
	}

	struct FWarningCapture::FDevice : FOutputDevice
	{
		std::vector<std::string>* Lines = nullptr;
		void Serialize(const TCHAR* Text, EName Event) override
		{
			// Other log events are discarded, not passed on to the saved device.
			if (Event == NAME_Warning) Lines->push_back(coretest::Narrow(Text));
		}
	};

	FWarningCapture::FWarningCapture() : Saved(GLog), Device(new FDevice)
	{
		Device->Lines = &Lines;
		GLog = Device;
	}

	FWarningCapture::~FWarningCapture()
	{
		GLog = Saved;
		delete Device;
	}

	INT FWarningCapture::Count(const char* Text) const
	{
		INT N = 0;
		for (const std::string& L : Lines)
			if (L.find(Text) != std::string::npos) ++N;
		return N;
	}

	TArray<BYTE> Save(UObject* Object, FRefTable& Refs)
	{
		TArray<BYTE> Bytes;
		FRefWriter Writer(Bytes, Refs);
		Object->Serialize(Writer);
		return Bytes;
	}
}
