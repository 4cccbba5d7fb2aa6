/*
 * Turns one light and a surface's shadow bits into light-map texels. LightRect bounds the texels a
 * light can reach, FilterShadowBits softens packed bits into one byte per texel, and ApplyLight or
 * ApplyLightMask writes a byte for each texel of the rectangle, reading tables filled once in the
 * constructor. AddLight then packs those bytes into the map's DWORDs. Shadow bytes are indexed
 * over the whole map while intensity and mask bytes cover only the rectangle, so the same
 * rectangle must go to the steps that write and read them.
 */
#include "engine/Scene/SurfaceLighter.h"

#include "core/Math/Color.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
	// A squared distance equal to the squared radius lands on index 4093; half the radius lands on
	// 1023 (4093 / 4, rounded).
	constexpr FLOAT FalloffScale = 4093.f;

	INT ClampToInt(DOUBLE Value, INT Low, INT High)
	{
		// The negated test sends NaN to Low as well. Both range checks must come before the cast,
		// which is undefined for a double that does not fit an INT.
		if (!(Value > Low)) return Low;
		if (Value > High) return High;
		return static_cast<INT>(Value);
	}

	BYTE RoundToByte(FLOAT Value)
	{
		// NaN and negatives end as 0, and 127.5 rounds up to 128.
		if (!(Value > 0.f)) return 0;
		if (Value >= 255.f) return 255;
		return static_cast<BYTE>(Value + 0.5f);
	}
}

UBOOL FLightMapFrame::IsValid() const
{
	// Zero-length axes are refused because LightRect divides by their squared lengths.
	return Width >= 1 && Width <= MAX_SIZE && Height >= 1 && Height <= MAX_SIZE && AxisU.SizeSquared() > 0.f && AxisV.SizeSquared() > 0.f;
}

FVector FLightMapFrame::TexelCentre(INT X, INT Y) const
{
	// Origin is the outer corner of texel 0, 0 and each axis is the world step of one texel, hence
	// the half steps.
	return Origin + AxisU * (static_cast<FLOAT>(X) + 0.5f) + AxisV * (static_cast<FLOAT>(Y) + 0.5f);
}

FPowerTable::FPowerTable(DOUBLE Exponent)
{
	for (INT e = 0; e < 512; ++e)
	{
		// The sign bit is ignored: the table answers for |x|.
		const DOUBLE V = std::pow(std::ldexp(1.0, (e & 255) - 127), Exponent);
		ExponentPart[e] = std::isfinite(V) ? static_cast<FLOAT>(V) : 0.f;
	}
	for (INT m = 0; m < 1024; ++m)
	{
		const DOUBLE V = std::pow(1.0 + m / 1024.0, Exponent);
		MantissaPart[m] = std::isfinite(V) ? static_cast<FLOAT>(V) : 0.f;
	}
}

FLOAT FPowerTable::operator()(FLOAT X) const
{
	DWORD Bits;
	std::memcpy(&Bits, &X, sizeof(Bits));
	// The low 13 mantissa bits are dropped, so the answer is approximate. Zero is answered as
	// 2^-127 would be: huge but finite for the two exponents used here.
	return MantissaPart[(Bits >> 13) & 1023] * ExponentPart[Bits >> 23];
}

const FSurfaceLighter& FSurfaceLighter::Get()
{
	static const FSurfaceLighter Lighter;
	return Lighter;
}

FSurfaceLighter::FSurfaceLighter() : RsqrtTable(-0.5), RecipTable(-1.0)
{
	for (INT i = 0; i < FALLOFF_ENTRIES; ++i)
	{
		// Using i + 1 keeps A above zero for the division and makes the last entry 0. Dividing by
		// A pairs with the H / Radius factor in ApplyLight: together they give H / distance, the
		// cosine of the angle to the surface normal.
		const DOUBLE A = std::sqrt((i + 1) / static_cast<DOUBLE>(FALLOFF_ENTRIES));
		FalloffTable[i] = static_cast<FLOAT>((2.0 * A * A * A - 3.0 * A * A + 1.0) / A);
	}
	// The 3 x 3 kernel 24 40 24 / 40 64 40 / 24 40 24 (320 in all); a row of the table
	// spreads taps 1..3 of the eight-tap row over the window's bits m + 1 .. m + 3.
	static constexpr INT Kernel[FILTER_ROWS][8] = {
		{0, 24, 40, 24, 0, 0, 0, 0}, {0, 40, 64, 40, 0, 0, 0, 0}, {0, 24, 40, 24, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}};
	for (INT k = 0; k < FILTER_WINDOWS; ++k)
		for (INT r = 0; r < FILTER_ROWS; ++r)
		{
			DWORD Packed = 0;
			for (INT m = 0; m < 4; ++m)
			{
				INT Sum = 0;
				// Tap 2, the middle of the kernel, falls on bit m + 2, which is texel m of the
				// group itself.
				for (INT t = 0; t < 8; ++t)
					if (m + t < 7 && ((k >> (m + t)) & 1)) Sum += Kernel[r][t];
				// A full window packs 70, 114 and 70 for the three rows, 254 in all, so summing
				// whole DWORDs never carries from one texel's byte into the next.
				Packed |= static_cast<DWORD>(Sum * 255 / 320) << (8 * m);
			}
			FilterTable[k][r] = Packed;
		}
}

FLightRect FSurfaceLighter::LightRect(const FLightMapFrame& Frame, const FLighterLight& Light)
{
	FLightRect R;
	if (!Frame.IsValid()) return R;
	const FVector Normal(Frame.Plane.X, Frame.Plane.Y, Frame.Plane.Z);
	const FLOAT H = Frame.Plane.PlaneDot(Light.Location);
	// The sphere cuts the plane in a circle of this radius; the 1.05 widens it a little, and the
	// max keeps the root from a negative when the plane lies out of reach.
	const FLOAT OnPlane = std::sqrt(std::max(0.f, 1.05f * Light.Radius * Light.Radius - H * H));
	const FVector Foot = Light.Location - Normal * H - Frame.Origin;
	const FLOAT LU = Frame.AxisU.Size(), LV = Frame.AxisV.Size();
	// The foot in texel units along each axis.
	const FLOAT FU = (Foot | Frame.AxisU) / (LU * LU), FV = (Foot | Frame.AxisV) / (LV * LV);
	// Right and Bottom are exclusive. A foot at 10.3 with a reach of 4 texels gives Left 6 and
	// Right 15, so columns 6 to 14.
	R.Left = ClampToInt(std::floor(FU - OnPlane / LU), 0, Frame.Width);
	R.Right = ClampToInt(std::ceil(FU + OnPlane / LU), 0, Frame.Width);
	R.Top = ClampToInt(std::floor(FV - OnPlane / LV), 0, Frame.Height);
	R.Bottom = ClampToInt(std::ceil(FV + OnPlane / LV), 0, Frame.Height);
	return R;
}

// Fills Out with one byte per texel of the whole map, 0 for full shadow up to 254 for full light.
// Without bits everything counts as lit at 255; an invalid frame leaves Out empty.
void FSurfaceLighter::FilterShadowBits(const FLightMapFrame& Frame, const BYTE* Bits, INT BitCount, INT Rows, INT Stride, std::vector<BYTE>& Out) const
{
	if (!Frame.IsValid())
	{
		Out.clear();
		return;
	}
	const INT W = Frame.Width, H = Frame.Height;
	Out.assign(static_cast<size_t>(W) * H, 255);
	if (!Bits) return;
	auto Seen = [&](INT X, INT Y) -> INT {
		// The edges repeat their texels; what the data does not hold is unseen.
		X = std::clamp(X, 0, W - 1);
		if (Y >= Rows || Stride <= 0 || X / 8 >= Stride) return 0;
		// Computed in 64 bits so that a large row times stride cannot overflow before the bounds
		// test. The lowest bit of a byte is its leftmost texel.
		const int64_t At = static_cast<int64_t>(Y) * Stride + X / 8;
		return At < BitCount ? (Bits[At] >> (X & 7)) & 1 : 0;
	};
	// One DWORD holds four neighbouring texels, a byte each; a width of 10 takes 3 groups.
	const INT Groups = (W + 3) / 4;
	std::vector<DWORD> Sum(static_cast<size_t>(Groups) * H, 0u);
	for (INT Y = 0; Y < H; ++Y)
		for (INT G = 0; G < Groups; ++G)
		{
			// Texels 4G - 2 .. 4G + 4 as the window's bits 0..6.
			INT Window = 0;
			for (INT j = 0; j < 7; ++j) Window |= Seen(4 * G + j - 2, Y) << j;
			if (!Window) continue;
			// The first and last rows keep the half that would fall off the map.
			Sum[static_cast<size_t>(std::max(Y - 1, 0)) * Groups + G] += Filter(Window, 0);
			Sum[static_cast<size_t>(Y) * Groups + G] += Filter(Window, 1);
			// In the top row 70 + 114 come from the row itself and 70 from the one below, so a
			// fully seen edge still reaches 254, even on a map one row high.
			Sum[static_cast<size_t>(std::min(Y + 1, H - 1)) * Groups + G] += Filter(Window, 2);
		}
	// Texel 6, for example, is byte 2 of group 1, a shift of 16.
	for (INT Y = 0; Y < H; ++Y)
		for (INT X = 0; X < W; ++X)
			Out[static_cast<size_t>(Y) * W + X] = static_cast<BYTE>(Sum[static_cast<size_t>(Y) * Groups + X / 4] >> (8 * (X & 3)));
}

// Delta runs from the light to the texel and D2 is its squared length. Out is written only when
// the texel lies inside the cone.
UBOOL FSurfaceLighter::ConeTerm(const FLighterLight& Light, const FVector& Delta, FLOAT D2, FLOAT& Out) const
{
	// A zero cone would make H0 equal 1 and the division below a division by zero.
	if (Light.Cone == 0) return 0;
	const FLOAT H0 = 1.f - Light.Cone / 256.f;
	const FLOAT N = Light.Direction | Delta;
	// Comparing squares spares a root for texels outside. With Cone 128, H0 is 0.5: a cosine of
	// 0.75 then yields 0.25, and the axis itself about 1.
	if (!(N > 0.f) || !(N * N > D2 * H0 * H0)) return 0;
	const FLOAT Cone = (N * RsqrtTable(D2) - H0) / (1.f - H0);
	Out = Cone * Cone;
	return 1;
}

namespace
{
	// The falloff index along a row of texels as 32.32 fixed-point forward
	// differences of the quadratic; rows whose terms would leave the bound are
	// worked out texel by texel.
	class FFalloffRow
	{
	public:
		FFalloffRow(const FVector& FirstDelta, const FVector& Step, DOUBLE Scale, INT Count)
			: Delta(FirstDelta), StepU(Step), IndexScale(Scale)
		{
			const DOUBLE F0 = static_cast<DOUBLE>(FirstDelta.SizeSquared()) * Scale;
			// For a distance of 3, a step of 1 and a scale of 1 the squares run 9, 16, 25: the
			// first difference is 7 and grows by 2 each time.
			const DOUBLE D1 = (2.0 * static_cast<DOUBLE>(Step | FirstDelta) + static_cast<DOUBLE>(Step.SizeSquared())) * Scale;
			const DOUBLE D2 = 2.0 * static_cast<DOUBLE>(Step.SizeSquared()) * Scale;
			// NaN fails these comparisons too and so takes the texel-by-texel way.
			Fixed = Count <= FLightMapFrame::MAX_SIZE && F0 < BOUND && std::fabs(D1) < BOUND_STEP && D2 < BOUND_CURVE;
			if (Fixed)
			{
				F = std::llround(F0 * ONE);
				Step1 = std::llround(D1 * ONE);
				Step2 = std::llround(D2 * ONE);
			}
		}
		// The rounded index of the current texel, then a step along the row.
		int64_t Next()
		{
			int64_t Index;
			if (Fixed)
			{
				// Adding half before the shift rounds to nearest. The index is taken before F
				// moves on, and F takes Step1 before Step1 grows.
				Index = (F + HALF) >> 32;
				F += Step1;
				Step1 += Step2;
			}
			else
			{
				const DOUBLE V = static_cast<DOUBLE>(Delta.SizeSquared()) * IndexScale + 0.5;
				// Huge or NaN values become an index just past the table, which the callers skip,
				// instead of an undefined cast.
				Index = V < 1.0e9 ? static_cast<int64_t>(V) : static_cast<int64_t>(FSurfaceLighter::FALLOFF_ENTRIES);
				Delta += StepU;
			}
			return Index;
		}

	private:
		static constexpr DOUBLE ONE = 4294967296.0;
		static constexpr int64_t HALF = int64_t(1) << 31;
		static constexpr DOUBLE BOUND = 16777216.0, BOUND_STEP = 1048576.0, BOUND_CURVE = 1024.0;
		FVector Delta, StepU;
		DOUBLE IndexScale;
		UBOOL Fixed = 0;
		int64_t F = 0, Step1 = 0, Step2 = 0;
	};
}

// Out gets one byte per texel of Rect, row by row, and stays 0 where the light does not reach.
void FSurfaceLighter::ApplyLight(const FLightMapFrame& Frame, const FLighterLight& Light, const FLightRect& Rect, const BYTE* Shadow,
	std::vector<BYTE>& Out, UBOOL TwoSided) const
{
	Out.assign(Rect.IsEmpty() ? 0 : static_cast<size_t>(Rect.Right - Rect.Left) * static_cast<size_t>(Rect.Bottom - Rect.Top), 0);
	if (Rect.IsEmpty() || !Frame.IsValid()) return;
	FLOAT H = Frame.Plane.PlaneDot(Light.Location);
	// A light behind a one-sided surface does not reach its front.
	if (!(H > 0.f) && !TwoSided) return;
	H = std::fabs(H);
	const FLOAT Radius = std::max(Light.Radius, 1.f);
	const DOUBLE IndexScale = FalloffScale / (static_cast<DOUBLE>(Radius) * Radius);
	const FLOAT HeightTerm = H / Radius;
	const UBOOL Spot = Light.IsSpot();
	if (Spot && Light.Cone == 0) return;
	size_t At = 0;
	for (INT Y = Rect.Top; Y < Rect.Bottom; ++Y)
	{
		FFalloffRow Row(Frame.TexelCentre(Rect.Left, Y) - Light.Location, Frame.AxisU, IndexScale, Rect.Right - Rect.Left);
		for (INT X = Rect.Left; X < Rect.Right; ++X, ++At)
		{
			// Must run once for each texel, ahead of any continue, or the rest of the row would
			// read the falloff of the wrong texels.
			const int64_t Index = Row.Next();
			const INT S = Shadow ? Shadow[static_cast<size_t>(Y) * Frame.Width + X] : 255;
			if (S == 0 || Index < 0 || Index >= FALLOFF_ENTRIES) continue;
			// A fully lit texel straight below a light at half its radius gets about 255 * 1.0 *
			// 0.5, half intensity.
			FLOAT Value = S * FalloffTable[Index] * HeightTerm;
			if (Spot)
			{
				const FVector Delta = Frame.TexelCentre(X, Y) - Light.Location;
				FLOAT Cone = 0.f;
				if (!ConeTerm(Light, Delta, Delta.SizeSquared(), Cone)) continue;
				Value *= Cone;
			}
			Out[At] = RoundToByte(Value);
		}
	}
}

// Writes 128 for texels outside the light and the shadow value, capped at 127, for those inside.
// Unlike ApplyLight it does not ask which side of the plane the light is on.
void FSurfaceLighter::ApplyLightMask(const FLightMapFrame& Frame, const FLighterLight& Light, const FLightRect& Rect, const BYTE* Shadow,
	std::vector<BYTE>& Out) const
{
	Out.assign(Rect.IsEmpty() ? 0 : static_cast<size_t>(Rect.Right - Rect.Left) * static_cast<size_t>(Rect.Bottom - Rect.Top), 128);
	if (Rect.IsEmpty() || !Frame.IsValid()) return;
	const FLOAT Radius = std::max(Light.Radius, 1.f);
	const DOUBLE IndexScale = FalloffScale / (static_cast<DOUBLE>(Radius) * Radius);
	const UBOOL Spot = Light.IsSpot();
	size_t At = 0;
	for (INT Y = Rect.Top; Y < Rect.Bottom; ++Y)
	{
		FFalloffRow Row(Frame.TexelCentre(Rect.Left, Y) - Light.Location, Frame.AxisU, IndexScale, Rect.Right - Rect.Left);
		for (INT X = Rect.Left; X < Rect.Right; ++X, ++At)
		{
			const int64_t Index = Row.Next();
			if (Index < 0 || Index >= FALLOFF_ENTRIES) continue;
			if (Spot)
			{
				const FVector Delta = Frame.TexelCentre(X, Y) - Light.Location;
				FLOAT Cone = 0.f;
				if (!ConeTerm(Light, Delta, Delta.SizeSquared(), Cone)) continue;
			}
			const INT S = Shadow ? Shadow[static_cast<size_t>(Y) * Frame.Width + X] : 255;
			Out[At] = static_cast<BYTE>(std::min(S, 127));
		}
	}
}

// Each texel keeps three 7-bit colour channels in its low bytes and the mask in its top byte.
// Either input may be null, which leaves its part of the texel untouched.
void FSurfaceLighter::AddLight(DWORD* Texels, INT Width, const FLightRect& Rect, const BYTE* Intensity, const BYTE* Mask, const FPlane& Colour)
{
	if (!Texels || Rect.IsEmpty() || (!Intensity && !Mask)) return;
	// Entry i is min(127, i * C >> 16) per channel, C the colour in 16.16 less a half, packed as a texel.
	DWORD Ramp[256] = {};
	if (Intensity)
	{
		const FLOAT Channels[3] = {Colour.Z, Colour.Y, Colour.X};
		for (INT c = 0; c < 3; ++c)
		{
			// A channel of 0.5 becomes 32768 in fixed point, so intensity 200 adds 100. The cap at
			// 1.0e12 keeps i * C inside 64 bits.
			const DOUBLE Scaled = std::nearbyint(static_cast<DOUBLE>(Channels[c]) * 65536.0 - 0.5);
			const int64_t C = Scaled > 0.0 ? static_cast<int64_t>(std::min(Scaled, 1.0e12)) : 0;
			for (INT i = 0; i < 256; ++i) Ramp[i] |= static_cast<DWORD>(std::min<int64_t>(127, (i * C) >> 16)) << (8 * c);
		}
	}
	constexpr DWORD ColourHigh = 0x00808080u;
	size_t At = 0;
	for (INT Y = Rect.Top; Y < Rect.Bottom; ++Y)
		for (INT X = Rect.Left; X < Rect.Right; ++X, ++At)
		{
			DWORD& T = Texels[static_cast<size_t>(Y) * Width + X];
			if (Intensity)
			{
				// Two 7-bit channels never carry into their neighbour; a sum that reached bit 7 stops at 127.
				DWORD Sum = (T & 0x007F7F7Fu) + Ramp[Intensity[At]];
				const DWORD Over = Sum & ColourHigh;
				// 100 + 60 = 160 sets bit 7; multiplying that bit by 0x7F fills the lower bits,
				// and clearing bit 7 leaves 127.
				Sum = (Sum | ((Over >> 7) * 0x7Fu)) & ~ColourHigh;
				T = (T & 0xFF000000u) | Sum;
			}
			if (Mask)
			{
				const INT M = Mask[At];
				const INT Alpha = static_cast<INT>(T >> 24);
				const UBOOL Flag = (Alpha & 0x80) != 0, Outside = M >= 128;
				INT Result = Alpha;
				// Bit 7 marks a texel no light has covered yet. From 0x80, a mask of 100 replaces
				// it with 100, a further 60 saturates at 127, and an outside mask of 128 then
				// changes nothing.
				if (Flag == Outside) Result = std::min((Alpha & 0x7F) + (M & 127), 127);
				else if (Flag) Result = M & 0x7F;
				if (Flag && Outside) Result |= 0x80;
				T = (T & 0x00FFFFFFu) | (static_cast<DWORD>(Result) << 24);
			}
		}
}
