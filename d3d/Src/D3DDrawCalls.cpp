/*
 * Turns the engine's streams, textures and draw requests into work for the device and its caches.
 * Draws use the streams bound last, so SetVertexStreams or SetDynamicStream has to come before
 * them. GetMaterialTexture keeps its answer on the texture and trusts it while the resource
 * cache's stamp is unchanged. DrawCallbackFacing wraps a pass callback's Draw with the facing sign
 * in vertex constant 5 and remembers the last values written, to skip repeated writes.
 */
#include "d3d/D3DRenderInterface.h"

#include "d3d/D3DRenderDevice.h"

#include "engine/Client/PlayerInterfaces.h"
#include "engine/Client/UnViewport.h"
#include "engine/Render/MaterialPassCallback.h"
#include "engine/Render/Texture.h"

#include "core/Base/CoreGlobals.h"

using namespace d3d9;

namespace
{
	// The device primitive of an engine primitive type; false for a type that draws nothing.
	UBOOL DevicePrimitive(INT Type, D3DPRIMITIVETYPE& Out)
	{
		// Out is left unset for an unknown type, so callers test the result before using it.
		switch (Type)
		{
		case PT_TriangleList: Out = D3DPT_TRIANGLELIST; return 1;
		case PT_TriangleStrip: Out = D3DPT_TRIANGLESTRIP; return 1;
		case PT_TriangleFan: Out = D3DPT_TRIANGLEFAN; return 1;
		case PT_PointList: Out = D3DPT_POINTLIST; return 1;
		case PT_LineList: Out = D3DPT_LINELIST; return 1;
		default: return 0;
		}
	}
}

void FD3DRenderInterface::SetVertexStreams(FDeviceVertexStream** Streams, INT Count, FDeviceIndexBuffer* Indices, INT BaseVertexIndex)
{
	// The device keeps four stream entries.
	if (Count < 0 || !Streams) Count = 0;
	if (Count > STATECACHE_Streams) Count = STATECACHE_Streams;
	FStreamBinding Bindings[STATECACHE_Streams];
	for (INT i = 0; i < Count; ++i)
	{
		FD3DVertexStream* Stream = Device->Resources.GetVertexStream(Streams[i]);
		// A stream without a device buffer still takes its entry as null, so the streams after it
		// keep their numbers.
		Bindings[i].Buffer = Stream ? Stream->VertexBuffer : nullptr;
		Bindings[i].Stride = Streams[i] ? static_cast<DWORD>(Streams[i]->GetStride()) : 0;
	}
	FD3DIndexBuffer* IndexBuffer = Indices ? Device->Resources.GetIndexBuffer(Indices) : nullptr;
	Device->StateCache.SetStreams(Bindings, Count, IndexBuffer ? IndexBuffer->IndexBuffer : nullptr, BaseVertexIndex);
}

// Returns where the following draw starts: the first index when Indices is given, otherwise the
// first vertex. With vertices placed at 300 and indices at 90, it binds 300 as the base vertex and
// returns 90; without indices it returns 300.
INT FD3DRenderInterface::SetDynamicStream(FDeviceVertexStream* Stream, FDeviceIndexBuffer* Indices, UBOOL DynamicIndices)
{
	FD3DResourceCache& Cache = Device->Resources;
	const INT FirstVertex = Cache.DynamicVertices.AddVertices(Stream);
	// Nothing could be written: nothing is bound, and the draw that follows finds the old streams.
	if (FirstVertex < 0) return 0;
	INT FirstIndex = 0;
	IDirect3DIndexBuffer9* IndexBuffer = nullptr;
	if (Indices)
	{
		if (DynamicIndices)
		{
			FirstIndex = Cache.DynamicIndices.AddIndices(Indices);
			if (FirstIndex < 0) FirstIndex = 0;
			IndexBuffer = Cache.DynamicIndices.IndexBuffer;
		}
		else if (FD3DIndexBuffer* Static = Cache.GetIndexBuffer(Indices))
			IndexBuffer = Static->IndexBuffer;
	}
	const FStreamBinding Binding{ Cache.DynamicVertices.VertexBuffer, static_cast<DWORD>(Stream->GetStride()) };
	Device->StateCache.SetStreams(&Binding, 1, IndexBuffer, FirstVertex);
	return Indices ? FirstIndex : FirstVertex;
}

void FD3DRenderInterface::DrawPrimitive(INT Type, INT FirstVertex, INT PrimitiveCount)
{
	D3DPRIMITIVETYPE DeviceType;
	// Direct3D takes unsigned values, so a negative start would turn into a huge one; such a
	// request is dropped, as is one with no primitives.
	if (!DevicePrimitive(Type, DeviceType) || !Device->Direct3DDevice || FirstVertex < 0 || PrimitiveCount <= 0) return;
	Device->DrawPrimitive(DeviceType, static_cast<DWORD>(FirstVertex), static_cast<DWORD>(PrimitiveCount));
}

void FD3DRenderInterface::DrawIndexedPrimitive(INT Type, INT FirstIndex, INT PrimitiveCount, INT MinIndex, INT MaxIndex)
{
	D3DPRIMITIVETYPE DeviceType;
	if (!DevicePrimitive(Type, DeviceType) || !Device->Direct3DDevice) return;
	if (FirstIndex < 0 || PrimitiveCount <= 0 || MinIndex < 0 || MaxIndex < MinIndex) return;
	// MaxIndex is inclusive, hence the added one: indices 4 to 9 span six vertices. Both limits
	// are counted before the base vertex is added.
	Device->DrawIndexedPrimitive(DeviceType, static_cast<DWORD>(MinIndex), static_cast<DWORD>(MaxIndex - MinIndex + 1),
		static_cast<DWORD>(FirstIndex), static_cast<DWORD>(PrimitiveCount));
}

FD3DTexture* FD3DRenderInterface::CacheD3DTexture(FDeviceBaseTexture* Texture)
{
	return Texture ? Device->Resources.GetTexture(Texture) : nullptr;
}

UBOOL FD3DRenderInterface::UsesHighResTexture(UTexture* Texture) const
{
	// Texture is read without a test, so the caller has to rule out null, as GetMaterialTexture
	// does.
	if (!Texture->HighResTexture || !Device->UseHiResTextures) return 0;
	// The editor's views that show the textures as stored.
	if (GIsEditor && Viewport)
		if (FEngineController* Controller = Viewport->GetController())
		{
			const INT Mode = Controller->GetViewMode();
			if (Mode == 16 || Mode == 17 || (Mode >= 32 && Mode <= 35)) return 0;
		}
	return 1;
}

FD3DTexture* FD3DRenderInterface::GetMaterialTexture(UTexture* Texture)
{
	if (!Texture) return nullptr;
	const INT Stamp = Device->Resources.GetStamp();
	// An animated texture shows another frame as time goes on, and a changed one
	// (or one that changes at each update) new texels, so their last answer is no answer for now.
	const DWORD Changing = TF_Changed | TF_RefreshOnUpdate;
	// The editor always looks up afresh, because there the view mode can change the choice and the
	// stored answer does not record it. A stored null is not reused either, so a texture that gave
	// nothing is tried again at the next call.
	if (!GIsEditor && !Texture->IsAnimated() && !(Texture->TextureFlags & Changing) && Texture->CachedMaterialTexture
		&& Texture->CachedMaterialStamp == Stamp)
		return static_cast<FD3DTexture*>(Texture->CachedMaterialTexture);
	UTexture* Chosen = UsesHighResTexture(Texture) ? Texture->HighResTexture : Texture;
	// The viewport's time picks the frame of an animated texture; without a viewport the time is
	// 0.
	UBitmapMaterial* Frame = Chosen->Get(Viewport ? Viewport->CurrentTime : 0.0, Viewport, 0);
	FDeviceBaseTexture* Source = Frame ? Frame->GetRenderInterface() : nullptr;
	FD3DTexture* Result = CacheD3DTexture(Source);
	// Stored on the texture asked for, not on the high resolution one or the frame, so the next
	// call finds it before choosing again.
	Texture->CachedMaterialTexture = Result;
	Texture->CachedMaterialStamp = Stamp;
	return Result;
}

void FD3DRenderInterface::InvalidateCachedResource(QWORD CacheId)
{
	Device->Resources.InvalidateResource(CacheId);
}

INT FD3DRenderInterface::UpdateCachedTexture(FDeviceBaseTexture* Texture, INT A, INT B)
{
	(void)A;
	(void)B;
	// Called for its effect on the resource cache; the texture it returns is not needed.
	CacheD3DTexture(Texture);
	return 0;
}

// ValueA and ValueB travel with the sign in c5. The callback is drawn twice when it culls nothing,
// so each side gets its own sign, and once otherwise; a ValueA of -1 asks for the single draw even
// then.
void FD3DRenderInterface::DrawCallbackFacing(FMaterialPassCallback* Callback, FLOAT ValueA, FLOAT ValueB)
{
	if (!Callback) return;
	IDirect3DDevice9* D = Device->Direct3DDevice;
	FD3DStateCache& Cache = Device->StateCache;
	if (Callback->CullMode == 0 && ValueA != -1.0f)
	{
		const FLOAT Back[4] = { -FacingSign, ValueA, ValueB, 0.0f };
		if (D) D->SetVertexShaderConstantF(5, Back, 1);
		// The first draw shows the back faces and the second the front ones. A mirrored view
		// reverses the winding, so both cull modes swap with MirrorFlag.
		Cache.CacheRenderState(CRS_CullMode, MirrorFlag ? D3DCULL_CW : D3DCULL_CCW);
		Callback->Draw(this);
		const FLOAT Front[4] = { FacingSign, ValueA, ValueB, 0.0f };
		if (D) D->SetVertexShaderConstantF(5, Front, 1);
		Cache.CacheRenderState(CRS_CullMode, MirrorFlag ? D3DCULL_CCW : D3DCULL_CW);
		Callback->Draw(this);
		// Back to no culling, which is what this callback's CullMode of 0 stands for.
		Cache.CacheRenderState(CRS_CullMode, D3DCULL_NONE);
		// The front draw wrote c5 last, so its sign is the one to remember; a stale entry would
		// make a later call skip a write it needs.
		CachedFacingConstant[0] = FacingSign;
		CachedFacingConstant[1] = ValueA;
		return;
	}
	const FLOAT Sign = Callback->CullMode == 2 ? -FacingSign : FacingSign;
	// A ValueA of 0 does not force a write by itself: with sign 1 and 0.5 remembered, a call with
	// sign 1 and 0 leaves c5 alone, while one with 0.7 writes it.
	if (Sign != CachedFacingConstant[0] || (ValueA != 0.0f && ValueA != CachedFacingConstant[1]))
	{
		const FLOAT Row[4] = { Sign, ValueA, ValueB, 0.0f };
		if (D) D->SetVertexShaderConstantF(5, Row, 1);
		CachedFacingConstant[0] = Sign;
		CachedFacingConstant[1] = ValueA;
	}
	Callback->Draw(this);
}
