// The service's configuration text: sections of key/value lines, parsed into
// clConfigFile (sections) of clSection (elements) of clElement (values).
// Names, keys and values are byte strings compared exactly; nothing is trimmed
// except the trailing blanks of a value. A process holds at most one global
// configuration, which the discovery step loads, reads and frees.
#pragma once

#include "online/ExtAlloc.h"
#include "online/clPointerMap.h"

#include <cstdint>

enum : uint32_t
{
	// Longest section name, key or value; a line holding a longer one is skipped.
	KVCONFIG_MAX_TEXT = 127,
	KVCONFIG_NAME_SIZE = KVCONFIG_MAX_TEXT + 1,
	KVCONFIG_ADDRESS_SIZE = 129,
};

// Server kinds of clConfigFile_GetServerAddress.
enum : int32_t
{
	KVSERVER_ROUTER = 0,
	KVSERVER_PROXY = 2,
	KVSERVER_NAT = 3,
	KVSERVER_IRC = 4,
};

class clElement : public virtual ExtAlloc::OverrideAllocOperators
{
public:
	clElement(const char* InValue, uint32_t InIndex) : Value(InValue), Index(InIndex) {}

	ExtAlloc::string Value;
	uint32_t Index;
};

class clSection : public clPointerMap<ExtAlloc::string, clElement>
{
public:
	clSection(const char* InName, uint32_t InIndex);

	const char* GetName() const { return Name; }
	uint32_t GetIndex() const { return Index; }

	bool GetString(const char* Key, const char* Default, char* Out, uint32_t Size) const;
	const char* GetStringPointer(const char* Key, const char* Default) const;
	int32_t GetInt(const char* Key, int32_t Default) const;
	// A new key takes the next element index; an existing one keeps its index.
	void SetString(const char* Key, const char* Value);
	void SetInt(const char* Key, int32_t Value);
	void RemoveKey(const char* Key);
	bool HasKey(const char* Key) const;

	// Elements in creation order, for the writer.
	ExtAlloc::vector<const clElement*> InIndexOrder() const;
	const ExtAlloc::string* FindKeyOf(const clElement* Element) const;

private:
	char Name[KVCONFIG_NAME_SIZE];
	uint32_t Index;
	uint32_t ElementCount = 0;
};

class clConfigFile : public clPointerMap<ExtAlloc::string, clSection>
{
public:
	// Parses a zero-terminated text; a text without sections gives an empty
	// configuration.
	bool LoadFromMemory(const char* Text);
	// Parses bytes of a given length (a zero byte ends only its own line).
	bool LoadFromBytes(const char* Bytes, size_t Length);
	// A file that cannot be opened leaves the configuration empty.
	bool LoadFromFile(const char* Path);

	bool GetString(const char* Section, const char* Key, const char* Default, char* Out, uint32_t Size) const;
	const char* GetStringPointer(const char* Section, const char* Key, const char* Default) const;
	int32_t GetInt(const char* Section, const char* Key, int32_t Default) const;
	void SetString(const char* Section, const char* Key, const char* Value);
	void SetInt(const char* Section, const char* Key, int32_t Value);
	void RemoveSection(const char* Section);
	void RemoveKey(const char* Section, const char* Key);
	bool HasSection(const char* Section) const;
	bool HasKey(const char* Section, const char* Key) const;
	// Kinds as clConfigFile_GetServerAddress; the address goes into a buffer
	// of KVCONFIG_ADDRESS_SIZE bytes.
	bool GetServerAddress(int32_t Kind, int32_t Index, char* Address, int32_t* Port) const;

	// The canonical form: each section in creation order as "[name]", its
	// elements in creation order as "key=value", then an empty line.
	ExtAlloc::string ToText() const;
	// Writes the canonical form through a temporary file renamed over the
	// target, so a failed save leaves the old file as it was.
	bool Save(const char* Path) const;

	uint32_t GetSectionCount() const { return SectionCount; }

private:
	void ParseLine(const char* Line, size_t Length, ExtAlloc::string& Current, bool& HasCurrent);
	void ParseBytes(const char* Bytes, size_t Length, bool StopAtZero);
	clSection* FindSection(const char* Name) const;
	clSection* CreateSection(const char* Name);

	uint32_t SectionCount = 0;
	uint64_t ReadPosition = 0;
};

bool clConfigFile_Load(const char* Text);
bool clConfigFile_LoadFile(const char* Path);
// Kinds: 0 router, 2 proxy, 3 NAT server, 4 chat server. The address goes into
// a buffer of KVCONFIG_ADDRESS_SIZE bytes.
bool clConfigFile_GetServerAddress(int32_t Kind, int32_t Index, char* Address, int32_t* Port);
bool clConfigFile_GetString(const char* Section, const char* Key, const char* Default, char* Out, uint32_t Size);
int32_t clConfigFile_GetInt(const char* Section, const char* Key, int32_t Default);
void clConfigFile_Free();
// The global configuration, or null.
clConfigFile* clConfigFile_Get();
