// Readers of BMP, PCX, TGA and DDS files that fill a texture's first level
// (or a DDS file's stored chain) in the format the file's header names, and
// the import that makes a texture, its shared palette and its frame links.
#pragma once

#include "core/Base/CoreTypes.h"
#include "core/Base/Names.h"
#include "core/Package/UnFactory.h"

class FOutputDevice;
class UObject;
class UClass;
class UPalette;
class UTexture;

class FImageReader
{
public:
	FImageReader(const BYTE* InData, INT InSize) : FileData(InData), FileSize(InSize < 0 ? 0 : InSize) {}
	virtual ~FImageReader() = default;

	// Writes the image into the texture; only after ValidateHeader passed.
	virtual void Fill(UTexture* Texture, INT Ignored) = 0;
	// Whether this reader can decode the file, every size and offset the
	// header declares checked against the file; problems go to Warn.
	virtual UBOOL ValidateHeader(FOutputDevice* Warn) = 0;
	virtual UBOOL HasPalette() { return 0; }
	// Fills Palette; whether it carries alpha.
	virtual UBOOL FillPalette(UPalette* Palette) { (void)Palette; return 0; }
	virtual UBOOL IsVolume() { return 0; }

	const BYTE* FileData;
	INT FileSize;
	BYTE TextureFormat = 0;
	INT ImageWidth = 0;
	INT ImageHeight = 0;
	UBOOL KeepTexture = 0;
	const BYTE* Header = nullptr;
};

// The first of the BMP, PCX, TGA and DDS readers whose header check passes,
// or none; the caller deletes it.
FImageReader* appSelectImageReader(const BYTE* Data, INT Size, FOutputDevice* Warn);

// Makes a texture named Name in Outer from an image file's bytes: a volume
// texture for a DDS volume, else an object of Class (a texture class); a
// palette image's palette shared with an identical one of Outer; frames
// named _A00 to _A99 linked to their neighbours. None, with the reason on
// Warn, for a file no reader takes or a format nothing can draw.
UTexture* appImportTexture(UClass* Class, UObject* Outer, FName Name, DWORD Flags, const BYTE* Data, INT Size,
	FOutputDevice* Warn);

// The import routine's factory of textures from image files.
class UTextureFactory : public UFactory
{
	DECLARE_CLASS(UTextureFactory, UFactory, 0, Engine)

	void StaticConstructor();
	UObject* FactoryCreateBinary(UClass* Class, UObject* InOuter, FName InName, DWORD InFlags, UObject* Context,
		const TCHAR* Type, const BYTE*& Buffer, const BYTE* BufferEnd, FUserFeedback* Warn) override;
	// Refills an existing texture from an image file (its palette untouched);
	// 0 when the file cannot be read or its format nothing can draw.
	static UBOOL FillUTexture(UTexture* Texture, INT Ignored, const TCHAR* Filename, FOutputDevice* Warn);
};
