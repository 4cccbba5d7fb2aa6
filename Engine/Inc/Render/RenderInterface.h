// The drawing interface a render device hands out for a frame. The base holds
// the render state block and a default for every operation a device need not
// implement; the passes of the game's shader materials draw nothing here.
#pragma once

#include "core/Math/Matrix.h"
#include "core/Math/Color.h"

class UMaterial;
class UViewport;
class UTexture;
struct FDeviceBaseTexture;
struct FDeviceVertexStream;
struct FDeviceIndexBuffer;
struct FMaterialPassCallback;

enum ETransformKind
{
	TT_World = 0,
	TT_View = 1,
	TT_Projection = 2,
	TT_Screen = 3,
};

class FRenderInterface
{
public:
	// State block.
	FVector* ViewLocation = nullptr;
	INT StateWord0 = 1;
	FMatrix StateMatrix0;
	INT StateWord1 = 1;
	INT PassKind = 0;
	INT PassParam = 0;
	FMatrix MatrixA;
	FMatrix MatrixC;
	FMatrix MatrixB;
	INT StateValueA = 0;
	INT StatePlane[4] = {0, 0, 0, 0};
	INT StateValueB = 0;

	FRenderInterface() = default;
	FRenderInterface(const FRenderInterface& Other) = default;
	FRenderInterface& operator=(const FRenderInterface& Other) = default;
	virtual ~FRenderInterface() = default;

	// Every device implements these.
	virtual void PushState() = 0;
	virtual void PopState() = 0;
	virtual void SetViewport(INT X, INT Y, INT Width, INT Height) = 0;
	virtual void GetViewport(INT& X, INT& Y, INT& Width, INT& Height) = 0;
	virtual void Clear(UBOOL ClearColor, FColor Color, UBOOL ClearDepth, FLOAT Depth, UBOOL ClearStencil, DWORD Stencil) = 0;
	virtual void SetCullMode(INT Mode) = 0;
	virtual void SetTransform(INT Kind, const FMatrix& Matrix, FLOAT ScaleA, FLOAT ScaleB) = 0;
	virtual void SetVertexStreams(FDeviceVertexStream* Stream, FDeviceIndexBuffer* Indices) = 0;
	// Copies the stream into the shared dynamic buffer; the first vertex index.
	virtual INT SetDynamicStream(FDeviceVertexStream* Stream, FDeviceIndexBuffer* Indices, DWORD Flags) = 0;
	virtual void DrawPrimitive(INT Type, INT FirstVertex, INT Count) = 0;
	virtual void DrawIndexedPrimitive(UBOOL Strip, INT FirstIndex, INT Count, INT MinVertex, INT MaxVertex) = 0;
	virtual void SetCullMirror(UBOOL Mirror) = 0;

	// Resources.
	virtual void CacheTexture(FDeviceBaseTexture* Texture) { (void)Texture; }
	virtual void FlushResource(QWORD CacheId) { (void)CacheId; }
	virtual INT UpdateTextureRegion(FDeviceBaseTexture* Texture, INT A, INT B) { (void)Texture; (void)A; (void)B; return 0; }

	// Drawing a material without a pass of its own: its bitmap, or the default texture.
	virtual void DrawPlainMaterial(FMaterialPassCallback* Callback, UMaterial* Material) { (void)Callback; (void)Material; }
	virtual UBOOL BlendLevelSwitch(UMaterial* Material) { (void)Material; return 0; }

	// Stored state.
	virtual void SetPassParam(INT Value) { PassParam = Value; }
	virtual void SetMatrixA(const FMatrix& M) { MatrixA = M; }
	virtual void SetMatrixB(const FMatrix& M) { MatrixB = M; }
	virtual void SetMatrixC(const FMatrix& M) { MatrixC = M; }
	virtual void SetStateValueA(INT Value) { StateValueA = Value; }
	virtual void SetStatePlane(const INT Plane[4]) { for (INT i = 0; i < 4; ++i) StatePlane[i] = Plane[i]; }
	virtual void SetStateValueB(INT Value) { StateValueB = Value; }
	virtual void SetPassKind(INT Kind) { PassKind = Kind; }
	virtual void PrepareTarget() {}
	virtual void SetTargetSize(INT Width, INT Height) { (void)Width; (void)Height; }
};
