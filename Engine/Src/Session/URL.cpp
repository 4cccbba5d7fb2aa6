/*
 * Parses travel text into protocol, host, port, map, options and portal, and writes these parts
 * back as text. InitDefaults has to run before a URL is built, because each one starts from the
 * shared defaults and the parser compares with them to tell a game URL from others and a file name
 * from a host. The parser first takes over parts of the base, then splits off options and portal,
 * then takes protocol, host and port from the front; what remains is the map. A failed parse ends
 * as the defaults with Valid at 0.
 */
#include "engine/Session/URL.h"

#include "engine/Game/MapNames.h"

#include "core/Base/Archive.h"
#include "core/Base/CharFunctions.h"
#include "core/Base/CoreGlobals.h"
#include "core/Base/Parse.h"
#include "core/System/ConfigCache.h"

#include <string>
#include <vector>

FString FURL::DefaultProtocol;
FString FURL::DefaultProtocolDescription;
FString FURL::DefaultName;
FString FURL::DefaultMap;
FString FURL::DefaultLocalMap;
FString FURL::DefaultHost;
FString FURL::DefaultPortal;
FString FURL::DefaultMapExt;
FString FURL::DefaultMapExtension;
FString FURL::DefaultSaveExt;
INT FURL::DefaultPort = 0;

namespace
{
	const TCHAR* const URL_SECTION = TEXT("URL");

	// Options that describe one travel step and never carry over to the next.
	const TCHAR* const TransientOptions[] = {TEXT("PUSH"), TEXT("POP"), TEXT("PEER"), TEXT("LOAD")};

	// The player's identity, kept across an absolute travel.
	const TCHAR* const IdentityOptions[] = {TEXT("Name="), TEXT("Team="), TEXT("Class="), TEXT("Skin="),
		TEXT("Face="), TEXT("Voice="), TEXT("OverrideClass=")};

	UBOOL HasBlank(const FString& S) { return appStrchr(*S, ' ') != nullptr; }

	// Text starts with Word (any case) and the next character is no ASCII letter or digit.
	UBOOL StartsWithWord(const TCHAR* Text, const FString& Word)
	{
		const INT Len = Word.Len();
		// Text[Len] is read only after Len characters matched, so the read never passes the end of
		// the text. For the word abc, "ABC/x" matches and "abcd" does not.
		return appStrnicmp(Text, *Word, Len) == 0 && !appIsAlnum(Text[Len]);
	}

	INT IndexOf(const std::u16string& S, TCHAR C, size_t From = 0)
	{
		const size_t At = S.find(C, From);
		return At == std::u16string::npos ? -1 : static_cast<INT>(At);
	}

	FString ToFString(const std::u16string& S) { return FString(S.c_str()); }
}

UBOOL FURL::IsLinkFileName(const TCHAR* Name)
{
	const INT Len = Name ? appStrlen(Name) : 0;
	const INT ExtLen = appStrlen(LinkFileExtension());
	// The length test comes first, so the suffix never starts before the name. A null name counts
	// as length 0 and fails here.
	return Len > ExtLen && appStricmp(Name + Len - ExtLen, LinkFileExtension()) == 0 && appIsPlainName(Name);
}

void FURL::InitDefaults()
{
	if (!GConfig) return;
	DefaultProtocol = GConfig->GetStr(URL_SECTION, TEXT("Protocol"));
	DefaultProtocolDescription = GConfig->GetStr(URL_SECTION, TEXT("ProtocolDescription"));
	DefaultName = GConfig->GetStr(URL_SECTION, TEXT("Name"));
	DefaultMap = GConfig->GetStr(URL_SECTION, TEXT("Map"));
	DefaultLocalMap = GConfig->GetStr(URL_SECTION, TEXT("LocalMap"));
	DefaultHost = GConfig->GetStr(URL_SECTION, TEXT("Host"));
	DefaultPortal = GConfig->GetStr(URL_SECTION, TEXT("Portal"));
	DefaultMapExt = GConfig->GetStr(URL_SECTION, TEXT("MapExt"));
	DefaultMapExtension = FString(TEXT(".")) + DefaultMapExt;
	DefaultSaveExt = GConfig->GetStr(URL_SECTION, TEXT("SaveExt"));
	DefaultPort = appAtoi(GConfig->GetStr(URL_SECTION, TEXT("Port")));
}

void FURL::ClearDefaults()
{
	DefaultProtocol.Empty();
	DefaultProtocolDescription.Empty();
	DefaultName.Empty();
	DefaultMap.Empty();
	DefaultLocalMap.Empty();
	DefaultHost.Empty();
	DefaultPortal.Empty();
	DefaultMapExt.Empty();
	DefaultSaveExt.Empty();
}

FURL::FURL(const TCHAR* InMap)
{
	ResetToDefault(InMap);
}

void FURL::ResetToDefault(const TCHAR* InMap)
{
	// Every part is assigned, because the parser also calls this to undo a half-finished parse
	// before it clears Valid.
	Protocol = DefaultProtocol;
	Host = DefaultHost;
	Port = DefaultPort;
	Map = InMap ? FString(InMap) : DefaultMap;
	Op.Empty();
	Portal = DefaultPortal;
	Valid = 1;
}

// Relative travel starts from the base's address and its lasting options, partial travel takes
// only those options, and absolute travel takes only the identity options, and those only under
// the default protocol.
FURL::FURL(const FURL* Base, const TCHAR* Text, ETravelType Type)
{
	ResetToDefault(nullptr);

	// A longer text is cut, never read beyond.
	std::u16string Work;
	for (const TCHAR* C = Text; C && *C && Work.size() < MAX_URL_TEXT; ++C) Work.push_back(*C);

	// Whatever the text gives, the base's map still counts as given for relative
	// travel: an empty relative step stays where the base is instead of failing.
	UBOOL MapGiven = 0;
	if (Type == TRAVEL_Relative && Base)
	{
		Protocol = Base->Protocol;
		Host = Base->Host;
		Map = Base->Map;
		Portal = Base->Portal;
		Port = Base->Port;
		MapGiven = Base->Valid && !Base->Map.IsEmpty();
	}
	if ((Type == TRAVEL_Relative || Type == TRAVEL_Partial) && Base)
	{
		for (INT i = 0; i < Base->Op.Num(); ++i)
		{
			UBOOL Transient = 0;
			// The whole option has to equal the word: "LOAD" is dropped, but "LOAD=x" is carried
			// over.
			for (const TCHAR* T : TransientOptions) Transient |= appStricmp(*Base->Op(i), T) == 0;
			if (!Transient) Op.AddItem(Base->Op(i));
		}
	}

	size_t Start = 0;
	while (Start < Work.size() && Work[Start] == ' ') ++Start;
	Work.erase(0, Start);

	UBOOL Invalid = 0;
	UBOOL HostGiven = 0;
	UBOOL PortalGiven = 0;

	// Options and portal: every segment after the first "?" or "#".
	const size_t FirstDelim = Work.find_first_of(u"?#");
	// Without a delimiter FirstDelim is npos, and the whole text becomes the address.
	std::u16string Address = Work.substr(0, FirstDelim);
	if (FirstDelim != std::u16string::npos)
	{
		size_t At = FirstDelim;
		while (At < Work.size())
		{
			// For "?a=1#top" the first pass sees "?" with the segment "a=1", the second "#" with
			// "top". The character at Next is kept as the kind of the following segment.
			const TCHAR Kind = Work[At];
			const size_t Next = Work.find_first_of(u"?#", At + 1);
			const std::u16string Segment = Work.substr(At + 1, Next == std::u16string::npos ? std::u16string::npos : Next - At - 1);
			if (Segment.find(u' ') != std::u16string::npos)
			{
				Invalid = 1;
				break;
			}
			if (Kind == '?')
			{
				// A "?" with nothing after it names no option.
				if (!Segment.empty()) AddOption(Segment.c_str());
			}
			else
			{
				Portal = ToFString(Segment);
				PortalGiven = 1;
			}
			if (Next == std::u16string::npos) break;
			At = Next;
		}
	}

	if (!Invalid)
	{
		if (Address.size() > 2 && Address[1] == ':')
		{
			// A drive letter: a local file with the default protocol.
			Protocol = DefaultProtocol;
			Host.Empty();
			Map = ToFString(Address);
			// A portal the text named is kept; only a missing one takes the default.
			if (!PortalGiven) Portal = DefaultPortal;
			// Emptied so that the map step further down does not split the path at a slash and
			// take part of it as a portal.
			Address.clear();
			HostGiven = 1;
			MapGiven = 1;
		}
		else
		{
			const INT Colon = IndexOf(Address, ':');
			const INT Dot = IndexOf(Address, '.');
			// A colon behind the first dot introduces a port and not a protocol: in "a.b:80" the
			// dot comes first, so the text stays whole for the host step.
			if (Colon >= 2 && (Dot < 0 || Colon < Dot))
			{
				Protocol = ToFString(Address.substr(0, static_cast<size_t>(Colon)));
				Address.erase(0, static_cast<size_t>(Colon) + 1);
			}
			if (!Address.empty() && Address[0] == '/')
			{
				if (Address.size() < 2 || Address[1] != '/')
					Invalid = 1;
				else
				{
					// Drops the default or inherited host, so "//town" ends with an empty host and
					// the map "town".
					Host.Empty();
					Address.erase(0, 2);
					HostGiven = 1;
				}
			}
			if (!Invalid)
			{
				// A game URL that is only a link file's name leads to that file; after "//" a host was asked for.
				const UBOOL LinkFile = !HostGiven && UsesDefaultProtocol() && IsLinkFileName(Address.c_str());
				// The first dot past the first character decides. With a map extension of abc,
				// "town.abc" stays a map name, while "town.net/x" gives the host "town.net" and
				// leaves "x" as the address.
				const INT HostDot = IndexOf(Address, '.', 1);
				if (HostDot >= 1 && !LinkFile && !StartsWithWord(Address.c_str() + HostDot + 1, DefaultMapExt)
					&& !StartsWithWord(Address.c_str() + HostDot + 1, DefaultSaveExt))
				{
					const INT Slash = IndexOf(Address, '/');
					std::u16string HostPart = Slash < 0 ? Address : Address.substr(0, static_cast<size_t>(Slash));
					const INT PortColon = IndexOf(HostPart, ':');
					if (PortColon >= 0)
					{
						// Without a colon the port from the defaults or from a relative base
						// stays.
						Port = appAtoi(HostPart.c_str() + PortColon + 1);
						HostPart.erase(static_cast<size_t>(PortColon));
					}
					Host = ToFString(HostPart);
					// The map held so far does not belong to the new host, so it is replaced even
					// if no address follows.
					if (UsesDefaultProtocol())
						Map = DefaultMap;
					else
						Map.Empty();
					Address = Slash < 0 ? std::u16string() : Address.substr(static_cast<size_t>(Slash) + 1);
					HostGiven = 1;
				}
			}
		}
	}

	if (!Invalid && Type == TRAVEL_Absolute && Base && UsesDefaultProtocol())
	{
		// The text's own options are already in Op and win over the base's. A key that is missing,
		// or present with an empty value such as "Name=", takes the base's option.
		for (INT i = 0; i < Base->Op.Num(); ++i)
			for (const TCHAR* Key : IdentityOptions)
				if (appStrnicmp(*Base->Op(i), Key, appStrlen(Key)) == 0 && !*FindOptionValue(Key, TEXT("")))
					AddOption(*Base->Op(i));
	}

	if (!Invalid && !Address.empty())
	{
		if (UsesDefaultProtocol())
		{
			const INT Slash = IndexOf(Address, '/');
			if (Slash >= 0)
			{
				// "town/gate/" gives the map "town" and the portal "gate", since one trailing
				// slash is allowed; "town/gate/x" is invalid. A portal found here replaces one
				// given after "#".
				std::u16string PortalPart = Address.substr(static_cast<size_t>(Slash) + 1);
				const INT Second = IndexOf(PortalPart, '/');
				if (Second >= 0)
				{
					if (static_cast<size_t>(Second) + 1 < PortalPart.size()) Invalid = 1;
					PortalPart.erase(static_cast<size_t>(Second));
				}
				Portal = ToFString(PortalPart);
				Address.erase(static_cast<size_t>(Slash));
			}
			MapGiven = 1;
		}
		Map = ToFString(Address);
	}

	// A URL has to name a host, a map under the default protocol, or at least one option. Blanks
	// in the map are not checked, so a local path may contain them.
	if (Invalid || HasBlank(Protocol) || HasBlank(Host) || HasBlank(Portal)
		|| !(HostGiven || (MapGiven && UsesDefaultProtocol()) || Op.Num() > 0))
	{
		ResetToDefault(nullptr);
		Valid = 0;
	}
}

FString FURL::ToString(UBOOL FullyQualified) const
{
	FString Result;
	// Parts equal to the defaults are left out, so a short form means the same only to a reader
	// with the same defaults.
	if (appStricmp(*Protocol, *DefaultProtocol) != 0 || FullyQualified)
	{
		Result += Protocol;
		Result += TEXT(":");
		if (appStricmp(*Host, *DefaultHost) != 0) Result += TEXT("//");
	}
	if (appStricmp(*Host, *DefaultHost) != 0 || Port != DefaultPort)
	{
		Result += Host;
		if (Port != DefaultPort) Result += FString::Printf(TEXT(":%i"), Port);
		Result += TEXT("/");
	}
	if (!Map.IsEmpty()) Result += Map;
	for (INT i = 0; i < Op.Num(); ++i)
	{
		Result += TEXT("?");
		Result += Op(i);
	}
	if (!Portal.IsEmpty())
	{
		Result += TEXT("#");
		Result += Portal;
	}
	return Result;
}

void FURL::AddOption(const TCHAR* Option)
{
	if (!Option) return;
	const TCHAR* Equals = appStrchr(Option, '=');
	// With its "=" the key; a bare word compares with its end, so it matches only itself.
	const INT KeyLen = Equals ? static_cast<INT>(Equals - Option) + 1 : appStrlen(Option) + 1;
	for (INT i = 0; i < Op.Num(); ++i)
	{
		if (appStrnicmp(*Op(i), Option, KeyLen) == 0)
		{
			// Replaced in place, so the options keep their order. "Name=B" compares five
			// characters and overwrites "Name=A"; the bare word "LOAD" does not touch "LOAD=x".
			Op(i) = Option;
			return;
		}
	}
	Op.AddItem(FString(Option));
}

void FURL::AddOptionsFromIni(const TCHAR* Section, const TCHAR* Filename)
{
	if (!GConfig) return;
	std::vector<TCHAR> Buffer(32000);
	// A section too long for the buffer still gives the lines that fit.
	GConfig->GetSection(Section, Buffer.data(), static_cast<INT>(Buffer.size()), Filename);
	// The lines lie back to back, each ended by a zero, and an empty one ends the list. The vector
	// starts zeroed, so a buffer left untouched yields no lines.
	for (const TCHAR* Line = Buffer.data(); *Line; Line += appStrlen(Line) + 1)
		AddOption(Line);
}

UBOOL FURL::HasOption(const TCHAR* Option) const
{
	for (INT i = 0; i < Op.Num(); ++i)
		if (appStricmp(*Op(i), Option) == 0) return 1;
	return 0;
}

// Key has to include its "=", because only the prefix is compared: "Name" alone would also match
// "Nameplate=x". The result points into the stored option, so it must not be used after Op
// changes.
const TCHAR* FURL::FindOptionValue(const TCHAR* Key, const TCHAR* Default) const
{
	const INT Len = appStrlen(Key);
	for (INT i = 0; i < Op.Num(); ++i)
		if (appStrnicmp(*Op(i), Key, Len) == 0) return *Op(i) + Len;
	return Default;
}

void FURL::SaveOptionToIni(const TCHAR* Key, const TCHAR* Section, const TCHAR* Filename) const
{
	if (!GConfig || !Key) return;
	const INT Len = appStrlen(Key);
	for (INT i = 0; i < Op.Num(); ++i)
	{
		const TCHAR* Text = *Op(i);
		// Key comes without "=" here, unlike in FindOptionValue, so the sign is checked
		// separately. If no option matches, nothing is written.
		if (appStrnicmp(Text, Key, Len) == 0 && Text[Len] == '=')
			GConfig->SetString(Section, Key, Text + Len + 1, Filename);
	}
}

UBOOL FURL::UsesDefaultProtocol() const
{
	return appStricmp(*Protocol, *DefaultProtocol) == 0;
}

UBOOL FURL::IsLocalDefault() const
{
	return UsesDefaultProtocol() && Host.IsEmpty();
}

FArchive& operator<<(FArchive& Ar, FURL& U)
{
	// This order is the stored format for both loading and saving.
	Ar << U.Protocol << U.Host << U.Map << U.Portal << U.Op << U.Port << U.Valid;
	return Ar;
}
