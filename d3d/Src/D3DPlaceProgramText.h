// Where a vertex sits and how its vectors turn, for the vertex programs of
// every pass: as they are on static meshes and the level, by up to four of the
// bone rows from c36 on characters (their weights sum to one).
#pragma once

#define GH_STATIC_PLACE \
	"vec4 gh_Place(vec4 P) { return P; }\n" \
	"vec3 gh_Turn(vec3 V) { return V; }\n"
#define GH_SKINNED_PLACE \
	"int gh_Bone(int k) { return 36 + 3 * clamp(int(gh_BLENDINDICES[k] + 0.5), 0, 19); }\n" \
	"vec4 gh_Place(vec4 P) {\n" \
	"  vec3 S = vec3(0.0);\n" \
	"  for (int k = 0; k < 4; ++k) S += gh_BLENDWEIGHT[k] * vec3(dot(P, gh_VC[gh_Bone(k)]), dot(P, gh_VC[gh_Bone(k) + 1]), dot(P, gh_VC[gh_Bone(k) + 2]));\n" \
	"  return vec4(S, 1.0);\n" \
	"}\n" \
	"vec3 gh_Turn(vec3 V) {\n" \
	"  vec3 S = vec3(0.0);\n" \
	"  for (int k = 0; k < 4; ++k) S += gh_BLENDWEIGHT[k] * vec3(dot(V, gh_VC[gh_Bone(k)].xyz), dot(V, gh_VC[gh_Bone(k) + 1].xyz), dot(V, gh_VC[gh_Bone(k) + 2].xyz));\n" \
	"  return S;\n" \
	"}\n"
