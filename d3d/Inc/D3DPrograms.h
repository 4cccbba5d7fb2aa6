// The device's program tables: pixel-shader tables A (1-89), B (1-48) and C
// (1-25), vertex-shader table A by row and vertex-type column, and the vertex
// declarations of the thirteen vertex types. Programs are the project's own
// token blobs, created on the device after every device creation and released
// with its resources; an entry without a program stays empty.
#pragma once

#include "platform/d3d9/D3D9Interfaces.h"

#include "core/Base/CoreTypes.h"

enum
{
	PIXELTABLE_A = 102,
	PIXELTABLE_B = 48,
	PIXELTABLE_C = 25,
	VERTEXTABLE_ARows = 96,
	VERTEXTABLE_BRows = 17,
	VERTEXTABLE_CRows = 20,
	VERTEX_TYPES = 13,
};

class FD3DShaderFamily;

// The program sets: the source text of entry Index of a set, or none.
enum ED3DProgramSet
{
	PROGRAMS_VertexA, PROGRAMS_VertexB, PROGRAMS_VertexC, PROGRAMS_PixelA, PROGRAMS_PixelB, PROGRAMS_PixelC,
};
typedef const char* (*FD3DProgramSource)(ED3DProgramSet Set, INT Index);
// The index a source answers for the program of one vertex type of a row of
// table A, where that type does not share the row's program.
constexpr INT appD3DColumnProgramIndex(INT Row, INT Column) { return 1000 * (Column + 1) + Row; }
// The device's own programs.
const char* appD3DProgramSource(ED3DProgramSet Set, INT Index);

// Programs the device's own drawings use.
enum ED3DProgram
{
	// Rain sheets: row 49 in the canvas vertices' column, and the additive streak pixel programs.
	VSA_Rain = 49,
	PSA_Rain = 35,
	PSB_Rain = 27,
	// Ocean water: the colour and depth variants' vertex rows and pixel programs.
	VSA_Water = 91,
	VSA_WaterDepth = 92,
	PSA_WaterDepth = 66,
	PSA_Water = 68,
	PSB_Water = 48,
	// Light scattered in a shadow-casting light's beam: the static meshes' columns of row 84.
	VSA_Volumetric = 84,
	PSA_Volumetric = 67,
	PSB_Volumetric = 47,
	PSA_FlatColour = 42,
	// The flat colour into both targets: c0 the colour, c1 the second target's.
	PSB_FlatColour = 36,
	PSA_Textured = 46,
	PSB_Textured = 39,
	// One texture, no lighting: the plain pass.
	VSA_Textured = 35,
	PSA_CanvasTexture = 49,
	PSB_CanvasTexture = 42,
	VSA_Canvas = 12,
	VSA_FillDepth = 43,
	VSA_FogOverlay = 39,
	PSA_FogOverlay = 26,
	VSA_ScreenQuad = 50,
	// The viewport copied through a texture over the frame.
	VSA_TexturedViewport = 47,
	PSA_TexturedViewport = 25,
	// Depth: the depth-only and camera-depth programs, the shadow-buffer encoding.
	VSA_Depth = 93,
	VSA_ShadowBuffer = 85,
	PSA_DepthColour = 69,
	PSA_DepthColourAlphaTested = 70,
	// One texture, no lighting, skinned by up to four of the bone rows from c36 (three rows a bone).
	VSA_SkinnedTextured = 21,
	// The lit basic pass on shader model 3 (table C): static meshes (one stream and with
	// colours) lit per pixel, characters skinned and lit per vertex.
	VSC_StaticMeshLit = 13,
	VSC_StaticMeshColoredLit = 17,
	VSC_CharacterLit = 5,
	PSC_StaticMeshLit = 25,
	PSC_CharacterLit = 5,
	// Level geometry lit by its light map, the ambient and up to four point lights: table C row 1 and
	// pixel program 4 on shader model 3, table B row 1 and the level-geometry families on shader model 2.
	VSC_LevelGeometryLit = 1,
	VSB_LevelGeometryLit = 1,
	PSC_LevelGeometryLit = 4,
	// Shader level 1: the base texture lit by the light map (stage 1) and the ambient of c0, through table A's
	// textured row in level geometry's column.
	PSA_LevelGeometryLightMapped = 44,
	// The same light with the base texture (stage 0) multiplied in at twice its value in the same pass,
	// for a surface nothing else lights: c0 the diffuse, c1 half the ambient, c2 the base's colour.
	PSA_LevelGeometryLightMappedBase = 76,
	// The same on shader model 2 (table B), whose pixel programs are the families below.
	// The dynamic-lights pass lit by the primitive's lights (up to four in c20-c27, the
	// surface in c28 and c29), and its translucent pixel program.
	VSA_DynamicLights = 78,
	// The same on characters, whose column of that row takes this row's program.
	VSA_DynamicLightsCharacter = 29,
	PSA_LitTranslucent = 50,
	// The same in fog (rows 81 and 30), the pixel program going over to the fog colour; and the two
	// pixel programs on the second-target path.
	VSA_DynamicLightsFog = 81,
	VSA_DynamicLightsCharacterFog = 30,
	PSA_LitTranslucentFog = 77,
	PSB_LitTranslucent = 41,
	PSB_LitTranslucentFog = 18,
	// Lit by the primitive's flag as well (its vertex colours light it too), with its lights and
	// without (the vertex-coloured row of shader level 1 below), plain and fogged.
	VSA_DynamicLightsColoured = 79,
	VSA_DynamicLightsColouredFog = 82,
	VSA_VertexColouredFog = 83,
	// Shader level 1: one point light (position c20; colour and falloff in pixel c0) with the colour of pixel c1 added.
	VSA_OneLight = 56,
	PSA_OneLight = 56,
	// Shader level 1 on characters: up to four lights per vertex (c20-c28), pixel c1 added.
	VSA_CharacterLights = 14,
	PSA_CharacterLights = 15,
	// The environment pass on shader model 3, plain and through the normal map, on characters and the two static mesh formats.
	VSC_EnvironmentPlainCharacter = 6,
	VSC_EnvironmentNormalCharacter = 7,
	VSC_EnvironmentPlainStaticMesh = 14,
	VSC_EnvironmentNormalStaticMesh = 15,
	VSC_EnvironmentPlainStaticMeshColored = 18,
	VSC_EnvironmentNormalStaticMeshColored = 19,
	// The same rows on shader model 2 (table B), whose pixel programs are the environment families 13-16.
	VSB_EnvironmentPlainCharacter = 6,
	VSB_EnvironmentNormalCharacter = 7,
	VSB_EnvironmentPlainStaticMesh = 12,
	VSB_EnvironmentNormalStaticMesh = 13,
	VSB_EnvironmentPlainStaticMeshColored = 16,
	VSB_EnvironmentNormalStaticMeshColored = 17,
	PSC_EnvironmentPlain = 6,
	PSC_EnvironmentNormal = 7,
	// Shader level 1: the base texture multiplied in with the specular mask into the destination alpha
	// (4, 5: the mask's map weighed by its red), the mask alone (6, 7), the rows of the weighed forms,
	// and the environment pass, plain and through the normal map (static meshes and characters).
	PSA_BaseWithMask = 4,
	PSA_BaseWithWeighedMask = 5,
	PSA_Mask = 6,
	PSA_WeighedMask = 7,
	VSA_WeighedMask = 55,
	VSA_WeighedMaskCharacter = 13,
	VSA_EnvironmentPlain = 62,
	VSA_EnvironmentNormal = 63,
	VSA_EnvironmentPlainCharacter = 18,
	VSA_EnvironmentNormalCharacter = 19,
	// Shader level 1: glass's mask into the destination alpha, from its normal map.
	VSA_GlassMask = 74,
	VSA_GlassMaskAlternative = 65,
	PSA_GlassMask = 27,
	PSA_EnvironmentPlain = 21,
	PSA_EnvironmentNormal = 22,
	// Shader level 1: the highlights of the specular point lights, one light a draw on static meshes
	// (c20 its place, c21 its colour and falloff; pixel c1 the exponent), four a draw on characters.
	// The projected lights: the light's picture thrown on the surface (c20-c23 its projection, c24 its
	// place, c25 its colour, c27 its plane over its radius; pixel c1 added), and their highlights
	// (c20 place, c21 colour, c22-c25 projection).
	VSA_ProjectedLight = 59,
	PSA_ProjectedLight = 61,
	VSA_ProjectedLightCharacter = 15,
	PSA_ProjectedLightCharacter = 17,
	// The same on level geometry, whose normal comes from the surface's basis.
	VSA_ProjectedLightLevelGeometry = 4,
	PSA_ProjectedLightLevelGeometry = 12,
	VSA_ProjectedSpecular = 61,
	PSA_ProjectedSpecular = 63,
	VSA_ProjectedSpecularCharacter = 17,
	PSA_ProjectedSpecularCharacter = 19,
	// Shader level 1, the per-pixel form: the base texture lit in one pass by the ambient (the textured
	// row, c20), one light (c20, pixel c0; the ambient in c21) or two (c20-c21, pixel c0-c1; the ambient
	// in c22), or a character's lights per vertex (pixel c0 the ambient, c1 the mask).
	PSA_PerPixelAmbient = 55,
	VSA_PerPixelOneLight = 57,
	PSA_PerPixelOneLight = 58,
	VSA_PerPixelTwoLights = 58,
	PSA_PerPixelTwoLights = 60,
	PSA_PerPixelCharacter = 16,
	// The same for static meshes lit by their vertex colours too: the ambient alone (vertex c28 the
	// ambient term, c29 the diffuse over the colours), one light (c21 the ambient, c22 the diffuse) or
	// two (c22, c23).
	VSA_VertexColoured = 80,
	// The dynamic-lights pass's colour alone, at shader level 1 the vertex colours' light of the multi-pass form.
	PSA_VertexLight = 48,
	VSA_PerPixelOneLightColoured = 72,
	VSA_PerPixelTwoLightsColoured = 73,
	// The multi-pass form's first lighting pass of a static mesh through the same rows: the ambient and
	// one light (pixel c0) or two (c0-c1), times pixel c1 or c2; the base texture comes later.
	PSA_MultiPassOneLight = 57,
	PSA_MultiPassTwoLights = 59,
	// Level geometry per pixel: its light map (stage 3) and the ambient (pixel c0, the diffuse in c1), or
	// those and one light (c20, pixel c0; the ambient in c1).
	VSA_LevelGeometryLightMapped = 37,
	PSA_LevelGeometryPerPixel = 45,
	VSA_LevelGeometryOneLight = 2,
	PSA_LevelGeometryPerPixelOneLight = 9,
	// Level geometry's point lights in the multi-pass form, a pass each (the textured row's shape).
	PSA_LevelGeometryOneLight = 8,
	// Level geometry's multi-pass first pass for a player who asks for per-pixel lighting: the light map
	// (stage 3) times the diffuse, the half ambient and one light (its one-light row, pixel c0; c1 the ambient, c2
	// the diffuse) or two (c20-c21, pixel c0-c1; c2 the ambient, c3 the diffuse).
	VSA_LevelGeometryTwoLights = 3,
	PSA_LevelGeometryMultiPassOneLight = 10,
	PSA_LevelGeometryMultiPassTwoLights = 11,
	VSA_PointSpecular = 60,
	PSA_PointSpecular = 62,
	VSA_PointSpecularCharacter = 16,
	PSA_PointSpecularBatched = 18,
	VSB_StaticMeshLit = 11,
	VSB_StaticMeshColoredLit = 15,
	VSB_CharacterLit = 5,
	// Shadow receivers: the light's map looked up through its projection and the darkness of pixel c2,
	// from a hardware depth map (A 38; DF16 B 31), from the colour-encoded buffer (A 36); the
	// shadow-buffer forms that leave the term for the screen-space filter (B 30, 32, 33; C 16, 17, 18).
	PSA_ShadowReceiverHW = 38,
	PSA_ShadowReceiverColour = 36,
	PSB_ShadowReceiverDF16 = 31,
	PSB_ShadowBufferColour = 30,
	PSB_ShadowBufferDF16 = 32,
	PSB_ShadowBufferHW = 33,
	PSC_ShadowBufferColour = 16,
	PSC_ShadowBufferHW = 17,
	PSC_ShadowBufferDF16 = 18,
	// The receivers' vertex rows by vertex format (level geometry, static mesh, skin): through the
	// hardware map, the colour buffer, and the shadow-buffer forms of tables B and C.
	VSA_ReceiverHWLevelGeometry = 11,
	VSA_ReceiverHWStaticMesh = 68,
	VSA_ReceiverHWSkin = 26,
	VSA_ReceiverColourLevelGeometry = 10,
	VSA_ReceiverColourStaticMesh = 67,
	VSA_ReceiverColourSkin = 25,
	VSB_ReceiverLevelGeometry = 4,
	VSB_ReceiverStaticMesh = 14,
	VSB_ReceiverSkin = 8,
	VSC_ReceiverLevelGeometry = 4,
	VSC_ReceiverStaticMesh = 16,
	VSC_ReceiverSkin = 8,
	// The projected-texture pass: two textures thrown over the surface through c12-c15.
	VSA_ProjectedTexture = 90,
	// The projector pass: the receiver drawn again under a projection (c20-c23 its columns over the
	// object, c24-c25 the second texture's; pixel c0 the tint, c1.x the second texture on).
	VSA_Projector = 89,
	PSA_Projector = 78,
	PSB_Projector = 20,
	// Families of table B: each replaces the (empty) entry of its index on shader levels 2 and 3.
	FAMILY_BSPBasic = 3,
	FAMILY_BSPBasicHDR = 4,
	FAMILY_CharacterBasic = 5,
	FAMILY_CharacterBasicHDR = 6,
	FAMILY_StaticMeshBasic = 7,
	FAMILY_StaticMeshBasicHDR = 8,
	FAMILY_Environment = 13,
	FAMILY_EnvironmentHDR = 14,
	FAMILY_EnvironmentNormal = 15,
	FAMILY_EnvironmentNormalHDR = 16,
	// Level geometry's vertices (28 bytes): position, texture coordinates in repeats, light-map coordinates.
	VTYPE_LevelGeometry = 0,
	// Skeletal mesh vertices (36 bytes): position, texture coordinates x 2048,
	// packed tangent, binormal and normal, four bone slots, four weights.
	VTYPE_Skin = 2,
	// Static mesh vertices: position, texture coordinates (16-bit, 2048 a repeat), three packed
	// tangent-space vectors (28 bytes); the second kind adds a colour per vertex in stream 1.
	VTYPE_StaticMesh = 1,
	VTYPE_StaticMeshColored = 3,
	VTYPE_Quad = 5,
	// Ocean patch vertices: two signed 16-bit grid coordinates (4 bytes).
	VTYPE_OceanPatch = 6,
	// Canvas vertices: position, colour, texture coordinates (24 bytes).
	VTYPE_Canvas = 9,
	// Sprite particles: position, colour, texture coordinates (16-bit, 2048 a repeat), 20 bytes; the
	// tangent kind adds three packed vectors (32 bytes).
	VTYPE_SpriteTangent = 7,
	VTYPE_Sprite = 8,
	// Particles: world vertices, their colour times c22 and faded by the fog (c24-c26), one texture (the
	// canvas's pixel programs), or a modulating texture, two sub-images blended, or lit by one light.
	VSA_Particle = 52,
	VSA_ParticleLit = 53,
	PSA_Particle = 49,
	PSB_Particle = 42,
	PSA_ParticleModulate = 98,
	PSA_ParticleSubImage = 99,
	PSA_ParticleLit = 100,
	PSA_ParticleLitSubImage = 101,
	PSB_ParticleModulate = 43,
	PSB_ParticleLit = 44,
	PSB_ParticleLitSubImage = 45,
	PSB_ParticleSubImage = 46,
	// Decals: the surface drawn again, modulated by two or four decal volumes (the frame doubled times the
	// product, 0.5 neutral), c33-c35 the fog that fades them to neutral.
	VSA_Decal = 94,
	PSA_DecalFour = 71,
	PSA_DecalTwo = 72,
	PSB_DecalFour = 10,
	PSB_DecalTwo = 9,
	// Interface quads: the quad buffer's codes placed by the quad list from c24, three registers a quad.
	VSA_Gui = 40,
	// Callbacks drawn without a material: in the colour c20 alone, or with one texture through c12-c13
	// tinted by c20; screen-space tiles placed from c67, two registers a tile.
	VSA_ColourOnly = 34,
	VSA_TexturedCallback = 36,
	VSA_ScreenLines = 51,
	PSA_ColourOnly = 102,
	// Glow, heat and remote-view surfaces: their vertex rows, then their pixel programs in a block of their own.
	VSA_GlowVolume = 66,
	VSA_GlowVolumeFlagged = 75,
	VSA_ThermalLevel = 76,
	VSA_ThermalWarmMesh = 69,
	VSA_ThermalWarmSkin = 28,
	VSA_ThermalColdSkin = 27,
	VSA_ThermalSprite = 54,
	VSA_HeatSpot = 41,
	VSA_HeatSpotSkin = 24,
	VSA_Rvd = 9,
	VSA_RvdMesh = 64,
	VSA_RvdSkin = 20,
	PSA_GlowTextured = 90,
	PSA_GlowPlain = 91,
	PSA_GlowVolume = 92,
	PSA_HeatSpot = 93,
	PSA_ThermalSpriteAdditive = 94,
	PSA_ThermalSprite = 95,
	PSA_ThermalSurface = 96,
	PSA_Rvd = 97,
	PSB_GlowVolume = 19,
	PSB_GlowTextured = 37,
	PSB_GlowPlain = 40,
	PSB_Rvd = 12,
};

class FD3DPrograms
{
public:
	// Creates the vertex tables (B above level 1, C above level 3) with each
	// row's program in all thirteen columns and then the columns some vertex
	// types take from another row, the declarations, and the pixel tables
	// the shader level allows (B from 2, C from 4).
	void Create(d3d9::IDirect3DDevice9* Device, INT MaxShaderLevel, FD3DProgramSource Source = &appD3DProgramSource);
	// The shader families of table B that do not exist yet; UsePS2x makes their programs ps_2_x.
	void CreateShaderFamilies(UBOOL UsePS2x);
	// Each program once, however many entries share it, and every family with the programs it made.
	void Release();

	d3d9::IDirect3DVertexShader9* VertexA(INT Row, INT Column) const;
	d3d9::IDirect3DVertexShader9* VertexB(INT Row, INT Column) const;
	d3d9::IDirect3DVertexShader9* VertexC(INT Row, INT Column) const;
	d3d9::IDirect3DPixelShader9* PixelA(INT Index) const;
	d3d9::IDirect3DPixelShader9* PixelB(INT Index) const;
	d3d9::IDirect3DPixelShader9* PixelC(INT Index) const;
	d3d9::IDirect3DVertexDeclaration9* Declaration(INT VertexType) const;
	FD3DShaderFamily* Family(INT Index) const;

private:
	d3d9::IDirect3DPixelShader9* PixelShadersA[PIXELTABLE_A + 1] = {};
	d3d9::IDirect3DPixelShader9* PixelShadersB[PIXELTABLE_B + 1] = {};
	d3d9::IDirect3DPixelShader9* PixelShadersC[PIXELTABLE_C + 1] = {};
	d3d9::IDirect3DVertexShader9* VertexShadersA[VERTEXTABLE_ARows + 1][VERTEX_TYPES] = {};
	d3d9::IDirect3DVertexShader9* VertexShadersB[VERTEXTABLE_BRows + 1][VERTEX_TYPES] = {};
	d3d9::IDirect3DVertexShader9* VertexShadersC[VERTEXTABLE_CRows + 1][VERTEX_TYPES] = {};
	d3d9::IDirect3DVertexDeclaration9* Declarations[VERTEX_TYPES] = {};
	FD3DShaderFamily* ShaderFamilies[PIXELTABLE_B + 1] = {};
};
