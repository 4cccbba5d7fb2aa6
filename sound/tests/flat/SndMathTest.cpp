/*
 * Checks the engine's 16.16 fixed-point arithmetic, decibel and fade curves, distance attenuation,
 * Doppler, panning, angles, random numbers and vectors against worked values. Most tests walk a
 * local table of cases: integer results are compared exactly, those taken from curves or
 * logarithms within a tolerance. The default roll-off, the Doppler factor and the random seed are
 * state kept by the engine, so the distance, Doppler and random tests set theirs before measuring.
 */
#include "SndRandom.h"
#include "SndTestSupport.h"
#include "sound/SndMath.h"

#include <cmath>

namespace
{
struct BinaryCase
{
	// Raw 16.16 words: a plain 3 is 3/65536, while 0x8000 is one half.
	int32_t A, B, Expected;
};

class SndMathTest : public SndTest
{
};
} // namespace

TEST_F(SndMathTest, MultiplyWorksOnMagnitudesSoItTruncatesTowardZero)
{
	// The sign is put back after the shift: 3 * 0x8000 is 98304, and 98304 >> 16 is 1, hence -1
	// for -3. Shifting the negative product would give -2. 300 * 200 is past the signed limit of
	// 32768 and reads back as 60000 - 65536 = -5536.
	const BinaryCase Cases[] = {
		{R(1), R(1), R(1)},
		{R(-1), R(1), R(-1)},
		{R(-1.5), R(2), R(-3)},
		{R(1.5), R(-1.5), R(-2.25)},
		{R(-1.5), R(-1.5), R(2.25)},
		{3, 0x8000, 1},   // 1.5 raw units -> 1
		{-3, 0x8000, -1}, // toward zero, not -2
		{-1, 0x8000, 0},
		{R(300), R(200), static_cast<int32_t>(60000u << 16)}, // wraps silently
	};
	for (const BinaryCase& C : Cases)
		EXPECT_EQ(SND_fn_rMulRealRealSnd(C.A, C.B), C.Expected) << C.A << " * " << C.B;
}

TEST_F(SndMathTest, QuickMultiplyShiftsBothOperandsFirst)
{
	// Each operand loses eight bits before the product, so 1.0 becomes 256 and 256 * 256 is
	// 0x10000 again.
	EXPECT_EQ(SND_fn_rMulRealRealQuickSnd(R(1), R(1)), R(1));
	EXPECT_EQ(SND_fn_rMulRealRealQuickSnd(-1, R(1)), -256); // -1 >> 8 stays -1
	// The low byte is lost: 255 >> 8 is 0, where the full multiply would give 25500.
	EXPECT_EQ(SND_fn_rMulRealRealQuickSnd(0xFF, R(100)), 0);
	EXPECT_EQ(SND_fn_rMulRealRealQuickSnd(R(-2.5), R(4)), R(-10));
}

TEST_F(SndMathTest, DivisionTruncatesTowardZero)
{
	// 65536 / 3 is 21845.33; both signs must drop the fraction and give the same magnitude.
	const BinaryCase Cases[] = {
		{1, 3, 21845},
		{-1, 3, -21845},
		{R(1), R(-3), -21845},
		{R(10), R(4), R(2.5)},
		{R(-7), R(2), R(-3.5)},
	};
	for (const BinaryCase& C : Cases)
		EXPECT_EQ(SND_fn_rDivRealRealSnd(C.A, C.B), C.Expected) << C.A << " / " << C.B;
	// A zero divisor saturates instead of trapping.
	EXPECT_EQ(SND_fn_rDivRealRealSnd(R(1), 0), INT32_MAX);
	// A zero dividend gives 0 even over zero; only a non-zero one saturates.
	EXPECT_EQ(SND_fn_rDivRealRealSnd(0, 0), 0);
}

TEST_F(SndMathTest, QuickDivisionTakesTheBranchOfItsMagnitudes)
{
	// The shifts depend on size because 1000.0 << 8 no longer fits in 32 bits. Middle case traced:
	// 0x3000000 / 0x200 is 0x18000, which is 1.5.
	const BinaryCase Cases[] = {
		{0x4000, R(2), 0x2000},          // small dividend: (a << 16) / b
		{R(3), R(2), R(1.5)},            // middle: (a << 8) / (b >> 8)
		{R(1000), R(2), R(500)},         // large dividend, large divisor
		{R(1000), 0x4000, R(4000)},      // large dividend, small divisor
		{R(-1000), R(2), R(-500)},
	};
	for (const BinaryCase& C : Cases)
		EXPECT_EQ(SND_fn_rDivRealRealQuickSnd(C.A, C.B), C.Expected) << C.A << " / " << C.B;
	// Unlike the exact division, a zero divisor gives 0 here, not the largest value.
	EXPECT_EQ(SND_fn_rDivRealRealQuickSnd(R(1000), 0), 0);
}

TEST_F(SndMathTest, TwinPacksTwoEightDotEightNumbers)
{
	const SndRealTwin Twin = SND_fn_rtSndRealToSndRealTwin(R(1.5), R(-2.25));
	// The first number takes the high half: 1.5 * 256 is 0x0180, and -2.25 * 256 is -576, or
	// 0xFDC0. Both are whole multiples of 1/256, so they come back unchanged.
	EXPECT_EQ(Twin, 0x0180FDC0u);
	SndReal First = 0, Second = 0;
	EXPECT_EQ(SND_fn_vSndRealTwinToSndReal(Twin, &First, &Second), R(-2.25));
	EXPECT_EQ(First, R(1.5));
	EXPECT_EQ(Second, R(-2.25));
	// Either output may be null; the second number is still returned.
	EXPECT_EQ(SND_fn_vSndRealTwinToSndReal(Twin, nullptr, nullptr), R(-2.25));
	EXPECT_EQ(SND_fn_rAbsRealSnd(R(-3)), R(3));
}

TEST_F(SndMathTest, DecibelsAndAmplitudes)
{
	// 0 dB is full scale in each format: 1.0 in 16.16, 1 << 24, and 1 << 15 for 16 bits.
	EXPECT_EQ(SND_fn_rDbToLin(0), R(1));
	EXPECT_EQ(SND_fn_lDbToLin24(0), 0x1000000);
	EXPECT_EQ(SND_fn_lDbToLinBits(0, 16), 0x8000);
	// The tolerance is 0.2% of the amplitude plus about three units of the 24-bit result, which
	// matter only near -80 dB.
	for (double Db : {-1.0, -6.0206, -12.5, -20.0, -40.0, -60.0, -80.0})
		EXPECT_NEAR(SND_fn_lDbToLin24(R(Db)) / 16777216.0, std::pow(10.0, Db / 20.0), 0.002 * std::pow(10.0, Db / 20.0) + 2e-7)
			<< Db;
	EXPECT_EQ(SND_fn_rDbToLin(R(-96)), 0);
	EXPECT_EQ(SND_fn_rDbToLin(R(-93)), 0);

	EXPECT_EQ(SND_fn_rPercentToDb(R(100)), 0);
	for (double Percent : {75.0, 50.0, 10.0, 1.0, 0.1})
		EXPECT_NEAR(D(SND_fn_rPercentToDb(R(Percent))), 20.0 * std::log10(Percent / 100.0), 0.02) << Percent;
	// Zero has no logarithm, so the floor is returned.
	EXPECT_EQ(SND_fn_rPercentToDb(0), SND_C_MIN_VOLUME);
	EXPECT_EQ(SND_fn_rPercentToDbEx(R(50)), SND_fn_rPercentToDb(R(50)));
}

TEST_F(SndMathTest, FadeCurvesMeetTheirGivenPoints)
{
	// A curve has 128 points, and a position from 0 to 1 is shifted down by 9 to find one: 64 << 9
	// is 0x8000, half way.
	const int Index[] = {0, 1, 16, 32, 48, 64, 80, 96, 112, 127};
	const double Given[4][10] = {
		{-96, -57.49, -28.55, -17.87, -10.75, -5.91, -2.84, -1.12, -0.31, -0.01},
		{-96, -65.62, -34.04, -20.81, -11.80, -5.88, -2.43, -0.77, -0.16, -0.004},
		{-96, -32.74, -10.78, -7.18, -6.16, -6.02, -5.89, -5.00, -2.96, -0.20},
		{-96, -28.44, -8.37, -6.30, -6.03, -6.02, -6.01, -5.75, -4.17, -0.34},
	};
	for (int c = 0; c < 4; ++c)
	{
		for (int i = 0; i < 10; ++i)
			EXPECT_NEAR(D(SND_fn_rFadeCurveDb(Index[i] << 9, 8 + c)), Given[c][i], 0.0001) << c << " " << Index[i];
		// Rising between the given points: the fitted table never turns back.
		for (int k = 1; k < 128; ++k)
			EXPECT_GE(SND_fn_rFadeCurveDb(k << 9, 8 + c), SND_fn_rFadeCurveDb((k - 1) << 9, 8 + c)) << c << " " << k;
	}
	struct RuleCase
	{
		int Curve, Index;
		double Db;
	} Rules[] = {
		{0, 0, -42.144}, {0, 63, -6.0206}, {0, 127, 0.0}, {1, 0, -95.25}, {1, 127, 0.0}, {2, 0, -96.0},
		{2, 64, -9.0309}, {3, 64, -12.0412}, {4, 1, -96.0}, {4, 64, -18.0618}, {5, 64, -3.0103}, {6, 64, -4.0137},
		{7, 64, -5.0172},
	};
	for (const RuleCase& C : Rules)
		EXPECT_NEAR(D(SND_fn_rFadeCurveDb(C.Index << 9, C.Curve)), C.Db, 0.001) << C.Curve << " " << C.Index;
	// Position 1.0 would be index 128, one past the last point, so positions are held to 0 through
	// 127.
	EXPECT_EQ(SND_fn_rFadeCurveDb(R(1), 0), SND_fn_rFadeCurveDb(127 << 9, 0));
	EXPECT_EQ(SND_fn_rFadeCurveDb(R(5), 3), SND_fn_rFadeCurveDb(127 << 9, 3));
	EXPECT_EQ(SND_fn_rFadeCurveDb(R(-1), 0), SND_fn_rFadeCurveDb(0, 0));
	// A curve number outside the table gives the floor.
	EXPECT_EQ(SND_fn_rFadeCurveDb(R(0.5), 12), SND_C_MIN_VOLUME);
	EXPECT_STREQ(SND_fn_szFadeCurveName(10), "Inv-S-Curve1");
}

TEST_F(SndMathTest, DistanceLawFollowsTheRatioToDistSatur)
{
	// DistSatur is 0.5 and the other fields are off, so a distance of 5 has ratio 10 and loses 20
	// dB.
	SndRollOff Default = {0x8000, SND_C_REAL_UNKNOWN, SND_C_REAL_UNKNOWN, SND_C_REAL_UNKNOWN};
	SND_fn_vSetDefaultRollOff(&Default);
	EXPECT_EQ(SND_fn_rDistanceToVolume(0x8000), 0);
	EXPECT_EQ(SND_fn_rDistanceToVolume(0x4000), 0);
	for (double Ratio : {1.5, 3.98, 10.0, 40.0, 200.0, 251.2})
		EXPECT_NEAR(D(SND_fn_rDistanceToVolume(R(0.5 * Ratio))), -20.0 * std::log10(Ratio), 0.12) << Ratio;
	// Beyond the last table a straight line takes over.
	EXPECT_NEAR(D(SND_fn_rDistanceToVolume(R(500))), -0.03476 * 1000 - 39.26689, 0.01);
	// The straight line would give about -2125 dB at ratio 60000; the result stops at the floor.
	EXPECT_EQ(SND_fn_rDistanceToVolume(R(30000)), SND_C_MIN_VOLUME);

	// The limit stops the attenuation from growing.
	const SndRollOff Limited = {R(1), R(10), SND_C_REAL_UNKNOWN, SND_C_REAL_UNKNOWN};
	// Distance 100 is treated as 10, about -20 dB instead of -40.
	EXPECT_EQ(SND_fn_rDistanceToVolumeEx(R(100), &Limited), SND_fn_rDistanceToVolumeEx(R(10), &Limited));
	// -2 takes the default's value.
	const SndRollOff Defaulted = {SND_C_REAL_FINISHED, SND_C_REAL_FINISHED, SND_C_REAL_FINISHED, SND_C_REAL_FINISHED};
	EXPECT_EQ(SND_fn_rDistanceToVolumeEx(R(7), &Defaulted), SND_fn_rDistanceToVolume(R(7)));
}

TEST_F(SndMathTest, FadeRegionFadesTheAmplitudeToSilence)
{
	// The plain law reaches -20 dB at 10, where the fade begins; from 20 on there is silence.
	const SndRollOff Fade = {R(1), SND_C_REAL_UNKNOWN, R(10), R(20)};
	EXPECT_EQ(SND_fn_rDistanceToVolumeEx(R(20), &Fade), SND_C_MIN_VOLUME);
	EXPECT_EQ(SND_fn_rDistanceToVolumeEx(R(25), &Fade), SND_C_MIN_VOLUME);
	EXPECT_NEAR(D(SND_fn_rDistanceToVolumeEx(R(9), &Fade)), -20.0 * std::log10(9.0), 0.12);
	// Half way: the amplitude at fade start (0.1) halved.
	EXPECT_NEAR(D(SND_fn_rDistanceToVolumeEx(R(15), &Fade)), 20.0 * std::log10(0.05), 1.5);
	SndReal Previous = 0;
	for (int d = 10; d < 20; ++d)
	{
		const SndReal Level = SND_fn_rDistanceToVolumeEx(R(d), &Fade);
		// The first distance has nothing to be compared with and only fills Previous.
		if (d > 10)
		{
			EXPECT_LE(Level, Previous) << d;
		}
		Previous = Level;
	}
}

TEST_F(SndMathTest, NonPositiveDistSaturIsReported)
{
	// The law divides by DistSatur, so zero yields the floor and one report, not a ratio.
	const SndRollOff Bad = {0, SND_C_REAL_UNKNOWN, SND_C_REAL_UNKNOWN, SND_C_REAL_UNKNOWN};
	EXPECT_EQ(SND_fn_rDistanceToVolumeEx(R(5), &Bad), SND_C_MIN_VOLUME);
	EXPECT_EQ(CountReports(SND_ERR_STATIC_PARAMS, "\nDistSatur must be greater than 0.\n)"), 1);
}

TEST_F(SndMathTest, DefaultRollOffReplacesMarkers)
{
	// The limit 0.25 lies inside DistSatur 0.5, where nothing is attenuated yet, so it is stored
	// as no limit.
	SndRollOff In = {SND_C_REAL_FINISHED, R(0.25), SND_C_REAL_FINISHED, SND_C_REAL_FINISHED};
	SND_fn_vSetDefaultRollOff(&In);
	SndRollOff Out;
	SND_fn_vGetDefaultRollOff(&Out);
	EXPECT_EQ(Out.DistSatur, 0x8000);
	EXPECT_EQ(Out.DistLimit, SND_C_REAL_UNKNOWN); // below DistSatur
	EXPECT_EQ(Out.FadeStart, SND_C_REAL_UNKNOWN);
	EXPECT_EQ(Out.FadeEnd, SND_C_REAL_UNKNOWN);
}

TEST_F(SndMathTest, DopplerPitch)
{
	// The source sits on +x, so a negative x velocity brings it closer.
	const SndVector Listener = {0, 0, 0}, Still = {0, 0, 0};
	const SndVector Source = {R(100), 0, 0}, Approaching = {R(-30), 0, 0};
	SND_fn_vSetDopplerFactor(R(1));
	EXPECT_EQ(SND_fn_rGetDopplerFactor(), R(1));
	// A source coming at a tenth of the speed of sound is heard 10% higher.
	EXPECT_NEAR(D(SND_fn_rDopplerPitch(&Source, &Approaching, &Listener, &Still)), 1.1, 0.002);
	const SndVector Receding = {R(30), 0, 0};
	// The law is linear, 1 - 0.1 = 0.9; dividing by 1.1 would give 0.909, outside the tolerance.
	EXPECT_NEAR(D(SND_fn_rDopplerPitch(&Source, &Receding, &Listener, &Still)), 0.9, 0.002);
	const SndVector Far = {R(20000), 0, 0};
	// Beyond a certain distance, or with no direction because source and listener coincide, the
	// pitch stays 1.
	EXPECT_EQ(SND_fn_rDopplerPitch(&Far, &Approaching, &Listener, &Still), R(1));
	EXPECT_EQ(SND_fn_rDopplerPitch(&Listener, &Approaching, &Listener, &Still), R(1));
	SND_fn_vSetDopplerFactor(0);
	EXPECT_EQ(SND_fn_rGetDopplerFactor(), 0);
	EXPECT_EQ(SND_fn_rDopplerPitch(&Source, &Approaching, &Listener, &Still), R(1));
	// The factor outlives the call, so it is put back.
	SND_fn_vSetDopplerFactor(R(1));
}

TEST_F(SndMathTest, PanAndDolbyPositions)
{
	// Pan runs from 0 to 128 towards Side and Dolby from 0 in front to 128 behind; 64 is the
	// middle of both.
	const SndVector Listener = {0, 0, 0}, Side = {R(1), 0, 0}, Front = {0, R(1), 0};
	struct Case
	{
		SndVector Source;
		int Pan, Dolby;
	} Cases[] = {
		{{R(10), 0, 0}, 128, 64},
		{{R(-10), 0, 0}, 0, 64},
		{{0, R(10), 0}, 64, 0},
		{{0, R(-10), 0}, 64, 128},
		{{100, 0, 0}, 64, 64}, // on the listener
	};
	for (const Case& C : Cases)
	{
		EXPECT_EQ(SND_fn_ucPositionToPan(&C.Source, &Listener, nullptr, &Side), C.Pan);
		EXPECT_EQ(SND_fn_ucPositionToDolby(&C.Source, &Listener, &Front), C.Dolby);
	}
	const SndVector Diagonal = {R(10), R(10), 0};
	const int Pan = SND_fn_ucPositionToPan(&Diagonal, &Listener, nullptr, &Side);
	EXPECT_GT(Pan, 100);
	EXPECT_LT(Pan, 128);
}

TEST_F(SndMathTest, VolumeAndPanSplitIntoTwoSides)
{
	// The side away from the pan is scaled by its share of 64: pan 32 halves it, so -10 becomes
	// -16.02 dB. At -90 with pan 16 a quarter would be -102, held at -96.
	struct Case
	{
		double Volume;
		uint8_t Pan;
		double First, Second;
	} Cases[] = {
		{0, 0, 0, -96}, {0, 64, 0, 0}, {0, 128, -96, 0}, {-10, 32, -10, -16.0206}, {-90, 16, -90, -96},
	};
	for (const Case& C : Cases)
	{
		SndReal First = 1, Second = 1;
		SND_fn_vVolPanToVolLR(R(C.Volume), C.Pan, &First, &Second);
		EXPECT_NEAR(D(First), C.First, 0.001) << int(C.Pan);
		EXPECT_NEAR(D(Second), C.Second, 0.001) << int(C.Pan);
	}
	SndReal First = 7;
	// With one output null, the other is left untouched too.
	SND_fn_vVolPanToVolLR(0, 0, &First, nullptr);
	EXPECT_EQ(First, 7);
}

TEST_F(SndMathTest, DolbyAngleMovesTheShortWayAndKeepsTwoTurns)
{
	// Current angle, target, result. From 700, which is 340 in one turn, the short way to 10 is
	// +30, and 730 wraps at 720 to 10.
	const int Cases[][3] = {{700, 10, 10}, {10, 350, 710}, {0, 90, 90}, {350, 10, 370}, {90, 0, 0}, {400, 50, 410}};
	for (const auto& C : Cases)
		EXPECT_EQ(SND_fn_lSoundAngleToDolbyAngle(C[0], C[1]), C[2]) << C[0] << " -> " << C[1];
	EXPECT_NEAR(SND_fn_fGetDolbyLtCoef(0), std::sqrt(0.5), 1e-6);
	// The coefficients change sign after a full turn, so 0 and 360 must stay distinct angles.
	EXPECT_NEAR(SND_fn_fGetDolbyLtCoef(360), -std::sqrt(0.5), 1e-6);
	EXPECT_NEAR(SND_fn_fGetDolbyRtCoef(90), 1.0, 1e-6);
	EXPECT_NEAR(SND_fn_fGetDolbyRtCoef(450), -1.0, 1e-6);
}

TEST_F(SndMathTest, ArcTangentInWholeDegrees)
{
	// Results are fractions of a turn: 45 degrees is 1/8, or 0x2000.
	EXPECT_EQ(SND_fn_rArcTanTurns(1.0f), 0x2000);
	EXPECT_EQ(SND_fn_rArcTanTurns(-1.0f), -0x2000);
	EXPECT_EQ(SND_fn_rArcTanTurns(1e20f), R(0.25));
	EXPECT_EQ(SND_fn_rArcTanTurns(0.0f), 0);
	// 0.057 degrees still gives one whole degree, though 26.57 below drops to 26.
	EXPECT_EQ(SND_fn_rArcTanTurns(0.001f), R(1.0 / 360));
	EXPECT_EQ(SND_fn_rArcTanTurns(0.5f), R(26.0 / 360)); // 26.57 degrees
}

TEST_F(SndMathTest, RandomFollowsTheStandardGenerator)
{
	SndRandomSeed(1);
	// The values the Microsoft C runtime's rand gives after srand(1).
	const int32_t Expected[] = {41, 18467, 6334, 26500, 19169};
	for (int32_t Value : Expected)
		EXPECT_EQ(SndRandomNext(), Value);
	SndRandomSeed(1);
	const SndReal First = SND_fn_rRandomSnd(R(10));
	// 41 / 32767 is 82 raw units, which the quick multiply shifts down to 0, so this first draw is
	// 0.
	EXPECT_EQ(First, SND_fn_rMulRealRealQuickSnd(SND_fn_rDivRealRealSnd(41, 0x7FFF), R(10)));
	for (int i = 0; i < 100; ++i)
	{
		const SndReal V = SND_fn_rRandomSnd(R(2));
		EXPECT_GE(V, 0);
		// The bound is included, as a draw of 0x7FFF divides to exactly 1.
		EXPECT_LE(V, R(2));
	}
}

TEST_F(SndMathTest, Vectors)
{
	const SndVector A = {R(3), R(4), 0};
	// Largest component plus half the others, 4 + 1.5, where the true length is 5.
	EXPECT_EQ(SND_fn_rPseudoNormVectorSnd(&A), R(5.5));
	// The squared length, with no root taken.
	EXPECT_EQ(SND_fn_rNormVectorSnd(&A), R(25));
	const SndVector B = {R(1), R(2), R(3)};
	EXPECT_EQ(SND_fn_rScalarVectorSnd(&A, &B), R(11));
	EXPECT_EQ(SND_fn_rPseudoScalarNormVectorSnd(&A, &B), R(11));
	const SndVector X = {R(1), 0, 0}, Y = {0, R(1), 0};
	SndVector Z;
	// Operand order sets the sign: Y by X would give -1.
	SND_fn_vProductVectorSnd(&X, &Y, &Z);
	EXPECT_EQ(Z.x, 0);
	EXPECT_EQ(Z.y, 0);
	EXPECT_EQ(Z.z, R(1));
}
