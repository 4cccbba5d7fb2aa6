// The few programs the layer itself draws with: flat colour, textured,
// vertex colour and cube-map look-up. Vertex programs transform the position
// by the rows in c8-c11; pixel programs modulate by c0 where they can.
#pragma once

#include <cstdint>
#include <vector>

namespace d3d9
{
	enum ProgramRole : uint32_t
	{
		RoleFlatColour = 1,
		RoleTextured = 2,
		RoleVertexColour = 3,
		RoleCubeLookup = 4,
	};

	std::vector<uint32_t> BuiltinVertexProgram(ProgramRole Role);
	std::vector<uint32_t> BuiltinPixelProgram(ProgramRole Role);
}
