// AEAnimatedObject: an object with a skeletal mesh that carries other actors,
// each at one of its bones or on the object itself, following its animation.
#pragma once

#include "gameplay/Objects/EGameplayObject.h"

#include "core/Base/Names.h"

enum EAnimatedObjectFlags : DWORD
{
	// The object starts hidden.
	ANIMF_StartHidden = 0x8,
};

// One actor the object carries, and where.
struct FAnimatedAttachment
{
	AActor* AttachedActor = nullptr;
	// None: on the object itself.
	FName AttachBone;
	FVector RelativeLocation{0.f, 0.f, 0.f};
	FRotator RelativeRotation{0, 0, 0};
};

class AEAnimatedObject : public AEGameplayObject
{
	DECLARE_CLASS(AEAnimatedObject, AEGameplayObject, 0x100000, TesseraGameplay)
	void StaticConstructor();

	INT ScriptWord = 0;
	DWORD AnimFlags = 0;
	TArray<FAnimatedAttachment> Attachments;

	void OnPropertyChanged(UObject* Property) override;
	UBOOL Tick(FLOAT DeltaSeconds, INT TickType) override;
	void PostBeginPlay() override;

private:
	// Seats the records' actors; bStopAtEmpty ends the walk at the first record without one.
	void AttachAll(UBOOL bStopAtEmpty);
};
