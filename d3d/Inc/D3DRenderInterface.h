// The render interface the device hands out between Lock and Unlock: the one
// drawing interface of a frame. It keeps the current render state (targets,
// viewport, transforms, fog) with a stack that callers push and pop, writes
// the transforms' constant registers, binds geometry and issues the draws
// through the device's lazy state cache, and draws the material passes it
// knows. Every state it holds a surface in owns one reference to it, on the
// stack as well as current, so a pop hands its references back.
#pragma once

#include "engine/Render/RenderInterface.h"

#include "core/Base/DynamicArray.h"

#include <vector>

namespace d3d9
{
	class IDirect3DSurface9;
	class IDirect3DBaseTexture9;
	class IDirect3DTexture9;
	class IDirect3DVertexShader9;
}
class ALevelInfo;
class UD3DRenderDevice;
class UViewport;
class FD3DTexture;

// An identity of its own: the device (and its state) may be made before the
// core's identity constant exists.
inline FMatrix appD3DIdentityMatrix()
{
	FMatrix M;
	for (INT i = 0; i < 4; ++i) M.M[i][i] = 1.0f;
	return M;
}

// The current render state; the stack holds copies of it.
struct FD3DRenderState
{
	d3d9::IDirect3DSurface9* ColorSurface = nullptr;
	d3d9::IDirect3DSurface9* DepthSurface = nullptr;
	INT ViewportX = 0, ViewportY = 0, ViewportWidth = 0, ViewportHeight = 0;
	FMatrix LocalToWorld = appD3DIdentityMatrix();
	FMatrix WorldToLocal = appD3DIdentityMatrix();
	FMatrix WorldToCamera = appD3DIdentityMatrix();
	FMatrix CameraToScreen = appD3DIdentityMatrix();
	FMatrix WorldToScreen = appD3DIdentityMatrix();
	UBOOL FogEnabled = 0;
	FLOAT FogStart = 0.0f, FogEnd = 0.0f;
	BYTE FogAmount = 255;
	FColor FogColor = FColor(0, 0, 0, 0);
	BYTE FogExtra = 255;
};

// The hit marker, in the low bytes of a pixel of the target's width.
enum { HIT_Marker = 0xFE0D, HIT_MaxRows = 8, HIT_ColorOffset = 8 };

// Stencil configurations, by mode.
enum { STENCIL_Modes = 11 };

// The glow chain's vertex-constant block from c69: placement (origin, scale), then a
// group of three tap rows per level 16, 32, 64, 128 and 256.
enum { GLOWBLOCK_Registers = 17 };
struct FD3DGlowBlock
{
	FLOAT Rows[GLOWBLOCK_Registers][4];
	FD3DGlowBlock() { Reset(); }
	void Reset();
};
struct FD3DDownsampleStep;
struct FSoftShadowSettings;

// What the luminance adaptation keeps between frames.
struct FD3DAdaptationState
{
	UBOOL Seen = 0;
	UBOOL Alternate = 0;
	INT Repeats = 0;
	UBOOL Stamped = 0;
	DOUBLE LastSeconds = 0.0;
	// The fraction of the last adaptation step, which the separable frame reuses between GPUs' turns.
	FLOAT Fraction = 0.0f;
	UBOOL HasFraction = 0;
	INT Countdown = 0;
	// The clock the adaptation follows (none: the processor's); tests step their own.
	DOUBLE (*Clock)() = nullptr;
};

class FD3DRenderInterface : public FRenderInterface
{
public:
	explicit FD3DRenderInterface(UD3DRenderDevice* InDevice);
	~FD3DRenderInterface() override;
	FD3DRenderInterface(const FD3DRenderInterface&) = delete;
	FD3DRenderInterface& operator=(const FD3DRenderInterface&) = delete;

	// Lock and Unlock: the frame on the device's current targets.
	void BeginFrame(UViewport* InViewport, BYTE* InHitOutput, INT* InHitOutputSize);
	void EndFrame();
	UBOOL InFrame() const { return Viewport != nullptr; }
	// Gives every surface reference back before the device that made them goes.
	void ReleaseSurfaces();

	UD3DRenderDevice* Device;
	UViewport* Viewport = nullptr;
	TArray<FD3DRenderState> StateStack;
	FD3DRenderState CurrentState;
	TArray<BYTE> HitStack;
	BYTE* HitOutput = nullptr;
	INT* HitOutputSize = nullptr;
	INT HitBytesWritten = 0;
	// The picking rectangle of the frame's viewport (at most HIT_MaxRows rows), set by whoever locks for picking.
	INT HitX = 0, HitY = 0, HitWidth = 0, HitHeight = 0;
	// Per open hit scope, the pixels its push covered (x * HIT_MaxRows + y); empty when the push could not lock.
	std::vector<std::vector<DWORD>> HitSavedPixels;
	INT CallerFlagA = 0, CallerFlagB = 0, CallerValueC = 0;
	INT StencilMode = 0;
	BYTE CallerByteD = 0, CallerByteE = 0;
	INT StencilWriteValue = 1;
	// The interface quads of SetGuiQuads.
	const FLOAT* GuiQuads = nullptr;
	INT GuiQuadCount = 0;
	FLOAT FacingSign = 1.0f;
	FLOAT CachedFacingConstant[2] = {0.0f, 0.0f};
	UBOOL SecondTargetEnabled = 0;
	DWORD DeviceValue = 0;

	// --- The interface ---------------------------------------------------------------
	void PushState() override;
	void PopState() override;
	void SetRenderTarget(FAuxRenderTarget* Target) override;
	void SetViewport(INT X, INT Y, INT Width, INT Height) override;
	void GetViewport(INT& X, INT& Y, INT& Width, INT& Height) override;
	void Clear(UBOOL UseColor, FColor Color, UBOOL UseDepth, FLOAT Depth, UBOOL UseStencil, DWORD Stencil) override;
	void FillDepth(FLOAT Depth, UBOOL KeepStencil) override;
	INT PushHit(const BYTE* Data, INT Size) override;
	void PopHit(INT Size, UBOOL Force, UBOOL Skip) override;
	UBOOL GetShadowDepthInfo(FLOAT& DepthScale) override;
	void SetCullMode(INT Mode) override;
	void SetFogState(UBOOL Enabled, FLOAT Start, FLOAT End, BYTE Amount, FColor Color, BYTE Extra) override;
	void GetFogState(UBOOL& Enabled, FLOAT& Start, FLOAT& End, BYTE& Amount, FColor& Color, BYTE& Extra) override;
	void SetTransform(INT Kind, const FMatrix& Matrix, FLOAT LocalW, FLOAT InFacingSign) override;
	void SetVertexStreams(FDeviceVertexStream** Streams, INT Count, FDeviceIndexBuffer* Indices, INT BaseVertexIndex) override;
	INT SetDynamicStream(FDeviceVertexStream* Stream, FDeviceIndexBuffer* Indices, UBOOL DynamicIndices) override;
	void DrawPrimitive(INT Type, INT FirstVertex, INT PrimitiveCount) override;
	void DrawIndexedPrimitive(INT Type, INT FirstIndex, INT PrimitiveCount, INT MinIndex, INT MaxIndex) override;
	void SetCullMirror(UBOOL Mirror) override;
	void SetStencilMode(INT Mode) override;

	void RenderSTMBasicMaterial(UMaterial* Material, FMaterialPassCallback* Callback) override { RenderBasicMaterialPass(Callback, nullptr); (void)Material; }
	void RenderCHRBasicMaterial(UMaterial* Material, FMaterialPassCallback* Callback) override { RenderBasicMaterialPass(Callback, nullptr); (void)Material; }
	void RenderBSPBasicMaterial(UMaterial* Material, FMaterialPassCallback* Callback) override { RenderBasicMaterialPass(Callback, nullptr); (void)Material; }
	void RenderCanvasMaterial(UMaterial* Material, FMaterialPassCallback* Callback) override;
	void RenderParticleMaterial(UMaterial* Material, FMaterialPassCallback* Callback) override;
	// One texture tinted by the material's colour, opaque, blended or added, then the fog overlay.
	void RenderUnlitMaterial(UMaterial* Material, FMaterialPassCallback* Callback) override;
	// The primitive again over the frame, darkened or brightened by the material's decal volumes.
	void RenderDecalMaterial(UMaterial* Material, FMaterialPassCallback* Callback) override;
	// The interface quads of the quad list in batches of 24 through the device's quad buffer; the callback is not drawn.
	void RenderGuiMaterial(UMaterial* Material, FMaterialPassCallback* Callback) override;
	void SetGuiQuads(const FLOAT* Quads, INT Count) override;
	UBOOL CanDrawGuiQuads() override { return 1; }
	// The sub-materials that take part in the pass at hand draw the callback in their stead.
	void RenderCombineMaterial(UMaterial* Material, FMaterialPassCallback* Callback) override;
	void RenderStateMaterial(UMaterial* Material, FMaterialPassCallback* Callback) override;
	// The callback in one colour: opaque or translucent, as wireframe, or adding one step per layer.
	void DrawCallbackFlatColor(FMaterialPassCallback* Callback, FColor Color) override;
	void DrawCallbackWireframe(FMaterialPassCallback* Callback, FColor Color) override;
	void DrawCallbackOverdraw(FMaterialPassCallback* Callback) override;
	// The callback in white, colour channels only, its depth test kept or not.
	void DrawCallbackColorOnly(FMaterialPassCallback* Callback, UBOOL KeepDepthTest) override;
	// The callback with one texture as it stands, unculled, optionally alpha-tested.
	void DrawCallbackTextured(FMaterialPassCallback* Callback, UTexture* Texture, UBOOL AlphaTest, INT AlphaRef) override;
	// Screen-space tiles in batches of 14 through the quad buffer, blended by BlendType (0-5).
	void DrawScreenLines(const FScreenLine* Lines, INT Count, UTexture* Texture, INT BlendType) override;
	void DrawRainDecals(FRainDecalOwner* Owner, FMaterialPassCallback* Callback, FRainDecal* FirstDecal, UMaterial* SurfaceMaterial) override;
	void DrawProjector(UProjectorRenderInfo* Projector, FMaterialPassCallback* Callback) override;
	// Black over the viewport, the depth untouched; the stencil kept or left unwritten.
	void FillColorQuad(UBOOL KeepStencil) override;
	// The lit pass of static meshes and characters at shader levels 2 and 4, of static meshes at
	// shader level 1; elsewhere the plain pass.
	void RenderBasicMaterial(UMaterial* Material, FMaterialPassCallback* Callback) override;
	// Glass: a translucent base layer lit by the primitive's dynamic lights; level geometry draws plain.
	void RenderGlassMaterial(UMaterial* Material, FMaterialPassCallback* Callback) override;
	void RenderRainMaterial(UMaterial* Material, FMaterialPassCallback* Callback) override;
	void RenderVolumetricMaterial(UMaterial* Material, FMaterialPassCallback* Callback) override;
	// Glow: added over the frame in the translucent phase and the glow pass, optionally shaped by a
	// volume thrown through the surface; a glow source draws solid in the opaque phase.
	void RenderGlowMaterial(UMaterial* Material, FMaterialPassCallback* Callback) override;
	// The thermal view's surface heat, or (pass mode 4) one added heat spot per listed heat source.
	void RenderThermalVisionMaterial(UMaterial* Material, FMaterialPassCallback* Callback) override;
	// Two scrolling layers of volume noise over the surface of an underlying material.
	void RenderRvdMaterial(UMaterial* Material, FMaterialPassCallback* Callback) override;
	void RenderWaterMaterial(UMaterial* Material, FMaterialPassCallback* Callback) override;
	// One texture, no lighting: the placeholder materials' pass and the fallback of primitives without a shader material.
	void RenderBasicMaterialPass(FMaterialPassCallback* Callback, UMaterial* Material) override;
	// The reflection material's depth: a plain depth pass.
	UBOOL SecondaryPassA(UMaterial* Material, FMaterialPassCallback* Callback) override;
	UBOOL SecondaryPassB(UMaterial* Material, FMaterialPassCallback* Callback) override { (void)Material; (void)Callback; return 0; }
	// A glow source's depth into the shadow map or the depth buffer.
	UBOOL SecondaryPassC(UMaterial* Material, FMaterialPassCallback* Callback) override;
	// Glass that casts shadows, into the shadow map while shadow depth renders.
	UBOOL SecondaryPassD(UMaterial* Material, FMaterialPassCallback* Callback) override;
	// The basic material's base texture alpha-tested at its vision value into depth or the shadow map.
	UBOOL RenderVisionOverlayPass(UMaterial* Material, FMaterialPassCallback* Callback) override;
	// The basic material's two detail textures thrown over the surface, in the stencil's mode 6.
	void RenderProjectedTexturePass(UMaterial* Material, FMaterialPassCallback* Callback) override;
	// A material's three vision bytes blended by the vision channels.
	INT GetVisionValue(UMaterial* Material) override;
	// The stand-in of shadow and depth views: the real material's depth, or the shadow receiver.
	void RenderDepthMaterial(UMaterial* Material, FMaterialPassCallback* Callback) override;
	// Mirrors: marked in the stencil (pass mode 9), drawn over their reflection with their lights (10),
	// else their base layer unless the reflection being drawn is their own.
	void RenderReflectionMaterial(UMaterial* Material, FMaterialPassCallback* Callback) override;
	void SetBoneMatrices(const FLOAT* Data, INT Count) override;
	// The shadow map's target, its viewport scaled by the shadow light's share, cleared.
	void BeginShadowMap() override;
	// The map and the receiver's own shadow texture bound, the receiver program chosen, blending set.
	void SetupShadowReceiverStates(const FShadowReceiver* Receiver) override;
	void RestorePassStates() override;
	void ResetDeviceStates() override;
	void SetPointSize(FLOAT Size) override;
	void SetDeviceValue(DWORD Value) override { DeviceValue = Value; }
	DWORD GetDeviceValue() override { return DeviceValue; }
	UTexture* GetEngineTexture(INT Index) override;
	BYTE GetCallerByteE() override { return CallerByteE; }
	void SetCallerByteE(BYTE Value) override { CallerByteE = Value; }
	void BlurShadowsFallback() override;
	void FilterSoftShadows() override;
	void DrawGameOverWaitScreen() override {}
	void FillGridBuffers() override;
	void DrawWarpedScene(INT Grid, FLOAT Amplitude) override;
	// The view copied into the scene copy and drawn again through the device's grid Grid (0-2),
	// its texels moved by Amplitude, with the pixel program the caller chose.
	void DrawSceneThroughGrid(INT Grid, FLOAT Amplitude);
	// The rvd view's distortion: the view's glow levels weighed into the first blur level, drawn
	// over the view through the level's bump map, then the level's noise.
	void DrawDistortedGlow() override;
	// Source drawn over the view with its texels moved by Bump's signed red and green (scaled by
	// Scale, the bump coordinates turned by Angle and scaled by Rotation).
	void DrawBumpDistortion(d3d9::IDirect3DTexture9* Source, UTexture* Bump, FLOAT Scale, FLOAT Rotation, INT Angle, UBOOL ClampBump);
	void DrawNoiseOverlay(UTexture* Texture, FColor Color) override;
	// The vision view: the scene through grid Grid, its glow and the level's noise tinted by the
	// level's three vision colours.
	void DrawVisionComposite(INT Grid, FLOAT Amplitude) override;
	void CaptureScreenShot(UBOOL UseCapture, FLOAT Amount, INT Extra) override;
	void SetCallerByteD(BYTE Value) override { CallerByteD = Value; }
	void SetSurfaceBasis(const FLOAT* Rows) override;
	void SetCallerFlagA(INT Value) override { CallerFlagA = Value; }
	void SetCallerFlagB(INT Value) override { CallerFlagB = Value; }
	UBOOL CanUseShadowBuffer() override;
	UBOOL CanUseSceneTexture() override;
	INT GetCallerValueC() override { return CallerValueC; }
	void SetRenderTargetTexture(UTexture* Texture) override;
	void CacheTexture(FDeviceBaseTexture* Texture) override { CacheD3DTexture(Texture); }
	void InvalidateCachedResource(QWORD CacheId) override;
	void InvalidateCachedResourceTwin(QWORD CacheId) override { InvalidateCachedResource(CacheId); }
	INT UpdateCachedTexture(FDeviceBaseTexture* Texture, INT A, INT B) override;
	INT GetShadowMapWidth() override;
	INT GetShadowMapHeight() override;

	// --- Screen passes ------------------------------------------------------------------
	void SaveAndPrepareScene(INT Width, INT Height) override;
	void SaveBackBufferRect(INT Width, INT Height) override;
	void SaveBackBufferRectAllGPUs(INT Width, INT Height) override;
	void RestoreBackBufferRect(INT Width, INT Height) override;
	void ClearScenePass() override;
	// Binds the device's main target (the scene target while the scene is captured) with its depth.
	void SetSceneViewport(INT Width, INT Height) override;
	// Redirects the device's back buffer and depth to the scene targets until the frame's own
	// back buffer returns (UD3DRenderDevice::EndSceneCapture).
	void BeginSceneCapture() override;
	void EnableSecondTarget() override;
	void DrawScreenNoise(INT Width, INT Height) override;
	void AddFullGlow() override;
	void BeginGlowTarget(UBOOL ClearFirst) override;
	void DrawStencilMask(INT Width, INT Height) override;
	void CompositeGlow(INT Width, INT Height) override;
	void ApplyGlowDefault(INT Width, INT Height) override;
	void ApplyViewGlow() override;
	// The five operations the device adds to the interface.
	void DrawSceneCopyEffect(INT Shader, const FLOAT Constant[4], INT Width, INT Height);
	// Flags: levels 16, 32, 64, 128, 256.
	void ApplyGlow(d3d9::IDirect3DTexture9* Source, INT Width, INT Height, const INT Flags[5], INT Unused, UBOOL Restore);
	// Options[1] picks the glow-only form; the scene form reads the four constants after the first.
	void CompositeGlowToTarget(d3d9::IDirect3DSurface9* Target, INT Width, INT Height, const INT Options[2], const FLOAT* Constants, INT Shader,
		UBOOL Additive, UBOOL AlphaOnly);
	void GlowIntoSceneCopy(INT Width, INT Height);
	void DrawTextureToTarget(d3d9::IDirect3DBaseTexture9* Texture, d3d9::IDirect3DSurface9* Target, INT Width, INT Height);

	// The quad utilities the screen passes are made of.
	void DrawQuadWithTextures(d3d9::IDirect3DBaseTexture9* T0, d3d9::IDirect3DBaseTexture9* T1, d3d9::IDirect3DBaseTexture9* T2,
		d3d9::IDirect3DBaseTexture9* T3, const FLOAT Rows[16]);
	void CompositeGlowLevels();
	// Without either keep flag the first step is skipped (its target was filled by the caller).
	void DownsampleChain(UBOOL KeepFirst, UBOOL KeepFirst2, const FD3DDownsampleStep* Steps, INT StepCount, INT FirstShader, INT NextShader,
		const FLOAT* Constants, INT ConstantCount, UBOOL AddSmallLevels);
	void DownsampleRect(INT SourceX, INT SourceY, INT SourceWidth, INT SourceHeight, INT TargetWidth, INT TargetHeight,
		d3d9::IDirect3DTexture9* SourceTexture, d3d9::IDirect3DSurface9* TargetSurface);
	void DownsampleRectScaled(INT SourceX, INT SourceY, INT SourceWidth, INT SourceHeight, INT TargetWidth, INT TargetHeight,
		d3d9::IDirect3DTexture9* SourceTexture, d3d9::IDirect3DSurface9* TargetSurface);
	void BlurGlowLevel(INT Size, d3d9::IDirect3DTexture9* SourceTexture);
	void BlurGlowLevelSM3(INT Size, d3d9::IDirect3DTexture9* SourceTexture);
	// The glow chain of a view rectangle (a zero one keeps the 256 level as it is).
	void BuildGlowChain(INT X, INT Y, INT Width, INT Height, INT FirstShader, INT NextShader, const FLOAT* Constants, INT ConstantCount, UBOOL AddSmallLevels);
	FD3DGlowBlock GlowBlock;
	// The HDR frame: bloom, luminance adaptation and tone mapping into the back buffer.
	void ApplyPostProcess(UBOOL Accumulate, UBOOL AlternateExposure) override;
	// A 1 x 1 target filled with Value.
	void ResetAdaptation(d3d9::IDirect3DSurface9* Target, const FLOAT Value[4]);
	FD3DAdaptationState Adaptation;

	// --- Used by the passes -----------------------------------------------------------
	// Whether the lit basic pass has programs for this callback's vertex format at the device's level.
	UBOOL CanDrawLitBasicMaterial(const FMaterialPassCallback* Callback) const;
	FD3DTexture* CacheD3DTexture(FDeviceBaseTexture* Texture);
	// The device texture of an engine texture, through its cached member when that is current.
	FD3DTexture* GetMaterialTexture(UTexture* Texture);
	// Whether Texture's high-resolution substitute is drawn in its place now.
	UBOOL UsesHighResTexture(UTexture* Texture) const;
	// c5 = (sign, ValueA, ValueB, 0); a two-sided callback is drawn once per side.
	void DrawCallbackFacing(FMaterialPassCallback* Callback, FLOAT ValueA, FLOAT ValueB);
	UBOOL IsSecondTargetActive() const;
	// Binds a colour and a depth surface, with the second target where it applies.
	void BindSurfaces(d3d9::IDirect3DSurface9* Color, d3d9::IDirect3DSurface9* Depth);
	// The camera position the constants use.
	FVector CameraPosition() const;

private:
	// Pieces of the screen passes.
	void SelectQuad(d3d9::IDirect3DVertexShader9* VertexShader);
	// Table 1, 2 or 3 (A, B with its family, C).
	void SelectPixelShader(INT Table, INT Index);
	// A pass's own target: the state's surfaces stay what the frame set.
	void BindPassTarget(d3d9::IDirect3DSurface9* Color, d3d9::IDirect3DSurface9* Depth, INT X, INT Y, INT Width, INT Height);
	void BindStages(d3d9::IDirect3DBaseTexture9* T0, d3d9::IDirect3DBaseTexture9* T1, d3d9::IDirect3DBaseTexture9* T2, d3d9::IDirect3DBaseTexture9* T3);
	void SetClampedSamplers(INT Count, UBOOL Clamp);
	void DrawQuad();
	void DownsampleRectWith(INT SourceX, INT SourceWidth, INT SourceHeight, INT TargetWidth, INT TargetHeight, d3d9::IDirect3DTexture9* SourceTexture,
		d3d9::IDirect3DSurface9* TargetSurface, UBOOL Scaled);
	FLOAT LevelDownsampleScale() const;
	void BeginBlur(d3d9::IDirect3DVertexShader9* VertexShader);
	// Stage 0 unbound, depth and stencil tests on, sampler 0 wrapping again.
	void EndSinglePass();
	void UploadGlowBlock(INT First, INT Count);
	void SetGlowLevel(INT Level);
	const ALevelInfo* ViewLevelInfo() const;
	void ViewRectangle(INT& X, INT& Y, INT& Width, INT& Height) const;
	void CopyViewToSceneCopy(INT Width, INT Height);
	// The soft-shadow filter's pieces: the level's settings, the taps and weights in c0-c5, and the
	// main target, view viewport and tests restored.
	FSoftShadowSettings LevelSoftShadowSettings() const;
	void SetSoftShadowTaps(const FSoftShadowSettings& Settings);
	void EndSoftShadowPass(INT Width, INT Height, INT Stages);
	void GlowComposite(const FLOAT Weights[4]);
	// The copy into the frame: texture x c0, into the first target alone while the second is bound.
	void SelectCopyShader();
	void PostProcessBasic(UBOOL Accumulate, UBOOL Alternate);
	// The chosen exposure set's parameters into E and the frame's common states; the bloom gain.
	FLOAT BeginHDRFrame(UBOOL Alternate, FLOAT* E);
	// The bloom levels 128 to 16 down-sampled from the 256 level with Shader.
	void BloomChain(INT Shader, UBOOL AddSmallLevels);
	// Stages unbound, depth and stencil tests and wrapping back, the view bound again, and the 32
	// bloom level kept in the small texture.
	void EndHDRFrame();
	// The separable frame, from the HDR scene target or (TwoTargets) from the two colour targets.
	void PostProcessSeparable(UBOOL Accumulate, UBOOL Alternate, UBOOL Changed, UBOOL TwoTargets);
	void PostProcessTwoTarget(UBOOL Accumulate, UBOOL Alternate, UBOOL Changed);
	// The luminance chain from the 16 glow level and the adaptation step; the step's fraction is
	// measured again only when Recompute is set.
	void AdaptLuminance(const FLOAT* ExposureParams, UBOOL Recompute);
	// The level's exposure set, or none.
	const FLOAT* ExposureSet(UBOOL Alternate) const;

	struct FHitLock;
	// Locks render target 0 over the hit rectangle; false when it cannot be locked.
	UBOOL LockHitTarget(FHitLock& Lock);
	void UnlockHitTarget(FHitLock& Lock);
	void AddStateReferences(const FD3DRenderState& State);
	void ReleaseStateSurfaces(FD3DRenderState& State);
};
