/*
 * Plays the online service over loopback TCP for tests. One worker thread polls a wake pipe, the
 * listeners and the clients; received bytes collect in a client's In, become frames through its
 * cipher, and go to Handle, which picks a conversation by frame type and by the listener the
 * client came through. Answers are encoded by Push into Out and sent by FlushTo. Test threads
 * share the state under Lock and hand work on connections to the worker through RunCommand. A user
 * logs in at the router, asks to join the wait module, then connects there and logs in again
 * before using the friend messages.
 */
#include "LocalService.h"

#include "online/KVCrypto.h"
#include "online/KVSecureRandom.h"
#include "online/RSA.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace TestService
{
namespace
{
// Message types and modules as this service knows them.
enum : uint8_t
{
	NewUser = 1,
	SearchPlayer = 8,
	PlayerInfo = 19,
	Success = 38,
	Failure = 39,
	StillAlive = 58,
	UpdateFriend = 74,
	AddFriend = 75,
	DelFriend = 76,
	LoginWaitModule = 77,
	LoginFriends = 78,
	AddIgnore = 79,
	DelIgnore = 80,
	StatusChange = 81,
	IgnoreList = 84,
	IgnoreFriend = 85,
	PagePlayer = 88,
	FriendList = 89,
	PeerMsg = 90,
	PeerPlayer = 91,
	DisconnectFriends = 92,
	JoinWaitModule = 93,
	ModifyUser = 98,
	Pager = 101,
	Login = 102,
	SystemPage = 181,
	KeyExchange = 219,
	LobbyMsg = 209,
	MotdRequest = 222,
	// These two are module values, passed to WriteFrame beside the message type, so they may
	// repeat numbers used above.
	RouterModule = 1,
	PlayerModule = 4,
};

} // namespace

// Binds to port zero so that the kernel chooses a free port, then reports it through Port. The
// socket is made non-blocking because AcceptOn keeps accepting until accept fails. On failure it
// returns -1 and leaves Port untouched.
int ListenOnLoopback(uint16_t* Port)
{
	const int Handle = ::socket(AF_INET, SOCK_STREAM, 0);
	if (Handle < 0)
		return -1;
	const int One = 1;
	::setsockopt(Handle, SOL_SOCKET, SO_REUSEADDR, &One, sizeof(One));
	sockaddr_in Address{};
	Address.sin_family = AF_INET;
	Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	Address.sin_port = 0;
	socklen_t Length = sizeof(Address);
	if (::bind(Handle, reinterpret_cast<sockaddr*>(&Address), sizeof(Address)) != 0 || ::listen(Handle, 16) != 0 ||
	    ::getsockname(Handle, reinterpret_cast<sockaddr*>(&Address), &Length) != 0)
	{
		::close(Handle);
		return -1;
	}
	::fcntl(Handle, F_SETFL, ::fcntl(Handle, F_GETFL) | O_NONBLOCK);
	*Port = ntohs(Address.sin_port);
	return Handle;
}


LocalService::LocalService()
{
	// Every crypto module is made here, on the test's thread: the module
	// registries are not shared across threads.
	for (int I = 0; I < 16; ++I)
	{
		// CipherPool owns the ciphers and FreeCiphers lends them out, one to a connection, so
		// sixteen connections can be open at once.
		CipherPool.push_back(std::make_unique<Ciphers>());
		FreeCiphers.push_back(CipherPool.back().get());
	}
	Rsa = KVCrypto_PKCCreate(KVCRYPTO_PKC_RSA);
	RsaRandom.assign(sizeof(clRSARandom), 0);
	RouterListener = ListenOnLoopback(&RouterListenPort);
	WaitListener = ListenOnLoopback(&WaitListenPort);
	ProxyListener = ListenOnLoopback(&ProxyListenPort);
	ProxyWaitListener = ListenOnLoopback(&ProxyWaitListenPort);
	// The read end must not block, since Run drains the pipe until a read returns nothing.
	if (::pipe(WakePipe) == 0)
		::fcntl(WakePipe[0], F_SETFL, ::fcntl(WakePipe[0], F_GETFL) | O_NONBLOCK);
	// The worker starts last because Run uses the listeners, the pipe and the ciphers made above.
	Worker = std::thread([this] { Run(); });
}

// Wakes the worker so that it sees Stopping without waiting out the poll, and joins it before
// releasing anything. After the join no other thread of this object is running, so the clients are
// closed here without taking Lock.
LocalService::~LocalService()
{
	Stopping = true;
	Wake();
	Worker.join();
	for (auto& C : Clients)
		if (C->Handle >= 0)
			::close(C->Handle);
	Clients.clear();
	::close(RouterListener);
	::close(WaitListener);
	::close(ProxyListener);
	::close(ProxyWaitListener);
	for (auto& [Id, Server] : LobbyServers)
		if (Server.Listener >= 0)
			::close(Server.Listener);
	::close(WakePipe[0]);
	::close(WakePipe[1]);
	KVCrypto_PKCRelease(Rsa);
	CipherPool.clear();
}

// The byte only ends the poll; the work itself waits in Commands. Several wakes may be drained
// together, which loses nothing because Run executes the whole queue.
void LocalService::Wake()
{
	const char Byte = 1;
	[[maybe_unused]] const ssize_t Written = ::write(WakePipe[1], &Byte, 1);
}

void LocalService::AddAccount(const std::string& Name, const std::string& Password)
{
	std::lock_guard<std::mutex> Guard(Lock);
	// A name already present gets the new password and keeps its friends, ignore list and flags.
	Accounts[Name].Password = Password;
}

void LocalService::SetAnswerKeyExchange(bool Answer)
{
	std::lock_guard<std::mutex> Guard(Lock);
	AnswerKeyExchange = Answer;
}

void LocalService::SetMessageOfTheDay(const std::string& First, const std::string& Second)
{
	std::lock_guard<std::mutex> Guard(Lock);
	Motd[0] = First;
	Motd[1] = Second;
}

// Queues work for the worker and blocks until it has run. The ticket is the command's place in the
// total: if three were queued before, this one is 4 and the wait ends once CommandsRun reaches 4.
// Waiting releases Lock, which the worker needs. The command itself runs with Lock held, so it
// must not call methods that take Lock, such as Count, nor RunCommand.
void LocalService::RunCommand(const std::function<void()>& Command)
{
	std::unique_lock<std::mutex> Guard(Lock);
	Commands.push_back(Command);
	const uint64_t Ticket = ++CommandsQueued;
	Wake();
	Done.wait(Guard, [&] { return CommandsRun >= Ticket; });
}

void LocalService::DropAll()
{
	RunCommand([this] {
		// Close marks a client but leaves it in Clients, so this loop is not disturbed; Run erases
		// it afterwards.
		for (auto& C : Clients)
			Close(*C);
	});
}

void LocalService::SendRawToAll(const Bytes& Raw)
{
	RunCommand([this, Raw] {
		for (auto& C : Clients)
		{
			// The bytes go out as given, without WriteFrame or the cipher, so a test can send
			// malformed frames.
			C->Out.insert(C->Out.end(), Raw.begin(), Raw.end());
			FlushTo(*C);
		}
	});
}

void LocalService::PushToAll(uint8_t Type, const Body& Items)
{
	RunCommand([this, Type, Items] {
		for (auto& C : Clients)
			Push(*C, Type, Items);
	});
}

int LocalService::Count(uint8_t Type)
{
	std::lock_guard<std::mutex> Guard(Lock);
	const auto It = Seen.find(Type);
	// Looked up with find so that asking about an unseen type does not add an entry.
	return It == Seen.end() ? 0 : It->second;
}

int LocalService::Connections()
{
	std::lock_guard<std::mutex> Guard(Lock);
	return static_cast<int>(std::count_if(Clients.begin(), Clients.end(), [](const auto& C) { return C->Handle >= 0; }));
}

int LocalService::Accepted()
{
	std::lock_guard<std::mutex> Guard(Lock);
	return AcceptedCount;
}

std::string LocalService::LastPassword(const std::string& Name)
{
	std::lock_guard<std::mutex> Guard(Lock);
	// The count check keeps the index operator from creating an account for an unknown name.
	return Accounts.count(Name) ? Accounts[Name].Password : std::string();
}

std::vector<std::string> LocalService::Ignored(const std::string& Name)
{
	std::lock_guard<std::mutex> Guard(Lock);
	return Accounts.count(Name) ? Accounts[Name].Ignored : std::vector<std::string>();
}

// The poll loop ----------------------------------------------------------------------------

void LocalService::Run()
{
	while (!Stopping)
	{
		std::vector<pollfd> Polls;
		std::vector<uint32_t> LobbyIds;
		// The order matters: the code below reads the four fixed listeners at indexes 1 to 4 and
		// the lobby listeners from 5. Clients come last and are not looked up by index.
		Polls.push_back({WakePipe[0], POLLIN, 0});
		Polls.push_back({RouterListener, POLLIN, 0});
		Polls.push_back({WaitListener, POLLIN, 0});
		Polls.push_back({ProxyListener, POLLIN, 0});
		Polls.push_back({ProxyWaitListener, POLLIN, 0});
		{
			// Lock is held while the list is built but not during the poll, so test threads can
			// queue commands while the worker sleeps.
			std::lock_guard<std::mutex> Guard(Lock);
			for (const auto& [Id, Server] : LobbyServers)
				if (Server.Listener >= 0)
				{
					Polls.push_back({Server.Listener, POLLIN, 0});
					LobbyIds.push_back(Id);
				}
			// POLLOUT is requested only while output is pending; an idle socket is nearly always
			// writable and would make poll return at once.
			for (auto& C : Clients)
				if (C->Handle >= 0)
					Polls.push_back({C->Handle, static_cast<short>(POLLIN | (C->Out.empty() ? 0 : POLLOUT)), 0});
		}
		// The time-out only bounds how long a stop request waits.
		::poll(Polls.data(), Polls.size(), 200);
		char Drain[64];
		while (::read(WakePipe[0], Drain, sizeof(Drain)) > 0)
		{
		}
		std::lock_guard<std::mutex> Guard(Lock);
		if (Polls[1].revents & POLLIN)
			AcceptOn(RouterListener, false);
		if (Polls[2].revents & POLLIN)
			AcceptOn(WaitListener, true);
		if (Polls[3].revents & POLLIN)
			AcceptOn(ProxyListener, false, 0, ProxyFront);
		if (Polls[4].revents & POLLIN)
			AcceptOn(ProxyWaitListener, false, 0, ProxyWait);
		// LobbyIds runs parallel to the entries from index 5: the second lobby listener is
		// Polls[6] and its id is LobbyIds[1].
		for (size_t I = 0; I < LobbyIds.size(); ++I)
			if (Polls[5 + I].revents & POLLIN)
				AcceptOn(Polls[5 + I].fd, false, LobbyIds[I]);
		// Each open client is tried whatever poll reported, including those accepted just above;
		// the sockets are non-blocking, so one with no data costs a single failed read.
		for (size_t I = 0; I < Clients.size(); ++I)
			if (Clients[I]->Handle >= 0)
			{
				ReadFrom(*Clients[I]);
				FlushTo(*Clients[I]);
			}
		for (auto& Command : Commands)
			Command();
		CommandsRun += Commands.size();
		Commands.clear();
		// Closed clients are removed only here, after the handlers and commands, so references to
		// a Client stay valid throughout the pass. It also precedes the notification, so a caller
		// returning from DropAll finds them gone.
		Clients.erase(std::remove_if(Clients.begin(), Clients.end(), [](const auto& C) { return C->Handle < 0; }),
		              Clients.end());
		Done.notify_all();
	}
	std::lock_guard<std::mutex> Guard(Lock);
	// Counts commands still queued at shutdown as done, without running them, so that a waiting
	// RunCommand caller is released.
	CommandsRun = CommandsQueued;
	Done.notify_all();
}

void LocalService::AcceptOn(int Listener, bool WaitModule, uint32_t LobbyServer, uint8_t ProxyRole)
{
	for (;;)
	{
		const int Handle = ::accept(Listener, nullptr, nullptr);
		if (Handle < 0)
			return;
		// With no cipher free the connection is closed at once and not counted in AcceptedCount;
		// the loop goes on to empty the backlog.
		if (FreeCiphers.empty())
		{
			::close(Handle);
			continue;
		}
		::fcntl(Handle, F_SETFL, ::fcntl(Handle, F_GETFL) | O_NONBLOCK);
		const int One = 1;
		::setsockopt(Handle, IPPROTO_TCP, TCP_NODELAY, &One, sizeof(One));
		auto C = std::make_unique<Client>();
		C->Handle = Handle;
		C->WaitModule = WaitModule;
		C->LobbyServer = LobbyServer;
		C->ProxyRole = ProxyRole;
		C->Cipher = FreeCiphers.back();
		// The cipher may come from an earlier connection, so its session key is cleared before
		// reuse.
		C->Cipher->SetSessionKey(nullptr, 0);
		FreeCiphers.pop_back();
		Clients.push_back(std::move(C));
		++AcceptedCount;
	}
}

// Closes the socket and returns the cipher to the pool, leaving the Client in place with Handle at
// -1. The early return makes a second call harmless; without it the same cipher would enter the
// pool twice. Only a wait module connection clears Online, since the login there is what sets it.
void LocalService::Close(Client& C)
{
	if (C.Handle < 0)
		return;
	::close(C.Handle);
	C.Handle = -1;
	if (C.WaitModule && Accounts.count(C.User))
		Accounts[C.User].Online = false;
	FreeCiphers.push_back(C.Cipher);
	C.Cipher = nullptr;
}

void LocalService::ReadFrom(Client& C)
{
	uint8_t Buffer[4096];
	for (;;)
	{
		const ssize_t Got = ::recv(C.Handle, Buffer, sizeof(Buffer), 0);
		if (Got > 0)
		{
			C.In.insert(C.In.end(), Buffer, Buffer + Got);
			continue;
		}
		// Zero means the other end closed. EAGAIN only means that nothing more is waiting, so the
		// bytes gathered so far go on to be parsed.
		if (Got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
		{
			Close(C);
			return;
		}
		break;
	}
	Frame F;
	int Result;
	// Handle is checked before each frame because handling the previous one may have closed the
	// client and set its Cipher to null. A result of zero leaves the rest in In until more bytes
	// arrive.
	while (C.Handle >= 0 && (Result = ReadFrame(*C.Cipher, C.In, F)) != 0)
	{
		if (Result < 0)
		{
			Close(C);
			return;
		}
		// Counted before dispatch, so Count also includes frames that get no answer.
		++Seen[F.Type];
		Handle(C, F);
	}
}

void LocalService::FlushTo(Client& C)
{
	while (C.Handle >= 0 && !C.Out.empty())
	{
		// MSG_NOSIGNAL turns a write to a closed connection into an error here instead of a
		// SIGPIPE that could end the test process.
		const ssize_t Sent = ::send(C.Handle, C.Out.data(), C.Out.size(), MSG_NOSIGNAL);
		if (Sent <= 0)
		{
			if (Sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
				Close(C);
			return;
		}
		// A partial send leaves the remainder at the front of Out; if the socket is full, Run asks
		// for POLLOUT and tries again later.
		C.Out.erase(C.Out.begin(), C.Out.begin() + Sent);
	}
}

// Conversations ------------------------------------------------------------------------------

void LocalService::Push(Client& C, uint8_t Type, const Body& Items)
{
	if (C.Handle < 0)
		return;
	// Encoding happens at once with the cipher's current key, even if the bytes leave later.
	// HandleKeyExchange depends on this.
	const Bytes Out = WriteFrame(*C.Cipher, 0, Type, RouterModule, PlayerModule, Items);
	C.Out.insert(C.Out.end(), Out.begin(), Out.end());
	FlushTo(C);
}

void LocalService::Reply(Client& C, uint8_t Request, Body Data)
{
	Body Items = {Item::Byte(Request)};
	// With no data the list is left out entirely rather than sent empty.
	if (!Data.empty())
		Items.push_back(Item::L(std::move(Data)));
	Push(C, Success, Items);
}

// Sends the request type followed by a list that starts with the error code; After adds items
// behind it. A failed page of "bob" thus carries the code and then "bob" in one list.
void LocalService::Fail(Client& C, uint8_t Request, uint32_t Code, Body After)
{
	Body Inner = {Item::LE32(Code)};
	for (Item& I : After)
		Inner.push_back(std::move(I));
	Push(C, Failure, {Item::Byte(Request), Item::L(std::move(Inner))});
}

// The order of the tests decides who may ask what. Key exchange works on any connection, lobby
// server and proxy clients then branch off, and player information, the message of the day and the
// data service are answered before any login check. Of the rest, router clients go to
// HandleRouter, while wait module clients must log in before anything else.
void LocalService::Handle(Client& C, const Frame& F)
{
	if (F.Type == KeyExchange)
		return HandleKeyExchange(C, F);
	if (F.Type == StillAlive)
		return;
	if (C.LobbyServer != 0)
		return HandleLobbyServer(C, F);
	if (C.ProxyRole != 0)
		return HandleProxy(C, F);
	if (F.Type == PlayerInfo)
	{
		const std::string Name = TextAt(F.Items, 0);
		if (!Accounts.count(Name) && Name != PartnerName())
			return Fail(C, PlayerInfo, ErrorPlayerNotRegistered);
		return Reply(C, PlayerInfo,
		             {Item::T("nick" + Name), Item::T(Name), Item::T("t2"), Item::T("t3"), Item::T("t4"), Item::T("t5"),
		              Item::T("t6")});
	}
	if (F.Type == MotdRequest)
		return Reply(C, MotdRequest, {Item::T(Motd[0]), Item::T(Motd[1])});
	if (F.Type == DataServiceType)
		return HandleDataRouter(C, F);
	if (!C.WaitModule)
		return HandleRouter(C, F);
	if (F.Type == LoginWaitModule)
	{
		const std::string Name = TextAt(F.Items, 0);
		auto It = Accounts.find(Name);
		if (It == Accounts.end() || !It->second.MayJoinWaitModule)
			return Fail(C, LoginWaitModule, ErrorPlayerNotRegistered);
		// The permission granted by JoinWaitModule is used up here, so each wait module login
		// needs a fresh request at the router.
		It->second.MayJoinWaitModule = false;
		It->second.Online = true;
		C.User = Name;
		return Reply(C, LoginWaitModule, {});
	}
	// Past this point C.User names an account that was found at login, which the index lookups
	// below and in HandleFriends rely on.
	if (C.User.empty())
		return Fail(C, F.Type, ErrorPlayerNotConnected);
	if (F.Type == LobbyMsg)
		return HandleLobbyRouter(C, F);

	if (F.Type == ModifyUser)
	{
		if (F.Class != 2)
			return Fail(C, ModifyUser, ErrorWrongPassword);
		Accounts[C.User].Password = TextAt(F.Items, 1);
		return Reply(C, ModifyUser, {});
	}
	HandleFriends(C, F);
}

void LocalService::HandleKeyExchange(Client& C, const Frame& F)
{
	const Item* Inner = ListAt(F.Items, 1);
	// A request of the wrong shape gets no answer. The block's size must match exactly, because it
	// is copied straight into the key structure below.
	if (!AnswerKeyExchange || TextAt(F.Items, 0) != "1" || !Inner || Inner->Items.size() < 3 ||
	    !Inner->Items[2].IsBlock() || Inner->Items[2].Bin.size() != sizeof(clRSAPublicKey))
		return;
	uint8_t Key[16];
	KVSecureRandom(Key, sizeof(Key));
	auto* Random = reinterpret_cast<clRSARandom*>(RsaRandom.data());
	KVCrypto_RandomInit(Rsa, Random);
	uint32_t Needed = 0;
	while (KVCrypto_RandomBytesNeeded(Rsa, &Needed, Random) && Needed > 0)
	{
		uint8_t Seed[64];
		// Seeds in pieces of at most 64 bytes: if 150 are needed and each update lowers the need
		// by what it was given, the pieces are 64, 64 and 22.
		const uint32_t Take = std::min<uint32_t>(Needed, sizeof(Seed));
		KVSecureRandom(Seed, Take);
		KVCrypto_RandomUpdate(Rsa, Random, Seed, Take);
	}
	clRSAPublicKey Public;
	std::memcpy(&Public, Inner->Items[2].Bin.data(), sizeof(Public));
	uint8_t Sealed[128];
	uint32_t Length = 0;
	// The first call has no output buffer and only obtains the length; the second encrypts once
	// that length is known to fit Sealed.
	KVCrypto_PKCEncrypt(Rsa, Key, sizeof(Key), nullptr, &Length, &Public, Random);
	if (Length == 0 || Length > sizeof(Sealed) ||
	    !KVCrypto_PKCEncrypt(Rsa, Key, sizeof(Key), Sealed, &Length, &Public, Random))
		return;
	Push(C, KeyExchange,
	     {Item::T("2"), Item::L({Item::T("1"), Item::T(std::to_string(Length)), Item::B(Bytes(Sealed, Sealed + Length))})});
	// Set only after the answer is encoded, since the client cannot read a frame under a key it
	// has yet to receive. Frames from here on use the new key.
	C.Cipher->SetSessionKey(Key, sizeof(Key));
}

void LocalService::HandleRouter(Client& C, const Frame& F)
{
	switch (F.Type)
	{
	case Login:
	{
		const std::string Name = TextAt(F.Items, 0);
		auto It = Accounts.find(Name);
		if (F.Class != 2)
			return Fail(C, Login, ErrorWrongPassword);
		if (It == Accounts.end())
			return Fail(C, Login, ErrorNotRegistered);
		if (It->second.Password != TextAt(F.Items, 1))
			return Fail(C, Login, ErrorWrongPassword);
		// Online is set by the wait module login, so a router login alone does not block a second
		// one.
		if (It->second.Online)
			return Fail(C, Login, ErrorAlreadyConnected);
		if (TextAt(F.Items, 2) == OldVersion())
			return Fail(C, Login, ErrorVersionTooOld);
		C.User = Name;
		C.RouterLoggedIn = true;
		return Reply(C, Login, {});
	}
	case JoinWaitModule:
		if (!C.RouterLoggedIn)
			return Fail(C, JoinWaitModule, ErrorPlayerNotConnected);
		Accounts[C.User].MayJoinWaitModule = true;
		return Reply(C, JoinWaitModule, {Item::T("127.0.0.1"), Item::LE32(WaitListenPort)});
	case NewUser:
	{
		if (F.Class != 2)
			return Fail(C, NewUser, ErrorNameUsed);
		const std::string Name = TextAt(F.Items, 1);
		// The partner's name is reserved because it is known without having an account.
		if (Name.empty() || Accounts.count(Name) || Name == PartnerName())
			return Fail(C, NewUser, ErrorNameUsed);
		Accounts[Name].Password = TextAt(F.Items, 2);
		return Reply(C, NewUser, {});
	}
	default:
		return Fail(C, F.Type, ErrorPlayerNotConnected);
	}
}

void LocalService::HandleFriends(Client& C, const Frame& F)
{
	Account& Me = Accounts[C.User];
	auto Known = [&](const std::string& Name) { return Name == PartnerName() || Accounts.count(Name) > 0; };
	auto FriendState = [&](const std::string& Name) {
		return Body{Item::T(Name), Item::LE32(1), Item::T("Glasshollow 3"), Item::LE32(0), Item::LE32(0),
		            Item::T("127.0.0.1")};
	};
	switch (F.Type)
	{
	case LoginFriends:
		Reply(C, LoginFriends, {});
		for (const std::string& Name : Me.Friends)
			Push(C, UpdateFriend, FriendState(Name));
		return;
	case AddFriend:
	{
		const std::string Name = TextAt(F.Items, 0);
		if (!Known(Name))
			return Fail(C, AddFriend, ErrorPlayerNotRegistered);
		// Adding a friend twice still succeeds but stores the name once; AddIgnore below refuses a
		// repeat instead.
		if (std::find(Me.Friends.begin(), Me.Friends.end(), Name) == Me.Friends.end())
			Me.Friends.push_back(Name);
		// The name follows the request type directly here, not inside a list, so Reply cannot be
		// used.
		Push(C, Success, {Item::Byte(AddFriend), Item::T(Name)});
		return Push(C, UpdateFriend, FriendState(Name));
	}
	case DelFriend:
	{
		const std::string Name = TextAt(F.Items, 0);
		auto It = std::find(Me.Friends.begin(), Me.Friends.end(), Name);
		if (It == Me.Friends.end())
			return Fail(C, DelFriend, ErrorPlayerNotRegistered);
		Me.Friends.erase(It);
		return Push(C, Success, {Item::Byte(DelFriend), Item::T(Name)});
	}
	case PagePlayer:
	{
		const Item* Names = ListAt(F.Items, 0);
		// Only the first name in the list is used; a missing list gives an empty name.
		const std::string Name = Names ? TextAt(Names->Items, 0) : std::string();
		if (Name != PartnerName())
			return Fail(C, PagePlayer, ErrorPlayerNotConnected, {Item::T(Name)});
		Push(C, Success, {Item::Byte(PagePlayer), Item::T(Name)});
		// The partner answers every page.
		return Push(C, Pager, {Item::T(PartnerName()), Item::T("re: " + TextAt(F.Items, 1)), Item::T("")});
	}
	case PeerPlayer:
	{
		const std::string Name = TextAt(F.Items, 0);
		const Item* Peer = ListAt(F.Items, 1);
		// Two items must be present before they are echoed below.
		if (Name != PartnerName() || !Peer || Peer->Items.size() < 2)
			return Fail(C, PeerPlayer, ErrorPlayerNotConnected, {Item::T(Name)});
		Push(C, Success, {Item::Byte(PeerPlayer), Item::T(Name)});
		// The partner sends the same data back.
		return Push(C, PeerMsg, {Item::T(PartnerName()), Item::L({Peer->Items[0], Peer->Items[1]})});
	}
	case AddIgnore:
	{
		const std::string Name = TextAt(F.Items, 0);
		// The name sits in a list of its own after the code, unlike the bare name in the page and
		// peer failures.
		if (!Known(Name))
			return Fail(C, AddIgnore, ErrorIgnoreUnknown, {Item::L({Item::T(Name)})});
		if (std::find(Me.Ignored.begin(), Me.Ignored.end(), Name) != Me.Ignored.end())
			return Fail(C, AddIgnore, ErrorIgnoreAgain, {Item::L({Item::T(Name)})});
		Me.Ignored.push_back(Name);
		return Reply(C, AddIgnore, {Item::T(Name)});
	}
	case DelIgnore:
	{
		const std::string Name = TextAt(F.Items, 0);
		auto It = std::find(Me.Ignored.begin(), Me.Ignored.end(), Name);
		if (It == Me.Ignored.end())
			return Fail(C, DelIgnore, ErrorIgnoreAgain, {Item::L({Item::T(Name)})});
		Me.Ignored.erase(It);
		return Reply(C, DelIgnore, {Item::T(Name)});
	}
	case IgnoreList:
		// The confirmation goes first and the names follow as separate messages, so an empty list
		// yields the confirmation alone.
		Reply(C, IgnoreList, {});
		for (const std::string& Name : Me.Ignored)
			Push(C, IgnoreFriend, {Item::T(Name)});
		return;
	case StatusChange:
		return Reply(C, StatusChange, {});
	case FriendList:
		Reply(C, FriendList, {});
		for (const std::string& Name : Me.Friends)
			Push(C, UpdateFriend, FriendState(Name));
		return;
	case DisconnectFriends:
		return Reply(C, DisconnectFriends, {});
	case SearchPlayer:
		if (!Known(TextAt(F.Items, 0)))
			return Fail(C, SearchPlayer, ErrorPlayerNotRegistered);
		return Reply(C, SearchPlayer, {Item::T(TextAt(F.Items, 0)), Item::LE32(1), Item::T("127.0.0.1")});
	default:
		return Fail(C, F.Type, ErrorPlayerNotConnected);
	}
}
} // namespace TestService
