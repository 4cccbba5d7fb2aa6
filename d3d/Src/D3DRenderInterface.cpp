#include "d3d/D3DRenderInterface.h"

#include "d3d/D3DPassRules.h"
#include "d3d/D3DRenderDevice.h"

#include "engine/Client/UnViewport.h"
#include "engine/Level/Actor.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Render/AuxRenderTarget.h"

#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"

#include "D3DRelease.h"

#include <cstring>

using namespace d3d9;

FD3DRenderInterface::FD3DRenderInterface(UD3DRenderDevice* InDevice) : Device(InDevice)
{
	SetStencilMode(0);
}

FD3DRenderInterface::~FD3DRenderInterface()
{
	// The device released every surface with its own device; nothing is left to give back.
	StateStack.Empty();
}

void FD3DRenderInterface::ReleaseSurfaces()
{
	for (FD3DRenderState& Saved : StateStack) ReleaseStateSurfaces(Saved);
	StateStack.Empty();
	ReleaseStateSurfaces(CurrentState);
	Viewport = nullptr;
}

void FD3DRenderInterface::AddStateReferences(const FD3DRenderState& State)
{
	if (State.ColorSurface) State.ColorSurface->AddRef();
	if (State.DepthSurface) State.DepthSurface->AddRef();
}

void FD3DRenderInterface::ReleaseStateSurfaces(FD3DRenderState& State)
{
	appD3DRelease(State.ColorSurface);
	appD3DRelease(State.DepthSurface);
}

void FD3DRenderInterface::BeginFrame(UViewport* InViewport, BYTE* InHitOutput, INT* InHitOutputSize)
{
	Viewport = InViewport;
	HitOutput = InHitOutput;
	HitOutputSize = InHitOutputSize;
	HitBytesWritten = 0;
	HitStack.Empty(HitStack.Max());
	HitSavedPixels.clear();
	ReleaseStateSurfaces(CurrentState);
	if (IDirect3DDevice9* D = Device->Direct3DDevice)
	{
		// The references the device hands out are the state's own.
		if (Failed(D->GetRenderTarget(0, &CurrentState.ColorSurface))) CurrentState.ColorSurface = nullptr;
		if (Failed(D->GetDepthStencilSurface(&CurrentState.DepthSurface))) CurrentState.DepthSurface = nullptr;
	}
	CurrentState.ViewportX = GViewportOriginX;
	CurrentState.ViewportY = GViewportOriginY;
	CurrentState.ViewportWidth = InViewport ? InViewport->SizeX : 0;
	CurrentState.ViewportHeight = InViewport ? InViewport->SizeY : 0;
	PushState();
}

void FD3DRenderInterface::EndFrame()
{
	PopState();
	// The frame's own back buffer is bound again: the device's pointers follow it.
	Device->EndSceneCapture();
	ReleaseStateSurfaces(CurrentState);
	// A frame that left states pushed gives their references back too.
	while (StateStack.Num())
	{
		ReleaseStateSurfaces(StateStack(StateStack.Num() - 1));
		StateStack.Remove(StateStack.Num() - 1);
	}
	if (HitOutputSize) *HitOutputSize = HitBytesWritten;
	Viewport = nullptr;
}

void FD3DRenderInterface::PushState()
{
	// The copy on the stack owns its own references: a target set after the
	// push releases only the current ones.
	AddStateReferences(CurrentState);
	StateStack.AddItem(CurrentState);
}

void FD3DRenderInterface::PopState()
{
	if (StateStack.Num() == 0)
	{
		GLog->Logf(TEXT("PopState without a saved state"));
		return;
	}
	const FD3DRenderState Saved = StateStack(StateStack.Num() - 1);
	StateStack.Remove(StateStack.Num() - 1);

	if (Saved.ColorSurface == CurrentState.ColorSurface && Saved.DepthSurface == CurrentState.DepthSurface)
	{
		// The saved block's references duplicate the current ones.
		FD3DRenderState Duplicate = Saved;
		ReleaseStateSurfaces(Duplicate);
		if (Saved.ViewportX != CurrentState.ViewportX || Saved.ViewportY != CurrentState.ViewportY ||
			Saved.ViewportWidth != CurrentState.ViewportWidth || Saved.ViewportHeight != CurrentState.ViewportHeight)
			SetViewport(Saved.ViewportX, Saved.ViewportY, Saved.ViewportWidth, Saved.ViewportHeight);
	}
	else
	{
		BindSurfaces(Saved.ColorSurface, Saved.DepthSurface);
		ReleaseStateSurfaces(CurrentState);
		CurrentState.ColorSurface = Saved.ColorSurface;
		CurrentState.DepthSurface = Saved.DepthSurface;
		SetViewport(Saved.ViewportX, Saved.ViewportY, Saved.ViewportWidth, Saved.ViewportHeight);
	}
	// World last, so that its constants see the restored view and projection.
	if (std::memcmp(&Saved.CameraToScreen, &CurrentState.CameraToScreen, sizeof(FMatrix)) != 0) SetTransform(TT_Projection, Saved.CameraToScreen, 1.0f, 1.0f);
	if (std::memcmp(&Saved.WorldToCamera, &CurrentState.WorldToCamera, sizeof(FMatrix)) != 0) SetTransform(TT_View, Saved.WorldToCamera, 1.0f, 1.0f);
	if (std::memcmp(&Saved.LocalToWorld, &CurrentState.LocalToWorld, sizeof(FMatrix)) != 0) SetTransform(TT_World, Saved.LocalToWorld, 1.0f, 1.0f);
	SetFogState(Saved.FogEnabled, Saved.FogStart, Saved.FogEnd, Saved.FogAmount, Saved.FogColor, Saved.FogExtra);
	ResetDeviceStates();
}

void FD3DRenderInterface::BindSurfaces(IDirect3DSurface9* Color, IDirect3DSurface9* Depth)
{
	IDirect3DDevice9* D = Device->Direct3DDevice;
	if (!D) return;
	if (SecondTargetEnabled)
		D->SetRenderTarget(1, Color && Color == Device->HDRColor.Surface ? Device->HDRColor2.Surface : nullptr);
	D->SetRenderTarget(0, Color);
	D->SetDepthStencilSurface(Depth);
}

void FD3DRenderInterface::SetRenderTarget(FAuxRenderTarget* Target)
{
	if (!Target) return;
	FD3DTexture* Texture = Device->Resources.GetTexture(Target);
	// A target whose texture could not be made is never current.
	if (!Texture || !Texture->RenderTargetSurface || !Texture->DepthSurface) return;
	if (Texture->RenderTargetSurface == CurrentState.ColorSurface && Texture->DepthSurface == CurrentState.DepthSurface) return;
	BindSurfaces(Texture->RenderTargetSurface, Texture->DepthSurface);
	ReleaseStateSurfaces(CurrentState);
	CurrentState.ColorSurface = Texture->RenderTargetSurface;
	CurrentState.DepthSurface = Texture->DepthSurface;
	AddStateReferences(CurrentState);
	// The device resets its viewport to the whole target when target 0 changes.
	CurrentState.ViewportX = 0;
	CurrentState.ViewportY = 0;
	CurrentState.ViewportWidth = Texture->Width;
	CurrentState.ViewportHeight = Texture->Height;
}

void FD3DRenderInterface::SetRenderTargetTexture(UTexture* Texture)
{
	if (!Texture) return;
	FD3DTexture* DeviceTexture = GetMaterialTexture(Texture);
	if (!DeviceTexture || !DeviceTexture->Texture) return;
	IDirect3DSurface9* Surface = DeviceTexture->RenderTargetSurface;
	if (!Surface) return;
	// The state keeps its surfaces: the next pop that restores surfaces binds the saved ones.
	BindSurfaces(Surface, nullptr);
	SetViewport(0, 0, DeviceTexture->Width, DeviceTexture->Height);
}

void FD3DRenderInterface::SetViewport(INT X, INT Y, INT Width, INT Height)
{
	if (IDirect3DDevice9* D = Device->Direct3DDevice)
	{
		const D3DVIEWPORT9 View{ static_cast<uint32_t>(X < 0 ? 0 : X), static_cast<uint32_t>(Y < 0 ? 0 : Y),
			static_cast<uint32_t>(Width < 0 ? 0 : Width), static_cast<uint32_t>(Height < 0 ? 0 : Height), 0.0f, 1.0f };
		D->SetViewport(&View);
	}
	CurrentState.ViewportX = X;
	CurrentState.ViewportY = Y;
	CurrentState.ViewportWidth = Width;
	CurrentState.ViewportHeight = Height;
}

void FD3DRenderInterface::GetViewport(INT& X, INT& Y, INT& Width, INT& Height)
{
	X = CurrentState.ViewportX;
	Y = CurrentState.ViewportY;
	Width = CurrentState.ViewportWidth;
	Height = CurrentState.ViewportHeight;
}

void FD3DRenderInterface::Clear(UBOOL UseColor, FColor Color, UBOOL UseDepth, FLOAT Depth, UBOOL UseStencil, DWORD Stencil)
{
	IDirect3DDevice9* D = Device->Direct3DDevice;
	if (!D) return;
	DWORD Flags = UseColor ? D3DCLEAR_TARGET : 0;
	// Without a depth surface there is neither depth nor stencil to clear.
	if (Device->CurrentDepthSurface)
		Flags |= (UseDepth ? D3DCLEAR_ZBUFFER : 0) | (UseStencil ? D3DCLEAR_STENCIL : 0);
	if (!Flags) return;
	Device->StateCache.CommitStates();
	D->Clear(0, nullptr, Flags, D3DCOLOR_ARGB(Color.A, Color.R, Color.G, Color.B), Depth, Stencil & 0xFF);
}

void FD3DRenderInterface::FillDepth(FLOAT Depth, UBOOL KeepStencil)
{
	IDirect3DDevice9* D = Device->Direct3DDevice;
	if (!D) return;
	FD3DStateCache& Cache = Device->StateCache;
	Device->UseQuadBuffers();
	Cache.SetVertexShader(Device->Programs.VertexA(VSA_FillDepth, VTYPE_Quad), Device->Programs.Declaration(VTYPE_Quad));
	Cache.BindPixelShader(Device->Programs.PixelA(PSA_FlatColour));
	const INT Level = Device->ShaderLevel;
	const UBOOL KeepColorByBlend = (Level == 2 || Level == 3) && SecondTargetEnabled;
	d3dpass::ColourWritesOff(this, KeepColorByBlend);
	Cache.CacheRenderState(CRS_ZFunc, D3DCMP_ALWAYS);
	Cache.CacheRenderState(CRS_CullMode, D3DCULL_NONE);
	if (!KeepStencil) Cache.CacheRenderState(CRS_StencilEnable, 0);
	const FLOAT DepthRow[4] = { 0.0f, 0.0f, Depth, 1.0f };
	const FLOAT PlaceRow[4] = { 1.0f, 1.0f, 0.0f, 0.0f };
	D->SetVertexShaderConstantF(95, DepthRow, 1);
	D->SetVertexShaderConstantF(20, PlaceRow, 1);
	Device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2);
	Cache.CacheRenderState(CRS_ZFunc, D3DCMP_LESSEQUAL);
	if (KeepColorByBlend)
	{
		Cache.CacheRenderState(CRS_AlphaBlendEnable, 0);
		Cache.CacheRenderState(CRS_SrcBlend, D3DBLEND_ONE);
		Cache.CacheRenderState(CRS_DestBlend, D3DBLEND_ZERO);
	}
	else
		Cache.CacheRenderState(CRS_ColorWriteEnable, 0x0F);
	Cache.CacheRenderState(CRS_CullMode, D3DCULL_CW);
	if (!KeepStencil) Cache.CacheRenderState(CRS_StencilEnable, 1);
}

struct FD3DRenderInterface::FHitLock
{
	IDirect3DSurface9* Surface = nullptr;
	D3DLOCKED_RECT Locked{};
	INT Bytes = 4;
	INT X = 0, Y = 0, Width = 0, Height = 0;
	BYTE* At(INT Column, INT Row) const
	{
		return static_cast<BYTE*>(Locked.pBits) + static_cast<SIZE_T>(Y + Row) * Locked.Pitch + static_cast<SIZE_T>(X + Column) * Bytes;
	}
	DWORD Read(INT Column, INT Row) const
	{
		DWORD Value = 0;
		std::memcpy(&Value, At(Column, Row), static_cast<size_t>(Bytes));
		return Value;
	}
	void Write(INT Column, INT Row, DWORD Value) const { std::memcpy(At(Column, Row), &Value, static_cast<size_t>(Bytes)); }
	DWORD Marker() const { return Bytes >= 4 ? DWORD(HIT_Marker) : DWORD(HIT_Marker) & ((1u << (8 * Bytes)) - 1u); }
};

namespace
{
	INT PixelBytes(D3DFORMAT Format)
	{
		switch (Format)
		{
		case D3DFMT_R8G8B8: return 3;
		case D3DFMT_R5G6B5: case D3DFMT_X1R5G5B5: case D3DFMT_A1R5G5B5: return 2;
		default: return 4;
		}
	}

	// The colour a picked pixel stands for, in the byte order of an FColor.
	FColor HitColor(DWORD Pixel, INT Bytes)
	{
		FColor C;
		if (Bytes == 2)
		{
			C.B = static_cast<BYTE>((Pixel & 0x1F) << 3);
			C.G = static_cast<BYTE>(((Pixel >> 5) & 0x3F) << 2);
			C.R = static_cast<BYTE>((Pixel >> 8) & 0xF8);
		}
		else
		{
			C.B = static_cast<BYTE>(Pixel);
			C.G = static_cast<BYTE>(Pixel >> 8);
			C.R = static_cast<BYTE>(Pixel >> 16);
		}
		C.A = 255;
		return C;
	}
}

UBOOL FD3DRenderInterface::LockHitTarget(FHitLock& Lock)
{
	IDirect3DDevice9* D = Device->Direct3DDevice;
	if (!D || Failed(D->GetRenderTarget(0, &Lock.Surface)) || !Lock.Surface) return 0;
	D3DSURFACE_DESC Desc{};
	Lock.Surface->GetDesc(&Desc);
	Lock.Bytes = PixelBytes(Desc.Format);
	// The rectangle never leaves the target and never has more rows than a scope keeps.
	Lock.X = HitX < 0 ? 0 : HitX;
	Lock.Y = HitY < 0 ? 0 : HitY;
	Lock.Width = HitWidth;
	Lock.Height = HitHeight < HIT_MaxRows ? HitHeight : HIT_MaxRows;
	if (Lock.X + Lock.Width > static_cast<INT>(Desc.Width)) Lock.Width = static_cast<INT>(Desc.Width) - Lock.X;
	if (Lock.Y + Lock.Height > static_cast<INT>(Desc.Height)) Lock.Height = static_cast<INT>(Desc.Height) - Lock.Y;
	if (Lock.Width < 0) Lock.Width = 0;
	if (Lock.Height < 0) Lock.Height = 0;
	if (Failed(Lock.Surface->LockRect(&Lock.Locked, nullptr, 0)) || !Lock.Locked.pBits)
	{
		appD3DRelease(Lock.Surface);
		return 0;
	}
	return 1;
}

void FD3DRenderInterface::UnlockHitTarget(FHitLock& Lock)
{
	Lock.Surface->UnlockRect();
	appD3DRelease(Lock.Surface);
}

INT FD3DRenderInterface::PushHit(const BYTE* Data, INT Size)
{
	if (!Data || Size < 0) Size = 0;
	const INT At = HitStack.Add(Size);
	for (INT i = 0; i < Size; ++i) HitStack(At + i) = Data[i];
	// Every scope is kept, marked or not, so that each pop unwinds its own record.
	HitSavedPixels.emplace_back();
	FHitLock Lock;
	if (!LockHitTarget(Lock)) return D3DERR_INVALIDCALL;
	std::vector<DWORD>& Saved = HitSavedPixels.back();
	Saved.assign(static_cast<size_t>(Lock.Width) * HIT_MaxRows, 0);
	for (INT x = 0; x < Lock.Width; ++x)
		for (INT y = 0; y < Lock.Height; ++y)
		{
			Saved[static_cast<size_t>(x) * HIT_MaxRows + y] = Lock.Read(x, y);
			Lock.Write(x, y, Lock.Marker());
		}
	UnlockHitTarget(Lock);
	return 0;
}

void FD3DRenderInterface::PopHit(INT Size, UBOOL Force, UBOOL Skip)
{
	// Never more than the open scopes hold.
	if (Size > HitStack.Num()) Size = HitStack.Num();
	if (Size < 0) Size = 0;
	std::vector<DWORD> Saved;
	if (!HitSavedPixels.empty())
	{
		Saved.swap(HitSavedPixels.back());
		HitSavedPixels.pop_back();
	}
	UBOOL Found = 0;
	FColor Hit(0, 0, 0, 255);
	FHitLock Lock;
	if (!Saved.empty() && LockHitTarget(Lock))
	{
		for (INT y = 0; y < Lock.Height; ++y)
			for (INT x = 0; x < Lock.Width; ++x)
			{
				const size_t Index = static_cast<size_t>(x) * HIT_MaxRows + y;
				if (Index >= Saved.size()) continue;
				const DWORD Pixel = Lock.Read(x, y);
				if (!Found && Pixel != Lock.Marker())
				{
					Hit = HitColor(Pixel, Lock.Bytes);
					Found = 1;
				}
				Lock.Write(x, y, Saved[Index]);
			}
		UnlockHitTarget(Lock);
	}
	if (!Skip && (Found || Force) && Size >= HIT_ColorOffset + 4)
	{
		const DWORD Color = Hit.DWColor();
		std::memcpy(&HitStack(HitStack.Num() - Size + HIT_ColorOffset), &Color, sizeof(Color));
		if (HitOutput && HitOutputSize && HitStack.Num() <= *HitOutputSize)
		{
			std::memcpy(HitOutput, &HitStack(0), static_cast<size_t>(HitStack.Num()));
			HitBytesWritten = HitStack.Num();
		}
		else
			HitBytesWritten = 0;
	}
	if (Size > 0) HitStack.Remove(HitStack.Num() - Size, Size);
}

UBOOL FD3DRenderInterface::GetShadowDepthInfo(FLOAT& DepthScale)
{
	DepthScale = Device->ShadowDepthScale;
	return Device->UseHWShadowMaps;
}

void FD3DRenderInterface::SetCullMode(INT Mode)
{
	Device->StateCache.CacheRenderState(CRS_CullMode, Mode == 0 ? D3DCULL_CW : Mode == 1 ? D3DCULL_CCW : D3DCULL_NONE);
}

void FD3DRenderInterface::SetCullMirror(UBOOL Mirror)
{
	MirrorFlag = Mirror ? 1 : 0;
	Device->StateCache.CacheRenderState(CRS_CullMode, D3DCULL_CW);
}

namespace
{
	enum : INT { Keep = -1, W = -2, FlagBEqualOr = -3 };
	struct FStencilRow
	{
		INT WriteValue, Ref, Mask, WriteMask, Pass, Func;
		// The function when CallerFlagB is set (Func otherwise); Keep: no variant.
		INT FuncWithFlagB;
		// The reference when CallerFlagB is set; Keep: no variant.
		INT RefWithFlagB;
	};
	const FStencilRow StencilTable[STENCIL_Modes] = {
		{ 1, 5, 0x0C, W, D3DSTENCILOP_REPLACE, D3DCMP_GREATER, D3DCMP_EQUAL, Keep },
		{ Keep, 0, 5, Keep, D3DSTENCILOP_KEEP, D3DCMP_EQUAL, Keep, 4 },
		{ 5, 5, Keep, W, D3DSTENCILOP_REPLACE, D3DCMP_ALWAYS, Keep, Keep },
		{ 4, 4, Keep, W, D3DSTENCILOP_REPLACE, D3DCMP_ALWAYS, Keep, Keep },
		{ 8, 0x0C, 4, W, D3DSTENCILOP_REPLACE, D3DCMP_NOTEQUAL, D3DCMP_EQUAL, Keep },
		{ 8, 8, 8, W, D3DSTENCILOP_INVERT, D3DCMP_EQUAL, Keep, Keep },
		{ 8, 8, 8, W, D3DSTENCILOP_ZERO, D3DCMP_EQUAL, Keep, Keep },
		{ 2, 6, 4, W, D3DSTENCILOP_REPLACE, D3DCMP_NOTEQUAL, D3DCMP_EQUAL, Keep },
		{ 2, 2, 2, Keep, D3DSTENCILOP_KEEP, D3DCMP_EQUAL, Keep, Keep },
		{ 0, 1, Keep, 3, D3DSTENCILOP_REPLACE, D3DCMP_NOTEQUAL, Keep, Keep },
		{ 1, Keep, Keep, 1, Keep, D3DCMP_ALWAYS, Keep, Keep },
	};
}

void FD3DRenderInterface::SetStencilMode(INT Mode)
{
	if (MirrorFlag) return;
	if (Mode >= 0 && Mode < STENCIL_Modes)
	{
		const FStencilRow& Row = StencilTable[Mode];
		FD3DStateCache& Cache = Device->StateCache;
		if (Row.WriteValue != Keep) StencilWriteValue = Row.WriteValue;
		const INT Ref = CallerFlagB && Row.RefWithFlagB != Keep ? Row.RefWithFlagB : Row.Ref;
		const INT Func = CallerFlagB && Row.FuncWithFlagB != Keep ? Row.FuncWithFlagB : Row.Func;
		if (Ref != Keep) Cache.CacheRenderState(CRS_StencilRef, static_cast<DWORD>(Ref));
		if (Row.Mask != Keep) Cache.CacheRenderState(CRS_StencilMask, static_cast<DWORD>(Row.Mask));
		if (Row.WriteMask != Keep) Cache.CacheRenderState(CRS_StencilWriteMask, static_cast<DWORD>(Row.WriteMask == W ? StencilWriteValue : Row.WriteMask));
		if (Row.Pass != Keep) Cache.CacheRenderState(CRS_StencilPass, static_cast<DWORD>(Row.Pass));
		if (Func != Keep) Cache.CacheRenderState(CRS_StencilFunc, static_cast<DWORD>(Func));
	}
	StencilMode = Mode;
}

void FD3DRenderInterface::SetFogState(UBOOL Enabled, FLOAT Start, FLOAT End, BYTE Amount, FColor Color, BYTE Extra)
{
	CurrentState.FogEnabled = Enabled;
	CurrentState.FogStart = Start;
	CurrentState.FogEnd = End;
	CurrentState.FogAmount = Amount;
	CurrentState.FogColor = Color;
	CurrentState.FogExtra = Extra;
}

void FD3DRenderInterface::GetFogState(UBOOL& Enabled, FLOAT& Start, FLOAT& End, BYTE& Amount, FColor& Color, BYTE& Extra)
{
	Enabled = CurrentState.FogEnabled;
	Start = CurrentState.FogStart;
	End = CurrentState.FogEnd;
	Amount = CurrentState.FogAmount;
	Color = CurrentState.FogColor;
	Extra = CurrentState.FogExtra;
}

void FD3DRenderInterface::ResetDeviceStates()
{
	Device->StateCache.ResetStatesToDefaults();
}

void FD3DRenderInterface::FillGridBuffers()
{
	Device->FillGridBuffers();
}

void FD3DRenderInterface::SetPointSize(FLOAT Size)
{
	Device->StateCache.CacheRenderStateFloat(CRS_PointSize, Size);
}

UTexture* FD3DRenderInterface::GetEngineTexture(INT Index)
{
	// Entry 21 is never read: it stands for entry 22.
	if (Index == 21) Index = 22;
	const AActor* Player = Viewport ? dynamic_cast<const AActor*>(Viewport->Actor) : nullptr;
	const ALevelInfo* Info = Player ? Player->LevelInfo : nullptr;
	if (!Info || Index < 0 || Index >= Info->EffectTextures.Num()) return nullptr;
	return Info->EffectTextures(Index);
}

// Viewports carry no no-effects flag yet: every viewport allows the effects.
UBOOL FD3DRenderInterface::CanUseShadowBuffer()
{
	return Device->ShaderLevel >= 2 && Device->UseHQSoftShadows && Device->SupportsFilterableHDR();
}

UBOOL FD3DRenderInterface::CanUseSceneTexture()
{
	if (!Device->UseHDR) return 0;
	if (Device->ShaderLevel == 4) return Device->SupportsHDR();
	return (Device->ShaderLevel == 2 || Device->ShaderLevel == 3) && Device->SupportsMRTHDR();
}

INT FD3DRenderInterface::GetShadowMapWidth() { return Device->ShadowMapWidth; }
INT FD3DRenderInterface::GetShadowMapHeight() { return Device->ShadowMapHeight; }

UBOOL FD3DRenderInterface::IsSecondTargetActive() const
{
	return (Device->ShaderLevel == 2 || Device->ShaderLevel == 3) && SecondTargetEnabled;
}

FVector FD3DRenderInterface::CameraPosition() const
{
	if (ViewLocation) return *ViewLocation;
	if (Viewport)
		if (const AActor* Actor = dynamic_cast<const AActor*>(Viewport->Actor)) return Actor->Location;
	return FVector(0.0f, 0.0f, 0.0f);
}
