// AEDetonator: one of a pair of detonators that disarm a beam sensor. Each of
// two players presses the lit one of four buttons on his own detonator; the
// first correct press makes it ready and gives the partner a grace time, both
// ready start a countdown, and a second correct press on each side before it
// ends completes the pair. Any wrong press or expired time fails both.
#pragma once

#include "gameplay/Objects/EGameplayObject.h"

class AController;
class AEIRSensor;
class UMaterial;
class USound;
class UStaticMesh;

enum EDetonatorPhase : BYTE
{
	DETPHASE_Lit = 0,
	DETPHASE_Dark = 1,
	DETPHASE_Completed = 2,
	DETPHASE_Failed = 3,
};

enum EDetonatorFlags : DWORD
{
	DETF_Ready = 0x1,
	DETF_CountdownRunning = 0x2,
};

inline constexpr INT DETONATOR_ButtonCount = 4;
inline constexpr INT DETONATOR_DigitCount = 5;
// Mesh indices: the body, the frame, the buttons, the pressed buttons, the digits and the separator.
inline constexpr INT DETMESH_Body = 0;
inline constexpr INT DETMESH_Frame = 1;
inline constexpr INT DETMESH_FirstButton = 2;
inline constexpr INT DETMESH_FirstPressed = 6;
inline constexpr INT DETMESH_FirstDigit = 10;
inline constexpr INT DETMESH_Separator = 20;
inline constexpr BYTE DETONATOR_CompletedPriority = 66;

class AEDetonator : public AEGameplayObject
{
	DECLARE_CLASS(AEDetonator, AEGameplayObject, 0, TesseraGameplay)
	void StaticConstructor();

	FLOAT OnTime = 0.f;
	FLOAT OffTime = 0.f;
	FLOAT Countdown = 0.f;
	FLOAT GraceTimer = 0.f;
	FLOAT GraceTime = 0.f;
	FLOAT PhaseTimer = 0.f;
	AEDetonator* Partner = nullptr;
	AEIRSensor* Sensor = nullptr;
	FName FailPatternName;
	FName FailPatternLabel;
	INT LitButton = 0;
	INT SelectedButton = 0;
	INT LockedButton = -1;
	INT LastShownUnits = -1;
	DWORD DetonatorFlags = 0;
	BYTE Phase = DETPHASE_Lit;
	UMaterial* HighlightMaterial = nullptr;
	AController* User = nullptr;
	USound* OkSound = nullptr;
	USound* TickSound = nullptr;
	USound* LastTickSound = nullptr;
	DWORD CopyFlags = 0;
	AEDetonator* CloseUpDetonator = nullptr;
	AEDetonator* WorldDetonator = nullptr;
	TArray<UStaticMesh*> DetonatorMeshes;

	// What the close-up copy shows: the glow of each button and the mesh index of each digit.
	FLOAT ButtonGlow[DETONATOR_ButtonCount] = {};
	INT ButtonMesh[DETONATOR_ButtonCount] = {DETMESH_FirstButton, DETMESH_FirstButton + 1, DETMESH_FirstButton + 2, DETMESH_FirstButton + 3};
	INT DigitMesh[DETONATOR_DigitCount] = {};
	UBOOL bFrameHidden = 0;

	UBOOL Tick(FLOAT DeltaSeconds, INT TickType) override;
	void eventDestructed() override;
	UBOOL CollectVisibleMeshes(TArray<UStaticMesh*>& List, const FZoneMask& Mask) override;
	void GetCoopViewPlacement(FVector& RelativeLocation, FRotator& RelativeRotation) override;

	// What the detonator interaction asks.
	void MakeCloseUp(AEDetonator* Copy);
	void SelectNext(UBOOL bForward);
	void PressSelected();

	void Fail();
	UBOOL IsReady() const { return (DetonatorFlags & DETF_Ready) != 0; }
	UBOOL IsCountdownRunning() const { return (DetonatorFlags & DETF_CountdownRunning) != 0; }
	UBOOL IsCopy() const { return (CopyFlags & 1) != 0; }
	UBOOL IsFinished() const { return Phase == DETPHASE_Completed || Phase == DETPHASE_Failed; }
	// The glow of the lit button at this point of the lit phase: ramps up and down over a fifth of it.
	FLOAT LitGlow() const;

protected:
	void PickLitButton();
	void UpdateButtonGlow();
	void UpdateCountdownDisplay();
	void RefreshButtons();
	void SetReady();
	void StartCountdown();
	void Complete();
	void EndInteraction();
	void RaiseAltComCancel(UBOOL bCancel);
	void PlayOnUser(USound* Sound);
};
