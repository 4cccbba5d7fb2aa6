/*
 * Turns lists of tagged items into bytes and back, and wraps them in enciphered frames with a
 * six-byte header. WriteFrame encodes the body, enciphers it and puts the header in front;
 * ReadFrame undoes these steps on a connection's receive buffer. The frame class picks the cipher
 * both ways, so both ends must agree on it and, for class 2, on a session key set beforehand.
 * Lengths in the framing are big-endian, while LE32 items are little-endian inside their block.
 */
#include "ServiceWire.h"

#include "online/KVCrypto.h"

#include <cstring>
#include <iterator>

namespace TestService
{
Item Item::T(const std::string& S)
{
	Item I;
	I.Kind = Text;
	I.Str = S;
	return I;
}

Item Item::B(const Bytes& Data)
{
	Item I;
	I.Kind = Block;
	I.Bin = Data;
	return I;
}

Item Item::Byte(uint8_t V) { return B(Bytes{V}); }

Item Item::LE32(uint32_t V)
{
	return B(Bytes{uint8_t(V), uint8_t(V >> 8), uint8_t(V >> 16), uint8_t(V >> 24)});
}

// The value is narrowed to 32 bits and printed signed, so 4294967295 becomes the text "-1".
Item Item::N(int64_t V) { return T(std::to_string(static_cast<int32_t>(V))); }

Item Item::L(std::vector<Item> Children)
{
	Item I;
	I.Kind = List;
	I.Items = std::move(Children);
	return I;
}

// A block that isn't exactly four bytes reads as 0, which callers can't tell from a stored zero.
uint32_t Item::AsLE32() const
{
	if (Kind != Block || Bin.size() != 4)
		return 0;
	return uint32_t(Bin[0]) | uint32_t(Bin[1]) << 8 | uint32_t(Bin[2]) << 16 | uint32_t(Bin[3]) << 24;
}

int32_t Item::AsDecimal() const { return Kind == Text ? static_cast<int32_t>(std::strtol(Str.c_str(), nullptr, 10)) : 0; }

namespace
{
void Put32BE(Bytes& Out, uint32_t V)
{
	Out.push_back(uint8_t(V >> 24));
	Out.push_back(uint8_t(V >> 16));
	Out.push_back(uint8_t(V >> 8));
	Out.push_back(uint8_t(V));
}

// A text ends at its zero byte and carries no length, so a text holding a zero would be cut there
// on reading. A block carries its size and may hold any bytes.
void EncodeItems(const std::vector<Item>& Items, Bytes& Out)
{
	for (const Item& I : Items)
		switch (I.Kind)
		{
		case Item::Text:
			Out.push_back('s');
			Out.insert(Out.end(), I.Str.begin(), I.Str.end());
			Out.push_back(0);
			break;
		case Item::Block:
			Out.push_back('b');
			Put32BE(Out, static_cast<uint32_t>(I.Bin.size()));
			Out.insert(Out.end(), I.Bin.begin(), I.Bin.end());
			break;
		case Item::Number:
			Out.push_back('L');
			Put32BE(Out, static_cast<uint32_t>(I.Value));
			break;
		case Item::List:
			Out.push_back('[');
			EncodeItems(I.Items, Out);
			Out.push_back(']');
			break;
		}
}

// At is shared by all nesting levels, so a parent goes on where its child list stopped. Depth
// bounds the recursion on hostile or broken input.
bool DecodeItems(const uint8_t* Data, size_t Length, size_t& At, std::vector<Item>& Out, int Depth)
{
	if (Depth > 40)
		return false;
	while (At < Length)
	{
		const uint8_t Tag = Data[At++];
		Item I;
		if (Tag == 's')
		{
			const void* Zero = std::memchr(Data + At, 0, Length - At);
			if (!Zero)
				return false;
			const size_t End = static_cast<const uint8_t*>(Zero) - Data;
			I.Kind = Item::Text;
			I.Str.assign(reinterpret_cast<const char*>(Data + At), End - At);
			At = End + 1;
		}
		else if (Tag == 'b' || Tag == 'L')
		{
			// At never passes Length, so comparing what is left can't wrap, as adding a large V to
			// At might.
			if (Length - At < 4)
				return false;
			const uint32_t V = uint32_t(Data[At]) << 24 | uint32_t(Data[At + 1]) << 16 | uint32_t(Data[At + 2]) << 8 |
			                   uint32_t(Data[At + 3]);
			At += 4;
			if (Tag == 'L')
			{
				I.Kind = Item::Number;
				I.Value = static_cast<int32_t>(V);
			}
			else
			{
				if (Length - At < V)
					return false;
				I.Kind = Item::Block;
				I.Bin.assign(Data + At, Data + At + V);
				At += V;
			}
		}
		else if (Tag == '[')
		{
			I.Kind = Item::List;
			// The nested call consumes the closing bracket. At depth 0 a bracket closes nothing
			// and makes the body malformed.
			if (!DecodeItems(Data, Length, At, I.Items, Depth + 1))
				return false;
		}
		else if (Tag == ']' && Depth > 0)
			return true;
		else
			return false;
		Out.push_back(std::move(I));
	}
	return true;
}
} // namespace

Bytes EncodeBody(const Body& Items)
{
	Bytes Out;
	EncodeItems(Items, Out);
	return Out;
}

bool DecodeBody(const uint8_t* Data, size_t Length, Body& Out)
{
	Out.clear();
	size_t At = 0;
	return DecodeItems(Data, Length, At, Out, 0);
}

Ciphers::Ciphers()
	: Scrambler(KVCrypto_CipherCreate(KVCRYPTO_CIPHER_KVXOR, nullptr, 0)),
	  Fish(KVCrypto_CipherCreate(KVCRYPTO_CIPHER_BLOWFISH, reinterpret_cast<const uint8_t*>("unkeyed-unkeyed!"), 16))
{
}

Ciphers::~Ciphers()
{
	KVCrypto_CipherRelease(Fish);
	KVCrypto_CipherRelease(Scrambler);
}

// A null or refused key clears Keyed, so Session then fails even if an earlier key had worked.
void Ciphers::SetSessionKey(const uint8_t* Key, uint32_t Length)
{
	Keyed = Key && KVCrypto_CipherSetKey(Fish, Key, Length);
}

namespace
{
bool Run(void* Module, const Bytes& In, Bytes& Out, bool Encipher)
{
	uint32_t Length = 0;
	auto Call = [&](uint8_t* Target) {
		return Encipher ? KVCrypto_Encrypt(Module, In.data(), static_cast<uint32_t>(In.size()), Target, &Length)
		                : KVCrypto_Decrypt(Module, In.data(), static_cast<uint32_t>(In.size()), Target, &Length);
	};
	// The first call, without a target, only asks for the output size; the second fills the buffer
	// and may shorten Length.
	Call(nullptr);
	Out.assign(Length, 0);
	if (Length == 0)
		return !In.empty() ? false : true;
	if (!Call(Out.data()))
		return false;
	Out.resize(Length);
	return true;
}
} // namespace

bool Ciphers::Scramble(const Bytes& In, Bytes& Out, bool Encipher) { return Run(Scrambler, In, Out, Encipher); }

bool Ciphers::Session(const Bytes& In, Bytes& Out, bool Encipher)
{
	return Keyed && Run(Fish, In, Out, Encipher);
}

Bytes WriteFrame(Ciphers& C, uint8_t Class, uint8_t Type, uint8_t Source, uint8_t Destination, const Body& Items)
{
	const Bytes Plain = EncodeBody(Items);
	Bytes Payload;
	if (!Plain.empty())
		(Class == 2 ? C.Session(Plain, Payload, true) : C.Scramble(Plain, Payload, true));
	// The total counts the header too: a 10-byte payload gives 16, sent as 00 00 10. An empty body
	// skips the cipher and makes a bare six-byte frame.
	const uint32_t Total = static_cast<uint32_t>(Payload.size() + 6);
	const uint8_t Header[] = {uint8_t(Total >> 16), uint8_t(Total >> 8), uint8_t(Total), uint8_t(Class << 6), Type,
	                          uint8_t((Source & 15) << 4 | (Destination & 15))};
	Payload.insert(Payload.begin(), std::begin(Header), std::end(Header));
	return Payload;
}

int ReadFrame(Ciphers& C, Bytes& Buffer, Frame& Out)
{
	if (Buffer.size() < 6)
		return 0;
	const uint32_t Total = uint32_t(Buffer[0]) << 16 | uint32_t(Buffer[1]) << 8 | Buffer[2];
	// Checked before waiting for more bytes, so an absurd length ends the stream instead of
	// stalling it.
	if (Total < 6 || Total > 3000000)
		return -1;
	if (Buffer.size() < Total)
		return 0;
	Out = Frame{};
	Out.Class = Buffer[3] >> 6;
	Out.Flags = Buffer[3] & 0x3F;
	Out.Type = Buffer[4];
	Out.Source = Buffer[5] >> 4;
	Out.Destination = Buffer[5] & 15;
	const Bytes Payload(Buffer.begin() + 6, Buffer.begin() + Total);
	// The frame leaves the buffer before it is deciphered, so it is gone even when the body proves
	// bad. Returning 0 above leaves the buffer untouched for the next try.
	Buffer.erase(Buffer.begin(), Buffer.begin() + Total);
	if (Out.Class == 1)
		return 1; // game messages carry no body
	if (Payload.empty())
		return 1;
	Bytes Plain;
	const bool Deciphered = Out.Class == 2 ? C.Session(Payload, Plain, false) : C.Scramble(Payload, Plain, false);
	if (!Deciphered || !DecodeBody(Plain.data(), Plain.size(), Out.Items))
		return -1;
	return 1;
}
} // namespace TestService
