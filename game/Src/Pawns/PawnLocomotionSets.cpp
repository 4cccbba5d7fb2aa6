// A character's locomotion type picks its two parameter records and, from
// them, the base set of idle, walk and run animations the locomotion plays.
#include "game/Pawns/EPawn.h"

namespace
{
	// The groups' coefficients: on foot, with a flashlight, and sneaking.
	constexpr FLOAT CoeffP[4] = {0.474f, 5.6f, 2.f, -0.37f};
	constexpr FLOAT CoeffQ[4] = {0.474f, 3.37f, 1.9f, 0.06f};
	constexpr FLOAT CoeffR[4] = {0.469f, 19.47f, 1.65f, -9.89f};

	// Marks types 13 and 14, which leave LocomotionBlend as it was.
	constexpr FLOAT KeepBlend = -1.f;

	// What a locomotion type fills into the current record (A) and the secondary one (B).
	struct FLocomotionChoice
	{
		// Up to two table rows are written into each record, in this order. A 0 fills nothing,
		// because FillLocomotionRecord refuses types below 1.
		INT FillA[2];
		INT FillB[2];
		FLOAT Blend;
	};

	// Types can share rows and differ only in the blend: 1 and 7 fill both records alike, with
	// blend 0 for the first and 1 for the second.
	FLocomotionChoice ChoiceFor(INT Type)
	{
		switch (Type)
		{
		case 1:
		case 9: return {{1, 9}, {7, 10}, 0.f};
		case 7:
		case 10: return {{1, 9}, {7, 10}, 1.f};
		case 2: return {{2, 10}, {1, 9}, 0.6f};
		case 3: return {{3, 0}, {5, 0}, 0.25f};
		case 4: return {{4, 0}, {6, 0}, 0.2f};
		case 5: return {{3, 0}, {5, 0}, 1.2f};
		case 6: return {{4, 0}, {6, 0}, 1.2f};
		case 11: return {{4, 0}, {6, 0}, 1.f};
		case 8:
		case 12: return {{12, 10}, {8, 10}, 1.f};
		case 13: return {{12, 0}, {6, 0}, KeepBlend};
		default: return {{4, 0}, {6, 0}, KeepBlend}; // 14
		}
	}

	void CopyGroups(FLocomotionRecord& R, const FLocomotionTypeAnims& A, const FLOAT (&Coeffs)[4])
	{
		for (INT i = 0; i < 4; ++i)
		{
			R.GroupA[i] = A.GroupA[i];
			R.GroupB[i] = A.GroupB[i];
			R.CoeffA[i] = R.CoeffB[i] = Coeffs[i];
		}
		for (INT i = 0; i < 5; ++i) R.Turns[i] = A.Turns[i];
		R.Extra = A.Extra;
	}

	void CopyTransitions(FLocomotionRecord& R, const FLocomotionTypeAnims& A)
	{
		R.Transitions[0] = A.Transitions[0];
		R.Transitions[1] = A.Transitions[1];
	}

	// An empty name keeps what the table rows gave.
	void Override(FName& Word, const FName& Name)
	{
		if (Name != FName(NAME_None)) Word = Name;
	}
}

void AEPawn::FillLocomotionRecord(INT Type, FLocomotionRecord& R)
{
	// Types count from 1 and the table from 0, so the range test also guards the index below. The
	// second index picks the row for a lit flashlight.
	if (Type < 1 || Type > LOCOMOTION_RECORD_TYPES) return;
	const UBOOL bLight = HasFlashLightOn();
	const FLocomotionTypeAnims& A = LocomotionTypeAnims[Type - 1][bLight ? 1 : 0];
	// A type writes only its own fields, so two fills add up: 1 gives the standing names and 9 the
	// crouched ones. Where both write, as with the transitions, the later fill wins.
	switch (Type)
	{
	case 1:
	case 2:
	case 3:
		R.Idle = A.Idle;
		R.Move = A.Move;
		CopyTransitions(R, A);
		CopyGroups(R, A, bLight ? CoeffQ : CoeffP);
		break;
	case 4:
		R.Idle = A.Idle;
		R.Move = A.Move;
		CopyTransitions(R, A);
		CopyGroups(R, A, CoeffR);
		break;
	case 6:
	case 8:
	case 12:
		R.Idle = A.Idle;
		[[fallthrough]];
	case 5:
	case 7:
		R.Move = A.Move;
		CopyTransitions(R, A);
		break;
	case 9:
		CopyTransitions(R, A);
		[[fallthrough]];
	case 10:
		R.CrouchIdle = A.CrouchIdle;
		R.CrouchMove = A.CrouchMove;
		break;
	default:
		break;
	}
	// Rows 9 and 10 describe crouching, so their speed goes to the crouch field and leaves the
	// standing speed alone.
	if (Type == 9 || Type == 10) R.CrouchSpeed = GetMoveSpeedForType(Type);
	else R.Speed = GetMoveSpeedForType(Type);
}

void AEPawn::SelectLocomotionSet(INT Type)
{
	// Type 0 is taken as 1. Other types out of range leave the current set untouched.
	if (Type == 0) Type = 1;
	if (Type < 1 || Type > LOCOMOTION_TYPES) return;
	FLocomotionRecord& A = LocomotionParams[0];
	FLocomotionRecord& B = LocomotionParams[1];
	// Both records start empty; otherwise a field that no fill writes would keep the previous
	// type's value.
	A.Reset();
	B.Reset();
	const FLocomotionChoice Choice = ChoiceFor(Type);
	for (INT Fill : Choice.FillA) FillLocomotionRecord(Fill, A);
	for (INT Fill : Choice.FillB) FillLocomotionRecord(Fill, B);
	if (Choice.Blend != KeepBlend) LocomotionBlend = Choice.Blend;
	// Applied after the table fills so that the alternative names replace them.
	if (PawnFlagsB & PAFB_AltAnimSet)
	{
		const FAltLocomotionSet& Alt = AltLocomotionSet;
		Override(A.Idle, Alt.Names[0]);
		Override(A.CrouchIdle, Alt.Names[1]);
		Override(A.Transitions[0], Alt.Names[2]);
		Override(A.Transitions[1], Alt.Names[3]);
		Override(A.Move, Alt.Names[4]);
		Override(A.CrouchMove, Alt.Names[5]);
		Override(B.Move, Alt.Names[6]);
		Override(B.CrouchMove, Alt.Names[7]);
		Override(B.Transitions[0], Alt.Names[8]);
		Override(B.Transitions[1], Alt.Names[9]);
		FLOAT* Speeds[4] = {&A.Speed, &A.CrouchSpeed, &B.Speed, &B.CrouchSpeed};
		// A speed of 0 means no replacement.
		for (INT i = 0; i < 4; ++i)
			if (Alt.Speeds[i] != 0.f) *Speeds[i] = Alt.Speeds[i];
	}
	// Run names come from the secondary record's move fields; the others come from the current
	// record. PostureSet and UpdateIdle read these members.
	IdleAnim = A.Idle;
	CrouchIdleAnim = A.CrouchIdle;
	WalkAnim = A.Move;
	CrouchWalkAnim = A.CrouchMove;
	RunAnim = B.Move;
	CrouchRunAnim = B.CrouchMove;
}
