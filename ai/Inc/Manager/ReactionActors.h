// Reaction actors: spots in a level where an idle NPC may walk up and play a
// short scene (look at a device, kick an object, pick something up). The
// manager keeps the level's list, answers which one an NPC may use, and
// refreshes one actor a frame whether a player can see it.
#pragma once

#include "engine/Level/Actor.h"

class AController;
class AEAIController;

enum EReactionActorFlags : DWORD
{
	SRAF_InView = 0x1,
	SRAF_Active = 0x2,
};

constexpr FLOAT SRA_ReactRange = 1000.f;
constexpr FLOAT SRA_RestTime = 1.0f;

// The scene pattern's side, which lives above the NPC AI: its member slots
// and its label jump. Installed by the pattern code; without it no scene starts.
struct FReactionPatternLink
{
	AActor* (*GetMember)(AActor* Pattern, INT Slot) = nullptr;
	void (*SetMember)(AActor* Pattern, INT Slot, AActor* Controller) = nullptr;
	void (*GotoLabel)(AActor* Pattern, FName Label) = nullptr;
};
void appInstallReactionPatternLink(const FReactionPatternLink* Link);
const FReactionPatternLink* appReactionPatternLink();

class AESRA : public AActor
{
	DECLARE_CLASS(AESRA, AActor, 0, Tessera)

public:
	FLOAT LastEndTime = 0.f;
	DWORD SRAFlags = 0;
	AActor* ReactionPattern = nullptr;
	FVector ReactionOffset{0.f, 0.f, 0.f};
	INT MemberSlot = 0;
	FName AttachBone;

	virtual UBOOL CanReact(AEAIController* Controller);
	virtual UBOOL GetReactionActor(AActor** Out, INT Flag);
	virtual UBOOL GetAttachActor(AActor** Out);
	virtual UBOOL GetReactionPoint(AEAIController* Controller, FVector* Point, INT Flag);
	virtual INT React(UObject* Object);

	UBOOL Assign(AEAIController* Controller, AActor* Second);
	UBOOL Begin();
	UBOOL End();
	UBOOL AttachToMember();
	UBOOL DetachFromMember();
	UBOOL UpdateInView(const TArray<AActor*>& Viewers);
	UBOOL CanBeSeenBy(AActor* Viewer);
	void Serialize(FArchive& Ar) override;

protected:
	FLOAT Now() const;
	// Drops P onto the controller's navigation mesh; false (and P zero) off it.
	static UBOOL PlaceOnMesh(AEAIController* Controller, FVector& P);
	APawn* MemberPawn();
};

// The kinds hold the object of the scene.
class AESRAElectrostatic : public AESRA
{
	DECLARE_CLASS(AESRAElectrostatic, AESRA, 0, TesseraAI)

public:
	AActor* ReactionTarget = nullptr;
	// Never offered to an idle NPC; script starts its scene.
	UBOOL CanReact(AEAIController* Controller) override { (void)Controller; return false; }
	UBOOL GetReactionActor(AActor** Out, INT Flag) override;
	UBOOL GetReactionPoint(AEAIController* Controller, FVector* Point, INT Flag) override;
	void Serialize(FArchive& Ar) override;
};

class AESRAKickable : public AESRA
{
	DECLARE_CLASS(AESRAKickable, AESRA, 0, TesseraAI)

public:
	static constexpr FLOAT MaxTargetSpeed = 100.f;
	static constexpr FLOAT KickDistance = 133.f;
	AActor* ReactionTarget = nullptr;
	UBOOL CanReact(AEAIController* Controller) override;
	UBOOL GetReactionActor(AActor** Out, INT Flag) override;
	UBOOL GetReactionPoint(AEAIController* Controller, FVector* Point, INT Flag) override;
	INT React(UObject* Object) override;
	void Serialize(FArchive& Ar) override;
	// Where the NPC stands to kick the target, from the NPC's side.
	static FVector KickPoint(const FVector& From, const FVector& Target);
};

class AESRAPickable : public AESRA
{
	DECLARE_CLASS(AESRAPickable, AESRA, 0, TesseraAI)

public:
	AActor* ReactionTarget = nullptr;
	UBOOL CanReact(AEAIController* Controller) override { (void)Controller; return false; }
	UBOOL GetReactionActor(AActor** Out, INT Flag) override;
	UBOOL GetAttachActor(AActor** Out) override;
	UBOOL GetReactionPoint(AEAIController* Controller, FVector* Point, INT Flag) override;
	void Serialize(FArchive& Ar) override;
	static FVector PickPoint(const FVector& From, const FVector& Base, UBOOL bFlag);
};

class UESRAManager;
