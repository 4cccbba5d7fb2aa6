// The kit's solver: two-bone reach inside and outside the limb's length, reach
// as a blend weight, rotation reach, and effectors that stay at rest.
#include "platform/ik/IkKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace
{
	void* TestAlloc(size_t Size) { return std::malloc(Size); }
	void TestFree(void* Block) { std::free(Block); }

	float Dist(const float A[3], const float B[3])
	{
		const float X = A[0] - B[0], Y = A[1] - B[1], Z = A[2] - B[2];
		return std::sqrt(X * X + Y * Y + Z * Z);
	}

	// Unit axes, with the position in row 3 as the kit expects.
	IkMatrix At(float X, float Y, float Z)
	{
		IkMatrix M{};
		M.M[0][0] = M.M[1][1] = M.M[2][2] = M.M[3][3] = 1.f;
		M.M[3][0] = X; M.M[3][1] = Y; M.M[3][2] = Z;
		return M;
	}

	// A left arm of two 10-unit bones along X: shoulder at 0, elbow at 10, wrist at 20.
	struct FArm
	{
		IkDefinition* Def = nullptr;
		IkState* State = nullptr;
		IkEffectorSet* Set = nullptr;
		FArm()
		{
			// With only these three nodes present, the solver's hip, leg, chest and head steps
			// find nothing to act on, so the tests see the left arm alone.
			const int Nodes[] = { IKN_LeftArm, IKN_LeftForeArm, IKN_LeftHand };
			Def = IkCreateDefinition(Nodes, 3, TestAlloc);
			IkSetReferenceTransform(Def, IKN_LeftArm, At(0, 0, 0));
			IkSetReferenceTransform(Def, IKN_LeftForeArm, At(10, 0, 0));
			IkSetReferenceTransform(Def, IKN_LeftHand, At(20, 0, 0));
			// The order matters: references go in before finalising, which locks them, and the
			// state copies them when it is made.
			IkFinalizeDefinition(Def);
			State = IkCreateState(Def, TestAlloc);
			Set = IkCreateEffectorSet(TestAlloc);
			// Each driven effector now rests on its own node, so a test changes only the target it
			// cares about.
			IkInitEffectorSet(Set, Def, State);
		}
		~FArm()
		{
			IkDestroyEffectorSet(Set, TestFree);
			IkDestroyState(State, TestFree);
			IkDestroyDefinition(Def, TestFree);
		}
		void Pos(int Node, float Out[3]) const
		{
			IkMatrix M;
			IkGetNodeState(State, Node, M);
			Out[0] = M.M[3][0]; Out[1] = M.M[3][1]; Out[2] = M.M[3][2];
		}
	};
}

TEST(IkTwoBone, ReachesInsideAndStraightensOutside)
{
	// The middle joint is 1 off the line, so both bones measure about 10.05 and the limb reaches
	// about 20.1. That puts 19 inside and 30 outside.
	const float A[3] = { 0, 0, 0 }, B[3] = { 10, 0, 1 }, C[3] = { 20, 0, 0 }, Hint[3] = { 0, 0, 1 };
	struct FCase { float Target[3]; bool Reached; };
	const FCase Cases[] = {
		{ { 12, 0, 0 }, true },
		{ { 5, 5, 5 }, true },
		{ { 0, 19, 0 }, true },
		{ { 30, 0, 0 }, false },
		{ { 0, 0, -40 }, false },
	};
	for (const FCase& K : Cases)
	{
		float NewB[3], NewC[3];
		EXPECT_EQ(IkSolveTwoBone(A, B, C, K.Target, Hint, NewB, NewC), K.Reached);
		const float UpperLen = std::sqrt(101.f);
		EXPECT_NEAR(Dist(A, NewB), UpperLen, 1e-3f);
		EXPECT_NEAR(Dist(NewB, NewC), Dist(B, C), 1e-3f);
		if (K.Reached)
			EXPECT_NEAR(Dist(NewC, K.Target), 0.f, 1e-3f);
		else
		{
			// Straight toward the target, as far as the limb goes.
			EXPECT_NEAR(Dist(A, NewC), UpperLen + Dist(B, C), 1e-3f);
			// The two distances add up to the whole only if the new end lies on the line between
			// root and target.
			EXPECT_NEAR(Dist(A, K.Target), Dist(A, NewC) + Dist(NewC, K.Target), 1e-2f);
		}
	}
}

TEST(IkTwoBone, StraightLimbBendsTowardTheHint)
{
	// The straight limb has no bend side of its own, so the hint decides. With the target at half
	// length the cosine is 0.5, which puts the middle joint at x = 5 and z = 8.66 or -8.66.
	const float A[3] = { 0, 0, 0 }, B[3] = { 10, 0, 0 }, C[3] = { 20, 0, 0 }, Target[3] = { 10, 0, 0 };
	const float Up[3] = { 0, 0, 1 }, Down[3] = { 0, 0, -1 };
	float NewB[3], NewC[3];
	IkSolveTwoBone(A, B, C, Target, Up, NewB, NewC);
	EXPECT_GT(NewB[2], 1.f);
	IkSolveTwoBone(A, B, C, Target, Down, NewB, NewC);
	EXPECT_LT(NewB[2], -1.f);
}

TEST(IkSolver, TranslationReachIsABlendWeight)
{
	struct FCase { float Reach; float ExpectWristX; };
	// Target at x = 12: full reach puts the wrist there, half reach halfway from 20.
	const FCase Cases[] = { { 0.f, 20.f }, { 0.5f, 16.f }, { 1.f, 12.f }, { 3.f, 12.f } };
	for (const FCase& K : Cases)
	{
		// Solving rewrites the state, so each case needs a fresh arm.
		FArm Arm;
		IkSetEffectorTarget(Arm.Set, IKE_LeftWrist, At(12, 0, 0));
		IkSetTranslationReach(Arm.Set, IKE_LeftWrist, K.Reach);
		IkSolve(Arm.Def, Arm.State, Arm.Set);
		float S[3], E[3], W[3];
		Arm.Pos(IKN_LeftArm, S);
		Arm.Pos(IKN_LeftForeArm, E);
		Arm.Pos(IKN_LeftHand, W);
		EXPECT_NEAR(W[0], K.ExpectWristX, 1e-3f) << K.Reach;
		// Only the bone lengths are checked, not the elbow's side: the elbow's X axis lies along
		// the straight arm, so the solver falls back to a side of its own choosing.
		EXPECT_NEAR(Dist(S, E), 10.f, 1e-3f);
		EXPECT_NEAR(Dist(E, W), 10.f, 1e-3f);
	}
}

TEST(IkSolver, RotationReachTurnsTheHandPartway)
{
	FArm Arm;
	// Target axes: a quarter turn about the kit's vertical (Y) axis.
	IkMatrix T = At(20, 0, 0);
	// Axes are columns, so the target's X axis becomes (0, 0, 1) and its Z axis (-1, 0, 0).
	T.M[0][0] = 0; T.M[0][2] = -1;
	T.M[2][0] = 1; T.M[2][2] = 0;
	IkSetEffectorTarget(Arm.Set, IKE_LeftWrist, T);
	// The translation reach stays 0, so only the hand's own turn is at work.
	IkSetRotationReach(Arm.Set, IKE_LeftWrist, 0.5f);
	IkSolve(Arm.Def, Arm.State, Arm.Set);
	IkMatrix H;
	IkGetNodeState(Arm.State, IKN_LeftHand, H);
	// Half of a quarter turn: the hand's X axis lies at 45 degrees.
	EXPECT_NEAR(H.M[0][0], std::sqrt(0.5f), 1e-4f);
	EXPECT_NEAR(std::fabs(H.M[0][2]), std::sqrt(0.5f), 1e-4f);
	// The hand turns about its own origin and must not move.
	EXPECT_NEAR(H.M[3][0], 20.f, 1e-4f);
}

TEST(IkEffectorSet, ValuesAreClampedAndIdsChecked)
{
	IkEffectorSet* Set = IkCreateEffectorSet(TestAlloc);
	// Values past either end land on the nearest bound: 1.5 becomes 1 and -2 becomes 0.
	IkSetTranslationReach(Set, 3, 1.5f);
	IkSetRotationReach(Set, 3, -2.f);
	IkSetPull(Set, 3, 0.25f);
	EXPECT_EQ(IkGetTranslationReach(Set, 3), 1.f);
	EXPECT_EQ(IkGetRotationReach(Set, 3), 0.f);
	EXPECT_EQ(IkGetPull(Set, 3), 0.25f);
	// 44 is the first id past the end. The setter ignores both bad ids, and the getter answers 0
	// for them.
	IkSetPull(Set, 44, 1.f);
	IkSetPull(Set, -1, 1.f);
	EXPECT_EQ(IkGetPull(Set, 44), 0.f);
	IkSetSolveOptions(Set, 25080u);
	EXPECT_EQ(IkGetSolveOptions(Set), 25080u);
	IkDestroyEffectorSet(Set, TestFree);
}

TEST(IkDefinition, NodeListIsBoundedAndChecked)
{
	int Nodes[200];
	for (int i = 0; i < 200; ++i) Nodes[i] = i;
	// The invalid id replaces 0 and still uses up one of the 170 places.
	Nodes[0] = -5;
	IkDefinition* D = IkCreateDefinition(Nodes, 200, TestAlloc);
	EXPECT_FALSE(IkDefinitionHasNode(D, 0));
	EXPECT_TRUE(IkDefinitionHasNode(D, 169));
	// 170 is a valid id, but it stands at index 170 of the list, just past the last entry read;
	// 169 is the last one to get in.
	EXPECT_FALSE(IkDefinitionHasNode(D, 170));
	EXPECT_FALSE(IkDefinitionHasNode(D, 500));
	IkDestroyDefinition(D, TestFree);
}

// The limb turns: a stretched limb puts its joint on the line to the target,
// a bent one keeps its side, and a target on the root gives no turn (never NaN).
TEST(IkLimbTurns, StretchedBentAndDegenerateLimbs)
{
	// The joints lie about 10.2 apart, while the cases pass lengths of 10 or other values; the
	// wanted middles follow from the lengths passed in.
	const float Root[3] = { 0, 0, 0 }, Middle[3] = { 10, 2, 0 }, End[3] = { 20, 0, 0 };
	struct FCase
	{
		const char* Name;
		float Target[3];
		float UpperLength;
		// Tells whether a turn is expected. Where it is not, the wanted middle is simply the given
		// one.
		bool bTurns;
		float WantMiddle[3];
	} Cases[] = {
		{ "fully stretched toward +Y", { 0, 20, 0 }, 10.f, true, { 0, 10, 0 } },
		{ "bent toward a nearer target keeps the joint on the +Y side", { 12, 0, 0 }, 10.f, true, { 6, 8, 0 } },
		{ "a target on the root", { 0, 0, 0 }, 10.f, false, { 10, 2, 0 } },
		{ "an upper bone of no length", { 12, 0, 0 }, 0.f, false, { 10, 2, 0 } },
		{ "lengths whose squares overflow", { 12, 0, 0 }, 3e38f, false, { 10, 2, 0 } },
	};
	for (const FCase& C : Cases)
	{
		IkLimbTurns Out;
		IkSolveLimbTurns(Root, Middle, End, C.Target, C.UpperLength, 10.f, Out);
		EXPECT_LT(Dist(Out.Middle, C.WantMiddle), 1e-3f) << C.Name;
		EXPECT_FALSE(std::isnan(Out.UpperAngle) || std::isnan(Out.LowerAngle)) << C.Name;
		if (!C.bTurns)
		{
			// Exact comparison works here, because these values are assigned constants rather than
			// computed ones.
			EXPECT_EQ(Out.UpperAngle, 0.f) << C.Name;
			EXPECT_EQ(Out.LowerAngle, 0.f) << C.Name;
			EXPECT_EQ(Out.UpperAxis[0], 1.f) << C.Name;
			EXPECT_EQ(Out.LowerAxis[0], 1.f) << C.Name;
			continue;
		}
		// In both remaining cases the upper bone has to leave its starting direction.
		EXPECT_GT(Out.UpperAngle, 0.f) << C.Name;
	}
}
