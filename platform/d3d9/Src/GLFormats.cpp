/*
 * Translates a Direct3D 9 pixel format into what OpenGL needs to store, upload and sample it.
 * GLFormatOf picks the case, and small helpers build the result by value: Make fills the basic
 * triple, and the others add swizzles or flags on top. The swizzles reproduce the values Direct3D
 * shaders see for channels that a format lacks.
 */
#include "GLFormats.h"

namespace d3d9
{
	namespace
	{
		constexpr GLenum CompressedDxt1 = 0x83F1;
		constexpr GLenum CompressedDxt3 = 0x83F2;
		constexpr GLenum CompressedDxt5 = 0x83F3;

		// Every recognised format passes through here, and this is the one place that sets Known.
		GLFormat Make(GLint Internal, GLenum Format, GLenum Type)
		{
			GLFormat F;
			F.Known = true;
			F.Internal = Internal;
			F.Format = Format;
			F.Type = Type;
			return F;
		}

		GLFormat Swizzled(GLFormat F, GLint R, GLint G, GLint B, GLint A)
		{
			F.Swizzle[0] = R;
			F.Swizzle[1] = G;
			F.Swizzle[2] = B;
			F.Swizzle[3] = A;
			return F;
		}

		// For the X formats: their top bits are padding with no defined value, so sampling takes
		// alpha as 1 instead of reading them. OpaqueAlpha tells callers that the stored alpha has
		// no meaning.
		GLFormat Opaque(GLFormat F)
		{
			F.OpaqueAlpha = true;
			return Swizzled(F, GL_RED, GL_GREEN, GL_BLUE, GL_ONE);
		}

		// Compressed uploads are described by the internal format alone; the RGBA and unsigned
		// byte pair just fills the remaining fields.
		GLFormat Compressed(GLenum Internal)
		{
			GLFormat F = Make(GLint(Internal), GL_RGBA, GL_UNSIGNED_BYTE);
			F.Compressed = true;
			return F;
		}

		GLFormat DepthFormat(GLint Internal, GLenum Format, GLenum Type, bool Stencil)
		{
			GLFormat F = Make(Internal, Format, Type);
			F.Depth = true;
			F.Stencil = Stencil;
			return F;
		}
	}

	GLFormat GLFormatOf(D3DFORMAT Format)
	{
		switch (Format)
		{
		// Direct3D names channels from the highest bit down, while GL_BGRA with bytes follows
		// memory order. On a little-endian machine 0xFF102030 lies in memory as 30 20 10 FF, which
		// is blue, green, red, alpha.
		case D3DFMT_A8R8G8B8: return Make(GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE);
		case D3DFMT_X8R8G8B8: return Opaque(Make(GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE));
		case D3DFMT_A8B8G8R8: return Make(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE);
		case D3DFMT_X8B8G8R8: return Opaque(Make(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE));
		case D3DFMT_R8G8B8: return Make(GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE);
		// This packed type puts its first component in the high bits, so red comes first and the
		// order is GL_RGB.
		case D3DFMT_R5G6B5: return Make(GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5);
		// The REV types put the first component in the low bits: blue takes bits 0 to 4 and alpha
		// bit 15, so 0x801F is opaque blue.
		case D3DFMT_A1R5G5B5: return Make(GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV);
		case D3DFMT_X1R5G5B5: return Opaque(Make(GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV));
		case D3DFMT_A4R4G4B4: return Make(GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV);
		case D3DFMT_X4R4G4B4: return Opaque(Make(GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV));
		case D3DFMT_A2R10G10B10: return Make(GL_RGB10_A2, GL_BGRA, GL_UNSIGNED_INT_2_10_10_10_REV);
		case D3DFMT_A2B10G10R10: return Make(GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV);
		// Alpha is stored in the red channel and moved on sampling: a byte of 255 reads as (0, 0,
		// 0, 1).
		case D3DFMT_A8: return Swizzled(Make(GL_R8, GL_RED, GL_UNSIGNED_BYTE), GL_ZERO, GL_ZERO, GL_ZERO, GL_RED);
		case D3DFMT_L8: return Swizzled(Make(GL_R8, GL_RED, GL_UNSIGNED_BYTE), GL_RED, GL_RED, GL_RED, GL_ONE);
		// Luminance is the low byte and alpha the high one, so 0x80FF loads red 255 and green 128
		// and samples as full luminance with about half alpha.
		case D3DFMT_A8L8: return Swizzled(Make(GL_RG8, GL_RG, GL_UNSIGNED_BYTE), GL_RED, GL_RED, GL_RED, GL_GREEN);
		case D3DFMT_L16: return Swizzled(Make(GL_R16, GL_RED, GL_UNSIGNED_SHORT), GL_RED, GL_RED, GL_RED, GL_ONE);
		case D3DFMT_V8U8: return Swizzled(Make(GL_RG8_SNORM, GL_RG, GL_BYTE), GL_RED, GL_GREEN, GL_ONE, GL_ONE);
		case D3DFMT_V16U16: return Swizzled(Make(GL_RG16_SNORM, GL_RG, GL_SHORT), GL_RED, GL_GREEN, GL_ONE, GL_ONE);
		case D3DFMT_Q8W8V8U8: return Make(GL_RGBA8_SNORM, GL_RGBA, GL_BYTE);
		case D3DFMT_G16R16: return Swizzled(Make(GL_RG16, GL_RG, GL_UNSIGNED_SHORT), GL_RED, GL_GREEN, GL_ONE, GL_ONE);
		case D3DFMT_A16B16G16R16: return Make(GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT);
		// Direct3D 9 reads the missing channels of such formats as 1, where OpenGL would give 0
		// for green and blue.
		case D3DFMT_R16F: return Swizzled(Make(GL_R16F, GL_RED, GL_HALF_FLOAT), GL_RED, GL_ONE, GL_ONE, GL_ONE);
		case D3DFMT_G16R16F: return Swizzled(Make(GL_RG16F, GL_RG, GL_HALF_FLOAT), GL_RED, GL_GREEN, GL_ONE, GL_ONE);
		case D3DFMT_A16B16G16R16F: return Make(GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT);
		case D3DFMT_R32F: return Swizzled(Make(GL_R32F, GL_RED, GL_FLOAT), GL_RED, GL_ONE, GL_ONE, GL_ONE);
		case D3DFMT_G32R32F: return Swizzled(Make(GL_RG32F, GL_RG, GL_FLOAT), GL_RED, GL_GREEN, GL_ONE, GL_ONE);
		case D3DFMT_A32B32G32R32F: return Make(GL_RGBA32F, GL_RGBA, GL_FLOAT);
		case D3DFMT_DXT1: return Compressed(CompressedDxt1);
		// DXT2 has the same block layout as DXT3, and DXT4 the same as DXT5; they differ only in
		// colour being premultiplied by alpha, which does not affect decoding.
		case D3DFMT_DXT2: case D3DFMT_DXT3: return Compressed(CompressedDxt3);
		case D3DFMT_DXT4: case D3DFMT_DXT5: return Compressed(CompressedDxt5);
		case D3DFMT_D16: case D3DFMT_D16_LOCKABLE: case D3DFMT_DF16:
			return DepthFormat(GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, false);
		// All five share one 24-bit depth and 8-bit stencil format, so Stencil is true for D24X8
		// as well.
		case D3DFMT_D24S8: case D3DFMT_D24X8: case D3DFMT_D24X4S4: case D3DFMT_D24FS8: case D3DFMT_D15S1:
			return DepthFormat(GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, true);
		case D3DFMT_D32: return DepthFormat(GL_DEPTH_COMPONENT32, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, false);
		case D3DFMT_D32F_LOCKABLE: return DepthFormat(GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT, false);
		// Skips Make, so Known keeps the initial value that GLFormat gives it.
		default: return GLFormat{};
		}
	}
}
