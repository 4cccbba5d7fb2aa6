// Actor classes that add little or nothing natively.
#pragma once

#include "engine/Level/Actor.h"
#include "core/Base/Strings.h"

// Gives level actors distinct classes, most of them differing from AActor in name alone; the
// trigger, the HUD and the note also carry native fields.
class AKeypoint : public AActor { DECLARE_CLASS(AKeypoint, AActor, 0, Engine) };
class ATriggers : public AActor { DECLARE_CLASS(ATriggers, AActor, 0, Engine) };
// Derives through ATriggers, so a class test for ATriggers accepts it too.
class ATrigger : public ATriggers
{
	DECLARE_CLASS(ATrigger, ATriggers, 0, Engine)
	FString Message;
};
// The HUD holds or returns these two only by pointer, so their headers need not be included here.
class APlayerController;
class FRenderInterface;

class AHUD : public AActor
{
	DECLARE_CLASS(AHUD, AActor, 0, Engine)
	void StaticConstructor();
	FString HudText;
	// The player controller the HUD draws for.
	APlayerController* PlayerOwner = nullptr;
	FRenderInterface* GetOwnerRenderInterface() const;
};
class AAntiPortalActor : public AActor { DECLARE_CLASS(AAntiPortalActor, AActor, 0, Engine) };
class AEVariable : public AActor { DECLARE_CLASS(AEVariable, AActor, 0, Engine) };
class AClipMarker : public AActor { DECLARE_CLASS(AClipMarker, AActor, 0, Engine) };
class APolyMarker : public AActor { DECLARE_CLASS(APolyMarker, AActor, 0, Engine) };
class ANote : public AActor
{
	DECLARE_CLASS(ANote, AActor, 0, Engine)
	FString Text;
};
