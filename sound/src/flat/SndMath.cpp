/*
 * Works out the sound module's levels, pitch and position in signed 16.16 fixed point, with
 * 0x10000 as 1.0. Multiply and divide helpers at the top carry nearly everything below them, while
 * curves and conversions are read from the shared tables behind SndTables(). Distance passes
 * through a roll-off to become a volume in dB, which the pan code can split into two gains;
 * direction vectors become pan, Dolby or Doppler values. Two file-level variables, the default
 * roll-off and the Doppler speed, persist between calls, so their setters change what later
 * distance and pitch calls return.
 */
#include "sound/SndMath.h"

#include "SndArith.h"
#include "SndMathTables.h"
#include "sound/SndCore.h"


namespace
{
// Process-wide values of the maths module.
SndRollOff GDefaultRollOff = {0x8000, SND_C_REAL_UNKNOWN, SND_C_REAL_UNKNOWN, SND_C_REAL_UNKNOWN};
// Whole-number wave speed that velocities are measured against; 0 switches the Doppler effect off.
int32_t GDopplerSpeed = 300;

// Asks for the module default in a roll-off field, whereas SND_C_NONE means that the limit or fade
// is absent.
constexpr SndReal SND_C_ROLLOFF_DEFAULT = static_cast<SndReal>(0xFFFE0000u); // -2 in an argument
constexpr SndReal SND_C_NONE = SND_C_REAL_UNKNOWN;                            // -1 in a field

// Negates in unsigned arithmetic, so the most negative value yields 0x80000000 without signed
// overflow.
uint32_t Magnitude(SndReal A) { return A < 0 ? 0u - static_cast<uint32_t>(A) : static_cast<uint32_t>(A); }
} // namespace

SndReal SND_fn_rMulRealRealSnd(SndReal A, SndReal B)
{
	const uint32_t MA = Magnitude(A), MB = Magnitude(B);
	const uint32_t ALo = MA & 0xFFFF, AHi = MA >> 16, BLo = MB & 0xFFFF, BHi = MB >> 16;
	// Builds the middle 32 bits of the 64-bit product from 16-bit halves. For 1.5 * 2.0 (0x18000,
	// 0x20000) the high halves give 0x20000 and ALo * BHi gives 0x10000, together 0x30000, or 3.0.
	// Larger products wrap.
	const uint32_t Product = ((ALo * BLo) >> 16) + ((AHi * BHi) << 16) + AHi * BLo + ALo * BHi;
	const bool Negative = (A < 0) != (B < 0);
	return static_cast<SndReal>(Negative ? 0u - Product : Product);
}

// Drops the low 8 bits of both operands before multiplying, trading precision for a single
// multiplication.
SndReal SND_fn_rMulRealRealQuickSnd(SndReal A, SndReal B) { return appWrapMul(A >> 8, B >> 8); }

// A zero divisor gives the saturated quotient (0 for 0/0) rather than a trap.
SndReal SND_fn_rDivRealRealSnd(SndReal A, SndReal B)
{
	return appTruncToInt(static_cast<double>(A) / static_cast<double>(B) * 65536.0);
}

SndReal SND_fn_rDivRealRealQuickSnd(SndReal A, SndReal B)
{
	// The magnitude of A decides how far it can be shifted left without leaving 32 bits; the rest
	// of the 16-bit scaling comes from shrinking B or shifting the quotient. For 200.0 / 2.0,
	// 0xC80000 / 0x200 is 25600, and shifting that by 8 gives 100.0.
	const uint32_t MA = Magnitude(A), MB = Magnitude(B);
	if (MA < 0x8000)
		return appSafeDiv(appShl(A, 16), B);
	if (MA < 0x800000)
		return appSafeDiv(appShl(A, 8), B >> 8);
	if (MB > 0x8000)
		return appShl(appSafeDiv(A, B >> 8), 8);
	return appShl(appSafeDiv(A, B), 16);
}

SndReal SND_fn_rAbsRealSnd(SndReal A) { return static_cast<SndReal>(Magnitude(A)); }

SndRealTwin SND_fn_rtSndRealToSndRealTwin(SndReal A, SndReal B)
{
	// Keeps bits 8 to 23, a signed 8.8 value, so 1.5 (0x18000) is stored as 0x0180. Fractions
	// finer than 1/256 are lost, as are whole parts outside -128 to 127.
	const uint32_t High = (static_cast<uint32_t>(A) >> 8) & 0xFFFF;
	const uint32_t Low = (static_cast<uint32_t>(B) >> 8) & 0xFFFF;
	return (High << 16) | Low;
}

SndReal SND_fn_vSndRealTwinToSndReal(SndRealTwin Twin, SndReal* First, SndReal* Second)
{
	// The int16_t cast restores the sign before scaling back to 16.16. Either output pointer may
	// be null.
	const SndReal A = static_cast<int16_t>(Twin >> 16) * 256;
	const SndReal B = static_cast<int16_t>(Twin & 0xFFFF) * 256;
	if (First)
		*First = A;
	if (Second)
		*Second = B;
	return B;
}

int32_t SND_fn_lDbToLin24(SndReal Db)
{
	const SndMathTables& T = SndTables();
	// Binary search over breakpoints in descending order, ending on the segment whose slope and
	// offset form the line for Db.
	int32_t Low = 0, High = SND_C_DB_SEGMENTS - 1;
	while (High - Low > 1)
	{
		const int32_t Mid = (Low + High) / 2;
		if (T.DbBreak[Mid] >= Db)
			Low = Mid;
		else
			High = Mid;
	}
	return appWrapAdd(SND_fn_rMulRealRealSnd(T.DbSlope[Low], Db), T.DbOffset[Low]);
}

// The shift leaves full scale at 1 << (Bits - 1): with 8 bits, 1 << 24 is shifted by 17 and
// becomes 128.
int32_t SND_fn_lDbToLinBits(SndReal Db, int32_t Bits) { return appShr(SND_fn_lDbToLin24(Db), 25 - Bits); }

SndReal SND_fn_rDbToLin(SndReal Db) { return SND_fn_lDbToLin24(Db) >> 8; }

SndReal SND_fn_rPercentToDb(SndReal Percent)
{
	const SndMathTables& T = SndTables();
	// Same descending search as in SND_fn_lDbToLin24, but the line yields dB and is held at the
	// minimum volume.
	int32_t Low = 0, High = SND_C_PERCENT_POINTS - 1;
	while (High - Low > 1)
	{
		const int32_t Mid = (Low + High) / 2;
		if (T.PercentBreak[Mid] >= Percent)
			Low = Mid;
		else
			High = Mid;
	}
	const SndReal Db = appWrapAdd(SND_fn_rMulRealRealSnd(T.PercentSlope[Low], Percent), T.PercentOffset[Low]);
	return Db < SND_C_MIN_VOLUME ? SND_C_MIN_VOLUME : Db;
}

SndReal SND_fn_rPercentToDbEx(SndReal Percent) { return SND_fn_rPercentToDb(Percent); }

SndReal SND_fn_rFadeCurveDb(SndReal Position, int32_t Curve)
{
	if (Curve < 0 || Curve >= SND_C_FADE_CURVE_COUNT)
		return SND_C_MIN_VOLUME;
	// One table step is 512 raw units, so 0.5 (0x8000) reads entry 64. Positions from 1.0 up use
	// the last entry and negative ones the first.
	int32_t Index = Position >= SND_C_REAL_ONE ? SND_C_CURVE_POINTS - 1 : Position >> 9;
	if (Index < 0)
		Index = 0;
	return SndTables().FadeCurves[Curve][Index];
}

const char* SND_fn_szFadeCurveName(int32_t Curve)
{
	static const char* const Names[SND_C_FADE_CURVE_COUNT] = {"Linear", "Log", "Exp-9", "Exp-12", "Exp-18", "Exp-3",
		"Exp-4", "Exp-5", "S-Curve1", "S-Curve2", "Inv-S-Curve1", "Inv-S-Curve2"};
	return Curve >= 0 && Curve < SND_C_FADE_CURVE_COUNT ? Names[Curve] : "";
}

void SND_fn_vSetDefaultRollOff(const SndRollOff* RollOff)
{
	if (!RollOff)
		return;
	// Edits a copy, leaving the caller's structure alone. Default markers are replaced by fixed
	// values here because SND_fn_rDistanceToVolumeEx later fills its own markers from the stored
	// result.
	SndRollOff R = *RollOff;
	if (R.DistSatur == SND_C_ROLLOFF_DEFAULT)
		R.DistSatur = 0x8000;
	// A limit nearer than the saturation distance is dropped, not raised to it.
	if (R.DistLimit == SND_C_ROLLOFF_DEFAULT || R.DistLimit < R.DistSatur)
		R.DistLimit = SND_C_NONE;
	if (R.FadeStart == SND_C_ROLLOFF_DEFAULT)
		R.FadeStart = SND_C_NONE;
	if (R.FadeEnd == SND_C_ROLLOFF_DEFAULT)
		R.FadeEnd = SND_C_NONE;
	GDefaultRollOff = R;
}

void SND_fn_vGetDefaultRollOff(SndRollOff* RollOff)
{
	if (RollOff)
		*RollOff = GDefaultRollOff;
}

namespace
{
// Level in dB for a distance, looked up by its ratio to DistSatur, which must be positive because
// it is the divisor.
SndReal InverseDistance(SndReal Distance, SndReal DistSatur)
{
	if (DistSatur <= 0)
	{
		SND_fn_vDisplayError(SND_ERR_STATIC_PARAMS, "\nDistSatur must be greater than 0.\n)");
		return SND_C_MIN_VOLUME;
	}
	const SndMathTables& T = SndTables();
	const SndReal Ratio = SND_fn_rDivRealRealSnd(Distance, DistSatur);
	// Maps the ratio linearly to an index within the chosen table, then clamps it so the read
	// stays in range.
	auto Entry = [&](int32_t Table) {
		int32_t Index = appWrapAdd(SND_fn_rMulRealRealSnd(T.DistanceSlope[Table], Ratio), T.DistanceOffset[Table]) >> 16;
		Index = Index < 0 ? 0 : (Index > SND_C_CURVE_POINTS - 1 ? SND_C_CURVE_POINTS - 1 : Index);
		return T.Distance[Table][Index];
	};
	// Past the last breakpoint the fourth table still serves while its index fits; beyond that a
	// straight line takes over, floored at the minimum volume.
	if (Ratio > T.DistanceBreak[3])
	{
		const int32_t Index = appWrapAdd(SND_fn_rMulRealRealSnd(T.DistanceSlope[3], Ratio), T.DistanceOffset[3]) >> 16;
		if (Index <= SND_C_CURVE_POINTS - 1)
			return Entry(3);
		const SndReal Db = appWrapAdd(SND_fn_rMulRealRealSnd(T.FarSlope, Ratio), T.FarOffset);
		return Db < SND_C_MIN_VOLUME ? SND_C_MIN_VOLUME : Db;
	}
	for (int32_t i = 0; i < SND_C_DISTANCE_TABLES; ++i)
		if (Ratio <= T.DistanceBreak[i])
			return Entry(i);
	return Entry(3);
}
} // namespace

SndReal SND_fn_rDistanceToVolume(SndReal Distance) { return SND_fn_rDistanceToVolumeEx(Distance, nullptr); }

SndReal SND_fn_rDistanceToVolumeEx(SndReal Distance, const SndRollOff* RollOff)
{
	SndRollOff R = RollOff ? *RollOff : GDefaultRollOff;
	if (R.DistSatur == SND_C_ROLLOFF_DEFAULT)
		R.DistSatur = GDefaultRollOff.DistSatur;
	if (R.DistLimit == SND_C_ROLLOFF_DEFAULT)
		R.DistLimit = GDefaultRollOff.DistLimit;
	if (R.FadeStart == SND_C_ROLLOFF_DEFAULT)
		R.FadeStart = GDefaultRollOff.FadeStart;
	if (R.FadeEnd == SND_C_ROLLOFF_DEFAULT)
		R.FadeEnd = GDefaultRollOff.FadeEnd;
	// The limit is applied before the fade tests, so a source beyond DistLimit is treated as
	// standing there, and a limit short of FadeEnd keeps it from reaching the silent end.
	if (R.DistLimit != SND_C_NONE && R.DistLimit < Distance)
		Distance = R.DistLimit;
	if (Distance < R.DistSatur)
		return 0;
	if (R.FadeStart == SND_C_NONE || R.FadeEnd == SND_C_NONE || Distance < R.FadeStart)
		return InverseDistance(Distance, R.DistSatur);
	if (Distance >= R.FadeEnd)
		return SND_C_MIN_VOLUME;
	// Between fade start and fade end the amplitude fades linearly to silence.
	const SndReal StartLevel = InverseDistance(R.FadeStart, R.DistSatur);
	// Turns the level at the fade start into an amplitude in steps of 1/128, since the fade is
	// linear in amplitude rather than in dB.
	const SndReal Amplitude = SND_fn_rDivRealRealSnd(SndRealFromInt(SND_fn_lDbToLinBits(StartLevel, 8)), SndRealFromInt(128));
	// The earlier returns leave FadeStart <= Distance < FadeEnd, so the divisor cannot be zero.
	// With a fade from 10 to 20, distance 15 gives H = 0.5 and halves the amplitude.
	const SndReal H = SND_fn_rDivRealRealSnd(appWrapSub(Distance, R.FadeStart), appWrapSub(R.FadeEnd, R.FadeStart));
	const SndReal Faded = SND_fn_rMulRealRealSnd(Amplitude, appWrapSub(SND_C_REAL_ONE, H));
	// The linear fade curve converts the amplitude back to dB.
	return SND_fn_rFadeCurveDb(Faded, SND_C_FADE_LINEAR);
}

void SND_fn_vSetDopplerFactor(SndReal Factor)
{
	// Only the whole part is kept: factor 2.0 stores 150, while 7.0 stores 42 and reads back as
	// about 7.14. A factor above 300 truncates to 0 and so disables the effect.
	GDopplerSpeed = Factor == 0 ? 0 : SND_fn_rDivRealRealSnd(SndRealFromInt(300), Factor) >> 16;
}

SndReal SND_fn_rGetDopplerFactor()
{
	if (GDopplerSpeed == 0)
		return 0;
	return SND_fn_rDivRealRealSnd(SndRealFromInt(300), SndRealFromInt(GDopplerSpeed));
}

SndReal SND_fn_rDopplerPitch(const SndVector* SourcePos, const SndVector* SourceVel, const SndVector* ListenerPos,
	const SndVector* ListenerVel)
{
	if (GDopplerSpeed == 0)
		return SND_C_REAL_ONE;
	// Points from listener to source, scaled down by 256 to leave headroom for the products below.
	const SndVector D = {appWrapSub(SourcePos->x, ListenerPos->x) >> 8, appWrapSub(SourcePos->y, ListenerPos->y) >> 8,
		appWrapSub(SourcePos->z, ListenerPos->z) >> 8};
	const SndReal Norm = SND_fn_rPseudoNormVectorSnd(&D);
	// Coincident positions have no direction, and the upper bound keeps the default speed of 300
	// times Norm within 32 bits. Both cases leave the pitch unchanged.
	if (Norm == 0 || Norm > 0x400000)
		return SND_C_REAL_ONE;
	// S, E and F all carry the length of D, so it cancels in the quotient. A source receding at 30
	// from a still listener at speed 300 gives 270 / 300 = 0.9.
	const SndReal S = appWrapMul(GDopplerSpeed, Norm);
	const SndReal E = SND_fn_rScalarVectorSnd(SourceVel, &D);
	const SndReal F = SND_fn_rScalarVectorSnd(ListenerVel, &D);
	// Both differences must be positive; motion at or above the wave speed falls through to
	// unchanged pitch.
	if (E < S && F < S)
		return SND_fn_rDivRealRealSnd(appWrapSub(S, E), appWrapSub(S, F));
	return SND_C_REAL_ONE;
}

namespace
{
// Shared part of pan and Dolby: the side of the source against an axis on a
// -64..64 scale, or the saturated ends.
int32_t AxisPosition(const SndVector* Source, const SndVector* Listener, const SndVector* Axis, bool& Saturated)
{
	const SndVector D = {appWrapSub(Source->x, Listener->x), appWrapSub(Source->y, Listener->y),
		appWrapSub(Source->z, Listener->z)};
	const SndReal N = SND_fn_rPseudoNormVectorSnd(&D);
	const SndReal S = SND_fn_rPseudoScalarNormVectorSnd(&D, Axis);
	// Q is zero when the source is practically on the listener; the position is then central, and
	// the division below is avoided.
	const int32_t Q = appSafeDiv(appWrapMul(2, N), 256);
	Saturated = true;
	if (Q == 0)
		return 0;
	if (S <= appWrapNeg(N))
		return -64;
	if (S >= N)
		return 64;
	Saturated = false;
	// Equals 64 * S / N, with the factors of 256 keeping the intermediates small. For N = 4.0 and
	// S = 2.0 this is 65536 / 2048 = 32.
	return appSafeDiv(appWrapMul(appSafeDiv(S, 256), 128), Q);
}

uint8_t ClampPan(int32_t Value) { return static_cast<uint8_t>(Value < 0 ? 0 : (Value > 128 ? 128 : Value)); }
} // namespace

uint8_t SND_fn_ucPositionToPan(const SndVector* Source, const SndVector* Listener, const SndVector* /*Unused*/,
	const SndVector* ListenerSide)
{
	bool Saturated = false;
	const int32_t Side = AxisPosition(Source, Listener, ListenerSide, Saturated);
	// Shifts -64..64 to 0..128, with 64 as the centre.
	return ClampPan(appWrapAdd(Side, 64));
}

uint8_t SND_fn_ucPositionToDolby(const SndVector* Source, const SndVector* Listener, const SndVector* ListenerFront)
{
	bool Saturated = false;
	const int32_t Front = AxisPosition(Source, Listener, ListenerFront, Saturated);
	// Subtracting reverses the direction: fully along ListenerFront gives 0, fully opposite gives
	// 128.
	return ClampPan(appWrapSub(64, Front));
}

void SND_fn_vVolPanToVolLR(SndReal Volume, uint8_t Pan, SndReal* First, SndReal* Second)
{
	if (!First || !Second)
		return;
	const SndMathTables& T = SndTables();
	// Limiting Pan keeps both mirrored indices, P and 128 - P, inside the gain table. Gains are in
	// dB, so they are added to the volume.
	const int32_t P = Pan > 128 ? 128 : Pan;
	const SndReal A = appWrapAdd(Volume, T.PanGain[128 - P]);
	const SndReal B = appWrapAdd(Volume, T.PanGain[P]);
	*First = A < SND_C_MIN_VOLUME ? SND_C_MIN_VOLUME : A;
	*Second = B < SND_C_MIN_VOLUME ? SND_C_MIN_VOLUME : B;
}

namespace
{
// Coefficients repeat every 720 steps and the second half is the first with its sign flipped. For
// example, -90 becomes 630, then index 270 with Negate set.
int32_t DolbyIndex(int32_t Angle, bool& Negate)
{
	int32_t A = Angle % 720;
	if (A < 0)
		A += 720;
	Negate = A >= 360;
	return Negate ? A - 360 : A;
}
} // namespace

float SND_fn_fGetDolbyLtCoef(int32_t Angle)
{
	bool Negate = false;
	const float V = SndTables().DolbyLt[DolbyIndex(Angle, Negate)];
	return Negate ? -V : V;
}

float SND_fn_fGetDolbyRtCoef(int32_t Angle)
{
	bool Negate = false;
	const float V = SndTables().DolbyRt[DolbyIndex(Angle, Negate)];
	return Negate ? -V : V;
}

// Moves Current the shorter way round to the direction Target, staying on the 720-step scale so
// the coefficients do not flip sign at 360. From 350 to 10 the direct gap of 340 becomes 20 and
// the result is 370; from 710 it is 730, wrapped to 10.
int32_t SND_fn_lSoundAngleToDolbyAngle(int32_t Current, int32_t Target)
{
	// Wide arithmetic: a hostile angle must not overflow.
	const int64_t M = Current % 360;
	int64_t C = static_cast<int64_t>(Target) - M;
	C = C < 0 ? -C : C;
	int64_t Result;
	if (C > 180)
	{
		C = 360 - C;
		Result = Target <= M ? Current + C : Current - C;
	}
	else
		Result = Target >= M ? Current + C : Current - C;
	if (Result >= 720)
		Result -= 720;
	else if (Result < 0)
		Result += 720;
	return static_cast<int32_t>(Result);
}

SndReal SND_fn_rArcTanTurns(float Ratio)
{
	const SndMathTables& T = SndTables();
	const float X = Ratio < 0 ? -Ratio : Ratio;
	// Written as a negated comparison so that NaN also returns 0.
	if (!(X > T.ArcTanTangent[0]))
		return 0;
	SndReal Turns;
	if (X >= T.ArcTanTangent[SND_C_ARCTAN_ROWS - 1])
		Turns = T.ArcTanTurns[SND_C_ARCTAN_ROWS - 1];
	else
	{
		// The whole degree at or below the angle: the last row whose tangent is not above |x|.
		int32_t Low = 0, High = SND_C_ARCTAN_ROWS - 1;
		while (High - Low > 1)
		{
			const int32_t Mid = (Low + High) / 2;
			if (T.ArcTanTangent[Mid] <= X)
				Low = Mid;
			else
				High = Mid;
		}
		// A ratio between the first two rows takes row 1, so row 0 is not returned from here.
		Turns = T.ArcTanTurns[Low == 0 ? 1 : Low];
	}
	return Ratio < 0 ? -Turns : Turns;
}
