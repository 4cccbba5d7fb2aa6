// A recorder of the menus' callbacks of the game's online client: every call
// becomes one line of text, in the order of the calls.
#pragma once

#include "online/COnlineServiceManager.h"

#include <algorithm>
#include <string>
#include <vector>

namespace OnlineTest
{
struct FMenuEvents
{
	std::vector<std::string> Lines;
	// What the listing byte said while each room was raised.
	std::vector<bool> ListingSeen;
	COnlineServiceManager* Manager = nullptr;

	static FMenuEvents& Of(void* User) { return *static_cast<FMenuEvents*>(User); }
	static void Lobby(void* U, uint32_t G, const char* Name, uint32_t A)
	{
		Of(U).Lines.push_back("Lobby " + std::to_string(G) + " " + Name + " " + std::to_string(A));
	}
	static void Room(void* U, uint32_t R, uint32_t S, const char* Name, uint32_t Players, const uint8_t*,
	                 const char* A, const char* B)
	{
		FMenuEvents& E = Of(U);
		E.Lines.push_back("Room " + std::to_string(R) + " " + std::to_string(S) + " " + Name + " " +
		                  std::to_string(Players) + " " + A + "/" + B);
		if (E.Manager)
			E.ListingSeen.push_back(E.Manager->IsListingRooms());
	}
	static void Removed(void* U, uint32_t R, uint32_t S)
	{
		Of(U).Lines.push_back("Removed " + std::to_string(R) + " " + std::to_string(S));
	}
	static void Joined(void* U, const char* Name, uint32_t R, uint32_t)
	{
		Of(U).Lines.push_back(std::string("Joined ") + Name + " " + std::to_string(R));
	}
	static void Left(void* U, const char* Name, uint32_t R, uint32_t)
	{
		Of(U).Lines.push_back(std::string("Left ") + Name + " " + std::to_string(R));
	}
	static void Chat(void* U, const char* Sender, const char* Text)
	{
		Of(U).Lines.push_back(std::string("Chat ") + Sender + " " + Text);
	}
	static void Page(void* U, const char* Sender, const char* Text)
	{
		Of(U).Lines.push_back(std::string("Page ") + Sender + " " + Text);
	}
	static void Friend(void* U, const char* Name, int32_t Status, const char* Last)
	{
		Of(U).Lines.push_back(std::string("Friend ") + Name + " " + std::to_string(Status) + " " + Last);
	}
	static void Ignore(void* U, const char* Name) { Of(U).Lines.push_back(std::string("Ignore ") + Name); }
	static void System(void* U, const char* Text) { Of(U).Lines.push_back(std::string("System ") + Text); }
	static void Invitation(void* U, const uint8_t* Block)
	{
		Of(U).Lines.push_back(std::string("Invitation ") + reinterpret_cast<const char*>(Block));
	}

	void InstallOn(COnlineServiceManager& M)
	{
		Manager = &M;
		M.SetLobbyCallback(this, &Lobby);
		M.SetRoomCallback(this, &Room);
		M.SetRoomRemovedCallback(this, &Removed);
		M.SetMemberJoinedCallback(this, &Joined);
		M.SetMemberLeftCallback(this, &Left);
		M.SetChatCallback(this, &Chat);
		M.SetPageCallback(this, &Page);
		M.SetFriendStatusCallback(this, &Friend);
		M.SetIgnoreCallback(this, &Ignore);
		for (int32_t Kind : {0, 1, 2, 185})
			M.SetSystemPageCallback(Kind, this, &System);
		M.SetInvitationCallback(this, &Invitation);
		Lines.clear();
	}
	bool Has(const std::string& Line) const { return std::find(Lines.begin(), Lines.end(), Line) != Lines.end(); }
	bool HasPrefix(const std::string& Prefix) const
	{
		return std::any_of(Lines.begin(), Lines.end(), [&](const std::string& L) { return L.rfind(Prefix, 0) == 0; });
	}
};
} // namespace OnlineTest
