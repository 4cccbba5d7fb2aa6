#include "online/clDataSerialize.h"

#include "online/clDataList.h"

namespace
{
const uint8_t TagString = 's';
const uint8_t TagBinary = 'b';
const uint8_t TagLong = 'L';
const uint8_t TagListOpen = '[';
const uint8_t TagListClose = ']';

void PutBigEndian32(clDataBin& Out, uint32_t Value)
{
	Out.push_back(static_cast<uint8_t>(Value >> 24));
	Out.push_back(static_cast<uint8_t>(Value >> 16));
	Out.push_back(static_cast<uint8_t>(Value >> 8));
	Out.push_back(static_cast<uint8_t>(Value));
}

void PutText(clDataBin& Out, const char* Text, size_t Length)
{
	Out.push_back(TagString);
	Out.insert(Out.end(), reinterpret_cast<const uint8_t*>(Text), reinterpret_cast<const uint8_t*>(Text) + Length);
	Out.push_back(0);
}

bool WriteItems(const clDataList& List, clDataBin& Out, uint32_t Depth);

bool WriteItem(const clData* Item, clDataBin& Out, uint32_t Depth)
{
	if (!Item)
		return false;
	if (Item->GetKind() == KVDATA_REF)
		Item = static_cast<const clDataRef*>(Item)->Resolve();
	if (!Item)
		return false;
	switch (Item->GetKind())
	{
	case KVDATA_STR:
	{
		// A text ends at its first zero byte on the wire.
		const char* Text = static_cast<const clDataStr*>(Item)->c_str();
		PutText(Out, Text, std::char_traits<char>::length(Text));
		return true;
	}
	case KVDATA_STRREF:
	{
		const char* Text = static_cast<const clDataStrRef*>(Item)->GetText();
		PutText(Out, Text, std::char_traits<char>::length(Text));
		return true;
	}
	case KVDATA_BIN:
	{
		const clDataBin* Block = static_cast<const clDataBin*>(Item);
		Out.push_back(TagBinary);
		PutBigEndian32(Out, Block->GetSize());
		Out.insert(Out.end(), Block->begin(), Block->end());
		return true;
	}
	case KVDATA_LONG:
	{
		const uint8_t* Net = static_cast<const clDataLong*>(Item)->GetNetwork();
		Out.push_back(TagLong);
		Out.insert(Out.end(), Net, Net + 4);
		return true;
	}
	case KVDATA_LIST:
		if (Depth >= KVDATA_MAX_DEPTH)
			return false;
		Out.push_back(TagListOpen);
		if (!WriteItems(*static_cast<const clDataList*>(Item), Out, Depth + 1))
			return false;
		Out.push_back(TagListClose);
		return true;
	default: return false;
	}
}

bool WriteItems(const clDataList& List, clDataBin& Out, uint32_t Depth)
{
	for (const clData* Item : List)
		if (!WriteItem(Item, Out, Depth))
			return false;
	return true;
}

struct FReader
{
	const uint8_t* Bytes;
	uint32_t Length;
	uint32_t Position;
	uint32_t Items;

	uint32_t Remaining() const { return Length - Position; }

	uint32_t TakeBigEndian32()
	{
		const uint8_t* B = Bytes + Position;
		Position += 4;
		return (static_cast<uint32_t>(B[0]) << 24) | (static_cast<uint32_t>(B[1]) << 16) |
		       (static_cast<uint32_t>(B[2]) << 8) | static_cast<uint32_t>(B[3]);
	}

	// Reads items into List until the data ends or, inside a nested list, a
	// closing tag.
	bool ReadItems(clDataList& List, uint32_t Depth)
	{
		while (Position < Length)
		{
			const uint8_t Tag = Bytes[Position++];
			if (Tag == TagListClose)
				return Depth > 0;
			if (++Items > KVDATA_MAX_ITEMS)
				return false;
			switch (Tag)
			{
			case TagString:
			{
				const uint32_t Start = Position;
				while (Position < Length && Bytes[Position] != 0)
					++Position;
				if (Position >= Length)
					return false;
				List.AddItem(new clDataStr(reinterpret_cast<const char*>(Bytes + Start), Position - Start));
				++Position;
				break;
			}
			case TagLong:
			{
				if (Remaining() < 4)
					return false;
				clDataLong* Item = new clDataLong();
				Item->SetNetwork(Bytes + Position);
				Position += 4;
				List.AddItem(Item);
				break;
			}
			case TagBinary:
			{
				if (Remaining() < 4)
					return false;
				const uint32_t Size = TakeBigEndian32();
				if (Size > Remaining())
					return false;
				List.AddItem(new clDataBin(Bytes + Position, Size));
				Position += Size;
				break;
			}
			case TagListOpen:
			{
				if (Depth + 1 > KVDATA_MAX_DEPTH)
					return false;
				clDataList* Nested = new clDataList();
				List.AddItem(Nested);
				if (!ReadItems(*Nested, Depth + 1))
					return false;
				break;
			}
			default: return false;
			}
		}
		return true;
	}
};
} // namespace

bool clDataSerialize::Write(const clDataList& List, clDataBin& Out) const
{
	Out.clear();
	return WriteItems(List, Out, 0);
}

bool clDataSerialize::Read(const clDataBin& In, clDataList& Out) const
{
	return Read(In.data(), In.GetSize(), Out);
}

bool clDataSerialize::Read(const uint8_t* Bytes, uint32_t Length, clDataList& Out) const
{
	Out.Clear();
	if (Length == 0)
		return true;
	if (!Bytes || Length > KVDATA_MAX_BODY)
		return false;
	FReader Reader{Bytes, Length, 0, 0};
	return Reader.ReadItems(Out, 0);
}
