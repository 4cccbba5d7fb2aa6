/*
 * Obtains the Direct3D object and turns what the chosen adapter reports into the support flags,
 * shader levels and antialiasing modes the render device keeps; it creates no device itself. Init
 * works in a fixed order, because the format checks need the adapter index and the antialiasing
 * list needs the Direct3D object. Two process-wide hooks supply that object and report failure, so
 * a replacement has to be set before Init. When Init returns 0, the failure hook has been called
 * and Direct3D is null.
 */
#include "d3d/D3DRenderDevice.h"

#include "platform/d3d9/Direct3D.h"
#include "platform/win32/Win32Layer.h"

#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"
#include "core/Base/Parse.h"
#include "core/System/ConfigCache.h"
#include "core/System/Localization.h"
#include "core/System/StartUp.h"

#include <string>

using namespace d3d9;

namespace
{
	// The game draws through OpenGL where a context can be made (the ini key
	// Backend or GH_RENDER_BACKEND may ask for the recording device), and keeps
	// no call history.
	IDirect3D9* DefaultFactory()
	{
		// Zeroed, so that without a config the copy below stops at once and leaves an empty name.
		TCHAR Value[64] = {};
		if (GConfig) GConfig->GetString(TEXT("D3DDrv.D3DRenderDevice"), TEXT("Backend"), Value, 64);
		std::string Narrow;
		for (const TCHAR* C = Value; *C; ++C) Narrow += static_cast<char>(*C < 128 ? *C : '?');
		Direct3DOptions Options;
		Options.Use = ChooseBackend(Narrow, Backend::OpenGL);
		std::string Why;
		// A missing OpenGL is not a failure of Init: the factory falls back to the recording
		// device and still returns an object to query.
		if (Options.Use == Backend::OpenGL && !OpenGLAvailable(&Why))
		{
			if (GLog) GLog->Logf(NAME_Init, TEXT("OpenGL is not available (%hs): the render device records frames without drawing them"), Why.c_str());
			Options.Use = Backend::Recording;
		}
		Options.RecordCalls = false;
		Options.RecordDraws = false;
		return CreateDirect3D(Options);
	}

	// MessageKey is looked up in the localization file, not shown as it stands. Init returns 0
	// after calling the hook, so a replacement may simply return.
	void DefaultFailureExit(const TCHAR* MessageKey)
	{
		plat::MessageBox(TEXT("Glasshollow - Ironlattice"), Localize(TEXT("MessageWindow"), MessageKey, TEXT("Localization\\PreGame_PC")), plat::BoxType::Ok);
		appRequestExit(1);
	}

	FDirect3DFactory GFactory = &DefaultFactory;
	FD3DFailureExit GFailureExit = &DefaultFailureExit;
}

void appSetDirect3DFactory(FDirect3DFactory Factory)
{
	// Null brings the default back, so the pointer is never null and Init calls it without a test.
	GFactory = Factory ? Factory : &DefaultFactory;
}

void appSetD3DFailureExit(FD3DFailureExit Exit)
{
	GFailureExit = Exit ? Exit : &DefaultFailureExit;
}

FDirect3DFactory appDirect3DFactory() { return GFactory; }
FD3DFailureExit appD3DFailureExit() { return GFailureExit; }

// Asks about the adapter in AdapterIndex, so that has to be chosen first. A usage of 0 asks for a
// plain texture of the format.
UBOOL UD3DRenderDevice::CheckFormat(DWORD Usage, D3DRESOURCETYPE Type, D3DFORMAT Format, D3DFORMAT AdapterFormat)
{
	return Succeeded(Direct3D->CheckDeviceFormat(AdapterIndex, D3DDEVTYPE_HAL, AdapterFormat, Usage, Type, Format));
}

UBOOL UD3DRenderDevice::Init()
{
	// With both the object and the device in place the adapter list is kept, but the capabilities
	// below are read again at every call.
	if (!(Direct3D && Direct3DDevice))
	{
		if (!Direct3D) Direct3D = GFactory();
		if (!Direct3D)
		{
			GFailureExit(TEXT("DirectXInitFailure"));
			return 0;
		}
		// This block can run again with Direct3D kept and no device yet; without emptying, the
		// adapters would be listed twice.
		Adapters.Empty();
		const uint32_t Count = Direct3D->GetAdapterCount();
		for (uint32_t i = 0; i < Count; ++i)
		{
			D3DADAPTER_IDENTIFIER9 Identifier{};
			Direct3D->GetAdapterIdentifier(i, 0, &Identifier);
			Adapters.AddItem(Identifier);
		}
		if (Adapters.Num() == 0)
		{
			Direct3D->Release();
			Direct3D = nullptr;
			GFailureExit(TEXT("DirectXInitFailure"));
			return 0;
		}
	}
	// A number outside the list falls back to the first adapter: with two adapters, 2 or -1 gives
	// 0.
	AdapterIndex = AdapterNumber >= 0 && AdapterNumber < Adapters.Num() ? AdapterNumber : 0;

	Direct3D->GetDeviceCaps(AdapterIndex, D3DDEVTYPE_HAL, &DeviceCaps);
	MaxAnisotropy = static_cast<INT>(DeviceCaps.MaxAnisotropy);
	SupportsCubemaps = (DeviceCaps.TextureCaps & D3DPTEXTURECAPS_CUBEMAP) != 0;
	SupportsMipCubemaps = (DeviceCaps.TextureCaps & D3DPTEXTURECAPS_MIPCUBEMAP) != 0;
	SupportsDXT1 = CheckFormat(0, D3DRTYPE_TEXTURE, D3DFMT_DXT1);
	SupportsDXT3 = CheckFormat(0, D3DRTYPE_TEXTURE, D3DFMT_DXT3);
	SupportsDXT5 = CheckFormat(0, D3DRTYPE_TEXTURE, D3DFMT_DXT5);

	// The low word holds the major version in its high byte and the minor in its low byte, so
	// 0x300 is 3.0 and 0x101 is 1.1. The high word only marks the kind of shader and would spoil
	// the comparisons.
	const DWORD VS = DeviceCaps.VertexShaderVersion & 0xFFFF, PS = DeviceCaps.PixelShaderVersion & 0xFFFF;
	// Both shader kinds must reach a level: vertex 3.0 with pixel 2.0 gives 2, which the next
	// lines raise to 3 if pixel shaders have at least 512 instruction slots.
	MaxShaderLevel = VS >= 0x300 && PS >= 0x300 ? 4 : VS >= 0x200 && PS >= 0x200 ? 2 : VS >= 0x101 && PS >= 0x101 ? 1 : 0;
	SupportsPS2x = MaxShaderLevel >= 2 && DeviceCaps.PS20Caps.NumInstructionSlots >= 512;
	if (MaxShaderLevel == 2 && SupportsPS2x) MaxShaderLevel = 3;
	if (MaxShaderLevel == 0)
	{
		Direct3D->Release();
		Direct3D = nullptr;
		GFailureExit(TEXT("DirectXMissingShaderModel"));
		return 0;
	}

	// The level in use starts at 1 on every device; MaxShaderLevel is kept apart as the ceiling.
	ShaderLevel = 1;
	if (MaxShaderLevel >= 2)
	{
		const DWORD RT = D3DUSAGE_RENDERTARGET;
		SupportsFP16Targets = CheckFormat(RT, D3DRTYPE_TEXTURE, D3DFMT_A16B16G16R16F) && CheckFormat(RT, D3DRTYPE_TEXTURE, D3DFMT_G16R16F);
		SupportsFP16PostBlend = CheckFormat(RT | D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING, D3DRTYPE_SURFACE, D3DFMT_A16B16G16R16F);
		SupportsFP16Blending = SupportsFP16Targets && SupportsFP16PostBlend;
		SupportsFP16Filtering = CheckFormat(RT | D3DUSAGE_QUERY_FILTER, D3DRTYPE_TEXTURE, D3DFMT_A16B16G16R16F)
			&& CheckFormat(RT | D3DUSAGE_QUERY_FILTER, D3DRTYPE_TEXTURE, D3DFMT_G16R16F);
		SupportsInt16Filtering = CheckFormat(RT | D3DUSAGE_QUERY_FILTER, D3DRTYPE_TEXTURE, D3DFMT_A16B16G16R16)
			&& CheckFormat(RT | D3DUSAGE_QUERY_FILTER, D3DRTYPE_TEXTURE, D3DFMT_G16R16);
		SupportsMRTBlending = DeviceCaps.NumSimultaneousRTs >= 2 && (DeviceCaps.PrimitiveMiscCaps & D3DPMISCCAPS_MRTPOSTPIXELSHADERBLENDING);
	}
	else
	{
		SupportsFP16Targets = SupportsFP16PostBlend = SupportsFP16Blending = SupportsFP16Filtering = 0;
		SupportsInt16Filtering = SupportsMRTBlending = 0;
	}
	SupportsSeparateAlphaBlend = (DeviceCaps.PrimitiveMiscCaps & D3DPMISCCAPS_SEPARATEALPHABLEND) != 0;

	UseHDR = 1;
	UseToneMapping = !GIsEditor;
	UseExtendedEffects = 1;

	if (UseMipmapping && !(DeviceCaps.TextureFilterCaps & (D3DPTFILTERCAPS_MIPFPOINT | D3DPTFILTERCAPS_MIPFLINEAR)))
		UseMipmapping = 0;
	else if (!(DeviceCaps.TextureFilterCaps & D3DPTFILTERCAPS_MIPFLINEAR))
		UseTrilinear = 0;
	SupportsAnisotropicMag = (DeviceCaps.TextureFilterCaps & D3DPTFILTERCAPS_MAGFANISOTROPIC) != 0;
	SupportsAnisotropicMin = (DeviceCaps.TextureFilterCaps & D3DPTFILTERCAPS_MINFANISOTROPIC) != 0;

	if (DeviceCaps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY)
		DeviceCaps.MaxTextureAspectRatio = 1;
	else if (DeviceCaps.MaxTextureAspectRatio == 0)
	{
		// A ratio of 0 is replaced by the longer side, the ratio of a texture one texel high: 4096
		// by 2048 gives 4096. The result is at least 1, so later code can divide by it.
		DWORD Largest = DeviceCaps.MaxTextureWidth > DeviceCaps.MaxTextureHeight ? DeviceCaps.MaxTextureWidth : DeviceCaps.MaxTextureHeight;
		DeviceCaps.MaxTextureAspectRatio = Largest > 1 ? Largest : 1;
	}

	AdapterIdentifier = Adapters(AdapterIndex);
	// Ends the text inside the array even if the driver filled every byte, since the string below
	// reads up to a zero.
	AdapterIdentifier.Description[sizeof(AdapterIdentifier.Description) - 1] = 0;
	DeviceText = FString(AdapterIdentifier.Description);

	// This test does not look at nodeviceid, which affects only the vendor profile and the device
	// list below.
	OfferShaderModel2 = MaxShaderLevel >= 2 && AdapterIdentifier.VendorId != 0x10DE;
	VendorProfile = 3;
	if (!appParseParam(appCmdLine(), TEXT("nodeviceid")) && AdapterIdentifier.VendorId == 0x10DE)
	{
		VendorProfile = 1;
		const DWORD Id = AdapterIdentifier.DeviceId;
		// These four devices lose mipmapped cubemaps even where the capabilities report them.
		if (Id == 0x150 || Id == 0x151 || Id == 0x152 || Id == 0x153) SupportsMipCubemaps = 0;
	}

	BuildAntialiasModes();

	// The vendor multi-GPU libraries are never present here: one GPU unless
	// the ini says otherwise.
	NumGPUs = 1;
	if (!GIsEditor && GConfig)
	{
		INT Configured = 0;
		if (GConfig->GetInt(TEXT("D3DDrv.D3DRenderDevice"), TEXT("NumGPUs"), Configured))
			NumGPUs = Configured < 1 ? 1 : (Configured > 4 ? 4 : Configured);
	}
	// Comes after NumGPUs is settled; two GPUs give 4. A count that is already set is kept.
	if (DelagBufferCount == 0) DelagBufferCount = 2 * NumGPUs;
	ClientShaderModelApplied = 0;
	return 1;
}

// The modes and their names are parallel arrays, so each mode is added together with its name.
// Entry 0 is no antialiasing, which keeps index 0 valid on every device.
void UD3DRenderDevice::BuildAntialiasModes()
{
	AntialiasModes.Empty();
	AntialiasModeNames.Empty();
	AntialiasModes.AddItem({ 0, 0 });
	AntialiasModeNames.AddItem(FString(TEXT("NONE")));
	// The Direct3D types 2 to 16 have their sample count as their value, so Type serves both as
	// the query and as the number in the name.
	for (DWORD Type = 2; Type <= 16; ++Type)
		if (Succeeded(Direct3D->CheckDeviceMultiSampleType(AdapterIndex, D3DDEVTYPE_HAL, D3DFMT_A8R8G8B8, 0, static_cast<D3DMULTISAMPLE_TYPE>(Type), nullptr)))
		{
			AntialiasModes.AddItem({ Type, 0 });
			AntialiasModeNames.AddItem(FString::Printf(TEXT("AA %uX"), Type));
		}
	// The unnamed quality levels are a fallback, asked for only when no fixed sample count was
	// accepted.
	if (AntialiasModes.Num() > 1) return;
	uint32_t Qualities = 0;
	if (Failed(Direct3D->CheckDeviceMultiSampleType(AdapterIndex, D3DDEVTYPE_HAL, D3DFMT_A8R8G8B8, 0, D3DMULTISAMPLE_NONMASKABLE, &Qualities)) || Qualities == 0)
		return;
	// There are four names; a device with six levels offers its first four.
	if (Qualities > 4) Qualities = 4;
	static const TCHAR* const Names[4] = { TEXT("LOW"), TEXT("MEDIUM"), TEXT("HIGH"), TEXT("VERY HIGH") };
	for (uint32_t k = 0; k < Qualities; ++k)
	{
		AntialiasModes.AddItem({ D3DMULTISAMPLE_NONMASKABLE, k });
		// One level is just "on"; two skip MEDIUM, three skip VERY HIGH.
		const TCHAR* Name = Qualities == 1 ? TEXT("ENABLED")
			: k == 0 ? Names[0]
			: (k == 1 && Qualities > 2) ? Names[1]
			: (k == Qualities - 1 && Qualities == 4) ? Names[3] : Names[2];
		AntialiasModeNames.AddItem(FString(Name));
	}
}

void UD3DRenderDevice::SetAntialiasingMode(INT Index)
{
	// An index outside the list leaves the current choice alone. A valid one is only stored here;
	// the device is not touched.
	if (Index < 0 || Index >= AntialiasModes.Num()) return;
	AntialiasType = AntialiasModes(Index).Type;
	AntialiasQuality = AntialiasModes(Index).Quality;
}
