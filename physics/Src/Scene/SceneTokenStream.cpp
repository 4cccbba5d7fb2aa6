/*
 * Reads a scene file's tokens, names, numbers and vectors from a byte source, in text or binary
 * form as the first byte says. Every read goes through a sliding buffer, which Fill tops up and
 * Take moves along. Keywords are reduced to hashed ids, the only form a binary token carries.
 * Reads consume what they return, so callers must ask for fields in file order. Mismatches are
 * reported and reading goes on; SceneRecover skips ahead to a keyword when a block cannot be
 * understood.
 */
#include "physics/Scene/SceneTokenStream.h"

#include "physics/Scene/SceneImportReport.h"
#include "platform/physicskit/KitDiagnostics.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
	constexpr size_t TextTokenKept = 99;
	// How far a number is looked for; longer runs end there.
	constexpr size_t NumberLookahead = 255;
	constexpr size_t ChunkSize = 4096;

	bool IsWhitespace(int C) { return C == 0x20 || C == 0x09 || C == 0x0D || C == 0x0A; }
	bool IsDigit(int C) { return C >= '0' && C <= '9'; }

	// The run's leading decimal number; a comma or anything else ends it. Outside the
	// float range a value goes to infinity or zero the way the C library's would.
	float ParseLeadingFloat(const char* Begin, const char* End)
	{
		const char* P = Begin;
		bool bNegative = false;
		if (P < End && (*P == '+' || *P == '-'))
		{
			// The sign is taken off by hand because from_chars accepts no plus. It does accept a
			// minus, so without the second test "+-5" would be read as a number.
			bNegative = *P == '-';
			++P;
			// A second sign makes no number.
			if (P < End && (*P == '+' || *P == '-')) return 0.f;
		}
		float Value = 0.f;
		const std::from_chars_result R = std::from_chars(P, End, Value, std::chars_format::general);
		if (R.ec == std::errc::result_out_of_range)
		{
			// Too large unless the exponent is negative or no digit before the point is.
			bool bSmall = false;
			// On a range error from_chars leaves Value alone and does not say which end was
			// passed, so the text decides: "1e99" becomes infinity, "1e-99" becomes zero, and so
			// does a long "0.000...1" without an exponent.
			const char* Q = P;
			bool bLeadingNonZero = false;
			for (; Q < R.ptr && IsDigit(*Q); ++Q) bLeadingNonZero |= *Q != '0';
			const char* E = P;
			while (E < R.ptr && *E != 'e' && *E != 'E') ++E;
			if (E + 1 < R.ptr && E[1] == '-') bSmall = true;
			else if (E == R.ptr && !bLeadingNonZero) bSmall = true;
			Value = bSmall ? 0.f : std::numeric_limits<float>::infinity();
		}
		else if (R.ec != std::errc())
		{
			// A run without a number in it, such as a lone point, counts as zero.
			Value = 0.f;
		}
		return bNegative ? -Value : Value;
	}
}

uint32_t SceneKeywordId(const char* Text, size_t Length)
{
	// "AB" gives 0x41, then 0x410 + 0x42 = 0x452, so its id is 1106.
	uint32_t H = 0;
	for (size_t i = 0; i < Length; ++i)
	{
		// Bytes above 0x7F enter sign-extended, as the ids stored in binary files were made.
		H = (H << 4) + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(Text[i])));
		// The top four bits are folded into bits 4 to 7 and then cleared, so the next shift by
		// four loses nothing.
		const uint32_t G = H & 0xF0000000u;
		if (G != 0) H ^= G >> 24;
		H &= ~G;
	}
	return H % 0x7FFFFFFFu;
}

uint32_t SceneKeywordId(const char* Text) { return SceneKeywordId(Text, std::strlen(Text)); }

SceneToken SceneToken::Keyword(const char* Text, bool bMarked)
{
	SceneToken Token;
	Token.Text = Text;
	Token.bHasText = true;
	Token.Id = SceneKeywordId(Text);
	Token.bMarked = bMarked;
	return Token;
}

size_t SceneMemorySource::Read(void* Data, size_t Size)
{
	// Compared with what is left, not as Offset + Size, which could overflow. Offset never passes
	// the end, so the subtraction cannot wrap.
	const size_t Count = Size < Bytes.size() - Offset ? Size : Bytes.size() - Offset;
	if (Count > 0) std::memcpy(Data, Bytes.data() + Offset, Count);
	Offset += Count;
	return Count;
}

SceneTokenStream::SceneTokenStream(KitStreamReader& InSource) : Source(InSource)
{
	const int First = Peek(0);
	// The form byte is consumed even if it is unknown. An empty source gives -1 here and is
	// reported as an unknown type too.
	if (First >= 0) Take(1);
	if (First == 'B') bBinary = true;
	else if (First != 'A') SceneError("Unknown stream/file type (neither Ascii nor Bin?)");
}

bool SceneTokenStream::Fill(size_t Count)
{
	while (Buffer.size() - Position < Count && !bSourceEnded)
	{
		if (Position > 0)
		{
			// Dropping the consumed front keeps the buffer small but moves the rest, so pointers
			// into Buffer do not outlive a call to Fill or Peek.
			Buffer.erase(Buffer.begin(), Buffer.begin() + static_cast<std::ptrdiff_t>(Position));
			Position = 0;
		}
		const size_t Old = Buffer.size();
		Buffer.resize(Old + ChunkSize);
		const size_t Got = Source.Read(Buffer.data() + Old, ChunkSize);
		Buffer.resize(Old + Got);
		// A short read is taken as the end, so a source must fill each chunk until its last one.
		if (Got < ChunkSize) bSourceEnded = true;
	}
	return Buffer.size() - Position >= Count;
}

int SceneTokenStream::Peek(size_t Ahead)
{
	if (!Fill(Ahead + 1)) return -1;
	return Buffer[Position + Ahead];
}

bool SceneTokenStream::AtEnd() { return Peek(0) < 0; }

void SceneTokenStream::SkipWhitespace()
{
	while (IsWhitespace(Peek(0))) Take(1);
}

std::string SceneTokenStream::ReadWord(size_t MaxKept)
{
	SkipWhitespace();
	std::string Word;
	for (int C = Peek(0); C >= 0 && !IsWhitespace(C); C = Peek(0))
	{
		// The rest of a long word is consumed but not kept: of 120 characters with a limit of 99,
		// the last 21 vanish and the next read starts at the next word.
		if (Word.size() < MaxKept) Word.push_back(static_cast<char>(C));
		Take(1);
	}
	return Word;
}

bool SceneTokenStream::ReadBytes(void* Out, size_t Count)
{
	if (!Fill(Count))
	{
		// A value cut by the end of the file is not a value; what is left is dropped.
		Position = Buffer.size();
		return false;
	}
	std::memcpy(Out, Buffer.data() + Position, Count);
	Take(Count);
	return true;
}

SceneToken SceneTokenStream::ReadToken()
{
	SceneToken Token;
	if (!bBinary)
	{
		Token.Text = ReadWord(TextTokenKept);
		Token.bHasText = true;
		Token.Id = SceneKeywordId(Token.Text.data(), Token.Text.size());
		return Token;
	}
	uint8_t B[4];
	if (!ReadBytes(B, 4)) return Token;
	// Put together low byte first whatever the machine's order: 01 02 00 00 is 513.
	uint32_t V = uint32_t(B[0]) | uint32_t(B[1]) << 8 | uint32_t(B[2]) << 16 | uint32_t(B[3]) << 24;
	if (V == SceneKeywordMarker)
	{
		Token.bMarked = true;
		// A marked keyword takes eight bytes, the marker and then the id; a plain one is the id
		// alone.
		if (!ReadBytes(B, 4)) return Token;
		V = uint32_t(B[0]) | uint32_t(B[1]) << 8 | uint32_t(B[2]) << 16 | uint32_t(B[3]) << 24;
	}
	Token.Id = V;
	return Token;
}

std::string SceneTokenStream::ReadString()
{
	if (!bBinary)
	{
		// Names with blanks are written with 0x80 in their place. Beyond the binary
		// limit a word is still consumed but no longer kept.
		std::string Word = ReadWord(SceneMaxString);
		for (char& C : Word)
			if (static_cast<uint8_t>(C) == 0x80) C = ' ';
		return Word;
	}
	SkipWhitespace();
	std::string Text;
	while (Text.size() < SceneMaxString)
	{
		const int C = Peek(0);
		if (C < 0) break;
		Take(1);
		// The closing zero byte is consumed but not kept.
		if (C == 0) break;
		Text.push_back(static_cast<char>(C));
	}
	return Text;
}

std::string SceneTokenStream::ReadName(SceneImportReport& Report)
{
	std::string Name = ReadString();
	if (Name.size() > SceneMaxName)
	{
		Name.resize(SceneMaxName);
		Report.AddLine("Name cut to " + std::to_string(SceneMaxName) + " characters: " + Name);
	}
	return Name;
}

int32_t SceneTokenStream::ReadInt()
{
	if (bBinary)
	{
		uint8_t B[4];
		// Also the result in text when no number starts here, so callers cannot tell it from a
		// stored -1.
		if (!ReadBytes(B, 4)) return -1;
		return static_cast<int32_t>(uint32_t(B[0]) | uint32_t(B[1]) << 8 | uint32_t(B[2]) << 16 | uint32_t(B[3]) << 24);
	}
	SkipWhitespace();
	size_t Run = 0;
	for (; Run < NumberLookahead; ++Run)
	{
		const int C = Peek(Run);
		// A sign counts only in first place. "12abc" yields 12 and leaves "abc" for the next read.
		if (IsDigit(C) || (Run == 0 && (C == '+' || C == '-'))) continue;
		break;
	}
	if (Run == 0) return -1;
	const bool bNegative = Buffer[Position] == '-';
	// Digits beyond 64 bits wrap rather than overflow.
	uint64_t Value = 0;
	for (size_t i = 0; i < Run; ++i)
	{
		const int C = Buffer[Position + i];
		if (IsDigit(C)) Value = Value * 10u + uint64_t(C - '0');
	}
	Take(Run);
	// Negation in unsigned arithmetic, then a cut to 32 bits: "-5" comes out as -5, and
	// "4294967295" as -1, which keeps all the bits of an unsigned mask.
	if (bNegative) Value = 0u - Value;
	return static_cast<int32_t>(static_cast<uint32_t>(Value));
}

float SceneTokenStream::ReadFloat()
{
	if (bBinary)
	{
		uint8_t B[4];
		if (!ReadBytes(B, 4)) return -1.f;
		float V;
		std::memcpy(&V, B, 4);
		return V;
	}
	SkipWhitespace();
	auto StartsRun = [](int C) { return IsDigit(C) || C == '+' || C == '-' || C == '.' || C == ','; };
	size_t Run = 0;
	for (; Run < NumberLookahead; ++Run)
	{
		const int C = Peek(Run);
		if (StartsRun(C) || (Run > 0 && (C == 'E' || C == 'e'))) continue;
		break;
	}
	if (Run == 0) return -1.f;
	// Taken only after the last Peek, which may have moved the buffer.
	const char* Begin = reinterpret_cast<const char*>(Buffer.data() + Position);
	const char* End = static_cast<const char*>(std::memchr(Begin, ',', Run));
	const float Value = ParseLeadingFloat(Begin, End ? End : Begin + Run);
	// The whole run goes, even past a comma: "1,5" gives 1 and the ",5" is consumed with it.
	Take(Run);
	return Value;
}

bool SceneTokenStream::ReadBool()
{
	if (bBinary)
	{
		uint8_t B = 0;
		// A missing byte reads as false; in text, so does every word but an exact TRUE.
		return ReadBytes(&B, 1) && B != 0;
	}
	return ReadWord(TextTokenKept) == "TRUE";
}

KitVector SceneTokenStream::ReadVector()
{
	KitVector V;
	// Separate statements fix the order of the reads, which function arguments would not.
	V.X = ReadFloat();
	V.Y = ReadFloat();
	V.Z = ReadFloat();
	return V;
}

KitQuaternion SceneTokenStream::ReadRotation()
{
	const float Angle = ReadFloat();
	const KitVector Axis = ReadVector();
	KitQuaternion Q;
	// Not-a-number fails both tests below and would poison every body it reached.
	if (!(std::fabs(Angle) >= 0.00001f) || !(std::sqrt(Axis.Dot(Axis)) >= 0.01f)) return Q;
	// The angle is in radians. A half turn about (0,0,1) has S near 1 and a cosine near 0, so Q is
	// about (0,0,1,0).
	const float S = std::sin(Angle * 0.5f);
	Q.X = Axis.X * S;
	Q.Y = Axis.Y * S;
	Q.Z = Axis.Z * S;
	Q.W = std::cos(Angle * 0.5f);
	return Q;
}

bool SceneTokenStream::Expect(const SceneToken& Keyword)
{
	// The token is consumed even when it is the wrong one.
	const SceneToken Found = ReadToken();
	if (Found == Keyword) return true;
	if (Found.bHasText && Keyword.bHasText)
		SceneError("UNEXPECTED TOKEN. Token \"" + Keyword.Text + "\" was expected, but \"" + Found.Text + "\" was found");
	else
		SceneError("UNEXPECTED TOKEN");
	return false;
}

int32_t SceneTokenStream::SkipTo(const SceneToken& Keyword)
{
	if (!bBinary)
	{
		int32_t Count = 0;
		while (!AtEnd())
		{
			// The count is of tokens before the keyword, which is itself consumed.
			if (ReadToken() == Keyword) return Count;
			if (Count < std::numeric_limits<int32_t>::max()) ++Count;
		}
		return -1;
	}
	uint8_t Pattern[8];
	size_t Length = 0;
	// Lays out the bytes as ReadToken reads them, low byte first.
	auto Put = [&](uint32_t V) { for (int i = 0; i < 4; ++i) Pattern[Length++] = uint8_t(V >> (8 * i)); };
	if (Keyword.bMarked) Put(SceneKeywordMarker);
	Put(Keyword.Id);
	size_t Matched = 0;
	int64_t Skipped = 0;
	for (int C = Peek(0); C >= 0; C = Peek(0))
	{
		Take(1);
		// Compared at every byte offset, since values of one byte and strings leave keywords
		// unaligned.
		if (C == Pattern[Matched])
		{
			if (++Matched == Length) return static_cast<int32_t>(Skipped < INT32_MAX ? Skipped : INT32_MAX);
			continue;
		}
		// The mismatching byte is not tried again as the start of the pattern.
		Skipped += int64_t(Matched) + 1;
		Matched = 0;
	}
	return -1;
}

void SceneError(const std::string& Text)
{
	// The kit's output ends every message with its own line feed.
	KitMessage(Text.c_str());
}

bool SceneRecover(SceneTokenStream& Stream, SceneImportReport& Report, const std::string& Message,
	const char* Keyword, bool bMarked)
{
	Report.AddLine(Message);
	// On success the stream stands just past the keyword; on failure it has been read to its end.
	const int32_t Jumped = Stream.SkipTo(SceneToken::Keyword(Keyword, bMarked));
	if (Jumped >= 0)
	{
		Report.AddLine(std::to_string(Jumped) + " lines/bytes jumped");
		return true;
	}
	const std::string Lost = std::string("Couldn't recover from error: ") + Keyword + " was not found";
	Report.AddLine(Lost);
	SceneError(Lost);
	return false;
}
