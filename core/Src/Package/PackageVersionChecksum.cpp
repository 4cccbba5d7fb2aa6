#include "core/Package/PackageVersionChecksum.h"

#include "core/Base/Hashes.h"
#include "core/Base/Strings.h"
#include "core/Object/CoreClasses.h"
#include "core/Package/PackageFiles.h"
#include "core/Package/UnLinker.h"

#include <vector>

namespace
{
	void AppendVersion(FString& Text, const ULinkerLoad& Linker)
	{
		Text += FString::Printf(TEXT("%s%d"), *Linker.Filename, static_cast<INT>(Linker.Summary.FileVersion & 0xFFFF));
	}

	// The package an import lives in: the top of its outer chain. The chains
	// were checked to end inside the table when the linker was made.
	INT TopOfImport(const ULinker& Linker, INT i)
	{
		for (INT Guard = 0; Guard <= Linker.ImportMap.Num(); ++Guard)
		{
			const INT Outer = Linker.ImportMap(i).PackageIndex;
			if (Outer >= 0 || !Linker.ImportMap.IsValidIndex(-Outer - 1)) break;
			i = -Outer - 1;
		}
		return i;
	}
}

DWORD appPackageVersionChecksum(const TCHAR* PackageFile)
{
	ULinkerLoad* Linker = appLoadPackageFile(nullptr, PackageFile, LOAD_None);
	if (!Linker) return 0;
	FString Text;
	AppendVersion(Text, *Linker);
	for (INT i = 0; i < Linker->ImportMap.Num(); ++i)
	{
		const FName Package = Linker->ImportMap(TopOfImport(*Linker, i)).ObjectName;
		// A native package without a file is part of the program, not of the data.
		TCHAR Found[1024];
		if (!appFindPackageFile(*Package, nullptr, Found, 1024)) continue;
		if (ULinkerLoad* Imported = appLoadPackageFile(nullptr, *Package, LOAD_None))
			AppendVersion(Text, *Imported);
	}
	std::vector<BYTE> Bytes;
	Bytes.reserve(static_cast<size_t>(Text.Len()));
	for (INT i = 0; i < Text.Len(); ++i) Bytes.push_back(static_cast<BYTE>((*Text)[i] & 0xFF));
	return appCrc32Reflected(Bytes.data(), static_cast<INT>(Bytes.size()));
}
