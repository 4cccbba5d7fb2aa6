// The local service's data services: the router's service logins and proxy
// permissions, and the proxy with its wait module, which serves persistent
// data, ladder queries and remote algorithms.
#include "LocalService.h"

#include <algorithm>

namespace TestService
{
namespace
{
enum : uint16_t
{
	ServiceLogin = 1,
	ProxyPermission = 2,
	PersistentRead = 0x0401,
	PersistentWrite = 0x0402,
	LadderQuery = 0x0501,
	RemoteCall = 0x0601,
};

enum : uint8_t
{
	Ok = 38,
	Refused = 39,
	LoginType = 102,
	JoinWait = 93,
	LoginWait = 77,
	ProxyModule = 11,
	ClientModule = 8,
};

enum : uint32_t
{
	ErrorServiceUnknown = 41,
	ErrorPermission = 42,
	ErrorNotYours = 43,
	ErrorNoData = 44,
	ErrorNoAlgorithm = 45,
};

constexpr int LadderSize = 30;

std::string LadderPlayer(int Rank) { return std::string("P") + (Rank < 10 ? "0" : "") + std::to_string(Rank); }

Body LadderRow(int Rank)
{
	return {Item::T(LadderPlayer(Rank)), Item::T(std::to_string(1000 - 10 * Rank)), Item::T(std::to_string(Rank))};
}

int32_t DataNumberAt(const Body& B, size_t I) { return I < B.size() ? B[I].AsDecimal() : 0; }
} // namespace

void LocalService::SetServiceOffered(const std::string& Name, bool Offered)
{
	RunCommand([this, Name, Offered] {
		if (Offered)
			OfferedServices.insert(Name);
		else
			OfferedServices.erase(Name);
	});
}

void LocalService::SetRefuseProxyPermission(bool Refuse)
{
	RunCommand([this, Refuse] { RefuseProxyPermission = Refuse; });
}

void LocalService::DropProxy()
{
	RunCommand([this] {
		for (auto& C : Clients)
			if (C->ProxyRole != 0)
				Close(*C);
	});
}

int LocalService::CountData(uint16_t SubType)
{
	std::lock_guard<std::mutex> Guard(Lock);
	return SeenData[SubType];
}

Body LocalService::LastData(uint16_t SubType)
{
	std::lock_guard<std::mutex> Guard(Lock);
	return LastDataBody[SubType];
}

std::vector<std::string> LocalService::ProxyAcks()
{
	std::lock_guard<std::mutex> Guard(Lock);
	return Acks;
}

std::string LocalService::StoredData(const std::string& Key)
{
	std::lock_guard<std::mutex> Guard(Lock);
	const auto It = Stored.find(Key);
	return It == Stored.end() ? std::string() : std::string(It->second.begin(), It->second.end());
}

void LocalService::HandleDataRouter(Client& C, const Frame& F)
{
	// The acknowledgement of a proxy login: [[kind, proxy]].
	if (const Item* Ack = ListAt(F.Items, 0); Ack && !C.User.empty())
	{
		if (Ack->Items.size() == 2)
			Acks.push_back(std::to_string(Ack->Items[0].AsDecimal()) + " " + std::to_string(Ack->Items[1].AsDecimal()));
		return;
	}
	const uint16_t SubType = static_cast<uint16_t>(DataNumberAt(F.Items, 0));
	const Item* Inner = ListAt(F.Items, 1);
	++SeenData[SubType];
	LastDataBody[SubType] = Inner ? Inner->Items : Body{};
	// Only a user logged in at the wait module is answered.
	if (!Inner || !C.WaitModule || C.User.empty())
		return;
	if (SubType == ServiceLogin)
	{
		const std::string Name = TextAt(Inner->Items, 0);
		const Item A = Item::N(DataNumberAt(Inner->Items, 1));
		const Item B = Item::N(DataNumberAt(Inner->Items, 2));
		if (!OfferedServices.count(Name))
			return Push(C, DataServiceType,
			            {Item::N(Refused),
			             Item::L({Item::N(ServiceLogin), Item::L({Item::N(ErrorServiceUnknown), Item::T(Name), A, B}),
			                      Item::N(0)})});
		const Item Proxy = Item::L({Item::N(ProxyId()), Item::T("127.0.0.1"), Item::N(ProxyListenPort)});
		return Push(C, DataServiceType,
		            {Item::N(Ok), Item::L({Item::N(ServiceLogin), Item::L({Item::T(Name), A, B, Item::L({Proxy})}),
		                                   Item::N(0)})});
	}
	if (SubType == ProxyPermission)
	{
		const int32_t Proxy = DataNumberAt(Inner->Items, 0);
		if (RefuseProxyPermission || Proxy != ProxyId())
			return Push(C, DataServiceType,
			            {Item::N(Refused), Item::L({Item::N(ProxyPermission),
			                                        Item::L({Item::N(ErrorPermission), Item::N(Proxy)}), Item::N(0)})});
		return Push(C, DataServiceType,
		            {Item::N(Ok), Item::L({Item::N(ProxyPermission), Item::L({Item::N(Proxy)}), Item::N(0)})});
	}
}

void LocalService::HandleProxy(Client& C, const Frame& F)
{
	auto Answer = [&](uint8_t Result, uint8_t Request, Body Data) {
		const Bytes Out = WriteFrame(*C.Cipher, 0, Result, ProxyModule, ClientModule,
		                             {Item::Byte(Request), Item::L(std::move(Data))});
		C.Out.insert(C.Out.end(), Out.begin(), Out.end());
		FlushTo(C);
	};
	if (C.ProxyRole == ProxyFront)
	{
		if (F.Type == LoginType)
		{
			const std::string Name = TextAt(F.Items, 0);
			const auto It = Accounts.find(Name);
			if (It == Accounts.end() || !It->second.Online)
				return Answer(Refused, LoginType, {Item::LE32(ErrorPlayerNotConnected)});
			C.User = Name;
			return Answer(Ok, LoginType, {});
		}
		if (F.Type == JoinWait && !C.User.empty())
		{
			const std::string Ticket = "w" + std::to_string(ProxyLogins.size() + 1);
			ProxyLogins.insert(Ticket + ":" + C.User);
			return Answer(Ok, JoinWait, {Item::T(Ticket), Item::T("127.0.0.1"), Item::N(ProxyWaitListenPort)});
		}
		return;
	}
	if (F.Type == LoginWait)
	{
		const std::string Ticket = TextAt(F.Items, 0);
		const auto It = std::find_if(ProxyLogins.begin(), ProxyLogins.end(),
		                             [&](const std::string& E) { return E.rfind(Ticket + ":", 0) == 0; });
		if (Ticket.empty() || It == ProxyLogins.end())
			return Answer(Refused, LoginWait, {Item::LE32(ErrorPlayerNotRegistered)});
		C.User = It->substr(Ticket.size() + 1);
		C.ProxyLoggedIn = true;
		ProxyLogins.erase(It);
		return Answer(Ok, LoginWait, {});
	}
	if (F.Type != DataServiceType || !C.ProxyLoggedIn)
		return;
	const uint16_t Kind = static_cast<uint16_t>(DataNumberAt(F.Items, 0));
	const int32_t RequestId = DataNumberAt(F.Items, 1);
	const Item* Request = ListAt(F.Items, 2);
	++SeenData[Kind];
	LastDataBody[Kind] = Request ? Request->Items : Body{};
	if (!Request)
		return;
	bool Done = true;
	Body Payload = AnswerDataRequest(C, Kind, *Request, Done);
	const Bytes Out = WriteFrame(*C.Cipher, 0, DataServiceType, ProxyModule, ClientModule,
	                             {Item::N(Kind), Item::N(RequestId),
	                              Item::L({Item::Byte(Done ? Ok : Refused), Item::L(std::move(Payload))})});
	C.Out.insert(C.Out.end(), Out.begin(), Out.end());
	FlushTo(C);
}

Body LocalService::AnswerDataRequest(const Client& C, uint16_t Kind, const Item& Request, bool& Done)
{
	const Body& R = Request.Items;
	Done = true;
	if (Kind == PersistentRead || Kind == PersistentWrite)
	{
		const std::string Scope = TextAt(R, 4);
		const std::string Owner = TextAt(R, 2);
		// Only the owner reads or writes private data, and only the owner writes public data.
		if ((Scope == "PRIVATE" || Kind == PersistentWrite) && Owner != C.User)
		{
			Done = false;
			return {Item::N(ErrorNotYours)};
		}
		const std::string Key = Scope + "/" + Owner + "/" + TextAt(R, 0) + "/" + std::to_string(DataNumberAt(R, 1)) +
		                        "/" + std::to_string(DataNumberAt(R, 3));
		if (Kind == PersistentWrite)
		{
			Stored[Key] = R.size() > 5 && R[5].IsBlock() ? R[5].Bin : Bytes{};
			return {};
		}
		const auto It = Stored.find(Key);
		if (It == Stored.end())
		{
			Done = false;
			return {Item::N(ErrorNoData)};
		}
		return {Item::B(It->second), Item::N(static_cast<int64_t>(It->second.size()))};
	}
	if (Kind == LadderQuery)
	{
		const Item* Query = ListAt(R, 1);
		if (!Query)
			return {};
		const Body& Q = Query->Items;
		const std::string Ladder = TextAt(Q, 1);
		if (Ladder == "broken")
			return {Item::N(2), Item::L({})};
		std::vector<int> Ranks;
		const Item* Selection = ListAt(Q, 4);
		const Item* Items = Selection ? ListAt(Selection->Items, 1) : nullptr;
		const int32_t Mode = Selection ? DataNumberAt(Selection->Items, 0) : -1;
		if (Items && (Mode == 0 || Mode == 3))
			for (int I = 0; I < DataNumberAt(Items->Items, 1); ++I)
				Ranks.push_back(DataNumberAt(Items->Items, 0) + 1 + I);
		else if (Items && Mode == 1)
		{
			const std::string Name = TextAt(Items->Items, 0);
			for (int Rank = 1; Rank <= LadderSize; ++Rank)
				if (LadderPlayer(Rank) == Name)
					for (int I = Rank - DataNumberAt(Items->Items, 1); I <= Rank + DataNumberAt(Items->Items, 1); ++I)
						Ranks.push_back(I);
		}
		else if (Items && (Mode == 2 || Mode == 4))
			for (const Item& Name : Items->Items)
				for (int Rank = 1; Rank <= LadderSize; ++Rank)
					if (LadderPlayer(Rank) == Name.Str)
						Ranks.push_back(Rank);
		Body Rows;
		if (Ladder != "empty")
			for (int Rank : Ranks)
				if (Rank >= 1 && Rank <= LadderSize)
					Rows.push_back(Item::L(LadderRow(Rank)));
		const Body Columns = {Item::L({Item::T("name"), Item::T("Player")}), Item::L({Item::T("score"), Item::T("Score")}),
		                      Item::L({Item::T("rank"), Item::T("Rank")})};
		return {Item::N(1), Item::L({Item::N(DataNumberAt(Q, 0)), Item::N(LadderSize), Item::L(Columns), Item::L(Rows)})};
	}
	if (Kind == RemoteCall)
	{
		const Item* Call = ListAt(R, 1);
		const std::string Name = Call ? TextAt(Call->Items, 0) : std::string();
		const Item* Values = Call ? ListAt(Call->Items, 2) : nullptr;
		if (Name == "sum" && Values)
		{
			int64_t Sum = 0;
			for (const Item& V : Values->Items)
				Sum += V.AsDecimal();
			return {Item::N(1), Item::L({Item::L({Item::N(Sum), Item::N(DataNumberAt(Call->Items, 1))})})};
		}
		if (Name == "nothing")
			return {Item::N(1), Item::L({Item::L({})})};
		Done = false;
		return {Item::N(ErrorNoAlgorithm)};
	}
	Done = false;
	return {Item::N(ErrorServiceUnknown)};
}
} // namespace TestService
