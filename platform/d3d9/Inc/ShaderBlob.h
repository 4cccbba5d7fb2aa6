// The layer's own program format. A program is a token stream shaped like a
// compiled shader: a version token (vertex 0xFFFExxxx, pixel 0xFFFFxxxx),
// comment blocks that carry a role number and a GLSL body, and the end token.
// Several blocks in one stream are bodies to be joined in order, so programs
// can be assembled from fragments.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace d3d9
{
	// "GHSL" in the first word of a comment block marks a GLSL body.
	constexpr uint32_t ShaderBodyMagic = 0x4C534847u;
	constexpr uint32_t ShaderEndToken = 0x0000FFFFu;
	// Longest stream a program may have, in tokens.
	constexpr size_t ShaderMaxTokens = 1u << 20;

	struct ShaderBlobInfo
	{
		bool Vertex = false;
		uint32_t Version = 0;
		uint32_t Role = 0;
		std::string Source;
	};

	std::vector<uint32_t> MakeShaderBlob(bool Vertex, uint32_t Role, const std::string& Glsl);

	// Reads at most Count tokens; false with a reason for anything malformed.
	bool ReadShaderBlob(const uint32_t* Tokens, size_t Count, ShaderBlobInfo& Out, std::string* Error);
}
