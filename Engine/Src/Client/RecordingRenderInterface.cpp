#include "engine/Client/RecordingRenderInterface.h"

#include "engine/Render/DeviceResource.h"

void FRecordingRenderInterface::Reset()
{
	Calls.clear();
	VerticesUploaded = 0;
	StateDepth = 0;
}

std::vector<const FRenderCall*> FRecordingRenderInterface::CallsOf(FRenderCall::EKind Kind) const
{
	std::vector<const FRenderCall*> Found;
	for (const FRenderCall& Call : Calls)
		if (Call.Kind == Kind) Found.push_back(&Call);
	return Found;
}

FRenderCall& FRecordingRenderInterface::Add(FRenderCall::EKind Kind)
{
	Calls.emplace_back();
	Calls.back().Kind = Kind;
	return Calls.back();
}

void FRecordingRenderInterface::PushState()
{
	++StateDepth;
	Add(FRenderCall::PushState);
}

void FRecordingRenderInterface::PopState()
{
	--StateDepth;
	Add(FRenderCall::PopState);
}

void FRecordingRenderInterface::SetViewport(INT X, INT Y, INT Width, INT Height)
{
	FRenderCall& C = Add(FRenderCall::SetViewport);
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
	C.Args[3] = static_cast<INT>(Stencil);
	C.Color = Color;
	C.Value = Depth;
}

void FRecordingRenderInterface::SetCullMode(INT Mode)
{
	Add(FRenderCall::SetCullMode).Args[0] = Mode;
}

void FRecordingRenderInterface::SetTransform(INT Kind, const FMatrix& Matrix, FLOAT ScaleA, FLOAT ScaleB)
{
	FRenderCall& C = Add(FRenderCall::SetTransform);
	C.Args[0] = Kind;
	C.Matrix = Matrix;
	C.Value = ScaleA;
	(void)ScaleB;
}

void FRecordingRenderInterface::SetVertexStreams(FDeviceVertexStream* Stream, FDeviceIndexBuffer* Indices)
{
	FRenderCall& C = Add(FRenderCall::SetVertexStreams);
	C.Object = Stream;
	(void)Indices;
}

INT FRecordingRenderInterface::SetDynamicStream(FDeviceVertexStream* Stream, FDeviceIndexBuffer* Indices, DWORD Flags)
{
	(void)Indices;
	FRenderCall& C = Add(FRenderCall::SetDynamicStream);
	const INT First = VerticesUploaded;
	C.Args[0] = First;
	C.Args[1] = static_cast<INT>(Flags);
	C.Object = Stream;
	if (Stream)
	{
		C.Stride = Stream->GetStride();
		const INT Count = C.Stride > 0 ? Stream->GetSize() / C.Stride : 0;
		if (Count > 0)
		{
			C.Data.resize(static_cast<size_t>(Count * C.Stride));
			Stream->CopyData(C.Data.data(), 0, Count);
		}
		VerticesUploaded += Count;
	}
	return First;
}

void FRecordingRenderInterface::DrawPrimitive(INT Type, INT FirstVertex, INT Count)
{
	FRenderCall& C = Add(FRenderCall::DrawPrimitive);
	C.Args[0] = Type;
	C.Args[1] = FirstVertex;
	C.Args[2] = Count;
}

void FRecordingRenderInterface::DrawIndexedPrimitive(UBOOL Strip, INT FirstIndex, INT Count, INT MinVertex, INT MaxVertex)
{
	FRenderCall& C = Add(FRenderCall::DrawIndexedPrimitive);
	C.Args[0] = Strip;
	C.Args[1] = FirstIndex;
	C.Args[2] = Count;
	C.Args[3] = MinVertex;
	C.Args[4] = MaxVertex;
}

void FRecordingRenderInterface::SetCullMirror(UBOOL Mirror)
{
	Add(FRenderCall::SetCullMirror).Args[0] = Mirror;
}

void FRecordingRenderInterface::DrawPlainMaterial(FMaterialPassCallback* Callback, UMaterial* Material)
{
	FRenderCall& C = Add(FRenderCall::DrawPlainMaterial);
	C.Object = Material;
	(void)Callback;
}
