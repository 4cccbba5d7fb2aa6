// The token stream of a physics scene file. One file format, two encodings
// chosen by the first byte: "A" for text (words between whitespace), "B" for
// binary (little-endian values, keywords as their 32-bit ids). The importer
// asks for keywords and values and never sees bytes. Nothing read here stops
// an import: a missing value reads as -1, a wrong keyword is reported and
// passed over, and the end of the source makes every further test fail. The
// stream never looks further ahead than a few hundred bytes, whatever the
// file claims.
#pragma once

#include "platform/physicskit/KitMath.h"
#include "platform/physicskit/KitStream.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class SceneImportReport;

// The id of a keyword: the ELF string hash of its bytes, each sign-extended,
// modulo 0x7FFFFFFF.
uint32_t SceneKeywordId(const char* Text, size_t Length);
uint32_t SceneKeywordId(const char* Text);

// A keyword as read or as expected. Tokens are equal when their ids are.
struct SceneToken
{
	std::string Text;
	bool bHasText = false;
	uint32_t Id = 0;
	bool bMarked = false;

	// An expected keyword; marked asks the binary recovery search for the marker form.
	static SceneToken Keyword(const char* Text, bool bMarked = false);
	bool operator==(const SceneToken& O) const { return Id == O.Id; }
	bool operator!=(const SceneToken& O) const { return Id != O.Id; }
};

// The 32-bit value a binary writer puts before a keyword that recovery looks for.
constexpr uint32_t SceneKeywordMarker = 0x12ABCDEFu;
// The longest name a scene object keeps.
constexpr size_t SceneMaxName = 199;
// The longest binary string.
constexpr size_t SceneMaxString = 65535;

// A whole scene file held in memory as a kit byte source.
class SceneMemorySource : public KitStreamReader
{
public:
	explicit SceneMemorySource(std::vector<uint8_t> InBytes) : Bytes(std::move(InBytes)) {}
	SceneMemorySource(const uint8_t* Data, size_t Size) : Bytes(Data, Data + Size) {}
	size_t Read(void* Data, size_t Size) override;
	bool IsOk() const override { return true; }

private:
	std::vector<uint8_t> Bytes;
	size_t Offset = 0;
};

class SceneTokenStream
{
public:
	static constexpr int32_t DefaultVersion = 2000;

	// Reads the first byte; an unknown one is reported and leaves the text encoding.
	// The source stays the caller's.
	explicit SceneTokenStream(KitStreamReader& InSource);

	bool IsBinary() const { return bBinary; }
	int32_t GetVersion() const { return Version; }
	void SetVersion(int32_t InVersion) { Version = InVersion; }
	// Nothing left to read.
	bool AtEnd();

	SceneToken ReadToken();
	std::string ReadString();
	// A string for a name field: longer ones are cut to SceneMaxName, with a line in the report.
	std::string ReadName(SceneImportReport& Report);
	int32_t ReadInt();
	float ReadFloat();
	bool ReadBool();
	KitVector ReadVector();
	// Angle in radians, then the axis as written; the identity for a tiny angle or axis.
	KitQuaternion ReadRotation();

	// False, with an error to the kit's message output, when the next keyword is another.
	// The keyword read stays consumed either way.
	bool Expect(const SceneToken& Keyword);
	// Consumes up to and including the keyword; the tokens (text) or bytes (binary)
	// passed over, or -1 when the source ends first.
	int32_t SkipTo(const SceneToken& Keyword);

private:
	bool Fill(size_t Count);
	int Peek(size_t Ahead);
	void Take(size_t Count) { Position += Count; }
	void SkipWhitespace();
	// The next text word, whole but kept to at most MaxKept bytes.
	std::string ReadWord(size_t MaxKept);
	bool ReadBytes(void* Out, size_t Count);

	KitStreamReader& Source;
	std::vector<uint8_t> Buffer;
	size_t Position = 0;
	bool bSourceEnded = false;
	bool bBinary = false;
	int32_t Version = DefaultVersion;
};

// A hard error of the import: the text and a line feed to the kit's message output.
void SceneError(const std::string& Text);

// Gives up on a block: reports why and skips to its closing keyword. False when
// the keyword never came.
bool SceneRecover(SceneTokenStream& Stream, SceneImportReport& Report, const std::string& Message,
	const char* Keyword, bool bMarked);
