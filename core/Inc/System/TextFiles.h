// Whole files as text or bytes through a file manager. Failures are silent
// (the file manager's error device is GNull) and reported by the result.
#pragma once

#include "core/Base/CoreTypes.h"
#include "core/Base/DynamicArray.h"

class FString;
class FFileManager;

// Loads a text file: UTF-16 after a byte-order mark (FF FE little-endian,
// FE FF big-endian, only for files of even size), else 8-bit Latin-1.
// Returns the reader's close result; false when the file cannot be opened.
UBOOL appLoadFileToString(FString& Result, const TCHAR* Filename, FFileManager* FileManager = nullptr);
// Saves 8-bit text when every character is below 256, else FF FE and
// UTF-16LE; never a terminator. An empty string writes an empty file. Both
// saves are atomic: a failed one leaves the old file as it was.
UBOOL appSaveStringToFile(const FString& String, const TCHAR* Filename, FFileManager* FileManager = nullptr);
// Reads a whole file into Result; returns the reader's close result.
UBOOL appLoadFileToArray(TArray<BYTE>& Result, const TCHAR* Filename, FFileManager* FileManager = nullptr);
// Writes the bytes through a new writer; true unless it cannot be created or fails.
UBOOL appSaveArrayToFile(const TArray<BYTE>& Array, const TCHAR* Filename, FFileManager* FileManager = nullptr);
