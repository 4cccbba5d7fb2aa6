#include "online/clDataList.h"

#include "online/clDataSerialize.h"

#include <cstdio>
#include <cstring>

int32_t KVParseDecimal(const char* Text)
{
	if (!Text)
		return 0;
	while (*Text == ' ' || (*Text >= '\t' && *Text <= '\r'))
		++Text;
	bool Negative = false;
	if (*Text == '+' || *Text == '-')
		Negative = *Text++ == '-';
	uint32_t Value = 0;
	while (*Text >= '0' && *Text <= '9')
		Value = Value * 10u + static_cast<uint32_t>(*Text++ - '0');
	if (Negative)
		Value = 0u - Value;
	return static_cast<int32_t>(Value);
}

static clData* CloneItem(const clData* Item)
{
	if (!Item)
		return nullptr;
	switch (Item->GetKind())
	{
	case KVDATA_STR: return new clDataStr(*static_cast<const clDataStr*>(Item));
	case KVDATA_BIN: return new clDataBin(*static_cast<const clDataBin*>(Item));
	case KVDATA_LIST: return new clDataList(*static_cast<const clDataList*>(Item));
	case KVDATA_LONG: return new clDataLong(*static_cast<const clDataLong*>(Item));
	case KVDATA_STRREF: return new clDataStrRef(*static_cast<const clDataStrRef*>(Item));
	case KVDATA_REF: return new clDataRef(*static_cast<const clDataRef*>(Item));
	default: return nullptr;
	}
}

clDataList::clDataList(const clDataList& Other) : ExtAlloc::OverrideAllocOperators(), clData(KVDATA_LIST), clPointerList<clData>()
{
	CopyItemsFrom(Other);
}

clDataList& clDataList::operator=(const clDataList& Other)
{
	if (&Other != this)
	{
		Clear();
		CopyItemsFrom(Other);
	}
	return *this;
}

void clDataList::CopyItemsFrom(const clDataList& Other)
{
	for (const clData* Item : Other)
		push_back(CloneItem(Item));
}

// Text forms ---------------------------------------------------------------

void clDataList::Dump(ExtAlloc::string& Out, int Indent) const
{
	KVAppendIndent(Out, Indent);
	Out += "[\n";
	for (const clData* Item : *this)
		if (Item && Item->GetKind() != KVDATA_LIST)
			Item->Dump(Out, Indent + 2);
	KVAppendIndent(Out, Indent);
	Out += "]\n";
}

void clDataList::DumpAll(ExtAlloc::string& Out, int Indent) const
{
	KVAppendIndent(Out, Indent);
	Out += "[\n";
	for (const clData* Item : *this)
		if (Item)
			Item->DumpAll(Out, Indent + 2);
	KVAppendIndent(Out, Indent);
	Out += "]\n";
}

void clDataList::AppendText(ExtAlloc::string& Out) const
{
	Out += '[';
	for (const clData* Item : *this)
		if (Item)
			Item->AppendText(Out);
	Out += ']';
}

void clDataList::Print() const
{
	std::printf("[");
	for (const clData* Item : *this)
		if (Item)
			Item->Print();
	std::printf("]");
}

uint32_t clDataList::GetSize() const
{
	uint32_t Size = 0;
	for (const clData* Item : *this)
		if (Item)
			Size += Item->GetSize();
	return Size;
}

// Appending ----------------------------------------------------------------

void clDataList::AddString(const char* Text) { push_back(new clDataStr(Text)); }
void clDataList::AddString(const ExtAlloc::string& Text) { push_back(new clDataStr(Text)); }
void clDataList::AddChar(char Character) { push_back(new clDataStr(&Character, 1)); }

void clDataList::AddInt(const int32_t& Value)
{
	char Text[16];
	std::snprintf(Text, sizeof(Text), "%d", Value);
	push_back(new clDataStr(Text));
}

void clDataList::AddInt(const uint32_t& Value)
{
	const int32_t Signed = static_cast<int32_t>(Value);
	AddInt(Signed);
}

void clDataList::AddBinary(const void* Bytes, uint32_t Length) { push_back(new clDataBin(Bytes, Length)); }
void clDataList::AddBinary(const clDataBin& Block) { push_back(new clDataBin(Block)); }
void clDataList::AddList(const clDataList& List) { push_back(new clDataList(List)); }
void clDataList::AddLong(const int32_t& Value) { push_back(new clDataLong(Value)); }
void clDataList::AddStringRef(const char* Text) { push_back(new clDataStrRef(Text)); }
void clDataList::AddRef(const clData* Target) { push_back(new clDataRef(Target)); }
void clDataList::AddItem(clData* Item) { push_back(Item); }

// Reading ------------------------------------------------------------------

clDataList::iterator clDataList::SlotAt(uint32_t Index) const
{
	auto* Self = const_cast<clDataList*>(this);
	const uint32_t Count = GetCount();
	if (Index >= Count)
		return Self->end();
	// Walk from the nearer end.
	if (Index < Count / 2)
	{
		iterator It = Self->begin();
		for (uint32_t Step = 0; Step < Index; ++Step)
			++It;
		return It;
	}
	iterator It = Self->end();
	for (uint32_t Step = 0; Step < Count - Index; ++Step)
		--It;
	return It;
}

clData* clDataList::GetItem(uint32_t Index) const
{
	iterator It = SlotAt(Index);
	return It == const_cast<clDataList*>(this)->end() ? nullptr : *It;
}

template <class TItem>
static TItem* ItemOfKind(clData* Item, int32_t Kind)
{
	return Item && Item->GetKind() == Kind ? static_cast<TItem*>(Item) : nullptr;
}

bool clDataList::GetStringItem(clDataStr*& Out, uint32_t Index) const
{
	clDataStr* Item = ItemOfKind<clDataStr>(GetItem(Index), KVDATA_STR);
	if (!Item)
		return false;
	Out = Item;
	return true;
}

bool clDataList::GetBinaryItem(clDataBin*& Out, uint32_t Index) const
{
	clDataBin* Item = ItemOfKind<clDataBin>(GetItem(Index), KVDATA_BIN);
	if (!Item)
		return false;
	Out = Item;
	return true;
}

bool clDataList::GetListItem(clDataList*& Out, uint32_t Index) const
{
	clDataList* Item = ItemOfKind<clDataList>(GetItem(Index), KVDATA_LIST);
	if (!Item)
		return false;
	Out = Item;
	return true;
}

bool clDataList::GetText(clDataStr& Out, uint32_t Index) const
{
	const clDataStr* Item = ItemOfKind<clDataStr>(GetItem(Index), KVDATA_STR);
	if (!Item)
		return false;
	Out = *Item;
	return true;
}

bool clDataList::GetString(char* Out, uint32_t Index, uint32_t BufferSize) const
{
	const clDataStr* Item = ItemOfKind<clDataStr>(GetItem(Index), KVDATA_STR);
	if (!Item || !Out || BufferSize == 0)
		return false;
	// Texts from the wire may hold inner zero bytes; copy up to the first.
	const size_t Length = std::strlen(Item->c_str());
	if (Length < BufferSize)
	{
		std::memcpy(Out, Item->c_str(), Length + 1);
		return true;
	}
	std::memcpy(Out, Item->c_str(), BufferSize - 1);
	Out[BufferSize - 1] = 0;
	return false;
}

bool clDataList::GetInt(int32_t& Out, uint32_t Index) const
{
	const clDataStr* Item = ItemOfKind<clDataStr>(GetItem(Index), KVDATA_STR);
	if (!Item)
		return false;
	Out = KVParseDecimal(Item->c_str());
	return true;
}

bool clDataList::GetInt(uint32_t& Out, uint32_t Index) const
{
	int32_t Value;
	if (!GetInt(Value, Index))
		return false;
	Out = static_cast<uint32_t>(Value);
	return true;
}

bool clDataList::GetShort(int16_t& Out, uint32_t Index) const
{
	int32_t Value;
	if (!GetInt(Value, Index))
		return false;
	Out = static_cast<int16_t>(static_cast<uint16_t>(Value));
	return true;
}

bool clDataList::GetShort(uint16_t& Out, uint32_t Index) const
{
	int32_t Value;
	if (!GetInt(Value, Index))
		return false;
	Out = static_cast<uint16_t>(Value);
	return true;
}

bool clDataList::GetByte(int8_t& Out, uint32_t Index) const
{
	int32_t Value;
	if (!GetInt(Value, Index))
		return false;
	Out = static_cast<int8_t>(static_cast<uint8_t>(Value));
	return true;
}

bool clDataList::GetByte(uint8_t& Out, uint32_t Index) const
{
	int32_t Value;
	if (!GetInt(Value, Index))
		return false;
	Out = static_cast<uint8_t>(Value);
	return true;
}

bool clDataList::GetBinary(clDataBin& Out, uint32_t Index) const
{
	const clDataBin* Item = ItemOfKind<clDataBin>(GetItem(Index), KVDATA_BIN);
	if (!Item)
		return false;
	Out = *Item;
	return true;
}

bool clDataList::GetBinary(void* Out, uint32_t Length, uint32_t Index) const
{
	const clDataBin* Item = ItemOfKind<clDataBin>(GetItem(Index), KVDATA_BIN);
	if (!Item || !Out || Item->GetSize() != Length)
		return false;
	if (Length)
		std::memcpy(Out, Item->data(), Length);
	return true;
}

static const clData* FollowOneReference(const clData* Item)
{
	if (Item && Item->GetKind() == KVDATA_REF)
		return static_cast<const clDataRef*>(Item)->GetTarget();
	return Item;
}

bool clDataList::GetBinaryPtr(const clDataBin*& Out, uint32_t Index) const
{
	const clData* Item = FollowOneReference(GetItem(Index));
	if (!Item || Item->GetKind() != KVDATA_BIN)
		return false;
	Out = static_cast<const clDataBin*>(Item);
	return true;
}

bool clDataList::GetList(const clDataList*& Out, uint32_t Index) const
{
	const clData* Item = FollowOneReference(GetItem(Index));
	if (!Item || Item->GetKind() != KVDATA_LIST)
		return false;
	Out = static_cast<const clDataList*>(Item);
	return true;
}

bool clDataList::CopyList(clDataList& Out, uint32_t Index) const
{
	const clDataList* Item = ItemOfKind<clDataList>(GetItem(Index), KVDATA_LIST);
	if (!Item)
		return false;
	Out = *Item;
	return true;
}

bool clDataList::GetLong(int32_t& Out, uint32_t Index) const
{
	const clDataLong* Item = ItemOfKind<clDataLong>(GetItem(Index), KVDATA_LONG);
	if (!Item)
		return false;
	Out = Item->GetHost();
	return true;
}

template <class TItem>
bool clDataList::TakeItem(TItem*& InOut, uint32_t Index, int32_t Kind)
{
	iterator It = SlotAt(Index);
	if (It == end() || !*It || (*It)->GetKind() != Kind)
		return false;
	delete InOut;
	InOut = static_cast<TItem*>(*It);
	*It = nullptr;
	return true;
}

bool clDataList::TakeString(clDataStr*& InOut, uint32_t Index) { return TakeItem(InOut, Index, KVDATA_STR); }
bool clDataList::TakeBinary(clDataBin*& InOut, uint32_t Index) { return TakeItem(InOut, Index, KVDATA_BIN); }
bool clDataList::TakeList(clDataList*& InOut, uint32_t Index) { return TakeItem(InOut, Index, KVDATA_LIST); }

clData* clDataList::GetFrontItem() const { return empty() ? nullptr : front(); }
clData* clDataList::GetBackItem() const { return empty() ? nullptr : back(); }

clData* clDataList::GetFrontItem(int32_t Kind) const
{
	clData* Item = GetFrontItem();
	return Item && Item->GetKind() == Kind ? Item : nullptr;
}

clData* clDataList::GetBackItem(int32_t Kind) const
{
	clData* Item = GetBackItem();
	return Item && Item->GetKind() == Kind ? Item : nullptr;
}

bool clDataList::GetFrontText(clDataStr& Out) const { return !empty() && GetText(Out, 0); }
bool clDataList::GetBackText(clDataStr& Out) const { return !empty() && GetText(Out, GetCount() - 1); }
bool clDataList::GetFrontBinary(clDataBin& Out) const { return !empty() && GetBinary(Out, 0); }
bool clDataList::GetBackBinary(clDataBin& Out) const { return !empty() && GetBinary(Out, GetCount() - 1); }
bool clDataList::GetFrontLong(int32_t& Out) const { return !empty() && GetLong(Out, 0); }
bool clDataList::GetBackLong(int32_t& Out) const { return !empty() && GetLong(Out, GetCount() - 1); }
bool clDataList::CopyFrontList(clDataList& Out) const { return !empty() && CopyList(Out, 0); }
bool clDataList::CopyBackList(clDataList& Out) const { return !empty() && CopyList(Out, GetCount() - 1); }

void clDataList::RemoveAt(uint32_t Index)
{
	iterator It = SlotAt(Index);
	if (It != end())
		Erase(It);
}

// Buffers ------------------------------------------------------------------

bool clDataList::ToBuffer(void* Out, uint32_t* InOutSize) const
{
	if (!InOutSize)
		return false;
	clDataBin Bytes;
	if (!clDataSerialize().Write(*this, Bytes))
	{
		*InOutSize = 0;
		return false;
	}
	const uint32_t Length = Bytes.GetSize();
	if (Out && *InOutSize >= Length)
	{
		if (Length)
			std::memcpy(Out, Bytes.data(), Length);
		*InOutSize = Length;
		return true;
	}
	*InOutSize = Length;
	return false;
}

bool clDataList::FromBuffer(const void* Bytes, uint32_t Length)
{
	if (!Bytes)
		return false;
	return clDataSerialize().Read(static_cast<const uint8_t*>(Bytes), Length, *this);
}
