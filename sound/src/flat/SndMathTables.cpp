/*
 * Fills the engine's lookup tables from formulas and a few fixed points, mostly as 16.16 numbers.
 * The first call of SndTables runs BuildTables, which passes one zeroed struct through four
 * builders and keeps the result for the rest of the process. Each builder writes its own members
 * and reads none of another's, so their order is free. FitShape serves BuildCurves for the curves
 * that have no formula.
 */
#include "SndMathTables.h"

#include "SndArith.h"
#include "sound/SndMath.h"

#include <cmath>

namespace
{
constexpr double PI = 3.14159265358979323846;
// 48128 / 65536 = 0.734375 dB between breakpoints. BuildDecibels also writes the step as the raw
// integer 0xBC00, so the two must change together.
constexpr double DB_STEP = 0.734375; // 0xBC00

// The curves given only at a few points: a monotone cubic through them keeps
// every given point exact and never overshoots between them.
constexpr int SHAPE_POINTS = 10;
// Must rise strictly from 0 to SND_C_CURVE_POINTS - 1: FitShape divides by the gaps and writes
// every index between the ends.
const int ShapeIndex[SHAPE_POINTS] = {0, 1, 16, 32, 48, 64, 80, 96, 112, 127};
const double ShapeValues[4][SHAPE_POINTS] = {
	{-96, -57.49, -28.55, -17.87, -10.75, -5.91, -2.84, -1.12, -0.31, -0.01},
	{-96, -65.62, -34.04, -20.81, -11.80, -5.88, -2.43, -0.77, -0.16, -0.004},
	{-96, -32.74, -10.78, -7.18, -6.16, -6.02, -5.89, -5.00, -2.96, -0.20},
	{-96, -28.44, -8.37, -6.30, -6.03, -6.02, -6.01, -5.75, -4.17, -0.34},
};

void FitShape(const double* Values, SndReal* Out)
{
	double Slope[SHAPE_POINTS - 1];
	for (int i = 0; i < SHAPE_POINTS - 1; ++i)
		Slope[i] = (Values[i + 1] - Values[i]) / (ShapeIndex[i + 1] - ShapeIndex[i]);
	double Tangent[SHAPE_POINTS];
	// The end points have one neighbour, so they take the slope of their single segment.
	Tangent[0] = Slope[0];
	Tangent[SHAPE_POINTS - 1] = Slope[SHAPE_POINTS - 2];
	// The harmonic mean stays near the flatter side: slopes 38.51 and 1.93 give about 3.67, not
	// 20.2. A flat or turning neighbourhood gets 0, which also avoids dividing by a zero slope.
	for (int i = 1; i < SHAPE_POINTS - 1; ++i)
		Tangent[i] = (Slope[i - 1] * Slope[i] <= 0.0) ? 0.0 : 2.0 / (1.0 / Slope[i - 1] + 1.0 / Slope[i]);
	for (int i = 0; i < SHAPE_POINTS - 1; ++i)
	{
		const double H = ShapeIndex[i + 1] - ShapeIndex[i];
		// Segments are half-open so that a shared point is written once; the last one also takes
		// its end, index 127.
		for (int k = ShapeIndex[i]; k < ShapeIndex[i + 1] || (i == SHAPE_POINTS - 2 && k == ShapeIndex[i + 1]); ++k)
		{
			const double T = (k - ShapeIndex[i]) / H;
			// Hermite weights: at T = 0 H00 is 1 and the rest 0, which returns the given value.
			// Tangents are per index step, hence the factor H below.
			const double H00 = (2 * T * T * T) - (3 * T * T) + 1, H10 = (T * T * T) - (2 * T * T) + T;
			const double H01 = (-2 * T * T * T) + (3 * T * T), H11 = (T * T * T) - (T * T);
			Out[k] = SndRealFromDouble(H00 * Values[i] + H10 * H * Tangent[i] + H01 * Values[i + 1] + H11 * H * Tangent[i + 1]);
		}
	}
}

// Linear amplitude with 0 dB at 2^24; -20 dB gives about 1677722.
double Amp24(double Db) { return 16777216.0 * std::pow(10.0, Db / 20.0); }

void BuildDecibels(SndMathTables& T)
{
	for (int k = 0; k < SND_C_DB_SEGMENTS; ++k)
		T.DbBreak[k] = -k * 0xBC00;
	for (int k = 0; k < SND_C_DB_SEGMENTS; ++k)
	{
		// From k = 126, which is -92.53 dB, the line is zero, so the amplitude is silence.
		if (k >= SND_C_DB_SEGMENTS - 2)
		{
			T.DbSlope[k] = 0;
			T.DbOffset[k] = 0;
			continue;
		}
		const double D0 = -DB_STEP * k, D1 = -DB_STEP * (k + 1);
		// The offset is derived from the already rounded slope, so the line still meets D0 to
		// within rounding. For k = 0 it is exactly 16777216.
		const double Slope = std::nearbyint((Amp24(D0) - Amp24(D1)) / (D0 - D1));
		T.DbSlope[k] = static_cast<int32_t>(Slope);
		T.DbOffset[k] = static_cast<int32_t>(std::nearbyint(Amp24(D0) - Slope * D0));
	}
	// Descends from 100 percent to about 0.002 percent, 94 dB lower.
	for (int k = 0; k < SND_C_PERCENT_POINTS; ++k)
		T.PercentBreak[k] = SndRealFromDouble(100.0 * std::pow(10.0, -DB_STEP * k / 20.0));
	for (int k = 0; k < SND_C_PERCENT_POINTS - 1; ++k)
	{
		const double P0 = 100.0 * std::pow(10.0, -DB_STEP * k / 20.0);
		const double P1 = 100.0 * std::pow(10.0, -DB_STEP * (k + 1) / 20.0);
		const double D0 = -DB_STEP * k, D1 = -DB_STEP * (k + 1);
		const double Slope = (D0 - D1) / (P0 - P1);
		T.PercentSlope[k] = SndRealFromDouble(Slope);
		// The offset makes the fixed-point line meet the breakpoint exactly.
		T.PercentOffset[k] = SndRealFromDouble(D0) - SND_fn_rMulRealRealSnd(T.PercentSlope[k], T.PercentBreak[k]);
	}
}

void BuildCurves(SndMathTables& T)
{
	for (int k = 0; k < SND_C_CURVE_POINTS; ++k)
	{
		const double Ratio = k / 128.0;
		const double LogRatio = k ? 20.0 * std::log10(Ratio) : -96.0;
		// Scaling the decibels raises the ratio to a power: Factor 2 at k = 64 turns -6.02 into
		// -12.04. Factor 3 at k = 1 would give -126.4 and stops at -96.
		auto Exp = [&](double Factor) { return k ? std::max(-96.0, Factor * LogRatio) : -96.0; };
		// Curves 0 and 1 use k + 1, so both end at exactly 0 dB at k = 127.
		T.FadeCurves[0][k] = SndRealFromDouble(20.0 * std::log10((k + 1) / 128.0));
		T.FadeCurves[1][k] = SndRealFromDouble(-96.0 + 0.75 * (k + 1));
		T.FadeCurves[2][k] = SndRealFromDouble(Exp(1.5));
		T.FadeCurves[3][k] = SndRealFromDouble(Exp(2.0));
		T.FadeCurves[4][k] = SndRealFromDouble(Exp(3.0));
		T.FadeCurves[5][k] = SndRealFromDouble(Exp(0.5));
		T.FadeCurves[6][k] = SndRealFromDouble(Exp(4.0 / 6.0));
		T.FadeCurves[7][k] = SndRealFromDouble(Exp(5.0 / 6.0));
	}
	for (int c = 0; c < 4; ++c)
		FitShape(ShapeValues[c], T.FadeCurves[8 + c]);
}

void BuildDistance(SndMathTables& T)
{
	const SndReal Break[SND_C_DISTANCE_TABLES] = {0x3FB43, 0xFDA33, 0x3F1DC3, 0xFB4C24};
	const int32_t Slope[SND_C_DISTANCE_TABLES] = {0x2AEE6E, 0xAC860, 0x2B54C, 0xAE21};
	const double Offset[SND_C_DISTANCE_TABLES] = {-42.93137, -42.93141, -42.93129, -42.93140};
	for (int i = 0; i < SND_C_DISTANCE_TABLES; ++i)
	{
		T.DistanceBreak[i] = Break[i];
		T.DistanceSlope[i] = Slope[i];
		// Table 0 takes the negated slope itself, so index 0 inverts to distance 1 and 0 dB.
		T.DistanceOffset[i] = i == 0 ? -Slope[0] : SndRealFromDouble(Offset[i]);
		for (int k = 0; k < SND_C_CURVE_POINTS; ++k)
		{
			// Inverts index = slope * distance + offset. Table 1 at k = 0 gives 42.93 / 10.78 =
			// 3.98, the distance where table 0 ends.
			const double Ratio = (k - T.DistanceOffset[i] / 65536.0) / (Slope[i] / 65536.0);
			T.Distance[i][k] = SndRealFromDouble(-20.0 * std::log10(std::max(Ratio, 1.0)));
		}
	}
	// As a line over distance this gives about -48.0 dB at the last break, 251.3, where -20 *
	// log10 gives the same.
	T.FarSlope = -0x8E6;
	T.FarOffset = -0x274453;
}

void BuildPanDolbyArcTan(SndMathTables& T)
{
	// The logarithm has no value at 0, so -100 dB is set by hand; from index 64 up the gain stays
	// at 0 dB.
	T.PanGain[0] = SndRealFromInt(-100);
	for (int p = 1; p < SND_C_PAN_POINTS; ++p)
		T.PanGain[p] = p < 64 ? SndRealFromDouble(20.0 * std::log10(p / 64.0)) : 0;
	for (int i = 0; i < SND_C_DOLBY_POINTS; ++i)
	{
		// Runs from 45 to 224.5 degrees. Entry 0 has both gains at 0.707, and the squares of each
		// pair add up to 1.
		const double Angle = (45.0 + i * 0.5) * PI / 180.0;
		T.DolbyLt[i] = static_cast<float>(std::cos(Angle));
		T.DolbyRt[i] = static_cast<float>(std::sin(Angle));
	}
	for (int i = 0; i < SND_C_ARCTAN_ROWS; ++i)
	{
		// The last row stands for 90 degrees: anything above tan(89) serves.
		T.ArcTanTangent[i] = i == 90 ? 1.0e10f : static_cast<float>(std::tan(i * PI / 180.0));
		T.ArcTanTurns[i] = SndRealFromDouble(i / 360.0);
	}
}

SndMathTables BuildTables()
{
	SndMathTables T{};
	BuildDecibels(T);
	BuildCurves(T);
	BuildDistance(T);
	BuildPanDolbyArcTan(T);
	return T;
}
} // namespace

SndReal SndRealFromDouble(double Value) { return appRoundToInt(Value * 65536.0); }

const SndMathTables& SndTables()
{
	// The language runs this initialiser once even when threads race for the first call.
	static const SndMathTables Tables = BuildTables();
	return Tables;
}
