// UPolys: the list of polygons a brush keeps its shape in, and that a BSP
// model refers to as the polygons it was built from.
#pragma once

#include "engine/World/Poly.h"

#include "core/Object/UnClass.h"
#include "core/Base/DynamicArray.h"

GH_ARRAY_TAG(FPoly, "FArray::FPoly");

class UPolys : public UObject
{
	DECLARE_BASE_CLASS(UPolys, UObject, 0x80, Engine)

	TArray<FPoly> List;

	explicit UPolys(EInternal X);
	~UPolys() override;

	void Destroy() override;
	// The count is stored twice (count, then capacity written equal to it);
	// a load refuses a bad count or a polygon with a bad vertex count.
	void Serialize(FArchive& Ar) override;
};
