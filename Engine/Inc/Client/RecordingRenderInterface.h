// A render interface that draws nothing and keeps every call it receives,
// with its arguments, in order: what the null render device hands out, so
// that a frame's drawing can be read back call by call. Material passes are
// kept as one kind of call each with the pass's slot, and the callback is
// drawn through the interface, so the geometry a pass would draw is kept too.
#pragma once

#include "engine/Render/RenderInterface.h"

#include <vector>

struct FRenderCall
{
	enum EKind
	{
		PushState,
		PopState,
		SetViewport,
		Clear,
		SetCullMode,
		SetTransform,
		SetVertexStreams,
		SetDynamicStream,
		DrawPrimitive,
		DrawIndexedPrimitive,
		SetCullMirror,
		// RenderBasicMaterialPass: Object the material.
		DrawPlainMaterial,
		SetRenderTarget,
		FillDepth,
		SetStencilMode,
		SetFogState,
		// A game shader-material pass or a secondary pass: Args[0] its ERecordedPass, Object the material.
		MaterialPass,
		// A screen pass or a device query that changes nothing here: Args[0] its ERecordedPass.
		ScreenPass,
		SetBoneMatrices,
		SetRenderTargetTexture,
	};
	EKind Kind = PushState;
	// Integer arguments in call order (viewport rectangle, clear flags, primitive type, first, count ...).
	INT Args[6] = {};
	FLOAT Value = 0.0f;
	FColor Color;
	FMatrix Matrix;
	// SetDynamicStream: the stream's bytes as uploaded.
	std::vector<BYTE> Data;
	INT Stride = 0;
	const void* Object = nullptr;
};

// Which pass a MaterialPass or ScreenPass call stands for.
enum ERecordedPass
{
	RP_STMBasic, RP_CHRBasic, RP_BSPBasic, RP_AllUnlit, RP_Water, RP_Volumetric, RP_Unlit, RP_ThermalVision, RP_State,
	RP_Skin, RP_Reflection, RP_Rain, RP_Particle, RP_Gui, RP_Glow, RP_Glass, RP_Rvd, RP_Decal, RP_Depth, RP_Combine,
	RP_Canvas, RP_Basic, RP_SecondaryA, RP_SecondaryB, RP_SecondaryC, RP_SecondaryD, RP_VisionOverlay,
	RP_ShadowReceiver, RP_RestorePassStates, RP_BlurShadowsFallback, RP_FilterSoftShadows, RP_GameOverWaitScreen,
	RP_FillGridBuffers, RP_WarpedScene, RP_NoiseOverlay, RP_ScreenShot, RP_PushHit, RP_PopHit,
};

class FRecordingRenderInterface : public FRenderInterface
{
public:
	std::vector<FRenderCall> Calls;
	// Vertices uploaded so far in this frame (the next stream's first index).
	INT VerticesUploaded = 0;
	INT StateDepth = 0;
	INT ViewportRect[4] = {};
	// The fog members as last set.
	UBOOL FogEnabled = 0;
	FLOAT FogStart = 0.0f, FogEnd = 0.0f;
	BYTE FogAmount = 255, FogExtra = 255;
	FColor FogColor = FColor(0, 0, 0, 0);
	DWORD DeviceValue = 0;

	void Reset();
	// The calls of one kind, in order.
	std::vector<const FRenderCall*> CallsOf(FRenderCall::EKind Kind) const;

	void PushState() override;
	void PopState() override;
	void SetRenderTarget(FAuxRenderTarget* Target) override;
	void SetViewport(INT X, INT Y, INT Width, INT Height) override;
	void GetViewport(INT& X, INT& Y, INT& Width, INT& Height) override;
	void Clear(UBOOL UseColor, FColor Color, UBOOL UseDepth, FLOAT Depth, UBOOL UseStencil, DWORD Stencil) override;
	void FillDepth(FLOAT Depth, UBOOL KeepStencil) override;
	INT PushHit(const BYTE* Data, INT Size) override;
	void PopHit(INT Size, UBOOL Force, UBOOL Skip) override;
	UBOOL GetShadowDepthInfo(FLOAT& DepthScale) override { DepthScale = 0.0f; return 0; }
	void SetCullMode(INT Mode) override;
	void SetFogState(UBOOL Enabled, FLOAT Start, FLOAT End, BYTE Amount, FColor Color, BYTE Extra) override;
	void GetFogState(UBOOL& Enabled, FLOAT& Start, FLOAT& End, BYTE& Amount, FColor& Color, BYTE& Extra) override;
	void SetTransform(INT Kind, const FMatrix& Matrix, FLOAT LocalW, FLOAT FacingSign) override;
	void SetVertexStreams(FDeviceVertexStream** Streams, INT Count, FDeviceIndexBuffer* Indices, INT BaseVertexIndex) override;
	INT SetDynamicStream(FDeviceVertexStream* Stream, FDeviceIndexBuffer* Indices, UBOOL DynamicIndices) override;
	void DrawPrimitive(INT Type, INT FirstVertex, INT PrimitiveCount) override;
	void DrawIndexedPrimitive(INT Type, INT FirstIndex, INT PrimitiveCount, INT MinIndex, INT MaxIndex) override;
	void SetCullMirror(UBOOL Mirror) override;
	void SetStencilMode(INT Mode) override;

	void RenderSTMBasicMaterial(UMaterial* M, FMaterialPassCallback* C) override { Pass(RP_STMBasic, M, C); }
	void RenderCHRBasicMaterial(UMaterial* M, FMaterialPassCallback* C) override { Pass(RP_CHRBasic, M, C); }
	void RenderBSPBasicMaterial(UMaterial* M, FMaterialPassCallback* C) override { Pass(RP_BSPBasic, M, C); }
	void RenderAllUnlitMaterial(UMaterial* M, FMaterialPassCallback* C) override { Pass(RP_AllUnlit, M, C); }
	void RenderWaterMaterial(UMaterial* M, FMaterialPassCallback* C) override { Pass(RP_Water, M, C); }
	void RenderVolumetricMaterial(UMaterial* M, FMaterialPassCallback* C) override { Pass(RP_Volumetric, M, C); }
	void RenderUnlitMaterial(UMaterial* M, FMaterialPassCallback* C) override { Pass(RP_Unlit, M, C); }
	void RenderThermalVisionMaterial(UMaterial* M, FMaterialPassCallback* C) override { Pass(RP_ThermalVision, M, C); }
	void RenderStateMaterial(UMaterial* M, FMaterialPassCallback* C) override { Pass(RP_State, M, C); }
	void RenderSkinMaterial(UMaterial* M, FMaterialPassCallback* C) override { Pass(RP_Skin, M, C); }
	void RenderReflectionMaterial(UMaterial* M, FMaterialPassCallback* C) override { Pass(RP_Reflection, M, C); }
	void RenderRainMaterial(UMaterial* M, FMaterialPassCallback* C) override { Pass(RP_Rain, M, C); }
	void RenderParticleMaterial(UMaterial* M, FMaterialPassCallback* C) override { Pass(RP_Particle, M, C); }
	void RenderGuiMaterial(UMaterial* M, FMaterialPassCallback* C) override { Pass(RP_Gui, M, C); }
	void RenderGlowMaterial(UMaterial* M, FMaterialPassCallback* C) override { Pass(RP_Glow, M, C); }
	void RenderGlassMaterial(UMaterial* M, FMaterialPassCallback* C) override { Pass(RP_Glass, M, C); }
	void RenderRvdMaterial(UMaterial* M, FMaterialPassCallback* C) override { Pass(RP_Rvd, M, C); }
	void RenderDecalMaterial(UMaterial* M, FMaterialPassCallback* C) override { Pass(RP_Decal, M, C); }
	void RenderDepthMaterial(UMaterial* M, FMaterialPassCallback* C) override { Pass(RP_Depth, M, C); }
	void RenderCombineMaterial(UMaterial* M, FMaterialPassCallback* C) override { Pass(RP_Combine, M, C); }
	void RenderCanvasMaterial(UMaterial* M, FMaterialPassCallback* C) override { Pass(RP_Canvas, M, C); }
	void RenderBasicMaterial(UMaterial* M, FMaterialPassCallback* C) override { Pass(RP_Basic, M, C); }
	// The secondary passes are kept but draw nothing and handle nothing.
	UBOOL SecondaryPassA(UMaterial* M, FMaterialPassCallback* C) override { return Secondary(RP_SecondaryA, M, C); }
	UBOOL SecondaryPassB(UMaterial* M, FMaterialPassCallback* C) override { return Secondary(RP_SecondaryB, M, C); }
	UBOOL SecondaryPassC(UMaterial* M, FMaterialPassCallback* C) override { return Secondary(RP_SecondaryC, M, C); }
	UBOOL SecondaryPassD(UMaterial* M, FMaterialPassCallback* C) override { return Secondary(RP_SecondaryD, M, C); }
	UBOOL RenderVisionOverlayPass(UMaterial* M, FMaterialPassCallback* C) override { return Secondary(RP_VisionOverlay, M, C); }
	void RenderBasicMaterialPass(FMaterialPassCallback* Callback, UMaterial* Material) override;
	void SetBoneMatrices(const FLOAT* Data, INT Count) override;
	void SetupShadowReceiverStates(const FShadowReceiver* Receiver) override { (void)Receiver; Screen(RP_ShadowReceiver); }
	void RestorePassStates() override { Screen(RP_RestorePassStates); }
	void SetPointSize(FLOAT Size) override { (void)Size; }
	void SetDeviceValue(DWORD Value) override { DeviceValue = Value; }
	DWORD GetDeviceValue() override { return DeviceValue; }
	UTexture* GetEngineTexture(INT Index) override { (void)Index; return nullptr; }
	void BlurShadowsFallback() override { Screen(RP_BlurShadowsFallback); }
	void FilterSoftShadows() override { Screen(RP_FilterSoftShadows); }
	void DrawGameOverWaitScreen() override { Screen(RP_GameOverWaitScreen); }
	void FillGridBuffers() override { Screen(RP_FillGridBuffers); }
	void DrawWarpedScene(INT Grid, FLOAT Amplitude) override { (void)Grid; (void)Amplitude; Screen(RP_WarpedScene); }
	void DrawNoiseOverlay(UTexture* Texture, FColor Color) override { (void)Texture; (void)Color; Screen(RP_NoiseOverlay); }
	void CaptureScreenShot(UBOOL UseCapture, FLOAT Amount, INT Extra) override { (void)UseCapture; (void)Amount; (void)Extra; Screen(RP_ScreenShot); }
	UBOOL CanUseShadowBuffer() override { return 0; }
	void SetRenderTargetTexture(UTexture* Texture) override;
	INT GetShadowMapWidth() override { return 0; }
	INT GetShadowMapHeight() override { return 0; }

private:
	FRenderCall& Add(FRenderCall::EKind Kind);
	void Pass(ERecordedPass Which, UMaterial* Material, FMaterialPassCallback* Callback);
	UBOOL Secondary(ERecordedPass Which, UMaterial* Material, FMaterialPassCallback* Callback);
	void Screen(ERecordedPass Which);
};
