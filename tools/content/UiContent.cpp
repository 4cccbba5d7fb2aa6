// The UI content: the menus' own packages, the bitmap font they name (with
// the sharper variants wide windows use) and their two textures, written
// under Data/Tarsk/DataPC/ beside the packages of the text content.
#include "ContentTool.h"

#include "menus/MenuPackageWriter.h"

#include "ui/PixmapFontBuilder.h"

#include "core/Base/Archive.h"
#include "core/Base/CoreGlobals.h"
#include "core/System/FileManager.h"

#include <string>

namespace
{
	bool WriteBytes(const FString& Path, const std::string& Bytes, FString& Error)
	{
		FArchive* Ar = GFileManager->CreateFileWriter(*Path, FILEWRITE_Atomic, GNull);
		if (!Ar)
		{
			Error = FString::Printf(TEXT("%s could not be opened for writing"), *Path);
			return false;
		}
		Ar->Serialize(const_cast<char*>(Bytes.data()), static_cast<INT>(Bytes.size()));
		const UBOOL Written = Ar->Close() && !Ar->IsError();
		delete Ar;
		if (!Written) Error = FString::Printf(TEXT("%s could not be written"), *Path);
		return Written;
	}

	FString Wide(const std::string& Text)
	{
		FString Out;
		for (char C : Text) Out += FString::Chr(static_cast<TCHAR>(static_cast<unsigned char>(C)));
		return Out;
	}
}

bool WriteUiContent(const FString& GameDir, FString& Error)
{
	const FString Folder = GameDir + TEXT("/Data/Tarsk/DataPC");
	for (const FString& Sub : {Folder + TEXT("/Fonts"), Folder + TEXT("/Textures")})
		if (!GFileManager->MakeDirectory(*Sub, 1))
		{
			Error = FString::Printf(TEXT("%s could not be made"), *Sub);
			return false;
		}
	// The menus' font and the two variants that stand in for it in wider windows.
	const struct { const char* Name; int Scale; } Fonts[] = {
		{"Halden Regular 20", 2}, {"Halden Regular 32", 3}, {"Halden Regular 48", 5},
	};
	for (const auto& F : Fonts)
	{
		const tarsk::BuiltFont Font = tarsk::BuildPixmapFont(F.Name, F.Scale);
		const FString Base = Folder + TEXT("/Fonts/") + Wide(F.Name);
		if (!WriteBytes(Base + TEXT(".mft"), Font.fontFile, Error)) return false;
		for (size_t i = 0; i < Font.pageFiles.size(); ++i)
			if (!WriteBytes(Base + FString::Printf(TEXT(" %i.tga"), static_cast<INT>(i)), Font.pageFiles[i], Error)) return false;
	}
	for (const std::string& Name : appMenuPackageNames())
		if (!WriteBytes(Folder + TEXT("/") + Wide(Name) + TEXT(".mgm"), appMenuPackageXml(Name), Error)) return false;
	for (const auto& [File, Bytes] : appMenuCheckBoxTextures())
		if (!WriteBytes(Folder + TEXT("/") + Wide(File), Bytes, Error)) return false;
	// White, so that each image's colour tints it; the button's frame is darker.
	return WriteBytes(Folder + TEXT("/Textures/Panel.tga"), tarsk::BuildFramedTga(8, 8, 0xFFFFFFFFu, 0xFFFFFFFFu), Error)
		&& WriteBytes(Folder + TEXT("/Textures/Button.tga"), tarsk::BuildFramedTga(8, 8, 0xFFFFFFFFu, 0xFF9098A8u), Error);
}
