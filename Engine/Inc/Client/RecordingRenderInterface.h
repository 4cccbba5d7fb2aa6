// A render interface that draws nothing and keeps every call it receives,
// with its arguments, in order: what the null render device hands out, so
// that a frame's drawing can be read back call by call.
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
		DrawPlainMaterial,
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

class FRecordingRenderInterface : public FRenderInterface
{
public:
	std::vector<FRenderCall> Calls;
	// Vertices uploaded so far in this frame (the next stream's first index).
	INT VerticesUploaded = 0;
	INT StateDepth = 0;
	INT ViewportRect[4] = {};

	void Reset();
	// The calls of one kind, in order.
	std::vector<const FRenderCall*> CallsOf(FRenderCall::EKind Kind) const;

	void PushState() override;
	void PopState() override;
	void SetViewport(INT X, INT Y, INT Width, INT Height) override;
	void GetViewport(INT& X, INT& Y, INT& Width, INT& Height) override;
	void Clear(UBOOL ClearColor, FColor Color, UBOOL ClearDepth, FLOAT Depth, UBOOL ClearStencil, DWORD Stencil) override;
	void SetCullMode(INT Mode) override;
	void SetTransform(INT Kind, const FMatrix& Matrix, FLOAT ScaleA, FLOAT ScaleB) override;
	void SetVertexStreams(FDeviceVertexStream* Stream, FDeviceIndexBuffer* Indices) override;
	INT SetDynamicStream(FDeviceVertexStream* Stream, FDeviceIndexBuffer* Indices, DWORD Flags) override;
	void DrawPrimitive(INT Type, INT FirstVertex, INT Count) override;
	void DrawIndexedPrimitive(UBOOL Strip, INT FirstIndex, INT Count, INT MinVertex, INT MaxVertex) override;
	void SetCullMirror(UBOOL Mirror) override;
	void DrawPlainMaterial(FMaterialPassCallback* Callback, UMaterial* Material) override;

private:
	FRenderCall& Add(FRenderCall::EKind Kind);
};
