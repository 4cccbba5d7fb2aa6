// Render interfaces that wrap another one for special drawings: the lighting
// wrapper of the static-lighting pass and the cube-face wrapper of the
// cube-map sampler. A wrapper forwards the core operations to the wrapped
// interface, mirrors the state it forwards into its own block and leaves the
// rest to the base, which draws nothing: that is how these drawings leave out
// the shader-material passes they do not forward. A wrapper pushes the
// wrapped interface's state for its lifetime.
#pragma once

#include "engine/Render/RenderInterface.h"

// Passes render calls on to the interface held in Inner, with each derived class choosing which
// material passes get through. The base wrapper covers state, transforms, streams and raw draws;
// FLightingRenderInterface answers the secondary passes itself, while FCubeFaceRenderInterface
// forwards a wide set of passes as well. A virtual that no wrapper class in the chain overrides
// runs FRenderInterface's own version on the wrapper, so a new interface method needs a forward
// here before it can reach Inner. The getters forwarded here read from Inner too, which keeps them
// in step with the setters sent there.
class FWrappedRenderInterface : public FRenderInterface
{
public:
	// The forwards below dereference this without a check, so it must be non-null and must stay
	// alive for as long as the wrapper is used.
	FRenderInterface* Inner;

	// Explicit, so a plain interface pointer never turns into a wrapper by accident; both derived
	// classes inherit this constructor through their using declarations.
	explicit FWrappedRenderInterface(FRenderInterface* InInner);
	~FWrappedRenderInterface() override;
	// A copy would share Inner and its destructor would run a second time against the same pushed
	// state, so neither copying nor assignment is allowed.
	FWrappedRenderInterface(const FWrappedRenderInterface&) = delete;
	FWrappedRenderInterface& operator=(const FWrappedRenderInterface&) = delete;

	// Acts on the wrapped interface's own stack, the one the wrapper's lifetime push sits on.
	// Pushes made through the wrapper therefore have to be matched by pops before it is destroyed,
	// or the levels no longer pair up.
	void PushState() override { Inner->PushState(); }
	void PopState() override { Inner->PopState(); }
	void SetRenderTarget(FAuxRenderTarget* Target) override { Inner->SetRenderTarget(Target); }
	void SetViewport(INT X, INT Y, INT Width, INT Height) override { Inner->SetViewport(X, Y, Width, Height); }
	// Filled in by Inner through the references, so a viewport set on the wrapped interface
	// directly is seen here as well.
	void GetViewport(INT& X, INT& Y, INT& Width, INT& Height) override { Inner->GetViewport(X, Y, Width, Height); }
	void Clear(UBOOL UseColor, FColor Color, UBOOL UseDepth, FLOAT Depth, UBOOL UseStencil, DWORD Stencil) override
	{ Inner->Clear(UseColor, Color, UseDepth, Depth, UseStencil, Stencil); }
	void FillDepth(FLOAT Depth, UBOOL KeepStencil) override { Inner->FillDepth(Depth, KeepStencil); }
	// The result is Inner's own and goes back to the caller unchanged; the hit data is kept by no
	// member of the wrapper.
	INT PushHit(const BYTE* Data, INT Size) override { return Inner->PushHit(Data, Size); }
	void PopHit(INT Size, UBOOL Force, UBOOL Skip) override { Inner->PopHit(Size, Force, Skip); }
	UBOOL GetShadowDepthInfo(FLOAT& DepthScale) override { return Inner->GetShadowDepthInfo(DepthScale); }
	void SetCullMode(INT Mode) override { Inner->SetCullMode(Mode); }
	void SetFogState(UBOOL Enabled, FLOAT Start, FLOAT End, BYTE Amount, FColor Color, BYTE Extra) override
	{ Inner->SetFogState(Enabled, Start, End, Amount, Color, Extra); }
	void GetFogState(UBOOL& Enabled, FLOAT& Start, FLOAT& End, BYTE& Amount, FColor& Color, BYTE& Extra) override
	{ Inner->GetFogState(Enabled, Start, End, Amount, Color, Extra); }
	void SetTransform(INT Kind, const FMatrix& Matrix, FLOAT LocalW, FLOAT FacingSign) override { Inner->SetTransform(Kind, Matrix, LocalW, FacingSign); }
	void SetVertexStreams(FDeviceVertexStream** Streams, INT Count, FDeviceIndexBuffer* Indices, INT BaseVertexIndex) override
	{ Inner->SetVertexStreams(Streams, Count, Indices, BaseVertexIndex); }
	// The returned number comes from Inner, where the stream was actually set, so it fits the
	// draws forwarded below.
	INT SetDynamicStream(FDeviceVertexStream* Stream, FDeviceIndexBuffer* Indices, UBOOL DynamicIndices) override
	{ return Inner->SetDynamicStream(Stream, Indices, DynamicIndices); }
	// Draws with whatever streams, transform and cull mode Inner holds at this moment, so those
	// must have been set first, through the wrapper or on Inner itself.
	void DrawPrimitive(INT Type, INT FirstVertex, INT PrimitiveCount) override { Inner->DrawPrimitive(Type, FirstVertex, PrimitiveCount); }
	void DrawIndexedPrimitive(INT Type, INT FirstIndex, INT PrimitiveCount, INT MinIndex, INT MaxIndex) override
	{ Inner->DrawIndexedPrimitive(Type, FirstIndex, PrimitiveCount, MinIndex, MaxIndex); }
	void SetCullMirror(UBOOL Mirror) override { Inner->SetCullMirror(Mirror); }
	void SetStencilMode(INT Mode) override { Inner->SetStencilMode(Mode); }

	void SetBoneMatrices(const FLOAT* Data, INT Count) override { Inner->SetBoneMatrices(Data, Count); }
	// Declared without a body, unlike the one-line forwards around it: those store nothing in the
	// wrapper, so any state that has to be mirrored as well is handled in out-of-line setters such
	// as this one.
	void SetRenderMode(INT Mode) override;
	void SetShadowViewProjection(const FMatrix& M) override;
	void SetShadowMapProjection(const FMatrix& M) override;
	void SetShadowTextureProjection(const FMatrix& M) override;
	void SetShadowSettings(const FShadowSettings* Settings) override;
	void ResetDeviceStates() override { Inner->ResetDeviceStates(); }
	// The 4 in the parameter is not enforced by the compiler, since an array parameter is a plain
	// pointer; the caller has to supply four floats.
	void SetDepthPlaneValues(const FLOAT Values[4]) override;
	void SetupShadowReceiverStates(const FShadowReceiver* Receiver) override { Inner->SetupShadowReceiverStates(Receiver); }
	void RestorePassStates() override { Inner->RestorePassStates(); }
	void SetPassMode(INT Mode) override;
	void SetPointSize(FLOAT Size) override { Inner->SetPointSize(Size); }
	void SetDeviceValue(DWORD Value) override { Inner->SetDeviceValue(Value); }
	// Reads from the same interface that SetDeviceValue writes to, so the wrapper needs no copy of
	// the value.
	DWORD GetDeviceValue() override { return Inner->GetDeviceValue(); }
	UTexture* GetEngineTexture(INT Index) override { return Inner->GetEngineTexture(Index); }
	void BlurShadowsFallback() override { Inner->BlurShadowsFallback(); }
	void FilterSoftShadows() override { Inner->FilterSoftShadows(); }
	void DrawGameOverWaitScreen() override { Inner->DrawGameOverWaitScreen(); }
	void FillGridBuffers() override { Inner->FillGridBuffers(); }
	void DrawWarpedScene(INT Grid, FLOAT Amplitude) override { Inner->DrawWarpedScene(Grid, Amplitude); }
	void DrawNoiseOverlay(UTexture* Texture, FColor Color) override { Inner->DrawNoiseOverlay(Texture, Color); }
	void CaptureScreenShot(UBOOL UseCapture, FLOAT Amount, INT Extra) override { Inner->CaptureScreenShot(UseCapture, Amount, Extra); }
	// Inner is asked because the shadow drawing ends up there; the wrapper has no capability of
	// its own to report.
	UBOOL CanUseShadowBuffer() override { return Inner->CanUseShadowBuffer(); }
	void SetRenderTargetTexture(UTexture* Texture) override { Inner->SetRenderTargetTexture(Texture); }
	INT GetShadowMapWidth() override { return Inner->GetShadowMapWidth(); }
	INT GetShadowMapHeight() override { return Inner->GetShadowMapHeight(); }
};

// The static-lighting pass's wrapper: no shader-material pass at all, every
// secondary pass answers false, and plain materials draw without culling.
class FLightingRenderInterface : public FWrappedRenderInterface
{
public:
	using FWrappedRenderInterface::FWrappedRenderInterface;

	// Answered here without touching Inner, the material or the callback, so null arguments do no
	// harm. The parent wrapper does not override the secondary passes, so without these lines
	// FRenderInterface's versions would decide the answer.
	UBOOL SecondaryPassA(UMaterial*, FMaterialPassCallback*) override { return 0; }
	UBOOL SecondaryPassB(UMaterial*, FMaterialPassCallback*) override { return 0; }
	UBOOL SecondaryPassC(UMaterial*, FMaterialPassCallback*) override { return 0; }
	UBOOL SecondaryPassD(UMaterial*, FMaterialPassCallback*) override { return 0; }
	UBOOL RenderVisionOverlayPass(UMaterial*, FMaterialPassCallback*) override { return 0; }
	// Takes the callback before the material, the reverse of the secondary passes above.
	void RenderBasicMaterialPass(FMaterialPassCallback* Callback, UMaterial* Material) override;
};

// The cube-map sampler's wrapper: every pass but those of water, thermal
// vision, state, rain, particle, decal and canvas materials reaches the
// wrapped interface, with the callback draws and the view's screen set-up.
class FCubeFaceRenderInterface : public FWrappedRenderInterface
{
public:
	using FWrappedRenderInterface::FWrappedRenderInterface;

	// Inner runs the whole pass on itself, so calls it makes to its own methods along the way do
	// not come back through this wrapper. Overriding a draw method here would therefore not change
	// what happens inside a forwarded pass.
	void RenderSTMBasicMaterial(UMaterial* M, FMaterialPassCallback* C) override { Inner->RenderSTMBasicMaterial(M, C); }
	void RenderCHRBasicMaterial(UMaterial* M, FMaterialPassCallback* C) override { Inner->RenderCHRBasicMaterial(M, C); }
	void RenderBSPBasicMaterial(UMaterial* M, FMaterialPassCallback* C) override { Inner->RenderBSPBasicMaterial(M, C); }
	void RenderAllUnlitMaterial(UMaterial* M, FMaterialPassCallback* C) override { Inner->RenderAllUnlitMaterial(M, C); }
	void RenderVolumetricMaterial(UMaterial* M, FMaterialPassCallback* C) override { Inner->RenderVolumetricMaterial(M, C); }
	void RenderUnlitMaterial(UMaterial* M, FMaterialPassCallback* C) override { Inner->RenderUnlitMaterial(M, C); }
	void RenderSkinMaterial(UMaterial* M, FMaterialPassCallback* C) override { Inner->RenderSkinMaterial(M, C); }
	void RenderReflectionMaterial(UMaterial* M, FMaterialPassCallback* C) override { Inner->RenderReflectionMaterial(M, C); }
	void RenderGuiMaterial(UMaterial* M, FMaterialPassCallback* C) override { Inner->RenderGuiMaterial(M, C); }
	void RenderGlowMaterial(UMaterial* M, FMaterialPassCallback* C) override { Inner->RenderGlowMaterial(M, C); }
	void RenderGlassMaterial(UMaterial* M, FMaterialPassCallback* C) override { Inner->RenderGlassMaterial(M, C); }
	void RenderRvdMaterial(UMaterial* M, FMaterialPassCallback* C) override { Inner->RenderRvdMaterial(M, C); }
	void RenderDepthMaterial(UMaterial* M, FMaterialPassCallback* C) override { Inner->RenderDepthMaterial(M, C); }
	void RenderCombineMaterial(UMaterial* M, FMaterialPassCallback* C) override { Inner->RenderCombineMaterial(M, C); }
	void RenderBasicMaterial(UMaterial* M, FMaterialPassCallback* C) override { Inner->RenderBasicMaterial(M, C); }
	// Inner's answer is returned as it is, so a caller sees the same result as without the
	// wrapper, whereas the lighting wrapper gives a fixed 0.
	UBOOL SecondaryPassA(UMaterial* M, FMaterialPassCallback* C) override { return Inner->SecondaryPassA(M, C); }
	UBOOL SecondaryPassB(UMaterial* M, FMaterialPassCallback* C) override { return Inner->SecondaryPassB(M, C); }
	UBOOL SecondaryPassC(UMaterial* M, FMaterialPassCallback* C) override { return Inner->SecondaryPassC(M, C); }
	UBOOL SecondaryPassD(UMaterial* M, FMaterialPassCallback* C) override { return Inner->SecondaryPassD(M, C); }
	UBOOL RenderVisionOverlayPass(UMaterial* M, FMaterialPassCallback* C) override { return Inner->RenderVisionOverlayPass(M, C); }
	void DrawCallbackFlatColor(FMaterialPassCallback* C, FColor Color) override { Inner->DrawCallbackFlatColor(C, Color); }
	// The callback comes first here and the material second, unlike in the passes above; keep the
	// order when copying one of these lines.
	void RenderBasicMaterialPass(FMaterialPassCallback* C, UMaterial* M) override { Inner->RenderBasicMaterialPass(C, M); }
	void DrawCallbackWireframe(FMaterialPassCallback* C, FColor Color) override { Inner->DrawCallbackWireframe(C, Color); }
	void UnusedSlot53(INT Value) override { Inner->UnusedSlot53(Value); }
	void DrawCallbackColorOnly(FMaterialPassCallback* C, UBOOL KeepDepthTest) override { Inner->DrawCallbackColorOnly(C, KeepDepthTest); }
	void DrawCallbackTextured(FMaterialPassCallback* C, UTexture* Texture, UBOOL AlphaTest, INT AlphaRef) override
	{ Inner->DrawCallbackTextured(C, Texture, AlphaTest, AlphaRef); }
	INT GetVisionValue(UMaterial* M) override { return Inner->GetVisionValue(M); }
	void BeginShadowMap() override { Inner->BeginShadowMap(); }
	void SaveAndPrepareScene(INT W, INT H) override { Inner->SaveAndPrepareScene(W, H); }
	void SaveBackBufferRect(INT W, INT H) override { Inner->SaveBackBufferRect(W, H); }
	void SaveBackBufferRectAllGPUs(INT W, INT H) override { Inner->SaveBackBufferRectAllGPUs(W, H); }
	void RestoreBackBufferRect(INT W, INT H) override { Inner->RestoreBackBufferRect(W, H); }
	void ClearScenePass() override { Inner->ClearScenePass(); }
	void SetSceneViewport(INT W, INT H) override { Inner->SetSceneViewport(W, H); }
	void AddFullGlow() override { Inner->AddFullGlow(); }
	// Only a pointer travels on, with no row count, so the caller must provide as many floats as
	// Inner reads.
	void SetSurfaceBasis(const FLOAT* Rows) override { Inner->SetSurfaceBasis(Rows); }
	void FillColorQuad(UBOOL KeepStencil) override { Inner->FillColorQuad(KeepStencil); }
	void SetGuiQuads(const FLOAT* Quads, INT Count) override { Inner->SetGuiQuads(Quads, Count); }
	// Asks the same interface that SetGuiQuads feeds, so the answer holds for the quads sent
	// through this wrapper.
	UBOOL CanDrawGuiQuads() override { return Inner->CanDrawGuiQuads(); }
};
