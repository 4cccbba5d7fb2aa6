/*
 * Runs a puzzle in which two players inject colours that must match a drawn formula pair by pair,
 * in order. AECryoTankSide holds one player's slot, doses and gauge; its InjectSelected passes a
 * colour to AECryoTank::AddColor, which fills pairs and ends in Solve or Fail when the outcome is
 * known. Tick runs two timers: the wait for the partner's colour, which fails when it runs out,
 * and the cool-down, after which ResetPuzzle starts the entry afresh with the same formula.
 * ShowFormula writes the answer into the players' notes.
 */
#include "gameplay/Objects/CryoTank.h"

#include "core/Base/Hashes.h"
#include "core/Math/MathFunctions.h"
#include "core/Object/NativeMembers.h"
#include "core/Object/UnNativeRegistration.h"
#include "core/Object/UnPropertyKinds.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Audio/ActorSound.h"
#include "engine/Audio/Sound.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/LevelInfo.h"
#include "core/System/Localization.h"
#include "engine/Level/PlayerController.h"
#include "gameplay/Interactions/EInteractObject.h"
#include "gameplay/Rules/EMissionManager.h"
#include "../GameplayNatives.h"

#include <cstddef>

IMPLEMENT_CLASS(AECryoTankSide)
IMPLEMENT_CLASS(AECryoTank)

namespace
{
	const UBOOL GCryoTankInstalled = appInstallStaticClassAccessor(TEXT("AECryoTank"), &AECryoTank::StaticClass) &&
		appInstallStaticClassAccessor(TEXT("AECryoTankSide"), &AECryoTankSide::StaticClass);

	const TCHAR* ColorKey(BYTE Color)
	{
		// Indexed by the colour's value, so the order of the keys must follow that of the CRYO_
		// constants.
		static const TCHAR* const Keys[] = {TEXT("CryoColorError"), TEXT("CryoColorGreen"), TEXT("CryoColorRed"), TEXT("CryoColorViolet"),
			TEXT("CryoColorBlue"), TEXT("CryoColorYellow"), TEXT("CryoColorAqua")};
		// A stored colour the tank does not know reads as the error colour.
		return Keys[Color <= CRYO_Aqua ? static_cast<INT>(Color) : 0];
	}

	const TCHAR* CryoText(const TCHAR* Key) { return Localize(TEXT("CRYOTANK"), Key, TEXT("HUD")); }

	// 0..2 from the shared generator; its answer of 1 itself stays in range.
	INT DrawThree() { return static_cast<INT>(appFrand() * 3.f) % 3; }
}

void AECryoTankSide::StaticConstructor()
{
	const FNativeMember Members[] = {
		{TEXT("User"), CPP_PROPERTY_OFFSET(User), NMK_Object, 1, AController::StaticClass()},
		{TEXT("Tank"), CPP_PROPERTY_OFFSET(Tank), NMK_Object, 1, AECryoTank::StaticClass()},
		{TEXT("SelectedSlot"), CPP_PROPERTY_OFFSET(SelectedSlot), NMK_Int},
		{TEXT("MinSlot"), CPP_PROPERTY_OFFSET(MinSlot), NMK_Int},
		{TEXT("MaxSlot"), CPP_PROPERTY_OFFSET(MaxSlot), NMK_Int},
		{TEXT("SlotDoses"), CPP_PROPERTY_OFFSET(SlotDoses), NMK_Int, CRYO_SlotCount},
		{TEXT("GaugeScale"), CPP_PROPERTY_OFFSET(GaugeScale), NMK_Float},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

void AECryoTank::StaticConstructor()
{
	const FNativeMember PairMembers[] = {
		{TEXT("A"), static_cast<INT>(offsetof(FCryoColorPair, A)), NMK_Byte},
		{TEXT("B"), static_cast<INT>(offsetof(FCryoColorPair, B)), NMK_Byte},
	};
	// Made before the member table, whose two pair arrays refer to it.
	UStruct* Pair = appMakeNativeMemberStruct(GetClass(), TEXT("CryoColorPair"), PairMembers, appNativeMemberCount(PairMembers),
		static_cast<INT>(sizeof(FCryoColorPair)));
	// The formula and the pairs entered so far go with the tank into maps and
	// saved games; a load that dropped them would solve or fail a different puzzle.
	const FNativeMember Members[] = {
		{TEXT("PairCount"), CPP_PROPERTY_OFFSET(PairCount), NMK_Int},
		{TEXT("Attempts"), CPP_PROPERTY_OFFSET(Attempts), NMK_Int},
		{TEXT("EnteredPairs"), CPP_PROPERTY_OFFSET(EnteredPairs), NMK_StructArray, 1, nullptr, Pair},
		{TEXT("BloodType"), CPP_PROPERTY_OFFSET(BloodType), NMK_Byte},
		{TEXT("Formula"), CPP_PROPERTY_OFFSET(Formula), NMK_StructArray, 1, nullptr, Pair},
		{TEXT("SideA"), CPP_PROPERTY_OFFSET(SideA), NMK_Object, 1, AECryoTankSide::StaticClass()},
		{TEXT("SideB"), CPP_PROPERTY_OFFSET(SideB), NMK_Object, 1, AECryoTankSide::StaticClass()},
		{TEXT("FailPatternName"), CPP_PROPERTY_OFFSET(FailPatternName), NMK_Name},
		{TEXT("FailPatternLabel"), CPP_PROPERTY_OFFSET(FailPatternLabel), NMK_Name},
		{TEXT("PartnerWindow"), CPP_PROPERTY_OFFSET(PartnerWindow), NMK_Float},
		{TEXT("ResetTime"), CPP_PROPERTY_OFFSET(ResetTime), NMK_Float},
		{TEXT("ResetTimer"), CPP_PROPERTY_OFFSET(ResetTimer), NMK_Float},
		{TEXT("DrainTime"), CPP_PROPERTY_OFFSET(DrainTime), NMK_Float},
		{TEXT("PartnerTimer"), CPP_PROPERTY_OFFSET(PartnerTimer), NMK_Float},
		{TEXT("TankFlags"), CPP_PROPERTY_OFFSET(TankFlags), NMK_Int},
		{TEXT("Doses"), CPP_PROPERTY_OFFSET(Doses), NMK_Int},
		{TEXT("InjectSound"), CPP_PROPERTY_OFFSET(InjectSound), NMK_Object, 1, USound::StaticClass()},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
	// Each player's colours, one byte a colour.
	const struct { const TCHAR* Name; const TCHAR* Element; INT Offset; } ColorLists[] = {
		{TEXT("SideAColors"), TEXT("SideAColorsElement"), CPP_PROPERTY_OFFSET(SideAColors)},
		{TEXT("SideBColors"), TEXT("SideBColorsElement"), CPP_PROPERTY_OFFSET(SideBColors)},
	};
	for (const auto& L : ColorLists)
	{
		UArrayProperty* A = appRegisterNativeProperty<UArrayProperty>(GetClass(), L.Name, L.Offset, TEXT(""), CPF_Edit);
		// The element property belongs to the array property and has offset 0, since it is
		// measured from the start of one element and not from the tank.
		appRegisterNativeProperty<UByteProperty>(A, L.Element, 0, TEXT(""), CPF_Edit);
	}
}

void AECryoTank::RandomizeFormula()
{
	BloodType = static_cast<BYTE>(DrawThree());
	// Emptied first, so drawing again replaces the formula instead of lengthening it. A PairCount
	// of zero or less leaves it empty.
	Formula.Empty();
	for (INT i = 0; i < PairCount; ++i)
	{
		FCryoColorPair Pair;
		// A comes from the three colours starting at green and B from the three starting at blue:
		// draws of 0 and 2 give green and aqua.
		Pair.A = static_cast<BYTE>(DrawThree() + CRYO_Green);
		Pair.B = static_cast<BYTE>(DrawThree() + CRYO_Blue);
		Formula.AddItem(Pair);
	}
}

void AECryoTank::ResetPuzzle()
{
	EnteredPairs.Empty();
	// Must be cleared before InitSide runs, which selects no slot while the tank is still cooling
	// down.
	TankFlags &= ~static_cast<DWORD>(CTF_CoolDown);
	ResetTimer = ResetTime;
	for (AECryoTankSide* Side : {SideA, SideB})
		if (Side) Side->InitSide();
}

UBOOL AECryoTank::IsNextFormulaColor(const AECryoTankSide* Side) const
{
	if (!Side || !Side->HasSelection()) return 0;
	const INT Next = EnteredPairs.Num();
	if (Next >= Formula.Num()) return 0;
	// Slots count from 0 and colours from 1, so slot 3 holds colour 4.
	const BYTE Color = static_cast<BYTE>(Side->SelectedSlot + 1);
	return Formula(Next).A == Color || Formula(Next).B == Color;
}

void AECryoTankSide::AttachToTank(AECryoTank* InTank, AEInteractObject* Interaction, AController* InUser, UBOOL bSecondPlayer)
{
	SetCollision(0);
	User = InUser;
	InteractionZone = Interaction;
	Tank = InTank;
	if (Tank)
	{
		// A second player who finds SideB taken falls through to SideA if that is free. With no
		// free place the side still knows its tank, but the tank does not list it. InitSide has to
		// come afterwards, because it picks the colour list by asking whether this side is SideB.
		if (bSecondPlayer && !Tank->SideB) Tank->SideB = this;
		else if (!Tank->SideA) Tank->SideA = this;
	}
	InitSide();
}

void AECryoTankSide::InitSide()
{
	if (!Tank) return;
	for (INT& Left : SlotDoses) Left = Tank->Doses;
	const TArray<BYTE>& Colors = Tank->SideB == this ? Tank->SideBColors : Tank->SideAColors;
	// A stored list whose colours no slot holds leaves the side's range as it was.
	if (Colors.Num() > 0 && Colors(0) >= 1 && Colors(0) <= CRYO_SlotCount && Colors.Last() >= Colors(0) && Colors.Last() <= CRYO_SlotCount)
	{
		// Just the first and last entries count, so the colours should be one unbroken rising run:
		// 4, 5, 6 gives slots 3 to 5.
		MinSlot = Colors(0) - 1;
		MaxSlot = Colors.Last() - 1;
	}
	// −1 means that nothing is selected; ResetPuzzle calls here again after the cool-down and so
	// brings the selection back.
	SelectedSlot = Tank->IsCoolingDown() ? -1 : MinSlot;
}

void AECryoTankSide::SelectNext(UBOOL bForward)
{
	if (MinSlot < 0 || MaxSlot < MinSlot || MaxSlot >= CRYO_SlotCount) return;
	SelectedSlot += bForward ? 1 : -1;
	// Wraps within the side's own range: with slots 3 to 5, a step forward from 5 lands on 3 and a
	// step back from 3 lands on 5.
	if (SelectedSlot < MinSlot) SelectedSlot = MaxSlot;
	else if (SelectedSlot > MaxSlot) SelectedSlot = MinSlot;
	if (User)
	{
		UBOOL bCancel = 1;
		User->RaiseEvent(FName(TEXT("AltComCancel")), &bCancel);
	}
}

void AECryoTankSide::InjectSelected()
{
	// HasSelection is asked before the doses are indexed, because SelectedSlot is −1 while nothing
	// is selected.
	if (!Tank || !HasSelection() || SlotDoses[SelectedSlot] <= 0) return;
	--SlotDoses[SelectedSlot];
	if (Tank->InjectSound && User && User->Pawn) appActorPlaySound(User->Pawn, Tank->InjectSound, 0);
	Tank->AddColor(static_cast<BYTE>(SelectedSlot + 1));
}

void AECryoTank::RaiseAltComCancel(AECryoTankSide* Side, UBOOL bCancel)
{
	if (!Side || !Side->User) return;
	// The event takes its parameter by address, so the value is copied into a local. AddColor
	// passes 0 here, while SelectNext raises the same event with 1.
	UBOOL Parm = bCancel;
	Side->User->RaiseEvent(FName(TEXT("AltComCancel")), &Parm);
}

void AECryoTank::AddColor(BYTE Color)
{
	if (IsSolved() || IsCoolingDown()) return;
	for (AECryoTankSide* Side : {SideA, SideB})
	{
		RaiseAltComCancel(Side, 0);
		// Each colour adds half a pair's share to both gauges: with three pairs that is 1/6, so
		// six colours add up to 1.
		if (Side && PairCount > 0) Side->GaugeScale += 0.5f / static_cast<FLOAT>(PairCount);
	}
	UBOOL bPlayerA = 0;
	// The player is told from the colour and not from who called: a colour on SideA's list is
	// player A's, and any other counts as player B's.
	for (INT i = 0; i < SideAColors.Num(); ++i) bPlayerA |= SideAColors(i) == Color;
	FCryoColorPair* Last = EnteredPairs.Num() > 0 ? &EnteredPairs(EnteredPairs.Num() - 1) : nullptr;
	if (Last && !Last->IsComplete())
	{
		// A second colour from the same player into a half pair is wrong.
		if (bPlayerA ? Last->A != CRYO_None : Last->B != CRYO_None)
		{
			Fail();
			return;
		}
	}
	else
	{
		EnteredPairs.AddItem(FCryoColorPair());
		// Fetched again after AddItem, because growing the array may move its elements and leave
		// an older pointer dangling.
		Last = &EnteredPairs(EnteredPairs.Num() - 1);
	}
	(bPlayerA ? Last->A : Last->B) = Color;
	// A half pair gives the other player PartnerWindow seconds to add the second colour;
	// completing the pair stops that clock.
	PartnerTimer = Last->IsComplete() ? 0.f : PartnerWindow;
	if (!Last->IsComplete()) return;
	// Pairs are compared once they are complete, so a wrong first colour comes to light with the
	// second. An entry beyond the formula's end also fails.
	for (INT i = 0; i < EnteredPairs.Num(); ++i)
		if (i >= Formula.Num() || !(EnteredPairs(i) == Formula(i)))
		{
			Fail();
			return;
		}
	// Everything so far is right but pairs are still to come, so the tank waits for more.
	if (EnteredPairs.Num() < PairCount) return;
	Solve();
}

void AECryoTank::Solve()
{
	// Set before the interactions are called, so a colour added from there on is refused by
	// AddColor.
	TankFlags |= CTF_Solved;
	PartnerTimer = 0.f;
	for (AECryoTankSide* Side : {SideA, SideB})
		if (AEInteractObject* Use = Side ? Cast<AEInteractObject>(Side->InteractionZone) : nullptr) Use->Interact(Side->User);
	NotifyObjectEvent(0, nullptr);
}

void AECryoTank::Fail()
{
	// A wrong colour can fail while the partner clock is still running; stopping it here keeps
	// Tick from failing the same entry again.
	PartnerTimer = 0.f;
	// With Attempts at 2, the first two failures each cost one attempt and a cool-down; the third
	// ends both interactions and sends the fail pattern. The entered pairs stay until ResetPuzzle
	// clears them.
	if (Attempts > 0)
	{
		--Attempts;
		TankFlags |= CTF_CoolDown;
		// The cool-down runs its full length, also for a tank that never reset before.
		ResetTimer = ResetTime;
		for (AECryoTankSide* Side : {SideA, SideB})
			if (Side) Side->SelectedSlot = -1;
		return;
	}
	for (AECryoTankSide* Side : {SideA, SideB})
		if (AEInteractObject* Use = Side ? Cast<AEInteractObject>(Side->InteractionZone) : nullptr) Use->StopInteract(Side->User);
	if (FailPatternName != NAME_None && FailPatternLabel != NAME_None && LevelInfo)
		LevelInfo->SendPatternLabel(FailPatternName, FailPatternLabel, nullptr);
}

UBOOL AECryoTank::Tick(FLOAT DeltaSeconds, INT TickType)
{
	const UBOOL bResult = AEGameplayObject::Tick(DeltaSeconds, TickType);
	// With no side attached, both timers stand still.
	if (!SideA && !SideB) return bResult;
	if (PartnerTimer > 0.f)
	{
		PartnerTimer -= DeltaSeconds;
		if (PartnerTimer <= 0.f) Fail();
	}
	if (IsCoolingDown())
	{
		ResetTimer -= DeltaSeconds;
		// DrainTime is how long a full gauge takes to empty: at 2 seconds, a gauge of 0.5 is empty
		// after one. A DrainTime of zero skips the division and leaves the gauge as it is.
		for (AECryoTankSide* Side : {SideA, SideB})
			if (Side && DrainTime > 0.f) Side->GaugeScale = appClamp(Side->GaugeScale - DeltaSeconds / DrainTime, 0.f, 1.f);
		if (ResetTimer <= 0.f) ResetPuzzle();
	}
	return bResult;
}

void AECryoTank::FormulaTexts(FString& Blood, FString& TextA, FString& TextB) const
{
	static const TCHAR* const BloodKeys[] = {TEXT("BloodTypeA"), TEXT("BloodTypeB"), TEXT("BloodTypeO")};
	// An unknown stored blood type reads as the first key.
	Blood = CryoText(BloodKeys[BloodType < 3 ? BloodType : 0]);
	TextA = CryoText(TEXT("FormulaPlayerA"));
	TextB = CryoText(TEXT("FormulaPlayerB"));
	for (INT i = 0; i < Formula.Num(); ++i)
	{
		// The heading and the colour names read apart.
		const TCHAR* Separator = i > 0 ? TEXT(", ") : TEXT(" ");
		TextA += Separator;
		TextA += CryoText(ColorKey(Formula(i).A));
		TextB += Separator;
		TextB += CryoText(ColorKey(Formula(i).B));
	}
}

void AECryoTank::ShowFormula()
{
	FString Blood, TextA, TextB;
	FormulaTexts(Blood, TextA, TextB);
	// The list is walked through NextController, and controllers that are not players, or have no
	// mission manager, are passed over. Without a LevelInfo the loop does not run.
	for (AController* C = LevelInfo ? LevelInfo->FirstController : nullptr; C; C = C->NextController)
	{
		if (!C->IsA(APlayerController::StaticClass())) continue;
		UEMissionManager* Manager = appMissionManagerOf(C);
		if (!Manager) continue;
		Manager->AddNoteText(Blood);
		Manager->AddNoteText(TextA);
		Manager->AddNoteText(TextB);
	}
}

static void intAECryoTankexecShowFormula(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	if (AECryoTank* Tank = GameplayNativeSelf<AECryoTank>(Self, Stack)) Tank->ShowFormula();
}
IMPLEMENT_NATIVE_FUNCTION(intAECryoTankexecShowFormula, 2810)
