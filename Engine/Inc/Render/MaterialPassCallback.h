// How a material draws a batch: the batcher hands the material a callback
// that issues the draw call once the material has set its passes up.
#pragma once

#include "core/Base/CoreTypes.h"

class FRenderInterface;

struct FMaterialPassCallback
{
	INT PassKind = 0;
	const void* PassData = nullptr;
	BYTE SettingA = 0;
	BYTE SettingB = 0;
	// 1: the device culls back faces; 0: no culling.
	INT CullMode = 1;
	INT Reserved = 0;
	// The state index that state-switching materials read (0 default, 1 and 2 their alternatives).
	INT MaterialState = 0;

	FMaterialPassCallback(INT InPassKind, BYTE InSettingA = 0, BYTE InSettingB = 0)
		: PassKind(InPassKind), SettingA(InSettingA), SettingB(InSettingB)
	{
	}
	virtual ~FMaterialPassCallback() = default;
	virtual void Prepare(INT A, INT B) { (void)A; (void)B; }
	virtual void Draw(FRenderInterface* RI) = 0;
};

// Draws a run of primitives of the dynamic stream.
struct FDrawPrimitiveCallback : FMaterialPassCallback
{
	enum { PASS_KIND = 9 };
	INT PrimitiveType;
	INT FirstVertex;
	INT PrimitiveCount;

	FDrawPrimitiveCallback(INT InType, INT InFirst, INT InCount)
		: FMaterialPassCallback(PASS_KIND), PrimitiveType(InType), FirstVertex(InFirst), PrimitiveCount(InCount)
	{
	}
	void Draw(FRenderInterface* RI) override;
};

// A pass that draws nothing.
struct FNoDrawCallback : FMaterialPassCallback
{
	enum { PASS_KIND = 13 };
	FNoDrawCallback() : FMaterialPassCallback(PASS_KIND) {}
	void Draw(FRenderInterface* RI) override { (void)RI; }
};
