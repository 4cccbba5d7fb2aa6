// The engine's bitmap: a chain of mip levels in one of sixteen formats, an
// optional palette and animation chain, and the render-side record through
// which the device reads sizes, levels and converted texels.
#pragma once

#include "engine/Render/MaterialClasses.h"
#include "engine/Render/DeviceResource.h"
#include "core/Package/UnLinker.h"

class UPalette;
class UTexture;

enum ETextureFormat : BYTE
{
	TEXFMT_P8 = 0,
	TEXFMT_RGBA32Legacy = 1,
	TEXFMT_R5G6B5 = 2,
	TEXFMT_DXT1 = 3,
	TEXFMT_RGB24 = 4,
	TEXFMT_RGBA8 = 5,
	TEXFMT_None = 6,
	TEXFMT_DXT3 = 7,
	TEXFMT_DXT5 = 8,
	TEXFMT_A8 = 9,
	TEXFMT_G16 = 10,
	TEXFMT_RGB24Planar = 11,
	TEXFMT_V8U8 = 12,
	TEXFMT_P4 = 13,
	TEXFMT_P4Aligned = 14,
	TEXFMT_P8Aligned = 15,
	TEXFMT_MAX = 16,
};

// The one size rule: bytes of a level of USize x VSize pixels in Format
// (DXT levels count at least 4 x 4; unknown formats, None and planar give 0).
// Sizes that would not fit 32 bits give -1.
INT appTextureLevelBytes(INT Format, INT USize, INT VSize);
UBOOL appIsDXTFormat(INT Format);
UBOOL appIsPaletteFormat(INT Format);
// Bits needed to write Size - 1 (log2 rounded up; 0 for 0 and 1).
BYTE appCeilLogTwo(INT Size);

enum ETextureFlags : DWORD
{
	TF_AlphaMasked = 0x00000001,
	TF_AlphaBlended = 0x00000002,
	TF_RefreshOnUpdate = 0x00000010,
	TF_TransientPixels = 0x00000020,
	TF_Changed = 0x00000040,
	TF_DeviceOnly = 0x00000200,
	TF_Streamable = 0x00000400,
	TF_HighEndOnly = 0x00000800,
	TF_CPUTexture = 0x00001000,
};

// A byte array whose bytes stay in the package file until asked for.
class FLazyByteArray : public FLazyLoader
{
public:
	TArray<BYTE> Bytes;
	// The byte count the stored form gave (the bytes may still be in the file).
	INT StoredCount = 0;

	FLazyByteArray() = default;
	FLazyByteArray(const FLazyByteArray& Other) : FLazyLoader(), Bytes(Other.Bytes), StoredCount(Other.StoredCount) {}
	FLazyByteArray& operator=(const FLazyByteArray& Other) { Bytes = Other.Bytes; StoredCount = Other.StoredCount; return *this; }
	~FLazyByteArray() override { Detach(); }

	// Reads the bytes from the saved position when they are still in the file.
	void Load() override;
	// Drops bytes that came from a file (they can be read again); others stay.
	void Unload();
	UBOOL IsPendingLoad() const { return SavedAr && SavedPos > 0; }
	void Detach();
	// Levels move as raw bytes inside their array: a reader's record of this
	// loader is dropped before a move and made again after it.
	void Reattach(FArchive* Ar, INT Pos);

	// The stored form: end position, count, bytes. Loading reads the bytes at
	// once while lazy loading is off (or the archive cannot come back for them);
	// Expected, when not negative, is the only count accepted.
	void Serialize(FArchive& Ar, INT Expected);
};

struct FMipmap
{
	void* DataPtr = nullptr;
	INT USize = 0;
	INT VSize = 0;
	BYTE USizeLog2 = 0;
	BYTE VSizeLog2 = 0;
	FLazyByteArray Data;

	FMipmap() = default;
	FMipmap(BYTE InUBits, BYTE InVBits);
	FMipmap(BYTE InUBits, BYTE InVBits, INT ByteCount);
};

// The interface of every texture record the device reads.
struct FDeviceBaseTexture : FDeviceResource
{
	using FDeviceResource::FDeviceResource;
	virtual FDeviceBaseTexture* GetBaseTexture() { return this; }
	virtual struct FStaticCubemap* GetCubemap() { return nullptr; }
	virtual struct FDeviceTexture* GetTexture() { return nullptr; }
	virtual struct FAuxRenderTarget* GetRenderTarget() { return nullptr; }
	virtual struct FStaticVolumeTexture* GetVolumeTexture() { return nullptr; }
	virtual INT GetWidth() = 0;
	virtual INT GetHeight() = 0;
	virtual INT GetFirstMip() = 0;
	virtual INT GetNumMips() = 0;
	virtual BYTE GetFormat() = 0;
	virtual BYTE GetUWrapMode() = 0;
	virtual BYTE GetVWrapMode() = 0;
};

// A 2D texture record.
struct FDeviceTexture : FDeviceBaseTexture
{
	using FDeviceBaseTexture::FDeviceBaseTexture;
	FDeviceTexture* GetTexture() override { return this; }
	virtual void* GetRawMipData(INT Level) = 0;
	// Writes level Level into Dest (Pitch bytes a row) in DestFormat; with
	// ColouredLevels a tint per level instead of texels.
	virtual void GetTextureData(INT Level, void* Dest, INT Pitch, BYTE DestFormat, UBOOL ColouredLevels) = 0;
	virtual UTexture* GetOwner() = 0;
};

// The render-side record of a UTexture.
struct FStaticTexture : FDeviceTexture
{
	UTexture* Owner;
	INT Revision = 1;

	explicit FStaticTexture(UTexture* InOwner);

	// Consumes the owner's changed flag.
	INT GetRevision() override;
	void* GetExternalWord() override;
	QWORD SetExternalRange(QWORD Range) override { return Range; }
	INT GetWidth() override;
	INT GetHeight() override;
	INT GetFirstMip() override;
	INT GetNumMips() override;
	BYTE GetFormat() override;
	BYTE GetUWrapMode() override;
	BYTE GetVWrapMode() override;
	void* GetRawMipData(INT Level) override;
	void GetTextureData(INT Level, void* Dest, INT Pitch, BYTE DestFormat, UBOOL ColouredLevels) override;
	UTexture* GetOwner() override { return Owner; }
};

class UTexture : public UBitmapMaterial
{
	DECLARE_BASE_CLASS(UTexture, UBitmapMaterial, 0x40040, Engine)

	UPalette* Palette;
	FColor AverageColor;
	FColor PeakColor;
	DOUBLE LastUpdateTime;
	// Drawn in this texture's place while the device's high-resolution switch is on.
	UTexture* HighResTexture;
	UTexture* EnvironmentMap;
	BYTE EnvironmentMapType;
	FLOAT ScaleFactor;
	DWORD TextureFlags;
	BYTE LODGroup;
	UTexture* NextFrame;
	UTexture* CurrentFrame;
	BYTE WarmupFrames;
	BYTE WarmupDone;
	FLOAT FrameRateMin;
	FLOAT FrameRateMax;
	FLOAT FrameTimer;
	UTexture* CPUCopy;
	TArray<FMipmap> Mips;
	// Only worth uploading while the device's high-resolution switch is on.
	BYTE bHighResOnly;
	FStaticTexture* DeviceTexture;
	// When set, the levels lie back to back here (level 0 first); the streamer's memory.
	BYTE* StreamData;
	INT SaveCount;
	BYTE DroppedLevels;
	// Written by the render device: the device texture it last drew for this
	// texture (substitute and frame already chosen) and the device's cache stamp
	// then. Opaque here; trusted only while the stamp matches.
	void* CachedMaterialTexture;
	INT CachedMaterialStamp;

	explicit UTexture(EInternal X);
	~UTexture() override;
	void StaticConstructor();

	// UObject.
	void PostLoad() override;
	void Destroy() override;
	void Serialize(FArchive& Ar) override;

	// UMaterial.
	UBitmapMaterial* GetSimpleBitmap(FSimpleBitmapFlags& Flags) override;
	void CollectFlaggedTextures(TArray<UTexture*>& Textures) override;
	void CollectMaterials(TArray<UMaterial*>& Materials) override;

	// UBitmapMaterial.
	// A raised changed flag (set by anyone, the record takes it down with its
	// revision) sends the device to the record again.
	FDeviceBaseTexture* GetRenderInterface() override
	{
		if (DeviceTexture && (TextureFlags & TF_Changed)) DeviceTexture->ForgetDeviceCopy();
		return DeviceTexture;
	}
	UBitmapMaterial* Get(DOUBLE Time, UViewport* Viewport, INT Extra) override;
	UBOOL IsAnimated() override { return NextFrame != nullptr; }

	// Bytes of all levels by the size rule.
	virtual INT GetDataSize();
	virtual BYTE* GetStreamData() { return StreamData; }
	virtual void SetStreamData(BYTE* Data, INT Ignored) { (void)Ignored; StreamData = Data; }
	virtual void UploadAndRelease(FRenderInterface* RI);
	virtual void Uncache(FRenderInterface* RI);
	virtual INT UpdateRegion(FRenderInterface* RI, INT A, INT B);
	// Bit value 2 of the flags zeroes every level.
	virtual void ClearPixels(DWORD Flags);
	// One zeroed level of Width x Height in the current format.
	virtual void Init(INT Width, INT Height);
	virtual void TickAnimation(FLOAT Seconds);
	virtual void AdvanceFrame();
	virtual void SubclassHookA(INT A, INT B, INT C) { (void)A; (void)B; (void)C; }
	virtual void SubclassHookB(INT A, INT B, INT C) { (void)A; (void)B; (void)C; }
	virtual void Update(DOUBLE Time);
	virtual void Warmup();

	// Removes top levels until DroppedLevels reaches Target; the number removed.
	INT DropTopLevels(INT Target);
	// Releases the CPU copy of every level.
	void ReleaseLevels();
	// Clears the streaming mark when the texture may not be streamed.
	void ApplyStreamingRules();
	// The first level the device should use (the client's bias for the group).
	INT GetFirstMip();
	// Converts or copies level Level into Dest; see FDeviceTexture.
	void GetTextureData(INT Level, void* Dest, INT Pitch, BYTE DestFormat, UBOOL ColouredLevels);
	// The colour of texel (X, Y) of the first level, for code that samples a
	// texture outside the device. False for a texel outside the texture, one
	// whose bytes are not all there or a format read only by the device.
	UBOOL GetTexel(INT X, INT Y, FColor& Out);

	// Back to plain 32-bit colour (palette, grey and block formats), the chain
	// rebuilt when there was one. 1 also for a texture already uncompressed; 0
	// for other formats and for a block level that is missing or short of its
	// blocks, the texture then unchanged.
	UBOOL Decompress(INT Ignored = 0);
	// The average colour of level 0 and, for palette and 32-bit textures, the
	// levels below it: with FullChain down to the level whose smaller side is
	// 2 texels, with Downsample each one filled by averaging 2 x 2 texels.
	void CreateMips(UBOOL FullChain, UBOOL Downsample);
	// Compresses a 32-bit or 8-bit palette texture to TEXFMT_DXT1, DXT3 or DXT5,
	// with its chain when MakeMips is set; OptionWords (nine words, or none)
	// go to the block encoder. 0, the texture unchanged, for another target or
	// source format, a first level short of its bytes, or while another
	// compression runs.
	UBOOL Compress(INT Target, UBOOL MakeMips, const INT* OptionWords = nullptr);

private:
	// Where level Level's bytes lie (streamed data or the loaded level) and how many there are.
	const BYTE* LevelSource(INT Level, INT& OutBytes);
};
