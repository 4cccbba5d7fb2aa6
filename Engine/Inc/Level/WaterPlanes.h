// Water planes and interactive water: a virtual water plane and an
// interactive water area, each keeping a primitive of empty grid resources
// alive (made on demand, made afresh whenever the interactive water changes,
// loads or is stored), and the two data classes they own.
#pragma once

#include "engine/Level/Info.h"
#include "engine/Render/DeviceResource.h"
#include "engine/Render/RawIndexBuffer.h"
#include "engine/World/Primitive.h"

class AEVirtualWaterPlane;
class AEInteractiveWaterInfo;

// A grid of (GridWidth + 1) x (GridHeight + 1) vertices, two unsigned 16-bit
// (column, row) values each, written row by row.
struct FWaterGridVertexStream : FDeviceVertexStream
{
	INT Revision = 1;
	INT GridWidth = 0;
	INT GridHeight = 0;

	FWaterGridVertexStream();
	void SetGridSize(INT Width, INT Height);
	// Nothing to upload while either side is empty.
	INT GetRevision() override { return GridWidth == 0 || GridHeight == 0 ? 0 : Revision; }
	INT GetStride() override { return 4; }
	INT GetSize() override;
	void CopyData(void* Dest, INT First, INT Count) override;
	void GetDataPointer(void*& Out, INT First) override { (void)First; Out = nullptr; }
	INT VertexCount() const;
};

class UEWaterPatch : public UObject
{
	DECLARE_CLASS(UEWaterPatch, UObject, 0, Engine)
	FRawIndexBuffer Indices;
};

class UEWaterWaveSource : public UObject
{
	DECLARE_CLASS(UEWaterWaveSource, UObject, 0, Engine)
};

// Neither water primitive is ever hit by a line check.
class UEVirtualWaterPrimitive : public UPrimitive
{
	DECLARE_CLASS(UEVirtualWaterPrimitive, UPrimitive, 0, Engine)

	AEVirtualWaterPlane* Owner = nullptr;
	UObject* LinkA = nullptr;
	UObject* LinkB = nullptr;
	INT Words[5] = {};
	FRawIndexBuffer Indices[5];
	FWaterGridVertexStream Grids[5];

	void Attach(AEVirtualWaterPlane* InOwner);
	UBOOL LineCheck(FCheckResult& Result, AActor* Owner, const FVector& End, const FVector& Start, const FVector& Extent, DWORD ExtraNodeFlags) override;
};

class UEWaterPrimitive : public UPrimitive
{
	DECLARE_CLASS(UEWaterPrimitive, UPrimitive, 0, Engine)

	AEInteractiveWaterInfo* Owner = nullptr;
	FRawIndexBuffer SurfaceIndices[4];
	FWaterGridVertexStream SurfaceGrid;
	FRawIndexBuffer Indices[5];
	FWaterGridVertexStream Grids[5];

	UBOOL LineCheck(FCheckResult& Result, AActor* Owner, const FVector& End, const FVector& Start, const FVector& Extent, DWORD ExtraNodeFlags) override;
};

class AEVirtualWaterPlane : public AInfo
{
	DECLARE_CLASS(AEVirtualWaterPlane, AInfo, 0, Engine)
	void StaticConstructor();

	INT Words[2] = {};
	// The two references the primitive copies, when both are set.
	UObject* LinkA = nullptr;
	UObject* LinkB = nullptr;
	FLOAT Extent = 10000.f;
	FLOAT Spacing = 40.f;
	FVector Size = FVector(10000, 10000, 0);
	TArray<INT> Items;
	UEVirtualWaterPrimitive* Primitive = nullptr;

	UPrimitive* GetPrimitive(UBOOL bSimpleCollision = 0) override;
	void Destroy() override;
};

class AEInteractiveWaterInfo : public AInfo
{
	DECLARE_CLASS(AEInteractiveWaterInfo, AInfo, 0, Engine)
	void StaticConstructor();

	INT Words[2] = {};
	INT Steps = 1;
	FLOAT StepTime = 0.0333f;
	FVector Direction = FVector(1, 0, 0);
	FLOAT Values[5] = {1.f, 100.f, 1.f, 1.f, 50.f};
	FLOAT SizeX = 1000.f;
	FLOAT SizeY = 1000.f;
	FLOAT AppliedSizeX = 1000.f;
	FLOAT AppliedSizeY = 1000.f;
	INT ResetWord = 0;
	TArray<UObject*> WaterObjects;
	UEWaterPrimitive* Primitive = nullptr;

	UPrimitive* GetPrimitive(UBOOL bSimpleCollision = 0) override;
	void OnPropertiesChanged() override;
	void PostLoad() override;
	void Serialize(FArchive& Ar) override;
	void Destroy() override;
	// Drops the primitive at once and makes a fresh one of the current size.
	void RecreatePrimitive();
};
