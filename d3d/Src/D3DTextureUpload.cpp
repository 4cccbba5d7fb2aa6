/*
 * Turns engine textures into Direct3D 9 textures, cubemaps, volumes and render targets. Upload
 * maps the format, picks the first mip the adapter accepts, grows the size to meet the aspect and
 * minimum limits, and hands over to one of four upload methods. Plain and cube uploads keep the
 * existing object if size, mips and format are unchanged, and fill it through FillByRepeating. The
 * size and format fields are stored last, because those checks compare against the previous
 * upload.
 */
#include "d3d/D3DResourceCache.h"

#include "engine/Render/AuxRenderTarget.h"
#include "engine/Render/Cubemap.h"
#include "engine/Render/Texture.h"
#include "engine/Render/VolumeTexture.h"

#include "d3d/D3DAFRTargets.h"

#include "D3DRelease.h"

#include <cstring>

using namespace d3d9;

// Only the three DXT formats depend on the adapter here; other numbers report 1, and unknown ones
// are turned away through appD3DFormatOf.
UBOOL FD3DTextureLimits::SupportsTextureFormat(BYTE EngineFormat) const
{
	switch (EngineFormat)
	{
	case 3: return DXT1;
	case 7: return DXT3;
	case 8: return DXT5;
	default: return 1;
	}
}

// UploadFormat is the layout the source is asked to write, which may differ from how it is stored:
// the formats grouped below are expanded to 32-bit colour, format 5. D3DFMT_UNKNOWN means no
// device format exists, and callers must not create a texture from it.
D3DFORMAT appD3DFormatOf(BYTE EngineFormat, BYTE& UploadFormat)
{
	UploadFormat = EngineFormat;
	switch (EngineFormat)
	{
	case 2: return D3DFMT_R5G6B5;
	case 3: return D3DFMT_DXT1;
	case 5: return D3DFMT_A8R8G8B8;
	case 7: return D3DFMT_DXT3;
	case 8: return D3DFMT_DXT5;
	case 12: return D3DFMT_V8U8;
	case 0: case 1: case 9: case 10: case 13: case 14: case 15:
		UploadFormat = 5;
		return D3DFMT_A8R8G8B8;
	default:
		return D3DFMT_UNKNOWN;
	}
}

// DXT formats are averages over a 4 x 4 block: 8 bytes for DXT1 make 4 bits per pixel, 16 bytes
// for DXT3 and DXT5 make 8. An unlisted format gives 0.
INT appD3DBitsPerPixel(D3DFORMAT Format)
{
	switch (Format)
	{
	case D3DFMT_R8G8B8: return 24;
	case D3DFMT_A8R8G8B8: case D3DFMT_X8R8G8B8: case D3DFMT_X8L8V8U8: case D3DFMT_Q8W8V8U8: case D3DFMT_V16U16:
	case D3DFMT_D32: case D3DFMT_D24S8: case D3DFMT_D24X8: case D3DFMT_D24X4S4:
		return 32;
	case D3DFMT_R5G6B5: case D3DFMT_X1R5G5B5: case D3DFMT_A1R5G5B5: case D3DFMT_A4R4G4B4: case D3DFMT_A8R3G3B2:
	case D3DFMT_X4R4G4B4: case D3DFMT_A8P8: case D3DFMT_A8L8: case D3DFMT_V8U8: case D3DFMT_L6V5U5:
	case D3DFMT_D16_LOCKABLE: case D3DFMT_D15S1: case D3DFMT_D16:
		return 16;
	case D3DFMT_R3G3B2: case D3DFMT_A8: case D3DFMT_P8: case D3DFMT_L8: case D3DFMT_A4L4: case D3DFMT_DXT3: case D3DFMT_DXT5:
		return 8;
	case D3DFMT_DXT1: return 4;
	default: return 0;
	}
}

namespace
{
	// Level Mip of Plain (SourceWidth x SourceHeight at level 0) written over the locked DestW x DestH
	// level, repeated across and down where the level is larger than the mip.
	void FillByRepeating(FDeviceTexture* Plain, INT Mip, INT SourceWidth, INT SourceHeight, INT DestW, INT DestH, const D3DLOCKED_RECT& Locked,
		D3DFORMAT DeviceFormat, BYTE UploadFormat)
	{
		const UBOOL Dxt = DeviceFormat == D3DFMT_DXT1 || DeviceFormat == D3DFMT_DXT3 || DeviceFormat == D3DFMT_DXT5;
		const INT Bits = appD3DBitsPerPixel(DeviceFormat);
		// Small levels still step by a whole texel, and DXT levels by whole blocks.
		const INT Minimum = Dxt ? 4 : 1;
		// The guard avoids shifting an INT by 31 or more. A step of 0 would never end the loops,
		// so the minimum below applies to small mips as well.
		INT StepX = Mip < 31 ? SourceWidth >> Mip : 0, StepY = Mip < 31 ? SourceHeight >> Mip : 0;
		if (StepX < Minimum) StepX = Minimum;
		if (StepY < Minimum) StepY = Minimum;
		BYTE* Bits0 = static_cast<BYTE*>(Locked.pBits);
		// A 4 x 4 mip in an 8 x 8 level is written four times, at (0,0), (0,4), (4,0) and (4,4).
		for (INT x = 0; x < DestW; x += StepX)
			for (INT y = 0; y < DestH; y += StepY)
			{
				SIZE_T Offset;
				// The pitch of a DXT level covers a row of blocks, hence y / 4. A DXT1 block is 8
				// bytes for 4 texels across, 2 per texel, so x = 8, y = 4 lies at Pitch + 16; the
				// 16-byte blocks below take 4 per texel.
				if (DeviceFormat == D3DFMT_DXT1) Offset = static_cast<SIZE_T>(y / 4) * Locked.Pitch + static_cast<SIZE_T>(x) * 2;
				else if (Dxt) Offset = static_cast<SIZE_T>(y / 4) * Locked.Pitch + static_cast<SIZE_T>(x) * 4;
				else Offset = static_cast<SIZE_T>(y) * Locked.Pitch + static_cast<SIZE_T>(x) * Bits / 8;
				Plain->GetTextureData(Mip, Bits0 + Offset, Locked.Pitch, UploadFormat, 0);
			}
	}
}

FD3DTexture::~FD3DTexture() { ReleaseObjects(); }

// Leaves the object empty but reusable; the uploads call it before creating anything, so at most
// one kind of texture exists at a time.
void FD3DTexture::ReleaseObjects()
{
	// The field gets its own texture back before it goes.
	if (Cache->AFRTargets) Cache->AFRTargets->Unregister(&Texture);
	appD3DRelease(Texture);
	appD3DRelease(CubeTexture);
	appD3DRelease(VolumeTexture);
	appD3DRelease(RenderTargetSurface);
	appD3DRelease(DepthSurface);
}

void FD3DTexture::Invalidate()
{
	ReleaseObjects();
	FD3DResource::Invalidate();
}

// Null when nothing has been uploaded or the last creation failed.
IDirect3DBaseTexture9* FD3DTexture::GetBaseTexture() const
{
	if (Texture) return Texture;
	if (CubeTexture) return CubeTexture;
	return VolumeTexture;
}

INT FD3DTexture::GetMemorySize()
{
	const INT Bits = appD3DBitsPerPixel(Format);
	if (VolumeTexture) return Bits * Width / 8 * Height * NumMips;
	INT Total = 0;
	for (INT i = FirstMip; i < NumMips && i < 31; ++i) Total += (Width >> i) * (Height >> i) * Bits / 8;
	// The loop adds up one face; a cubemap has six.
	return CubeTexture ? Total * 6 : Total;
}

// A source without a positive size or mip count is ignored, and whatever was uploaded before
// stays.
void FD3DTexture::Upload(FDeviceBaseTexture* Source)
{
	const INT SourceWidth = Source->GetWidth(), SourceHeight = Source->GetHeight();
	const INT SourceFirst = Source->GetFirstMip(), SourceMips = Source->GetNumMips();
	if (SourceWidth <= 0 || SourceHeight <= 0 || SourceFirst < 0 || SourceMips <= 0) return;
	BYTE UploadFormat = 0;
	const D3DFORMAT DeviceFormat = appD3DFormatOf(Source->GetFormat(), UploadFormat);
	const FD3DTextureLimits& Limits = Cache->GetLimits();

	// The first level that fits the adapter.
	INT First = SourceFirst;
	while (First < SourceMips && First < 31 && ((SourceWidth >> First) > Limits.MaxWidth || (SourceHeight >> First) > Limits.MaxHeight)) ++First;
	// No level fits: no texture at all.
	if (First >= SourceMips || First >= 31) return;
	// A narrow side can shift down to 0, so it is held at 1; the doubling below could never grow a
	// 0.
	INT W = SourceWidth >> First, H = SourceHeight >> First;
	if (W < 1) W = 1;
	if (H < 1) H = 1;
	const INT Aspect = Limits.MaxAspectRatio > 0 ? Limits.MaxAspectRatio : 1;
	// Doubles one side at a time until the aspect ratio fits and both sides are at least 8. With a
	// limit of 8, 256 x 16 becomes 256 x 32, and 4 x 4 becomes 8 x 4, then 8 x 8. The products are
	// 64-bit so they can't overflow, and the guard bounds the loop.
	for (INT Guard = 0; Guard < 64; ++Guard)
	{
		if (static_cast<SQWORD>(W) * Aspect < H) W *= 2;
		else if (static_cast<SQWORD>(H) * Aspect >= W)
		{
			if (W < 8) W *= 2;
			else if (H >= 8) break;
			else H *= 2;
		}
		else H *= 2;
	}

	if (Source->GetVolumeTexture())
		UploadVolume(Source, DeviceFormat, UploadFormat);
	else if (Source->GetCubemap())
	{
		if (Limits.Cubemaps) UploadCube(Source, W, First, DeviceFormat, UploadFormat);
	}
	else if (FAuxRenderTarget* Target = Source->GetRenderTarget())
	{
		// On failure the old size fields stay, and the target is told of its creation only once
		// all its surfaces exist.
		if (DeviceFormat == D3DFMT_UNKNOWN || !UploadRenderTarget(W, H, SourceMips - First, DeviceFormat)) return;
		Target->OnTargetCreated();
	}
	else if (Source->GetTexture() && DeviceFormat != D3DFMT_UNKNOWN && Limits.SupportsTextureFormat(Source->GetFormat()))
		UploadPlain(Source, W, H, First, DeviceFormat, UploadFormat);
	else
		return;
	Width = W;
	Height = H;
	FirstMip = First;
	NumMips = SourceMips;
	Format = DeviceFormat;
}

// Creates the texture, its level 0 surface and a depth surface of the same size; it succeeds with
// all three or keeps none.
UBOOL FD3DTexture::UploadRenderTarget(INT W, INT H, INT Levels, D3DFORMAT DeviceFormat)
{
	IDirect3DDevice9* Device = Cache->GetDevice();
	// A failed target keeps nothing half made: it can never be made current.
	ReleaseObjects();
	if (Failed(Device->CreateTexture(W, H, Levels, D3DUSAGE_RENDERTARGET, DeviceFormat, D3DPOOL_DEFAULT, &Texture, nullptr)))
	{
		Texture = nullptr;
		return 0;
	}
	if (Failed(Texture->GetSurfaceLevel(0, &RenderTargetSurface))) RenderTargetSurface = nullptr;
	if (!RenderTargetSurface ||
		Failed(Device->CreateDepthStencilSurface(W, H, Cache->DepthStencilFormat, D3DMULTISAMPLE_NONE, 0, 1, &DepthSurface, nullptr)))
	{
		DepthSurface = nullptr;
		ReleaseObjects();
		return 0;
	}
	// Registered last, because Unregister and the AFR code work with the address of Texture, which
	// must hold a finished target.
	if (Cache->AFRTargets) Cache->AFRTargets->Register(&Texture, &RenderTargetSurface);
	return 1;
}

void FD3DTexture::UploadVolume(FDeviceBaseTexture* Source, D3DFORMAT DeviceFormat, BYTE UploadFormat)
{
	FStaticVolumeTexture* Volume = Source->GetVolumeTexture();
	// Uses the source's own size, not the enlarged one, since the volume data is copied as it is
	// and not repeated.
	const INT W = Source->GetWidth(), H = Source->GetHeight(), D = Volume->GetDepth();
	const BYTE* Data = static_cast<const BYTE*>(Volume->GetVolumeData());
	// Checked before ReleaseObjects, so a source without usable data leaves the current objects
	// alone.
	if (!Data || D <= 0 || DeviceFormat == D3DFMT_UNKNOWN) return;
	ReleaseObjects();
	if (Failed(Cache->GetDevice()->CreateVolumeTexture(W, H, D, 1, 0, DeviceFormat, D3DPOOL_MANAGED, &VolumeTexture, nullptr)))
	{
		VolumeTexture = nullptr;
		return;
	}
	D3DLOCKED_BOX Box{};
	if (Failed(VolumeTexture->LockBox(0, &Box, nullptr, 0)) || !Box.pBits) return;
	const SIZE_T Bytes = static_cast<SIZE_T>(W) * H * D * (UploadFormat == 5 ? 4 : 1);
	std::memcpy(Box.pBits, Data, Bytes);
	VolumeTexture->UnlockBox(0);
}

void FD3DTexture::UploadCube(FDeviceBaseTexture* Source, INT W, INT First, D3DFORMAT DeviceFormat, BYTE UploadFormat)
{
	FStaticCubemap* Cube = Source->GetCubemap();
	if (DeviceFormat == D3DFMT_UNKNOWN) return;
	const INT Mips = Source->GetNumMips();
	const INT Levels = Cache->GetLimits().MipCubemaps ? Mips - First : 1;
	// The pointer is tested as well as the fields: after a failed creation the fields may match
	// while no texture exists.
	if (!(CubeTexture && Width == W && FirstMip == First && NumMips == Mips && Format == DeviceFormat))
	{
		ReleaseObjects();
		if (Failed(Cache->GetDevice()->CreateCubeTexture(W, Levels, 0, DeviceFormat, D3DPOOL_MANAGED, &CubeTexture, nullptr)))
		{
			CubeTexture = nullptr;
			return;
		}
	}
	for (INT k = 0; k < Levels; ++k)
		for (INT Face = 0; Face < 6; ++Face)
		{
			FDeviceBaseTexture* FaceTexture = Cube->GetFace(Face);
			FDeviceTexture* Plain = FaceTexture ? FaceTexture->GetTexture() : nullptr;
			// Level k needs source mip First + k, so First = 1 and k = 2 require four mips. A
			// missing or short face ends the upload before anything is locked, and the remaining
			// levels stay unfilled.
			if (!Plain || Plain->GetNumMips() < First + k + 1) return;
			D3DLOCKED_RECT Locked{};
			if (Failed(CubeTexture->LockRect(static_cast<D3DCUBEMAP_FACES>(Face), k, &Locked, nullptr, 0)) || !Locked.pBits) return;
			// A face smaller than the cube (grown to 8 a side) repeats across its level as a plain texture does.
			const INT Side = W >> k > 0 ? W >> k : 1;
			FillByRepeating(Plain, First + k, Plain->GetWidth(), Plain->GetHeight(), Side, Side, Locked, DeviceFormat, UploadFormat);
			CubeTexture->UnlockRect(static_cast<D3DCUBEMAP_FACES>(Face), k);
		}
}

void FD3DTexture::UploadPlain(FDeviceBaseTexture* Source, INT W, INT H, INT First, D3DFORMAT DeviceFormat, BYTE UploadFormat)
{
	FDeviceTexture* Plain = Source->GetTexture();
	const INT Mips = Source->GetNumMips();
	const INT SourceWidth = Source->GetWidth(), SourceHeight = Source->GetHeight();
	// An unchanged texture is locked and refilled in place, which keeps its pointer valid for
	// whoever has it bound.
	if (!(Texture && Width == W && Height == H && FirstMip == First && NumMips == Mips && Format == DeviceFormat))
	{
		ReleaseObjects();
		if (Failed(Cache->GetDevice()->CreateTexture(W, H, Mips - First, 0, DeviceFormat, D3DPOOL_MANAGED, &Texture, nullptr)))
		{
			Texture = nullptr;
			return;
		}
	}
	for (INT k = 0; k < Mips - First && k < 31; ++k)
	{
		D3DLOCKED_RECT Locked{};
		if (Failed(Texture->LockRect(k, &Locked, nullptr, 0)) || !Locked.pBits) return;
		const INT DestW = W >> k > 0 ? W >> k : 1, DestH = H >> k > 0 ? H >> k : 1;
		// Passes the source's full size, as FillByRepeating shifts by the mip itself. With First =
		// 1, device level 0 is filled from source mip 1.
		FillByRepeating(Plain, First + k, SourceWidth, SourceHeight, DestW, DestH, Locked, DeviceFormat, UploadFormat);
		Texture->UnlockRect(k);
	}
}
