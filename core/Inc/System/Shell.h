// Processes, the shell and text services of the platform, message boxes and unique messages.
#pragma once

#include "core/Base/CoreTypes.h"
#include "core/Base/Format.h"

// Everything from here on works on zero-terminated TCHAR text. Functions that take a buffer also
// take its size, because the storage stays with the caller.
UBOOL appRunCommand(const TCHAR* CommandLine);
UBOOL appLaunchURLText(const TCHAR* URL, const TCHAR* Parms, TCHAR* Error, INT ErrorCount);
const TCHAR* appGetSystemErrorMessage(INT Code = 0);
TCHAR* appStrupr(TCHAR* Text);
const TCHAR* appComputerName();
const TCHAR* appUserName();
INT appFullPath(const TCHAR* Relative, TCHAR* Buffer, INT Size);
UBOOL appClipboardCopy(const TCHAR* Text);
// Fills Buffer with the clipboard's text; returns its length.
INT appClipboardPaste(TCHAR* Buffer, INT BufferCount);
UBOOL appGetFileNamePart(const TCHAR* Path, TCHAR* Buffer, INT Size);
INT appFileAgeDays(const TCHAR* Filename);

UBOOL appMsgfArgs(INT Type, const TCHAR* Fmt, const FFormatArg* Args, INT NumArgs);
INT appMsgfExArgs(INT Type, const TCHAR* Fmt, const FFormatArg* Args, INT NumArgs);
// GH_FORMAT_ARGS turns the typed arguments into the FormatList_ and FormatCount_ used here, so the
// work happens in the one non-template appMsgfArgs and each instantiation only packs its list.
template <typename... T> inline UBOOL appMsgf(INT Type, const TCHAR* Fmt, const T&... Args) { GH_FORMAT_ARGS(Args); return appMsgfArgs(Type, Fmt, FormatList_, FormatCount_); }
// Packs like appMsgf but hands back the INT of appMsgfExArgs unchanged.
template <typename... T> inline INT appMsgfEx(INT Type, const TCHAR* Fmt, const T&... Args) { GH_FORMAT_ARGS(Args); return appMsgfExArgs(Type, Fmt, FormatList_, FormatCount_); }
void appAddUniqueMessageArgs(const TCHAR* Key, const TCHAR* Fmt, const FFormatArg* Args, INT NumArgs);
// Key goes through as it stands; only the arguments after Fmt enter the format list.
template <typename... T> inline void appAddUniqueMessagef(const TCHAR* Key, const TCHAR* Fmt, const T&... Args) { GH_FORMAT_ARGS(Args); appAddUniqueMessageArgs(Key, Fmt, FormatList_, FormatCount_); }
INT appUniqueMessageCount();
