#include "engine/Input/LockStepCommands.h"

#include "core/Base/CharFunctions.h"
#include "core/Base/Exec.h"
#include "core/Base/OutputDevice.h"
#include "core/Base/Parse.h"
#include "core/Base/Strings.h"

FLockStepCommandChannel* GLockStepCommands = nullptr;

namespace
{
	// Gameplay commands a partner may make this station run; none until the
	// game names them, so a partner runs nothing here by default.
	FString GAllowed;

	UBOOL IsAllowedWord(const TCHAR* Word)
	{
		const TCHAR* Stream = *GAllowed;
		FString Allowed;
		while (appParseToken(&Stream, Allowed, 0))
			if (!appStricmp(*Allowed, Word)) return 1;
		return 0;
	}
}

void appSetLockStepCommandList(const TCHAR* Words)
{
	GAllowed = Words ? Words : TEXT("");
}

UBOOL appPackLockStepCommand(const TCHAR* Command, BYTE (&Field)[LOCKSTEP_COMMAND_FIELD])
{
	for (BYTE& B : Field) B = 0;
	if (!Command) return 0;
	const INT Length = appStrlen(Command);
	// The terminator must fit: a longer command is dropped, not cut.
	if (Length >= LOCKSTEP_COMMAND_FIELD) return 0;
	for (INT i = 0; i < Length; ++i)
	{
		if (Command[i] > 255) return 0;
		Field[i] = static_cast<BYTE>(Command[i]);
	}
	return 1;
}

UBOOL appRunLockStepCommand(const BYTE* Payload, INT Size, FExec& Exec, FOutputDevice& Ar)
{
	if (!Payload || Size != LOCKSTEP_COMMAND_FIELD) return 0;
	TCHAR Text[LOCKSTEP_COMMAND_FIELD];
	INT Length = -1;
	for (INT i = 0; i < LOCKSTEP_COMMAND_FIELD; ++i)
	{
		Text[i] = Payload[i];
		if (!Payload[i])
		{
			Length = i;
			break;
		}
		// Control characters, "|" and ";" would smuggle a second command in;
		// text beyond printable ASCII has no gameplay command.
		if (Payload[i] < 32 || Payload[i] > 126 || Payload[i] == '|' || Payload[i] == ';') return 0;
	}
	if (Length <= 0) return 0;
	const TCHAR* Stream = Text;
	FString Word;
	if (!appParseToken(&Stream, Word, 0) || !IsAllowedWord(*Word))
	{
		Ar.Logf(TEXT("A partner's command '%s' is not a gameplay command; it is not run"), Text);
		return 0;
	}
	Exec.Exec(Text, Ar);
	return 1;
}
