#include "engine/Scene/SurfaceLighter.h"

#include "core/Math/Color.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{
	constexpr FLOAT FalloffScale = 4093.f;

	INT ClampToInt(DOUBLE Value, INT Low, INT High)
	{
		if (!(Value > Low)) return Low;
		if (Value > High) return High;
		return static_cast<INT>(Value);
	}

	BYTE RoundToByte(FLOAT Value)
	{
		if (!(Value > 0.f)) return 0;
		if (Value >= 255.f) return 255;
		return static_cast<BYTE>(Value + 0.5f);
	}
}

UBOOL FLightMapFrame::IsValid() const
{
	return Width >= 1 && Width <= MAX_SIZE && Height >= 1 && Height <= MAX_SIZE && AxisU.SizeSquared() > 0.f && AxisV.SizeSquared() > 0.f;
}

FVector FLightMapFrame::TexelCentre(INT X, INT Y) const
{
	return Origin + AxisU * (static_cast<FLOAT>(X) + 0.5f) + AxisV * (static_cast<FLOAT>(Y) + 0.5f);
}

const FSurfaceLighter& FSurfaceLighter::Get()
{
	static const FSurfaceLighter Lighter;
	return Lighter;
}

FSurfaceLighter::FSurfaceLighter()
{
	for (INT i = 0; i < FALLOFF_ENTRIES; ++i)
	{
		const DOUBLE A = std::sqrt((i + 1) / static_cast<DOUBLE>(FALLOFF_ENTRIES));
		FalloffTable[i] = static_cast<FLOAT>((2.0 * A * A * A - 3.0 * A * A + 1.0) / A);
	}
}

FLightRect FSurfaceLighter::LightRect(const FLightMapFrame& Frame, const FLighterLight& Light)
{
	FLightRect R;
	if (!Frame.IsValid()) return R;
	const FVector Normal(Frame.Plane.X, Frame.Plane.Y, Frame.Plane.Z);
	const FLOAT H = Frame.Plane.PlaneDot(Light.Location);
	const FLOAT OnPlane = std::sqrt(std::max(0.f, 1.05f * Light.Radius * Light.Radius - H * H));
	const FVector Foot = Light.Location - Normal * H - Frame.Origin;
	const FLOAT LU = Frame.AxisU.Size(), LV = Frame.AxisV.Size();
	// The foot in texel units along each axis.
	const FLOAT FU = (Foot | Frame.AxisU) / (LU * LU), FV = (Foot | Frame.AxisV) / (LV * LV);
	R.Left = ClampToInt(std::floor(FU - OnPlane / LU), 0, Frame.Width);
	R.Right = ClampToInt(std::ceil(FU + OnPlane / LU), 0, Frame.Width);
	R.Top = ClampToInt(std::floor(FV - OnPlane / LV), 0, Frame.Height);
	R.Bottom = ClampToInt(std::ceil(FV + OnPlane / LV), 0, Frame.Height);
	return R;
}

void FSurfaceLighter::ApplyLight(const FLightMapFrame& Frame, const FLighterLight& Light, const FLightRect& Rect, const BYTE* Shadow,
	std::vector<BYTE>& Out) const
{
	Out.assign(Rect.IsEmpty() ? 0 : static_cast<size_t>(Rect.Right - Rect.Left) * static_cast<size_t>(Rect.Bottom - Rect.Top), 0);
	if (Rect.IsEmpty() || !Frame.IsValid()) return;
	const FLOAT H = Frame.Plane.PlaneDot(Light.Location);
	// Without visibility data nothing says a light behind the surface is hidden: its back is never lit.
	if (!(H > 0.f)) return;
	const FLOAT Radius = std::max(Light.Radius, 1.f);
	const FLOAT IndexScale = FalloffScale / (Radius * Radius);
	const FLOAT HeightTerm = H / Radius;
	// A cone byte of 0 would divide by nothing: such a spot lights nothing.
	const UBOOL Spot = Light.IsSpot();
	if (Spot && Light.Cone == 0) return;
	const FLOAT H0 = 1.f - Light.Cone / 256.f;
	size_t At = 0;
	for (INT Y = Rect.Top; Y < Rect.Bottom; ++Y)
		for (INT X = Rect.Left; X < Rect.Right; ++X, ++At)
		{
			const INT S = Shadow ? Shadow[static_cast<size_t>(Y) * Frame.Width + X] : 255;
			if (S == 0) continue;
			const FVector Delta = Frame.TexelCentre(X, Y) - Light.Location;
			const FLOAT D2 = Delta.SizeSquared();
			const FLOAT Index = D2 * IndexScale + 0.5f;
			if (!(Index < static_cast<FLOAT>(FALLOFF_ENTRIES))) continue;
			FLOAT Value = S * FalloffTable[static_cast<INT>(Index)] * HeightTerm;
			if (Spot)
			{
				const FLOAT N = Light.Direction | Delta;
				if (!(N > 0.f) || !(N * N > D2 * H0 * H0)) continue;
				const FLOAT Cone = (N / std::sqrt(D2) - H0) / (1.f - H0);
				Value *= Cone * Cone;
			}
			Out[At] = RoundToByte(Value);
		}
}

void FSurfaceLighter::AddLight(DWORD* Texels, INT Width, const FLightRect& Rect, const std::vector<BYTE>& Intensity, const FPlane& Colour)
{
	if (!Texels || Rect.IsEmpty() || Intensity.size() < static_cast<size_t>(Rect.Right - Rect.Left) * static_cast<size_t>(Rect.Bottom - Rect.Top)) return;
	// Per channel: entry i is min(127, i * C >> 16), C the colour in 16.16 less a half.
	BYTE Ramp[3][256];
	const FLOAT Channels[3] = {Colour.Z, Colour.Y, Colour.X};
	for (INT c = 0; c < 3; ++c)
	{
		const DOUBLE Scaled = std::nearbyint(static_cast<DOUBLE>(Channels[c]) * 65536.0 - 0.5);
		const int64_t C = Scaled > 0.0 ? static_cast<int64_t>(std::min(Scaled, 1.0e12)) : 0;
		for (INT i = 0; i < 256; ++i) Ramp[c][i] = static_cast<BYTE>(std::min<int64_t>(127, (i * C) >> 16));
	}
	size_t At = 0;
	for (INT Y = Rect.Top; Y < Rect.Bottom; ++Y)
		for (INT X = Rect.Left; X < Rect.Right; ++X, ++At)
		{
			DWORD& T = Texels[static_cast<size_t>(Y) * Width + X];
			const BYTE I = Intensity[At];
			DWORD Result = T & 0xFF000000u;
			for (INT c = 0; c < 3; ++c)
			{
				const DWORD Sum = std::min<DWORD>(127, ((T >> (8 * c)) & 0xFFu) + Ramp[c][I]);
				Result |= Sum << (8 * c);
			}
			T = Result;
		}
}

void FSurfaceLighter::BuildLightMap(const FLightMapFrame& Frame, const FPlane& Ambient, const FLighterLight* Lights, INT LightCount,
	std::vector<DWORD>& OutTexels) const
{
	OutTexels.clear();
	if (!Frame.IsValid()) return;
	const FColor A = FColor::FromPlane(Ambient);
	const DWORD Fill = 0x80000000u | (static_cast<DWORD>(A.R >> 1) << 16) | (static_cast<DWORD>(A.G >> 1) << 8) | static_cast<DWORD>(A.B >> 1);
	OutTexels.assign(static_cast<size_t>(Frame.Width) * static_cast<size_t>(Frame.Height), Fill);
	std::vector<BYTE> Intensity;
	for (INT i = 0; Lights && i < LightCount; ++i)
	{
		const FLightRect Rect = LightRect(Frame, Lights[i]);
		if (Rect.IsEmpty()) continue;
		ApplyLight(Frame, Lights[i], Rect, nullptr, Intensity);
		AddLight(OutTexels.data(), Frame.Width, Rect, Intensity, Lights[i].Colour);
	}
	// No mask light reached any texel: the build's flag goes.
	for (DWORD& T : OutTexels) T &= 0x7FFFFFFFu;
}
