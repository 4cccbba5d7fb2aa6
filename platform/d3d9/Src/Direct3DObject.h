// The Direct3D object: answers adapter, mode and format queries from its
// adapter profile and creates devices with the chosen backend.
#pragma once

#include "platform/d3d9/Direct3D.h"

#include "Objects.h"

namespace d3d9
{
	// Each query either fills the caller's struct and returns D3D_OK or returns an error and
	// leaves that struct alone; CheckDeviceMultiSampleType is the exception, as it may write a
	// level count of 0 and still fail.
	class Direct3DObject : public Object<IDirect3D9>
	{
	public:
		explicit Direct3DObject(const Direct3DOptions& Options);

		// One adapter, with index 0; the other methods refuse higher indices, or count no modes
		// for them.
		uint32_t GetAdapterCount() override { return 1; }
		HRESULT GetAdapterIdentifier(uint32_t Adapter, uint32_t Flags, D3DADAPTER_IDENTIFIER9* Identifier) override;
		uint32_t GetAdapterModeCount(uint32_t Adapter, D3DFORMAT Format) override;
		HRESULT EnumAdapterModes(uint32_t Adapter, D3DFORMAT Format, uint32_t Mode, D3DDISPLAYMODE* DisplayMode) override;
		HRESULT GetAdapterDisplayMode(uint32_t Adapter, D3DDISPLAYMODE* DisplayMode) override;
		HRESULT CheckDeviceFormat(uint32_t Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat, uint32_t Usage, D3DRESOURCETYPE Type, D3DFORMAT CheckFormat) override;
		HRESULT CheckDeviceMultiSampleType(uint32_t Adapter, D3DDEVTYPE DeviceType, D3DFORMAT SurfaceFormat, int32_t Windowed, D3DMULTISAMPLE_TYPE MultiSampleType, uint32_t* QualityLevels) override;
		HRESULT CheckDepthStencilMatch(uint32_t Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat, D3DFORMAT RenderTargetFormat, D3DFORMAT DepthStencilFormat) override;
		HRESULT GetDeviceCaps(uint32_t Adapter, D3DDEVTYPE DeviceType, D3DCAPS9* Caps) override;
		HRESULT CreateDevice(uint32_t Adapter, D3DDEVTYPE DeviceType, void* FocusWindow, uint32_t BehaviorFlags, D3DPRESENT_PARAMETERS* Parameters, IDirect3DDevice9** Device) override;

		// Held by value: CreateDevice lowers the forced-failure count in this copy, so the
		// caller's own options do not change.
		Direct3DOptions Options;
	};
}
