/*
 * Supplies the GLSL bodies of the built-in programs, packed as shader blobs by role. Vertex and
 * pixel bodies of a role belong together: their v_ variables must agree in name and type.
 */
#include "platform/d3d9/BuiltinPrograms.h"

#include "platform/d3d9/ShaderBlob.h"

namespace d3d9
{
	namespace
	{
		// Constants 8 to 11 each yield one output component by a dot product, so for a v * M
		// matrix they must hold its columns, that is, the transposed matrix.
		const char* TransformBody =
			"vec4 gh_Transform(vec4 P) { return vec4(dot(gh_VC[8], P), dot(gh_VC[9], P), dot(gh_VC[10], P), dot(gh_VC[11], P)); }\n";
	}

	std::vector<uint32_t> BuiltinVertexProgram(ProgramRole Role)
	{
		std::string Body = TransformBody;
		switch (Role)
		{
		case RoleFlatColour:
			Body += "void gh_main() { gh_Position = gh_Transform(gh_POSITION); }\n";
			break;
		case RoleTextured:
		case RoleCubeLookup:
			Body += "out vec4 v_Tex0;\nvoid gh_main() { gh_Position = gh_Transform(gh_POSITION); v_Tex0 = gh_TEXCOORD0; }\n";
			break;
		case RoleVertexColour:
			Body += "out vec4 v_Color0;\nvoid gh_main() { gh_Position = gh_Transform(gh_POSITION); v_Color0 = gh_COLOR0; }\n";
			break;
		}
		return MakeShaderBlob(true, Role, Body);
	}

	std::vector<uint32_t> BuiltinPixelProgram(ProgramRole Role)
	{
		std::string Body;
		switch (Role)
		{
		case RoleFlatColour:
			Body = "void gh_main() { gh_Color0 = gh_PC[0]; }\n";
			break;
		case RoleTextured:
			// Constant 0 tints the texel; all ones leaves it unchanged.
			Body = "uniform sampler2D gh_S0;\nin vec4 v_Tex0;\nvoid gh_main() { gh_Color0 = texture(gh_S0, v_Tex0.xy) * gh_PC[0]; }\n";
			break;
		case RoleVertexColour:
			Body = "in vec4 v_Color0;\nvoid gh_main() { gh_Color0 = v_Color0; }\n";
			break;
		// The lookup takes three coordinates as a direction, passed through by the vertex body
		// shared with RoleTextured.
		case RoleCubeLookup:
			Body = "uniform samplerCube gh_S0;\nin vec4 v_Tex0;\nvoid gh_main() { gh_Color0 = texture(gh_S0, v_Tex0.xyz); }\n";
			break;
		}
		return MakeShaderBlob(false, Role, Body);
	}
}
