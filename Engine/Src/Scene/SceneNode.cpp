/*
 * Sets up the views a level is drawn from: their matrices, their frustum planes and the frame work
 * around the drawing. A snapshot of the viewport feeds the camera projection, from which a camera
 * node fills its matrices, while a child node derives its own from its parent through one
 * transform. Drawing goes through the installed scene traversal, between a push and a pop of the
 * render state. Letterboxing changes a scale in the shared snapshot, so the matrices must be
 * rebuilt after the scale is set and again after it is put back.
 */
#include "engine/Scene/SceneNode.h"

#include "engine/Canvas/UnCanvas.h"
#include "engine/Client/PlayerInterfaces.h"
#include "engine/Client/UnClient.h"
#include "engine/Client/UnViewport.h"
#include "engine/Input/CameraProjection.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/PlayerController.h"
#include "engine/Render/RenderInterface.h"
#include "engine/Scene/ViewFog.h"
#include "engine/Session/UnEngine.h"
#include "engine/World/Model.h"
#include "core/Base/OutputDevice.h"
#include "core/Base/CoreGlobals.h"

namespace
{
	FSceneTraversal GNoTraversal;
	// Never null: setting a null traversal puts the default back, so callers use the pointer
	// without a test.
	FSceneTraversal* GTraversal = &GNoTraversal;

	// A viewport without a size still steps by whole pixels of a one-pixel view.
	FLOAT PixelFraction(INT Size) { return 2.f / static_cast<FLOAT>(Size > 0 ? Size : 1); }

	// The three-point plane of each triple, the second and third points swapped for a mirrored view.
	void AddTriangles(FPlaneVolume& Out, const FVector& A, const FVector (&B)[4], const FVector (&C)[4], UBOOL Mirrored)
	{
		// A mirroring transform reverses the winding of the corners, which would turn the plane
		// normals to the other side; the swap turns them back.
		for (INT i = 0; i < 4; ++i) Out.AddPlane(Mirrored ? FPlane(A, C[i], B[i]) : FPlane(A, B[i], C[i]));
	}
}

FSceneTraversal* appSceneTraversal() { return GTraversal; }
void appSetSceneTraversal(FSceneTraversal* Traversal) { GTraversal = Traversal ? Traversal : &GNoTraversal; }

FSceneViewport FSceneViewport::From(UViewport* Viewport)
{
	FSceneViewport V;
	V.Viewport = Viewport;
	if (!Viewport) return V;
	V.SizeX = Viewport->SizeX;
	V.SizeY = Viewport->SizeY;
	V.StandardView = Viewport->UsesStandardView(0);
	if (APlayerController* Player = Cast<APlayerController>(Viewport->Actor))
	{
		V.ViewMode = Player->ViewMode;
		V.OrthoZoom = Player->OrthoZoom;
		V.Level = Player->Level;
		V.LevelInfo = Player->LevelInfo;
	}
	V.Letterbox = Viewport->LetterboxActive;
	V.LetterboxScale = Viewport->LetterboxScale;
	// The engine is reached through the level, so this has to follow the player block; without a
	// level the view counts as not split.
	const UEngine* Engine = V.Level ? V.Level->Engine : nullptr;
	V.SplitScreen = Engine && Engine->IsLocalCoop();
	return V;
}

FCameraView FSceneViewport::CameraView(const FSceneViewport* Viewport, const FVector& Origin, const FRotator& Rotation, FLOAT FieldOfView)
{
	FCameraView View;
	View.Location = Origin;
	View.Rotation = Rotation;
	View.FieldOfView = FieldOfView;
	if (Viewport)
	{
		// A time demo measures every machine in the same 4:3 view.
		const UBOOL FourByThree = Viewport->TimeDemoActive && !Viewport->IsOrthographic();
		View.Width = FourByThree ? 4.f : static_cast<FLOAT>(Viewport->SizeX);
		View.Height = FourByThree ? 3.f : static_cast<FLOAT>(Viewport->SizeY);
		View.ViewMode = Viewport->ViewMode;
		View.OrthoZoom = Viewport->OrthoZoom;
		View.ScaleX = Viewport->ViewScaleX;
		View.ScaleY = Viewport->ViewScaleY;
	}
	return View;
}

// Hands out one bit per call and moves on to the next higher one. With NodeVisitBit at 0x80000000
// the call returns that bit, stores 0 and logs; later calls leave early with 0, so the message is
// not repeated while the field stays 0.
DWORD FSceneViewport::TakeVisitBit()
{
	const DWORD Bit = NodeVisitBit;
	if (Bit == 0) return 0;
	// The last bit taken leaves none: shifting further would wrap to bit 0 again.
	NodeVisitBit = (Bit & 0x80000000u) ? 0u : Bit << 1;
	if (NodeVisitBit == 0) GLog->Logf(TEXT("Scene: every node bit of the frame is taken; further views share bit 0"));
	return Bit;
}

// --- FSceneNode ------------------------------------------------------------------

FSceneNode::FSceneNode(FSceneViewport* InViewport) : Viewport(InViewport)
{
}

// Divides X, Y and Z by W but returns W itself undivided, because Deproject needs it to undo the
// division. A transformed point (4, 2, 1, 2) comes back as (2, 1, 0.5, 2), and Deproject
// multiplies that out to (4, 2, 1, 2) again. With W at 0 the position is lost and cannot be
// recovered.
FPlane FSceneNode::Project(const FVector& Point) const
{
	const FPlane S = WorldToScreen.TransformPlane(FPlane(Point.X, Point.Y, Point.Z, 1.f));
	// A point in the eye's own plane has no screen position.
	const FLOAT R = S.W != 0.f ? 1.f / S.W : 0.f;
	return FPlane(S.X * R, S.Y * R, S.Z * R, S.W);
}

FVector FSceneNode::Deproject(const FPlane& S) const
{
	return FVector(ScreenToWorld.TransformPlane(FPlane(S.X * S.W, S.Y * S.W, S.Z * S.W, S.W)));
}

// Derives the combined matrices from the camera ones, which the caller must have filled first.
// Without InvertProjection the caller must also have set ScreenToCamera, since ScreenToWorld is
// built from it.
void FSceneNode::FinishMatrices(UBOOL InvertProjection)
{
	if (InvertProjection) ScreenToCamera = CameraToScreen.Inverse();
	WorldToScreen = WorldToCamera * CameraToScreen;
	ScreenToWorld = ScreenToCamera * CameraToWorld;
	Determinant = WorldToScreen.Determinant();
	const INT SizeX = Viewport ? Viewport->SizeX : 0, SizeY = Viewport ? Viewport->SizeY : 0;
	// Screen space runs from -1 to 1, so one pixel of an 800-wide view is 2 / 800 = 0.0025. The
	// zero W makes this a direction: the translation drops out and the world-space step of one
	// pixel remains.
	PixelStepX = FVector(ScreenToWorld.TransformPlane(FPlane(PixelFraction(SizeX), 0.f, 0.f, 0.f)));
	PixelStepY = FVector(ScreenToWorld.TransformPlane(FPlane(0.f, PixelFraction(SizeY), 0.f, 0.f)));
	WorldToScreenCopy = WorldToScreen;
}

// --- FLevelSceneNode -------------------------------------------------------------

FLevelSceneNode::FLevelSceneNode(FSceneViewport* InViewport) : FSceneNode(InViewport)
{
	if (InViewport)
	{
		Level = InViewport->Level;
		Model = Level ? Level->Model : nullptr;
	}
}

// The parent is read at once and must not be null. T leads from this node's world into the
// parent's, so it is applied ahead of the parent's view matrix.
FLevelSceneNode::FLevelSceneNode(FLevelSceneNode* InParent, INT InZone, const FMatrix& T) : FSceneNode(InParent->Viewport)
{
	Parent = InParent;
	TraversalWord0 = InParent->TraversalWord0;
	TraversalWord1 = InParent->TraversalWord1;
	ViewDirection = InParent->ViewDirection;
	Level = InParent->Level;
	Model = InParent->Model;
	ViewZone = InZone;
	VisitBit = Viewport ? Viewport->TakeVisitBit() : 0;

	const FMatrix Tinv = T.Inverse();
	WorldToCamera = T * InParent->WorldToCamera;
	CameraToWorld = InParent->CameraToWorld * Tinv;
	CameraToScreen = InParent->CameraToScreen;
	ScreenToCamera = InParent->ScreenToCamera;
	// The projection is the parent's unchanged, so its inverse was copied above and need not be
	// computed again.
	FinishMatrices(0);
	// The eye goes the opposite way to the points, through the inverse of T, to stand where this
	// node's world sees it.
	const FPlane Eye = Tinv.TransformPlane(FPlane(InParent->ViewOrigin.X, InParent->ViewOrigin.Y, InParent->ViewOrigin.Z, 1.f));
	ViewOrigin = FVector(Eye);
}

INT FLevelSceneNode::ZoneAt(const FVector& Point) const
{
	if (!Model) return 0;
	return Model->PointRegion(Viewport ? Viewport->LevelInfo : nullptr, Point).ZoneNumber;
}

void FLevelSceneNode::BuildFrustum(const FMatrix& CornerToWorld, FPlaneVolume& Out) const
{
	// Whatever the volume held is dropped, so a caller may reuse one. Determinant has to be
	// current, as its sign decides the winding of the planes.
	Out.NumPlanes = 0;
	const UBOOL Mirrored = Determinant < 0.f;
	if (!IsOrthographic())
	{
		FVector C[4];
		const FLOAT XY[4][2] = {{-1.f, -1.f}, {-1.f, 1.f}, {1.f, -1.f}, {1.f, 1.f}};
		for (INT i = 0; i < 4; ++i)
			C[i] = FVector(CornerToWorld.TransformPlane(FPlane(2.f * XY[i][0], 2.f * XY[i][1], 0.f, 2.f)));
		// B and E pair up the ends of the four screen edges: left (C0, C1), bottom (C2, C0), right
		// (C3, C2) and top (C1, C3). Together with the eye each pair spans one side plane.
		const FVector B[4] = {C[0], C[2], C[3], C[1]};
		const FVector E[4] = {C[1], C[0], C[2], C[3]};
		AddTriangles(Out, ViewOrigin, B, E, Mirrored);
		if (Viewport && !Viewport->StandardView)
		{
			const FVector Centre = FVector(CornerToWorld.TransformPlane(FPlane(0.f, 0.f, 0.f, 2.f)));
			const FVector D = (Centre - ViewOrigin).SafeNormal();
			// A far plane 32765 units from the eye along the line through the screen centre, its
			// normal pointing away from the eye. With the eye at the origin and D = (1, 0, 0) the
			// plane's W is 32765.
			Out.AddPlane(FPlane(D, D | (ViewOrigin + D * 32765.f)));
		}
		return;
	}
	FVector K[8];
	for (INT k = 0; k < 8; ++k)
	{
		// The bits of k pick the corner: 4 for X, 2 for Y, 1 for Z, so corner 5 is (1, -1, 1).
		const FLOAT X = (k & 4) ? 1.f : -1.f, Y = (k & 2) ? 1.f : -1.f, Z = (k & 1) ? 1.f : -1.f;
		K[k] = FVector(CornerToWorld.TransformPlane(FPlane(X, Y, Z, 1.f)));
	}
	// The sides Y = -1, X = 1, Y = 1 and X = -1 in turn. An orthographic volume gets no plane
	// across its depth.
	const INT Triples[4][3] = {{0, 5, 1}, {4, 7, 5}, {6, 3, 7}, {2, 1, 3}};
	for (const auto& T : Triples)
		Out.AddPlane(Mirrored ? FPlane(K[T[0]], K[T[2]], K[T[1]]) : FPlane(K[T[0]], K[T[1]], K[T[2]]));
}

void FLevelSceneNode::GetViewFrustum(FPlaneVolume& Out) const
{
	BuildFrustum(ScreenToWorld, Out);
}

void FLevelSceneNode::Render(FRenderInterface* RI, UBOOL Release, UBOOL SubRender)
{
	(void)Release;
	if (!RI) return;
	RI->PushState();
	// Fog and procedural textures are handled before the level is drawn, and the pop below takes
	// back the render state changed in between.
	appApplyViewFog(*this, RI, SubRender);
	appSceneTraversal()->UpdateProceduralTextures(this, RI, SubRender);
	appSceneTraversal()->RenderLevel(this, RI, SubRender);
	RI->PopState();
}

// --- FCameraSceneNode ------------------------------------------------------------

FCameraSceneNode::FCameraSceneNode(FSceneViewport* InViewport, AActor* InViewActor, const FVector& Location, const FRotator& Rotation, FLOAT InFieldOfView)
	: FLevelSceneNode(InViewport), ViewRotation(Rotation), FieldOfView(InFieldOfView)
{
	ViewOrigin = Location;
	ViewDirection = Rotation.Vector();
	ViewActor = InViewActor;
	ViewZone = (InViewport && InViewport->SuppressZoneLookup) ? 0 : ZoneAt(Location);
	// Comes last, as it reads the origin set above and the rotation and field of view from the
	// initialiser list.
	UpdateMatrices();
}

void FCameraSceneNode::UpdateMatrices()
{
	// The snapshot's scales are read afresh here, which is why the letterbox code calls this again
	// after changing ViewScaleY.
	const FCameraProjection P(FSceneViewport::CameraView(Viewport, ViewOrigin, ViewRotation, FieldOfView));
	WorldToCamera = P.WorldToCamera;
	CameraToWorld = P.CameraToWorld;
	CameraToScreen = P.CameraToScreen;
	FinishMatrices();
}

void FCameraSceneNode::Render(FRenderInterface* RI, UBOOL Release, UBOOL SubRender)
{
	(void)Release;
	if (!RI) return;
	RI->PushState();
	if (!Viewport || Viewport->StandardView || Viewport->ViewMode == 39)
		RI->Clear(1, FColor(0, 0, 0, 255), 1, 1.f, 1, 0);
	// BeginViewportFrame and EndViewportFrame use both viewport pointers untested and rely on this
	// condition. A sub-render skips them, so it does not reset the canvas or run the interaction
	// hooks a second time.
	const UBOOL FrameWork = Viewport && Viewport->Viewport && Viewport->FrameView && !SubRender;
	if (FrameWork) BeginViewportFrame(RI);
	FLevelSceneNode::Render(RI, 1, SubRender);
	if (FrameWork) EndViewportFrame(RI);
	RI->PopState();
}

namespace
{
	// A scale below 1 would make the band taller than the screen, and none (or no number) would divide by nothing.
	FLOAT SafeLetterboxScale(FLOAT Scale, INT SizeY)
	{
		const FLOAT Most = static_cast<FLOAT>(SizeY > 1 ? SizeY : 1);
		// Written as a negation so that a NaN, which fails every ordered comparison, also ends up
		// as 1.
		if (!(Scale >= 1.f)) return 1.f;
		// The cap keeps the band at least one pixel high: at a height of 480 a scale of 1000
		// becomes 480.
		return Scale < Most ? Scale : Most;
	}

	// The viewport's place among its client's: 0 the first, 1 the second, -1 any other.
	INT SplitScreenSlot(UViewport* Viewport)
	{
		const UClient* Client = Viewport->GetClient();
		if (!Client) return 0;
		for (INT i = 0; i < Client->Viewports.Num() && i < 2; ++i)
			if (Client->Viewports(i) == Viewport) return i;
		return -1;
	}
}

void FCameraSceneNode::BeginViewportFrame(FRenderInterface* RI)
{
	UViewport* V = Viewport->Viewport;
	UCanvas* Canvas = Cast<UCanvas>(V->Canvas);
	if (Canvas) Canvas->Reset();
	if (FEngineInteractionMaster* Master = appInterfaceOf<FEngineInteractionMaster>(V->InteractionMaster)) Master->PreRender(V);
	if (Viewport->Letterbox)
	{
		// Clears to black before the viewport shrinks to the band, so that the strips above and
		// below it are black.
		RI->Clear(1, FColor(0, 0, 0, 255), 0, 0.f, 0, 0);
		Viewport->ViewScaleY = SafeLetterboxScale(Viewport->LetterboxScale, Viewport->SizeY);
		UpdateMatrices();
		// With a height of 480 and a scale of 1.5 the band is 320 pixels high and starts at (480 -
		// 320) / 2 = 80.
		const FLOAT Band = static_cast<FLOAT>(Viewport->SizeY) / Viewport->ViewScaleY;
		RI->SetViewport(0, static_cast<INT>((static_cast<FLOAT>(Viewport->SizeY) - Band) * 0.5f), Viewport->SizeX, static_cast<INT>(Band));
	}
	if (Viewport->SplitScreen)
	{
		const INT Slot = SplitScreenSlot(V);
		if (Slot == 0 && Canvas) Canvas->SetPos(0.f, 0.f);
		// The second view sits to the right of the first: with views 320 wide its origin becomes
		// 320. A viewport in any other place keeps the origin it had.
		if (Slot == 1)
		{
			if (Canvas) Canvas->SetPos(static_cast<FLOAT>(Viewport->SizeX), 0.f);
			V->OriginX = Viewport->SizeX;
		}
		RI->SetViewport(V->OriginX, V->OriginY, Viewport->SizeX, Viewport->SizeY);
	}
}

void FCameraSceneNode::EndViewportFrame(FRenderInterface* RI)
{
	UViewport* V = Viewport->Viewport;
	if (Viewport->Letterbox)
	{
		// The scale and the full viewport are restored before PostRender, so what it draws is not
		// squeezed into the band.
		Viewport->ViewScaleY = 1.f;
		UpdateMatrices();
		RI->SetViewport(0, 0, Viewport->SizeX, Viewport->SizeY);
	}
	// A split-screen view ends here, without PostRender or frame statistics.
	if (Viewport->SplitScreen) return;
	if (FEngineInteractionMaster* Master = appInterfaceOf<FEngineInteractionMaster>(V->InteractionMaster)) Master->PostRender(V);
	appSceneTraversal()->DrawFrameStatistics(*Viewport);
}
