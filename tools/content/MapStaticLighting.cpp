#include "MapStaticLighting.h"
#include "MapSectionPools.h"

#include "engine/Canvas/NullRenderDevice.h"
#include "engine/Client/UnViewport.h"
#include "engine/Level/Level.h"
#include "engine/Scene/LightingSceneNodes.h"
#include "engine/Scene/StaticLighting.h"
#include "engine/World/Model.h"

#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"
#include "core/Object/UnObject.h"
#include "core/Object/UnObjectTable.h"

#include <algorithm>
#include <vector>

namespace
{
	// How far a point's sample moves toward the light: off its own surface and the walls
	// beside it, as the drawn view's depth clear keeps the surface's own plane out.
	constexpr FLOAT LIGHTVIEW_SampleLift = 4.f;
	constexpr DWORD LIGHTVIEW_Lit = 0xFFFFFFFFu;
	constexpr DWORD LIGHTVIEW_Dark = 0xFF000000u;

	// The off-screen viewport's device: its back buffer is the last light view drawn.
	class UMapLightViewDevice : public UNullRenderDevice
	{
		DECLARE_CLASS(UMapLightViewDevice, UNullRenderDevice, CLASS_Transient, ContentTool)
	public:
		std::vector<DWORD> Picture;
		// A picture of another size than the viewport's is not handed out: the pass then sees no texel.
		void ReadPixels(UViewport* Viewport, DWORD* Pixels) override
		{
			if (!Viewport || !Pixels || Picture.size() != static_cast<size_t>(Viewport->SizeX) * Viewport->SizeY) return;
			std::copy(Picture.begin(), Picture.end(), Pixels);
		}
	};
	IMPLEMENT_CLASS(UMapLightViewDevice)

	// Draws each light view: every pixel's point on the surface, seen from the light
	// past the model's solid or not. Rows run top down, as a device's back buffer.
	class FMapLightViewTraversal : public FSceneTraversal
	{
	public:
		explicit FMapLightViewTraversal(UMapLightViewDevice* InDevice) : Device(InDevice) {}

		void RenderLevel(FLevelSceneNode* Node, FRenderInterface*, UBOOL) override
		{
			FSurfaceLightingSceneNode* View = dynamic_cast<FSurfaceLightingSceneNode*>(Node);
			Device->Picture.clear();
			if (!View || !View->IsValid || !View->Model || !View->Viewport) return;
			const INT SX = View->Viewport->SizeX, SY = View->Viewport->SizeY;
			if (SX <= 0 || SY <= 0) return;
			const FPlane Centre = View->Project(View->LightmapCentre);
			Device->Picture.assign(static_cast<size_t>(SX) * SY, LIGHTVIEW_Dark);
			for (INT Row = 0; Row < SY; ++Row)
				for (INT X = 0; X < SX; ++X)
				{
					const FPlane Screen(-1.f + (2.f * X + 1.f) / SX, 1.f - (2.f * Row + 1.f) / SY, Centre.Z, Centre.W);
					const FVector OnSurface = View->Deproject(Screen);
					const FVector Sample = OnSurface + (View->ViewOrigin - OnSurface).SafeNormal() * LIGHTVIEW_SampleLift;
					if (View->Model->FastLineCheck(View->ViewOrigin, Sample)) Device->Picture[static_cast<size_t>(Row) * SX + X] = LIGHTVIEW_Lit;
				}
		}

	private:
		UMapLightViewDevice* Device;
	};

	// The light views go to the tool's traversal for the time of the pass only.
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
	UMapLightViewDevice* Device = ConstructObject<UMapLightViewDevice>(UMapLightViewDevice::StaticClass(), GTransientPackage);
	UViewport* Viewport = ConstructObject<UViewport>(UViewport::StaticClass(), GTransientPackage, FName(TEXT("LightingViewport")));
	if (!Device || !Viewport)
	{
		Error = TEXT("the light views' viewport could not be made");
		return false;
	}
	Viewport->RenderDevice = Device;
	{
		FMapLightViewTraversal Traversal(Device);
		FTraversalScope Scope(&Traversal);
		GWarn->BeginSlowTask(TEXT("Illuminating BSP"), 1);
		FStaticLightingPass(Level, Model, Viewport).Run();
		GWarn->EndSlowTask();
	}
	Viewport->RenderDevice = nullptr;
	FString Why;
	if (!Model->IsConsistent(&Why))
	{
		Error = TEXT("the light maps left the model inconsistent: ");
		Error += Why;
		return false;
	}
	return appBuildMapSectionPools(Level, Error);
}
