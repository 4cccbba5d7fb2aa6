// The ocean water actor's patch set and where each frame puts its grid.
#include "engine/Level/OceanInfo.h"

#include "engine/Scene/Frustum.h"
#include "engine/Scene/OceanPatches.h"
#include "engine/Render/Materials/ReflectiveShaderMaterials.h"
#include "engine/Render/RenderInterface.h"
#include "engine/Session/GlobalTempObjects.h"
#include "core/Object/CoreClasses.h"
#include "core/Object/UnObjectTable.h"
#include "core/Base/SafeArith.h"
#include "core/Math/MathFunctions.h"

#include <cmath>

namespace
{
	// Single-precision reciprocals of the coarsest quad and of a patch.
	constexpr FLOAT InvCoarseQuad = 0.0020833334f;
	constexpr FLOAT InvPatch = 0.00034722223f;
	// Must stay the inverse of InvCoarseQuad, or snapping would scale the origin instead of
	// rounding it.
	constexpr FLOAT CoarseQuad = 480.f;

	UBOOL IsPositiveFinite(FLOAT V) { return std::isfinite(V) && V > 0.f; }
}

UBOOL AEOceanWaterInfo::HasWater() const
{
	return IsPositiveFinite(HalfSizeX) && IsPositiveFinite(HalfSizeY);
}

// The box rises from the water's level by BoundsHeight and is not centred on it in Z.
FBox AEOceanWaterInfo::GetOceanBoundingBox() const
{
	return FBox(FVector(Location.X - HalfSizeX, Location.Y - HalfSizeY, Location.Z),
		FVector(Location.X + HalfSizeX, Location.Y + HalfSizeY, Location.Z + BoundsHeight));
}

FSphere AEOceanWaterInfo::GetOceanBoundingSphere() const
{
	// Centred on the surface, so the radius reaches the box's top corners: halves of 300 and 400
	// with no height give 500.
	return FSphere(Location, std::sqrt(HalfSizeX * HalfSizeX + HalfSizeY * HalfSizeY + BoundsHeight * BoundsHeight));
}

// Creates the set on first use and rebuilds it only when the size or the template changes, so
// calling it every frame is cheap.
UBOOL AEOceanWaterInfo::UpdatePatchSet()
{
	if (!HasWater()) return 0;
	PatchTemplate* Template = appOceanPatchTemplate();
	if (!Template) return 0;
	const FVector Wanted(2.f * HalfSizeX, 2.f * HalfSizeY, 0.f);
	if (!PatchSet)
	{
		PatchSet = ::ConstructObject<UOceanPatchSet>(UOceanPatchSet::StaticClass(), GetOuter());
		if (!PatchSet) return 0;
		return PatchSet->Build(Template, Wanted.X, Wanted.Y, 0.f);
	}
	// The height passed is the same 0 that Wanted holds. Another value would make this comparison
	// fail and rebuild the set each time.
	if (PatchSet->Size != Wanted || PatchSet->Template != Template) return PatchSet->Build(Template, Wanted.X, Wanted.Y, 0.f);
	// An unchanged set whose earlier build failed has no patches, and that failure is reported
	// again here.
	return PatchSet->PatchesX > 0;
}

UBOOL AEOceanWaterInfo::PlacePatches(const FVector& ViewOrigin, const FFrustum& Frustum, FOceanPlacement& Out)
{
	if (!UpdatePatchSet()) return 0;
	const FLOAT MinX = Location.X - HalfSizeX, MinY = Location.Y - HalfSizeY;
	const FLOAT MaxX = Location.X + HalfSizeX, MaxY = Location.Y + HalfSizeY;
	// Snapping to the coarsest quad keeps the vertices from swimming as the viewer moves.
	Out.OriginX = appClamp(static_cast<FLOAT>(appTruncToInt(ViewOrigin.X * InvCoarseQuad)) * CoarseQuad, MinX, MaxX);
	// Truncation goes towards zero: a view at 1000 snaps to 960, one at -1000 to -960. The clamp
	// keeps the origin on the water even for a distant viewer, and at an edge it need not be a
	// multiple of 480.
	Out.OriginY = appClamp(static_cast<FLOAT>(appTruncToInt(ViewOrigin.Y * InvCoarseQuad)) * CoarseQuad, MinY, MaxY);
	Out.OriginZ = Location.Z;
	const INT HX = PatchSet->PatchesX / 2, HY = PatchSet->PatchesY / 2;
	// Rounding up includes patches that only partly cover water. For water from -5000 to 5000 with
	// the origin at 960, 5960 / 2880 gives 3 patches to the left and 4040 / 2880 gives 2 to the
	// right.
	Out.X0 = HX - appTruncToInt(std::ceil((Out.OriginX - MinX) * InvPatch));
	Out.X1 = HX + appTruncToInt(std::ceil((MaxX - Out.OriginX) * InvPatch));
	Out.Y0 = HY - appTruncToInt(std::ceil((Out.OriginY - MinY) * InvPatch));
	Out.Y1 = HY + appTruncToInt(std::ceil((MaxY - Out.OriginY) * InvPatch));
	// The bounds are relative to the origin, because the patches are drawn under a translation to
	// it. The same water gives -5960 and 4040.
	Out.BoundsMin[0] = MinX - Out.OriginX;
	Out.BoundsMin[1] = MinY - Out.OriginY;
	Out.BoundsMax[0] = MaxX - Out.OriginX;
	Out.BoundsMax[1] = MaxY - Out.OriginY;
	// The selection lives in the actor's one patch set, so it holds for this view only until the
	// next placement.
	PatchSet->SelectVisiblePatches(Out.X0, Out.Y0, Out.X1, Out.Y1, Out.OriginX, Out.OriginY, Out.OriginZ, Frustum);
	return 1;
}

namespace
{
	UGHX_water_material* GDefaultWaterMaterial = nullptr;

	UGHX_water_material* DefaultWaterMaterial()
	{
		if (!GDefaultWaterMaterial)
			if (UGHX_water_material* Made = ::ConstructObject<UGHX_water_material>(UGHX_water_material::StaticClass(), GTransientPackage))
				appRegisterTempObject(GDefaultWaterMaterial, Made);
		return GDefaultWaterMaterial;
	}
}

void AEOceanWaterInfo::RenderOceanWater(FRenderInterface* RI, const FVector& ViewOrigin, const FMatrix& WorldToScreen, INT ViewMode)
{
	if (!RI) return;
	FOceanPlacement P;
	if (!PlacePatches(ViewOrigin, FFrustum(WorldToScreen), P)) return;
	// The default stands in only when no material is set; one of another class gives null and the
	// water is not drawn.
	UGHX_water_material* Material = WaterMaterial ? Cast<UGHX_water_material>(WaterMaterial) : DefaultWaterMaterial();
	if (!Material) return;
	RI->SetTransform(TT_World, FMatrix::MakeTranslation(P.OriginX, P.OriginY, P.OriginZ), 1.f, 1.f);
	FOceanPatchDrawCallback Callback;
	// The default material is shared between waters, so these fields and the flag below are set
	// anew before each draw.
	Material->OceanPatchSet = PatchSet;
	Material->OceanActor = this;
	Material->OceanBoundsMin[0] = P.BoundsMin[0];
	Material->OceanBoundsMin[1] = P.BoundsMin[1];
	Material->OceanBoundsMin[2] = 0.f;
	Material->OceanBoundsMax[0] = P.BoundsMax[0];
	Material->OceanBoundsMax[1] = P.BoundsMax[1];
	Material->OceanBoundsMax[2] = 0.f;
	// The wireframe view draws the patches' outlines.
	Material->PassFlags = ViewMode == 1 ? (Material->PassFlags | WATER_ShadowMode) : (Material->PassFlags & ~static_cast<DWORD>(WATER_ShadowMode));
	Material->SetOnRenderInterface(RI, &Callback);
}
