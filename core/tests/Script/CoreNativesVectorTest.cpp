// Vector and rotator natives, the step-toward and curve functions and the
// vector and rotator conversions, evaluated from assembled bytecode.
#include "ScriptTestSupport.h"
#include "core/Base/Strings.h"
#include "core/Math/Vector.h"
#include "core/Math/Rotator.h"

#include <functional>

using namespace scripttest;

namespace
{
	using FBuild = std::function<void(FScriptAssembler&)>;

	// Takes the assembler by reference, so a call such as Vec(S.Native(211), A) writes the
	// native's token first and its operand right behind it.
	void Vec(FScriptAssembler& S, const FVector& V) { S.VectorConst(V.X, V.Y, V.Z); }
	void Rot(FScriptAssembler& S, const FRotator& R) { S.RotationConst(R.Pitch, R.Yaw, R.Roll); }
	::testing::AssertionResult Near(const FVector& A, const FVector& B)
	{
		// The tolerance absorbs rounding from the trigonometry in the rotation cases. On failure
		// both vectors are printed.
		if (A.Equals(B, 1e-3f)) return ::testing::AssertionSuccess();
		return ::testing::AssertionFailure() << A.X << "," << A.Y << "," << A.Z << " vs " << B.X << "," << B.Y << "," << B.Z;
	}
	// Each call builds into a fresh assembler, so cases share no code. Locals is the memory that
	// Local operands refer to; cases made of constants leave it null.
	template <typename T> T EvalBuilt(const FBuild& Build, BYTE* Locals = nullptr)
	{
		FScriptAssembler S;
		Build(S);
		return Eval<T>(S, Locals);
	}
}

TEST(CoreNativesVector, OperatorsAndFunctionsGiveTheMathResults)
{
	const FVector A(1, 2, 3), B(4, 5, 6);
	// Mirroring (1,-1,0) about (0,2,0) gives (1,1,0) only if the normal is brought to unit length
	// first; used as it stands, Y would come out as 7. A vector too short to normalize gives zero,
	// and so does division by 0. The DampVec natives move by at most 2 * 1.5 = 3: toward 10 that
	// reaches 3, while a target at 1 is met without overshoot.
	struct FCase
	{
		const char* What;
		FBuild Build;
		FVector Expected;
	} Cases[] = {
		{"-pre", [&](FScriptAssembler& S) { Vec(S.Native(211), A); S.EndParms(); }, FVector(-1, -2, -3)},
		{"v*f", [&](FScriptAssembler& S) { Vec(S.Native(212), A); S.FloatConst(2.f).EndParms(); }, FVector(2, 4, 6)},
		{"f*v", [&](FScriptAssembler& S) { S.Native(213).FloatConst(2.f); Vec(S, A); S.EndParms(); }, FVector(2, 4, 6)},
		{"v*v", [&](FScriptAssembler& S) { Vec(S.Native(296), A); Vec(S, B); S.EndParms(); }, FVector(4, 10, 18)},
		{"v/f", [&](FScriptAssembler& S) { Vec(S.Native(214), B); S.FloatConst(2.f).EndParms(); }, FVector(2, 2.5f, 3)},
		{"v/0", [&](FScriptAssembler& S) { Vec(S.Native(214), B); S.FloatConst(0.f).EndParms(); }, FVector(0, 0, 0)},
		{"v+v", [&](FScriptAssembler& S) { Vec(S.Native(215), A); Vec(S, B); S.EndParms(); }, FVector(5, 7, 9)},
		{"v-v", [&](FScriptAssembler& S) { Vec(S.Native(216), A); Vec(S, B); S.EndParms(); }, FVector(-3, -3, -3)},
		{"cross", [&](FScriptAssembler& S) { Vec(S.Native(220), FVector(1, 0, 0)); Vec(S, FVector(0, 1, 0)); S.EndParms(); }, FVector(0, 0, 1)},
		{"normal", [&](FScriptAssembler& S) { Vec(S.Native(226), FVector(0, 0, 5)); S.EndParms(); }, FVector(0, 0, 1)},
		{"normal of tiny", [&](FScriptAssembler& S) { Vec(S.Native(226), FVector(1e-5f, 0, 0)); S.EndParms(); }, FVector(0, 0, 0)},
		{"mirror", [&](FScriptAssembler& S) { Vec(S.Native(300), FVector(1, -1, 0)); Vec(S, FVector(0, 2, 0)); S.EndParms(); }, FVector(1, 1, 0)},
		{"<< yaw 90", [&](FScriptAssembler& S) { Vec(S.Native(275), FVector(0, 1, 0)); Rot(S, FRotator(0, 16384, 0)); S.EndParms(); }, FVector(1, 0, 0)},
		{">> yaw 90", [&](FScriptAssembler& S) { Vec(S.Native(276), FVector(1, 0, 0)); Rot(S, FRotator(0, 16384, 0)); S.EndParms(); }, FVector(0, 1, 0)},
		{"DampVec step", [&](FScriptAssembler& S) { Vec(S.Native(1136), FVector()); Vec(S, FVector(10, 0, 0)); S.FloatConst(2.f).FloatConst(1.5f).EndParms(); }, FVector(3, 0, 0)},
		{"DampVec arrives", [&](FScriptAssembler& S) { Vec(S.Native(1136), FVector()); Vec(S, FVector(1, 0, 0)); S.FloatConst(2.f).FloatConst(1.5f).EndParms(); }, FVector(1, 0, 0)},
		{"rotator to vector", [&](FScriptAssembler& S) { Rot(S.Cast(57), FRotator(0, 16384, 0)); }, FVector(0, 1, 0)},
		{"string to vector", [&](FScriptAssembler& S) { S.Cast(77).StringConst("1,2"); }, FVector(1, 2, 0)},
	};
	for (const FCase& C : Cases) EXPECT_TRUE(Near(EvalBuilt<FVector>(C.Build), C.Expected)) << C.What;

	// VSize2D leaves Z out: (3,4,12) gives 5, where the full length is 13. DampFloat also moves
	// downward and stops on a target nearer than its step of 3. Bias with 0.5 returns its input
	// unchanged. BiasedRand is random, but with the median at the maximum its result is fixed and
	// can be compared.
	struct FScalarCase
	{
		const char* What;
		FBuild Build;
		FLOAT Expected;
	} Scalars[] = {
		{"dot", [&](FScriptAssembler& S) { Vec(S.Native(219), A); Vec(S, B); S.EndParms(); }, 32.f},
		{"VSize", [&](FScriptAssembler& S) { Vec(S.Native(225), FVector(3, 4, 0)); S.EndParms(); }, 5.f},
		{"VSize2D", [&](FScriptAssembler& S) { Vec(S.Native(228), FVector(3, 4, 12)); S.EndParms(); }, 5.f},
		{"DampFloat", [&](FScriptAssembler& S) { S.Native(1134).FloatConst(0.f).FloatConst(10.f).FloatConst(2.f).FloatConst(1.5f).EndParms(); }, 3.f},
		{"DampFloat back", [&](FScriptAssembler& S) { S.Native(1134).FloatConst(0.f).FloatConst(-1.f).FloatConst(2.f).FloatConst(1.5f).EndParms(); }, -1.f},
		{"Bias 0.25", [&](FScriptAssembler& S) { S.Native(1524).FloatConst(0.25f).FloatConst(0.5f).EndParms(); }, 0.25f},
		{"Bias 0.5", [&](FScriptAssembler& S) { S.Native(1524).FloatConst(0.5f).FloatConst(0.3f).EndParms(); }, 0.3f},
		{"Gain low", [&](FScriptAssembler& S) { S.Native(1526).FloatConst(0.5f).FloatConst(0.75f).EndParms(); }, 0.25f},
		{"Gain high", [&](FScriptAssembler& S) { S.Native(1526).FloatConst(0.75f).FloatConst(0.25f).EndParms(); }, 0.125f},
		{"BiasedRand median at max", [&](FScriptAssembler& S) { S.Native(1525).FloatConst(4.f).FloatConst(4.f).EndParms(); }, 4.f},
	};
	for (const FScalarCase& C : Scalars) EXPECT_NEAR(EvalBuilt<FLOAT>(C.Build), C.Expected, 1e-4f) << C.What;

	// DampInt truncates its step toward zero: 2.5 * 1 moves from 0 to -2, not -3. As a bool, a
	// rotator of whole turns is false, yet == compares the raw components, so 0 and 65536 differ.
	struct FIntCase
	{
		const char* What;
		FBuild Build;
		INT Expected;
	} Ints[] = {
		{"==", [&](FScriptAssembler& S) { Vec(S.Native(217), A); Vec(S, A); S.EndParms(); }, 1},
		{"!=", [&](FScriptAssembler& S) { Vec(S.Native(218), A); Vec(S, B); S.EndParms(); }, 1},
		{"DampInt", [&](FScriptAssembler& S) { S.Native(1135).IntConst(0).IntConst(10).FloatConst(2.f).FloatConst(1.5f).EndParms(); }, 3},
		{"DampInt truncates", [&](FScriptAssembler& S) { S.Native(1135).IntConst(0).IntConst(-10).FloatConst(2.5f).FloatConst(1.f).EndParms(); }, -2},
		{"zero vector to bool", [&](FScriptAssembler& S) { Vec(S.Cast(79), FVector()); }, 0},
		{"vector to bool", [&](FScriptAssembler& S) { Vec(S.Cast(79), FVector(0, 0, -1)); }, 1},
		{"rotator of whole turns to bool", [&](FScriptAssembler& S) { Rot(S.Cast(81), FRotator(65536, -65536, 0)); }, 0},
		{"rotator to bool", [&](FScriptAssembler& S) { Rot(S.Cast(81), FRotator(0, 0, 1)); }, 1},
		{"rotator == exact", [&](FScriptAssembler& S) { Rot(S.Native(142), FRotator()); Rot(S, FRotator(65536, 0, 0)); S.EndParms(); }, 0},
		{"rotator !=", [&](FScriptAssembler& S) { Rot(S.Native(203), FRotator(1, 2, 3)); Rot(S, FRotator(1, 2, 3)); S.EndParms(); }, 0},
	};
	for (const FIntCase& C : Ints) EXPECT_EQ(EvalBuilt<INT>(C.Build), C.Expected) << C.What;
}

TEST(CoreNativesVector, RotatorArithmeticTruncatesAndDoesNotFold)
{
	// Products and quotients are cut toward zero on both sides: 3 * 1.5 = 4.5 gives 4, -4.5 gives
	// -4, and 7 / 4 gives 1. Sums may pass a full turn: 60000 + 60000 stays 120000 instead of
	// folding to 54464. Parts missing from a string read as 0.
	struct FCase
	{
		const char* What;
		FBuild Build;
		FRotator Expected;
	} Cases[] = {
		{"r*f", [](FScriptAssembler& S) { Rot(S.Native(287), FRotator(3, -3, 10)); S.FloatConst(1.5f).EndParms(); }, FRotator(4, -4, 15)},
		{"f*r", [](FScriptAssembler& S) { S.Native(288).FloatConst(1.5f); Rot(S, FRotator(3, -3, 10)); S.EndParms(); }, FRotator(4, -4, 15)},
		{"r/f", [](FScriptAssembler& S) { Rot(S.Native(289), FRotator(10, -10, 7)); S.FloatConst(4.f).EndParms(); }, FRotator(2, -2, 1)},
		{"r/0", [](FScriptAssembler& S) { Rot(S.Native(289), FRotator(10, -10, 7)); S.FloatConst(0.f).EndParms(); }, FRotator()},
		{"r+r", [](FScriptAssembler& S) { Rot(S.Native(316), FRotator(60000, 1, 2)); Rot(S, FRotator(60000, 1, 2)); S.EndParms(); }, FRotator(120000, 2, 4)},
		{"r-r", [](FScriptAssembler& S) { Rot(S.Native(317), FRotator(0, 1, 2)); Rot(S, FRotator(70000, 1, 2)); S.EndParms(); }, FRotator(-70000, 0, 0)},
		{"string to rotator", [](FScriptAssembler& S) { S.Cast(78).StringConst("1,-2,3"); }, FRotator(1, -2, 3)},
		{"string to rotator, part missing", [](FScriptAssembler& S) { S.Cast(78).StringConst("5"); }, FRotator(5, 0, 0)},
	};
	for (const FCase& C : Cases) EXPECT_EQ(EvalBuilt<FRotator>(C.Build), C.Expected) << C.What;
	// A direction along Y turns a quarter of yaw (the angle is truncated by the math code).
	const FRotator Along = EvalBuilt<FRotator>([](FScriptAssembler& S) { Vec(S.Cast(80), FVector(0, 1, 0)); });
	// One unit of slack allows for that truncation; pitch and roll have no angle to lose and must
	// be exactly 0.
	EXPECT_NEAR(Along.Yaw, 16384, 1);
	EXPECT_EQ(Along.Pitch, 0);
	EXPECT_EQ(Along.Roll, 0);

	// Unlike the arithmetic above, the text form folds each angle into 0 to 65535: 70000 becomes
	// 4464 and -5 becomes 65531. Vector parts are written with two decimals, so a third reads
	// 0.33.
	struct FTextCase
	{
		FBuild Build;
		const char* Expected;
	} Texts[] = {
		{[](FScriptAssembler& S) { Rot(S.Cast(89), FRotator(1000, 70000, -5)); }, "1000,4464,65531"},
		{[](FScriptAssembler& S) { Vec(S.Cast(88), FVector(1, -2.5f, 1.f / 3.f)); }, "1.00,-2.50,0.33"},
	};
	for (const FTextCase& C : Texts) EXPECT_EQ(coretest::Narrow(*EvalBuilt<FString>(C.Build)), C.Expected);

	// RotRand: three draws, roll only on request, each an even angle below a turn.
	for (INT WithRoll : {0, 1})
	{
		const FRotator R = EvalBuilt<FRotator>([&](FScriptAssembler& S) { S.Native(320).Token(WithRoll ? EX_True : EX_False).EndParms(); });
		for (INT V : {R.Pitch, R.Yaw, R.Roll})
		{
			EXPECT_GE(V, 0);
			EXPECT_LT(V, 65535);
			EXPECT_EQ(V % 2, 0);
		}
		// Roll is checked for zero only when it was not asked for. When it was, zero is still a
		// possible draw, so the range checks above are enough.
		if (!WithRoll)
		{
			EXPECT_EQ(R.Roll, 0);
		}
	}
}

TEST(CoreNativesVector, ReferenceOperatorsAndOutParametersWriteTheVariables)
{
	// The Local token used throughout this test has to be registered before the first frame steps
	// over it.
	RegisterTestTokens();
	// One block stands for the script's local variables, used in slots 16 bytes apart. The byte
	// written after each Local token is an offset into it and must match the offset given to VecAt
	// or RotAt.
	alignas(16) BYTE Locals[64] = {};
	// Returns a reference into the block, so the test can set a variable before the call and see
	// afterwards what the native wrote to it.
	auto VecAt = [&](INT Offset) -> FVector& { return *reinterpret_cast<FVector*>(Locals + Offset); };
	auto RotAt = [&](INT Offset) -> FRotator& { return *reinterpret_cast<FRotator*>(Locals + Offset); };

	VecAt(0) = FVector(1, 2, 3);
	// The operator must both yield the new value and store it, so the result is checked here and
	// the variable on the next line.
	EXPECT_TRUE(Near(EvalBuilt<FVector>([](FScriptAssembler& S) { S.Native(221).Token(Local).Byte(0).FloatConst(2.f).EndParms(); }, Locals), FVector(2, 4, 6)));
	EXPECT_TRUE(Near(VecAt(0), FVector(2, 4, 6)));
	// /= 0 leaves the variable and yields the zero vector.
	EXPECT_TRUE(Near(EvalBuilt<FVector>([](FScriptAssembler& S) { S.Native(222).Token(Local).Byte(0).FloatConst(0.f).EndParms(); }, Locals), FVector()));
	EXPECT_TRUE(Near(VecAt(0), FVector(2, 4, 6)));
	// Three operators run in a row on what the lines above left behind: (2,4,6) times (0.5,1,2) is
	// (1,4,12), plus (1,1,1) is (2,5,13), minus (0,0,2) is (2,5,11). Changing an earlier step
	// changes this sum.
	EvalBuilt<FVector>([](FScriptAssembler& S) { S.Native(297).Token(Local).Byte(0); Vec(S, FVector(0.5f, 1, 2)); S.EndParms(); }, Locals);
	EvalBuilt<FVector>([](FScriptAssembler& S) { S.Native(223).Token(Local).Byte(0); Vec(S, FVector(1, 1, 1)); S.EndParms(); }, Locals);
	EvalBuilt<FVector>([](FScriptAssembler& S) { S.Native(224).Token(Local).Byte(0); Vec(S, FVector(0, 0, 2)); S.EndParms(); }, Locals);
	EXPECT_TRUE(Near(VecAt(0), FVector(2, 5, 11)));

	RotAt(16) = FRotator(10, 20, 30);
	EvalBuilt<FRotator>([](FScriptAssembler& S) { S.Native(290).Token(Local).Byte(16).FloatConst(1.5f).EndParms(); }, Locals);
	EXPECT_EQ(RotAt(16), FRotator(15, 30, 45));
	// As with vectors, dividing by 0 yields a zero rotator but leaves the variable as it was.
	EXPECT_EQ(EvalBuilt<FRotator>([](FScriptAssembler& S) { S.Native(291).Token(Local).Byte(16).FloatConst(0.f).EndParms(); }, Locals), FRotator());
	EXPECT_EQ(RotAt(16), FRotator(15, 30, 45));
	// Continues from (15,30,45): adding (1,1,1) gives (16,31,46), and taking 31 off the yaw gives
	// (16,0,46).
	EvalBuilt<FRotator>([](FScriptAssembler& S) { S.Native(318).Token(Local).Byte(16); Rot(S, FRotator(1, 1, 1)); S.EndParms(); }, Locals);
	EvalBuilt<FRotator>([](FScriptAssembler& S) { S.Native(319).Token(Local).Byte(16); Rot(S, FRotator(0, 31, 0)); S.EndParms(); }, Locals);
	EXPECT_EQ(RotAt(16), FRotator(16, 0, 46));

	// GetAxes of a quarter turn of yaw: X points along Y, and GetUnAxes turns back.
	std::memset(Locals, 0, sizeof(Locals));
	// The rotator is passed by value, followed by three out parameters for the X, Y and Z axes at
	// offsets 0, 16 and 32.
	EvalBuilt<INT>([](FScriptAssembler& S) { Rot(S.Native(229), FRotator(0, 16384, 0)); S.Token(Local).Byte(0).Token(Local).Byte(16).Token(Local).Byte(32).EndParms(); }, Locals);
	EXPECT_TRUE(Near(VecAt(0), FVector(0, 1, 0)));
	EXPECT_TRUE(Near(VecAt(16), FVector(-1, 0, 0)));
	EXPECT_TRUE(Near(VecAt(32), FVector(0, 0, 1)));
	// Writes over the same three slots. X must change from (0,1,0) to (0,-1,0), so a value left
	// from the call before cannot pass.
	EvalBuilt<INT>([](FScriptAssembler& S) { Rot(S.Native(230), FRotator(0, 16384, 0)); S.Token(Local).Byte(0).Token(Local).Byte(16).Token(Local).Byte(32).EndParms(); }, Locals);
	EXPECT_TRUE(Near(VecAt(0), FVector(0, -1, 0)));

	// Invert of a scaled system.
	VecAt(0) = FVector(2, 0, 0);
	VecAt(16) = FVector(0, 4, 0);
	VecAt(32) = FVector(0, 0, 1);
	// The three axes are inputs and outputs at once. For a system that only scales, each factor
	// turns into its reciprocal: 2 to 0.5, 4 to 0.25, and 1 stays.
	EvalBuilt<INT>([](FScriptAssembler& S) { S.Native(227).Token(Local).Byte(0).Token(Local).Byte(16).Token(Local).Byte(32).EndParms(); }, Locals);
	EXPECT_TRUE(Near(VecAt(0), FVector(0.5f, 0, 0)));
	EXPECT_TRUE(Near(VecAt(16), FVector(0, 0.25f, 0)));
	EXPECT_TRUE(Near(VecAt(32), FVector(0, 0, 1)));
}

TEST(CoreNativesVector, NativesBoundByNameFoldAndBuildRotations)
{
	FNativeHandler* Normalize = appFindCoreNativeSymbol(TEXT("intUObjectexecNormalize"));
	FNativeHandler* Ortho = appFindCoreNativeSymbol(TEXT("intUObjectexecOrthoRotation"));
	// Both handlers are called through these pointers below, so the test has to stop here if
	// either lookup failed.
	ASSERT_TRUE(Normalize && Ortho);
	// Lookup by symbol minds case: the same name with a small n must not be found.
	EXPECT_EQ(appFindCoreNativeSymbol(TEXT("intUObjectexecnormalize")), nullptr);

	FScriptAssembler N;
	Rot(N, FRotator(1000, 70000, -5));
	N.EndParms();
	// The handler is called directly, so the code holds no native token and starts at the first
	// operand.
	FScriptFrame NFrame(nullptr, nullptr, N.Data(), N.Size(), 0, nullptr);
	FRotator Folded;
	(*Normalize)(nullptr, NFrame, &Folded);
	// The yaw loses a whole turn, 70000 - 65536 = 4464, while -5 keeps its sign. The same rotator
	// cast to text gives 65531 there instead.
	EXPECT_EQ(Folded, FRotator(1000, 4464, -5));
	// The native must also consume the end of the parameters, or a caller would go on reading from
	// the wrong place.
	EXPECT_EQ(NFrame.Code, N.Data() + N.Size());

	FScriptAssembler O;
	// These are the axes GetAxes gave for a quarter turn of yaw, so building a rotation from them
	// has to lead back to 16384.
	Vec(O, FVector(0, 1, 0));
	Vec(O, FVector(-1, 0, 0));
	Vec(O, FVector(0, 0, 1));
	O.EndParms();
	FScriptFrame OFrame(nullptr, nullptr, O.Data(), O.Size(), 0, nullptr);
	FRotator Built;
	(*Ortho)(nullptr, OFrame, &Built);
	// Only the low 16 bits are compared, because angles a whole turn apart are the same direction:
	// -49152 would pass as 16384.
	EXPECT_EQ(Built.Pitch & 0xFFFF, 0);
	EXPECT_EQ(Built.Yaw & 0xFFFF, 16384);
	EXPECT_EQ(Built.Roll & 0xFFFF, 0);
}
