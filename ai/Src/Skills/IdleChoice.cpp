/*
 * Picks the animation, posture and lean angle for an NPC. An alerted NPC's idle is replaced only
 * if it is a known standing idle; the random draw comes in as an argument, so equal inputs give
 * equal choices.
 */
#include "ai/Skills/IdleChoice.h"

namespace
{
	const char* const StandingIdles[] = {
		"LeanStNmAA1", "LeanStNmAA2", "LeanStNmBB2", "LeanStNmBg2", "LeanStNmCC2", "LeanStNmDD2", "LeanStNmEE2",
		"LeanStNmFF2", "LeanStNmRL2", "LookStNmBB1", "LookStNmBB1_Left", "LookStNmBB2", "LookStNmBB2_Left",
		"LookStNmBk1", "LookStNmBk2", "LookStNmDn1", "LookStNmDn2", "LookStNmFB1", "LookStNmFB2", "LookStNmFd0",
		"LookStNmFd1", "LookStNmFd2", "LookStNmLt0", "LookStNmLt1", "LookStNmLt2", "LookStNmRt0", "LookStNmRt1",
		"LookStNmRt2", "LookStNmUp1", "LookStNmUp2", "MappStNrNt0", "MusiStNmNt1", "MusiStNmNt2", "PrsoStNmAA2",
		"PrsoStNmBB2", "PrsoStNmCC2", "PrsoStNmDD2", "WaitStNmFd1_Lkdn", "WaitStNmFd1_Yawn", "WaitStNmFd1_cough",
		"WaitStNmFd1_sniff", "WaitStNmFd1_rub_eyes", "WaitStNmFd1_scratch", "WaitStNmFd1_wipe_forehead",
		"WaitStNmFd2_LkDn", "WaitStNmFd2_Yawn", "WaitStNmFd2_cough", "WaitStNmFd2_odeur", "WaitStNmFd2_rub_eyes",
		"WaitStNmFd2_scratch", "WaitStNmFd2_wipe_forehead", "WaitStNmLt1_Pose", "WaitStNmLt1_Transition",
		"WaitStNmLt2_Pose", "WaitStNmLt2_Transition", "WaitStNrFd1_sleep", "WaitStNrFd1_sleep02", "WaitStNrFd1_sneeze",
		"WaitStNrFd2_sleep", "WaitStNrFd2_sleep02", "WaitStNrFd2_sneeze", "WetOStNmRn1", "WhatStNmNt0", "WhatStNmNt1",
	};
	// Each entry must also be in StandingIdles, or the choice returns before this list is looked
	// at.
	const char* const Fidgets[] = {
		"WaitStNmFd1_cough", "WaitStNmFd1_scratch", "WaitStNmFd1_wipe_forehead", "WaitStNrFd1_sneeze",
		"WaitStNmFd1_sniff", "WaitStNmFd1_rub_eyes", "WaitStNmFd2_cough", "WaitStNmFd2_scratch",
		"WaitStNmFd2_wipe_forehead", "WaitStNrFd2_sneeze", "WaitStNmFd2_odeur", "WaitStNmFd2_rub_eyes",
	};

	// The static table belongs to N, not to the list passed: lists of equal length would share the
	// first one's names. The two lists here differ in length.
	template <size_t N>
	bool IsOneOf(FName Anim, const char* const (&List)[N])
	{
		// Made once: the names table keeps them for the rest of the run.
		static const struct FNames
		{
			FName Names[N];
			explicit FNames(const char* const (&L)[N])
			{
				for (size_t i = 0; i < N; ++i)
					Names[i] = FName(L[i]);
			}
		} Table(List);
		for (const FName& Name : Table.Names)
			if (Name == Anim)
				return true;
		return false;
	}
}

FIdleChoice ChooseAlertedIdle(FName Anim, FName AlertedIdle, INT IdleSet, INT RandomDraw)
{
	FIdleChoice C;
	C.Anim = Anim;
	if (Anim == NAME_None || !IsOneOf(Anim, StandingIdles))
		return C;
	// Set even where the animation stays the same, as for the plain look and the fidgets below.
	C.bReplaced = 1;
	static const FName PlainLook("LookStNmFB1"), WallLean("LeanStNmAA2");
	if (Anim == PlainLook)
		return C;
	if (Anim == WallLean)
	{
		C.Anim = AlertedIdle;
		return C;
	}
	if (IsOneOf(Anim, Fidgets))
	{
		C.Flag = 1;
		return C;
	}
	// Only the lowest bit of the draw counts. With IdleSet 0, a draw of 3 gives
	// WaitStGDFd1_LookAround with Flag 0, and a draw of 4 gives LookStNmFB1 with Flag 1.
	const bool bOdd = (RandomDraw & 1) != 0;
	if (IdleSet < 2)
	{
		C.Anim = bOdd ? FName("WaitStGDFd1_LookAround") : PlainLook;
		C.Flag = bOdd ? 0 : 1;
	}
	else
		C.Anim = FName(bOdd ? "WaitStGDFd2_LookAround" : "LookStGDFB2");
	return C;
}

FPostureForKind PostureForKind(INT Kind)
{
	FPostureForKind P;
	// Kinds not listed keep the defaults of FPostureForKind.
	switch (Kind)
	{
	case 1: P.Crouch = 0; P.Wary = 1; break;
	case 7:
	case 8: P.Crouch = 0; P.Wary = 0; break;
	case 9: P.Crouch = 1; P.Wary = 1; break;
	case 10: P.Crouch = 1; P.Wary = 0; break;
	default: break;
	}
	return P;
}

FLOAT LeanAngleFor(FLOAT Amount, UBOOL bRight)
{
	// Written as a negation so that a NaN amount also gives 0.
	if (!(Amount > 0.001f))
		return 0.f;
	// An amount of 1 is a quarter turn: 0.5 gives about 0.785 radians to the right and -0.785 to
	// the left. Larger amounts are not capped.
	const FLOAT A = Amount * 1.57079632679f;
	return bRight ? A : -A;
}
