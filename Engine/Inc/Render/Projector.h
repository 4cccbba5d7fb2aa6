// AProjector: an actor that projects a material along its view direction. It
// keeps its projection volume (six planes, eight corners, their box) and its
// matrices up to date, and shares the projection through a reference-counted
// UProjectorRenderInfo that the receiving actors keep in their projector lists.
#pragma once

#include "engine/Level/Actor.h"
#include "core/Math/Box.h"
#include "core/Math/Matrix.h"

class UMaterial;
class UTexture;
class UProjectorRenderInfo;

class AProjector : public AActor
{
	DECLARE_CLASS(AProjector, AActor, 0, Engine)
	void StaticConstructor();

	BYTE BlendMode = 0;
	BYTE FrameBlendMode = 0;
	UMaterial* ProjectedMaterial = nullptr;
	// Full opening angle in degrees; 0 projects in parallel.
	INT FieldOfView = 0;
	// Depth of the volume along the view direction.
	INT TraceDistance = 0;
	DWORD ProjectFlagsA = 0;
	INT ProjectWordA = 0;
	// Bit 0, with a second texture, reads that texture by depth through SecondMatrix.
	DWORD ProjectFlagsB = 0;
	UTexture* SecondTexture = nullptr;
	DWORD ProjectFlagsC = 0;
	// Normals face inward: a point is inside when N.p - W >= 0 for all six.
	FPlane FrustumPlanes[6];
	// 0-3 the near face in order around it, 4-7 the far face in the same order.
	FVector FrustumVertices[8];
	FBox FrustumBox;
	UProjectorRenderInfo* RenderInfo = nullptr;
	FMatrix SecondMatrix;
	FMatrix AuxMatrix;
	FMatrix ProjectionMatrix;
	FVector AttachLocation;
	// Bit 0 mirrors a parallel projection along Y.
	DWORD ProjectFlagsD = 0;
	DWORD ProjectWords[5] = {0, 0, 0, 0, 0};

	void Destroy() override;
	void OnPropertiesChanged() override;
	void PostEditMove() override;
	UPrimitive* GetPrimitive(UBOOL bSimpleCollision = 0) override;
	void PostTick(FLOAT DeltaSeconds) override;
	// Placed and zoned, a projector throws its projection (a kind that throws one attaches here).
	void PostBeginPlay() override;

	// The base projector attaches nothing: a kind of projector that throws its
	// projection onto receivers makes its render info here.
	virtual void Attach() {}
	virtual void Detach(UBOOL bForce);
	// Lets go of the render info, which keeps its expiry time.
	virtual void Abandon();
	// Rebuilds the volume and the matrices; a projector without a material to
	// size it, or with a volume of no depth, keeps what it had.
	virtual void CalcMatrix();

	// Gives the render info to Other once (one more reference); takes it back once.
	void AttachActor(AActor* Other);
	void DetachActor(AActor* Other);
	// Sets the render info's end Lifetime seconds from now (0 leaves it), then abandons it.
	void AbandonProjector(FLOAT Lifetime);
};

// The projector natives found by name ("intAProjectorexec...").
void* appFindProjectorNativeSymbol(const TCHAR* Symbol);
