// Writes small scene files for the tests, in either encoding: text puts every
// value as a word, binary as little-endian values with keywords as their ids.
#pragma once

#include "physics/Scene/SceneTokenStream.h"

#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

class SceneFileWriter
{
public:
	explicit SceneFileWriter(bool bInBinary) : bBinary(bInBinary) { Bytes.push_back(bBinary ? 'B' : 'A'); }

	// Marked keywords carry the marker in binary; text has no such thing.
	SceneFileWriter& Key(const char* Keyword, bool bMarked = false)
	{
		if (!bBinary) return Word(Keyword);
		if (bMarked) U32(SceneKeywordMarker);
		return U32(SceneKeywordId(Keyword));
	}
	SceneFileWriter& Int(int V)
	{
		if (!bBinary) return Word(std::to_string(V));
		return U32(static_cast<uint32_t>(V));
	}
	SceneFileWriter& Float(float V)
	{
		if (!bBinary)
		{
			char Text[64];
			std::snprintf(Text, sizeof(Text), "%.9g", static_cast<double>(V));
			return Word(Text);
		}
		uint32_t U;
		std::memcpy(&U, &V, 4);
		return U32(U);
	}
	SceneFileWriter& Vec(float X, float Y, float Z) { return Float(X).Float(Y).Float(Z); }
	SceneFileWriter& Bool(bool V)
	{
		if (!bBinary) return Word(V ? "TRUE" : "FALSE");
		Bytes.push_back(V ? 1 : 0);
		return *this;
	}
	// Blanks in a text name travel as 0x80.
	SceneFileWriter& Str(const std::string& V)
	{
		if (!bBinary)
		{
			std::string Coded = V;
			for (char& C : Coded)
				if (C == ' ') C = static_cast<char>(0x80);
			return Word(Coded);
		}
		Bytes.insert(Bytes.end(), V.begin(), V.end());
		Bytes.push_back(0);
		return *this;
	}
	SceneFileWriter& Raw(const std::string& V)
	{
		Bytes.insert(Bytes.end(), V.begin(), V.end());
		return *this;
	}
	SceneFileWriter& U32(uint32_t V)
	{
		for (int i = 0; i < 4; ++i) Bytes.push_back(static_cast<uint8_t>(V >> (8 * i)));
		return *this;
	}
	const std::vector<uint8_t>& Get() const { return Bytes; }

private:
	SceneFileWriter& Word(const std::string& V)
	{
		Bytes.push_back(' ');
		Bytes.insert(Bytes.end(), V.begin(), V.end());
		return *this;
	}
	bool bBinary;
	std::vector<uint8_t> Bytes;
};

// Failures show a token's text and id.
inline void PrintTo(const SceneToken& Token, std::ostream* Out) { *Out << '"' << Token.Text << "\" #" << Token.Id; }
