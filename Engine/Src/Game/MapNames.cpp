/*
 * Strips extensions from map names and checks names by their text alone, without asking the file
 * system; the plain-name check builds on the relative-path check and adds a ban on separators.
 */
#include "engine/Game/MapNames.h"

#include "core/Base/CharFunctions.h"

namespace
{
	UBOOL ContainsNoCase(const TCHAR* Text, const TCHAR* Part)
	{
		const INT PartLen = appStrlen(Part);
		// An empty part counts as not found; a compare of zero characters would otherwise match at
		// once.
		if (PartLen == 0) return 0;
		for (const TCHAR* At = Text; *At; ++At)
			if (appStrnicmp(At, Part, PartLen) == 0) return 1;
		return 0;
	}

}

FString appMapNameWithoutExtension(const TCHAR* MapText, const TCHAR* Extension)
{
	const FString Text = MapText ? MapText : TEXT("");
	FString Ext = Extension ? Extension : TEXT("");
	if (Ext.Len() && Ext[0] != '.') Ext = FString(TEXT(".")) + Ext;
	if (Text.Len() >= 4 && (ContainsNoCase(*Text, TEXT(".vtm")) || (Ext.Len() > 1 && ContainsNoCase(*Text, *Ext))))
		return Text.LeftChop(4);
	return Text;
}

UBOOL appIsSafeRelativeName(const TCHAR* Name)
{
	if (!Name || !*Name || Name[0] == '.' || appIsPathSeparator(Name[0])) return 0;
	if (appIsAlpha(Name[0]) && Name[1] == ':') return 0;
	// Every component: not "..", not starting with a dot.
	const TCHAR* Start = Name;
	// The closing zero ends a component just as a separator does: "a\b" passes, "a\" fails on its
	// empty last component.
	for (const TCHAR* At = Name;; ++At)
	{
		if (*At == 0 || appIsPathSeparator(*At))
		{
			if (At == Start || *Start == '.') return 0;
			if (*At == 0) return 1;
			Start = At + 1;
		}
		else if (*At == ':')
			return 0;
	}
}

UBOOL appIsPlainName(const TCHAR* Name)
{
	if (!appIsSafeRelativeName(Name)) return 0;
	for (const TCHAR* At = Name; *At; ++At)
		if (appIsPathSeparator(*At)) return 0;
	return 1;
}
