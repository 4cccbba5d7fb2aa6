// The ocean actor's drawn grid: 30 x 30 quads over its rectangle as one
// vertex stream with two texture sets and a triangle list. Traces meet the
// ocean's plane instead, so its line check never reports a hit of its own.
#pragma once

#include "engine/Render/ArrayVertexStream.h"
#include "engine/Render/RawIndexBuffer.h"
#include "engine/World/Primitive.h"

class AEOceanInfo;

enum
{
	OCEANGRID_Quads = 30,
	OCEANGRID_Vertices = (OCEANGRID_Quads + 1) * (OCEANGRID_Quads + 1),
	OCEANGRID_Indices = OCEANGRID_Quads * OCEANGRID_Quads * 6,
};

struct FOceanGridVertex
{
	FLOAT X = 0.f, Y = 0.f, Z = 0.f;
	FLOAT U = 0.f, V = 0.f;
	FLOAT U2 = 0.f, V2 = 0.f;
};
static_assert(sizeof(FOceanGridVertex) == 28, "an ocean grid vertex is 28 bytes");

typedef TArrayVertexStream<FOceanGridVertex> FOceanGridVertexStream;

class UEOceanPrimitive : public UPrimitive
{
	DECLARE_CLASS(UEOceanPrimitive, UPrimitive, 0, Engine)

	AEOceanInfo* Owner = nullptr;
	FRawIndexBuffer Indices;
	FOceanGridVertexStream Vertices;

	// Lays the grid over the owner's rectangle.
	void Build(AEOceanInfo* InOwner);
	// A trace always stops here without a hit record of its own.
	UBOOL LineCheck(FCheckResult& Result, AActor* Owner, const FVector& End, const FVector& Start, const FVector& Extent, DWORD ExtraNodeFlags) override;
	void Destroy() override;
};
