// How the basic material pass spreads a primitive's lights over additive
// passes at shader levels 2 to 4: each pass takes what its pixel shader can
// hold, alpha-shadowed projected lights wait for a deferred phase blended by
// destination alpha, and a pass that would add nothing is skipped. The pass
// itself walks the plan, uploading each pass's lights.
#pragma once

#include "d3d/D3DBasicPassRules.h"

#include <vector>

namespace d3dpass
{
	struct FScheduledLight
	{
		// False for a light the shaders cannot take (no positive radius): it is passed over.
		UBOOL Usable = 1;
		// Projected lights only: shadowed through the destination alpha, drawn in the deferred phase.
		UBOOL AlphaShadowed = 0;
	};

	// A light of the plan: which of the two lists of its kind, and where in it.
	struct FPlannedLight
	{
		INT List = 0, Index = 0;
		bool operator==(const FPlannedLight& O) const { return List == O.List && Index == O.Index; }
	};

	struct FBasicPassStep
	{
		UBOOL Deferred = 0;
		// Characters: diffuse lights in PointLights (list 0) and specular lights (list 1) in one pass.
		std::vector<FPlannedLight> PointLights;
		std::vector<FPlannedLight> ProjectedLights;
		// Characters: the diffuse and specular switches the pass turned on.
		UBOOL CharacterDiffuse = 0, CharacterSpecular = 0;
		// The last pass on the scene-texture path writes alpha.
		UBOOL WritesAlpha = 0;
	};

	struct FBasicPassInput
	{
		FBasicPassFeatures Features;
		INT ShaderLevel = 2;
		UBOOL SceneHDR = 0;
		// The first pass's own terms: ambient, fog tint or a light map.
		UBOOL FirstPassTerms = 0;
		// Only passes that take a light are drawn (glass's lighting layer adds no terms of its own).
		UBOOL LightsOnly = 0;
		std::vector<FScheduledLight> PointLists[2];
		std::vector<FScheduledLight> ProjectedLists[2];
	};

	// The passes that are drawn, in order.
	std::vector<FBasicPassStep> PlanBasicPasses(const FBasicPassInput& Input);
}
