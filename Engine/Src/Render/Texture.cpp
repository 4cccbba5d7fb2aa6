/*
 * Implements the texture object: its stored levels, its frame animation, and the texels it hands
 * to the device. Levels are loaded from the package on demand and may be unloaded again after a
 * copy, so code that reads pixels goes through LevelSource or loads the level first.
 * FStaticTexture is the device's view of a texture and reads its owner's fields directly.
 * TF_Changed is how an altered texture tells the device to fetch it again, and TF_TransientPixels
 * marks pixels made at run time that are not stored.
 */
#include "engine/Render/Texture.h"
#include "core/Base/SafeArith.h"
#include "engine/Render/Palette.h"
#include "engine/Render/RenderGlobals.h"
#include "engine/Render/RenderInterface.h"

#include "engine/Session/UnEngine.h"
#include "core/Base/CharFunctions.h"
#include "core/Base/CompactIndex.h"
#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"
#include "core/Package/StaticClassRegistry.h"
#include "RenderProperties.h"

#include <cstring>

IMPLEMENT_CLASS(UTexture)

namespace
{
	const UBOOL InstalledTexture = appInstallStaticClassAccessor(TEXT("UTexture"), &UTexture::StaticClass);

	// Levels whose dimensions go past this are refused as damaged.
	enum { MAX_LEVEL_SIZE = 1 << 15 };
	// The most bytes the levels of a texture whose pixels are made at run time take together.
	const SQWORD MAX_TRANSIENT_BYTES = SQWORD(1) << 26;

	// Bytes a level must hold for every reader of it (conversions, device copies).
	INT RequiredLevelBytes(INT Format, INT USize, INT VSize)
	{
		if (Format == TEXFMT_RGB24Planar)
		{
			// Three bytes a pixel, multiplied in 64 bits. A size past the INT range gives -1,
			// which Serialize refuses as damaged.
			const SQWORD Bytes = 3 * static_cast<SQWORD>(USize) * VSize;
			return Bytes > 0x7FFFFFFF ? -1 : static_cast<INT>(Bytes);
		}
		return appTextureLevelBytes(Format, USize, VSize);
	}

	// Keeps package readers' records of the levels' loaders right across a move of the level array.
	template <typename TMove> void MoveLevels(TArray<FMipmap>& Mips, TMove Move)
	{
		// The loader and file position of every level are noted and detached before the array
		// moves, since the records would otherwise refer to levels at their old places.
		TArray<FArchive*> Archives;
		TArray<INT> Positions;
		for (INT i = 0; i < Mips.Num(); ++i)
		{
			Archives.AddItem(Mips(i).Data.SavedAr);
			Positions.AddItem(Mips(i).Data.SavedPos);
			Mips(i).Data.Detach();
		}
		// Move must return how many levels it took off the front. With three levels and one
		// removed, new level 0 gets back the record of old level 1.
		const INT Removed = Move();
		for (INT i = 0; i < Mips.Num(); ++i)
			Mips(i).Data.Reattach(Archives(i + Removed), Positions(i + Removed));
	}

	void StoreColor(BYTE* Dest, const FColor& C) { std::memcpy(Dest, &C, 4); }
}

// --- FMipmap -----------------------------------------------------------------------

FMipmap::FMipmap(BYTE InUBits, BYTE InVBits)
	: USize(1 << InUBits), VSize(1 << InVBits), USizeLog2(InUBits), VSizeLog2(InVBits)
{
	// One byte a pixel; other formats need the constructor that takes a byte count.
	Data.Bytes.AddZeroed(USize * VSize);
}

FMipmap::FMipmap(BYTE InUBits, BYTE InVBits, INT ByteCount)
	: USize(1 << InUBits), VSize(1 << InVBits), USizeLog2(InUBits), VSizeLog2(InVBits)
{
	Data.Bytes.AddZeroed(ByteCount);
}

// --- FStaticTexture ------------------------------------------------------------------

FStaticTexture::FStaticTexture(UTexture* InOwner)
	: FDeviceTexture(appMakeCacheId(static_cast<DWORD>(InOwner->GetIndex()), CACHE_Texture)), Owner(InOwner)
{
}

// Reading the revision uses up TF_Changed: the first call after a change raises the number, and
// further calls return the same one until the flag is set again.
INT FStaticTexture::GetRevision()
{
	if (Owner && (Owner->TextureFlags & TF_Changed))
	{
		Revision = appWrapAdd(Revision, 1);
		Owner->TextureFlags &= ~TF_Changed;
	}
	return Revision;
}

void* FStaticTexture::GetExternalWord() { return Owner ? Owner->StreamData : nullptr; }
INT FStaticTexture::GetWidth() { return Owner->USize; }
INT FStaticTexture::GetHeight() { return Owner->VSize; }
INT FStaticTexture::GetFirstMip() { return Owner->GetFirstMip(); }
INT FStaticTexture::GetNumMips() { return Owner->Mips.Num(); }
BYTE FStaticTexture::GetFormat() { return Owner->Format; }
BYTE FStaticTexture::GetUWrapMode() { return Owner->UWrapMode; }
BYTE FStaticTexture::GetVWrapMode() { return Owner->VWrapMode; }

void* FStaticTexture::GetRawMipData(INT Level)
{
	if (!Owner->Mips.IsValidIndex(Level)) return nullptr;
	FMipmap& Mip = Owner->Mips(Level);
	// Transient pixels exist only in memory, so there is nothing to load for them.
	if (!(Owner->TextureFlags & TF_TransientPixels)) Mip.Data.Load();
	return Mip.Data.Bytes.Num() ? &Mip.Data.Bytes(0) : nullptr;
}

void FStaticTexture::GetTextureData(INT Level, void* Dest, INT Pitch, BYTE DestFormat, UBOOL ColouredLevels)
{
	Owner->GetTextureData(Level, Dest, Pitch, DestFormat, ColouredLevels);
}

// --- UTexture: construction and registration --------------------------------------------

UTexture::UTexture(EInternal X) : UBitmapMaterial(X)
{
	Mips.Empty();
	// The record is owned by the texture and points back to it, so Destroy and the destructor must
	// delete it.
	DeviceTexture = new FStaticTexture(this);
	LastUpdateTime = appFrameSeconds();
	DroppedLevels = 0;
	StreamData = nullptr;
	CachedMaterialTexture = nullptr;
	CachedMaterialStamp = -1;
}

UTexture::~UTexture()
{
	// When Destroy has run, DeviceTexture is already null and the delete below does nothing.
	DestroyOnce();
	// A class default object is never destroyed: its record goes here.
	delete DeviceTexture;
	DeviceTexture = nullptr;
	Mips.Empty();
}

void UTexture::StaticConstructor()
{
	RENDER_INT(SaveCount);
	RENDER_BYTE(bHighResOnly);
	RENDER_OBJECT(CPUCopy, UTexture);
	RENDER_FLOAT(FrameRateMax);
	RENDER_FLOAT(FrameRateMin);
	RENDER_BYTE(WarmupDone);
	RENDER_BYTE(WarmupFrames);
	RENDER_OBJECT(CurrentFrame, UTexture);
	RENDER_OBJECT(NextFrame, UTexture);
	RENDER_BYTE(LODGroup);
	RENDER_INT(TextureFlags);
	RENDER_FLOAT(ScaleFactor);
	RENDER_BYTE(EnvironmentMapType);
	RENDER_OBJECT(EnvironmentMap, UTexture);
	RENDER_OBJECT(HighResTexture, UTexture);
	RENDER_COLOR(PeakColor);
	RENDER_COLOR(AverageColor);
	RENDER_OBJECT(Palette, UPalette);
	// Defaults of every new texture (the defaults block is copied into each one).
	AverageColor = FColor(64, 128, 64, 0);
	PeakColor = FColor(255, 255, 255, 255);
	Format = TEXFMT_P8;
	ScaleFactor = 1.0f;
}

void UTexture::Destroy()
{
	delete DeviceTexture;
	DeviceTexture = nullptr;
	UBitmapMaterial::Destroy();
}

// --- Loading and saving -------------------------------------------------------------------

void UTexture::ApplyStreamingRules()
{
	if ((TextureFlags & (TF_HighEndOnly | TF_CPUTexture)) || (BitmapFlags & BITMAP_NoStreaming))
		TextureFlags &= ~TF_Streamable;
}

// Frees the pixels but keeps the level records, so sizes and counts can still be asked for.
void UTexture::ReleaseLevels()
{
	for (INT i = 0; i < Mips.Num(); ++i)
	{
		Mips(i).Data.Unload();
		Mips(i).Data.Bytes.Empty();
	}
}

void UTexture::Serialize(FArchive& Ar)
{
	ApplyStreamingRules();
	// Raised before the properties are written, so the file holds the new count. Stream files
	// record it to tell whether a shared copy is in step. Saved games do not raise it.
	if (Ar.IsSaving() && !GIsSaveGame) ++SaveCount;
	UBitmapMaterial::Serialize(Ar);
	// The flag is added after the base class has loaded, because loading sets TextureFlags.
	// PostLoad then brings the levels of such a texture into memory.
	if (Ar.IsLoading() && !GIsEditor && appStristr(GetName(), TEXT("fisheye")))
		TextureFlags |= TF_CPUTexture;
	// Has to be read after the base class has run, as the flags may just have been loaded.
	const UBOOL Transient = (TextureFlags & TF_TransientPixels) != 0;
	const UBOOL Persistent = Ar.IsLoading() || Ar.IsSaving();
	// Emptied before the levels are written or read, so transient pixels do not reach the file.
	if (Persistent && Transient)
		for (INT i = 0; i < Mips.Num(); ++i) Mips(i).Data.Bytes.Empty();

	if (Ar.IsLoading())
	{
		INT Count = 0;
		Ar << AR_INDEX(Count);
		// A level takes at least 15 stored bytes (end position, count, sizes).
		if (!Ar.CheckLoadCount(Count, 15, sizeof(FMipmap)) || Count > 32)
		{
			Ar.SetError();
			Mips.Empty();
		}
		else
		{
			Mips.Empty(Count);
			UBOOL Bad = 0;
			for (INT i = 0; i < Count && !Bad; ++i)
			{
				FMipmap& Mip = Mips(Mips.Add());
				Mip.Data.Serialize(Ar, -1);
				Ar << Mip.USize << Mip.VSize << Mip.USizeLog2 << Mip.VSizeLog2;
				const INT Needed = RequiredLevelBytes(Format, Mip.USize, Mip.VSize);
				// Sides must be in range and the stored bytes must cover what readers of the level
				// will touch. Transient levels are excused from the byte test because they are
				// stored empty.
				Bad = Ar.IsError() || Mip.USize < 0 || Mip.VSize < 0 || Mip.USize > MAX_LEVEL_SIZE || Mip.VSize > MAX_LEVEL_SIZE
					|| Needed < 0 || (!Transient && Mip.Data.StoredCount < Needed);
			}
			// One bad level drops them all and sets the archive's error, so no half-loaded chain
			// is left.
			if (Bad)
			{
				if (GLog) GLog->Logf(NAME_Warning, TEXT("Texture %s: damaged level data refused"), GetName());
				Ar.SetError();
				Mips.Empty();
			}
		}
	}
	else
	{
		INT Count = Mips.Num();
		Ar << AR_INDEX(Count);
		for (INT i = 0; i < Mips.Num(); ++i)
		{
			FMipmap& Mip = Mips(i);
			Mip.Data.Serialize(Ar, -1);
			Ar << Mip.USize << Mip.VSize << Mip.USizeLog2 << Mip.VSizeLog2;
		}
	}

	// Gives transient levels their zeroed buffers back after a load, and after a save, which
	// emptied them above.
	if (Persistent && Transient)
	{
		// Transient levels are not stored, so no byte of the file bounds them: the
		// texture's own size is held to what its levels may take before it is believed.
		const SQWORD LevelBytes = static_cast<SQWORD>(USize) * VSize;
		// The limit counts the full size once per level, as that is what each gets below. Four
		// levels of 4096 x 4096 come to exactly 2^26 and pass; five do not.
		if (USize < 0 || VSize < 0 || LevelBytes * Mips.Num() > MAX_TRANSIENT_BYTES)
		{
			if (Ar.IsLoading() && Mips.Num())
			{
				if (GLog) GLog->Logf(NAME_Warning, TEXT("Texture %s: transient size %ix%i refused"), GetName(), USize, VSize);
				Ar.SetError();
				Mips.Empty();
			}
		}
		else
			for (INT i = 0; i < Mips.Num(); ++i)
			{
				// Breaks the tie to the package, so that a later load cannot replace the run-time
				// pixels with the empty stored ones.
				Mips(i).Data.Detach();
				Mips(i).Data.Bytes.Empty();
				Mips(i).Data.Bytes.AddZeroed(static_cast<INT>(LevelBytes));
			}
	}
	// A device that cannot draw these textures gets one without levels or palette, which saves the
	// memory.
	if (Ar.IsLoading() && !GIsEditor && (TextureFlags & TF_HighEndOnly) && !appDeviceDrawsHighEndTextures())
	{
		ReleaseLevels();
		Mips.Empty();
		Palette = nullptr;
	}
	// A rate of 0 would make TickAnimation step a frame on every update, so an animated texture
	// gets 30 instead.
	if (Ar.IsLoading() && NextFrame && FrameRateMax == 0.0f) FrameRateMax = 30.0f;
}

void UTexture::PostLoad()
{
	UBitmapMaterial::PostLoad();
	ApplyStreamingRules();
	// These textures are read by the processor, so their levels are loaded now rather than on
	// first use.
	if (TextureFlags & TF_CPUTexture)
		for (INT i = 0; i < Mips.Num(); ++i) Mips(i).Data.Load();
	// Paletted formats cannot be drawn without colours, so a grey ramp stands in: 256 entries for
	// 8 bits, 16 for 4 bits.
	if (!Palette)
	{
		if (Format == TEXFMT_P8 || Format == TEXFMT_P8Aligned) Palette = UPalette::MakeGreyPalette(GetOuter(), 256);
		else if (Format == TEXFMT_P4 || Format == TEXFMT_P4Aligned) Palette = UPalette::MakeGreyPalette(GetOuter(), 16);
	}
	// Holds the used area within 0 and the texture's size, whatever was stored.
	UClamp = UClamp < 0 ? 0 : UClamp > USize ? USize : UClamp;
	VClamp = VClamp < 0 ? 0 : VClamp > VSize ? VSize : VClamp;
	FrameTimer = 0.0f;
	LastUpdateTime = appFrameSeconds();
}

// --- Material answers ------------------------------------------------------------------------

UBitmapMaterial* UTexture::GetSimpleBitmap(FSimpleBitmapFlags& Flags)
{
	// An alpha test already chosen by the caller stays as it is. Blended textures get reference 0,
	// masked ones 127.
	if (!Flags.AlphaTest && (TextureFlags & (TF_AlphaMasked | TF_AlphaBlended)))
	{
		Flags.AlphaTest = 1;
		Flags.AlphaRef = (TextureFlags & TF_AlphaBlended) ? 0 : 127;
	}
	return this;
}

void UTexture::CollectFlaggedTextures(TArray<UTexture*>& Textures)
{
	// Frames may link back to an earlier one, so the walk stops at the first frame it has already
	// seen.
	TArray<UTexture*> Visited;
	for (UTexture* Frame = this; Frame && !Visited.ContainsItem(Frame); Frame = Frame->NextFrame)
	{
		Visited.AddItem(Frame);
		if (Frame->TextureFlags & TF_Streamable) Textures.AddUniqueItem(Frame);
	}
}

void UTexture::CollectMaterials(TArray<UMaterial*>& Materials)
{
	TArray<UTexture*> Visited;
	for (UTexture* Frame = this; Frame && !Visited.ContainsItem(Frame); Frame = Frame->NextFrame)
	{
		Visited.AddItem(Frame);
		Materials.AddUniqueItem(Frame);
	}
}

// Advances the animation first, then returns the frame to draw; a texture that is not animated
// returns itself.
UBitmapMaterial* UTexture::Get(DOUBLE Time, UViewport* Viewport, INT Extra)
{
	(void)Viewport;
	(void)Extra;
	Update(Time);
	return CurrentFrame ? CurrentFrame : this;
}

// --- Levels ------------------------------------------------------------------------------------

INT UTexture::GetDataSize()
{
	// Summed in 64 bits and capped at 0x7FFFFFFF. Levels whose size cannot be worked out are left
	// out.
	SQWORD Total = 0;
	for (INT i = 0; i < Mips.Num(); ++i)
	{
		const INT Bytes = appTextureLevelBytes(Format, Mips(i).USize, Mips(i).VSize);
		if (Bytes > 0) Total += Bytes;
	}
	return Total > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<INT>(Total);
}

// The upload must come first, because it reads the pixels that are then freed.
void UTexture::UploadAndRelease(FRenderInterface* RI)
{
	if (RI) RI->CacheTexture(DeviceTexture);
	ReleaseLevels();
	TextureFlags |= TF_DeviceOnly;
}

void UTexture::Uncache(FRenderInterface* RI)
{
	if (RI && DeviceTexture) RI->InvalidateCachedResource(DeviceTexture->CacheId);
	ReleaseLevels();
	TextureFlags &= ~TF_DeviceOnly;
}

INT UTexture::UpdateRegion(FRenderInterface* RI, INT A, INT B)
{
	return RI ? RI->UpdateCachedTexture(DeviceTexture, A, B) : 0;
}

// Only bit 2 of Flags has an effect. Levels that are not in memory are not loaded and stay as
// stored.
void UTexture::ClearPixels(DWORD Flags)
{
	if (!(Flags & 2)) return;
	for (INT i = 0; i < Mips.Num(); ++i)
		if (Mips(i).Data.Bytes.Num()) std::memset(&Mips(i).Data.Bytes(0), 0, Mips(i).Data.Bytes.Num());
}

// Makes one zeroed top level in the current Format, so Format must be set beforehand. Negative
// sides count as 0.
void UTexture::Init(INT Width, INT Height)
{
	if (Width < 0) Width = 0;
	if (Height < 0) Height = 0;
	USize = UClamp = Width;
	VSize = VClamp = Height;
	USizeLog2 = appCeilLogTwo(Width);
	VSizeLog2 = appCeilLogTwo(Height);
	const SQWORD N = static_cast<SQWORD>(Width) * Height;
	SQWORD Bytes = N;
	switch (Format)
	{
	case TEXFMT_RGBA8: Bytes = 4 * N; break;
	case TEXFMT_G16: Bytes = 2 * N; break;
	case TEXFMT_RGB24Planar: Bytes = 3 * N; break;
	case TEXFMT_P4: Bytes = N / 2; break;
	// Half a byte a pixel, rounded up to 16 bytes: 5 x 5 pixels give 12, which becomes 16.
	case TEXFMT_P4Aligned: Bytes = (N / 2 + 15) & ~SQWORD(15); break;
	case TEXFMT_P8Aligned: Bytes = (N + 15) & ~SQWORD(15); break;
	default:
	{
		// One byte a pixel would be short of what the size rule reads for the
		// wider formats (16-bit, 24-bit, legacy 32-bit): those get their full size.
		const INT RuleBytes = appTextureLevelBytes(Format, Width, Height);
		if (RuleBytes > Bytes) Bytes = RuleBytes;
		break;
	}
	}
	Mips.Empty();
	// Too large for an INT byte count: the texture keeps its new size but ends up with no levels.
	if (Bytes > 0x7FFFFFFF)
	{
		if (GLog) GLog->Logf(NAME_Warning, TEXT("Texture %s: %i x %i is too large"), GetName(), Width, Height);
		return;
	}
	// The level keeps the picture's own sides: its bytes were counted from them,
	// and sides rounded up to powers of two would read past them.
	FMipmap& Top = Mips(Mips.AddItem(FMipmap(USizeLog2, VSizeLog2, static_cast<INT>(Bytes))));
	Top.USize = Width;
	Top.VSize = Height;
}

// Target is a total over the texture's life, not a number for this call. From 256 x 256, a target
// of 2 leaves 64 x 64 and returns 2; a second call with 2 returns 0. The last level is kept.
INT UTexture::DropTopLevels(INT Target)
{
	INT Removed = 0;
	while (DroppedLevels < Target && Mips.Num() > 1 && USize > 1 && VSize > 1)
	{
		USize /= 2;
		VSize /= 2;
		UClamp /= 2;
		VClamp /= 2;
		USizeLog2 = appCeilLogTwo(USize);
		VSizeLog2 = appCeilLogTwo(VSize);
		// MoveLevels keeps the loaders' records in step while level 0 is taken out.
		MoveLevels(Mips, [this]() { Mips.Remove(0); return 1; });
		++DroppedLevels;
		++Removed;
	}
	return Removed;
}

INT UTexture::GetFirstMip()
{
	const INT Last = Mips.Num() - 1;
	// The bias is held to the range of levels: a bias of 5 with 3 levels gives 2, and a texture
	// without levels gives 0.
	const INT Bias = appTextureLODBias(LODGroup);
	const INT First = Bias < Last ? Bias : Last;
	return First > 0 ? First : 0;
}

// --- Animation ------------------------------------------------------------------------------------

void UTexture::AdvanceFrame()
{
	// A null CurrentFrame means the first frame. The end of the chain leads back to this texture.
	UTexture* Current = CurrentFrame ? CurrentFrame : this;
	CurrentFrame = Current->NextFrame ? Current->NextFrame : this;
}

void UTexture::Warmup()
{
	// WarmupDone is kept, so the frames are skipped once and later calls do nothing.
	while (WarmupDone < WarmupFrames)
	{
		++WarmupDone;
		AdvanceFrame();
	}
}

void UTexture::Update(DOUBLE Time)
{
	// Several requests within one frame carry the same time, so the animation moves only once.
	if (Time == LastUpdateTime) return;
	// Raising the flag makes the next GetRevision report a new number.
	if (TextureFlags & TF_RefreshOnUpdate) TextureFlags |= TF_Changed;
	TickAnimation(static_cast<FLOAT>(Time - LastUpdateTime));
	LastUpdateTime = Time;
}

void UTexture::TickAnimation(FLOAT Seconds)
{
	Warmup();
	// With no top rate set, every update shows the next frame.
	if (FrameRateMax == 0.0f)
	{
		AdvanceFrame();
		return;
	}
	// Time ran backwards: the timer starts afresh and no frame is taken.
	if (Seconds < 0.0f)
	{
		FrameTimer = 0.0f;
		LastUpdateTime += Seconds;
		return;
	}
	// Seconds per frame, held between 0.1 and 100. A rate of 30 gives 0.033 and so becomes 0.1; a
	// rate of 0 gives 100.
	auto Period = [](FLOAT Rate) {
		const FLOAT P = Rate != 0.0f ? 1.0f / Rate : 100.0f;
		return P < 0.1f ? 0.1f : P > 100.0f ? 100.0f : P;
	};
	const FLOAT Shortest = Period(FrameRateMax);
	const FLOAT Longest = Period(FrameRateMin);
	FrameTimer += Seconds;
	if (FrameTimer < Shortest) return;
	AdvanceFrame();
	// Between the two periods the update rate sets the pace: one frame is taken and the timer
	// starts again.
	if (FrameTimer < Longest)
	{
		FrameTimer = 0.0f;
		return;
	}
	// At most one frame is taken per call and the surplus carries over, capped so a long pause
	// does not cause a long catch-up. With Longest 0.2 and the timer at 0.5, 0.3 is left and is
	// cut to 0.2.
	FrameTimer -= Longest;
	if (FrameTimer > Longest) FrameTimer = Longest;
}

// --- Texels for the device ----------------------------------------------------------------------

const BYTE* UTexture::LevelSource(INT Level, INT& OutBytes)
{
	OutBytes = 0;
	if (!Mips.IsValidIndex(Level)) return nullptr;
	FMipmap& Mip = Mips(Level);
	// Streamed data holds the levels back to back, largest first, so the sizes of the levels
	// before this one add up to its offset.
	if (StreamData)
	{
		SQWORD Offset = 0;
		for (INT i = 0; i < Level; ++i) Offset += appTextureLevelBytes(Format, Mips(i).USize, Mips(i).VSize);
		OutBytes = RequiredLevelBytes(Format, Mip.USize, Mip.VSize);
		return StreamData + Offset;
	}
	if (!(TextureFlags & TF_TransientPixels)) Mip.Data.Load();
	OutBytes = Mip.Data.Bytes.Num();
	return OutBytes ? &Mip.Data.Bytes(0) : nullptr;
}

// Returns 0 for a point outside the texture, missing pixels or palette, or a format not listed
// here. Each case checks that its texel lies within the level's bytes before reading.
UBOOL UTexture::GetTexel(INT X, INT Y, FColor& Out)
{
	// Rows of the first level are the texture's width apart.
	if (X < 0 || Y < 0 || X >= USize || Y >= VSize) return 0;
	INT Bytes = 0;
	const BYTE* Source = LevelSource(0, Bytes);
	if (!Source) return 0;
	const SQWORD Available = Bytes;
	const SQWORD Index = static_cast<SQWORD>(Y) * USize + X;
	switch (Format)
	{
	case TEXFMT_RGBA8:
		if ((Index + 1) * 4 > Available) return 0;
		std::memcpy(&Out, Source + Index * 4, 4);
		return 1;
	case TEXFMT_A8:
		if (Index + 1 > Available) return 0;
		Out = FColor(255, 255, 255, Source[Index]);
		return 1;
	case TEXFMT_G16:
		if ((Index + 1) * 2 > Available) return 0;
		// Only the high byte of the 16-bit value is used, for all three colours.
		Out = FColor(Source[Index * 2 + 1], Source[Index * 2 + 1], Source[Index * 2 + 1], 255);
		return 1;
	case TEXFMT_P8:
	{
		if (Index + 1 > Available || !Palette) return 0;
		const BYTE Entry = Source[Index];
		if (!Palette->Colors.IsValidIndex(Entry)) return 0;
		// In masked textures entry 0 is the transparent one, whatever colour the palette gives it.
		Out = (Entry == 0 && (TextureFlags & TF_AlphaMasked)) ? FColor(0, 0, 0, 0) : Palette->Colors(Entry);
		return 1;
	}
	default:
		return 0;
	}
}

// Fills Dest from one level: as a debug tint, as copied blocks or rows, or converted to RGBA8.
// Pitch is the distance in bytes between rows of Dest, or between rows of blocks for DXT.
// Combinations not handled leave Dest untouched.
void UTexture::GetTextureData(INT Level, void* DestPtr, INT Pitch, BYTE DestFormat, UBOOL ColouredLevels)
{
	if (!Mips.IsValidIndex(Level) || !DestPtr || Pitch <= 0) return;
	FMipmap& Mip = Mips(Level);
	const UBOOL Transient = (TextureFlags & TF_TransientPixels) != 0;
	BYTE* Dest = static_cast<BYTE*>(DestPtr);
	const INT Width = Mip.USize, Height = Mip.VSize;

	INT SourceBytes = 0;
	const BYTE* Source = LevelSource(Level, SourceBytes);

	if (ColouredLevels)
	{
		const INT Count = Mips.Num();
		// The tint moves from blue to red down the chain: level 1 of 4 has red 63 and blue 192.
		const BYTE Red = static_cast<BYTE>(Level * 255 / Count);
		const FColor Tint(Red, static_cast<BYTE>(Level * 255), static_cast<BYTE>(255 - Red), 128);
		if (DestFormat == TEXFMT_RGBA8)
		{
			const SQWORD Total = static_cast<SQWORD>(Pitch) * Height;
			for (SQWORD i = 0; i + 4 <= Total; i += 4) StoreColor(Dest + i, Tint);
		}
		else if (appIsDXTFormat(DestFormat))
		{
			// Solid blocks: both end colours the tint as 5:6:5, every index 0.
			const _WORD C565 = static_cast<_WORD>(((Tint.R >> 3) << 11) | ((Tint.G >> 2) << 5) | (Tint.B >> 3));
			const INT BlockBytes = DestFormat == TEXFMT_DXT1 ? 8 : 16;
			const INT BlocksWide = (Width < 4 ? 4 : Width) / 4, Rows = (Height < 4 ? 4 : Height) / 4;
			for (INT Row = 0; Row < Rows; ++Row)
				for (INT B = 0; B < BlocksWide; ++B)
				{
					BYTE* Block = Dest + static_cast<SQWORD>(Row) * Pitch + B * BlockBytes;
					// In 16-byte blocks the first half holds alpha and is filled with 0xFF; the
					// colour half always comes last.
					std::memset(Block, BlockBytes == 16 ? 0xFF : 0, BlockBytes);
					BYTE* Colour = Block + BlockBytes - 8;
					Colour[0] = Colour[2] = static_cast<BYTE>(C565 & 0xFF);
					Colour[1] = Colour[3] = static_cast<BYTE>(C565 >> 8);
					std::memset(Colour + 4, 0, 4);
				}
		}
		return;
	}
	if (!Source) return;

	if (appIsDXTFormat(DestFormat))
	{
		// The bytes of a strip four pixels high, which is one row of blocks. Levels narrower than
		// a block still take a whole one.
		const INT RowBytes = appTextureLevelBytes(Format, Width < 4 ? 4 : Width, 4);
		const INT Rows = (Height < 4 ? 4 : Height) / 4;
		// Stops before a row that the source does not hold in full, so a short level gives a
		// partial picture rather than a read past its end.
		for (INT Row = 0; Row < Rows && RowBytes > 0 && (Row + 1) * RowBytes <= SourceBytes; ++Row)
			std::memcpy(Dest + static_cast<SQWORD>(Row) * Pitch, Source + static_cast<SQWORD>(Row) * RowBytes, RowBytes);
	}
	else if (DestFormat == Format)
	{
		const INT RowBytes = appTextureLevelBytes(Format, Width, 1);
		// Rows that lie equally far apart on both sides can go in one copy, cut to the bytes there
		// are.
		if (RowBytes == Pitch)
		{
			const INT Bytes = appTextureLevelBytes(Format, Width, Height);
			std::memcpy(Dest, Source, Bytes < SourceBytes ? Bytes : SourceBytes);
		}
		else
			for (INT Row = 0; Row < Height && RowBytes > 0 && (Row + 1) * RowBytes <= SourceBytes; ++Row)
				std::memcpy(Dest + static_cast<SQWORD>(Row) * Pitch, Source + static_cast<SQWORD>(Row) * RowBytes, RowBytes);
	}
	else if (DestFormat == TEXFMT_RGBA8)
	{
		// Rounded down to whole 4-byte pixels.
		const INT ColourPitch = Pitch & ~3;
		FColor Table[256];
		if (Format == TEXFMT_P8 || Format == TEXFMT_P4)
		{
			const INT Entries = Palette ? (Palette->Colors.Num() < 256 ? Palette->Colors.Num() : 256) : 0;
			for (INT i = 0; i < Entries; ++i) Table[i] = Palette->Colors(i);
			if (TextureFlags & TF_AlphaMasked) Table[0] = FColor(0, 0, 0, 0);
		}
		for (INT Y = 0; Y < Height; ++Y)
		{
			BYTE* Row = Dest + static_cast<SQWORD>(Y) * ColourPitch;
			switch (Format)
			{
			case TEXFMT_P8:
				if (static_cast<SQWORD>(Y + 1) * Width > SourceBytes) return;
				for (INT X = 0; X < Width; ++X) StoreColor(Row + 4 * X, Table[Source[Y * Width + X]]);
				break;
			case TEXFMT_P4:
			{
				const INT RowBytes = Width / 2;
				if (static_cast<SQWORD>(Y + 1) * RowBytes > SourceBytes) return;
				for (INT X = 0; X < Width && X / 2 < RowBytes; X += 2)
				{
					// The low half of the byte is the left pixel and the high half the right one.
					const BYTE Pair = Source[Y * RowBytes + X / 2];
					StoreColor(Row + 4 * X, Table[Pair & 0x0F]);
					if (X + 1 < Width) StoreColor(Row + 4 * (X + 1), Table[Pair >> 4]);
				}
				break;
			}
			case TEXFMT_G16:
				if (static_cast<SQWORD>(Y + 1) * Width * 2 > SourceBytes) return;
				for (INT X = 0; X < Width; ++X)
				{
					const BYTE High = Source[(Y * Width + X) * 2 + 1];
					StoreColor(Row + 4 * X, FColor(High, High, High, 255));
				}
				break;
			case TEXFMT_RGB24Planar:
			{
				if (static_cast<SQWORD>(Y + 1) * Width * 3 > SourceBytes) return;
				const BYTE* Runs = Source + static_cast<SQWORD>(Y) * Width * 3;
				// Each row is stored as three runs of Width bytes: blue, then green, then red.
				for (INT X = 0; X < Width; ++X)
					StoreColor(Row + 4 * X, FColor(Runs[2 * Width + X], Runs[Width + X], Runs[X], 255));
				break;
			}
			default:
				return;
			}
		}
	}
	// The copy is done, so stored pixels can go and be loaded again when needed. The editor keeps
	// them, transient ones could not be restored, and streamed ones do not live in the level.
	if (!GIsEditor && !Transient && !StreamData) Mip.Data.Unload();
}
