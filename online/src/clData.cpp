#include "online/clData.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

void KVAppendIndent(ExtAlloc::string& Out, int Indent)
{
	if (Indent > 0)
		Out.append(static_cast<size_t>(Indent), ' ');
}

void KVAppendFormat(ExtAlloc::string& Out, const char* Format, ...)
{
	char Buffer[256];
	va_list Args;
	va_start(Args, Format);
	int Length = std::vsnprintf(Buffer, sizeof(Buffer), Format, Args);
	va_end(Args);
	if (Length > 0)
		Out.append(Buffer, static_cast<size_t>(Length) < sizeof(Buffer) ? static_cast<size_t>(Length) : sizeof(Buffer) - 1);
}

// Strings ------------------------------------------------------------------

static void DumpText(ExtAlloc::string& Out, int Indent, const char* Label, const char* Text, size_t Length)
{
	KVAppendIndent(Out, Indent);
	Out += Label;
	Out.append(Text, Length);
	Out += "}\n";
}

static void AppendQuoted(ExtAlloc::string& Out, const char* Text, size_t Length)
{
	Out += '"';
	Out.append(Text, Length);
	Out += "\" ";
}

void clDataStr::Dump(ExtAlloc::string& Out, int Indent) const { DumpText(Out, Indent, "String->{", data(), size()); }
void clDataStr::AppendText(ExtAlloc::string& Out) const { AppendQuoted(Out, data(), size()); }
void clDataStr::Print() const { std::printf("\"%s\" ", c_str()); }

void clDataStrRef::Dump(ExtAlloc::string& Out, int Indent) const
{
	DumpText(Out, Indent, "StringRef->{", Text, std::strlen(Text));
}
void clDataStrRef::AppendText(ExtAlloc::string& Out) const { AppendQuoted(Out, Text, std::strlen(Text)); }
void clDataStrRef::Print() const { std::printf("\"%s\" ", Text); }
uint32_t clDataStrRef::GetSize() const { return static_cast<uint32_t>(std::strlen(Text)); }

// Byte blocks --------------------------------------------------------------

bool clDataBin::GetData(void* Out, uint32_t* InOutLength) const
{
	if (!InOutLength)
		return false;
	const uint32_t Size = GetSize();
	if (!Out || *InOutLength < Size)
	{
		*InOutLength = Size;
		return false;
	}
	if (Size)
		std::memcpy(Out, data(), Size);
	*InOutLength = Size;
	return true;
}

void clDataBin::SetData(const void* Bytes, uint32_t Length)
{
	const uint8_t* Begin = static_cast<const uint8_t*>(Bytes);
	if (!Begin)
		Length = 0;
	assign(Begin, Begin + Length);
}

void clDataBin::Dump(ExtAlloc::string&, int) const {}

// Small blocks carry little-endian numbers; show them as such.
static bool SmallBlockValue(const clDataBin& Block, int32_t& Value)
{
	const uint8_t* B = Block.data();
	switch (Block.size())
	{
	case 1: Value = static_cast<int8_t>(B[0]); return true;
	case 2: Value = static_cast<int16_t>(static_cast<uint16_t>(B[0] | (B[1] << 8))); return true;
	case 4:
		Value = static_cast<int32_t>(static_cast<uint32_t>(B[0]) | (static_cast<uint32_t>(B[1]) << 8) |
		                             (static_cast<uint32_t>(B[2]) << 16) | (static_cast<uint32_t>(B[3]) << 24));
		return true;
	default: return false;
	}
}

void clDataBin::AppendText(ExtAlloc::string& Out) const
{
	int32_t Value;
	if (SmallBlockValue(*this, Value))
		KVAppendFormat(Out, " b%d ", Value);
	else
		KVAppendFormat(Out, "... %u ...", GetSize());
}

void clDataBin::Print() const
{
	int32_t Value;
	if (SmallBlockValue(*this, Value))
		std::printf(" b%d ", Value);
	else
		std::printf("... %d ...", static_cast<int>(GetSize()));
}

// Numbers ------------------------------------------------------------------

void clDataLong::SetHost(int32_t Value)
{
	Host = Value;
	const uint32_t U = static_cast<uint32_t>(Value);
	Network[0] = static_cast<uint8_t>(U >> 24);
	Network[1] = static_cast<uint8_t>(U >> 16);
	Network[2] = static_cast<uint8_t>(U >> 8);
	Network[3] = static_cast<uint8_t>(U);
}

void clDataLong::SetNetwork(const uint8_t Bytes[4])
{
	std::memcpy(Network, Bytes, 4);
	Host = static_cast<int32_t>((static_cast<uint32_t>(Bytes[0]) << 24) | (static_cast<uint32_t>(Bytes[1]) << 16) |
	                            (static_cast<uint32_t>(Bytes[2]) << 8) | static_cast<uint32_t>(Bytes[3]));
}

void clDataLong::Dump(ExtAlloc::string& Out, int Indent) const
{
	KVAppendIndent(Out, Indent);
	KVAppendFormat(Out, "Long->{%d}\n", Host);
}
void clDataLong::AppendText(ExtAlloc::string& Out) const { KVAppendFormat(Out, " L%d ", Host); }
void clDataLong::Print() const { std::printf(" L%d ", Host); }

// References ---------------------------------------------------------------

// Bounds the walk so that a cycle of references cannot hang a dump.
static const int MaxReferenceChain = 64;

const clData* clDataRef::Resolve() const
{
	const clData* Item = Target;
	for (int Step = 0; Item && Item->GetKind() == KVDATA_REF; ++Step)
	{
		if (Step >= MaxReferenceChain)
			return nullptr;
		Item = static_cast<const clDataRef*>(Item)->Target;
	}
	return Item;
}

void clDataRef::Dump(ExtAlloc::string& Out, int Indent) const
{
	if (const clData* Item = Resolve())
		Item->Dump(Out, Indent);
}
void clDataRef::DumpAll(ExtAlloc::string& Out, int Indent) const
{
	if (const clData* Item = Resolve())
		Item->DumpAll(Out, Indent);
}
void clDataRef::AppendText(ExtAlloc::string& Out) const
{
	if (const clData* Item = Resolve())
		Item->AppendText(Out);
}
void clDataRef::Print() const
{
	if (const clData* Item = Resolve())
		Item->Print();
}
uint32_t clDataRef::GetSize() const
{
	const clData* Item = Resolve();
	return Item ? Item->GetSize() : 0;
}
