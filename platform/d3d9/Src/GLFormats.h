// How each surface format is stored, uploaded and read back in OpenGL.
#pragma once

#include "platform/d3d9/D3D9Enums.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

namespace d3d9
{
	struct GLFormat
	{
		bool Known = false;
		GLint Internal = 0;
		GLenum Format = 0;
		GLenum Type = 0;
		bool Compressed = false;
		bool Depth = false;
		bool Stencil = false;
		// X formats read their missing alpha as one.
		bool OpaqueAlpha = false;
		GLint Swizzle[4] = { GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA };
	};

	GLFormat GLFormatOf(D3DFORMAT Format);
}
