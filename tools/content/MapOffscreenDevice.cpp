/*
 * Swaps the global Direct3D factory and failure exit for its own, then builds a client, viewport
 * and render device on them. Constructors save what was installed and destructors put it back, so
 * nested objects must end in reverse order.
 */
#include "MapOffscreenDevice.h"

#include "engine/Client/UnClient.h"
#include "engine/Client/UnViewport.h"
#include "platform/d3d9/Direct3D.h"
#include "platform/win32/Win32Layer.h"

#include "core/Object/UnObject.h"
#include "core/Object/UnObjectTable.h"

#include <string>

namespace
{
	d3d9::IDirect3D9* MakeOpenGL()
	{
		d3d9::Direct3DOptions Options;
		Options.Use = d3d9::Backend::OpenGL;
		Options.Adapter.Caps.Caps2 = 0;
		Options.RecordCalls = false;
		Options.RecordDraws = false;
		return d3d9::CreateDirect3D(Options);
	}

	// A device that cannot start must not end the tool through the game's message box: the tool says why.
	const TCHAR* GFailedKey = nullptr;
	// Only the pointer is kept, so Key must outlive the call; Open reads it after start-up.
	void RecordFailure(const TCHAR* Key) { GFailedKey = Key; }
}

FMapOffscreenDevice::FMapOffscreenDevice() : SavedFactory(appDirect3DFactory()), SavedExit(appD3DFailureExit())
{
}

FMapOffscreenDevice::~FMapOffscreenDevice()
{
	// Detached first, so the viewport deleted below holds no pointer to a dead device.
	if (Viewport) Viewport->RenderDevice = nullptr;
	delete Device;
	// The loop ends only because a deleted viewport leaves the client's list.
	if (Client)
	{
		while (Client->Viewports.Num()) delete Client->Viewports(0);
		delete Client;
	}
	appSetDirect3DFactory(SavedFactory);
	appSetD3DFailureExit(SavedExit);
}

bool FMapOffscreenDevice::Open(const TCHAR* ViewportName, INT Size, FString& Error)
{
	std::string Why;
	if (!d3d9::OpenGLAvailable(&Why))
	{
		Error = TEXT("the maps are drawn on the OpenGL device, and OpenGL 3.3 through EGL is not available here: ");
		Error += plat::FromUtf8(Why.c_str()).c_str();
		return false;
	}
	appSetDirect3DFactory(&MakeOpenGL);
	appSetD3DFailureExit(&RecordFailure);
	GFailedKey = nullptr;
	Client = ConstructObject<UClient>(UClient::StaticClass(), GTransientPackage);
	Viewport = Client ? Client->NewViewport(ViewportName, 1) : nullptr;
	Device = ConstructObject<UD3DRenderDevice>(UD3DRenderDevice::StaticClass(), GTransientPackage);
	// Failed returns free nothing here: the destructor releases whatever was made.
	if (!Viewport || !Device)
	{
		Error = TEXT("the off-screen viewport or its device could not be made");
		return false;
	}
	Viewport->RenderDevice = Device;
	// The key is tested too, since the failure exit returns and start-up may carry on past it.
	if (!Device->Init() || !Device->SetRes(Viewport, Size, Size, 0) || GFailedKey)
	{
		Error = TEXT("the OpenGL device for the off-screen drawing did not start");
		if (GFailedKey)
		{
			Error += TEXT(" (");
			Error += GFailedKey;
			Error += TEXT(")");
		}
		return false;
	}
	Device->EndStartupPhase();
	return true;
}

FMapSceneRenderScope::FMapSceneRenderScope() : Saved(appSceneTraversal())
{
	// Render is a member, so the installed pointer stays valid until the destructor replaces it.
	appSetSceneTraversal(&Render);
}

FMapSceneRenderScope::~FMapSceneRenderScope()
{
	appSetSceneTraversal(Saved);
}
