// The level's side of the client's viewports: each looks through a camera
// actor of the level. A loaded level binds the viewports to the cameras named
// after them (or gives them new ones) and hands back the view settings they
// kept; a level being left saves those settings and lets the viewports go.
#include "engine/Level/Level.h"

#include "engine/Level/LevelServices.h"
#include "engine/Level/PlayerController.h"
#include "engine/Client/UnViewport.h"
#include "core/Base/CharFunctions.h"
#include "core/Package/StaticClassRegistry.h"

namespace
{
	constexpr DWORD Transactional = 0x1;
	// Left out of both client and server loads.
	constexpr DWORD ViewActorFlags = 0x300000;
	constexpr DWORD ViewActorShowFlags = 0x3063444D;
	constexpr INT ViewRenderMode = 5;

	// The saved settings carry the controller's member names, so one copy
	// serves both ways.
	template <class FFrom, class FTo> void CopyView(const FFrom& From, FTo& To)
	{
		To.ShowFlags = From.ShowFlags;
		To.RenderMode = From.RenderMode;
		To.ViewMode = From.ViewMode;
		To.OrthoZoom = From.OrthoZoom;
		To.FOVAngle = From.FOVAngle;
		To.DisplayFlags = From.DisplayFlags;
	}
}

void ULevel::SpawnViewActor(UViewport* Viewport)
{
	if (!Viewport) return;
	const FName ViewName = Viewport->GetFName();
	ACamera* Camera = nullptr;
	for (INT i = 0; i < Actors.Num() && !Camera; ++i)
	{
		ACamera* Candidate = Cast<ACamera>(Actors(i));
		if (Candidate && !Candidate->Player && Candidate->Tag == ViewName) Camera = Candidate;
	}
	if (!Camera)
	{
		Camera = Cast<ACamera>(SpawnActor(ACamera::StaticClass(), NAME_None, FVector(-500, -300, 300), FRotator(), nullptr, 1));
		if (!Camera) return;
		Camera->ViewTarget = Camera;
		Camera->Tag = ViewName;
	}
	if (!Camera->PlayerInput)
		if (UClass* InputClass = appGetStaticClass(TEXT("UPlayerInput")))
			Camera->PlayerInput = UObject::ConstructObject(InputClass, Camera, NAME_None);

	Viewport->Actor = Camera;
	Camera->ClearFlags(Transactional);
	Camera->SetFlags(ViewActorFlags);
	Camera->Player = Viewport;
	Camera->ShowFlags = ViewActorShowFlags;
	Camera->RenderMode = ViewRenderMode;
	Camera->SetZone(0, 1);
}

void ULevel::ReconcileViewports()
{
	for (AActor* A : Actors)
		if (APlayerController* PC = Cast<APlayerController>(A)) PC->Player = nullptr;

	const INT NumViewports = Services ? Services->NumViewports() : 0;
	for (INT v = 0; v < NumViewports; ++v)
	{
		UViewport* Viewport = Services->GetViewport(v);
		if (!Viewport) continue;
		// An actor the viewport kept from another level is not one of ours:
		// only a camera of this level, or a new one, may take it.
		Viewport->Actor = nullptr;
		const TCHAR* ViewName = *Viewport->GetFName();
		for (AActor* A : Actors)
		{
			ACamera* Camera = Cast<ACamera>(A);
			if (Camera && !appStricmp(*Camera->Tag, ViewName))
			{
				Viewport->Actor = Camera;
				Camera->Player = Viewport;
				break;
			}
		}
		if (!Viewport->Actor) SpawnViewActor(Viewport);
	}

	// Destroying only nulls a slot, so the walk by index stays valid.
	for (INT i = 0; i < Actors.Num(); ++i)
	{
		ACamera* Camera = Cast<ACamera>(Actors(i));
		if (!Camera) continue;
		if (UViewport* Viewport = Cast<UViewport>(Camera->Player))
		{
			Camera->ClearFlags(Transactional);
			if (Viewport->SavedView.bSaved) CopyView(Viewport->SavedView, *Camera);
		}
		else
			DestroyActor(Camera);
	}
}

void ULevel::DetachViewports()
{
	const INT NumViewports = Services ? Services->NumViewports() : 0;
	for (INT v = 0; v < NumViewports; ++v)
	{
		UViewport* Viewport = Services->GetViewport(v);
		if (!Viewport) continue;
		if (const APlayerController* PC = Cast<APlayerController>(Viewport->Actor))
		{
			CopyView(*PC, Viewport->SavedView);
			Viewport->SavedView.bSaved = 1;
		}
		Viewport->Actor = nullptr;
	}
}
