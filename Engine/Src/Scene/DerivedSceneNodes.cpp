/*
 * Draws a level through cameras worked out from something other than the player's own view: a sky
 * zone, a mirror, a light's shadow map, and a single actor drawn by itself. The sky, mirror and
 * light nodes copy what they need from a parent when they are constructed, so that parent must be
 * non-null and have its matrices ready by then. Their drawing borrows shared state, namely the
 * render interface's state or view location and, for mirror and light, the view mode of viewport
 * and player, and puts it back before returning. The lone actor instead picks its lights from the
 * records the scene traversal keeps for the frame.
 */
#include "engine/Scene/DerivedSceneNodes.h"

#include "engine/Scene/DynamicActor.h"
#include "engine/Scene/SceneLight.h"
#include "engine/Client/UnViewport.h"
#include "engine/Input/CameraProjection.h"
#include "engine/Level/Actor.h"
#include "engine/Level/Light.h"
#include "engine/Level/PlayerController.h"
#include "engine/Render/RenderInterface.h"
#include "engine/World/Model.h"

#include <algorithm>

namespace
{
	// The player's view mode for the time of a derived node's drawing.
	class FScopedViewMode
	{
	public:
		FScopedViewMode(FSceneViewport* InViewport, INT Mode) : Viewport(InViewport)
		{
			// With no viewport, nothing is saved and Player stays null; the destructor makes the
			// same test, so it restores nothing either.
			if (!Viewport) return;
			Saved = Viewport->ViewMode;
			Viewport->ViewMode = Mode;
			Player = Viewport->Viewport ? Cast<APlayerController>(Viewport->Viewport->Actor) : nullptr;
			// The level visit reads the player's render mode as the view's mode.
			if (Player)
			{
				// The player's two modes are saved apart from the viewport's because the three may
				// differ on entry.
				SavedPlayer = Player->ViewMode;
				SavedRender = Player->RenderMode;
				Player->ViewMode = Player->RenderMode = Mode;
			}
		}
		~FScopedViewMode()
		{
			if (!Viewport) return;
			Viewport->ViewMode = Saved;
			if (Player)
			{
				Player->ViewMode = SavedPlayer;
				Player->RenderMode = SavedRender;
			}
		}
		// A copy would run the restore a second time, possibly after someone else had set a new
		// mode.
		FScopedViewMode(const FScopedViewMode&) = delete;
		FScopedViewMode& operator=(const FScopedViewMode&) = delete;

	private:
		FSceneViewport* Viewport;
		APlayerController* Player = nullptr;
		INT Saved = 0, SavedPlayer = 0, SavedRender = 0;
	};

	// Maps sky space into the parent's world, applied left to right: move the zone actor to the
	// origin, scale, undo its rotation, then move to the parent's eye. With an unrotated zone
	// actor at (100,0,0) and a scale of 2, a point at (110,0,0) ends 20 units along X from the
	// eye.
	FMatrix SkyTransform(const FLevelSceneNode& Parent, AActor* ZoneActor, FLOAT SkyScale)
	{
		const FVector L = ZoneActor ? ZoneActor->Location : FVector(0.f, 0.f, 0.f);
		const FRotator R = ZoneActor ? ZoneActor->Rotation : FRotator(0, 0, 0);
		const FVector& Eye = Parent.ViewOrigin;
		return FMatrix::MakeTranslation(-L.X, -L.Y, -L.Z) * FMatrix::MakeScale(SkyScale, SkyScale, SkyScale)
			* FMatrix::MakeRotation(R).Transpose() * FMatrix::MakeTranslation(Eye.X, Eye.Y, Eye.Z);
	}

	// Falls back to the level info when there is no model, the zone is out of range or the zone
	// names no actor. The result is still null if there is no viewport either, so callers must
	// test it.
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
	// ViewLocation is a pointer, so for the length of the drawing it refers straight to the zone
	// actor's own Location. With no zone actor the caller's pointer stays in force.
	if (Zone) RI->ViewLocation = &Zone->Location;
	FLevelSceneNode::Render(RI, Release, SubRender);
	RI->ViewLocation = Saved;
}

UBOOL FSkySceneNode::ShouldDrawActor(AActor* Actor) const
{
	// A model without zones has every actor in zone 0.
	const UBOOL Zoned = Model && Model->Zones.Num() > 1;
	return FLevelSceneNode::ShouldDrawActor(Actor) && (!Zoned || (Actor && Actor->Region.ZoneNumber == ViewZone));
}

// --- FReflectionSceneNode --------------------------------------------------------

FReflectionSceneNode::FReflectionSceneNode(FCameraSceneNode* InParent, const FPlane& InMirrorPlane, INT Zone)
	: FLevelSceneNode(InParent->Viewport)
{
	Parent = InParent;
	SpecialPass = InParent->SpecialPass;
	const FLOAT X = InMirrorPlane.X, Y = InMirrorPlane.Y, Z = InMirrorPlane.Z, W = InMirrorPlane.W;
	// Reflection for row vectors, p - 2(p.N)N + 2WN, which needs a unit normal. For the plane Z =
	// 100, a point at Z = 30 goes to -30 + 200 = 170.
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
	// A reflection is its own inverse, so these two stay inverse to each other: one mirrors after
	// the parent's deprojection, the other before its projection.
	MirroredScreenToWorld = InParent->ScreenToWorld * ReflectionMatrix;
	MirroredWorldToScreen = ReflectionMatrix * InParent->WorldToScreen;
	MirrorPlane = InMirrorPlane;
	// Reads the origin, rotation, field of view and mirror plane, so it has to follow the
	// assignments above.
	UpdateMatrices();
	ViewZone = Zone;
}

// Expects the unmirrored eye in ViewOrigin and leaves the mirrored one there; a repeated call
// needs the parent's origin put back first.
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
		// ViewOrigin is already the mirrored eye here: an eye 30 units in front of the mirror
		// gives D = -30.
		const FLOAT D = (Nw | ViewOrigin) - MirrorPlane.W;
		// Scaling the whole matrix leaves screen X and Y alone, since W grows with them. Only the
		// ratio of 20 to 100 shows, in depth: a point 10 units before the mirror at camera depth
		// 40 gets 200 / 4000 = 0.05.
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
	// W is returned undivided so that Deproject can multiply it back in. A W of zero gives zero
	// coordinates instead of a division by zero.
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
		// The inner block ends the borrowed mode before PopState runs.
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
	// Either record may be null; the node then keeps the base class's matrices and has no frustum
	// planes.
	LightRecord = (InParent->IsMirrored() || InParent->IsSubView()) ? MirroredRecord : OrdinaryRecord;
	ViewActor = InLight;
	ViewOrigin = LightRecord ? LightRecord->Location : (InLight ? InLight->Location : FVector(0.f, 0.f, 0.f));
	ViewZone = (Viewport && Viewport->SuppressZoneLookup) ? 0 : ZoneAt(ViewOrigin);
	NearClip = 0.f;
	FarClip = ShadowDistance;
	// Project measures points on the parent's screen, not in the shadow map, hence this copy.
	ParentWorldToScreen = InParent->WorldToScreen;
	ParentPixelStepX = InParent->PixelStepX;
	ParentPixelStepY = InParent->PixelStepY;
	if (LightRecord)
	{
		WorldToCamera = LightRecord->LightViewMatrix;
		CameraToWorld = WorldToCamera.Inverse();
		CameraToScreen = LightRecord->LightProjection;
		// Row 1 carries camera Y, so a point at Y = 3 lands where Y = -3 would without the change.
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
	// Drops any planes the caller's volume already held; without a light record it is handed back
	// empty.
	Out.NumPlanes = 0;
	if (!LightRecord) return;
	for (const FPlane& P : LightRecord->ShadowFrustumPlanes) Out.AddPlane(P.Flip());
}

void FLightViewSceneNode::Render(FRenderInterface* RI, UBOOL Release, UBOOL SubRender)
{
	(void)Release;
	if (!RI) return;
	RI->PushState();
	{
		FScopedViewMode Mode(Viewport, 9);
		// Drawn into the light's shadow map: the viewport's own target is not put back for it.
		appSceneTraversal()->UpdateProceduralTextures(this, RI, 1);
		appSceneTraversal()->RenderLevel(this, RI, SubRender);
	}
	RI->PopState();
}

// --- FCanvasActorSceneNode -------------------------------------------------------

namespace
{
	// The view modes whose canvas actor is lit (16 would be too, with a view-mode
	// parameter that the player does not carry).
	UBOOL CanvasActorIsLit(INT ViewMode)
	{
		return ViewMode == 5 || ViewMode == 7 || ViewMode == 12 || ViewMode == 30 || ViewMode == 38;
	}
	// Flag word D's bit that a light and the actors it lights must share.
	constexpr DWORD CanvasLightGroupBit = 0x8;
}

// Returns the lights reaching the sphere, highest priority first. The pointers refer to the
// traversal's frame records, and ranking writes SortPriority into those shared records even though
// this method is const.
std::vector<FSceneLight*> FCanvasActorSceneNode::CollectLights(const FSphere& Sphere) const
{
	std::vector<FSceneLight*> Out;
	if (!DrawnActor || !Model || !Viewport || !CanvasActorIsLit(Viewport->ViewMode)) return Out;
	const FSceneTraversal* Traversal = appSceneTraversal();
	for (INT i = 0; i < DrawnActor->Leaves.Num(); ++i)
	{
		const INT Leaf = DrawnActor->Leaves(i);
		if (Leaf < 0 || Leaf >= Model->Leaves.Num()) continue;
		// The leaf's lights are a run of the model's list, ended by none.
		for (INT k = Model->Leaves(Leaf).LeafIndex1; k >= 0 && k < Model->Lights.Num() && Model->Lights(k); ++k)
		{
			const ALight* Light = Cast<ALight>(Model->Lights(k));
			FSceneLight* E = Light ? Traversal->FrameLightRecord(Light) : nullptr;
			// A light without a radius has no strength to rank it by.
			if (!E || !(E->Radius > 0.f) || Light->HasFlag4(CanvasLightGroupBit) != DrawnActor->HasFlag4(CanvasLightGroupBit)) continue;
			const FLOAT DistanceSquared = (E->Location - Sphere.Center).SizeSquared();
			// The sum of the squared radii, not the square of their sum.
			if (E->Radius * E->Radius + Sphere.W * Sphere.W < DistanceSquared) continue;
			// An actor spanning several leaves can meet the same light in more than one run.
			if (std::find(Out.begin(), Out.end(), E) != Out.end()) continue;
			E->SortPriority = appVertexLightWeight(DistanceSquared, E->Radius, E->Params.Brightness);
			// Inserting before the first record of equal or lower priority keeps the list sorted;
			// among equals, the latest found goes first.
			auto Before = std::find_if(Out.begin(), Out.end(), [E](const FSceneLight* O) { return O->SortPriority <= E->SortPriority; });
			Out.insert(Before, E);
		}
	}
	return Out;
}

void FCanvasActorSceneNode::Render(FRenderInterface* RI, UBOOL Release, UBOOL SubRender)
{
	(void)Release;
	if (!RI) return;
	RI->PushState();
	// This node bypasses the level's drawing, so it loads its own transforms, inside the pushed
	// state.
	RI->SetTransform(TT_Projection, CameraToScreen, 1.f, 1.f);
	RI->SetTransform(TT_View, WorldToCamera, 1.f, 1.f);
	if (DrawnActor)
	{
		FDynamicActor Record(DrawnActor);
		// Must outlive the Render call below, because Reaching holds only pointers to this list.
		const FSceneLightList Lights = CollectLights(Record.BoundingSphere);
		// The view has no light volumes of its own: the lights it collected reach the actor as near and far lights alike.
		FShadowLightLists Reaching;
		Reaching.PointNear = Reaching.PointFar = &Lights;
		Record.Render(this, &Lights, Reaching, nullptr, RI, SubRender, nullptr, 0);
	}
	RI->PopState();
}
