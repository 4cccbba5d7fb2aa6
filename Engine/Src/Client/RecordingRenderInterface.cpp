/*
 * Implements the render interface by writing each command into a list of call records instead of
 * drawing. Add appends a blank record of the given kind and the calling method fills in its
 * arguments. Viewport and fog are also kept as current state so that they can be read back.
 * Vertices of dynamic streams are copied into their record, and material passes run their callback
 * so that the draws inside are recorded after the pass.
 */
#include "engine/Client/RecordingRenderInterface.h"

#include "engine/Render/MaterialPassCallback.h"
#include "engine/Render/DeviceResource.h"

void FRecordingRenderInterface::Reset()
{
	Calls.clear();
	// Vertex numbering restarts at 0 together with the list. Viewport, fog and mirror state are
	// not touched and carry over.
	VerticesUploaded = 0;
	StateDepth = 0;
}

std::vector<const FRenderCall*> FRecordingRenderInterface::CallsOf(FRenderCall::EKind Kind) const
{
	std::vector<const FRenderCall*> Found;
	// The pointers lead into Calls itself, so they must not be used after Reset has cleared it.
	for (const FRenderCall& Call : Calls)
		if (Call.Kind == Kind) Found.push_back(&Call);
	return Found;
}

FRenderCall& FRecordingRenderInterface::Add(FRenderCall::EKind Kind)
{
	Calls.emplace_back();
	Calls.back().Kind = Kind;
	// The reference is to the newest record; callers fill it in before anything else is recorded.
	return Calls.back();
}

void FRecordingRenderInterface::PushState()
{
	++StateDepth;
	Add(FRenderCall::PushState);
}

void FRecordingRenderInterface::PopState()
{
	// The depth is 0 when pushes and pops balance; an extra pop takes it below 0 rather than being
	// refused.
	--StateDepth;
	Add(FRenderCall::PopState);
}

void FRecordingRenderInterface::SetViewport(INT X, INT Y, INT Width, INT Height)
{
	FRenderCall& C = Add(FRenderCall::SetViewport);
	// Each value goes into the record and into ViewportRect, from which GetViewport answers with
	// the last rectangle set.
	C.Args[0] = ViewportRect[0] = X;
	C.Args[1] = ViewportRect[1] = Y;
	C.Args[2] = ViewportRect[2] = Width;
	C.Args[3] = ViewportRect[3] = Height;
}

void FRecordingRenderInterface::GetViewport(INT& X, INT& Y, INT& Width, INT& Height)
{
	X = ViewportRect[0];
	Y = ViewportRect[1];
	Width = ViewportRect[2];
	Height = ViewportRect[3];
}

void FRecordingRenderInterface::Clear(UBOOL ClearColor, FColor Color, UBOOL ClearDepth, FLOAT Depth, UBOOL ClearStencil, DWORD Stencil)
{
	FRenderCall& C = Add(FRenderCall::Clear);
	C.Args[0] = ClearColor;
	C.Args[1] = ClearDepth;
	C.Args[2] = ClearStencil;
	// Stencil is stored in a signed slot, so 0xFFFFFFFF reads back as -1; cast it to DWORD to
	// compare.
	C.Args[3] = static_cast<INT>(Stencil);
	C.Color = Color;
	C.Value = Depth;
}

void FRecordingRenderInterface::SetCullMode(INT Mode)
{
	Add(FRenderCall::SetCullMode).Args[0] = Mode;
}

void FRecordingRenderInterface::SetTransform(INT Kind, const FMatrix& Matrix, FLOAT LocalW, FLOAT FacingSign)
{
	FRenderCall& C = Add(FRenderCall::SetTransform);
	C.Args[0] = Kind;
	C.Matrix = Matrix;
	// Only the matrix, its kind and LocalW are recorded; the facing sign is dropped.
	C.Value = LocalW;
	(void)FacingSign;
}

void FRecordingRenderInterface::SetVertexStreams(FDeviceVertexStream** Streams, INT Count, FDeviceIndexBuffer* Indices, INT BaseVertexIndex)
{
	FRenderCall& C = Add(FRenderCall::SetVertexStreams);
	// Just the first stream is kept, as a pointer without its vertices; Args[0] still holds the
	// full count. A null array or a zero count records null.
	C.Object = Streams && Count > 0 ? Streams[0] : nullptr;
	C.Args[0] = Count;
	C.Args[1] = BaseVertexIndex;
	C.Args[2] = Indices != nullptr;
}

INT FRecordingRenderInterface::SetDynamicStream(FDeviceVertexStream* Stream, FDeviceIndexBuffer* Indices, UBOOL DynamicIndices)
{
	(void)Indices;
	FRenderCall& C = Add(FRenderCall::SetDynamicStream);
	// First is read before this upload is added, as if all streams shared one long buffer. A
	// stream of 6 vertices gets 0 and the next one gets 6, which the caller passes on to
	// DrawPrimitive.
	const INT First = VerticesUploaded;
	C.Args[0] = First;
	C.Args[1] = DynamicIndices;
	C.Object = Stream;
	if (Stream)
	{
		C.Stride = Stream->GetStride();
		// Whole vertices only: 100 bytes at a stride of 24 count as 4. A stride of 0 counts as
		// none, which also avoids dividing by zero.
		const INT Count = C.Stride > 0 ? Stream->GetSize() / C.Stride : 0;
		if (Count > 0)
		{
			C.Data.resize(static_cast<size_t>(Count * C.Stride));
			// The bytes are copied now because the caller may drop them right after drawing, as
			// FLineBatcher::Flush does. C.Object remains a plain pointer to the stream and is not
			// kept alive by the record.
			Stream->CopyData(C.Data.data(), 0, Count);
		}
		VerticesUploaded += Count;
	}
	return First;
}

void FRecordingRenderInterface::DrawPrimitive(INT Type, INT FirstVertex, INT PrimitiveCount)
{
	FRenderCall& C = Add(FRenderCall::DrawPrimitive);
	C.Args[0] = Type;
	C.Args[1] = FirstVertex;
	C.Args[2] = PrimitiveCount;
}

void FRecordingRenderInterface::DrawIndexedPrimitive(INT Type, INT FirstIndex, INT PrimitiveCount, INT MinIndex, INT MaxIndex)
{
	FRenderCall& C = Add(FRenderCall::DrawIndexedPrimitive);
	C.Args[0] = Type;
	C.Args[1] = FirstIndex;
	C.Args[2] = PrimitiveCount;
	C.Args[3] = MinIndex;
	C.Args[4] = MaxIndex;
}

void FRecordingRenderInterface::SetCullMirror(UBOOL Mirror)
{
	// The mirror flag is normalised to 0 or 1 for later reading, while the record keeps the value
	// as passed.
	MirrorFlag = Mirror ? 1 : 0;
	Add(FRenderCall::SetCullMirror).Args[0] = Mirror;
}

void FRecordingRenderInterface::SetStencilMode(INT Mode)
{
	Add(FRenderCall::SetStencilMode).Args[0] = Mode;
}

void FRecordingRenderInterface::SetRenderTarget(FAuxRenderTarget* Target)
{
	Add(FRenderCall::SetRenderTarget).Object = Target;
}

void FRecordingRenderInterface::SetRenderTargetTexture(UTexture* Texture)
{
	Add(FRenderCall::SetRenderTargetTexture).Object = Texture;
}

void FRecordingRenderInterface::FillDepth(FLOAT Depth, UBOOL KeepStencil)
{
	FRenderCall& C = Add(FRenderCall::FillDepth);
	C.Value = Depth;
	C.Args[0] = KeepStencil;
}

INT FRecordingRenderInterface::PushHit(const BYTE* Data, INT Size)
{
	(void)Data;
	FRenderCall& C = Add(FRenderCall::ScreenPass);
	// Hit calls share the ScreenPass kind, so Args[0] tells them apart from the screen passes.
	// Only the size of the hit data is noted, not its bytes.
	C.Args[0] = RP_PushHit;
	C.Args[1] = Size;
	return 0;
}

void FRecordingRenderInterface::PopHit(INT Size, UBOOL Force, UBOOL Skip)
{
	FRenderCall& C = Add(FRenderCall::ScreenPass);
	C.Args[0] = RP_PopHit;
	C.Args[1] = Size;
	C.Args[2] = Force;
	C.Args[3] = Skip;
}

void FRecordingRenderInterface::SetFogState(UBOOL Enabled, FLOAT Start, FLOAT End, BYTE Amount, FColor Color, BYTE Extra)
{
	// The full fog state is stored for GetFogState; the record holds only the switch and the
	// colour.
	FogEnabled = Enabled;
	FogStart = Start;
	FogEnd = End;
	FogAmount = Amount;
	FogColor = Color;
	FogExtra = Extra;
	FRenderCall& C = Add(FRenderCall::SetFogState);
	C.Args[0] = Enabled;
	C.Color = Color;
}

void FRecordingRenderInterface::GetFogState(UBOOL& Enabled, FLOAT& Start, FLOAT& End, BYTE& Amount, FColor& Color, BYTE& Extra)
{
	Enabled = FogEnabled;
	Start = FogStart;
	End = FogEnd;
	Amount = FogAmount;
	Color = FogColor;
	Extra = FogExtra;
}

void FRecordingRenderInterface::SetBoneMatrices(const FLOAT* Data, INT Count)
{
	(void)Data;
	// The matrices themselves are not kept, only how many there were.
	Add(FRenderCall::SetBoneMatrices).Args[0] = Count;
}

void FRecordingRenderInterface::RenderBasicMaterialPass(FMaterialPassCallback* Callback, UMaterial* Material)
{
	// The pass is recorded before the callback draws, so in the list it stands ahead of the draws
	// that belong to it.
	Add(FRenderCall::DrawPlainMaterial).Object = Material;
	if (Callback) Callback->Draw(this);
}

void FRecordingRenderInterface::Pass(ERecordedPass Which, UMaterial* Material, FMaterialPassCallback* Callback)
{
	FRenderCall& C = Add(FRenderCall::MaterialPass);
	// The record is completed before the callback runs, because the callback gets this same
	// interface and can add records of its own.
	C.Args[0] = Which;
	C.Object = Material;
	if (Callback) Callback->Draw(this);
}

UBOOL FRecordingRenderInterface::Secondary(ERecordedPass Which, UMaterial* Material, FMaterialPassCallback* Callback)
{
	(void)Callback;
	FRenderCall& C = Add(FRenderCall::MaterialPass);
	C.Args[0] = Which;
	C.Object = Material;
	// Unlike Pass, a secondary pass does not run its callback: it is recorded and answered with 0,
	// so no draws follow from it.
	return 0;
}

void FRecordingRenderInterface::Screen(ERecordedPass Which)
{
	Add(FRenderCall::ScreenPass).Args[0] = Which;
}
