// A projection thrown onto a receiver: the receiver's geometry once more, its
// object positions carried through the projection (into the world, then into
// the picture's coordinates) so that only the part of it that lies ahead of
// the projector and inside the picture's square takes the picture. A second
// texture, when the projection uses one, is read by depth and multiplied in.
#include "d3d/D3DProjectorPass.h"
#include "d3d/D3DRenderInterface.h"

#include "d3d/D3DPassRules.h"
#include "d3d/D3DRenderDevice.h"
#include "D3DPlaceProgramText.h"

#include "engine/Render/MaterialPassCallback.h"
#include "engine/Render/MaterialSearch.h"
#include "engine/Render/ProjectorRenderInfo.h"
#include "engine/Render/Texture.h"

using namespace d3d9;

namespace
{
	enum
	{
		PROJSTAGE_Picture = 0,
		PROJSTAGE_Second = 1,
		// c20-c23 the projection's columns over the object, c24-c25 the second texture's, c26 the depth
		// through the volume (0 on its near face, 1 on its far face), c27 the projection's way as it meets
		// the object's normals (w 1 where the vertices carry normals).
		PROJREG_Columns = 20,
		PROJREG_Count = 8,
	};

	// A character's vertices are first placed by their bones, as its colour pass places them.
	#define GH_PROJECTOR_VERTEX(PLACE) \
		PLACE \
		"out vec4 v_Proj;\nout vec4 v_Second;\nout float v_Facing;\n" \
		"vec3 gh_Unpack(vec4 C) { return (C.xyz * 255.0 - 128.0) / 127.5; }\n" \
		"void gh_main() {\n" \
		"  vec4 P = gh_Place(vec4(gh_POSITION.xyz, 1.0));\n" \
		"  gh_Position = vec4(dot(P, gh_VC[8]), dot(P, gh_VC[9]), dot(P, gh_VC[10]), dot(P, gh_VC[11]));\n" \
		"  v_Proj = vec4(dot(P, gh_VC[20]), dot(P, gh_VC[21]), dot(P, gh_VC[22]), dot(P, gh_VC[23]));\n" \
		"  v_Second = vec4(dot(P, gh_VC[24]), dot(P, gh_VC[25]), dot(P, gh_VC[26]), 1.0);\n" \
		"  v_Facing = gh_VC[27].w > 0.0 ? dot(gh_Turn(gh_Unpack(gh_NORMAL)), gh_VC[27].xyz) : -1.0;\n" \
		"}\n"
	const char* ProjectorPassVertex = GH_PROJECTOR_VERTEX(GH_STATIC_PLACE);
	const char* ProjectorPassSkinnedVertex = GH_PROJECTOR_VERTEX(GH_SKINNED_PLACE);

	// Behind the projector (no depth, or no positive divisor of a perspective one), outside the volume's
	// depth, outside the picture or on a surface turned away from the projection (or edge-on to it, which
	// would smear the picture along it) nothing is drawn; pixel c1.x set multiplies the second texture in.
	const char* ProjectorPassPixel =
		"uniform sampler2D gh_S0;\nuniform sampler2D gh_S1;\nin vec4 v_Proj;\nin vec4 v_Second;\nin float v_Facing;\n"
		"void gh_main() {\n"
		"  if (v_Facing > -0.05) discard;\n"
		"  if (v_Proj.z < 0.0 || v_Proj.w <= 0.0 || v_Second.z < 0.0 || v_Second.z > 1.0) discard;\n"
		"  vec2 T = v_Proj.xy / v_Proj.w;\n"
		"  if (any(lessThan(T, vec2(0.0))) || any(greaterThan(T, vec2(1.0)))) discard;\n"
		"  vec4 C = texture(gh_S0, T) * gh_PC[0];\n"
		"  if (gh_PC[1].x > 0.0) C *= texture(gh_S1, v_Second.xy);\n"
		"  gh_Color0 = C;\n"
		"}\n";

	// Column J of M as a constant row, so that a row vector's dot product with it is its J-th coordinate.
	void ProjectorColumnRow(const FMatrix& M, INT J, FLOAT Out[4])
	{
		d3dpass::SetRow(Out, M.M[0][J], M.M[1][J], M.M[2][J], M.M[3][J]);
	}

	void SetProjectorAddressing(FD3DStateCache& Cache, INT Sampler, DWORD Address)
	{
		Cache.CacheSamplerState(Sampler, CSS_AddressU, Address);
		Cache.CacheSamplerState(Sampler, CSS_AddressV, Address);
	}
}

const char* appD3DProjectorProgramSource(ED3DProgramSet Set, INT Index)
{
	if (Set == PROGRAMS_VertexA && Index == VSA_Projector) return ProjectorPassVertex;
	if (Set == PROGRAMS_VertexA && Index == appD3DColumnProgramIndex(VSA_Projector, VTYPE_Skin)) return ProjectorPassSkinnedVertex;
	if ((Set == PROGRAMS_PixelA && Index == PSA_Projector) || (Set == PROGRAMS_PixelB && Index == PSB_Projector)) return ProjectorPassPixel;
	return nullptr;
}

void FD3DRenderInterface::DrawProjector(UProjectorRenderInfo* Projector, FMaterialPassCallback* Callback)
{
	IDirect3DDevice9* D = Device ? Device->Direct3DDevice : nullptr;
	if (!Projector || !Callback || !D || !Projector->Material) return;
	const BYTE Blend = Projector->FrameBlendMode;
	if (Blend > PFB_Add) return;
	// A material with no picture under it has nothing to throw.
	if (!FindBitmapUnderModifiers(Projector->Material)) return;
	FD3DTexture* Picture = d3dpass::MaterialBitmapTexture(this, Projector->Material, 0);
	if (!Picture) return;
	const INT VertexFormat = Callback->PassKind;
	IDirect3DVertexShader9* Vertex = Device->Programs.VertexA(VSA_Projector, VertexFormat);
	if (!Vertex) return;

	FD3DStateCache& Cache = Device->StateCache;
	Cache.SetVertexShader(Vertex, Device->Programs.Declaration(VertexFormat));
	d3dpass::BindPassPixelShader(this, PSA_Projector, PSB_Projector);
	Cache.BindTexture(PROJSTAGE_Picture, Picture->GetBaseTexture());
	const UBOOL Second = (Projector->Flags & PRF_SecondTexture) && Projector->SecondTexture;
	FD3DTexture* SecondTexture = Second ? GetMaterialTexture(Projector->SecondTexture) : nullptr;
	Cache.BindTexture(PROJSTAGE_Second, SecondTexture ? SecondTexture->GetBaseTexture() : nullptr);

	const FMatrix Projection = CurrentState.LocalToWorld * Projector->Matrix;
	const FMatrix SecondRows = CurrentState.LocalToWorld * Projector->SecondMatrix;
	FLOAT Rows[PROJREG_Count][4];
	for (INT j = 0; j < 4; ++j) ProjectorColumnRow(Projection, j, Rows[j]);
	ProjectorColumnRow(SecondRows, 0, Rows[4]);
	ProjectorColumnRow(SecondRows, 1, Rows[5]);
	// A projection without a depth matrix (all zeros) is not held to a depth.
	ProjectorColumnRow(CurrentState.LocalToWorld * Projector->AuxMatrix, 0, Rows[6]);
	// The projection's way is its matrix's depth column (in both kinds); a normal n of the object faces
	// it when n, turned into the world, points against it.
	const FMatrix& L = CurrentState.LocalToWorld;
	const FVector Way(Projector->Matrix.M[0][2], Projector->Matrix.M[1][2], Projector->Matrix.M[2][2]);
	const UBOOL HasNormals = VertexFormat == VTYPE_StaticMesh || VertexFormat == VTYPE_StaticMeshColored || VertexFormat == VTYPE_Skin;
	d3dpass::SetRow(Rows[7], L.M[0][0] * Way.X + L.M[0][1] * Way.Y + L.M[0][2] * Way.Z, L.M[1][0] * Way.X + L.M[1][1] * Way.Y + L.M[1][2] * Way.Z,
		L.M[2][0] * Way.X + L.M[2][1] * Way.Y + L.M[2][2] * Way.Z, HasNormals ? 1.f : 0.f);
	D->SetVertexShaderConstantF(PROJREG_Columns, &Rows[0][0], PROJREG_Count);
	FLOAT Pixel[2][4];
	d3dpass::SetRow(Pixel[0], 1.f, 1.f, 1.f, 1.f);
	d3dpass::SetRow(Pixel[1], SecondTexture ? 1.f : 0.f, 0.f, 0.f, 0.f);
	D->SetPixelShaderConstantF(0, &Pixel[0][0], 2);

	// The picture's edge is the projection's edge: its border texels are not repeated past it.
	SetProjectorAddressing(Cache, PROJSTAGE_Picture, D3DTADDRESS_CLAMP);
	SetProjectorAddressing(Cache, PROJSTAGE_Second, D3DTADDRESS_CLAMP);
	d3dpass::ApplyCallbackCull(this, Callback);
	Cache.CacheRenderState(CRS_ZWriteEnable, 0);
	if (Blend != PFB_Replace)
	{
		static const DWORD Source[] = { D3DBLEND_ONE, D3DBLEND_DESTCOLOR, D3DBLEND_SRCALPHA, D3DBLEND_ONE };
		static const DWORD Dest[] = { D3DBLEND_ZERO, D3DBLEND_ZERO, D3DBLEND_INVSRCALPHA, D3DBLEND_ONE };
		Cache.CacheRenderState(CRS_AlphaBlendEnable, 1);
		Cache.CacheRenderState(CRS_SrcBlend, Source[Blend]);
		Cache.CacheRenderState(CRS_DestBlend, Dest[Blend]);
	}
	const UBOOL Protected = CanUseSceneTexture() ? d3dpass::BeginAlphaProtection(this) : 0;
	Callback->Draw(this);

	if (Protected) d3dpass::EndAlphaProtection(this, Protected);
	Cache.CacheRenderState(CRS_AlphaBlendEnable, 0);
	Cache.CacheRenderState(CRS_ZWriteEnable, 1);
	SetProjectorAddressing(Cache, PROJSTAGE_Picture, D3DTADDRESS_WRAP);
	SetProjectorAddressing(Cache, PROJSTAGE_Second, D3DTADDRESS_WRAP);
}
