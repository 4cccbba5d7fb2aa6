/*
 * Packs shader text into a Direct3D 9 style token stream and reads it back. The text rides in a
 * comment block: a header token with the block's length, then magic, role, byte count and the
 * text. ReadShaderBlob checks a stream of known length, while ReadShaderBlobUnbounded first finds
 * the end token from the block headers and then hands the measured span to it.
 */
#include "platform/d3d9/ShaderBlob.h"
#include "ReaderError.h"

#include "ShaderBlobReader.h"

#include <cstring>

namespace d3d9
{
	namespace
	{
		constexpr uint32_t CommentOpcode = 0xFFFE;
		constexpr uint32_t MaxCommentWords = 0x7FFF;

	}

	std::vector<uint32_t> MakeShaderBlob(bool Vertex, uint32_t Role, const std::string& Glsl)
	{
		std::vector<uint32_t> Tokens;
		Tokens.push_back((Vertex ? 0xFFFE0000u : 0xFFFF0000u) | 0x0300u);
		size_t TextWords = (Glsl.size() + 3) / 4;
		// Magic, role and byte count precede the text. A 5-byte text fills 2 words, so the block
		// length is 5 and the stream has 8 tokens with version, header and end.
		uint32_t Words = uint32_t(3 + TextWords);
		Tokens.push_back(CommentOpcode | (Words << 16));
		Tokens.push_back(ShaderBodyMagic);
		Tokens.push_back(Role);
		Tokens.push_back(uint32_t(Glsl.size()));
		size_t Start = Tokens.size();
		Tokens.resize(Start + TextWords, 0);
		if (!Glsl.empty())
			std::memcpy(&Tokens[Start], Glsl.data(), Glsl.size());
		Tokens.push_back(ShaderEndToken);
		return Tokens;
	}

	bool ReadShaderBlob(const uint32_t* Tokens, size_t Count, ShaderBlobInfo& Out, std::string* Error)
	{
		Out = ShaderBlobInfo{};
		if (!Tokens || Count < 2)
			return ReaderFail(Error, "program too short");
		// A longer stream is cut, not refused: it still reads if its end token comes within the
		// limit.
		if (Count > ShaderMaxTokens)
			Count = ShaderMaxTokens;
		uint32_t Version = Tokens[0];
		uint32_t Kind = Version >> 16;
		if (Kind != 0xFFFE && Kind != 0xFFFF)
			return ReaderFail(Error, "not a program version token");
		Out.Vertex = Kind == 0xFFFE;
		Out.Version = Version;
		bool HaveBody = false;
		size_t At = 1;
		while (At < Count)
		{
			uint32_t Token = Tokens[At++];
			if (Token == ShaderEndToken)
			{
				if (!HaveBody)
					return ReaderFail(Error, "program has no body");
				return true;
			}
			if ((Token & 0xFFFF) != CommentOpcode)
				return ReaderFail(Error, "unknown instruction token");
			uint32_t Words = (Token >> 16) & MaxCommentWords;
			// At is at most Count here, so the subtraction cannot wrap.
			if (Words > Count - At)
				return ReaderFail(Error, "comment block runs past the program");
			if (Words >= 3 && Tokens[At] == ShaderBodyMagic)
			{
				uint32_t Role = Tokens[At + 1];
				uint32_t Bytes = Tokens[At + 2];
				if (Bytes > (Words - 3) * 4u)
					return ReaderFail(Error, "body longer than its block");
				// The first body sets the role; later bodies add their text only.
				if (!HaveBody)
					Out.Role = Role;
				size_t Old = Out.Source.size();
				Out.Source.resize(Old + Bytes);
				if (Bytes)
					std::memcpy(&Out.Source[Old], &Tokens[At + 3], Bytes);
				if (Out.Source.find('\0', Old) != std::string::npos)
					return ReaderFail(Error, "body holds a zero byte");
				HaveBody = true;
			}
			At += Words;
		}
		return ReaderFail(Error, "program has no end token");
	}

	bool ReadShaderBlobUnbounded(const uint32_t* Tokens, bool Vertex, ProgramText& Out)
	{
		// Find the stream's length from its own block headers first.
		size_t At = 1;
		uint32_t Kind = Tokens[0] >> 16;
		if (Kind != (Vertex ? 0xFFFEu : 0xFFFFu))
			return false;
		while (At < ShaderMaxTokens)
		{
			uint32_t Token = Tokens[At];
			if (Token == ShaderEndToken)
				break;
			if ((Token & 0xFFFF) != CommentOpcode)
				return false;
			At += 1 + ((Token >> 16) & MaxCommentWords);
		}
		if (At >= ShaderMaxTokens)
			return false;
		ShaderBlobInfo Info;
		// At is the end token's index, so At + 1 counts it in.
		if (!ReadShaderBlob(Tokens, At + 1, Info, nullptr) || Info.Vertex != Vertex)
			return false;
		Out.Version = Info.Version;
		Out.Role = Info.Role;
		Out.Source = std::move(Info.Source);
		Out.Tokens.assign(Tokens, Tokens + At + 1);
		return true;
	}
}
