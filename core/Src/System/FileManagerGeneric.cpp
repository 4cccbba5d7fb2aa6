/*
 * Builds larger file operations from single steps that a platform's manager supplies. Copying
 * streams data through a reader and a writer, moving is a copy followed by a delete, and the tree
 * operations call their own method again with Tree set to 0 for one directory. This class answers
 * that single-directory call with 0, so a derived manager has to override it.
 */
#include "core/System/FileManager.h"
#include "core/Base/CharFunctions.h"

// One shared instance lives for the whole program; callers must not delete it.
FFileManager* appNullFileManager()
{
	static FFileManagerNull Null;
	return &Null;
}

DWORD FFileManagerGeneric::CopyChunked(const TCHAR* Dest, const TCHAR* Src, UBOOL Replace, UBOOL EvenIfReadOnly, FCopyProgress* Progress)
{
	// Progress gets 0 at the start and 1 at the end even when the copy fails, so only the return
	// value tells success.
	if (Progress) Progress->Poll(0.f);
	DWORD Result = COPY_Fail;
	FArchive* Reader = CreateFileReader(Src, 0, GNull);
	if (Reader)
	{
		const DWORD Flags = (Replace ? 0u : DWORD(FILEWRITE_NoReplaceExisting)) | (EvenIfReadOnly ? DWORD(FILEWRITE_EvenIfReadOnly) : 0u);
		FArchive* Writer = CreateFileWriter(Dest, Flags, GNull);
		if (Writer)
		{
			const INT Size = Reader->TotalSize();
			BYTE Buffer[COPY_CHUNK];
			// An empty source skips the loop, which also avoids dividing by zero, and still gives
			// an empty destination and COPY_OK.
			for (INT Done = 0; Done < Size && !Reader->IsError() && !Writer->IsError();)
			{
				if (Progress) Progress->Poll(static_cast<FLOAT>(Done) / static_cast<FLOAT>(Size));
				const INT Count = Size - Done < COPY_CHUNK ? Size - Done : static_cast<INT>(COPY_CHUNK);
				Reader->Serialize(Buffer, Count);
				if (Reader->IsError()) break;
				Writer->Serialize(Buffer, Count);
				Done += Count;
			}
			// Closing comes before judging the result, since buffered data may fail only then. If
			// no writer was opened this part is skipped, so a destination that refused replacement
			// is not deleted.
			const UBOOL WriterOk = Writer->Close();
			delete Writer;
			const UBOOL ReaderOk = Reader->Close();
			if (WriterOk && ReaderOk)
				Result = COPY_OK;
			else
				// A partial destination is never left behind.
				Delete(Dest, 0, 1);
		}
		delete Reader;
	}
	if (Progress) Progress->Poll(1.f);
	return Result;
}

DWORD FFileManagerGeneric::Copy(const TCHAR* Dest, const TCHAR* Src, UBOOL Replace, UBOOL EvenIfReadOnly, UBOOL Attributes, FCopyProgress* Progress)
{
	(void)Attributes;
	return CopyChunked(Dest, Src, Replace, EvenIfReadOnly, Progress);
}

UBOOL FFileManagerGeneric::Move(const TCHAR* Dest, const TCHAR* Src, UBOOL Replace, UBOOL EvenIfReadOnly, UBOOL Attributes)
{
	if (Copy(Dest, Src, Replace, EvenIfReadOnly, Attributes, nullptr) != COPY_OK) return 0;
	// Reached only after a complete copy; a failed one leaves the source in place.
	Delete(Src, 1, 1);
	return 1;
}

namespace
{

	// A drive ("C:"), a lone separator, or a network prefix ("\\", "\\server", "\\server\share").
	UBOOL IsPathRoot(const FString& Part)
	{
		const INT Len = Part.Len();
		if (Len == 0) return 1;
		if (Len == 2 && Part[1] == ':') return 1;
		if (Len == 1 && appIsPathSeparator(Part[0])) return 1;
		if (Len >= 2 && appIsPathSeparator(Part[0]) && appIsPathSeparator(Part[1]))
		{
			// \\server\share has one further separator and is a root; \\server\share\maps has two
			// and is an ordinary directory.
			INT Separators = 0;
			for (INT i = 2; i < Len; ++i)
				if (appIsPathSeparator(Part[i])) ++Separators;
			return Separators <= 1;
		}
		return 0;
	}
}

UBOOL FFileManagerGeneric::MakeDirectory(const TCHAR* Path, UBOOL Tree)
{
	if (!Tree) return 0;
	if (!Path) return 0;
	INT Handled = 0;
	const INT Len = appStrlen(Path);
	// Running up to and including Len handles a last part without a trailing separator. For C:\a\b
	// the drive is skipped, then C:\a and C:\a\b are made in that order, parents first.
	for (INT i = 0; i <= Len; ++i)
	{
		if (i < Len && !appIsPathSeparator(Path[i])) continue;
		if (i == 0) continue;
		const FString Part(i, Path);
		if (IsPathRoot(Part) || appIsPathSeparator(Path[i - 1])) continue;
		if (!MakeDirectory(*Part, 0)) return 0;
		++Handled;
	}
	// A path made of nothing but a root creates nothing and returns 0.
	return Handled > 0;
}

// Empties the directory before removing it: files first, read-only ones included, then
// subdirectories by recursion. The first failure stops the work, and what was already deleted
// stays deleted.
UBOOL FFileManagerGeneric::DeleteDirectory(const TCHAR* Path, UBOOL RequireExists, UBOOL Tree)
{
	if (!Tree) return 0;
	if (!Path || !*Path) return 0;
	FString Base(Path);
	if (!appIsPathSeparator(Base[Base.Len() - 1])) Base += TEXT("\\");
	TArray<FString> Files = FindFiles(*(Base + TEXT("*")), 1, 0);
	for (const FString& F : Files)
		if (!Delete(*(Base + F), 1, 1)) return 0;
	TArray<FString> Dirs = FindFiles(*(Base + TEXT("*")), 0, 1);
	for (const FString& D : Dirs)
		if (!DeleteDirectory(*(Base + D), 1, 1)) return 0;
	return DeleteDirectory(Path, RequireExists, 0);
}
