// The placeable actors of the soft-body kinds: the counts and texture
// scales their kind builds from, which traces meet their body, and for the
// climbable rope the pawn that climbs it.
#pragma once

#include "physics/SoftBody/SoftBodyActor.h"

class UStaticMesh;
class UESBRopeClimb;

enum ESBRopeClimbFlags : DWORD
{
	SBRC_SteadyTop = 0x1,
	SBRC_SteadyBottom = 0x2,
	SBRC_RolledUp = 0x8,
};

// Bits of the first actor flag word a climbable rope switches with its rolled-up state.
enum : DWORD { AF1_RopeRolledUp = 0x00000080, AF1_RopeHanging = 0x00200000 };

class AESBCustomActor : public AESoftBodyActor
{
	DECLARE_CLASS(AESBCustomActor, AESoftBodyActor, SBAF_ClassFlags, TesseraGameplay)

public:
	INT CustomWord = 0;
	// Traces of any of the three soft-body channels the actor answers on meet its body.
	UPrimitive* GetCollisionPrimitiveFor(AActor* Other, DWORD QueryFlags, UBOOL& bOutFlag) override;
};

class AESBPatchActor : public AESoftBodyActor
{
	DECLARE_CLASS(AESBPatchActor, AESoftBodyActor, SBAF_ClassFlags, TesseraGameplay)

public:
	FLOAT TextureScaleU = 1.f;
	FLOAT TextureScaleV = 1.f;
	INT NumColumns = 0; // cells across, or strips
	INT NumRows = 0;    // cells down, or segments per strip

	void StaticConstructor();
	// Traces of any of the three soft-body channels the actor answers on meet its body.
	UPrimitive* GetCollisionPrimitiveFor(AActor* Other, DWORD QueryFlags, UBOOL& bOutFlag) override;
};

class AESBStripDoorActor : public AESBPatchActor
{
	DECLARE_CLASS(AESBStripDoorActor, AESBPatchActor, SBAF_ClassFlags, TesseraGameplay)
};

class AESBRopeActor : public AESoftBodyActor
{
	DECLARE_CLASS(AESBRopeActor, AESoftBodyActor, SBAF_ClassFlags, TesseraGameplay)

public:
	FLOAT TextureScaleU = 1.f;
	FLOAT TextureLengthV = 64.f; // rope length per repeat of the texture along it
	INT NumSegments = 0;
	FLOAT SegmentLength = 64.f;
	FLOAT Radius = 2.f;

	void StaticConstructor();
	// Only traces of the first soft-body channel meet a rope.
	UPrimitive* GetCollisionPrimitiveFor(AActor* Other, DWORD QueryFlags, UBOOL& bOutFlag) override;
};

class AESBChainActor : public AESBRopeActor
{
	DECLARE_CLASS(AESBChainActor, AESBRopeActor, SBAF_ClassFlags, TesseraGameplay)

public:
	UStaticMesh* LinkMesh = nullptr;
	INT ChainWord = 0;
};

class AESBRopeClimbActor : public AESBRopeActor
{
	DECLARE_CLASS(AESBRopeClimbActor, AESBRopeActor, SBAF_ClassFlags, TesseraGameplay)

public:
	AActor* Climber = nullptr;
	DWORD ClimbFlags = 0;

	// Grabbing from the top holds particles 2 and 4, from the bottom the last
	// two but one; the pawn stops feeling the rope's push while it climbs.
	void SetClimber(AActor* Pawn, UBOOL bAttach, UBOOL bFirstEnd) override;
	// Starts one climb step; false at the end the rope allows.
	UBOOL ClimbStep(UBOOL bTowardFirstEnd) override;

	UESBRopeClimb* ClimbRope() const;
};
