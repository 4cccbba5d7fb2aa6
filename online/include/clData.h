// The typed value tree of every service message body: strings, byte blocks,
// 32-bit numbers, references and nested lists, with a clDataList at the root.
#pragma once

#include "online/ExtAlloc.h"
#include "online/clPointerList.h"

#include <cstdint>

enum EclDataKind : int32_t
{
	KVDATA_STR = 1,
	KVDATA_BIN = 2,
	KVDATA_LIST = 3,
	KVDATA_LONG = 4,
	KVDATA_STRREF = 5,
	KVDATA_REF = 6,
};

class clData : public virtual ExtAlloc::OverrideAllocOperators
{
public:
	explicit clData(int32_t InKind) : Kind(InKind) {}
	clData(const clData&) = default;
	clData& operator=(const clData&) { return *this; } // the kind never changes
	virtual ~clData() = default;

	// Indented multi-line dump; DumpAll also descends into nested lists.
	virtual void Dump(ExtAlloc::string& Out, int Indent) const = 0;
	virtual void DumpAll(ExtAlloc::string& Out, int Indent) const { Dump(Out, Indent); }
	// Compact one-line text form.
	virtual void AppendText(ExtAlloc::string& Out) const = 0;
	virtual void Print() const = 0;
	// Payload size, without tags or terminators.
	virtual uint32_t GetSize() const = 0;

	int32_t GetKind() const { return Kind; }

private:
	const int32_t Kind;
};

class clDataStr : public clData, public ExtAlloc::string
{
public:
	clDataStr() : clData(KVDATA_STR) {}
	explicit clDataStr(const char* Text) : clData(KVDATA_STR), ExtAlloc::string(Text ? Text : "") {}
	clDataStr(const char* Text, size_t Length) : clData(KVDATA_STR), ExtAlloc::string(Text, Length) {}
	explicit clDataStr(const ExtAlloc::string& Text) : clData(KVDATA_STR), ExtAlloc::string(Text) {}
	clDataStr(const clDataStr& Other) : clData(KVDATA_STR), ExtAlloc::string(Other) {}
	clDataStr& operator=(const clDataStr& Other)
	{
		ExtAlloc::string::operator=(Other);
		return *this;
	}

	void Dump(ExtAlloc::string& Out, int Indent) const override;
	void AppendText(ExtAlloc::string& Out) const override;
	void Print() const override;
	uint32_t GetSize() const override { return static_cast<uint32_t>(size()); }
};

class clDataBin : public clData, public ExtAlloc::vector<uint8_t>
{
public:
	clDataBin() : clData(KVDATA_BIN) {}
	clDataBin(const void* Bytes, uint32_t Length) : clData(KVDATA_BIN) { SetData(Bytes, Length); }
	clDataBin(const clDataBin& Other) : clData(KVDATA_BIN), ExtAlloc::vector<uint8_t>(Other) {}
	clDataBin& operator=(const clDataBin& Other)
	{
		ExtAlloc::vector<uint8_t>::operator=(Other);
		return *this;
	}

	void Dump(ExtAlloc::string& Out, int Indent) const override;
	void AppendText(ExtAlloc::string& Out) const override;
	void Print() const override;
	uint32_t GetSize() const override { return static_cast<uint32_t>(size()); }

	// Copies the block when InOutLength is at least its size; InOutLength
	// always receives the size.
	virtual bool GetData(void* Out, uint32_t* InOutLength) const;
	virtual void SetData(const void* Bytes, uint32_t Length);
};

class clDataLong : public clData
{
public:
	clDataLong() : clData(KVDATA_LONG) {}
	explicit clDataLong(int32_t Value) : clData(KVDATA_LONG) { SetHost(Value); }

	void SetHost(int32_t Value);
	// Four bytes as read off the wire (big-endian).
	void SetNetwork(const uint8_t Bytes[4]);
	int32_t GetHost() const { return Host; }
	const uint8_t* GetNetwork() const { return Network; }

	void Dump(ExtAlloc::string& Out, int Indent) const override;
	void AppendText(ExtAlloc::string& Out) const override;
	void Print() const override;
	uint32_t GetSize() const override { return 4; }

private:
	uint8_t Network[4] = {0, 0, 0, 0};
	int32_t Host = 0;
};

// Refers to a zero-terminated text kept elsewhere; the text must outlive it.
class clDataStrRef : public clData
{
public:
	explicit clDataStrRef(const char* InText) : clData(KVDATA_STRREF), Text(InText ? InText : "") {}

	const char* GetText() const { return Text; }

	void Dump(ExtAlloc::string& Out, int Indent) const override;
	void AppendText(ExtAlloc::string& Out) const override;
	void Print() const override;
	uint32_t GetSize() const override;

private:
	const char* Text;
};

// Refers to an item kept elsewhere; every operation is forwarded to it.
class clDataRef : public clData
{
public:
	explicit clDataRef(const clData* InTarget) : clData(KVDATA_REF), Target(InTarget) {}

	const clData* GetTarget() const { return Target; }
	// Follows references to the first item that is not one (null for a cycle
	// or a dangling chain).
	const clData* Resolve() const;

	void Dump(ExtAlloc::string& Out, int Indent) const override;
	void DumpAll(ExtAlloc::string& Out, int Indent) const override;
	void AppendText(ExtAlloc::string& Out) const override;
	void Print() const override;
	uint32_t GetSize() const override;

private:
	const clData* Target;
};

void KVAppendIndent(ExtAlloc::string& Out, int Indent);
void KVAppendFormat(ExtAlloc::string& Out, const char* Format, ...)
#if defined(__GNUC__)
	__attribute__((format(printf, 2, 3)))
#endif
	;
