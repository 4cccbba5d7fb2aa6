// FURL: where to go. A protocol, an optional host and port, a map, options and
// a portal, parsed from text, printed back, and completed from the defaults of
// the system ini's [URL] section.
#pragma once

#include "core/Base/CoreTypes.h"
#include "core/Base/Strings.h"
#include "core/Base/DynamicArray.h"

class FArchive;

enum ETravelType
{
	TRAVEL_Absolute = 0, // a new place: only the player's identity options carry over
	TRAVEL_Partial = 1,  // keeps the base's options
	TRAVEL_Relative = 2, // keeps the base's protocol, host, port, map and portal as well
};

class FURL
{
public:
	// Longest text that is parsed; the rest is cut off.
	enum { MAX_URL_TEXT = 1024 };

	FString Protocol;
	FString Host;
	INT Port = 0;
	FString Map;
	TArray<FString> Op;
	FString Portal;
	UBOOL Valid = 0;

	// The default URL, with Map when given, else the default map.
	explicit FURL(const TCHAR* InMap = nullptr);
	// Parses Text against Base (may be null) for the travel type.
	FURL(const FURL* Base, const TCHAR* Text, ETravelType Type);
	FURL(const FURL& Other) = default;
	FURL& operator=(const FURL& Other) = default;

	FString ToString(UBOOL FullyQualified = 0) const;
	// Replaces the first option with the same key ("Key=" or the whole bare word), else appends.
	void AddOption(const TCHAR* Option);
	// Every "Key=Value" line of the ini section, in file order.
	void AddOptionsFromIni(const TCHAR* Section, const TCHAR* Filename);
	UBOOL HasOption(const TCHAR* Option) const;
	// The rest of the first option starting with Key (given with its "="), else Default.
	const TCHAR* FindOptionValue(const TCHAR* Key, const TCHAR* Default) const;
	void SaveOptionToIni(const TCHAR* Key, const TCHAR* Section, const TCHAR* Filename) const;
	UBOOL UsesDefaultProtocol() const;
	UBOOL IsLocalDefault() const;
	static FString DefaultMapExtensionText() { return DefaultMapExtension; }
	// A map text ending in this names a link file holding the URL to go to.
	static const TCHAR* LinkFileExtension() { return TEXT(".vortan"); }
	// A plain file name (no folder, drive or "..") with the link-file extension:
	// typed as a URL it is such a map text, not a host.
	static UBOOL IsLinkFileName(const TCHAR* Name);

	friend FArchive& operator<<(FArchive& Ar, FURL& U);

	// Read from the system ini's [URL] section at engine start-up; emptied at its end.
	static void InitDefaults();
	static void ClearDefaults();

	static FString DefaultProtocol;
	static FString DefaultProtocolDescription;
	static FString DefaultName;
	static FString DefaultMap;
	static FString DefaultLocalMap;
	static FString DefaultHost;
	static FString DefaultPortal;
	static FString DefaultMapExt;
	static FString DefaultMapExtension;
	static FString DefaultSaveExt;
	static INT DefaultPort;

private:
	void ResetToDefault(const TCHAR* InMap);
};
