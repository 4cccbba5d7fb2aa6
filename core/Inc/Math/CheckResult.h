// FCheckResult: the hit record of the world's collision queries; hit lists chain through Next.
#pragma once

#include "core/Math/Vector.h"

class AActor;
class UPrimitive;
class UMaterial;

struct FCheckResult
{
	FCheckResult* Next = nullptr;
	AActor* Actor = nullptr;
	// Zero until a query fills them: a hit record read before (an empty floor
	// check, a copied miss) must not carry stack garbage into movement.
	FVector Location{0.f, 0.f, 0.f};
	FVector Normal{0.f, 0.f, 0.f};
	UPrimitive* Primitive = nullptr;
	FLOAT Time = 0.f;   // 1.0 = nothing hit, when the query sets it
	INT Item = -1;      // BSP node of a model hit, -1 otherwise
	UMaterial* Material = nullptr;
	INT HitBone = 0;

	FCheckResult() = default;
	explicit FCheckResult(FLOAT InTime, FCheckResult* InNext = nullptr) : Next(InNext), Time(InTime) {}
	FCheckResult* GetNext() const { return Next; }
};
