/*
 * Answers DirectDraw's video-memory query with one fixed figure and passes vendor-library loads to
 * a replaceable hook. The hook is shared state, empty at the start, so a load gives null until a
 * loader is installed.
 */
#include "platform/d3d9/PlatformProbes.h"

namespace d3d9
{
	namespace
	{
		class FixedDirectDraw : public IDirectDraw7
		{
		public:
			uint32_t Release() override
			{
				// No count is kept: a single Release ends the object.
				delete this;
				return 0;
			}

			HRESULT GetAvailableVidMem(DDSCAPS2* Caps, uint32_t* Total, uint32_t* Free) override
			{
				if (!Caps)
					return E_FAIL;
				if (Total)
					*Total = ProbeVideoMemoryBytes;
				if (Free)
					*Free = ProbeVideoMemoryBytes;
				return S_OK;
			}
		};

		VendorLibraryLoader InstalledLoader = nullptr;
	}

	HRESULT DirectDrawCreateEx(void*, IDirectDraw7** Out, const void*, void*)
	{
		if (!Out)
			return E_FAIL;
		*Out = new FixedDirectDraw();
		return S_OK;
	}

	VendorLibrary* LoadVendorLibrary(const char* Name)
	{
		return InstalledLoader && Name ? InstalledLoader(Name) : nullptr;
	}

	void FreeVendorLibrary(VendorLibrary* Library)
	{
		delete Library;
	}

	void SetVendorLibraryLoader(VendorLibraryLoader Loader)
	{
		InstalledLoader = Loader;
	}
}
