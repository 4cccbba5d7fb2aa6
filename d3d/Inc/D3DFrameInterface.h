// The render interface the device hands out between Lock and Unlock: a frame
// on the device's viewport whose clears, viewport and cull mode go to the
// device (through its state cache). The material passes and the state stack
// are not drawn yet; their operations keep the base defaults.
#pragma once

#include "engine/Render/RenderInterface.h"

class UD3DRenderDevice;

class FD3DFrameInterface : public FRenderInterface
{
public:
	explicit FD3DFrameInterface(UD3DRenderDevice* InDevice) : Device(InDevice) {}

	void BeginFrame(UViewport* InViewport, INT X, INT Y, INT Width, INT Height);
	void EndFrame();
	UBOOL InFrame() const { return Viewport != nullptr; }

	void PushState() override {}
	void PopState() override {}
	void SetViewport(INT X, INT Y, INT Width, INT Height) override;
	void GetViewport(INT& X, INT& Y, INT& Width, INT& Height) override;
	void Clear(UBOOL ClearColor, FColor Color, UBOOL ClearDepth, FLOAT Depth, UBOOL ClearStencil, DWORD Stencil) override;
	void SetCullMode(INT Mode) override;
	void SetTransform(INT Kind, const FMatrix& Matrix, FLOAT ScaleA, FLOAT ScaleB) override { (void)Kind; (void)Matrix; (void)ScaleA; (void)ScaleB; }
	void SetVertexStreams(FDeviceVertexStream* Stream, FDeviceIndexBuffer* Indices) override { (void)Stream; (void)Indices; }
	INT SetDynamicStream(FDeviceVertexStream* Stream, FDeviceIndexBuffer* Indices, DWORD Flags) override { (void)Stream; (void)Indices; (void)Flags; return 0; }
	void DrawPrimitive(INT Type, INT FirstVertex, INT Count) override { (void)Type; (void)FirstVertex; (void)Count; }
	void DrawIndexedPrimitive(UBOOL Strip, INT FirstIndex, INT Count, INT MinVertex, INT MaxVertex) override { (void)Strip; (void)FirstIndex; (void)Count; (void)MinVertex; (void)MaxVertex; }
	void SetCullMirror(UBOOL Mirror) override { Mirrored = Mirror; }

	UBOOL Mirrored = 0;

private:
	UD3DRenderDevice* Device;
	UViewport* Viewport = nullptr;
	INT ViewX = 0, ViewY = 0, ViewWidth = 0, ViewHeight = 0;
};
