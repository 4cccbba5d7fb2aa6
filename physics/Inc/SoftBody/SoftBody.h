// UESoftBody: the engine's own deformable bodies (cloth, strip doors, ropes,
// chains): particles in the owner actor's frame, integrated with Verlet and
// held together by distance links relaxed in place. It never uses the
// rigid-body kit; every step, collision and constraint is computed here.
#pragma once

#include "core/Base/DynamicArray.h"
#include "core/Math/Box.h"
#include "core/Math/Matrix.h"
#include "core/Math/Plane.h"
#include "core/Math/Rotator.h"
#include "engine/Render/SoftBodyVertex.h"
#include "engine/World/Primitive.h"

class AActor;
class AESoftBodyActor;
class FRenderInterface;
struct FPrimitiveLightInfo;
class UViewport;
struct FCoords;

// The bit of the viewing controller's show flags that outlines soft bodies' collision primitives.
enum : DWORD { SBSHOW_Outlines = 0x2 };

enum ESoftBodyParticleFlags : DWORD
{
	SBP_Fixed = 0x1,  // pinned: never integrated, pushed or corrected
	SBP_Marked = 0x2, // drawn as a marker point
	SBP_Welded = 0x4, // one end of a weld or seam pair; rebuilt after every load
};

struct FSBParticle
{
	DWORD Flags = 0;
	FVector Position, OldPosition, Acceleration, Wind, Force;
	FLOAT NoiseU = 0.f, NoiseV = 0.f;

	UBOOL IsFixed() const { return (Flags & SBP_Fixed) != 0; }
	friend FArchive& operator<<(FArchive& Ar, FSBParticle& P);
};

struct FSBLink
{
	INT ParticleA = 0, ParticleB = 0;
	FLOAT RestLength = 0.f;
};

// An axis value of 0 names no particle (particle 0 never serves as an axis);
// a negative value names particle -value and reverses the axis.
struct FSBAttachment
{
	AActor* Actor = nullptr;
	INT Particle = 0;
	INT AxisParticleX = 0;
	INT AxisParticleZ = 0;
};

struct FSBParticlePair
{
	INT ParticleA = 0, ParticleB = 0;
};

struct FSBContact
{
	AActor* Actor = nullptr;
	FVector PredictedLocation; // owner frame: the actor 0.08 s ahead
	FVector Velocity;          // owner frame
};

class UESoftBody : public UPrimitive
{
	DECLARE_CLASS(UESoftBody, UPrimitive, 0x4084004, Engine)

public:
	enum { CURRENT_DATA_VERSION = 16, MAX_PASSES = 3, MAX_ITERATIONS = 6, MAX_VERTICES = 65536 };
	// Stored bytes of one particle, link, plane, box, sphere, attachment (without its reference) and pair.
	enum { PARTICLE_BYTES = 72, LINK_BYTES = 12, PLANE_BYTES = 16, BOX_BYTES = 25, SPHERE_BYTES = 16, ATTACHMENT_BYTES = 13, PAIR_BYTES = 8 };

	INT DataVersion = CURRENT_DATA_VERSION;
	AESoftBodyActor* SoftBodyActor = nullptr;
	FBox LocalBounds;
	FRotator LastActorRotation;
	FVector LastActorLocation;
	TArray<FSBParticle> Particles;
	TArray<FSBLink> Links;
	TArray<FPlane> CollisionPlanes;
	TArray<FBox> CollisionBoxes;
	TArray<FSphere> CollisionSpheres;
	TArray<FSBAttachment> Attachments;
	TArray<FSBParticlePair> WeldPairs;
	TArray<FSBParticlePair> SeamPairs;
	FVector Gravity;
	// Stored in place and read by nothing, so that stored bodies keep loading.
	DWORD Reserved[10] = {};
	UBOOL bCollidePawns = 0;
	UBOOL bAttachXAxisExact = 0;
	UBOOL bAttachDefaultZAlongX = 0;
	UBOOL bBoneCollision = 0;
	UBOOL bWorldGravity = 0;
	FLOAT ContactFriction = 0.f;
	FLOAT PawnPushScale = 0.f;
	INT Passes = 1;
	INT Iterations = 1;
	UBOOL bCollideLinks = 0;
	FLOAT InertiaScale = 0.f;
	FLOAT HitImpulseScale = 1.f;
	// Random in [0, 256) for every new body; a stored body brings its own.
	FLOAT NoiseOffsetU = NewNoiseOffset(), NoiseOffsetV = NewNoiseOffset();
	INT SelectedProxy = -1;
	INT SelectedProxyKind = 0;
	TArray<FSBContact> Contacts;
	// -10 also means never drawn.
	FLOAT LastRenderTime = -10.f;
	FLOAT StepTime = 0.03333f;
	FMatrix WorldToLocal = FMatrix::Identity;
	FMatrix LocalToWorld = FMatrix::Identity;
	// The kind's render mesh, rebuilt from the particles after every step; never stored.
	FSoftBodyVertexStream Vertices;
	FRawIndexBuffer Indices;

	// What the editing tools make: owned by Owner, standing where it stands.
	void InitForOwner(AESoftBodyActor* Owner);

	void Serialize(FArchive& Ar) override;
	void PostLoad() override;
	void Destroy() override;

	FBox GetRenderBoundingBox(const AActor* Owner) override;
	FSphere GetRenderBoundingSphere(const AActor* Owner) override;
	FBox GetCollisionBoundingBox(const AActor* Owner) const override;

	// A draw of the body at level time Now in program frame Frame: keeps it stepping.
	void NoteDrawn(FLOAT Now, QWORD Frame);
	// Draws the kind's mesh with the owner's material (plainly without one) for view mode ViewMode, the
	// viewing player's render mode; the draw, hit test or not, keeps the body stepping.
	virtual void Render(FRenderInterface* RI, INT ViewMode, QWORD Frame, UBOOL bHitTesting, const FPrimitiveLightInfo* Lights = nullptr);
	// For a view whose show flags carry SBSHOW_Outlines: the collision primitives outlined in owner space
	// (the picked one in red) and the marked particles as small crosses, each primitive pickable on a
	// hit-testing viewport. The caller has set the transform to LocalToWorld and skips it for hit tests.
	void DrawOutlines(FRenderInterface* RI, DWORD ShowFlags, UViewport* Viewport);
	// The scene's draw of the owner: in its frame, the outlines the viewing player's show flags ask for,
	// then the kind's own drawing in that player's render mode.
	void RenderForActor(FDynamicActor& Record, const FActorDrawArgs& Args) override;
	// The kind's part of the scene's draw: its Render (a chain draws its link mesh with the record).
	virtual void RenderKind(FDynamicActor& Record, const FActorDrawArgs& Args, INT ViewMode, QWORD Frame);
	// The first element of the kind a trace meets, in stored order (not the
	// nearest): 0 with Result filled, 1 when none is met.
	UBOOL LineCheck(FCheckResult& Result, AActor* Owner, const FVector& End, const FVector& Start, const FVector& Extent, DWORD ExtraNodeFlags) override;

	// The kind's stored data, after the body's own.
	virtual void SerializeKind(FArchive& Ar) { (void)Ar; }
	// Rebuilds the kind's render mesh from the particles.
	virtual void UpdateRenderData() {}
	// Runs Step while the body was drawn within the last five seconds.
	virtual void ConditionalStep();
	virtual void Step();
	virtual void GatherContacts();
	virtual void ApplyWind();
	virtual void ApplyActorMotion();
	virtual void AccumulateAccelerations();
	virtual void Integrate();
	virtual void Relax();
	virtual void EnforceWelds();
	virtual void Collide();
	virtual UBOOL CollideParticleWithPawn(INT Particle, INT Contact, FLOAT HalfHeight, FLOAT Radius);
	virtual UBOOL CollideLinkWithPawn(INT A, INT B, INT Contact, FLOAT HalfHeight, FLOAT Radius);
	virtual void SatisfyLinks();
	virtual void DriveAttachments();
	virtual void UpdateBounds();
	virtual void AddImpulse(INT Particle, const FVector& Impulse);
	virtual void ApplyAttachedHit(AActor* Actor, const FVector& Impulse);
	// Kinds push the particles of their last hit.
	virtual void ApplyHitImpulse(const FVector& Impulse) { (void)Impulse; }
	virtual void Burst(const FVector& WorldPoint);
	virtual void Tear(const FVector& WorldPoint);

	// Editing of the picked collision primitive (kinds 1 plane, 2 box, 3 sphere).
	void SelectProxy(INT Index, INT Kind) { SelectedProxy = Index; SelectedProxyKind = Kind; }
	void ClearProxySelection() { SelectedProxy = -1; SelectedProxyKind = 0; }
	void DeleteSelectedProxy();
	void EditSelectedProxy(const FVector& Delta, const FRotator& Rotation, UBOOL bScale);

	INT AddParticle(DWORD Flags, const FVector& Position, FLOAT NoiseU, FLOAT NoiseV, UBOOL bAllowDuplicate);
	void AddLink(INT A, INT B, FLOAT RestLength);
	INT Attach(AActor* Actor, INT Particle, INT AxisX, INT AxisZ);
	void Detach(AActor* Actor);
	// Before the editing tools store the body: attachments without actor go.
	void PreSave();

	// After a load: the indices the links, attachments and pairs hold all
	// name particles that exist. A body whose stored indices do not is
	// emptied (nothing of it is simulated) and reported; false then.
	virtual UBOOL ValidateIndices();

	// The owner's frame, refreshed at the start of every step.
	void RefreshTransforms();

protected:
	static FLOAT NewNoiseOffset();
	FVector ToLocalPoint(const FVector& World) const { return WorldToLocal.TransformFVector(World); }
	FVector ToWorldPoint(const FVector& Local) const { return LocalToWorld.TransformFVector(Local); }
	FVector ToLocalDirection(const FVector& World) const { return WorldToLocal.TransformNormal(World); }
	// The owner's time of the level and length of this frame; 0 without a level.
	FLOAT LevelTime() const;
	FLOAT FrameTime() const;
	// Marks the welded particles from the two pair lists.
	void RebuildWeldFlags();
	// One link corrected as the base solver does (Share: the part the first end takes when both are free).
	void SolveLink(const FSBLink& Link, FLOAT Share);
	void ApplyFriction(FSBParticle& P) const;
	// The first element of the kind the local segment S..E meets: its
	// distance from S and the hit point, the kind recording its particles.
	virtual UBOOL HitElement(const FVector& S, const FVector& E, const FVector& Dir, FLOAT Len, const FVector& Extent, FLOAT& Distance,
		FVector& Point)
	{
		(void)S; (void)E; (void)Dir; (void)Len; (void)Extent; (void)Distance; (void)Point;
		return 0;
	}
	// Forgets the mesh: a layout the particles cannot fill draws nothing.
	void DropMesh();
	// Sizes the vertices to Count (capacity kept); true while the index pattern is still to be built.
	UBOOL PrepareMesh(INT VertexCount);
	void AddMeshTriangle(INT A, INT B, INT C)
	{
		Indices.Indices.AddItem(static_cast<_WORD>(A));
		Indices.Indices.AddItem(static_cast<_WORD>(B));
		Indices.Indices.AddItem(static_cast<_WORD>(C));
	}
	// The impulse a hit gives, in the owner's frame and 500 long.
	FVector HitImpulse(const FVector& WorldImpulse) const;
	// The kind's share of the stored form in a counting pass (the mesh is never stored).
	void CountMesh(FArchive& Ar);
	void SendCollidedBy(AActor* Other, const FVector& WorldPoint);
};

// The plane, box and sphere of the owner's editable lists as the body keeps them.
FBox appSoftBodyBoxFromOriginal(const FLOAT Values[6]);
