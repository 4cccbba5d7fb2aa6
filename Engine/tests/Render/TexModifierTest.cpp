// Texture modifiers and transforms: their matrices over time with exact values,
// what counts as animated, and the transforms' state records.
#include "engine/Render/TexModifiers.h"
#include "engine/Render/TexTransforms.h"
#include "engine/Render/Texture.h"
#include "engine/Session/UnEngine.h"
#include "RenderTestSupport.h"

#include <gtest/gtest.h>

using rendertest::Make;

namespace
{
	// Compares exactly, so it suits results without rounding; 0 and -0 count as equal. A null
	// matrix ends this helper only, and the calling test goes on.
	void ExpectMatrix(const FMatrix* M, const FMatrix& Expected)
	{
		ASSERT_NE(M, nullptr);
		for (INT r = 0; r < 4; ++r)
			for (INT c = 0; c < 4; ++c)
				EXPECT_EQ(M->M[r][c], Expected.M[r][c]) << "row " << r << " column " << c;
	}
	// The offsets sit in the third row, M[2][0] and M[2][1], where a row vector (u, v, 1) picks
	// them up.
	FMatrix Translation2D(FLOAT U, FLOAT V) { return FMatrix(1, 0, 0, 0, 0, 1, 0, 0, U, V, 1, 0, 0, 0, 0, 1); }
}

TEST(TexModifiers, PannerTruncatesTowardZero)
{
	UTexPanner* P = Make<UTexPanner>();
	P->PanRate = 0.5f;
	// The pan is time times rate with the whole part cut off: 3.0 * 0.5 = 1.5 leaves 0.5, and -1.5
	// leaves -0.5, where rounding down would have left +0.5.
	const struct { DOUBLE T; FLOAT U; } Cases[] = { {3.0, 0.5f}, {-3.0, -0.5f}, {0.0, 0.0f}, {4.0, 0.0f}, {2.5, 0.25f} };
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.T);
		ExpectMatrix(P->GetMatrix(C.T), Translation2D(C.U, 0.0f));
	}
	EXPECT_TRUE(P->IsAnimated());
	P->PanRate = 0.0f;
	EXPECT_FALSE(P->IsAnimated());

	// A quarter turn of yaw pans along V.
	P->PanRate = 0.5f;
	// Angles count 65536 to a turn, so 16384 is 90 degrees. The turned direction carries rounding,
	// hence the tolerances below.
	P->PanDirection = FRotator(0, 16384, 0);
	const FMatrix* M = P->GetMatrix(3.0);
	EXPECT_NEAR(M->M[2][0], 0.0f, 1e-4f);
	EXPECT_NEAR(M->M[2][1], 0.5f, 1e-4f);
}

TEST(TexModifiers, FrameClockDrivesTheMatrix)
{
	UTexPanner* P = Make<UTexPanner>();
	P->PanRate = 0.25f;
	appAdvanceFrameSeconds(1.0);
	const DOUBLE Now = appFrameSeconds();
	// Copied by value, so the comparison holds even if the next call reuses the storage behind the
	// returned pointer.
	const FMatrix Expected = *P->GetMatrix(Now);
	ExpectMatrix(P->GetMatrix(), Expected);
}

TEST(TexModifiers, RotatorWrapsContinuousAngles)
{
	UTexRotator* R = Make<UTexRotator>();
	R->Rotation = FRotator(0, 16384, 0);
	R->RotatorFlags = ROTATOR_Continuous;
	// 16384 units a second for 4.5 seconds is 73728, which wraps at 65536 to 8192.
	ExpectMatrix(R->GetMatrix(4.5), FMatrix::MakeRotation(FRotator(0, 8192, 0)));
	EXPECT_TRUE(R->IsAnimated());
	R->RotatorFlags = 0;
	// Without the continuous flag the rotation is a fixed angle and the time has no effect.
	ExpectMatrix(R->GetMatrix(4.5), FMatrix::MakeRotation(FRotator(0, 16384, 0)));
	EXPECT_FALSE(R->IsAnimated());
	// A whole turn per second has no low bits: nothing moves.
	R->RotatorFlags = ROTATOR_Continuous;
	R->Rotation = FRotator(0, 65536, 0);
	EXPECT_FALSE(R->IsAnimated());
	R->Rotation = FRotator(-3, 0, 0);
	// Negative angles wrap into the same range: -3 * 2 = -6, which masks to 65530.
	ExpectMatrix(R->GetMatrix(2.0), FMatrix::MakeRotation(FRotator(-6 & 0xFFFF, 0, 0)));
}

TEST(TexModifiers, OscillatorPansAndStretches)
{
	UTexOscillator* O = Make<UTexOscillator>();
	O->UOscillationType = OT_Stretch;
	O->UOscillationAmplitude = 0.5f;
	O->UOscillationRate = 1.0f;
	O->UOscillationPhase = 0.25f;
	O->VOscillationType = OT_Pan;
	O->VOscillationAmplitude = 2.0f;
	O->VOscillationRate = 0.5f;
	// At t = 0.5 the V wave is a quarter through (sin = 1); U is a half through plus its phase.
	const FMatrix* AtZero = O->GetMatrix(0.0);
	// Stretching scales around 1: the phase of 0.25 puts the sine at 1, giving 1 + 0.5 * 1 = 1.5.
	// Half a second later the wave stands at 0.75, the sine is -1 and the scale is 0.5.
	EXPECT_EQ(AtZero->M[0][0], 1.5f);
	EXPECT_EQ(AtZero->M[2][1], 0.0f);
	const FMatrix* AtHalf = O->GetMatrix(0.5);
	EXPECT_EQ(AtHalf->M[2][1], 2.0f);
	EXPECT_EQ(AtHalf->M[0][0], 0.5f);

	// Type 2 is neither panning nor stretching, so the matrix stays the identity. IsAnimated goes
	// by the rates and not the types, so it still answers yes until both rates are 0.
	O->UOscillationType = 2;
	O->VOscillationType = 2;
	ExpectMatrix(O->GetMatrix(0.3), FMatrix::Identity);
	EXPECT_TRUE(O->IsAnimated());
	O->UOscillationRate = O->VOscillationRate = 0.0f;
	EXPECT_FALSE(O->IsAnimated());
}

TEST(TexModifiers, ScalerDividesByScalesAndSizes)
{
	UTexture* Tex = Make<UTexture>();
	Tex->USize = 64;
	Tex->VSize = 32;
	UTexScaler* S = Make<UTexScaler>();
	S->Material = Tex;
	S->UScale = 2.0f;
	S->VScale = 4.0f;
	S->UOffset = 32.0f;
	S->VOffset = 8.0f;
	// Scales are inverted, 1/2 and 1/4, and offsets are in texels, divided by the texture's size:
	// 32/64 = 0.5 and 8/32 = 0.25.
	ExpectMatrix(S->GetMatrix(0.0), FMatrix(0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0.5f, 0.25f, 1, 0, 0, 0, 0, 1));
	EXPECT_FALSE(S->IsAnimated());
	// Zero scales and a missing material keep the identity's entries instead of non-finite ones.
	UTexScaler* Bare = Make<UTexScaler>();
	Bare->UOffset = 5.0f;
	// The offset of 5 has no texture width to be divided by, so it is dropped.
	ExpectMatrix(Bare->GetMatrix(0.0), FMatrix::Identity);
}

TEST(TexModifiers, EnvironmentMapSetsTheSourceAndNoMatrix)
{
	// Types 0 and 1 choose sources 10 and 11; type 2 is unknown and leaves the preset 77 alone.
	const struct { BYTE Type; BYTE Source; } Cases[] = { {0, 10}, {1, 11}, {2, 77} };
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Type);
		UTexEnvMap* E = Make<UTexEnvMap>();
		E->TexCoordSource = 77;
		E->EnvMapType = C.Type;
		// GetMatrix sets TexCoordSource as a side effect, so this call has to come before the
		// source is checked.
		EXPECT_EQ(E->GetMatrix(1.0), nullptr);
		EXPECT_EQ(E->TexCoordSource, C.Source);
		EXPECT_FALSE(E->IsAnimated());
	}
	UTexMatrix* M = Make<UTexMatrix>();
	M->Matrix = FMatrix::MakeTranslation(1, 2, 3);
	ExpectMatrix(M->GetMatrix(9.0), FMatrix::MakeTranslation(1, 2, 3));
	UTexModifier* Plain = Make<UTexModifier>();
	// The base modifier has no matrix to give and answers null, which callers must expect.
	EXPECT_EQ(Plain->GetMatrix(1.0), nullptr);
}

TEST(TexTransforms, NewTransformScalesOneRepeatPer2048)
{
	UTexTransform* T = Make<UTexTransform>();
	// 1/2048 is a power of two and exact in a float, so plain equality works.
	EXPECT_EQ(T->Transform[0][0], 0.00048828125f);
	EXPECT_EQ(T->Transform[1][1], 0.00048828125f);
	EXPECT_EQ(T->Transform[0][1], 0.0f);
	EXPECT_EQ(T->Transform[0][3], 0.0f);
	EXPECT_EQ(T->LastTime, 0.0f);
	T->UpdateTransform(5.0);
	// The base transform does not move with time, so updating it leaves LastTime alone.
	EXPECT_EQ(T->LastTime, 0.0f);
}

TEST(TexTransforms, BasicScrollsStepsAndRotates)
{
	struct FCase
	{
		const char* What;
		FLOAT USpeed, UOffset, USteps;
		DOUBLE Time;
		FLOAT ExpectedU, StateU;
	};
	// Steps round the offset down: 0.3 * 4 = 1.2 becomes 1/4, and -0.1 * 4 = -0.4 becomes -1/4.
	// Scrolling keeps the fraction: 0.75 * 2 = 1.5 leaves 0.5. StateU is the stepped offset alone,
	// so it is 0 without steps, even in the row with a plain offset of 0.125.
	const FCase Cases[] = {
		{"quantised offset", 0.0f, 0.3f, 4.0f, 0.0, 0.25f, 0.25f},
		{"scroll wraps", 0.75f, 0.0f, 0.0f, 2.0, 0.5f, 0.0f},
		{"negative time keeps its sign", 0.25f, 0.0f, 0.0f, -2.0, -0.5f, 0.0f},
		{"scroll plus offset", 0.5f, 0.125f, 0.0f, 1.5, 0.875f, 0.0f},
		{"steps floor negative offsets", 0.0f, -0.1f, 4.0f, 0.0, -0.25f, -0.25f},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.What);
		UTexTransformBasic* B = Make<UTexTransformBasic>();
		// Scales are relative to 2048, so these two give 1 and 2 on the diagonal.
		B->UScale = 2048.0f;
		B->VScale = 4096.0f;
		B->USpeed = C.USpeed;
		B->UOffset = C.UOffset;
		B->USteps = C.USteps;
		B->UpdateTransform(C.Time);
		EXPECT_EQ(B->Transform[0][3], C.ExpectedU);
		EXPECT_EQ(B->Transform[0][0], 1.0f);
		EXPECT_EQ(B->Transform[1][1], 2.0f);
		EXPECT_EQ(B->Transform[0][1], 0.0f);
		EXPECT_EQ(B->LastTime, static_cast<FLOAT>(C.Time));
		FTexTransformState S;
		B->GetState(S);
		EXPECT_EQ(S.UOffset, C.StateU);
		EXPECT_EQ(S.VOffset, 0.0f);
		EXPECT_EQ(S.USpeed, C.USpeed);
		EXPECT_EQ(S.LastTime, static_cast<FLOAT>(C.Time));
	}

	// A quarter turn puts the scale into the shear entries.
	UTexTransformBasic* R = Make<UTexTransformBasic>();
	R->UScale = 2048.0f;
	R->VScale = 2048.0f;
	// Half of pi in radians per second, run for one second, is the quarter turn. Its cosine is not
	// exactly 0 in floating point, hence the tolerances.
	R->AngularSpeed = 1.5707963267948966f;
	R->UpdateTransform(1.0);
	EXPECT_NEAR(R->Transform[0][0], 0.0f, 1e-6f);
	EXPECT_NEAR(R->Transform[0][1], 1.0f, 1e-6f);
	EXPECT_NEAR(R->Transform[1][0], -1.0f, 1e-6f);
	EXPECT_NEAR(R->Transform[1][1], 0.0f, 1e-6f);
}

TEST(TexTransforms, OscillatorWavesAroundItsBases)
{
	UTexTransformOscillator* O = Make<UTexTransformOscillator>();
	O->UScaleBase = 2048.0f;
	O->VScaleBase = 1024.0f;
	O->VScaleAmplitude = 1024.0f;
	O->VScaleFrequency = 0.25f;
	O->UOffsetBase = 1.0f;
	O->UOffsetAmplitude = 3.0f;
	O->OffsetPhase = 0.25f;
	O->VOffsetBase = -2.0f;
	O->UpdateTransform(1.0);
	EXPECT_EQ(O->Transform[0][0], 1.0f);
	// The wave is at its peak, sin(2 * pi * 0.25 * 1) = 1, so the scale is (1024 + 1024) / 2048 =
	// 1.
	EXPECT_NEAR(O->Transform[1][1], 1.0f, 1e-6f);
	// No offset frequency is set, so the phase of 0.25 alone brings the sine to 1: 1 + 3 * 1 = 4.
	EXPECT_NEAR(O->Transform[0][3], 4.0f, 1e-5f);
	EXPECT_EQ(O->Transform[1][3], -2.0f);
	EXPECT_EQ(O->LastTime, 1.0f);
	FTexTransformState S;
	// A stale value, planted to show that GetState overwrites the steps with 0 for a transform
	// that has none.
	S.USteps = 9.0f;
	O->GetState(S);
	EXPECT_EQ(S.USteps, 0.0f);
	EXPECT_EQ(S.LastTime, 1.0f);
}
