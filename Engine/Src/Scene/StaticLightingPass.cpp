// The static lighting's drawn pass: the lights of each lit surface drawn
// through the surface's light map into a white target, one light at a time;
// what stays white is what the light sees.
#include "engine/Scene/StaticLighting.h"
#include "engine/Scene/LightingSceneNodes.h"

#include "engine/Client/RenderDevice.h"
#include "engine/Client/UnClient.h"
#include "engine/Client/UnViewport.h"
#include "engine/Level/Actor.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/Level.h"
#include "engine/Level/PlayerController.h"
#include "engine/Render/RenderInterface.h"
#include "engine/Session/UnEngine.h"
#include "engine/World/Model.h"

#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"

#include <vector>

namespace
{
	constexpr INT LIGHTING_ViewMode = 6;
	constexpr DWORD LIGHTING_HiddenShowFlags = 0x4;
	constexpr DWORD LIGHTING_ShownShowFlags = 0x800;
	constexpr DWORD LIGHTING_SubRenderFlag = 0x20000;
	constexpr INT LIGHTING_WindowSize = 128;
	constexpr INT LIGHTING_WindowAt = 64;

	APlayerController* ViewerOf(UViewport* Viewport)
	{
		return Viewport ? Cast<APlayerController>(Viewport->Actor) : nullptr;
	}

	void ClearFrame(UViewport* Viewport)
	{
		if (!Viewport->BeginFrame(nullptr, nullptr)) return;
		if (FRenderInterface* RI = Viewport->RenderInterface) RI->Clear(1, FColor(0, 0, 0, 255), 1, 1.f, 1, 0);
		Viewport->EndFrame();
		Viewport->Present(0);
	}
}

FStaticLightingPass::FStaticLightingPass(ULevel* InLevel, UModel* InModel, UViewport* InViewport)
	: Level(InLevel), Model(InModel), Viewport(InViewport)
{
}

void FStaticLightingPass::Run()
{
	if (!Model) return;
	Model->LightMaps.Empty();
	Model->LightBitmaps.Empty();
	// No surface may keep naming a light map that is gone, nodes or not.
	for (FBspSurface& Surface : Model->Surfaces) Surface.LightMap = INDEX_NONE;
	if (!Model->Nodes.Num()) return;
	const INT Count = Model->Surfaces.Num();
	// While the pass runs, masked and light-passing surfaces neither take nor block light.
	std::vector<DWORD> Saved(static_cast<size_t>(Count));
	for (INT i = 0; i < Count; ++i)
	{
		FBspSurface& Surface = Model->Surfaces(i);
		Saved[static_cast<size_t>(i)] = Surface.PolyFlags;
		if ((Surface.PolyFlags & StaticLighting::SLF_Masked) || (Surface.SurfaceMask & 0x08)) Surface.PolyFlags |= StaticLighting::SLF_Unlit;
	}
	StaticLighting::AssignLightMaps(*Model);
	const std::vector<std::vector<AActor*>> Lights = StaticLighting::GatherLights(*Model);
	for (INT i = 0; i < Count; ++i)
	{
		GWarn->StatusUpdatef(i, Count, TEXT("Illuminating BSP"));
		if (Model->Surfaces(i).LightMap != INDEX_NONE) LightSurface(i, Lights[static_cast<size_t>(i)]);
	}
	for (INT i = 0; i < Count; ++i) Model->Surfaces(i).PolyFlags = Saved[static_cast<size_t>(i)];
}

void FStaticLightingPass::LightSurface(INT SurfaceIndex, const std::vector<AActor*>& Lights)
{
	FBspSurface& Surface = Model->Surfaces(SurfaceIndex);
	const INT MapIndex = Surface.LightMap;
	if (MapIndex < 0 || MapIndex >= Model->LightMaps.Num()) return;
	FStaticLightMapLayout Layout;
	FBspLightMap& Record = Model->LightMaps(MapIndex);
	Record.Values[0] = static_cast<DWORD>(Model->LightBitmaps.Num());
	Record.Values[1] = 0;
	// A surface with no place for a light map keeps its zeroed record and no light.
	if (!StaticLighting::Layout(*Model, SurfaceIndex, Layout)) return;
	Layout.Store(Record);
	if (!Viewport) return;

	const DWORD Flags = Surface.PolyFlags;
	Surface.PolyFlags |= StaticLighting::SLF_Unlit;
	const INT SavedX = Viewport->SizeX, SavedY = Viewport->SizeY;
	Viewport->SizeX = Layout.SizeX;
	Viewport->SizeY = Layout.SizeY;
	APlayerController* Viewer = ViewerOf(Viewport);
	const UBOOL SubRender = Viewer && Viewer->HasFlag1(LIGHTING_SubRenderFlag);
	const UBOOL TwoSided = (Flags & StaticLighting::SLF_TwoSided) != 0;
	std::vector<DWORD> Pixels;
	for (AActor* Light : Lights)
	{
		if (!Light || !(TwoSided || Surface.Plane.PlaneDot(Light->Location) > 0.f)) continue;
		if (!Viewport->BeginFrame(nullptr, nullptr)) continue;
		FSceneViewport View = FSceneViewport::From(Viewport);
		// A viewport no player looks through draws its light views in the lighting mode too.
		View.ViewMode = LIGHTING_ViewMode;
		View.Level = Level;
		View.LevelInfo = Level ? reinterpret_cast<AActor*>(Level->GetLevelInfo()) : nullptr;
		FSurfaceLightingSceneNode Node(&View, Light, Surface, &Layout);
		Node.Model = Model;
		if (Node.IsValid && Viewport->RenderInterface) Node.Render(Viewport->RenderInterface, 1, SubRender);
		Viewport->EndFrame();
		Pixels.assign(static_cast<size_t>(Layout.SizeX) * Layout.SizeY, 0u);
		if (Node.IsValid && Viewport->RenderDevice) Viewport->RenderDevice->ReadPixels(Viewport, Pixels.data());
		FBspLightBitmap Bitmap;
		if (!StaticLighting::MaskFromPixels(Pixels.data(), Layout.SizeX, Layout.SizeY, Bitmap.Bits)) continue;
		Bitmap.Light = Light;
		Bitmap.Values[0] = static_cast<DWORD>(Layout.SizeX);
		Bitmap.Values[1] = static_cast<DWORD>(Layout.SizeY);
		Bitmap.Values[2] = static_cast<DWORD>((Layout.SizeX + 7) / 8);
		Model->LightBitmaps.AddItem(Bitmap);
		// The record is looked up again: the light-bit array grew, never the light maps.
		++Model->LightMaps(MapIndex).Values[1];
	}
	Viewport->SizeX = SavedX;
	Viewport->SizeY = SavedY;
	Surface.PolyFlags = Flags;
}

void appIlluminateModel(ULevel* Level, UModel* Model)
{
	if (!Model) return;
	if (!Model->Nodes.Num())
	{
		FStaticLightingPass(Level, Model, nullptr).Run();
		return;
	}
	GWarn->BeginSlowTask(TEXT("Illuminating BSP"), 1);
	UClient* Client = GTheEngine ? GTheEngine->Client : nullptr;
	UViewport* Viewport = Client ? Client->NewViewport(TEXT("LightingViewport")) : nullptr;
	if (Viewport)
	{
		if (!Viewport->RenderDevice && GTheEngine) Viewport->RenderDevice = GTheEngine->RenderDevice;
		if (Level) Level->SpawnViewActor(Viewport);
		if (FEngineInput* Input = Viewport->GetEngineInput()) Input->Init(Viewport);
		Viewport->OpenWindow(nullptr, 0, LIGHTING_WindowSize, LIGHTING_WindowSize, LIGHTING_WindowAt, LIGHTING_WindowAt);
		if (APlayerController* Viewer = ViewerOf(Viewport))
		{
			// The scene's draws read the mode the player renders in.
			Viewer->ViewMode = Viewer->RenderMode = LIGHTING_ViewMode;
			Viewer->ShowFlags = (Viewer->ShowFlags & ~LIGHTING_HiddenShowFlags) | LIGHTING_ShownShowFlags;
		}
		ClearFrame(Viewport);
	}
	FStaticLightingPass(Level, Model, Viewport).Run();
	if (Viewport) delete Viewport;
	GWarn->EndSlowTask();
}
