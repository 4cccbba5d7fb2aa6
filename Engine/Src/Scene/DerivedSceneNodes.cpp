#include "engine/Scene/DerivedSceneNodes.h"

#include "engine/Scene/SceneLight.h"
#include "engine/Client/UnViewport.h"
#include "engine/Input/CameraProjection.h"
#include "engine/Level/Actor.h"
#include "engine/Level/PlayerController.h"
#include "engine/Render/RenderInterface.h"
#include "engine/World/Model.h"

namespace
{
	// The player's view mode for the time of a derived node's drawing.
	class FScopedViewMode
	{
	public:
		FScopedViewMode(FSceneViewport* InViewport, INT Mode) : Viewport(InViewport)
		{
			if (!Viewport) return;
			Saved = Viewport->ViewMode;
			Viewport->ViewMode = Mode;
			Player = Viewport->Viewport ? Cast<APlayerController>(Viewport->Viewport->Actor) : nullptr;
			if (Player)
			{
				SavedPlayer = Player->ViewMode;
				Player->ViewMode = Mode;
			}
		}
		~FScopedViewMode()
		{
			if (!Viewport) return;
			Viewport->ViewMode = Saved;
			if (Player) Player->ViewMode = SavedPlayer;
		}
		FScopedViewMode(const FScopedViewMode&) = delete;
		FScopedViewMode& operator=(const FScopedViewMode&) = delete;

	private:
		FSceneViewport* Viewport;
		APlayerController* Player = nullptr;
		INT Saved = 0, SavedPlayer = 0;
	};

	FMatrix SkyTransform(const FLevelSceneNode& Parent, AActor* ZoneActor, FLOAT SkyScale)
	{
		const FVector L = ZoneActor ? ZoneActor->Location : FVector(0.f, 0.f, 0.f);
		const FRotator R = ZoneActor ? ZoneActor->Rotation : FRotator(0, 0, 0);
		const FVector& Eye = Parent.ViewOrigin;
		return FMatrix::MakeTranslation(-L.X, -L.Y, -L.Z) * FMatrix::MakeScale(SkyScale, SkyScale, SkyScale)
			* FMatrix::MakeRotation(R).Transpose() * FMatrix::MakeTranslation(Eye.X, Eye.Y, Eye.Z);
	}

	AActor* ZoneActorOf(const FLevelSceneNode& Node, INT Zone)
	{
		AActor* Fallback = Node.Viewport ? Node.Viewport->LevelInfo : nullptr;
		if (!Node.Model || Zone < 0 || Zone >= Node.Model->Zones.Num()) return Fallback;
		AActor* A = Node.Model->Zones(Zone).ZoneActor;
		return A ? A : Fallback;
	}
}

// --- FSkySceneNode ---------------------------------------------------------------

FSkySceneNode::FSkySceneNode(FLevelSceneNode* InParent, INT Zone, FLOAT SkyScale)
	: FLevelSceneNode(InParent, Zone, SkyTransform(*InParent, ZoneActorOf(*InParent, Zone), SkyScale))
{
	SpecialPass = InParent->SpecialPass;
	ViewMode10Pass = InParent->ViewMode10Pass;
	ViewActor = InParent->ViewActor;
}

AActor* FSkySceneNode::SkyZoneActor() const
{
	return ZoneActorOf(*this, ViewZone);
}

void FSkySceneNode::Render(FRenderInterface* RI, UBOOL Release, UBOOL SubRender)
{
	if (!RI) return;
	AActor* Zone = SkyZoneActor();
	FVector* Saved = RI->ViewLocation;
	if (Zone) RI->ViewLocation = &Zone->Location;
	FLevelSceneNode::Render(RI, Release, SubRender);
	RI->ViewLocation = Saved;
}

// --- FReflectionSceneNode --------------------------------------------------------

FReflectionSceneNode::FReflectionSceneNode(FCameraSceneNode* InParent, const FPlane& InMirrorPlane, INT Zone)
	: FLevelSceneNode(InParent->Viewport)
{
	Parent = InParent;
	SpecialPass = InParent->SpecialPass;
	const FLOAT X = InMirrorPlane.X, Y = InMirrorPlane.Y, Z = InMirrorPlane.Z, W = InMirrorPlane.W;
	ReflectionMatrix = FMatrix(
		1.f - 2.f * X * X, -2.f * X * Y, -2.f * X * Z, 0.f,
		-2.f * X * Y, 1.f - 2.f * Y * Y, -2.f * Y * Z, 0.f,
		-2.f * X * Z, -2.f * Y * Z, 1.f - 2.f * Z * Z, 0.f,
		2.f * W * X, 2.f * W * Y, 2.f * W * Z, 1.f);
	ViewOrigin = InParent->ViewOrigin;
	ViewDirection = InParent->ViewDirection;
	ViewActor = InParent->ViewActor;
	ViewRotation = InParent->ViewRotation;
	FieldOfView = InParent->FieldOfView;
	NearClip = InParent->NearClip;
	FarClip = InParent->FarClip;
	MirroredScreenToWorld = InParent->ScreenToWorld * ReflectionMatrix;
	MirroredWorldToScreen = ReflectionMatrix * InParent->WorldToScreen;
	MirrorPlane = InMirrorPlane;
	UpdateMatrices();
	ViewZone = Zone;
}

void FReflectionSceneNode::UpdateMatrices()
{
	const FCameraProjection Camera(FSceneViewport::CameraView(Viewport, ViewOrigin, ViewRotation, FieldOfView));
	WorldToCamera = ReflectionMatrix * Camera.WorldToCamera;
	CameraToWorld = WorldToCamera.Inverse();
	ViewOrigin = FVector(CameraToWorld.M[3][0], CameraToWorld.M[3][1], CameraToWorld.M[3][2]);
	const FMatrix Plain = Camera.CameraToScreen;
	FMatrix P = Plain;
	if (!IsOrthographic())
	{
		// The oblique clip: depth becomes a fifth of the mirror plane's
		// distance over the camera depth, so everything behind the mirror clips.
		const FVector Nw(MirrorPlane.X, MirrorPlane.Y, MirrorPlane.Z);
		const FVector Nc = FVector(WorldToCamera.TransformPlane(FPlane(Nw, 0.f)));
		const FLOAT D = (Nw | ViewOrigin) - MirrorPlane.W;
		for (auto& Row : P.M)
			for (FLOAT& V : Row) V *= 100.f;
		P.M[0][2] = 20.f * Nc.X;
		P.M[1][2] = 20.f * Nc.Y;
		P.M[2][2] = 20.f * Nc.Z;
		P.M[3][2] = 20.f * D;
	}
	CameraToScreen = P;
	FinishMatrices();
	PlainScreenToWorld = Plain.Inverse() * CameraToWorld;
	PlainWorldToScreen = WorldToCamera * Plain;
}

FPlane FReflectionSceneNode::Project(const FVector& Point) const
{
	const FPlane S = MirroredWorldToScreen.TransformPlane(FPlane(Point.X, Point.Y, Point.Z, 1.f));
	const FLOAT R = S.W != 0.f ? 1.f / S.W : 0.f;
	return FPlane(S.X * R, S.Y * R, S.Z * R, S.W);
}

FVector FReflectionSceneNode::Deproject(const FPlane& S) const
{
	return FVector(MirroredScreenToWorld.TransformPlane(FPlane(S.X * S.W, S.Y * S.W, S.Z * S.W, S.W)));
}

void FReflectionSceneNode::GetViewFrustum(FPlaneVolume& Out) const
{
	// The plain projection: the mirror's clip plane bounds nothing here.
	BuildFrustum(PlainScreenToWorld, Out);
}

void FReflectionSceneNode::Render(FRenderInterface* RI, UBOOL Release, UBOOL SubRender)
{
	if (!RI) return;
	RI->PushState();
	{
		FScopedViewMode Mode(Viewport, 5);
		FLevelSceneNode::Render(RI, Release, SubRender);
	}
	RI->PopState();
}

// --- FLightViewSceneNode ---------------------------------------------------------

FLightViewSceneNode::FLightViewSceneNode(FLevelSceneNode* InParent, AActor* InLight, FSceneLight* OrdinaryRecord, FSceneLight* MirroredRecord, FLOAT ShadowDistance)
	: FLevelSceneNode(InParent->Viewport)
{
	Parent = InParent;
	LightActor = InLight;
	SpecialPass = InParent->SpecialPass;
	LightRecord = (InParent->IsMirrored() || InParent->IsSubView()) ? MirroredRecord : OrdinaryRecord;
	ViewActor = InLight;
	ViewOrigin = LightRecord ? LightRecord->Location : (InLight ? InLight->Location : FVector(0.f, 0.f, 0.f));
	ViewZone = (Viewport && Viewport->SuppressZoneLookup) ? 0 : ZoneAt(ViewOrigin);
	NearClip = 0.f;
	FarClip = ShadowDistance;
	ParentWorldToScreen = InParent->WorldToScreen;
	ParentPixelStepX = InParent->PixelStepX;
	ParentPixelStepY = InParent->PixelStepY;
	if (LightRecord)
	{
		WorldToCamera = LightRecord->LightViewMatrix;
		CameraToWorld = WorldToCamera.Inverse();
		CameraToScreen = LightRecord->LightProjection;
		for (FLOAT& V : CameraToScreen.M[1]) V = -V;
	}
	FinishMatrices();
}

FPlane FLightViewSceneNode::Project(const FVector& Point) const
{
	const FPlane S = ParentWorldToScreen.TransformPlane(FPlane(Point.X, Point.Y, Point.Z, 1.f));
	const FLOAT R = S.W != 0.f ? 1.f / S.W : 0.f;
	return FPlane(S.X * R, S.Y * R, S.Z * R, S.W);
}

void FLightViewSceneNode::GetViewFrustum(FPlaneVolume& Out) const
{
	Out.NumPlanes = 0;
	if (!LightRecord) return;
	for (const FPlane& P : LightRecord->ShadowFrustumPlanes) Out.AddPlane(P.Flip());
}

void FLightViewSceneNode::Render(FRenderInterface* RI, UBOOL Release, UBOOL SubRender)
{
	if (!RI) return;
	RI->PushState();
	{
		FScopedViewMode Mode(Viewport, 9);
		FLevelSceneNode::Render(RI, Release, SubRender);
	}
	RI->PopState();
}
