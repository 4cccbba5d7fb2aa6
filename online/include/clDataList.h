// The list kind of the message body tree: an ordered list of owned items.
// Getters report failure by their result and leave their outputs alone.
#pragma once

#include "online/clData.h"

class clDataList : public clData, public clPointerList<clData>
{
public:
	clDataList() : clData(KVDATA_LIST) {}
	clDataList(const clDataList& Other);
	clDataList& operator=(const clDataList& Other);

	void Dump(ExtAlloc::string& Out, int Indent) const override;
	void DumpAll(ExtAlloc::string& Out, int Indent) const override;
	void AppendText(ExtAlloc::string& Out) const override;
	void Print() const override;
	uint32_t GetSize() const override;
	virtual uint32_t GetCount() const { return static_cast<uint32_t>(size()); }

	// Appending; the list owns every new item.
	void AddString(const char* Text);
	void AddString(const ExtAlloc::string& Text);
	void AddChar(char Character);
	void AddInt(const int32_t& Value);
	void AddInt(const uint32_t& Value);
	void AddBinary(const void* Bytes, uint32_t Length);
	void AddBinary(const clDataBin& Block);
	void AddList(const clDataList& List);
	void AddLong(const int32_t& Value);
	void AddStringRef(const char* Text);
	void AddRef(const clData* Target);
	void AddItem(clData* Item);

	// Reading by index.
	clData* GetItem(uint32_t Index) const;
	bool GetStringItem(clDataStr*& Out, uint32_t Index) const;
	bool GetBinaryItem(clDataBin*& Out, uint32_t Index) const;
	bool GetListItem(clDataList*& Out, uint32_t Index) const;
	bool GetText(clDataStr& Out, uint32_t Index) const;
	// Copies at most BufferSize bytes; a text that does not fit is cut, the
	// buffer's last byte set to 0 and the result is false.
	bool GetString(char* Out, uint32_t Index, uint32_t BufferSize) const;
	template <uint32_t N>
	bool GetString(char (&Out)[N], uint32_t Index) const { return GetString(Out, Index, N); }
	bool GetInt(int32_t& Out, uint32_t Index) const;
	bool GetInt(uint32_t& Out, uint32_t Index) const;
	bool GetShort(int16_t& Out, uint32_t Index) const;
	bool GetShort(uint16_t& Out, uint32_t Index) const;
	bool GetByte(int8_t& Out, uint32_t Index) const;
	bool GetByte(uint8_t& Out, uint32_t Index) const;
	bool GetBinary(clDataBin& Out, uint32_t Index) const;
	// Needs a block of exactly Length bytes.
	bool GetBinary(void* Out, uint32_t Length, uint32_t Index) const;
	bool GetBinaryPtr(const clDataBin*& Out, uint32_t Index) const;
	bool GetList(const clDataList*& Out, uint32_t Index) const;
	bool CopyList(clDataList& Out, uint32_t Index) const;
	bool GetLong(int32_t& Out, uint32_t Index) const;

	// Hands the item to the caller (deleting what the caller's pointer held)
	// and leaves the slot empty; the count does not change.
	bool TakeString(clDataStr*& InOut, uint32_t Index);
	bool TakeBinary(clDataBin*& InOut, uint32_t Index);
	bool TakeList(clDataList*& InOut, uint32_t Index);

	clData* GetFrontItem() const;
	clData* GetBackItem() const;
	clData* GetFrontItem(int32_t Kind) const;
	clData* GetBackItem(int32_t Kind) const;
	bool GetFrontText(clDataStr& Out) const;
	bool GetBackText(clDataStr& Out) const;
	bool GetFrontBinary(clDataBin& Out) const;
	bool GetBackBinary(clDataBin& Out) const;
	bool GetFrontLong(int32_t& Out) const;
	bool GetBackLong(int32_t& Out) const;
	bool CopyFrontList(clDataList& Out) const;
	bool CopyBackList(clDataList& Out) const;

	void RemoveAt(uint32_t Index);

	// Size query convention: a null buffer (or a too small size) writes the
	// needed length and returns false.
	bool ToBuffer(void* Out, uint32_t* InOutSize) const;
	bool FromBuffer(const void* Bytes, uint32_t Length);

private:
	iterator SlotAt(uint32_t Index) const;
	void CopyItemsFrom(const clDataList& Other);
	template <class TItem>
	bool TakeItem(TItem*& InOut, uint32_t Index, int32_t Kind);
};

// Parses decimal text as atoi does (leading blanks, optional sign, digits up to
// the first other character), wrapping modulo 2^32 instead of overflowing.
int32_t KVParseDecimal(const char* Text);
