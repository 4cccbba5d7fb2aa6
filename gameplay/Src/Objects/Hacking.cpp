/*
 * Runs a timed code puzzle in which a player locks the digits of a changing code to find the one
 * correct line. appStartHackingGame fetches the game object, and StartHacking sets the difficulty,
 * draws and sorts the codes, picks the correct line and places the display pieces. Tick moves time
 * on and reshuffles the unlocked digits, while MoveLine, MoveColumn and ToggleColumn carry out the
 * player's choices. SelectLine and SelectColumn refresh the display, reusing pieces through
 * PlacePiece. The end goes through Finish, which acts only while HF_Running is set and clears it,
 * so a game gives one result.
 */
#include "gameplay/Objects/Hacking.h"

#include "core/Base/Hashes.h"
#include "core/Base/SafeArith.h"
#include "core/Object/NativeMembers.h"
#include "core/Package/UnLinker.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Audio/ActorSound.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Level.h"
#include "engine/Level/Pawn.h"
#include "engine/Session/UnEngine.h"
#include "game/Pawns/EPlayerController.h"
#include "gameplay/Interactions/EInteractObject.h"
#include "gameplay/Interactions/InteractionUsers.h"
#include "gameplay/Interactions/PickupInteractions.h"
#include "gameplay/Rules/TesseraLevelInfo.h"

IMPLEMENT_CLASS(AEHackingGameplay)

namespace
{
	const UBOOL GHackingInstalled = appInstallStaticClassAccessor(TEXT("AEHackingGameplay"), &AEHackingGameplay::StaticClass);

	// The sounds of the game play on the hacker's pawn as his own.
	constexpr BYTE HackSoundKind = 3;
	// Draws of a random code or value before the search takes the next free one
	// in order: a generator stuck on one value must not hold the game for ever.
	constexpr INT MaxRedraws = 64;
	// A free digit changes in one interval of two.
	constexpr FLOAT ShuffleChance = 0.5f;

	const FName& RopeState()
	{
		static const FName Name(TEXT("s_CoopHackRopePrimary"));
		return Name;
	}

	// Sideways place of a digit from its origin: digits 0, 1 and 2 stand at -16, -4 and 8 in a
	// line, and at -15, -4 and 7 in the current code.
	FLOAT LineOffsetY(INT Digit) { return -16.f + 12.f * Digit; }
	FLOAT CodeOffsetY(INT Digit) { return -15.f + 11.f * Digit; }

	UBOOL SameCode(const TArray<INT>& A, const TArray<INT>& B)
	{
		if (A.Num() != B.Num()) return 0;
		for (INT k = 0; k < A.Num(); ++k)
			if (A(k) != B(k)) return 0;
		return 1;
	}

	// Digit by digit from the first column.
	UBOOL CodeAfter(const TArray<INT>& A, const TArray<INT>& B)
	{
		for (INT k = 0; k < A.Num() && k < B.Num(); ++k)
			if (A(k) != B(k)) return A(k) > B(k);
		// Equal codes do not come after each other, so SortLines leaves them in place and its
		// passes can end.
		return 0;
	}
}

#define HACK_MEMBER(Member) TEXT(#Member), CPP_PROPERTY_OFFSET(Member)

void AEHackingGameplay::StaticConstructor()
{
	const FNativeMember Members[] = {
		{HACK_MEMBER(PieceMeshes), NMK_ObjectArray, 0, UObject::StaticClass()},
		{HACK_MEMBER(LineOriginA), NMK_Vector},
		{HACK_MEMBER(LineOriginB), NMK_Vector},
		{HACK_MEMBER(TimerBarLocation), NMK_Vector},
		{HACK_MEMBER(CodeOrigin), NMK_Vector},
		{HACK_MEMBER(FrameLocation), NMK_Vector},
		{HACK_MEMBER(TriesLocation), NMK_Vector},
		{HACK_MEMBER(LineSpacing), NMK_Float},
		{HACK_MEMBER(TriesLeft), NMK_Int},
		{HACK_MEMBER(SelectedLine), NMK_Int},
		{HACK_MEMBER(CurrentColumn), NMK_Int},
		{HACK_MEMBER(HackFlags), NMK_Int},
		{HACK_MEMBER(StartSound), NMK_Object, 0, UObject::StaticClass()},
		{HACK_MEMBER(EndSound), NMK_Object, 0, UObject::StaticClass()},
		{HACK_MEMBER(LockSound), NMK_Object, 0, UObject::StaticClass()},
		{HACK_MEMBER(SuccessSound), NMK_Object, 0, UObject::StaticClass()},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

// Null when the controller is not an AEPlayerController or its first GUI slot holds something
// else.
AEHackingGameplay* appHackingGameplayOf(AController* C)
{
	AEPlayerController* P = Cast<AEPlayerController>(C);
	return P ? Cast<AEHackingGameplay>(P->InteractionGUIs[0]) : nullptr;
}

INT appStartHackingGame(APlayerController* Player, FHackRecord& Record, INT Extra)
{
	AEPlayerController* P = Cast<AEPlayerController>(Player);
	if (!P) return 0;
	// The packaged class is preferred; when it cannot be loaded, the native class takes its place
	// and the game can still start.
	UClass* Class = appLoadClass(AEHackingGameplay::StaticClass(), nullptr, TEXT("Tessera.EHackingGameplay"), nullptr, LOAD_QuietMissing);
	AEHackingGameplay* Game = Cast<AEHackingGameplay>(P->GetInteractionGUI(1, Class ? Class : AEHackingGameplay::StaticClass()));
	return Game ? Game->StartHacking(P, Record, Extra != 0) : 0;
}

// --- Rules -------------------------------------------------------------------------

UBOOL AEHackingGameplay::HasPlayableColumns() const
{
	if (Columns.Num() < ColumnCount) return 0;
	INT Codes = 1;
	for (INT k = 0; k < ColumnCount; ++k)
	{
		const INT Values = Columns(k).ValueMeshes.Num();
		if (Values <= 0) return 0;
		// The product stops growing once it reaches LineCount, so large columns cannot overflow
		// it: for sixteen lines, columns of 5, 4 and 9 values give 5, 20 and again 20. The loop
		// still goes on, because an empty column further along must refuse the game.
		Codes = Codes >= LineCount ? Codes : Codes * Values;
	}
	return Codes >= LineCount;
}

// Each mission difficulty from 1 to 3 has a word with one byte per hack level, lowest byte first:
// level 2 in 0x04030201 shifts by 8 and gives 2. No level info, a level of 0 or an unknown
// difficulty gives 0. A 32-bit word has room for four levels, so MaxHackLevel must not go above 4.
INT AEHackingGameplay::DifficultyIndex(INT HackLevel) const
{
	const ATesseraLevelInfo* Info = Cast<ATesseraLevelInfo>(LevelInfo);
	if (!Info || HackLevel <= 0) return 0;
	const INT Difficulty = Info->MissionDifficulty;
	const DWORD Word = (Difficulty >= 1 && Difficulty <= 3) ? Info->HackDifficultyWords[Difficulty - 1] : 0;
	const INT Level = HackLevel > MaxHackLevel ? MaxHackLevel : HackLevel;
	return static_cast<INT>((Word >> (8 * (Level - 1))) & 0xFF);
}

INT AEHackingGameplay::RandomValue(INT Column) const
{
	const INT Values = Columns.IsValidIndex(Column) ? Columns(Column).ValueMeshes.Num() : 0;
	// The remainder catches a draw of exactly 1: with 5 values, 0.5 gives 2, while 1.0 gives 5,
	// which wraps to 0.
	return Values > 0 ? appTruncToInt(appFrand() * Values) % Values : 0;
}

UBOOL AEHackingGameplay::StartHacking(APlayerController* Controller, FHackRecord& Entry, UBOOL bExtra)
{
	// Columns that cannot give sixteen different codes would keep the draw
	// looking for a new one for ever: such a game does not start.
	if (!Controller || !HasPlayableColumns()) return 0;
	HackUser = Controller;
	HackTarget = Cast<AEGameplayObject>(Entry.Object);

	// Earlier attempts make the device harder: HackLevel 1, one attempt and the extra flag add up
	// to 3 before the cap. Only the low byte of AttemptCount is used.
	INT Level = (HackTarget ? HackTarget->HackLevel : 0) + (Entry.AttemptCount & 0xFF) + (bExtra ? 1 : 0);
	Level = Level > MaxHackLevel ? MaxHackLevel : Level;
	const INT Index = DifficultyIndex(Level);
	// The index is a byte of level data: one past the table takes the first record.
	FHackDifficulty Record;
	if (DifficultyTable.IsValidIndex(Index)) Record = DifficultyTable(Index);
	else if (DifficultyTable.Num() > 0) Record = DifficultyTable(0);
	Interval = Record.Interval;
	MaxIntervals = Record.MaxIntervals;
	TriesLeft = Record.Tries;
	WarningFraction = Record.WarningFraction;

	while (Lines.Num() < LineCount) Lines.AddItem(FHackLine());
	DrawLines();
	SortLines();
	// Chosen after the sort, because SortLines moves codes between lines and an index picked
	// earlier would then point at another code.
	CorrectLine = appTruncToInt(appFrand() * Lines.Num()) % Lines.Num();

	// Locks from an earlier game must go before Shuffle runs, since it skips locked columns.
	LockedColumns.Empty();
	LockedColumns.AddZeroed(ColumnCount);
	HackFlags |= HF_Running;
	SelectedLine = Lines.Num() / 2;
	CurrentColumn = 0;
	IntervalTime = 0.f;
	ElapsedIntervals = 0.f;

	// RootPiece has to exist before the pieces below that use it as their parent.
	PlacePiece(RootPiece, this, RootMesh, FVector(0, 0, 0), FRotator(0, 0, 0));
	PlacePiece(NormalPiece, this, NormalMesh, FVector(0, 0, 0), FRotator(0, 0, 0));
	PlacePiece(ExtraPiece, this, ExtraMesh, FVector(0, 0, 0), FRotator(0, 0, 0));
	PlacePiece(LineCursor, this, LineCursorMesh, FVector(0, 0, 0), FRotator(0, 0, 0));
	PlacePiece(TimerBar, RootPiece, TimerMesh, TimerBarLocation, FRotator(0, 0, 0));
	PlacePiece(FramePiece, RootPiece, FrameMesh, FrameLocation, FRotator(0, 0, 0));
	PlacePiece(TriesPiece, RootPiece, TriesMeshBase + TriesLeft, TriesLocation, FRotator(0, 0, 0));
	if (RootPiece && GTheEngine && GTheEngine->IsLocalCoop())
	{
		// Comes after PlacePiece, which has just set the root's relative location and rotation to
		// zero and would undo this.
		RootPiece->SetRelativeRotation(FRotator(375, 0, 0));
		RootPiece->SetRelativeLocation(FVector(32.f, 50.f, -40.f));
	}

	// Shuffle goes no further than CurrentCode.Num(), so the array needs its full size first.
	CurrentCode.Empty();
	CurrentCode.AddZeroed(ColumnCount);
	Shuffle(1);
	// Forced, so that pieces kept from an earlier game get a fresh render group whatever they show
	// now.
	SelectLine(1);
	RefreshTimer();

	if (AEInteractObject* I = Cast<AEInteractObject>(InteractionZone)) I->InitInteract(Controller, 0);
	// The pieces are reused between games, so the one to be shown must have its flag cleared as
	// well as the other one hidden.
	if (AActor* Hidden = bExtra ? NormalPiece : ExtraPiece) Hidden->ActorFlags3 |= AF3_Hidden;
	if (AActor* Shown = bExtra ? ExtraPiece : NormalPiece) Shown->ActorFlags3 &= ~static_cast<DWORD>(AF3_Hidden);

	eventResetFOV(Controller);
	PlayUserSound(StartSound);
	return 1;
}

void AEHackingGameplay::DrawLines()
{
	for (INT i = 0; i < Lines.Num(); ++i)
	{
		FHackLine& Line = Lines(i);
		// Lines are reused too, and a line ruled out in the last game must be open again.
		Line.LineFlags &= ~static_cast<DWORD>(HLF_Disabled);
		Line.Code.Empty();
		Line.Code.AddZeroed(ColumnCount);
		auto IsTaken = [&]() {
			// Only earlier lines are compared: the later ones have not been drawn for this game
			// yet.
			for (INT j = 0; j < i; ++j)
				if (SameCode(Lines(j).Code, Line.Code)) return 1;
			return 0;
		};
		INT Draws = 0;
		do
		{
			for (INT k = 0; k < ColumnCount; ++k) Line.Code(k) = RandomValue(k);
		} while (IsTaken() && ++Draws < MaxRedraws);
		// Counting up from the last draw, as an odometer, finds a free code:
		// the columns hold at least as many codes as there are lines.
		while (IsTaken())
			for (INT k = ColumnCount - 1; k >= 0; --k)
			{
				// The last column moves first and carries to its left on wrapping: with 5 values
				// per column, an ending of 1 4 becomes 2 0. This ends only because
				// HasPlayableColumns has made sure of enough codes and no empty column, which
				// would mean a remainder by 0.
				Line.Code(k) = (Line.Code(k) + 1) % Columns(k).ValueMeshes.Num();
				if (Line.Code(k) != 0) break;
			}
	}
}

// A bubble sort that swaps codes alone. Pieces and flags stay with their line index, which is
// sound because DrawLines has just cleared every disabled flag.
void AEHackingGameplay::SortLines()
{
	for (INT End = Lines.Num() - 1; End > 0; --End)
	{
		UBOOL bSwapped = 0;
		for (INT i = 0; i < End; ++i)
			if (CodeAfter(Lines(i).Code, Lines(i + 1).Code))
			{
				Lines(i).Code.SwapWith(Lines(i + 1).Code);
				bSwapped = 1;
			}
		if (!bSwapped) break;
	}
}

// A full shuffle draws each unlocked digit anew and may repeat its value; a partial one changes
// about half of them, and each of those to a different value. Locked digits must not move, because
// ToggleColumn rules out lines by comparing with them.
void AEHackingGameplay::Shuffle(UBOOL bFull)
{
	for (INT k = 0; k < ColumnCount && k < CurrentCode.Num(); ++k)
	{
		if (IsColumnLocked(k)) continue;
		if (bFull)
		{
			CurrentCode(k) = RandomValue(k);
			continue;
		}
		if (appFrand() > ShuffleChance) continue;
		const INT Values = Columns(k).ValueMeshes.Num();
		// A column of one value has no other to change to.
		if (Values < 2) continue;
		const INT Old = CurrentCode(k);
		INT Value = Old;
		for (INT Draw = 0; Draw < MaxRedraws && Value == Old; ++Draw) Value = RandomValue(k);
		// If no draw gave another value, the next in order is taken: old value 4 of 5 becomes (4 +
		// 1) % 5 = 0.
		CurrentCode(k) = Value == Old ? (Old + 1) % Values : Value;
	}
	SelectColumn(bFull);
}

// With an Interval of 2, MaxIntervals 10, 3 intervals gone and 1 second into the next, (20 - 6 -
// 1) / 20 leaves 0.65.
FLOAT AEHackingGameplay::GetRemainingFraction() const
{
	const FLOAT Total = Interval * MaxIntervals;
	// A game without time (a zero record) has none left.
	if (!(Total > 0.f)) return 0.f;
	return (Total - Interval * ElapsedIntervals - IntervalTime) / Total;
}

// True until WarningFraction of the time has passed: at 0.25 the limit is 0.75, so 0.8 left is
// early and 0.65 is not. It decides both the timer's look and whether leaving counts as a failure.
UBOOL AEHackingGameplay::IsEarly() const { return 1.f - WarningFraction < GetRemainingFraction(); }

UBOOL AEHackingGameplay::Tick(FLOAT DeltaSeconds, INT TickType)
{
	const UBOOL bResult = AEGameplayObject::Tick(DeltaSeconds, TickType);
	if (!IsRunning()) return bResult;
	// Without any playing time the game ends on its first tick. Written as a negation, the test
	// also catches a NaN.
	if (!(Interval * MaxIntervals > 0.f))
	{
		Finish(HACK_TimeOut, 1);
		return bResult;
	}
	IntervalTime += DeltaSeconds;
	if (IntervalTime > Interval)
	{
		// The surplus is kept, and one interval at most is taken off per tick: after a step of 5
		// with an Interval of 2, 3 remains and the next tick shuffles again.
		IntervalTime -= Interval;
		ElapsedIntervals += 1.f;
		if (ElapsedIntervals >= MaxIntervals)
		{
			Finish(HACK_TimeOut, 1);
			return bResult;
		}
		Shuffle(0);
	}
	RefreshTimer();
	return bResult;
}

// Looks for the nearest line that is not disabled. With bWrap, a failed search is repeated the
// other way from the same line, so it gives the nearest open line on that side, not the one at the
// far end. With none found, the selection stays.
void AEHackingGameplay::MoveLine(UBOOL bUp, UBOOL bWrap)
{
	auto Search = [this](UBOOL bTowardsFirst) {
		const INT Step = bTowardsFirst ? -1 : 1;
		for (INT i = SelectedLine + Step; i >= 0 && i < Lines.Num(); i += Step)
			if (!Lines(i).IsDisabled())
			{
				SelectedLine = i;
				SelectLine(0);
				return 1;
			}
		return 0;
	};
	if (!Search(bUp) && bWrap) Search(!bUp);
}

// Stops at the first and last column without wrapping. Locked columns can still be selected.
void AEHackingGameplay::MoveColumn(UBOOL bLeft)
{
	if (bLeft && CurrentColumn > 0) --CurrentColumn;
	else if (!bLeft && CurrentColumn < ColumnCount - 1) ++CurrentColumn;
	SelectColumn(0);
}

// Tries to lock the current digit. A wrong digit costs a try just as a right one does, while a
// locked column costs nothing. Using up the last try does not end the game here; it only makes
// further calls return early.
void AEHackingGameplay::ToggleColumn()
{
	const INT Column = CurrentColumn;
	if (!IsRunning() || !CurrentCode.IsValidIndex(Column) || !Lines.IsValidIndex(CorrectLine)) return;
	if (IsColumnLocked(Column) || TriesLeft <= 0) return;
	--TriesLeft;
	// A reference into Lines, so nothing below may add or remove lines.
	const TArray<INT>& Correct = Lines(CorrectLine).Code;
	if (CurrentCode(Column) == Correct(Column)) LockedColumns(Column) = 1;

	if (TriesPiece) TriesPiece->StaticMesh = PieceMesh(TriesMeshBase + TriesLeft);
	for (INT k = 0; k < ColumnCount; ++k)
		if (IsColumnLocked(k) && CodePieces.IsValidIndex(k) && CodePieces(k)) CodePieces(k)->RenderGroup = VariantLocked;
	PlayUserSound(LockSound);

	UBOOL bRuledOut = 0;
	for (INT k = 0; k < ColumnCount; ++k)
	{
		// A locked digit equals the correct line's digit, so this can never disable the correct
		// line. With 3 locked in a column, the lines showing another value there go out.
		if (!IsColumnLocked(k)) continue;
		for (INT i = 0; i < Lines.Num(); ++i)
		{
			FHackLine& Line = Lines(i);
			if (Line.IsDisabled() || Line.Code(k) == CurrentCode(k)) continue;
			Line.LineFlags |= HLF_Disabled;
			bRuledOut = 1;
		}
	}
	if (bRuledOut)
	{
		// The selection may have just been ruled out, so it moves to an open line. SelectLine
		// follows in any case, to show the disabled lines even when the selection stayed.
		if (Lines.IsValidIndex(SelectedLine) && Lines(SelectedLine).IsDisabled()) MoveLine(1, 1);
		SelectLine(0);
	}

	for (INT k = 0; k < ColumnCount; ++k)
		if (!IsColumnLocked(k)) return;
	if (SameCode(CurrentCode, Correct))
	{
		// Finish judges by the selected line, so the solved code must select the correct one
		// first.
		SelectedLine = CorrectLine;
		Finish(HACK_Validate, 1);
	}
}

// Ends the game with one result. A success is reported to the device but not counted as an
// attempt; the other outcomes go through Failed, which counts one. With bStopInteraction at 0, the
// player's interaction is left running for the caller to deal with.
void AEHackingGameplay::Finish(INT Code, UBOOL bStopInteraction)
{
	// A game already over has nothing to decide: a second end would count a second failure.
	if (!IsRunning()) return;
	// Cleared before the calls below, so that one of them asking for the end again returns at
	// once.
	HackFlags &= ~static_cast<DWORD>(HF_Running);
	ATesseraLevelInfo* Info = Cast<ATesseraLevelInfo>(LevelInfo);
	if (!Info && HackTarget) Info = Cast<ATesseraLevelInfo>(HackTarget->LevelInfo);
	// The device hears of the failure when it counts as one; the attempt is counted either way.
	auto Failed = [&](UBOOL bResult) {
		if (bResult && HackTarget) HackTarget->OnHackResult(GHR_HackFailed, HackUser);
		if (Info && HackTarget) Info->CountHackAttempt(HackTarget);
	};
	switch (Code)
	{
	case HACK_Validate:
		// A validation may be a guess, so only here can the player end with a wrong line.
		if (SelectedLine == CorrectLine)
		{
			if (HackTarget) HackTarget->OnHackResult(GHR_HackSucceeded, HackUser);
			PlayUserSound(SuccessSound);
		}
		else
		{
			Failed(1);
			eventPlayHackFailure();
		}
		break;
	case HACK_Abort:
		// Leaving while most of the time is left is no failure for the device, but still an attempt.
		Failed(!IsEarly());
		break;
	// A time-out lands here and is a failure however the lines stand.
	default:
		Failed(1);
		break;
	}
	PlayUserSound(EndSound);
	AController* User = HackUser;
	if (!User || !bStopInteraction) return;
	// On the coop rope, the game is the user's secondary interaction, so the current one must not
	// be stopped in its place.
	AEInteractObject* I = UserOnHackRope() ? appSecondaryInteractionOf(User) : appCurrentInteractionOf(User);
	if (I) I->StopInteract(User);
}

// --- Display -----------------------------------------------------------------------

UStaticMesh* AEHackingGameplay::PieceMesh(INT MeshIndex) const
{
	// An index outside the list, such as INDEX_NONE from ValueMesh, gives no mesh instead of
	// reading past the array.
	return PieceMeshes.IsValidIndex(MeshIndex) ? PieceMeshes(MeshIndex) : nullptr;
}

INT AEHackingGameplay::ValueMesh(INT Column, INT Value) const
{
	if (!Columns.IsValidIndex(Column) || !Columns(Column).ValueMeshes.IsValidIndex(Value)) return INDEX_NONE;
	return Columns(Column).ValueMeshes(Value);
}

// Spawns the piece the first time and reuses it from then on, writing it into Slot. It runs on
// each refresh, so placement and view flags are brought up to date every time. Null comes back
// when the slot is empty and nothing can be spawned, and callers check for it.
AActor* AEHackingGameplay::PlacePiece(AActor*& Slot, AActor* Parent, INT MeshIndex, const FVector& RelativeLocation,
	const FRotator& RelativeRotation)
{
	if (!Slot && Level) Slot = Level->SpawnActor(AEGameplayObject::StaticClass(), NAME_None, Location, Rotation, nullptr, 1, 0, this);
	AActor* Piece = Slot;
	if (!Piece) return nullptr;
	Piece->SetCollision(0);
	Piece->StaticMesh = PieceMesh(MeshIndex);
	// The base comes first, because the location and rotation below are relative to it.
	Piece->SetBase(Parent);
	Piece->SetRelativeLocation(RelativeLocation);
	Piece->SetRelativeRotation(RelativeRotation);
	// Only the hacking player's view shows the pieces, as it shows the game.
	if (AEGameplayObject* Object = Cast<AEGameplayObject>(Piece))
		Object->EffectFlags = static_cast<BYTE>((Object->EffectFlags & ~1u) | (EffectFlags & 1u));
	Piece->ActorFlags3 = (Piece->ActorFlags3 & ~1u) | (ActorFlags3 & 1u);
	constexpr DWORD OwnViewBit = 0x20000;
	const DWORD UserBit = HackUser ? (HackUser->ActorFlags1 & OwnViewBit) : 0;
	Piece->ActorFlags1 = (Piece->ActorFlags1 & ~OwnViewBit) | UserBit;
	return Piece;
}

// Places the digits of all lines in two blocks: line LinesPerBlock + 2 stands two spacings below
// LineOriginB. Despite the name, it does not change SelectedLine; it only moves the cursor there.
void AEHackingGameplay::SelectLine(UBOOL bForce)
{
	for (INT i = 0; i < Lines.Num(); ++i)
	{
		FHackLine& Line = Lines(i);
		while (Line.Pieces.Num() < ColumnCount) Line.Pieces.AddItem(nullptr);
		const FVector& Origin = i < LinesPerBlock ? LineOriginA : LineOriginB;
		const FLOAT Z = Origin.Z - (i % LinesPerBlock) * LineSpacing;
		for (INT k = 0; k < ColumnCount; ++k)
		{
			AActor* Piece = PlacePiece(Line.Pieces(k), RootPiece, ValueMesh(k, Line.Code.IsValidIndex(k) ? Line.Code(k) : 0),
				FVector(Origin.X, Origin.Y + LineOffsetY(k), Z), FRotator(0, 0, 0));
			// Without bForce, a piece whose render group is 0 keeps it; the others follow the
			// disabled flag of their line.
			if (Piece && (bForce || Piece->RenderGroup != 0)) Piece->RenderGroup = Line.IsDisabled() ? VariantPlain : VariantLit;
		}
	}
	if (LineCursor && Lines.IsValidIndex(SelectedLine))
	{
		const FVector& Origin = SelectedLine < LinesPerBlock ? LineOriginA : LineOriginB;
		LineCursor->SetRelativeLocation(FVector(Origin.X, Origin.Y + 4.f, Origin.Z - (SelectedLine % LinesPerBlock) * LineSpacing));
	}
}

// Shows the current code and marks the column given by CurrentColumn, which it does not change.
void AEHackingGameplay::SelectColumn(UBOOL bForce)
{
	while (CodePieces.Num() < ColumnCount) CodePieces.AddItem(nullptr);
	while (ColumnCursors.Num() < ColumnCount) ColumnCursors.AddItem(nullptr);
	const TArray<INT>* Correct = Lines.IsValidIndex(CorrectLine) ? &Lines(CorrectLine).Code : nullptr;
	for (INT k = 0; k < ColumnCount; ++k)
	{
		const INT Value = CurrentCode.IsValidIndex(k) ? CurrentCode(k) : 0;
		AActor* Piece = PlacePiece(CodePieces(k), RootPiece, ValueMesh(k, Value), CodeOrigin + FVector(0.f, CodeOffsetY(k), 0.f),
			FRotator(0, 0, 0));
		// An unforced refresh leaves locked digits alone, so the look given by ToggleColumn
		// survives each shuffle. An unlocked digit is lit while it matches the correct line.
		if (Piece && (bForce || Piece->RenderGroup != VariantLocked))
			Piece->RenderGroup = (Correct && Correct->IsValidIndex(k) && (*Correct)(k) == Value) ? VariantLit : VariantPlain;
		AActor* Cursor = PlacePiece(ColumnCursors(k), RootPiece, k == 0 ? FirstColumnCursorMesh : ColumnCursorMesh,
			CodeOrigin + FVector(0.f, 1.f + CodeOffsetY(k), 1.f), FRotator(0, 0, 0));
		if (Cursor) Cursor->RenderGroup = k == CurrentColumn ? VariantLit : VariantPlain;
	}
}

void AEHackingGameplay::RefreshTimer()
{
	if (!TimerBar) return;
	TimerBar->SetDrawScale3D(FVector(1.f, GetRemainingFraction(), 1.f));
	TimerBar->RenderGroup = IsEarly() ? 0 : 1;
}

// The pieces are actors of their own, so they must be destroyed along with the game.
void AEHackingGameplay::OnDestroyActor()
{
	AEGameplayObject::OnDestroyActor();
	if (!Level) return;
	// Takes the slot by reference, so the member itself becomes null and no pointer to a destroyed
	// piece is left behind.
	auto Destroy = [this](AActor*& Piece) {
		if (Piece && !Piece->IsPendingDestroy()) Level->DestroyActor(Piece);
		Piece = nullptr;
	};
	for (AActor** Slot : {&RootPiece, &NormalPiece, &ExtraPiece, &LineCursor, &TimerBar, &FramePiece, &TriesPiece}) Destroy(*Slot);
	for (TArray<AActor*>* List : {&ColumnCursors, &CodePieces})
	{
		for (INT i = 0; i < List->Num(); ++i) Destroy((*List)(i));
		List->Empty();
	}
	for (INT i = 0; i < Lines.Num(); ++i)
	{
		for (INT k = 0; k < Lines(i).Pieces.Num(); ++k) Destroy(Lines(i).Pieces(k));
		Lines(i).Pieces.Empty();
	}
}

void AEHackingGameplay::GetCoopViewPlacement(FVector& RelativeLocation, FRotator& RelativeRotation)
{
	(void)RelativeRotation;
	if (GTheEngine && GTheEngine->IsLocalCoop()) RelativeLocation = FVector(115.f, -50.f, 20.f);
}

void AEHackingGameplay::PlayUserSound(USound* Sound)
{
	if (Sound && HackUser && HackUser->Pawn) appActorPlaySound(HackUser->Pawn, Sound, HackSoundKind);
}

UBOOL AEHackingGameplay::UserOnHackRope() const { return HackUser && HackUser->IsInState(RopeState()); }

void AEHackingGameplay::eventResetFOV(AController* Controller)
{
	if (Controller) Controller->RaiseEvent(FName(TEXT("ResetFOV")));
}

void AEHackingGameplay::eventPlayHackFailure() { RaiseEvent(FName(TEXT("PlayHackFailure"))); }
