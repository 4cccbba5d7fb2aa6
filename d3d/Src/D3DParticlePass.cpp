#include "d3d/D3DParticlePass.h"

#include "d3d/D3DPassRules.h"
#include "d3d/D3DRenderDevice.h"
#include "d3d/D3DRenderInterface.h"

#include "engine/Render/Materials/SurfaceShaderMaterials.h"
#include "engine/Render/MaterialPassCallback.h"
#include "engine/Render/TexTransforms.h"
#include "engine/Render/Texture.h"
#include "engine/Scene/SceneLight.h"

#include <cmath>

using namespace d3d9;

namespace
{
	// The engine textures a particle material without pictures of its own draws, and the light
	// cubes of a lit material and of an unlit one.
	enum { ENGINETEX_ParticleBase = 1, ENGINETEX_DarkCube = 2, ENGINETEX_LightCube = 3, ENGINETEX_FlatNormal = 4 };
	enum { BLEND_AlphaBlend = 1, BLEND_Additive = 2, BLEND_Modulate = 3, BLEND_Screen = 5 };
	constexpr FLOAT SmallestLighting = 1.1920929e-7f;

	struct FParticleBlend
	{
		DWORD Source, Destination;
		UBOOL AlphaTest;
	};
	// Blend kinds 1-5; 0 and any other value draw without blending.
	const FParticleBlend ParticleBlends[6] = {
		{ 0, 0, 0 },
		{ D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 1 },
		{ D3DBLEND_ONE, D3DBLEND_ONE, 1 },
		{ D3DBLEND_DESTCOLOR, D3DBLEND_SRCCOLOR, 0 },
		{ D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR, 0 },
		{ D3DBLEND_ONE, D3DBLEND_INVSRCCOLOR, 0 },
	};

	// Particles: world vertices through c8-c11, their colour scaled by c22 and, in the fog, by one less
	// the fog's share times the tint c24: additive particles fade to nothing, blended ones to clear.
	// The fog's share runs along the camera-depth row c26 by c25's slope and offset, times its amount
	// c25.z. Texture coordinates count 2048 a repeat; the second set is the next sub-image (c20.x across).
	#define GH_PARTICLE_VERTEX_BODY \
		"  vec4 P = vec4(gh_POSITION.xyz, 1.0);\n" \
		"  gh_Position = vec4(dot(P, gh_VC[8]), dot(P, gh_VC[9]), dot(P, gh_VC[10]), dot(P, gh_VC[11]));\n" \
		"  float Fog = clamp(dot(P, gh_VC[26]) * gh_VC[25].x + gh_VC[25].y, 0.0, 1.0) * gh_VC[25].z;\n" \
		"  v_Tex0 = vec4(gh_TEXCOORD0.xy * (1.0 / 2048.0), 0.0, 1.0);\n" \
		"  v_Tex1 = v_Tex0 + vec4(gh_VC[20].x, 0.0, 0.0, 0.0);\n"
	const char* ParticleVertex =
		"out vec4 v_Color;\nout vec4 v_Tex0;\nout vec4 v_Tex1;\n"
		"void gh_main() {\n" GH_PARTICLE_VERTEX_BODY "  v_Color = gh_COLOR0 * gh_VC[22] * (vec4(1.0) - Fog * gh_VC[24]);\n}\n";
	// Lit: the way to the light (c21) in the sprite's tangent frame, and the light's colour (c22) faded
	// over its radius, which its falloff -(b (2 - b / 2)), b = 100 / radius, gives back; the colour then
	// carries only the fog.
	const char* ParticleLitVertex =
		"out vec4 v_Color;\nout vec4 v_Tex0;\nout vec4 v_Tex1;\nout vec3 v_ToLight;\nout vec3 v_Light;\n"
		"vec3 gh_Unpack(vec4 C) { return (C.xyz * 255.0 - 128.0) / 127.5; }\n"
		"void gh_main() {\n" GH_PARTICLE_VERTEX_BODY
		"  v_Color = gh_COLOR0 * (vec4(1.0) - Fog * gh_VC[24]);\n"
		"  vec3 D = gh_VC[21].xyz - P.xyz;\n"
		"  v_ToLight = vec3(dot(D, gh_Unpack(gh_TANGENT)), dot(D, gh_Unpack(gh_BINORMAL)), dot(D, gh_Unpack(gh_NORMAL)));\n"
		"  float B = 2.0 - sqrt(max(4.0 + 2.0 * gh_VC[22].w, 0.0));\n"
		"  v_Light = gh_VC[22].rgb * clamp(1.0 - length(D) * B * 0.01, 0.0, 1.0);\n"
		"}\n";
	// Modulating particles pull the frame to themselves by their alpha; grey leaves it alone.
	const char* ParticleModulatePixel =
		"uniform sampler2D gh_S0;\nin vec4 v_Color;\nin vec4 v_Tex0;\n"
		"void gh_main() { vec4 T = texture(gh_S0, v_Tex0.xy) * v_Color; gh_Color0 = vec4(mix(vec3(0.5), T.rgb, T.a), 1.0); }\n";
	// Two sub-images blended by c1.w.
	const char* ParticleSubImagePixel =
		"uniform sampler2D gh_S0;\nuniform sampler2D gh_S1;\nin vec4 v_Color;\nin vec4 v_Tex0;\nin vec4 v_Tex1;\n"
		"void gh_main() { gh_Color0 = mix(texture(gh_S0, v_Tex0.xy), texture(gh_S1, v_Tex1.xy), gh_PC[1].w) * v_Color; }\n";
	// The normal map (stage 2) turned to the light, over the material's own lighting c1.rgb.
	#define GH_PARTICLE_LIT_PIXEL(PICTURE) \
		"uniform sampler2D gh_S0;\nuniform sampler2D gh_S1;\nuniform sampler2D gh_S2;\n" \
		"in vec4 v_Color;\nin vec4 v_Tex0;\nin vec4 v_Tex1;\nin vec3 v_ToLight;\nin vec3 v_Light;\n" \
		"void gh_main() {\n" \
		"  vec3 N = texture(gh_S2, v_Tex0.xy).rgb * 2.0 - 1.0;\n" \
		"  float Facing = length(v_ToLight) > 0.0 && length(N) > 0.0 ? max(dot(normalize(N), normalize(v_ToLight)), 0.0) : 0.0;\n" \
		"  vec4 T = " PICTURE " * v_Color;\n" \
		"  gh_Color0 = vec4(T.rgb * (gh_PC[1].rgb + v_Light * Facing), T.a);\n" \
		"}\n"
	const char* ParticleLitPixel = GH_PARTICLE_LIT_PIXEL("texture(gh_S0, v_Tex0.xy)");
	const char* ParticleLitSubImagePixel = GH_PARTICLE_LIT_PIXEL("mix(texture(gh_S0, v_Tex0.xy), texture(gh_S1, v_Tex1.xy), gh_PC[1].w)");

	// The pixel programs of the three kinds, unlit and lit, and their pairs.
	enum EParticleKind { KIND_Plain, KIND_Modulate, KIND_SubImage };
	const INT KindPrograms[3][4] = {
		{ PSA_Particle, PSB_Particle, PSA_ParticleLit, PSB_ParticleLit },
		{ PSA_ParticleModulate, PSB_ParticleModulate, PSA_ParticleLit, PSB_ParticleLit },
		{ PSA_ParticleSubImage, PSB_ParticleSubImage, PSA_ParticleLitSubImage, PSB_ParticleLitSubImage },
	};

	// The lit form's light: the first point light of the list with a radius, in object space.
	void UploadParticleLight(FD3DRenderInterface* RI, const FPrimitiveLightInfo* Lights, FLOAT K)
	{
		IDirect3DDevice9* D = RI->Device->Direct3DDevice;
		const FSceneLight* Light = Lights && !Lights->ListC.empty() ? Lights->ListC.front() : nullptr;
		FLOAT Rows[2][4] = { { 0.f, 0.f, 0.f, 1.f }, { 0.f, 0.f, 0.f, 1.f } };
		if (Light && Light->Radius > 0.f)
		{
			const FVector At = RI->CurrentState.WorldToLocal.TransformFVector(Light->Location);
			const FLOAT B = 100.f / Light->Radius;
			d3dpass::SetRow(Rows[0], At.X, At.Y, At.Z, 1.f);
			d3dpass::SetRow(Rows[1], K * Light->Colour.X, K * Light->Colour.Y, K * Light->Colour.Z, -(B * (2.f - B / 2.f)));
		}
		D->SetVertexShaderConstantF(21, &Rows[0][0], 2);
	}
}

const char* appD3DParticleProgramSource(ED3DProgramSet Set, INT Index)
{
	if (Set == PROGRAMS_VertexA && Index == VSA_Particle) return ParticleVertex;
	if (Set == PROGRAMS_VertexA && Index == VSA_ParticleLit) return ParticleLitVertex;
	if ((Set == PROGRAMS_PixelA && Index == PSA_ParticleModulate) || (Set == PROGRAMS_PixelB && Index == PSB_ParticleModulate)) return ParticleModulatePixel;
	if ((Set == PROGRAMS_PixelA && Index == PSA_ParticleSubImage) || (Set == PROGRAMS_PixelB && Index == PSB_ParticleSubImage)) return ParticleSubImagePixel;
	if ((Set == PROGRAMS_PixelA && Index == PSA_ParticleLit) || (Set == PROGRAMS_PixelB && Index == PSB_ParticleLit)) return ParticleLitPixel;
	if ((Set == PROGRAMS_PixelA && Index == PSA_ParticleLitSubImage) || (Set == PROGRAMS_PixelB && Index == PSB_ParticleLitSubImage))
		return ParticleLitSubImagePixel;
	return nullptr;
}

void FD3DRenderInterface::RenderParticleMaterial(UMaterial* Material, FMaterialPassCallback* Callback)
{
	IDirect3DDevice9* D = Device->Direct3DDevice;
	if (!Callback || !D || RenderMode != 0) return;
	UGHX_particle_material* Particle = dynamic_cast<UGHX_particle_material*>(Material);
	const INT VertexFormat = Callback->PassKind;
	// Particle materials on other geometry (a static mesh) draw as any plain material.
	if (!Particle || (VertexFormat != VTYPE_Sprite && VertexFormat != VTYPE_SpriteTangent))
	{
		RenderBasicMaterialPass(Callback, nullptr);
		return;
	}
	FD3DStateCache& Cache = Device->StateCache;
	const DWORD Flags = Particle->ParticleFlags;
	const FLOAT Lighting = Particle->RenderScalar1();
	const FLOAT LightLevel = Lighting > SmallestLighting ? Lighting : 0.f;
	Cache.CacheRenderState(CRS_ZWriteEnable, (Flags & PARTICLEMAT_DepthWrite) ? 1 : 0);
	Cache.CacheRenderState(CRS_ZFunc, (Flags & PARTICLEMAT_DepthTest) ? D3DCMP_LESSEQUAL : D3DCMP_ALWAYS);

	// The sub-images' counts, their speed across and the time the transform was brought to.
	FTexTransformState Animation;
	UBOOL Transformed = 0;
	if (Particle->BaseTransform && !(Flags & PARTICLEMAT_Frozen))
	{
		Transformed = d3dpass::LoadTextureTransform(this, Particle->BaseTransform, 0);
		Particle->BaseTransform->GetState(Animation);
	}
	FD3DTexture* Base = d3dpass::MaterialBitmapTexture(this, Particle->Base, ENGINETEX_ParticleBase);
	Cache.BindTexture(0, Base ? Base->GetBaseTexture() : nullptr);

	const INT Blend = Particle->RenderValueByte;
	const UBOOL Blended = Blend >= 1 && Blend <= 5;
	FLOAT Tint[4] = { 0.f, 0.f, 0.f, 0.f };
	FLOAT Scale = 1.f, Frame = 1.f;
	if (Blended)
	{
		Cache.CacheRenderState(CRS_AlphaBlendEnable, 1);
		Cache.CacheRenderState(CRS_SrcBlend, ParticleBlends[Blend].Source);
		Cache.CacheRenderState(CRS_DestBlend, ParticleBlends[Blend].Destination);
		if (ParticleBlends[Blend].AlphaTest)
		{
			Cache.CacheRenderState(CRS_AlphaTestEnable, 1);
			Cache.CacheRenderState(CRS_AlphaFunc, D3DCMP_GREATER);
			Cache.CacheRenderState(CRS_AlphaRef, 0);
		}
		if (Blend == BLEND_AlphaBlend) Tint[3] = 1.f;
		if (Blend == BLEND_Additive || Blend == BLEND_Screen)
		{
			Scale = SceneBrightness;
			Tint[0] = Tint[1] = Tint[2] = 1.f;
		}
	}
	const UBOOL Modulate = Blend == BLEND_Modulate;
	EParticleKind Kind;
	if (Flags & PARTICLEMAT_SubImages)
	{
		Cache.BindTexture(1, Base ? Base->GetBaseTexture() : nullptr);
		Kind = KIND_SubImage;
		FLOAT Steps[4] = { 0.f, 0.f, 1.f, 1.f };
		if (Animation.USteps != 0.f && Animation.VSteps != 0.f)
		{
			Steps[0] = 1.f / Animation.USteps;
			Steps[1] = 1.f / Animation.VSteps;
			if (!(Flags & PARTICLEMAT_Frozen))
			{
				const FLOAT X = std::fmod(Animation.USpeed * Animation.LastTime, 1.f) * Animation.USteps;
				Frame = X - std::floor(X);
			}
		}
		D->SetVertexShaderConstantF(20, Steps, 1);
	}
	else
	{
		Kind = Modulate ? KIND_Modulate : KIND_Plain;
		Frame = Modulate ? 0.f : 1.f;
		if (Modulate) Tint[0] = Tint[1] = Tint[2] = Tint[3] = 0.f;
	}

	const FPrimitiveLightInfo* Lights = static_cast<const FPrimitiveLightInfo*>(Callback->PassData);
	const UBOOL Lit = Lights && Lights->LitParticles && VertexFormat == VTYPE_SpriteTangent;
	const FLOAT K = Scale * Particle->Brightness;
	if (Lit)
	{
		Cache.SetVertexShader(Device->Programs.VertexA(VSA_ParticleLit, VertexFormat), Device->Programs.Declaration(VertexFormat));
		d3dpass::BindPassPixelShader(this, KindPrograms[Kind][2], KindPrograms[Kind][3]);
		d3dpass::BindMaterialTexture(this, 2, Particle->Normal, ENGINETEX_FlatNormal);
		d3dpass::BindEngineTexture(this, 3, LightLevel > 0.f ? ENGINETEX_LightCube : ENGINETEX_DarkCube);
		UploadParticleLight(this, Lights, K);
		const FLOAT Level[4] = { LightLevel, LightLevel, LightLevel, 1.f };
		D->SetVertexShaderConstantF(23, Level, 1);
		const FLOAT PixelLevel[4] = { LightLevel, LightLevel, LightLevel, Frame };
		D->SetPixelShaderConstantF(1, PixelLevel, 1);
	}
	else
	{
		Cache.SetVertexShader(Device->Programs.VertexA(VSA_Particle, VertexFormat), Device->Programs.Declaration(VertexFormat));
		d3dpass::BindPassPixelShader(this, KindPrograms[Kind][0], KindPrograms[Kind][1]);
		const FLOAT Colour[4] = { K, K, K, 1.f };
		D->SetVertexShaderConstantF(22, Colour, 1);
		if (Kind == KIND_SubImage)
		{
			const FLOAT Blending[4] = { 0.f, 0.f, 0.f, Frame };
			D->SetPixelShaderConstantF(1, Blending, 1);
		}
	}

	FLOAT Fog[3][4] = { { 0.f, 0.f, 0.f, 0.f }, { 0.f, 0.f, 0.f, 1.f }, { 0.f, 0.f, 0.f, 0.f } };
	if (CurrentState.FogEnabled)
	{
		FLOAT Slope, Offset;
		d3dpass::FogRamp(CurrentState, Slope, Offset);
		d3dpass::SetRow(Fog[0], Tint[0], Tint[1], Tint[2], Tint[3]);
		d3dpass::SetRow(Fog[1], Slope, Offset, CurrentState.FogAmount / 255.f, 1.f);
		d3dpass::CameraDepthRow(CurrentState, 1.f, 0.f, Fog[2]);
	}
	D->SetVertexShaderConstantF(24, &Fog[0][0], 3);
	d3dpass::ApplyCallbackCull(this, Callback);

	UBOOL Protected = 0;
	const UBOOL SceneTexture = CanUseSceneTexture();
	const UBOOL SecondTarget = SceneTexture && IsSecondTargetActive();
	if (SceneTexture)
	{
		if (SecondTarget && !Blended)
		{
			Cache.CacheRenderState(CRS_AlphaBlendEnable, 1);
			Cache.CacheRenderState(CRS_SrcBlend, D3DBLEND_ONE);
			Cache.CacheRenderState(CRS_DestBlend, D3DBLEND_ZERO);
		}
		Protected = d3dpass::BeginAlphaProtection(this);
	}

	Callback->Draw(this);

	if (SecondTarget && !Blended) Cache.CacheRenderState(CRS_AlphaBlendEnable, 0);
	d3dpass::EndAlphaProtection(this, Protected);
	if (Transformed) d3dpass::RestoreTextureRows(this, 0);
	Cache.CacheRenderState(CRS_CullMode, MirrorFlag ? D3DCULL_CCW : D3DCULL_CW);
	Cache.CacheRenderState(CRS_ZWriteEnable, 1);
	Cache.CacheRenderState(CRS_ZFunc, D3DCMP_LESSEQUAL);
	Cache.CacheRenderState(CRS_AlphaBlendEnable, 0);
	Cache.CacheRenderState(CRS_AlphaTestEnable, 0);
}
