// UProjectorRenderInfo: a projector's projection as the actors that receive it
// share it (material, blend modes, kind flags, matrices and life time), held
// by reference count in their projector lists.
#pragma once

#include "core/Object/UnClass.h"
#include "core/Math/Matrix.h"
#include "engine/World/NodeProjection.h"

class UMaterial;
class UTexture;

// Bits of UProjectorRenderInfo::Flags: the projection's kind.
enum EProjectorRenderFlags : DWORD
{
	PRF_Perspective = 0x1,
	PRF_ProjectFlagA = 0x2,
	PRF_SecondTexture = 0x4,
	PRF_ProjectFlagC = 0x8,
};

// How a projection's picture meets the frame where it falls (UProjectorRenderInfo::FrameBlendMode):
// laid over it as it stands, multiplied into it, blended in by the picture's alpha, or added to it.
// Values past these draw nothing.
enum EProjectorFrameBlend : BYTE
{
	PFB_Replace = 0,
	PFB_Modulate = 1,
	PFB_AlphaBlend = 2,
	PFB_Add = 3,
};

class UProjectorRenderInfo : public UObject
{
	DECLARE_CLASS(UProjectorRenderInfo, UObject, 0x40, Engine)

	INT RefCount = 0;
	DOUBLE StartTime = 0.0;
	DOUBLE ExpireTime = 0.0;
	UMaterial* Material = nullptr;
	FMatrix Matrix;
	DWORD Flags = 0;
	UTexture* SecondTexture = nullptr;
	BYTE BlendMode = 0;
	BYTE FrameBlendMode = 0;
	FMatrix SecondMatrix;
	FMatrix AuxMatrix;

	void Serialize(FArchive& Ar) override;

	void AddReference() { ++RefCount; }
	// Destroys the object when this was its last holder (or a stored count
	// left it with none); true when it is gone and must not be touched again.
	UBOOL DropReference();
	// Whether the projection is still cast at Now: it has a material and has not yet expired.
	UBOOL IsShownAt(DOUBLE Now) const { return Material && Now < ExpireTime; }
};

// Lists Info once, taking a reference for the list (nothing for none or one already listed).
void appAddProjector(TArray<UProjectorRenderInfo*>& List, UProjectorRenderInfo* Info);
// Drops one reference of every entry and empties the list (an actor's projector list at its end).
void appReleaseProjectorList(TArray<UProjectorRenderInfo*>& List);

// A render info as the level's own surfaces receive it: the nodes that list this share one reference
// on the render info, let go when the last of them lets this go.
class FProjectorNodeProjection : public FNodeProjection
{
public:
	explicit FProjectorNodeProjection(UProjectorRenderInfo* InInfo) : Info(InInfo)
	{
		if (Info) Info->AddReference();
	}
	~FProjectorNodeProjection() override
	{
		if (Info) Info->DropReference();
	}
	FProjectorNodeProjection(const FProjectorNodeProjection&) = delete;
	FProjectorNodeProjection& operator=(const FProjectorNodeProjection&) = delete;

	UProjectorRenderInfo* GetInfo() const { return Info; }

private:
	UProjectorRenderInfo* Info;
};
