// Fuzz entry of the rope primitive's stored form, as a map holds it: its
// segment count and its points. It must read or refuse; what it reads must
// hold the points its count names and build, draw and bound its tube within
// its 16-bit indices.
#include "engine/Client/RecordingRenderInterface.h"
#include "engine/Level/RopeActor.h"
#include "engine/Level/RopePrimitive.h"
#include "FuzzAnimSet.h"
#include "FuzzNullRefReader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	if (Size > 0x7FFFFF) return 0;
	appFuzzStartObjects();
	UERope* Rope = static_cast<UERope*>(UObject::ConstructObject(UERope::StaticClass(), GTransientPackage));
	AERopeActor* Actor = static_cast<AERopeActor*>(UObject::ConstructObject(AERopeActor::StaticClass(), GTransientPackage));
	{
		FNullRefReader Reader(Data, static_cast<INT>(Size));
		Rope->Serialize(Reader);
	}
	if (Rope->NumPoints < 0 || Rope->NumPoints > UERope::MAX_SEGMENTS) __builtin_trap();
	if (Rope->Points.Num() != 0 && Rope->Points.Num() != Rope->NumPoints + 1) __builtin_trap();
	if (Rope->Points.Num() * static_cast<SQWORD>(12) > static_cast<SQWORD>(Size)) __builtin_trap();

	Actor->Rope = Rope;
	Actor->NumSegments = Rope->NumPoints;
	Actor->Radius = 2.f;
	Actor->TextureScaleU = 1.f;
	Actor->TextureLengthV = 64.f;
	Actor->DrawScale = 1.f;
	Actor->DrawScale3D = FVector(1.f, 1.f, 1.f);
	Rope->BuildMesh(Actor);
	const INT Vertices = Rope->Vertices.Vertices.Num();
	for (INT i = 0; i < Rope->Indices.Indices.Num(); ++i)
		if (Rope->Indices.Indices(i) >= Vertices) __builtin_trap();
	FRecordingRenderInterface RI;
	Rope->Render(Actor, &RI, 5, 0);
	(void)Actor->IsRopeCollapsed();
	(void)Rope->GetCollisionBoundingBox(Actor);

	// No collector runs here: both go at once.
	Actor->Rope = nullptr;
	delete Rope;
	delete Actor;
	return 0;
}
