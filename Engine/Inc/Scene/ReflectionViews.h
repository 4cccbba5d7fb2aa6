// The mirrors of a frame's view: the colour pass leaves each mirror section
// out and registers it with the mirrors on its plane; after the colour pass
// every plane's mirrors mark their pixels, the world seen in the mirror is
// drawn into them through a view of its own, and the mirrors are drawn over
// it. The view drawn in a mirror leaves out the mirrors it is drawn for.
#pragma once

#include "core/Base/CoreTypes.h"

struct FSceneVisit;
struct FSectionGroup;
class FRenderInterface;
class FScenePasses;
class UMaterial;

// What the opaque pass does with a section group of the visit.
enum EMirrorRule
{
	// Not a mirror, or a mirror drawn as any section is (depth and shadow passes, other views).
	MIRROR_Draw,
	// A mirror of the frame's colour pass: registered with its plane's group, drawn later.
	MIRROR_Registered,
	// A mirror of the group the view is drawn in: not drawn at all.
	MIRROR_OfCurrentReflection,
};

// The section's material when it is a mirror's, else none.
UMaterial* appMirrorMaterial(const FSceneVisit& Visit, INT Section);

// The opaque pass's rule for Group: in the lit game views (5, 11, 12, 37) of a view that is not a
// mirror's, in render mode 0 outside the depth pre-pass, a mirror section is registered; in a mirror's
// view, the sections of its own mirror are left out.
INT appReflectiveSectionRule(FSceneVisit& Visit, FRenderInterface* RI, FSectionGroup& Group);

// After the colour pass of the frame's view: each plane group's mirrors marked (pass mode 9), the world
// seen in the last of them drawn through a mirrored view (none in a cube-map sample's view), the mirrors
// drawn over it (pass mode 10); the view's transforms back after. A hit test draws no mirror sections.
void appRenderReflections(FSceneVisit& Visit, FScenePasses& Passes, FRenderInterface* RI, UBOOL HitTesting);
