/*
 * Turns the brush polygon behind a BSP node into a world-space polygon by following node, surface,
 * brush actor and source polygon. Each link is checked first, and Out stays untouched on failure.
 */
#include "engine/Scene/PortalPolygon.h"

#include "engine/Level/Actor.h"
#include "engine/World/Model.h"
#include "engine/World/Polys.h"

UBOOL appPortalWorldPolygon(const UModel& Model, INT NodeIndex, FScenePolygon& Out)
{
	if (NodeIndex < 0 || NodeIndex >= Model.Nodes.Num()) return 0;
	const FBspNode& BspNode = Model.Nodes(NodeIndex);
	if (BspNode.Surface < 0 || BspNode.Surface >= Model.Surfaces.Num()) return 0;
	const FBspSurface& Surface = Model.Surfaces(BspNode.Surface);
	AActor* Brush = Surface.Actor;
	if (!Brush || !Brush->Brush || !Brush->Brush->Polygons) return 0;
	const TArray<FPoly>& Polys = Brush->Brush->Polygons->List;
	if (Surface.BrushPolygon < 0 || Surface.BrushPolygon >= Polys.Num()) return 0;
	const FPoly& Poly = Polys(Surface.BrushPolygon);
	if (Poly.VertexCount < 3) return 0;
	const FMatrix L2W = Brush->GetLocalToWorldMatrix();
	Out = FScenePolygon();
	// A scaled brush changes the normal's length, so it is made unit length again.
	Out.Normal = L2W.TransformNormal(Poly.Normal).SafeNormal();
	for (INT i = 0; i < Poly.VertexCount && i < FPOLY_MAX_VERTICES; ++i) Out.AddVertex(L2W.TransformFVector(Poly.Vertices[i]));
	return 1;
}
