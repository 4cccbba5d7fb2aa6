// Lobby test helpers: bodies written as nested lists of numbers and texts, a
// text form of bodies, and a recorder that writes every lobby slot call as a
// line (texts as they came, data blocks as <bytes> with a mark when the copy
// ends in 0, group ids as a list).
#pragma once

#include "online/CCurMessage.h"
#include "online/clCallbackInterfaces.h"
#include "online/clDataList.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <vector>

namespace OnlineTest
{
// One body item: a number (sent as decimal text), a text, a block or a list.
struct V
{
	enum EKind { Text, Block, List } Kind = Text;
	std::string Str;
	std::vector<uint8_t> Bin;
	std::vector<V> Items;

	V(int64_t Number) : Str(std::to_string(Number)) {}
	V(int Number) : Str(std::to_string(Number)) {}
	V(uint32_t Number) : Str(std::to_string(Number)) {}
	V(const char* Text) : Str(Text) {}
	V(const std::string& Text) : Str(Text) {}
	V(std::initializer_list<V> Children) : Kind(List), Items(Children) {}
	static V B(const std::string& Bytes)
	{
		V Out("");
		Out.Kind = Block;
		Out.Bin.assign(Bytes.begin(), Bytes.end());
		return Out;
	}
	static V Empty() { return V(std::initializer_list<V>{}); }
	// A list of one element written {Item} with Item a V is a copy of Item
	// for one compiler and a list for another: one-element lists say Of.
	static V Of(std::initializer_list<V> Children) { return V(Children); }
};

inline void AddTo(clDataList& List, const V& Item)
{
	switch (Item.Kind)
	{
	case V::Text: List.AddString(Item.Str.c_str()); break;
	case V::Block: List.AddBinary(Item.Bin.data(), static_cast<uint32_t>(Item.Bin.size())); break;
	case V::List:
	{
		clDataList Child;
		for (const V& C : Item.Items)
			AddTo(Child, C);
		List.AddList(Child);
		break;
	}
	}
}

inline clDataList Build(const std::vector<V>& Items)
{
	clDataList List;
	for (const V& Item : Items)
		AddTo(List, Item);
	return List;
}

inline void ShowInto(std::string& Out, const clDataList& List)
{
	Out += '[';
	bool First = true;
	for (const clData* Item : List)
	{
		if (!First)
			Out += ',';
		First = false;
		if (!Item)
			continue;
		if (Item->GetKind() == KVDATA_STR)
			Out += static_cast<const clDataStr&>(*Item).c_str();
		else if (Item->GetKind() == KVDATA_BIN)
		{
			const auto& Block = static_cast<const clDataBin&>(*Item);
			Out += "<" + std::string(Block.begin(), Block.end()) + ">";
		}
		else if (Item->GetKind() == KVDATA_LIST)
			ShowInto(Out, static_cast<const clDataList&>(*Item));
	}
	Out += ']';
}

inline std::string Show(const clDataList& List)
{
	std::string Out;
	ShowInto(Out, List);
	return Out;
}

// A lobby message record as a server (or the lobby-server list) hands it over.
inline CCurMessage* LobbyRecord(const std::vector<V>& Items, uint32_t Source = 5, uint8_t Type = 209)
{
	const clDataList Body = Build(Items);
	return new CCurMessage(Type, &Body, Source);
}

class FSlotLines
{
public:
	std::vector<std::string> Events;

	std::string Joined(const char* Separator = " | ") const
	{
		std::string Out;
		for (size_t I = 0; I < Events.size(); ++I)
			Out += (I ? Separator : "") + Events[I];
		return Out;
	}

	void Begin(const char* Name)
	{
		Line = Name;
		PendingData = nullptr;
		PendingIds = nullptr;
	}
	template <class... TArgs>
	void Emit(const TArgs&... Args)
	{
		(Format(Args), ...);
		Events.push_back(Line);
	}
	void Format(const char* Text) { Line += Text ? " '" + std::string(Text) + "'" : " null"; }
	void Format(const uint8_t* Data)
	{
		PendingData = Data;
		HasData = true;
	}
	void Format(const uint32_t* Ids)
	{
		PendingIds = Ids;
		HasIds = true;
	}
	void Format(const LobbyNotice71Entry* Entries) { Entries71 = Entries; }
private:
	template <class TNumber>
	void Format(TNumber Value)
	{
		static_assert(std::is_integral_v<TNumber>);
		if (HasData)
		{
			HasData = false;
			if (!PendingData)
				Line += " none/" + std::to_string(Value);
			else
				Line += " <" + std::string(reinterpret_cast<const char*>(PendingData), Value) + ">" +
				        (PendingData[Value] == 0 ? "z" : "!") + std::to_string(Value);
			return;
		}
		if (HasIds)
		{
			HasIds = false;
			Line += " [";
			for (TNumber I = 0; PendingIds && I < Value; ++I)
				Line += (I ? "," : "") + std::to_string(PendingIds[I]);
			Line += "]";
			return;
		}
		if (Entries71)
		{
			for (TNumber I = 0; I < Value; ++I)
			{
				Line += std::string(" {") + Entries71[I].Name;
				for (uint16_t N = 0; N < Entries71[I].Count; ++N)
					Line += " " + std::to_string(Entries71[I].Numbers[N]);
				Line += "}";
			}
			Entries71 = nullptr;
			return;
		}
		Line += " " + std::to_string(Value);
	}

	std::string Line;
	const uint8_t* PendingData = nullptr;
	const uint32_t* PendingIds = nullptr;
	const LobbyNotice71Entry* Entries71 = nullptr;
	bool HasData = false;
	bool HasIds = false;
};
// Overrides every lobby slot to write its line into Lines.
#define KV_RECORD_SLOT(Name, Params, Args)                                                                           \
	void Name Params override                                                                                         \
	{                                                                                                                 \
		Lines.Begin(#Name);                                                                                           \
		Lines.Emit Args;                                                                                              \
	}
#define KV_RECORD_LOBBY_SLOTS KV_LOBBY_CALLBACK_SLOTS(KV_RECORD_SLOT)

class FLobbyRecorder : public clLobbyCallbacks
{
public:
	FSlotLines Lines;
	std::vector<std::string>& Events = Lines.Events;
	std::string Joined(const char* Separator = " | ") const { return Lines.Joined(Separator); }

	KV_RECORD_LOBBY_SLOTS
};
} // namespace OnlineTest
