/*
 * Answers adapter, mode, format and caps queries from the profile in Options.Adapter, and creates
 * devices. The queries ignore arguments such as the device type and adapter format, and accept
 * just adapter 0. CreateDevice passes the same options on to a new Device, starts it and hands it
 * out once the start has worked. The two free functions at the end build the object, either from
 * given options or with a backend picked by ChooseBackend.
 */
#include "Direct3DObject.h"

#include "Device.h"
#include "FormatLayout.h"

namespace d3d9
{
	Direct3DObject::Direct3DObject(const Direct3DOptions& Options)
		: Object(nullptr, "Direct3D", D3DPOOL_MANAGED), Options(Options)
	{
		HoldsDevice = false;
	}

	HRESULT Direct3DObject::GetAdapterIdentifier(uint32_t Adapter, uint32_t, D3DADAPTER_IDENTIFIER9* Identifier)
	{
		if (Adapter != 0 || !Identifier)
			return D3DERR_INVALIDCALL;
		*Identifier = Options.Adapter.Identifier;
		return D3D_OK;
	}

	// Uses the same filter as EnumAdapterModes, so the valid mode indices there run from 0 to this
	// count minus 1.
	uint32_t Direct3DObject::GetAdapterModeCount(uint32_t Adapter, D3DFORMAT Format)
	{
		if (Adapter != 0)
			return 0;
		uint32_t Count = 0;
		for (const D3DDISPLAYMODE& M : Options.Adapter.Modes)
			Count += M.Format == Format;
		return Count;
	}

	HRESULT Direct3DObject::EnumAdapterModes(uint32_t Adapter, D3DFORMAT Format, uint32_t Mode, D3DDISPLAYMODE* DisplayMode)
	{
		if (Adapter != 0 || !DisplayMode)
			return D3DERR_INVALIDCALL;
		for (const D3DDISPLAYMODE& M : Options.Adapter.Modes)
		{
			if (M.Format != Format)
				continue;
			// Mode counts down over matching modes alone. With Mode 1 and formats A, B, A, a
			// search for A lowers it to 0 at the first entry, skips B and returns the third.
			if (Mode-- == 0)
			{
				*DisplayMode = M;
				return D3D_OK;
			}
		}
		return D3DERR_INVALIDCALL;
	}

	HRESULT Direct3DObject::GetAdapterDisplayMode(uint32_t Adapter, D3DDISPLAYMODE* DisplayMode)
	{
		if (Adapter != 0 || !DisplayMode)
			return D3DERR_INVALIDCALL;
		*DisplayMode = Options.Adapter.DesktopMode;
		return D3D_OK;
	}

	HRESULT Direct3DObject::CheckDeviceFormat(uint32_t Adapter, D3DDEVTYPE, D3DFORMAT, uint32_t Usage, D3DRESOURCETYPE Type, D3DFORMAT CheckFormat)
	{
		if (Adapter != 0)
			return D3DERR_INVALIDCALL;
		return Options.Adapter.Supports(Usage, Type, CheckFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
	}

	HRESULT Direct3DObject::CheckDeviceMultiSampleType(uint32_t Adapter, D3DDEVTYPE, D3DFORMAT, int32_t, D3DMULTISAMPLE_TYPE Type, uint32_t* QualityLevels)
	{
		if (Adapter != 0)
			return D3DERR_INVALIDCALL;
		if (Type == D3DMULTISAMPLE_NONMASKABLE)
		{
			// Written even when the count is 0, so the caller gets the 0 together with
			// D3DERR_NOTAVAILABLE.
			if (QualityLevels)
				*QualityLevels = Options.Adapter.NonMaskableQualityLevels;
			return Options.Adapter.NonMaskableQualityLevels ? D3D_OK : D3DERR_NOTAVAILABLE;
		}
		for (D3DMULTISAMPLE_TYPE T : Options.Adapter.MultiSampleTypes)
		{
			if (T == Type)
			{
				if (QualityLevels)
					*QualityLevels = 1;
				return D3D_OK;
			}
		}
		return D3DERR_NOTAVAILABLE;
	}

	HRESULT Direct3DObject::CheckDepthStencilMatch(uint32_t Adapter, D3DDEVTYPE, D3DFORMAT, D3DFORMAT RenderTargetFormat, D3DFORMAT DepthStencilFormat)
	{
		if (Adapter != 0)
			return D3DERR_INVALIDCALL;
		// The two formats are looked up independently; no rule ties one to the other here.
		bool Ok = Options.Adapter.Supports(D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, DepthStencilFormat) &&
			Options.Adapter.Supports(D3DUSAGE_RENDERTARGET, D3DRTYPE_SURFACE, RenderTargetFormat);
		return Ok ? D3D_OK : D3DERR_NOTAVAILABLE;
	}

	HRESULT Direct3DObject::GetDeviceCaps(uint32_t Adapter, D3DDEVTYPE, D3DCAPS9* Caps)
	{
		if (Adapter != 0 || !Caps)
			return D3DERR_INVALIDCALL;
		*Caps = Options.Adapter.Caps;
		return D3D_OK;
	}

	HRESULT Direct3DObject::CreateDevice(uint32_t Adapter, D3DDEVTYPE, void* FocusWindow, uint32_t, D3DPRESENT_PARAMETERS* Parameters, IDirect3DDevice9** Out)
	{
		if (Adapter != 0 || !Parameters || !Out)
			return D3DERR_INVALIDCALL;
		*Out = nullptr;
		// A countdown of forced failures: at 2, the next two calls fail and the third goes on.
		// *Out is already null by then.
		if (Options.Failures.FailCreateDevice > 0)
		{
			--Options.Failures.FailCreateDevice;
			return D3DERR_NOTAVAILABLE;
		}
		auto* Created = new Device(this, Options, *Parameters);
		Created->FocusWindow = FocusWindow;
		if (!Created->Start(nullptr))
		{
			// A device that did not start is given back through Release, not delete, and the
			// caller's Parameters stay untouched.
			Created->Release();
			return D3DERR_NOTAVAILABLE;
		}
		*Parameters = Created->Parameters;
		*Out = Created;
		return D3D_OK;
	}

	IDirect3D9* CreateDirect3D(const Direct3DOptions& Options)
	{
		return new Direct3DObject(Options);
	}

	IDirect3D9* Direct3DCreate9(uint32_t SDKVersion)
	{
		if (SDKVersion != D3D_SDK_VERSION)
			return nullptr;
		Direct3DOptions Options;
		Options.Use = ChooseBackend("", Backend::Recording);
		if (Options.Use == Backend::OpenGL)
		{
			// A running game keeps no per-call history.
			Options.RecordCalls = false;
			Options.RecordDraws = false;
		}
		return CreateDirect3D(Options);
	}
}
