/*
 * Collects coloured line segments as vertex pairs and sends them to the render interface as one
 * line-list draw. DrawLine only appends; Flush hands this object over as a dynamic stream, whose
 * vertices can be pulled through CopyData, and then empties the list.
 */
#include "engine/Canvas/LineBatcher.h"

#include "engine/Render/RenderInterface.h"

#include <cstring>

FLineBatcher::FLineBatcher(FRenderInterface* RI)
	: FDeviceVertexStream(appNextEngineCacheId(CACHE_VertexStream)), RenderInterface(RI)
{
}

FLineBatcher::~FLineBatcher()
{
	// Lines still queued are drawn here, so a non-null RenderInterface must outlive the batcher.
	Flush();
}

void FLineBatcher::CopyData(void* Dest, INT First, INT Count)
{
	// The device asks for what it was told the stream holds; never read past it.
	if (!Dest || First < 0 || Count <= 0 || First >= Vertices.Num()) return;
	const INT Copied = Count < Vertices.Num() - First ? Count : Vertices.Num() - First;
	std::memcpy(Dest, &Vertices(First), static_cast<SIZE_T>(Copied) * sizeof(FLineVertex));
}

void FLineBatcher::GetDataPointer(void*& Out, INT First)
{
	Out = First >= 0 && First < Vertices.Num() ? &Vertices(First) : nullptr;
}

void FLineBatcher::DrawLine(const FVector& Start, const FVector& End, FColor Color)
{
	// Both vertices are added before either reference is taken, so growing the array cannot leave
	// A dangling.
	FLineVertex& A = Vertices(Vertices.Add(2));
	A.Position = Start;
	A.Color = Color;
	FLineVertex& B = Vertices(Vertices.Num() - 1);
	B.Position = End;
	B.Color = Color;
}

void FLineBatcher::Flush()
{
	if (Vertices.Num() == 0) return;
	if (RenderInterface)
	{
		RenderInterface->PushState();
		const INT First = RenderInterface->SetDynamicStream(this, nullptr, 0);
		// Two vertices make one line: 6 queued vertices draw 3 primitives, starting at First.
		RenderInterface->DrawPrimitive(PT_LineList, First, Vertices.Num() / 2);
		RenderInterface->PopState();
		++BatchesDrawn;
	}
	else
		++BatchesDropped;
	Vertices.Empty();
}
