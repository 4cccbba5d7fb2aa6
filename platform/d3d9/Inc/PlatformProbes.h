// The small platform queries around the render device: the DirectDraw
// video-memory probe (a fixed answer here) and the seam through which
// vendor control libraries are looked up (none is present unless a test
// installs a loader).
#pragma once

#include "platform/d3d9/D3D9Results.h"

#include <cstdint>
#include <string>

namespace d3d9
{
	struct DDSCAPS2
	{
		uint32_t dwCaps;
		uint32_t dwCaps2;
		uint32_t dwCaps3;
		uint32_t dwCaps4;
	};

	class IDirectDraw7
	{
	public:
		virtual uint32_t Release() = 0;
		virtual HRESULT GetAvailableVidMem(DDSCAPS2* Caps, uint32_t* Total, uint32_t* Free) = 0;

	protected:
		virtual ~IDirectDraw7() = default;
	};

	// The probe answers this many bytes for every memory kind.
	constexpr uint32_t ProbeVideoMemoryBytes = 256u << 20;

	HRESULT DirectDrawCreateEx(void* Guid, IDirectDraw7** Out, const void* InterfaceId, void* Outer);

	// A loaded vendor library; Find answers an export or null.
	class VendorLibrary
	{
	public:
		virtual ~VendorLibrary() = default;
		virtual void* Find(const char* Export) = 0;
	};

	typedef VendorLibrary* (*VendorLibraryLoader)(const char* Name);

	// Null for a missing library (always, unless a loader is installed).
	VendorLibrary* LoadVendorLibrary(const char* Name);
	void FreeVendorLibrary(VendorLibrary* Library);
	// Installs a loader (null restores the default "missing").
	void SetVendorLibraryLoader(VendorLibraryLoader Loader);
}
