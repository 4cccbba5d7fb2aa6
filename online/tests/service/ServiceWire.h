// The local test service's own reading and writing of the service protocol:
// message frames and the tagged body form, written apart from the client's
// code so that a mistake made the same way on both sides still shows. Only
// the algorithm modules (scrambler, Blowfish, RSA), pinned by their
// known-answer tests, are shared.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace TestService
{
using Bytes = std::vector<uint8_t>;

// One body item: a text, a byte block, a number or a nested list.
struct Item
{
	enum EKind { Text, Block, Number, List };
	EKind Kind = Text;
	std::string Str;
	Bytes Bin;
	int32_t Value = 0;
	std::vector<Item> Items;

	static Item T(const std::string& S);
	static Item B(const Bytes& B);
	static Item Byte(uint8_t V);
	static Item LE32(uint32_t V);
	// A number as the lobby bodies carry it: decimal text.
	static Item N(int64_t V);
	static Item L(std::vector<Item> Items);

	bool IsText() const { return Kind == Text; }
	bool IsList() const { return Kind == List; }
	bool IsBlock() const { return Kind == Block; }
	uint32_t AsLE32() const;
	int32_t AsDecimal() const;
};

using Body = std::vector<Item>;

// The text or list at an index, or the empty text and null when it is none.
inline std::string TextAt(const Body& B, size_t I) { return I < B.size() && B[I].IsText() ? B[I].Str : std::string(); }
inline const Item* ListAt(const Body& B, size_t I) { return I < B.size() && B[I].IsList() ? &B[I] : nullptr; }

Bytes EncodeBody(const Body& Items);
// False for a malformed body.
bool DecodeBody(const uint8_t* Data, size_t Length, Body& Out);

// A parsed frame.
struct Frame
{
	uint8_t Class = 0;
	uint8_t Flags = 0;
	uint8_t Type = 0;
	uint8_t Source = 0;
	uint8_t Destination = 0;
	Body Items;
};

// Scrambler and session cipher of one connection of the service.
class Ciphers
{
public:
	Ciphers();
	~Ciphers();
	Ciphers(const Ciphers&) = delete;
	Ciphers& operator=(const Ciphers&) = delete;

	void SetSessionKey(const uint8_t* Key, uint32_t Length);
	bool HasSessionKey() const { return Keyed; }
	bool Scramble(const Bytes& In, Bytes& Out, bool Encipher);
	bool Session(const Bytes& In, Bytes& Out, bool Encipher);

private:
	void* Scrambler;
	void* Fish;
	bool Keyed = false;
};

// A whole frame for the wire: class 0 scrambled, class 2 under the session key.
Bytes WriteFrame(Ciphers& C, uint8_t Class, uint8_t Type, uint8_t Source, uint8_t Destination, const Body& Items);
// Takes one complete frame off the front of the buffer. Returns 1 for a
// frame, 0 when more bytes are needed, -1 for a broken stream.
int ReadFrame(Ciphers& C, Bytes& Buffer, Frame& Out);
} // namespace TestService
