// The interactions' projection natives: world locations to canvas pixels and
// canvas positions back into the world, through the camera the player's view
// calculation gives.
#include "engine/Input/Interactions.h"
#include "engine/Input/CameraProjection.h"

#include "engine/Canvas/CanvasUtil.h"
#include "engine/Client/PlayerInterfaces.h"
#include "engine/Client/RecordingRenderInterface.h"
#include "engine/Client/UnViewport.h"
#include "engine/Level/Actor.h"
#include "engine/Level/PlayerController.h"

#include "core/Base/Names.h"

namespace
{
	struct FInteractionCamera
	{
		UViewport* Viewport = nullptr;
		UObject* ViewActor = nullptr;
		FVector Location = FVector(0.f, 0.f, 0.f);
		FRotator Rotation = FRotator(0, 0, 0);
		FLOAT FieldOfView = 90.0f;
		INT ViewMode = 0;
		FLOAT OrthoZoom = 0.0f;
	};

	// The effective viewport's player controller, its view calculation and
	// field of view; false without a viewport or a controller actor.
	UBOOL FindInteractionCamera(const UInteraction* Interaction, const FVector* CameraLocation, const FRotator* CameraRotation,
		FInteractionCamera& Out)
	{
		Out.Viewport = Interaction->EffectiveViewport();
		AActor* Controller = Out.Viewport ? Cast<AActor>(Out.Viewport->Actor) : nullptr;
		if (!Controller) return 0;
		Out.Location = CameraLocation ? *CameraLocation : Controller->Location;
		Out.Rotation = CameraRotation ? *CameraRotation : Controller->Rotation;
		if (FEngineController* C = Out.Viewport->GetController())
		{
			C->PlayerCalcView(Out.ViewActor, Out.Location, Out.Rotation);
			Out.FieldOfView = C->GetFOV();
			Out.ViewMode = C->GetViewMode();
			if (APlayerController* PC = Cast<APlayerController>(Controller)) Out.OrthoZoom = PC->OrthoZoom;
		}
		else
		{
			struct { AActor* ViewActor; FVector Location; FRotator Rotation; } Parms{nullptr, Out.Location, Out.Rotation};
			Controller->RaiseEvent(FName(TEXT("PlayerCalcView")), &Parms);
			Out.ViewActor = Parms.ViewActor;
			Out.Location = Parms.Location;
			Out.Rotation = Parms.Rotation;
		}
		return 1;
	}

	FCameraProjection MakeInteractionProjection(const FInteractionCamera& Camera)
	{
		UViewport* V = Camera.Viewport;
		FCameraView View;
		View.Location = Camera.Location;
		View.Rotation = Camera.Rotation;
		View.FieldOfView = Camera.FieldOfView;
		View.ViewMode = Camera.ViewMode;
		View.OrthoZoom = Camera.OrthoZoom;
		View.Width = static_cast<FLOAT>(V->SizeX);
		View.Height = static_cast<FLOAT>(V->SizeY);
		// A time demo measures every machine with the same 4:3 perspective.
		FEngineInput* Input = V->GetEngineInput();
		if (!appIsOrthographicViewMode(View.ViewMode) && Input && Input->IsTimeDemoActive())
		{
			View.Width = 4.f;
			View.Height = 3.f;
		}
		return FCameraProjection(View);
	}

	// The batcher's matrices follow the viewport's size; a viewport between
	// frames may have no render interface, so one that draws nothing stands in.
	struct FInteractionBatcher
	{
		FRecordingRenderInterface StandIn;
		FCanvasUtil Batcher;
		explicit FInteractionBatcher(UViewport* V) : Batcher(V, V->RenderInterface ? V->RenderInterface : &StandIn) {}
	};

	// The far world point under a canvas position.
	FVector DeprojectCanvas(const FCameraProjection& Projection, UViewport* Viewport, const FVector& CanvasPosition)
	{
		FInteractionBatcher Canvas(Viewport);
		// The batcher's ScreenToCanvas carries canvas pixels into screen space.
		FPlane Screen = Canvas.Batcher.ScreenToCanvas.TransformPlane(FPlane(CanvasPosition.X, CanvasPosition.Y, 1.f, 1.f));
		Screen.W = 2.f;
		return Projection.Deproject(Screen);
	}
}

FVector UInteraction::WorldToScreen(const FVector& Location, const FVector* CameraLocation, const FRotator* CameraRotation)
{
	FInteractionCamera Camera;
	if (!FindInteractionCamera(this, CameraLocation, CameraRotation, Camera)) return FVector(0.f, 0.f, 0.f);
	const FCameraProjection Projection = MakeInteractionProjection(Camera);
	const FPlane Screen = Projection.Project(Location);
	FInteractionBatcher Canvas(Camera.Viewport);
	// ... and its CanvasToScreen carries screen space into canvas pixels.
	const FPlane Pixel = Canvas.Batcher.CanvasToScreen.TransformPlane(FPlane(Screen.X, Screen.Y, Screen.Z, 1.f));
	return FVector(Pixel.X, Pixel.Y, Pixel.Z);
}

FVector UInteraction::ScreenToWorld(const FVector& CanvasPosition, const FVector* CameraLocation, const FRotator* CameraRotation)
{
	FInteractionCamera Camera;
	if (!FindInteractionCamera(this, CameraLocation, CameraRotation, Camera)) return FVector(0.f, 0.f, 0.f);
	const FVector Direction = DeprojectCanvas(MakeInteractionProjection(Camera), Camera.Viewport, CanvasPosition) - Camera.Location;
	if (Direction.SizeSquared() < 1e-8f) return FVector(0.f, 0.f, 0.f);
	return Direction * (1.f / Direction.Size());
}

UObject* UInteraction::ScreenToWorldPoint(const FVector& CanvasPosition, FVector& WorldPoint, FVector& CameraLocation)
{
	WorldPoint = CameraLocation = FVector(0.f, 0.f, 0.f);
	FInteractionCamera Camera;
	if (!FindInteractionCamera(this, nullptr, nullptr, Camera)) return nullptr;
	WorldPoint = DeprojectCanvas(MakeInteractionProjection(Camera), Camera.Viewport, CanvasPosition);
	CameraLocation = Camera.Location;
	return Camera.ViewActor;
}
