// The soft-body kinds: a rope drawn as a capped tube, the rope a pawn
// climbs, a chain of stiff links, a cloth patch and a door of hanging
// strips. Each reads its particles in a fixed layout sized by its owner's
// counts, rebuilds its render mesh after every step, tests traces against
// its own shape and pushes the particles a hit met.
#pragma once

#include "physics/SoftBody/SoftBody.h"

#include "engine/Render/SoftBodyVertex.h"

class FRenderInterface;
class AESBRopeActor;
class AESBPatchActor;
class AESBRopeClimbActor;
class UStaticMesh;
struct FActorDrawArgs;
struct FDynamicActor;

class UESBRope : public UESoftBody
{
	DECLARE_CLASS(UESBRope, UESoftBody, 0x4084004, TesseraGameplay)

public:
	enum { MAX_SIDES = 64 };

	INT HitParticles[2] = {-1, -1};
	INT Sides = 0;
	INT RingStride = 0;
	FLOAT UStep = 0.f;
	FLOAT AngleStep = 0.f;

	// What the editing tools make: owned by Owner, a tube of InSides sides.
	void InitRope(AESoftBodyActor* Owner, INT InSides);
	void UpdateRenderData() override;
	void ApplyHitImpulse(const FVector& Impulse) override;
	void SerializeKind(FArchive& Ar) override;

	// The owner as a rope actor; none for another owner.
	AESBRopeActor* RopeOwner() const;
	// The segments the owner names when the particles hold them and the tube fits the 16-bit indices; else -1.
	INT UsableSegments() const;

protected:
	UBOOL HitElement(const FVector& S, const FVector& E, const FVector& Dir, FLOAT Len, const FVector& Extent, FLOAT& Distance,
		FVector& Point) override;
	void SetSides(INT InSides);
};

class UESBRopeClimb : public UESBRope
{
	DECLARE_CLASS(UESBRopeClimb, UESBRope, 0x4084004, TesseraGameplay)

public:
	INT SegmentCount = 0;
	AActor* Climber = nullptr;
	INT HandParticle = 0;
	INT FootParticle = 0;
	FLOAT ClimbPhase = 0.f;

	void InitClimb(AESoftBodyActor* Owner, INT InSides);
	void SatisfyLinks() override;
	void Step() override;
	void SerializeKind(FArchive& Ar) override;
	void SetRestLength(FLOAT Length);
	// Two sideways shoves, at the hands and at the feet, from four draws of the generator.
	void Jiggle(INT A, INT B);

	AESBRopeClimbActor* ClimbOwner() const;

protected:
	// The climber hangs behind the rope below its hands and turns with it.
	void PlaceClimber(FLOAT OldPhase);
};

class UESBChain : public UESBRope
{
	DECLARE_CLASS(UESBChain, UESBRope, 0x4084004, TesseraGameplay)

public:
	void UpdateRenderData() override {}
	void SatisfyLinks() override;
	// Lines for the links; the chain's link mesh needs the scene's record of the owner (RenderLinks).
	void Render(FRenderInterface* RI, INT ViewMode, QWORD Frame, UBOOL bHitTesting, const FPrimitiveLightInfo* Lights = nullptr) override;
	// The owner's link mesh once per link, with the link's frame times LocalToWorld as the record's matrix
	// (the record keeps the last link's); without a link mesh the lines of Render.
	void RenderLinks(FDynamicActor& Record, const FActorDrawArgs& Args, QWORD Frame);
	void RenderKind(FDynamicActor& Record, const FActorDrawArgs& Args, INT ViewMode, QWORD Frame) override
	{
		(void)ViewMode;
		RenderLinks(Record, Args, Frame);
	}
	// The frame of link I (particles I and I + 1) in the owner's space: origin, X, Y, Z up the chain.
	FCoords LinkFrame(INT I) const;
};

class UESBPatch : public UESoftBody
{
	DECLARE_CLASS(UESBPatch, UESoftBody, 0x4084004, TesseraGameplay)

public:
	INT HitParticles[4] = {-1, -1, -1, -1};

	void InitPatch(AESoftBodyActor* Owner);
	void UpdateRenderData() override;
	void SerializeKind(FArchive& Ar) override { Super::SerializeKind(Ar); CountMesh(Ar); }
	void ApplyHitImpulse(const FVector& Impulse) override;

	AESBPatchActor* PatchOwner() const;

protected:
	UBOOL HitElement(const FVector& S, const FVector& E, const FVector& Dir, FLOAT Len, const FVector& Extent, FLOAT& Distance,
		FVector& Point) override;
	// The owner's columns and rows when the particles fill its layout and it fits the 16-bit indices.
	UBOOL UsableGrid(INT& Columns, INT& Rows) const;
	// The particles the layout of Columns by Rows holds.
	virtual SQWORD LayoutParticles(INT Columns, INT Rows) const;
};

class UESBStripDoor : public UESBPatch
{
	DECLARE_CLASS(UESBStripDoor, UESBPatch, 0x4084004, TesseraGameplay)

public:
	void UpdateRenderData() override;

protected:
	UBOOL HitElement(const FVector& S, const FVector& E, const FVector& Dir, FLOAT Len, const FVector& Extent, FLOAT& Distance,
		FVector& Point) override;
	SQWORD LayoutParticles(INT Strips, INT Segments) const override;
};

// A triangle of the custom mesh: corners 0, 1, 2; edge k joins corners k and k + 1.
struct FSBCustomTriangle
{
	INT VertexIndex[3] = {0, 0, 0};
	INT EdgeIndex[3] = {0, 0, 0};
	FVector Normal, TangentU, TangentV;
};

// A render vertex of the custom mesh, carried by one particle.
struct FSBCustomVertex
{
	INT Particle = 0;
	FVector Normal, Tangent, Binormal;
};

struct FSBCustomEdge
{
	INT VertexA = 0, VertexB = 0;
	FVector Midpoint, Normal, Tangent, Binormal;
	FLOAT U = 0.f, V = 0.f;
};

class UESBCustom : public UESoftBody
{
	DECLARE_CLASS(UESBCustom, UESoftBody, 0x4084004, TesseraGameplay)

public:
	TArray<FSBCustomTriangle> Triangles;
	TArray<FSBCustomVertex> RenderVertices;
	TArray<TArray<INT>> VertexTriangles;
	TArray<FSBCustomEdge> Edges;
	TArray<INT> ParticleToVertex;
	INT LastHitTriangle = -1;
	QWORD FrameStamp = 0;
	UBOOL Subdivide = 0;

	void InitCustom(AESoftBodyActor* Owner);
	void Destroy() override;
	virtual void UpdateTriangleFrames();
	void UpdateRenderData() override;
	void ApplyHitImpulse(const FVector& Impulse) override;
	void SerializeKind(FArchive& Ar) override;
	void SetSubdivide(UBOOL bOn);
	void ClearTopology();
	// After a load: every stored index names an element that exists. A
	// topology that does not is emptied (the body draws nothing) and reported.
	UBOOL ValidateIndices() override;
	UBOOL ValidateTopology();
	// Whether every triangle's edges name stored edges (what the split needs).
	UBOOL EdgesCover() const;

protected:
	UBOOL HitElement(const FVector& S, const FVector& E, const FVector& Dir, FLOAT Len, const FVector& Extent, FLOAT& Distance,
		FVector& Point) override;
	QWORD CurrentFrame() const;
};

// The texture axes of a triangle: the directions along which U and V grow
// across the corners (A, Ua, Va), (B, Ub, Vb), (C, Uc, Vc), in its plane.
void appSoftBodyTextureAxes(const FVector& A, FLOAT Ua, FLOAT Va, FVector B, FLOAT Ub, FLOAT Vb, const FVector& C, FLOAT Uc, FLOAT Vc,
	FVector& TangentU, FVector& TangentV);

// The entry test of a segment against a box: a start inside passes; the
// entry point must lie in the box grown by 0.1 on every side.
UBOOL appSoftBodySegmentMeetsBox(const FVector& Start, const FVector& End, const FBox& Box);
