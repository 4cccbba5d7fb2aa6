#include "engine/Scene/CubemapGeneration.h"

#include "engine/Client/RenderDevice.h"
#include "engine/Client/UnClient.h"
#include "engine/Client/UnViewport.h"
#include "engine/Input/CameraProjection.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/CubemapSampleInfo.h"
#include "engine/Level/Level.h"
#include "engine/Level/PlayerController.h"
#include "engine/Render/Cubemap.h"
#include "engine/Render/RenderInterface.h"
#include "engine/Render/RenderInterfaceWrappers.h"
#include "engine/Render/Texture.h"
#include "engine/Session/UnEngine.h"
#include "engine/World/Model.h"

#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"
#include "core/Object/UnObjectTable.h"

#include <cstring>
#include <vector>

namespace
{
	constexpr INT CUBEMAP_ViewMode = 5;
	constexpr DWORD CUBEMAP_ShowFlags = 0x4400C;
	constexpr DWORD CUBEMAP_SubRenderFlag = 0x20000;
	constexpr INT CUBEMAP_WindowSize = 128;
	constexpr INT CUBEMAP_WindowAt = 64;
	constexpr FLOAT CUBEMAP_FarClip = 32765.f;
	// Meshes of this kind (flag word B) stay out of the cube maps.
	constexpr DWORD CUBEMAP_HiddenMeshFlag = 0x10;
	// A stored face size beyond this would ask for gigabytes of pixels: no face is made for it.
	constexpr INT CUBEMAP_MaxFaceSize = 2048;

	const FRotator GCubemapFaces[CubemapGeneration::NUM_FACES] = {
		FRotator(0, 0, 16384), FRotator(0, 32768, -16384), FRotator(0, 16384, 32768),
		FRotator(0, -16384, 0), FRotator(16384, -16384, 0), FRotator(-16384, 16384, 0),
	};

	APlayerController* CubemapViewer(UViewport* Viewport) { return Viewport ? Cast<APlayerController>(Viewport->Actor) : nullptr; }

	UTexture* MakeFace(INT Width, INT Height)
	{
		UTexture* Face = ConstructObject<UTexture>(UTexture::StaticClass(), GTransientPackage);
		Face->Format = TEXFMT_RGBA8;
		Face->Init(Width, Height);
		Face->PostLoad();
		return Face;
	}

	// The first level's bytes when they hold Width x Height RGBA8 pixels, else none.
	BYTE* FaceBytes(UTexture* Texture, INT Width, INT Height)
	{
		if (!Texture || !Texture->Mips.Num()) return nullptr;
		FLazyByteArray& Data = Texture->Mips(0).Data;
		Data.Load();
		const SQWORD Needed = static_cast<SQWORD>(Width) * Height * 4;
		return Needed > 0 && Data.Bytes.Num() >= Needed ? &Data.Bytes(0) : nullptr;
	}
}

FRotator CubemapGeneration::FaceRotation(INT Face)
{
	return Face >= 0 && Face < NUM_FACES ? GCubemapFaces[Face] : FRotator(0, 0, 0);
}

DWORD CubemapGeneration::PrepareViewer(APlayerController& Viewer)
{
	// The scene's draws read the mode the player renders in.
	Viewer.ViewMode = Viewer.RenderMode = CUBEMAP_ViewMode;
	const DWORD Saved = Viewer.ShowFlags;
	Viewer.ShowFlags = CUBEMAP_ShowFlags;
	return Saved;
}

FCubemapSampleSceneNode::FCubemapSampleSceneNode(FSceneViewport* InViewport, ACubemapSampleInfo* InSample)
	: FLevelSceneNode(InViewport), Sample(InSample)
{
	ViewActor = InSample;
	ViewOrigin = InSample ? InSample->Location : FVector(0.f, 0.f, 0.f);
	ViewZone = ZoneAt(ViewOrigin);
}

UBOOL FCubemapSampleSceneNode::ShouldDrawActor(AActor* Actor) const
{
	if (!appSceneActorFilter(*this, Actor, FILTER_Level)) return 0;
	if (Actor->Mesh && Actor->HasFlag2(CUBEMAP_HiddenMeshFlag)) return 0;
	return !(Sample && Sample->IsHiddenFromSample(Actor));
}

FCubemapFaceSceneNode::FCubemapFaceSceneNode(FSceneViewport* InViewport, ACubemapSampleInfo* InSample, const FRotator& Face)
	: FCubemapSampleSceneNode(InViewport, InSample)
{
	FCameraView View;
	View.Location = ViewOrigin;
	View.FieldOfView = 90.f;
	if (InViewport)
	{
		View.Width = static_cast<FLOAT>(InViewport->SizeX);
		View.Height = static_cast<FLOAT>(InViewport->SizeY);
		View.ViewMode = InViewport->ViewMode;
		View.ScaleX = InViewport->ViewScaleX;
		View.ScaleY = InViewport->ViewScaleY;
	}
	// An orthographic mode would drop the rotations: the faces are always perspective views.
	if (appIsOrthographicViewMode(View.ViewMode)) View.ViewMode = 0;
	const FCameraProjection Plain(View);
	// The unturned view is T(-origin) x axes: the two rotations go between them.
	const FVector& O = ViewOrigin;
	const FRotator SampleTurn = InSample ? InSample->Rotation : FRotator(0, 0, 0);
	WorldToCamera = FMatrix::MakeTranslation(-O.X, -O.Y, -O.Z) * FMatrix::MakeRotation(SampleTurn).Transpose()
		* FMatrix::MakeRotation(Face).Transpose() * FMatrix::MakeTranslation(O.X, O.Y, O.Z) * Plain.WorldToCamera;
	CameraToWorld = WorldToCamera.Inverse();
	CameraToScreen = Plain.CameraToScreen;
	FinishMatrices();
}

void FCubemapFaceSceneNode::GetViewFrustum(FPlaneVolume& Out) const
{
	BuildFrustum(ScreenToWorld, Out);
	if (Out.NumPlanes >= 5) return;
	const FVector Centre = FVector(ScreenToWorld.TransformPlane(FPlane(0.f, 0.f, 0.f, 2.f)));
	const FVector D = (Centre - ViewOrigin).SafeNormal();
	Out.AddPlane(FPlane(D, D | (ViewOrigin + D * CUBEMAP_FarClip)));
}

void FCubemapFaceSceneNode::Render(FRenderInterface* RI, UBOOL Release, UBOOL SubRender)
{
	if (!RI) return;
	RI->Clear(1, FColor(0, 0, 0, 255), 1, 1.f, 1, 0);
	// The wrapper holds RI's state pushed for as long as it lives.
	FCubeFaceRenderInterface Face(RI);
	FLevelSceneNode::Render(&Face, Release, SubRender);
}

FCubemapGenerator::FCubemapGenerator(ULevel* InLevel, UViewport* InViewport) : Level(InLevel), Viewport(InViewport)
{
}

UBOOL FCubemapGenerator::RenderFace(ACubemapSampleInfo* Sample, INT Face, UTexture* Texture)
{
	if (!Viewport || !Texture) return 0;
	const INT Width = Texture->USize, Height = Texture->VSize;
	if (Width <= 0 || Height <= 0) return 0;
	const INT SavedX = Viewport->SizeX, SavedY = Viewport->SizeY;
	Viewport->SizeX = Width;
	Viewport->SizeY = Height;
	UBOOL Drawn = 0;
	if (Viewport->BeginFrame(nullptr, nullptr))
	{
		std::vector<DWORD> Pixels(static_cast<size_t>(Width) * Height, 0u);
		// The editor's own marks must not show in the pictures.
		const UBOOL WasEditor = GIsEditor;
		GIsEditor = 0;
		FRenderInterface* RI = Viewport->RenderInterface;
		if (RI) RI->SetSceneViewport(Width, Height);
		FSceneViewport View = FSceneViewport::From(Viewport);
		View.Level = Level;
		View.LevelInfo = Level ? reinterpret_cast<AActor*>(Level->GetLevelInfo()) : nullptr;
		FCubemapFaceSceneNode Node(&View, Sample, CubemapGeneration::FaceRotation(Face));
		APlayerController* Viewer = CubemapViewer(Viewport);
		if (RI) Node.Render(RI, 1, Viewer && Viewer->HasFlag1(CUBEMAP_SubRenderFlag));
		GIsEditor = WasEditor;
		Viewport->EndFrame();
		if (Viewport->RenderDevice) Viewport->RenderDevice->ReadPixels(Viewport, Pixels.data());
		if (BYTE* Into = FaceBytes(Texture, Width, Height))
		{
			std::memcpy(Into, Pixels.data(), Pixels.size() * sizeof(DWORD));
			Drawn = 1;
		}
	}
	Viewport->SizeX = SavedX;
	Viewport->SizeY = SavedY;
	return Drawn;
}

void FCubemapGenerator::Generate(ACubemapSampleInfo* Sample)
{
	GWarn->BeginSlowTask(TEXT("Generating Cubemap Texture"), 1);
	UCubemap* Cubemap = Sample ? Sample->Cubemap : nullptr;
	if (!Cubemap)
	{
		GWarn->EndSlowTask();
		return;
	}
	for (INT i = 0; i < CubemapGeneration::NUM_FACES; ++i)
	{
		UTexture* Existing = Cubemap->Faces[i];
		const INT Side = Sample->FaceSize > 0 && Sample->FaceSize <= CUBEMAP_MaxFaceSize ? Sample->FaceSize : 0;
		const INT Width = Existing ? Existing->USize : Side, Height = Existing ? Existing->VSize : Side;
		UTexture* Picture = MakeFace(Width, Height);
		RenderFace(Sample, i, Picture);
		BYTE Former = TEXFMT_RGBA8;
		UTexture* Face = Existing;
		if (Face && Face->Format != TEXFMT_RGBA8)
		{
			Former = Face->Format;
			Face->Format = TEXFMT_RGBA8;
			Face->Init(Face->USize, Face->VSize);
			Face->PostLoad();
			Face->TextureFlags |= TF_Changed;
		}
		else if (!Face)
		{
			if (Sample->FaceSize <= 0 || Sample->FaceSize > CUBEMAP_MaxFaceSize)
			{
				delete Picture;
				continue;
			}
			Face = MakeFace(Sample->FaceSize, Sample->FaceSize);
			Cubemap->Faces[i] = Face;
		}
		// Only as many bytes as both the picture and the face hold: a face whose size
		// changed under the picture takes nothing rather than a partial copy.
		const INT FaceWidth = Face->USize, FaceHeight = Face->VSize;
		BYTE* From = FaceWidth == Width && FaceHeight == Height ? FaceBytes(Picture, Width, Height) : nullptr;
		if (BYTE* Into = From ? FaceBytes(Face, FaceWidth, FaceHeight) : nullptr)
		{
			std::memcpy(Into, From, static_cast<size_t>(FaceWidth) * FaceHeight * 4);
			// The texels are no longer the file's: cut the level loose from it, so that the
			// device's unload after an upload keeps them rather than reading the old ones again.
			Face->Mips(0).Data.Detach();
			// A device that holds the face's former texels uploads it again.
			Face->TextureFlags |= TF_Changed;
		}
		if ((Sample->SampleFlags & CSF_CompressFaces) && (Former == TEXFMT_DXT1 || Former == TEXFMT_DXT3 || Former == TEXFMT_DXT5))
			Face->Compress(Former, 1);
		delete Picture;
	}
	GWarn->EndSlowTask();
}

void appGenerateCubemaps(ULevel* Level)
{
	if (!Level) return;
	std::vector<ACubemapSampleInfo*> Samples;
	for (AActor* Actor : Level->Actors)
		if (ACubemapSampleInfo* Sample = Cast<ACubemapSampleInfo>(Actor); Sample && !(Sample->SampleFlags & CSF_SkipRefresh)) Samples.push_back(Sample);
	for (ACubemapSampleInfo* Sample : Samples)
	{
		// Without a cube map there is nothing to draw into: no viewport is made for it.
		if (!Sample->Cubemap)
		{
			FCubemapGenerator(Level, nullptr).Generate(Sample);
			continue;
		}
		UClient* Client = GTheEngine ? GTheEngine->Client : nullptr;
		UViewport* Viewport = Client ? Client->NewViewport(TEXT("CubemapFaceViewport")) : nullptr;
		DWORD SavedShowFlags = 0;
		APlayerController* Viewer = nullptr;
		if (Viewport)
		{
			if (!Viewport->RenderDevice && GTheEngine) Viewport->RenderDevice = GTheEngine->RenderDevice;
			Level->SpawnViewActor(Viewport);
			if (FEngineInput* Input = Viewport->GetEngineInput()) Input->Init(Viewport);
			Viewport->OpenWindow(nullptr, 0, CUBEMAP_WindowSize, CUBEMAP_WindowSize, CUBEMAP_WindowAt, CUBEMAP_WindowAt);
			if ((Viewer = CubemapViewer(Viewport)) != nullptr) SavedShowFlags = CubemapGeneration::PrepareViewer(*Viewer);
			if (Viewport->BeginFrame(nullptr, nullptr))
			{
				Viewport->EndFrame();
				Viewport->Present(0);
			}
		}
		FCubemapGenerator(Level, Viewport).Generate(Sample);
		if (Viewer) Viewer->ShowFlags = SavedShowFlags;
		delete Viewport;
	}
}
