#include "MapStaticLighting.h"
#include "MapSectionPools.h"

#include "d3d/D3DRenderDevice.h"
#include "engine/Client/UnClient.h"
#include "engine/Client/UnViewport.h"
#include "engine/Level/Level.h"
#include "engine/Scene/LevelSceneRender.h"
#include "engine/Scene/StaticLighting.h"
#include "engine/World/Model.h"
#include "platform/d3d9/Direct3D.h"
#include "platform/win32/Win32Layer.h"

#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"
#include "core/Object/UnObject.h"
#include "core/Object/UnObjectTable.h"

#include <string>

namespace
{
	// The back buffer holds the largest light map the pass lays out.
	constexpr INT LIGHTVIEW_BufferSize = StaticLighting::MAX_SIDE;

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
	void RecordFailure(const TCHAR* Key) { GFailedKey = Key; }

	// The game's own device on OpenGL, off screen, with a viewport of its own: the light views are drawn
	// exactly as the game draws. Whatever the caller had set for the device's start is put back.
	class FLightViewDevice
	{
	public:
		FLightViewDevice() : SavedFactory(appDirect3DFactory()), SavedExit(appD3DFailureExit()) {}
		~FLightViewDevice()
		{
			if (Viewport) Viewport->RenderDevice = nullptr;
			delete Device;
			if (Client)
			{
				while (Client->Viewports.Num()) delete Client->Viewports(0);
				delete Client;
			}
			appSetDirect3DFactory(SavedFactory);
			appSetD3DFailureExit(SavedExit);
		}
		FLightViewDevice(const FLightViewDevice&) = delete;
		FLightViewDevice& operator=(const FLightViewDevice&) = delete;

		bool Open(FString& Error)
		{
			std::string Why;
			if (!d3d9::OpenGLAvailable(&Why))
			{
				Error = TEXT("the light maps are drawn on the OpenGL device, and OpenGL 3.3 through EGL is not available here: ");
				Error += plat::FromUtf8(Why.c_str()).c_str();
				return false;
			}
			appSetDirect3DFactory(&MakeOpenGL);
			appSetD3DFailureExit(&RecordFailure);
			GFailedKey = nullptr;
			Client = ConstructObject<UClient>(UClient::StaticClass(), GTransientPackage);
			Viewport = Client ? Client->NewViewport(TEXT("LightingViewport"), 1) : nullptr;
			Device = ConstructObject<UD3DRenderDevice>(UD3DRenderDevice::StaticClass(), GTransientPackage);
			if (!Viewport || !Device)
			{
				Error = TEXT("the light views' viewport or device could not be made");
				return false;
			}
			Viewport->RenderDevice = Device;
			if (!Device->Init() || !Device->SetRes(Viewport, LIGHTVIEW_BufferSize, LIGHTVIEW_BufferSize, 0) || GFailedKey)
			{
				Error = TEXT("the OpenGL device for the light views did not start");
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

		UViewport* GetViewport() const { return Viewport; }

	private:
		FDirect3DFactory SavedFactory;
		FD3DFailureExit SavedExit;
		UClient* Client = nullptr;
		UViewport* Viewport = nullptr;
		UD3DRenderDevice* Device = nullptr;
	};

	// The light views are drawn by the level scene render for the time of the pass only.
	struct FTraversalScope
	{
		FSceneTraversal* Saved = appSceneTraversal();
		explicit FTraversalScope(FSceneTraversal* Traversal) { appSetSceneTraversal(Traversal); }
		~FTraversalScope() { appSetSceneTraversal(Saved); }
		FTraversalScope(const FTraversalScope&) = delete;
		FTraversalScope& operator=(const FTraversalScope&) = delete;
	};
}

bool appIlluminateMap(ULevel* Level, FString& Error)
{
	UModel* Model = Level ? Level->Model : nullptr;
	if (!Model)
	{
		Error = TEXT("the level has no model to light");
		return false;
	}
	{
		FLightViewDevice Device;
		if (!Device.Open(Error)) return false;
		FLevelSceneRender Render;
		FTraversalScope Scope(&Render);
		GWarn->BeginSlowTask(TEXT("Illuminating BSP"), 1);
		FStaticLightingPass(Level, Model, Device.GetViewport()).Run();
		GWarn->EndSlowTask();
	}
	FString Why;
	if (!Model->IsConsistent(&Why))
	{
		Error = TEXT("the light maps left the model inconsistent: ");
		Error += Why;
		return false;
	}
	return appBuildMapSectionPools(Level, Error);
}
