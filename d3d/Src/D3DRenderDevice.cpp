#include "d3d/D3DRenderDevice.h"

#include "platform/d3d9/PlatformProbes.h"

#include "core/Base/CoreGlobals.h"
#include "core/Base/Parse.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/System/ConfigCache.h"
#include "core/System/StartUp.h"

using namespace d3d9;

IMPLEMENT_CLASS(UD3DRenderDevice)

INT GPresentSkipCount = -1;
INT GViewportOriginX = 0, GViewportOriginY = 0;

namespace
{
	const UBOOL InstalledD3DRenderDevice = appInstallStaticClassAccessor(TEXT("UD3DRenderDevice"), &UD3DRenderDevice::StaticClass);
	const TCHAR* const ConfigSection = TEXT("D3DDrv.D3DRenderDevice");
}

void FD3DTarget::Release()
{
	if (Surface) Surface->Release();
	if (Texture) Texture->Release();
	Surface = nullptr;
	Texture = nullptr;
}

UD3DRenderDevice::UD3DRenderDevice(EInternal X) : URenderDevice(X), RenderInterface(this)
{
	ReadConfig();
	// One back buffer, whatever the ini says.
	UseTripleBuffering = 0;
	DelagEnabled = !GIsEditor;
	INT Buffers = 0;
	if (appParseInt(appCmdLine(), TEXT("DELAGBUFFERS="), Buffers))
	{
		// The count feeds a modulo and an array: at most 16 queries.
		DelagBufferCount = Buffers < 0 ? 0 : (Buffers > 16 ? 16 : Buffers);
		DelagEnabled = DelagEnabled && Buffers >= 1;
	}
}

void UD3DRenderDevice::ReadConfig()
{
	if (!GConfig) return;
	const struct { const TCHAR* Key; UBOOL* Value; } Bools[] = {
		{ TEXT("UsePrecaching"), &UsePrecaching }, { TEXT("UseMipmapping"), &UseMipmapping },
		{ TEXT("UseTrilinear"), &UseTrilinear }, { TEXT("UseMultitexture"), &UseMultitexture },
		{ TEXT("UseVSync"), &UseVSync }, { TEXT("UseTripleBuffering"), &UseTripleBuffering },
		{ TEXT("UseHWShadowMapping"), &UseHWShadowMapping }, { TEXT("ReduceMouseLag"), &ReduceMouseLag },
		{ TEXT("OverrideOptimalRefreshRate"), &OverrideOptimalRefreshRate },
	};
	for (const auto& B : Bools) GConfig->GetBool(ConfigSection, B.Key, *B.Value);
	GConfig->GetInt(ConfigSection, TEXT("AdapterNumber"), AdapterNumber);
	TCHAR Record[1024] = {};
	if (GConfig->GetString(ConfigSection, TEXT("RECORDFILE"), Record, 1024)) RecordFile = Record;
}

UBOOL appD3DHDRPathA(const FD3DPathInputs& In)
{
	const UBOOL E = In.Editor && In.MaxShaderLevel > 3;
	return ((In.ShaderLevel > 3 && In.UseHDR) || E) && In.SupportsHDR;
}

UBOOL appD3DHDRPathB(const FD3DPathInputs& In)
{
	const UBOOL E = In.Editor && In.MaxShaderLevel > 3;
	if (In.ShaderLevel == 2 || In.ShaderLevel == 3)
		return (In.UseHDR && In.SupportsMRTHDR) || (E && In.SupportsMRTHDR);
	return E && In.SupportsMRTHDR;
}

UBOOL appD3DSoftShadowPath(const FD3DPathInputs& In)
{
	const UBOOL E = In.Editor && In.MaxShaderLevel > 3;
	const UBOOL Mid = In.ShaderLevel == 2 || In.ShaderLevel == 3;
	// The second alternative's "or E" binds to the shader-level test alone,
	// as the condition is written: ((L = 2 or 3) and soft shadows, or E).
	return (((In.ShaderLevel > 3 && In.UseHQSoftShadows) || E) && In.SupportsFilterableHDR)
		|| (((Mid && In.UseHQSoftShadows) || E) && In.SupportsFilterableHDR);
}

FD3DPathInputs UD3DRenderDevice::PathInputs() const
{
	FD3DPathInputs In;
	In.ShaderLevel = ShaderLevel;
	In.Editor = GIsEditor;
	In.MaxShaderLevel = MaxShaderLevel;
	In.UseHDR = UseHDR;
	In.UseHQSoftShadows = UseHQSoftShadows;
	In.SupportsHDR = SupportsHDR();
	In.SupportsMRTHDR = SupportsMRTHDR();
	In.SupportsFilterableHDR = SupportsFilterableHDR();
	return In;
}

void UD3DRenderDevice::SetShaderLevel(INT Model)
{
	ShaderLevel = 1;
	if (Model == 2 && MaxShaderLevel >= 2) ShaderLevel = 2;
	else if (Model == 3 && MaxShaderLevel >= 4) ShaderLevel = 4;
	// The cache decides by the level where the pixel switches go.
	StateCache.SetShaderLevel(ShaderLevel);
}

void UD3DRenderDevice::CycleShaderLevel()
{
	if (ShaderLevel == 1) { if (MaxShaderLevel >= 2) ShaderLevel = 2; }
	else if (ShaderLevel == 2) ShaderLevel = MaxShaderLevel >= 4 ? 4 : 1;
	else if (ShaderLevel == 4) ShaderLevel = 1;
	StateCache.SetShaderLevel(ShaderLevel);
}

INT UD3DRenderDevice::GetVideoMemory()
{
	IDirectDraw7* Draw = nullptr;
	if (Failed(DirectDrawCreateEx(nullptr, &Draw, nullptr, nullptr)) || !Draw) return 0;
	DDSCAPS2 Caps{};
	uint32_t Total = 0, Free = 0;
	Draw->GetAvailableVidMem(&Caps, &Total, &Free);
	Draw->Release();
	const DWORD MB = Total / 1048576u;
	if (MB <= 32) return 32;
	if (MB <= 64) return 64;
	if (MB <= 128) return 128;
	if (MB <= 256) return 256;
	return 512;
}

void UD3DRenderDevice::Flush(UViewport* Viewport)
{
	if (Viewport == GammaViewport) GammaViewport = nullptr;
	FlushResources(Viewport);
}

void UD3DRenderDevice::FlushResources(UViewport* Viewport)
{
	(void)Viewport;
	if (StateCache.GetDevice()) StateCache.SetStreams(nullptr, 0, nullptr, 0);
	Resources.Flush();
}

void UD3DRenderDevice::Destroy()
{
	// The screen gets its own ramp back while there is still a device to give it through.
	ResetGamma();
	Exit();
	if (Direct3D) Direct3D->Release();
	Direct3D = nullptr;
	URenderDevice::Destroy();
}
