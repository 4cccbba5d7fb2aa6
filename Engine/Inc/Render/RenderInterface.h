// The drawing interface a render device hands out for a frame. The base holds
// the render state block and a default for every operation a device need not
// implement: the game's shader-material passes draw nothing here, so an
// interface that leaves them to the base draws only the geometry that reaches
// its core operations. The operations stand in the device's slot order.
#pragma once

#include "core/Math/Matrix.h"
#include "core/Math/Color.h"

class UMaterial;
class UObject;
class UTexture;
struct FAuxRenderTarget;
struct FDeviceBaseTexture;
struct FDeviceVertexStream;
struct FDeviceIndexBuffer;
struct FMaterialPassCallback;
struct FShadowSettings;
struct FShadowReceiver;
struct FScreenLine;
struct FRainDecal;
class FRainDecalOwner;
class UProjectorRenderInfo;

enum ETransformKind
{
	TT_World = 0,
	TT_View = 1,
	TT_Projection = 2,
	// The auxiliary transform: the canvas's screen matrix, and the passes' own.
	TT_Screen = 3,
};

// Engine primitive types of the draw operations.
enum EPrimitiveKind
{
	PT_TriangleList = 0,
	PT_TriangleStrip = 1,
	PT_TriangleFan = 2,
	PT_PointList = 3,
	PT_LineList = 4,
};

// The per-actor fade a drawn actor leaves in the interface for the time of its drawing.
struct FActorFade
{
	INT FadeParamA = 0;
	INT FadeParamB = 0;
	FLOAT FadeValue = 0.f;
	FLOAT FadeScaled = 0.f;
	FLOAT FadeLimit = 0.f;
	bool operator==(const FActorFade& O) const
	{
		return FadeParamA == O.FadeParamA && FadeParamB == O.FadeParamB && FadeValue == O.FadeValue && FadeScaled == O.FadeScaled
			&& FadeLimit == O.FadeLimit;
	}
};

// What an electro-chromatic pane tells the renderer while its mesh draws: which
// way it is switching and how far it has still to go (0..1).
struct FGlassBlendParams
{
	INT Opaque = 0;
	INT Translucent = 0;
	FLOAT Blend = 0.f;
	FLOAT Extra[2] = {0.f, 0.f};
};

class FRenderInterface
{
public:
	// --- State block ----------------------------------------------------------
	// The camera position of view-dependent effects (the sky node points it at
	// the sky zone's actor); none: the viewport actor's location.
	FVector* ViewLocation = nullptr;
	INT StateWord0 = 1;
	FMatrix StateMatrix0;
	INT StateWord1 = 1;
	// 1: the depth pre-pass, 11: the glow pass.
	INT PassMode = 0;
	// 0 normal shading; 1 and 2 exclusive passes (2 the shadow-map views).
	INT RenderMode = 0;
	FMatrix ShadowViewProjection;
	FMatrix ShadowTextureProjection;
	FMatrix ShadowMapProjection;
	const FShadowSettings* ShadowSettings = nullptr;
	FLOAT DepthPlaneValues[4] = {0.0f, 0.0f, 0.0f, 0.0f};
	// 1 / the largest axis length of the world-to-screen rows of the last world transform.
	FLOAT MaxScaleInverse = 0.0f;
	// Mirrored views swap the cull windings and keep the stencil configuration.
	BYTE MirrorFlag = 0;
	// The primitive a mirror's reflection is drawn for (a callback's Reserved value): it does not draw
	// itself into its own reflection. None (-1) outside reflections.
	INT MirrorOwner = -1;
	// Vision channels 0-2 and the blend between them.
	INT VisionChannelA = 0;
	INT VisionChannelB = 0;
	FLOAT VisionBlend = 0.0f;
	// The ramp over which rain darkens the lit materials, and the world-space way it falls.
	FLOAT RainRampStart = 0.0f, RainRampEnd = 0.0f;
	FVector RainDirection = FVector(0.0f, 0.0f, -1.0f);
	// The blend pass the scene draws: 1 opaque, 2 translucent.
	INT DrawPass = 1;
	// The scene's glow level (0-255), which the additive glow surfaces add to.
	INT GlowLevel = 0;
	// What the scene's brightness scales the added particles by.
	FLOAT SceneBrightness = 1.0f;
	FActorFade SavedActorFade;
	FActorFade ActorFade;
	FGlassBlendParams GlassBlendParams;
	FGlassBlendParams SavedGlassBlendParams;

	FRenderInterface() = default;
	FRenderInterface(const FRenderInterface& Other) = default;
	FRenderInterface& operator=(const FRenderInterface& Other) = default;
	virtual ~FRenderInterface() = default;

	// --- Targets, viewport, clears, culling, transforms, geometry ---------------
	virtual void PushState() = 0;
	virtual void PopState() = 0;
	virtual void SetRenderTarget(FAuxRenderTarget* Target) = 0;
	virtual void SetViewport(INT X, INT Y, INT Width, INT Height) = 0;
	virtual void GetViewport(INT& X, INT& Y, INT& Width, INT& Height) = 0;
	virtual void Clear(UBOOL UseColor, FColor Color, UBOOL UseDepth, FLOAT Depth, UBOOL UseStencil, DWORD Stencil) = 0;
	virtual void FillDepth(FLOAT Depth, UBOOL KeepStencil) = 0;
	// 0 when the scope opened.
	virtual INT PushHit(const BYTE* Data, INT Size) = 0;
	virtual void PopHit(INT Size, UBOOL Force, UBOOL Skip) = 0;
	virtual UBOOL GetShadowDepthInfo(FLOAT& DepthScale) = 0;
	// 0 clockwise, 1 counter-clockwise, anything else no culling.
	virtual void SetCullMode(INT Mode) = 0;
	virtual void SetFogState(UBOOL Enabled, FLOAT Start, FLOAT End, BYTE Amount, FColor Color, BYTE Extra) = 0;
	virtual void GetFogState(UBOOL& Enabled, FLOAT& Start, FLOAT& End, BYTE& Amount, FColor& Color, BYTE& Extra) = 0;
	virtual void SetTransform(INT Kind, const FMatrix& Matrix, FLOAT LocalW, FLOAT FacingSign) = 0;
	virtual void SetVertexStreams(FDeviceVertexStream** Streams, INT Count, FDeviceIndexBuffer* Indices, INT BaseVertexIndex) = 0;
	// Copies the stream (and the indices) into the shared dynamic buffers: the
	// first index when Indices is given, else the first vertex.
	virtual INT SetDynamicStream(FDeviceVertexStream* Stream, FDeviceIndexBuffer* Indices, UBOOL DynamicIndices) = 0;
	virtual void DrawPrimitive(INT Type, INT FirstVertex, INT PrimitiveCount) = 0;
	virtual void DrawIndexedPrimitive(INT Type, INT FirstIndex, INT PrimitiveCount, INT MinIndex, INT MaxIndex) = 0;
	virtual void SetCullMirror(UBOOL Mirror) = 0;
	virtual void SetStencilMode(INT Mode) = 0;

	// --- The game's shader-material passes: nothing by default ----------------
	virtual void RenderSTMBasicMaterial(UMaterial* Material, FMaterialPassCallback* Callback) { (void)Material; (void)Callback; }
	virtual void RenderCHRBasicMaterial(UMaterial* Material, FMaterialPassCallback* Callback) { (void)Material; (void)Callback; }
	virtual void RenderBSPBasicMaterial(UMaterial* Material, FMaterialPassCallback* Callback) { (void)Material; (void)Callback; }
	virtual void RenderAllUnlitMaterial(UMaterial* Material, FMaterialPassCallback* Callback) { (void)Material; (void)Callback; }
	virtual void RenderWaterMaterial(UMaterial* Material, FMaterialPassCallback* Callback) { (void)Material; (void)Callback; }
	virtual void RenderVolumetricMaterial(UMaterial* Material, FMaterialPassCallback* Callback) { (void)Material; (void)Callback; }
	virtual void RenderUnlitMaterial(UMaterial* Material, FMaterialPassCallback* Callback) { (void)Material; (void)Callback; }
	virtual void RenderThermalVisionMaterial(UMaterial* Material, FMaterialPassCallback* Callback) { (void)Material; (void)Callback; }
	virtual void RenderStateMaterial(UMaterial* Material, FMaterialPassCallback* Callback) { (void)Material; (void)Callback; }
	virtual void RenderSkinMaterial(UMaterial* Material, FMaterialPassCallback* Callback) { (void)Material; (void)Callback; }
	virtual void RenderReflectionMaterial(UMaterial* Material, FMaterialPassCallback* Callback) { (void)Material; (void)Callback; }
	virtual void RenderRainMaterial(UMaterial* Material, FMaterialPassCallback* Callback) { (void)Material; (void)Callback; }
	virtual void RenderParticleMaterial(UMaterial* Material, FMaterialPassCallback* Callback) { (void)Material; (void)Callback; }
	virtual void RenderGuiMaterial(UMaterial* Material, FMaterialPassCallback* Callback) { (void)Material; (void)Callback; }
	virtual void RenderGlowMaterial(UMaterial* Material, FMaterialPassCallback* Callback) { (void)Material; (void)Callback; }
	virtual void RenderGlassMaterial(UMaterial* Material, FMaterialPassCallback* Callback) { (void)Material; (void)Callback; }
	virtual void RenderRvdMaterial(UMaterial* Material, FMaterialPassCallback* Callback) { (void)Material; (void)Callback; }
	virtual void RenderDecalMaterial(UMaterial* Material, FMaterialPassCallback* Callback) { (void)Material; (void)Callback; }
	virtual void RenderDepthMaterial(UMaterial* Material, FMaterialPassCallback* Callback) { (void)Material; (void)Callback; }
	virtual void RenderCombineMaterial(UMaterial* Material, FMaterialPassCallback* Callback) { (void)Material; (void)Callback; }
	virtual void RenderCanvasMaterial(UMaterial* Material, FMaterialPassCallback* Callback) { (void)Material; (void)Callback; }
	virtual void RenderBasicMaterial(UMaterial* Material, FMaterialPassCallback* Callback) { (void)Material; (void)Callback; }

	// Secondary passes: true when the pass handled the primitive.
	virtual UBOOL SecondaryPassA(UMaterial* Material, FMaterialPassCallback* Callback) = 0;
	virtual UBOOL SecondaryPassB(UMaterial* Material, FMaterialPassCallback* Callback) = 0;
	virtual UBOOL SecondaryPassC(UMaterial* Material, FMaterialPassCallback* Callback) = 0;
	virtual UBOOL SecondaryPassD(UMaterial* Material, FMaterialPassCallback* Callback) = 0;
	virtual UBOOL RenderVisionOverlayPass(UMaterial* Material, FMaterialPassCallback* Callback) = 0;
	virtual void RenderProjectedTexturePass(UMaterial* Material, FMaterialPassCallback* Callback) { (void)Material; (void)Callback; }
	// Draws the callback with the view-blend material the holder keeps; the
	// base draws nothing until that material class exists.
	virtual void DrawOverrideMaterial(FMaterialPassCallback* Callback, UTexture* Texture, UObject* Holder, FLOAT Value, UBOOL Blend, FLOAT Ratio)
	{ (void)Callback; (void)Texture; (void)Holder; (void)Value; (void)Blend; (void)Ratio; }

	// --- Callback draws -----------------------------------------------------------
	virtual void DrawCallbackFlatColor(FMaterialPassCallback* Callback, FColor Color) { (void)Callback; (void)Color; }
	// The pass of a material without a pass of its own: its bitmap, or the default texture.
	virtual void RenderBasicMaterialPass(FMaterialPassCallback* Callback, UMaterial* Material) { (void)Callback; (void)Material; }
	virtual void DrawCallbackWireframe(FMaterialPassCallback* Callback, FColor Color) { (void)Callback; (void)Color; }
	virtual void UnusedSlot53(INT Value) { (void)Value; }
	virtual void DrawCallbackOverdraw(FMaterialPassCallback* Callback) { (void)Callback; }
	virtual void DrawCallbackColorOnly(FMaterialPassCallback* Callback, UBOOL KeepDepthTest) { (void)Callback; (void)KeepDepthTest; }
	virtual void DrawCallbackTextured(FMaterialPassCallback* Callback, UTexture* Texture, UBOOL AlphaTest, INT AlphaRef)
	{ (void)Callback; (void)Texture; (void)AlphaTest; (void)AlphaRef; }
	// Count 3 x 4 matrices, three constant registers each.
	virtual void SetBoneMatrices(const FLOAT* Data, INT Count) = 0;
	virtual INT GetVisionValue(UMaterial* Material) { (void)Material; return 0; }

	// --- Stored state -------------------------------------------------------------
	virtual void SetRenderMode(INT Mode) { RenderMode = Mode; }
	virtual void SetShadowViewProjection(const FMatrix& M) { ShadowViewProjection = M; }
	virtual void SetShadowMapProjection(const FMatrix& M) { ShadowMapProjection = M; }
	virtual void SetShadowTextureProjection(const FMatrix& M) { ShadowTextureProjection = M; }
	virtual void SetShadowSettings(const FShadowSettings* Settings) { ShadowSettings = Settings; }
	virtual void ResetDeviceStates() {}
	virtual void SetDepthPlaneValues(const FLOAT Values[4]) { for (INT i = 0; i < 4; ++i) DepthPlaneValues[i] = Values[i]; }
	virtual void SetMaxScaleInverse(FLOAT Value) { MaxScaleInverse = Value; }
	virtual void SetupShadowReceiverStates(const FShadowReceiver* Receiver) = 0;
	virtual void RestorePassStates() = 0;
	virtual void SetPassMode(INT Mode) { PassMode = Mode; }
	virtual void SetPointSize(FLOAT Size) = 0;
	// A value the device keeps for the scene's drawers: 1 in a frame whose player does not ask for
	// full lighting, where characters neither receive nor cast shadows.
	virtual void SetDeviceValue(DWORD Value) = 0;
	virtual DWORD GetDeviceValue() = 0;
	// One of the level's shared effect textures.
	virtual UTexture* GetEngineTexture(INT Index) = 0;

	// --- Screen passes ------------------------------------------------------------
	virtual void BeginShadowMap() {}
	virtual void SaveAndPrepareScene(INT Width, INT Height) { (void)Width; (void)Height; }
	virtual void SaveBackBufferRect(INT Width, INT Height) { (void)Width; (void)Height; }
	virtual void SaveBackBufferRectAllGPUs(INT Width, INT Height) { (void)Width; (void)Height; }
	virtual void RestoreBackBufferRect(INT Width, INT Height) { (void)Width; (void)Height; }
	virtual void ClearScenePass() {}
	// Binds the main target and its depth surface with a viewport of this size.
	virtual void SetSceneViewport(INT Width, INT Height) { (void)Width; (void)Height; }
	virtual void BeginSceneCapture() {}
	virtual void ApplyPostProcess(UBOOL Accumulate, UBOOL AlternateExposure) { (void)Accumulate; (void)AlternateExposure; }
	virtual void DrawScreenNoise(INT Width, INT Height) { (void)Width; (void)Height; }
	virtual void DrawDistortedGlow() {}
	virtual BYTE GetCallerByteE() { return 0; }
	virtual void SetCallerByteE(BYTE Value) { (void)Value; }
	virtual void AddFullGlow() {}
	virtual void DrawVisionComposite(INT Grid, FLOAT Amplitude) { (void)Grid; (void)Amplitude; }
	virtual void BlurShadowsFallback() = 0;
	virtual void FilterSoftShadows() = 0;
	virtual void DrawGameOverWaitScreen() = 0;
	virtual void FillGridBuffers() = 0;
	virtual void DrawWarpedScene(INT Grid, FLOAT Amplitude) = 0;
	virtual void DrawNoiseOverlay(UTexture* Texture, FColor Color) = 0;
	virtual void CaptureScreenShot(UBOOL UseCapture, FLOAT Amount, INT Extra) = 0;
	virtual void SetCallerByteD(BYTE Value) { (void)Value; }
	// Three 4-float rows.
	virtual void SetSurfaceBasis(const FLOAT* Rows) { (void)Rows; }
	virtual void SetCallerFlagA(INT Value) { (void)Value; }
	virtual void SetCallerFlagB(INT Value) { (void)Value; }
	virtual UBOOL CanUseShadowBuffer() = 0;
	virtual UBOOL CanUseSceneTexture() { return 0; }
	virtual INT GetCallerValueC() { return 0; }
	virtual void DrawScreenLines(const FScreenLine* Lines, INT Count, UTexture* Texture, INT BlendType) { (void)Lines; (void)Count; (void)Texture; (void)BlendType; }
	// Up to twenty live decals of the list that starts at FirstDecal, four to a draw.
	virtual void DrawRainDecals(FRainDecalOwner* Owner, FMaterialPassCallback* Callback, FRainDecal* FirstDecal, UMaterial* SurfaceMaterial)
	{ (void)Owner; (void)Callback; (void)FirstDecal; (void)SurfaceMaterial; }
	// The callback's geometry once more under a projector's projection: its picture where the projection
	// falls, blended into the frame by the projection's frame-blend mode.
	virtual void DrawProjector(UProjectorRenderInfo* Projector, FMaterialPassCallback* Callback) { (void)Projector; (void)Callback; }
	// Renders into the texture's surface without a depth surface.
	virtual void SetRenderTargetTexture(UTexture* Texture) = 0;
	virtual void BeginGlowTarget(UBOOL ClearFirst) { (void)ClearFirst; }
	virtual void DrawStencilMask(INT Width, INT Height) { (void)Width; (void)Height; }
	virtual void CompositeGlow(INT Width, INT Height) { (void)Width; (void)Height; }
	virtual void ApplyGlowDefault(INT Width, INT Height) { (void)Width; (void)Height; }
	virtual void FillColorQuad(UBOOL KeepStencil) { (void)KeepStencil; }
	// The interface quads the next interface material draws: Count quads of twelve floats (centre,
	// size in reference pixels, texture edges, colour), kept by the caller until then; none without.
	virtual void SetGuiQuads(const FLOAT* Quads, INT Count) { (void)Quads; (void)Count; }
	virtual void ApplyViewGlow() {}

	// --- Resources ------------------------------------------------------------------
	virtual void CacheTexture(FDeviceBaseTexture* Texture) { (void)Texture; }
	// The device's copy of the resource is dropped, so that its next use uploads it again.
	virtual void InvalidateCachedResource(QWORD CacheId) { (void)CacheId; }
	virtual void InvalidateCachedResourceTwin(QWORD CacheId) { (void)CacheId; }
	virtual INT UpdateCachedTexture(FDeviceBaseTexture* Texture, INT A, INT B) { (void)Texture; (void)A; (void)B; return 0; }
	virtual INT UnusedSlot116() { return 0; }
	virtual INT UnusedSlot117(INT Value) { (void)Value; return 0; }
	virtual void UnusedSlot118(INT Value) { (void)Value; }
	virtual INT GetShadowMapWidth() = 0;
	virtual INT GetShadowMapHeight() = 0;
	virtual void EnableSecondTarget() {}
	// Whether an interface material draws the quads of SetGuiQuads; one that cannot drops them.
	virtual UBOOL CanDrawGuiQuads() { return 0; }
};
