/*
 * Reads INI-style text into named sections of key=value pairs, answers lookups with defaults, and
 * writes the whole back as text. The loaders hand their bytes to ParseBytes, which cuts them into
 * lines for ParseLine, which in turn creates sections and sets keys. Sections and keys carry a
 * creation index, so ToText can restore their order for Save. The free functions at the end work
 * on one process-wide instance, which must be loaded before their lookups can find anything.
 */
#include "online/clConfigFile.h"

#include "online/clDataList.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace
{
// Owned here and null until the first load. Loading replaces the object and clConfigFile_Free
// deletes it, so pointers got from it do not outlive either call.
clConfigFile* GConfigFile = nullptr;

// Cuts the text to Size - 1 bytes and terminates it: with Size 4, "abcdef" becomes "abc". Text
// must not be null, which is why callers pass "" in place of a null.
void CopyBounded(char* Out, uint32_t Size, const char* Text)
{
	if (!Out || Size == 0)
		return;
	const size_t Length = std::min<size_t>(std::strlen(Text), Size - 1);
	std::memcpy(Out, Text, Length);
	Out[Length] = 0;
}

bool IsBlank(char C) { return C == ' ' || C == '\t'; }

// The directory part of a path, for the temporary file and the folder sync.
ExtAlloc::string FolderOf(const char* Path)
{
	// "a/b.ini" gives "a" and "b.ini" gives ".". For "/b.ini" the slash itself is the folder, as
	// cutting before it would leave an empty path.
	const char* Slash = std::strrchr(Path, '/');
	if (!Slash)
		return ExtAlloc::string(".");
	if (Slash == Path)
		return ExtAlloc::string("/");
	return ExtAlloc::string(Path, static_cast<size_t>(Slash - Path));
}

bool WriteAll(int Handle, const char* Bytes, size_t Length)
{
	// A write may take fewer bytes than it was given, so the loop goes on from the first unwritten
	// byte. A result of zero also counts as failure, or the loop could spin without progress.
	while (Length > 0)
	{
		const ssize_t Written = ::write(Handle, Bytes, Length);
		if (Written <= 0)
			return false;
		Bytes += Written;
		Length -= static_cast<size_t>(Written);
	}
	return true;
}
} // namespace

// Sections ---------------------------------------------------------------------

clSection::clSection(const char* InName, uint32_t InIndex) : Index(InIndex)
{
	CopyBounded(Name, sizeof(Name), InName ? InName : "");
}

// The result tells whether the key exists, not whether Out was filled: a missing key still copies
// Default. A key with an empty value returns true.
bool clSection::GetString(const char* Key, const char* Default, char* Out, uint32_t Size) const
{
	const auto It = find(ExtAlloc::string(Key ? Key : ""));
	if (It == end())
	{
		CopyBounded(Out, Size, Default ? Default : "");
		return false;
	}
	CopyBounded(Out, Size, It->second->Value.c_str());
	return true;
}

// The pointer leads into the stored value, so it holds only until that key is set again or
// removed. Unlike GetString, a null Default comes back as null, which GetInt uses to spot a
// missing key.
const char* clSection::GetStringPointer(const char* Key, const char* Default) const
{
	const auto It = find(ExtAlloc::string(Key ? Key : ""));
	return It == end() ? Default : It->second->Value.c_str();
}

int32_t clSection::GetInt(const char* Key, int32_t Default) const
{
	const char* Value = GetStringPointer(Key, nullptr);
	// A key that is present but empty counts as missing here.
	if (!Value || !*Value)
		return Default;
	return KVParseDecimal(Value);
}

void clSection::SetString(const char* Key, const char* Value)
{
	const ExtAlloc::string Name(Key ? Key : "");
	const auto It = find(Name);
	if (It != end())
	{
		// Changing a value keeps the element and its index, so the key stays at its place in the
		// saved text. A new key takes the next number, and removing keys does not lower the
		// counter.
		It->second->Value = Value ? Value : "";
		return;
	}
	emplace(Name, new clElement(Value ? Value : "", ElementCount++));
}

void clSection::SetInt(const char* Key, int32_t Value)
{
	// The longest value, -2147483648, needs 11 characters and the terminator, so 16 bytes are
	// enough.
	char Text[16];
	std::snprintf(Text, sizeof(Text), "%d", Value);
	SetString(Key, Text);
}

void clSection::RemoveKey(const char* Key) { Erase(ExtAlloc::string(Key ? Key : "")); }

bool clSection::HasKey(const char* Key) const { return find(ExtAlloc::string(Key ? Key : "")) != end(); }

// Lists elements by the time their keys were first set: setting b, then a, then b again gives b,
// a. The pointers are borrowed from the section and must not be kept across a removal.
ExtAlloc::vector<const clElement*> clSection::InIndexOrder() const
{
	ExtAlloc::vector<const clElement*> Order;
	for (const auto& Pair : *this)
		Order.push_back(Pair.second);
	std::sort(Order.begin(), Order.end(), [](const clElement* A, const clElement* B) { return A->Index < B->Index; });
	return Order;
}

// Compares addresses, not values, so two keys with equal values are not confused. The search is
// linear, and ToText runs it once per key.
const ExtAlloc::string* clSection::FindKeyOf(const clElement* Element) const
{
	for (const auto& Pair : *this)
		if (Pair.second == Element)
			return &Pair.first;
	return nullptr;
}

// The configuration ------------------------------------------------------------

clSection* clConfigFile::FindSection(const char* Name) const
{
	const auto It = find(ExtAlloc::string(Name ? Name : ""));
	return It == end() ? nullptr : It->second;
}

// The new section takes a fresh index, so a replaced one moves to the end of the saved text. Name
// must not be null here.
clSection* clConfigFile::CreateSection(const char* Name)
{
	// A section of the same name is replaced with all its keys.
	Erase(ExtAlloc::string(Name));
	clSection* Section = new clSection(Name, SectionCount++);
	emplace(ExtAlloc::string(Name), Section);
	return Section;
}

// Current and HasCurrent carry the open section from line to line. While HasCurrent is false, key
// lines are dropped.
void clConfigFile::ParseLine(const char* Line, size_t Length, ExtAlloc::string& Current, bool& HasCurrent)
{
	// A comment needs its '#' in the first column: " #x=1" is read as a key named " #x".
	if (Length == 0 || Line[0] == '#')
		return;
	size_t At = 0;
	while (At < Length && IsBlank(Line[At]))
		++At;
	// Headers may be indented, and text after ']' is ignored. Without a ']' the line falls through
	// and is tried as a pair, so "[a=1" sets the key "[a".
	if (At < Length && Line[At] == '[')
	{
		const char* Close = static_cast<const char*>(std::memchr(Line + At + 1, ']', Length - At - 1));
		if (Close)
		{
			const ExtAlloc::string Name(Line + At + 1, static_cast<size_t>(Close - (Line + At + 1)));
			if (Name.size() > KVCONFIG_MAX_TEXT)
			{
				// An over-long name would be cut into another section's name:
				// its keys go nowhere instead.
				HasCurrent = false;
				return;
			}
			// Repeating a header starts that section afresh: x=1 under [A], then a second [A] with
			// y=2, leaves only y.
			CreateSection(Name.c_str());
			Current = Name;
			HasCurrent = !Name.empty();
			return;
		}
	}
	// The first '=' splits the line, so "a=b=c" gives the value "b=c". The key is everything
	// before it, blanks included.
	const char* Equals = static_cast<const char*>(std::memchr(Line, '=', Length));
	if (!Equals || !HasCurrent)
		return;
	const size_t KeyLength = static_cast<size_t>(Equals - Line);
	size_t ValueEnd = KeyLength + 1;
	// The carriage return must be cut before the blanks, or it would shield them from the trim
	// below. "k= v " with a CRLF ending gives " v": leading blanks stay, trailing ones go.
	while (ValueEnd < Length && Line[ValueEnd] != '\r' && Line[ValueEnd] != '\n')
		++ValueEnd;
	while (ValueEnd > KeyLength + 1 && IsBlank(Line[ValueEnd - 1]))
		--ValueEnd;
	const size_t ValueLength = ValueEnd - (KeyLength + 1);
	// An over-long pair is dropped whole, since a cut key could collide with another one.
	if (KeyLength > KVCONFIG_MAX_TEXT || ValueLength > KVCONFIG_MAX_TEXT)
		return;
	clSection* Section = FindSection(Current.c_str());
	if (!Section)
		return;
	const ExtAlloc::string Key(Line, KeyLength);
	const ExtAlloc::string Value(Equals + 1, ValueLength);
	Section->SetString(Key.c_str(), Value.c_str());
}

// Existing sections are not cleared first, so a second load adds to the first and replaces just
// the sections it names. Bytes needs no terminator, as Length alone bounds the reading.
void clConfigFile::ParseBytes(const char* Bytes, size_t Length, bool StopAtZero)
{
	ExtAlloc::string Current;
	bool HasCurrent = false;
	ReadPosition = 0;
	while (ReadPosition < Length)
	{
		const char* Line = Bytes + ReadPosition;
		const size_t Rest = Length - static_cast<size_t>(ReadPosition);
		const char* Feed = static_cast<const char*>(std::memchr(Line, '\n', Rest));
		size_t LineLength = Feed ? static_cast<size_t>(Feed - Line) : Rest;
		const char* Zero = static_cast<const char*>(std::memchr(Line, 0, LineLength));
		// The position moves past the whole line before a zero byte shortens it, so reading
		// resumes after the line feed and not in the middle of the remains.
		ReadPosition += Feed ? LineLength + 1 : LineLength;
		if (Zero)
		{
			LineLength = static_cast<size_t>(Zero - Line);
			// The text before the zero is still parsed below; then the loop ends.
			if (StopAtZero)
				ReadPosition = Length;
		}
		ParseLine(Line, LineLength, Current, HasCurrent);
	}
}

bool clConfigFile::LoadFromMemory(const char* Text)
{
	if (!Text)
		return false;
	ParseBytes(Text, std::strlen(Text), true);
	return true;
}

bool clConfigFile::LoadFromBytes(const char* Bytes, size_t Length)
{
	if (!Bytes && Length > 0)
		return false;
	ParseBytes(Bytes, Length, false);
	return true;
}

bool clConfigFile::LoadFromFile(const char* Path)
{
	std::FILE* File = Path ? std::fopen(Path, "r") : nullptr;
	if (!File)
		return false;
	// The file is gathered whole before parsing, so a line that crosses a buffer boundary is not
	// split in two.
	ExtAlloc::string Text;
	char Buffer[4096];
	size_t Got;
	while ((Got = std::fread(Buffer, 1, sizeof(Buffer), File)) > 0)
		Text.append(Buffer, Got);
	std::fclose(File);
	ParseBytes(Text.data(), Text.size(), false);
	return true;
}

bool clConfigFile::GetString(const char* Section, const char* Key, const char* Default, char* Out,
                             uint32_t Size) const
{
	const clSection* Found = FindSection(Section);
	if (!Found)
	{
		CopyBounded(Out, Size, Default ? Default : "");
		return false;
	}
	return Found->GetString(Key, Default, Out, Size);
}

const char* clConfigFile::GetStringPointer(const char* Section, const char* Key, const char* Default) const
{
	const clSection* Found = FindSection(Section);
	return Found ? Found->GetStringPointer(Key, Default) : Default;
}

int32_t clConfigFile::GetInt(const char* Section, const char* Key, int32_t Default) const
{
	const clSection* Found = FindSection(Section);
	return Found ? Found->GetInt(Key, Default) : Default;
}

void clConfigFile::SetString(const char* Section, const char* Key, const char* Value)
{
	clSection* Found = FindSection(Section);
	// Setting a key creates its section at need. FindSection accepts a null name but CreateSection
	// does not, hence the substitute.
	if (!Found)
		Found = CreateSection(Section ? Section : "");
	Found->SetString(Key, Value);
}

void clConfigFile::SetInt(const char* Section, const char* Key, int32_t Value)
{
	char Text[16];
	std::snprintf(Text, sizeof(Text), "%d", Value);
	SetString(Section, Key, Text);
}

void clConfigFile::RemoveSection(const char* Section) { Erase(ExtAlloc::string(Section ? Section : "")); }

void clConfigFile::RemoveKey(const char* Section, const char* Key)
{
	if (clSection* Found = FindSection(Section))
		Found->RemoveKey(Key);
}

bool clConfigFile::HasSection(const char* Section) const { return FindSection(Section) != nullptr; }

bool clConfigFile::HasKey(const char* Section, const char* Key) const
{
	const clSection* Found = FindSection(Section);
	return Found && Found->HasKey(Key);
}

// A section A with x=1 becomes the header, the pair and an empty line. Both levels are sorted by
// index because the containers are not walked in creation order.
ExtAlloc::string clConfigFile::ToText() const
{
	ExtAlloc::vector<const clSection*> Order;
	for (const auto& Pair : *this)
		Order.push_back(Pair.second);
	std::sort(Order.begin(), Order.end(), [](const clSection* A, const clSection* B) { return A->GetIndex() < B->GetIndex(); });
	ExtAlloc::string Text;
	for (const clSection* Section : Order)
	{
		Text += "[";
		Text += Section->GetName();
		Text += "]\n";
		for (const clElement* Element : Section->InIndexOrder())
		{
			Text += *Section->FindKeyOf(Element);
			Text += "=";
			Text += Element->Value;
			Text += "\n";
		}
		Text += "\n";
	}
	return Text;
}

// Writes a temporary file beside the target and renames it over the target, so a failure before
// the rename leaves the old file as it was.
bool clConfigFile::Save(const char* Path) const
{
	if (!Path || !*Path)
		return false;
	const ExtAlloc::string Folder = FolderOf(Path);
	// The temporary file must share the target's folder, because rename cannot cross file systems.
	ExtAlloc::string Temporary(Path);
	Temporary += ".XXXXXX";
	// mkstemp creates the file exclusively, so a planted link is never followed.
	const int Handle = ::mkstemp(Temporary.data());
	if (Handle < 0)
		return false;
	const ExtAlloc::string Text = ToText();
	// The contents are synced before the rename; otherwise a crash could leave the final name on
	// an incomplete file.
	bool Ok = WriteAll(Handle, Text.data(), Text.size()) && ::fsync(Handle) == 0;
	// close stands on the left so that it runs even when writing failed.
	Ok = (::close(Handle) == 0) && Ok;
	if (Ok)
		Ok = ::rename(Temporary.c_str(), Path) == 0;
	if (!Ok)
	{
		::unlink(Temporary.c_str());
		return false;
	}
	// Syncing the folder makes the rename itself lasting. Its failure is ignored, as the new file
	// is already in place.
	const int FolderHandle = ::open(Folder.c_str(), O_RDONLY | O_DIRECTORY);
	if (FolderHandle >= 0)
	{
		::fsync(FolderHandle);
		::close(FolderHandle);
	}
	return true;
}

// KVSERVER_PROXY with Index 1 reads ProxyIP1 and ProxyPort1 from the "Servers" section. Address
// must hold KVCONFIG_ADDRESS_SIZE bytes. An existing address is enough for success; a missing port
// is reported as 0.
bool clConfigFile::GetServerAddress(int32_t Kind, int32_t Index, char* Address, int32_t* Port) const
{
	if (!Address || !Port)
		return false;
	*Port = 0;
	const char* AddressFormat;
	const char* PortFormat;
	switch (Kind)
	{
	case KVSERVER_ROUTER:
		AddressFormat = "RouterIP%d";
		PortFormat = "RouterPort%d";
		break;
	case KVSERVER_PROXY:
		AddressFormat = "ProxyIP%d";
		PortFormat = "ProxyPort%d";
		break;
	case KVSERVER_NAT:
		AddressFormat = "NATServerIP%d";
		PortFormat = "NATServerPort%d";
		break;
	case KVSERVER_IRC:
		AddressFormat = "IRCIP%d";
		PortFormat = "IRCPort%d";
		break;
	default:
		return false;
	}
	char AddressKey[KVCONFIG_NAME_SIZE];
	char PortKey[KVCONFIG_NAME_SIZE];
	std::snprintf(AddressKey, sizeof(AddressKey), AddressFormat, Index);
	std::snprintf(PortKey, sizeof(PortKey), PortFormat, Index);
	if (!GetString("Servers", AddressKey, "", Address, KVCONFIG_ADDRESS_SIZE))
		return false;
	*Port = GetInt("Servers", PortKey, 0);
	return true;
}

// The global configuration -------------------------------------------------------

bool clConfigFile_Load(const char* Text)
{
	clConfigFile_Free();
	GConfigFile = new clConfigFile;
	// Null text still leaves an empty configuration, so later lookups answer with their defaults.
	if (Text)
		GConfigFile->LoadFromMemory(Text);
	return true;
}

bool clConfigFile_LoadFile(const char* Path)
{
	clConfigFile_Free();
	GConfigFile = new clConfigFile;
	// The result is not passed on: if the file cannot be opened, the configuration stays empty and
	// the call still returns true.
	GConfigFile->LoadFromFile(Path);
	return true;
}

bool clConfigFile_GetServerAddress(int32_t Kind, int32_t Index, char* Address, int32_t* Port)
{
	return GConfigFile && GConfigFile->GetServerAddress(Kind, Index, Address, Port);
}

bool clConfigFile_GetString(const char* Section, const char* Key, const char* Default, char* Out, uint32_t Size)
{
	return GConfigFile && GConfigFile->GetString(Section, Key, Default, Out, Size);
}

int32_t clConfigFile_GetInt(const char* Section, const char* Key, int32_t Default)
{
	// Default applies only once a configuration exists; before that the answer is 0.
	return GConfigFile ? GConfigFile->GetInt(Section, Key, Default) : 0;
}

void clConfigFile_Free()
{
	delete GConfigFile;
	// Clearing the pointer makes a repeated free harmless and lets the lookups above detect that
	// nothing is loaded.
	GConfigFile = nullptr;
}

clConfigFile* clConfigFile_Get() { return GConfigFile; }
