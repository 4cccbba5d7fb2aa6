// AEHackingGameplay: the code-matching game a player plays to hack a device.
// Sixteen four-digit codes are listed, one of them right; a current code
// cycles at random and the player locks the digits that match the right one,
// each lock costing a try and ruling out the codes that disagree; picking a
// code or locking all four digits decides, and running out of time fails.
#pragma once

#include "gameplay/Objects/EGameplayObject.h"

class AController;
class APlayerController;
class UStaticMesh;
class USound;
struct FHackRecord;

struct FHackDifficulty
{
	FLOAT Interval = 0.f;
	FLOAT MaxIntervals = 0.f;
	INT Tries = 0;
	FLOAT WarningFraction = 0.f;
};

enum EHackLineFlags : DWORD
{
	HLF_Disabled = 0x1,
};

struct FHackLine
{
	TArray<INT> Code;
	TArray<AActor*> Pieces;
	DWORD LineFlags = 0;
	UBOOL IsDisabled() const { return (LineFlags & HLF_Disabled) != 0; }
};

struct FHackColumn
{
	// One piece mesh index per value the digit can take.
	TArray<INT> ValueMeshes;
	TArray<INT> ScriptValues;
};

enum EHackFinish : INT
{
	HACK_Validate = 0,
	HACK_Abort = 1,
	HACK_TimeOut = 2,
};

enum EHackFlags : DWORD
{
	HF_Running = 0x1,
};

class AEHackingGameplay : public AEGameplayObject
{
	DECLARE_CLASS(AEHackingGameplay, AEGameplayObject, 0x100000, Tessera)
	void StaticConstructor();

	enum
	{
		LineCount = 16,
		ColumnCount = 4,
		LinesPerBlock = 8,
		MaxHackLevel = 4,
		// Piece meshes by role; the tries piece shows TriesMeshBase + the tries left.
		RootMesh = 0, NormalMesh = 1, ExtraMesh = 2, TimerMesh = 3, FrameMesh = 4, TriesMeshBase = 6,
		FirstColumnCursorMesh = 28, ColumnCursorMesh = 29, LineCursorMesh = 30,
		// Display variants of the digit pieces.
		VariantPlain = 0, VariantLit = 1, VariantLocked = 2,
	};

	APlayerController* HackUser = nullptr;
	AEGameplayObject* HackTarget = nullptr;
	AActor* RootPiece = nullptr;
	AActor* NormalPiece = nullptr;
	AActor* ExtraPiece = nullptr;
	AActor* LineCursor = nullptr;
	AActor* TimerBar = nullptr;
	AActor* FramePiece = nullptr;
	AActor* TriesPiece = nullptr;
	TArray<AActor*> ColumnCursors;
	TArray<UStaticMesh*> PieceMeshes;
	FVector LineOriginA{0.f, 0.f, 0.f};
	FVector LineOriginB{0.f, 0.f, 0.f};
	FVector TimerBarLocation{0.f, 0.f, 0.f};
	FVector CodeOrigin{0.f, 0.f, 0.f};
	FVector FrameLocation{0.f, 0.f, 0.f};
	FVector TriesLocation{0.f, 0.f, 0.f};
	FLOAT LineSpacing = 0.f;
	TArray<FHackDifficulty> DifficultyTable;
	TArray<FHackLine> Lines;
	TArray<FHackColumn> Columns;
	FLOAT Interval = 0.f;
	FLOAT MaxIntervals = 0.f;
	INT TriesLeft = 0;
	FLOAT WarningFraction = 0.f;
	INT CorrectLine = 0;
	INT SelectedLine = 0;
	INT CurrentColumn = 0;
	FLOAT ElapsedIntervals = 0.f;
	FLOAT IntervalTime = 0.f;
	TArray<INT> CurrentCode;
	TArray<AActor*> CodePieces;
	TArray<DWORD> LockedColumns;
	DWORD HackFlags = 0;
	USound* StartSound = nullptr;
	USound* EndSound = nullptr;
	USound* LockSound = nullptr;
	USound* SuccessSound = nullptr;

	UBOOL Tick(FLOAT DeltaSeconds, INT TickType) override;
	// Its display pieces go with it.
	void OnDestroyActor() override;
	void GetCoopViewPlacement(FVector& RelativeLocation, FRotator& RelativeRotation) override;

	// Starts a hack of the record's object for Controller; false (nothing
	// started) when the columns cannot give sixteen different codes.
	UBOOL StartHacking(APlayerController* Controller, FHackRecord& Entry, UBOOL bExtra);
	void Finish(INT Code, UBOOL bStopInteraction);
	void MoveLine(UBOOL bUp, UBOOL bWrap);
	void MoveColumn(UBOOL bLeft);
	void ToggleColumn();
	void SelectLine(UBOOL bForce);
	void SelectColumn(UBOOL bForce);
	FLOAT GetRemainingFraction() const;
	UBOOL IsEarly() const;

	UBOOL IsRunning() const { return (HackFlags & HF_Running) != 0; }
	UBOOL IsColumnLocked(INT Column) const { return LockedColumns.IsValidIndex(Column) && LockedColumns(Column) != 0; }
	// The difficulty record a hack of that level takes at the level's mission difficulty.
	INT DifficultyIndex(INT HackLevel) const;
	// Whether the columns can give sixteen different codes.
	UBOOL HasPlayableColumns() const;

	void eventResetFOV(AController* Controller);
	void eventPlayHackFailure();

private:
	void DrawLines();
	void SortLines();
	void Shuffle(UBOOL bFull);
	void RefreshTimer();
	void PlayUserSound(USound* Sound);
	// A value of the column at random; the modulo keeps a fraction of exactly 1 inside.
	INT RandomValue(INT Column) const;
	AActor* PlacePiece(AActor*& Slot, AActor* Parent, INT MeshIndex, const FVector& RelativeLocation,
		const FRotator& RelativeRotation);
	UStaticMesh* PieceMesh(INT MeshIndex) const;
	// The digit piece mesh of a value of a column (none for a value the column has no mesh for).
	INT ValueMesh(INT Column, INT Value) const;
	UBOOL UserOnHackRope() const;
};

// The hacking game of a player's controller (its GUI actor of type 1), none when it has none yet.
AEHackingGameplay* appHackingGameplayOf(AController* C);
// Starts the record's hack on the player's hacking game, made of the game
// packages' class on first use; false when the player has none or it refused.
INT appStartHackingGame(APlayerController* Player, FHackRecord& Record, INT Extra);
