// Whole-file text and byte transfers through a file manager.
#include "core/System/TextFiles.h"
#include "core/System/FileManager.h"
#include "core/Base/Strings.h"

#include <memory>

static FFileManager* PickManager(FFileManager* FileManager)
{
	// GFileManager may itself be null, so callers still test the result.
	return FileManager ? FileManager : GFileManager;
}

// Reads the whole file into Bytes; returns the close result. Opened tells
// whether a reader could be made at all.
static UBOOL ReadWholeFile(TArray<BYTE>& Bytes, const TCHAR* Filename, FFileManager* FileManager, UBOOL& Opened)
{
	Opened = 0;
	FileManager = PickManager(FileManager);
	if (!FileManager)
		return 0;
	std::unique_ptr<FArchive> Reader(FileManager->CreateFileReader(Filename, 0, GNull));
	if (!Reader)
		return 0;
	Opened = 1;
	const INT Size = Reader->TotalSize();
	// Bytes is emptied only once a reader exists, so a file that cannot be opened leaves the
	// caller's array as it was.
	Bytes.Empty(Size > 0 ? Size : 0);
	if (Size < 0)
	{
		Reader->Close();
		return 0;
	}
	Bytes.AddZeroed(Size);
	if (Size)
		Reader->Serialize(Bytes.GetData(), Size);
	return Reader->Close();
}

UBOOL appLoadFileToArray(TArray<BYTE>& Result, const TCHAR* Filename, FFileManager* FileManager)
{
	UBOOL Opened;
	return ReadWholeFile(Result, Filename, FileManager, Opened);
}

UBOOL appSaveArrayToFile(const TArray<BYTE>& Array, const TCHAR* Filename, FFileManager* FileManager)
{
	FileManager = PickManager(FileManager);
	if (!FileManager)
		return 0;
	std::unique_ptr<FArchive> Writer(FileManager->CreateFileWriter(Filename, FILEWRITE_Atomic, GNull));
	if (!Writer)
		return 0;
	// An empty array skips the transfer but still goes through Close, whose result is the one
	// returned.
	if (Array.Num())
		Writer->Serialize(const_cast<BYTE*>(Array.GetData()), Array.Num());
	return Writer->Close();
}

UBOOL appLoadFileToString(FString& Result, const TCHAR* Filename, FFileManager* FileManager)
{
	TArray<BYTE> Bytes;
	UBOOL Opened;
	const UBOOL Ok = ReadWholeFile(Bytes, Filename, FileManager, Opened);
	// Result keeps its old text when no reader could be made. Past this point it is replaced, even
	// if Ok is 0.
	if (!Opened)
		return 0;
	const INT N = Bytes.Num();
	const BYTE* B = Bytes.GetData();
	TArray<TCHAR>& Chars = Result.GetCharArray();
	Chars.Empty();
	// The mark counts only in a file of even length. FF FE 41 00 has N = 4, so Count is 1 and the
	// one character is 0x0041; the extra place holds the terminator.
	if (N >= 2 && (N & 1) == 0 && B[0] == 0xFF && B[1] == 0xFE)
	{
		const INT Count = (N - 2) / 2;
		Chars.Add(Count + 1);
		for (INT i = 0; i < Count; ++i)
			Chars[i] = static_cast<TCHAR>(B[2 + 2 * i] | (B[3 + 2 * i] << 8));
		Chars[Count] = 0;
	}
	else if (N >= 2 && (N & 1) == 0 && B[0] == 0xFE && B[1] == 0xFF)
	{
		const INT Count = (N - 2) / 2;
		Chars.Add(Count + 1);
		for (INT i = 0; i < Count; ++i)
			Chars[i] = static_cast<TCHAR>((B[2 + 2 * i] << 8) | B[3 + 2 * i]);
		Chars[Count] = 0;
	}
	else
	{
		// Without a usable mark each byte widens to one character of the same value, so an
		// odd-length file starting FF FE keeps those two as text.
		Chars.Add(N + 1);
		for (INT i = 0; i < N; ++i)
			Chars[i] = static_cast<TCHAR>(B[i]);
		Chars[N] = 0;
	}
	return Ok;
}

UBOOL appSaveStringToFile(const FString& String, const TCHAR* Filename, FFileManager* FileManager)
{
	FileManager = PickManager(FileManager);
	if (!FileManager)
		return 0;
	std::unique_ptr<FArchive> Writer(FileManager->CreateFileWriter(Filename, FILEWRITE_EvenIfReadOnly | FILEWRITE_Atomic, GNull));
	if (!Writer)
		return 0;
	const INT Len = String.Len();
	const TCHAR* Text = *String;
	if (appIsPureAnsi(Text))
	{
		for (INT i = 0; i < Len; ++i)
		{
			BYTE C = static_cast<BYTE>(Text[i]);
			*Writer << C;
		}
	}
	else
	{
		BYTE Mark[2] = { 0xFF, 0xFE };
		Writer->Serialize(Mark, 2);
		for (INT i = 0; i < Len; ++i)
		{
			// Low byte first, to agree with the mark: 0x20AC is written as AC 20, which the loader
			// puts back together.
			BYTE Pair[2] = { static_cast<BYTE>(Text[i] & 0xFF), static_cast<BYTE>(Text[i] >> 8) };
			Writer->Serialize(Pair, 2);
		}
	}
	return Writer->Close();
}
