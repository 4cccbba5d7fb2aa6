/*
 * Draws the level from a light's position, casters black over a white target, to make a shadow
 * mask. The surface version fits its projection to the light map of one BSP surface: its
 * constructor builds the matrices, and GetViewFrustum turns them back into culling planes. IsValid
 * is set last, once every check has passed.
 */
#include "engine/Scene/LightingSceneNodes.h"
#include "engine/Scene/StaticLighting.h"
#include "engine/Scene/BspSurfaceDraw.h"

#include "engine/Level/Actor.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Render/RenderInterface.h"
#include "engine/Render/RenderInterfaceWrappers.h"
#include "engine/World/BspRecords.h"

#include "core/Math/Coords.h"

#include <cmath>

namespace
{
	// Nearer than this to one unit, the depth scale d / (d - 1) has no finite value.
	constexpr FLOAT LIGHTING_MinDepthGap = 1e-4f;
	// Cleared to white with depth just short of the far plane: what no caster covers stays lit.
	constexpr FLOAT LIGHTING_ClearDepth = 0.9999847f;

	// W = 1 transforms a point, W = 0 a direction, which ignores translation.
	FVector PointOf(const FMatrix& M, FLOAT X, FLOAT Y, FLOAT W)
	{
		const FPlane P = M.TransformPlane(FPlane(X, Y, 0.f, W));
		return FVector(P.X, P.Y, P.Z);
	}
}

FLightingSceneNode::FLightingSceneNode(FSceneViewport* InViewport, AActor* Light, const FStaticLightMapLayout* InLightMap)
	: FLevelSceneNode(InViewport), LightMap(InLightMap)
{
	ViewActor = Light;
	// A null light views from the world origin. ZoneAt below needs this set first.
	ViewOrigin = Light ? Light->Location : FVector(0.f, 0.f, 0.f);
	ViewZone = ZoneAt(ViewOrigin);
}

UBOOL FLightingSceneNode::ShouldDrawActor(AActor* Actor) const
{
	return Actor && Actor->HasFlag4(AF4_DrawInShadowPass);
}

void FLightingSceneNode::Render(FRenderInterface* RI, UBOOL Release, UBOOL SubRender)
{
	if (!RI) return;
	RI->Clear(1, FColor(255, 255, 255, 255), 1, LIGHTING_ClearDepth, 1, 0);
	FLightingRenderInterface Lighting(RI);
	Lighting.PushState();
	// What blocks the light need only cover the white: the device's plain pass draws black in the depth pre-pass.
	const INT SavedPassMode = Lighting.PassMode;
	Lighting.SetPassMode(PASSMODE_DepthPrePass);
	FLevelSceneNode::Render(&Lighting, Release, SubRender);
	Lighting.SetPassMode(SavedPassMode);
	RI->PopState();
}

FSurfaceLightingSceneNode::FSurfaceLightingSceneNode(FSceneViewport* InViewport, AActor* Light, const FBspSurface& Surface,
	const FStaticLightMapLayout* InLightMap)
	: FLightingSceneNode(InViewport, Light, InLightMap)
{
	if (!InLightMap) return;
	const FPlane& Plane = Surface.Plane;
	const FVector Normal(Plane.X, Plane.Y, Plane.Z);
	const FLOAT Side = Plane.PlaneDot(ViewOrigin) > 0.f ? 1.f : -1.f;
	// Points from the light towards the surface, whichever side the light is on.
	const FVector Toward = Normal * -Side;
	const FLOAT SX = static_cast<FLOAT>(InLightMap->SizeX), SY = static_cast<FLOAT>(InLightMap->SizeY);
	FVector C = PointOf(InLightMap->LightmapToWorld, (SX + 1.f) * 0.5f, SY * 0.5f - 0.5f, 1.f);
	FVector AX = PointOf(InLightMap->LightmapToWorld, SX * 0.5f, 0.f, 0.f);
	FVector AY = PointOf(InLightMap->LightmapToWorld, 0.f, SY * 0.5f, 0.f);
	const FVector Along = (AX ^ AY).SafeNormal();
	if (Along.IsZero() || !StaticLighting::OntoPlane(C, Plane, Along, 1) || !StaticLighting::OntoPlane(AX, Plane, Along, 0) || !StaticLighting::OntoPlane(AY, Plane, Along, 0))
		return;
	LightmapCentre = C;
	const FLOAT AX2 = AX.SizeSquared(), AY2 = AY.SizeSquared(), N2 = Toward.SizeSquared();
	if (!(AX2 > 0.f) || !(AY2 > 0.f) || !(N2 > 0.f)) return;

	// Dividing an axis by its squared length makes half the light map's width, and half its
	// height, one camera unit.
	WorldToCamera = FCoords(ViewOrigin, AX / AX2, AY / AY2, Toward / N2).ToMatrix();
	CameraToWorld = WorldToCamera.Inverse();
	const FVector Cc = WorldToCamera.TransformFVector(C);
	const FLOAT D = Cc.Z;
	// Negated so that NaN fails too. D near 0 would break the shear's divides, D near 1 the depth
	// scale.
	if (!(std::fabs(D - 1.f) > LIGHTING_MinDepthGap) || !(std::fabs(D) > LIGHTING_MinDepthGap)) return;
	const FLOAT AXc = WorldToCamera.TransformNormal(AX).Size(), AYc = WorldToCamera.TransformNormal(AY).Size();
	const FLOAT A = D / (D - 1.f);
	// Slides the light map's centre onto the view axis at depth D, for a light that is not
	// straight above it.
	const FMatrix Shear(1, 0, 0, 0, 0, 1, 0, 0, -Cc.X / D, -Cc.Y / D, 1, 0, 0, 0, 0, 1);
	// The later divide by w, which is D at the surface, cancels this D and leaves the map's edges
	// at -1 and 1.
	const FMatrix Scale(AXc * D, 0, 0, 0, 0, AYc * D, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
	// Screen depth is A * (z - 1) / z. For D = 5, A is 1.25: z = 1 gives 0 and z = 5 gives 1, so
	// the surface is the far plane.
	const FMatrix Depth(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, A, 1, 0, 0, -A, 0);
	CameraToScreen = Shear * Scale * Depth;
	FinishMatrices();
	ViewDirection = Toward;
	IsValid = 1;
}

void FSurfaceLightingSceneNode::GetViewFrustum(FPlaneVolume& Out) const
{
	Out.NumPlanes = 0;
	const FPlane Centre = Project(LightmapCentre);
	FVector C[4];
	const FLOAT XY[4][2] = {{-1.f, -1.f}, {-1.f, 1.f}, {1.f, -1.f}, {1.f, 1.f}};
	// Using the centre's depth puts the four corners on the surface.
	for (INT i = 0; i < 4; ++i) C[i] = Deproject(FPlane(XY[i][0], XY[i][1], Centre.Z, Centre.W));
	const UBOOL Mirrored = Determinant < 0.f;
	// The side planes as a perspective view makes them, then the light map's own plane.
	const FVector B[4] = {C[0], C[2], C[3], C[1]};
	const FVector E[4] = {C[1], C[0], C[2], C[3]};
	// B and E pair the ends of each edge. A mirrored view reverses the winding, so the points are
	// swapped to keep the normals facing the same way.
	for (INT i = 0; i < 4; ++i) Out.AddPlane(Mirrored ? FPlane(ViewOrigin, E[i], B[i]) : FPlane(ViewOrigin, B[i], E[i]));
	// Closes the volume at the surface, leaving out what lies beyond it.
	Out.AddPlane(Mirrored ? FPlane(C[0], C[1], C[2]) : FPlane(C[0], C[2], C[1]));
}
