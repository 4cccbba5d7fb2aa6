/*
 * Encodes colours and depth-stencil values into the byte layout of a surface format, and converts
 * between 32-bit and 16-bit floats. The colour packer uses the half conversion for its 16-bit
 * float formats. Both packers write a single texel at the given address, which must have room for
 * the format's texel size.
 */
#include "ColorPacking.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace d3d9
{
	// Rounds to the nearest half, ties to the even one.
	uint16_t FloatToHalf(float Value)
	{
		uint32_t Bits;
		std::memcpy(&Bits, &Value, 4);
		uint32_t Sign = (Bits >> 16) & 0x8000;
		int32_t Exponent = int32_t((Bits >> 23) & 0xFF) - 127 + 15;
		uint32_t Mantissa = Bits & 0x7FFFFF;
		// Infinity stays infinity; a NaN stays a NaN but loses its payload.
		if (((Bits >> 23) & 0xFF) == 0xFF)
			return uint16_t(Sign | 0x7C00 | (Mantissa ? 0x200 : 0));
		if (Exponent >= 31)
			return uint16_t(Sign | 0x7C00);
		// Below 2^-14 the result is subnormal, and below 2^-25 it is a signed zero. The implicit
		// leading one has to become a real bit before shifting: 2^-24 shifts by 23 and gives 1,
		// the smallest half.
		if (Exponent <= 0)
		{
			if (Exponent < -10)
				return uint16_t(Sign);
			Mantissa |= 0x800000;
			uint32_t Shift = uint32_t(14 - Exponent);
			uint32_t Half = Mantissa >> Shift;
			uint32_t Rest = Mantissa & ((1u << Shift) - 1);
			uint32_t Mid = 1u << (Shift - 1);
			if (Rest > Mid || (Rest == Mid && (Half & 1)))
				++Half;
			return uint16_t(Sign | Half);
		}
		uint32_t Half = Sign | (uint32_t(Exponent) << 10) | (Mantissa >> 13);
		uint32_t Rest = Mantissa & 0x1FFF;
		// A carry out of the mantissa runs into the exponent, as it should: 65520 rounds up from
		// 0x7BFF to 0x7C00, infinity.
		if (Rest > 0x1000 || (Rest == 0x1000 && (Half & 1)))
			++Half;
		return uint16_t(Half);
	}

	float HalfToFloat(uint16_t Value)
	{
		uint32_t Sign = uint32_t(Value & 0x8000) << 16;
		uint32_t Exponent = (Value >> 10) & 0x1F;
		uint32_t Mantissa = Value & 0x3FF;
		uint32_t Bits;
		if (Exponent == 0)
		{
			if (Mantissa == 0)
				Bits = Sign;
			else
			{
				// A subnormal half counts units of 2^-24, which a float holds exactly as a normal
				// number.
				float F = std::ldexp(float(Mantissa), -24);
				return Sign ? -F : F;
			}
		}
		else if (Exponent == 31)
			Bits = Sign | 0x7F800000 | (Mantissa << 13);
		else
			Bits = Sign | ((Exponent - 15 + 127) << 23) | (Mantissa << 13);
		float Out;
		std::memcpy(&Out, &Bits, 4);
		return Out;
	}

	// Returns the bytes written, or 0 for a format it does not handle, with Out left untouched.
	uint32_t PackColor(D3DFORMAT Format, D3DCOLOR Color, uint8_t* Out)
	{
		uint32_t A = Color >> 24, R = (Color >> 16) & 0xFF, G = (Color >> 8) & 0xFF, B = Color & 0xFF;
		// Out is captured by reference, so the steps of Out += 2 below move where the next Put16
		// writes.
		auto Put16 = [&](uint32_t V) { Out[0] = uint8_t(V); Out[1] = uint8_t(V >> 8); return 2u; };
		auto Put32 = [&](uint32_t V) { std::memcpy(Out, &V, 4); return 4u; };
		// Repeats the byte in both halves, so 255 becomes 65535 and 0x80 becomes 0x8080.
		auto Wide = [](uint32_t C) { return C * 257u; };
		switch (Format)
		{
		case D3DFMT_A8R8G8B8: return Put32(Color);
		case D3DFMT_X8R8G8B8: return Put32(Color | 0xFF000000u);
		case D3DFMT_A8B8G8R8: return Put32((A << 24) | (B << 16) | (G << 8) | R);
		case D3DFMT_X8B8G8R8: return Put32(0xFF000000u | (B << 16) | (G << 8) | R);
		case D3DFMT_R8G8B8: Out[0] = uint8_t(B); Out[1] = uint8_t(G); Out[2] = uint8_t(R); return 3;
		// Keeps the top bits without rounding: red 0xFF, green 0x80, blue 0x40 gives 0xFC08.
		case D3DFMT_R5G6B5: return Put16(((R >> 3) << 11) | ((G >> 2) << 5) | (B >> 3));
		case D3DFMT_A1R5G5B5: return Put16(((A >> 7) << 15) | ((R >> 3) << 10) | ((G >> 3) << 5) | (B >> 3));
		case D3DFMT_X1R5G5B5: return Put16(0x8000 | ((R >> 3) << 10) | ((G >> 3) << 5) | (B >> 3));
		case D3DFMT_A4R4G4B4: return Put16(((A >> 4) << 12) | ((R >> 4) << 8) | ((G >> 4) << 4) | (B >> 4));
		case D3DFMT_A8: Out[0] = uint8_t(A); return 1;
		case D3DFMT_L8: Out[0] = uint8_t(R); return 1;
		case D3DFMT_A8L8: Out[0] = uint8_t(R); Out[1] = uint8_t(A); return 2;
		case D3DFMT_G16R16: return Put32(Wide(R) | (Wide(G) << 16));
		case D3DFMT_A16B16G16R16:
			Put16(Wide(R)); Out += 2; Put16(Wide(G)); Out += 2; Put16(Wide(B)); Out += 2; Put16(Wide(A));
			return 8;
		case D3DFMT_A16B16G16R16F:
			Put16(FloatToHalf(R / 255.0f)); Out += 2; Put16(FloatToHalf(G / 255.0f)); Out += 2;
			Put16(FloatToHalf(B / 255.0f)); Out += 2; Put16(FloatToHalf(A / 255.0f));
			return 8;
		case D3DFMT_G16R16F:
			Put16(FloatToHalf(R / 255.0f)); Out += 2; Put16(FloatToHalf(G / 255.0f));
			return 4;
		case D3DFMT_R16F: return Put16(FloatToHalf(R / 255.0f));
		case D3DFMT_R32F: { float F = R / 255.0f; std::memcpy(Out, &F, 4); return 4; }
		case D3DFMT_A32B32G32R32F:
		{
			float F[4] = { R / 255.0f, G / 255.0f, B / 255.0f, A / 255.0f };
			std::memcpy(Out, F, 16);
			return 16;
		}
		default: return 0;
		}
	}

	void PackDepthStencil(D3DFORMAT Format, float Z, uint32_t Stencil, bool WriteDepth, bool WriteStencil, uint8_t* Texel)
	{
		float Clamped = std::clamp(Z, 0.0f, 1.0f);
		switch (Format)
		{
		case D3DFMT_D16: case D3DFMT_D16_LOCKABLE: case D3DFMT_DF16:
			if (WriteDepth)
			{
				uint16_t V = uint16_t(std::lround(Clamped * 65535.0f));
				std::memcpy(Texel, &V, 2);
			}
			return;
		case D3DFMT_D24S8: case D3DFMT_D24X8: case D3DFMT_D24X4S4: case D3DFMT_D24FS8:
		{
			// Reads the old texel first so that the part not being written survives. Depth takes
			// the upper 24 bits and stencil the low 8: depth 1.0 with stencil 5 gives 0xFFFFFF05.
			uint32_t V;
			std::memcpy(&V, Texel, 4);
			if (WriteDepth)
				V = (V & 0xFF) | (uint32_t(std::lround(double(Clamped) * 16777215.0)) << 8);
			if (WriteStencil)
				V = (V & 0xFFFFFF00u) | (Stencil & 0xFF);
			std::memcpy(Texel, &V, 4);
			return;
		}
		case D3DFMT_D32: case D3DFMT_D32F_LOCKABLE:
			if (WriteDepth)
			{
				// Needs double: a float would round 4294967295 up to 2^32, and depth 1.0 would no
				// longer fit the integer.
				uint32_t V = Format == D3DFMT_D32 ? uint32_t(double(Clamped) * 4294967295.0) : 0;
				if (Format == D3DFMT_D32F_LOCKABLE)
					std::memcpy(&V, &Clamped, 4);
				std::memcpy(Texel, &V, 4);
			}
			return;
		default:
			return;
		}
	}
}
