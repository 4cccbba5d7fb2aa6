// A render device for the off-screen passes' tests: its frames are recorded,
// and its back buffer is whatever picture the test gives it.
#pragma once

#include "engine/Canvas/NullRenderDevice.h"
#include "engine/Client/UnViewport.h"

#include <algorithm>
#include <vector>

class UPictureRenderDevice : public UNullRenderDevice
{
	DECLARE_CLASS(UPictureRenderDevice, UNullRenderDevice, CLASS_Transient, EngineTest)
	std::vector<DWORD> Picture;
	// A picture of another size than the viewport's is not handed out.
	void ReadPixels(UViewport* Viewport, DWORD* Pixels) override
	{
		if (Picture.size() == static_cast<size_t>(Viewport->SizeX) * Viewport->SizeY) std::copy(Picture.begin(), Picture.end(), Pixels);
	}
};
